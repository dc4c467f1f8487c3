/*
 * Reads and writes test files, runs outside programs and takes XML and ZIP documents apart. Most
 * failures to open a file or finish a program are recorded with EXPECT, which lets the function go
 * on and return what it has. The XML check instead returns its failures as text, for the caller to
 * judge.
 */
#include "outils_documents.h"

#include "systeme/limites_import.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

namespace tessamuro::essais {

QByteArray encoder(const QImage& image, const char* format) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, format);
  return octets;
}

QByteArray lireFichier(const QString& chemin) {
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
  return f.readAll();
}

const QByteArray& policeGrasse() {
  // Read once, at the first call, and kept until the program ends, so the returned reference stays
  // valid.
  static const QByteArray o = lireFichier(QStringLiteral(":/polices/Inter-Bold.otf"));
  return o;
}

const QByteArray& policeNormale() {
  static const QByteArray o = lireFichier(QStringLiteral(":/polices/Inter-Regular.otf"));
  return o;
}

QString ecrireSortie(const QString& sousDossier, const QString& nom, const QByteArray& octets) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/") + sousDossier;
  // Creates the missing parent folders too, and succeeds when the folder exists already.
  QDir().mkpath(dossier);
  QFile f(dossier + QLatin1Char('/') + nom);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
  f.write(octets);
  return f.fileName();
}

QString executer(const QString& programme, const QStringList& arguments, int* code) {
  QProcess p;
  p.start(programme, arguments);
  EXPECT_TRUE(p.waitForFinished(120000)) << programme.toStdString();
  // A caller that passes code judges the exit status itself, so a non-zero one is then no test
  // failure.
  if (code) *code = p.exitCode();
  else
    EXPECT_EQ(p.exitCode(), 0) << programme.toStdString() << ": " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

QString erreursXml(const QByteArray& xml) {
  QProcess xmllint;
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("-")});
  if (!xmllint.waitForStarted()) return QStringLiteral("xmllint ne démarre pas");
  xmllint.write(xml);
  // Given "-", xmllint reads its standard input to the end; without this close it would wait for
  // more until the timeout.
  xmllint.closeWriteChannel();
  if (!xmllint.waitForFinished(60000)) return QStringLiteral("xmllint ne répond pas");
  if (xmllint.exitCode() == 0) return {};
  const QString erreurs = QString::fromUtf8(xmllint.readAllStandardError());
  // An empty result means well-formed, so a refusal without a message needs a text of its own.
  return erreurs.isEmpty() ? QStringLiteral("xmllint refuse") : erreurs;
}

QStringList paragraphes(const QByteArray& document) {
  QStringList resultat;
  QXmlStreamReader xml(document);
  QString courant;
  while (!xml.atEnd()) {
    xml.readNext();
    // Names are compared without their prefix. A paragraph holding "a", a break and "b" gives
    // "a\nb"; an empty one gives an empty string.
    if (xml.isStartElement() && xml.name() == u"p") courant.clear();
    if (xml.isStartElement() && xml.name() == u"t") courant += xml.readElementText();
    if (xml.isStartElement() && xml.name() == u"br") courant += QLatin1Char('\n');
    if (xml.isEndElement() && xml.name() == u"p") resultat << courant;
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return resultat;
}

Paquet ouvrirPaquet(const QByteArray& zip) {
  using namespace limites_import;
  ArchiveZip archive = lireZipBorne(zip);
  Paquet p;
  for (const EntreeZip& e : archive.entrees()) {
    p.noms << e.nom;
    // If a name occurs twice, noms lists both and parties keeps the later bytes.
    p.parties[e.nom] = contenuBorne(archive, e);
  }
  return p;
}

}  // namespace tessamuro::essais

// What tests of written documents share: the Inter faces delivered with the
// program, the folder where tests leave the files they write (to look at them
// and to make references), the outside checkers users' peers run (qpdf,
// poppler, xmllint) and the parts of a ZIP package.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>

namespace tessamuro::essais {

QByteArray lireFichier(const QString& chemin);

// The picture as a file of that format, as a device would hand it over.
QByteArray encoder(const QImage& image, const char* format = "PNG");

// The bold and regular Inter faces of the program's resources.
const QByteArray& policeGrasse();
const QByteArray& policeNormale();

// Writes the bytes as `nom` in `sousDossier` of the tests' output folder and
// returns the file's path.
QString ecrireSortie(const QString& sousDossier, const QString& nom, const QByteArray& octets);

// Runs a program and returns its standard output. Without `code`, a failed
// run is a test failure showing its error output.
QString executer(const QString& programme, const QStringList& arguments, int* code = nullptr);

// What xmllint says of the bytes: empty when they are well-formed XML.
QString erreursXml(const QByteArray& xml);

// The paragraphs of a Word document's body, each the concatenation of its
// w:t texts, with "\n" for a w:br; a table row is one paragraph per cell.
QStringList paragraphes(const QByteArray& document);

// A ZIP package read back: its entry names in archive order and their bytes.
struct Paquet {
  QStringList noms;
  std::map<QString, QByteArray> parties;
};
Paquet ouvrirPaquet(const QByteArray& zip);

}  // namespace tessamuro::essais

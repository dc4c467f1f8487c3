#include "systeme/copies_ouvertes.h"

#include "systeme/textes.h"
#include "systeme/travailleurs.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tessamuro::copies_ouvertes {

namespace {

// Declared types that may be opened with the system, and their extension.
constexpr std::pair<const char*, const char*> extensionsParType[] = {
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/png", "png"},
    {"image/webp", "webp"},
    {"image/gif", "gif"},
    {"application/pdf", "pdf"},
    {"video/mp4", "mp4"},
    {"audio/mp4", "m4a"},
    {"audio/m4a", "m4a"},
    {"audio/x-m4a", "m4a"},
    {"audio/aac", "m4a"},
    {"audio/mpeg", "mp3"},
    {"audio/mp3", "mp3"},
    {"audio/wav", "wav"},
    {"audio/x-wav", "wav"},
    {"audio/wave", "wav"},
    {"audio/ogg", "ogg"},
    {"text/csv", "csv"},
    {"text/plain", "txt"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
};

// Extensions accepted from the file's own name when its type is not listed.
constexpr const char* extensionsAcceptees[] = {
    "jpg", "jpeg", "png", "webp", "gif", "pdf", "mp4", "m4a",
    "mp3", "wav", "ogg", "csv", "txt", "xlsx", "docx"};

constexpr qsizetype longueurBaseCopie = 64;
constexpr qsizetype longueurNomSur = 120;
constexpr qint64 ageMaximalSecondes = 86400;

bool blanc(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QString sansBlancsFinaux(QString texte) {
  while (!texte.isEmpty() && blanc(texte.back())) texte.chop(1);
  return texte;
}

}  // namespace

QString dossierCopiesOuvertes(const QString& dossierTemporaire) {
  return QDir(dossierTemporaire).filePath(QStringLiteral("ouverts"));
}

std::optional<QString> extensionOuvrable(const QString& nom, const QString& type) {
  const QString t = type.trimmed().toLower();
  for (const auto& [declare, extension] : extensionsParType)
    if (t == QLatin1String(declare)) return QString::fromLatin1(extension);
  const qsizetype point = nom.lastIndexOf(QLatin1Char('.'));
  if (point < 0) return std::nullopt;
  const QString propre = nom.mid(point + 1).toLower();
  for (const char* extension : extensionsAcceptees)
    if (propre == QLatin1String(extension)) return propre;
  return std::nullopt;
}

QString nomCopieOuverte(const QString& base, const QString& extension) {
  QString propre;
  for (const QChar c : base) {
    const char16_t u = c.unicode();
    const bool garde = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == '_' || u == '-';
    if (garde) propre += c;
    if (propre.size() == longueurBaseCopie) break;
  }
  if (propre.isEmpty()) propre = QStringLiteral("fichier");
  return propre + QLatin1Char('.') + extension;
}

QString espacerInterdits(const QString& texte) {
  QString r = texte;
  for (QChar& c : r)
    if (c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c)) c = QLatin1Char(' ');
  return r;
}

QString nomSur(const QString& nom) {
  // 1. The last part of a path, whichever separator it uses.
  qsizetype separateur = -1;
  for (qsizetype i = 0; i < nom.size(); ++i)
    if (nom[i] == QLatin1Char('/') || nom[i] == QLatin1Char('\\')) separateur = i;
  const QString partie = nom.mid(separateur + 1);

  // 2. and 3. Forbidden and control characters become spaces; runs of blanks
  // fold to one space.
  static const QString interdits = QStringLiteral("<>:\"|?*");
  QString t;
  bool dansBlanc = false;
  for (const QChar c : partie) {
    const bool espace = blanc(c) || c.unicode() < 0x20 || interdits.contains(c);
    if (espace) {
      if (!dansBlanc) t += QLatin1Char(' ');
      dansBlanc = true;
    } else {
      t += c;
      dansBlanc = false;
    }
  }
  t = t.trimmed();

  // 4. No leading dots: the name would be hidden, or be "." or "..". Dots
  // and blanks are dropped together, so that ". .x" does not end as ".x".
  qsizetype points = 0;
  while (points < t.size() && (t[points] == QLatin1Char('.') || blanc(t[points]))) ++points;
  t = t.mid(points);

  // 5. At most 120 units, keeping the extension.
  if (t.size() > longueurNomSur) {
    const qsizetype point = t.lastIndexOf(QLatin1Char('.'));
    const QString extension = point < 0 ? QString() : t.mid(point);
    if (extension.size() < longueurNomSur) {
      t = sansBlancsFinaux(textes::debut(t, longueurNomSur - extension.size())) + extension;
    } else {
      // An extension too long to keep (an early dot in a long title): the
      // beginning of the name is what the user recognises.
      t = sansBlancsFinaux(textes::debut(t, longueurNomSur));
    }
  }
  return t.isEmpty() ? QStringLiteral("fichier") : t;
}

void viderCopiesOuvertes(const QString& dossierTemporaire) {
  const QDir ouverts(dossierCopiesOuvertes(dossierTemporaire));
  const QFileInfo info(ouverts.path());
  // A link put in its place is not followed.
  if (!info.isDir() || info.isSymLink()) return;
  const QFileInfoList entrees =
      ouverts.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entree : entrees) {
    if (entree.isDir() && !entree.isSymLink()) {
      // removeRecursively deletes links found inside, never what they point to.
      QDir(entree.filePath()).removeRecursively();
    } else {
      QFile::remove(entree.filePath());
    }
  }
}

QFuture<void> nettoyerTemporaires(const QString& dossierTemporaire) {
  const QDateTime limite = QDateTime::currentDateTimeUtc().addSecs(-ageMaximalSecondes);
  return QtConcurrent::run(travailleurs::pool(), [dossierTemporaire, limite] {
    viderCopiesOuvertes(dossierTemporaire);
    const QFileInfo info(dossierTemporaire);
    if (!info.isDir() || info.isSymLink()) return;
    QDirIterator entrees(dossierTemporaire, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (entrees.hasNext()) {
      const QFileInfo fichier = entrees.nextFileInfo();
      if (!fichier.isFile() || fichier.isSymLink()) continue;
      const QDateTime modifie = fichier.lastModified().toUTC();
      if (modifie.isValid() && modifie < limite) QFile::remove(fichier.filePath());
    }
  });
}

}  // namespace tessamuro::copies_ouvertes

// Opening and closing a project file: every check in a fixed order, the first
// failure ends it, and a failed opening leaves no connection open. SQLite's
// integrity check is skipped for a file that is unchanged (same size and
// modification time) since this process last had it open.
#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "projet/forme_fichier.h"
#include "projet/memoire_projets.h"
#include "projet/protection_projet.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace tessamuro {

namespace {

// Absolute path (case kept) to the fingerprint of the file as this process
// last opened or closed it.
MemoireProjets& memoire() { return MemoireProjets::courante(); }

std::atomic<quint64> controlesFaits{0};

QString absolu(const QString& chemin) { return QFileInfo(chemin).absoluteFilePath(); }

// Size in bytes, ":", last modification in microseconds since 1970 UTC.
std::optional<QString> empreinte(const QString& chemin) {
  std::error_code erreur;
  const std::filesystem::path p(chemin.toStdU16String());
  const auto taille = std::filesystem::file_size(p, erreur);
  if (erreur) return std::nullopt;
  const auto date = std::filesystem::last_write_time(p, erreur);
  if (erreur) return std::nullopt;
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::file_clock::to_sys(date).time_since_epoch())
                      .count();
  return QStringLiteral("%1:%2").arg(qulonglong(taille)).arg(qint64(us));
}

[[noreturn]] void refuser(RaisonErreurProjet raison, const QString& message) {
  throw ErreurProjet(raison, message);
}

QString pasUnProjet(const QString& chemin) {
  return QStringLiteral("Ce fichier n'est pas un projet Tessamuro : ") + chemin;
}

// Refuses views and foreign triggers; gives the undo triggers whose text is
// not the expected one, each with its expected text (none for a format-1
// file). Indexes were checked before the integrity check. Reads only.
QList<QPair<QString, std::optional<QString>>> controlerElements(sqlite::Connexion& base, qint64 version,
                                                                bool commeNeuf, const QString& chemin) {
  QHash<QString, QString> attendus;
  if (version >= 2) {
    // Tables as a new file has them expect the triggers of a new file.
    const auto& declencheurs =
        commeNeuf ? forme_fichier::declencheursDUnNouveauFichier() : historique::declencheursAttendus(base);
    for (const auto& [nom, texte] : declencheurs) attendus.insert(nom, texte);
  }
  const QSet<QString> nomsDeclencheurs(historique::nomsDeclencheurs().cbegin(),
                                       historique::nomsDeclencheurs().cend());
  QList<QPair<QString, std::optional<QString>>> aRemplacer;
  sqlite::Requete objets = base.preparer(QStringLiteral(
      "SELECT type, name, sql FROM sqlite_master WHERE type IN ('view', 'trigger')"));
  while (objets.suivante()) {
    const QString type = objets.texte(0);
    const QString nom = objets.texte(1);
    bool accepte = false;
    if (type == QLatin1String("trigger")) {
      accepte = nomsDeclencheurs.contains(nom);
      if (accepte && (!attendus.contains(nom) || objets.texte(2) != attendus.value(nom))) {
        const auto attendu = attendus.constFind(nom);
        aRemplacer.append({nom, attendu == attendus.cend() ? std::nullopt : std::optional<QString>(*attendu)});
      }
    }
    if (!accepte) {
      refuser(RaisonErreurProjet::elementInconnu,
              QStringLiteral("Ce fichier porte un élément que Tessamuro ne crée pas (%1 « %2 ») : %3")
                  .arg(type, nom, chemin));
    }
  }
  return aRemplacer;
}

// Puts back the expected text of each undo trigger found edited.
void remplacerDeclencheurs(sqlite::Connexion& base, const QList<QPair<QString, std::optional<QString>>>& aRemplacer) {
  if (aRemplacer.isEmpty()) return;
  sqlite::GardeTransaction transaction(base);
  for (const auto& [nom, attendu] : aRemplacer) {
    base.executer(QStringLiteral("DROP TRIGGER \"%1\"").arg(nom));
    if (attendu) base.executer(*attendu);
  }
  transaction.valider();
}

void passerAuFormat2(sqlite::Connexion& base) {
  sqlite::GardeTransaction transaction(base);
  for (const QString& instruction : historique::schemaHistorique()) base.executer(instruction);
  historique::installerDeclencheurs(base);
  base.executer(QStringLiteral("PRAGMA user_version = %1").arg(format::versionActuelle));
  transaction.valider();
}

// Steps 7 to 14 of an opening, on a connection whose key (if any) is set.
void verifier(sqlite::Connexion& base, const QString& chemin, const std::optional<QString>& empreinteFichier) {
  base.executer(QStringLiteral("PRAGMA trusted_schema = OFF"));
  // Every check reads under one lock; the changes that may follow (triggers
  // put back, the format brought up) and the connection's options come after.
  sqlite::LectureGroupee lecture(base);
  if (base.valeur(QStringLiteral("PRAGMA application_id")).entier() != format::identifiantApplication)
    refuser(RaisonErreurProjet::pasUnProjet, pasUnProjet(chemin));
  const qint64 version = base.valeur(QStringLiteral("PRAGMA user_version")).entier();
  if (version > format::versionActuelle) {
    refuser(RaisonErreurProjet::versionPlusRecente,
            QStringLiteral("Format %1, alors que ce logiciel lit jusqu'au format %2.")
                .arg(version)
                .arg(format::versionActuelle));
  }
  forme_fichier::controlerTaille(base, chemin);
  const bool commeNeuf = forme_fichier::controlerForme(base, version, chemin);
  QString integrite = QStringLiteral("ok");
  if (!empreinteFichier || memoire().controles().value(absolu(chemin)) != *empreinteFichier) {
    ++controlesFaits;
    integrite = base.valeur(QStringLiteral("PRAGMA integrity_check")).texte();
  }
  if (integrite != QLatin1String("ok") || version < 1)
    refuser(RaisonErreurProjet::abime, QStringLiteral("Contrôle d'intégrité : ") + integrite);
  const auto aRemplacer = controlerElements(base, version, commeNeuf, chemin);
  lecture.terminer();
  remplacerDeclencheurs(base, aRemplacer);
  base.executer(QStringLiteral("PRAGMA foreign_keys = ON"));
  fichier_projet::reglerCache(base);
  if (version < 2) passerAuFormat2(base);
}

}  // namespace

FichierProjet FichierProjet::ouvrir(const QString& chemin, const std::optional<QString>& motDePasse) {
  const QFileInfo info(chemin);
  if (!info.isFile())
    refuser(RaisonErreurProjet::introuvable, QStringLiteral("Fichier introuvable : ") + chemin);

  QByteArray entete;
  {
    QFile fichier(chemin);
    if (fichier.open(QIODevice::ReadOnly)) entete = fichier.read(16);
  }
  const bool clair = entete.size() == 16 && entete.startsWith("SQLite format 3");
  // An encrypted SQLite file is a whole number of pages of at least 512 bytes.
  // One that is not may still be a cut project: with a password, its key
  // tells (a project it opens is then refused for its size, as damaged).
  const bool enPages = info.size() >= 1024 && info.size() % 512 == 0;
  if (!clair && info.size() < 1024) refuser(RaisonErreurProjet::pasUnProjet, pasUnProjet(chemin));

  std::optional<QString> cle;
  if (!clair) {
    cle = motDePasse ? motDePasse : ClesProjets::de(chemin);
    if (!cle && !enPages) refuser(RaisonErreurProjet::pasUnProjet, pasUnProjet(chemin));
    if (!cle) {
      refuser(RaisonErreurProjet::protege,
              QStringLiteral("Ce projet est protégé par un mot de passe : ") + chemin);
    }
  }

  sqlite::Connexion base;
  try {
    base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::lectureEcriture);
  } catch (const sqlite::ErreurSqlite& e) {
    refuser(RaisonErreurProjet::abime, e.message());
  }

  if (cle) {
    try {
      fichier_projet::appliquerCle(base, chemin, *cle);
    } catch (const sqlite::ErreurSqlite&) {
      base.fermer();
      ClesProjets::oublier(chemin);
      if (!enPages) refuser(RaisonErreurProjet::pasUnProjet, pasUnProjet(chemin));
      refuser(RaisonErreurProjet::motDePasseFaux,
              QStringLiteral("Ce mot de passe n'ouvre pas le projet : ") + chemin);
    }
  }

  const std::optional<QString> empreinteFichier = empreinte(chemin);
  try {
    verifier(base, chemin, empreinteFichier);
  } catch (const sqlite::ErreurSqlite& e) {
    base.fermer();
    refuser(RaisonErreurProjet::abime, e.message());
  } catch (...) {
    base.fermer();
    throw;
  }
  if (empreinteFichier) memoire().poserControle(absolu(chemin), *empreinteFichier);
  // Remembered only once the file opened, so that a failed opening leaves the
  // remembered passwords as they were.
  if (cle) ClesProjets::retenir(chemin, *cle);
  return FichierProjet(std::move(base), chemin, cle.has_value());
}

void fichier_projet::suivreDeplacement(const QString& ancien, const QString& nouveau) {
  const QString avant = absolu(ancien);
  const std::optional<QString> e = empreinte(nouveau);
  if (e && memoire().controles().value(avant) == *e) memoire().poserControle(absolu(nouveau), *e);
  memoire().retirerControle(avant);
  if (const auto motDePasse = ClesProjets::oublier(ancien)) ClesProjets::retenir(nouveau, *motDePasse);
}

quint64 fichier_projet::controlesEffectues() { return controlesFaits.load(); }

bool fichier_projet::controleAFaire(const QString& chemin) {
  const std::optional<QString> e = empreinte(chemin);
  return e && memoire().controles().value(absolu(chemin)) != *e;
}

void FichierProjet::fermer() {
  if (ferme_) return;
  ferme_ = true;
  try {
    historique::rangerAction(base_, fichier_projet::maintenant());
  } catch (const sqlite::ErreurSqlite&) {
    // Left pending; the next filing takes them.
  } catch (const ErreurProjet&) {
    // The file stayed locked by another program: the same.
  }
  base_.fermer();
  const QString cheminAbsolu = absolu(chemin_);
  if (memoire().controles().contains(cheminAbsolu)) {
    if (const auto e = empreinte(chemin_))
      memoire().poserControle(cheminAbsolu, *e);
    else
      memoire().retirerControle(cheminAbsolu);
  }
}

}  // namespace tessamuro

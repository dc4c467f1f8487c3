// Whole-file password protection. SQLCipher's "PRAGMA rekey" only changes the
// key of a file that already has one (it can neither encrypt a plain file nor
// decrypt an encrypted one), and does so in place. Protecting, changing the
// password and unprotecting therefore export the database into a new file
// next to it, check that file, flush it and rename it over the original, so
// that a failure at any point (a full disk among them, named as such) leaves
// the original whole and its password unchanged.
// The export copies neither application_id nor user_version: they are set on
// the new file before the swap.
#include "projet/protection_projet.h"

#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "projet/memoire_projets.h"
#include "systeme/disque.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessamuro::fichier_projet {

namespace {

// SQLCipher 4's default derivation: PBKDF2-HMAC-SHA512, 256000 rounds, over
// the 16-byte salt that starts the file, giving a 32-byte key.
constexpr int tours = 256000;
constexpr int tailleSel = 16;
constexpr int tailleCle = 32;

// (file, password, salt) to the derived key. Keyed by the password too, so
// that a wrong password never reuses a right one's key.
const QHash<QString, QByteArray>& derivees() { return MemoireProjets::courante().derivees(); }

QString entree(const QString& chemin, const QString& motDePasse, const QByteArray& sel) {
  return ClesProjets::cle(chemin) + QChar(0) + QString::fromLatin1(sel.toHex()) + QChar(0) + motDePasse;
}

QByteArray selDuFichier(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.read(tailleSel);
}

std::optional<QByteArray> deriver(const QString& motDePasse, const QByteArray& sel) {
  const QByteArray mdp = motDePasse.toUtf8();
  QByteArray cle(tailleCle, '\0');
  if (PKCS5_PBKDF2_HMAC(mdp.constData(), int(mdp.size()), reinterpret_cast<const unsigned char*>(sel.constData()),
                        int(sel.size()), tours, EVP_sha512(), tailleCle,
                        reinterpret_cast<unsigned char*>(cle.data())) != 1)
    return std::nullopt;
  return cle;
}

// Whether the key opens the file: its first page decrypts and passes its
// authentication code. Only that page is read, so that a file whose later
// pages are damaged is not taken for a wrong password.
void prouverCle(sqlite::Connexion& base) { base.executer(QStringLiteral("PRAGMA user_version")); }

bool essayer(sqlite::Connexion& base, const QString& cle) {
  try {
    base.executer(QStringLiteral("PRAGMA key = ") + cle);
    prouverCle(base);
    return true;
  } catch (const sqlite::ErreurSqlite&) {
    return false;
  }
}

// A NUL would end the SQL text inside the literal: no SQLite key holds one.
void refuserNul(const QString& motDePasse) {
  if (motDePasse.contains(QChar(0)))
    throw sqlite::ErreurSqlite(SQLITE_MISUSE, QString::fromUtf8(sqlite3_errstr(SQLITE_MISUSE)));
}

}  // namespace

void executerCle(sqlite::Connexion& base, const QString& pragma, const QString& motDePasse) {
  refuserNul(motDePasse);
  try {
    base.executer(pragma + entreApostrophes(motDePasse));
  } catch (const sqlite::ErreurSqlite& e) {
    throw sqlite::ErreurSqlite(e.code(), QString::fromUtf8(sqlite3_errstr(e.code())));
  }
}

void appliquerCle(sqlite::Connexion& base, const QString& chemin, const QString& motDePasse) {
  refuserNul(motDePasse);
  const QByteArray sel = selDuFichier(chemin);
  if (sel.size() == tailleSel) {
    const QString e = entree(chemin, motDePasse, sel);
    std::optional<QByteArray> cle;
    if (derivees().contains(e)) cle = derivees().value(e);
    else cle = deriver(motDePasse, sel);
    // A raw key as a blob literal of hexadecimal digits only: nothing of the
    // password reaches the SQL text.
    if (cle && essayer(base, QStringLiteral("\"x'%1'\"").arg(QString::fromLatin1(cle->toHex())))) {
      MemoireProjets::courante().poserDerivee(e, *cle);
      return;
    }
    MemoireProjets::courante().retirerDerivee(e);
    // A refused key leaves the connection unusable: start again with the
    // password itself (a file made with other derivation settings).
    base.fermer();
    base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::lectureEcriture);
  }
  executerCle(base, QStringLiteral("PRAGMA key = "), motDePasse);
  prouverCle(base);
}

void oublierClesDerivees(const QString& chemin) {
  const QString prefixe = ClesProjets::cle(chemin) + QChar(0);
  QStringList aOublier;
  for (auto it = derivees().cbegin(); it != derivees().cend(); ++it)
    if (it.key().startsWith(prefixe)) aOublier << it.key();
  for (const QString& e : aOublier) MemoireProjets::courante().retirerDerivee(e);
}

}  // namespace tessamuro::fichier_projet

namespace tessamuro {

namespace {

// A full disk stays "damaged", as the store has it, with the full disk named.
[[noreturn]] void abime(const QString& message, bool disquePlein = false) {
  throw ErreurProjet(RaisonErreurProjet::abime, message, disquePlein);
}

[[noreturn]] void abime(const sqlite::ErreurSqlite& e) { abime(e.message(), e.plein()); }

bool plein(int erreur) { return erreur == ENOSPC || erreur == EDQUOT; }

void synchroniserDossier(const QString& chemin) {
#ifndef Q_OS_WIN
  const QByteArray dossier = QFile::encodeName(QFileInfo(chemin).absolutePath());
  const int d = ::open(dossier.constData(), O_RDONLY);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
#else
  Q_UNUSED(chemin);
#endif
}

// Checks the exported file as an opening would: the key opens it, it carries
// the project identity and it is whole.
void verifierExport(const QString& chemin, const std::optional<QString>& motDePasse) {
  if (!motDePasse) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly) || !f.read(16).startsWith("SQLite format 3"))
      abime(QStringLiteral("La copie en clair n'a pas l'en-tête SQLite."));
  }
  auto base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::lecture);
  if (motDePasse) fichier_projet::executerCle(base, QStringLiteral("PRAGMA key = "), *motDePasse);
  if (base.valeur(QStringLiteral("PRAGMA application_id")).entier() != format::identifiantApplication ||
      base.valeur(QStringLiteral("PRAGMA user_version")).entier() < 1)
    abime(QStringLiteral("La copie du projet n'a pas son identité."));
  const QString controle = base.valeur(QStringLiteral("PRAGMA quick_check")).texte();
  if (controle != QLatin1String("ok")) abime(QStringLiteral("Contrôle de la copie : ") + controle);
}

}  // namespace

void FichierProjet::reouvrirConnexion() {
  base_.fermer();
  base_ = sqlite::Connexion::ouvrir(chemin_, sqlite::ModeOuverture::lectureEcriture);
  if (chiffre_) {
    const auto mdp = ClesProjets::de(chemin_);
    if (!mdp) abime(QStringLiteral("Le mot de passe du projet n'est plus connu."));
    fichier_projet::appliquerCle(base_, chemin_, *mdp);
  }
  base_.executer(QStringLiteral("PRAGMA trusted_schema = OFF"));
  base_.executer(QStringLiteral("PRAGMA foreign_keys = ON"));
  fichier_projet::reglerCache(base_);
}

void FichierProjet::remplacerParExport(const std::optional<QString>& motDePasse) {
  const QString temporaire = chemin_ + QStringLiteral(".") + fichier_projet::nouvelIdentifiant();
  // Spared by the folder's sweep of copies left by a process killed here.
  const disque::FichierEnCours enCours(temporaire);
  const auto nettoyer = [&] {
    QFile::remove(temporaire + QStringLiteral("-journal"));
    QFile::remove(temporaire);
  };
  // The connection was opened without the right to create files, and an
  // attached database follows it: the export goes into an empty file, made
  // private since it replaces the project file.
  if (!disque::ecrireFichierPrive(temporaire, {})) {
    const int erreur = errno;
    abime(QStringLiteral("La copie du projet n'a pas pu être créée : ") + QString::fromLocal8Bit(std::strerror(erreur)),
          plein(erreur));
  }
  try {
    const qint64 version = base_.valeur(QStringLiteral("PRAGMA user_version")).entier();
    base_.executer(QStringLiteral("ATTACH ? AS exportation KEY ?"), {temporaire, motDePasse.value_or(QString())});
    try {
      base_.executer(QStringLiteral("SELECT sqlcipher_export('exportation')"));
      base_.executer(QStringLiteral("PRAGMA exportation.application_id = %1").arg(format::identifiantApplication));
      base_.executer(QStringLiteral("PRAGMA exportation.user_version = %1").arg(version));
    } catch (...) {
      base_.executer(QStringLiteral("DETACH exportation"));
      throw;
    }
    base_.executer(QStringLiteral("DETACH exportation"));
    verifierExport(temporaire, motDePasse);
    if (!fichier_projet::synchroniserFichier(temporaire)) {
      const int erreur = errno;
      abime(QStringLiteral("La copie n'a pas pu être écrite sur le disque."), plein(erreur));
    }
  } catch (const sqlite::ErreurSqlite& e) {
    nettoyer();
    abime(e);
  } catch (...) {
    nettoyer();
    throw;
  }

  base_.fermer();
  std::error_code erreur;
  std::filesystem::rename(std::filesystem::path(temporaire.toStdU16String()),
                          std::filesystem::path(chemin_.toStdU16String()), erreur);
  if (erreur) {
    nettoyer();
    reouvrirConnexion();
    abime(QString::fromStdString(erreur.message()), plein(erreur.value()));
  }
  synchroniserDossier(chemin_);
}

void FichierProjet::proteger(const QString& motDePasse) {
  if (motDePasse.size() < 8)
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide,
                       QStringLiteral("Le mot de passe doit compter au moins huit caractères."));
  if (motDePasse.contains(QChar(0)))
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide,
                       QStringLiteral("Le mot de passe ne peut pas contenir le caractère nul."));
  const bool etaitChiffre = chiffre_;
  // A new password too goes through a checked copy: "PRAGMA rekey" rewrites
  // the file in place, and when a write fails midway (a full disk) it keeps
  // the old key yet answers as if done, so the new password would be
  // remembered for a file it does not open.
  remplacerParExport(motDePasse);
  ClesProjets::retenir(chemin_, motDePasse);
  fichier_projet::oublierClesDerivees(chemin_);
  chiffre_ = true;
  try {
    reouvrirConnexion();
  } catch (const sqlite::ErreurSqlite& e) {
    abime(e);
  }
  inscrireAction(etaitChiffre ? QStringLiteral("mot_de_passe_change") : QStringLiteral("projet_protege"));
}

void FichierProjet::retirerProtection() {
  if (!chiffre_) return;
  remplacerParExport(std::nullopt);
  chiffre_ = false;
  ClesProjets::oublier(chemin_);
  fichier_projet::oublierClesDerivees(chemin_);
  try {
    reouvrirConnexion();
  } catch (const sqlite::ErreurSqlite& e) {
    abime(e);
  }
  inscrireAction(QStringLiteral("protection_retiree"));
}

}  // namespace tessamuro

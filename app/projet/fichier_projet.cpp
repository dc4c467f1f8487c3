/*
 * Creates project files, runs work on an opened one, and keeps its transactions, method log and
 * undo history in step. Work enters through avec, which opens and closes the file around an
 * action; avecEcriture adds one transaction that also files the undo rows. Changes reach the
 * single connection base_, and the outermost transaction stamps the modification time before
 * committing. Passwords are kept apart, in the process-wide MemoireProjets, under a normalised
 * path.
 */
#include "projet/fichier_projet.h"

#include "projet/format.h"
#include "projet/memoire_projets.h"
#include "systeme/disque.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace tessamuro::fichier_projet {

void reglerCache(sqlite::Connexion& base) {
  // A negative cache_size counts KiB instead of pages, so the limit stays the same whatever the
  // file's page size.
  base.executer(QStringLiteral("PRAGMA cache_size = -65536"));  // 64 MiB, released at closing
}

// For example, l'eau becomes 'l''eau', outer quotes included, ready to be placed in a statement
// that cannot take a bound parameter.
QString entreApostrophes(const QString& texte) {
  QString t = texte;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace tessamuro::fichier_projet

namespace tessamuro {

// --- ClesProjets -----------------------------------------------------------

QString ClesProjets::cle(const QString& chemin) {
  // Made absolute first, so that a relative path and its full form meet, then cleaned of "." and
  // ".." parts: /a/b/../c and /a/c give the same key.
  QString absolu = QDir::cleanPath(QDir::fromNativeSeparators(QFileInfo(chemin).absoluteFilePath()));
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  absolu = absolu.toLower();
#endif
  return absolu;
}

std::optional<QString> ClesProjets::de(const QString& chemin) {
  const QHash<QString, QString>& cles = MemoireProjets::courante().cles();
  const auto it = cles.constFind(cle(chemin));
  if (it == cles.constEnd()) return std::nullopt;
  return *it;
}

QString ClesProjets::retenir(const QString& chemin, const QString& motDePasse) {
  MemoireProjets::courante().retenirCle(cle(chemin), motDePasse);
  return motDePasse;
}

std::optional<QString> ClesProjets::oublier(const QString& chemin) {
  MemoireProjets& memoire = MemoireProjets::courante();
  const QString c = cle(chemin);
  const auto it = memoire.cles().constFind(c);
  if (it == memoire.cles().constEnd()) return std::nullopt;
  // Copied before the entry is removed, since the iterator must not be read once its entry is
  // gone.
  const QString ancien = *it;
  memoire.oublierCle(c);
  return ancien;
}

// --- FichierProjet: life of the handle --------------------------------------

FichierProjet::FichierProjet(sqlite::Connexion base, const QString& chemin, bool chiffre)
    : base_(std::move(base)), chemin_(chemin), ferme_(false), chiffre_(chiffre) {}

// The source is marked closed, so that its destructor does not close a connection that now belongs
// to this handle.
FichierProjet::FichierProjet(FichierProjet&& autre) noexcept
    : base_(std::move(autre.base_)),
      chemin_(std::move(autre.chemin_)),
      ferme_(std::exchange(autre.ferme_, true)),
      chiffre_(autre.chiffre_) {}

// The handle closes its own file before taking over the other's. Without the self-assignment test,
// that close would end the very connection it was meant to keep.
FichierProjet& FichierProjet::operator=(FichierProjet&& autre) noexcept {
  if (this != &autre) {
    fermer();
    base_ = std::move(autre.base_);
    chemin_ = std::move(autre.chemin_);
    ferme_ = std::exchange(autre.ferme_, true);
    chiffre_ = autre.chiffre_;
  }
  return *this;
}

FichierProjet::~FichierProjet() { fermer(); }

void FichierProjet::avec(const QString& chemin, const std::function<void(FichierProjet&)>& action) {
  FichierProjet f = ouvrir(chemin);
  try {
    action(f);
  } catch (...) {
    try {
      f.fermer();
    } catch (...) {
      // The action's error is the one to tell.
    }
    throw;
  }
  // Closed explicitly on success so that a failure to close reaches the caller as an ordinary
  // exception.
  f.fermer();
}

void FichierProjet::avecEcriture(const QString& chemin, const std::function<void(FichierProjet&)>& action) {
  avec(chemin, [&](FichierProjet& f) {
    // The action may itself call f.transaction: the nested call joins this one, so everything is
    // still committed once, after the filing.
    f.transaction([&] {
      action(f);
      f.rangerDansLaTransaction();
    });
  });
}

void FichierProjet::rangerDansLaTransaction() {
  // The savepoint limits a failed filing to its own statements, leaving the action's changes
  // intact. ROLLBACK TO undoes the work but keeps the savepoint open, which is why RELEASE follows
  // on both paths. Any other exception leaves through the surrounding transaction, which rolls
  // back as a whole.
  base_.executer(QStringLiteral("SAVEPOINT rangement"));
  try {
    historique::rangerAction(base_, fichier_projet::maintenant());
  } catch (const sqlite::ErreurSqlite&) {
    base_.executer(QStringLiteral("ROLLBACK TO rangement"));
  } catch (const ErreurProjet&) {
    base_.executer(QStringLiteral("ROLLBACK TO rangement"));
  }
  base_.executer(QStringLiteral("RELEASE rangement"));
}

FichierProjet FichierProjet::creer(const QString& chemin, const QString& nom,
                                   const std::optional<QString>& id) {
  // Identifier and trimmed name are checked before the disk is touched, so a refused value leaves
  // nothing to clean up; a name made only of spaces counts as empty.
  const QString nomPropre = nom.trimmed();
  if (id && !fichier_projet::estIdentifiant(*id)) {
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide,
                       QStringLiteral("L'identifiant du projet n'a pas la forme attendue."));
  }
  if (nomPropre.isEmpty())
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, QStringLiteral("Le nom du projet est vide."));
  if (QFileInfo::exists(chemin)) {
    throw ErreurProjet(RaisonErreurProjet::dejaPresent,
                       QStringLiteral("Un fichier existe déjà : ") + chemin);
  }

  // Made empty, new and private first: SQLite keeps the mode of an existing
  // file and gives its journals the same, and the file holds personal answers.
  if (!disque::ecrireFichierPrive(chemin, {})) {
    // errno is read before anything else can overwrite it. A file that appeared since the check
    // above is reported as dejaPresent too, and it is not removed, because the cleanup below
    // covers only a file created here.
    const std::error_code erreur(errno, std::generic_category());
    if (erreur == std::errc::file_exists) {
      throw ErreurProjet(RaisonErreurProjet::dejaPresent,
                         QStringLiteral("Un fichier existe déjà : ") + chemin);
    }
    throw std::filesystem::filesystem_error("création du projet", std::filesystem::path(chemin.toStdU16String()),
                                            erreur);
  }
  sqlite::Connexion base;
  try {
    base = sqlite::Connexion::ouvrir(chemin, sqlite::ModeOuverture::creation);
    base.executer(QStringLiteral("PRAGMA trusted_schema = OFF"));
    // Set before the transaction starts: SQLite ignores a change of foreign_keys while one is
    // open.
    base.executer(QStringLiteral("PRAGMA foreign_keys = ON"));
    fichier_projet::reglerCache(base);
    // Identifier, schema, triggers, first keys and format version are committed together, so a
    // half-built project is never committed.
    sqlite::GardeTransaction transaction(base);
    base.executer(QStringLiteral("PRAGMA application_id = %1").arg(format::identifiantApplication));
    for (const QString& instruction : format::schemaV1()) base.executer(instruction);
    for (const QString& instruction : historique::schemaHistorique()) base.executer(instruction);
    historique::installerDeclencheurs(base);
    const QString t = fichier_projet::maintenant();
    sqlite::Requete cle =
        base.preparer(QStringLiteral("INSERT INTO projet (cle, valeur) VALUES (?, ?)"));
    const std::pair<const char*, QString> cles[] = {
        {"id", id.value_or(fichier_projet::nouvelIdentifiant())},
        {"nom", nomPropre},
        {"cree_le", t},
        {"modifie_le", t},
        {"logiciel", QString::fromLatin1(fichier_projet::versionLogiciel)},
        {"reponses_attendues", QStringLiteral("0")}};
    for (const auto& [k, v] : cles) {
      // SQLite refuses new bindings on a statement that has run and was not reset, so the reset
      // comes before each pair.
      cle.reinitialiser();
      cle.lierTout({k, v});
      cle.executer();
    }
    base.executer(QStringLiteral("PRAGMA user_version = %1").arg(format::versionActuelle));
    // The keys above were recorded by the triggers; a new file has no history.
    base.executer(QStringLiteral("DELETE FROM historique_inverse"));
    transaction.valider();
  } catch (...) {
    // Unwinding has already destroyed the statement and the transaction guard, both local to the
    // try block. The connection is closed before the removals because Windows does not delete a
    // file that is still open in the usual sharing mode.
    base.fermer();
    QFile::remove(chemin + QStringLiteral("-journal"));
    QFile::remove(chemin);
    throw;
  }

  FichierProjet fichier(std::move(base), chemin, false);
  fichier.inscrireAuJournal(QStringLiteral("projet_cree"),
                            Json{{"nom", json_souple::utf8(nomPropre)}});
  return fichier;
}

// --- Changes ----------------------------------------------------------------

void FichierProjet::transaction(const std::function<void()>& action) {
  // Inside an open transaction the action simply runs: its errors pass unchanged to the outer
  // call, which alone stamps the time, commits or rolls back.
  if (base_.dansTransaction()) {
    action();
    return;
  }
  try {
    sqlite::GardeTransaction garde(base_);
    action();
    marquerModifie();
    garde.valider();
  } catch (const sqlite::ErreurSqlite& e) {
    // The guard has left its scope by now, so the rollback precedes the translation. The disk-full
    // flag is carried over, letting disquePlein still recognise the cause; errors other than
    // SQLite's pass as they are.
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, e.message(), e.plein());
  }
}

void FichierProjet::marquerModifie() {
  // A plain UPDATE is enough because creer inserts the modifie_le row.
  base_.executer(QStringLiteral("UPDATE projet SET valeur = ? WHERE cle = 'modifie_le'"),
                 {fichier_projet::maintenant()});
}

void FichierProjet::inscrireAuJournal(const QString& action, const Json& detail) {
  std::optional<sqlite::Requete> instruction;
  // The empty optional makes the other overload prepare a statement for this one entry and drop it
  // on return.
  inscrireAuJournal(instruction, action, detail);
}

void FichierProjet::inscrireAuJournal(std::optional<sqlite::Requete>& instruction, const QString& action,
                                      const Json& detail) {
  // Prepared only when the caller's optional is empty; later entries reuse the statement, saving a
  // new parse of the SQL each time.
  if (!instruction)
    instruction.emplace(base_, QStringLiteral("INSERT INTO journal (date, action, detail, logiciel) VALUES (?, ?, ?, ?)"));
  instruction->reinitialiser();
  instruction->lierTout({fichier_projet::maintenant(), action, json_souple::versTexte(detail),
                         QString::fromLatin1(fichier_projet::versionLogiciel)});
  instruction->executer();
}

qint64 FichierProjet::inscrireAction(const QString& action, const Json& detail) {
  inscrireAuJournal(action, detail);
  // Taken right after the log insert, before another statement on the connection could change the
  // last row id.
  const qint64 id = base_.dernierIdInsere();
  marquerModifie();
  return id;
}

// --- Undo ---------------------------------------------------------------------

QList<ActionHistorique> FichierProjet::modifications() {
  // Pending undo rows are filed first, so that the latest changes appear in the list as well.
  historique::rangerAction(base_, fichier_projet::maintenant());
  return historique::listerActions(base_);
}

void FichierProjet::revenirAvant(qint64 action) {
  int n = 0;
  try {
    // Changes not yet filed become an action of their own first, so the return covers them too.
    historique::rangerAction(base_, fichier_projet::maintenant());
    n = historique::historiqueRevenir(base_, action);
  } catch (const sqlite::ErreurSqlite& e) {
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide, e.message(), e.plein());
  }
  // Logged only once the return has succeeded, with the number historiqueRevenir gave; a refusal
  // throws before this line.
  inscrireAuJournal(QStringLiteral("historique_retour"), Json{{"actions", n}});
  // Undo rows still without an action are dropped, so that a later filing does not offer them as a
  // new action.
  base_.executer(QStringLiteral("DELETE FROM historique_inverse WHERE action_id IS NULL"));
}

}  // namespace tessamuro

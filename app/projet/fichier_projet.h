// The handle of one open project file. A screen opens the file for one
// operation, runs its reads and changes (several changes inside one
// transaction) and closes it on every path; the destructor closes a handle
// that is still open. Opening is the guard against foreign, damaged, newer or
// tampered files; it brings a format-1 file to format 2. Rules kept: values
// reach SQL through bound parameters only (passwords given to the key pragmas
// are the one exception, written as escaped literals); a failed transaction
// leaves the file as it was; every time written is UTC with six fractional
// digits, so that text order is time order.
//
// The handle keeps the connection, the transactions, the method log, the undo
// history, the protection and the merge of a copy. What the file holds is
// read and written by its sections, small classes of their own named after
// the store's modules (InformationsProjet, Variables, Repondants,
// PiecesJointes, Elements, Corpus, VersionsQuestionnaire; see
// projet/section_projet.h), each documented in its header; the methods below
// that carry their names forward to them.
#pragma once

#include "projet/base_sqlite.h"
#include "projet/corpus.h"
#include "projet/erreur_projet.h"
#include "projet/historique.h"
#include "projet/piece_jointe.h"
#include "projet/projet_qda.h"
#include "projet/reception.h"
#include "projet/repondant.h"
#include "projet/resume_projet.h"
#include "projet/variable.h"
#include "systeme/construction.h"
#include "systeme/identifiants.h"
#include "systeme/json_souple.h"
#include "systeme/temps.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace tessamuro::fichier_projet {

// The software version written into new files and the method log: the
// application's version of this build.
inline constexpr const char* versionLogiciel = TESSAMURO_VERSION;

// Identifiers and times are the system's own helpers, named here too as the
// store's (fichier_projet::nouvelIdentifiant, fichier_projet::maintenant).
using identifiants::estIdentifiant;
using identifiants::nouveauxIdentifiants;
using identifiants::nouvelIdentifiant;
using temps::lireTemps;
using temps::maintenant;
using temps::microsecondes;
using temps::texteTemps;

// Gives the connection a page cache large enough that one big transaction
// (an import, a merge) does not spill and re-read pages.
void reglerCache(sqlite::Connexion& base);

// The text as an SQL string literal, inner single quotes doubled.
QString entreApostrophes(const QString& texte);

}  // namespace tessamuro::fichier_projet

namespace tessamuro {

struct Questionnaire;
class ValeursImport;

// The passwords that opened encrypted files, for the life of the process,
// never written anywhere. Two spellings of one path share one entry.
class ClesProjets {
 public:
  static std::optional<QString> de(const QString& chemin);
  static QString retenir(const QString& chemin, const QString& motDePasse);
  static std::optional<QString> oublier(const QString& chemin);
  // The absolute, normalised path; letter case is folded only where the file
  // system ignores it, so that two different files never share a password.
  static QString cle(const QString& chemin);
};

class FichierProjet {
 public:
  // Throws ErreurProjet: introuvable, pasUnProjet, protege, motDePasseFaux,
  // versionPlusRecente, abime or elementInconnu.
  static FichierProjet ouvrir(const QString& chemin,
                              const std::optional<QString>& motDePasse = std::nullopt);
  // Builds a new project file; never overwrites an existing file, leaves no
  // file behind when building fails.
  static FichierProjet creer(const QString& chemin, const QString& nom,
                             const std::optional<QString>& id = std::nullopt);
  // Opens the file (a remembered password applies), runs `action` and closes
  // the file on every path, so that no screen holds it between two calls. The
  // action's error passes, not a close that failed after it.
  static void avec(const QString& chemin, const std::function<void(FichierProjet&)>& action);
  // The same for one write: `action` runs in one transaction that also files
  // its undo rows into the history, so that the write and its filing cost one
  // commit (one round of disk flushes) instead of one each. A filing that
  // fails leaves the rows pending, as at closing.
  static void avecEcriture(const QString& chemin, const std::function<void(FichierProjet&)>& action);

  FichierProjet(FichierProjet&& autre) noexcept;
  FichierProjet& operator=(FichierProjet&& autre) noexcept;
  FichierProjet(const FichierProjet&) = delete;
  ~FichierProjet();

  // Files pending undo rows, closes the connection; a second call does nothing.
  void fermer();

  const QString& chemin() const { return chemin_; }
  bool ferme() const { return ferme_; }
  bool chiffre() const { return chiffre_; }
  // The connection, for the few screens that run single queries.
  sqlite::Connexion& base() { return base_; }

  // Runs `action` atomically and marks the project modified; joins a
  // transaction that is already open. A SQLite error becomes ErreurProjet
  // (valeurInvalide) with SQLite's message; any failure rolls everything back.
  void transaction(const std::function<void()>& action);
  // Sets modifie_le to the current time.
  void marquerModifie();

  // Appends one method-log entry; not undoable, does not mark the project modified.
  void inscrireAuJournal(const QString& action, const Json& detail = Json::object());
  // The same through `instruction`, prepared at its first use and kept by a
  // caller that appends many entries.
  void inscrireAuJournal(std::optional<sqlite::Requete>& instruction, const QString& action, const Json& detail);
  // Appends one method-log entry and marks the project modified; returns the
  // entry's row id.
  qint64 inscrireAction(const QString& action, const Json& detail = Json::object());

  // Files pending changes, then lists the undoable actions, newest first.
  QList<ActionHistorique> modifications();
  // Returns the project to its state before action `action`, and logs it.
  // Throws ErreurProjet: abime for a stored statement that is not an undo,
  // valeurInvalide when SQLite refuses the return; nothing changes then.
  void revenirAvant(qint64 action);

  // Encrypts the file with the password (at least 8 UTF-16 units), or changes
  // the password of an encrypted file. Throws ErreurProjet: valeurInvalide,
  // abime (nothing changes then).
  void proteger(const QString& motDePasse);
  // Turns an encrypted file back into a plain SQLite file.
  void retirerProtection();

  // --- Project information: InformationsProjet (projet/informations_projet.h) ---
  std::optional<QString> info(const QString& cle);
  QString nom();
  QString id();
  QString monRole();
  QString genreEtude();
  // The target number of answers ("reponses_attendues"); 0 when it is absent
  // or not a whole number.
  qint64 reponsesAttendues();
  QSet<QString> sectionsVerrouillees();
  bool epingle();
  bool protegeSuppression();
  bool termine();
  bool verrouille();
  bool verifierVerrou(const QString& code);
  void definirInfo(const QString& cle, const QString& valeur);
  void definirMonRole(const QString& role);
  void definirGenreEtude(const QString& genre);
  void definirSectionsVerrouillees(const QList<QString>& sections);
  void epingler(bool epingle);
  void marquerTermine(bool termine);
  void protegerSuppression(bool proteger);
  void poserVerrou(const QString& code);
  void retirerVerrou();
  void renommer(const QString& nouveauNom);
  void devenirCopie(const QString& nouveauNom);
  static QString empreinteCode(const QString& sel, const QString& code);

  // --- Questionnaire versions: VersionsQuestionnaire (projet/versions_questionnaire.h)
  void enregistrerQuestionnaire(const Questionnaire& questionnaire,
                                const QHash<QString, int>& numeros = {});
  int versionDuQuestionnaire();
  int versionPubliee();
  bool aPublier();
  std::optional<Questionnaire> questionnaire();
  std::optional<Questionnaire> questionnairePublie();
  int publierQuestionnaire(const Questionnaire* attendu = nullptr);
  bool recevoirVersionPubliee(int version, const Questionnaire& questionnaire,
                              const QHash<QString, int>& numeros = {});
  QHash<QString, int> numerosDesQuestions();
  QHash<QString, QString> variablesParQuestion();
  QDateTime questionnaireModifieLe();

  // --- Summary ------------------------------------------------------------------
  ResumeProjet resume();
  // Questionnaire, collection, data, analysis, report.
  std::array<bool, 5> etapesFinies();

  // --- Variables and imported data: Variables (projet/variables.h) ---------
  QList<Variable> variables();
  std::optional<Variable> variable(const QString& id);
  Variable ajouterVariable(const QString& nom, const QString& type, const QString& libelle,
                           const QList<Modalite>& modalites, const QString& unite = {});
  void modifierVariable(const QString& id, const std::optional<QString>& libelle,
                        const std::optional<QList<Modalite>>& modalites,
                        const std::optional<QString>& unite = std::nullopt);
  void renommerVariable(const QString& id, const QString& nom);
  void retirerVariable(const QString& id);
  bool nomDeVariablePris(const QString& nom);
  static bool nomReserve(const QString& nom);
  void ecrireModalites(const QString& variableId, const QList<Modalite>& modalites);
  qint64 importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                         const QList<QList<Json>>& lignes, const QString& nomFichier, const QString& titre = {});
  // The same, the answers read one cell at a time (projet/valeurs_import.h).
  qint64 importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                         const ValeursImport& lignes, const QString& nomFichier, const QString& titre = {});
  void retirerImport(const Json& detail);

  // --- Respondents and answers: Repondants (projet/repondants.h) -----------
  QList<Repondant> repondants();
  std::optional<Repondant> repondant(const QString& id);
  Repondant ajouterRepondant(const QString& appareil, const QString& origine);
  void terminerEntretien(const QString& id);
  void definirConsentement(const QString& id, bool consentement);
  void supprimerRepondant(const QString& id);
  void modifierRepondant(const QString& id, const QString& affectations,
                         std::initializer_list<sqlite::Valeur> valeurs);
  void definirReponses(const QString& repondantId, const QString& variableId,
                       const QList<Json>& valeurs, const QString& appareil = {},
                       bool rangs = false);
  QMap<QString, QList<Json>> reponsesDe(const QString& repondantId);
  QHash<QString, QHash<QString, QList<Json>>> toutesLesReponses();
  void definirNote(const QString& repondantId, const QString& questionId, const QString& note);
  QMap<QString, QString> notesDe(const QString& repondantId);
  QList<RepondantASynchroniser> repondantsASynchroniser(const std::optional<QString>& depuis);
  void recevoirRepondant(const RepondantRecu& recu);
  std::optional<DatesRepondant> datesRepondant(const QString& id);
  void fixerDatesRepondant(const QString& id, const QString& modifieLe,
                           const std::optional<QString>& supprimeLe);

  // --- Attachments and elements: PiecesJointes, Elements (projet/pieces_elements.h)
  QString ajouterPieceJointe(const QByteArray& contenu, const QString& genre, const QString& nomFichier,
                             const std::optional<QString>& repondantId = std::nullopt,
                             const QString& typeMime = {},
                             const std::optional<QString>& variableId = std::nullopt);
  std::optional<QByteArray> pieceJointe(const QString& id);
  QList<PieceJointe> piecesJointesDe(const QString& repondantId);
  QList<QPair<PieceJointe, std::optional<QString>>> audios();
  QList<PieceJointeListee> toutesLesPiecesJointes();
  void supprimerPieceJointe(const QString& id);
  QString enregistrerElement(const Json& contenu, const QString& genre,
                             const std::optional<QString>& id = std::nullopt, const QString& nom = {});
  std::optional<Json> element(const QString& id);
  QList<QPair<QString, Json>> elements(const QString& genre);
  void supprimerElement(const QString& id);

  // --- Method log -------------------------------------------------------------
  // The method log, newest first.
  QList<ActionJournal> historique();

  // --- Corpus: Corpus (projet/corpus.h) ------------------------------------
  QList<DocumentCorpus> documents();
  std::optional<DocumentCorpus> document(const QString& id);
  DocumentCorpus ajouterDocument(const QString& texte, const QString& titre, const OptionsDocument& options = {});
  void corrigerDocument(const QString& id, const QString& statut);
  void supprimerDocument(const QString& id);
  int importerReponsesOuvertes(const QString& variableId);
  QList<CodeTheme> codes();
  CodeTheme ajouterCode(const QString& nom, const std::optional<QString>& parentId,
                        const QString& description = {});
  void supprimerCode(const QString& id);
  QList<Passage> passages(const std::optional<QString>& documentId = std::nullopt,
                          const std::optional<QString>& codeId = std::nullopt);
  Passage coder(const QString& codeId, qint64 debut, const QString& documentId, qint64 fin);
  void decoder(const QString& passageId);
  QMap<QString, QString> memos(const QString& cible);
  std::optional<QString> memo(const QString& cible, const QString& cibleId);
  QStringList ordreDesDocuments();
  void definirMemo(const QString& cible, const QString& cibleId, const QString& texte);
  ResultatImportQda importerQda(const ProjetQda& projet);

  // --- Merging a copy -----------------------------------------------------------
  // Takes the interviews of a copy of this project (same project id) into this
  // file in one transaction: new respondents, and those whose copy is newer;
  // the copy is only read. Throws ErreurProjet (valeurInvalide).
  Reception recevoir(FichierProjet& copie);

 private:
  FichierProjet(sqlite::Connexion base, const QString& chemin, bool chiffre);
  // Opens the connection again on the same path (with the remembered password).
  void reouvrirConnexion();
  // Replaces the file by an export of it, encrypted with the password or plain.
  void remplacerParExport(const std::optional<QString>& motDePasse);
  // Files the pending undo rows inside the open transaction; on failure they
  // stay pending and the transaction goes on.
  void rangerDansLaTransaction();

  sqlite::Connexion base_;
  QString chemin_;
  bool ferme_ = true;
  bool chiffre_ = false;
};

}  // namespace tessamuro

// The one writer of interviews typed on screen, corrected from the records or
// received by synchronisation: it starts an interview, reopens one, writes the
// answers of one question at a time, attaches files to a question, keeps the
// notes, the consent and the language, and marks the interview finished.
//
// A Carnet lives for one or a few operations on a project file its caller
// opened and will close; it reads the published questionnaire once, when it
// is made, so every interview it writes follows that version. An interview
// lies in the file as one respondent row, its answer rows (one per value, by
// variable of the data dictionary), its notes, its attachments and its
// element "entretien:<respondent id>" holding the version, the language and
// the seed. Writing a question and deleting the answers it newly hides is one
// transaction: a failure between the two leaves the file as it was, never
// with answers the conditions hide.
//
// The same class turns an interview into its exchange map and stores a
// received one (carnet_echange.cpp). A received map comes from other devices
// and the backend: its reader trusts nothing in it, never throws, drops or
// cuts what does not fit and counts it; the answers it could not take are kept
// in the interview's element under "non_repris" and travel again with every
// later export, so that a correction made here never erases answers that a
// device with another questionnaire version stored.
#pragma once

#include "collecte/entretien.h"
#include "projet/fichier_projet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tessamuro {

// An interview open on screen: its respondent, its answers and the notes of
// the interviewer by question identifier (trimmed, never blank).
struct EntretienOuvert {
  Repondant repondant;
  Entretien entretien;
  QMap<QString, QString> notes;
};

// Received answers cleaned against a questionnaire.
struct ReponsesPropres {
  Entretien::Reponses reponses;
  // Values dropped: refused by their question's kind, or under a key that
  // names nothing in the questionnaire.
  int rejets = 0;
  // The received entries not taken, as received, in received order.
  Json nonRepris = Json::object();
};

class Carnet {
 public:
  // Reads the published questionnaire, its number and the data dictionary.
  // Throws ErreurProjet (abime) when the published text cannot be read.
  Carnet(FichierProjet& projet, const QString& appareil);

  // A new draft respondent with a new seed. Throws ErreurProjet
  // (valeurInvalide) when nothing is published; nothing is written then.
  EntretienOuvert commencer();
  // Throws ErreurProjet: valeurInvalide when nothing is published,
  // introuvable when the respondent is missing or deleted.
  EntretienOuvert reprendre(const QString& repondantId);
  // Writes the question's answers, then deletes the stored answers of every
  // question it no longer leaves asked, in one transaction. Throws
  // ErreurProjet (abime) for an answer key without a variable; on any failure
  // the file and the interview's answers are as they were before the call,
  // but for the question's own new answer in memory.
  void ecrire(EntretienOuvert& ouvert, const Question& question);
  // Stores a file bound to the respondent and to the question; returns its
  // identifier.
  QString joindre(EntretienOuvert& ouvert, const Question& question, const QByteArray& contenu,
                  const QString& genre, const QString& typeMime, const QString& nomFichier);
  // The question's files other than the one that is its answer, oldest first.
  QList<PieceJointe> piecesDe(const EntretienOuvert& ouvert, const Question& question);
  void retirerPiece(const QString& pieceId);
  // Sets the note of the question, or removes it when the text is blank.
  void noter(EntretienOuvert& ouvert, const Question& question, const QString& texte);
  void noterConsentement(EntretienOuvert& ouvert, bool consentement);
  void choisirLangue(EntretienOuvert& ouvert, const QString& langue);
  void terminer(EntretienOuvert& ouvert);

  // The exchange map of a live respondent: "format", "consentement",
  // "langue", "enqueteur", "debut", "fin", "latitude", "longitude",
  // "reponses", "notes", in that order, each only when it has a value but
  // "format", "langue" and "reponses". Fails as reprendre does.
  Json exporter(const Repondant& repondant);
  // Stores a received map over an existing respondent: its answers (every
  // question with a variable is rewritten), its notes and its element, whole.
  // Returns the number of values this questionnaire cannot take. Throws
  // ErreurProjet: valeurInvalide when nothing is published, or a database
  // failure.
  int importer(const QString& repondantId, const Json& echange, qint64 version);

  const std::optional<Questionnaire>& questionnaire() const { return questionnaire_; }
  int version() const { return version_; }
  const QString& appareil() const { return appareil_; }
  // Answer key (question id, id "#" row code, id "@autre") to variable id.
  const QHash<QString, QString>& variables() const { return variables_; }

 private:
  const Questionnaire& questionnairePublie() const;
  QString variable(const QString& cle) const;
  // The variable that holds a question's files: a grid's first row, else its own.
  QString variableDesPieces(const Question& question) const;
  Entretien::Reponses relireReponses(const Questionnaire& questionnaire, const QString& repondantId);
  void ecrireQuestion(const EntretienOuvert& ouvert, const Question& question);
  void relire(EntretienOuvert& ouvert);

  FichierProjet& projet_;
  QString appareil_;
  std::optional<Questionnaire> questionnaire_;
  int version_ = 0;
  QHash<QString, QString> variables_;
};

namespace carnet {

// The identifier of an interview's element: "entretien:" and the respondent id.
QString cleElement(const QString& repondantId);
// The kind of the interviews' elements.
QString genreElement();
// The interview's element; an absent or unreadable one reads as empty.
Json element(FichierProjet& projet, const QString& repondantId);
// Writes under "synchronise" of the interview's element the respondent's
// modification time as stored, once the server is known to hold that copy
// (an empty text: the server's copy is known to be stale).
void marquerSynchronise(FichierProjet& projet, const QString& repondantId, const QString& modifieLe);
// The modification time under which the server is known to hold the
// interview ("synchronise" of its element); none when it was never written.
std::optional<QString> marqueSynchronise(const Json& element);

// Cleans the received "reponses" object against every placed question,
// asked or not: lists of at most 500 items, texts cut to 20000 UTF-16 units,
// finite numbers only, numbers only for scales and numbers. Never throws.
ReponsesPropres reponsesPropres(const Questionnaire& questionnaire, const Json& reponses);

}  // namespace carnet

}  // namespace tessamuro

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
  // The interview's element; an absent or unreadable one reads as empty.
  Json lireElement(const QString& repondantId);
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

}  // namespace carnet

}  // namespace tessamuro

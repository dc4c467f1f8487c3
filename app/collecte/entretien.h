// One interview in memory while it is entered, corrected or exchanged: the
// published questionnaire it follows, its language, its answers and its seed.
// It answers what the screens and the writer ask of an interview (which
// questions the display conditions leave asked, where entry resumes, in which
// order the proposed answers are shown, whether an answer passes its checks)
// and never touches the project file. Nothing is cached: every answer is
// recomputed from the current answers, so a result always follows the latest
// change.
//
// Answers are JSON values keyed by question identifier: a text, a list of
// codes (multiple choice, ranking), a finite number, or a map from row code to
// code (grid); the free text of an "other" answer sits under the question's
// other-answer key. An empty answer is never stored.
#pragma once

#include "questionnaire/modele.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace tessamuro {

// Why an answer fails its checks; held in memory only.
enum class ErreurSaisie {
  obligatoire,  // a required question (or a row of a required grid) has no answer
  tropPetit,    // a number below the question's minimum
  tropGrand,    // a number above the question's maximum
};

class Entretien {
 public:
  using Reponses = QHash<QString, Json>;

  // No language gives the questionnaire's first one; no answers an empty map.
  explicit Entretien(Questionnaire questionnaire, const std::optional<QString>& langue = std::nullopt,
                     std::optional<Reponses> reponses = std::nullopt, qint64 graine = 0);

  const Questionnaire& questionnaire() const { return questionnaire_; }
  const QString& langue() const { return langue_; }
  void definirLangue(const QString& langue) { langue_ = langue; }
  const Reponses& reponses() const { return reponses_; }
  Reponses& reponses() { return reponses_; }
  qint64 graine() const { return graine_; }

  // The stored answer; null when there is none.
  Json valeur(const Question& question) const;
  // The text of the "other" answer, "" when there is none.
  QString precision(const Question& question) const;

  bool estPosee(const Question& question) const;
  // The asked questions in questionnaire order. The pointers lead into this
  // interview's questionnaire.
  std::vector<QuestionPlacee> questionsPosees() const;
  bool aReponse(const Question& question) const;
  // Index into questionsPosees() where entry resumes: just after the last
  // answered question, never past the last asked one.
  int rangDeReprise() const;

  // Stores the answer, or removes it when `valeur` is null or empty (a blank
  // text, an empty list or map); then drops the "other" text unless the
  // "other" answer is still chosen.
  void repondre(const Question& question, const Json& valeur);
  bool autreChoisi(const Question& question) const;
  // Stores the "other" text, or removes it when blank.
  void preciser(const Question& question, const QString& texte);

  // The proposed answers in display order: their own, or, for a question
  // shown in random order, shuffled from the seed and the question's
  // identifier, with "other" and non-response answers last in their order.
  std::vector<ReponseProposee> reponsesProposees(const Question& question) const;

  std::optional<ErreurSaisie> controler(const Question& question) const;
  // The first asked question that fails its check.
  std::optional<QuestionPlacee> premiereErreur() const;

  // Removes the answers (and "other" texts) of the questions that are not
  // asked; returns those questions, in questionnaire order.
  std::vector<const Question*> retirerReponsesHorsFiltre();

 private:
  struct Parcours;
  // Decides, in one pass in questionnaire order, whether each placed question
  // is asked, up to (not including) the first one named `arret`.
  Parcours parcourir(const QString* arret) const;
  bool conditionTenue(const Question& question, int arret, const Parcours& parcours) const;

  Questionnaire questionnaire_;
  QString langue_;
  Reponses reponses_;
  qint64 graine_ = 0;
};

namespace entretien {

// The text form of an answer value: a text as it is, a whole number without
// a decimal part (3.0 gives "3"), anything else as compact JSON.
QString enTexte(const Json& valeur);

}  // namespace entretien

}  // namespace tessamuro

// The questionnaire model: sections of questions of fourteen kinds, proposed
// answers, grid rows and display conditions, every text held once per
// language, and its one JSON form ("format" 1).
//
// Values, not objects: a Questionnaire owns its sections, a section its
// questions, a question its answers, rows and condition; copying copies all of
// it and nothing is shared between two questionnaires. The structures are
// aggregates, so that callers name the fields they give
// (Question{.type = "nombre", .texte = {{"fr", "Âge"}}}); the others keep the
// defaults written beside them. A new section or question gets a new
// identifier.
//
// The reader is lenient (a missing key or a wrong type gives the default, a
// broken record is skipped) except for "minimum" and "maximum", which must be
// numbers or absent. The writer keeps the key order of the stored format.
#pragma once

#include "questionnaire/modalite.h"
#include "systeme/identifiants.h"
#include "systeme/json_souple.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro {

// A translatable text: an ordered map from a language code ("fr", "en") to
// the text in that language. A missing code and a blank text both mean "not
// translated". Insertion order is kept, and is the key order in JSON.
class CarteLangues {
 public:
  using Entree = std::pair<QString, QString>;

  CarteLangues() = default;
  CarteLangues(std::initializer_list<Entree> entrees);
  // Entries whose languages are all different, kept in their order; built in
  // one pass, where definir looks each language up.
  explicit CarteLangues(std::vector<Entree> entrees) : entrees_(std::move(entrees)) {}

  // The text stored for `langue`, "" when there is none (no fall-back: see
  // modele::lireTexte).
  QString texte(const QString& langue) const;
  bool contient(const QString& langue) const;
  // Replaces the text of `langue` in its place, or appends it.
  void definir(const QString& langue, const QString& texte);
  void retirer(const QString& langue);
  // No entry at all (an entry holding "" still counts).
  bool estVide() const { return entrees_.empty(); }
  qsizetype taille() const { return static_cast<qsizetype>(entrees_.size()); }
  QStringList langues() const;
  // The language the text was written in first: its first code, "fr" for
  // an empty map.
  QString premiereLangue() const;

  const std::vector<Entree>& entrees() const { return entrees_; }
  auto begin() const { return entrees_.begin(); }
  auto end() const { return entrees_.end(); }

  Json versJson() const;
  // Every key and every value turned into text (3 becomes "3", null "null");
  // anything but an object gives an empty map.
  static CarteLangues depuisJson(const Json& valeur);

  friend bool operator==(const CarteLangues&, const CarteLangues&) = default;

 private:
  std::vector<Entree> entrees_;
};

// Why a questionnaire text could not be read.
enum class RaisonErreurQuestionnaire {
  jsonMalForme,  // the text is not JSON (the project store reports a damaged file)
  typeInvalide,  // not an object, or a "minimum"/"maximum" that is not a number
};

class ErreurQuestionnaire : public std::runtime_error {
 public:
  ErreurQuestionnaire(RaisonErreurQuestionnaire raison, const QString& message);
  RaisonErreurQuestionnaire raison() const { return raison_; }
  // French, for the project store and the log; screens show their own sentence.
  QString message() const { return message_; }

 private:
  RaisonErreurQuestionnaire raison_;
  QString message_;
};

// A proposed answer, a grid column or a grid row.
struct ReponseProposee {
  QString code;          // stored as the answer's value; unique within its list
  CarteLangues libelle;
  bool autre = false;    // "other": choosing it asks for a free text
  bool nonReponse = false;

  Json versJson() const;
  static ReponseProposee depuisJson(const Json& objet);
  friend bool operator==(const ReponseProposee&, const ReponseProposee&) = default;
};

// Display condition: the question is asked only when the earlier question
// `question` got (egal) or did not get (!egal) the answer `code`.
struct Condition {
  QString question;
  QString code;
  bool egal = true;

  Json versJson() const;
  static Condition depuisJson(const Json& objet);
  friend bool operator==(const Condition&, const Condition&) = default;
};

struct Question {
  QString id = identifiants::nouvelIdentifiant();
  QString type = QStringLiteral("choix_unique");  // one of modele::typesDeQuestion()
  CarteLangues texte;
  CarteLangues consigne;  // instruction for the interviewer
  CarteLangues note;      // note for the respondent, under the text
  std::vector<ReponseProposee> reponses;  // the columns of a grid
  std::vector<ReponseProposee> lignes;    // the rows of a grid ("tableau")
  bool obligatoire = false;
  bool ordreAleatoire = false;
  std::optional<Condition> condition;
  // "nombre": accepted range; "echelle": values of the two ends.
  std::optional<double> minimum;
  std::optional<double> maximum;
  CarteLangues etiquetteMin;  // "echelle": label of the low end
  CarteLangues etiquetteMax;

  // True for the four kinds that carry proposed answers: "choix_unique",
  // "choix_multiple", "classement" and "tableau".
  bool aDesReponses() const;
  // The first answer marked `autre` of a "choix_unique" or "choix_multiple"
  // question; none for every other kind, whatever the marks.
  std::optional<ReponseProposee> reponseAutre() const;
  // The end points of a scale, as integers: the rounded minimum (1 when none)
  // and the rounded maximum (5 when none); the scale's points run from the
  // first to the second and there are none when the first is the larger.
  std::pair<qint64, qint64> bornesEchelle() const;
  // Completes the question for its kind, never removes: a scale gets the ends
  // 1 and 5, a kind with answers at least two answers, a grid one row "a".
  void preparerPourType();

  // Answers of kinds without answers and rows of kinds other than "tableau"
  // are not written; a non-finite minimum or maximum is not written either.
  Json versJson() const;
  // Throws ErreurQuestionnaire (typeInvalide) when "minimum" or "maximum" is
  // present and not a finite number.
  static Question depuisJson(const Json& objet);
  friend bool operator==(const Question&, const Question&) = default;
};

struct Section {
  QString id = identifiants::nouvelIdentifiant();
  CarteLangues titre;
  std::vector<Question> questions;
  // Locked in the editor; set from the project's list of locked sections and
  // never written to JSON.
  bool verrouillee = false;

  Json versJson() const;
  static Section depuisJson(const Json& objet);
  friend bool operator==(const Section&, const Section&) = default;
};

// A question with its place: its running number over all sections (from 1),
// its section and that section's 0-based index. The pointers lead into the
// questionnaire that made the list: valid while its sections and questions are
// neither added, removed nor moved.
struct QuestionPlacee {
  const Question* question = nullptr;
  int numero = 0;
  const Section* section = nullptr;
  int indexSection = 0;
};

// A data variable the questionnaire yields.
struct VariableAttendue {
  QString cle;         // answer key: id, id "#" row code, or id "@autre"
  QString questionId;
  int numero = 0;      // the question's running number
  QString suffixe;     // "", "_" and a row code, or "_autre"
  QString libelle;     // in the reference language
  QString type;        // one of the 12 variable kinds of the project
  std::vector<Modalite> modalites;

  // Default name: "q", the number, the suffix (q3, q7_a, q2_autre).
  QString nom() const;
  friend bool operator==(const VariableAttendue&, const VariableAttendue&) = default;
};

struct Questionnaire {
  std::vector<Section> sections;
  CarteLangues titre;
  CarteLangues introduction;
  CarteLangues consentement;  // when not blank, data entry asks for consent first
  // Never empty in a valid questionnaire; the first is the reference language.
  // Given empty it stays empty (only the reader puts back "fr").
  QStringList langues = {QStringLiteral("fr")};
  QString entete;        // institution header of paper forms
  QString logo;          // identifier of the logo attachment, "" for none
  QString illustration;  // data URL of the online link's picture, "" for none
  bool illustrationSurPage = false;
  // Ignored quality points: "<GenrePoint member>:<question id>", each once, in
  // the order they were added.
  QStringList pointsIgnores;

  // One empty section and `titre` under "fr".
  static Questionnaire vide(const QString& titre);
  // Bijective base 26: 0 → A, 25 → Z, 26 → AA, 701 → ZZ, 702 → AAA.
  static QString lettreSection(int index);

  // Reference language: the first of `langues` ("" when there is none, so that
  // texts fall back to their first translation).
  QString langueReference() const;
  std::vector<QuestionPlacee> questionsPlacees() const;
  int nombreQuestions() const;
  std::vector<VariableAttendue> variablesAttendues() const;

  Json versJson() const;
  // Compact JSON, keys in the stored order: the text the project stores.
  QString versTexte() const;
  static Questionnaire depuisJson(const Json& objet);
  // Throws ErreurQuestionnaire: jsonMalForme when the text is not JSON,
  // typeInvalide when it is not an object or a bound is not a number.
  static Questionnaire depuisTexte(const QString& texte);
  // The same from UTF-8 bytes as stored, read in place.
  static Questionnaire depuisUtf8(std::string_view utf8);
  friend bool operator==(const Questionnaire&, const Questionnaire&) = default;
};

namespace modele {

// The codes of the fourteen question kinds of types::typesQuestion, in order.
const QStringList& typesDeQuestion();
bool estTypeDeQuestion(const QString& code);

// The text of `langue` when it is not blank, else the first non-blank text of
// the map in its order, else "". Texts come back as stored, untrimmed.
QString lireTexte(const CarteLangues& textes, const QString& langue);
// Answer key of the free text of the "other" answer: id "@autre".
QString cleAutre(const Question& question);
// Answer key of one row of a grid: id "#" row code.
QString cleLigne(const Question& question, const QString& codeLigne);
// The smallest n >= 1 whose decimal text is no answer's code, as text.
QString prochainCode(const std::vector<ReponseProposee>& reponses);

// Longest accepted illustration, in characters of the whole data URL.
inline constexpr qsizetype tailleMaxIllustration = 400000;
// At most 400000 characters, and exactly
// "data:image/(jpeg|png|webp);base64," followed by one or more of A-Z a-z 0-9 + / =.
bool illustrationValide(const QString& texte);

}  // namespace modele

}  // namespace tessamuro

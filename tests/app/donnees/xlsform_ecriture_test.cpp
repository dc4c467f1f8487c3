// Writing XLSForm workbooks: the sheets cell by cell, and the round trip
// through the reader.
#include "donnees/xlsform.h"

#include "donnees/import_classeur.h"
#include "qt/exemple_questionnaire.h"
#include "questionnaire/types.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using exemple::fe;
using exemple::rep;

// The three sheets as read back from the written workbook; row 0 of each is its header.
struct Feuilles {
  QList<LigneLue> survey, choices, settings;
};

// Writes the questionnaire, reads the bytes back as plain cells and checks that the sheets come in
// the order survey, choices, settings. Without nomLangue the writer has no language names and
// shows the code instead.
Feuilles feuilles(const Questionnaire& q, const std::function<QString(const QString&)>& nomLangue = {}) {
  const auto lues = importation::lireClasseur(xlsform::questionnaireEnXlsform(q, nomLangue));
  EXPECT_EQ(lues.size(), 3);
  EXPECT_EQ(lues[0].nom, "survey");
  EXPECT_EQ(lues[1].nom, "choices");
  EXPECT_EQ(lues[2].nom, "settings");
  return {lues[0].lignes, lues[1].lignes, lues[2].lignes};
}

// A null pointer stands for an empty cell, which is not the same as a cell holding an empty text.
LigneLue L(std::initializer_list<const char*> cellules) {
  LigneLue r;
  for (const char* c : cellules) r.push_back(c ? std::optional<QString>(QString::fromUtf8(c)) : std::nullopt);
  return r;
}

// The row of the survey sheet whose name is `nom`.
LigneLue rangee(const Feuilles& f, const QString& nom) {
  // The name is in column 1. value() yields an empty cell when a row is shorter than that, so such
  // rows are passed over.
  for (const auto& l : f.survey)
    if (l.value(1) == nom) return l;
  // With no such row the result is empty, and the caller's comparison then fails and shows it.
  return {};
}

TEST(EcritureXlsform, UneLangue) {
  Questionnaire q;
  // With no language declared, the text columns carry bare headers, "label" rather than
  // "label::…".
  q.langues = {};
  q.sections = {Section{.titre = {{"fr", "A"}}, .questions = {Question{.type = "texte_court", .texte = {{"fr", "Nom"}}}}}};
  const auto f = feuilles(q);
  EXPECT_EQ(f.survey[0], L({"type", "name", "label", "hint", "tessamuro_note", "required", "relevant", "constraint",
                            "appearance", "parameters"}));
  EXPECT_EQ(f.choices[0], L({"list_name", "name", "label", "tessamuro_non_reponse", "tessamuro_autre"}));
  // The questionnaire has no title: the form gets a default title, while its id is the one the
  // Identifiants test expects for an empty text.
  EXPECT_EQ(f.settings, (QList<LigneLue>{L({"form_title", "form_id"}), L({"Questionnaire", "questionnaire_"})}));
  // The group is named after the section's position (section_a for the first), not its title,
  // which only becomes the label.
  EXPECT_EQ(f.survey[1], L({"begin_group", "section_a", "A"}));
  EXPECT_EQ(f.survey[2], L({"text", "q1", "Nom"}));
  // Rows read back stop at their last filled cell, so expected rows are written without trailing
  // empty cells.
  EXPECT_EQ(f.survey[3], L({"end_group"}));
}

TEST(EcritureXlsform, DeuxLanguesAvecLeursNoms) {
  const auto f = feuilles(exemple::complet(), [](const QString& c) { return types::nomLangue(c); });
  // Two languages double the label, hint and note columns, which moves the later ones: required is
  // at 8, relevant at 9, constraint at 10, appearance at 11 and parameters at 12. Expected rows
  // and indexes for this questionnaire count on these places.
  EXPECT_EQ(f.survey[0], L({"type", "name", "label::Français (fr)", "label::English (en)", "hint::Français (fr)",
                            "hint::English (en)", "tessamuro_note::Français (fr)", "tessamuro_note::English (en)",
                            "required", "relevant", "constraint", "appearance", "parameters"}));
  // With named languages the settings row gains a third cell, the questionnaire's first language,
  // written exactly as in the column headers.
  EXPECT_EQ(f.settings[1], L({"Enquête ménages", "enquete_menages", "Français (fr)"}));
  const auto sans = feuilles(exemple::complet());
  // Without the naming function the code serves as its own name, so the code in parentheses is
  // still there for the reader.
  EXPECT_EQ(sans.survey[0][2], "label::fr (fr)");
  EXPECT_EQ(sans.settings[1][2], "fr (fr)");
}

TEST(EcritureXlsform, RangeesDesQuestions) {
  const auto f = feuilles(exemple::complet());
  // Introduction and consent have no question of their own: they become a note and an acknowledge
  // row at the top, before the first group.
  EXPECT_EQ(f.survey[1], L({"note", "introduction", "Bonjour", "Hello"}));
  EXPECT_EQ(f.survey[2], L({"acknowledge", "consentement", "Acceptez-vous ?", "Do you agree?"}));
  EXPECT_EQ(rangee(f, "q1"), L({"select_one liste_q1", "q1", "Sexe", "Sex", "Ne pas lire les réponses",
                                "Do not read the answers", nullptr, nullptr, "yes"}));
  EXPECT_EQ(rangee(f, "q2"), L({"select_multiple liste_q2", "q2", "Quels médias suivez-vous ?",
                                "Which media do you follow?", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, "randomize=true"}));
  // An answer marked "other" needs somewhere to type it: the writer adds a text row, named after
  // the question with "_autre", shown only when that answer's code, 3 here, is selected.
  EXPECT_EQ(rangee(f, "q2_autre"), L({"text", "q2_autre", "Autre", "Other", nullptr, nullptr, nullptr, nullptr,
                                      nullptr, "selected(${q2}, '3')"}));
  EXPECT_EQ(rangee(f, "q3"), L({"decimal", "q3", "Âge", "Age", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                ". >= 15 and . <= 99.5"}));
  // A scale becomes a select_one on a list of its own, named echelle_ instead of liste_, with the
  // likert appearance telling it apart from an ordinary single choice.
  EXPECT_EQ(rangee(f, "q4"), L({"select_one echelle_q4", "q4", "Confiance dans la radio", "Trust in radio", nullptr,
                                nullptr, "1 = aucune", "1 = none", nullptr, "selected(${q2}, '1')", nullptr, "likert"}));
  EXPECT_EQ(rangee(f, "q5"), L({"rank liste_q5", "q5", "Classez ces priorités", "Rank these priorities"}));
  // A grid spreads over several rows: a field-list group, a header row that shows the labels of
  // the answers, then one select_one per grid row, named from the group and the row's code. All of
  // them share the list liste_q6.
  EXPECT_EQ(rangee(f, "q6"), L({"begin_group", "q6", "Satisfaction par service", "Satisfaction by service", nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "field-list"}));
  EXPECT_EQ(rangee(f, "q6_entete"), L({"select_one liste_q6", "q6_entete", "Satisfaction par service",
                                       "Satisfaction by service", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, "label"}));
  EXPECT_EQ(rangee(f, "q6_a"), L({"select_one liste_q6", "q6_a", "Santé", "Health", nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, "list-nolabel"}));
  EXPECT_EQ(rangee(f, "q8")[9], "${q1} != '9'");
  QStringList types;
  // Several kinds share a type of the standard: q7 and q8 are both text, q12 and q14 both image.
  // The appearance checked below, multiline or signature, is what keeps them apart.
  for (const char* n : {"q7", "q8", "q9", "q10", "q11", "q12", "q13", "q14"}) types << rangee(f, n).value(0).value_or("");
  EXPECT_EQ(types, (QStringList{"text", "text", "date", "time", "geopoint", "image", "audio", "image"}));
  EXPECT_EQ(rangee(f, "q8")[11], "multiline");
  EXPECT_EQ(rangee(f, "q14")[11], "signature");
  // Choices: the list of q1 with its non-response mark, the scale points.
  EXPECT_EQ(f.choices[3], L({"liste_q1", "9", "Refus", "Refused", "yes"}));
  // The "other" mark is in the last column, after the empty non-response cell; q1's "Refus" fills
  // the non-response column instead.
  EXPECT_EQ(f.choices[6], L({"liste_q2", "3", "Autre", "Other", nullptr, "yes"}));
  // Scale points run from row 7 to row 17, point k at row 7 + k. Only the two ends join their
  // label to the number; point 1 is just "1".
  EXPECT_EQ(f.choices[7], L({"echelle_q4", "0", "0 - Aucune", "0 - None"}));
  EXPECT_EQ(f.choices[8], L({"echelle_q4", "1", "1", "1"}));
  EXPECT_EQ(f.choices[17], L({"echelle_q4", "10", "10 - Totale", "10 - Full"}));
}

TEST(EcritureXlsform, ExpressionsDeConditions) {
  // Only a nombre source with a numeric code is compared without quotes. Types that hold several
  // answers go through selected(), negated by not(). The code is trimmed and its inner spaces
  // become one underscore, as in the choices sheet. A code with both kinds of quote is cut into
  // pieces, each quoted by the kind it lacks, and joined by concat.
  const struct { const char* type; const char* code; bool egal; const char* attendu; } cas[] = {
      {"nombre", "18", true, "${q1} = 18"},
      {"nombre", "18", false, "${q1} != 18"},
      {"nombre", "dix-huit", true, "${q1} = 'dix-huit'"},
      {"texte_court", "18", true, "${q1} = '18'"},
      {"choix_multiple", "18", true, "selected(${q1}, '18')"},
      {"choix_multiple", "18", false, "not(selected(${q1}, '18'))"},
      {"classement", "a", true, "selected(${q1}, 'a')"},
      {"choix_unique", " très  bien ", true, "${q1} = 'très_bien'"},
      // XPath cannot escape a quote inside quotes: the other quote is used.
      {"choix_unique", "l'avis", true, "${q1} = \"l'avis\""},
      {"choix_multiple", "l'avis", false, "not(selected(${q1}, \"l'avis\"))"},
      {"choix_unique", "a'\"b", true, "${q1} = concat('a', \"'\", '\"b')"},
  };
  for (const auto& c : cas) {
    Questionnaire q;
    // The condition refers to its source by id, so the source is built first; its copy in the
    // section keeps that id, which the writer turns into the name q1.
    Question source{.type = c.type, .texte = {{"fr", "Source"}}};
    Question cible{.type = "texte_court", .texte = {{"fr", "Cible"}},
                   .condition = Condition{source.id, QString::fromUtf8(c.code), c.egal}};
    q.sections = {Section{.questions = {source, cible}}};
    // With a single language, relevant is column 6: type, name, label, hint, note and required
    // come before it.
    EXPECT_EQ(rangee(feuilles(q), "q2").value(6), QString::fromUtf8(c.attendu)) << c.type << " " << c.code;
  }
  // A condition on a question that is not in the questionnaire is dropped.
  Questionnaire q;
  q.sections = {Section{.questions = {Question{.type = "texte_court", .condition = Condition{"ailleurs", "1", true}}}}};
  EXPECT_EQ(rangee(feuilles(q), "q1").value(6), std::nullopt);
}

TEST(EcritureXlsform, SectionsVidesEtEchelles) {
  Questionnaire q;
  q.titre = {{"fr", "Santé & Éducation"}};
  // No bounds are set on this scale; the points checked below show that it then runs from 1 to 5.
  q.sections = {Section{.questions = {Question{.type = "echelle", .etiquetteMin = {{"fr", "Pas du tout"}},
                                               .etiquetteMax = {{"fr", "Tout à fait"}}},
                                      Question{.type = "nombre", .minimum = 0}}},
                Section{},
                Section{.questions = {Question{.type = "nombre"}}}};
  const auto f = feuilles(q);
  EXPECT_EQ(f.survey[1], L({"begin_group", "section_a"}));
  // The empty second section writes no group, yet it still uses up its letter: the third remains
  // section_c. Rows 1 to 4 are the first group, its two questions and its end.
  EXPECT_EQ(f.survey[5], L({"begin_group", "section_c"}));
  // A single bound gives a one-sided constraint, and a minimum of 0 counts as set; the number
  // without bounds below has an empty cell.
  EXPECT_EQ(rangee(f, "q2").value(7), ". >= 0");
  EXPECT_EQ(rangee(f, "q3").value(7), std::nullopt);
  QStringList points;
  // mid(1) skips the header; column 2 holds the label.
  for (const auto& l : f.choices.mid(1)) points << l.value(2).value_or("");
  EXPECT_EQ(points, (QStringList{"1 - Pas du tout", "2", "3", "4", "5 - Tout à fait"}));
  EXPECT_EQ(f.settings[1], L({"Santé & Éducation", "sante_education"}));
}

TEST(EcritureXlsform, Identifiants) {
  // Accents are dropped and letters lowered, each run of other characters becomes one underscore,
  // and outer underscores go. A leading digit gets the prefix questionnaire_, as does an empty
  // text. Œ has no plain base letter and disappears, leaving "uvre"; the emoji, two UTF-16 units,
  // still gives a single underscore.
  const std::pair<const char*, const char*> cas[] = {
      {"Santé & Éducation", "sante_education"}, {"2024 Enquête ménages", "questionnaire_2024_enquete_menages"},
      {"", "questionnaire_"}, {"  __Œuvre__  ", "uvre"}, {"a😀b", "a_b"}, {"ÀÂÄÁÃÅÇ", "aaaaaac"}};
  for (const auto& [t, i] : cas) EXPECT_EQ(xlsform::identifiant(QString::fromUtf8(t)), i) << t;
}

// Identifiers are new after reading: give the read questionnaire the
// original's, by position, so the rest can be compared whole.
void reprendreIdentifiants(Questionnaire& lu, const Questionnaire& source) {
  // Maps each id made by the reader to the source's id at the same place; it must be filled before
  // the old ids are lost, hence the insert ahead of the assignment.
  QHash<QString, QString> ids;
  // A failed ASSERT leaves only this function: the caller carries on, and its whole comparison
  // fails as well.
  ASSERT_EQ(lu.sections.size(), source.sections.size());
  for (std::size_t s = 0; s < lu.sections.size(); ++s) {
    lu.sections[s].id = source.sections[s].id;
    ASSERT_EQ(lu.sections[s].questions.size(), source.sections[s].questions.size());
    for (std::size_t i = 0; i < lu.sections[s].questions.size(); ++i) {
      ids.insert(lu.sections[s].questions[i].id, source.sections[s].questions[i].id);
      lu.sections[s].questions[i].id = source.sections[s].questions[i].id;
    }
  }
  // Conditions need a second pass, once the map covers all the questions; an id that is not in it
  // would become empty.
  for (auto& s : lu.sections)
    for (auto& q : s.questions)
      if (q.condition) q.condition->question = ids.value(q.condition->question);
}

TEST(EcritureXlsform, AllerRetour) {
  Questionnaire source = exemple::complet();
  auto lu = xlsform::lireXlsform(xlsform::questionnaireEnXlsform(source), "x");
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(lu.remarques.empty()) << lu.remarques.front().versTexte().toStdString();
  reprendreIdentifiants(lu.questionnaire, source);
  // What the form standard has no place for.
  source.titre = {{"fr", "Enquête ménages"}};
  // The title above is cut down to French because the settings sheet has room for one title, in
  // one language.
  source.entete.clear();
  source.logo.clear();
  source.illustration.clear();
  source.illustrationSurPage = false;
  source.pointsIgnores.clear();
  // A grid's required mark is written on its rows and read back from them.
  EXPECT_EQ(lu.questionnaire, source) << lu.questionnaire.versTexte().toStdString();
}

TEST(EcritureXlsform, AllerRetourDesCasLimites) {
  Questionnaire q;
  q.langues = {"en"};
  q.sections = {Section{.questions = {
                    Question{.type = "choix_unique", .texte = {{"en", "A"}}, .reponses = {rep("très bien", "TB", "TB")}},
                    Question{.type = "texte_court", .texte = {{"en", "B"}},
                             .condition = Condition{"", "très bien", true}},
                    Question{.type = "echelle", .minimum = 3, .maximum = 3},
                }}};
  // The first question's id exists only once it is built, so the condition starts with an empty id
  // and is completed here.
  q.sections[0].questions[1].condition->question = q.sections[0].questions[0].id;
  const auto lu = xlsform::lireXlsform(xlsform::questionnaireEnXlsform(q), "x");
  // One language other than "fr" comes back as "fr"; codes lose their spaces;
  // a scale with equal ends comes back as a single choice of one answer.
  EXPECT_EQ(lu.questionnaire.langues, QStringList{"fr"});
  const auto& qs = lu.questionnaire.sections[0].questions;
  EXPECT_EQ(qs[0].reponses[0].code, "très_bien");
  EXPECT_EQ(qs[0].texte, (CarteLangues{{"fr", "A"}}));
  // The code in the condition loses its space in the same way as the answer's code; were only one
  // of them changed, the condition would no longer match any answer.
  EXPECT_EQ(qs[1].condition, (Condition{qs[0].id, "très_bien", true}));
  EXPECT_EQ(qs[2].type, "choix_unique");
  EXPECT_EQ(qs[2].reponses.size(), 1u);
}

}  // namespace
}  // namespace tessamuro

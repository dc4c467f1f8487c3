// Questions proposed by the AI: their texts in a language, their count and
// bounds as the answer shows them, and their merge into a questionnaire,
// one table of small questionnaires and proposals with the new section each
// must give, and on every row the questionnaire given left as it was.
#include "questionnaire/questions_ia.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using questions_ia::fusionnerQuestionsIa;

// Turns a row's raw string literal into Json. Since the rows go through a parser, each must be
// valid JSON even when its shape is wrong, which is why infinity appears as the string "inf" and
// an overflowing bound as "1e999" in quotes.
Json lire(const char* texte) { return Json::parse(texte); }

// A text may come as an object keyed by language, a bare string or a number. The language asked
// for wins, then French, so "wo" gives "Âge" where "fr" is present; with neither, the row holding
// "en" and "de" expects the English one. A bare value answers for whatever language is asked,
// numbers are written out (3 under "fr" gives "3"), and null or an empty object gives an empty
// string.
TEST(QuestionsIa, TexteDansUneLangue) {
  const struct {
    const char* valeur;
    const char* langue;
    const char* attendu;
  } cas[] = {
      {R"({"en": "Age", "fr": "Âge"})", "en", "Age"},
      {R"({"en": "Age", "fr": "Âge"})", "wo", "Âge"},
      {R"({"en": "Age", "de": "Alter"})", "wo", "Age"},
      {R"({})", "fr", ""},
      {R"(null)", "fr", ""},
      {R"("Âge")", "en", "Âge"},
      {R"(12.5)", "fr", "12.5"},
      {R"({"fr": 3})", "fr", "3"},
  };
  for (const auto& c : cas) {
    // The input goes into the failure message, since one assertion serves all the rows of the
    // loop.
    SCOPED_TRACE(c.valeur);
    EXPECT_EQ(questions_ia::texteIa(lire(c.valeur), QString::fromUtf8(c.langue)), QString::fromUtf8(c.attendu));
  }
}

// An entry counts when it is an object in a "questions" array of an object in a "sections" array;
// other shapes add nothing and raise no error. The second row gives 2 + 1 + 0 + 0 = 3: the bare 4
// and the section without questions are passed over. An empty object counts here although the
// merge drops it for its blank text, so this count can exceed the number added.
TEST(QuestionsIa, NombreDeQuestionsEtBornes) {
  const struct {
    const char* proposition;
    int questions;
  } propositions[] = {
      {R"({"sections": [{"questions": [{"texte": "A"}]}]})", 1},
      {R"({"sections": [{"questions": [{}, {}]}, {"questions": [{}]}, 4, {"titre": "vide"}]})", 3},
      {R"({"sections": [{"questions": []}]})", 0},
      {R"({"sections": {"questions": [{}]}})", 0},
      {R"({"sections": [{"questions": {"a": {}}}]})", 0},
      {R"({"sections": [{"questions": ["texte", 3, null]}]})", 0},
      {R"([1, 2])", 0},
  };
  for (const auto& p : propositions) {
    SCOPED_TRACE(p.proposition);
    EXPECT_EQ(questions_ia::nombreQuestions(lire(p.proposition)), p.questions);
  }
  // Bounds come back as text. Whole values lose their decimals (5.0 gives "5"), numeric strings
  // are trimmed and accepted (" 7 " gives "7"), and what is not a finite number, "inf" and true
  // included, gives an empty string and not a zero, which would read as a real bound.
  const struct {
    const char* valeur;
    const char* texte;
  } bornes[] = {{"1", "1"},        {"5.0", "5"},  {"2.5", "2.5"}, {"-3", "-3"}, {R"(" 7 ")", "7"}, {R"("4.5")", "4.5"},
                {R"("cinq")", ""}, {R"("")", ""}, {"null", ""},   {"true", ""}, {R"("inf")", ""},  {"[1]", ""}};
  for (const auto& b : bornes) {
    SCOPED_TRACE(b.valeur);
    EXPECT_EQ(questions_ia::nombre(lire(b.valeur)), QString::fromUtf8(b.texte));
  }
}

// The questionnaire of most rows: one section of two questions, in French.
const char* const base = R"({"langues": ["fr"], "sections": [{"id": "s1", "titre": {"fr": "Profil"}, "questions": [
  {"id": "q1", "type": "nombre", "texte": {"fr": "Âge"}},
  {"id": "q2", "type": "choix_unique", "texte": {"fr": "Sexe"},
   "reponses": [{"code": "1", "libelle": {"fr": "Homme"}}, {"code": "2", "libelle": {"fr": "Femme"}}]}]}]})";

// One row of the merge table. The members are string pointers and an int, so the table needs no
// Json object built before the tests run; parsing waits for the test body.
struct CasFusion {
  // Doubles as the end of the test's name once spaces become underscores, so it must be unique in
  // the table and keep to unaccented letters, digits, underscores and spaces.
  const char* nom;
  // The first entry of "langues" is the reference language: texts are compared in it and new ones
  // filed under it. In the row with "en" first, " AGE" is dropped against the "Age" of q1, and
  // "Âge du chef", given in French alone, is stored under "en"; a question text that already has
  // "en" keeps its other languages too.
  const char* questionnaire;
  // Conditions here use the proposal's own identifiers, which the merge translates to the final
  // ones. In the row "conditions", q1 becomes q1_ia1 and p2 follows it, p3 keeps q2 because the
  // proposal has no q2 of its own, and p4, p5 and p6 lose their condition (unknown target, no
  // target, not an object) but are still added. When the target was dropped as a repeat, the
  // condition moves to the question kept: r2 becomes r.
  const char* proposition;
  // What remains after dropping questions already asked, repeated or blank. Texts are compared
  // trimmed and without regard to case, so "Revenu" and " revenu" give 1: the first stays, with
  // the default type texte_court, and the second goes along with its type "nombre".
  int ajoutees;
  // The section added, as the questionnaire writes it; none when nothing is.
  const char* section;
};

// The row "identifiants nettoyes" shows the identifier rules. A space, a slash or an accented
// letter becomes "_" ("Q 1/a" gives Q_1_a, "été" gives _t_), an absent or empty identifier becomes
// "q", and a taken one gets _ia1, then _ia2. The questionnaire holds Q_1_a, so the two proposals
// for it end as Q_1_a_ia1 and Q_1_a_ia2. The section identifier starts at "ia" and avoids question
// identifiers too: with a section ia and a question ia1 it becomes ia2.
const CasFusion casFusion[] = {
    {"toutes deja posees", base,
     R"({"sections": [{"questions": [{"id": "a", "texte": {"fr": "  âge "}}, {"id": "b", "texte": {"fr": "SEXE"}}]}]})",
     0, nullptr},
    {"deux fois le meme texte", base,
     R"({"sections": [{"questions": [{"id": "a", "texte": {"fr": "Revenu"}}]},
                      {"questions": [{"id": "b", "texte": {"fr": " revenu"}, "type": "nombre"}]}]})",
     1,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "a", "type": "texte_court", "texte": {"fr": "Revenu"}}]})"},
    {"texte vide jamais", base,
     R"({"sections": [{"questions": [{"id": "a", "texte": {"fr": "   "}}, {"id": "b"}, {"id": "c", "texte": {}},
                                     {"id": "d", "texte": null}]}]})",
     0, nullptr},
    {"identifiants nettoyes puis numerotes",
     R"({"langues": ["fr"], "sections": [{"id": "s1", "questions": [{"id": "Q_1_a", "texte": {"fr": "Ancienne"}},
                                                                     {"id": "q", "texte": {"fr": "Autre"}}]}]})",
     R"({"sections": [{"questions": [{"id": "Q 1/a", "texte": {"fr": "Un"}}, {"id": "Q_1_a", "texte": {"fr": "Deux"}},
                                     {"texte": {"fr": "Trois"}}, {"id": "été", "texte": {"fr": "Quatre"}},
                                     {"id": 7, "texte": {"fr": "Cinq"}}, {"id": "", "texte": {"fr": "Six"}}]}]})",
     6,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "Q_1_a_ia1", "type": "texte_court", "texte": {"fr": "Un"}},
        {"id": "Q_1_a_ia2", "type": "texte_court", "texte": {"fr": "Deux"}},
        {"id": "q_ia1", "type": "texte_court", "texte": {"fr": "Trois"}},
        {"id": "_t_", "type": "texte_court", "texte": {"fr": "Quatre"}},
        {"id": "7", "type": "texte_court", "texte": {"fr": "Cinq"}},
        {"id": "q_ia2", "type": "texte_court", "texte": {"fr": "Six"}}]})"},
    {"identifiant libre garde", base, R"({"sections": [{"questions": [{"id": "Q 1/a", "texte": {"fr": "Un"}}]}]})", 1,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "Q_1_a", "type": "texte_court", "texte": {"fr": "Un"}}]})"},
    {"section ia prise",
     R"({"langues": ["fr"], "sections": [{"id": "ia", "questions": [{"id": "q1", "texte": {"fr": "Âge"}}]}]})",
     R"({"sections": [{"questions": [{"id": "n", "texte": {"fr": "Neuf"}}]}]})", 1,
     R"({"id": "ia1", "titre": {"fr": "T"}, "questions": [
        {"id": "n", "type": "texte_court", "texte": {"fr": "Neuf"}}]})"},
    {"sections ia et ia1 prises",
     R"({"langues": ["fr"], "sections": [{"id": "ia", "questions": [{"id": "ia1", "texte": {"fr": "Âge"}}]}]})",
     R"({"sections": [{"questions": [{"id": "n", "texte": {"fr": "Neuf"}}]}]})", 1,
     R"({"id": "ia2", "titre": {"fr": "T"}, "questions": [
        {"id": "n", "type": "texte_court", "texte": {"fr": "Neuf"}}]})"},
    // "q1" is taken: the condition on it follows the proposed question, not
    // the questionnaire's own q1.
    {"conditions", base,
     R"({"sections": [{"questions": [
        {"id": "q1", "texte": {"fr": "Revenu"}},
        {"id": "p2", "texte": {"fr": "Dépenses"}, "condition": {"question": "q1", "operateur": "different", "code": "0"}},
        {"id": "p3", "texte": {"fr": "Enfants"}, "condition": {"question": "q2", "operateur": "egal", "code": "2"}},
        {"id": "p4", "texte": {"fr": "Épargne"}, "condition": {"question": "zz", "operateur": "egal", "code": "1"}},
        {"id": "p5", "texte": {"fr": "Crédit"}, "condition": {"operateur": "egal", "code": "1"}},
        {"id": "p6", "texte": {"fr": "Dette"}, "condition": "q2"}]}]})",
     6,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "q1_ia1", "type": "texte_court", "texte": {"fr": "Revenu"}},
        {"id": "p2", "type": "texte_court", "texte": {"fr": "Dépenses"},
         "condition": {"question": "q1_ia1", "operateur": "different", "code": "0"}},
        {"id": "p3", "type": "texte_court", "texte": {"fr": "Enfants"},
         "condition": {"question": "q2", "operateur": "egal", "code": "2"}},
        {"id": "p4", "type": "texte_court", "texte": {"fr": "Épargne"}},
        {"id": "p5", "type": "texte_court", "texte": {"fr": "Crédit"}},
        {"id": "p6", "type": "texte_court", "texte": {"fr": "Dette"}}]})"},
    // A question passed over for its text stands for the question asking
    // it, whatever identifier the questionnaire gives that one; a blank one
    // stands for nothing.
    {"condition sur une question passee", base,
     R"({"sections": [{"questions": [
        {"id": "q2", "texte": {"fr": "ÂGE"}},
        {"id": "x", "texte": {"fr": "Poids"}, "condition": {"question": "q2", "operateur": "egal", "code": "30"}},
        {"id": "r", "texte": {"fr": "Revenu"}},
        {"id": "r2", "texte": {"fr": "revenu "}},
        {"id": "y", "texte": {"fr": "Impôts"}, "condition": {"question": "r2", "operateur": "egal", "code": "1"}},
        {"id": "q1", "texte": {"fr": " "}},
        {"id": "z", "texte": {"fr": "Taille"}, "condition": {"question": "q1", "operateur": "egal", "code": "1"}}]}]})",
     4,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "x", "type": "texte_court", "texte": {"fr": "Poids"},
         "condition": {"question": "q1", "operateur": "egal", "code": "30"}},
        {"id": "r", "type": "texte_court", "texte": {"fr": "Revenu"}},
        {"id": "y", "type": "texte_court", "texte": {"fr": "Impôts"},
         "condition": {"question": "r", "operateur": "egal", "code": "1"}},
        {"id": "z", "type": "texte_court", "texte": {"fr": "Taille"}}]})"},
    {"langue de reference anglaise",
     R"({"langues": ["en", "fr"], "sections": [{"id": "s1", "questions": [
        {"id": "q1", "texte": {"fr": "Âge", "en": "Age"}}]}]})",
     R"({"sections": [{"questions": [
        {"id": "a", "texte": {"fr": "Âge du chef"}},
        {"id": "b", "texte": {"en": " AGE"}},
        {"id": "c", "type": "choix_unique", "texte": {"fr": "Chef de ménage ?"}, "consigne": {"fr": "Lire"},
         "note": {"wo": "Bind", "fr": "Noter"}, "reponses": [{"code": "1", "libelle": {"fr": "Oui"}}, 4,
                                                            {"code": "2", "libelle": {"en": "No", "fr": "Non"}}]},
        {"id": "d", "type": "echelle", "texte": {"en": "Trust", "fr": "Confiance"}, "minimum": 1, "maximum": 5.0,
         "etiquette_min": {"fr": "Aucune"}, "etiquette_max": {}},
        {"id": "e", "type": "tableau", "texte": {"fr": "Services"},
         "reponses": [{"code": "1", "libelle": {"fr": "Bien"}}],
         "lignes": [{"code": "a", "libelle": {"fr": "Eau"}}, {"code": "b", "libelle": {"en": "Roads"}}]}]}]})",
     4,
     R"({"id": "ia", "titre": {"en": "T"}, "questions": [
        {"id": "a", "type": "texte_court", "texte": {"en": "Âge du chef"}},
        {"id": "c", "type": "choix_unique", "texte": {"en": "Chef de ménage ?"}, "consigne": {"en": "Lire"},
         "note": {"en": "Bind"},
         "reponses": [{"code": "1", "libelle": {"en": "Oui"}}, {"code": "2", "libelle": {"en": "No", "fr": "Non"}}]},
        {"id": "d", "type": "echelle", "texte": {"en": "Trust", "fr": "Confiance"}, "minimum": 1, "maximum": 5,
         "etiquette_min": {"en": "Aucune"}},
        {"id": "e", "type": "tableau", "texte": {"en": "Services"},
         "reponses": [{"code": "1", "libelle": {"en": "Bien"}}],
         "lignes": [{"code": "a", "libelle": {"fr": "Eau"}}, {"code": "b", "libelle": {"en": "Roads"}}]}]})"},
    {"textes donnes sans langue", base,
     R"({"sections": [{"questions": [
        {"id": "a", "type": "tableau", "texte": "Services", "consigne": "Montrer la carte", "note": "Une croix",
         "reponses": [{"code": "1", "libelle": "Bien"}], "lignes": [{"code": "x", "libelle": "Eau"}]},
        {"id": "b", "type": "echelle", "texte": "Confiance", "etiquette_min": "Aucune", "etiquette_max": "Totale",
         "minimum": "0", "maximum": " 10 "},
        {"id": "c", "texte": "âge"}]}]})",
     2,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "a", "type": "tableau", "texte": {"fr": "Services"}, "consigne": {"fr": "Montrer la carte"},
         "note": {"fr": "Une croix"}, "reponses": [{"code": "1", "libelle": {"fr": "Bien"}}],
         "lignes": [{"code": "x", "libelle": {"fr": "Eau"}}]},
        {"id": "b", "type": "echelle", "texte": {"fr": "Confiance"}, "minimum": 0, "maximum": 10,
         "etiquette_min": {"fr": "Aucune"}, "etiquette_max": {"fr": "Totale"}}]})"},
    {"proposition mal formee", base,
     R"({"sections": [3, {"questions": "Revenu"}, {"questions": [5, "texte", {"id": "a", "type": "choix_multiple",
        "texte": {"fr": "Biens"}, "reponses": {"1": "Radio"}, "minimum": "beaucoup", "maximum": "1e999"}]}]})",
     1,
     R"({"id": "ia", "titre": {"fr": "T"}, "questions": [
        {"id": "a", "type": "choix_multiple", "texte": {"fr": "Biens"}, "reponses": []}]})"},
    {"sections qui ne sont pas une liste", base, R"({"sections": {"questions": [{"texte": {"fr": "Revenu"}}]}})", 0,
     nullptr},
    {"pas un objet", base, R"("Revenu ?")", 0, nullptr},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasFusion. Without it a failure would show the row's raw bytes and not its name.
void PrintTo(const CasFusion& c, std::ostream* os) { *os << c.nom; }

// Holds no state; it ties the parameter type to the test, and each row of the table runs as a
// separate test with a fresh fixture.
class FusionQuestionsIa : public ::testing::TestWithParam<CasFusion> {};

TEST_P(FusionQuestionsIa, Cas) {
  const CasFusion& c = GetParam();
  const Questionnaire donne = Questionnaire::depuisJson(lire(c.questionnaire));
  // Taken before the merge, so that comparing afterwards shows a change made to the argument.
  const Questionnaire copie = donne;
  // "T" is the title given to the new section, and the expected JSON has it under the reference
  // language: {"fr": "T"} for base, {"en": "T"} where "en" comes first. The pair holds the merged
  // questionnaire, then the count.
  const auto [fusionne, ajoutees] = fusionnerQuestionsIa(donne, lire(c.proposition), QStringLiteral("T"));
  EXPECT_EQ(ajoutees, c.ajoutees);
  EXPECT_EQ(donne, copie);
  // Nothing added means no empty section either. The return is needed: the checks below expect one
  // more section and would parse a null pointer.
  if (!c.section) {
    EXPECT_EQ(fusionne, donne);
    return;
  }
  // Fatal on failure, because the loop and back() below would read outside the list if sections
  // were missing.
  ASSERT_EQ(fusionne.sections.size(), donne.sections.size() + 1);
  // The questionnaire's own sections come back as they were, the new one last.
  for (std::size_t i = 0; i < donne.sections.size(); ++i) EXPECT_EQ(fusionne.sections[i], donne.sections[i]);
  // Comparing the whole JSON also catches keys that must be absent, such as "condition" on p4, an
  // "etiquette_max" given as {}, or bounds that are not usable numbers ("beaucoup", "1e999").
  // "reponses" of the wrong shape is still written for the choix_multiple row, as an empty list.
  EXPECT_EQ(fusionne.sections.back().versJson(), lire(c.section));
  // The total must grow by the same amount: base has 2 questions, so the row adding 6 ends at 8.
  EXPECT_EQ(fusionne.nombreQuestions(), donne.nombreQuestions() + c.ajoutees);
  // What is stored reads back the same.
  EXPECT_EQ(Questionnaire::depuisTexte(fusionne.versTexte()), fusionne);
}

// A row runs under a name such as Table/FusionQuestionsIa.Cas/pas_un_objet, so it can be picked
// alone with a filter.
INSTANTIATE_TEST_SUITE_P(Table, FusionQuestionsIa, ::testing::ValuesIn(casFusion),
                         [](const ::testing::TestParamInfo<CasFusion>& info) {
                           std::string n = info.param.nom;
                           // GoogleTest accepts only ASCII letters, digits and underscores in
                           // these names, so the spaces have to go; an accent or a duplicate in
                           // nom would be refused as well.
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace tessamuro

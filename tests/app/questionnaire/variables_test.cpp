// Placed questions, expected variables and answer keys.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using exemple::fe;
using exemple::rep;

// Builds small questionnaires and checks what the model derives from them: the numbered list of
// questions, the variables that a set of answers should contain, and the keys under which they are
// identified. `question` supplies a minimal question whose French text is "Texte" and its
// identifier; tests add answers, rows or translations to it when they matter. A variable has a
// name that follows the question's position and a key that follows its identifier, and the last
// test sets the two against each other.
Question question(const QString& id, const QString& type) {
  return Question{.id = id, .type = type, .texte = {{"fr", "Texte " + id}}};
}

TEST(QuestionsPlacees, NumerotationContinueEntreSections) {
  const Questionnaire q{.sections = {
                            Section{.id = "A", .questions = {question("a1", "date"), question("a2", "date"),
                                                             question("a3", "date")}},
                            Section{.id = "B"},
                            Section{.id = "C", .questions = {question("c1", "date"), question("c2", "date")}},
                        }};
  const auto placees = q.questionsPlacees();
  // The loop indexes `attendu` with the same counter, so a wrong size has to stop the test here.
  ASSERT_EQ(placees.size(), 5u);
  EXPECT_EQ(q.nombreQuestions(), 5);
  const std::tuple<const char*, int, int> attendu[] = {
      {"a1", 1, 0}, {"a2", 2, 0}, {"a3", 3, 0}, {"c1", 4, 2}, {"c2", 5, 2}};
  for (size_t i = 0; i < placees.size(); ++i) {
    const auto& [id, numero, section] = attendu[i];
    EXPECT_EQ(placees[i].question->id, id);
    EXPECT_EQ(placees[i].numero, numero);
    EXPECT_EQ(placees[i].indexSection, section);
    EXPECT_EQ(placees[i].section, &q.sections[section]);
    // The placed question is the questionnaire's own, not a copy.
    EXPECT_EQ(placees[i].question, &q.sections[section].questions[i < 3 ? i : i - 3]);
  }
  EXPECT_TRUE(Questionnaire{}.questionsPlacees().empty());
}

TEST(VariablesAttendues, ChaqueTypeDeQuestion) {
  // The questionnaire is a temporary that is gone after this statement, so the variables must not
  // refer back to it.
  const auto variables = exemple::complet().variablesAttendues();
  struct Attendu {
    const char* nom;
    const char* cle;
    const char* type;
    size_t modalites;
    const char* libelle;
  };
  // The 14 questions give 16 variables: Q2 adds one for the free text of its "other" answer, and
  // the grid Q6 gives two, one per row, instead of one. Some types change on the way: both kinds
  // of text become "texte", a photo becomes "image" and a grid row becomes "choix_unique". The
  // scale has no categories, though it is a closed question.
  const Attendu attendus[] = {
      {"q1", "q-sexe", "choix_unique", 3, "Sexe"},
      {"q2", "q-medias", "choix_multiple", 3, "Quels médias suivez-vous ?"},
      {"q2_autre", "q-medias@autre", "texte", 0, "Quels médias suivez-vous ? : Autre"},
      {"q3", "q-age", "nombre", 0, "Âge"},
      {"q4", "q-radio", "echelle", 0, "Confiance dans la radio"},
      {"q5", "q-priorites", "classement", 3, "Classez ces priorités"},
      {"q6_a", "q-services#a", "choix_unique", 2, "Satisfaction par service : Santé"},
      {"q6_b", "q-services#b", "choix_unique", 2, "Satisfaction par service : École"},
      {"q7", "q-nom", "texte", 0, "Nom du village"},
      {"q8", "q-avis", "texte", 0, "Votre avis"},
      {"q9", "q-date", "date", 0, "Date"},
      {"q10", "q-heure", "heure", 0, "Heure"},
      {"q11", "q-gps", "gps", 0, "Position"},
      {"q12", "q-photo", "image", 0, "Photo du lieu"},
      {"q13", "q-audio", "audio", 0, "Commentaire oral"},
      {"q14", "q-signature", "signature", 0, "Signature"},
  };
  ASSERT_EQ(variables.size(), std::size(attendus));
  for (size_t i = 0; i < variables.size(); ++i) {
    const VariableAttendue& v = variables[i];
    SCOPED_TRACE(attendus[i].nom);
    EXPECT_EQ(v.nom(), attendus[i].nom);
    EXPECT_EQ(v.cle, attendus[i].cle);
    EXPECT_EQ(v.type, attendus[i].type);
    EXPECT_EQ(v.modalites.size(), attendus[i].modalites);
    EXPECT_EQ(v.libelle, attendus[i].libelle);
  }
  // Categories carry the reference-language label and the non-response mark.
  EXPECT_EQ(variables[0].modalites,
            (std::vector<Modalite>{{"1", "Homme", false}, {"2", "Femme", false}, {"9", "Refus", true}}));
  // A grid row keeps the identifier and number of its question; the suffix alone tells the rows
  // apart, so 6 and "_a" make the name "q6_a".
  EXPECT_EQ(variables[6].questionId, "q-services");
  EXPECT_EQ(variables[6].suffixe, "_a");
  EXPECT_EQ(variables[6].numero, 6);
  EXPECT_EQ(variables[2].suffixe, "_autre");
  EXPECT_EQ(variables[2].questionId, "q-medias");
}

TEST(VariablesAttendues, LaLangueDeReferenceEstLaPremiere) {
  Questionnaire q = exemple::complet();
  // The order of this list matters: its first language provides the labels, for questions, answers
  // and grid rows alike.
  q.langues = {"en", "fr"};
  const auto variables = q.variablesAttendues();
  EXPECT_EQ(variables[0].libelle, "Sex");
  EXPECT_EQ(variables[0].modalites[0].libelle, "Man");
  // The separator " : " does not depend on the language and keeps its space before the colon in
  // English.
  EXPECT_EQ(variables[6].libelle, "Satisfaction by service : Health");
}

TEST(VariablesAttendues, ChoixUniqueAvecAutre) {
  Question q4 = question("c", "choix_unique");
  q4.texte = fe("Religion", "Religion");
  q4.reponses = {rep("1", "Aucune", "None"), rep("2", "Islam", "Islam"),
                 ReponseProposee{.code = "9", .libelle = fe("Autre", "Other"), .autre = true}};
  // The question under test comes last, after three dates, so that its number is 4 while its
  // identifier is "c": name and key cannot be confused.
  const Questionnaire q{.sections = {Section{.questions = {question("a", "date"), question("b", "date"),
                                                          question("d", "date"), q4}}}};
  const auto variables = q.variablesAttendues();
  ASSERT_EQ(variables.size(), 5u);
  EXPECT_EQ(variables[3].nom(), "q4");
  // The "other" answer stays among the three categories; the free text comes as a further variable
  // right after, without categories.
  EXPECT_EQ(variables[3].modalites.size(), 3u);
  EXPECT_EQ(variables[4].nom(), "q4_autre");
  EXPECT_EQ(variables[4].type, "texte");
  EXPECT_EQ(variables[4].libelle, "Religion : Autre");
  EXPECT_EQ(variables[4].cle, "c@autre");
  // The key in the variable must equal the one from the helper function, or an answer stored with
  // one would not be found with the other.
  EXPECT_EQ(variables[4].cle, modele::cleAutre(q4));
  EXPECT_TRUE(variables[4].modalites.empty());

  // An "other" answer without a label gives the question's text alone.
  Question sansLibelle = q4;
  sansLibelle.reponses[2].libelle = {};
  const Questionnaire q2{.sections = {Section{.questions = {sansLibelle}}}};
  // Index 1 is the free text variable, as index 0 is the question itself. With no label to add,
  // the separator is left out too.
  EXPECT_EQ(q2.variablesAttendues()[1].libelle, "Religion");
}

TEST(VariablesAttendues, TableauUneVariableParLigne) {
  Question grille = question("g", "tableau");
  grille.reponses = {rep("1", "Bon", "Good"), rep("2", "Moyen", "Fair"), rep("3", "Mauvais", "Bad")};
  // The second row has a code but no label, which is enough to give it a variable.
  grille.lignes = {rep("a", "Eau", "Water"), ReponseProposee{.code = "b"}};
  const Questionnaire q{.sections = {Section{.questions = {question("x", "date"), grille}}}};
  const auto variables = q.variablesAttendues();
  ASSERT_EQ(variables.size(), 3u);
  EXPECT_EQ(variables[1].nom(), "q2_a");
  EXPECT_EQ(variables[2].nom(), "q2_b");
  EXPECT_EQ(variables[1].cle, "g#a");
  EXPECT_EQ(variables[2].cle, modele::cleLigne(grille, "b"));
  EXPECT_EQ(variables[1].libelle, "Texte g : Eau");
  EXPECT_EQ(variables[2].libelle, "Texte g");  // the row has no label
  // Index 0 is the date question placed before the grid, so the rows are at 1 and 2. They share
  // the grid's three answers as their categories.
  for (int i : {1, 2}) {
    EXPECT_EQ(variables[i].type, "choix_unique");
    EXPECT_EQ(variables[i].modalites.size(), 3u);
  }
  // A grid without rows yields nothing.
  const Questionnaire vide{.sections = {Section{.questions = {question("g", "tableau")}}}};
  EXPECT_TRUE(vide.variablesAttendues().empty());
}

TEST(VariablesAttendues, PasDAutrePourLeClassementNiLeTableau) {
  // The same question, with an answer marked as "other", is tried under three types. None may
  // produce the free text variable, so the mark on the answer is not sufficient: the type of the
  // question decides as well.
  for (const char* type : {"classement", "tableau", "echelle"}) {
    Question q = question("k", type);
    q.reponses = {rep("1", "Un", "One"), ReponseProposee{.code = "2", .libelle = fe("Autre", "Other"), .autre = true}};
    q.lignes = {rep("a", "A", "A")};
    const Questionnaire questionnaire{.sections = {Section{.questions = {q}}}};
    for (const auto& v : questionnaire.variablesAttendues()) EXPECT_FALSE(v.nom().endsWith("_autre")) << type;
  }
}

TEST(VariablesAttendues, LibelleRepliSurUneTraduction) {
  const Questionnaire q{
      .sections = {Section{.questions = {Question{.id = "a", .type = "texte_court", .texte = {{"fr", "  "}, {"en", "Age"}}},
                                         Question{.id = "b", .type = "texte_court"}}}},
      .langues = {"fr", "en"}};
  const auto variables = q.variablesAttendues();
  EXPECT_EQ(variables[0].libelle, "Age");
  EXPECT_EQ(variables[1].libelle, "");
  // Without languages the texts still fall back to their first translation.
  Questionnaire sansLangue = q;
  sansLangue.langues.clear();
  EXPECT_EQ(sansLangue.variablesAttendues()[0].libelle, "Age");
}

TEST(LireTexte, LangueVoulueSinonPremiereNonVide) {
  EXPECT_EQ(modele::lireTexte({{"fr", ""}, {"en", "Age"}}, "fr"), "Age");
  // Blanks are ignored when deciding whether a text is empty, but the text itself is returned
  // untouched, with its spaces.
  EXPECT_EQ(modele::lireTexte({{"fr", " Âge "}}, "en"), " Âge ");
  EXPECT_EQ(modele::lireTexte({{"fr", "Âge"}, {"en", "Age"}}, "en"), "Age");
  EXPECT_EQ(modele::lireTexte({{"fr", "\t"}, {"wo", " "}}, "fr"), "");
  // The wanted language is absent and both texts are usable: the first one is taken, here English.
  EXPECT_EQ(modele::lireTexte({{"en", "Age"}, {"fr", "Âge"}}, "de"), "Age");
  EXPECT_EQ(modele::lireTexte({}, "fr"), "");
}

TEST(ClesDeReponse, FormeDesCles) {
  const Question q{.id = "4f1c"};
  EXPECT_EQ(modele::cleAutre(q), "4f1c@autre");
  EXPECT_EQ(modele::cleLigne(q, "b"), "4f1c#b");
  // The name is "q", the number, then the suffix as it stands; the underscore belongs to the
  // suffix and is not added by `nom`.
  EXPECT_EQ((VariableAttendue{.numero = 12, .suffixe = "_3"}.nom()), "q12_3");
}

TEST(VariablesAttendues, LesClesNeChangentPasQuandLesNumerosChangent) {
  Questionnaire q = exemple::complet();
  const auto avant = q.variablesAttendues();
  // Swapping the sections renumbers the questions: the former Q5 becomes Q1, as the last two
  // checks show, with its key still "q-priorites".
  std::swap(q.sections[0], q.sections[1]);
  const auto apres = q.variablesAttendues();
  ASSERT_EQ(avant.size(), apres.size());
  QStringList clesAvant, clesApres;
  for (const auto& v : avant) clesAvant.append(v.cle);
  for (const auto& v : apres) clesApres.append(v.cle);
  // The variables now come in another order, so the keys are sorted before comparison. Sorting
  // keeps duplicates, so a key that was lost or doubled would still show.
  clesAvant.sort();
  clesApres.sort();
  EXPECT_EQ(clesAvant, clesApres);
  EXPECT_EQ(apres[0].nom(), "q1");
  EXPECT_EQ(apres[0].cle, "q-priorites");
}

}  // namespace
}  // namespace tessamuro

// The questionnaire model's own rules: language maps, defaults given to a
// question for its kind, next answer code, section letters, "other" answers.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

#include <QSet>

namespace tessamuro {
namespace {

QStringList codes(const std::vector<ReponseProposee>& reponses) {
  QStringList liste;
  for (const auto& r : reponses) liste.append(r.code);
  return liste;
}

TEST(CarteLangues, GardeLOrdreEtRemplaceSurPlace) {
  CarteLangues carte{{"fr", "Âge"}, {"en", "Age"}};
  carte.definir("wo", "At");
  carte.definir("fr", "Votre âge");
  EXPECT_EQ(carte.langues(), (QStringList{"fr", "en", "wo"}));
  EXPECT_EQ(carte.texte("fr"), "Votre âge");
  EXPECT_EQ(carte.texte("de"), "");
  carte.retirer("en");
  EXPECT_EQ(carte.versJson().dump(), R"({"fr":"Votre âge","wo":"At"})");
  // A map holding a blank text is not empty: it is written and read back as is.
  const CarteLangues blanche{{"fr", ""}};
  EXPECT_FALSE(blanche.estVide());
  EXPECT_EQ(CarteLangues::depuisJson(blanche.versJson()), blanche);
  // Order counts in equality, as it does in the stored text.
  EXPECT_NE((CarteLangues{{"fr", "a"}, {"en", "b"}}), (CarteLangues{{"en", "b"}, {"fr", "a"}}));
}

TEST(Questionnaire, VideAUneSectionEtLeTitreEnFrancais) {
  const Questionnaire q = Questionnaire::vide("Enquête");
  ASSERT_EQ(q.sections.size(), 1u);
  EXPECT_TRUE(q.sections[0].questions.empty());
  EXPECT_TRUE(q.sections[0].titre.estVide());
  EXPECT_EQ(q.sections[0].id.size(), 36);
  EXPECT_EQ(q.titre, (CarteLangues{{"fr", "Enquête"}}));
  EXPECT_EQ(q.langues, QStringList{"fr"});
  EXPECT_TRUE(q.introduction.estVide() && q.consentement.estVide() && q.pointsIgnores.isEmpty());
  EXPECT_FALSE(q.illustrationSurPage);
}

TEST(Questionnaire, ChaqueNouvelleSectionOuQuestionAUnNouvelIdentifiant) {
  QSet<QString> vus;
  for (int i = 0; i < 50; ++i) {
    vus.insert(Section{}.id);
    vus.insert(Question{}.id);
  }
  EXPECT_EQ(vus.size(), 100);
}

TEST(Questionnaire, LettresDeSection) {
  const std::pair<int, const char*> cas[] = {{0, "A"},   {1, "B"},    {25, "Z"},    {26, "AA"},
                                             {27, "AB"}, {51, "AZ"},  {52, "BA"},   {701, "ZZ"},
                                             {702, "AAA"}, {18277, "ZZZ"}, {18278, "AAAA"}};
  for (const auto& [index, lettres] : cas) EXPECT_EQ(Questionnaire::lettreSection(index), lettres) << index;
}

TEST(Question, PreparerPourType) {
  struct Cas {
    Question question;
    QStringList reponses;
    QStringList lignes;
  };
  const Cas cas[] = {
      {Question{.type = "tableau"}, {"1", "2"}, {"a"}},
      {Question{.type = "choix_unique", .reponses = {{.code = "1"}, {.code = "3"}}}, {"1", "3"}, {}},
      {Question{.type = "choix_multiple", .reponses = {{.code = "2"}}}, {"2", "1"}, {}},
      {Question{.type = "classement", .reponses = {{.code = "x"}}}, {"x", "1"}, {}},
      {Question{.type = "tableau", .lignes = {{.code = "z"}}}, {"1", "2"}, {"z"}},
      {Question{.type = "texte_court"}, {}, {}},
      {Question{.type = "echelle"}, {}, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.question.type.toStdString());
    Question q = c.question;
    q.preparerPourType();
    EXPECT_EQ(codes(q.reponses), c.reponses);
    EXPECT_EQ(codes(q.lignes), c.lignes);
    for (const auto& r : q.reponses) EXPECT_FALSE(r.autre || r.nonReponse);
  }

  Question echelle{.type = "echelle"};
  echelle.preparerPourType();
  EXPECT_EQ(echelle.minimum, 1);
  EXPECT_EQ(echelle.maximum, 5);
  Question gardee{.type = "echelle", .minimum = 0};
  gardee.preparerPourType();
  EXPECT_EQ(gardee.minimum, 0);
  EXPECT_EQ(gardee.maximum, 5);
  // Other kinds get no bounds.
  Question nombre{.type = "nombre"};
  nombre.preparerPourType();
  EXPECT_FALSE(nombre.minimum || nombre.maximum);
}

TEST(Question, ProchainCode) {
  const auto avec = [](std::initializer_list<const char*> liste) {
    std::vector<ReponseProposee> reponses;
    for (const char* code : liste) reponses.push_back({.code = code});
    return reponses;
  };
  EXPECT_EQ(modele::prochainCode({}), "1");
  EXPECT_EQ(modele::prochainCode(avec({"1", "x", "3"})), "2");
  EXPECT_EQ(modele::prochainCode(avec({"1", "2", "3"})), "4");
  EXPECT_EQ(modele::prochainCode(avec({"01", " 1"})), "1");
  EXPECT_EQ(modele::prochainCode(avec({"2", "1", "2"})), "3");
}

TEST(Question, ReponseAutreSeulementPourLesChoix) {
  const std::vector<ReponseProposee> reponses = {
      {.code = "1"}, {.code = "8", .autre = true}, {.code = "9", .autre = true}};
  for (const QString& type : modele::typesDeQuestion()) {
    SCOPED_TRACE(type.toStdString());
    const Question q{.type = type, .reponses = reponses};
    const bool choix = type == "choix_unique" || type == "choix_multiple";
    ASSERT_EQ(q.reponseAutre().has_value(), choix);
    if (choix) {
      EXPECT_EQ(q.reponseAutre()->code, "8");
    }
    const bool avecReponses = choix || type == "classement" || type == "tableau";
    EXPECT_EQ(q.aDesReponses(), avecReponses);
  }
  EXPECT_FALSE((Question{.type = "choix_unique", .reponses = {{.code = "1"}}}.reponseAutre()));
}

TEST(Question, BornesDeLEchelle) {
  EXPECT_EQ(Question{.type = "echelle"}.bornesEchelle(), std::make_pair(qint64(1), qint64(5)));
  EXPECT_EQ((Question{.type = "echelle", .minimum = 0.5, .maximum = 9.4}.bornesEchelle()),
            std::make_pair(qint64(1), qint64(9)));
  EXPECT_EQ((Question{.type = "echelle", .minimum = -2.5, .maximum = 1e300}.bornesEchelle()),
            std::make_pair(qint64(-3), qint64(1e15)));
}

TEST(Questionnaire, CopieIndependante) {
  Questionnaire a = exemple::complet();
  Questionnaire b = a;
  b.sections[0].questions[0].reponses[0].libelle.definir("fr", "Masculin");
  EXPECT_EQ(a.sections[0].questions[0].reponses[0].libelle.texte("fr"), "Homme");
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tessamuro

// The questionnaire's JSON form: exact writing, reading back, lenient reading
// of damaged texts, and the two errors the reader raises.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

Json lire(const char* texte) { return Json::parse(texte); }

// The stored text of exemple::complet(), key for key in the stored order.
const char* const texteComplet = R"({
 "format": 1,
 "titre": {"fr": "Enquête ménages", "en": "Household survey"},
 "introduction": {"fr": "Bonjour", "en": "Hello"},
 "consentement": {"fr": "Acceptez-vous ?", "en": "Do you agree?"},
 "langues": ["fr", "en"],
 "entete": "Institut national",
 "logo": "logo-1",
 "illustration": "data:image/png;base64,iVBORw0KGgo=",
 "illustration_sur_page": true,
 "points_ignores": ["questionDouble:q-medias", "texteVide:q-gps"],
 "sections": [
  {"id": "s1", "titre": {"fr": "Profil", "en": "Profile"}, "questions": [
   {"id": "q-sexe", "type": "choix_unique", "texte": {"fr": "Sexe", "en": "Sex"},
    "consigne": {"fr": "Ne pas lire les réponses", "en": "Do not read the answers"},
    "reponses": [
     {"code": "1", "libelle": {"fr": "Homme", "en": "Man"}},
     {"code": "2", "libelle": {"fr": "Femme", "en": "Woman"}},
     {"code": "9", "libelle": {"fr": "Refus", "en": "Refused"}, "non_reponse": true}],
    "obligatoire": true},
   {"id": "q-medias", "type": "choix_multiple",
    "texte": {"fr": "Quels médias suivez-vous ?", "en": "Which media do you follow?"},
    "reponses": [
     {"code": "1", "libelle": {"fr": "Radio", "en": "Radio"}},
     {"code": "2", "libelle": {"fr": "Télévision", "en": "Television"}},
     {"code": "3", "libelle": {"fr": "Autre", "en": "Other"}, "autre": true}],
    "ordre_aleatoire": true},
   {"id": "q-age", "type": "nombre", "texte": {"fr": "Âge", "en": "Age"}, "minimum": 15, "maximum": 99.5},
   {"id": "q-radio", "type": "echelle", "texte": {"fr": "Confiance dans la radio", "en": "Trust in radio"},
    "note": {"fr": "1 = aucune", "en": "1 = none"},
    "condition": {"question": "q-medias", "operateur": "egal", "code": "1"},
    "minimum": 0, "maximum": 10,
    "etiquette_min": {"fr": "Aucune", "en": "None"}, "etiquette_max": {"fr": "Totale", "en": "Full"}}]},
  {"id": "s2", "titre": {"fr": "Opinions", "en": "Opinions"}, "questions": [
   {"id": "q-priorites", "type": "classement", "texte": {"fr": "Classez ces priorités", "en": "Rank these priorities"},
    "reponses": [
     {"code": "1", "libelle": {"fr": "Eau", "en": "Water"}},
     {"code": "2", "libelle": {"fr": "Routes", "en": "Roads"}},
     {"code": "3", "libelle": {"fr": "Autre", "en": "Other"}, "autre": true}]},
   {"id": "q-services", "type": "tableau", "texte": {"fr": "Satisfaction par service", "en": "Satisfaction by service"},
    "reponses": [
     {"code": "1", "libelle": {"fr": "Satisfait", "en": "Satisfied"}},
     {"code": "2", "libelle": {"fr": "Insatisfait", "en": "Dissatisfied"}}],
    "lignes": [
     {"code": "a", "libelle": {"fr": "Santé", "en": "Health"}},
     {"code": "b", "libelle": {"fr": "École", "en": "School"}}]},
   {"id": "q-nom", "type": "texte_court", "texte": {"fr": "Nom du village", "en": "Village name"}},
   {"id": "q-avis", "type": "texte_long", "texte": {"fr": "Votre avis", "en": "Your opinion"},
    "condition": {"question": "q-sexe", "operateur": "different", "code": "9"}},
   {"id": "q-date", "type": "date", "texte": {"fr": "Date", "en": "Date"}},
   {"id": "q-heure", "type": "heure", "texte": {"fr": "Heure", "en": "Time"}},
   {"id": "q-gps", "type": "gps", "texte": {"fr": "Position", "en": "Position"}},
   {"id": "q-photo", "type": "photo", "texte": {"fr": "Photo du lieu", "en": "Photo of the place"}},
   {"id": "q-audio", "type": "audio", "texte": {"fr": "Commentaire oral", "en": "Spoken comment"}},
   {"id": "q-signature", "type": "signature", "texte": {"fr": "Signature", "en": "Signature"}}]}]
})";

TEST(QuestionnaireJson, EcritChaqueCleDansLOrdreStocke) {
  const Json attendu = lire(texteComplet);
  const Json ecrit = exemple::complet().versJson();
  // ordered_json compares objects key by key in order.
  EXPECT_EQ(ecrit, attendu) << ecrit.dump(1);
  EXPECT_EQ(exemple::complet().versTexte(), QString::fromStdString(attendu.dump()));
  EXPECT_FALSE(exemple::complet().versTexte().contains(QStringLiteral("\": ")));
  EXPECT_FALSE(exemple::complet().versTexte().contains(QStringLiteral(", \"")));
}

TEST(QuestionnaireJson, AllerRetourTexteModeleTexte) {
  const QString texte = QString::fromStdString(lire(texteComplet).dump());
  const Questionnaire lu = Questionnaire::depuisTexte(texte);
  EXPECT_EQ(lu, exemple::complet());
  EXPECT_EQ(lu.versTexte(), texte);
  // A second pass changes nothing.
  EXPECT_EQ(Questionnaire::depuisTexte(lu.versTexte()), lu);
}

TEST(QuestionnaireJson, AllerRetourPerdSeulementCeQueLeFormatNeGardePas) {
  Questionnaire q = exemple::complet();
  q.sections[0].verrouillee = true;
  Question& age = q.sections[0].questions[2];  // "nombre"
  age.reponses = {exemple::rep("1", "Jeune", "Young"), exemple::rep("2", "Vieux", "Old")};
  age.lignes = {exemple::rep("a", "Ligne", "Row")};
  Question& sexe = q.sections[0].questions[0];
  sexe.lignes = {exemple::rep("a", "Ligne", "Row")};
  q.illustration = "data:image/gif;base64,R0lGOD==";

  const Questionnaire lu = Questionnaire::depuisTexte(q.versTexte());
  Questionnaire attendu = q;
  attendu.sections[0].verrouillee = false;
  attendu.sections[0].questions[2].reponses.clear();
  attendu.sections[0].questions[2].lignes.clear();
  attendu.sections[0].questions[0].lignes.clear();
  attendu.illustration.clear();
  // An invalid illustration is written as it is, and dropped at reading.
  EXPECT_NE(lu, q);
  EXPECT_EQ(lu, attendu);
  EXPECT_FALSE(lu.illustrationSurPage && lu.versJson().contains("illustration_sur_page"));
}

TEST(QuestionnaireJson, ChangerDeTypeGardeLesReponsesJusquALaSauvegarde) {
  Question q{.type = "choix_unique", .reponses = {exemple::rep("1", "Oui", "Yes"), exemple::rep("2", "Non", "No")}};
  q.type = "texte_court";
  EXPECT_EQ(q.reponses.size(), 2u);
  EXPECT_FALSE(q.versJson().contains("reponses"));
  EXPECT_TRUE(Question::depuisJson(q.versJson()).reponses.empty());

  Question echelle{.type = "echelle", .reponses = {exemple::rep("1", "Oui", "Yes")}, .minimum = 1, .maximum = 7};
  const Json e = echelle.versJson();
  EXPECT_FALSE(e.contains("reponses"));
  EXPECT_EQ(e["minimum"], 1);
  EXPECT_EQ(e["maximum"], 7);

  // A kind with answers writes "reponses" (and a grid "lignes") even when empty.
  EXPECT_EQ(Question{.type = "classement"}.versJson()["reponses"], Json::array());
  EXPECT_EQ(Question{.type = "tableau"}.versJson()["lignes"], Json::array());
  // Bounds are written whatever the kind.
  EXPECT_EQ((Question{.type = "date", .minimum = 3}.versJson()["minimum"]), 3);
}

TEST(QuestionnaireJson, NombresEntiersEtDecimaux) {
  Question q{.type = "nombre", .minimum = -2.5, .maximum = 1e6};
  const Question lu = Question::depuisJson(q.versJson());
  EXPECT_EQ(lu.minimum, -2.5);
  EXPECT_EQ(lu.maximum, 1e6);
  EXPECT_NE(q.versJson().dump().find(R"("minimum":-2.5,"maximum":1000000})"), std::string::npos);

  // A non-finite bound set in memory is never written as null or Infinity.
  Question infini{.type = "nombre", .minimum = std::numeric_limits<double>::infinity()};
  EXPECT_FALSE(infini.versJson().contains("minimum"));
}

TEST(QuestionnaireJson, LanguesParDefaut) {
  for (const char* texte : {R"({"sections": []})", R"({"langues": [], "sections": []})", R"({"langues": "fr"})"}) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(Questionnaire::depuisJson(lire(texte)).langues, QStringList{"fr"});
  }
  EXPECT_EQ(Questionnaire::depuisJson(lire(R"({"langues": ["en", 3, null]})")).langues,
            (QStringList{"en", "3", "null"}));
  // The constructor keeps an empty list as given.
  EXPECT_TRUE(Questionnaire{.langues = {}}.langues.isEmpty());
  EXPECT_EQ(Questionnaire{}.langues, QStringList{"fr"});
}

TEST(QuestionnaireJson, TypesInconnusOuAbsents) {
  EXPECT_EQ(Question::depuisJson(lire(R"({"type": "matrice"})")).type, "texte_court");
  EXPECT_EQ(Question::depuisJson(lire(R"({"id": "x"})")).type, "texte_court");
  EXPECT_EQ(Question::depuisJson(lire(R"({"type": "CHOIX_UNIQUE"})")).type, "texte_court");
  EXPECT_EQ(Question::depuisJson(lire(R"({"type": 3})")).type, "texte_court");
  EXPECT_EQ(Question{}.type, "choix_unique");
  for (const QString& code : modele::typesDeQuestion()) {
    Json objet = {{"type", code.toStdString()}};
    EXPECT_EQ(Question::depuisJson(objet).type, code);
  }
  EXPECT_EQ(modele::typesDeQuestion().size(), 14);
}

TEST(QuestionnaireJson, ValeursDeTravers) {
  const Question q = Question::depuisJson(lire(R"({
    "id": 42, "type": "choix_unique", "obligatoire": "true", "ordre_aleatoire": 1,
    "texte": {"fr": 3, "en": null, "wo": [1, 2]},
    "note": "pas un objet",
    "reponses": [5, "x", {"code": 1, "libelle": {"fr": 3}, "autre": "true", "non_reponse": true}, {}],
    "condition": "q1"})"));
  EXPECT_EQ(q.id, "42");
  EXPECT_FALSE(q.obligatoire);
  EXPECT_FALSE(q.ordreAleatoire);
  EXPECT_EQ(q.texte, (CarteLangues{{"fr", "3"}, {"en", "null"}, {"wo", "[1,2]"}}));
  EXPECT_TRUE(q.note.estVide());
  ASSERT_EQ(q.reponses.size(), 2u);
  EXPECT_EQ(q.reponses[0], (ReponseProposee{.code = "1", .libelle = {{"fr", "3"}}, .nonReponse = true}));
  EXPECT_EQ(q.reponses[1], (ReponseProposee{.code = "null"}));
  EXPECT_FALSE(q.condition.has_value());
}

TEST(QuestionnaireJson, EnregistrementsAbimesSautes) {
  const Questionnaire q = Questionnaire::depuisJson(lire(R"({
    "sections": [5, {"id": "s", "questions": [null, {"id": "a"}, [], {"id": "b"}]}, "s2"],
    "entete": 12, "logo": null, "points_ignores": ["a:1", 2, "a:1"]})"));
  ASSERT_EQ(q.sections.size(), 1u);
  EXPECT_EQ(q.sections[0].id, "s");
  ASSERT_EQ(q.sections[0].questions.size(), 2u);
  EXPECT_EQ(q.sections[0].questions[1].id, "b");
  EXPECT_EQ(q.entete, "12");
  EXPECT_EQ(q.logo, "");
  EXPECT_EQ(q.pointsIgnores, (QStringList{"a:1", "2"}));

  EXPECT_TRUE(Questionnaire::depuisJson(lire(R"({"sections": {"id": "s"}})")).sections.empty());
  EXPECT_TRUE(Questionnaire::depuisJson(lire(R"({"points_ignores": "a:1"})")).pointsIgnores.isEmpty());
}

TEST(QuestionnaireJson, IdentifiantAbsentToujoursLeMeme) {
  const Json objet = lire(R"({"sections": [{"questions": [{"texte": {"fr": "Q"}}]}]})");
  const Questionnaire a = Questionnaire::depuisJson(objet);
  const Questionnaire b = Questionnaire::depuisJson(objet);
  EXPECT_EQ(a.sections[0].id, "null");
  EXPECT_EQ(a.sections[0].questions[0].id, "null");
  EXPECT_EQ(a, b);
  const Condition c = Condition::depuisJson(lire("{}"));
  EXPECT_EQ(c.question, "null");
  EXPECT_EQ(c.code, "null");
}

TEST(QuestionnaireJson, OperateurDeCondition) {
  struct Cas {
    const char* objet;
    bool egal;
  };
  for (const Cas& cas : {Cas{R"({"question": "a", "code": "1", "operateur": "different"})", false},
                         Cas{R"({"question": "a", "code": "1", "operateur": "egal"})", true},
                         Cas{R"({"question": "a", "code": "1"})", true},
                         Cas{R"({"question": "a", "code": "1", "operateur": "DIFFERENT"})", true},
                         Cas{R"({"question": "a", "code": "1", "operateur": false})", true}}) {
    SCOPED_TRACE(cas.objet);
    EXPECT_EQ(Condition::depuisJson(lire(cas.objet)).egal, cas.egal);
  }
  EXPECT_EQ((Condition{.question = "a", .code = "1", .egal = false}.versJson().dump()),
            R"({"question":"a","operateur":"different","code":"1"})");
}

TEST(QuestionnaireJson, BornesQuiNeSontPasDesNombres) {
  for (const char* objet : {R"({"minimum": "3"})", R"({"maximum": true})", R"({"minimum": [1]})",
                            R"({"maximum": {}})"}) {
    SCOPED_TRACE(objet);
    try {
      Question::depuisJson(lire(objet));
      FAIL() << "lu sans erreur";
    } catch (const ErreurQuestionnaire& e) {
      EXPECT_EQ(e.raison(), RaisonErreurQuestionnaire::typeInvalide);
    }
  }
  // Deep inside a questionnaire the whole reading fails.
  EXPECT_THROW(Questionnaire::depuisTexte(R"({"sections": [{"questions": [{"type": "nombre", "minimum": "0"}]}]})"),
               ErreurQuestionnaire);
  const Question nulle = Question::depuisJson(lire(R"({"minimum": null, "maximum": 4})"));
  EXPECT_FALSE(nulle.minimum.has_value());
  EXPECT_EQ(nulle.maximum, 4);
  // A non-finite number is not a number.
  Json infini = Json::object();
  infini["minimum"] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(Question::depuisJson(infini), ErreurQuestionnaire);
}

TEST(QuestionnaireJson, TextesIllisibles) {
  struct Cas {
    const char* texte;
    RaisonErreurQuestionnaire raison;
  };
  for (const Cas& cas : {Cas{"", RaisonErreurQuestionnaire::jsonMalForme},
                         Cas{"{\"sections\": [", RaisonErreurQuestionnaire::jsonMalForme},
                         // A number too large for a double is no number.
                         Cas{R"({"sections": [{"questions": [{"minimum": 1e999}]}]})",
                             RaisonErreurQuestionnaire::typeInvalide},
                         Cas{R"({"sections": [{"questions": [{"maximum": -2E+400}]}]})",
                             RaisonErreurQuestionnaire::typeInvalide},
                         Cas{"[]", RaisonErreurQuestionnaire::typeInvalide},
                         Cas{"\"texte\"", RaisonErreurQuestionnaire::typeInvalide},
                         Cas{"null", RaisonErreurQuestionnaire::typeInvalide}}) {
    SCOPED_TRACE(cas.texte);
    try {
      Questionnaire::depuisTexte(QString::fromUtf8(cas.texte));
      FAIL() << "lu sans erreur";
    } catch (const ErreurQuestionnaire& e) {
      EXPECT_EQ(e.raison(), cas.raison);
      EXPECT_FALSE(e.message().isEmpty());
    }
  }
  // Elsewhere such a number is only text, and loses nothing around it.
  const Questionnaire q = Questionnaire::depuisTexte(
      R"({"titre": {"fr": 1e999, "en": "A \" 1e999 \\"}, "sections": [{"questions": [{"minimum": 2.5e3}]}]})");
  EXPECT_EQ(q.titre.texte("fr"), "1e999");
  EXPECT_EQ(q.titre.texte("en"), "A \" 1e999 \\");
  ASSERT_EQ(q.nombreQuestions(), 1);
  EXPECT_EQ(q.sections[0].questions[0].minimum, 2500);
  // The reader never looks at "format".
  EXPECT_NO_THROW(Questionnaire::depuisTexte(R"({"format": 99})"));
}

TEST(QuestionnaireJson, Illustration) {
  const QString prefixe = "data:image/jpeg;base64,";
  const QString juste = prefixe + QString(modele::tailleMaxIllustration - prefixe.size(), QLatin1Char('A'));
  const QString tropLongue = juste + QLatin1Char('A');
  ASSERT_EQ(juste.size(), 400000);
  EXPECT_EQ(Questionnaire::depuisJson({{"illustration", juste.toStdString()}}).illustration, juste);
  EXPECT_EQ(Questionnaire::depuisJson({{"illustration", tropLongue.toStdString()}}).illustration, "");
  EXPECT_EQ(Questionnaire::depuisJson({{"illustration", 5}}).illustration, "");

  struct Cas {
    QString texte;
    bool valide;
  };
  for (const Cas& cas : {Cas{"data:image/png;base64,iVBO+/==", true}, Cas{"data:image/webp;base64,UklG", true},
                         Cas{"data:image/gif;base64,R0lG", false}, Cas{"data:image/png;base64,", false},
                         Cas{"data:image/PNG;base64,iVBO", false}, Cas{"data:image/png;base64,iVBO\n", false},
                         Cas{"data:image/png;base64,iV BO", false}, Cas{" data:image/png;base64,iVBO", false},
                         Cas{"", false}}) {
    SCOPED_TRACE(cas.texte.toStdString());
    EXPECT_EQ(modele::illustrationValide(cas.texte), cas.valide);
  }
  // The page flag is only written beside an illustration.
  Questionnaire sans{.illustrationSurPage = true};
  EXPECT_FALSE(sans.versJson().contains("illustration_sur_page"));
}

TEST(QuestionnaireJson, ClesToujoursEcritesEtClesFacultatives) {
  const Json vide = Questionnaire::vide("Titre").versJson();
  std::vector<std::string> cles;
  for (auto it = vide.begin(); it != vide.end(); ++it) cles.push_back(it.key());
  EXPECT_EQ(cles, (std::vector<std::string>{"format", "titre", "introduction", "consentement", "langues", "entete",
                                            "sections"}));
  EXPECT_EQ(vide["titre"], lire(R"({"fr": "Titre"})"));
  const Json section = vide["sections"][0];
  EXPECT_EQ(section["questions"], Json::array());
  EXPECT_EQ(section.size(), 3u);
  const Json question = Question{.type = "texte_court"}.versJson();
  EXPECT_EQ(question.size(), 3u);  // id, type, texte
  EXPECT_EQ(ReponseProposee{.code = "1"}.versJson().dump(), R"({"code":"1","libelle":{}})");
}

}  // namespace
}  // namespace tessamuro

// Quality checks: each kind of finding on the questionnaires that show it,
// what does not count, the ranges read from labels, and the two corrections.
#include "qt/exemple_questionnaire.h"
#include "questionnaire/controles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessamuro {
namespace {

using exemple::fe;

ReponseProposee rep(const QString& code, const QString& fr) {
  return ReponseProposee{.code = code, .libelle = {{"fr", fr}}};
}

std::vector<ReponseProposee> reps(const QStringList& libelles) {
  std::vector<ReponseProposee> r;
  for (const QString& l : libelles) r.push_back(rep(QString::number(r.size() + 1), l));
  return r;
}

Questionnaire avec(std::vector<Question> questions) {
  return Questionnaire{.sections = {Section{.questions = std::move(questions)}}};
}

std::vector<GenrePoint> genres(const std::vector<PointQualite>& points) {
  std::vector<GenrePoint> g;
  for (const auto& p : points) g.push_back(p.genre);
  return g;
}

Question choix(const QStringList& libelles, const QString& type = "choix_unique") {
  return Question{.type = type, .texte = {{"fr", "Votre avis"}}, .reponses = reps(libelles)};
}

TEST(Controles, QuestionnaireSansQuestionNiProbleme) {
  Questionnaire vide = Questionnaire::vide("Vide");
  EXPECT_TRUE(controles::controler(vide).empty());
  // The full example is clean apart from its grid: "Satisfait" against
  // "Insatisfait" is balanced, and no condition points anywhere wrong.
  Questionnaire complet = exemple::complet();
  EXPECT_TRUE(controles::controler(complet).empty());
}

TEST(Controles, TexteVideSaufRepliSurUneTraduction) {
  Questionnaire q = avec({
      Question{.type = "nombre", .texte = {{"fr", "  "}, {"en", "Age"}}},
      Question{.type = "nombre", .texte = {{"fr", " \t"}}},
      Question{.type = "nombre"},
  });
  const auto points = controles::controler(q);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].genre, GenrePoint::texteVide);
  EXPECT_EQ(points[0].numero, 2);
  EXPECT_EQ(points[0].question, &q.sections[0].questions[1]);
  EXPECT_EQ(points[1].numero, 3);
}

TEST(Controles, PoseDeuxQuestions) {
  struct Cas {
    const char* texte;
    bool double_;
  };
  for (const Cas& c : {
           Cas{"Âge et combien d'enfants ?", true},
           Cas{"Combien ? Pourquoi ?", true},
           Cas{"Quel âge avez-vous ?", false},
           Cas{"Do you smoke AND HOW much?", true},
           Cas{"Vivez-vous ici ou\u00a0quand ?", true},  // a no-break space is white space
           Cas{"Et comment ?", true},
           Cas{"Êtes-vous marié ou où vivez-vous ?", false},  // "où" before a space ends no ASCII word
           Cas{"Dites ou oùx", true},                         // …but it does before a word character
           Cas{"Il est et quelques", false},                  // "quel" must be a whole word
           Cas{"Travail et est-ce utile", true},
       }) {
    SCOPED_TRACE(c.texte);
    EXPECT_EQ(controles::poseDeuxQuestions(QString::fromUtf8(c.texte)), c.double_);
  }
  Questionnaire q = avec({Question{.type = "texte_court", .texte = {{"fr", "Âge et combien d'enfants ?"}}}});
  EXPECT_EQ(genres(controles::controler(q)), std::vector{GenrePoint::questionDouble});
}

TEST(Controles, TropPeuDeReponses) {
  struct Cas {
    Question question;
    bool point;
  };
  Question grille = choix({"Oui"}, "tableau");
  grille.lignes = reps({"a", "b", "c"});  // rows take no part
  for (const Cas& c : {
           Cas{choix({"Oui", "", "   "}), true},
           Cas{choix({"Oui", "Non"}), false},
           Cas{choix({}, "choix_multiple"), true},
           Cas{choix({"Premier"}, "classement"), true},
           Cas{grille, true},
           // A kind without answers is not looked at, whatever it holds.
           Cas{choix({"Oui"}, "texte_court"), false},
       }) {
    Questionnaire q = avec({c.question});
    const auto g = genres(controles::controler(q));
    EXPECT_EQ(std::count(g.begin(), g.end(), GenrePoint::tropPeuDeReponses), c.point ? 1 : 0)
        << c.question.type.toStdString();
  }
}

TEST(Controles, CodeEnDoubleUnSeulPointEtCorrection) {
  Question q = choix({"Un", "Deux", "Trois", "Quatre"});
  for (auto [i, code] : {std::pair{0, "1"}, {1, "2"}, {2, "1"}, {3, "2"}}) q.reponses[i].code = code;
  Questionnaire questionnaire = avec({q});
  const auto points = controles::controler(questionnaire);
  ASSERT_EQ(genres(points), std::vector{GenrePoint::codeEnDouble});
  EXPECT_EQ(points[0].detail1, "1");
  EXPECT_TRUE(controles::corriger(points[0]));
  QStringList codes;
  for (const auto& r : questionnaire.sections[0].questions[0].reponses) codes << r.code;
  EXPECT_EQ(codes, QStringList({"1", "2", "3", "4"}));
  EXPECT_TRUE(controles::controler(questionnaire).empty());
  EXPECT_FALSE(controles::corriger(points[0]));  // nothing left to change
}

TEST(Controles, CorrectionDesCodes) {
  struct Cas {
    QStringList avant;
    QStringList apres;
  };
  for (const Cas& c : {
           Cas{{"1", "2", "2", "1"}, {"1", "2", "3", "4"}},
           Cas{{"x", "x", "x"}, {"x", "1", "2"}},          // no whole code: from 1
           Cas{{"5", "a", "a", "-3"}, {"5", "a", "6", "-3"}},
           Cas{{"9", " 9", "9"}, {"9", " 9", "10"}},        // compared exactly, untrimmed
           Cas{{"0", "0", "-4"}, {"0", "1", "-4"}},          // at least 1
       }) {
    Question q = choix(c.avant);
    for (int i = 0; i < c.avant.size(); ++i) q.reponses[i].code = c.avant[i];
    const bool change = controles::corriger({GenrePoint::codeEnDouble, &q, 1, {}, {}});
    QStringList codes;
    for (const auto& r : q.reponses) codes << r.code;
    EXPECT_EQ(codes, c.apres) << c.avant.join(',').toStdString();
    EXPECT_EQ(change, c.avant != c.apres);
  }
}

TEST(Controles, Tranches) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Cas {
    const char* libelle;
    bool aUneTranche;
    double bas;
    double haut;
  };
  for (const Cas& c : {
           Cas{"Moins de 18 ans", true, -inf, 17.5},
           Cas{"moins DE 18", true, -inf, 17.5},
           Cas{"< 1 000 FCFA", true, -inf, 999.5},
           Cas{"Under 18", true, -inf, 17.5},
           Cas{"Plus de 60", true, 60.5, inf},
           Cas{"Supérieur à 1.500.000", true, 1500000.5, inf},
           Cas{"18 à 24 ans", true, 18, 24},
           Cas{"25-34", true, 25, 34},
           Cas{"25 – 34", true, 25, 34},
           Cas{"18 a 24", true, 18, 24},
           Cas{"18 to 24", true, 18, 24},
           Cas{"2,5 à 30", true, 25, 30},  // commas are thousands separators
           Cas{"1 500 à 2\u202f000", true, 1500, 2000},
           Cas{"65 et plus", true, 65, inf},
           Cas{"65 OR MORE", true, 65, inf},
           Cas{"65+", true, 65, inf},
           Cas{"18 A 24", false, 0, 0},        // "N to M" respects case
           Cas{"65 ans et plus", false, 0, 0},  // a word between the number and "et plus"
           Cas{"30 à 20", false, 0, 0},         // reversed
           Cas{"Oui", false, 0, 0},
           // A number too long for a double is no number.
           Cas{"Moins de 9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
               "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
               "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
               "999999999999999999999999999999999999999999",
               false, 0, 0},
       }) {
    SCOPED_TRACE(c.libelle);
    const auto t = controles::tranche(QString::fromUtf8(c.libelle));
    ASSERT_EQ(t.has_value(), c.aUneTranche);
    if (!t) continue;
    EXPECT_EQ(t->bas, c.bas);
    EXPECT_EQ(t->haut, c.haut);
  }
}

TEST(Controles, TranchesQuiSeChevauchent) {
  struct Cas {
    QStringList libelles;
    bool point;
    QString premier;
    QString second;
  };
  for (const Cas& c : {
           Cas{{"Moins de 18 ans", "18 à 24 ans", "25-34", "65 et plus"}, false, {}, {}},
           Cas{{"18-25", "25-34"}, true, "18-25", "25-34"},
           Cas{{"18 a 24", "25 a 34"}, false, {}, {}},
           Cas{{"50 à 60", "Plus de 60"}, false, {}, {}},
           Cas{{"Moins de 20", "10-15", "12-30"}, true, "Moins de 20", "10-15"},  // one point only
           Cas{{" 18-25 ", "20-30"}, true, "18-25", "20-30"},                   // labels trimmed
       }) {
    Questionnaire q = avec({choix(c.libelles, "choix_multiple")});
    const auto points = controles::controler(q);
    const auto g = genres(points);
    ASSERT_EQ(std::count(g.begin(), g.end(), GenrePoint::tranchesChevauchent), c.point ? 1 : 0)
        << c.libelles.join('|').toStdString();
    if (!c.point) continue;
    const auto& p = *std::find_if(points.begin(), points.end(),
                                  [](const auto& p) { return p.genre == GenrePoint::tranchesChevauchent; });
    EXPECT_EQ(p.detail1, c.premier);
    EXPECT_EQ(p.detail2, c.second);
  }
}

TEST(Controles, EchelleDesequilibree) {
  struct Cas {
    QStringList libelles;
    const char* type;
    bool point;
    const char* favorables;
    const char* defavorables;
  };
  for (const Cas& c : {
           Cas{{"Très satisfait", "Satisfait", "Insatisfait"}, "choix_unique", true, "2", "1"},
           Cas{{"Très satisfait", "Satisfait", "Insatisfait"}, "choix_multiple", false, "", ""},
           Cas{{"Satisfait", "Insatisfait"}, "choix_unique", false, "", ""},
           Cas{{"D'accord", "Pas d'accord", "Pas du tout d'accord"}, "choix_unique", true, "1", "2"},
           Cas{{"GOOD", "Excellent", "Bad"}, "choix_unique", true, "2", "1"},
           Cas{{"MÉCONTENT", "Médiocre", "Bon"}, "choix_unique", true, "1", "2"},
           Cas{{"Satisfait", "Oui", "Non"}, "choix_unique", false, "", ""},  // one counted answer is no scale
       }) {
    Questionnaire q = avec({choix(c.libelles, c.type)});
    const auto points = controles::controler(q);
    SCOPED_TRACE(c.libelles.join('|').toStdString());
    if (!c.point) {
      EXPECT_TRUE(points.empty());
      continue;
    }
    ASSERT_EQ(genres(points), std::vector{GenrePoint::echelleDesequilibree});
    EXPECT_EQ(points[0].detail1, c.favorables);
    EXPECT_EQ(points[0].detail2, c.defavorables);
  }
  // Non-response and "other" answers are never counted, whatever their label.
  Question q = choix({"Satisfait", "Insatisfait", "Pas satisfait, ne sait pas", "Autre bon avis"});
  q.reponses[2].nonReponse = true;
  q.reponses[3].autre = true;
  Questionnaire questionnaire = avec({q});
  EXPECT_TRUE(controles::controler(questionnaire).empty());
}

TEST(Controles, FiltresIncoherentsEtCorrection) {
  Question source = choix({"Oui", "Non"});
  source.id = "source";
  Question nombre{.id = "nombre", .type = "nombre", .texte = {{"fr", "Âge"}}};
  auto filtre = [](const QString& question, const QString& code, const QString& id) {
    return Question{.id = id, .type = "texte_court", .texte = {{"fr", "Pourquoi"}},
                    .condition = Condition{.question = question, .code = code, .egal = false}};
  };
  Question plusTard = choix({"A", "B"});
  plusTard.id = "plus-tard";
  Questionnaire q{.sections = {
                      Section{.questions = {source, nombre}},
                      Section{.questions = {filtre("source", "1", "bon"), filtre("plus-tard", "1", "avant"),
                                            filtre("soi", "1", "soi"), filtre("nombre", "1", "sur-nombre"),
                                            filtre("source", "7", "code-absent"), filtre("disparue", "1", "disparue"),
                                            plusTard}},
                  }};
  const auto points = controles::controler(q);
  QStringList ids;
  for (const auto& p : points) {
    EXPECT_EQ(p.genre, GenrePoint::filtreIncoherent);
    ids << p.question->id;
  }
  EXPECT_EQ(ids, QStringList({"avant", "soi", "sur-nombre", "code-absent", "disparue"}));
  for (const auto& p : points) EXPECT_TRUE(controles::corriger(p));
  EXPECT_TRUE(controles::controler(q).empty());
  EXPECT_FALSE(controles::corriger(points[0]));
  // Kinds without a correction change nothing.
  Question vide{.type = "nombre"};
  EXPECT_FALSE(controles::corriger({GenrePoint::texteVide, &vide, 1, {}, {}}));
}

TEST(Controles, OrdreDesPointsDUneQuestion) {
  Question q{.type = "choix_unique", .texte = {{"fr", "Et quand ? Et comment ?"}},
             .reponses = {rep("1", "18-25"), rep("1", "25-30"), rep("3", "Satisfait"), rep("4", "Bon"),
                          rep("5", "Mauvais")},
             .condition = Condition{.question = "ailleurs", .code = "1"}};
  Questionnaire questionnaire = avec({q});
  EXPECT_EQ(genres(controles::controler(questionnaire)),
            (std::vector{GenrePoint::questionDouble, GenrePoint::codeEnDouble, GenrePoint::tranchesChevauchent,
                         GenrePoint::echelleDesequilibree, GenrePoint::filtreIncoherent}));
}

TEST(Controles, NomsDesGenresStockes) {
  const QStringList noms = {"texteVide",           "questionDouble",       "tropPeuDeReponses", "codeEnDouble",
                            "tranchesChevauchent", "echelleDesequilibree", "filtreIncoherent"};
  for (int i = 0; i < noms.size(); ++i) {
    EXPECT_EQ(controles::nomGenrePoint(GenrePoint(i)), noms[i]);
    EXPECT_EQ(controles::genrePointDepuisNom(noms[i]), GenrePoint(i));
  }
  EXPECT_FALSE(controles::genrePointDepuisNom("inconnu").has_value());
  Question q{.id = "q-1"};
  EXPECT_EQ(controles::cleIgnoree({GenrePoint::filtreIncoherent, &q, 1, {}, {}}), "filtreIncoherent:q-1");
}

}  // namespace
}  // namespace tessamuro

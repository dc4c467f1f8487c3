// The chart state over results of the real engine: the type falling back to
// a new result's first type and coming back, what is kept for the report, the
// chart data read once per notification of the analysis step, the message,
// and the state following a real analysis state until disposed.
#include "features/graphique/graphique_etat.h"

#include "../../moteur/tableau_essai.h"
#include "../analyse/projet_analyse.h"
#include "features/graphique/graphique_page.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tessamuro {
namespace {

using enum TypeGraphique;
using essais::modalites;
using essais::variable;

// The analysis step played by the test: a table, the current result and its
// recipe, and a workshop on the real engine; `suivre` tells the state.
class EtatGraphique : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests"; }

  const Variable zone = variable("zone", "choix_unique", modalites({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}), "Zone");
  const Variable sexe = variable("sexe", "choix_unique", modalites({{"1", "H"}, {"2", "F"}}), "Sexe");
  const Variable score = variable("score", "nombre", {}, "Score");
  const Tableau tableau = essais::tableauDe(
      {zone, sexe, score},
      {
          {{"zone", ValeurDonnee(QStringLiteral("1"))}, {"sexe", ValeurDonnee(QStringLiteral("1"))}, {"score", qint64(-2)}},
          {{"zone", ValeurDonnee(QStringLiteral("2"))}, {"sexe", ValeurDonnee(QStringLiteral("1"))}, {"score", qint64(-1)}},
          {{"zone", ValeurDonnee(QStringLiteral("3"))}, {"sexe", ValeurDonnee(QStringLiteral("2"))}, {"score", qint64(2)}},
          {{"zone", ValeurDonnee(QStringLiteral("3"))}, {"sexe", ValeurDonnee(QStringLiteral("2"))}, {"score", qint64(4)}},
      });
  const Atelier atelier{*Moteur::natif(), tableau};

  std::optional<Resultat> resultat;
  Recette recette;
  int ateliers = 0;  // workshops asked for, so chart data computed

  GraphiqueEtat etat{GraphiqueEtat::Suivi{
      [this]() -> const Tableau* { return &tableau; },
      [this]() -> const Resultat* { return resultat ? &*resultat : nullptr; },
      [this] { return recette; },
      [this]() -> std::optional<Atelier> {
        ++ateliers;
        return atelier;
      },
  }};

  void montrer(Analyse a, QMap<QString, QString> roles) {
    recette = Recette{a, std::move(roles), {}, std::nullopt};
    resultat = recette::calculer(atelier, recette);
    etat.suivre();
  }
  void tri(const char* variable) { montrer(Analyse::tri, {{"variable", variable}}); }
  void moyennes() { montrer(Analyse::moyennes, {{"mesure", "score"}, {"groupe", "sexe"}}); }
};

TEST_F(EtatGraphique, SansResultatRien) {
  EXPECT_TRUE(etat.types().empty());
  EXPECT_FALSE(etat.type());
  EXPECT_FALSE(etat.donnees());
  EXPECT_FALSE(graphique_page::dessinEnCours(AppLocalizations::of(), etat, QStringLiteral("P"), 640));
  // Settings at creation: no type, no texts, values and source shown, colour 0.
  EXPECT_EQ(etat.reglages(), Reglages{});
  EXPECT_EQ(etat.reglagesGardes().enJson().dump(), R"({"valeurs":true,"source":true,"ordre":"questionnaire","couleur":0})");
}

TEST_F(EtatGraphique, LeTypeRetombeEtRevient) {
  tri("zone");
  EXPECT_EQ(etat.type(), barres);
  etat.regler(etat.reglages().avec({.type = std::optional(anneau), .titre = std::optional<QString>("Mon titre")}));
  EXPECT_EQ(etat.type(), anneau);
  EXPECT_EQ(etat.reglagesGardes().type, anneau);

  // A summary does not allow the donut: its first type is shown and kept for
  // the report, while the settings keep the donut and the title.
  tri("score");
  EXPECT_EQ(etat.types(), (std::vector<TypeGraphique>{histogramme, boites}));
  EXPECT_EQ(etat.type(), histogramme);
  EXPECT_EQ(etat.reglages().type, anneau);
  EXPECT_EQ(etat.reglagesGardes().type, histogramme);
  EXPECT_EQ(etat.reglagesGardes().titre, QStringLiteral("Mon titre"));
  ASSERT_TRUE(etat.donnees());
  EXPECT_TRUE(std::holds_alternative<Classes>(*etat.donnees()));

  tri("zone");
  EXPECT_EQ(etat.type(), anneau);
  EXPECT_EQ(std::get<Series>(*etat.donnees()).categories, (QStringList{"Nord", "Sud", "Est"}));
}

TEST_F(EtatGraphique, MoyennesNegativesEnBoitesSeulement) {
  moyennes();
  EXPECT_EQ(etat.type(), boites);
  const std::optional<Dessin> d = graphique_page::dessinEnCours(AppLocalizations::of(), etat, QStringLiteral("P"), 640);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->largeur, 640);
  // Bars are allowed, yet a mean below zero gives them nothing to draw.
  etat.regler(etat.reglages().avec({.type = std::optional(barres)}));
  EXPECT_EQ(etat.type(), barres);
  EXPECT_FALSE(etat.donnees());
  EXPECT_FALSE(graphique_page::dessinEnCours(AppLocalizations::of(), etat, QStringLiteral("P"), 640));
}

TEST_F(EtatGraphique, DonneesLuesUneFoisParNotification) {
  moyennes();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(etat.donnees());
  EXPECT_EQ(ateliers, 1);
  // Other settings keep them; another type, then a notification, read again.
  etat.regler(etat.reglages().avec({.titre = std::optional<QString>("t"), .couleur = 3}));
  ASSERT_TRUE(etat.donnees());
  EXPECT_EQ(ateliers, 1);
  etat.regler(etat.reglages().avec({.type = std::optional(barresGroupees)}));
  EXPECT_FALSE(etat.donnees());
  EXPECT_EQ(ateliers, 2);
  etat.suivre();
  EXPECT_FALSE(etat.donnees());
  EXPECT_EQ(ateliers, 3);
}

TEST_F(EtatGraphique, ChaqueChangementNotifie) {
  QSignalSpy changements(&etat, &GraphiqueEtat::changed);
  etat.suivre();
  etat.regler(Reglages{.couleur = 2});
  etat.dire(QStringLiteral("Ajouté aux résultats disponibles pour le rapport."));
  EXPECT_EQ(etat.message(), (MessageGraphique{"Ajouté aux résultats disponibles pour le rapport.", TmGenreAlerte::information}));
  etat.dire(QStringLiteral("Non"), TmGenreAlerte::erreur);
  EXPECT_EQ(etat.message()->genre, TmGenreAlerte::erreur);
  etat.fermerMessage();
  EXPECT_FALSE(etat.message());
  EXPECT_EQ(changements.count(), 5);
}

// Over a real analysis state: its notifications pass on until disposed.
class EtatGraphiqueAnalyse : public essais::ProjetAnalyse {};

TEST_F(EtatGraphiqueAnalyse, SuitLAnalyseJusquALaFin) {
  DonneesEtat d(chemin_);
  AnalyseEtat analyse(d);
  finir(analyse);
  GraphiqueEtat etat(analyse);
  EXPECT_EQ(etat.type(), barres);
  EXPECT_EQ(etat.recette().signature(), analyse.recette().signature());
  QSignalSpy changements(&etat, &GraphiqueEtat::changed);
  analyse.choisir(QStringLiteral("variable"), age_);
  finir(analyse);
  EXPECT_GE(changements.count(), 1);
  EXPECT_EQ(etat.type(), histogramme);
  ASSERT_TRUE(etat.donnees());
  EXPECT_EQ(std::get<Classes>(*etat.donnees()).effectifs.size(), 6u);  // ages 19 to 64 by tens

  etat.dispose();
  const int avant = int(changements.count());
  analyse.choisir(QStringLiteral("variable"), zone_);
  finir(analyse);
  EXPECT_EQ(changements.count(), avant);
}

TEST_F(EtatGraphiqueAnalyse, AnalyseDisparue) {
  DonneesEtat d(chemin_);
  auto analyse = std::make_unique<AnalyseEtat>(d);
  finir(*analyse);
  GraphiqueEtat etat(*analyse);
  analyse.reset();
  EXPECT_TRUE(etat.types().empty());
  EXPECT_EQ(etat.tableau(), nullptr);
}

}  // namespace
}  // namespace tessamuro

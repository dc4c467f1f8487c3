// The analysis state over real project files: its choices and their clean-up,
// the recipe, weighted companions and their failure, adding the groups of a
// clustering, computations on the real engine, and, with a stand-in engine
// held back, the window's thread left free while a computation runs.
#include "features/analyse/analyse_etat.h"

#include "../../moteur/factice.h"
#include "donnees/filtres.h"
#include "projet_analyse.h"
#include "qt/attendre.h"
#include "qt/pool_retenu.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>

#include <cmath>

namespace tessamuro {
namespace {

using essais::ProjetAnalyse;

class EtatAnalyse : public ProjetAnalyse {
 protected:
  void SetUp() override {
    ProjetAnalyse::SetUp();
    ASSERT_NE(Moteur::natif(), nullptr) << "the engine is built beside the tests";
  }

  void plan(const char* json) {
    avec([&](FichierProjet& f) {
      f.enregistrerElement(Json::parse(json), QStringLiteral("plan_echantillon"), QStringLiteral("plan_echantillon"));
    });
  }
};

TEST_F(EtatAnalyse, PremiereVariableConvenableEtSonTri) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  // The text variable stands first; the zone is the first an analysis takes.
  EXPECT_EQ(e.roles().value(QStringLiteral("variable")), zone_);
  EXPECT_TRUE(e.occupe());
  EXPECT_FALSE(e.resultat());
  finir(e);
  ASSERT_TRUE(e.resultat());
  EXPECT_EQ(e.resultat()->genre, GenreResultat::tri);
  EXPECT_EQ(e.resultat()->libelles, (QStringList{"Nord", "Sud", "Est"}));
  EXPECT_FALSE(e.erreur());

  // Nothing suitable: no choice, no result, no computation.
  avec([&](FichierProjet& f) {
    for (const QString& id : {zone_, sexe_, age_, revenu_, note_}) f.retirerVariable(id);
  });
  DonneesEtat seul(chemin_);
  AnalyseEtat rien(seul);
  EXPECT_FALSE(rien.roles().contains(QStringLiteral("variable")));
  EXPECT_FALSE(rien.occupe());
  EXPECT_FALSE(rien.resultat());
}

TEST_F(EtatAnalyse, CroiserEmporteLaVariableDuTri) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.choisir(QStringLiteral("colonne"), zone_);
  e.dire(QStringLiteral("gardé"), TmGenreAlerte::information);
  e.croiser();
  EXPECT_EQ(e.analyse(), Analyse::croise);
  EXPECT_EQ(e.roles().value(QStringLiteral("ligne")), zone_);
  EXPECT_FALSE(e.roles().contains(QStringLiteral("colonne")));
  EXPECT_EQ(e.message()->texte, QStringLiteral("gardé"));
  e.toucher(var(d, sexe_));  // the row is chosen: the tap fills the column
  EXPECT_EQ(e.roles().value(QStringLiteral("colonne")), sexe_);
  finir(e);
  ASSERT_TRUE(e.resultat());
  EXPECT_EQ(e.resultat()->genre, GenreResultat::croise);

  // The same analysis keeps the message, another clears it.
  e.montrer(Analyse::croise);
  EXPECT_TRUE(e.message());
  e.montrer(Analyse::tri);
  EXPECT_FALSE(e.message());
}

TEST_F(EtatAnalyse, UneVariableDevenueTexteQuitteToutRole) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::correlations);
  e.basculer(QStringLiteral("variables"), note_);
  e.basculer(QStringLiteral("variables"), age_);
  e.basculer(QStringLiteral("items"), note_);
  e.choisir(QStringLiteral("mesure"), age_);
  e.montrer(Analyse::resumer);
  e.basculer(QStringLiteral("avancees"), note_);
  e.basculer(QStringLiteral("avancees"), age_);
  avec([&](FichierProjet& f) {
    f.base().executer(QStringLiteral("UPDATE variable SET type = 'texte' WHERE id IN (?, ?)"), {note_, age_});
  });
  d.relire();
  EXPECT_TRUE(e.correlees().isEmpty());
  EXPECT_TRUE(e.items().isEmpty());
  EXPECT_TRUE(e.avancees().isEmpty());
  EXPECT_FALSE(e.roles().contains(QStringLiteral("mesure")));
  finir(e);
}

TEST_F(EtatAnalyse, ExpliquerReponsePuisExplicatives) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::expliquer);
  e.toucher(var(d, age_));
  EXPECT_EQ(e.roles().value(QStringLiteral("reponse")), age_);
  e.toucher(var(d, revenu_));
  e.toucher(var(d, zone_));
  EXPECT_EQ(e.avancees(), (QStringList{revenu_, zone_}));
  EXPECT_TRUE(e.utilisee(var(d, age_)));
  finir(e);
  ASSERT_TRUE(e.resultat());
  EXPECT_EQ(e.resultat()->genre, GenreResultat::regressionLineaire);
  // The response put among the explanatory variables stops being the response.
  e.basculer(QStringLiteral("avancees"), age_);
  EXPECT_FALSE(e.roles().contains(QStringLiteral("reponse")));
  EXPECT_EQ(e.avancees(), (QStringList{revenu_, zone_, age_}));
  // Groupes takes numbers and scales only; coming back does not restore.
  e.montrer(Analyse::groupes);
  EXPECT_EQ(e.avancees(), (QStringList{revenu_, age_}));
  e.montrer(Analyse::expliquer);
  EXPECT_EQ(e.avancees(), (QStringList{revenu_, age_}));
  finir(e);
}

TEST_F(EtatAnalyse, VuesDuTableauCroise) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  QSignalSpy changements(&e, &AnalyseEtat::changed);
  e.basculerVue(VueCroise::effectifs);
  EXPECT_EQ(e.vues(), (QSet<VueCroise>{VueCroise::enLigne}));
  e.basculerVue(VueCroise::enLigne);  // the last view shown stays on
  EXPECT_EQ(e.vues(), (QSet<VueCroise>{VueCroise::enLigne}));
  EXPECT_EQ(changements.count(), 1);
  e.basculerVue(VueCroise::surTotal);
  EXPECT_EQ(e.vues(), (QSet<VueCroise>{VueCroise::enLigne, VueCroise::surTotal}));
  finir(e);
}

TEST_F(EtatAnalyse, Recette) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::correlations);
  e.basculer(QStringLiteral("variables"), age_);
  e.montrer(Analyse::tri);
  Recette r = e.recette();
  EXPECT_EQ(r.variables, QStringList{age_});  // tri carries the correlations' list
  EXPECT_FALSE(r.roles.contains(QStringLiteral("k")));
  e.montrer(Analyse::groupes);
  e.choisirGroupes(4);
  r = e.recette();
  EXPECT_EQ(r.roles.value(QStringLiteral("k")), QStringLiteral("4"));
  EXPECT_EQ(r.groupes(), 4);
  finir(e);
}

TEST_F(EtatAnalyse, PonderationIncompleteOuComplete) {
  const struct {
    const char* plan;
    bool pondere;
  } cas[] = {
      // No share for category "3": no weighted table, and the state says so.
      {R"({"ponderation": {"variable": "%1", "parts": {"1": 0.5, "2": 0.5}}})", false},
      {R"({"ponderation": {"variable": "%1", "parts": {"1": 0.5, "2": 0.3, "3": 0.2}}})", true},
  };
  for (const auto& c : cas) {
    plan(QString::fromUtf8(c.plan).arg(zone_).toUtf8().constData());
    DonneesEtat d(chemin_);
    AnalyseEtat e(d);
    finir(e);
    ASSERT_TRUE(e.resultat()) << c.plan;
    EXPECT_EQ(e.triPondere().has_value(), c.pondere) << c.plan;
    EXPECT_EQ(e.ponderationEchouee(), !c.pondere) << c.plan;
    // A numeric summary has no weighted companion, and nothing failed.
    e.choisir(QStringLiteral("variable"), age_);
    finir(e);
    EXPECT_FALSE(e.triPondere());
    EXPECT_FALSE(e.ponderationEchouee());
  }
}

TEST_F(EtatAnalyse, PoidsSurToutesLesLignesMemeFiltrees) {
  plan(QString::fromUtf8(R"({"ponderation": {"variable": "%1", "parts": {"1": 0.5, "2": 0.3, "3": 0.2}}})")
           .arg(zone_)
           .toUtf8()
           .constData());
  DonneesEtat d(chemin_);
  d.ajouterFiltre(std::make_shared<FiltreModalites>(sexe_, QStringList{QStringLiteral("1")}));
  AnalyseEtat e(d);
  finir(e);
  ASSERT_EQ(e.lignes().size(), 6);
  const auto poids =
      analyse_etat::_poids(*Moteur::natif(), *d.tableau(), e.lignes(), *d.plan().ponderation);
  ASSERT_TRUE(poids);
  // Four of twelve in each zone over the whole table: share / (4/12).
  const double attendu[] = {1.5, 0.9, 0.6};
  for (qsizetype i = 0; i < e.lignes().size(); ++i) {
    const QString zone = e.lignes()[i]->valeur(zone_).texteBrut();
    EXPECT_NEAR((*poids)[std::size_t(i)], attendu[zone.toInt() - 1], 1e-12) << i;
  }
  EXPECT_TRUE(e.triPondere());
}

// The rows analysed are those the filters accept in the table of the
// moment: kept through a search or a sort of the data screen, made again
// for another filter list or another read of the table.
TEST_F(EtatAnalyse, LignesSelonLesFiltresEtLaLecture) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  finir(e);
  const auto attendues = [&] { return d.tableau()->vue(d.filtres()); };
  ASSERT_EQ(e.lignes(), attendues());
  const Lignes avant = e.lignes();
  d.chercher(QStringLiteral("Nord"));
  d.toucherColonne(age_);
  d.toucherColonne(age_);
  finir(e);
  EXPECT_EQ(e.lignes(), attendues());
  EXPECT_EQ(e.lignes().constData(), avant.constData());  // not made again
  d.ajouterFiltre(std::make_shared<FiltreModalites>(sexe_, QStringList{QStringLiteral("1")}));
  finir(e);
  EXPECT_EQ(e.lignes(), attendues());
  EXPECT_EQ(e.lignes().size(), 6);
  // A second filter, then taken away: the first alone filters again.
  d.ajouterFiltre(std::make_shared<FiltreModalites>(zone_, QStringList{QStringLiteral("1")}));
  finir(e);
  EXPECT_EQ(e.lignes(), attendues());
  d.retirerFiltre(d.filtres().last());
  finir(e);
  EXPECT_EQ(e.lignes(), attendues());
  EXPECT_EQ(e.lignes().size(), 6);
  // A reread: rows of the new table.
  d.relire();
  finir(e);
  EXPECT_EQ(e.lignes(), attendues());
  EXPECT_EQ(e.lignes().size(), 6);
  EXPECT_EQ(&e.lignes().first()->repondant(), &d.tableau()->vue(d.filtres()).first()->repondant());
}

TEST_F(EtatAnalyse, AjouterLesGroupesAuxDonnees) {
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  finir(e);
  EXPECT_FALSE(e.ajouterTypologie(QStringLiteral("Groupe"), {QStringLiteral("Groupe 1")}));  // a frequency table
  const qsizetype avant = d.tableau()->variables().size();
  e.montrer(Analyse::groupes);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  finir(e);
  ASSERT_TRUE(e.resultat());
  ASSERT_EQ(e.resultat()->genre, GenreResultat::classification);
  const QStringList noms{QStringLiteral("Groupe 1"), QStringLiteral("Groupe 2"), QStringLiteral("Groupe 3")};
  const std::optional<QString> nom = e.ajouterTypologie(QStringLiteral("Groupe (classification)"), noms);
  ASSERT_EQ(nom, QStringLiteral("groupe"));
  ASSERT_EQ(d.tableau()->variables().size(), avant + 1);
  const Variable& groupe = d.tableau()->variables().last();
  EXPECT_EQ(groupe.nom, QStringLiteral("groupe"));
  EXPECT_EQ(groupe.libelle, QStringLiteral("Groupe (classification)"));
  QStringList libelles;
  for (const Modalite& m : groupe.modalites) libelles << m.libelle;
  EXPECT_EQ(libelles, noms);
  for (const Ligne& l : d.tableau()->lignes()) EXPECT_FALSE(l.valeur(groupe.id).estAucune()) << l.repondant().numero;
  const QList<EntreeHistorique> historique = d.historique().value();
  ASSERT_FALSE(historique.isEmpty());
  const auto typologie = std::find_if(historique.cbegin(), historique.cend(), [](const EntreeHistorique& h) {
    return h.action.action == QStringLiteral("variable_ajoutee");
  });
  ASSERT_NE(typologie, historique.cend());
  const ActionJournal& entree = typologie->action;
  EXPECT_EQ(json_souple::entier(entree.detail, "groupes", 0), 3) << json_souple::versTexte(entree.detail).toStdString();
  EXPECT_EQ(json_souple::textes(entree.detail, "sources"), (QStringList{age_, revenu_}));
  // The reread made the state prepare again, over the new table.
  finir(e);
  EXPECT_TRUE(e.resultat());
}

// On a large table (the threshold lowered), the groups are written at once
// and the data read again on a worker: the table shown stays meanwhile,
// then holds the variable, and the analysis is prepared again over it.
TEST_F(EtatAnalyse, LesGroupesDUnGrandTableauSeLisentSurUnTravailleur) {
  DonneesEtat d(chemin_);
  d.setCellulesDifferees(0);
  AnalyseEtat e(d);
  e.montrer(Analyse::groupes);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  finir(e);
  ASSERT_TRUE(e.resultat());
  const void* avant = &d.tableau()->lignes();
  const qsizetype n = d.tableau()->variables().size();
  bool suivie = false;
  {
    essais::PoolRetenu retenu;
    const std::optional<QString> nom = e.ajouterTypologie(QStringLiteral("Groupe"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(nom, QStringLiteral("groupe"));
    EXPECT_TRUE(d.relectureEnCours());
    EXPECT_EQ(&d.tableau()->lignes(), avant);
    d.ensuite([&] { suivie = d.tableau()->variables().size() == n + 1; });
    EXPECT_FALSE(suivie);
  }
  essais::tourner();
  finir(e);
  EXPECT_TRUE(suivie);
  ASSERT_EQ(d.tableau()->variables().size(), n + 1);
  EXPECT_EQ(d.tableau()->variables().last().nom, QStringLiteral("groupe"));
  for (const Ligne& l : d.tableau()->lignes()) EXPECT_FALSE(l.valeur(d.tableau()->variables().last().id).estAucune());
  EXPECT_TRUE(e.resultat());
}

// With the engine held back, the state answers every choice at once, the
// choice made meanwhile is computed next, the ones it replaced never are, and
// a result of the current data is found again without a call.
TEST_F(EtatAnalyse, LeCalculNeBloquePasLaFenetre) {
  essais::Factice f;
  const int appels = f.appels();
  f.retenir();
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, f.moteur());
  while (f.retenus() == 0) QThread::yieldCurrentThread();
  QSignalSpy changements(&e, &AnalyseEtat::changed);
  e.choisir(QStringLiteral("variable"), sexe_);
  e.choisir(QStringLiteral("variable"), note_);
  EXPECT_EQ(changements.count(), 2);
  EXPECT_TRUE(e.occupe());
  EXPECT_FALSE(e.resultat());
  f.relacher();
  finir(e);
  ASSERT_TRUE(e.resultat());
  EXPECT_EQ(f.appels() - appels, 2);  // the zone, then the scale; never the sex
  EXPECT_NE(f.derniereRequete().find("\"tri_a_plat\""), std::string::npos);
  EXPECT_EQ(f.derniereRequete().find("Homme"), std::string::npos) << f.derniereRequete();
  EXPECT_EQ(f.derniereRequete().find("Nord"), std::string::npos) << f.derniereRequete();

  // The zone's table, computed meanwhile, is kept for these data.
  e.choisir(QStringLiteral("variable"), zone_);
  EXPECT_FALSE(e.occupe());
  EXPECT_TRUE(e.resultat());
  EXPECT_EQ(f.appels() - appels, 2);
  // Any change of the data drops what was kept.
  d.relire();
  EXPECT_TRUE(e.occupe());
  finir(e);
  EXPECT_EQ(f.appels() - appels, 3);
}

}  // namespace
}  // namespace tessamuro

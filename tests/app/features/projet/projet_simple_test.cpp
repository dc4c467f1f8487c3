// The project page in the new design, as widgets: the tabbed layout from
// 1024 pixels and the mobile one below, the tab kept across the threshold,
// the standalone questionnaire, the done mark of the questionnaire tab, the
// points button, the chart sub-view, the mobile destinations, results
// switch, publish alert, shortcuts, options sheet and summary, and the
// stable identifiers of the controls.
#include "features/projet/projet_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/entete.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/collecte/fiches_page.h"
#include "features/donnees/donnees_etat.h"
#include "features/graphique/graphique_etat.h"
#include "features/projet/projet_simple.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_filtre.h"
#include "features/questionnaire/editeur_page.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/vues_essais.h"
#include "menus_essai.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::entreesMenu;
using essais::attendreQue;
using essais::Langue;
using essais::trouver;
using projet_simple::Commande;

class Simple : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("marches.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Marchés de Bouaké"));
    Questionnaire q = Questionnaire::vide("Marchés");
    Question age{.id = "age", .type = "nombre"};
    age.texte.definir("fr", "Âge ?");
    Question nom{.id = "nom", .type = "texte_court"};
    nom.texte.definir("fr", "Nom du marché ?");
    q.sections = {Section{.id = "s1", .questions = {age, nom}}};
    f.enregistrerQuestionnaire(q);
    const QString variableAge = f.ajouterVariable("age", "nombre", "Âge", {}).id;
    const QString ville =
        f.ajouterVariable("ville", "choix_unique", "Ville", {{"1", "Abidjan", false}, {"2", "Bouaké", false}}).id;
    for (int i = 0; i < 6; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, variableAge, {Json(20 + 7 * i)});
      f.definirReponses(r.id, ville, {Json(i % 3 ? "1" : "2")});
      f.terminerEntretien(r.id);
      // Twenty minutes each: no duration stands out.
      const QDateTime fin = QDateTime::currentDateTimeUtc();
      f.modifierRepondant(r.id, QStringLiteral("debut = ?, fin = ?"),
                          {fin.addSecs(-1200).toString(Qt::ISODate), fin.toString(Qt::ISODate)});
    }
    f.fermer();
  }

  void avecFichier(const std::function<void(FichierProjet&)>& faire) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    faire(f);
    f.fermer();
  }
  void role(const QString& r) {
    avecFichier([&](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), r); });
  }
  void publier() {
    avecFichier([](FichierProjet& f) { f.publierQuestionnaire(); });
  }

  static void appliquer(QWidget& page, int largeur, bool sombre = false) {
    const TmTheme base = sombre ? TmTheme::sombre() : TmTheme::clair();
    TmTheme::appliquer(&page, TmGabarit::pourLargeur(base, largeur, true));
    page.resize(largeur, 720);
  }

  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280, std::function<void(EntreesProjetPage&)> regler = {}) {
    EntreesProjetPage e{chemin_, false, true, {}};
    e.appareil = &appareil_;
    e.identifiantAppareil = QStringLiteral("poste-essai");
    if (regler) regler(e);
    auto page = std::make_unique<ProjetPage>(std::move(e), [this] { ++retours_; });
    page->demanderPublication = [](int, int) { return true; };
    appliquer(*page, largeur);
    page->show();
    attendre();
    attendre();
    return page;
  }

  static QString variable(ProjetPage& page, const char* nom) {
    for (const Variable& v : page.donnees()->tableau()->variables())
      if (v.nom == QLatin1String(nom)) return v.id;
    QStringList noms;
    for (const Variable& v : page.donnees()->tableau()->variables()) noms << v.nom + "/" + v.type;
    ADD_FAILURE() << "no variable " << nom << " among " << noms.join(",").toStdString();
    return {};
  }
  static TmOngletsEnquete* onglets(ProjetPage& page) { return trouver<TmOngletsEnquete>(page, "onglets-enquete"); }
  static int ongletChoisi(ProjetPage& page) {
    const QList<TmZoneTactile*> z = onglets(page)->onglets();
    for (int i = 0; i < z.size(); ++i)
      if (z[i]->selectionne().value_or(false)) return i;
    return -1;
  }
  static void choisirOnglet(ProjetPage& page, int index) {
    QTest::mouseClick(onglets(page)->onglets().at(index), Qt::LeftButton);
    attendre();
    attendre();
  }
  static bool ongletFait(ProjetPage& page, int index) {
    for (TmIcone* i : onglets(page)->onglets().at(index)->findChildren<TmIcone*>())
      if (i->icone().startsWith(QLatin1String("check"))) return true;
    return false;
  }
  // The texts of a menu's entries, read from the open menu, which is then closed.
  static QStringList navigation(ProjetPage& page) {
    QStringList r;
    if (auto* nav = trouver<TmNavigationMobile>(page, "navigation-enquete"))
      for (TmZoneTactile* c : nav->cellules()) r << c->nomSemantique();
    return r;
  }
  static void allerA(ProjetPage& page, int position) {
    auto* nav = trouver<TmNavigationMobile>(page, "navigation-enquete");
    ASSERT_NE(nav, nullptr);
    QTest::mouseClick(nav->cellules().at(position), Qt::LeftButton);
    attendre();
    attendre();
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  essais::AppareilMuet appareil_;
  int retours_ = 0;
};

// From 1024 pixels the tabbed layout opens on the overview without top bar;
// at 1023 the mobile one; resizing across 1024 keeps the tab.
TEST_F(Simple, DispositionSelonLaLargeurEtOngletGarde) {
  auto page = ouvrir(1024);
  EXPECT_TRUE(page->vueEnsemble());
  ASSERT_NE(trouver<QWidget>(*page, "projet-simple"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, "projet-mobile"), nullptr);
  ASSERT_NE(onglets(*page), nullptr);
  EXPECT_EQ(ongletChoisi(*page), 0);
  EXPECT_EQ(onglets(*page)->onglets().at(0)->nomSemantique(), "Vue d'ensemble");
  EXPECT_EQ(trouver<TmBarreHaute>(*page, "barre-onglet"), nullptr);
  EXPECT_NE(trouver<QWidget>(*page, "vue-ensemble"), nullptr);
  // The collection figures were read for the overview.
  ASSERT_TRUE(page->collecte());
  EXPECT_EQ(page->collecte()->suivi.recues, 6);

  appliquer(*page, 1023);
  attendre();
  EXPECT_NE(trouver<QWidget>(*page, "projet-mobile"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, "projet-simple"), nullptr);
  EXPECT_NE(trouver<QWidget>(*page, "resume-mobile"), nullptr);

  appliquer(*page, 1280);
  attendre();
  choisirOnglet(*page, 2);
  EXPECT_FALSE(page->vueEnsemble());
  EXPECT_EQ(page->etape(), 1);
  ASSERT_NE(trouver<TmBarreHaute>(*page, "barre-onglet"), nullptr);
  EXPECT_EQ(trouver<TmBarreHaute>(*page, "barre-onglet")->titre()->texte(), "Collecte");
  appliquer(*page, 800);
  attendre();
  EXPECT_EQ(page->etape(), 1);
  EXPECT_FALSE(page->vueEnsemble());
  auto* nav = trouver<TmNavigationMobile>(*page, "navigation-enquete");
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->cellules().at(2)->selectionne().value_or(false));
  appliquer(*page, 1100);
  attendre();
  EXPECT_EQ(ongletChoisi(*page), 2);
}

// A standalone questionnaire: no tabs and no overview, "Retour", saved on
// this device, Rename and "En faire un projet" in the More menu and in the
// options sheet.
TEST_F(Simple, QuestionnaireSeul) {
  int projets = 0;
  auto regler = [&](EntreesProjetPage& e) {
    e.questionnaireSeul = true;
    e.enFaireUnProjet = [&] { ++projets; };
  };
  auto page = ouvrir(1280, regler);
  EXPECT_FALSE(page->vueEnsemble());
  EXPECT_EQ(onglets(*page), nullptr);
  auto* entete = trouver<TmEnteteEnquete>(*page, "entete-enquete");
  ASSERT_NE(entete, nullptr);
  EXPECT_EQ(entete->retour()->toolTip(), "Retour");
  EXPECT_TRUE(essais::textesVisibles(*entete).contains("Enregistré sur cet appareil"));
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "enquete-plus")), (QStringList{"Renommer", "En faire un projet"}));
  auto* barre = trouver<TmBarreHaute>(*page, "barre-onglet");
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(barre->titre()->texte(), "Questionnaire");
  EXPECT_EQ(trouver<TmBouton>(*page, "action-principale")->text(), "Aperçu");
  EXPECT_EQ(trouver<TmBouton>(*page, "action-secondaire"), nullptr);
  QTest::mouseClick(entete->retour(), Qt::LeftButton);
  EXPECT_EQ(retours_, 1);

  appliquer(*page, 600);
  attendre();
  EXPECT_TRUE(navigation(*page).isEmpty());
  auto* ligne = trouver<TmLigneSynchro>(*page, "ligne-synchro");
  ASSERT_NE(ligne, nullptr);
  EXPECT_TRUE(essais::textesVisibles(*ligne).contains("Enregistré sur cet appareil"));
  EXPECT_EQ(trouver<TmBoutonIcone>(*page, "retour")->toolTip(), "Retour");
  EXPECT_EQ(trouver<QWidget>(*page, "a-publier"), nullptr);
  EXPECT_NE(trouver<TmBoutonFlottant>(*page, "action-principale"), nullptr);
  const auto groupes = page->simple()->groupesOptions();
  ASSERT_EQ(groupes.size(), 2);
  EXPECT_EQ(groupes[0].first, "Questionnaire");
  EXPECT_EQ(groupes[1].first, "");
  QStringList seconds;
  for (const auto& x : groupes[1].second) seconds << x.libelle;
  EXPECT_EQ(seconds, (QStringList{"Renommer", "En faire un projet"}));

  // The sheet shows both groups and runs the chosen entry once it has gone.
  auto* options = trouver<TmBoutonOptions>(*page, "enquete-options");
  ASSERT_NE(options, nullptr);
  QTest::mouseClick(options->bouton(), Qt::LeftButton);
  auto* feuille = page->findChild<TmFeuilleOptions*>();
  ASSERT_NE(feuille, nullptr);
  QStringList lignes;
  for (TmLigneOption* l : feuille->lignes()) lignes << l->entree().libelle;
  EXPECT_EQ(lignes.mid(lignes.size() - 2), (QStringList{"Renommer", "En faire un projet"}));
  QTest::mouseClick(feuille->lignes().last(), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return projets == 1; }, 1000));
}

// The questionnaire tab's check mark follows the versions: published and
// unchanged, gone after a saved change, back at the next publication.
TEST_F(Simple, MarqueFaiteSuitLesVersions) {
  publier();
  auto page = ouvrir();
  ASSERT_TRUE(ongletFait(*page, 1));
  for (int i : {2, 3, 4, 5}) EXPECT_FALSE(ongletFait(*page, i));
  choisirOnglet(*page, 1);
  page->editeur()->ajouterQuestion();
  ASSERT_TRUE(page->editeur()->enregistrerMaintenant());
  attendre();
  EXPECT_GT(page->editeur()->version, page->versionPubliee());
  EXPECT_FALSE(ongletFait(*page, 1));
  // The top bar now offers publishing first, then the preview.
  EXPECT_EQ(trouver<TmBouton>(*page, "action-principale")->text(), "Publier le questionnaire");
  EXPECT_EQ(trouver<TmBouton>(*page, "action-secondaire")->text(), "Aperçu");
  QTest::mouseClick(trouver<TmBouton>(*page, "action-principale"), Qt::LeftButton);
  attendre();
  attendre();
  EXPECT_EQ(page->etape(), 1);
  EXPECT_TRUE(ongletFait(*page, 1));
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "La version 2 est publiée. La collecte peut commencer.");
}

// "1 point à revoir" on the questionnaire tab only; it opens the points
// page, and a question picked there is selected in the wide editor.
TEST_F(Simple, BoutonDesPoints) {
  auto page = ouvrir();
  choisirOnglet(*page, 1);
  EXPECT_EQ(trouver<TmBouton>(*page, "points-a-revoir"), nullptr);
  page->editeur()->ajouterQuestion(nullptr, QStringLiteral("date"));
  attendre();
  ASSERT_EQ(page->editeur()->points.size(), 1u);
  auto* points = trouver<TmBouton>(*page, "points-a-revoir");
  ASSERT_NE(points, nullptr);
  EXPECT_EQ(points->text(), "1 point à revoir");
  QTest::mouseClick(points, Qt::LeftButton);
  attendre();
  auto* points2 = qobject_cast<PointsPage*>(page->pageOuverte());
  ASSERT_NE(points2, nullptr);
  const QString id = page->editeur()->points.front().question->id;
  page->editeur()->questionOuverte.reset();
  auto* voir = trouver<TmBouton>(*points2, QStringLiteral("voir-") + id);
  ASSERT_NE(voir, nullptr);
  voir->click();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  EXPECT_EQ(page->editeur()->questionOuverte, id);
  for (int i : {2, 3}) {
    choisirOnglet(*page, i);
    EXPECT_EQ(trouver<TmBouton>(*page, "points-a-revoir"), nullptr);
  }
  choisirOnglet(*page, 1);
  page->editeur()->supprimer(page->editeur()->points.front().question);
  attendre();
  EXPECT_EQ(trouver<TmBouton>(*page, "points-a-revoir"), nullptr);
}

// On the analysis tab with a chart open: "Graphique" with the back button,
// Tools holding only Export, "Ajouter au rapport" as the primary action;
// choosing the analysis tab again closes the chart.
TEST_F(Simple, GraphiqueOuvertSurLOngletAnalyse) {
  auto page = ouvrir();
  choisirOnglet(*page, 4);
  ASSERT_EQ(page->etape(), 3);
  AnalyseEtat* analyse = page->analyse();
  ASSERT_NE(analyse, nullptr);
  ASSERT_NE(page->findChild<AnalyseVue*>(), nullptr);
  EXPECT_TRUE(page->findChild<AnalyseVue*>()->simple());
  analyse->choisir(QStringLiteral("variable"), variable(*page, "ville"));
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  attendre();
  ASSERT_TRUE(page->analysePossible());
  EXPECT_EQ(trouver<TmBouton>(*page, "action-secondaire")->text(), "Graphique");
  EXPECT_TRUE(page->peutDessiner());
  EXPECT_TRUE(trouver<TmBouton>(*page, "action-secondaire")->isEnabled());
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "onglet-outils")), (QStringList{"Indicateurs", "Codage qualitatif"}));
  QTest::mouseClick(trouver<TmBouton>(*page, "action-secondaire"), Qt::LeftButton);
  attendre();
  attendre();
  ASSERT_NE(page->graphique(), nullptr);
  auto* barre = trouver<TmBarreHaute>(*page, "barre-onglet");
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(barre->titre()->texte(), "Graphique");
  EXPECT_NE(trouver<TmBoutonIcone>(*page, "retour-analyse"), nullptr);
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "onglet-outils")), QStringList{"Exporter"});
  auto* principale = trouver<TmBouton>(*page, "action-principale");
  ASSERT_NE(principale, nullptr);
  EXPECT_EQ(principale->text(), "Ajouter au rapport");
  EXPECT_EQ(trouver<TmBouton>(*page, "action-secondaire"), nullptr);
  choisirOnglet(*page, 4);
  EXPECT_EQ(page->graphique(), nullptr);
  EXPECT_EQ(page->analyse(), analyse);
  EXPECT_EQ(trouver<TmBarreHaute>(*page, "barre-onglet")->titre()->texte(), "Analyse");
}

// Nothing to draw (a text question without answers): "Graphique" shows
// disabled on the desktop, and the mobile "Graphique" entry opens nothing.
TEST_F(Simple, RienADessiner) {
  auto page = ouvrir();
  choisirOnglet(*page, 4);
  AnalyseEtat* analyse = page->analyse();
  ASSERT_NE(analyse, nullptr);
  analyse->choisir(QStringLiteral("variable"), variable(*page, "q2"));
  attendreQue([&] { return !analyse->occupe(); });
  attendre();
  ASSERT_TRUE(page->analysePossible());
  ASSERT_FALSE(page->peutDessiner());
  auto* graphique = trouver<TmBouton>(*page, "action-secondaire");
  ASSERT_NE(graphique, nullptr);
  EXPECT_EQ(graphique->text(), "Graphique");
  EXPECT_FALSE(graphique->isEnabled());
  appliquer(*page, 600);
  attendre();
  QStringList etape;
  for (const auto& x : page->simple()->groupesOptions().value(0).second) etape << x.libelle;
  EXPECT_EQ(etape, (QStringList{"Graphique", "Indicateurs", "Codage qualitatif"}));
  page->simple()->executer(Commande::graphique);
  attendre();
  EXPECT_EQ(page->graphique(), nullptr);
  EXPECT_EQ(page->etape(), 3);
}

// The overview tab writes the questionnaire's pending changes and reads the
// collection again; choosing "Résumé" while the summary shows does nothing.
TEST_F(Simple, VueDEnsembleRelitLaCollecte) {
  auto page = ouvrir(1280);
  choisirOnglet(*page, 1);
  page->editeur()->questionnaire.titre.definir("fr", "Marchés 2026");
  page->editeur()->modifie();
  EXPECT_TRUE(page->editeur()->aEnregistrer);
  avecFichier([](FichierProjet& f) { f.terminerEntretien(f.ajouterRepondant("tablette", "saisie").id); });
  choisirOnglet(*page, 0);
  EXPECT_TRUE(page->vueEnsemble());
  EXPECT_FALSE(page->editeur()->aEnregistrer);
  EXPECT_EQ(page->collecte()->suivi.recues, 7);

  appliquer(*page, 700);
  attendre();
  QWidget* resume = trouver<QWidget>(*page, "resume-mobile");
  ASSERT_NE(resume, nullptr);
  avecFichier([](FichierProjet& f) { f.terminerEntretien(f.ajouterRepondant("tablette", "saisie").id); });
  allerA(*page, 0);
  // Nothing was read nor drawn again.
  EXPECT_EQ(trouver<QWidget>(*page, "resume-mobile"), resume);
  EXPECT_EQ(page->collecte()->suivi.recues, 7);
  allerA(*page, 1);
  EXPECT_EQ(page->etape(), 0);
  allerA(*page, 0);
  EXPECT_TRUE(page->vueEnsemble());
  EXPECT_EQ(page->collecte()->suivi.recues, 8);
}

// The overview is drawn again whole when a step's state changes (here the
// questionnaire's, as a save does): the row reached with the keyboard keeps
// the focus and the overview stays scrolled where it was.
TEST_F(Simple, LaVueDEnsembleGardeLaPlaceDeLUtilisateur) {
  auto page = ouvrir(1280);
  ASSERT_TRUE(page->vueEnsemble());
  page->resize(1280, 380);
  essais::montrerActive(*page);
  attendre();
  auto* groupe = trouver<QWidget>(*page, "acces-rapides");
  ASSERT_NE(groupe, nullptr);
  // Tab by Tab, as the keyboard does, to the last quick access.
  QWidget* derniere = nullptr;
  for (int i = 0; i < 60 && !derniere; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page.get(), Qt::Key_Tab);
    attendre();
    QWidget* f = QApplication::focusWidget();
    const auto lignes = groupe->findChildren<TmLigneReglage*>();
    if (f && !lignes.isEmpty() && (f == lignes.last() || lignes.last()->isAncestorOf(f))) derniere = f;
  }
  ASSERT_NE(derniere, nullptr);
  auto* defilement = trouver<QScrollArea>(*page, "vue-ensemble-defilement");
  ASSERT_NE(defilement, nullptr);
  const int haut = essais::decalage(defilement);
  ASSERT_GT(haut, 0);
  const qsizetype rang = groupe->findChildren<TmLigneReglage*>().size() - 1;

  page->editeur()->questionnaire.titre.definir("fr", "Marchés 2026");
  page->editeur()->modifie();
  attendre();
  attendre();
  ASSERT_NE(trouver<QWidget>(*page, "acces-rapides"), groupe);
  groupe = trouver<QWidget>(*page, "acces-rapides");
  ASSERT_NE(groupe, nullptr);
  const auto lignes = groupe->findChildren<TmLigneReglage*>();
  ASSERT_EQ(lignes.size(), rang + 1);
  QWidget* f = QApplication::focusWidget();
  EXPECT_TRUE(f && (f == lignes.last() || lignes.last()->isAncestorOf(f)));
  EXPECT_EQ(essais::decalage(trouver<QScrollArea>(*page, "vue-ensemble-defilement")), haut);
}

// The bars around a step are drawn again when its state changes, the step
// itself not: the menu reached with the keyboard in the tab's bar keeps the
// focus as a result arrives.
TEST_F(Simple, LaBarreRedessineeGardeLeFocus) {
  auto page = ouvrir();
  essais::montrerActive(*page);
  choisirOnglet(*page, 4);
  ASSERT_EQ(page->etape(), 3);
  // The focus on the menu of the tab's tools, or on a control inside it.
  const auto dansLeMenu = [&] {
    QWidget* menu = trouver<QWidget>(*page, "onglet-outils");
    QWidget* f = QApplication::focusWidget();
    return menu && f && (f == menu || menu->isAncestorOf(f));
  };
  for (int i = 0; i < 80 && !dansLeMenu(); ++i) {
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f ? f : page.get(), Qt::Key_Tab);
    attendre();
  }
  ASSERT_TRUE(dansLeMenu());
  QPointer<QWidget> avant = QApplication::focusWidget();
  AnalyseVue* vue = page->findChild<AnalyseVue*>();
  AnalyseEtat* analyse = page->analyse();
  analyse->choisir(QStringLiteral("variable"), variable(*page, "ville"));
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  attendre();
  attendre();
  EXPECT_EQ(page->findChild<AnalyseVue*>(), vue);
  EXPECT_FALSE(avant);
  EXPECT_TRUE(dansLeMenu());
}

// The mobile destinations by role; a reader's "Résultats" opens the
// analysis with the switch between "Analyses" and "Tableau".
TEST_F(Simple, DestinationsMobilesEtBascule) {
  const struct {
    const char* role;
    QStringList destinations;
  } cas[] = {{"", {"Résumé", "Questions", "Collecte", "Résultats", "Rapport"}},
             {"enqueteur", {"Résumé", "Collecte"}},
             {"lecteur", {"Résumé", "Résultats", "Rapport"}}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    role(QString::fromUtf8(c.role));
    auto page = ouvrir(600);
    attendre();
    EXPECT_TRUE(page->vueEnsemble());
    EXPECT_EQ(navigation(*page), c.destinations);
  }
  // The reader's "Résultats".
  auto page = ouvrir(600);
  allerA(*page, 1);
  EXPECT_EQ(page->etape(), 3);
  auto* bascule = trouver<TmBascule>(*page, "bascule-resultats");
  ASSERT_NE(bascule, nullptr);
  QStringList options;
  for (TmZoneTactile* o : bascule->options()) options << o->nomSemantique();
  EXPECT_EQ(options, (QStringList{"Analyses", "Tableau"}));
  EXPECT_TRUE(bascule->options().at(0)->selectionne().value_or(false));
  auto* entete = trouver<TmEnteteMobile>(*page, "entete-mobile");
  EXPECT_EQ(entete->titre()->texte(), "Résultats");
  QTest::mouseClick(bascule->options().at(1), Qt::LeftButton);
  attendre();
  attendre();
  EXPECT_EQ(page->etape(), 2);
  EXPECT_TRUE(trouver<TmBascule>(*page, "bascule-resultats")->options().at(1)->selectionne().value_or(false));
  // No floating button on the data table.
  EXPECT_EQ(trouver<TmBoutonFlottant>(*page, "action-principale"), nullptr);
  // "Nouvelle variable" comes first in the sheet for a role that changes the data.
  const auto libellesEtape = [](ProjetPage& p) {
    const auto groupes = p.simple()->groupesOptions();
    QStringList r{groupes.value(0).first};
    for (const auto& x : groupes.value(0).second) r << x.libelle;
    return r;
  };
  EXPECT_EQ(libellesEtape(*page), (QStringList{"Données", "Historique"}));
  role({});
  auto proprietaire = ouvrir(600);
  allerA(*proprietaire, 3);
  QTest::mouseClick(trouver<TmBascule>(*proprietaire, "bascule-resultats")->options().at(1), Qt::LeftButton);
  attendre();
  attendre();
  ASSERT_EQ(proprietaire->etape(), 2);
  EXPECT_EQ(libellesEtape(*proprietaire),
            (QStringList{"Données", "Nouvelle variable", "Importer un fichier", "Exporter (Excel, CSV, SPSS)",
                         "Historique"}));
}

// A chart open on the results destination: the header reads "Graphique"
// with the back button, the switch is hidden, and choosing "Résultats"
// again closes the chart.
TEST_F(Simple, ResultatsAvecGraphiqueOuvert) {
  role(QStringLiteral("lecteur"));
  auto page = ouvrir(600);
  allerA(*page, 1);
  AnalyseEtat* analyse = page->analyse();
  ASSERT_NE(analyse, nullptr);
  analyse->choisir(QStringLiteral("variable"), variable(*page, "ville"));
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  page->ouvrirGraphique();
  attendre();
  attendre();
  ASSERT_NE(page->graphique(), nullptr);
  EXPECT_EQ(trouver<TmEnteteMobile>(*page, "entete-mobile")->titre()->texte(), "Graphique");
  EXPECT_NE(trouver<TmBoutonIcone>(*page, "retour-analyse"), nullptr);
  EXPECT_EQ(trouver<TmBascule>(*page, "bascule-resultats"), nullptr);
  allerA(*page, 1);
  EXPECT_EQ(page->graphique(), nullptr);
  EXPECT_EQ(page->etape(), 3);
  EXPECT_NE(trouver<TmBascule>(*page, "bascule-resultats"), nullptr);
}

// A questionnaire never published: the publish alert above the compact
// editor, its button publishing; the floating "Ajouter une question" hides
// while the editor shows the introduction.
TEST_F(Simple, AlertePublierEtBoutonFlottant) {
  auto page = ouvrir(600);
  allerA(*page, 1);
  ASSERT_EQ(page->etape(), 0);
  auto* alerte = trouver<TmAlerte>(*page, "a-publier");
  ASSERT_NE(alerte, nullptr);
  EXPECT_TRUE(essais::textesVisibles(*alerte).contains("Questionnaire modifié"));
  auto* flottant = trouver<TmBoutonFlottant>(*page, "action-principale");
  ASSERT_NE(flottant, nullptr);
  EXPECT_EQ(flottant->nomSemantique(), "Ajouter une question");
  page->editeur()->montrerSection(EditeurEtat::presentation);
  attendre();
  EXPECT_EQ(trouver<TmBoutonFlottant>(*page, "action-principale"), nullptr);
  page->editeur()->montrerSection(0);
  attendre();
  ASSERT_NE(trouver<TmBoutonFlottant>(*page, "action-principale"), nullptr);
  QTest::mouseClick(trouver<TmBouton>(*page, "publier"), Qt::LeftButton);
  attendre();
  attendre();
  EXPECT_EQ(page->versionPubliee(), 1);
  EXPECT_EQ(page->etape(), 1);
  allerA(*page, 1);
  EXPECT_EQ(trouver<TmAlerte>(*page, "a-publier"), nullptr);
}

// Without backend the shortcuts are the sample, interviews, map and share.
TEST_F(Simple, RaccourcisEtOptionsDuResume) {
  auto page = ouvrir(600);
  QStringList tuiles;
  for (TmRaccourci* r : trouver<QWidget>(*page, "raccourcis")->findChildren<TmRaccourci*>())
    tuiles << r->zone()->nomSemantique();
  EXPECT_EQ(tuiles, (QStringList{"Échantillon", "Entretiens", "Carte", "Partager"}));
  EXPECT_EQ(trouver<QWidget>(*page, "raccourci-en-ligne"), nullptr);
  EXPECT_NE(trouver<TmParcours>(*page, "parcours"), nullptr);
  // On the summary the sheet has only the whole-survey group.
  const auto groupes = page->simple()->groupesOptions();
  ASSERT_EQ(groupes.size(), 1);
  EXPECT_EQ(groupes[0].first, "Toute l'enquête");
  // A tap on "Entretiens" opens the filled questionnaires over the page.
  auto* entretiens = trouver<QWidget>(*page, "raccourcis")->findChildren<TmRaccourci*>().at(1);
  QTest::mouseClick(entretiens->zone(), Qt::LeftButton);
  attendre();
  EXPECT_NE(qobject_cast<FichesPage*>(page->pageOuverte()), nullptr);
}

// On the collection step the sheet's two groups share no label.
TEST_F(Simple, FeuilleDOptionsSansRepetition) {
  publier();
  auto page = ouvrir(600);
  allerA(*page, 2);
  ASSERT_EQ(page->etape(), 1);
  auto* options = trouver<TmBoutonOptions>(*page, "enquete-options");
  QTest::mouseClick(options->bouton(), Qt::LeftButton);
  auto* feuille = page->findChild<TmFeuilleOptions*>();
  ASSERT_NE(feuille, nullptr);
  QStringList lignes;
  for (TmLigneOption* l : feuille->lignes()) lignes << l->entree().libelle;
  EXPECT_EQ(lignes.count("Plan d'échantillonnage et quotas"), 1);
  EXPECT_EQ(lignes.count("Envoyer le fichier projet"), 1);
  EXPECT_TRUE(lignes.contains("Mot de passe du fichier"));
  EXPECT_TRUE(essais::textesVisibles(*feuille).contains("Collecte"));
  EXPECT_TRUE(essais::textesVisibles(*feuille).contains("Toute l'enquête"));
  feuille->fermer();
  attendre();
}

// The controls named for tests and tools, in both layouts.
TEST_F(Simple, IdentifiantsStables) {
  int assistants = 0;
  auto page = ouvrir(1280, [&](EntreesProjetPage& e) {
    e.assistantIa = [&](const QString&, std::optional<QString>, std::optional<QString>) -> QCoro::Task<> {
      ++assistants;
      co_return;
    };
  });
  for (const char* nom : {"enquete-plus", "ensemble-ia", "prochaine-etape", "a-faire"})
    EXPECT_NE(trouver<QWidget>(*page, nom), nullptr) << nom;
  QTest::mouseClick(trouver<TmBouton>(*page, "ensemble-ia"), Qt::LeftButton);
  EXPECT_EQ(assistants, 1);
  choisirOnglet(*page, 1);
  page->editeur()->ajouterQuestion(nullptr, QStringLiteral("date"));
  attendre();
  for (const char* nom : {"points-a-revoir", "onglet-outils", "action-principale"})
    EXPECT_NE(trouver<QWidget>(*page, nom), nullptr) << nom;

  appliquer(*page, 600);
  attendre();
  for (const char* nom : {"enquete-options", "action-principale", "navigation-enquete", "a-publier", "publier"})
    EXPECT_NE(trouver<QWidget>(*page, nom), nullptr) << nom;
  allerA(*page, 0);
  EXPECT_NE(trouver<QWidget>(*page, "ensemble-ia"), nullptr);
  allerA(*page, 3);
  EXPECT_NE(trouver<QWidget>(*page, "bascule-resultats"), nullptr);
}

// Role "enqueteur": tabs "Vue d'ensemble" and "Collecte"; the collection tab
// starts an interview once the questionnaire is published; no quick access
// without backend.
TEST_F(Simple, EnqueteurSurLaCollecte) {
  publier();
  role(QStringLiteral("enqueteur"));
  auto page = ouvrir();
  QStringList noms;
  for (TmZoneTactile* o : onglets(*page)->onglets()) noms << o->nomSemantique();
  EXPECT_EQ(noms, (QStringList{"Vue d'ensemble", "Collecte"}));
  EXPECT_EQ(trouver<QWidget>(*page, "acces-rapides"), nullptr);
  choisirOnglet(*page, 1);
  EXPECT_EQ(page->etape(), 1);
  EXPECT_EQ(trouver<TmBouton>(*page, "action-principale")->text(), "Commencer un entretien");
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "onglet-outils")),
            (QStringList{"Carte des entretiens", "Questionnaires remplis", "Traduire et transcrire les audios",
                         "Pièces jointes : audios, photos, vidéos", "Envoyer le fichier projet"}));
  EXPECT_EQ(entreesMenu(trouver<TmMenuTexte>(*page, "enquete-plus")), QStringList{"Envoyer le fichier projet"});
}

// An overview with nothing to do says so.
TEST_F(Simple, RienDUrgent) {
  role(QStringLiteral("lecteur"));
  auto page = ouvrir();
  auto* aFaire = trouver<TmListeAFaire>(*page, "a-faire");
  ASSERT_NE(aFaire, nullptr);
  ASSERT_NE(aFaire->texteVide(), nullptr);
  EXPECT_EQ(aFaire->texteVide()->texte(), "Rien d'urgent : tout est en ordre.");
  EXPECT_EQ(trouver<QWidget>(*page, "acces-rapides"), nullptr);
}

}  // namespace
}  // namespace tessamuro

// The project page of a standalone questionnaire: opened from the home
// screen in its desktop or compact layout, the status line and the header's
// actions following the editor, preview after saving, printing, renaming,
// turning it into a project, going back, the start view of a blank one, the
// error view of a damaged file, and PNG renderings light, dark and compact.
#include "features/projet/projet_page.h"

#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/menus.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "features/questionnaire/apercu_impression_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_page.h"
#include "l10n/app_localizations.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/verrou_externe.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;
using essais::trouver;

using essais::Imprimante;

// Builds the questionnaire most tests start from: one section holding the text question "a" and
// the number question "b". Tests reach these by position (sections[0].questions[0] and [1]) and
// expect "2 questions" in the status line, so adding or reordering questions here breaks them.
Questionnaire deuxQuestions() {
  Questionnaire r = Questionnaire::vide("Guide vendeuses");
  Question a{.id = "a", .type = "texte_court"};
  a.texte.definir("fr", "Quel est votre nom ?");
  Question b{.id = "b", .type = "nombre"};
  b.texte.definir("fr", "Depuis combien d'années vendez-vous ?");
  r.sections = {Section{.id = "s1", .questions = {a, b}}};
  r.sections[0].titre.definir("fr", "Activité");
  return r;
}


// The texts shown inside a widget, in order.
QStringList textes(const QWidget& w) {
  // isVisibleTo asks whether a text would show if w itself were shown, so texts hidden inside w
  // are left out even when w is not on screen.
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

// Gives each test a fresh temporary folder with a project store in "projets" and a questionnaire
// store in its "Questionnaires" subfolder. chemin_ names the file under test: ouvrir(),
// ecrireQuestionnaire() and lireNom() all read it when called, so a test switches files by
// assigning chemin_ first. After SetUp the file exists but holds no questionnaire yet.
class Seul : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = racine_.filePath("projets");
    depot_ = std::make_unique<DepotProjets>(dossier_);
    questionnaires_ = std::make_unique<DepotProjets>(QDir(dossier_).filePath("Questionnaires"));
    chemin_ = questionnaires_->creer("Guide vendeuses").chemin;
  }

  // Fills the file at chemin_, which must already exist. Publishing comes after saving, so with
  // publie set the saved questionnaire becomes published version 1. The file is closed before
  // returning, so the page opened next does not share it with this handle.
  void ecrireQuestionnaire(bool publie = false) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.enregistrerQuestionnaire(deuxQuestions());
    if (publie) f.publierQuestionnaire();
    f.fermer();
  }

  // The page alone, as the home screen makes it.
  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280, bool projetPossible = true,
                                     const TmTheme& theme = TmTheme::clair()) {
    // The page keeps a pointer to appareil_ and callbacks that capture the fixture, so it must not
    // outlive the test. Tests hold it in a local variable, which is destroyed before the fixture.
    EntreesProjetPage e{chemin_, true, false, {}};
    e.appareil = &appareil_;
    // When projetPossible is false the callback stays empty, and that is how the page learns that
    // no project can be made; DialogueDePublication relies on it.
    if (projetPossible) e.enFaireUnProjet = [this] { ++versProjet_; };
    auto page = std::make_unique<ProjetPage>(std::move(e), [this] { ++fermetures_; });
    // The theme is set before the first show, so the page is never displayed with another one.
    TmTheme::appliquer(page.get(), theme);
    page->resize(largeur, 820);
    page->show();
    attendre();
    return page;
  }

  // Shows the home screen, then opens the questionnaire from it.
  ProjetPage* depuisLAccueil(AccueilPage& accueil, int largeur) {
    // The width is set before the questionnaire is opened, because the page opened inside the home
    // screen picks desktop or compact from it.
    accueil.resize(largeur, 820);
    accueil.show();
    attendre();
    accueil.ouvrirQuestionnaireSeul(chemin_);
    attendre();
    // Gives null when no page is open or when it is of another type, so callers assert the result
    // before using it. The page is reached through the home screen and goes away with it.
    return qobject_cast<ProjetPage*>(accueil.pageOuverte());
  }

  // Opens the file again for each call, so the name comes from the disk and not from what the page
  // holds in memory.
  QString lireNom() {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    const QString nom = f.nom();
    f.fermer();
    return nom;
  }

  // Declared first so that French is set before the other members are built and stays until they
  // are gone.
  Langue francais_{QLocale::French};
  // Members are destroyed in reverse order, so both stores go before this object deletes the
  // folder they work in.
  QTemporaryDir racine_;
  QString dossier_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<DepotProjets> questionnaires_;
  QString chemin_;
  Imprimante appareil_;
  // Both counters are raised only by pages made with ouvrir(); a page opened through the home
  // screen leaves them alone. They add up over all the pages of one test, so loops must compare
  // with an earlier value or count on the order of their cases.
  int fermetures_ = 0;
  int versProjet_ = 0;
};

// The home screen opens the standalone questionnaire on the project page,
// desktop from 1024 and compact below; leaving it reloads the home's lists.
TEST_F(Seul, OuvertDepuisLAccueil) {
  ecrireQuestionnaire();
  struct Cas {
    int largeur;
    bool compact;
    const char* retour;
  } cas[] = {{1280, false, "carte-projet-actif"}, {1024, false, "carte-projet-actif"}, {1023, true, "retour"}};
  // 1024 and 1023 sit on either side of the layout limit: the first must still give the desktop
  // editor, the second the compact one. The way back differs too, the active project card on
  // desktop and "retour" on compact.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    AccueilPage accueil(AccueilPage::Entrees{depot_.get(), &appareil_});
    int lectures = 0;
    // Wraps the home screen's listing to count how often it runs while still returning the real
    // list.
    accueil.etat().lister = [&lectures](DepotProjets& d) {
      ++lectures;
      return d.lister();
    };
    auto* page = depuisLAccueil(accueil, c.largeur);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->compact(), c.compact);
    ASSERT_NE(page->editeur(), nullptr);
    EXPECT_EQ(trouver<EditeurBureau>(*page, QString()) != nullptr, !c.compact);
    EXPECT_EQ(trouver<EditeurCompact>(*page, QString()) != nullptr, c.compact);
    // Only the questionnaire step: no bottom bar, one destination at most.
    EXPECT_EQ(trouver<TmBarreBasse>(*page, QString()), nullptr);
    // The side bar is looked up and used in one go, so it is asked for only in the desktop cases.
    if (!c.compact) {
      EXPECT_EQ(trouver<TmBarreLaterale>(*page, QString())->elements().size(), 1);
    }

    // The home screen may list its files before this point, so the reload is proved by a rise from
    // this value and not by a fixed number.
    const int avant = lectures;
    auto* retour = trouver<QAbstractButton>(*page, c.retour);
    ASSERT_NE(retour, nullptr);
    retour->click();
    attendre();
    // The reload may come some time after the click, so the test waits for the count to move
    // before checking it.
    attendreQue([&] { return lectures > avant; });
    EXPECT_EQ(accueil.pageOuverte(), nullptr);
    EXPECT_GT(lectures, avant);
  }
}

// After "Add an answer" the new answer's field has the keyboard: a Space and
// a word typed at once go into it, never to the side bar's project card
// (which would leave the page); on the compact question page the text typed
// stays while the page rebuilds.
TEST_F(Seul, LaNouvelleReponsePrendLeClavier) {
  // Writes the question "c" with its two answers, "1" and "2". It runs again for each width,
  // because the previous pass saved a third answer; without the reset the added answer would no
  // longer be the third and the field name looked up below would not match.
  const auto ecrire = [this] {
    Questionnaire questionnaire = Questionnaire::vide("Guide vendeuses");
    Question sexe{.id = "c", .type = "choix_unique"};
    sexe.texte.definir("fr", "Sexe");
    for (const auto& [code, texte] : {std::pair{"1", "Homme"}, std::pair{"2", "Femme"}}) {
      ReponseProposee r{.code = code};
      r.libelle.definir("fr", texte);
      sexe.reponses.push_back(r);
    }
    questionnaire.sections = {Section{.id = "s1", .questions = {sexe}}};
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.enregistrerQuestionnaire(questionnaire);
    f.fermer();
  };
  for (int largeur : {1280, 1024, 420}) {
    SCOPED_TRACE(largeur);
    ecrire();
    auto page = ouvrir(largeur);
    // Qt reports a focus widget only for the active window, so without this call focusWidget()
    // would be null and there would be nothing to type into.
    QApplication::setActiveWindow(page.get());
    EditeurEtat& e = *page->editeur();
    // The compact layout opens the question as a page stacked over the list, while on desktop the
    // editor state selects it in place.
    if (page->compact()) page->ouvrirQuestion("c");
    else e.ouvrir(e.questionnaire.sections[0].questions[0]);
    attendre();
    // Lookups start from the stacked page on compact and from the whole page on desktop, so they
    // search the screen the user is really typing in.
    QWidget* ecran = page->compact() ? page->pageOuverte() : page.get();
    ASSERT_NE(ecran, nullptr);
    auto* ajouter = trouver<TmBouton>(*ecran, "ajouter-reponse");
    ASSERT_NE(ajouter, nullptr);
    QTest::mouseClick(ajouter, Qt::LeftButton);
    attendre();
    auto* champ = trouver<TmChamp>(*ecran, QStringLiteral("c-%1-3.2-fr").arg("Réponses proposées"));
    ASSERT_NE(champ, nullptr);
    // An assertion and not an expectation: the next lines send keys to the focus widget, whatever
    // it is.
    ASSERT_EQ(QApplication::focusWidget(), champ->editeur());
    // Space is the risky key, since it presses a focused button. Had the focus stayed on the side
    // bar's card, this would close the page and fermetures_ would become 1. In the field it is
    // simply the first character.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClicks(QApplication::focusWidget(), "Autre");
    attendre();
    // Typed in a second burst, after events have run, to show that the rebuild keeps both text and
    // focus: " Autre" followed by " genre" must give " Autre genre", with nothing lost or doubled.
    QTest::keyClicks(QApplication::focusWidget(), " genre");
    attendre();
    EXPECT_EQ(fermetures_, 0);
    // On compact the question page must still be open; on desktop there must be no stacked page at
    // all.
    EXPECT_EQ(page->pageOuverte() != nullptr, page->compact());
    ASSERT_EQ(e.questionnaire.sections[0].questions[0].reponses.size(), 3u);
    EXPECT_EQ(e.questionnaire.sections[0].questions[0].reponses[2].libelle.texte("fr"), " Autre genre");
    // Looked up again because the rebuild may have replaced the field, which would leave the
    // earlier pointer dangling.
    champ = trouver<TmChamp>(*ecran, QStringLiteral("c-%1-3.2-fr").arg("Réponses proposées"));
    ASSERT_NE(champ, nullptr);
    EXPECT_EQ(essais::texteDe(champ), " Autre genre");
    EXPECT_EQ(QApplication::focusWidget(), champ->editeur());
  }
}

// The status line, Preview's kind and Publish follow the editor's version
// against the published one.
TEST_F(Seul, LigneDEtatEtActions) {
  // Saved and then published, so the editor starts on a version equal to the published one.
  ecrireQuestionnaire(true);
  auto page = ouvrir();
  auto* barre = trouver<TmBarreHaute>(*page, "barre-projet");
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(barre->titre()->texte(), "Questionnaire");
  EXPECT_TRUE(textes(*barre).contains("Version 1, publiée · 2 questions"));
  auto* apercu = trouver<TmBouton>(*page, "editeur-apercu");
  ASSERT_NE(apercu, nullptr);
  // With nothing to publish, Preview is the main button and Publish is absent. After an edit the
  // two swap: Preview becomes secondary and Publish appears.
  EXPECT_EQ(apercu->genre(), TmGenreBouton::principal);
  EXPECT_EQ(trouver<TmBouton>(*page, "editeur-publier"), nullptr);
  ASSERT_NE(trouver<TmBouton>(*page, "editeur-pdf"), nullptr);

  EditeurEtat& e = *page->editeur();
  // The test changes the questionnaire directly, so modifie() has to tell the editor about it.
  // Saving is then forced, so that the version and time can be checked at once.
  e.questionnaire.sections[0].questions[0].texte.definir("fr", "Votre nom ?");
  e.modifie();
  ASSERT_TRUE(e.enregistrerMaintenant());
  attendre();
  // Version 1 is already published, so the edit goes into a new version 2 and leaves the published
  // one as it was.
  EXPECT_EQ(e.version, 2);
  // Read from the editor's own save time, not the clock, so the check still holds if the minute
  // changes in between.
  const QString heure = e.enregistreLe->toString("HH:mm");
  EXPECT_TRUE(textes(*barre).contains("Version 2, à publier · enregistré à " + heure + " · 2 questions"))
      << textes(*barre).join("|").toStdString();
  EXPECT_EQ(apercu->genre(), TmGenreBouton::secondaire);
  EXPECT_NE(trouver<TmBouton>(*page, "editeur-publier"), nullptr);

  // Applies to the page opened next. That page reads version 2 from the file but has saved nothing
  // itself, so its status line has no "saved at" part.
  Langue anglais(QLocale::English);
  auto autre = ouvrir();
  EXPECT_TRUE(textes(*trouver<TmBarreHaute>(*autre, "barre-projet")).contains("Version 2, not published · 2 questions"));
  EXPECT_EQ(trouver<TmBouton>(*autre, "editeur-pdf")->libelle(), "PDF to print");
}

// Preview saves pending changes first, then stacks the preview page, whose
// back button closes it.
TEST_F(Seul, ApercuApresEnregistrement) {
  ecrireQuestionnaire();
  // Both widths work on the same file. Putting the width into the text, such as "Votre nom (600)
  // ?", stops the second pass from succeeding on what the first one saved.
  for (int largeur : {1280, 600}) {
    SCOPED_TRACE(largeur);
    auto page = ouvrir(largeur);
    EditeurEtat& e = *page->editeur();
    const QString texte = QStringLiteral("Votre nom (%1) ?").arg(largeur);
    e.questionnaire.sections[0].questions[0].texte.definir("fr", texte);
    e.modifie();
    // Nothing is saved between modifie() and this click, so finding the new text in the file
    // proves that Preview wrote it.
    trouver<QAbstractButton>(*page, "editeur-apercu")->click();
    attendre();
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    EXPECT_EQ(f.questionnaire()->sections[0].questions[0].texte.texte("fr"), texte);
    f.fermer();
    auto* apercu = qobject_cast<ApercuPage*>(page->pageOuverte());
    ASSERT_NE(apercu, nullptr);
    EXPECT_TRUE(apercu->isVisible());
    // Checked first because calling an empty function would throw instead of failing the test
    // cleanly.
    ASSERT_TRUE(apercu->retour);
    apercu->retour();
    attendre();
    EXPECT_EQ(page->pageOuverte(), nullptr);
    EXPECT_TRUE(trouver<QWidget>(*page, largeur >= 1024 ? "projet-bureau" : "projet-compact")->isVisible());
  }
}

// Printing hands the questionnaire's PDF to the device under its title.
TEST_F(Seul, ImprimerDonneLePdfALAppareil) {
  ecrireQuestionnaire();
  for (int largeur : {1280, 600}) {
    auto page = ouvrir(largeur);
    trouver<QAbstractButton>(*page, "editeur-pdf")->click();
    attendreQue([&] { return !appareil_.imprimes.isEmpty(); });
  }
  // The device keeps what it receives across both pages, one print for each width.
  ASSERT_EQ(appareil_.imprimes.size(), 2);
  for (const auto& envoi : appareil_.imprimes) {
    // Every PDF file begins with these characters, so this tells a real document from empty or
    // wrong data without comparing its contents.
    EXPECT_TRUE(envoi.octets.startsWith("%PDF"));
    EXPECT_EQ(envoi.nom, "Guide vendeuses");
  }
}

// Renaming writes the new name and shows it; cancelling writes nothing.
TEST_F(Seul, Renommer) {
  ecrireQuestionnaire();
  auto page = ouvrir();
  // Takes the place of the name dialog; an empty optional means the user cancelled.
  page->demanderNouveauNom = [](const QString&) { return std::nullopt; };
  trouver<QAbstractButton>(*page, "seul-renommer")->click();
  attendre();
  EXPECT_EQ(lireNom(), "Guide vendeuses");
  // Keeps the name the page puts forward, to check that the dialog starts from the current one.
  QString propose;
  page->demanderNouveauNom = [&](const QString& nom) {
    propose = nom;
    return std::optional<QString>("Guide des vendeuses de Treichville");
  };
  trouver<QAbstractButton>(*page, "seul-renommer")->click();
  attendre();
  EXPECT_EQ(propose, "Guide vendeuses");
  EXPECT_EQ(lireNom(), "Guide des vendeuses de Treichville");
  EXPECT_EQ(page->resume()->nom, "Guide des vendeuses de Treichville");
  // The new name must reach the file, the page's summary and the side bar card, so each of them is
  // checked.
  EXPECT_EQ(trouver<QAbstractButton>(*page, "carte-projet-actif")->text(), "Guide des vendeuses de Treichville");
  // The compact layout offers it in its options menu, and Publish not at all.
  TmTheme::appliquer(page.get(), TmTheme::mobile(TmTheme::clair()));
  // The page already open is narrowed from 1280 to 600, so this also covers switching from desktop
  // to compact while it runs, with the new name carried over.
  page->resize(600, 820);
  attendre();
  EXPECT_EQ(trouver<QWidget>(*page, "editeur-publier"), nullptr);
  EXPECT_TRUE(textes(*page).contains("Guide des vendeuses de Treichville"));
  auto* menu = trouver<TmMenu>(*page, "menu-seul");
  ASSERT_NE(menu, nullptr);
  menu->bouton()->click();
  attendre();
  // Searched from the top-level window, so the sheet is found even if it is not a child of the
  // page.
  auto* feuille = page->window()->findChild<TmFeuilleOptions*>();
  ASSERT_NE(feuille, nullptr);
  QStringList titres;
  for (auto* l : feuille->lignes()) titres << l->entree().libelle;
  EXPECT_EQ(titres, (QStringList{"Renommer", "En faire un projet"}));
  // Must be set before the click below, because the page asks for the name when the entry is
  // chosen. Entry 0 is "Renommer", as the list just compared shows.
  page->demanderNouveauNom = [](const QString&) { return std::optional<QString>("Guide court"); };
  feuille->lignes()[0]->click();
  attendreQue([&] { return lireNom() == "Guide court"; });
  EXPECT_EQ(lireNom(), "Guide court");
  attendre();
  EXPECT_EQ(trouver<TmBarreHaute>(*page, "barre-projet")->titre()->texte(), "Guide court");
}

// From the side bar, or from Publish after its dialog, the questionnaire
// becomes a project of the folder and the page closes.
TEST_F(Seul, EnFaireUnProjet) {
  ecrireQuestionnaire();
  // Both routes share one project folder, so the first pass leaves one project there and the
  // second makes it two.
  for (bool parPublier : {false, true}) {
    SCOPED_TRACE(parPublier);
    // The first pass turned the file into a project and it left this path, so the second pass
    // needs a new questionnaire.
    if (!QFile::exists(chemin_)) {
      chemin_ = questionnaires_->creer("Guide vendeuses").chemin;
      ecrireQuestionnaire();
    }
    AccueilPage accueil(AccueilPage::Entrees{depot_.get(), &appareil_});
    auto* page = depuisLAccueil(accueil, 1280);
    ASSERT_NE(page, nullptr);
    // A pending change is not lost on the way.
    page->editeur()->questionnaire.sections[0].questions[1].texte.definir("fr", "Années de vente ?");
    // Left unsaved on purpose: the text must be found in the resulting project although only the
    // conversion could have written it.
    page->editeur()->modifie();
    if (parPublier) {
      int demandes = 0;
      // Answers the publishing dialog with yes and counts the questions, so that asking twice
      // would be noticed.
      page->demanderPublierSeul = [&] {
        ++demandes;
        return true;
      };
      trouver<QAbstractButton>(*page, "editeur-publier")->click();
      EXPECT_EQ(demandes, 1);
    } else {
      trouver<QAbstractButton>(*page, "seul-en-faire-un-projet")->click();
    }
    attendre();
    EXPECT_EQ(accueil.pageOuverte(), nullptr);
    // The questionnaire is moved, not copied: nothing may remain at the old path.
    EXPECT_FALSE(QFile::exists(chemin_));
    ASSERT_EQ(depot_->lister().size(), parPublier ? 2 : 1);
    const ResumeProjet projet = depot_->lister().front();
    FichierProjet f = FichierProjet::ouvrir(projet.chemin);
    EXPECT_EQ(f.questionnaire()->sections[0].questions[1].texte.texte("fr"), "Années de vente ?");
    f.fermer();
    EXPECT_EQ(accueil.etat().message().value_or(""), "« Guide vendeuses » est maintenant un projet.");
  }
}

// Publishing a standalone questionnaire only offers to make it a project;
// refused, nothing happens.
TEST_F(Seul, PublierRefuse) {
  ecrireQuestionnaire();
  auto page = ouvrir();
  // False stands for a refusal. The page was given a way to become a project, so a zero in
  // versProjet_ means the refusal was respected and not that the option was absent.
  page->demanderPublierSeul = [] { return false; };
  trouver<QAbstractButton>(*page, "editeur-publier")->click();
  attendre();
  EXPECT_EQ(versProjet_, 0);
  EXPECT_EQ(fermetures_, 0);
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.versionPubliee(), 0);
  f.fermer();
}

// A blank questionnaire shows the start view; starting makes the first
// questionnaire titled with the name, from a template with its study kind.
TEST_F(Seul, VueDeDebut) {
  // Each case pairs a start button with the template to choose, null for none, and the study kind
  // expected in the file: none for a plain start, "marche" for the template "satisfaction".
  struct Cas {
    const char* bouton;
    const char* modele;
    const char* genre;
  } cas[] = {{"debut-commencer", nullptr, ""}, {"debut-modele", "satisfaction", "marche"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.bouton);
    // Starting writes a questionnaire into the file, so each case needs a blank one of its own.
    chemin_ = questionnaires_->creer("Guide vendeuses").chemin;
    auto page = ouvrir();
    // No editor exists until the file has a questionnaire; code using editeur() must allow for
    // null.
    EXPECT_EQ(page->editeur(), nullptr);
    auto* debut = trouver<TmEtatVide>(*page, "projet-debut");
    ASSERT_NE(debut, nullptr);
    EXPECT_TRUE(textes(*debut).contains("Rédigez votre questionnaire une seule fois"));
    EXPECT_EQ(trouver<QWidget>(*page, "editeur-pdf"), nullptr);
    page->demanderModele = [&]() -> std::optional<ModelePret> {
      // An unknown template gives a null pointer, passed on as an empty optional, the same answer
      // as a cancelled choice.
      const ModelePret* m = modeles_prets::trouver(c.modele ? c.modele : "");
      return m ? std::optional(*m) : std::nullopt;
    };
    trouver<QAbstractButton>(*page, c.bouton)->click();
    attendre();
    ASSERT_NE(page->editeur(), nullptr);
    EXPECT_NE(trouver<EditeurBureau>(*page, QString()), nullptr);
    EXPECT_NE(trouver<QWidget>(*page, "editeur-pdf"), nullptr);
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), "Guide vendeuses");
    EXPECT_EQ(f.genreEtude(), c.genre);
    f.fermer();
  }
}

// The template dialog lists the templates by category; cancelled it writes
// nothing, a card starts the questionnaire from that template.
TEST_F(Seul, DialogueDesModeles) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  auto page = ouvrir();
  QStringList entetes;
  // Queued before the click because the click does not return while the modal dialog is open. The
  // dialog's own event loop runs this function, which inspects and then closes it.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->objectName(), "dialogue-modeles");
    EXPECT_EQ(d->titre()->texte(), "Choisir un modèle");
    // Category headings carry no name of their own here; they are told apart from the other texts
    // by their size of 16, and seven are expected.
    for (auto* t : d->findChildren<TmTexte*>())
      if (t->typo().taille == 16) entetes << t->texte();
    // Compared with the list of templates itself, so adding a template needs no change here.
    EXPECT_EQ(d->findChildren<TmCarte*>().size(), static_cast<qsizetype>(modeles_prets::modelesPrets().size()));
    d->grab().save(dossier + "/projet-seul-modeles.png");
    d->reject();
  });
  trouver<QAbstractButton>(*page, "debut-modele")->click();
  attendre();
  EXPECT_EQ(entetes.size(), 7);
  EXPECT_EQ(page->editeur(), nullptr);
  {
    // Read and closed in its own block, before the second dialog writes to the same file.
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    EXPECT_FALSE(f.questionnaire());
    f.fermer();
  }
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // Activating the card both chooses the template and closes the dialog, which lets the click
    // below return.
    d->findChild<TmCarte*>("modele-satisfaction")->activer();
  });
  trouver<QAbstractButton>(*page, "debut-modele")->click();
  attendre();
  ASSERT_NE(page->editeur(), nullptr);
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.genreEtude(), "marche");
  EXPECT_GT(f.questionnaire()->nombreQuestions(), 0);
  f.fermer();
}

// The publishing dialog of a standalone questionnaire offers to make it a
// project only when the home screen can; "Annuler" alone otherwise.
TEST_F(Seul, DialogueDePublication) {
  ecrireQuestionnaire();
  // The order matters, as versProjet_ is not reset between passes: it must still be 0 after the
  // first and reach 1 after the second.
  for (bool projetPossible : {false, true}) {
    SCOPED_TRACE(projetPossible);
    auto page = ouvrir(1280, projetPossible);
    QTimer::singleShot(0, [projetPossible] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_TRUE(textes(*d).contains(
          "Pour publier et collecter des réponses, ce questionnaire doit être dans un projet."));
      auto* projet = d->findChild<TmBouton*>("publier-en-faire-un-projet");
      EXPECT_EQ(projet != nullptr, projetPossible);
      // Either branch closes the dialog; left open, it would keep the click on Publish from
      // returning.
      if (projet) projet->click();
      else d->reject();
    });
    trouver<QAbstractButton>(*page, "editeur-publier")->click();
    attendre();
    EXPECT_EQ(versProjet_, projetPossible ? 1 : 0);
  }
}

// The AI assistant is offered only when given; the questionnaire it leaves
// in the file is read again, with the same sections unfolded.
TEST_F(Seul, AssistantIa) {
  ecrireQuestionnaire();
  // ouvrir() never provides an assistant, so the button must be missing. The temporary page lives
  // until the end of this statement.
  EXPECT_EQ(trouver<QWidget>(*ouvrir(), "editeur-ia"), nullptr);
  for (int largeur : {1280, 600}) {
    SCOPED_TRACE(largeur);
    // Built by hand because ouvrir() has no way to pass an assistant.
    EntreesProjetPage e{chemin_, true, false, {}};
    e.appareil = &appareil_;
    QStringList appels;
    // Stands in for the assistant: it adds one question straight to the file, behind the editor's
    // back. It never suspends, so the file is already written when its task ends.
    e.assistantIa = [&](const QString& chemin, std::optional<QString> demande,
                        std::optional<QString> partie) -> QCoro::Task<> {
      appels << chemin;
      // Started from the header button, the assistant receives neither a request nor a part to
      // work on.
      EXPECT_FALSE(demande);
      EXPECT_FALSE(partie);
      FichierProjet f = FichierProjet::ouvrir(chemin);
      Questionnaire q = *f.questionnaire();
      Question c{.id = QStringLiteral("c%1").arg(appels.size()), .type = "texte_court"};
      c.texte.definir("fr", "Où vendez-vous ?");
      q.sections[0].questions.push_back(c);
      f.enregistrerQuestionnaire(q);
      f.fermer();
      co_return;
    };
    ProjetPage page(std::move(e), [] {});
    page.resize(largeur, 820);
    page.show();
    attendre();
    EditeurEtat* avant = page.editeur();
    // Copied before the click because the editor it comes from is replaced. The file is not reset
    // between widths, so the count goes from 2 to 3 in the first pass and from 3 to 4 in the
    // second.
    const int questions = avant->questionnaire.nombreQuestions();
    avant->basculerDepliee(avant->questionnaire.sections[0]);
    // The call above toggles, so this makes sure the section ended up unfolded before checking
    // that the state survives.
    ASSERT_TRUE(avant->estDepliee(avant->questionnaire.sections[0]));
    auto* ia = trouver<QAbstractButton>(page, "editeur-ia");
    ASSERT_NE(ia, nullptr);
    ia->click();
    attendre();
    EXPECT_EQ(appels, QStringList{chemin_});
    ASSERT_NE(page.editeur(), nullptr);
    // Only the addresses are compared. From here on avant may point to a destroyed editor and must
    // not be followed.
    EXPECT_NE(page.editeur(), avant);
    EXPECT_EQ(page.editeur()->questionnaire.nombreQuestions(), questions + 1);
    EXPECT_TRUE(page.editeur()->estDepliee(page.editeur()->questionnaire.sections[0]));
    auto* barre = trouver<TmBarreHaute>(page, "barre-projet");
    EXPECT_TRUE(textes(*barre).join("|").contains(QStringLiteral("%1 questions").arg(questions + 1)));
  }
}

// A damaged or vanished file shows the error view, whose button goes back.
TEST_F(Seul, FichierAbime) {
  struct Cas {
    const char* nom;
    bool existe;
  } cas[] = {{"abime", true}, {"disparu", false}};
  // "abime" is written with text that is not a database, while "disparu" is never created. Both
  // must lead to the same message.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    chemin_ = QDir(dossier_).filePath(QStringLiteral("Questionnaires/%1.tessamuro").arg(c.nom));
    if (c.existe) {
      // The block closes the file when it ends, so the bytes are on disk before a page opens it.
      QFile f(chemin_);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("ceci n'est pas une base");
    }
    for (int largeur : {1280, 600}) {
      auto page = ouvrir(largeur);
      EXPECT_FALSE(page->resume());
      auto* erreur = trouver<TmEtatVide>(*page, "projet-erreur");
      ASSERT_NE(erreur, nullptr);
      EXPECT_TRUE(textes(*erreur).contains("Ce projet n'a pas pu être ouvert"));
      EXPECT_TRUE(textes(*erreur).contains("Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé."));
      EXPECT_EQ(trouver<QWidget>(*page, "barre-projet"), nullptr);
      // The counter keeps growing over the four openings, two files at two widths, so each click
      // is measured from here.
      const int avant = fermetures_;
      trouver<QAbstractButton>(*page, "erreur-retour")->click();
      EXPECT_EQ(fermetures_, avant + 1);
    }
  }
}

// A file another program holds is said to be in use, not damaged; once it
// lets go, the page reads it.
TEST_F(Seul, FichierTenuParUnAutreProgramme) {
  // The lock has to come from a separate process, which needs the sqlite3 command.
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  // Shortens the wait for a locked file to 200 ms, so the page gives up quickly and the test stays
  // short.
  const essais::AttenteVerrou courte(std::chrono::milliseconds(200));
  ecrireQuestionnaire();
  {
    // The questionnaire is written before this, since the exclusive transaction would block that
    // too. Being declared before the page, the lock outlives it and is released at the end of the
    // block.
    essais::VerrouExterne verrou(chemin_, QStringLiteral("BEGIN EXCLUSIVE;"));
    // Without the lock the page would open normally and the checks below would fail for the wrong
    // reason.
    ASSERT_TRUE(verrou.tenu());
    auto page = ouvrir();
    EXPECT_FALSE(page->resume());
    auto* erreur = trouver<TmEtatVide>(*page, "projet-erreur");
    ASSERT_NE(erreur, nullptr);
    EXPECT_TRUE(textes(*erreur).contains("Ce projet est ouvert dans un autre programme. Fermez-le, puis réessayez."));
  }
  auto page = ouvrir();
  EXPECT_TRUE(page->resume());
  EXPECT_EQ(trouver<TmEtatVide>(*page, "projet-erreur"), nullptr);
}

// Closing the page saves what the editor still holds.
TEST_F(Seul, FermerEnregistre) {
  ecrireQuestionnaire();
  auto page = ouvrir();
  page->editeur()->questionnaire.sections[0].questions[0].texte.definir("fr", "Nom et prénom ?");
  page->editeur()->modifie();
  // Destroying the page is the only thing that can save here, as no save was asked for. The file
  // is read only afterwards.
  page.reset();
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.questionnaire()->sections[0].questions[0].texte.texte("fr"), "Nom et prénom ?");
  f.fermer();
}

// Saves twelve images for people to look at: the editor, start and error views, each in four
// variants. Appearance is not compared with anything; the test fails only if a page cannot be
// opened, drawn or saved.
TEST_F(Seul, RendusEnPng) {
  ecrireQuestionnaire();
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    bool sombre, compact;
  } variantes[] = {{"bureau-clair", false, false},
                   {"bureau-sombre", true, false},
                   {"compact-clair", false, true},
                   {"compact-sombre", true, true}};
  // A file with no questionnaire yet leads to the start view.
  const QString blanc = questionnaires_->creer("Questionnaire vierge").chemin;
  const QString abime = QDir(dossier_).filePath("Questionnaires/abime.tessamuro");
  {
    QFile f(abime);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une base");
  }
  // Kept aside because the loop overwrites chemin_, which is where ouvrir() takes its file from.
  const QString edite = chemin_;
  for (const auto& var : variantes) {
    for (const auto& [vue, chemin] : {std::pair{"editeur", edite}, {"debut", blanc}, {"erreur", abime}}) {
      SCOPED_TRACE(std::string(var.nom) + " " + vue);
      chemin_ = chemin;
      const TmTheme base = var.sombre ? TmTheme::sombre() : TmTheme::clair();
      // The compact variants use the mobile form of the light or dark theme together with a width
      // of 400, well below the desktop limit.
      const TmTheme theme = var.compact ? TmTheme::mobile(base) : base;
      auto page = ouvrir(var.compact ? 400 : 1280, true, theme);
      attendre();
      const QImage image = page->grab().toImage();
      // The name joins variant and view, for example projet-seul-bureau-clair-editeur.png, so no
      // image overwrites another.
      ASSERT_TRUE(image.save(QStringLiteral("%1/projet-seul-%2-%3.png").arg(dossier, var.nom, vue)));
      EXPECT_EQ(image.pixelColor(image.width() - 4, image.height() - 4).isValid(), true);
    }
  }
}

}  // namespace
}  // namespace tessamuro

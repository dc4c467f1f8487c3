// The project page of a project of the folder: the step each role lands on,
// moving between the permitted steps, the data and analysis states made once
// and reread, the controls each layout offers by step and role, publishing,
// and PNG renderings of each step.
#include "features/projet/projet_page.h"

#include "page_projet_essais.h"
#include "qt/verrou_externe.h"

#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/analyse/analyse_etat.h"
#include "features/accueil/accueil_page.h"
#include "features/accueil/carte_projet.h"
#include "features/analyse/analyse_vue.h"
#include "features/carte/carte_page.h"
#include "features/collecte/fiches_page.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "echantillon/plan.h"
#include "features/echantillon/echantillon_page.h"
#include "features/graphique/graphique_etat.h"
#include "features/codage/codage_etat.h"
#include "resultats/rapport.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/rapport/rapport_etat.h"
#include "features/rapport/rapport_page.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "projet/projet_qda.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <stdexcept>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;


class Etapes : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = essais_projet::enqueteMarches(chemin_);
    const QString age = f.ajouterVariable("age", "nombre", "Âge", {}).id;
    const QString ville = f.ajouterVariable("ville", "choix_unique", "Ville",
                                            {{"1", "Abidjan", false}, {"2", "Bouaké", false}})
                              .id;
    for (int i = 0; i < 6; ++i) {
      const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
      f.definirReponses(r.id, age, {Json(20 + 7 * i)});
      f.definirReponses(r.id, ville, {Json(i % 3 ? "1" : "2")});
      f.terminerEntretien(r.id);
    }
    f.fermer();
  }

  void role(const QString& r) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.definirInfo(QStringLiteral("mon_role"), r);
    f.fermer();
  }

  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280, const TmTheme& theme = TmTheme::clair()) {
    EntreesProjetPage e{chemin_, false, false, {}};
    e.appareil = &appareil_;
    e.identifiantAppareil = QStringLiteral("poste-essai");
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    TmTheme::appliquer(page.get(), theme);
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }

  int versionPublieeDuFichier() {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    const int v = f.versionPubliee();
    f.fermer();
    return v;
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  // Sends the project file as the test says: copied, cancelled or failing.
  struct Expediteur : essais::AppareilMuet {
    enum class Reponse { copie, annule, echec } reponse = Reponse::copie;
    QStringList noms;
    QCoro::Task<bool> envoyerFichier(QString, QString nom) override {
      noms << nom;
      if (reponse == Reponse::echec) throw std::runtime_error("copie impossible");
      co_return reponse == Reponse::copie;
    }
  };
  Expediteur appareil_;
};

// Each role lands on its first permitted step once the first picture is
// shown; the states that step needs exist then.
TEST_F(Etapes, ChaqueRoleArriveSurSaPremiereEtape) {
  const struct {
    const char* role;
    int etape;
    bool donnees;
  } cas[] = {{"", 0, false}, {"proprietaire", 0, false}, {"analyste", 0, false},
             {"gestionnaire", 1, false}, {"enqueteur", 1, false}, {"lecteur", 2, true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.role);
    role(QString::fromUtf8(c.role));
    auto page = ouvrir();
    attendreQue([&] { return page->etape() == c.etape; });
    EXPECT_EQ(page->etape(), c.etape);
    EXPECT_EQ(page->monRole(), QString::fromUtf8(c.role));
    EXPECT_EQ(page->donnees() != nullptr, c.donnees);
    EXPECT_EQ(page->analyse(), nullptr);
  }
}

// A reader's second navigation item is the analysis; showing it twice keeps
// one analysis state; the data step rereads the same data state.
TEST_F(Etapes, LaNavigationSuitLesEtapesPermises) {
  role(QStringLiteral("lecteur"));
  auto page = ouvrir();
  attendreQue([&] { return page->etape() == 2; });
  auto* laterale = page->findChild<TmBarreLaterale*>();
  ASSERT_NE(laterale, nullptr);
  page->choisirEtape(1);
  attendre();
  EXPECT_EQ(page->etape(), 3);
  AnalyseEtat* analyse = page->analyse();
  DonneesEtat* donnees = page->donnees();
  ASSERT_NE(analyse, nullptr);
  EXPECT_NE(page->findChild<AnalyseVue*>(), nullptr);
  page->montrerEtape(3);
  attendre();
  EXPECT_EQ(page->analyse(), analyse);
  page->montrerEtape(0);  // not permitted: the first permitted step
  attendre();
  EXPECT_EQ(page->etape(), 2);
  EXPECT_EQ(page->donnees(), donnees);
  EXPECT_NE(page->findChild<DonneesVue*>(), nullptr);
  auto* barre = page->findChild<TmBarreHaute*>("barre-projet");
  ASSERT_NE(barre, nullptr);
  attendre();
  QStringList textes;
  for (auto* t : barre->findChildren<TmTexte*>())
    if (t->isVisibleTo(barre)) textes << t->texte();
  EXPECT_TRUE(textes.contains("Données")) << textes.join('|').toStdString();
  EXPECT_TRUE(textes.contains("6 réponses · 3 variables")) << textes.join('|').toStdString();
}

// Controls by step and role, wide from 1024 and compact below.
TEST_F(Etapes, ControlesParEtapeEtRole) {
  const struct {
    const char* role;
    int largeur;
    int etape;
    int elementsEnBas;  // -1: no bottom bar
    bool nouvelleVariable;
    bool historique;
  } cas[] = {
      {"", 1024, 2, -1, true, true},        {"analyste", 1024, 2, -1, true, true},
      {"lecteur", 1024, 2, -1, false, true}, {"lecteur", 1023, 2, 3, false, true},
      {"enqueteur", 1023, 1, -1, false, false}, {"gestionnaire", 1023, 2, 3, false, true},
      {"", 1023, 2, 5, true, true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.largeur));
    role(QString::fromUtf8(c.role));
    auto page = ouvrir(c.largeur);
    page->montrerEtape(c.etape);
    attendre();
    EXPECT_EQ(page->compact(), c.largeur < 1024);
    EXPECT_EQ(page->etape(), c.etape);
    auto* bas = page->findChild<TmBarreBasse*>("projet-navigation");
    EXPECT_EQ(bas ? int(bas->elements().size()) : -1, c.elementsEnBas);
    EXPECT_EQ(page->findChild<QWidget*>("donnees-nouvelle") != nullptr, c.nouvelleVariable);
    EXPECT_EQ(page->findChild<QWidget*>("donnees-historique") != nullptr, c.historique);
  }
}

// The report step opens the report screen over a report state made once and
// reread at each showing; the export actions stand once a report exists,
// never for a reader.
TEST_F(Etapes, EtapeRapport) {
  for (const bool compact : {false, true}) {
    SCOPED_TRACE(compact ? "compact" : "bureau");
    role(QString());
    {
      FichierProjet f = FichierProjet::ouvrir(chemin_);
      f.supprimerElement(QStringLiteral("rapport"));
      f.fermer();
    }
    auto page = ouvrir(compact ? 420 : 1280);
    page->montrerEtape(4);
    attendre();
    EXPECT_EQ(page->etape(), 4);
    RapportEtat* etat = page->rapport();
    ASSERT_NE(etat, nullptr);
    auto* vue = page->findChild<RapportVue*>();
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(vue->compact(), compact);
    EXPECT_EQ(&vue->etat(), etat);
    EXPECT_EQ(page->findChild<QWidget*>("rapport-word"), nullptr) << "no export without a report";
    etat->commencer(QStringLiteral("libre"), rapport_blocs::titresRapport(AppLocalizations::of()));
    attendreQue([&] { return page->findChild<QWidget*>("rapport-word") != nullptr; });
    EXPECT_NE(page->findChild<QWidget*>("rapport-word"), nullptr);
    EXPECT_NE(page->findChild<QWidget*>("rapport-pdf"), nullptr);
    etat->dire(QStringLiteral("Un message"));
    page->montrerEtape(3);
    page->montrerEtape(4);
    attendre();
    EXPECT_EQ(page->rapport(), etat) << "made once";
    EXPECT_FALSE(etat->message()) << "its message is cleared at each showing";
    EXPECT_NE(page->findChild<RapportVue*>(), nullptr);
  }
  role(QStringLiteral("lecteur"));
  auto page = ouvrir();
  page->montrerEtape(4);
  attendre();
  ASSERT_NE(page->findChild<RapportVue*>(), nullptr);
  ASSERT_TRUE(page->rapport() && page->rapport()->rapport());
  EXPECT_EQ(page->findChild<QWidget*>("rapport-word"), nullptr);
  EXPECT_EQ(page->findChild<QWidget*>("rapport-pdf"), nullptr);
}

// Publishing: nothing without a question, the count of open findings in the
// question, the collection step after success or failure.
TEST_F(Etapes, Publier) {
  auto page = ouvrir();
  ASSERT_NE(page->editeur(), nullptr);
  int demandes = 0, pointsVus = -1, versionVue = -1;
  page->demanderPublication = [&](int version, int points) {
    ++demandes;
    versionVue = version;
    pointsVus = points;
    return false;
  };
  page->publier();
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(versionVue, page->editeur()->version);
  EXPECT_EQ(pointsVus, int(page->editeur()->points.size()));
  EXPECT_EQ(versionPublieeDuFichier(), 0);
  EXPECT_EQ(page->etape(), 0);

  page->demanderPublication = [](int, int) { return true; };
  page->publier();
  attendre();
  EXPECT_EQ(page->etape(), 1);
  EXPECT_EQ(page->versionPubliee(), 1);
  EXPECT_EQ(versionPublieeDuFichier(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "La version 1 est publiée. La collecte peut commencer.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::information);
  EXPECT_NE(page->findChild<TmAlerte*>("collecte-message"), nullptr);
  EXPECT_NE(page->findChild<QWidget*>("collecte-saisir"), nullptr);
  // Already published: the same version, nothing written.
  page->montrerEtape(0);
  page->publier();
  EXPECT_EQ(page->messageCollecte()->first, "La version 1 est publiée. La collecte peut commencer.");

  // A file that cannot be written: the error message, still the collection step.
  page->montrerEtape(0);
  attendre();
  QFile::remove(chemin_);
  page->publier();
  attendre();
  EXPECT_EQ(page->etape(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
}

TEST_F(Etapes, SansQuestionRienNEstPublie) {
  {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.enregistrerQuestionnaire(Questionnaire::vide("Enquête marchés"));
    f.fermer();
  }
  auto page = ouvrir();
  int dits = 0;
  page->direAucuneQuestion = [&] { ++dits; };
  page->demanderPublication = [](int, int) {
    ADD_FAILURE() << "asked to publish an empty questionnaire";
    return true;
  };
  page->publier();
  EXPECT_EQ(dits, 1);
  EXPECT_EQ(versionPublieeDuFichier(), 0);
  EXPECT_EQ(page->etape(), 0);
}

// Closing the page saves the questionnaire before the states go.
TEST_F(Etapes, FermerEnregistreLEditeur) {
  auto page = ouvrir();
  page->montrerEtape(3);
  attendre();
  page->editeur()->questionnaire.sections[0].questions[0].texte.definir("fr", "Quel âge avez-vous ?");
  page->editeur()->modifie();
  page.reset();
  FichierProjet f = FichierProjet::ouvrir(chemin_);
  EXPECT_EQ(f.questionnaire()->sections[0].questions[0].texte.texte("fr"), "Quel âge avez-vous ?");
  f.fermer();
}

// Sending the project file: the name made safe, the message by outcome, no
// message when cancelled.
TEST_F(Etapes, EnvoyerLeFichierProjet) {
  {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.renommer(QStringLiteral("Marchés: Abidjan/Bouaké"));
    f.publierQuestionnaire();
    f.fermer();
  }
  auto page = ouvrir();
  page->montrerEtape(1);
  attendre();
  EXPECT_NE(page->findChild<QWidget*>("collecte-envoyer"), nullptr);
  using R = Expediteur::Reponse;
  const struct {
    R reponse;
    const char* message;
    TmGenreAlerte genre;
  } cas[] = {{R::annule, nullptr, TmGenreAlerte::information},
             {R::copie, "Le fichier projet est prêt. Sur l'autre appareil, choisissez « Ouvrir un fichier » : les "
                        "entretiens s'ajoutent au projet.",
              TmGenreAlerte::information},
             {R::echec, "Le fichier projet n'a pas pu être envoyé. Réessayez.", TmGenreAlerte::erreur}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.message ? c.message : "annulé");
    page->montrerEtape(1);  // the cancelled case comes first, before any message
    attendre();
    appareil_.reponse = c.reponse;
    essais::attendre(page->envoyerFichier());
    attendre();
    if (!c.message) {
      EXPECT_FALSE(page->messageCollecte());
      continue;
    }
    ASSERT_TRUE(page->messageCollecte());
    EXPECT_EQ(page->messageCollecte()->first, QString::fromUtf8(c.message));
    EXPECT_EQ(page->messageCollecte()->second, c.genre);
  }
  ASSERT_FALSE(appareil_.noms.isEmpty());
  EXPECT_EQ(appareil_.noms.first(), "Marchés  Abidjan Bouaké.tessamuro");
}

// Protection changed: the project is read again; cancelled: nothing is read.
TEST_F(Etapes, ProtegerRelitSeulementApresUnChangement) {
  auto page = ouvrir();
  ASSERT_NE(page->findChild<QWidget*>("projet-proteger"), nullptr);
  for (bool change : {false, true}) {
    SCOPED_TRACE(change);
    {
      FichierProjet f = FichierProjet::ouvrir(chemin_);
      f.renommer(change ? QStringLiteral("Relu") : QStringLiteral("Pas relu"));
      f.fermer();
    }
    int demandes = 0;
    page->demanderProtection = [&] {
      ++demandes;
      return change;
    };
    page->proteger();
    attendre();
    EXPECT_EQ(demandes, 1);
    EXPECT_EQ(page->resume()->nom, change ? "Relu" : "Enquête marchés");
  }
  // Only the owner protects.
  role(QStringLiteral("analyste"));
  auto autre = ouvrir();
  EXPECT_EQ(autre->findChild<QWidget*>("projet-proteger"), nullptr);
}

// The side bar opens the sampling plan for a role that prepares the
// collection; a target kept there is the collection step's when it closes.
TEST_F(Etapes, PlanDEchantillonnage) {
  {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.publierQuestionnaire();
    f.fermer();
  }
  auto page = ouvrir();
  page->montrerEtape(1);
  attendre();
  auto* bouton = page->findChild<TmBouton*>("projet-echantillon");
  ASSERT_NE(bouton, nullptr);
  bouton->click();
  attendre();
  auto* echantillon = qobject_cast<EchantillonPage*>(page->pageOuverte());
  ASSERT_NE(echantillon, nullptr);
  echantillon->retenir(120);
  echantillon->fermer();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  EXPECT_TRUE(page->etatDeLEtape().contains(QStringLiteral("120"))) << page->etatDeLEtape().toStdString();
  for (const char* r : {"enqueteur", "lecteur"}) {
    role(QString::fromUtf8(r));
    auto autre = ouvrir();
    EXPECT_EQ(autre->findChild<QWidget*>("projet-echantillon"), nullptr) << r;
    autre->ouvrirEchantillon();
    EXPECT_EQ(autre->pageOuverte(), nullptr) << r;
  }
}

// A rename that cannot be written says so in a passing notice.
TEST_F(Etapes, RenommageEchoueDit) {
  auto page = ouvrir();
  page->demanderNouveauNom = [](const QString&) { return std::optional<QString>(QStringLiteral("Autre nom")); };
  QFile::remove(chemin_);
  page->renommer();
  auto* avis = page->findChild<TmAlerte*>("avis");
  ASSERT_NE(avis, nullptr);
  EXPECT_EQ(avis->genre(), TmGenreAlerte::erreur);
  EXPECT_EQ(page->resume()->nom, "Enquête marchés");
}

// A role changed by a later reading of the project moves the page to a step
// the new role permits.
TEST_F(Etapes, UnRoleChangeParUneRelectureRameneAUneEtapePermise) {
  auto page = ouvrir();
  page->montrerEtape(3);
  attendre();
  ASSERT_EQ(page->etape(), 3);
  role(QStringLiteral("enqueteur"));
  page->demanderProtection = [] { return true; };
  page->proteger();  // a change of protection reads the project again
  attendre();
  EXPECT_EQ(page->monRole(), "enqueteur");
  EXPECT_EQ(page->etape(), 1);
  EXPECT_EQ(page->findChild<TmBarreLaterale*>()->findChildren<TmElementNavigation*>().size(), 1);
}

// The analysis step's two sub-views: the chart opens over the current
// result and is closed by the header's back button or by choosing the step
// again; coding opens from the analysis view; the header follows each.
TEST_F(Etapes, GraphiqueEtCodageDeLAnalyse) {
  auto page = ouvrir(1280);
  page->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page->analyse();
  ASSERT_NE(analyse, nullptr);
  analyse->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(1).id);
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  attendre();
  ASSERT_TRUE(page->analysePossible());
  auto* graphique = page->findChild<QWidget*>("analyse-graphique");
  ASSERT_NE(graphique, nullptr);
  EXPECT_TRUE(graphique->isEnabled());
  EXPECT_TRUE(page->findChild<QWidget*>("analyse-garder")->isEnabled());

  analyse->dire(QStringLiteral("Un message"), TmGenreAlerte::information);
  page->ouvrirGraphique();
  attendre();
  EXPECT_FALSE(analyse->message());
  ASSERT_NE(page->graphique(), nullptr);
  auto* barre = page->findChild<TmBarreHaute*>("barre-projet");
  EXPECT_EQ(barre->titre()->texte(), QStringLiteral("Graphique"));
  QStringList textes;
  for (auto* t : barre->findChildren<TmTexte*>())
    if (t->isVisibleTo(barre)) textes << t->texte();
  // The chart's title: the result's, from the variable shown.
  EXPECT_TRUE(textes.contains(page->donnees()->tableau()->variables().at(1).libelle)) << textes.join('|').toStdString();
  EXPECT_NE(page->findChild<QWidget*>("graphique-garder"), nullptr);
  EXPECT_EQ(page->findChild<QWidget*>("analyse-graphique"), nullptr);
  auto* retour = page->findChild<TmBoutonIcone*>("retour-analyse");
  ASSERT_NE(retour, nullptr);
  retour->click();
  attendre();
  EXPECT_EQ(page->graphique(), nullptr);
  EXPECT_EQ(page->analyse(), analyse);
  EXPECT_EQ(page->findChild<TmBarreHaute*>("barre-projet")->titre()->texte(), QStringLiteral("Analyse"));

  // Choosing the analysis step again closes the chart, same analysis state.
  page->ouvrirGraphique();
  attendre();
  page->montrerEtape(3);
  attendre();
  EXPECT_EQ(page->graphique(), nullptr);
  EXPECT_EQ(page->analyse(), analyse);
  EXPECT_EQ(page->etape(), 3);

  page->ouvrirCodage();
  attendre();
  ASSERT_NE(page->codage(), nullptr);
  barre = page->findChild<TmBarreHaute*>("barre-projet");
  EXPECT_EQ(barre->titre()->texte(), QStringLiteral("Codage qualitatif"));
  EXPECT_NE(page->findChild<QWidget*>("codage-vue"), nullptr);
  // No document yet: neither search nor coding is offered.
  EXPECT_FALSE(page->findChild<QWidget*>("codage-rechercher")->isVisibleTo(page.get()));
  page->codage()->ajouterDocument(QStringLiteral("Awa : nous attendons la pluie."), QStringLiteral("E1"));
  attendre();
  EXPECT_TRUE(page->findChild<QWidget*>("codage-rechercher")->isVisibleTo(page.get()));
  EXPECT_TRUE(page->findChild<QWidget*>("codage-coder")->isVisibleTo(page.get()));
  page->findChild<TmBoutonIcone*>("retour-analyse")->click();
  attendre();
  EXPECT_EQ(page->codage(), nullptr);
  EXPECT_NE(page->findChild<AnalyseVue*>(), nullptr);
}

// Coding opens over a corpus read on a worker: the screen says it is
// reading while another program holds the file, then shows the corpus; closed
// before its reading ends, nothing of it comes back over the analysis view.
TEST_F(Etapes, LeCodageLitSonCorpusAilleurs) {
  FichierProjet::ouvrir(chemin_).ajouterDocument(QStringLiteral("Awa : nous attendons la pluie."), QStringLiteral("E1"));
  auto page = ouvrir(1920);
  page->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page->analyse();
  ASSERT_NE(analyse, nullptr);
  const auto ongletCodage = [&]() -> QAbstractButton* {
    auto* onglets = page->findChild<TmOnglets*>(QStringLiteral("onglets"));
    return onglets ? onglets->onglets().value(7) : nullptr;
  };
  const auto vu = [&](const char* nom) {
    auto* w = page->findChild<QWidget*>(QString::fromUtf8(nom));
    return w && w->isVisible();
  };
  for (const bool fermeTot : {false, true}) {
    SCOPED_TRACE(fermeTot);
    FichierProjet autre = FichierProjet::ouvrir(chemin_);
    autre.base().executer(QStringLiteral("BEGIN EXCLUSIVE"));
    ASSERT_NE(ongletCodage(), nullptr);
    QTest::mouseClick(ongletCodage(), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_NE(page->codage(), nullptr);
    EXPECT_TRUE(page->codage()->chargement());
    EXPECT_TRUE(vu("chargement"));
    QStringList textes;
    for (auto* t : page->findChildren<TmTexte*>())
      if (t->isVisible()) textes << t->texte();
    EXPECT_TRUE(textes.contains(QStringLiteral("Lecture du corpus…"))) << textes.join('|').toStdString();
    if (fermeTot) {
      QTest::mouseClick(page->findChild<TmBoutonIcone*>(QStringLiteral("retour-analyse")), Qt::LeftButton);
      QTest::qWait(20);
      EXPECT_EQ(page->codage(), nullptr);
    }
    autre.base().executer(QStringLiteral("ROLLBACK"));
    attendreQue([&] { return !page->codage() || !page->codage()->chargement(); });
    attendre();
    if (fermeTot) {
      EXPECT_EQ(page->codage(), nullptr);
      EXPECT_FALSE(vu("codage-vue"));
      EXPECT_NE(page->findChild<AnalyseVue*>(), nullptr);
      EXPECT_EQ(page->analyse(), analyse);
      continue;
    }
    EXPECT_FALSE(vu("chargement"));
    EXPECT_TRUE(vu("liste-documents"));
    ASSERT_EQ(page->codage()->documents().size(), 1);
    EXPECT_EQ(page->codage()->documents().first().titre, QStringLiteral("E1"));
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("codage-coder"))->isVisibleTo(page.get()));
    QTest::mouseClick(page->findChild<TmBoutonIcone*>(QStringLiteral("retour-analyse")), Qt::LeftButton);
    attendre();
    EXPECT_EQ(page->codage(), nullptr);
  }
}

// Coding closed while its import runs, then opened again before the import
// ends: the new screen says it is reading until the import is over, then
// shows the corpus with what the import brought.
TEST_F(Etapes, LeCodageRouvertPendantUnImportLitApresLui) {
  FichierProjet::ouvrir(chemin_).ajouterDocument(QStringLiteral("Awa : nous attendons la pluie."), QStringLiteral("E1"));
  auto page = ouvrir(1920);
  page->montrerEtape(3);
  attendre();
  const auto ongletCodage = [&]() -> QAbstractButton* {
    auto* onglets = page->findChild<TmOnglets*>(QStringLiteral("onglets"));
    return onglets ? onglets->onglets().value(7) : nullptr;
  };
  const auto retour = [&] { return page->findChild<TmBoutonIcone*>(QStringLiteral("retour-analyse")); };
  ASSERT_NE(ongletCodage(), nullptr);
  QTest::mouseClick(ongletCodage(), Qt::LeftButton);
  // The corpus read, and the screen built again over it.
  attendreQue([&] { return page->codage() && !page->codage()->chargement() && retour(); });
  ASSERT_NE(page->codage(), nullptr);
  ASSERT_EQ(page->codage()->documents().size(), 1);

  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  // The import waits for the file as long as the test holds it.
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  QCoro::Task<std::optional<ResultatImportQda>> import = page->codage()->importerQda(qda);
  ASSERT_NE(retour(), nullptr);
  QTest::mouseClick(retour(), Qt::LeftButton);
  QTest::qWait(50);
  ASSERT_EQ(page->codage(), nullptr);
  ASSERT_NE(ongletCodage(), nullptr);
  QTest::mouseClick(ongletCodage(), Qt::LeftButton);
  QTest::qWait(300);
  ASSERT_NE(page->codage(), nullptr);
  EXPECT_TRUE(page->codage()->chargement());
  auto* roue = page->findChild<QWidget*>(QStringLiteral("chargement"));
  EXPECT_TRUE(roue && roue->isVisible());

  autre.base().executer(QStringLiteral("ROLLBACK"));
  attendreQue([&] { return page->codage() && !page->codage()->chargement(); });
  attendre();
  ASSERT_NE(page->codage(), nullptr);
  EXPECT_EQ(page->codage()->documents().size(), 2);
  ASSERT_EQ(page->codage()->codes().size(), 1);
  EXPECT_EQ(page->codage()->codes().first().nom, QStringLiteral("Espoir"));
  auto* documents = page->findChild<QWidget*>(QStringLiteral("liste-documents"));
  ASSERT_NE(documents, nullptr);
  EXPECT_TRUE(documents->isVisible());
}

// An import waiting for a file another program holds leaves the window
// painting, even with one thread in Qt's own pool (as on a one-core machine):
// the screen is drawn again, a button's ripple with it, while the import
// still waits, and once the file is let go the import goes through. Had the
// painting waited for the import, the import would have given up first.
TEST_F(Etapes, UnImportQuiAttendLeFichierLaisseLaFenetreSePeindre) {
  FichierProjet::ouvrir(chemin_).ajouterDocument(QStringLiteral("Awa : nous attendons la pluie."), QStringLiteral("E1"));
  auto page = ouvrir(1920);
  page->montrerEtape(3);
  attendre();
  auto* onglets = page->findChild<TmOnglets*>(QStringLiteral("onglets"));
  ASSERT_NE(onglets, nullptr);
  QTest::mouseClick(onglets->onglets().value(7), Qt::LeftButton);
  attendreQue([&] { return page->codage() && !page->codage()->chargement(); });
  ASSERT_NE(page->codage(), nullptr);

  QThreadPool* deQt = QThreadPool::globalInstance();
  const int avant = deQt->maxThreadCount();
  deQt->setMaxThreadCount(1);
  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  // Longer than the test may take.
  const essais::AttenteVerrou longue(std::chrono::seconds(30));
  FichierProjet autre = FichierProjet::ouvrir(chemin_);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  QCoro::Task<std::optional<ResultatImportQda>> import = page->codage()->importerQda(qda);
  QTest::qWait(50);
  auto* bouton = page->findChild<TmBoutonIcone*>(QStringLiteral("retour-analyse"));
  ASSERT_NE(bouton, nullptr);
  QTest::mousePress(bouton, Qt::LeftButton);
  const QImage image = page->grab().toImage();
  const bool attendaitEncore = !import.isReady();
  autre.base().executer(QStringLiteral("ROLLBACK"));
  const std::optional<ResultatImportQda> fait = attendre(std::move(import));
  deQt->setMaxThreadCount(avant);
  QTest::mouseRelease(bouton, Qt::LeftButton);
  attendre();
  EXPECT_FALSE(image.isNull());
  EXPECT_TRUE(attendaitEncore);
  ASSERT_TRUE(fait);
  EXPECT_EQ(fait->documents, 1);
  EXPECT_EQ(fait->codes, 1);
}

// Keeping a result: twice as a table keeps one (overwritten, logged once),
// once more as a chart keeps a second; the confirmation shows where the user
// is; a chart titled by the user is kept under that title.
TEST_F(Etapes, GarderPourLeRapport) {
  auto page = ouvrir(1280);
  page->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page->analyse();
  page->garder();  // no result yet: nothing
  analyse->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(1).id);
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  // The kept results, and the names logged for the new ones.
  const auto gardes = [&] {
    QList<Garde> g;
    QStringList journal;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) {
      g = rapport::lireGardes(f);
      for (const ActionJournal& a : f.historique())
        if (a.action == QLatin1String("resultat_garde"))
          journal << QString::fromStdString(a.detail.value("nom", std::string()));
    });
    return std::make_pair(g, journal);
  };
  EXPECT_TRUE(gardes().first.isEmpty());
  page->garder();
  page->garder();
  auto [g, journal] = gardes();
  ASSERT_EQ(g.size(), 1);
  EXPECT_EQ(journal.size(), 1);
  EXPECT_FALSE(g[0].reglages);
  ASSERT_TRUE(analyse->message());
  EXPECT_EQ(analyse->message()->texte, QStringLiteral("Ajouté aux résultats disponibles pour le rapport."));

  page->ouvrirGraphique();
  attendre();
  EXPECT_FALSE(analyse->message());
  Reglages titre = page->graphique()->reglages();
  titre.titre = QStringLiteral("Villes des marchés");
  page->graphique()->regler(titre);
  page->garder();
  std::tie(g, journal) = gardes();
  ASSERT_EQ(g.size(), 2);
  EXPECT_TRUE(journal.contains(QStringLiteral("Villes des marchés"))) << journal.join('|').toStdString();
  ASSERT_TRUE(page->graphique()->message());
  EXPECT_EQ(page->graphique()->message()->texte, QStringLiteral("Ajouté aux résultats disponibles pour le rapport."));
  EXPECT_FALSE(analyse->message());

  // A file that cannot be opened any more: the failure, nothing kept.
  QFile::remove(chemin_);
  page->garder();
  ASSERT_TRUE(page->graphique()->message());
  EXPECT_EQ(page->graphique()->message()->texte, QStringLiteral("Les données n'ont pas pu être lues. Réessayez."));
}

TEST_F(Etapes, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.publierQuestionnaire();
    plan::enregistrerPlan(f, PlanEchantillon{}.copier({.technique = Technique::stratifie, .marge = 0.035,
                                                        .taille = 400,
                                                        .strates = QList<Strate>{{"Nord", 600}, {"Sud", 900}}}));
    f.fermer();
  }
  const struct {
    const char* nom;
    bool sombre, compact;
  } variantes[] = {{"bureau-clair", false, false},
                   {"bureau-sombre", true, false},
                   {"compact-clair", false, true},
                   {"compact-sombre", true, true}};
  for (const auto& [langue, code] : {std::pair{QLocale::French, "fr"}, {QLocale::English, "en"}})
  for (const char* r : {"proprietaire", "lecteur", "enqueteur"}) {
    Langue l(langue);
    role(QString::fromUtf8(r));
    for (const auto& var : variantes) {
      const TmTheme base = var.sombre ? TmTheme::sombre() : TmTheme::clair();
      auto page = ouvrir(var.compact ? 420 : 1280, var.compact ? TmTheme::mobile(base) : base);
      for (int etape : page->etapesPermises()) {
        SCOPED_TRACE(std::string(r) + " " + var.nom + " " + std::to_string(etape));
        page->montrerEtape(etape);
        attendre();
        const QImage image = page->grab().toImage();
        ASSERT_TRUE(image.save(
            QStringLiteral("%1/projet-%2-%3-%4-etape%5.png").arg(dossier, code, r, var.nom).arg(etape)));
      }
      // The analysis step's sub-views, for the roles that reach it.
      if (!page->etapesPermises().contains(3)) continue;
      page->montrerEtape(3);
      attendre();
      page->analyse()->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(1).id);
      attendreQue([&] { return !page->analyse()->occupe(); });
      page->ouvrirGraphique();
      attendre();
      ASSERT_TRUE(page->grab().toImage().save(
          QStringLiteral("%1/projet-%2-%3-%4-graphique.png").arg(dossier, code, r, var.nom)));
      page->fermerGraphique();
      page->ouvrirCodage();
      attendre();
      ASSERT_TRUE(page->grab().toImage().save(
          QStringLiteral("%1/projet-%2-%3-%4-codage.png").arg(dossier, code, r, var.nom)));
    }
  }
}

// The map of the collection step: the interviews with a position as pins,
// the others counted; a draft and a paper sheet still to check are neither,
// even with a position; a record opened from a pin shows over the map, and
// closing it comes back to the map.
TEST_F(Etapes, LaCarteOuvreUneFicheEtYRevient) {
  {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    f.base().executer(QStringLiteral("UPDATE repondant SET latitude = 5.36, longitude = -4.01 WHERE numero <= 2"));
    const Repondant brouillon = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    f.modifierRepondant(brouillon.id, QStringLiteral("latitude = ?, longitude = ?"), {7.69, -5.03});
    f.ajouterRepondant(QStringLiteral("poste-1"), QStringLiteral("papier"));
    // The collection tools stand in the dashboard once a version is published.
    f.publierQuestionnaire();
    f.fermer();
  }
  auto page = ouvrir();
  page->montrerEtape(1);
  attendre();
  auto* carte = qobject_cast<QAbstractButton*>(page->findChild<QWidget*>("collecte-carte"));
  ASSERT_NE(carte, nullptr);
  carte->click();
  attendre();
  auto* ouverte = qobject_cast<CartePage*>(page->pageOuverte());
  ASSERT_NE(ouverte, nullptr);
  EXPECT_EQ(ouverte->findChild<TmTexte*>("resume")->texte(),
            QStringLiteral("2 entretien(s) sur la carte · 4 sans position GPS"));
  ouverte->choisirPastille(1);
  attendre();
  ouverte->findChild<TmBouton*>("ouvrir-fiche")->click();
  attendre();
  auto* fiches = qobject_cast<FichesPage*>(page->pageOuverte());
  ASSERT_NE(fiches, nullptr);
  ASSERT_TRUE(fiches->choisie());
  fiches->retour();
  attendre();
  EXPECT_EQ(page->pageOuverte(), ouverte);
  ouverte->retour();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
}

TEST_F(Etapes, LeSuiviDesEnqueteursSaufPourUnEnqueteur) {
  FichierProjet::avec(chemin_, [](FichierProjet& f) { f.publierQuestionnaire(); });
  auto page = ouvrir();
  page->montrerEtape(1);
  attendre();
  auto* suivi = qobject_cast<QAbstractButton*>(page->findChild<QWidget*>("collecte-suivi"));
  ASSERT_NE(suivi, nullptr);
  suivi->click();
  attendre();
  auto* ouverte = qobject_cast<SuiviEnqueteursPage*>(page->pageOuverte());
  ASSERT_NE(ouverte, nullptr);
  EXPECT_EQ(ouverte->jours().size(), 1);
  ouverte->retour();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  page.reset();

  role(QStringLiteral("enqueteur"));
  auto enqueteur = ouvrir();
  enqueteur->montrerEtape(1);
  attendre();
  EXPECT_EQ(enqueteur->findChild<QWidget*>("collecte-suivi"), nullptr);
  EXPECT_NE(enqueteur->findChild<QWidget*>("collecte-carte"), nullptr);
}

// The collection step opens the paper screen through the factory it is
// given (none: no control); when that screen closes, the collection and the
// data are read again.
TEST_F(Etapes, QuestionnairePapierParSaFabrique) {
  {
    auto page = ouvrir();
    page->montrerEtape(1);
    attendre();
    EXPECT_EQ(page->findChild<QWidget*>("collecte-papier"), nullptr);
  }
  FichierProjet::avec(chemin_, [](FichierProjet& f) { f.publierQuestionnaire(); });
  QStringList chemins;
  std::function<void()> fermer;
  QPointer<QWidget> ouverte;
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &appareil_;
  e.papier = [&](const QString& chemin, std::function<void()> f) -> QWidget* {
    chemins << chemin;
    fermer = std::move(f);
    ouverte = new QWidget;
    return ouverte;
  };
  for (const int largeur : {1280, 900}) {
    SCOPED_TRACE(largeur);
    chemins.clear();
    auto page = std::make_unique<ProjetPage>(e, [] {});
    page->resize(largeur, 720);
    page->show();
    attendre();
    page->montrerEtape(2);
    page->montrerEtape(1);
    attendre();
    ASSERT_NE(page->donnees(), nullptr);
    const size_t lignes = page->donnees()->tableau()->lignes().size();
    auto* bouton = page->findChild<QAbstractButton*>("collecte-papier");
    ASSERT_NE(bouton, nullptr);
    if (auto* b = qobject_cast<TmBouton*>(bouton)) EXPECT_EQ(b->text(), "Questionnaire papier");
    bouton->click();
    attendre();
    EXPECT_EQ(chemins, QStringList{chemin_});
    EXPECT_EQ(page->pageOuverte(), ouverte.data());
    // A sheet read on paper meanwhile is a new interview.
    FichierProjet::avec(chemin_, [](FichierProjet& f) {
      f.terminerEntretien(f.ajouterRepondant(QStringLiteral("poste-1"), QStringLiteral("papier")).id);
    });
    fermer();
    attendre();
    EXPECT_EQ(page->pageOuverte(), nullptr);
    EXPECT_EQ(page->etape(), 1);
    EXPECT_EQ(page->donnees()->tableau()->lignes().size(), lignes + 1);
  }
}

// The data export opened from the data step and cancelled, then the project
// left for the home screen: the project's name, handed to the export by
// value, is released once, and the page and the home screen go whole (a
// double release shows under AddressSanitizer when the page is freed).
TEST_F(Etapes, ExportAnnulePuisRetourALAccueil) {
  DepotProjets depot(dossier_.path());
  AccueilPage accueil(AccueilPage::Entrees{&depot, &appareil_});
  accueil.resize(1280, 820);
  accueil.show();
  CarteProjet* carte = nullptr;
  attendreQue([&] { return (carte = essais::trouver<CarteProjet>(accueil, QString())) != nullptr; });
  ASSERT_NE(carte, nullptr);
  QTest::mouseClick(carte->carte(), Qt::LeftButton);
  attendre();
  auto* page = qobject_cast<ProjetPage*>(accueil.pageOuverte());
  ASSERT_NE(page, nullptr);
  attendreQue([&] { return essais::trouver<QWidget>(*page, QStringLiteral("carte-projet-actif")) != nullptr; });

  TmElementNavigation* donnees = nullptr;
  for (auto* n : page->findChildren<TmElementNavigation*>())
    if (n->isVisible() && n->nomSemantique() == QStringLiteral("Données")) donnees = n;
  ASSERT_NE(donnees, nullptr);
  QTest::mouseClick(donnees, Qt::LeftButton);
  attendre();
  ASSERT_EQ(page->etape(), 2);

  auto* exporter = essais::trouver<TmBouton>(*page, QStringLiteral("exporter"));
  ASSERT_NE(exporter, nullptr);
  QTest::mouseClick(exporter, Qt::LeftButton);
  attendre();
  auto* dialogue = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->titre()->texte(), "Exporter les données");
  QTest::mouseClick(dialogue->findChild<TmBouton*>(QStringLiteral("annuler")), Qt::LeftButton);
  attendre();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  QPointer<ProjetPage> garde(page);
  QTest::mouseClick(essais::trouver<QWidget>(*page, QStringLiteral("carte-projet-actif")), Qt::LeftButton);
  attendreQue([&] { return garde.isNull(); });
  EXPECT_TRUE(garde.isNull());
  EXPECT_EQ(accueil.pageOuverte(), nullptr);
  attendreQue([&] { return essais::trouver<CarteProjet>(accueil, QString()) != nullptr; });
  auto* revue = essais::trouver<CarteProjet>(accueil, QString());
  ASSERT_NE(revue, nullptr);
  EXPECT_EQ(revue->projet().nom, "Enquête marchés");
}

}  // namespace
}  // namespace tessamuro

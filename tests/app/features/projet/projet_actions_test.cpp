// The project page's actions beyond moving between steps: the publication's
// confirmation, the indicators over the analysis, the first questionnaire
// from an XLSForm workbook or a template, the deferred first step,
// discarding a draft, what each collection tool makes the page read again
// when it closes, saves that fail before publishing or sending, a reader on a
// phone, the analysis without the engine, and actions over a file that is
// gone.
#include "page_projet_essais.h"

#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "donnees/export_classeur.h"
#include "echantillon/plan.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/audio/audios_page.h"
#include "features/carte/carte_page.h"
#include "features/collecte/fiches_page.h"
#include "features/collecte/pieces_jointes_page.h"
#include "features/collecte/qualite_page.h"
#include "features/collecte/saisie_page.h"
#include "features/collecte/suivi_enqueteurs_page.h"
#include "features/donnees/donnees_etat.h"
#include "features/echantillon/echantillon_page.h"
#include "features/indicateurs/indicateurs_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/import_xlsform.h"
#include "features/rapport/rapport_etat.h"
#include "qt/attendre.h"
#include "resultats/rapport.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::Langue;
using essais::textesVisibles;
using essais::trouver;

class Actions : public essais_projet::PageProjet {};

// The confirmation names the version and warns of the findings still open:
// none, one in the singular, several with their count.
TEST_F(Actions, LaConfirmationDePublicationCompteLesPoints) {
  const struct {
    int sansTexte;  // questions with no text: one finding each
    const char* alerte;
    bool publier;
  } cas[] = {{0, nullptr, false}, {1, "1 point à vérifier reste ouvert.", false},
             {3, "3 points à vérifier restent ouverts.", true}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sansTexte);
    avec([&](FichierProjet& f) {
      Questionnaire q = *f.questionnaire();
      q.sections[0].questions.resize(1);
      for (int i = 0; i < c.sansTexte; ++i)
        q.sections[0].questions.push_back(Question{.id = QStringLiteral("v%1").arg(i), .type = "texte_court"});
      f.enregistrerQuestionnaire(q);
    });
    auto page = ouvrir();
    ASSERT_EQ(int(page->editeur()->points.size()), c.sansTexte);
    const int version = page->editeur()->version;
    QString titre;
    QStringList alertes;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->objectName(), "dialogue-publier");
      titre = d->titre()->texte();
      for (auto* a : d->findChildren<TmAlerte*>()) alertes << a->texte();
      EXPECT_TRUE(textesVisibles(*d).contains(
          "Les entretiens utiliseront cette version. Vos prochaines modifications formeront la version suivante."));
      if (c.publier) d->findChild<TmBouton*>(QStringLiteral("publier-confirmer"))->click();
      else d->reject();
    });
    page->publier();
    attendre();
    EXPECT_EQ(titre, QStringLiteral("Publier la version %1 ?").arg(version));
    EXPECT_EQ(alertes, c.alerte ? QStringList{QString::fromUtf8(c.alerte)} : QStringList{});
    EXPECT_EQ(page->etape(), c.publier ? 1 : 0);
    avec([&](FichierProjet& f) { EXPECT_EQ(f.versionPubliee(), c.publier ? version : 0); });
  }
}

// The indicators open over the analysis step, which stays underneath with
// the same analysis state when they close.
TEST_F(Actions, LesIndicateursSOuvrentSurLAnalyse) {
  auto page = ouvrir();
  page->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page->analyse();
  auto* vue = trouver<AnalyseVue>(*page, QString());
  ASSERT_NE(vue, nullptr);
  vue->choisirOnglet(6);
  attendre();
  auto* indicateurs = qobject_cast<IndicateursPage*>(page->pageOuverte());
  ASSERT_NE(indicateurs, nullptr);
  EXPECT_EQ(page->etape(), 3);
  trouver<TmBoutonIcone>(*indicateurs, QStringLiteral("retour"))->click();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);
  EXPECT_EQ(page->etape(), 3);
  EXPECT_EQ(page->analyse(), analyse);
  EXPECT_NE(trouver<AnalyseVue>(*page, QString()), nullptr);
}

// --- The first questionnaire -------------------------------------------------------------------------

// An XLSForm workbook becomes the first questionnaire once its summary is
// confirmed, without a study kind; a template sets the kind; a cancelled
// summary writes nothing.
TEST_F(Actions, PremierQuestionnaireDUnClasseurOuDUnModele) {
  const auto L = [](std::initializer_list<const char*> cellules) {
    QList<CelluleClasseur> r;
    for (const char* c : cellules) r.push_back(QString::fromUtf8(c));
    return r;
  };
  poste_.classeur = FichierChoisi{
      QStringLiteral("marches.xlsx"),
      exportation::ecrireClasseur({{"survey", {L({"type", "name", "label"}), L({"integer", "age", "Âge"}),
                                               L({"text", "marche", "Marché fréquenté"})}},
                                   {"settings", {L({"form_title"}), L({"Marchés d'Abidjan"})}}})};
  const QString sans = dossier_.filePath(QStringLiteral("nouveau.tessamuro"));
  for (const bool confirme : {false, true}) {
    SCOPED_TRACE(confirme);
    QFile::remove(sans);
    FichierProjet::creer(sans, QStringLiteral("Nouveau")).fermer();
    auto page = ouvrir(1280, sans);
    ASSERT_EQ(page->editeur(), nullptr);
    ASSERT_NE(trouver<QWidget>(*page, QStringLiteral("projet-debut")), nullptr);
    trouver<QAbstractButton>(*page, QStringLiteral("debut-xlsform"))->click();
    attendre();
    auto* resume = page->findChild<xlsform_dialogues::ResumeXlsformDialogue*>();
    ASSERT_NE(resume, nullptr);
    if (confirme) resume->findChild<TmBouton*>(QStringLiteral("importer"))->click();
    else resume->reject();
    attendreQue([&] { return !confirme || page->editeur(); });
    attendre();
    FichierProjet::avec(sans, [&](FichierProjet& f) {
      EXPECT_EQ(f.questionnaire().has_value(), confirme);
      EXPECT_EQ(f.genreEtude(), "");
      if (confirme) EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), "Marchés d'Abidjan");
    });
    EXPECT_EQ(page->editeur() != nullptr, confirme);
    if (confirme) {
      EXPECT_EQ(page->editeur()->questionnaire.nombreQuestions(), 2);
      EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("bandeau-plan")), nullptr);
    }
  }
  QFile::remove(sans);
  FichierProjet::creer(sans, QStringLiteral("Nouveau")).fermer();
  auto page = ouvrir(1280, sans);
  page->demanderModele = [] { return std::optional(*modeles_prets::trouver("satisfaction")); };
  trouver<QAbstractButton>(*page, QStringLiteral("debut-modele"))->click();
  attendre();
  ASSERT_NE(page->editeur(), nullptr);
  FichierProjet::avec(sans, [](FichierProjet& f) {
    EXPECT_EQ(f.genreEtude(), "marche");
    EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), "Nouveau");
  });
}

// The first picture is built on the questionnaire step; an interviewer's
// own step follows once it is on screen, with the editor saved.
TEST_F(Actions, LaPremiereEtapeDiffereeSuitLaPremiereImage) {
  avec([](FichierProjet& f) {
    f.publierQuestionnaire();
    f.definirInfo(QStringLiteral("mon_role"), QStringLiteral("enqueteur"));
  });
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &poste_;
  ProjetPage page(std::move(e), [] {});
  page.resize(1280, 720);
  EXPECT_EQ(page.etape(), 0);
  EXPECT_EQ(page.etapesPermises(), QList<int>{1});
  page.show();
  attendreQue([&] { return page.etape() == 1; });
  EXPECT_EQ(page.etape(), 1);
  EXPECT_EQ(entete(page).first, "Suivi de la collecte");
  EXPECT_EQ(page.findChild<TmBarreBasse*>(), nullptr);
}

// --- The collection step ------------------------------------------------------------------------------

// Discarding a draft asks first; once confirmed the draft is no longer
// counted but its answers stay in the file; a file that cannot be written
// says so in the collection step.
TEST_F(Actions, AbandonnerUnBrouillonGardeSesReponses) {
  Repondant brouillon;
  avec([&](FichierProjet& f) {
    f.publierQuestionnaire();
    brouillon = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
    f.definirReponses(brouillon.id, ageId_, {Json(41)});
  });
  auto page = ouvrir();
  page->montrerEtape(2);
  page->montrerEtape(1);
  attendre();
  const size_t lignes = page->donnees()->tableau()->lignes().size();
  QList<qint64> demandes;
  bool reponse = false;
  page->demanderAbandon = [&](qint64 numero) {
    demandes << numero;
    return reponse;
  };
  page->abandonner(brouillon);
  EXPECT_EQ(demandes, QList<qint64>{brouillon.numero});
  avec([&](FichierProjet& f) { EXPECT_TRUE(f.repondant(brouillon.id)); });

  reponse = true;
  page->abandonner(brouillon);
  attendre();
  EXPECT_EQ(page->etape(), 1);
  EXPECT_FALSE(page->messageCollecte());
  avec([&](FichierProjet& f) {
    for (const Repondant& r : f.repondants()) EXPECT_NE(r.id, brouillon.id);
    EXPECT_EQ(f.reponsesDe(brouillon.id).value(ageId_), QList<Json>{Json(41)});
  });
  page->montrerEtape(2);
  attendre();
  EXPECT_EQ(page->donnees()->tableau()->lignes().size(), lignes) << "a draft was never a row";

  page->montrerEtape(1);
  QFile::remove(chemin_);
  page->abandonner(brouillon);
  attendre();
  EXPECT_EQ(page->etape(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "L'entretien n'a pas pu être abandonné. Réessayez.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
  Langue anglais(QLocale::English);
  page->abandonner(brouillon);
  EXPECT_EQ(page->messageCollecte()->first, "The interview could not be discarded. Try again.");
}

// What each collection tool makes the page read again when it closes: the
// collection (its expected responses here), the plan of the banner, the
// data; interview entry also clears the step's message.
TEST_F(Actions, CeQueChaqueOutilFaitRelire) {
  avec([](FichierProjet& f) { f.publierQuestionnaire(); });
  std::function<void()> fermerPapier;
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &poste_;
  e.papier = [&](const QString&, std::function<void()> fermer) -> QWidget* {
    fermerPapier = std::move(fermer);
    return new QWidget;
  };
  enum Outil { saisie, echantillon, qualite, papier, suivi, carte, fiches, audios, pieces };
  const struct {
    Outil outil;
    const char* nom;
    bool collecte, plan, donnees, messageEfface;
  } cas[] = {
      {saisie, "saisie", true, false, false, true},     {echantillon, "échantillon", true, true, true, false},
      {qualite, "qualité", true, false, false, false},
      {papier, "papier", true, false, true, false},     {suivi, "suivi", false, false, true, false},
      {carte, "carte", false, false, true, false},      {fiches, "fiches", false, false, true, false},
      {audios, "audios", false, false, false, false},   {pieces, "pièces", false, false, false, false},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    ++n;
    ProjetPage page(e, [] {});
    page.resize(1280, 720);
    page.show();
    attendre();
    page.montrerEtape(2);
    page.montrerEtape(1);
    page.planResume();
    // A message left by an earlier action.
    page.demanderPublication = [](int, int) { return true; };
    page.publier();
    attendre();
    ASSERT_TRUE(page.messageCollecte());
    const size_t lignes = page.donnees()->tableau()->lignes().size();
    switch (c.outil) {
      case saisie: page.saisir(); break;
      case echantillon: page.ouvrirEchantillon(); break;
      case qualite: page.ouvrirQualite(); break;
      case papier: page.ouvrirPapier(); break;
      case suivi: page.ouvrirSuiviEnqueteurs(); break;
      case carte: page.ouvrirCarte(); break;
      case fiches: page.ouvrirFiches(); break;
      case audios: page.ouvrirAudios(); break;
      case pieces: page.ouvrirPiecesJointes(); break;
    }
    attendre();
    QWidget* ouverte = page.pageOuverte();
    ASSERT_NE(ouverte, nullptr);
    // Meanwhile: a new target, a new plan, one more interview.
    avec([&](FichierProjet& f) {
      f.definirInfo(QStringLiteral("reponses_attendues"), QString::number(100 + n));
      plan::enregistrerPlan(f, PlanEchantillon{}.copier({.technique = Technique::convenance, .taille = 100 + n}));
      f.terminerEntretien(f.ajouterRepondant(QStringLiteral("poste-1"), QStringLiteral("saisie")).id);
    });
    switch (c.outil) {
      case saisie: emit qobject_cast<SaisiePage*>(ouverte)->fermee(); break;
      case echantillon: emit qobject_cast<EchantillonPage*>(ouverte)->fermee(); break;
      case qualite: emit qobject_cast<QualitePage*>(ouverte)->fermee(); break;
      case papier: fermerPapier(); break;
      case suivi: emit qobject_cast<SuiviEnqueteursPage*>(ouverte)->fermee(); break;
      case carte: qobject_cast<CartePage*>(ouverte)->retour(); break;
      case fiches: emit qobject_cast<FichesPage*>(ouverte)->fermee(); break;
      case audios: emit qobject_cast<AudiosPage*>(ouverte)->fermee(); break;
      case pieces: emit qobject_cast<PiecesJointesPage*>(ouverte)->fermee(); break;
    }
    attendre();
    EXPECT_EQ(page.pageOuverte(), nullptr);
    EXPECT_EQ(page.etape(), 1);
    EXPECT_EQ(page.etatDeLEtape().contains(QStringLiteral("%1 réponses attendues").arg(100 + n)), c.collecte)
        << page.etatDeLEtape().toStdString();
    EXPECT_EQ(page.planResume() && page.planResume()->taille == 100 + n, c.plan);
    EXPECT_EQ(page.donnees()->tableau()->lignes().size(), c.donnees ? lignes + 1 : lignes);
    EXPECT_EQ(!page.messageCollecte(), c.messageEfface);
  }
}

// --- Saves that fail ---------------------------------------------------------------------------------

// Publishing after a save that failed (the file was away meanwhile) asks
// nothing and publishes nothing, says so and shows the collection step;
// sending the project file then copies nothing.
TEST_F(Actions, UnEnregistrementEchoueNePublieNiNEnvoieRien) {
  auto page = ouvrir();
  const QString ailleurs = chemin_ + QStringLiteral(".ailleurs");
  const auto sansLeFichier = [&](const std::function<void()>& action) {
    ASSERT_TRUE(QFile::rename(chemin_, ailleurs));
    action();
    ASSERT_TRUE(QFile::rename(ailleurs, chemin_));
  };
  EditeurEtat& e = *page->editeur();
  e.questionnaire.sections[0].questions[0].texte.definir("fr", "Quel âge avez-vous ?");
  e.modifie();
  page->demanderPublication = [](int, int) {
    ADD_FAILURE() << "asked to publish what the file does not hold";
    return true;
  };
  sansLeFichier([&] { page->publier(); });
  attendre();
  EXPECT_EQ(page->etape(), 1);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "Le questionnaire n'a pas pu être publié. Réessayez.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
  avec([](FichierProjet& f) { EXPECT_EQ(f.versionPubliee(), 0); });

  sansLeFichier([&] { essais::attendre(page->envoyerFichier()); });
  EXPECT_EQ(poste_.copies, 0);
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "Le fichier projet n'a pas pu être envoyé. Réessayez.");
  EXPECT_TRUE(e.erreurEnregistrement);
}

// A reader on a phone: three navigation items, and no export at any step,
// of the data, of a chart or of the report.
TEST_F(Actions, UnLecteurSurUnTelephone) {
  avec([](FichierProjet& f) {
    f.definirInfo(QStringLiteral("mon_role"), QStringLiteral("lecteur"));
    rapport::enregistrerRapport(f, Rapport{"libre", {}});
  });
  auto page = ouvrir(390);
  attendreQue([&] { return page->etape() == 2; });
  auto* bas = trouver<TmBarreBasse>(*page, QStringLiteral("projet-navigation"));
  ASSERT_NE(bas, nullptr);
  QStringList noms;
  for (auto* e : bas->elements()) noms << e->nomSemantique();
  EXPECT_EQ(noms, (QStringList{"Données", "Analyse", "Rapport"}));
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("exporter")), nullptr);
  page->choisirEtape(1);
  attendre();
  page->analyse()->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(0).id);
  attendreQue([&] { return !page->analyse()->occupe() && page->analyse()->resultat(); });
  page->ouvrirGraphique();
  attendre();
  ASSERT_NE(page->graphique(), nullptr);
  EXPECT_NE(trouver<QWidget>(*page, QStringLiteral("graphique-garder")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("graphique-exporter")), nullptr);
  page->choisirEtape(2);
  attendreQue([&] { return page->rapport() && page->rapport()->rapport(); });
  attendre();
  EXPECT_EQ(page->etape(), 4);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("rapport-pdf")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("rapport-word")), nullptr);
}

// --- The analysis without the engine -----------------------------------------------------------------

TEST_F(Actions, SansMoteurNiGraphiqueNiAjoutAuRapport) {
  for (const int largeur : {1280, 600}) {
    SCOPED_TRACE(largeur);
    for (const bool moteur : {true, false}) {
      auto page = ouvrir(largeur);
      if (!moteur) page->moteur = [] { return std::optional<MoteurNatif>(); };
      page->montrerEtape(3);
      attendre();
      ASSERT_NE(page->analyse(), nullptr);
      EXPECT_EQ(page->analysePossible(), moteur);
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("analyse-graphique")) != nullptr, moteur) << moteur;
      EXPECT_EQ(trouver<QWidget>(*page, QStringLiteral("analyse-garder")) != nullptr, moteur) << moteur;
    }
  }
}

// --- A file that is gone --------------------------------------------------------------------------------

// Every action over a project file removed after the page opened ends
// without throwing into the event loop.
TEST_F(Actions, AucuneActionNeLaisseFuirUnEchec) {
  avec([](FichierProjet& f) { f.publierQuestionnaire(); });
  auto page = ouvrir();
  page->demanderPublication = [](int, int) { return true; };
  page->demanderNouveauNom = [](const QString&) { return std::optional<QString>(QStringLiteral("Autre")); };
  page->demanderAbandon = [](qint64) { return true; };
  page->demanderProtection = [] { return true; };
  page->montrerEtape(3);
  attendre();
  page->analyse()->choisir(QStringLiteral("variable"), page->donnees()->tableau()->variables().at(0).id);
  attendreQue([&] { return !page->analyse()->occupe(); });
  page->montrerEtape(0);
  attendre();
  QFile::remove(chemin_);
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"publier", [&] { page->publier(); }},
      {"renommer", [&] { page->renommer(); }},
      {"abandonner", [&] { page->abandonner(Repondant{.id = QStringLiteral("x"), .numero = 9}); }},
      {"carte", [&] { page->ouvrirCarte(); }},
      {"suivi", [&] { page->ouvrirSuiviEnqueteurs(); }},
      {"échantillon", [&] { page->ouvrirEchantillon(); }},
      {"étapes", [&] {
         for (int etape : {1, 2, 3, 4, 0}) page->montrerEtape(etape);
       }},
      {"garder", [&] {
         page->montrerEtape(3);
         page->garder();
       }},
      {"codage", [&] { page->ouvrirCodage(); }},
      {"protéger", [&] { page->proteger(); }},
  };
  for (const auto& [nom, action] : actions) {
    SCOPED_TRACE(nom);
    if (!page->resume()) break;  // the project is read again and shows its error view
    EXPECT_NO_THROW({
      action();
      attendre();
    });
  }
  EXPECT_FALSE(page->resume());
  EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("projet-erreur")), nullptr);
}

}  // namespace
}  // namespace tessamuro

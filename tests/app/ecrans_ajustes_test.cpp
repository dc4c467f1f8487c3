// The screens a new user meets first fit their window: the questionnaire
// editor, each dialog and the "More" tab, at 1024, 1280 and 1920 wide and in
// the compact layout, in French and in English, with and without low
// vision. Each is rendered to PNG under sorties-tests/ecrans, to be looked
// at, and measured: no horizontal scroll bar, nothing outside its parent, no
// text or button cut.
#include "app.h"
#include "design/barre_vocale.h"
#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "features/accueil/accueil_simple.h"
#include "features/accueil/actions_projet.h"
#include "features/accueil/code_ouverture.h"
#include "features/accueil/dialogue_nouveau_projet.h"
#include "features/accueil/modeles_vue.h"
#include "features/accueil/suppression_projet.h"
#include "features/fermeture/gardien_fermeture.h"
#include "features/projet/protection_dialogues.h"
#include "features/projet/renommer_dialogue.h"
#include "features/questionnaire/editeur_filtre.h"
#include "features/projet/projet_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_pieces.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "reglages.h"
#include "qt/cadres.h"
#include "qt/exemple_questionnaire.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

namespace tessamuro {
namespace {

// One window size of the test matrix. `nom` goes into both the gtest case name and the PNG file
// name, so it must stay unique and keep to letters, digits and underscores. `compact` is set by
// hand rather than derived from the width: it picks the mobile theme and the way a question is
// opened.
struct Fenetre {
  const char* nom;
  int largeur;
  int hauteur;
  bool compact;
};

constexpr Fenetre fenetres[] = {
    {"1024", 1024, 720, false}, {"1280", 1280, 720, false}, {"1920", 1920, 1080, false}, {"compact", 420, 760, true}};

using Variante = std::tuple<Fenetre, QLocale::Language, bool>;

// Builds names such as "1280_fr" or "compact_en_malvoyant". gtest calls it to name the cases and
// SetUp calls it for the file suffix, so a failing case and its picture carry the same name. Two
// variants with the same name would be refused by gtest and would overwrite each other's PNG.
std::string nomVariante(const ::testing::TestParamInfo<Variante>& info) {
  const auto& [fenetre, langue, malvoyant] = info.param;
  return std::string(fenetre.nom) + (langue == QLocale::French ? "_fr" : "_en") + (malvoyant ? "_malvoyant" : "");
}

class Ecrans : public ::testing::TestWithParam<Variante> {
 protected:
  // Language and reading scale are set through static calls and outlive the test, so they are put
  // in place before any widget is built and put back by TearDown.
  void SetUp() override {
    const auto& [fenetre, langue, malvoyant] = GetParam();
    fenetre_ = fenetre;
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(langue)));
    TmTypo::definirLecture(malvoyant ? 1.3 : 1.0, malvoyant);
    const TmTheme base = malvoyant ? TmTheme::contraste() : TmTheme::clair();
    // The mobile theme is made from `base`, so the compact window in low vision starts from the
    // contrast theme and not from the light one.
    theme_ = fenetre.compact ? TmTheme::mobile(base) : base;
    sortie_ = QStringLiteral(TM_SORTIES_TESTS "/ecrans");
    QDir().mkpath(sortie_);
    // Only `param` is read by nomVariante, so the index 0 given here has no effect on the suffix.
    suffixe_ = QString::fromStdString(nomVariante({GetParam(), 0}));
  }

  // Returns to normal scale and French, which later tests in the same process would otherwise
  // inherit from the last variant.
  void TearDown() override {
    TmTypo::definirLecture(1.0, false);
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  }

  // Shows the screen at the variant's size, saves its picture and reports
  // what does not fit.
  void montrer(QWidget& ecran) {
    // The theme comes before the size and the first show, so the first layout is already made with
    // the fonts and measures of the variant.
    TmTheme::appliquer(&ecran, theme_);
    ecran.resize(fenetre_.largeur, fenetre_.hauteur);
    ecran.show();
    essais::attendre();
  }

  // `coupureVoulue` answers true for a widget whose cut text is accepted; left empty, no exception
  // is made. The picture is saved before the measurement, and both checks are EXPECTs, so a screen
  // that overflows still leaves its PNG and the remaining screens are still visited.
  void verifier(QWidget& ecran, const QString& nom,
                const std::function<bool(const QWidget&)>& coupureVoulue = {}) {
    essais::attendre();
    essais::laisserSePoser();
    const QString chemin = QStringLiteral("%1/%2-%3.png").arg(sortie_, nom, suffixe_);
    EXPECT_TRUE(ecran.grab().save(chemin)) << chemin.toStdString();
    const QStringList fautes = essais::debordements(ecran, coupureVoulue);
    EXPECT_TRUE(fautes.isEmpty()) << nom.toStdString() << " :\n  " << fautes.join("\n  ").toStdString();
  }

  Fenetre fenetre_{};
  TmTheme theme_ = TmTheme::clair();
  QString sortie_;
  QString suffixe_;
  // gtest builds a new fixture for each case, so every variant starts with an empty folder,
  // deleted along with the fixture.
  QTemporaryDir racine_;
};

// The outline's rows and the card titles are cut to one line by design.
bool ligneDuPlan(const QWidget& w) {
  // The climb starts at the widget itself, so a label nested deep inside a "plan-" row is accepted
  // as well as the row. It ends at the top-level widget, whose parent is null.
  for (const QWidget* a = &w; a; a = a->parentWidget())
    if (a->objectName().startsWith(QLatin1String("plan-"))) return true;
  return false;
}

TEST_P(Ecrans, EditeurDeQuestionnaire) {
  DepotProjets questionnaires(racine_.filePath("projets/Questionnaires"));
  const QString chemin = questionnaires.creer("Guide vendeuses").chemin;
  {
    // The file is filled and closed before ProjetPage is given the same path, so the page opens a
    // complete questionnaire.
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.enregistrerQuestionnaire(exemple::complet());
    f.fermer();
  }
  ProjetPage page({chemin, true, false, {}}, [] {});
  montrer(page);
  ASSERT_NE(page.editeur(), nullptr);
  EditeurEtat& etat = *page.editeur();
  verifier(page, "editeur-toutes", ligneDuPlan);
  // These ids have to exist in `exemple::complet()`, the questionnaire saved above. The same page
  // serves all four, each question being opened over the state left by the previous one.
  for (const char* id : {"q-sexe", "q-radio", "q-services", "q-age"}) {
    // The compact layout opens a question through the page, by id; the wide ones go through the
    // editor's state, which takes the question object itself.
    if (fenetre_.compact) {
      page.ouvrirQuestion(QString::fromLatin1(id));
    } else {
      Question* q = questionParId(etat, QString::fromLatin1(id));
      ASSERT_NE(q, nullptr);
      etat.ouvrir(*q);
    }
    verifier(page, QStringLiteral("editeur-") + QString::fromLatin1(id), ligneDuPlan);
  }
}

// The whole application inside a main window, made the way the program
// makes it: the settings give the language, low vision and the design.
}  // namespace
// Sits outside the anonymous namespace and so has external linkage, unlike the helpers around it.
// The window returned owns the application widget and, through it, the settings and the store.
// `racine` is only borrowed: declare it before the window, so that the window is destroyed before
// the folder it works in.
std::unique_ptr<QMainWindow> application(const QTemporaryDir& racine, QLocale::Language langue, bool malvoyant,
                                         bool nouveauDesign = true) {
  const QString support = racine.filePath("support");
  ObjetsDuLancement o;
  o.dossierProjets = racine.filePath("projets");
  o.depot = std::make_unique<DepotProjets>(o.dossierProjets);
  o.langue = ReglageLangue::lire(support);
  // Each choice is forced after the read, so the variant does not depend on what the support
  // folder holds. The appearance below is the exception: it stays as read.
  o.langue->choisir(langue == QLocale::French ? Langue::francais : Langue::anglais);
  o.design = ReglageDesign::lire(support);
  o.design->choisir(nouveauDesign);
  o.malvoyant = ReglageMalvoyant::lire(support);
  o.malvoyant->choisir(malvoyant);
  o.apparence = ReglageApparence::lire(support);
  auto fenetre = std::make_unique<QMainWindow>();
  fenetre->setCentralWidget(new TessamuroApp(std::move(o)));
  return fenetre;
}

namespace {
// In low vision, with either design, a project opened in a window of 1280 by
// 720 leaves the window its height: the voice bar at its bottom stays in sight.
TEST(EcransMalvoyant, UnProjetOuvertGardeLaHauteurDeLaFenetre) {
  for (const bool nouveauDesign : {false, true}) {
    // A new folder for each design, so the second round neither meets the project nor the settings
    // of the first.
    QTemporaryDir racine;
    auto hote = application(racine, QLocale::French, true, nouveauDesign);
    hote->resize(1280, 720);
    hote->show();
    essais::attendre();
    auto* accueil = hote->findChild<AccueilPage*>();
    ASSERT_NE(accueil, nullptr);
    // The project is made on disk through a second, temporary store on the same folder, then
    // handed straight to the home page, without waiting for its list to show it.
    const ResumeProjet projet = DepotProjets(racine.filePath("projets")).creer("Marché de Treichville");
    accueil->ouvrir(projet);
    essais::attendreQue([&] { return hote->findChild<ProjetPage*>() != nullptr; });
    essais::attendre();
    ASSERT_NE(hote->findChild<ProjetPage*>(), nullptr) << nouveauDesign;
    EXPECT_EQ(hote->height(), 720) << nouveauDesign;
    // Qt enlarges a window whose layout needs more room than it has, so a minimum above 720 would
    // push the bottom of the page out of sight.
    EXPECT_LE(hote->minimumSizeHint().height(), 720) << nouveauDesign;
    // The point mapped is just below the bar's last row of pixels, hence "at most": a bar 60 high
    // placed at 660 gives 720 and passes. Hidden bars are skipped, since their position says
    // nothing about what the user sees.
    for (auto* barre : hote->findChildren<TmBarreVocale*>())
      if (barre->isVisible())
        EXPECT_LE(barre->mapTo(hote.get(), QPoint(0, barre->height())).y(), hote->height()) << nouveauDesign;
    // The window goes first, while its folder still exists and before the scale changes under it.
    // This test does not use the Ecrans fixture, so it resets the scale itself.
    hote.reset();
    TmTypo::definirLecture(1.0, false);
  }
}

// `montrer` is not used here: the application is built from its own settings, so the fixture's
// theme is not applied over it. The fixture still supplies the folder and the file suffix.
TEST_P(Ecrans, OngletPlus) {
  const auto& [fenetre, langue, malvoyant] = GetParam();
  auto hote = application(racine_, langue, malvoyant);
  hote->resize(fenetre.largeur, fenetre.hauteur);
  hote->show();
  essais::attendre();
  auto* accueil = hote->findChild<AccueilPage*>();
  ASSERT_NE(accueil, nullptr);
  accueil->etat().setOnglet(OngletSimple::plus);
  verifier(*hote, "plus");
}

// The window a dialog stands over, at the variant's size.
class Fond : public QWidget {
 public:
  explicit Fond(const Fenetre& f) { resize(f.largeur, f.hauteur); }
};

// Opens a modal dialog with `ouvrir` and, while it is shown, lets `agir`
// use it, then measures it and closes it.
TEST_P(Ecrans, Dialogues) {
  Fond fond(fenetre_);
  montrer(fond);
  // `ouvrir` has to block until its dialog closes. The timer is queued first and fires inside the
  // dialog's own event loop, where the dialog is found as the active modal widget, used, measured
  // and rejected; the rejection lets `ouvrir` return. The timer's function reads this call's
  // locals by reference, which is why `ouvrir` must not return early.
  const auto dialogue = [&](const QString& nom, const std::function<void()>& ouvrir,
                            const std::function<void(TmDialogue&)>& agir = {}) {
    bool vu = false;
    QTimer::singleShot(0, &fond, [&] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      if (!d) {
        ADD_FAILURE() << nom.toStdString() << " : aucun dialogue";
        // Any other modal widget is closed, or its event loop would keep `ouvrir` blocked and hang
        // the test.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      if (agir) agir(*d);
      verifier(*d, QStringLiteral("dialogue-") + nom);
      // Every dialog keeps inside its window.
      const QRect dansLaFenetre(d->mapTo(&fond, QPoint(0, 0)), d->size());
      // `mapTo` requires `fond` to be an ancestor of the dialog, so every dialog opened here needs
      // `fond`, or a child of it, as its parent. A dialog exactly as large as the window passes.
      EXPECT_TRUE(fond.rect().contains(dansLaFenetre)) << nom.toStdString();
      vu = true;
      d->reject();
    });
    ouvrir();
    // Without this check, a dialog that never appeared would count as one that fits.
    EXPECT_TRUE(vu) << nom.toStdString();
  };
  // A validation message makes the dialog grow: the name left empty, "Create" pressed.
  dialogue("nouveau-projet", [&] { DialogueNouveauProjet::demanderProjet(&fond); }, [](TmDialogue& d) {
    QTest::mouseClick(d.findChild<TmBouton*>("creer"), Qt::LeftButton);
    essais::attendre();
  });
  dialogue("nouveau-questionnaire", [&] { DialogueNouveauProjet::demanderQuestionnaire(&fond); });
  dialogue("nouvelle-enquete", [&] {
    // This function returns the dialog without running it, so the caller runs it and deletes it.
    TmDialogue* d = accueil_simple::dialogueNouvelleEnquete(&fond);
    d->exec();
    delete d;
  });
  dialogue("fermeture", [&] { dialogueFermeture(&fond, true); });
  dialogue("fermeture-echec", [&] { dialogueEchecFermeture(&fond); });
  dialogue("renommer", [&] { dialogue_nouveau::demanderNouveauNom(&fond, "Guide vendeuses"); });
  dialogue("mot-de-passe", [&] {
    protection_dialogues::demanderMotDePasse(&fond, [](const QString&) { return false; }, "Enquête ménages Bouaké");
  });
  dialogue("code-ouverture", [&] {
    code_ouverture::demanderCodeOuverture(&fond, racine_.filePath("p.tessamuro"), nullptr, "Enquête ménages Bouaké",
                                          [](const QString&) { return false; }, std::nullopt);
  });
  dialogue("nouveau-code", [&] { options_projet::demanderNouveauCode(&fond); });
  dialogue("supprimer", [&] {
    options_projet::confirmerSuppression(&fond, {}, "Enquête ménages Bouaké", PreuveSuppression::nom, 24,
                                         [](const QString&) { return ReponseCode::faux; });
  });
  dialogue("informer", [&] {
    options_projet::informer(&fond, texteIu("Projet supprimé", "Project deleted"),
                             texteIu("Le projet a été supprimé de cet appareil.", "The project was deleted from this device."));
  });

  // The dialogs of the questionnaire's page.
  DepotProjets questionnaires(racine_.filePath("projets/Questionnaires"));
  const QString chemin = questionnaires.creer("Guide vendeuses").chemin;
  {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.enregistrerQuestionnaire(exemple::complet());
    f.fermer();
  }
  EntreesProjetPage entrees{chemin, true, false, {}};
  entrees.enFaireUnProjet = [] {};
  // As a child of `fond`, the page gives its own dialogs the ancestor that the position check
  // needs. It is a local declared after `fond`, so it is destroyed first and leaves its parent's
  // list of children before `fond` goes.
  ProjetPage page(entrees, [] {}, &fond);
  page.resize(fond.size());
  // A child added to a window already on screen stays hidden until it is shown explicitly.
  page.show();
  essais::attendre();
  dialogue("publier", [&] { page.demanderPublierSeul(); });
  dialogue("modeles", [&] { page.demanderModele(); });
  dialogue("protection", [&] { protection_dialogues::ouvrirProtection(&fond, chemin); });
  dialogue("langue", [&] { choisirNouvelleLangue(*page.editeur(), &fond); });
  dialogue("banque", [&] { banque_page::choisirDansLaBanque(&fond, *page.editeur()); });

  // Removing a template, from the gallery as the user does it.
  ModelesVue galerie(fenetre_.compact, {}, QuestionnairesSeuls{}, {}, ModelesRetires(racine_.filePath("projets")),
                     &fond);
  galerie.resize(fond.size());
  galerie.show();
  essais::attendre();
  auto* carte = galerie.findChild<QWidget*>(QStringLiteral("modele-satisfaction"));
  ASSERT_NE(carte, nullptr);
  // The search takes the first icon button found in the card, so the removal button must come
  // before any other added there.
  auto* retirer = carte->findChild<TmBoutonIcone*>();
  ASSERT_NE(retirer, nullptr);
  dialogue("retirer-modele", [&] { QTest::mouseClick(retirer, Qt::LeftButton); });
}

// Four windows, two languages and low vision on or off give 16 variants, so the three
// parameterised tests make 48 cases. The generators follow the order of the types in `Variante`.
INSTANTIATE_TEST_SUITE_P(Rendus, Ecrans,
                         ::testing::Combine(::testing::ValuesIn(fenetres),
                                            ::testing::Values(QLocale::French, QLocale::English),
                                            ::testing::Bool()),
                         nomVariante);

}  // namespace
}  // namespace tessamuro

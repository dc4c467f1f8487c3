// The voice mode on screen: the bar's buttons by state, Dictate following the
// chosen field, the welcome said once, and renderings of the bar in the
// high-contrast themes with text 1.3 times larger.
#include "features/voix/mode_vocal.h"

#include "appareil_vocal.h"
#include "design/barre_vocale.h"
#include "design/bouton.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "l10n/app_localizations.h"
#include "qt/fausse_horloge.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::AppareilVocal;
using essais::tourner;
using essais::u;

// Compared letter for letter with what the fake device is told to say and with the bar's message.
// The bytes are UTF-8, so each use goes through u().
const char* bienvenue =
    "Mode malvoyant. En bas de l'écran : Parler pour donner une commande, Dicter pour écrire, Lire pour entendre "
    "l'écran, Silence pour me faire taire. Dites « aide » pour la liste des commandes.";

// Puts ModeVocal around a small screen of one button and one field. SetUp() leaves the window
// hidden, so a test can still change the device before montrer() starts the welcome.
class Mode : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    auto* contenu = new QWidget;
    auto* l = new QVBoxLayout(contenu);
    // Takes the focus when the window opens, so that the field has not had it yet.
    l->addWidget(new QPushButton("Valider"));
    champ_ = new QLineEdit;
    champ_->setAccessibleName("Nom");
    l->addWidget(champ_);
    mode_ = std::make_unique<ModeVocal>(&appareil_, CleNavigation{}, contenu);
    TmTheme::appliquer(mode_.get(), TmTheme::contraste());
    mode_->resize(1280, 720);
  }
  // The welcome is not said inside show() but once the event loop turns, hence tourner(). The
  // window is made active because a field gets the keyboard focus only in the active window.
  void montrer() {
    mode_->show();
    QApplication::setActiveWindow(mode_.get());
    tourner();
  }
  TmBarreVocale* barre() { return mode_->barre(); }

  essais::FausseHorloge horloge_;
  // Declared before mode_, so destroyed after it: the end of ModeVocal still calls arreterParole()
  // on this device.
  AppareilVocal appareil_;
  QLineEdit* champ_;
  std::unique_ptr<ModeVocal> mode_;
};

TEST_F(Mode, BienvenueDiteUneFois) {
  montrer();
  EXPECT_EQ(appareil_.dits, QStringList{u(bienvenue)});
  EXPECT_EQ(barre()->message()->texte(), u(bienvenue));
  mode_->hide();
  mode_->actualiser();
  montrer();
  EXPECT_EQ(appareil_.dits.size(), 1);
  // Going away stops the voice.
  const int arrets = appareil_.arretsParole;
  // Destroyed here rather than with the fixture, so that the device's count can still be read
  // afterwards.
  mode_.reset();
  EXPECT_EQ(appareil_.arretsParole, arrets + 1);
}

// A window hidden before the event loop turns says nothing, but its welcome is not used up: the
// second show() says it, which is why one sentence is expected at the end.
TEST(ModeVocal, BienvenueEnAnglaisEtPasSiCacheAussitot) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  AppareilVocal appareil;
  {
    ModeVocal mode(&appareil, {}, new QWidget);
    mode.show();
    mode.hide();
    tourner();
    EXPECT_TRUE(appareil.dits.isEmpty());
    mode.show();
    tourner();
  }
  ASSERT_EQ(appareil.dits.size(), 1);
  EXPECT_EQ(appareil.dits[0],
            u("Low-vision mode. At the bottom of the screen: Speak to give a command, Dictate to write, Read to hear "
              "the screen, Quiet to stop me. Say “help” for the list of commands."));
  // The installed language is shared by the whole program, so French is put back for the tests
  // that follow.
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// Follows Dictate through one whole exchange: off without a field, on once a field has had the
// focus, off while listening or transcribing. The transcription is held at a gate so that the
// in-between state can be checked.
TEST_F(Mode, DicterSuitLeChampChoisi) {
  montrer();
  EXPECT_FALSE(barre()->dicter()->isEnabled());
  EXPECT_TRUE(barre()->parler()->isEnabled());
  EXPECT_TRUE(barre()->lire()->isEnabled());
  EXPECT_TRUE(barre()->silence()->isEnabled());
  champ_->setFocus();
  tourner();
  EXPECT_TRUE(barre()->dicter()->isEnabled());
  // The focus moves to the bar: the field stays chosen.
  barre()->lire()->setFocus();
  tourner();
  // Without this check the next two could pass simply because the focus had stayed in the field.
  ASSERT_TRUE(barre()->lire()->hasFocus());
  EXPECT_TRUE(barre()->dicter()->isEnabled());
  EXPECT_EQ(mode_->voix().champRetenu(), champ_);
  // A click on the bar never takes the focus from the field.
  champ_->setFocus();
  // Only the click bit must be absent; the Tab key may still reach the button.
  EXPECT_EQ(barre()->parler()->focusPolicy() & Qt::ClickFocus, 0);

  // Listening for a command: Speak becomes Done and Dictate is off.
  appareil_.porteTranscription = Achevement::nouveau();
  barre()->parler()->click();
  tourner();
  EXPECT_EQ(barre()->parler()->libelle(), "Finir");
  EXPECT_EQ(barre()->parler()->icone(), "stop");
  EXPECT_TRUE(barre()->parler()->actif());
  EXPECT_TRUE(barre()->parler()->isEnabled());
  EXPECT_FALSE(barre()->dicter()->isEnabled());
  // Transcribing: neither starts a listening.
  barre()->parler()->click();
  tourner();
  EXPECT_EQ(mode_->voix().etat(), EtatVoix::comprend);
  EXPECT_FALSE(barre()->parler()->isEnabled());
  EXPECT_FALSE(barre()->dicter()->isEnabled());
  EXPECT_EQ(barre()->message()->texte(), u("Je transcris, un instant…"));
  // Opens the gate. The list of transcriptions is empty, so the device answers std::nullopt and
  // the controller says that it heard nothing.
  appareil_.porteTranscription->completer(true);
  tourner();
  EXPECT_TRUE(barre()->parler()->isEnabled());
  EXPECT_EQ(barre()->parler()->libelle(), "Parler");
  EXPECT_EQ(appareil_.dernier(), u("Je n'ai rien entendu. Touchez Parler et parlez plus près du micro."));
}

// The download is offered only after an attempt to speak has found the model absent, not as soon
// as the bar is shown.
TEST_F(Mode, OffreDuTelechargement) {
  appareil_.modele = false;
  montrer();
  EXPECT_FALSE(barre()->telecharger()->isVisible());
  barre()->parler()->click();
  tourner();
  EXPECT_TRUE(barre()->telecharger()->isVisible());
  EXPECT_EQ(barre()->telecharger()->objectName(), "voix-telecharger");
  appareil_.porteTelechargement = Achevement::nouveau();
  barre()->telecharger()->click();
  tourner();
  EXPECT_FALSE(barre()->telecharger()->isVisible());
  EXPECT_TRUE(barre()->progression()->isVisible());
  // The device reports 0.5 before it waits at the gate, so this value stays until the gate opens.
  EXPECT_DOUBLE_EQ(barre()->progression()->valeur(), 0.5);
  EXPECT_FALSE(barre()->parler()->isEnabled());
  appareil_.porteTelechargement->completer(true);
  tourner();
  EXPECT_FALSE(barre()->progression()->isVisible());
  EXPECT_FALSE(barre()->telecharger()->isVisible());
  EXPECT_TRUE(barre()->parler()->isEnabled());
}

// --- Renderings -----------------------------------------------------------------------------

struct Rendu {
  // Used twice: with its dashes in the picture's file name, with underscores in the test's name.
  const char* nom;
  // A function rather than a theme, so no theme is built while the list of cases is made; the test
  // calls it.
  TmTheme (*theme)();
  bool francais;
  int largeur;
  int etat;  // 0 idle, 1 listening, 2 downloading
};

class RenduBarre : public ::testing::TestWithParam<Rendu> {};

// Checks the sizes, then saves a picture for a person to look at; the picture is not compared with
// anything.
TEST_P(RenduBarre, Png) {
  const Rendu r = GetParam();
  AppLocalizations::installer(
      app_localizations::lookupAppLocalizations(QLocale(r.francais ? QLocale::French : QLocale::English)));
  TmTypo::definirLecture(1.3, true);
  TmBarreVocale barre;
  TmBarreVocale::Valeurs v{.textes = TextesBarreVocale::courants()};
  auto rien = [] {};
  v.surParler = rien;
  v.surLire = rien;
  v.surSilence = rien;
  v.surDicter = rien;
  if (r.etat == 0) {
    v.message = r.francais ? u(bienvenue)
                           : u("Low-vision mode. At the bottom of the screen: Speak to give a command, Dictate to "
                               "write, Read to hear the screen, Quiet to stop me. Say “help” for the list of commands.");
  } else if (r.etat == 1) {
    v.ecouteCommande = true;
    v.message = r.francais ? u("J'écoute. Dites votre commande, puis touchez Finir.")
                           : u("Listening. Say your command, then tap Done.");
  } else {
    v.occupe = true;
    v.progression = 0.4;
    v.message = r.francais ? u("Téléchargement du modèle de reconnaissance de la voix…")
                           : u("Downloading the voice recognition model…");
  }
  barre.actualiser(v);
  TmTheme::appliquer(&barre, r.theme());
  barre.resize(r.largeur, 100);
  // The message wraps, so the height depends on the width, which is set first. A result of zero or
  // less means the widget gives no such height, and the size hint serves instead.
  const int h = barre.heightForWidth(r.largeur);
  barre.resize(r.largeur, h > 0 ? h : barre.sizeHint().height());
  barre.show();
  tourner();
  // Every label fits its button on one line, and the four share the row.
  for (TmBoutonVoix* b : {barre.parler(), barre.dicter(), barre.lire(), barre.silence()}) {
    EXPECT_GE(b->height(), 56);
    // At 1280 wide this asks for (1280 - 24 - 24) / 4 - 1 = 307 pixels, at 420 wide for 92. The
    // last 1 is a tolerance of one pixel.
    EXPECT_GE(b->width(), (r.largeur - 24 - 3 * 8) / 4 - 1);
  }
  EXPECT_TRUE(barre.message()->isVisible());
  EXPECT_LE(barre.message()->lignesAffichees().size(), 3);
  QDir().mkpath(TM_SORTIES_TESTS "/voix");
  EXPECT_TRUE(barre.grab().save(QString(TM_SORTIES_TESTS "/voix/barre-") + r.nom + ".png"));
  // Both settings are global and would leak into later tests. The checks above are EXPECT, which
  // go on after a failure, so these lines are still reached; a failed ASSERT would skip them.
  TmTypo::definirLecture(1.0, false);
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// The whole window as a low-vision user sees it: the real home screen above the bar.
TEST(RenduModeVocal, AccueilAuDessusDeLaBarre) {
  for (const bool francais : {true, false}) {
    AppLocalizations::installer(
        app_localizations::lookupAppLocalizations(QLocale(francais ? QLocale::French : QLocale::English)));
    TmTypo::definirLecture(1.3, true);
    QTemporaryDir racine;
    DepotProjets depot(racine.filePath("projets"));
    AppareilVocal appareil;
    auto* accueil = new AccueilPage(AccueilPage::Entrees{&depot, nullptr, nullptr, nullptr, nullptr});
    ModeVocal mode(&appareil, {}, accueil);
    TmTheme::appliquer(&mode, francais ? TmTheme::contraste() : TmTheme::contrasteSombre());
    mode.resize(1280, 720);
    mode.show();
    tourner();
    // QRect::bottom() is y + height - 1, so 719 is the last row of a 720-pixel window: the bar
    // touches the bottom edge.
    EXPECT_EQ(mode.barre()->geometry().bottom(), 719);
    EXPECT_GE(accueil->height(), 400);
    QDir().mkpath(TM_SORTIES_TESTS "/voix");
    EXPECT_TRUE(mode.grab().save(QString(TM_SORTIES_TESTS "/voix/fenetre-") + (francais ? "fr" : "en") + ".png"));
    TmTypo::definirLecture(1.0, false);
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

INSTANTIATE_TEST_SUITE_P(
    Barre, RenduBarre,
    ::testing::Values(Rendu{"repos-contraste-fr", &TmTheme::contraste, true, 1280, 0},
                      Rendu{"repos-contraste-sombre-en", &TmTheme::contrasteSombre, false, 1280, 0},
                      Rendu{"ecoute-contraste-en", &TmTheme::contraste, false, 1024, 1},
                      Rendu{"ecoute-contraste-sombre-fr", &TmTheme::contrasteSombre, true, 1920, 1},
                      Rendu{"telechargement-contraste-fr", &TmTheme::contraste, true, 1280, 2},
                      Rendu{"telechargement-contraste-sombre-en", &TmTheme::contrasteSombre, false, 1280, 2},
                      Rendu{"compact-repos-contraste-fr", &TmTheme::contraste, true, 420, 0},
                      Rendu{"compact-telechargement-contraste-sombre-fr", &TmTheme::contrasteSombre, true, 420, 2}),
    [](const ::testing::TestParamInfo<Rendu>& info) {
      std::string n = info.param.nom;
      // GoogleTest allows only letters, digits and underscores here: repos-contraste-fr becomes
      // repos_contraste_fr.
      std::replace(n.begin(), n.end(), '-', '_');
      return n;
    });

}  // namespace
}  // namespace tessamuro

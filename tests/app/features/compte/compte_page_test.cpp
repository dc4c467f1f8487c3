// The account screen driven as a user would, against the stand-in backend:
// the identity, the name, the password and deletion dialogs, the sign-out,
// the forms without an account and without a backend, the display settings
// and the sign-in screen opened over it.
#include "features/compte/compte_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/composants_simples.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/compte/entree_page.h"
#include "qt/serveur_comptes.h"
#include "qt/vues_essais.h"
#include "reglages.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::taper;

const QString awa = QStringLiteral("awa.kone@exemple.ci");
const QString secretAwa = QStringLiteral("motdepasse-1");

// Each test gets its own bench and a temporary settings folder. The usual path is to sign in on
// the bench, open a page on it, act through the widgets, then compare the requests received with
// what the page shows.
class Compte : public ::testing::Test {
 protected:
  // Runs once for the whole suite. A failure is kept with its reason and reported by SetUp, where
  // it stops each test before its body.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    // Installed before any page is built, since the expected texts below are in French.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    nouveauBanc(true);
    // The settings are read from the temporary folder, which starts empty: they begin at their
    // defaults, and the files written later can be read back there.
    langue_ = ReglageLangue::lire(support_.path());
    malvoyant_ = ReglageMalvoyant::lire(support_.path());
    design_ = ReglageDesign::lire(support_.path());
    apparence_ = ReglageApparence::lire(support_.path());
  }

  // Replaces the bench, which gives an empty journal and no session, with one known account. With
  // `relie` false the app has no server to talk to. The parameter `nom` lets a test start from
  // another stored name, an empty one included.
  void nouveauBanc(bool relie, const QString& nom = QStringLiteral("Awa Koné")) {
    banc_ = std::make_unique<banc::BancCompte>(relie);
    banc_->backend.comptes[awa] = {.motDePasse = secretAwa, .nom = nom, .metier = QStringLiteral("sociologue")};
  }

  // The page receives plain pointers to objects the fixture owns, and the caller owns the page.
  // The default width is on the wide side of the 1024 limit.
  std::unique_ptr<ComptePage> ouvrir(int largeur = 1280) {
    auto page = std::make_unique<ComptePage>(
        ComptePage::Entrees{banc_->compte.get(), langue_.get(), malvoyant_.get(), design_.get(), apparence_.get()});
    TmTheme::appliquer(page.get(), TmTheme::clair());
    page->resize(largeur, 900);
    page->show();
    essais::attendre();
    return page;
  }

  static TmBouton* bouton(const QWidget& page, const char* cle) {
    return essais::trouver<TmBouton>(page, QString::fromLatin1(cle));
  }
  // Clicks with the mouse rather than through a direct call. The enabled check matters because a
  // disabled button swallows the click, and the test would then fail later for no visible reason.
  // A failed assertion here leaves this helper, not the calling test.
  static void cliquer(const QWidget& page, const char* cle) {
    TmBouton* b = bouton(page, cle);
    ASSERT_NE(b, nullptr) << cle;
    ASSERT_TRUE(b->isEnabled()) << cle;
    QTest::mouseClick(b, Qt::LeftButton);
    essais::attendre();
  }
  // A missing text gives a marker instead of an empty string, so that "not there" and "there but
  // empty" do not compare equal.
  static QString texte(const QWidget& page, const char* cle) {
    auto* t = essais::trouver<TmTexte>(page, QString::fromLatin1(cle));
    return t ? t->texte() : QStringLiteral("<absent>");
  }
  // Waits for the page to finish its request, then lets the events that follow run. It returns
  // false when the wait ran out, so callers assert on it.
  static bool libre(const ComptePage& page) {
    const bool ok = banc::attendreQue([&] { return !page.occupe(); });
    essais::attendre();
    return ok;
  }
  // Runs `geste` on the dialog the next action opens, once it is shown.
  static void auDialogue(std::function<void(TmDialogue&)> geste) {
    // The zero timer fires when the event loop next turns, after the click has opened the dialog.
    // This must therefore be called before the click: once the dialog is up and waiting for an
    // answer, the test's next lines might not run.
    QTimer::singleShot(0, [geste = std::move(geste)] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      geste(*d);
    });
  }
  // Does not assume the dialog closes: a refused password leaves it open, and the same dialog can
  // be filled again.
  static void saisirEtValider(TmDialogue& d, const QString& motDePasse) {
    auto* champ = d.findChild<TmChampSecret*>(QStringLiteral("dialogue-mot-de-passe-champ"));
    ASSERT_NE(champ, nullptr);
    taper(champ->champ(), motDePasse);
    QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-valider")), Qt::LeftButton);
  }
  QStringList journal() const { return banc_->backend.journal(); }
  QString message(const ComptePage& page) const { return page.message() ? page.message()->texte : QString(); }
  QString lire(const char* fichier) const {
    QFile f(support_.filePath(QString::fromLatin1(fichier)));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<absent>");
  }

  // Static because they are set before any fixture object exists and are shared by all the tests
  // of the suite.
  static inline bool tlsPret_ = false;
  static inline QString raison_;
  // Declared before the bench and the settings, so it is destroyed after them and the folder
  // outlasts whatever may use it.
  QTemporaryDir support_;
  std::unique_ptr<banc::BancCompte> banc_;
  std::unique_ptr<ReglageLangue> langue_;
  std::unique_ptr<ReglageMalvoyant> malvoyant_;
  std::unique_ptr<ReglageDesign> design_;
  std::unique_ptr<ReglageApparence> apparence_;
};

// --- Signed in -----------------------------------------------------------------------------

TEST_F(Compte, IdentiteDuCompte) {
  // The title falls back to the address when the name is empty, and the initials follow: "Awa
  // Koné" gives AK, a single word one letter, and an empty name the A of the address.
  const struct {
    const char* nom;
    const char *affiche, *initiales;
  } cas[] = {{"Awa Koné", "Awa Koné", "AK"}, {"Awa", "Awa", "A"}, {"", "awa.kone@exemple.ci", "A"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    nouveauBanc(true, QString::fromUtf8(c.nom));
    banc_->seConnecter(awa);
    auto page = ouvrir();
    EXPECT_EQ(texte(*page, "compte-identite-titre"), QString::fromUtf8(c.affiche));
    EXPECT_EQ(texte(*page, "compte-identite-detail"), awa);
    EXPECT_EQ(page->findChild<TmAvatar*>()->initiales(), QString::fromUtf8(c.initiales));
    // The fallback is for display. The field stays empty, so saving cannot turn the address into a
    // name.
    EXPECT_EQ(page->nom().texte(), QString::fromUtf8(c.nom));
    auto* barre = page->findChild<TmBarreHaute*>("compte-barre");
    EXPECT_EQ(barre->titre()->texte(), "Paramètres");
    EXPECT_EQ(essais::trouver<TmBoutonIcone>(*page, "compte-retour")->nom(), "Retour");
  }
}

// A name of spaces is stopped in the page, before any request. A valid one is trimmed on its way
// out and saved in two places, first the account and then the profile row.
TEST_F(Compte, NomEnregistreOuRefuse) {
  banc_->seConnecter(awa);
  auto page = ouvrir();
  auto* champ = essais::trouver<TmChamp>(*page, "compte-nom");
  taper(champ, QStringLiteral("    "));
  cliquer(*page, "compte-enregistrer");
  EXPECT_EQ(champ->erreur(), "Indiquez votre nom.");
  essais::attendre();
  EXPECT_TRUE(journal().isEmpty());

  taper(champ, QStringLiteral("  Awa Traoré "));
  cliquer(*page, "compte-enregistrer");
  ASSERT_TRUE(libre(*page));
  EXPECT_EQ(journal(), (QStringList{"PUT /auth/v1/user", "PATCH /rest/v1/profils"}));
  EXPECT_EQ(banc_->backend.corps(0)["data"]["nom"], "Awa Traoré");
  // The occupation is not edited here, but it travels with the name and keeps its stored value.
  EXPECT_EQ(banc_->backend.corps(0)["data"]["metier"], "sociologue");
  EXPECT_EQ(message(*page), "Profil enregistré.");
  EXPECT_EQ(page->message()->genre, TmGenreAlerte::information);
  EXPECT_EQ(texte(*page, "compte-identite-titre"), "Awa Traoré");
  EXPECT_TRUE(essais::trouver<TmChamp>(*page, "compte-nom")->erreur().isEmpty());
  // The field keeps what was typed.
  EXPECT_EQ(page->nom().texte(), "  Awa Traoré ");
}

// The new password is checked in the dialog, which stays open until the length is right.
// Cancelling sends nothing.
TEST_F(Compte, ChangementDuMotDePasse) {
  banc_->seConnecter(awa);
  auto page = ouvrir();
  // Cancelled: nothing sent.
  auDialogue([](TmDialogue& d) {
    QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-annuler")), Qt::LeftButton);
  });
  cliquer(*page, "compte-mot-de-passe");
  essais::attendre();
  EXPECT_TRUE(journal().isEmpty());

  bool vu = false;
  auDialogue([&vu](TmDialogue& d) {
    vu = true;
    EXPECT_EQ(d.titre()->texte(), "Changer le mot de passe");
    auto* champ = d.findChild<TmChampSecret*>(QStringLiteral("dialogue-mot-de-passe-champ"));
    EXPECT_TRUE(champ->afficheAide());
    // Nine characters, one short of the minimum; the ten typed next are exactly enough. The
    // refused attempt leaves no trace in the journal, which ends with a single request.
    saisirEtValider(d, QStringLiteral("123456789"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(champ->champ()->erreur(), "Le mot de passe doit compter au moins 10 caractères.");
    saisirEtValider(d, QStringLiteral("0123456789"));
  });
  cliquer(*page, "compte-mot-de-passe");
  // The checks above live in a callback; the flag proves that it ran.
  EXPECT_TRUE(vu);
  ASSERT_TRUE(libre(*page));
  EXPECT_EQ(journal(), QStringList{"PUT /auth/v1/user"});
  EXPECT_EQ(banc_->backend.corps(0)["password"], "0123456789");
  EXPECT_EQ(message(*page), "Mot de passe enregistré.");
}

// Deletion asks for the current password and has the server check it by a sign-in before the
// deletion call. The length rule for new passwords plays no part.
TEST_F(Compte, SuppressionDuCompte) {
  banc_->seConnecter(awa);
  auto page = ouvrir();
  // An empty password asks for it, without a word on length; a wrong one leaves the account.
  auDialogue([](TmDialogue& d) {
    auto* champ = d.findChild<TmChampSecret*>(QStringLiteral("dialogue-mot-de-passe-champ"));
    EXPECT_FALSE(champ->afficheAide());
    QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-valider")), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(champ->champ()->erreur(), "Saisissez votre mot de passe.");
    // A single character is enough to get past the dialog, so the refusal that follows comes from
    // the server.
    saisirEtValider(d, QStringLiteral("x"));
  });
  cliquer(*page, "compte-supprimer");
  ASSERT_TRUE(libre(*page));
  // The wrong password stops the sequence at the check: the deletion call is not sent and the
  // session stays.
  EXPECT_EQ(journal(), QStringList{"POST /auth/v1/token"});
  EXPECT_TRUE(banc_->compte->session());
  EXPECT_EQ(message(*page), "Adresse e-mail ou mot de passe incorrect.");
  EXPECT_EQ(page->message()->genre, TmGenreAlerte::erreur);
  EXPECT_NE(bouton(*page, "compte-supprimer"), nullptr);

  // Clears the requests of the failed attempt, so the journal below starts with the successful
  // one.
  banc_->backend.serveur().recues.clear();
  auDialogue([](TmDialogue& d) { saisirEtValider(d, secretAwa); });
  cliquer(*page, "compte-supprimer");
  ASSERT_TRUE(libre(*page));
  EXPECT_EQ(journal(), (QStringList{"POST /auth/v1/token", "POST /rest/v1/rpc/supprimer_mon_compte"}));
  EXPECT_FALSE(banc_->compte->session());
  EXPECT_FALSE(banc_->backend.comptes.count(awa));
  // The confirmation has to outlive the signed-in content: the page has already switched to its
  // form without an account when the message is read.
  EXPECT_EQ(message(*page), "Votre compte est supprimé.");
  auto* alerte = essais::trouver<TmAlerte>(*page, "compte-message");
  ASSERT_NE(alerte, nullptr);
  EXPECT_TRUE(alerte->isVisible());
  EXPECT_EQ(alerte->texte(), "Votre compte est supprimé.");
  EXPECT_NE(page->findChild<TmCarte*>("compte-appareil"), nullptr);
  EXPECT_EQ(bouton(*page, "compte-supprimer"), nullptr);
}

// Cancel and Escape mean the same thing: no request and the session kept. Only the confirmed case
// reaches the server and switches the page to its form without an account.
TEST_F(Compte, Deconnexion) {
  const struct {
    const char* nom;
    std::function<void(TmDialogue&)> geste;
    bool connecte;
  } cas[] = {
      {"annulée",
       [](TmDialogue& d) {
         QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-annuler")), Qt::LeftButton);
       },
       true},
      {"fermée", [](TmDialogue& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
      {"confirmée",
       [](TmDialogue& d) {
         EXPECT_EQ(d.titre()->texte(), "Se déconnecter");
         QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-valider")), Qt::LeftButton);
       },
       false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    nouveauBanc(true);
    banc_->seConnecter(awa);
    auto page = ouvrir();
    auDialogue(c.geste);
    cliquer(*page, "compte-deconnecter");
    // When nothing should be sent, the condition is already true at the first look; the wait for
    // events after it gives an unwanted request a chance to show in the checks.
    ASSERT_TRUE(banc::attendreQue([&] { return journal().size() == (c.connecte ? 0 : 1); }));
    essais::attendre();
    EXPECT_EQ(banc_->compte->session().has_value(), c.connecte);
    EXPECT_EQ(bouton(*page, "compte-deconnecter") != nullptr, c.connecte);
    EXPECT_EQ(page->findChild<TmCarte*>("compte-appareil") != nullptr, !c.connecte);
    if (!c.connecte) {
      EXPECT_EQ(journal(), QStringList{"POST /auth/v1/logout"});
    }
  }
}

// The sign-out sits in the header when wide, as the last block when narrow.
TEST_F(Compte, DeconnexionSelonLaLargeur) {
  banc_->seConnecter(awa);
  // 1024 is the first wide width and 1023 the last narrow one; the other two lie well on either
  // side.
  for (const int largeur : {1280, 1024, 1023, 420}) {
    SCOPED_TRACE(largeur);
    auto page = ouvrir(largeur);
    auto* b = bouton(*page, "compte-deconnecter");
    ASSERT_NE(b, nullptr);
    auto* barre = page->findChild<TmBarreHaute*>("compte-barre");
    EXPECT_EQ(barre->isAncestorOf(b), largeur >= 1024);
    EXPECT_EQ(b->pleineLargeur(), largeur < 1024);
    // The button moves with the width. One match means it is not built in both places with one of
    // them hidden.
    EXPECT_EQ(page->findChildren<TmBouton*>("compte-deconnecter").size(), 1);
  }
}

// --- Without an account ------------------------------------------------------------------

TEST_F(Compte, SansCompteAvecOuSansServeur) {
  // Both forms show the display settings and the device card. With a server the card offers
  // creation and sign-in; without one those buttons are absent and a notice explains why.
  for (const bool relie : {true, false}) {
    SCOPED_TRACE(relie);
    nouveauBanc(relie);
    auto page = ouvrir();
    EXPECT_NE(page->findChild<TmCarte*>("compte-affichage"), nullptr);
    EXPECT_NE(page->findChild<TmCarte*>("compte-appareil"), nullptr);
    EXPECT_EQ(texte(*page, "compte-appareil-titre"), "Vous travaillez sans compte");
    EXPECT_EQ(page->findChild<TmAlerte*>("compte-non-relie") != nullptr, !relie);
    EXPECT_EQ(bouton(*page, "compte-creer") != nullptr, relie);
    EXPECT_EQ(bouton(*page, "compte-connecter") != nullptr, relie);
    EXPECT_EQ(page->findChild<TmCarte*>("compte-identite"), nullptr);
    EXPECT_EQ(page->findChild<TmCarte*>("compte-securite"), nullptr);
    EXPECT_EQ(bouton(*page, "compte-deconnecter"), nullptr);
    if (!relie) {
      EXPECT_EQ(page->findChild<TmAlerte*>("compte-non-relie")->texte(),
                "Cette version de Tessamuro n'est pas reliée au serveur. Vos projets restent sur cet appareil.");
    }
  }
}

TEST_F(Compte, EntrerDepuisLaPage) {
  auto page = ouvrir();
  cliquer(*page, "compte-connecter");
  // Valid while the sign-in screen is open: the page drops it after success, and entree() is then
  // null, which is what the wait below looks for.
  EntreePage* entree = page->entree();
  ASSERT_NE(entree, nullptr);
  EXPECT_TRUE(entree->isVisible());
  EXPECT_EQ(entree->etat().mode(), EntreeEtat::Mode::connexion);
  taper(essais::trouver<TmChamp>(*entree, "entree-adresse"), awa);
  taper(essais::trouver<TmChampSecret>(*entree, "entree-mot-de-passe")->champ(), secretAwa);
  cliquer(*entree, "entree-connecter");
  ASSERT_TRUE(banc::attendreQue([&] { return page->entree() == nullptr; }));
  essais::attendre();
  // The page took up the new session without being reopened: the title, the name it holds and the
  // text in the field all come from the account.
  EXPECT_EQ(texte(*page, "compte-identite-titre"), "Awa Koné");
  EXPECT_EQ(page->nom().texte(), "Awa Koné");
  EXPECT_EQ(essais::texteDe(essais::trouver<TmChamp>(*page, "compte-nom")), "Awa Koné");

  // Opened on creation and left: still without an account.
  nouveauBanc(true);
  // The bench was replaced just above, so this page opens without the session made in the first
  // half.
  auto autre = ouvrir();
  cliquer(*autre, "compte-creer");
  ASSERT_NE(autre->entree(), nullptr);
  EXPECT_EQ(autre->entree()->etat().mode(), EntreeEtat::Mode::creation);
  QTest::mouseClick(essais::trouver<TmBoutonIcone>(*autre->entree(), "entree-retour"), Qt::LeftButton);
  essais::attendre();
  EXPECT_EQ(autre->entree(), nullptr);
  EXPECT_NE(autre->findChild<TmCarte*>("compte-appareil"), nullptr);
}

// --- Display settings ----------------------------------------------------------------------

TEST_F(Compte, ReglagesDAffichage) {
  // Signed in on purpose, to show that a change of setting neither loses the account part of the
  // page nor sends anything to the server.
  banc_->seConnecter(awa);
  auto page = ouvrir();
  // The control is looked up at each use, as in the two helpers below, because a setting can have
  // the page built again and a kept pointer would then refer to the old one.
  const auto segment = [&](int i) {
    auto* choix = essais::trouver<TmSegments>(*page, "choix-apparence");
    QTest::mouseClick(choix->segments()[i], Qt::LeftButton);
    essais::attendre();
  };
  const auto langue = [&](int i) {
    auto* choix = essais::trouver<TmChoixLangue>(*page, "choix-langue");
    QTest::mouseClick(choix->langues()[i], Qt::LeftButton);
    essais::attendre();
  };
  const auto basculer = [&](const char* cle) {
    QTest::mouseClick(essais::trouver<TmInterrupteur>(*page, QString::fromLatin1(cle)), Qt::LeftButton);
    essais::attendre();
  };
  // The cases run in order on the same page and add up: "like the device" replaces "dark", while
  // the low-vision and design settings keep their values to the end. Each one checks the file
  // written and the state shown by the control.
  const struct {
    const char* nom;
    std::function<void()> geste;
    const char *fichier, *contenu;
    std::function<bool()> montre;
  } cas[] = {
      {"sombre", [&] { segment(1); }, "apparence.txt", "sombre",
       [&] { return essais::trouver<TmSegments>(*page, "choix-apparence")->segments()[1]->selectionne() == true; }},
      {"comme l'appareil", [&] { segment(2); }, "apparence.txt", "appareil",
       [&] { return essais::trouver<TmSegments>(*page, "choix-apparence")->segments()[2]->selectionne() == true; }},
      {"malvoyant", [&] { basculer("reglage-malvoyant"); }, "malvoyant.txt", "oui",
       [&] { return essais::trouver<TmInterrupteur>(*page, "reglage-malvoyant")->valeur(); }},
      {"ancien design", [&] { basculer("reglage-design"); }, "design.txt", "ancien",
       [&] { return !essais::trouver<TmInterrupteur>(*page, "reglage-design")->valeur(); }},
      {"anglais", [&] { langue(1); }, "langue.txt", "en",
       [&] { return langue_->valeur() == Langue::anglais; }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    c.geste();
    EXPECT_EQ(lire(c.fichier), QString::fromLatin1(c.contenu));
    EXPECT_TRUE(c.montre());
    // The page stays, signed in.
    EXPECT_TRUE(page->isVisible());
    EXPECT_NE(page->findChild<TmCarte*>("compte-identite"), nullptr);
  }
  EXPECT_EQ(apparence_->valeur(), Apparence::appareil);
  EXPECT_TRUE(malvoyant_->valeur());
  EXPECT_FALSE(design_->valeur());
  // Five changes of setting and no request: they are kept on the device, even for a signed-in
  // user.
  EXPECT_TRUE(journal().isEmpty());
}

// The chooser shows the language of the screen (the messages exist in these two only).
TEST_F(Compte, LangueAfficheeDansLeChoix) {
  const struct {
    QLocale::Language langue;
    int index;
  } cas[] = {{QLocale::French, 0}, {QLocale::English, 1}};
  for (const auto& c : cas) {
    // Changes the language of the screen without touching the setting. The index follows the
    // former, so the chooser matches what the user is reading.
    essais::Langue l(c.langue);
    std::unique_ptr<TmChoixLangue> choix(compte_page::choixLangue(langue_.get()));
    EXPECT_EQ(choix->index(), c.index) << c.langue;
  }
}

// Names, initial selection and effect of the three choices, tested on the control alone, outside
// the page.
TEST_F(Compte, ChoixDApparence) {
  const struct {
    Apparence valeur;
    int index;
  } cas[] = {{Apparence::clair, 0}, {Apparence::sombre, 1}, {Apparence::appareil, 2}};
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    std::unique_ptr<TmSegments> choix(compte_page::choixApparence(apparence_.get()));
    EXPECT_EQ(choix->objectName(), "choix-apparence");
    EXPECT_EQ(choix->nomSemantique(), langue == QLocale::French ? "Apparence" : "Appearance");
    QStringList noms;
    for (auto* s : choix->segments()) noms << s->nomSemantique();
    const QStringList attendus = langue == QLocale::French ? QStringList{"Clair", "Sombre", "Comme l'appareil"}
                                                           : QStringList{"Light", "Dark", "Like the device"};
    EXPECT_EQ(noms, attendus);
  }
  for (const auto& c : cas) {
    apparence_->choisir(c.valeur);
    std::unique_ptr<TmSegments> choix(compte_page::choixApparence(apparence_.get()));
    // The comparison is with a set optional, so each segment must say outright whether it is
    // selected; an empty value would fail even on the unselected ones.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(choix->segments()[i]->selectionne(), std::optional<bool>(i == c.index));
  }
  // The loop above ended on "like the device", so activating the first segment is a real change
  // and not a repeat of the current value.
  std::unique_ptr<TmSegments> choix(compte_page::choixApparence(apparence_.get()));
  choix->segments()[0]->activer();
  EXPECT_EQ(apparence_->valeur(), Apparence::clair);
  EXPECT_EQ(lire("apparence.txt"), "clair");
}

// Made again under the user's hands, the page keeps their place: a setting
// switched by a click or a key keeps the focus on its switch, the page
// scrolled where it was; the name being typed when the window crosses the
// wide width keeps the keyboard and its caret.
TEST_F(Compte, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  banc_->seConnecter(awa);
  auto page = ouvrir();
  // A low window makes the content taller than the view, so there is a scroll position to lose.
  page->resize(1280, 420);
  // Keyboard focus exists in an active window; without this the focus checks below would have
  // nothing to compare.
  essais::montrerActive(*page);
  essais::attendre();
  // Looked up at each call, because the page replaces its widgets when it is made again.
  const auto defilement = [&] { return page->findChild<QScrollArea*>(QStringLiteral("compte-defilement")); };
  const auto interrupteur = [&] { return essais::trouver<TmInterrupteur>(*page, QStringLiteral("reglage-malvoyant")); };
  defilement()->ensureWidgetVisible(interrupteur(), 0, 150);
  essais::attendre();
  const int haut = essais::decalage(defilement());
  // At offset zero a page that jumped back to the top would pass unnoticed.
  ASSERT_GT(haut, 0);

  essais::cliquerSouris(interrupteur());
  EXPECT_TRUE(malvoyant_->valeur());
  EXPECT_EQ(QApplication::focusWidget(), interrupteur());
  EXPECT_TRUE(interrupteur()->valeur());
  EXPECT_EQ(essais::decalage(defilement()), haut);
  // The key goes to whatever has the focus, so this also proves that the switch rebuilt after the
  // click answers the keyboard.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  essais::attendre();
  EXPECT_FALSE(malvoyant_->valeur());
  EXPECT_EQ(QApplication::focusWidget(), interrupteur());
  EXPECT_EQ(essais::decalage(defilement()), haut);

  auto* nom = essais::trouver<TmChamp>(*page, QStringLiteral("compte-nom"));
  ASSERT_NE(nom, nullptr);
  defilement()->ensureWidgetVisible(nom);
  essais::attendre();
  essais::cliquerSouris(nom->editeur());
  // End then Left puts the caret between "n" and "é", inside the word, where a caret reset to the
  // start or the end would show.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  essais::frapper(QStringLiteral("x"));
  // From 1280 to 900 the width crosses the 1024 limit, and the page is laid out again in its
  // narrow form.
  page->resize(900, 420);
  essais::attendre();
  ASSERT_FALSE(page->large());
  // The earlier pointer belonged to the wide layout; the field is found again before it is used.
  nom = essais::trouver<TmChamp>(*page, QStringLiteral("compte-nom"));
  EXPECT_EQ(QApplication::focusWidget(), nom->editeur());
  // Typing "x" gave "Awa Konxé" with the caret after the eighth character. The "y" that follows
  // lands there too, giving "Awa Konxyé", which shows that the focus and the caret came through
  // the change of layout together.
  EXPECT_EQ(essais::caret(), QStringLiteral("Awa Konx").size());
  essais::frapper(QStringLiteral("y"));
  EXPECT_EQ(page->nom().texte(), QStringLiteral("Awa Konxyé"));
}

// --- Requests and the page's lifetime ------------------------------------------------------

TEST_F(Compte, PendantUneRequeteEtPageFermee) {
  banc_->seConnecter(awa);
  auto page = ouvrir();
  bool vu = false;
  // Runs when a request reaches the server, before the page has its answer, which is the moment
  // when it has to be busy.
  banc_->backend.aLArrivee = [&](const banc::RequeteRecue& r) {
    // Saving sends a second request to another path; by then the page is gone, and the checks
    // below would follow a null pointer.
    if (r.chemin != QLatin1String("/auth/v1/user")) return;
    vu = true;
    EXPECT_TRUE(page->occupe());
    for (const char* cle : {"compte-enregistrer", "compte-mot-de-passe", "compte-supprimer", "compte-deconnecter"})
      EXPECT_FALSE(bouton(*page, cle)->isEnabled()) << cle;
    // The display settings and the way back stay usable.
    EXPECT_TRUE(essais::trouver<TmBoutonIcone>(*page, "compte-retour")->isEnabled());
    EXPECT_TRUE(essais::trouver<TmInterrupteur>(*page, "reglage-malvoyant")->isEnabled());
    // Closes the page while its request is under way. The account object belongs to the bench, so
    // the rest of the save has something to run on.
    page.reset();
  };
  taper(essais::trouver<TmChamp>(*page, "compte-nom"), QStringLiteral("Awa Traoré"));
  cliquer(*page, "compte-enregistrer");
  ASSERT_TRUE(banc::attendreQue([&] { return journal().size() == 2; }));
  // The session takes the new name although no page is left to show it.
  ASSERT_TRUE(banc::attendreQue([&] { return banc_->compte->session()->nom == "Awa Traoré"; }));
  essais::attendre();
  EXPECT_TRUE(vu);
  EXPECT_EQ(page, nullptr);
}

TEST_F(Compte, EnAnglais) {
  // Installed after the French of SetUp and before the page is built, so the page comes up in
  // English from the start.
  essais::Langue anglais(QLocale::English);
  banc_->seConnecter(awa);
  auto page = ouvrir();
  EXPECT_EQ(page->findChild<TmBarreHaute*>("compte-barre")->titre()->texte(), "Settings");
  EXPECT_EQ(bouton(*page, "compte-deconnecter")->libelle(), "Sign out");
  EXPECT_EQ(bouton(*page, "compte-mot-de-passe")->libelle(), "Change password");
  auDialogue([](TmDialogue& d) {
    EXPECT_EQ(d.titre()->texte(), "Delete my account");
    // The field is still empty at this click, which brings up the request for a password. The next
    // attempt gets as far as the server, so both the local and the server refusal are read in
    // English.
    QTest::mouseClick(d.findChild<TmBouton*>(QStringLiteral("dialogue-valider")), Qt::LeftButton);
    EXPECT_EQ(d.findChild<TmChampSecret*>()->champ()->erreur(), "Enter your password.");
    saisirEtValider(d, QStringLiteral("pas-le-bon"));
  });
  cliquer(*page, "compte-supprimer");
  ASSERT_TRUE(libre(*page));
  EXPECT_EQ(message(*page), "Incorrect email address or password.");
}

}  // namespace
}  // namespace tessamuro

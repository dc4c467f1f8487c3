// The sign-in screen driven as a user would, against the stand-in backend:
// its steps from sign-in to the new password, the checks that send nothing,
// one sentence per kind of failure in its place, the busy state, and a screen
// closed while its request runs.
#include "features/compte/entree_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "qt/serveur_comptes.h"
#include "qt/vues_essais.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace tessamuro {
namespace {

using essais::taper;
using Mode = EntreeEtat::Mode;

// Already trimmed and in lower case, so the same value serves as key in the backend's accounts and
// as the address expected in request bodies.
const QString awa = QStringLiteral("awa.kone@exemple.ci");
const QString secretAwa = QStringLiteral("motdepasse-1");

// Each test gets its own bench, and ouvrir builds pages on that bench's account object while
// recording how they close. A page must be gone before banc_ is replaced or destroyed. Tests
// ensure this by holding the page in a local variable, inside the loop body when they run over a
// table.
class Entree : public ::testing::Test {
 protected:
  // Runs once for the whole suite, hence the static members. The outcome is only stored here;
  // SetUp then fails each test with the stored reason.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  // The table tests also call this by hand to start a row on a fresh bench with an empty request
  // log. It does not empty fermetures_, so a loop that compares closings has to clear that list
  // itself.
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    // The sentences expected by most tests are the French ones, so the language is fixed here
    // rather than taken from the machine.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    banc_ = std::make_unique<banc::BancCompte>();
    banc_->backend.comptes[awa] = {.motDePasse = secretAwa, .nom = QStringLiteral("Awa Koné")};
  }

  // Builds, shows and lays out a page. The default width of 1280 gives the wide frame; the last
  // test passes smaller widths to get the narrow one.
  std::unique_ptr<EntreePage> ouvrir(bool creation = false, const QString& raison = {}, int largeur = 1280) {
    auto page = std::make_unique<EntreePage>(*banc_->compte, creation, raison);
    // Each emission adds an entry, so comparing the whole list also catches a screen that closes
    // twice. The lambda holds the fixture's this, which is valid because the page dies before the
    // fixture.
    QObject::connect(page.get(), &EntreePage::fermee, [this](bool connecte) { fermetures_ << connecte; });
    TmTheme::appliquer(page.get(), TmTheme::clair());
    page->resize(largeur, 900);
    page->show();
    essais::attendre();
    return page;
  }

  // Password fields are wrapped in a TmChampSecret, so that type is looked up first and its inner
  // field returned; callers can then type into either kind alike. The result is null when the
  // current step has no such field, and the table tests rely on that to skip it.
  static TmChamp* champ(const EntreePage& page, const char* cle) {
    if (auto* secret = essais::trouver<TmChampSecret>(page, QString::fromLatin1(cle))) return secret->champ();
    return essais::trouver<TmChamp>(page, QString::fromLatin1(cle));
  }
  static TmBouton* bouton(const EntreePage& page, const char* cle) {
    return essais::trouver<TmBouton>(page, QString::fromLatin1(cle));
  }
  // A press on the button as the user makes it; a disabled button takes none.
  static void cliquer(const EntreePage& page, const char* cle) {
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with the click
    // not made. The key is printed to tell which button was missing or disabled.
    TmBouton* b = bouton(page, cle);
    ASSERT_NE(b, nullptr) << cle;
    ASSERT_TRUE(b->isEnabled()) << cle;
    // One test destroys the page from the backend while this call may still be processing events.
    // Nothing after the click may therefore touch page or b.
    QTest::mouseClick(b, Qt::LeftButton);
    essais::attendre();
  }
  // The arrow is a TmBoutonIcone, which the lookup in bouton does not cover, so it needs its own
  // helper.
  static void retour(const EntreePage& page) {
    QTest::mouseClick(essais::trouver<TmBoutonIcone>(page, QStringLiteral("entree-retour")), Qt::LeftButton);
    essais::attendre();
  }
  // Unlike cliquer, this does not process events afterwards. The busy test depends on it to send
  // two Enters before any answer can be handled; other callers wait with aLEtape or attendreQue.
  static void valider(const EntreePage& page, const char* cle) {
    QTest::keyClick(champ(page, cle)->editeur(), Qt::Key_Return);
  }
  // Waits until the screen shows that step, its new body laid out.
  static bool aLEtape(const EntreePage& page, Mode mode) {
    // The mode can change before the widgets of the new step are in place, so events are processed
    // once more before the caller looks up fields. A step that is not reached gives false instead
    // of blocking the test.
    const bool atteint = banc::attendreQue([&] { return page.etat().mode() == mode; });
    essais::attendre();
    return atteint;
  }
  // Closing counts as finished, because a successful sign-in or saved password ends that way. It
  // also returns at once when nothing was started, so the caller must have launched the request
  // before.
  static bool fini(const EntreePage& page) {
    return banc::attendreQue([&] { return !page.etat().occupe() || page.etat().ferme(); });
  }
  // What each message slot shows: empty when none.
  static QStringList messages(const EntreePage& page) {
    const EntreeEtat::Messages& m = page.etat().messages();
    QStringList r;
    // The order is fixed, and expected lists must follow it: general error, information, name,
    // address, password, code, confirmation. A screen without messages therefore equals
    // QStringList(7, QString()).
    for (const auto& slot : {m.erreur, m.information, m.nom, m.adresse, m.motDePasse, m.code, m.confirmation})
      r << slot.value_or(QString());
    return r;
  }
  // The main button of a step, which sends its request.
  static const char* actionDe(Mode m) {
    // The steps code and nouveau both fall to the default: they share the same button, though one
    // confirms an account and the other a forgotten password.
    switch (m) {
      case Mode::connexion: return "entree-connecter";
      case Mode::creation: return "entree-creer";
      case Mode::oubli: return "entree-envoyer-code";
      case Mode::choisir: return "entree-enregistrer";
      default: return "entree-valider-code";
    }
  }
  // One entry per request in order of arrival, written as method and path, for example "POST
  // /auth/v1/token". The position in this list is the rank that corps takes, counted from 0.
  QStringList journal() const { return banc_->backend.journal(); }
  std::string corps(int rang, const char* cle) const {
    // A field that is missing or not a string gives "<absent>", so the comparison fails with a
    // readable value. The contains test must come first, since c is const and a missing key cannot
    // be read from it. Only top-level fields are reached.
    const Json c = banc_->backend.corps(rang);
    return c.contains(cle) && c[cle].is_string() ? c[cle].get<std::string>() : "<absent>";
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  std::unique_ptr<banc::BancCompte> banc_;
  // One value per closing: true when the screen ends signed in, false when the user leaves without
  // an account.
  QList<bool> fermetures_;
  // Compared as a vector: Qt compares two empty lists of bool by handing null
  // pointers to memcmp.
  static std::vector<bool> suite(const QList<bool>& l) { return std::vector<bool>(l.cbegin(), l.cend()); }
};

// --- Steps ---------------------------------------------------------------------------------

TEST_F(Entree, ConnexionReussieFermeAvecVrai) {
  auto page = ouvrir();
  taper(champ(*page, "entree-adresse"), QStringLiteral("  Awa.Kone@Exemple.CI "));
  taper(champ(*page, "entree-mot-de-passe"), secretAwa);
  cliquer(*page, "entree-connecter");
  ASSERT_TRUE(banc::attendreQue([&] { return !fermetures_.isEmpty(); }));
  EXPECT_EQ(fermetures_, QList<bool>{true});
  EXPECT_EQ(journal(), QStringList{"POST /auth/v1/token"});
  EXPECT_EQ(corps(0, "email"), awa.toStdString());
  // Asserted rather than expected, because the next line dereferences the session.
  ASSERT_TRUE(banc_->compte->session());
  EXPECT_EQ(banc_->compte->session()->nom, "Awa Koné");
}

// The password is right but the account is unconfirmed. The screen must move to the code step and
// ask for a new code by itself, which gives two requests for a single Enter.
TEST_F(Entree, CompteJamaisConfirmeRecoitUnNouveauCodeSansErreur) {
  banc_->backend.comptes[awa].confirme = false;
  auto page = ouvrir();
  taper(champ(*page, "entree-adresse"), awa);
  taper(champ(*page, "entree-mot-de-passe"), secretAwa);
  valider(*page, "entree-mot-de-passe");
  ASSERT_TRUE(aLEtape(*page, Mode::code));
  // The new step can already be showing while the second request still runs, so the log and the
  // messages are read only once the screen is idle.
  ASSERT_TRUE(fini(*page));
  EXPECT_EQ(journal(), (QStringList{"POST /auth/v1/token", "POST /auth/v1/resend"}));
  EXPECT_EQ(corps(1, "type"), "signup");
  EXPECT_EQ(corps(1, "email"), awa.toStdString());
  // All seven slots are empty: the refused sign-in must not leave an error on the code step.
  EXPECT_EQ(messages(*page), QStringList(7, QString()));
  EXPECT_TRUE(fermetures_.isEmpty());
  EXPECT_EQ(essais::trouver<TmTexte>(*page, "entree-sous-titre")->texte(),
            "Nous avons envoyé un code à 6 chiffres à " + awa + ".");
}

TEST_F(Entree, InscriptionPuisCodeConfirme) {
  auto page = ouvrir();
  cliquer(*page, "entree-vers-creation");
  ASSERT_EQ(page->etat().mode(), Mode::creation);
  taper(champ(*page, "entree-nom"), QStringLiteral("Moussa Traoré"));
  taper(champ(*page, "entree-adresse"), QStringLiteral("moussa@exemple.ci"));
  taper(champ(*page, "entree-mot-de-passe"), QStringLiteral("un-secret-long"));
  valider(*page, "entree-mot-de-passe");
  ASSERT_TRUE(aLEtape(*page, Mode::code));
  ASSERT_TRUE(fini(*page));
  EXPECT_EQ(journal(), QStringList{"POST /auth/v1/signup"});
  // The name travels inside the nested object "data", which corps(rang, cle) cannot reach, so the
  // body is read directly.
  EXPECT_EQ(banc_->backend.corps(0)["data"]["nom"], "Moussa Traoré");
  // The code step keeps the password.
  EXPECT_EQ(page->etat().motDePasse().texte(), "un-secret-long");

  // The test backend accepts this code, whereas the failure table uses "000000" to have one
  // refused.
  taper(champ(*page, "entree-code"), QStringLiteral("123456"));
  valider(*page, "entree-code");
  ASSERT_TRUE(banc::attendreQue([&] { return !fermetures_.isEmpty(); }));
  EXPECT_EQ(fermetures_, QList<bool>{true});
  EXPECT_EQ(journal(), (QStringList{"POST /auth/v1/signup", "POST /auth/v1/verify"}));
  // The same path also serves the forgotten password. The type tells them apart: "signup" here,
  // "recovery" in the next test.
  EXPECT_EQ(corps(1, "type"), "signup");
  EXPECT_EQ(corps(1, "token"), "123456");
  EXPECT_EQ(banc_->compte->session()->email, "moussa@exemple.ci");
}

// Forgotten password: the address, the code (sent trimmed), the new password, signed in.
TEST_F(Entree, MotDePasseOublieJusquALaConnexion) {
  auto page = ouvrir();
  cliquer(*page, "entree-oubli");
  ASSERT_EQ(page->etat().mode(), Mode::oubli);
  taper(champ(*page, "entree-adresse"), awa);
  valider(*page, "entree-adresse");
  ASSERT_TRUE(aLEtape(*page, Mode::nouveau));
  // The sentence is conditional: it does not tell whether an account exists for the address typed.
  EXPECT_EQ(page->etat().messages().information,
            QStringLiteral("Si un compte existe avec cette adresse, un code vient de partir."));
  EXPECT_TRUE(essais::trouver<TmAlerte>(*page, "entree-information")->isVisible());

  taper(champ(*page, "entree-code"), QStringLiteral(" 654321 "));
  cliquer(*page, "entree-valider-code");
  ASSERT_TRUE(aLEtape(*page, Mode::choisir));
  // Accepting the code already opens a session, before a new password is chosen. That session lets
  // the next step change the password, and it is also why going back from there must sign out.
  EXPECT_TRUE(banc_->compte->session());

  taper(champ(*page, "entree-mot-de-passe"), QStringLiteral("nouveau-secret"));
  taper(champ(*page, "oubli-confirmation"), QStringLiteral("nouveau-secret"));
  cliquer(*page, "entree-enregistrer");
  ASSERT_TRUE(banc::attendreQue([&] { return !fermetures_.isEmpty(); }));
  EXPECT_EQ(fermetures_, QList<bool>{true});
  EXPECT_EQ(journal(), (QStringList{"POST /auth/v1/recover", "POST /auth/v1/verify", "PUT /auth/v1/user"}));
  EXPECT_EQ(corps(1, "type"), "recovery");
  EXPECT_EQ(corps(1, "token"), "654321");
  EXPECT_EQ(corps(2, "password"), "nouveau-secret");
  // Checked in the backend's account too, so the test covers the change itself and not only the
  // request.
  EXPECT_EQ(banc_->backend.comptes[awa].motDePasse, "nouveau-secret");
}

TEST_F(Entree, RetourDepuisLeNouveauMotDePasseDeconnecte) {
  auto page = ouvrir();
  // The address is put into the state and the step is entered directly, so no recovery request is
  // sent. That is why the log below starts with the verification.
  page->etat().adresse().setTexte(awa);
  page->etat().aller(Mode::nouveau);
  taper(champ(*page, "entree-code"), QStringLiteral("654321"));
  cliquer(*page, "entree-valider-code");
  ASSERT_TRUE(aLEtape(*page, Mode::choisir));
  ASSERT_TRUE(fini(*page));
  retour(*page);
  EXPECT_EQ(page->etat().mode(), Mode::connexion);
  EXPECT_FALSE(banc_->compte->session());
  // The session is checked first, then the logout is waited for: the local sign-out is not tied to
  // seeing that request in the log.
  ASSERT_TRUE(banc::attendreQue([&] { return journal().size() == 2; }));
  EXPECT_EQ(journal(), (QStringList{"POST /auth/v1/verify", "POST /auth/v1/logout"}));
  EXPECT_TRUE(fermetures_.isEmpty());
}

// The ways back: each closes with false or returns to sign-in, and sends nothing.
TEST_F(Entree, RetourEtSansCompte) {
  // Each row gives the gestures, the closings they must cause and the step left showing. An empty
  // list of closings means that the screen stays open.
  const struct {
    const char* nom;
    bool creation;
    std::function<void(EntreePage&)> gestes;
    QList<bool> fermetures;
    Mode mode;
  } cas[] = {
      {"retour à la connexion", false, [](EntreePage& p) { retour(p); }, {false}, Mode::connexion},
      {"continuer sans compte", false, [](EntreePage& p) { cliquer(p, "entree-sans-compte"); }, {false},
       Mode::connexion},
      {"retour ouvert sur la création", true, [](EntreePage& p) { retour(p); }, {false}, Mode::creation},
      {"création, se connecter, retour", true,
       [](EntreePage& p) {
         // After moving from creation to sign-in, the arrow closes the screen; it does not go back
         // to the creation step where the page was opened.
         cliquer(p, "entree-vers-connexion");
         EXPECT_EQ(p.etat().mode(), Mode::connexion);
         retour(p);
       },
       {false}, Mode::connexion},
      {"créer un compte puis retour", false,
       [](EntreePage& p) {
         // A password is typed on both steps to show that coming back keeps neither. It must be
         // gone from the state and from the visible field, since clearing just one would leave the
         // two out of step.
         taper(champ(p, "entree-mot-de-passe"), QStringLiteral("tapé-avant"));
         cliquer(p, "entree-vers-creation");
         taper(champ(p, "entree-mot-de-passe"), QStringLiteral("tapé-pendant"));
         retour(p);
         EXPECT_TRUE(p.etat().motDePasse().texte().isEmpty());
         EXPECT_TRUE(essais::texteDe(champ(p, "entree-mot-de-passe")).isEmpty());
       },
       {}, Mode::connexion},
      {"oubli puis retour à la connexion", false,
       [](EntreePage& p) {
         cliquer(p, "entree-oubli");
         cliquer(p, "entree-retour-connexion");
       },
       {}, Mode::connexion},
      {"code puis retour", false,
       [](EntreePage& p) {
         // The code step is entered without a request, so the final check on the empty log holds
         // for this row too.
         p.etat().aller(Mode::code);
         retour(p);
       },
       {}, Mode::connexion},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The rows share one fixture, so closings of the previous row would otherwise be counted in
    // this one.
    fermetures_.clear();
    auto page = ouvrir(c.creation);
    // Set before the gestures, so that the last check of the row proves that each way back keeps
    // the address.
    page->etat().adresse().setTexte(awa);
    c.gestes(*page);
    EXPECT_EQ(suite(fermetures_), suite(c.fermetures));
    EXPECT_EQ(page->etat().mode(), c.mode);
    EXPECT_EQ(page->etat().adresse().texte(), awa);
  }
  // The bench is not replaced between rows, so this single check covers the requests of the whole
  // table.
  EXPECT_TRUE(journal().isEmpty());
}

// --- Checks --------------------------------------------------------------------------------

TEST_F(Entree, VerificationsAvantToutEnvoi) {
  // Slots: general, information, name, address, password, code, confirmation.
  const QString adresseFausse = QStringLiteral("Cette adresse e-mail n'est pas valide.");
  // The limit is inclusive: "123456789" has 9 characters and is refused, "0123456789" has 10 and
  // is sent.
  const QString longueur = QStringLiteral("Le mot de passe doit compter au moins 10 caractères.");
  const QString codeFaux = QStringLiteral("Ce code n'est pas le bon ou il a expiré.");
  // An empty password on sign-in gets the same sentence as a wrong one, but without any request.
  const QString identifiants = QStringLiteral("Adresse e-mail ou mot de passe incorrect.");
  const QString nomVide = QStringLiteral("Indiquez votre nom.");
  const QString differents = QStringLiteral("Les deux mots de passe ne sont pas identiques.");
  // Builds the seven-slot list from six arguments. The second slot, information, stays empty
  // because no check writes there.
  const auto erreurs = [](QString general, QString nom, QString adresse, QString mdp, QString code, QString conf) {
    return QStringList{general, {}, nom, adresse, mdp, code, conf};
  };
  // A row without envoi must be refused; with one, its messages are not compared. Errors add up:
  // "bad" with an empty password fills both the general and address slots. Ten spaces are accepted
  // as a password and sent untrimmed, while a name of three spaces counts as empty. The step
  // nouveau demands six digits after trimming, so "12a456" is refused, whereas the step code sends
  // "abc" as it is.
  const struct {
    Mode mode;
    const char *nom, *adresse, *motDePasse, *code, *confirmation;
    QStringList messages;          // after the check, when refused
    QString envoi;                 // the one request of an accepted row
    const char *cle, *valeurEnvoyee;  // and one field of its body
  } cas[] = {
      {Mode::connexion, "", "awa.kone@exemple", "motdepasse-1", "", "", erreurs({}, {}, adresseFausse, {}, {}, {})},
      {Mode::connexion, "", "awa kone@exemple.ci", "motdepasse-1", "", "",
       erreurs({}, {}, adresseFausse, {}, {}, {})},
      {Mode::connexion, "", "@exemple.ci", "motdepasse-1", "", "", erreurs({}, {}, adresseFausse, {}, {}, {})},
      {Mode::connexion, "", "awa.kone@exemple.ci", "", "", "", erreurs(identifiants, {}, {}, {}, {}, {})},
      {Mode::connexion, "", "bad", "", "", "", erreurs(identifiants, {}, adresseFausse, {}, {}, {})},
      {Mode::connexion, "", "  AWA.Kone@Exemple.CI  ", "motdepasse-1", "", "", {}, "POST /auth/v1/token", "email",
       "awa.kone@exemple.ci"},
      {Mode::creation, "   ", "moussa@exemple.ci", "0123456789", "", "", erreurs({}, nomVide, {}, {}, {}, {})},
      {Mode::creation, "Moussa", "moussa@exemple.ci", "123456789", "", "", erreurs({}, {}, {}, longueur, {}, {})},
      {Mode::creation, "", "moussa@", "", "", "", erreurs({}, nomVide, adresseFausse, longueur, {}, {})},
      {Mode::creation, "Moussa", "moussa@exemple.ci", "          ", "", "", {}, "POST /auth/v1/signup", "password",
       "          "},
      {Mode::oubli, "", "awa.kone@exemple", "", "", "", erreurs({}, {}, adresseFausse, {}, {}, {})},
      {Mode::nouveau, "", "awa.kone@exemple.ci", "", "12345", "", erreurs({}, {}, {}, {}, codeFaux, {})},
      {Mode::nouveau, "", "awa.kone@exemple.ci", "", "1234567", "", erreurs({}, {}, {}, {}, codeFaux, {})},
      {Mode::nouveau, "", "awa.kone@exemple.ci", "", "12a456", "", erreurs({}, {}, {}, {}, codeFaux, {})},
      {Mode::nouveau, "", "awa.kone@exemple.ci", "", " 654321 ", "", {}, "POST /auth/v1/verify", "token", "654321"},
      {Mode::code, "", "awa.kone@exemple.ci", "", "abc", "", {}, "POST /auth/v1/verify", "token", "abc"},
      {Mode::choisir, "", "", "123456789", "", "autre-chose", erreurs({}, {}, {}, longueur, {}, {})},
      {Mode::choisir, "", "", "0123456789", "", "0123456780", erreurs({}, {}, {}, {}, {}, differents)},
      {Mode::choisir, "", "", "0123456789", "", "0123456789", {}, "PUT /auth/v1/user", "password", "0123456789"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.adresse) + " / " + c.motDePasse + " / " + c.code + " / " + c.confirmation);
    SetUp();
    // Saving a new password needs an open session. Opening it this way adds nothing to the log, as
    // the accepted row expects the PUT alone.
    if (c.mode == Mode::choisir) banc_->seConnecter(awa);
    auto page = ouvrir();
    page->etat().adresse().setTexte(QString::fromUtf8(c.adresse));
    // The step must be set before typing, because the fields looked up next belong to it. The
    // address goes through the state since some steps have no field for it.
    page->etat().aller(c.mode);
    const auto remplir = [&](const char* cle, const char* texte) {
      // A column whose field does not exist on this step is skipped, so each row can use the same
      // four calls.
      if (TmChamp* ch = champ(*page, cle)) taper(ch, QString::fromUtf8(texte));
    };
    remplir("entree-nom", c.nom);
    remplir("entree-mot-de-passe", c.motDePasse);
    remplir("entree-code", c.code);
    remplir("oubli-confirmation", c.confirmation);
    cliquer(*page, actionDe(c.mode));
    if (c.envoi.isEmpty()) {
      EXPECT_EQ(messages(*page), c.messages);
      EXPECT_FALSE(page->etat().occupe());
      EXPECT_EQ(page->etat().mode(), c.mode);
      // Events are processed once more before reading the log, to give a request sent by mistake
      // the time to arrive.
      essais::attendre();
      EXPECT_TRUE(journal().isEmpty());
    } else {
      ASSERT_TRUE(fini(*page));
      EXPECT_EQ(journal(), QStringList{c.envoi});
      EXPECT_EQ(corps(0, c.cle), std::string(c.valeurEnvoyee));
    }
  }
}

// --- Failures ------------------------------------------------------------------------------

TEST_F(Entree, UnePhraseParGenreDErreurALaBonnePlace) {
  // The slot where the sentence must appear. The other error slots are then required to be empty.
  enum Case { general, adresse, motDePasse, code };
  // Being offline has three sentences, depending on the step. The row sessionFinie differs from
  // motDePasseFaible by opening no session beforehand, so the step choisir has none to work with.
  // An empty preparer leaves the bench as built.
  const struct {
    const char* genre;
    Mode mode;
    const char *adresseSaisie, *motDePasseSaisi, *codeSaisi;
    std::function<void(banc::BancCompte&)> preparer;
    Case place;
    const char *fr, *en;
  } cas[] = {
      {"horsLigne à la connexion", Mode::connexion, "awa.kone@exemple.ci", "motdepasse-1", "",
       [](banc::BancCompte& b) { b.backend.serveur().arreter(); }, general,
       "Pas de connexion à internet. Vous pouvez continuer sans compte et vous connecter plus tard.",
       "No internet connection. You can continue without an account and sign in later."},
      {"horsLigne à l'inscription", Mode::creation, "moussa@exemple.ci", "0123456789", "",
       [](banc::BancCompte& b) { b.backend.serveur().arreter(); }, general,
       "Pas de connexion à internet. La création d'un compte demande le réseau.",
       "No internet connection. Creating an account needs the network."},
      {"horsLigne pour un code", Mode::oubli, "awa.kone@exemple.ci", "", "",
       [](banc::BancCompte& b) { b.backend.serveur().arreter(); }, general, "Pas de connexion à internet.",
       "No internet connection."},
      {"identifiants", Mode::connexion, "awa.kone@exemple.ci", "pas-le-bon", "", {}, general,
       "Adresse e-mail ou mot de passe incorrect.", "Incorrect email address or password."},
      {"tropEssais", Mode::connexion, "awa.kone@exemple.ci", "motdepasse-1", "",
       [](banc::BancCompte& b) { b.backend.imposer("/auth/v1/token", banc::json(429, Json::object())); }, general,
       "Trop d'essais. Réessayez dans quelques minutes.", "Too many attempts. Try again in a few minutes."},
      {"dejaUtilisee", Mode::creation, "awa.kone@exemple.ci", "0123456789", "", {}, adresse,
       "Un compte existe déjà avec cette adresse.", "An account already exists with this address."},
      {"codeFaux", Mode::code, "awa.kone@exemple.ci", "", "000000", {}, code,
       "Ce code n'est pas le bon ou il a expiré.", "This code is wrong or has expired."},
      {"motDePasseFaible", Mode::choisir, "", "0123456789", "",
       [](banc::BancCompte& b) {
         // The session comes first: without it, this row would end in the sessionFinie case
         // instead of reaching the imposed 422 answer.
         b.seConnecter(awa);
         b.backend.imposer("/auth/v1/user", banc::json(422, Json{{"error_code", "weak_password"}}));
       },
       motDePasse, "Le serveur refuse ce mot de passe. Choisissez-en un autre, plus long.",
       "The server rejects this password. Choose another, longer one."},
      {"sessionFinie", Mode::choisir, "", "0123456789", "", {}, general,
       "Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
       "The server could not do what was asked. Try again in a moment."},
      {"autre", Mode::oubli, "awa.kone@exemple.ci", "", "",
       [](banc::BancCompte& b) {
         b.backend.imposer("/auth/v1/recover", banc::json(400, Json{{"error_code", "unexpected_failure"}}));
       },
       general, "Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
       "The server could not do what was asked. Try again in a moment."},
      {"nonConfigure", Mode::connexion, "awa.kone@exemple.ci", "motdepasse-1", "", {}, general,
       "Cette version de Tessamuro n'est pas reliée au serveur. Vos projets restent sur cet appareil.",
       "This version of Tessamuro is not connected to the server. Your projects stay on this device."},
  };
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Declared outside the inner loop so that each page of these rows is built and used in this
    // language.
    essais::Langue l(langue);
    for (const auto& c : cas) {
      SCOPED_TRACE(std::string(c.genre) + (langue == QLocale::French ? " fr" : " en"));
      // The bench is rebuilt here rather than through SetUp, which would install French again and
      // spoil the English rows. The argument is false only for the row nonConfigure, giving an
      // account object with no server set up.
      banc_ = std::make_unique<banc::BancCompte>(QString::fromLatin1(c.genre) != QLatin1String("nonConfigure"));
      banc_->backend.comptes[awa] = {.motDePasse = secretAwa, .nom = QStringLiteral("Awa Koné")};
      if (c.preparer) c.preparer(*banc_);
      auto page = ouvrir();
      page->etat().adresse().setTexte(QString::fromUtf8(c.adresseSaisie));
      // Filled in through the state so that the creation rows pass the name check and reach the
      // failure under test.
      page->etat().nom().setTexte(QStringLiteral("Awa"));
      page->etat().aller(c.mode);
      if (TmChamp* ch = champ(*page, "entree-mot-de-passe")) taper(ch, QString::fromUtf8(c.motDePasseSaisi));
      // The confirmation receives the same text as the password; otherwise the step choisir would
      // stop at its own comparison and send nothing.
      if (TmChamp* ch = champ(*page, "oubli-confirmation")) taper(ch, QString::fromUtf8(c.motDePasseSaisi));
      if (TmChamp* ch = champ(*page, "entree-code")) taper(ch, QString::fromUtf8(c.codeSaisi));
      cliquer(*page, actionDe(c.mode));
      ASSERT_TRUE(fini(*page));
      const QString attendu = QString::fromUtf8(langue == QLocale::French ? c.fr : c.en);
      const EntreeEtat::Messages& m = page->etat().messages();
      // For each slot the expected value is the sentence or an empty string, so one that shows in
      // two places fails as well as one that is misplaced.
      EXPECT_EQ(m.erreur.value_or(""), c.place == general ? attendu : QString());
      EXPECT_EQ(m.adresse.value_or(""), c.place == adresse ? attendu : QString());
      EXPECT_EQ(m.motDePasse.value_or(""), c.place == motDePasse ? attendu : QString());
      EXPECT_EQ(m.code.value_or(""), c.place == code ? attendu : QString());
      EXPECT_FALSE(m.information);
      // A failure leaves the user on the same step, and the screen stays open.
      EXPECT_EQ(page->etat().mode(), c.mode);
      EXPECT_TRUE(fermetures_.isEmpty());
      // Shown where the user looks: the alert on top, or under its field.
      if (c.place == general) {
        EXPECT_EQ(essais::trouver<TmAlerte>(*page, "entree-erreur")->texte(), attendu);
        EXPECT_TRUE(essais::trouver<TmAlerte>(*page, "entree-erreur")->isVisible());
      }
      if (c.place == code) {
        EXPECT_EQ(champ(*page, "entree-code")->erreur(), attendu);
      }
      // Wrong credentials empty the password and keep the address.
      if (QString::fromLatin1(c.genre) == QLatin1String("identifiants")) {
        EXPECT_TRUE(page->etat().motDePasse().texte().isEmpty());
        // The visible field is checked besides the state, as the two hold the text separately.
        EXPECT_TRUE(essais::texteDe(champ(*page, "entree-mot-de-passe")).isEmpty());
        EXPECT_EQ(essais::texteDe(champ(*page, "entree-adresse")), awa);
      } else if (c.mode == Mode::connexion) {
        // Other sign-in failures, such as too many attempts or no network, keep the password so
        // that the user can try again without retyping it.
        EXPECT_EQ(page->etat().motDePasse().texte(), QString::fromUtf8(c.motDePasseSaisi));
      }
      if (QString::fromLatin1(c.genre) == QLatin1String("nonConfigure")) {
        EXPECT_TRUE(journal().isEmpty());
      }
    }
  }
}

// --- Busy state ----------------------------------------------------------------------------

TEST_F(Entree, PendantLaRequeteLesBoutonsAttendentEtEntreeNeRenvoieRien) {
  auto page = ouvrir();
  taper(champ(*page, "entree-adresse"), awa);
  taper(champ(*page, "entree-mot-de-passe"), secretAwa);
  bool vu = false;
  // Called when the request reaches the test backend, before its answer is handled: the moment
  // when the busy state can be observed.
  banc_->backend.aLArrivee = [&](const banc::RequeteRecue&) {
    // A second request would skip these checks, but it would still show in the log compared at the
    // end.
    if (vu) return;
    vu = true;
    EXPECT_TRUE(page->etat().occupe());
    EXPECT_EQ(bouton(*page, "entree-connecter")->libelle(), "Connexion en cours");
    for (const char* cle : {"entree-connecter", "entree-vers-creation", "entree-oubli"})
      EXPECT_FALSE(bouton(*page, cle)->isEnabled()) << cle;
    // The two ways out stay enabled during a request; the tests below use them to leave before the
    // answer.
    EXPECT_TRUE(bouton(*page, "entree-sans-compte")->isEnabled());
    EXPECT_TRUE(essais::trouver<TmBoutonIcone>(*page, QStringLiteral("entree-retour"))->isEnabled());
    // Enter again while the request runs.
    valider(*page, "entree-mot-de-passe");
  };
  // Two Enters in a row: the second finds the screen busy.
  valider(*page, "entree-mot-de-passe");
  // This Enter follows with no events processed in between, so the busy state must be set as soon
  // as the first one is handled, not when the request leaves.
  valider(*page, "entree-mot-de-passe");
  ASSERT_TRUE(banc::attendreQue([&] { return !fermetures_.isEmpty(); }));
  // Without this, the test could pass even if the checks inside the callback had not run.
  EXPECT_TRUE(vu);
  essais::attendre();
  EXPECT_EQ(journal(), QStringList{"POST /auth/v1/token"});
  EXPECT_EQ(fermetures_, QList<bool>{true});
}

// Closed while the request runs: the answer changes nothing on the screen,
// whatever the account object keeps.
TEST_F(Entree, EcranFermePendantLaRequete) {
  // The callback takes the unique_ptr by reference so that the last row can destroy the page
  // itself. That row expects no closing, because destroying a page is not a choice made by the
  // user.
  const struct {
    const char* nom;
    std::function<void(std::unique_ptr<EntreePage>&)> fermer;
    QList<bool> fermetures;
  } cas[] = {
      {"flèche de retour", [](std::unique_ptr<EntreePage>& p) { retour(*p); }, {false}},
      {"sans compte", [](std::unique_ptr<EntreePage>& p) { cliquer(*p, "entree-sans-compte"); }, {false}},
      {"détruit", [](std::unique_ptr<EntreePage>& p) { p.reset(); }, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    SetUp();
    fermetures_.clear();
    auto page = ouvrir();
    taper(champ(*page, "entree-adresse"), awa);
    taper(champ(*page, "entree-mot-de-passe"), secretAwa);
    banc_->backend.aLArrivee = [&](const banc::RequeteRecue&) { c.fermer(page); };
    cliquer(*page, "entree-connecter");
    // The session appearing shows that the answer was handled although the screen had gone; only
    // then do the checks below mean something.
    ASSERT_TRUE(banc::attendreQue([&] { return banc_->compte->session().has_value(); }));
    essais::attendre();
    // A single false must remain: a true added after it would mean that the answer had closed the
    // screen a second time.
    EXPECT_EQ(suite(fermetures_), suite(c.fermetures));
    if (page) {
      EXPECT_TRUE(page->etat().ferme());
      EXPECT_EQ(page->etat().mode(), Mode::connexion);
      EXPECT_EQ(messages(*page), QStringList(7, QString()));
    }
  }
}

// Left by the back arrow while its request ran, a step does not come back
// with the answer, and a new password saved after the sign-out does not
// close the screen as signed in.
TEST_F(Entree, RetourPendantLaRequeteGardeLaConnexion) {
  // In both rows the arrow is pressed when the request arrives. The answer must then neither open
  // the step nouveau nor close the screen with true.
  const struct {
    Mode mode;
    const char* action;
    const char* chemin;
  } cas[] = {{Mode::oubli, "entree-envoyer-code", "/auth/v1/recover"},
             {Mode::choisir, "entree-enregistrer", "/auth/v1/user"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.action);
    SetUp();
    fermetures_.clear();
    banc_->seConnecter(awa);
    auto page = ouvrir();
    page->etat().adresse().setTexte(awa);
    page->etat().aller(c.mode);
    if (c.mode == Mode::choisir) {
      taper(champ(*page, "entree-mot-de-passe"), QStringLiteral("nouveau-secret"));
      taper(champ(*page, "oubli-confirmation"), QStringLiteral("nouveau-secret"));
    }
    banc_->backend.aLArrivee = [&](const banc::RequeteRecue& r) {
      // The path is tested because leaving the step choisir can send a logout, which also arrives
      // here. A second press on the arrow, now on the sign-in step, would close the screen and
      // break the check on closings.
      if (r.chemin == QLatin1String(c.chemin)) retour(*page);
    };
    cliquer(*page, c.action);
    ASSERT_TRUE(fini(*page));
    essais::attendre();
    EXPECT_EQ(page->etat().mode(), Mode::connexion);
    EXPECT_TRUE(fermetures_.isEmpty());
    EXPECT_EQ(messages(*page), QStringList(7, QString()));
  }
}

// --- Frame ---------------------------------------------------------------------------------

TEST_F(Entree, CadreSelonLaLargeurEtRaison) {
  // The limit lies between 1023 and 1024 pixels: at 1024 the brand panel shows, at 1023 the top
  // bar replaces it. The title size also depends on the step: at 1280 it is 28 for connexion and
  // oubli but 22 for code. In the narrow rows it is 22.
  const struct {
    int largeur;
    Mode mode;
    bool marque;
    int taille;
  } cas[] = {{1280, Mode::connexion, true, 28}, {1280, Mode::oubli, true, 28}, {1280, Mode::code, true, 22},
             {1024, Mode::creation, true, 28},  {1023, Mode::connexion, false, 22}, {420, Mode::nouveau, false, 22}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    auto page = ouvrir(false, QStringLiteral("Cette option demande un compte Tessamuro."), c.largeur);
    // Each page opens on the sign-in step with the reason showing, then moves. The rows for other
    // steps thus check that the reason is removed.
    page->etat().aller(c.mode);
    essais::attendre();
    EXPECT_EQ(page->large(), c.marque);
    EXPECT_EQ(page->findChild<TmMarque*>() != nullptr, c.marque);
    auto* barre = page->findChild<TmBarreHaute*>();
    // The brand panel and the top bar exclude each other: exactly one of them must exist at any
    // tested width.
    EXPECT_EQ(barre != nullptr, !c.marque);
    if (barre) {
      EXPECT_EQ(barre->titre()->texte(), "Tessamuro");
    }
    EXPECT_EQ(essais::trouver<TmTexte>(*page, "entree-titre")->typo().taille, c.taille);
    // The reason stands on the sign-in step only.
    auto* raison = essais::trouver<TmAlerte>(*page, "entree-raison");
    EXPECT_EQ(raison != nullptr, c.mode == Mode::connexion);
    if (raison) {
      EXPECT_EQ(raison->texte(), "Cette option demande un compte Tessamuro.");
    }
  }
}

}  // namespace
}  // namespace tessamuro

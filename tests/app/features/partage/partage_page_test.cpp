// The sharing screen driven as a user would, against the stand-in backend
// with several accounts: each state and its requests, the rights of each role
// (what the screen offers, and the server's refusal of what is forced past
// it), the invitation of one or several addresses, the invite page of the
// narrow layout, the role and removal dialogs.
#include "features/partage/partage_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/composants_compte.h"
#include "design/entete.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/compte/entree_page.h"
#include "features/partage/inviter_partage.h"
#include "qt/serveur_comptes.h"
#include "qt/vues_essais.h"
#include "serveur/partage_supabase.h"

#include <QTest>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::taper;

// The same four values name the accounts, the members and the project in each test. Tests that
// need widget names for a person build them from the address or from EquipeFactice::idDe.
const QString ana = QStringLiteral("ana@exemple.org");    // the owner
const QString ben = QStringLiteral("ben@exemple.org");
const QString chloe = QStringLiteral("chloe@exemple.org");
const QString projet = QStringLiteral("p-1");

// Each test sets up the fake team, signs in, opens the page and then compares three things: the
// page's state, the widgets shown and the requests the server received. The bench, the service and
// the page are held by pointers so that a test can rebuild them for each case of a table.
class Partage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    // French is installed for the whole test because most expected texts are French. Tests that
    // check English replace it for the length of a block only.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    nouveauBanc(true);
  }

  // Starts again from an empty backend. The page is released first, then the service, then the
  // bench, because each is built on the next. With relie false the application is not linked to a
  // server and partage_ stays null.
  void nouveauBanc(bool relie) {
    page_.reset();
    partage_.reset();
    banc_ = std::make_unique<banc::BancCompte>(relie);
    // Chloé has no name on purpose: the team list then has to fall back on her address. Passwords
    // are built from the address, so a test can sign in as anyone without a table.
    for (const auto& [email, nom] : {std::pair{ana, "Ana Diallo"}, {ben, "Ben Koné"}, {chloe, ""}})
      banc_->backend.comptes[email] = {.motDePasse = QStringLiteral("motdepasse-") + email,
                                       .nom = QString::fromUtf8(nom)};
    if (relie) partage_ = std::make_unique<PartageSupabase>(*banc_->compte);
  }
  banc::EquipeFactice& equipe() { return banc_->backend.equipe; }

  // The project online, owned by Ana, with Ben as analyst and Chloé as interviewer.
  void equipeDeBase() {
    // Ana becomes the owner through ajouterProjet; Ben and Chloé are added after her. One test
    // reaches Ben's membership by its position, so this order must be kept.
    equipe().ajouterProjet(projet, QStringLiteral("Ménages 2026"), ana);
    equipe().ajouterMembre(projet, ben, Role::analyste);
    equipe().ajouterMembre(projet, chloe, Role::enqueteur);
  }

  PartagePage& ouvrir(int largeur = 1280) {
    // The page receives plain pointers and does not own the account or the service. The service is
    // null when the bench is not linked, and the page must open all the same.
    page_ = std::make_unique<PartagePage>(PartagePage::Entrees{banc_->compte.get(), partage_.get(), projet,
                                                               QStringLiteral("Ménages 2026")});
    TmTheme::appliquer(page_.get(), TmTheme::clair());
    // The width chooses the layout: 1280 shows the invitation card beside the team, 600 replaces
    // it with a button that opens a separate page.
    page_->resize(largeur, 900);
    page_->show();
    charge();
    return *page_;
  }
  // Waits until the screen has left its loading state and no change runs.
  void charge() {
    // Both conditions are needed. The loading state covers the readings, and occupe covers a
    // change in progress, during which the state may already be something other than chargement.
    EXPECT_TRUE(banc::attendreQue([&] {
      return page_->etat().etat() != EtatPartage::chargement && !page_->etat().occupe();
    }));
    essais::attendre();
  }
  template <class W>
  W* trouver(const QString& nom) const {
    // Searches the page only. Widgets of the separate invitation page are looked up from
    // pageInvitation() in the tests.
    return essais::trouver<W>(*page_, nom);
  }
  void cliquer(QWidget* w) {
    // A missing widget ends this helper with a failure and no crash, but the calling test goes on,
    // since the assertion returns only from here.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    essais::attendre();
    // A click may start a request, so each one waits until the screen is at rest. The checks that
    // follow can read the state and the backend directly.
    charge();
  }
  // No message and an empty message both give an empty string, which lets the tables write "" for
  // "nothing shown".
  QString message() const { return page_->etat().message() ? page_->etat().message()->texte : QString(); }
  QStringList journal() const { return banc_->backend.journal(); }
  // Forgets the requests received so far, so that journal() afterwards lists only those caused by
  // the next action.
  void viderJournal() { banc_->backend.serveur().recues.clear(); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  std::unique_ptr<banc::BancCompte> banc_;
  std::unique_ptr<PartageSupabase> partage_;
  std::unique_ptr<PartagePage> page_;
};

// --- States -------------------------------------------------------------------------------------

TEST_F(Partage, SansCompteRienNEstDemande) {
  // First a linked application without a signed-in user, then one that is not linked at all. Both
  // show the same panel and send nothing; only the linked one offers to sign in, as the other
  // would have nowhere to connect.
  for (const bool relie : {true, false}) {
    SCOPED_TRACE(relie);
    nouveauBanc(relie);
    PartagePage& page = ouvrir();
    EXPECT_EQ(page.etat().etat(), EtatPartage::sansCompte);
    EXPECT_TRUE(journal().isEmpty());
    auto* panneau = trouver<TmEtatVide>("partage-sans-compte");
    ASSERT_NE(panneau, nullptr);
    EXPECT_EQ(trouver<TmBouton>("partage-connecter") != nullptr, relie);
    EXPECT_EQ(page.sousTitre(), "Ménages 2026");
  }
}

TEST_F(Partage, SeConnecterPuisRecharger) {
  equipeDeBase();
  PartagePage& page = ouvrir();
  cliquer(trouver<TmBouton>("partage-connecter"));
  ASSERT_NE(page.entree(), nullptr);
  // The sign-in goes through the account itself and not through the form, whose own behaviour is
  // not the subject here. The signal below then plays the part of the form closing after a
  // success.
  ASSERT_TRUE(banc::attendre(banc_->compte->connecter(ben, "motdepasse-" + ben)).valeur);
  emit page.entree()->fermee(true);
  essais::attendre();
  charge();
  // On this signal the page must both drop the sign-in screen and read the team again. Ben's role
  // of analyst proves that the reading was made with the new account.
  EXPECT_EQ(page.entree(), nullptr);
  EXPECT_EQ(page.etat().etat(), EtatPartage::pret);
  EXPECT_EQ(page.etat().monRole(), Role::analyste);
}

TEST_F(Partage, JamaisEnLignePuisMisEnLigne) {
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir();
  EXPECT_EQ(page.etat().etat(), EtatPartage::horsServeur);
  // The first reading asks only for the user's memberships. With none for this project the page
  // stops there, and does not ask for the team or the invitations.
  EXPECT_EQ(journal(), QStringList{"GET /rest/v1/membres"});
  EXPECT_EQ(page.sousTitre(), "Ménages 2026");
  viderJournal();
  cliquer(trouver<TmBouton>("partage-mettre-en-ligne"));
  EXPECT_EQ(page.etat().etat(), EtatPartage::pret);
  EXPECT_EQ(page.etat().monRole(), Role::proprietaire);
  // Once the project is created, the page starts its reading again from the beginning, which is
  // how the role of owner comes from the server and is not assumed.
  EXPECT_EQ(journal(), (QStringList{"POST /rest/v1/projets", "GET /rest/v1/membres",
                                    "POST /rest/v1/rpc/membres_du_projet", "GET /rest/v1/invitations"}));
  // The subtitle counts people only when the team is known; before that it shows the project's
  // name.
  EXPECT_EQ(page.sousTitre(), "1 personne · vous êtes propriétaire");
  // The owner's own row offers nothing.
  ASSERT_NE(trouver<TmLigneMembre>("membre-id-" + ana), nullptr);
  EXPECT_EQ(trouver<TmBoutonIcone>("changer-id-" + ana), nullptr);
}

TEST_F(Partage, MiseEnLigneRefuseeGardeLOffreEtSonMessage) {
  // The identifier is another team's: refused, shown above the offer without a close button.
  equipe().ajouterProjet(projet, QStringLiteral("Celui de Ben"), ben);
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir();
  ASSERT_EQ(page.etat().etat(), EtatPartage::horsServeur);
  cliquer(trouver<TmBouton>("partage-mettre-en-ligne"));
  EXPECT_EQ(page.etat().etat(), EtatPartage::horsServeur);
  EXPECT_EQ(message(), "Vous n'avez pas ce droit dans ce projet.");
  auto* alerte = trouver<TmAlerte>("partage-message");
  ASSERT_NE(alerte, nullptr);
  // Visibility is asked relative to the alert, so the answer depends on whether the button was
  // hidden in it, not on the state of the window.
  EXPECT_FALSE(alerte->boutonFermer()->isVisibleTo(alerte));
  // A new attempt clears it while it runs.
  std::optional<bool> messagePendant;
  // The hook runs when a request reaches the server, which is the moment to look at the screen
  // while the attempt is pending. The value stays empty if the request does not come, so comparing
  // it with false proves both that it came and that no message was showing.
  banc_->backend.aLArrivee = [&](const banc::RequeteRecue& r) {
    if (r.chemin == "/rest/v1/projets") messagePendant = page.etat().message().has_value();
  };
  cliquer(trouver<TmBouton>("partage-mettre-en-ligne"));
  EXPECT_EQ(messagePendant, false);
  EXPECT_EQ(message(), "Vous n'avez pas ce droit dans ce projet.");
}

TEST_F(Partage, EchecDeLecturepuisReessayer) {
  equipeDeBase();
  banc_->seConnecter(ana);
  // The failure is imposed on the second step of the reading, after the memberships were read. It
  // serves one request, so pressing the retry button gets the real answer.
  banc_->backend.imposer("/rest/v1/rpc/membres_du_projet", banc::json(503, Json::object()));
  PartagePage& page = ouvrir();
  EXPECT_EQ(page.etat().etat(), EtatPartage::erreur);
  EXPECT_EQ(message(), "Pas de connexion à internet.");
  ASSERT_NE(trouver<TmEtatVide>("partage-erreur"), nullptr);
  cliquer(trouver<TmBouton>("partage-reessayer"));
  EXPECT_EQ(page.etat().etat(), EtatPartage::pret);
  EXPECT_EQ(page.etat().membres().size(), 3);
}

TEST_F(Partage, SousTitreEtLignesDeLEquipe) {
  equipe().ajouterProjet(projet, QStringLiteral("Ménages 2026"), ana);
  equipe().ajouterMembre(projet, chloe, Role::enqueteur);
  // Of the three invitations, the declined and the pending ones count as people and the accepted
  // one does not. With the two members, Ana and Chloé, that makes 2 + 2 = 4.
  equipe().ajouterInvitation(projet, "zoe@exemple.org", Role::lecteur, "refusee", ana);
  equipe().ajouterInvitation(projet, "yao@exemple.org", Role::lecteur, "acceptee", ana);
  const QString envoyee = equipe().ajouterInvitation(projet, "awa@exemple.org", Role::gestionnaire, "envoyee", ana);
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir();
  EXPECT_EQ(page.sousTitre(), "4 personnes · vous êtes propriétaire");
  // The pending invitation, added last, is removed from the backend while the screen still shows
  // it. Withdrawing one that is already gone must end normally, and the count falls from 4 to 3.
  equipe().invitations.erase(equipe().invitations.end() - 1);
  cliquer(trouver<TmBoutonIcone>("retirer-invitation-" + envoyee));
  EXPECT_EQ(page.sousTitre(), "3 personnes · vous êtes propriétaire");
  {
    // The subtitle is asked again in English on the same page, so it must be composed at each call
    // and not kept from the last reading.
    essais::Langue en(QLocale::English);
    EXPECT_EQ(page.sousTitre(), "3 people · your role: owner");
  }
  // Accepted invitations are not listed; a declined one is, with its state.
  ASSERT_EQ(page.etat().invitations().size(), 1);
  EXPECT_EQ(page.etat().invitations()[0].email, "zoe@exemple.org");
  auto* moi = trouver<TmLigneMembre>("membre-id-" + ana);
  ASSERT_NE(moi, nullptr);
  const QStringList textes = essais::textesVisibles(*moi);
  EXPECT_TRUE(textes.contains("Ana Diallo (vous)")) << textes.join('|').toStdString();
  // A member without a name shows his address once.
  auto* sansNom = trouver<TmLigneMembre>("membre-id-" + chloe);
  ASSERT_NE(sansNom, nullptr);
  // The address already stands in the place of the name, so the second line that would repeat it
  // is left out.
  EXPECT_FALSE(sansNom->afficheDetail());
}

// --- Rights -------------------------------------------------------------------------------------

TEST_F(Partage, DroitsOffertsEtRefusDuServeur) {
  // The user's role × the member's role × whether the member is the user.
  const struct Cas {
    Role moi;
    Role sien;
    bool soi;
    bool modifiable;
  } cas[] = {
      {Role::proprietaire, Role::analyste, false, true},      {Role::proprietaire, Role::gestionnaire, false, true},
      {Role::proprietaire, Role::enqueteur, false, true},     {Role::proprietaire, Role::lecteur, false, true},
      {Role::proprietaire, Role::proprietaire, false, false}, {Role::proprietaire, Role::proprietaire, true, false},
      {Role::gestionnaire, Role::enqueteur, false, false},    {Role::gestionnaire, Role::gestionnaire, true, false},
      {Role::analyste, Role::lecteur, false, false},          {Role::enqueteur, Role::lecteur, false, false},
      {Role::lecteur, Role::enqueteur, false, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(role::nom(c.moi).toStdString() + " / " + role::nom(c.sien).toStdString() + (c.soi ? " (soi)" : ""));
    nouveauBanc(true);
    // Ana owns the project in each case, so she plays the owner. For the other roles Ben is added
    // with the role under test and signs in.
    const QString moi = c.moi == Role::proprietaire ? ana : ben;
    equipe().ajouterProjet(projet, QStringLiteral("Ménages 2026"), ana);
    if (moi != ana) equipe().ajouterMembre(projet, ben, c.moi);
    const QString cible = c.soi ? moi : (c.sien == Role::proprietaire ? chloe : chloe);
    // When the case is about the user, no third person is added: the target is then the signed-in
    // member.
    if (!c.soi) equipe().ajouterMembre(projet, chloe, c.sien);
    equipe().ajouterInvitation(projet, "zoe@exemple.org", Role::lecteur, "envoyee", ana);
    banc_->seConnecter(moi);
    PartagePage& page = ouvrir();
    ASSERT_EQ(page.etat().etat(), EtatPartage::pret);
    EXPECT_EQ(page.etat().monRole(), c.moi);
    const QString id = banc::EquipeFactice::idDe(cible);
    const bool gere = c.moi == Role::proprietaire || c.moi == Role::gestionnaire;
    EXPECT_EQ(trouver<TmBoutonIcone>("changer-" + id) != nullptr, c.modifiable);
    EXPECT_EQ(trouver<TmBoutonIcone>("retirer-" + id) != nullptr, c.modifiable);
    EXPECT_EQ(trouver<TmCarte>("inviter-carte") != nullptr, gere);
    // The pending invitation exists on the server in each case, but only the owner gets it in the
    // list. A manager may invite and still sees none.
    EXPECT_EQ(page.etat().invitations().size(), c.moi == Role::proprietaire ? 1 : 0);
    if (gere) {
      auto* selecteur = trouver<TmSelecteur>("inviter-role");
      ASSERT_NE(selecteur, nullptr);
      // The choices depend on the user's role: an owner may give four roles, a manager only the
      // two lower ones. The role of owner is offered to no one.
      EXPECT_EQ(essais::valeurs(selecteur), c.moi == Role::proprietaire
                                                ? (QStringList{"Analyste", "Gestionnaire", "Enquêteur", "Lecteur"})
                                                : (QStringList{"Enquêteur", "Lecteur"}));
    }
    // The same change forced past the screen: the server decides.
    const Membre membre = *std::find_if(page.etat().membres().begin(), page.etat().membres().end(),
                                        [&](const Membre& m) { return m.utilisateurId == id; });
    // The new role must differ from the present one for the check to mean something: a viewer
    // becomes an interviewer, anyone else becomes a viewer.
    const Role nouveau = c.sien == Role::lecteur ? Role::enqueteur : Role::lecteur;
    // The call goes straight to the state, without the buttons, which are absent in the forbidden
    // cases. The refusal must then come from the server and leave the role as it was.
    banc::attendre(page.etat().changerRole(membre, nouveau));
    charge();
    if (c.modifiable) {
      EXPECT_EQ(message(), "");
      EXPECT_EQ(equipe().roleDe(projet, cible), nouveau);
    } else {
      EXPECT_EQ(message(), "Vous n'avez pas ce droit dans ce projet.");
      EXPECT_EQ(equipe().roleDe(projet, cible), c.soi ? c.moi : c.sien);
    }
    // The removal follows on the same project. In an allowed case the member has the new role by
    // now; in a refused one nothing has moved, and the member must still be there afterwards.
    banc::attendre(page.etat().retirer(membre));
    charge();
    EXPECT_EQ(equipe().roleDe(projet, cible).has_value(), !c.modifiable);
    if (!c.modifiable) {
      EXPECT_EQ(message(), "Vous n'avez pas ce droit dans ce projet.");
    }
  }
}

TEST_F(Partage, InvitationForceeAuDelaDeSesDroits) {
  // A manager who would give the analyst's role, an analyst who would invite at all.
  for (const Role moi : {Role::gestionnaire, Role::analyste}) {
    SCOPED_TRACE(role::nom(moi).toStdString());
    nouveauBanc(true);
    equipeDeBase();
    // Position 1 is Ben's membership, since equipeDeBase adds him just after the owner. Changing
    // his role here avoids a second way of building the team.
    equipe().adhesions[1].role = moi;
    banc_->seConnecter(ben);
    PartagePage& page = ouvrir();
    // The role and the address are set on the state directly, because the screen would not offer
    // this choice to a manager, nor the invitation card to an analyst.
    page.etat().choisirRole(Role::analyste);
    page.etat().adresses().setTexte("zoe@exemple.org");
    // The call itself completes; its value false says that the invitation was not made, and the
    // message gives the reason.
    EXPECT_FALSE(banc::attendre(page.etat().inviter()).valeur.value());
    charge();
    EXPECT_EQ(message(), "Vous n'avez pas ce droit dans ce projet.");
    EXPECT_TRUE(equipe().invitations.empty());
  }
}

// --- Inviting -----------------------------------------------------------------------------------

TEST_F(Partage, InviterUneOuPlusieursAdresses) {
  // Each case gives what is typed and the four visible results: the error under the field, the
  // invitations stored on the server, the information alert, and whether the field was emptied. An
  // error and a success do not occur together.
  const struct Cas {
    const char* nom;
    const char* saisie;
    const char* erreur;      // under the field; "" none
    QStringList invitees;    // in order
    const char* succes;      // the information alert; "" none
    bool champVide;
  } cas[] = {
      {"séparateurs mêlés", "a@x.fr; b@x.fr,c@x.fr \t d@x.fr,;", "", {"a@x.fr", "b@x.fr", "c@x.fr", "d@x.fr"},
       "4 invitation(s) envoyée(s), 0 adresse(s) déjà membre(s).", true},
      {"une adresse deux fois", " Zoe@X.fr zoe@x.FR ", "", {"zoe@x.fr"}, "Invitation enregistrée pour zoe@x.fr.", true},
      {"une fausse parmi des bonnes", "a@x.fr b@xfr c@x.fr", "Adresse non valable : b@xfr", {}, "", false},
      {"toutes fausses", "a@xfr, b", "Cette adresse e-mail n'est pas valide.", {}, "", false},
      {"que des séparateurs", " ;, ", "Cette adresse e-mail n'est pas valide.", {}, "", false},
      {"celle d'un membre", "BEN@exemple.org", "Cette personne est déjà dans le projet.", {}, "", false},
      {"un membre et une nouvelle", "ben@exemple.org a@x.fr", "", {"a@x.fr"}, "Invitation enregistrée pour a@x.fr.",
       true},
      {"tous membres", "ben@exemple.org,chloe@exemple.org", "", {},
       "0 invitation(s) envoyée(s), 2 adresse(s) déjà membre(s).", true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    nouveauBanc(true);
    equipeDeBase();
    banc_->seConnecter(ana);
    PartagePage& page = ouvrir();
    // The viewer's role is chosen explicitly so that the role stored with each invitation can be
    // checked against a known value.
    page.etat().choisirRole(Role::lecteur);
    essais::attendre();
    taper(trouver<TmChamp>("inviter-adresses"), QString::fromUtf8(c.saisie));
    // The readings made by the opening are forgotten here, so the counts below concern the sending
    // only.
    viderJournal();
    cliquer(trouver<TmBouton>("inviter-envoyer"));
    QStringList invitees;
    for (const auto& i : equipe().invitations) {
      invitees << i.email;
      EXPECT_EQ(i.role, Role::lecteur);
    }
    EXPECT_EQ(invitees, c.invitees);
    EXPECT_EQ(page.etat().erreurAdresse().value_or(QString()), QString::fromUtf8(c.erreur));
    EXPECT_EQ(trouver<TmChamp>("inviter-adresses")->erreur(), QString::fromUtf8(c.erreur));
    EXPECT_EQ(message(), QString::fromUtf8(c.succes));
    EXPECT_EQ(page.etat().adresses().texte().isEmpty(), c.champVide);
    // An error found in the entry is settled on the device: no request leaves, not even for the
    // valid addresses typed beside the wrong one.
    if (*c.erreur) {
      EXPECT_TRUE(journal().isEmpty());
    } else {
      // Two requests per new address, then the team read again.
      EXPECT_EQ(journal().size(), 2 * c.invitees.size() + 2);
      EXPECT_EQ(journal().mid(journal().size() - 2),
                (QStringList{"POST /rest/v1/rpc/membres_du_projet", "GET /rest/v1/invitations"}));
    }
  }
}

TEST_F(Partage, EchecAuDeuxiemeDeTrois) {
  equipeDeBase();
  // The second address already has a pending invitation, so the server refuses it as a duplicate.
  // The page does not know this beforehand, as only members are set apart before sending.
  equipe().ajouterInvitation(projet, "b@x.fr", Role::lecteur, "envoyee", ana);
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir();
  const QString saisie = QStringLiteral("a@x.fr b@x.fr c@x.fr");
  page.etat().adresses().setTexte(saisie);
  cliquer(trouver<TmBouton>("inviter-envoyer"));
  QStringList invitees;
  for (const auto& i : equipe().invitations) invitees << i.email;
  // Addresses are sent one after the other and the first failure stops the series: "a" was stored,
  // "b" was refused and "c" was not attempted. What was already sent is not taken back.
  EXPECT_EQ(invitees, (QStringList{"b@x.fr", "a@x.fr"}));
  EXPECT_EQ(message(), "Cette personne est déjà dans le projet.");
  EXPECT_EQ(page.etat().message()->genre, TmGenreAlerte::erreur);
  // The whole entry stays in the field, including the address that went through, so the user can
  // correct it and try again.
  EXPECT_EQ(page.etat().adresses().texte(), saisie);
  // The lists keep their last values until the next reading.
  EXPECT_EQ(page.etat().invitations().size(), 1);
}

TEST_F(Partage, TropDInvitations) {
  equipeDeBase();
  // A limit of zero makes the server refuse the first invitation, which gives the daily limit's
  // sentence without sending many.
  equipe().limiteInvitations = 0;
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir();
  page.etat().adresses().setTexte("a@x.fr");
  cliquer(trouver<TmBouton>("inviter-envoyer"));
  EXPECT_EQ(message(), "Trop d'invitations envoyées en 24 heures. Réessayez demain.");
  EXPECT_EQ(page.etat().adresses().texte(), "a@x.fr");
}

TEST(PartagePhrases, UnePhraseParErreur) {
  // The cases fix the order of the tests in texteErreur. Being offline wins over what the message
  // says; then the words "trop_d_invitations" win over the kind of error, whether refuse or autre;
  // after that the kind alone decides, and one without a sentence of its own gets the general one.
  const struct {
    GenreErreur genre;
    const char* message;
    const char *fr, *en;
  } cas[] = {
      {GenreErreur::horsLigne, "trop_d_invitations", "Pas de connexion à internet.", "No internet connection."},
      {GenreErreur::refuse, "400 P0001 trop_d_invitations", "Trop d'invitations envoyées en 24 heures. Réessayez demain.",
       "Too many invitations sent in 24 hours. Try again tomorrow."},
      {GenreErreur::autre, "trop_d_invitations", "Trop d'invitations envoyées en 24 heures. Réessayez demain.",
       "Too many invitations sent in 24 hours. Try again tomorrow."},
      {GenreErreur::dejaUtilisee, "409 23505", "Cette personne est déjà dans le projet.",
       "This person is already in the project."},
      {GenreErreur::refuse, "403 42501", "Vous n'avez pas ce droit dans ce projet.",
       "You do not have this right in this project."},
      {GenreErreur::sessionFinie, "", "Votre session a expiré. Connectez-vous de nouveau.",
       "Your session has expired. Sign in again."},
      {GenreErreur::nonConfigure, "",
       "Cette version de Tessamuro n'est pas reliée au serveur. Vos projets restent sur cet appareil.",
       "This version of Tessamuro is not connected to the server. Your projects stay on this device."},
      {GenreErreur::introuvable, "", "Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
       "The server could not do what was asked. Try again in a moment."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fr);
    const ErreurServeur e(c.genre, QString::fromUtf8(c.message));
    {
      // The same error object is translated twice. The sentence depends on the language at the
      // time of the call, and the block ends the French before the English is set.
      essais::Langue fr(QLocale::French);
      EXPECT_EQ(PartageEtat::texteErreur(e), QString::fromUtf8(c.fr));
    }
    essais::Langue en(QLocale::English);
    EXPECT_EQ(PartageEtat::texteErreur(e), QString::fromUtf8(c.en));
  }
}

TEST(PartagePhrases, NomsDesRoles) {
  // All the roles used on these screens are listed, in both languages. A new role needs its line
  // here as well as its two names.
  const struct {
    Role role;
    const char *fr, *en;
  } cas[] = {{Role::proprietaire, "Propriétaire", "Owner"}, {Role::analyste, "Analyste", "Analyst"},
             {Role::gestionnaire, "Gestionnaire", "Manager"}, {Role::enqueteur, "Enquêteur", "Interviewer"},
             {Role::lecteur, "Lecteur", "Viewer"}};
  for (const auto& c : cas) {
    {
      essais::Langue fr(QLocale::French);
      EXPECT_EQ(partage_page::nomRole(c.role), QString::fromUtf8(c.fr));
    }
    essais::Langue en(QLocale::English);
    EXPECT_EQ(partage_page::nomRole(c.role), QString::fromUtf8(c.en));
  }
  // The manager invites; only an owner removes.
  EXPECT_FALSE(partage_page::descriptionRole(Role::gestionnaire).contains("retirer"));
}

// --- Narrow layout: the invite page -------------------------------------------------------------

TEST_F(Partage, PageDInvitationGardeSaisieEtRoleAuRedimensionnement) {
  equipeDeBase();
  banc_->seConnecter(ana);
  // 600 pixels give the narrow layout: the invitation card is absent, a note about removal takes
  // its place among the checks, and the entry is made on a page of its own.
  PartagePage& page = ouvrir(600);
  ASSERT_EQ(trouver<TmCarte>("inviter-carte"), nullptr);
  ASSERT_NE(trouver<TmAlerte>("partage-note-retrait"), nullptr);
  cliquer(trouver<TmBouton>("partage-ouvrir-invitation"));
  ASSERT_NE(page.pageInvitation(), nullptr);
  // The second address is incomplete on purpose: it must survive the change of layout below
  // exactly as typed, mistake included.
  taper(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses"), "a@x.fr b@");
  cliquer(essais::trouver<TmChoix>(*page.pageInvitation(), "inviter-role-gestionnaire"));
  // The choice made on the page is already in the shared state before anything is sent. That is
  // what lets the card of the wide layout take it over.
  EXPECT_EQ(page.etat().roleChoisi(), Role::gestionnaire);
  // An address error stands under the page's field; the page stays.
  cliquer(essais::trouver<TmBouton>(*page.pageInvitation(), "inviter-envoyer"));
  ASSERT_NE(page.pageInvitation(), nullptr);
  EXPECT_EQ(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses")->erreur(),
            "Adresse non valable : b@");
  // The journal may still hold the readings of the opening, so the check is only that its last
  // entry is not the creation of an invitation.
  EXPECT_TRUE(journal().isEmpty() || journal().back() != "POST /rest/v1/invitations");

  // Widening the window closes the separate page and shows the card. The text and the role come
  // from the state common to both, not from the widgets of the page that has just gone.
  page_->resize(1280, 900);
  essais::attendre();
  EXPECT_EQ(page.pageInvitation(), nullptr);
  auto* champ = trouver<TmChamp>("inviter-adresses");
  ASSERT_NE(champ, nullptr);
  EXPECT_EQ(essais::texteDe(champ), "a@x.fr b@");
  EXPECT_EQ(trouver<TmSelecteur>("inviter-role")->liste()->currentText(), "Gestionnaire");

  // Back to narrow: the page opens with the error cleared, sends, and closes on success.
  page_->resize(600, 900);
  essais::attendre();
  cliquer(trouver<TmBouton>("partage-ouvrir-invitation"));
  ASSERT_NE(page.pageInvitation(), nullptr);
  EXPECT_EQ(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses")->erreur(), "");
  // Typing replaces the earlier text, so a single address is sent. The role is not chosen again:
  // the manager's role on the stored invitation shows that it came through both changes of width.
  taper(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses"), "a@x.fr");
  cliquer(essais::trouver<TmBouton>(*page.pageInvitation(), "inviter-envoyer"));
  EXPECT_EQ(page.pageInvitation(), nullptr);
  EXPECT_EQ(message(), "Invitation enregistrée pour a@x.fr.");
  ASSERT_EQ(equipe().invitations.size(), 1u);
  EXPECT_EQ(equipe().invitations[0].role, Role::gestionnaire);
}

TEST_F(Partage, ErreurDuServeurSousLeChampDeLaPage) {
  equipeDeBase();
  // The entry itself is valid, so the error comes from the server this time. On the narrow page it
  // must stand under the field, and the page must stay open, because a success is what closes it.
  equipe().limiteInvitations = 0;
  banc_->seConnecter(ana);
  PartagePage& page = ouvrir(600);
  cliquer(trouver<TmBouton>("partage-ouvrir-invitation"));
  taper(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses"), "a@x.fr");
  cliquer(essais::trouver<TmBouton>(*page.pageInvitation(), "inviter-envoyer"));
  ASSERT_NE(page.pageInvitation(), nullptr);
  EXPECT_EQ(essais::trouver<TmChamp>(*page.pageInvitation(), "inviter-adresses")->erreur(),
            "Trop d'invitations envoyées en 24 heures. Réessayez demain.");
}

// --- Dialogs ------------------------------------------------------------------------------------

TEST_F(Partage, DialoguesDuRoleEtDuRetrait) {
  equipeDeBase();
  banc_->seConnecter(ana);
  // In the narrow layout the whole row can be pressed and opens the role dialog, which also offers
  // the removal. The row's accessible name says so.
  PartagePage& page = ouvrir(600);
  const QString idBen = banc::EquipeFactice::idDe(ben);
  auto* ligne = trouver<TmLigneMembre>("membre-" + idBen);
  ASSERT_NE(ligne, nullptr);
  EXPECT_EQ(ligne->nomSemantique(), "Changer le rôle de Ben Koné");

  int confirmations = 0;
  std::optional<PartagePage::ChoixRole> reponse;
  bool retraitOffert = false;
  // The two dialogs are functions of the page that a test can replace, so no modal window opens.
  // The answer is captured by reference, which lets each case below change it without setting the
  // function again.
  page.demanderRole = [&](const Membre&, bool avecRetrait) {
    retraitOffert = avecRetrait;
    return reponse;
  };
  // The confirmation is refused by default. The counter tells whether it was asked for at all,
  // which the result alone could not show.
  page.confirmerRetrait = [&](const QString& titre) {
    ++confirmations;
    EXPECT_EQ(titre, "Retirer Ben Koné du projet");
    return false;
  };
  // The confirmation counts add up over the whole table and are not reset. The last case therefore
  // expects 1 again: changing a role asks for no confirmation. The order of the cases matters for
  // this reason, and because the last one really changes Ben's role.
  const struct {
    const char* nom;
    std::optional<PartagePage::ChoixRole> reponse;
    int confirmations;
    Role apres;
  } cas[] = {{"fermé", std::nullopt, 0, Role::analyste},
             {"même rôle", PartagePage::ChoixRole{.role = Role::analyste}, 0, Role::analyste},
             {"retrait non confirmé", PartagePage::ChoixRole{.retirer = true}, 1, Role::analyste},
             {"autre rôle", PartagePage::ChoixRole{.role = Role::lecteur}, 1, Role::lecteur}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    viderJournal();
    reponse = c.reponse;
    // The row is searched for again in each turn, so the test does not rely on the widget
    // surviving a new reading of the team.
    cliquer(trouver<TmLigneMembre>("membre-" + idBen));
    EXPECT_TRUE(retraitOffert);
    EXPECT_EQ(confirmations, c.confirmations);
    EXPECT_EQ(equipe().roleDe(projet, ben), c.apres);
    if (c.apres == Role::analyste) {
      // As long as Ben is still an analyst, nothing was asked of the server: closing the dialog,
      // choosing the same role and refusing the confirmation all end on the device.
      EXPECT_TRUE(journal().isEmpty());
    }
  }
  // Confirmed: removed.
  page.confirmerRetrait = [](const QString&) { return true; };
  reponse = PartagePage::ChoixRole{.retirer = true};
  // Ben is a viewer at this point, from the last case. With the confirmation accepted he leaves
  // the project, and the list read again holds only Ana and Chloé.
  cliquer(trouver<TmLigneMembre>("membre-" + idBen));
  EXPECT_FALSE(equipe().roleDe(projet, ben));
  EXPECT_EQ(page.etat().membres().size(), 2);
}

}  // namespace
}  // namespace tessamuro

// The team messages screen against the stand-in backend (read receipts, the
// quiet refresh, sending once, a late reading never hiding a sent message)
// and the invitation screen (its texts by role and the three answers).
#include "features/partage/invitation_page.h"
#include "features/partage/messages_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "qt/serveur_comptes.h"
#include "qt/vues_essais.h"
#include "serveur/partage_supabase.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// These three values are the keys that tie the tests together: the two addresses index the
// backend's accounts and name the members, and the identifier selects the project for both the
// fake team and the page.
const QString ana = QStringLiteral("ana@exemple.org");
const QString ben = QStringLiteral("ben@exemple.org");
const QString projet = QStringLiteral("p-1");

// --- Read receipts -------------------------------------------------------------------------

TEST(RecuDeLecture, SelonLesLecteursEtLEquipe) {
  // The number shown is members minus one, since the user is not counted, held between 0 and
  // 100000. "Everyone" needs at least one other member and as many readers as others. With 3
  // members there are 2 others: 1 reader gives "1 of 2", 2 readers give "everyone". With 500000
  // members the 499999 others are shown as 100000.
  const struct {
    qint64 lecteurs, membres;
    const char* fr;
    const char* en;
  } cas[] = {
      {0, 1, "✓ lu par 0 sur 0", "✓ read by 0 of 0"},      // alone: never "everyone"
      {2, 1, "✓ lu par 2 sur 0", "✓ read by 2 of 0"},      // more readers than others, still alone
      {0, 0, "✓ lu par 0 sur 0", "✓ read by 0 of 0"},      // no member: A is 0, never negative
      {0, -4, "✓ lu par 0 sur 0", "✓ read by 0 of 0"},
      {1, 3, "✓ lu par 1 sur 2", "✓ read by 1 of 2"},
      {2, 3, "✓✓ lu par tous", "✓✓ read by everyone"},
      {5, 3, "✓✓ lu par tous", "✓✓ read by everyone"},     // more readers than others
      {3, 500000, "✓ lu par 3 sur 100000", "✓ read by 3 of 100000"},
  };
  essais::Langue francais(QLocale::French);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.fr);
    EXPECT_EQ(messages_page::recu(c.lecteurs, c.membres), QString::fromUtf8(c.fr));
    // The English lasts only until the end of this turn of the loop, so the next case starts again
    // under the French set before the loop.
    essais::Langue l(QLocale::English);
    EXPECT_EQ(messages_page::recu(c.lecteurs, c.membres), QString::fromUtf8(c.en));
  }
}

// --- The thread ------------------------------------------------------------------------------

class Messages : public ::testing::Test {
 protected:
  // The certificates for the local server are prepared once for the suite. The result is kept in
  // static members because this function is static, and SetUp then fails each test with the reason
  // if it did not work.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  // The order counts: accounts first, then the project and its members, then the sign-in, and last
  // the sharing service, which is built on the signed-in account.
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    banc_.backend.comptes[ana] = {.motDePasse = QStringLiteral("mdp-ana"), .nom = QStringLiteral("Ana Diallo")};
    banc_.backend.comptes[ben] = {.motDePasse = QStringLiteral("mdp-ben"), .nom = QStringLiteral("Ben Koné")};
    auto& e = banc_.backend.equipe;
    e.ajouterProjet(projet, QStringLiteral("Ménages 2026"), ana);
    e.ajouterMembre(projet, ben, Role::enqueteur);
    // Ben is already listed as a reader of his own message, so any second name that appears later
    // comes from the page's marking.
    e.messages.push_back({projet, ben, QStringLiteral("Bonjour l'équipe"), QStringLiteral("2026-03-02T09:00:00Z"), {ben}});
    banc_.seConnecter(ana);
    partage_ = std::make_unique<PartageSupabase>(*banc_.compte);
  }

  // The default period of one hour keeps the quiet refresh from firing during a test, so the
  // requests counted are those the test caused. The wait ends when the first reading is over,
  // whether it succeeded or failed, which lets the failure test open the page the same way.
  MessagesPage& ouvrir(std::chrono::milliseconds periode = std::chrono::hours(1)) {
    page_ = std::make_unique<MessagesPage>(*partage_, projet, QStringLiteral("Ménages 2026"), periode);
    page_->resize(900, 700);
    page_->show();
    EXPECT_TRUE(banc::attendreQue([&] { return page_->charge(); }));
    essais::attendre();
    return *page_;
  }
  // Counts what the server received on one path since the bench was created; the reading made by
  // ouvrir is therefore included in the total.
  int requetes(const QString& chemin) { return banc_.backend.serveur().sur(chemin).size(); }
  // Reads the texts from the widgets on screen, not from fil(), so a thread that was read but not
  // drawn would be noticed.
  QStringList textes() {
    QStringList r;
    for (auto* t : page_->findChildren<TmTexte*>(QStringLiteral("message-texte"))) r << t->texte();
    return r;
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  essais::Langue francais_{QLocale::French};
  // The order of these members matters. They are destroyed from last to first, so the page goes
  // before the sharing service it refers to, and that service goes before the bench that holds its
  // account.
  banc::BancCompte banc_;
  std::unique_ptr<PartageSupabase> partage_;
  std::unique_ptr<MessagesPage> page_;
};

TEST_F(Messages, LectureMarqueLuEtMontreLeFil) {
  MessagesPage& page = ouvrir();
  EXPECT_EQ(page.fil().membres, 2);
  ASSERT_EQ(page.fil().messages.size(), 1);
  EXPECT_EQ(textes(), QStringList{"Bonjour l'équipe"});
  // Marked read before the thread was read: Ana is among the readers.
  EXPECT_EQ(page.fil().messages[0].luPar, QStringList({"Ben Koné", "Ana Diallo"}));
  auto* recu = essais::trouver<TmTexte>(page, "message-recu");
  ASSERT_NE(recu, nullptr);
  // Two members leave one other person, and the message has been read, so the receipt takes its
  // "everyone" form. The names of the readers are only in the tooltip.
  EXPECT_EQ(recu->texte(), QStringLiteral("✓✓ lu par tous"));
  EXPECT_EQ(recu->toolTip(), QStringLiteral("Ben Koné, Ana Diallo"));
  EXPECT_EQ(essais::trouver<TmTexte>(page, "message-auteur")->texte(), QStringLiteral("Ben Koné"));
}

// A failed first reading shows the alert; a failing quiet refresh leaves it;
// a succeeding one removes it and shows the thread.
TEST_F(Messages, RafraichissementDiscret) {
  // An imposed answer serves a single request. This one is used up by the first reading, in
  // ouvrir; the next is used up by the first quiet refresh, and the second refresh reaches the
  // normal backend.
  banc_.backend.imposer("/rest/v1/rpc/marquer_messages_lus", banc::json(503, Json::object()));
  MessagesPage& page = ouvrir();
  ASSERT_TRUE(page.erreur());
  EXPECT_EQ(*page.erreur(), QStringLiteral("Pas de connexion à internet."));
  EXPECT_NE(essais::trouver<QWidget>(page, "messages-vide"), nullptr);
  banc_.backend.imposer("/rest/v1/rpc/marquer_messages_lus", banc::json(503, Json::object()));
  // The argument true asks for the quiet reading, the kind the timer makes. It is awaited here so
  // that the test does not depend on the period.
  banc::attendre(page.lire(true));
  EXPECT_EQ(page.erreur().value_or(QString()), QStringLiteral("Pas de connexion à internet."));
  EXPECT_TRUE(page.fil().messages.isEmpty());
  banc::attendre(page.lire(true));
  EXPECT_FALSE(page.erreur());
  // The page's state is already right at this point; the events must be processed before the
  // widgets are looked up, because the alert and the thread are redrawn after the reading.
  essais::attendre();
  EXPECT_EQ(essais::trouver<QWidget>(page, "messages-erreur"), nullptr);
  EXPECT_EQ(textes(), QStringList{"Bonjour l'équipe"});
}

TEST_F(Messages, TexteBlancNonEnvoye) {
  MessagesPage& page = ouvrir();
  // The text is blank once trimmed, so envoyer ends without a request. The field keeps exactly
  // what was typed, line break included.
  page.champ().setTexte(QStringLiteral("   \n "));
  banc::attendre(page.envoyer());
  EXPECT_EQ(requetes("/rest/v1/messages_projet"), 0);
  EXPECT_EQ(page.champ().texte(), QStringLiteral("   \n "));
}

// Two presses send one message; the sent one shows as the user's own.
TEST_F(Messages, DeuxAppuisUnEnvoi) {
  MessagesPage& page = ouvrir();
  page.champ().setTexte(QStringLiteral("  Je commence demain.  "));
  // The first sending is started but not awaited, so the second press below happens while it is
  // still running. The running state must be set before envoyer returns, or both presses would
  // send.
  auto premier = page.envoyer();
  EXPECT_TRUE(page.envoiEnCours());
  auto* bouton = essais::trouver<TmBouton>(page, "messages-envoyer");
  EXPECT_FALSE(bouton->isEnabled());
  // This second call must finish without a request of its own; the count of 1 below shows it.
  banc::attendre(page.envoyer());
  banc::attendre(std::move(premier));
  // The message joins Ben's in the thread without the test asking for a reading, hence the wait
  // for two messages.
  EXPECT_TRUE(banc::attendreQue([&] { return page.fil().messages.size() == 2; }));
  EXPECT_EQ(requetes("/rest/v1/messages_projet"), 1);
  // The spaces around the text are removed before sending, while those inside it stay.
  EXPECT_EQ(banc_.backend.equipe.messages.back().texte, QStringLiteral("Je commence demain."));
  EXPECT_TRUE(page.champ().texte().isEmpty());
  essais::attendre();
  QStringList auteurs;
  for (auto* t : page.findChildren<TmTexte*>(QStringLiteral("message-auteur"))) auteurs << t->texte();
  EXPECT_TRUE(auteurs.contains(QStringLiteral("Vous")));
}

// A failed sending keeps the text and says why.
TEST_F(Messages, EnvoiRefuseGardeLeTexte) {
  MessagesPage& page = ouvrir();
  // The page turns the server's refusal into its own sentence about rights; the words "row-level
  // security" are not shown to the user.
  banc_.backend.imposer("/rest/v1/messages_projet",
                        banc::json(403, Json{{"code", "42501"}, {"message", "row-level security"}}));
  page.champ().setTexte(QStringLiteral("Réunion lundi"));
  banc::attendre(page.envoyer());
  EXPECT_EQ(page.erreur().value_or(QString()), QStringLiteral("Vous n'avez pas ce droit dans ce projet."));
  EXPECT_EQ(page.champ().texte(), QStringLiteral("Réunion lundi"));
  EXPECT_FALSE(page.envoiEnCours());
}

// A reading that started before the sending answers last: the sent message stays.
TEST_F(Messages, LectureTardiveNeCachePasLEnvoi) {
  MessagesPage& page = ouvrir();
  // This answer describes a thread without messages and is held for 900 ms. If the page accepted
  // it after the sending, both Ben's message and the new one would vanish.
  banc_.backend.imposer("/rest/v1/rpc/fil_messages",
                        {.statut = 200, .corps = R"({"membres": 2, "messages": []})", .delaiMs = 900});
  auto tardive = page.lire(true);
  // Its request is on the server, answering late, before the message is sent.
  ASSERT_TRUE(banc::attendreQue([&] { return requetes("/rest/v1/rpc/fil_messages") == 2; }));
  page.champ().setTexte(QStringLiteral("Nouveau"));
  banc::attendre(page.envoyer());
  EXPECT_TRUE(banc::attendreQue([&] { return page.fil().messages.size() == 2; }));
  // The late answer is awaited only after the new message is visible, so the last check runs once
  // the empty thread has come in and been set aside.
  banc::attendre(std::move(tardive));
  EXPECT_EQ(page.fil().messages.size(), 2);
}

// The refresh period is the one given.
TEST_F(Messages, PeriodeDonnee) {
  ouvrir(std::chrono::milliseconds(60));
  // 400 ms leave room for about six periods of 60 ms. Asking for only three readings, the opening
  // one included, leaves a margin for a slow machine.
  banc::patienter(400);
  EXPECT_GE(requetes("/rest/v1/rpc/fil_messages"), 3);
  page_.reset();
  // A reading already on its way may still land; none starts afterwards.
  banc::patienter(150);
  // The count is taken after the pause that lets a last request land, then compared after 300 ms,
  // five periods during which a surviving timer would have sent something.
  const int apres = requetes("/rest/v1/rpc/fil_messages");
  banc::patienter(300);
  EXPECT_EQ(requetes("/rest/v1/rpc/fil_messages"), apres);
}

// --- The invitation screen ----------------------------------------------------------------------

Invitation invitation(Role role, const QString& nom) {
  // The inviter's address is filled in for each invitation, whatever the name. An empty name is
  // thus the only difference between the two cases of InvitantSansNom.
  Invitation i;
  i.id = QStringLiteral("i-1");
  i.projetId = projet;
  i.role = role;
  i.projet = QStringLiteral("Ménages 2026");
  i.invitePar = nom;
  i.emailInvitant = QStringLiteral("ana@exemple.org");
  return i;
}

TEST(EcranInvitation, TextesSelonLeRole) {
  essais::Langue francais(QLocale::French);
  // Only the interviewer is asked to join a "study"; the four other roles join a "project". The
  // owner and the analyst share the same opening words, so the label is what tells them apart
  // here.
  const struct {
    Role role;
    const char* bouton;
    const char* debutTexte;
    const char* etiquette;
  } cas[] = {{Role::enqueteur, "Rejoindre l'étude", "Vous pourrez mener des entretiens", "Enquêteur"},
             {Role::lecteur, "Rejoindre le projet", "Vous pourrez consulter", "Lecteur"},
             {Role::proprietaire, "Rejoindre le projet", "Vous pourrez modifier le questionnaire", "Propriétaire"},
             {Role::analyste, "Rejoindre le projet", "Vous pourrez modifier le questionnaire", "Analyste"},
             {Role::gestionnaire, "Rejoindre le projet", "Gérer l'équipe", "Gestionnaire"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.bouton);
    InvitationPage page(invitation(c.role, QStringLiteral("Ana Diallo")));
    EXPECT_EQ(page.findChild<TmBouton*>("invitation-rejoindre")->libelle(), QString::fromUtf8(c.bouton));
    // Only the start of the text is compared in French; the full sentence is checked once, in
    // English, further down.
    EXPECT_TRUE(page.findChild<TmTexte*>("invitation-texte")->texte().startsWith(QString::fromUtf8(c.debutTexte)));
    EXPECT_EQ(page.findChild<TmEtiquette*>("invitation-role")->texte(), QString::fromUtf8(c.etiquette));
  }
  // The French set at the top is still alive; the language set last is the one the pages built
  // below use.
  essais::Langue l(QLocale::English);
  InvitationPage enqueteur(invitation(Role::enqueteur, QStringLiteral("Ana Diallo")));
  EXPECT_EQ(enqueteur.findChild<TmBouton*>("invitation-rejoindre")->libelle(), QStringLiteral("Join the study"));
  EXPECT_EQ(enqueteur.findChild<TmTexte*>("invitation-texte")->texte(),
            QStringLiteral("You will be able to conduct interviews for this study. You will see only your own "
                           "interviews."));
  InvitationPage lecteur(invitation(Role::lecteur, QStringLiteral("Ana Diallo")));
  EXPECT_EQ(lecteur.findChild<TmBouton*>("invitation-rejoindre")->libelle(), QStringLiteral("Join the project"));
}

TEST(EcranInvitation, InvitantSansNom) {
  essais::Langue francais(QLocale::French);
  InvitationPage avecNom(invitation(Role::lecteur, QStringLiteral("Ana Diallo")));
  EXPECT_EQ(avecNom.findChild<TmTexte*>("invitation-invitant")->texte(), QStringLiteral("Ana Diallo vous invite"));
  ASSERT_NE(avecNom.findChild<TmTexte*>("invitation-email"), nullptr);
  // Without a name the address takes its place in the sentence. The separate address line then
  // disappears, as it would repeat it, and the avatar takes its initial from the address.
  InvitationPage sansNom(invitation(Role::lecteur, QString()));
  EXPECT_EQ(sansNom.findChild<TmTexte*>("invitation-invitant")->texte(),
            QStringLiteral("ana@exemple.org vous invite"));
  EXPECT_EQ(sansNom.findChild<TmTexte*>("invitation-email"), nullptr);
  EXPECT_EQ(sansNom.findChild<TmAvatar*>("invitation-avatar")->initiales(), QStringLiteral("A"));
}

TEST(EcranInvitation, TroisReponses) {
  InvitationPage page(invitation(Role::enqueteur, QStringLiteral("Ana Diallo")));
  // The answer has three values: empty when the user goes back without deciding, false for a
  // refusal, true for an acceptance.
  QList<std::optional<bool>> reponses;
  QObject::connect(&page, &InvitationPage::repondue, [&](std::optional<bool> r) { reponses << r; });
  page.resize(800, 600);
  page.show();
  essais::attendre();
  // The three buttons are pressed on the same page, one after the other. The screen only announces
  // the answer and stays usable, so the list must hold the three values in the order of the
  // clicks.
  for (const char* nom : {"invitation-retour", "invitation-refuser", "invitation-rejoindre"}) {
    auto* w = page.findChild<QWidget*>(nom);
    ASSERT_NE(w, nullptr) << nom;
    QTest::mouseClick(w, Qt::LeftButton);
  }
  EXPECT_EQ(reponses, (QList<std::optional<bool>>{std::nullopt, false, true}));
}

}  // namespace
}  // namespace tessamuro

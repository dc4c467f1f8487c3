// The sharing client against the stand-in backend: the exact request of each
// operation, how odd replies are read, putting a project online twice or on
// someone else's identifier, and the order of the two requests of an invitation.
#include "serveur/partage_supabase.h"

#include "qt/serveur_comptes.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <functional>

namespace tessamuro {
namespace {

using banc::attendre;
using banc::RequeteRecue;

const QString ana = QStringLiteral("ana@exemple.org");
const QString ben = QStringLiteral("ben@exemple.org");

// One request as a line: the method, the path, the decoded query in the order
// sent, the compact body and the "Prefer" header when there is one.
QString ligne(const RequeteRecue& r) {
  QString s = QString::fromLatin1(r.methode) + QLatin1Char(' ') + r.chemin;
  // A "+" stands for a space in a query, and must be replaced before the percent decoding:
  // afterwards, a real plus sent as %2B could no longer be told apart. The copy is needed because
  // replace() changes the array in place.
  if (!r.requete.isEmpty())
    s += QLatin1Char('?') + QUrl::fromPercentEncoding(QByteArray(r.requete).replace('+', ' '));
  if (!r.corps.isEmpty()) s += QLatin1Char(' ') + QString::fromUtf8(r.corps);
  // Written only when present, so a "Prefer" header added to an operation that should have none
  // shows up as a difference.
  if (!r.entete("prefer").isEmpty()) s += QStringLiteral(" Prefer: ") + QString::fromUtf8(r.entete("prefer"));
  return s;
}

class Partage : public ::testing::Test {
 protected:
  // Runs once for the suite; the result is kept in static fields because each test gets a new
  // fixture object, and SetUp() checks it each time.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    banc_ = std::make_unique<banc::BancCompte>();
    banc_->backend.comptes[ana] = {.motDePasse = QStringLiteral("motdepasse-ana"), .nom = QStringLiteral("Ana Diallo")};
    banc_->backend.comptes[ben] = {.motDePasse = QStringLiteral("motdepasse-ben"), .nom = QStringLiteral("Ben Koné")};
    // Ana is the signed-in user in each test of this fixture. Ben has an account too, but acts
    // only where a test opens a second one for him.
    banc_->seConnecter(ana);
    partage_ = std::make_unique<PartageSupabase>(*banc_->compte);
  }

  // Keeps the order of arrival and leaves no path out, so a comparison with an expected list also
  // catches a request too many or two requests in the wrong order.
  QStringList lignes() const {
    QStringList r;
    for (const RequeteRecue& q : banc_->backend.serveur().recues) r << ligne(q);
    return r;
  }
  banc::EquipeFactice& equipe() { return banc_->backend.equipe; }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  // Declared before partage_ so that it is destroyed after it: the client is built on the account
  // held here.
  std::unique_ptr<banc::BancCompte> banc_;
  std::unique_ptr<PartageSupabase> partage_;
};

TEST_F(Partage, ChaqueOperationEnvoieSaRequeteExacte) {
  // "faire" drops the outcome of the operation, because only the requests that left are compared
  // here; replies have their own test.
  struct Cas {
    const char* nom;
    std::function<void(PartageSupabase&)> faire;
    QStringList attendu;
  };
  const QList<Cas> cas{
      {"projets", [](PartageSupabase& p) { attendre(p.projets()); },
       {"GET /rest/v1/membres?select=role,projets(id,nom)&utilisateur_id=eq.id-ana@exemple.org&order=cree_le"}},
      {"mettreEnLigne", [](PartageSupabase& p) { attendre(p.mettreEnLigne("p-1", "Ménages 2026")); },
       {"POST /rest/v1/projets {\"id\":\"p-1\",\"nom\":\"Ménages 2026\"}"}},
      {"membres", [](PartageSupabase& p) { attendre(p.membres("p-1")); },
       {"POST /rest/v1/rpc/membres_du_projet {\"p_projet\":\"p-1\"}"}},
      {"invitations", [](PartageSupabase& p) { attendre(p.invitations("p-1")); },
       {"GET /rest/v1/invitations?select=id,projet_id,email,role,etat,cree_le&projet_id=eq.p-1&order=cree_le"}},
      {"inviter", [](PartageSupabase& p) { attendre(p.inviter("p-1", "  Zoe.Bamba@Exemple.ORG ", Role::gestionnaire)); },
       {"DELETE /rest/v1/invitations?projet_id=eq.p-1&email=eq.zoe.bamba@exemple.org&etat=eq.refusee",
        "POST /rest/v1/invitations {\"projet_id\":\"p-1\",\"email\":\"zoe.bamba@exemple.org\",\"role\":\"gestionnaire\"}"}},
      {"retirerInvitation", [](PartageSupabase& p) { attendre(p.retirerInvitation("inv-9")); },
       {"DELETE /rest/v1/invitations?id=eq.inv-9"}},
      {"retirerMembre", [](PartageSupabase& p) { attendre(p.retirerMembre("p-1", "id-ben@exemple.org")); },
       {"DELETE /rest/v1/membres?projet_id=eq.p-1&utilisateur_id=eq.id-ben@exemple.org"}},
      {"changerRole", [](PartageSupabase& p) { attendre(p.changerRole("p-1", "id-ben@exemple.org", Role::analyste)); },
       {"PATCH /rest/v1/membres?projet_id=eq.p-1&utilisateur_id=eq.id-ben@exemple.org {\"role\":\"analyste\"}"}},
      {"mesInvitations", [](PartageSupabase& p) { attendre(p.mesInvitations()); },
       {"POST /rest/v1/rpc/mes_invitations {}"}},
      {"repondre", [](PartageSupabase& p) { attendre(p.repondre("inv-9", false)); },
       {"POST /rest/v1/rpc/repondre_invitation {\"p_id\":\"inv-9\",\"p_accepte\":false}"}},
      {"filMessages", [](PartageSupabase& p) { attendre(p.filMessages("p-1")); },
       {"POST /rest/v1/rpc/fil_messages {\"p_projet\":\"p-1\",\"p_limite\":100}"}},
      {"ecrireMessage", [](PartageSupabase& p) { attendre(p.ecrireMessage("p-1", "Bonjour & « merci »")); },
       {"POST /rest/v1/messages_projet {\"projet_id\":\"p-1\",\"texte\":\"Bonjour & « merci »\"} Prefer: return=minimal"}},
      {"marquerMessagesLus", [](PartageSupabase& p) { attendre(p.marquerMessagesLus("p-1")); },
       {"POST /rest/v1/rpc/marquer_messages_lus {\"p_projet\":\"p-1\"}"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Each case compares the full list of requests, so those of the case before it have to go
    // first.
    banc_->backend.serveur().recues.clear();
    c.faire(*partage_);
    EXPECT_EQ(lignes(), c.attendu);
    // Only the scheme is compared, in its first seven characters; the token itself is not part of
    // what this test fixes.
    for (const RequeteRecue& r : banc_->backend.serveur().recues)
      EXPECT_EQ(r.entete("authorization").left(7), "Bearer ");
  }
}

TEST_F(Partage, LesReponsesInattenduesSontLuesSansEchec) {
  using banc::json;
  // The value expected wherever a date is missing or cannot be read, which keeps creeLe a valid
  // date in all cases.
  const QDateTime epoque = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
  // Each check is a function returning void, so a failed ASSERT inside it leaves that check alone
  // and the loop goes on to the next case.
  struct Cas {
    const char* nom;
    QString chemin;
    Json reponse;
    std::function<void(PartageSupabase&)> verifier;
  };
  // One rule runs through the cases: a bad field falls back to a default, a bad row is skipped,
  // and a reply of the wrong shape gives an empty result. None of them makes the operation fail.
  const QList<Cas> cas{
      {"adhésion sans projet, rôles inconnus ou numériques", "/rest/v1/membres",
       Json::array({Json{{"role", "analyste"}, {"projets", nullptr}}, Json{{"role", "analyste"}},
                    Json{{"role", "chef"}, {"projets", Json{{"id", "p-1"}, {"nom", "Un"}}}},
                    Json{{"role", 3}, {"projets", Json{{"id", "p-2"}}}}, 7,
                    Json{{"role", "gestionnaire"}, {"projets", Json{{"id", "p-3"}, {"nom", "Trois"}}}}}),
       [](PartageSupabase& p) {
         const auto r = attendre(p.projets());
         ASSERT_TRUE(r.valeur);
         // Six entries go in and three come out. The two memberships without a project and the
         // bare 7 are skipped; the roles "chef" and 3 are read as lecteur, and the missing name of
         // p-2 as an empty text.
         EXPECT_EQ(*r.valeur, (QList<ProjetEnLigne>{{"p-1", "Un", Role::lecteur},
                                                   {"p-2", "", Role::lecteur},
                                                   {"p-3", "Trois", Role::gestionnaire}}));
       }},
      {"invitation sans date, état inconnu", "/rest/v1/invitations",
       Json::array({Json{{"id", "i-1"}, {"projet_id", "p-1"}, {"email", "a@b.fr"}, {"role", "lecteur"}, {"etat", "refusee"}},
                    Json{{"id", "i-2"}, {"projet_id", "p-1"}, {"etat", "perdue"}, {"cree_le", "pas une date"}},
                    Json{{"id", "i-3"}, {"projet_id", "p-1"}, {"etat", "acceptee"}, {"cree_le", "2026-03-14T09:30:00.123456+01:00"}}}),
       [epoque](PartageSupabase& p) {
         const auto r = attendre(p.invitations("p-1"));
         ASSERT_TRUE(r.valeur);
         ASSERT_EQ(r.valeur->size(), 3);
         const Invitation& a = (*r.valeur)[0];
         EXPECT_EQ(a.etat, EtatInvitation::refusee);
         EXPECT_EQ(a.creeLe, epoque);
         // Checked apart from the value, because two QDateTime are equal when they name the same
         // instant, whatever their time zone.
         EXPECT_EQ(a.creeLe.timeSpec(), Qt::UTC);
         EXPECT_EQ(a.projet, "");
         EXPECT_EQ(a.invitePar, "");
         EXPECT_EQ(a.emailInvitant, "");
         // The unknown state "perdue" is read as envoyee, and the text that is not a date as the
         // epoch.
         EXPECT_EQ((*r.valeur)[1].etat, EtatInvitation::envoyee);
         EXPECT_EQ((*r.valeur)[1].creeLe, epoque);
         EXPECT_EQ((*r.valeur)[1].email, "");
         EXPECT_EQ((*r.valeur)[2].etat, EtatInvitation::acceptee);
         // 09:30 at +01:00 is 08:30 in UTC, and the microseconds .123456 are cut to the 123 ms
         // that a QTime can hold.
         EXPECT_EQ((*r.valeur)[2].creeLe, QDateTime(QDate(2026, 3, 14), QTime(8, 30, 0, 123), Qt::UTC));
       }},
      {"réponse qui n'est pas un tableau", "/rest/v1/rpc/membres_du_projet", Json{{"membres", Json::array()}},
       [](PartageSupabase& p) {
         const auto r = attendre(p.membres("p-1"));
         ASSERT_TRUE(r.valeur);
         // An object where a list was expected counts as an empty list, even though it has a key
         // named "membres".
         EXPECT_TRUE(r.valeur->isEmpty());
       }},
      {"membres: rôle numérique, nom absent", "/rest/v1/rpc/membres_du_projet",
       Json::array({Json{{"utilisateur_id", "u-1"}, {"role", 1}, {"nom", nullptr}, {"email", "x@y.fr"}}, "texte"}),
       [](PartageSupabase& p) {
         const auto r = attendre(p.membres("p-1"));
         ASSERT_TRUE(r.valeur);
         // The text among the rows is skipped, the numeric role 1 becomes lecteur and the null
         // name an empty text.
         EXPECT_EQ(*r.valeur, (QList<Membre>{{"u-1", Role::lecteur, "", "x@y.fr"}}));
       }},
      {"invitations reçues: adresse et état imposés", "/rest/v1/rpc/mes_invitations",
       Json::array({Json{{"id", "i-7"}, {"projet_id", "p-9"}, {"email", "autre@ailleurs.fr"}, {"etat", "acceptee"},
                         {"role", "enqueteur"}, {"projet", "Santé"}, {"invite_par", "Ben"}, {"email_invitant", "ben@x.fr"}}}),
       [](PartageSupabase& p) {
         const auto r = attendre(p.mesInvitations());
         ASSERT_TRUE(r.valeur);
         ASSERT_EQ(r.valeur->size(), 1);
         const Invitation& i = r.valeur->front();
         EXPECT_EQ(i.email, ana);
         EXPECT_EQ(i.etat, EtatInvitation::envoyee);
         EXPECT_EQ(i.role, Role::enqueteur);
         EXPECT_EQ(i.projet, "Santé");
         EXPECT_EQ(i.invitePar, "Ben");
         EXPECT_EQ(i.emailInvitant, "ben@x.fr");
       }},
      {"fil sans membres, texte numérique, lecteurs absents", "/rest/v1/rpc/fil_messages",
       Json{{"messages", Json::array({Json{{"id", 1}, {"texte", 42}, {"moi", true}, {"auteur", nullptr},
                                           {"cree_le", "2026-03-14T09:00:00Z"}, {"role", "proprietaire"}},
                                      Json{{"id", 2}, {"texte", nullptr}, {"lu_par", Json::array({"Ana", 5})}}, 3})}},
       [epoque](PartageSupabase& p) {
         const auto r = attendre(p.filMessages("p-1"));
         ASSERT_TRUE(r.valeur);
         // The reply has no count of members, and 0 stands for it. Of the three entries in
         // "messages" the bare 3 is skipped, which leaves two.
         EXPECT_EQ(r.valeur->membres, 0);
         ASSERT_EQ(r.valeur->messages.size(), 2);
         const MessageProjet& a = r.valeur->messages[0];
         // Numbers become their digits, here 42 in the text and 5 among the readers of the second
         // message, while null becomes an empty text.
         EXPECT_EQ(a.texte, "42");
         EXPECT_TRUE(a.moi);
         EXPECT_EQ(a.auteur, "");
         EXPECT_EQ(a.role, Role::proprietaire);
         EXPECT_TRUE(a.luPar.isEmpty());
         EXPECT_EQ(a.creeLe, QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC));
         const MessageProjet& b = r.valeur->messages[1];
         EXPECT_EQ(b.texte, "");
         EXPECT_FALSE(b.moi);
         EXPECT_EQ(b.creeLe, epoque);
         EXPECT_EQ(b.luPar, (QStringList{"Ana", "5"}));
       }},
      {"fil qui n'est pas un objet", "/rest/v1/rpc/fil_messages", Json::array({1, 2}),
       [](PartageSupabase& p) {
         const auto r = attendre(p.filMessages("p-1"));
         ASSERT_TRUE(r.valeur);
         EXPECT_EQ(r.valeur->membres, 0);
         EXPECT_TRUE(r.valeur->messages.isEmpty());
       }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    banc_->backend.imposer(c.chemin, json(200, c.reponse));
    c.verifier(*partage_);
  }
}

TEST_F(Partage, MettreEnLigneDeuxFoisReussitMaisPasSurLeProjetDUnAutre) {
  ASSERT_TRUE(attendre(partage_->mettreEnLigne("p-1", "Ménages")).valeur);
  // The second attempt meets the existing identifier; the client then finds the project among its
  // own memberships and reports success. This makes it possible to repeat a call whose answer was
  // lost.
  const auto encore = attendre(partage_->mettreEnLigne("p-1", "Ménages"));
  EXPECT_TRUE(encore.valeur);
  EXPECT_EQ(equipe().projets.size(), 1u);
  EXPECT_EQ(equipe().roleDe("p-1", ana), Role::proprietaire);

  // The row is added directly in Ben's name, so Ana's memberships cannot contain it.
  equipe().ajouterProjet("p-ben", "Celui de Ben", ben);
  banc_->backend.serveur().recues.clear();
  const auto autre = attendre(partage_->mettreEnLigne("p-ben", "Copie"));
  ASSERT_TRUE(autre.erreur);
  EXPECT_EQ(autre.erreur->genre(), GenreErreur::refuse);
  // 23505 is PostgreSQL's code for a broken unique constraint. The first refusal is the one handed
  // back, once the reading has shown that the project is not Ana's.
  EXPECT_TRUE(autre.erreur->message().contains("23505")) << autre.erreur->message().toStdString();
  // The reading follows the refused insertion and nothing comes after it: no attempt is made to
  // change the other person's project.
  EXPECT_EQ(banc_->backend.journal(), (QStringList{"POST /rest/v1/projets", "GET /rest/v1/membres"}));
  EXPECT_EQ(equipe().roleDe("p-ben", ana), std::nullopt);
}

TEST_F(Partage, LesAutresEchecsPassentTelsQuels) {
  // A reading that fails after a duplicate passes on; so does any other refusal.
  equipe().ajouterProjet("p-ben", "Celui de Ben", ben);
  // The insertion is refused as a duplicate as before, but now the reading that should settle
  // whose project it is fails with a 503. The caller gets that failure, horsLigne, and not the
  // duplicate, because the owner is still unknown.
  banc_->backend.imposer("/rest/v1/membres", banc::json(503, Json::object()));
  const auto lecture = attendre(partage_->mettreEnLigne("p-ben", "Copie"));
  ASSERT_TRUE(lecture.erreur);
  EXPECT_EQ(lecture.erreur->genre(), GenreErreur::horsLigne);

  // 42501 is PostgreSQL's code for a missing privilege. It is no duplicate, so it must never be
  // taken for a project already online.
  banc_->backend.imposer("/rest/v1/projets", banc::json(403, Json{{"code", "42501"}, {"message", "rls"}}));
  const auto refus = attendre(partage_->mettreEnLigne("p-2", "Deux"));
  ASSERT_TRUE(refus.erreur);
  EXPECT_EQ(refus.erreur->genre(), GenreErreur::refuse);
}

TEST_F(Partage, UnEchecDeLaPremiereRequeteDInvitationLaisseLaSecondeNonEnvoyee) {
  equipe().ajouterProjet("p-1", "Un", ana);
  // Both requests of an invitation use this path, so the imposed refusal meets the first one, the
  // DELETE.
  banc_->backend.imposer("/rest/v1/invitations", banc::json(403, Json{{"code", "42501"}, {"message", "rls"}}));
  const auto r = attendre(partage_->inviter("p-1", "zoe@exemple.org", Role::lecteur));
  ASSERT_TRUE(r.erreur);
  EXPECT_EQ(r.erreur->genre(), GenreErreur::refuse);
  // Had the client gone on after the failure, a POST would follow in this list.
  EXPECT_EQ(banc_->backend.journal(), (QStringList{"DELETE /rest/v1/invitations"}));
  EXPECT_TRUE(equipe().invitations.empty());
}

TEST_F(Partage, UneInvitationRefuseeEstRemplaceeEtLaLimiteDuJourEstDuServeur) {
  equipe().ajouterProjet("p-1", "Un", ana);
  equipe().ajouterInvitation("p-1", "zoe@exemple.org", Role::lecteur, "refusee", ana);
  equipe().limiteInvitations = 1;
  ASSERT_TRUE(attendre(partage_->inviter("p-1", "Zoe@exemple.org", Role::enqueteur)).valeur);
  // Still one row: the refused one was deleted before the new one was inserted, and the state and
  // role checked next are those of the new one.
  ASSERT_EQ(equipe().invitations.size(), 1u);
  EXPECT_EQ(equipe().invitations[0].etat, "envoyee");
  EXPECT_EQ(equipe().invitations[0].role, Role::enqueteur);

  // The invitation is now waiting, so the DELETE, limited to refused ones, leaves it in place and
  // the insertion collides with it. That gives dejaUtilisee, although the limit of 1 is reached as
  // well.
  const auto doublon = attendre(partage_->inviter("p-1", "zoe@exemple.org", Role::enqueteur));
  ASSERT_TRUE(doublon.erreur);
  EXPECT_EQ(doublon.erreur->genre(), GenreErreur::dejaUtilisee);
  // A new address meets no duplicate, so the limit is what stops it. The server's code stays in
  // the message, where it can be told from other refusals.
  const auto trop = attendre(partage_->inviter("p-1", "yao@exemple.org", Role::enqueteur));
  ASSERT_TRUE(trop.erreur);
  EXPECT_EQ(trop.erreur->genre(), GenreErreur::refuse);
  EXPECT_TRUE(trop.erreur->message().contains("trop_d_invitations"));
}

TEST_F(Partage, SansSessionLesProjetsEchouentSansRequete) {
  attendre(banc_->compte->deconnecter());
  // Signing out may send requests of its own; clearing the list here makes the empty journal below
  // speak only of the calls that follow.
  banc_->backend.serveur().recues.clear();
  const auto r = attendre(partage_->projets());
  ASSERT_TRUE(r.erreur);
  EXPECT_EQ(r.erreur->genre(), GenreErreur::sessionFinie);
  // The client itself raises this error before any exchange, so there is no text from a server to
  // carry.
  EXPECT_TRUE(r.erreur->message().isEmpty());
  EXPECT_TRUE(banc_->backend.journal().isEmpty());
  // Unlike projets(), this call has no need of the user's identifier in its request, yet it must
  // stop before sending just the same.
  const auto m = attendre(partage_->membres("p-1"));
  ASSERT_TRUE(m.erreur);
  EXPECT_EQ(m.erreur->genre(), GenreErreur::sessionFinie);
  EXPECT_TRUE(banc_->backend.journal().isEmpty());
}

TEST_F(Partage, DeuxComptesSurLeMemeServeur) {
  // Ana puts a project online and invites Ben; Ben sees it, joins, and the
  // project is then among his, with the role he was invited with.
  ASSERT_TRUE(attendre(partage_->mettreEnLigne("p-1", "Ménages")).valeur);
  ASSERT_TRUE(attendre(partage_->inviter("p-1", ben, Role::analyste)).valeur);
  // Opens a second account on the same backend, so what Ana's client writes is what Ben's client
  // reads.
  auto autre = banc_->autre(ben);
  PartageSupabase sien(autre->compte());
  const auto recues = attendre(sien.mesInvitations());
  ASSERT_TRUE(recues.valeur);
  ASSERT_EQ(recues.valeur->size(), 1);
  EXPECT_EQ(recues.valeur->front().projet, "Ménages");
  EXPECT_EQ(recues.valeur->front().invitePar, "Ana Diallo");
  // The identifier comes from the list Ben received, as it would in use; accepting is what creates
  // the membership read just after.
  ASSERT_TRUE(attendre(sien.repondre(recues.valeur->front().id, true)).valeur);
  const auto projets = attendre(sien.projets());
  ASSERT_TRUE(projets.valeur);
  EXPECT_EQ(*projets.valeur, (QList<ProjetEnLigne>{{"p-1", "Ménages", Role::analyste}}));
  // An analyst may not invite: the server refuses whatever the client sends.
  const auto refus = attendre(sien.inviter("p-1", "yao@exemple.org", Role::lecteur));
  ASSERT_TRUE(refus.erreur);
  EXPECT_EQ(refus.erreur->genre(), GenreErreur::refuse);
}

TEST(Role, LectureEtLien) {
  struct Cas {
    Json valeur;
    Role attendu;
  };
  // The names are matched exactly: "Proprietaire" with a capital is not recognised. A number, a
  // null or a list, even one holding a valid name, gives lecteur too, a role for which regleLien()
  // is false, so an unreadable value does not open that right.
  for (const Cas& c : {Cas{"proprietaire", Role::proprietaire}, Cas{"analyste", Role::analyste},
                       Cas{"gestionnaire", Role::gestionnaire}, Cas{"enqueteur", Role::enqueteur},
                       Cas{"lecteur", Role::lecteur}, Cas{"Proprietaire", Role::lecteur}, Cas{2, Role::lecteur},
                       Cas{nullptr, Role::lecteur}, Cas{Json::array({"analyste"}), Role::lecteur}}) {
    SCOPED_TRACE(c.valeur.dump());
    EXPECT_EQ(role::lire(c.valeur), c.attendu);
  }
  // Goes through the full list of roles. One whose name lire() did not know would come back as
  // lecteur and fail here, and a new role allowed to set the link has to be added to the condition
  // below.
  for (Role r : role::tous) {
    EXPECT_EQ(role::lire(Json(role::nom(r).toStdString())), r);
    EXPECT_EQ(role::regleLien(r), r == Role::proprietaire || r == Role::analyste || r == Role::gestionnaire);
  }
}

}  // namespace
}  // namespace tessamuro

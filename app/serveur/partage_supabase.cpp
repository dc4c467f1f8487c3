// GCC 12 may destroy twice a class temporary built inside a co_await
// expression: every body, query and option is built in a named variable first
// and moved in.
#include "serveur/partage_supabase.h"

#include "serveur/compte_supabase.h"

#include <utility>

namespace tessamuro {

namespace {

QString eq(const QString& valeur) { return QStringLiteral("eq.") + valeur; }

Json objetDe(std::initializer_list<std::pair<const char*, Json>> paires) {
  Json o = Json::object();
  for (const auto& [cle, valeur] : paires) o[cle] = valeur;
  return o;
}

Json texte(const QString& t) { return json_souple::utf8(t); }

}  // namespace

QCoro::Task<QList<ProjetEnLigne>> PartageSupabase::projets() {
  if (!compte_.session()) throw ErreurServeur(GenreErreur::sessionFinie, QString());
  OptionsDonnees options{.requete = Paires{{QStringLiteral("select"), QStringLiteral("role,projets(id,nom)")},
                                           {QStringLiteral("utilisateur_id"), eq(compte_.session()->id)},
                                           {QStringLiteral("order"), QStringLiteral("cree_le")}}};
  const Json reponse = co_await compte_.donnees(QStringLiteral("GET"), QStringLiteral("membres"), std::move(options));
  QList<ProjetEnLigne> r;
  for (const Json& ligne : partage::lignes(reponse))
    if (auto projet = partage::lireProjet(ligne)) r.append(*projet);
  co_return r;
}

QCoro::Task<void> PartageSupabase::mettreEnLigne(QString projet, QString nom) {
  std::optional<ErreurServeur> refus;
  try {
    OptionsDonnees options{.corps = objetDe({{"id", texte(projet)}, {"nom", texte(nom)}})};
    co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("projets"), std::move(options));
    co_return;
  } catch (const ErreurServeur& e) {
    if (e.genre() != GenreErreur::dejaUtilisee) throw;
    refus = e;
  }
  // The identifier is taken: it is this user's project only if it is among his.
  const QList<ProjetEnLigne> siens = co_await projets();
  for (const ProjetEnLigne& p : siens)
    if (p.id == projet) co_return;
  throw ErreurServeur(GenreErreur::refuse, refus->message(), refus->statut(), refus->code());
}

QCoro::Task<QList<Membre>> PartageSupabase::membres(QString projet) {
  OptionsDonnees options{.corps = objetDe({{"p_projet", texte(projet)}})};
  const Json reponse =
      co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/membres_du_projet"), std::move(options));
  QList<Membre> r;
  for (const Json& ligne : partage::lignes(reponse)) r.append(partage::lireMembre(ligne));
  co_return r;
}

QCoro::Task<QList<Invitation>> PartageSupabase::invitations(QString projet) {
  OptionsDonnees options{.requete = Paires{{QStringLiteral("select"), QStringLiteral("id,projet_id,email,role,etat,cree_le")},
                                           {QStringLiteral("projet_id"), eq(projet)},
                                           {QStringLiteral("order"), QStringLiteral("cree_le")}}};
  const Json reponse =
      co_await compte_.donnees(QStringLiteral("GET"), QStringLiteral("invitations"), std::move(options));
  QList<Invitation> r;
  for (const Json& ligne : partage::lignes(reponse)) r.append(partage::lireInvitation(ligne));
  co_return r;
}

QCoro::Task<void> PartageSupabase::inviter(QString projet, QString email, Role role) {
  const QString adresse = CompteSupabase::adresse(email);
  OptionsDonnees effacer{.requete = Paires{{QStringLiteral("projet_id"), eq(projet)},
                                           {QStringLiteral("email"), eq(adresse)},
                                           {QStringLiteral("etat"), QStringLiteral("eq.refusee")}}};
  co_await compte_.donnees(QStringLiteral("DELETE"), QStringLiteral("invitations"), std::move(effacer));
  OptionsDonnees creer{
      .corps = objetDe({{"projet_id", texte(projet)}, {"email", texte(adresse)}, {"role", texte(role::nom(role))}})};
  co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("invitations"), std::move(creer));
}

QCoro::Task<void> PartageSupabase::retirerInvitation(QString invitation) {
  OptionsDonnees options{.requete = Paires{{QStringLiteral("id"), eq(invitation)}}};
  co_await compte_.donnees(QStringLiteral("DELETE"), QStringLiteral("invitations"), std::move(options));
}

QCoro::Task<void> PartageSupabase::retirerMembre(QString projet, QString utilisateur) {
  OptionsDonnees options{.requete = Paires{{QStringLiteral("projet_id"), eq(projet)},
                                           {QStringLiteral("utilisateur_id"), eq(utilisateur)}}};
  co_await compte_.donnees(QStringLiteral("DELETE"), QStringLiteral("membres"), std::move(options));
}

QCoro::Task<void> PartageSupabase::changerRole(QString projet, QString utilisateur, Role role) {
  OptionsDonnees options{.corps = objetDe({{"role", texte(role::nom(role))}}),
                         .requete = Paires{{QStringLiteral("projet_id"), eq(projet)},
                                           {QStringLiteral("utilisateur_id"), eq(utilisateur)}}};
  co_await compte_.donnees(QStringLiteral("PATCH"), QStringLiteral("membres"), std::move(options));
}

QCoro::Task<QList<Invitation>> PartageSupabase::mesInvitations() {
  OptionsDonnees options{.corps = Json::object()};
  const Json reponse =
      co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/mes_invitations"), std::move(options));
  const QString email = compte_.session() ? compte_.session()->email : QString();
  QList<Invitation> r;
  for (Json ligne : partage::lignes(reponse)) {
    // Whatever the reply says, each is pending and addressed to the user.
    ligne["email"] = json_souple::utf8(email);
    ligne["etat"] = "envoyee";
    r.append(partage::lireInvitation(ligne));
  }
  co_return r;
}

QCoro::Task<void> PartageSupabase::repondre(QString invitation, bool accepte) {
  OptionsDonnees options{.corps = objetDe({{"p_id", texte(invitation)}, {"p_accepte", accepte}})};
  co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/repondre_invitation"), std::move(options));
}

QCoro::Task<FilMessages> PartageSupabase::filMessages(QString projet) {
  OptionsDonnees options{.corps = objetDe({{"p_projet", texte(projet)}, {"p_limite", 100}})};
  const Json reponse =
      co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/fil_messages"), std::move(options));
  co_return partage::lireFil(reponse);
}

QCoro::Task<void> PartageSupabase::ecrireMessage(QString projet, QString contenu) {
  OptionsDonnees options{.corps = objetDe({{"projet_id", texte(projet)}, {"texte", texte(contenu)}}),
                         .entetes = Paires{{QStringLiteral("Prefer"), QStringLiteral("return=minimal")}}};
  co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("messages_projet"), std::move(options));
}

QCoro::Task<void> PartageSupabase::marquerMessagesLus(QString projet) {
  OptionsDonnees options{.corps = objetDe({{"p_projet", texte(projet)}})};
  co_await compte_.donnees(QStringLiteral("POST"), QStringLiteral("rpc/marquer_messages_lus"), std::move(options));
}

}  // namespace tessamuro

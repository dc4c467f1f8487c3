#include "qt/banc_equipe.h"

namespace tessamuro::banc {

BancEquipe::BancEquipe() {
  // The first call gives the table its columns.
  backend.tableEntretiens();
  backend.intercepter = [this](const RequeteRecue& r) -> std::optional<ReponseScriptee> {
    // A fault that answers leaves the tables as they were, since the backend then skips its own
    // handling.
    if (panne)
      if (std::optional<ReponseScriptee> reponse = panne(r)) return reponse;
    // The team's routes answer for the account whose token the request carries.
    const QString id = backend.utilisateurDe(r);
    // A request without a known token has an empty id, hence an empty address.
    const QString email = id.startsWith(QLatin1String("id-")) ? id.mid(3) : QString();
    return equipe.repondre(r, email);
  };
}

void BancEquipe::ajouterCompte(const QString& email, const QString& nom) {
  backend.ajouterUtilisateur(email, QStringLiteral("mdp-") + email, EquipeFactice::idDe(email));
  equipe.noms[email] = nom;
}

std::unique_ptr<BancEquipe::Poste> BancEquipe::poste(const QString& email) {
  auto p = std::make_unique<Poste>();
  p->compte = std::make_unique<CompteFactice>(backend);
  p->compte->connecter(email, QStringLiteral("mdp-") + email);
  p->partage = std::make_unique<PartageSupabase>(p->compte->compte());
  p->collecte = std::make_unique<CollecteEnLigneSupabase>(p->compte->compte());
  p->entretiens = std::make_unique<EntretiensSupabase>(p->compte->compte());
  return p;
}

ReponseScriptee BancEquipe::horsLigne() { return json(503, Json::object()); }

ReponseScriptee BancEquipe::sessionFinie() {
  return json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
}

ReponseScriptee BancEquipe::espacePlein() {
  return BackendFactice::refus(400, "P0001", QStringLiteral("espace_plein"));
}

}  // namespace tessamuro::banc

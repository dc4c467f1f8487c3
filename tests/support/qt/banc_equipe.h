// Team work across devices on one stand-in backend: the tables of online
// collection and of interviews, and the team model (projects online, their
// members and invitations, the team messages), for several accounts at once,
// each device with its own account object and clients. Scripted faults stand
// for a lost connection, an ended session or an owner's full storage.
#pragma once

#include "qt/banc_en_ligne.h"
#include "qt/banc_tables.h"
#include "qt/serveur_comptes.h"
#include "qt/serveur_equipe.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/entretiens_supabase.h"
#include "serveur/partage_supabase.h"

#include <functional>
#include <memory>
#include <optional>

namespace tessamuro::banc {

class BancEquipe {
 public:
  BancEquipe();

  // One device: its account object signed in, and the clients over it.
  struct Poste {
    std::unique_ptr<CompteFactice> compte;
    std::unique_ptr<PartageSupabase> partage;
    std::unique_ptr<CollecteEnLigneSupabase> collecte;
    std::unique_ptr<EntretiensSupabase> entretiens;
  };

  // An account that signs in with its address; its display name.
  void ajouterCompte(const QString& email, const QString& nom);
  // A device signed in as `email`.
  std::unique_ptr<Poste> poste(const QString& email);

  // Answers a request in place of the backend when it returns a reply.
  std::function<std::optional<ReponseScriptee>(const RequeteRecue&)> panne;
  // The replies of the faults.
  static ReponseScriptee horsLigne();
  static ReponseScriptee sessionFinie();
  static ReponseScriptee espacePlein();

  BackendFactice backend;
  EnLigneFactice enLigne{backend};
  EquipeFactice equipe;
};

}  // namespace tessamuro::banc

// The one-shot AI task client: each request is one call of the backend's
// server function "ia", and its answer the reply's "texte". Rules kept: every
// failure of the backend reaches the caller as ErreurIa with its refusal
// (any other exception passes through); nothing is retried or cached; the
// client keeps no state, so several requests may run at once.
#pragma once

#include "serveur/compte_supabase.h"
#include "serveur/ia.h"

#include <chrono>
#include <span>

namespace tessamuro {

namespace ia {

// A server error code, searched as a plain substring of an error's message,
// and the refusal it gives.
struct CodeRefus {
  const char* code;
  RefusIa refus;
};

// The refusal of a backend error: an ended session and a lost connection by
// their kind, then the first code of `codes` found in the message, else
// `autre`.
RefusIa refusDe(const ErreurServeur& erreur, std::span<const CodeRefus> codes);

}  // namespace ia

class ServiceIaSupabase final : public ServiceIa {
 public:
  // `compte` outlives the client. `delai` bounds each request; the AI may take
  // minutes over a long document.
  explicit ServiceIaSupabase(CompteSupabase& compte, std::chrono::milliseconds delai = std::chrono::seconds(170))
      : compte_(compte), delai_(delai) {}

  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa tache,
                                  std::optional<QString> projetId = std::nullopt,
                                  std::optional<QString> contexte = std::nullopt) override;

  // The refusal of a backend error, with this client's codes.
  static RefusIa refus(const ErreurServeur& erreur);
  // The answer of a reply: its "texte" as text (none or null: empty); a reply
  // that is not an object has none.
  static QString texteReponse(const Json& reponse);

 private:
  CompteSupabase& compte_;
  std::chrono::milliseconds delai_;
};

}  // namespace tessamuro

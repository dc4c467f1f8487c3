// The backend client of the table of interviews: pages of rows read in
// reception order from a position, and rows sent to be inserted or to replace
// the row of the same identifier. Rules kept: a reply is read strictly (a row
// without a readable modification time is skipped, a field of the wrong type
// takes its default), never thrown on; nothing is sent without a signed-in
// user, and nothing at all for an empty list.
#pragma once

#include "serveur/compte_supabase.h"
#include "serveur/entretiens.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace tessamuro {

class EntretiensSupabase {
 public:
  // `compte` outlives the client.
  explicit EntretiensSupabase(CompteSupabase& compte) : compte_(compte) {}

  // At most entretiens::taillePage rows of the project that come after
  // `apres` in reception order (all rows from the first without it).
  QCoro::Task<QList<EntretienServeur>> lire(QString projetId, std::optional<PositionLecture> apres);
  // One request for all the rows; the server keeps one row per identifier.
  // Throws ErreurServeur (sessionFinie, empty message) before any request
  // when nobody is signed in.
  QCoro::Task<void> envoyer(QString projetId, QList<EntretienServeur> lignes);

  // The rows of a reply; anything but a list gives none.
  static QList<EntretienServeur> lireReponse(const Json& reponse);

 private:
  CompteSupabase& compte_;
};

}  // namespace tessamuro

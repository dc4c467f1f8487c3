// The backend client of online collection: a project's public link and its
// zones, the counts of responses, the published questionnaire versions, the
// personal links and the shared questionnaire draft, each through the account
// object's table interface (token, time-out and error kinds are its own).
// Rules kept:
// - Older backends are tolerated: a missing table or column ("PGRST205",
//   "PGRST204", "42703", "42P01") gives a request with fewer columns or a
//   default, a missing statistics procedure ("PGRST202") statistics marked
//   unavailable.
// - A unique violation on a creation that may already have happened counts
//   as success; a version number already published with another questionnaire
//   is reported, never overwritten.
// - The draft is written under an optimistic lock: the server's stamp last
//   seen; a stamp that moved writes nothing.
// - Link codes come from a secure random source, each character drawn
//   uniformly (bytes of 248 and more are drawn again).
// - The client holds no state between calls.
#pragma once

#include "serveur/collecte_en_ligne.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessamuro {

class CompteSupabase;
class ErreurServeur;

// What `regler` changes; only the given fields are sent.
struct ReglageLien {
  std::optional<bool> ouvert;
  std::optional<int> version;
  std::optional<QList<ZoneGps>> zones;
  std::optional<bool> zoneObligatoire;
  std::optional<bool> lienPublic;
};

class CollecteEnLigneSupabase {
 public:
  // One random byte per call.
  using SourceOctets = std::function<quint8()>;

  // `compte` outlives the client; `source` is the system's secure source
  // unless given.
  explicit CollecteEnLigneSupabase(CompteSupabase& compte, SourceOctets source = {});

  QCoro::Task<EtatEnLigne> etat(QString projet);
  // Nothing is sent when no field is given.
  QCoro::Task<void> regler(QString projet, ReglageLien reglage);
  // The project's link, made with a new code when it has none (4 tries).
  QCoro::Task<LienEnLigne> creerLien(QString projet, int version);
  // True when the server already holds this number with another
  // questionnaire (it then keeps its own).
  QCoro::Task<bool> publier(QString projet, int version, Json contenu,
                            std::optional<QHash<QString, int>> numeros);
  // The versions after `apres`, ascending.
  QCoro::Task<QList<VersionEnLigne>> versions(QString projet, int apres = 0);
  QCoro::Task<QList<LienPersonnel>> liensPersonnels(QString projet);
  QCoro::Task<Json> creerLiensPersonnels(QString projet, QStringList libelles, int nombre);
  QCoro::Task<Json> renouvelerLienPersonnel(QString jeton);
  // None when the project has no draft or the backend no draft table.
  QCoro::Task<std::optional<BrouillonEnLigne>> brouillon(QString projet);
  // The new stamp, or none when nothing was written: the stamp moved (without
  // `remplacer`), another member created the draft first, or the backend has
  // no draft table.
  QCoro::Task<std::optional<QString>> envoyerBrouillon(QString projet, Json contenu,
                                                       std::optional<QString> vu, bool remplacer);

  // A new link code, "xxxx-xxxx".
  QString code();
  // A backend error naming a missing table or column.
  static bool absent(const ErreurServeur& e);

 private:
  QCoro::Task<std::optional<LienEnLigne>> lien(QString projet);
  QCoro::Task<std::optional<QString>> creerBrouillon(QString projet, Json contenu);
  QCoro::Task<bool> differe(QString projet, int version, Json contenu);

  CompteSupabase& compte_;
  SourceOctets source_;
};

}  // namespace tessamuro

// A small backend for the clients' tests, on the stand-in TLS server: users
// who sign in by password and refresh their tokens, and tables of JSON rows
// read and written the way PostgREST does it (a column list, eq./neq./gt./
// gte./lt./lte./is. filters, or=() and and=() trees with quoted values,
// order, limit and offset; inserts, and replacements on conflict with
// "Prefer: resolution=merge-duplicates"), with its refusals and their codes.
// Updates by PATCH with the same filters; "select" and
// "Prefer: return=representation" on writes; unique keys of one or several
// columns; procedures under "rpc/", with PostgREST's refusal of a missing one.
// Time columns are kept to the microsecond and written back as PostgreSQL
// writes them ("+00:00", trailing zeros dropped); a stamped column takes the
// server's clock at every insert and every replacement, one time for all the
// rows of a request, as a transaction's now() does. Every request stays
// recorded on the server; a test may answer one itself (intercepter), act
// after one (apres) or change the rows directly.
#pragma once

#include "qt/banc_serveur.h"
#include "serveur/coffre_systeme.h"
#include "serveur/compte_supabase.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace tessamuro::banc {

struct TableFactice {
  QStringList colonnes;
  QSet<QString> colonnesTemps;
  // Stamped with the server's clock at each insert and replacement.
  QString colonneRecue;
  // Stamped with the server's clock at each insert only.
  QString colonneCreee;
  // Must hold the signed-in user's identifier, else the row-level refusal.
  QString colonneAuteur;
  // One column, or several joined by commas.
  QString clePrimaire = QStringLiteral("id");
  // Other unique keys, each of one or several columns.
  QList<QStringList> uniques;
  // Rows as objects, times as microseconds (integers) or null.
  QList<Json> lignes;
};

class BackendFactice {
 public:
  BackendFactice();

  ServeurFactice& serveur() { return serveur_; }
  ConfigServeur config() const;

  // A user who signs in with this address and password.
  void ajouterUtilisateur(const QString& email, const QString& motDePasse, const QString& id);
  // The table of interviews as the backend holds it.
  TableFactice& tableEntretiens();
  TableFactice& table(const QString& nom) { return tables_[nom]; }
  // An older backend: the table is no longer there.
  void retirerTable(const QString& nom) { tables_.remove(nom); }

  // A procedure under "/rest/v1/rpc/": its body and the caller's identifier.
  using Procedure = std::function<ReponseScriptee(const Json& corps, const QString& utilisateur)>;
  QMap<QString, Procedure> procedures;
  // A refusal as PostgREST words it.
  static ReponseScriptee refus(int statut, const char* code, const QString& message);

  // The server's clock, microseconds since 1970 UTC; each request moves it
  // one millisecond on before it is handled.
  qint64 horloge = 1'767'225'600'000'000;  // 2026-01-01T00:00:00Z
  // Answers a request in place of the backend when it returns a reply.
  std::function<std::optional<ReponseScriptee>(const RequeteRecue&)> intercepter;
  // Runs after each request the backend answered.
  std::function<void(const RequeteRecue&)> apres;

  // The requests on the table, in order.
  QList<RequeteRecue> requetes(const QString& table) const;
  // The identifier of the user whose access token the request carries; empty without a valid one.
  QString utilisateurDe(const RequeteRecue& requete) const;
  // A time as the table stores it, from its text.
  static qint64 temps(const QString& texte);
  // A time as PostgreSQL writes a timestamptz in JSON: "+00:00", the fraction
  // without its trailing zeros.
  static QString texteTempsPg(qint64 us);

 private:
  ReponseScriptee traiter(const RequeteRecue& requete);
  ReponseScriptee jetons(const RequeteRecue& requete);
  ReponseScriptee lire(TableFactice& table, const RequeteRecue& requete);
  ReponseScriptee ecrire(TableFactice& table, const RequeteRecue& requete, const QString& utilisateur);
  ReponseScriptee modifier(TableFactice& table, const RequeteRecue& requete);

  ServeurFactice serveur_;
  QMap<QString, TableFactice> tables_;
  struct Utilisateur {
    QString motDePasse;
    QString id;
  };
  QMap<QString, Utilisateur> utilisateurs_;
  // Access and refresh tokens to the user's identifier.
  QMap<QString, QString> acces_;
  QMap<QString, QString> renouvellements_;
  int jetons_ = 0;
};

// One device's account object on the backend, its session kept in memory.
class CompteFactice {
 public:
  explicit CompteFactice(const BackendFactice& backend) : CompteFactice(backend.config()) {}
  explicit CompteFactice(const ConfigServeur& config);
  // Signs in; false (with a test failure) when the backend refuses.
  bool connecter(const QString& email, const QString& motDePasse);
  CompteSupabase& compte() { return *compte_; }

 private:
  QTemporaryDir dossier_;
  std::unique_ptr<CoffreSysteme> coffre_;
  std::unique_ptr<CompteSupabase> compte_;
};

}  // namespace tessamuro::banc

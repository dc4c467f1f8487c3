// A stand-in backend of accounts over the TLS stand-in server, and the real
// account object and sealed store (keyring in memory) pointed at it: sign-up
// confirmed by an e-mailed code, sign-in, recovery code, profile, password,
// deletion and sign-out, and the team routes of sharing, each request kept in
// the order received. Several accounts may use one stand-in at once.
#pragma once

#include "qt/banc_serveur.h"
#include "qt/banc_tables.h"
#include "qt/serveur_equipe.h"
#include "serveur/coffre_systeme.h"
#include "serveur/compte_supabase.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tessamuro::banc {

class ServeurComptes {
 public:
  struct Utilisateur {
    QString motDePasse;
    QString nom;
    QString metier;
    bool confirme = true;
  };

  ServeurComptes();

  ServeurFactice& serveur() { return serveur_; }
  ConfigServeur config() const;

  // The accounts, by address in lower case.
  std::map<QString, Utilisateur> comptes;
  // Projects online, their teams and messages.
  EquipeFactice equipe;
  // The codes the backend "e-mails".
  QString codeInscription = QStringLiteral("123456");
  QString codeRecuperation = QStringLiteral("654321");
  // Answers the next request on `chemin` with this, once, instead of the rules.
  void imposer(const QString& chemin, ReponseScriptee reponse);
  // Runs when a request has arrived, before it is answered.
  std::function<void(const RequeteRecue&)> aLArrivee;

  // "POST /auth/v1/token", one per request received, in order.
  QStringList journal() const;
  // The JSON body of the `rang`-th request received (from 0).
  Json corps(int rang) const;

 private:
  ReponseScriptee repondre(const RequeteRecue& r);
  ReponseScriptee session(const QString& email);

  ServeurFactice serveur_;
  std::map<QString, std::vector<ReponseScriptee>> imposees_;
  // The access tokens handed out, and whose they are.
  std::map<QString, QString> jetons_;
  int emis_ = 0;
};

// The account object of a test over a store of its own; with `relie` false it
// has no backend address, as a build without a backend.
struct BancCompte {
  explicit BancCompte(bool relie = true);

  // Signs `email` in (the account must exist) and clears the journal.
  void seConnecter(const QString& email);

  // Another device's account object over the same stand-in, signed in as
  // `email` (the account must exist).
  std::unique_ptr<CompteFactice> autre(const QString& email);

  ServeurComptes backend;
  QTemporaryDir dossier;
  std::shared_ptr<TrousseauMemoire::Contenu> trousseau = std::make_shared<TrousseauMemoire::Contenu>();
  std::unique_ptr<CoffreSysteme> coffre;
  std::unique_ptr<CompteSupabase> compte;
};

// Runs the event loop until `condition` holds (at most 15 s); answers whether it did.
bool attendreQue(const std::function<bool()>& condition);

}  // namespace tessamuro::banc

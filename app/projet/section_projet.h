// What every section of the store shares: the open file it works in, its
// connection, and the file's transaction, modification mark and method log.
// A section (InformationsProjet, Variables, Repondants, PiecesJointes,
// Elements, Corpus, VersionsQuestionnaire) is a small class made on the
// open file for one call, `Variables(fichier).variables()`, and holds no
// state of its own: the file is the state. The methods the store's callers
// know by name stay reachable on FichierProjet, which forwards to its
// sections; a new module of the store adds its own section the same way.
#pragma once

#include "projet/base_sqlite.h"
#include "systeme/json_souple.h"

#include <QString>

#include <functional>
#include <optional>

namespace tessamuro {

class FichierProjet;

class SectionProjet {
 public:
  // Throws ErreurProjet (valeurInvalide) with the message: a refused value.
  [[noreturn]] static void refuser(const QString& message);

 protected:
  explicit SectionProjet(FichierProjet& fichier);

  // The file's own operations (FichierProjet::transaction, …), for the section's code.
  void transaction(const std::function<void()>& action);
  void marquerModifie();
  void inscrireAuJournal(const QString& action, const Json& detail = Json::object());
  void inscrireAuJournal(std::optional<sqlite::Requete>& instruction, const QString& action, const Json& detail);

  FichierProjet& fichier_;
  sqlite::Connexion& base_;
};

}  // namespace tessamuro

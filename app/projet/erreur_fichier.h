// The one rule for what counts as "the project file could not be opened,
// read or written": the store's own error, SQLite's error and a file-system
// error. States that keep a failure flag catch exactly these and let every
// other error pass.
#pragma once

#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"

#include <cerrno>
#include <filesystem>

namespace tessamuro {

// Runs `action`; false when it failed because the project file could not be
// opened, read or written. Any other error passes.
template <typename Action>
bool sansErreurDeFichier(Action&& action) {
  try {
    action();
    return true;
  } catch (const ErreurProjet&) {
  } catch (const sqlite::ErreurSqlite&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  return false;
}

// Whether `erreur` says the disk is full: SQLite's "database or disk is
// full", the store's refusal of a change for that cause, or a file-system
// error of no space (or of the user's quota).
inline bool disquePlein(const std::exception& erreur) {
  if (const auto* e = dynamic_cast<const sqlite::ErreurSqlite*>(&erreur)) return e->plein();
  if (const auto* e = dynamic_cast<const ErreurProjet*>(&erreur)) return e->disquePlein();
  if (const auto* e = dynamic_cast<const std::filesystem::filesystem_error*>(&erreur)) {
#ifdef EDQUOT
    if (e->code().value() == EDQUOT) return true;
#endif
    return e->code() == std::errc::no_space_on_device;
  }
  return false;
}

}  // namespace tessamuro

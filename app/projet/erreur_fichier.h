// The one rule for what counts as "the project file could not be opened,
// read or written": the store's own error, SQLite's error and a file-system
// error. States that keep a failure flag catch exactly these and let every
// other error pass.
#pragma once

#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"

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

}  // namespace tessamuro

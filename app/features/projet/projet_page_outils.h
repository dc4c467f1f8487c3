// Small helpers shared by the files of the project page.
#pragma once

#include "design/bouton.h"
#include "projet/fichier_projet.h"

#include <functional>
#include <type_traits>

namespace tessamuro::projet_page_outils {

// Opens the file, runs the action, closes the file; on failure the handle
// closes itself before the error goes on.
template <class Action>
auto avecFichier(const QString& chemin, Action&& action) {
  FichierProjet f = FichierProjet::ouvrir(chemin);
  if constexpr (std::is_void_v<decltype(action(f))>) {
    action(f);
    f.fermer();
  } else {
    auto r = action(f);
    f.fermer();
    return r;
  }
}

inline TmBouton* bouton(const QString& libelle, TmGenreBouton genre, const QString& icone, const QString& cle,
                        std::function<void()> action) {
  auto* b = new TmBouton(libelle, genre);
  b->setIcone(icone);
  if (!cle.isEmpty()) b->setObjectName(cle);
  b->setAction(std::move(action));
  return b;
}

inline TmBoutonIcone* boutonIcone(const QString& icone, const QString& nom, const QString& cle,
                                  std::function<void()> action) {
  auto* b = new TmBoutonIcone(icone, nom);
  b->setObjectName(cle);
  b->setToolTip(nom);
  b->setAction(std::move(action));
  return b;
}

}  // namespace tessamuro::projet_page_outils

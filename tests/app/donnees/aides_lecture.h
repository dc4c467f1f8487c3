// Shared helpers of the data-file reader tests: a column of a read table,
// short cell literals, the reason of an import error.
#pragma once

#include "donnees/erreur_import.h"
#include "donnees/fichier_lu.h"

#include <QString>

#include <gtest/gtest.h>

namespace tessamuro::essais {

inline QList<Cellule> colonne(const FichierLu& lu, qsizetype c) {
  QList<Cellule> r;
  for (const auto& l : lu.lignes) r.append(l.value(c));
  return r;
}

inline Cellule t(const char* texte) { return QString::fromUtf8(texte); }
inline const Cellule rien = std::nullopt;

// The reason of the ErreurImport that `lire` throws.
template <typename F>
RaisonImport raisonDe(F&& lire) {
  try {
    lire();
  } catch (const ErreurImport& e) {
    return e.raison();
  }
  ADD_FAILURE() << "aucune erreur";
  return RaisonImport::formatInconnu;
}

}  // namespace tessamuro::essais

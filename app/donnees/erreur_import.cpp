/*
 * Spells out import failure reasons as text and stores the message at construction, so that what()
 * has bytes to point at.
 */
#include "donnees/erreur_import.h"

namespace tessamuro {

QString nomRaisonImport(RaisonImport raison) {
  switch (raison) {
    case RaisonImport::formatInconnu: return QStringLiteral("formatInconnu");
    case RaisonImport::illisible: return QStringLiteral("illisible");
    case RaisonImport::vide: return QStringLiteral("vide");
    case RaisonImport::tropGros: return QStringLiteral("tropGros");
  }
  return {};
}

// raison_ is declared before what_, so texte() already reads a set reason here.
ErreurImport::ErreurImport(RaisonImport raison)
    : raison_(raison), what_(texte().toUtf8()) {}

QString ErreurImport::texte() const {
  return QStringLiteral("ErreurImport(%1)").arg(nomRaisonImport(raison_));
}

}  // namespace tessamuro

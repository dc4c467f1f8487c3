/*
 * Looks up and edits the value labels of an SPSS variable, tests its cells against its missing
 * values, and builds the text of the reading and writing error.
 */
#include "donnees/fichier_spss.h"

namespace tessamuro {

void VariableSpss::libeller(const ValeurSpss& valeur, const QString& libelle) {
  for (auto& l : libelles) {
    if (l.valeur == valeur) {
      l.libelle = libelle;
      return;
    }
  }
  libelles.append({valeur, libelle});
}

// The pointer leads into the variable's own list, so it must not be kept once that list changes.
const QString* VariableSpss::libelleDe(const ValeurSpss& valeur) const {
  for (const auto& l : libelles)
    if (l.valeur == valeur) return &l.libelle;
  return nullptr;
}

// Only like types are compared: a numeric cell never matches a missing text.
bool VariableSpss::manquante(const CelluleSpss& cellule) const {
  if (const double* x = std::get_if<double>(&cellule)) {
    if (plage && *x >= plage->bas && *x <= plage->haut) return true;
    for (const auto& m : manquantes)
      if (const double* y = std::get_if<double>(&m); y && *y == *x) return true;
    return false;
  }
  if (const QString* t = std::get_if<QString>(&cellule)) {
    for (const auto& m : manquantes)
      if (const QString* u = std::get_if<QString>(&m); u && *u == *t) return true;
  }
  return false;
}

// The member raison_ must stay declared before what_, whose initialiser reads it through texte().
ErreurSpss::ErreurSpss(QString raison) : raison_(std::move(raison)), what_(texte().toUtf8()) {}

QString ErreurSpss::texte() const { return QStringLiteral("ErreurSpss(%1)").arg(raison_); }

}  // namespace tessamuro

/*
 * Finds the display texts that several listed variables share, so that `de` can add the name to
 * those alone.
 */
#include "projet/noms_variables.h"

namespace tessamuro {

namespace {

// Labels that differ only by spaces at their ends read the same.
QString cle(const Variable& variable) { return NomsDeVariables::affiche(variable).trimmed(); }

}  // namespace

NomsDeVariables::NomsDeVariables(const QList<Variable>& listees) {
  QSet<QString> vus;
  for (const Variable& v : listees) compter(v, vus);
}

NomsDeVariables::NomsDeVariables(const QList<const Variable*>& listees) {
  QSet<QString> vus;
  for (const Variable* v : listees)
    if (v) compter(*v, vus);
}

void NomsDeVariables::compter(const Variable& variable, QSet<QString>& vus) {
  const QString c = cle(variable);
  // The second sighting makes a text common; later ones change nothing.
  if (vus.contains(c)) communs_.insert(c);
  else vus.insert(c);
}

QString NomsDeVariables::affiche(const Variable& variable) {
  return variable.libelle.trimmed().isEmpty() ? variable.nom : variable.libelle;
}

QString NomsDeVariables::de(const Variable& variable) const {
  const QString texte = cle(variable);
  if (!communs_.contains(texte)) return affiche(variable);
  // Uses the trimmed text: "Zone " and "Zone" clash, and the first becomes "Zone (zone)", without
  // a double space.
  return texte + QStringLiteral(" (") + variable.nom + u')';
}

}  // namespace tessamuro

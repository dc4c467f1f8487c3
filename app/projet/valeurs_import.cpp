#include "projet/valeurs_import.h"

#include "projet/erreur_projet.h"
#include "projet/valeur_reponse.h"

#include <limits>

namespace tessamuro {

namespace {

ValeurImportee depuisJson(const Json& v) {
  if (const auto refus = valeur_reponse::typeRefuse(v))
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide,
                       QStringLiteral("Une valeur importée est un texte ou un nombre fini, pas %1.").arg(*refus));
  ValeurImportee r;
  if (v.is_string()) {
    r.genre = ValeurImportee::Genre::texte;
    r.utf8 = v.get_ref<const std::string&>();
    if (r.utf8.empty()) r.texte = u"";
  } else if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())) {
    r.genre = ValeurImportee::Genre::reel;
    r.reel = double(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    r.genre = ValeurImportee::Genre::entier;
    r.entier = v.get<std::int64_t>();
  } else {
    r.genre = ValeurImportee::Genre::reel;
    r.reel = v.get<double>();
  }
  return r;
}

}  // namespace

void ValeursJson::cellule(qsizetype ligne, qsizetype colonne, const Ecrire& ecrire) const {
  const QList<Json>& l = lignes_[ligne];
  if (colonne >= l.size()) return;
  const Json& cellule = l[colonne];
  if (cellule.is_null()) return;
  if (!cellule.is_array()) {
    ecrire(0, depuisJson(cellule));
    return;
  }
  int rang = 1;
  for (const Json& element : cellule) ecrire(rang++, depuisJson(element));
}

}  // namespace tessamuro

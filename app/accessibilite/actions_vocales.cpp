/*
 * Keeps one process-wide registration in static members, so each new one replaces the previous one
 * whole.
 */
#include "accessibilite/actions_vocales.h"

namespace tessamuro {

QHash<QString, std::function<void()>> ActionsVocales::aller;
std::function<QStringList()> ActionsVocales::nomsDesProjets;
const void* ActionsVocales::proprietaire_ = nullptr;

void ActionsVocales::inscrire(const void* proprietaire, QHash<QString, std::function<void()>> destinations,
                              std::function<QStringList()> noms) {
  proprietaire_ = proprietaire;
  aller = std::move(destinations);
  nomsDesProjets = std::move(noms);
}

void ActionsVocales::vider() {
  proprietaire_ = nullptr;
  aller.clear();
  nomsDesProjets = nullptr;
}

void ActionsVocales::vider(const void* proprietaire) {
  // After A then B register, a late call from A compares unequal and leaves B's entries in place.
  if (proprietaire == proprietaire_) vider();
}

}  // namespace tessamuro

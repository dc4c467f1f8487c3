/*
 * Works out what the chart screen shows by combining the analysis step, read through suivi_ at
 * each call, with the user's settings. The type is derived from the result, and the chart data
 * from that type, with the last outcome kept in donnees_. Changes to the settings, the message or
 * the analysis each end in the changed signal.
 */
#include "features/graphique/graphique_etat.h"

#include "moteur/moteur_natif.h"

#include <algorithm>

namespace tessamuro {

const Tableau* GraphiqueEtat::tableau() const { return suivi_.tableau ? suivi_.tableau() : nullptr; }

const Resultat* GraphiqueEtat::resultat() const { return suivi_.resultat ? suivi_.resultat() : nullptr; }

Recette GraphiqueEtat::recette() const { return suivi_.recette ? suivi_.recette() : Recette{}; }

std::vector<TypeGraphique> GraphiqueEtat::types() const {
  const Resultat* r = resultat();
  return r != nullptr ? recette::typesPour(*r) : std::vector<TypeGraphique>{};
}

std::optional<TypeGraphique> GraphiqueEtat::type() const {
  const std::vector<TypeGraphique> t = types();
  if (t.empty()) return std::nullopt;
  if (reglages_.type && std::find(t.cbegin(), t.cend(), *reglages_.type) != t.cend()) return reglages_.type;
  return t.front();
}

std::optional<DonneesGraphique> GraphiqueEtat::donnees() const {
  const std::optional<TypeGraphique> t = type();
  const Resultat* r = resultat();
  if (!t || r == nullptr) return std::nullopt;
  // The kept data belong to one type, so choosing another type misses here and regler need not
  // clear anything.
  if (donnees_ && donnees_->first == *t) return donnees_->second;
  const std::optional<Atelier> atelier = suivi_.atelier ? suivi_.atelier() : std::nullopt;
  if (!atelier) return std::nullopt;
  std::optional<DonneesGraphique> d;
  try {
    d = recette::donneesPour(*atelier, recette(), *r, *t);
  } catch (const ErreurMoteur&) {
    // A refused box summary: no chart, the preview says so.
  }
  // An empty outcome is kept too, so a refused summary is not asked for again at each read. A
  // missing workshop returned earlier and is tried again next time.
  donnees_.emplace(*t, d);
  return d;
}

Reglages GraphiqueEtat::reglagesGardes() const { return reglages_.avec({.type = type()}); }

void GraphiqueEtat::regler(const Reglages& reglages) {
  reglages_ = reglages;
  emit changed();
}

void GraphiqueEtat::dire(const QString& texte, TmGenreAlerte genre) {
  message_ = MessageGraphique{texte, genre};
  emit changed();
}

void GraphiqueEtat::fermerMessage() {
  message_.reset();
  emit changed();
}

void GraphiqueEtat::dispose() {
  disconnect(abonnement_);
  donnees_.reset();
}

void GraphiqueEtat::suivre() {
  // Must come before the signal, or a listener calling donnees() could get the data of the old
  // result.
  donnees_.reset();
  emit changed();
}

}  // namespace tessamuro

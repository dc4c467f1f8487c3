/*
 * Groups one local day's considered interviews by interviewer and sums up each group in a line
 * with its first and last interview and its duration figures. An interview's time is its start, or
 * its creation without a valid start; this one choice sets its day, its order within the group and
 * the time in its marks.
 */
#include "collecte/suivi_enqueteurs.h"

#include "collecte/qualite.h"

#include <algorithm>
#include <map>
#include <vector>

namespace tessamuro::suivi_enqueteurs {

namespace {

using std::chrono::seconds;

// The whole seconds of a duration that counts here.
std::optional<qint64> secondesValides(const Repondant& r) {
  // Stricter than dureeValide: zero and anything from 24 hours up are left out too. Such an
  // interview still counts in the line's total.
  const std::optional<Duree> d = qualite::dureeValide(r);
  if (!d || *d <= Duree::zero() || *d >= std::chrono::hours(24)) return std::nullopt;
  return std::chrono::duration_cast<seconds>(*d).count();
}

Repere repere(const Repondant& r) { return {heureDe(r), r.latitude, r.longitude}; }

// Expects at least one interview, since the first and last are read directly; a group is created
// together with its first one.
LigneSuiviEnqueteur ligne(QString nom, std::vector<const Repondant*> entretiens) {
  std::stable_sort(entretiens.begin(), entretiens.end(),
                   [](const Repondant* a, const Repondant* b) { return heureDe(*a) < heureDe(*b); });
  LigneSuiviEnqueteur l;
  l.nom = std::move(nom);
  l.entretiens = qint64(entretiens.size());
  l.premier = repere(*entretiens.front());
  l.dernier = repere(*entretiens.back());
  std::vector<qint64> durees;
  for (const Repondant* r : entretiens) {
    l.identifiants << r->id;
    if (const auto s = secondesValides(*r)) durees.push_back(*s);
  }
  if (!durees.empty()) {
    const auto [courte, longue] = std::ranges::minmax_element(durees);
    l.plusCourte = *courte;
    l.plusLongue = *longue;
    qint64 somme = 0;
    for (qint64 s : durees) somme += s;
    // Integer division drops the fraction: 100 and 101 seconds give 100.
    l.moyenne = somme / qint64(durees.size());
  }
  return l;
}

}  // namespace

QDate jourDe(const QDateTime& heure) { return heure.toLocalTime().date(); }

QDateTime heureDe(const Repondant& r) { return r.debut.isValid() ? r.debut : r.creeLe; }

QList<std::pair<QDate, qint64>> joursDeCollecte(const QList<Repondant>& repondants) {
  std::map<QDate, qint64> jours;
  for (const Repondant& r : repondants) {
    const QDateTime h = heureDe(r);
    if (qualite::estConsidere(r) && h.isValid()) ++jours[jourDe(h)];
  }
  QList<std::pair<QDate, qint64>> liste;
  // The map is sorted by date, so walking it backwards puts the latest day first.
  for (auto it = jours.rbegin(); it != jours.rend(); ++it) liste.append(*it);
  return liste;
}

QList<LigneSuiviEnqueteur> suiviDesEnqueteurs(const QList<Repondant>& repondants, QDate jour) {
  // Groups in the order of their first interview in the input.
  std::vector<std::pair<QString, std::vector<const Repondant*>>> groupes;
  for (const Repondant& r : repondants) {
    const QDateTime h = heureDe(r);
    if (!qualite::estConsidere(r) || !h.isValid() || jourDe(h) != jour) continue;
    // Surrounding spaces are ignored, so "Nord " and "Nord" share a line; case still separates
    // names.
    const QString nom = r.enqueteur.trimmed();
    auto g = std::ranges::find(groupes, nom, &std::pair<QString, std::vector<const Repondant*>>::first);
    if (g == groupes.end()) groupes.push_back({nom, {&r}});
    else g->second.push_back(&r);
  }
  QList<LigneSuiviEnqueteur> lignes;
  for (auto& [nom, entretiens] : groupes) lignes.append(ligne(nom, std::move(entretiens)));
  // Stable, so interviewers with equal counts keep the order in which their first interviews came.
  std::stable_sort(lignes.begin(), lignes.end(), [](const LigneSuiviEnqueteur& a, const LigneSuiviEnqueteur& b) {
    return a.entretiens > b.entretiens;
  });
  return lignes;
}

}  // namespace tessamuro::suivi_enqueteurs

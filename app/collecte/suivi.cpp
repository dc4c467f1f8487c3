/*
 * Counts a project's interviews in one pass over the respondents: drafts are set aside first, then
 * refusals, and what remains feeds the totals, the seven-day table and the list of durations. The
 * duration figures follow the pass, since the median must be known before the atypical ones can be
 * counted.
 */
#include "collecte/suivi.h"

#include <algorithm>
#include <vector>

namespace tessamuro {

namespace suivi {

std::optional<QDate> jour(const Repondant& r) {
  const QDateTime& moment = r.fin.isValid() ? r.fin : r.creeLe;
  if (!moment.isValid()) return std::nullopt;
  return moment.toLocalTime().date();
}

}  // namespace suivi

Suivi Suivi::calculer(const QList<Repondant>& repondants, const QDateTime& maintenant, qint64 attendues) {
  Suivi s;
  s.attendues = attendues;
  const QDate aujourdhui = maintenant.toLocalTime().date();
  const QDate premier = aujourdhui.addDays(-6);
  // Slot i holds the first day plus i, so the distance from that day is the index: if today is the
  // 10th, an interview of the 6th goes to slot 2 and today's to slot 6.
  for (int i = 0; i < 7; ++i) s.septJours.append({premier.addDays(i), 0});

  std::vector<Duree> durees;
  for (const Repondant& r : repondants) {
    if (r.brouillon()) {
      s.brouillons.append(r);
      continue;
    }
    if (r.consentement == false) {
      ++s.nombreRefus;
      continue;
    }
    ++s.recues;
    // An interview outside these seven days, or without a date, still counts as received.
    if (const std::optional<QDate> j = suivi::jour(r); j && *j >= premier && *j <= aujourdhui) {
      ++s.septJours[premier.daysTo(*j)].second;
      if (*j == aujourdhui) {
        auto origine = std::ranges::find(s.aujourdhuiParOrigine, r.origine, &std::pair<QString, qint64>::first);
        if (origine == s.aujourdhuiParOrigine.end())
          s.aujourdhuiParOrigine.append({r.origine, 1});
        else
          ++origine->second;
      }
    }
    if (const auto d = qualite::dureeValide(r)) durees.push_back(*d);
    if (r.origine == QLatin1String("mobile") && !r.latitude) ++s.mobilesSansPosition;
  }
  s.aujourdhui = s.septJours.last().second;

  if (!durees.empty()) {
    const auto [min, max] = std::ranges::minmax_element(durees);
    s.dureeMin = *min;
    s.dureeMax = *max;
    s.dureeMediane = qualite::mediane(durees);
  }
  if (s.dureeMediane && durees.size() >= std::size_t(qualite::minimumControles)) {
    const Duree m = *s.dureeMediane;
    s.dureesAtypiques = std::ranges::count_if(durees, [&](Duree d) { return 3 * d < m || d > 3 * m; });
  }
  return s;
}

}  // namespace tessamuro

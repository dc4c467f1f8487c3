// The collection figures of one project at one moment: answers received
// against the target, refusals, today's interviews by origin, durations and
// the atypical ones, phone interviews without a position, the last seven
// days and the drafts that can be resumed. Computed from the live respondents
// alone; nothing is stored.
//
// Days are the device's local calendar dates: an interview's day is the local
// date of its end (of its creation when it has none), so one ended at 23:30
// local time counts that day whatever its UTC date.
#pragma once

#include "collecte/qualite.h"
#include "projet/repondant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tessamuro {

struct Suivi {
  qint64 recues = 0;      // kept interviews: not drafts, consent not refused
  qint64 attendues = 0;   // the target; 0 for none
  qint64 nombreRefus = 0;  // finished interviews whose consent was refused
  qint64 aujourdhui = 0;
  // Today's kept interviews by origin, in the order the origins first come.
  QList<std::pair<QString, qint64>> aujourdhuiParOrigine;
  std::optional<Duree> dureeMediane;
  std::optional<Duree> dureeMin;
  std::optional<Duree> dureeMax;
  // Durations below a third of the median or above three times it (both
  // strict); 0 under five durations.
  qint64 dureesAtypiques = 0;
  qint64 mobilesSansPosition = 0;  // kept "mobile" interviews without a latitude
  // The seven local days up to today, oldest first, with their kept interviews.
  QList<std::pair<QDate, qint64>> septJours;
  QList<Repondant> brouillons;  // every draft, in respondent order

  // `repondants`: the live respondents in number order; `maintenant`: the
  // current time (its local date is today). Never fails.
  static Suivi calculer(const QList<Repondant>& repondants, const QDateTime& maintenant, qint64 attendues);
};

namespace suivi {

// The local date of an interview's end, else of its creation; none without either.
std::optional<QDate> jour(const Repondant& r);

}  // namespace suivi

}  // namespace tessamuro

// Each interviewer's day of collection: how many interviews, when and where
// the first and the last took place, how long they lasted. Pure functions
// over the project's live respondents; nothing is read or written here.
//
// Rules kept here:
// - only kept interviews count (not drafts, consent not refused);
// - an interview's time is its start, else its creation; one with neither is
//   left out; its day is the local calendar date of that time, so one started
//   at 23:50 counts on that day whatever its end;
// - a duration counts when both times exist and it lies strictly between 0
//   and 24 hours; the interview counts even when its duration does not;
// - names are trimmed of surrounding white space but keep their case:
//   " Nord" and "Nord" are one interviewer, "nord" another.
#pragma once

#include "projet/repondant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tessamuro {

// When and where one interview took place.
struct Repere {
  QDateTime heure;
  std::optional<double> latitude;
  std::optional<double> longitude;
};

// One interviewer's (or one source's) day.
struct LigneSuiviEnqueteur {
  QString nom;  // trimmed; empty for answers without an interviewer
  qint64 entretiens = 0;
  Repere premier;
  Repere dernier;
  QStringList identifiants;  // in time order
  std::optional<qint64> plusCourte;  // seconds, whole
  std::optional<qint64> plusLongue;
  std::optional<qint64> moyenne;  // mean of the whole seconds, remainder dropped
};

namespace suivi_enqueteurs {

// The local calendar date of a time.
QDate jourDe(const QDateTime& heure);

// The start of an interview, else its creation; invalid with neither.
QDateTime heureDe(const Repondant& r);

// (day, kept interviews of that day), the newest day first.
QList<std::pair<QDate, qint64>> joursDeCollecte(const QList<Repondant>& repondants);

// The rows of one local day, most interviews first; rows of the same count
// in the order of their first interview in the input.
QList<LigneSuiviEnqueteur> suiviDesEnqueteurs(const QList<Repondant>& repondants, QDate jour);

}  // namespace suivi_enqueteurs
}  // namespace tessamuro

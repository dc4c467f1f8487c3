// The rows of the backend's table of interviews, "entretiens": one interview
// of one project, the same on every device, replaced whole by each sender.
// Times are kept to the microsecond, as the backend and the project file keep
// them: a reception time read back to the millisecond would no longer match
// itself in a filter.
#pragma once

#include "systeme/json_souple.h"

#include <QString>

#include <compare>
#include <optional>

namespace tessamuro {

struct EntretienServeur {
  QString id;              // the respondent's identifier
  QString origine;         // "mobile", "en_ligne", "papier" or "saisie"
  qint64 version = 0;      // the questionnaire version the interview was entered with
  QString appareil;        // the device it comes from
  Json contenu = Json::object();  // the exchange map; {"format": 1} alone for a deletion
  qint64 modifieLe = 0;    // microseconds since 1970-01-01 UTC
  std::optional<qint64> supprimeLe;
  std::optional<qint64> recuLe;  // stamped by the server at each insert and replace; only read

  friend bool operator==(const EntretienServeur&, const EntretienServeur&) = default;
};

// A place in the table's reading order (reception time, then identifier):
// a read gives the rows that come after it.
struct PositionLecture {
  qint64 recuLe = 0;
  QString id;

  friend bool operator==(const PositionLecture&, const PositionLecture&) = default;
  friend std::strong_ordering operator<=>(const PositionLecture& a, const PositionLecture& b) {
    if (a.recuLe != b.recuLe) return a.recuLe <=> b.recuLe;
    return QString::compare(a.id, b.id) <=> 0;
  }
};

namespace entretiens {

// Rows go up this many to a request and come down this many to a request.
inline constexpr int tailleEnvoi = 100;
inline constexpr int taillePage = 500;

}  // namespace entretiens

}  // namespace tessamuro

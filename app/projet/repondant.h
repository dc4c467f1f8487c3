// The records of respondents: one interview, paper form, online answer or
// imported data row, and the dates the synchronisation compares.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tessamuro {

struct Repondant {
  QString id;
  qint64 numero = 0;
  QString origine;  // one of format::originesRepondant()
  QDateTime creeLe;  // invalid when not stored
  QString statut;    // "brouillon" or "complet"
  std::optional<bool> consentement;
  QString enqueteur;
  QString appareil;
  QDateTime debut;  // invalid when not stored
  QDateTime fin;    // invalid when not stored
  std::optional<double> latitude;
  std::optional<double> longitude;

  bool brouillon() const { return statut == QLatin1String("brouillon"); }

  friend bool operator==(const Repondant&, const Repondant&) = default;
};

// A respondent to send to the backend, with its stored dates as text.
struct RepondantASynchroniser {
  QString modifieLe;
  Repondant repondant;
  std::optional<QString> supprimeLe;
};

struct DatesRepondant {
  bool brouillon = false;
  QString modifieLe;
  std::optional<QString> supprimeLe;
};

// An interview received from the backend.
struct RepondantRecu {
  QString id;
  QString origine;
  std::optional<bool> consentement;
  QString enqueteur;
  QString appareil;
  QDateTime debut;  // invalid for none
  QDateTime fin;    // invalid for none
  std::optional<double> latitude;
  std::optional<double> longitude;
};

}  // namespace tessamuro

// The Stata dataset writer: the tagged ".dta" format of release 118,
// little-endian, UTF-8 texts. Numbers are doubles, dates daily dates, texts
// fixed-width strings up to 2045 bytes and long strings (strL) beyond. Stata
// has no value labels on strings, so a coded text column holds its labels in
// place of its codes; coded numeric columns carry value-label sets, and the
// non-response codes of numbers and dates become the extended missing values
// ".a", ".b" … labelled with their label and code; past the 26th, the plain
// missing value ".", never a value. Writing never cuts a data text; it
// refuses only more variables than the format counts.
#pragma once

#include "donnees/plan_export.h"

#include <QByteArray>
#include <QDateTime>

#include <stdexcept>

namespace tessamuro::stata {

// Release 118 counts its variables on 16 bits.
inline constexpr qsizetype kVariablesMax = 65535;

// A plan of more than kVariablesMax columns.
class TropDeVariables : public std::runtime_error {
 public:
  explicit TropDeVariables(qsizetype variables);
  qsizetype variables() const { return variables_; }

 private:
  qsizetype variables_;
};

// The header's timestamp is `quand` in local time. Throws TropDeVariables.
QByteArray exporterDta(const PlanExport& plan, const QString& titre,
                       const QDateTime& quand = QDateTime::currentDateTime());

// Days from 1 January 1960 (Stata's day zero) to `jour`.
qint64 jourStata(const QDate& jour);

}  // namespace tessamuro::stata

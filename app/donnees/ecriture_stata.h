// The Stata dataset writer: the tagged ".dta" format of release 118,
// little-endian, UTF-8 texts. Numbers are doubles, dates daily dates, texts
// fixed-width strings up to 2045 bytes and long strings (strL) beyond. Stata
// has no value labels on strings, so a coded text column holds its labels in
// place of its codes; coded numeric columns carry value-label sets. Writing
// never fails and never cuts a data text.
#pragma once

#include "donnees/plan_export.h"

#include <QByteArray>
#include <QDateTime>

namespace tessamuro::stata {

// The header's timestamp is `quand` in local time.
QByteArray exporterDta(const PlanExport& plan, const QString& titre,
                       const QDateTime& quand = QDateTime::currentDateTime());

// Days from 1 January 1960 (Stata's day zero) to `jour`.
qint64 jourStata(const QDate& jour);

}  // namespace tessamuro::stata

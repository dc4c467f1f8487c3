// Plain variable names for the statistics programs that take only ASCII
// letters, digits and "_" in at most 32 characters: the Stata dataset and the
// R and SAS bundles name their variables with them.
#pragma once

#include "donnees/plan_export.h"

#include <QString>
#include <QStringList>

namespace tessamuro::scripts {

// Accented letters lose their accent ("œ" gives "o", "æ" gives "a"), any other
// character but an ASCII letter, digit or "_" becomes "_" (a character beyond
// the first plane counts as one); "v_" in front of an empty name or one that
// begins with a digit; at most the first 32 characters.
QString nomSimple(const QString& nom);

// One plain name per column of the plan, in column order, unique without
// regard to case: a name already taken is cut to leave room for "_2", "_3"…
// so that it never passes 32 characters.
QStringList noms(const PlanExport& plan);

}  // namespace tessamuro::scripts

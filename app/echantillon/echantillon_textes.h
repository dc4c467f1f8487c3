// The display names of the sampling plan, in the language in force: the
// sampling, collection and analysis screens all name a technique the same way.
#pragma once

#include "echantillon/plan.h"

#include <QString>

namespace tessamuro::echantillon_textes {

// "Aléatoire simple" / "Simple random", …
QString nomTechnique(Technique technique);

}  // namespace tessamuro::echantillon_textes

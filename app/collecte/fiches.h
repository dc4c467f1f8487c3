// The filled questionnaires of a project, as people read and search them.
// Their search folds text with the system's one folding, which the data
// table shares (it lives below both, in systeme).
#pragma once

#include "systeme/pliage.h"

namespace tessamuro::fiches {

using pliage::contientPlie;
using pliage::plier;

}  // namespace tessamuro::fiches

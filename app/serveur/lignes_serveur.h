// Small readers shared by the backend clients for the values of reply rows.
#pragma once

#include "systeme/json_souple.h"

#include <optional>

namespace tessamuro::lignes_serveur {

// A number truncated toward zero, held inside the range a double gives back
// exactly; none for anything but a finite number. Replies may send a whole
// number as a real ("version": 3.0).
std::optional<qint64> entierTronque(const Json& valeur);

}  // namespace tessamuro::lignes_serveur

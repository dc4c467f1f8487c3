/*
 * Reduces any JSON number to a qint64 without an out-of-range conversion.
 */
#include "serveur/lignes_serveur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessamuro::lignes_serveur {

std::optional<qint64> entierTronque(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  // Tested first because the library also counts unsigned numbers as integers; 2^63 becomes
  // INT64_MAX instead of wrapping negative.
  if (v.is_number_unsigned()) return qint64(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT64_MAX));
  if (v.is_number_integer()) return v.get<qint64>();
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  // Just under 2^63 (about 9.223e18), so the cast stays defined: 1e19 gives 9200000000000000000,
  // and -2.7 gives -2.
  constexpr double borne = 9.2e18;
  return qint64(std::clamp(std::trunc(d), -borne, borne));
}

}  // namespace tessamuro::lignes_serveur

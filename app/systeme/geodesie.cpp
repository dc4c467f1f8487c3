#include "systeme/geodesie.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessamuro::geodesie {

double haversine(double latitude1, double longitude1, double latitude2, double longitude2, double diametre) {
  constexpr double radians = std::numbers::pi / 180.0;
  const double phi1 = latitude1 * radians;
  const double phi2 = latitude2 * radians;
  const double sinPhi = std::sin((phi2 - phi1) / 2);
  const double sinLambda = std::sin((longitude2 * radians - longitude1 * radians) / 2);
  const double a = sinPhi * sinPhi + std::cos(phi1) * std::cos(phi2) * sinLambda * sinLambda;
  // Rounding may push a just past 1 for antipodal points, where asin is undefined.
  return std::asin(std::min(1.0, std::sqrt(a))) * diametre;
}

}  // namespace tessamuro::geodesie

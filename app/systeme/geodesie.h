// Great-circle distances between GPS positions.
#pragma once

namespace tessamuro::geodesie {

// The haversine formula on a sphere of the given diameter (km), positions in
// degrees: diameter x asin(min(1, sqrt(sin^2(dphi/2) + cos(phi1) cos(phi2)
// sin^2(dlambda/2)))). The quality checks use 12742 km, the gazetteer
// 12742.0176 km.
double haversine(double latitude1, double longitude1, double latitude2, double longitude2, double diametre);

}  // namespace tessamuro::geodesie

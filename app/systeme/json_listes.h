// Lists of values written as JSON arrays, for the model types that each
// carry their own versJson().
#pragma once

#include "systeme/json_souple.h"

namespace tessamuro::json_souple {

// The array of each element's versJson(), in order.
template <typename Liste>
Json versJsonChacun(const Liste& liste) {
  Json tableau = Json::array();
  for (const auto& element : liste) tableau.push_back(element.versJson());
  return tableau;
}

}  // namespace tessamuro::json_souple

// One category of a variable: what a proposed answer becomes in the data, and
// what the store, the imports and the exports keep of a variable's labels.
#pragma once

#include <QHashFunctions>
#include <QString>

namespace tessamuro {

// One category of a variable: the stored code, its label and whether it is a
// non-response (does not know, refuses to answer).
struct Modalite {
  QString code;
  QString libelle;
  bool nonReponse = false;

  friend bool operator==(const Modalite&, const Modalite&) = default;
};

inline size_t qHash(const Modalite& m, size_t graine = 0) {
  return qHashMulti(graine, m.code, m.libelle, m.nonReponse);
}

}  // namespace tessamuro

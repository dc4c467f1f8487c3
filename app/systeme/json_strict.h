// Strict readers of the reference files delivered with the program: unlike
// the lenient readers of stored JSON (json_souple), a missing key or a value
// of the wrong type is an error, and the caller drops the whole file. Every
// error is an `ErreurReference` naming the key, in the user's language.
#pragma once

#include "systeme/json_souple.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string_view>

namespace tessamuro {

class ErreurReference : public std::runtime_error {
 public:
  explicit ErreurReference(const QString& message);
};

namespace json_strict {

// The text decoded as UTF-8 JSON; its top level must be an object.
Json objetRacine(const QByteArray& texte);
// The value under `cle`; the key is required.
const Json& exiger(const Json& objet, std::string_view cle);
// The string under `cle`.
QString texte(const Json& objet, std::string_view cle);
// The array under `cle`.
const Json& tableau(const Json& objet, std::string_view cle);
// The number under `cle` as a real.
double reel(const Json& objet, std::string_view cle);
// A number as a real; `ou` names the value in the error.
double nombre(const Json& valeur, const QString& ou);
// The number under `cle` with its fraction dropped toward zero (2021.0 gives
// 2021, -3.7 gives -3); a number beyond 64-bit integers is refused rather
// than wrapped.
qint64 entierTronque(const Json& objet, std::string_view cle);

}  // namespace json_strict
}  // namespace tessamuro

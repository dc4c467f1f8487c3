// The number reader of the data screens and the imports: what a person types
// or a file holds, with a decimal point or a decimal comma. Whole numbers come
// back as integers, so that an identifier of 18 digits keeps every digit.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace tessamuro::importation {

// An integer, or a real number that is not whole (or too large to be one).
using NombreLu = std::variant<qint64, double>;

// The number a text holds: spaces (also no-break and narrow no-break) and a
// final "%" are ignored; with both "," and ".", the last one is the decimal
// separator and the other groups thousands; a lone "," is decimal. An
// optionally signed decimal of ASCII digits with an optional exponent, finite.
// An integer text that fits in 64 bits, or a whole real below 10^15 in
// magnitude, gives an integer. None otherwise.
std::optional<NombreLu> lireNombreExact(QStringView texte);

// Whether `t` has the form [-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?, and where
// its exponent starts (its size when it has none): the one grammar of a plain
// decimal, checked before `std::from_chars`, which alone would take "inf",
// "nan" or "1e".
bool formeNombre(std::string_view t, std::size_t& exposant);

// The same number as a real (an integer past 2^53 rounded).
std::optional<double> lireNombre(QStringView texte);

inline double enReel(const NombreLu& n) {
  return std::holds_alternative<qint64>(n) ? static_cast<double>(std::get<qint64>(n)) : std::get<double>(n);
}

}  // namespace tessamuro::importation

// The numbers of a request's text: where a JSON number ends, and its value as
// a double (correctly rounded, as strtod gives it) or as a natural integer.
// Requests carry whole data columns, so this is the innermost loop of every
// analysis: the usual forms (an integer, a decimal of at most 19 digits, no
// exponent) are read inline, eight digits at a time, and rounded exactly
// with at most one integer division; every other form takes the general
// path of decimal.cpp.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

namespace zezo::decimal {

// The inline paths are forced inline: they are called once per number of a
// data column, where a call costs as much as the reading itself.

// The general paths (exponents, more than 19 digits, the edge of the doubles).
const char* fin_nombre_complet(const char* p, const char* fin);
const char* lire_reel_complet(const char* p, const char* fin, double& x);
const char* lire_naturel_complet(const char* p, const char* fin, std::uint64_t& n, bool& naturel);
// w × 10^e10 correctly rounded (w of at most 19 digits), or nothing when the
// exponent is beyond the exact paths.
std::optional<double> composer(std::uint64_t w, std::int64_t e10);

namespace detail {

[[gnu::always_inline]] inline bool chiffre(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Eight ASCII digits read as one little-endian word (the well-known SWAR
// test and sum); other byte orders take the digits one by one.
inline constexpr bool mots_lisibles = std::endian::native == std::endian::little;

[[gnu::always_inline]] inline std::uint64_t mot(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// How many of the 8 bytes of v (in text order) are digits before the first
// other byte: x = v ^ '0' leaves 0 to 9 in digit bytes; a byte is another
// character when its low 7 bits reach 10 or its high bit is set (the low
// bits are added apart so that no carry crosses a byte).
[[gnu::always_inline]] inline int chiffres_en_tete(std::uint64_t v) {
  const std::uint64_t x = v ^ 0x3030303030303030;
  const std::uint64_t autres = (((x & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | x) & 0x8080808080808080;
  return autres == 0 ? 8 : std::countr_zero(autres) / 8;
}

// The value of the first n digits of v (1 ≤ n ≤ 8): moved to the end of the
// word behind leading zeros, then summed by pairs, fours and eights.
[[gnu::always_inline]] inline std::uint32_t valeur_chiffres(std::uint64_t v, int n) {
  v = (v - 0x3030303030303030) << (8 * (8 - n));
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FF) * 0x000F424000000064) + (((v >> 16) & 0x000000FF000000FF) * 0x0000271000000001)) >>
      32;
  return static_cast<std::uint32_t>(v);
}

inline constexpr std::uint64_t puissances_de_dix[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The digits from p: their end, their value appended to w (w × 10^k + value).
// Callers keep w only for at most 19 digits, which cannot overflow.
[[gnu::always_inline]] inline const char* accumuler(const char* p, const char* fin, std::uint64_t& w) {
  if constexpr (mots_lisibles)
    while (fin - p >= 8) {
      const std::uint64_t v = mot(p);
      const int n = chiffres_en_tete(v);
      if (n == 0) return p;
      w = w * puissances_de_dix[n] + valeur_chiffres(v, n);
      p += n;
      if (n < 8) return p;
    }
  for (; p != fin && chiffre(*p); ++p) w = w * 10 + static_cast<std::uint64_t>(*p - '0');
  return p;
}

[[gnu::always_inline]] inline const char* sauter_chiffres(const char* p, const char* fin) {
  if constexpr (mots_lisibles)
    while (fin - p >= 8) {
      const int n = chiffres_en_tete(mot(p));
      p += n;
      if (n < 8) return p;
    }
  while (p != fin && chiffre(*p)) ++p;
  return p;
}

// The powers of ten that doubles hold exactly.
inline constexpr double puissances_exactes[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[gnu::always_inline]] inline bool suite_de_nombre(const char* p, const char* fin) {
  return p != fin && (*p == '.' || *p == 'e' || *p == 'E' || chiffre(*p));
}

#if defined(__SIZEOF_INT128__)
using Entier128 = unsigned __int128;

// T_k = ⌊2^(127 + L_k) / 5^k⌋ with L_k the bit length of 5^k, so that T_k
// lies in [2^127, 2^128): the reciprocal of 5^k to 128 bits, for 1 ≤ k ≤ 19.
struct InverseDeCinq {
  std::uint64_t haut = 0;
  std::uint64_t bas = 0;
  int decalage = 0;  // 127 + L_k
};

constexpr InverseDeCinq inverse_de_cinq(int k) {
  std::uint64_t cinq = 1;
  for (int i = 0; i < k; ++i) cinq *= 5;
  const int longueur = std::bit_width(cinq);
  // 2^(127 + L) in three 64-bit words, the most significant first, divided
  // word by word.
  const std::uint64_t mots[3] = {std::uint64_t{1} << (longueur - 1), 0, 0};
  Entier128 reste = 0;
  std::uint64_t quotient[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Entier128 courant = (reste << 64) | mots[i];
    quotient[i] = static_cast<std::uint64_t>(courant / cinq);
    reste = courant % cinq;
  }
  return {quotient[1], quotient[2], 127 + longueur};
}

inline constexpr auto inverses_de_cinq = [] {
  struct Table {
    InverseDeCinq t[20];
  } table{};
  for (int k = 1; k < 20; ++k) table.t[k] = inverse_de_cinq(k);
  return table;
}();

// w / 10^k rounded to the nearest double, for 1 ≤ k ≤ 19, by one product
// with T_k: with w normalised to 64 bits, Y = ⌊w·T_k / 2^64⌋ falls short of
// the exact quotient's scaled value by less than 2, so Y rounds as the exact
// value does unless its dropped bits lie within 1 of the half-way point;
// there nothing is given and the caller divides exactly. (A decimal that is
// exactly a double lies far from half-way: its dropped bits are all ones.)
[[gnu::always_inline]] inline bool diviser_par_dix_puissance(std::uint64_t w, int k, double& x) {
  const InverseDeCinq& t = inverses_de_cinq.t[k];
  const int z = std::countl_zero(w);
  const std::uint64_t normal = w << z;
  // Y in two words: it has 127 or 128 bits, so 10 or 11 bits of the high
  // word and the whole low word are dropped.
  const Entier128 y = Entier128{normal} * t.haut + ((Entier128{normal} * t.bas) >> 64);
  const auto haut = static_cast<std::uint64_t>(y >> 64);
  const auto bas = static_cast<std::uint64_t>(y);
  int coupe = std::bit_width(haut) - 53;
  const std::uint64_t tombes = haut & ((std::uint64_t{1} << coupe) - 1);
  const std::uint64_t moitie = std::uint64_t{1} << (coupe - 1);
  if ((tombes == moitie && bas == 0) || (tombes == moitie - 1 && bas == ~std::uint64_t{0})) return false;
  // Rounded up without a branch: the dropped bits are as often above half-way as below.
  std::uint64_t m = (haut >> coupe) + static_cast<std::uint64_t>(tombes > moitie || (tombes == moitie && bas != 0));
  if (m == (std::uint64_t{1} << 53)) {
    m >>= 1;
    ++coupe;
  }
  // m × 2^e with m of 53 bits: the fields of a normal double.
  const int e = coupe + 128 - t.decalage - z - k;
  x = std::bit_cast<double>((static_cast<std::uint64_t>(e + 1075) << 52) | (m & ((std::uint64_t{1} << 52) - 1)));
  return true;
}
#endif

}  // namespace detail

// The end of the JSON number that starts at p (before fin), or nullptr when
// the text there is no JSON number ("-", "01", "1.", ".5", "+1", "1e" ...) or
// when its value lies beyond the largest double (such a real cannot be read).
[[gnu::always_inline]] inline const char* fin_nombre(const char* p, const char* fin) {
  const char* debut = p;
  if (p != fin && *p == '-') ++p;
  if (p == fin || !detail::chiffre(*p)) return nullptr;
  const char* entier = p;
  p = *p == '0' ? p + 1 : detail::sauter_chiffres(p + 1, fin);
  // Fewer than 300 integer digits and no exponent: the value is finite.
  if (p - entier >= 300) return fin_nombre_complet(debut, fin);
  if (p != fin && *p == '.') {
    const char* fraction = ++p;
    p = detail::sauter_chiffres(p, fin);
    if (p == fraction) return nullptr;
  }
  if (p != fin && (*p == 'e' || *p == 'E')) return fin_nombre_complet(debut, fin);
  return p;
}

// A number that fin_nombre accepted, from p: its value as the nearest double
// (ties to even; an integer beyond 64 bits and "-0" are reals like any
// other). Gives the end of the number.
[[gnu::always_inline]] inline const char* lire_reel(const char* p, const char* fin, double& x) {
  const char* debut = p;
  const bool negatif = *p == '-';
  if (negatif) ++p;
  std::uint64_t w = 0;
  const char* entier = p;
  p = detail::accumuler(p, fin, w);
  std::int64_t chiffres = p - entier;
  std::int64_t decimales = 0;
  if (p != fin && *p == '.') {
    const char* fraction = ++p;
    p = detail::accumuler(p, fin, w);
    decimales = p - fraction;
    chiffres += decimales;
  }
  if (chiffres > 19 || (p != fin && (*p == 'e' || *p == 'E'))) return lire_reel_complet(debut, fin, x);
  double valeur = 0.0;
  if (decimales == 0 || w == 0) {
    valeur = static_cast<double>(w);  // an integer: the conversion rounds to nearest
  } else if (w <= (std::uint64_t{1} << 53)) {
    // Clinger's fast path: w and 10^d are exact doubles, one division rounds.
    valeur = static_cast<double>(w) / detail::puissances_exactes[decimales];
  } else {
#if defined(__SIZEOF_INT128__)
    const bool rapide = detail::diviser_par_dix_puissance(w, static_cast<int>(decimales), valeur);
#else
    const bool rapide = false;
#endif
    if (!rapide) {
      const auto composee = composer(w, -decimales);
      if (!composee) return lire_reel_complet(debut, fin, x);
      valeur = *composee;
    }
  }
  x = negatif ? -valeur : valeur;
  return p;
}

// A number that fin_nombre accepted, from p: whether it is written as a
// non-negative integer (digits only) that fits in 64 bits (not 3.0, 1e3, -1,
// -0 nor 18446744073709551616), and then its value in n. Gives the end of
// the number. (Plain out-parameters: an optional returned here would cross
// memory on every element.)
[[gnu::always_inline]] inline const char* lire_naturel(const char* p, const char* fin, std::uint64_t& n,
                                                       bool& naturel) {
  std::uint64_t w = 0;
  const char* q = p;
  for (int i = 0; i < 19 && q != fin && detail::chiffre(*q); ++i, ++q)
    w = w * 10 + static_cast<std::uint64_t>(*q - '0');
  if (q == p || detail::suite_de_nombre(q, fin)) return lire_naturel_complet(p, fin, n, naturel);
  n = w;
  naturel = true;
  return q;
}

}  // namespace zezo::decimal

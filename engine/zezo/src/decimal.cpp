#include "decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

namespace zezo::decimal {

namespace {

using detail::accumuler;
using detail::chiffre;
using detail::sauter_chiffres;

// The written exponent after "e" or "E", from p. Magnitudes beyond 10^15 are
// kept at 10^15: a text holds fewer than 2^32 digits, so such a number is 0
// or beyond the doubles whatever its digits.
const char* lire_exposant(const char* p, const char* fin, std::int64_t& exposant) {
  bool negatif = false;
  if (p != fin && (*p == '+' || *p == '-')) {
    negatif = *p == '-';
    ++p;
  }
  exposant = 0;
  for (; p != fin && chiffre(*p); ++p)
    if (exposant < 1'000'000'000'000'000) exposant = exposant * 10 + (*p - '0');
  if (negatif) exposant = -exposant;
  return p;
}

// The parts of a number as written: [-] entier [. fraction] [e exposant].
struct Ecriture {
  bool negatif = false;
  const char* entier = nullptr;
  const char* fin_entier = nullptr;
  const char* fraction = nullptr;  // equal to fin_fraction when there is none
  const char* fin_fraction = nullptr;
  std::int64_t exposant = 0;
  const char* fin = nullptr;
};

// Decimal exponent E of the first significant digit (the value lies in
// [10^E, 10^(E+1))), or nothing for a zero.
std::optional<std::int64_t> ordre_de_grandeur(const Ecriture& e) {
  if (*e.entier != '0') return (e.fin_entier - e.entier - 1) + e.exposant;
  for (const char* c = e.fraction; c != e.fin_fraction; ++c)
    if (*c != '0') return -(c - e.fraction + 1) + e.exposant;
  return std::nullopt;
}

constexpr std::uint64_t puissances_entieres[] = {1ULL,
                                                 10ULL,
                                                 100ULL,
                                                 1000ULL,
                                                 10000ULL,
                                                 100000ULL,
                                                 1000000ULL,
                                                 10000000ULL,
                                                 100000000ULL,
                                                 1000000000ULL,
                                                 10000000000ULL,
                                                 100000000000ULL,
                                                 1000000000000ULL,
                                                 10000000000000ULL,
                                                 100000000000000ULL,
                                                 1000000000000000ULL,
                                                 10000000000000000ULL,
                                                 100000000000000000ULL,
                                                 1000000000000000000ULL,
                                                 10000000000000000000ULL};

#if defined(__SIZEOF_INT128__)
using detail::Entier128;

int longueur_binaire(Entier128 q) {
  const auto haut = static_cast<std::uint64_t>(q >> 64);
  if (haut != 0) return 128 - std::countl_zero(haut);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(q));
}

// The double nearest to q × 2^−decalage, where q holds the exact value's
// leading bits and `reste` says whether nonzero bits were dropped below q.
// Ties go to even. The results stay between 1e-19 and 1e38, far from the
// subnormals and from infinity.
double arrondir(Entier128 q, bool reste, int decalage) {
  const int bits = longueur_binaire(q);
  if (bits <= 53) return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(q)), -decalage);
  int coupe = bits - 53;
  auto m = static_cast<std::uint64_t>(q >> coupe);
  const Entier128 tombes = q & ((Entier128{1} << coupe) - 1);
  const Entier128 moitie = Entier128{1} << (coupe - 1);
  if (tombes > moitie || (tombes == moitie && (reste || (m & 1) != 0))) {
    ++m;
    if (m == (std::uint64_t{1} << 53)) {
      m >>= 1;
      ++coupe;
    }
  }
  // m × 2^(coupe − decalage) with m of 53 bits: the fields of a normal double.
  const auto exposant = static_cast<std::uint64_t>(coupe - decalage + 1075);
  return std::bit_cast<double>((exposant << 52) | (m & ((std::uint64_t{1} << 52) - 1)));
}
#endif

}  // namespace

std::optional<double> composer(std::uint64_t w, std::int64_t e10) {
  if (w == 0) return 0.0;
  // Clinger's fast path: w and 10^|e10| are exact doubles, one operation rounds.
  if (w <= (std::uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
    const double d = static_cast<double>(w);
    return e10 < 0 ? d / detail::puissances_exactes[-e10] : d * detail::puissances_exactes[e10];
  }
#if defined(__SIZEOF_INT128__)
  // Exact integer arithmetic: the product fits in 128 bits; the quotient is
  // taken with 62 to 64 significant bits and the remainder tells whether it
  // was exact, which is all the rounding needs.
  if (e10 >= 0 && e10 <= 19) return arrondir(Entier128{w} * puissances_entieres[e10], false, 0);
  if (e10 < 0 && e10 >= -19) {
    const std::uint64_t diviseur = puissances_entieres[-e10];
    const int decalage = 63 - (64 - std::countl_zero(w)) + (64 - std::countl_zero(diviseur));
    const Entier128 dividende = Entier128{w} << decalage;
    const Entier128 quotient = dividende / diviseur;
    return arrondir(quotient, dividende - quotient * diviseur != 0, decalage);
  }
#endif
  return std::nullopt;
}

namespace {

Ecriture decomposer(const char* p, const char* fin) {
  Ecriture e;
  e.negatif = p != fin && *p == '-';
  if (e.negatif) ++p;
  e.entier = p;
  p = *p == '0' ? p + 1 : sauter_chiffres(p, fin);
  e.fin_entier = p;
  e.fraction = e.fin_fraction = p;
  if (p != fin && *p == '.') {
    e.fraction = p + 1;
    p = e.fin_fraction = sauter_chiffres(e.fraction, fin);
  }
  if (p != fin && (*p == 'e' || *p == 'E')) p = lire_exposant(p + 1, fin, e.exposant);
  e.fin = p;
  return e;
}

// The general case, rare in requests: more than 19 digits or a large
// exponent. std::from_chars rounds correctly; it leaves a value that
// underflows or overflows to us.
double convertir_lentement(const char* debut, const Ecriture& e) {
  double x = 0.0;
  const auto [ptr, ec] = std::from_chars(debut, e.fin, x);
  if (ec != std::errc::result_out_of_range) return x;
  const auto ordre = ordre_de_grandeur(e);
  x = ordre && *ordre >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return e.negatif ? -x : x;
}

}  // namespace

const char* fin_nombre_complet(const char* p, const char* fin) {
  const char* debut = p;
  if (p != fin && *p == '-') ++p;
  if (p == fin || !chiffre(*p)) return nullptr;
  Ecriture e;
  e.negatif = p != debut;
  e.entier = p;
  p = *p == '0' ? p + 1 : sauter_chiffres(p + 1, fin);
  e.fin_entier = e.fraction = e.fin_fraction = p;
  if (p != fin && *p == '.') {
    e.fraction = ++p;
    p = e.fin_fraction = sauter_chiffres(p, fin);
    if (p == e.fraction) return nullptr;
  }
  if (p != fin && (*p == 'e' || *p == 'E')) {
    const char* exposant = ++p;
    if (p != fin && (*p == '+' || *p == '-')) ++p;
    if (p == fin || !chiffre(*p)) return nullptr;
    p = lire_exposant(exposant, fin, e.exposant);
  }
  e.fin = p;
  // A real beyond the largest double cannot be read; the first significant
  // digit tells, except at the very edge (10^308 to 1.8 × 10^308).
  const bool petit_a_coup_sur = *e.entier != '0' ? (e.fin_entier - e.entier) + e.exposant <= 308 : e.exposant <= 308;
  if (petit_a_coup_sur) return p;
  const auto ordre = ordre_de_grandeur(e);
  if (!ordre || *ordre < 308) return p;
  if (*ordre > 308) return nullptr;
  double x = 0.0;
  lire_reel_complet(debut, fin, x);
  return std::isfinite(x) ? p : nullptr;
}

const char* lire_reel_complet(const char* p, const char* fin, double& x) {
  const char* debut = p;
  const bool negatif = *p == '-';
  if (negatif) ++p;
  std::uint64_t w = 0;
  const char* entier = p;
  p = accumuler(p, fin, w);
  std::size_t chiffres = static_cast<std::size_t>(p - entier);
  std::int64_t decimales = 0;
  if (p != fin && *p == '.') {
    const char* fraction = ++p;
    p = accumuler(p, fin, w);
    decimales = p - fraction;
    chiffres += static_cast<std::size_t>(decimales);
  }
  std::int64_t exposant = 0;
  if (p != fin && (*p == 'e' || *p == 'E')) p = lire_exposant(p + 1, fin, exposant);
  if (chiffres <= 19) {
    if (const auto valeur = composer(w, exposant - decimales)) {
      x = negatif ? -*valeur : *valeur;
      return p;
    }
  }
  x = convertir_lentement(debut, decomposer(debut, fin));
  return p;
}

const char* lire_naturel_complet(const char* p, const char* fin, std::uint64_t& n, bool& naturel) {
  naturel = false;
  const char* chiffres = sauter_chiffres(p, fin);
  if (chiffres == p || detail::suite_de_nombre(chiffres, fin)) {
    double ignore = 0.0;
    return lire_reel_complet(p, fin, ignore);
  }
  // Up to 20 digits may fit (18446744073709551615).
  naturel = std::from_chars(p, chiffres, n).ec == std::errc{};
  return chiffres;
}

}  // namespace zezo::decimal

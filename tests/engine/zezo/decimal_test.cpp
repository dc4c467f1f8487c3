#include "decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace {

// The text in a heap block of its exact size, so that the sanitizers see any
// read past its end (the readers look eight bytes ahead).
class Serre {
 public:
  explicit Serre(std::string_view texte) : octets_(std::make_unique<char[]>(texte.size())), taille_(texte.size()) {
    std::memcpy(octets_.get(), texte.data(), texte.size());
  }
  const char* debut() const { return octets_.get(); }
  const char* fin() const { return octets_.get() + taille_; }

 private:
  std::unique_ptr<char[]> octets_;
  std::size_t taille_;
};

// How far fin_nombre reads, or −1 when it refuses.
long longueur(std::string_view texte) {
  const Serre s(texte);
  const char* f = zezo::decimal::fin_nombre(s.debut(), s.fin());
  return f == nullptr ? -1 : f - s.debut();
}

double reel(std::string_view texte) {
  const Serre s(texte);
  double x = -1.0;
  const char* f = zezo::decimal::lire_reel(s.debut(), s.fin(), x);
  EXPECT_EQ(f, zezo::decimal::fin_nombre(s.debut(), s.fin())) << texte;
  return x;
}

std::optional<std::uint64_t> naturel(std::string_view texte) {
  const Serre s(texte);
  std::uint64_t n = 0;
  bool ok = false;
  const char* f = zezo::decimal::lire_naturel(s.debut(), s.fin(), n, ok);
  EXPECT_EQ(f, zezo::decimal::fin_nombre(s.debut(), s.fin())) << texte;
  return ok ? std::optional(n) : std::nullopt;
}

bool memes_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

TEST(Decimal, FinDuNombre) {
  struct Cas {
    const char* texte;
    long longueur;  // −1: not a readable number
  };
  const Cas cas[] = {
      {"0", 1},
      {"-0", 2},
      {"12,", 2},
      {"12]", 2},
      {"1.5e-7 ", 6},
      {"1E+2}", 4},
      {"0.000001234", 11},
      {"123456789012345678901234567890", 30},
      {"01", 1},  // the list then finds "1" where a comma belongs
      {"1.5.3", 3},
      {"-", -1},
      {"--1", -1},
      {"+1", -1},
      {".5", -1},
      {"1.", -1},
      {"1.e5", -1},
      {"1e", -1},
      {"1e+", -1},
      {"-a", -1},
      {"1.7976931348623157e308", 22},
      {"1.7976931348623158e308", 22},  // rounds down to the largest double
      {"1.7976931348623159e308", -1},  // rounds to infinity
      {"1e309", -1},
      {"1e0310", -1},
      {"-1e400", -1},
      {"1e-400", 6},  // rounds to 0: readable
      {"0e999999999999999999999", 23},
      {"0.0001e311", 10},
      {"0.00001e310", 11},
  };
  for (const auto& c : cas) EXPECT_EQ(longueur(c.texte), c.longueur) << c.texte;
  // Three hundred digits and more take the general path; a very long
  // integer is beyond the doubles.
  EXPECT_EQ(longueur("1" + std::string(307, '0')), 308);
  EXPECT_EQ(longueur("1" + std::string(308, '0')), 309);
  EXPECT_EQ(longueur("1" + std::string(309, '0')), -1);
  EXPECT_EQ(longueur("0." + std::string(400, '0') + "1"), 403);
}

TEST(Decimal, Reels) {
  struct Cas {
    const char* texte;
    double valeur;
  };
  const Cas cas[] = {
      {"0", 0.0},
      {"12", 12.0},
      {"-3", -3.0},
      {"2.5", 2.5},
      {"1e2", 100.0},
      {"1E+2", 100.0},
      {"0.1", 0.1},
      {"49.123456789012345", 49.123456789012345},
      {"9007199254740993", 9007199254740992.0},  // a tie, to even
      {"9007199254740995", 9007199254740996.0},
      {"4503599627370496.5", 4503599627370496.0},  // ties after the point, to even
      {"4503599627370497.5", 4503599627370498.0},
      {"0.5", 0.5},
      {"1234.0625", 1234.0625},
      {"18446744073709551615", 18446744073709551616.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775809", -9223372036854775808.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e23", 1e23},
      {"8.98846567431158e307", 8.98846567431158e307},
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"2.2250738585072011e-308", 2.2250738585072009e-308},
      {"0.000000000000000000001234", 1.234e-21},
  };
  for (const auto& c : cas) EXPECT_TRUE(memes_bits(reel(c.texte), c.valeur)) << c.texte << " read " << reel(c.texte);
  // Zeros keep their sign, underflow included.
  for (const char* zero : {"-0", "-0.0", "-0e5", "-1e-400", "-2.4703282292062327e-324"})
    EXPECT_TRUE(memes_bits(reel(zero), -0.0)) << zero;
  for (const char* zero : {"0.0", "0e-5", "1e-400"}) EXPECT_TRUE(memes_bits(reel(zero), 0.0)) << zero;
}

TEST(Decimal, Naturels) {
  struct Cas {
    const char* texte;
    std::optional<std::uint64_t> valeur;
  };
  const Cas cas[] = {
      {"0", 0},
      {"7", 7},
      {"1234567890123456789", 1234567890123456789u},
      {"9999999999999999999", 9999999999999999999u},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},
      {"123456789012345678901", std::nullopt},
      {"3.0", std::nullopt},
      {"1e3", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(naturel(c.texte), c.valeur) << c.texte;
}

// Against std::from_chars, which rounds correctly: random digit strings of
// every length with and without a point and an exponent, and random doubles
// written in their shortest form and with 1 to 17 significant digits.
TEST(Decimal, CommeFromChars) {
  std::mt19937_64 alea(20240611);
  std::uniform_int_distribution<int> chiffres(1, 24), exposants(-40, 40), chiffre(0, 9);
  int compares = 0;
  const auto comparer = [&](const std::string& texte) {
    double attendu = 0.0;
    const auto [ptr, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), attendu);
    if (ec != std::errc{} || ptr != texte.data() + texte.size()) return;
    ++compares;
    const double lu = reel(texte);
    ASSERT_TRUE(memes_bits(lu, attendu)) << texte << ": " << lu << " instead of " << attendu;
  };
  for (int i = 0; i < 300000; ++i) {
    std::string texte = alea() % 2 ? "-" : "";
    const int n = chiffres(alea);
    const int point = static_cast<int>(alea() % static_cast<unsigned>(n + 1));
    // JSON allows a leading 0 only alone before the point.
    texte += point == 1 && alea() % 4 == 0 ? '0' : static_cast<char>('1' + chiffre(alea) % 9);
    for (int k = 1; k < n; ++k) {
      if (k == point) texte += '.';
      texte += static_cast<char>('0' + chiffre(alea));
    }
    if (alea() % 3 == 0) texte += (alea() % 2 ? "e" : "E") + std::to_string(exposants(alea));
    comparer(texte);
  }
  for (int i = 0; i < 200000; ++i) {
    double x = std::bit_cast<double>(alea());
    if (!std::isfinite(x)) continue;
    if (i % 2) x = std::ldexp(static_cast<double>(alea() >> 11), exposants(alea)) * 1e-5;
    char tampon[64];
    comparer(std::string(tampon, std::to_chars(tampon, tampon + sizeof tampon, x).ptr));
    comparer(std::string(tampon, std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed).ptr));
    comparer(std::string(tampon, std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::general,
                                              1 + i % 17).ptr));
  }
  EXPECT_GT(compares, 700000);
}

}  // namespace

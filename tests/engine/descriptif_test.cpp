#include "descriptif.h"

#include "references/echantillons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using zezo::ErreurCalcul;
namespace descriptif = zezo::descriptif;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct ReferenceDescriptive {
  int n;
  const char* forme;
  // mean, sd, quantiles 0 .25 .5 .75 1, G1, G2, Student interval at 0.90
  std::array<double, 11> valeurs;
};
constexpr ReferenceDescriptive references[] = {
#include "references/descriptif.inc"
};

struct ReferenceWilson {
  std::uint64_t succes, total;
  double niveau, bas, haut;
};
constexpr ReferenceWilson wilson[] = {
#include "references/wilson.inc"
};

TEST(Descriptif, ContreR) {
  for (const auto& r : references) {
    const auto x = references::echantillon(r.n, r.forme);
    const auto resume = descriptif::resumer(x).value();
    const auto ic = descriptif::intervalle_moyenne(x, 0.90).value();
    const double obtenus[] = {resume.moyenne,
                              resume.ecart_type,
                              resume.minimum,
                              resume.premier_quartile,
                              resume.mediane,
                              resume.troisieme_quartile,
                              resume.maximum,
                              descriptif::asymetrie(x).value(),
                              descriptif::aplatissement(x).value(),
                              ic.bas,
                              ic.haut};
    EXPECT_EQ(resume.n, static_cast<std::uint64_t>(r.n));
    for (std::size_t i = 0; i < std::size(obtenus); ++i)
      EXPECT_NEAR(obtenus[i], r.valeurs[i], 1e-12 * std::max(1.0, std::abs(r.valeurs[i])))
          << r.forme << " n=" << r.n << " valeur " << i;
  }
}

TEST(Descriptif, WilsonContreR) {
  for (const auto& w : wilson) {
    const auto ic = descriptif::intervalle_proportion(w.succes, w.total, w.niveau).value();
    EXPECT_NEAR(ic.bas, w.bas, 1e-12) << w.succes << "/" << w.total;
    EXPECT_NEAR(ic.haut, w.haut, 1e-12) << w.succes << "/" << w.total;
  }
}

TEST(Descriptif, Quantiles) {
  const std::vector<double> trois{3, 1, 2};
  const std::vector<double> quatre{1, 2, 3, 4};
  EXPECT_EQ(descriptif::quantile(trois, 0.5).value(), 2.0);
  EXPECT_EQ(descriptif::quantile(quatre, 0.25).value(), 1.75);
  EXPECT_EQ(descriptif::mediane(quatre).value(), 2.5);
  EXPECT_EQ(descriptif::quantile(quatre, 0.0).value(), 1.0);
  EXPECT_EQ(descriptif::quantile(quatre, 1.0).value(), 4.0);
  // The input keeps its order.
  EXPECT_EQ(trois, (std::vector<double>{3, 1, 2}));
  const auto texte_p = ErreurCalcul::parametreInvalide(descriptif::texte_p);
  EXPECT_EQ(descriptif::quantile(quatre, 1.5).error(), texte_p);
  EXPECT_EQ(descriptif::quantile(quatre, -0.1).error(), texte_p);
  EXPECT_EQ(descriptif::quantile(quatre, nan).error(), texte_p);
  // The data are tested before p.
  EXPECT_EQ(descriptif::quantile({}, 1.5).error(), ErreurCalcul::donneesVides());
  const std::vector<double> avec_nan{1, nan};
  EXPECT_EQ(descriptif::quantile(avec_nan, 1.5).error(), ErreurCalcul::valeurNonFinie());
}

TEST(Descriptif, QuantilesParSelectionCommeParTri) {
  // Many ties and both orders: selection must give the sorted copy's values.
  std::vector<double> x;
  for (int i = 0; i < 2001; ++i) x.push_back(static_cast<double>((i * 37) % 101) / 7.0);
  std::vector<double> trie = x;
  std::sort(trie.begin(), trie.end());
  for (double p : {0.0, 0.001, 0.25, 0.333, 0.5, 0.75, 0.9999, 1.0}) {
    const double h = p * 2000;
    const auto lo = static_cast<std::size_t>(std::floor(h));
    const auto hi = static_cast<std::size_t>(std::ceil(h));
    EXPECT_EQ(descriptif::quantile(x, p).value(), (trie[hi] - trie[lo]) * (h - static_cast<double>(lo)) + trie[lo])
        << p;
  }
  const auto r = descriptif::resumer(x).value();
  const auto seules = descriptif::extremes(x).value();
  const auto du_resume = descriptif::decrire(x, 0.95).value();
  EXPECT_EQ(du_resume.extremes.borne_basse, seules.borne_basse);
  EXPECT_EQ(du_resume.extremes.borne_haute, seules.borne_haute);
  EXPECT_EQ(du_resume.hors_barrieres, seules.positions.size());
  EXPECT_EQ(r.minimum, trie.front());
  EXPECT_EQ(r.maximum, trie.back());
  EXPECT_EQ(r.mediane, trie[1000]);
}

// Long lists take another way to their order statistics than short ones:
// every quantile, the five numbers, the fences and the count beyond them
// must still be a sorted copy's, whatever the spread of the values (ties,
// both zeros, a far outlier, values crowded at one end, subnormals, a gap
// beyond the doubles).
TEST(Descriptif, LonguesListesCommeUneCopieTriee) {
  constexpr double max = std::numeric_limits<double>::max();
  constexpr double sous_normal = std::numeric_limits<double>::denorm_min();
  std::mt19937_64 alea(109);
  std::normal_distribution<double> normale(50.0, 12.0);
  const auto liste = [&](std::size_t n, auto valeur) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = valeur(i);
    return x;
  };
  const struct {
    const char* nom;
    std::vector<double> x;
  } cas[] = {
      {"normale", liste(100001, [&](std::size_t) { return normale(alea); })},
      {"juste au-dessus des courtes", liste(4097, [&](std::size_t) { return normale(alea); })},
      {"paire", liste(100000, [&](std::size_t) { return normale(alea); })},
      {"dix valeurs liees", liste(50001, [&](std::size_t i) { return static_cast<double>((i * 7919) % 10); })},
      {"deux valeurs", liste(30000, [&](std::size_t i) { return i % 3 == 0 ? -1.5 : 2.25; })},
      {"constante", liste(20000, [&](std::size_t) { return 4.0; })},
      {"zeros des deux signes", liste(20001, [&](std::size_t i) { return i % 5 == 0 ? 1.0 : (i % 2 ? -0.0 : 0.0); })},
      {"une valeur lointaine", liste(40000, [&](std::size_t i) { return i == 17 ? 1e300 : normale(alea); })},
      {"serrees a un bout",
       liste(60000, [&](std::size_t i) { return std::ldexp(1.0, -static_cast<int>(i % 1000)) * (i % 7 + 1); })},
      {"sous-normales", liste(10000, [&](std::size_t i) { return sous_normal * static_cast<double>(i % 977); })},
      {"ecart au-dela des doubles",
       liste(10000, [&](std::size_t i) { return i % 2 ? max / static_cast<double>(1 + i % 13) : -max / static_cast<double>(1 + i % 11); })},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    std::vector<double> trie = c.x;
    std::ranges::sort(trie);
    const auto attendu = [&](double p) {
      const double h = p * static_cast<double>(trie.size() - 1);
      const double lo = std::floor(h);
      const double x_lo = trie[static_cast<std::size_t>(lo)], x_hi = trie[static_cast<std::size_t>(std::ceil(h))];
      const double q = x_lo + (h - lo) * (x_hi - x_lo);
      return std::isfinite(q) ? q : (x_lo / 2 + (h - lo) * (x_hi / 2 - x_lo / 2)) * 2;
    };
    for (double p : {0.0, 1e-5, 0.1, 0.25, 0.5, 0.5 + 1e-9, 0.75, 0.99999, 1.0})
      EXPECT_EQ(descriptif::quantile(c.x, p).value(), attendu(p)) << "p = " << p;
    const auto d = descriptif::decrire(c.x, 0.95).value();
    const auto r = descriptif::resumer(c.x).value();
    const double cinq[] = {r.minimum, r.premier_quartile, r.mediane, r.troisieme_quartile, r.maximum};
    const double ps[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(cinq[i], attendu(ps[i])) << "p = " << ps[i];
    EXPECT_EQ(std::memcmp(&d.resume, &r, sizeof r), 0);
    const double ecart = 1.5 * (r.troisieme_quartile - r.premier_quartile);
    std::vector<std::uint64_t> au_dela;
    for (std::size_t i = 0; i < c.x.size(); ++i)
      if (c.x[i] < r.premier_quartile - ecart || c.x[i] > r.troisieme_quartile + ecart) au_dela.push_back(i);
    EXPECT_EQ(descriptif::extremes(c.x).value().positions, au_dela);
    EXPECT_EQ(d.hors_barrieres, au_dela.size());
  }
}

// The description of a whole list gives each figure's own value, bit for
// bit, and each optional part's own refusal.
TEST(Descriptif, DecrireCommeChaqueFigure) {
  std::vector<double> liees;
  for (int i = 0; i < 2001; ++i) liees.push_back(static_cast<double>((i * 37) % 101) / 7.0 - 3.0);
  std::vector<double> etalees;
  for (int i = 0; i < 1000; ++i) etalees.push_back(std::exp(std::sin(i * 0.7) * 6.0) * (i % 3 ? 1 : -1));
  const struct {
    std::vector<double> x;
    double niveau;
  } cas[] = {
      {{2, 4}, 0.95},      {{1, 2, 10}, 0.9},          {{5, 5, 5, 5}, 0.95},       {{1, 2, 3, 4, 100}, 0.99},
      {liees, 0.95},       {etalees, 0.5},             {{-0.0, 0.0, -0.0}, 0.95},  {{3, 1, 2, 8}, 1.5},
      {{1e300, -1e300, 2, 3}, 0.95}, {{0.1, 0.2, 0.3}, 0.0},
  };
  const auto memes = [](const auto& a, const auto& b) {
    if (a.has_value() != b.has_value()) return false;
    return a.has_value() ? std::memcmp(&*a, &*b, sizeof *a) == 0 : a.error() == b.error();
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.x.size() << " values, level " << c.niveau);
    const auto d = descriptif::decrire(c.x, c.niveau).value();
    const auto r = descriptif::resumer(c.x).value();
    EXPECT_EQ(std::memcmp(&d.resume, &r, sizeof r), 0);
    EXPECT_TRUE(memes(d.asymetrie, descriptif::asymetrie(c.x)));
    EXPECT_TRUE(memes(d.aplatissement, descriptif::aplatissement(c.x)));
    EXPECT_TRUE(memes(d.intervalle, descriptif::intervalle_moyenne(c.x, c.niveau)));
    const auto e = descriptif::extremes(c.x).value();
    EXPECT_EQ(d.extremes.borne_basse, e.borne_basse);
    EXPECT_EQ(d.extremes.borne_haute, e.borne_haute);
    EXPECT_EQ(d.hors_barrieres, e.positions.size());
  }
  EXPECT_EQ(descriptif::decrire({}, 0.95).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(descriptif::decrire(std::vector<double>{7}, 0.95).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  EXPECT_EQ(descriptif::decrire(std::vector<double>{1, inf}, 0.95).error(), ErreurCalcul::valeurNonFinie());
}

// Finite values whose sum or gap leaves the range of doubles: the mean and the
// quantiles still come out, and from values that do not overflow nothing moves.
TEST(Descriptif, SommesQuiDebordent) {
  constexpr double max = std::numeric_limits<double>::max();
  struct Cas {
    const char* nom;
    std::vector<double> valeurs;
    double moyenne, mediane, premier_quartile;
  };
  const Cas cas[] = {
      {"trois 1e308", {1e308, 1e308, 1e308}, 1e308, 1e308, 1e308},
      {"alternes", {1e308, -1e308, 1e308, -1e308}, 0.0, 0.0, -1e308},
      {"deux maximums", {max, max}, max, max, max},
      {"extremes opposes", {-max, max}, 0.0, 0.0, -max / 2},
      {"ecart qui deborde seul", {1.7e308, -1.7e308, -1.7e308}, -1.7e308 / 3, -1.7e308, -1.7e308},
      {"sans debordement", {1e307, 2e307, 4e307}, 7e307 / 3, 2e307, 1.5e307},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_DOUBLE_EQ(descriptif::moyenne(c.valeurs).value(), c.moyenne);
    EXPECT_EQ(descriptif::mediane(c.valeurs).value(), c.mediane);
    EXPECT_EQ(descriptif::quantile(c.valeurs, 0.25).value(), c.premier_quartile);
    EXPECT_DOUBLE_EQ(descriptif::resumer(c.valeurs).value().moyenne, c.moyenne);
    const auto d = descriptif::decrire(c.valeurs, 0.95).value();
    EXPECT_DOUBLE_EQ(d.resume.moyenne, c.moyenne);
    EXPECT_EQ(d.resume.mediane, c.mediane);
  }
}

TEST(Descriptif, EcartTypeEtResume) {
  const std::vector<double> cinq{5};
  EXPECT_EQ(descriptif::ecart_type(cinq).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  EXPECT_EQ(descriptif::resumer(cinq).error(), ErreurCalcul::effectifInsuffisant(2, 1));
  const std::vector<double> deux{2, 4};
  EXPECT_EQ(descriptif::ecart_type(deux).value(), std::sqrt(2.0));
  EXPECT_EQ(descriptif::moyenne({}).error(), ErreurCalcul::donneesVides());
  const std::vector<double> un_infini{inf};
  EXPECT_EQ(descriptif::resumer(un_infini).error(), ErreurCalcul::valeurNonFinie());
  const auto r = descriptif::resumer(deux).value();
  EXPECT_EQ(r.n, 2u);
  EXPECT_EQ(r.moyenne, 3.0);
  EXPECT_EQ(r.premier_quartile, 2.5);
  EXPECT_EQ(r.troisieme_quartile, 3.5);
}

TEST(Descriptif, Extremes) {
  const std::vector<double> x{1, 2, 3, 4, 100};
  const auto e = descriptif::extremes(x).value();
  EXPECT_EQ(e.borne_basse, -1.0);
  EXPECT_EQ(e.borne_haute, 7.0);
  EXPECT_EQ(e.positions, (std::vector<std::uint64_t>{4}));
  const std::vector<double> constante{5, 5, 5};
  const auto c = descriptif::extremes(constante).value();
  EXPECT_EQ(c.borne_basse, 5.0);
  EXPECT_EQ(c.borne_haute, 5.0);
  EXPECT_TRUE(c.positions.empty());
  // A value on a fence is not outlying; positions follow the input order.
  const std::vector<double> y{6, 1, 3, -2, 1, 3, 1, 3};
  const auto f = descriptif::extremes(y).value();
  EXPECT_EQ(f.borne_basse, -2.0);
  EXPECT_EQ(f.borne_haute, 6.0);
  EXPECT_TRUE(f.positions.empty());
  const std::vector<double> z{-50, 1, 2, 3, 4, 60};
  EXPECT_EQ(descriptif::extremes(z).value().positions, (std::vector<std::uint64_t>{0, 5}));
}

TEST(Descriptif, AsymetrieEtAplatissement) {
  const std::vector<double> x{1, 2, 3, 4, 10};
  EXPECT_NEAR(descriptif::asymetrie(x).value(), 1.6970562748477143, 1e-15);
  EXPECT_NEAR(descriptif::aplatissement(x).value(), 3.152, 1e-13);
  const std::vector<double> constante{5, 5, 5, 5};
  const auto texte = ErreurCalcul::parametreInvalide(descriptif::texte_constante);
  EXPECT_EQ(descriptif::asymetrie(constante).error(), texte);
  EXPECT_EQ(descriptif::aplatissement(constante).error(), texte);
  const std::vector<double> deux{1, 2};
  EXPECT_EQ(descriptif::asymetrie(deux).error(), ErreurCalcul::effectifInsuffisant(3, 2));
  const std::vector<double> trois{1, 2, 4};
  EXPECT_EQ(descriptif::aplatissement(trois).error(), ErreurCalcul::effectifInsuffisant(4, 3));
}

TEST(Descriptif, Intervalles) {
  const auto niveau = ErreurCalcul::parametreInvalide(descriptif::texte_niveau);
  // The level is tested before the data.
  EXPECT_EQ(descriptif::intervalle_moyenne({}, 0.0).error(), niveau);
  EXPECT_EQ(descriptif::intervalle_moyenne({}, nan).error(), niveau);
  EXPECT_EQ(descriptif::intervalle_moyenne({}, 0.95).error(), ErreurCalcul::donneesVides());
  const std::vector<double> un{4};
  EXPECT_EQ(descriptif::intervalle_moyenne(un, 0.95).error(), ErreurCalcul::effectifInsuffisant(2, 1));

  const auto moitie = descriptif::intervalle_proportion(5, 10, 0.95).value();
  EXPECT_NEAR(moitie.bas, 0.23659, 1e-5);
  EXPECT_NEAR(moitie.haut, 0.76341, 1e-5);
  EXPECT_EQ(descriptif::intervalle_proportion(0, 10, 0.95).value().bas, 0.0);
  EXPECT_EQ(descriptif::intervalle_proportion(10, 10, 0.95).value().haut, 1.0);
  EXPECT_EQ(descriptif::intervalle_proportion(11, 10, 0.95).error(),
            ErreurCalcul::parametreInvalide(descriptif::texte_succes));
  EXPECT_EQ(descriptif::intervalle_proportion(0, 0, 0.95).error(), ErreurCalcul::donneesVides());
  EXPECT_EQ(descriptif::intervalle_proportion(0, 0, 1.0).error(), niveau);
}

}  // namespace

#include "rangs.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "lois.h"

namespace zezo::rangs {

namespace {

// IEEE 754 total order (-NaN, -inf, negatives, -0, +0, positives, +inf,
// +NaN) as the order of unsigned keys: a negative value's bits inverted, a
// positive one's sign bit set. The key gives its value back.
std::uint64_t cle(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  return bits ^ (-(bits >> 63) | (std::uint64_t{1} << 63));
}

double valeur(std::uint64_t cle) {
  return std::bit_cast<double>(cle ^ (((cle >> 63) - 1) | (std::uint64_t{1} << 63)));
}

struct Place {
  std::uint64_t cle;
  std::size_t position;
};

// The positions sorted by their keys, each key computed once. Sorting the
// keys beside their positions reads the values once, in order; a sort of
// positions that compares the values they point to reads them at random,
// twice a comparison, and is memory-bound on long series.
std::vector<Place> ordre(std::span<const double> valeurs) {
  std::vector<Place> places(valeurs.size());
  for (std::size_t i = 0; i < valeurs.size(); ++i) places[i] = {cle(valeurs[i]), i};
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.cle < b.cle; });
  return places;
}

double phi(double x) { return *lois::normale(x); }

}  // namespace

double terme_ex_aequo(std::span<const std::uint64_t> ex_aequo) {
  double t = 0.0;
  for (std::uint64_t taille : ex_aequo) {
    const double x = static_cast<double>(taille);
    t += x * x * x - x;
  }
  return t;
}

Classement rangs_moyens(std::span<const double> valeurs) {
  Classement c;
  c.rangs.resize(valeurs.size());
  const auto places = ordre(valeurs);
  std::size_t i = 0;
  while (i < places.size()) {
    const double v = valeur(places[i].cle);
    std::size_t j = i;
    while (j + 1 < places.size() && valeur(places[j + 1].cle) == v) ++j;
    const double rang = static_cast<double>(i + j) / 2.0 + 1.0;
    for (std::size_t t = i; t <= j; ++t) c.rangs[places[t].position] = rang;
    if (j > i) c.ex_aequo.push_back(j - i + 1);
    i = j + 1;
  }
  return c;
}

std::vector<double> ajuster_p(std::span<const double> p, MethodeAjustement methode) {
  std::vector<double> r(p.begin(), p.end());
  const double m = static_cast<double>(p.size());
  switch (methode) {
    case MethodeAjustement::Aucune:
      break;
    case MethodeAjustement::Bonferroni:
      for (double& x : r) x = std::isnan(x * m) ? 1.0 : std::min(x * m, 1.0);
      break;
    case MethodeAjustement::Holm: {
      const auto places = ordre(p);
      double courant = 0.0;
      for (std::size_t k = 0; k < places.size(); ++k) {
        const double produit = (m - static_cast<double>(k)) * p[places[k].position];
        const double a = std::isnan(produit) ? 1.0 : std::min(produit, 1.0);
        courant = std::max(courant, a);
        r[places[k].position] = courant;
      }
      break;
    }
  }
  return r;
}

Resultat<ClassementGroupes> rangs_groupes(const std::vector<std::vector<double>>& groupes) {
  if (groupes.size() < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_groupes));
  std::vector<double> tout;
  for (const auto& g : groupes) {
    for (double v : g)
      if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
    if (g.empty()) return std::unexpected(ErreurCalcul::donneesVides());
    tout.insert(tout.end(), g.begin(), g.end());
  }
  Classement c = rangs_moyens(tout);
  const double n = static_cast<double>(tout.size());
  if (terme_ex_aequo(c.ex_aequo) == n * n * n - n)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_toutes_egales));
  return ClassementGroupes{std::move(c.rangs), std::move(c.ex_aequo), n};
}

Resultat<MannWhitney> mann_whitney(std::span<const double> x, std::span<const double> y) {
  for (double v : x)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  for (double v : y)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (x.empty() || y.empty()) return std::unexpected(ErreurCalcul::donneesVides());
  const std::uint64_t n1 = x.size(), n2 = y.size();
  std::vector<double> tout(x.begin(), x.end());
  tout.insert(tout.end(), y.begin(), y.end());
  const Classement c = rangs_moyens(tout);
  double r1 = 0.0;
  for (std::size_t i = 0; i < n1; ++i) r1 += c.rangs[i];
  MannWhitney res;
  res.u = r1 - static_cast<double>(n1 * (n1 + 1)) / 2.0;
  res.r = 2.0 * res.u / static_cast<double>(n1 * n2) - 1.0;
  res.n = n1 + n2;

  if (c.ex_aequo.empty() && n1 < 50 && n2 < 50) {
    // f(i, j, u): orderings of i values of x and j of y in which x wins u
    // pairs; one list per (i, j), built row by row.
    std::vector<std::vector<std::vector<double>>> f(n1 + 1, std::vector<std::vector<double>>(n2 + 1));
    for (std::size_t i = 0; i <= n1; ++i) f[i][0] = {1.0};
    for (std::size_t j = 0; j <= n2; ++j) f[0][j] = {1.0};
    for (std::size_t i = 1; i <= n1; ++i)
      for (std::size_t j = 1; j <= n2; ++j) {
        auto& liste = f[i][j];
        liste.assign(i * j + 1, 0.0);
        for (std::size_t u = 0; u <= i * j; ++u) {
          double s = 0.0;
          if (u >= j && u - j <= (i - 1) * j) s += f[i - 1][j][u - j];
          if (u <= i * (j - 1)) s += f[i][j - 1][u];
          liste[u] = s;
        }
      }
    const auto& derniere = f[n1][n2];
    double total = 0.0;
    for (double v : derniere) total += v;
    const auto u0 = static_cast<std::size_t>(std::round(res.u));
    double bas = 0.0, haut = 0.0;
    for (std::size_t u = 0; u < derniere.size(); ++u) {
      if (u <= u0) bas += derniere[u];
      if (u >= u0) haut += derniere[u];
    }
    res.p = std::min(1.0, 2.0 * std::min(bas / total, haut / total));
    res.exacte = true;
    return res;
  }

  const double n = static_cast<double>(n1 + n2);
  const double produit = static_cast<double>(n1) * static_cast<double>(n2);
  const double variance = (produit / 12.0) * ((n + 1.0) - terme_ex_aequo(c.ex_aequo) / (n * (n - 1.0)));
  if (variance == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_toutes_egales));
  const double d = res.u - produit / 2.0;
  // The continuity correction brings the difference half a unit towards
  // zero; a difference of exactly zero stays zero (p = 1), as in every
  // statistical package.
  const double corrige = d > 0.0 ? d - 0.5 : d < 0.0 ? d + 0.5 : 0.0;
  const double z = corrige / std::sqrt(variance);
  res.p = 2.0 * phi(-std::abs(z));
  res.exacte = false;
  return res;
}

Resultat<KruskalWallis> kruskal_wallis(const std::vector<std::vector<double>>& groupes) {
  auto c = rangs_groupes(groupes);
  if (!c) return std::unexpected(c.error());
  return kruskal_wallis(groupes, *c);
}

Resultat<std::vector<ComparaisonDunn>> dunn(const std::vector<std::vector<double>>& groupes,
                                            MethodeAjustement methode) {
  auto c = rangs_groupes(groupes);
  if (!c) return std::unexpected(c.error());
  return dunn(groupes, *c, methode);
}

namespace {

// Mean rank of each group: its stretch of the pooled ranks.
std::vector<double> sommes_des_rangs(const std::vector<std::vector<double>>& groupes, const ClassementGroupes& c) {
  std::vector<double> sommes;
  sommes.reserve(groupes.size());
  std::size_t debut = 0;
  for (const auto& g : groupes) {
    double somme = 0.0;
    for (std::size_t i = 0; i < g.size(); ++i) somme += c.rangs[debut + i];
    debut += g.size();
    sommes.push_back(somme);
  }
  return sommes;
}

}  // namespace

KruskalWallis kruskal_wallis(const std::vector<std::vector<double>>& groupes, const ClassementGroupes& c) {
  KruskalWallis res;
  const auto sommes = sommes_des_rangs(groupes, c);
  double s = 0.0;
  for (std::size_t g = 0; g < groupes.size(); ++g) {
    const double ng = static_cast<double>(groupes[g].size());
    res.rangs_moyens.push_back(sommes[g] / ng);
    s += sommes[g] * sommes[g] / ng;
  }
  const double n = c.n;
  res.h = (12.0 / (n * (n + 1.0)) * s - 3.0 * (n + 1.0)) / (1.0 - terme_ex_aequo(c.ex_aequo) / (n * n * n - n));
  res.ddl = groupes.size() - 1;
  res.p = lois::gamma_incomplete(static_cast<double>(res.ddl) / 2.0, std::max(res.h, 0.0) / 2.0).complement;
  res.epsilon_carre = res.h / (n - 1.0);
  return res;
}

std::vector<ComparaisonDunn> dunn(const std::vector<std::vector<double>>& groupes, const ClassementGroupes& c,
                                  MethodeAjustement methode) {
  const auto sommes = sommes_des_rangs(groupes, c);
  std::vector<double> moyens;
  for (std::size_t g = 0; g < groupes.size(); ++g) moyens.push_back(sommes[g] / static_cast<double>(groupes[g].size()));
  const double n = c.n;
  const double v = n * (n + 1.0) / 12.0 - terme_ex_aequo(c.ex_aequo) / (12.0 * (n - 1.0));
  std::vector<ComparaisonDunn> paires;
  std::vector<double> p;
  for (std::size_t a = 0; a + 1 < groupes.size(); ++a)
    for (std::size_t b = a + 1; b < groupes.size(); ++b) {
      const double difference = moyens[b] - moyens[a];
      const double z = difference / std::sqrt((1.0 / static_cast<double>(groupes[a].size()) +
                                                1.0 / static_cast<double>(groupes[b].size())) *
                                               v);
      paires.push_back({a, b, difference, z, 0.0});
      p.push_back(2.0 * phi(-std::abs(z)));
    }
  const auto ajustes = ajuster_p(p, methode);
  for (std::size_t i = 0; i < paires.size(); ++i) paires[i].p = ajustes[i];
  return paires;
}

}  // namespace zezo::rangs

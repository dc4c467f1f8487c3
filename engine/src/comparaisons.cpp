/*
 * Turns raw samples into test statistics, p-values and confidence intervals for differences of
 * means. Samples are checked first, then resumer reduces them to a count, a mean and a sum of
 * squares. The two-sample entry points differ in the standard error, degrees of freedom and
 * scaling they hand to test_t, which finishes the work. Among the multi-group functions, tukey
 * takes its means and within sum of squares from anova, and levene is anova run on absolute
 * deviations from medians. The first failure met is returned as an ErreurCalcul.
 */
#include "comparaisons.h"

#include <cmath>

#include "descriptif.h"
#include "lois.h"

namespace zezo::comparaisons {

namespace {

// Mean with its corrective pass, and the within sum of squares around it.
struct Resume {
  double n = 0, moyenne = 0, sc = 0;
  // With n = 1 this is 0/0, so callers first check for at least two values; anova, which admits
  // groups of one, reads sc instead.
  double variance() const { return sc / (n - 1); }
};

Resume resumer(std::span<const double> x) {
  Resume r;
  r.n = static_cast<double>(x.size());
  double somme = 0.0;
  for (double v : x) somme += v;
  double m = somme / r.n;
  double correction = 0.0;
  // In exact arithmetic these deviations sum to zero; what remains is the rounding error of the
  // first mean, spread back over n below.
  for (double v : x) correction += v - m;
  m += correction / r.n;
  double carres = 0.0, ecarts = 0.0;
  for (double v : x) {
    const double d = v - m;
    carres += d * d;
    ecarts += d;
  }
  r.moyenne = m;
  // Subtracting (Σd)²/n cancels the effect of a mean that is still slightly off. For 1 and 3 with
  // m = 2.1, the squares give 2.02 and Σd = −0.2, so 2.02 − 0.04/2 = 2, the sum around the true
  // mean.
  r.sc = carres - ecarts * ecarts / r.n;
  return r;
}

// Empty, then non-finite (the whole list first), then a single value.
std::expected<void, ErreurCalcul> valider(std::span<const double> x) {
  if (x.empty()) return std::unexpected(ErreurCalcul::donneesVides());
  for (double v : x)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (x.size() < 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, x.size()));
  return {};
}

// Size first (at least two values), then the values.
std::expected<void, ErreurCalcul> valider_groupes_deux(const Groupes& groupes) {
  for (const auto& g : groupes) {
    // An empty group is reported here as a size of 0 where 2 are needed, not as empty data as in
    // valider.
    if (g.size() < 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, g.size()));
    for (double v : g)
      if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  }
  return {};
}

// NaN fails both comparisons, so it is refused like 0 and 1.
bool niveau_valide(double niveau) { return niveau > 0.0 && niveau < 1.0; }

}  // namespace

// Builds the interval, t, p and standardised difference from a difference and its standard error.
// reference is the standard deviation that divides the difference to give d_cohen; it plays no
// part in the test itself.
Resultat<TestT> test_t(double difference, double erreur_type, double ddl, double reference, double niveau) {
  if (!niveau_valide(niveau)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  if (erreur_type == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_ne_varient_pas));
  // The interval is two-sided, so half of the remaining probability goes to each tail: a level of
  // 0.95 asks for the 0.975 quantile.
  auto q = lois::quantile_student(niveau / 2.0 + 0.5, ddl);
  if (!q) return std::unexpected(q.error());
  const double t = difference / erreur_type;
  if (!std::isfinite(t)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  auto p = lois::p_student(t, ddl);
  if (!p) return std::unexpected(p.error());
  return TestT{{difference - *q * erreur_type, difference + *q * erreur_type}, t, ddl, *p, difference,
               difference / reference};
}

// The sample a is fully checked before b, and the level comes last, inside test_t, so a bad sample
// is reported ahead of a bad level.
Resultat<TestT> student(std::span<const double> a, std::span<const double> b, double niveau) {
  if (auto v = valider(a); !v) return std::unexpected(v.error());
  const Resume ra = resumer(a);
  if (auto v = valider(b); !v) return std::unexpected(v.error());
  const Resume rb = resumer(b);
  // Pooled variance, weighted by degrees of freedom: sizes 3 and 5 with variances 2 and 4 give
  // (4·4 + 2·2)/6 ≈ 3.33.
  const double sp2 = ((rb.n - 1) * rb.variance() + (ra.n - 1) * ra.variance()) / (ra.n + rb.n - 2);
  return test_t(ra.moyenne - rb.moyenne, std::sqrt((1.0 / rb.n + 1.0 / ra.n) * sp2), ra.n + rb.n - 2,
                std::sqrt(sp2), niveau);
}

Resultat<TestT> welch(std::span<const double> a, std::span<const double> b, double niveau) {
  if (auto v = valider(a); !v) return std::unexpected(v.error());
  const Resume ra = resumer(a);
  if (auto v = valider(b); !v) return std::unexpected(v.error());
  const Resume rb = resumer(b);
  const double va = ra.variance(), vb = rb.variance();
  const double v = va / ra.n + vb / rb.n;
  // Must precede the next line, where two constant samples would give 0/0 before test_t could
  // refuse the zero standard error.
  if (v == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_ne_varient_pas));
  // Welch-Satterthwaite degrees of freedom, usually not an integer. Equal sizes and variances
  // bring back Student's value: two samples of 5 give 8.
  const double ddl = v * v / ((va / ra.n) * (va / ra.n) / (ra.n - 1) + (vb / rb.n) * (vb / rb.n) / (rb.n - 1));
  return test_t(ra.moyenne - rb.moyenne, std::sqrt(v), ddl, std::sqrt((va + vb) / 2.0), niveau);
}

Resultat<TestT> t_apparie(std::span<const double> x, std::span<const double> y, double niveau) {
  if (x.size() != y.size()) return std::unexpected(ErreurCalcul::parametreInvalide(texte_memes_personnes));
  if (x.empty()) return std::unexpected(ErreurCalcul::donneesVides());
  std::vector<double> d(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) d[i] = x[i] - y[i];
  // Testing the differences covers both inputs, since a non-finite x or y leaves a non-finite
  // difference, and also catches a subtraction that overflows.
  for (double v : d)
    if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (d.size() < 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, d.size()));
  const Resume r = resumer(d);
  const double s = std::sqrt(r.variance());
  // From here this is a one-sample test of the differences against 0, so d_cohen is scaled by
  // their own standard deviation, not by that of x or y.
  return test_t(r.moyenne, s / std::sqrt(r.n), r.n - 1, s, niveau);
}

Resultat<Anova> anova(const Groupes& groupes) {
  const std::size_t k = groupes.size();
  if (k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_groupes));
  std::size_t total = 0;
  for (const auto& g : groupes) {
    if (g.empty()) return std::unexpected(ErreurCalcul::effectifInsuffisant(1, 0));
    for (double v : g)
      if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
    total += g.size();
  }
  // No group is empty at this point, so total equals k exactly when each holds one value, which
  // leaves no degrees of freedom within groups.
  if (total <= k) return std::unexpected(ErreurCalcul::effectifInsuffisant(k + 1, total));
  std::vector<double> tout;
  tout.reserve(total);
  for (const auto& g : groupes) tout.insert(tout.end(), g.begin(), g.end());
  // The dereference relies on tout being non-empty, which the checks above guarantee.
  const double grande = *descriptif::moyenne(tout);

  Anova res;
  double inter = 0.0, intra = 0.0;
  for (const auto& g : groupes) {
    const Resume r = resumer(g);
    inter += r.n * (r.moyenne - grande) * (r.moyenne - grande);
    intra += r.sc;
    res.moyennes.push_back(r.moyenne);
    res.effectifs.push_back(g.size());
  }
  // Constant groups leave nothing to divide by in F, even when their means differ.
  if (intra == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_intra_nul));
  res.ddl1 = static_cast<double>(k - 1);
  res.ddl2 = static_cast<double>(total - k);
  res.f = (inter / res.ddl1) / (intra / res.ddl2);
  auto p = lois::p_fisher(res.f, res.ddl1, res.ddl2);
  if (!p) return std::unexpected(p.error());
  res.p = *p;
  res.sc_intra = intra;
  res.eta_carre = inter / (inter + intra);
  return res;
}

Resultat<TestF> anova_welch(const Groupes& groupes) {
  const std::size_t k = groupes.size();
  if (k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_groupes));
  if (auto v = valider_groupes_deux(groupes); !v) return std::unexpected(v.error());
  std::vector<double> w(k), m(k), n(k);
  for (std::size_t i = 0; i < k; ++i) {
    const Resume r = resumer(groupes[i]);
    const double s2 = r.variance();
    // The weight n/s² would be infinite and would swamp the weighted mean.
    if (s2 == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_welch_constant));
    w[i] = r.n / s2;
    m[i] = r.moyenne;
    n[i] = r.n;
  }
  double somme_w = 0.0, somme_wm = 0.0;
  for (std::size_t i = 0; i < k; ++i) somme_w += w[i], somme_wm += w[i] * m[i];
  const double moyenne = somme_wm / somme_w;
  double a = 0.0, b = 0.0;
  for (std::size_t i = 0; i < k; ++i) {
    a += w[i] * (m[i] - moyenne) * (m[i] - moyenne);
    b += (1.0 - w[i] / somme_w) * (1.0 - w[i] / somme_w) / (n[i] - 1);
  }
  const double kk = static_cast<double>(k);
  TestF res;
  // With k = 2 the correction term vanishes and F is the square of the t computed by welch, with
  // ddl2 equal to its degrees of freedom.
  res.f = (a / (kk - 1)) / (1.0 + 2.0 * (kk - 2) * b / (kk * kk - 1));
  res.ddl1 = kk - 1;
  res.ddl2 = (kk * kk - 1) / (3.0 * b);
  auto p = lois::p_fisher(res.f, res.ddl1, res.ddl2);
  if (!p) return std::unexpected(p.error());
  res.p = *p;
  return res;
}

Resultat<std::vector<ComparaisonPaire>> tukey(const Groupes& groupes, double niveau) {
  if (!niveau_valide(niveau)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  auto a = anova(groupes);
  if (!a) return std::unexpected(a.error());
  const double k = static_cast<double>(groupes.size());
  const double mc = a->sc_intra / a->ddl2;
  auto q = lois::quantile_etendue_studentisee(niveau, k, a->ddl2);
  if (!q) return std::unexpected(q.error());
  std::vector<ComparaisonPaire> paires;
  for (std::size_t i = 0; i < groupes.size(); ++i)
    for (std::size_t j = i + 1; j < groupes.size(); ++j) {
      const double difference = a->moyennes[j] - a->moyennes[i];
      // Unequal sizes enter through the mean of 1/n_i and 1/n_j; with equal sizes n this reduces
      // to √(mc/n).
      const double h = std::sqrt(mc / 2.0 * (1.0 / static_cast<double>(a->effectifs[i]) +
                                             1.0 / static_cast<double>(a->effectifs[j])));
      auto cumul = lois::etendue_studentisee(std::abs(difference) / h, k, a->ddl2);
      if (!cumul) return std::unexpected(cumul.error());
      // The interval and p share h and the same studentized range law, so they rest on the same
      // scale. The p-value is the upper tail beyond the observed range.
      paires.push_back({i, j, {difference - *q * h, difference + *q * h}, difference, 1.0 - *cumul});
    }
  return paires;
}

Resultat<std::vector<ComparaisonPaire>> games_howell(const Groupes& groupes, double niveau) {
  if (!niveau_valide(niveau)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  const std::size_t k = groupes.size();
  if (k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_groupes));
  if (auto v = valider_groupes_deux(groupes); !v) return std::unexpected(v.error());
  std::vector<Resume> r;
  for (const auto& g : groupes) r.push_back(resumer(g));
  // One quantile per pair, all for the same number of groups.
  lois::QuantileEtendue quantile(static_cast<double>(k));
  std::vector<ComparaisonPaire> paires;
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = i + 1; j < k; ++j) {
      const double vi = r[i].variance() / r[i].n, vj = r[j].variance() / r[j].n;
      const double somme = vi + vj;
      // One constant group is accepted, since the other still gives a positive variance; a pair is
      // refused when both are constant, and that ends the whole call.
      if (somme == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_paire_constante));
      const double nu = somme * somme / (vi * vi / (r[i].n - 1) + vj * vj / (r[j].n - 1));
      auto q = quantile(niveau, nu);
      if (!q) return std::unexpected(q.error());
      const double difference = r[j].moyenne - r[i].moyenne;
      // Halved because the range of two means is √2 times |t|; the same scaling appears in tukey,
      // but here with the pair's own variances.
      const double h = std::sqrt(somme / 2.0);
      auto cumul = lois::etendue_studentisee(std::abs(difference) / h, static_cast<double>(k), nu);
      if (!cumul) return std::unexpected(cumul.error());
      paires.push_back({i, j, {difference - *q * h, difference + *q * h}, difference, 1.0 - *cumul});
    }
  return paires;
}

Resultat<TestF> levene(const Groupes& groupes) {
  if (groupes.size() < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_deux_groupes));
  if (auto v = valider_groupes_deux(groupes); !v) return std::unexpected(v.error());
  Groupes ecarts;
  for (const auto& g : groupes) {
    const double centre = *descriptif::mediane(g);
    auto& e = ecarts.emplace_back();
    e.reserve(g.size());
    for (double v : g) e.push_back(std::abs(v - centre));
  }
  // A group of two yields two equal deviations ({1, 5} gives 2 and 2), so it adds nothing to the
  // within sum of squares, and anova refuses if no group adds any.
  auto a = anova(ecarts);
  if (!a) return std::unexpected(a.error());
  return TestF{a->f, a->ddl1, a->ddl2, a->p};
}

}  // namespace zezo::comparaisons

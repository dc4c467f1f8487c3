#include "descriptif.h"

#include "lois.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace zezo::descriptif {
namespace {

// The values a sorted copy of x would hold at the given positions
// (ascending, distinct), written to sortie, x left as it is. A long list is
// counted into buckets of equal width between its minimum and its maximum
// (the bucket of a value never decreases as the value grows, so the buckets
// hold the sorted order piece by piece); only the few buckets holding a
// wanted position are gathered and searched again. A comparison-based
// selection spends most of its time on mispredicted branches: on 10^5
// values the counting is several times faster. Short pieces, and pieces
// still large after a few rounds (values crowded in one bucket), go to
// nth_element.
constexpr std::size_t selection_directe = 4096;
constexpr std::size_t casiers = 2048;
constexpr int tours_de_casiers = 4;

void par_nth_element(std::span<const double> x, std::span<const std::size_t> positions, std::span<double> sortie) {
  std::vector<double> copie(x.begin(), x.end());
  auto debut = copie.begin();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto k = copie.begin() + static_cast<std::ptrdiff_t>(positions[i]);
    std::nth_element(debut, k, copie.end());
    sortie[i] = *k;
    debut = k;
  }
}

void selectionner(std::span<const double> x, std::span<const std::size_t> positions, std::span<double> sortie,
                  int tour = 0) {
  if (x.size() <= selection_directe || tour == tours_de_casiers) return par_nth_element(x, positions, sortie);
  // Finite values: min and max without a branch.
  double plus_petit = x.front(), plus_grand = x.front();
  for (double v : x) {
    plus_petit = std::min(plus_petit, v);
    plus_grand = std::max(plus_grand, v);
  }
  if (plus_petit == plus_grand) {
    std::ranges::fill(sortie, plus_petit);
    return;
  }
  // The minimum goes to the first bucket and the maximum to the last, so
  // that every bucket holds fewer values than the piece. A gap beyond the
  // doubles, or so small (subnormal) that the scale is not, is rare enough
  // to leave to the comparisons.
  const double echelle = static_cast<double>(casiers) / (plus_grand - plus_petit);
  if (!std::isfinite(echelle) || echelle == 0.0) return par_nth_element(x, positions, sortie);
  // (v − min) · echelle is never negative: the signed conversion, which
  // the processor has, does.
  const auto casier = [&](double v) {
    return std::min(static_cast<std::size_t>(static_cast<std::int64_t>((v - plus_petit) * echelle)), casiers - 1);
  };
  std::vector<std::size_t> debuts(casiers + 1, 0);
  for (double v : x) ++debuts[casier(v) + 1];
  for (std::size_t c = 0; c < casiers; ++c) debuts[c + 1] += debuts[c];

  // The buckets of the wanted positions, in order, and the positions of each.
  struct Voulu {
    std::size_t casier;
    std::size_t premiere;  // among the positions
    std::size_t nombre = 0;
    std::vector<double> valeurs;
  };
  // The ends are known already.
  std::vector<Voulu> voulus;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i] == 0 || positions[i] == x.size() - 1) {
      sortie[i] = positions[i] == 0 ? plus_petit : plus_grand;
      continue;
    }
    const std::size_t c =
        static_cast<std::size_t>(std::ranges::upper_bound(debuts, positions[i]) - debuts.begin()) - 1;
    if (voulus.empty() || voulus.back().casier != c) voulus.push_back({c, i});
    ++voulus.back().nombre;
  }
  constexpr auto aucun = static_cast<std::uint8_t>(-1);
  std::vector<std::uint8_t> place(casiers, aucun);
  if (voulus.size() >= aucun) return par_nth_element(x, positions, sortie);
  for (std::size_t v = 0; v < voulus.size(); ++v) {
    place[voulus[v].casier] = static_cast<std::uint8_t>(v);
    voulus[v].valeurs.reserve(debuts[voulus[v].casier + 1] - debuts[voulus[v].casier]);
  }
  for (double v : x)
    if (const std::uint8_t p = place[casier(v)]; p != aucun) voulus[p].valeurs.push_back(v);

  std::vector<std::size_t> dans_le_casier;
  for (const Voulu& v : voulus) {
    dans_le_casier.clear();
    for (std::size_t i = v.premiere; i < v.premiere + v.nombre; ++i)
      dans_le_casier.push_back(positions[i] - debuts[v.casier]);
    selectionner(v.valeurs, dans_le_casier, sortie.subspan(v.premiere, v.nombre), tour + 1);
  }
}

// The order statistics of the values, found by selection rather than by a
// full sort: each is the value a sorted copy would hold at that position (−0
// and +0 may trade places, but the interpolation below turns either into
// +0). A long list has the positions of all its quantiles found at once by
// counting (connaitre), the values read in place; otherwise the selection
// works on a copy, made at its first need.
// Positions already placed split the copy, so each further selection only
// works inside one piece.
class Ordonnees {
 public:
  explicit Ordonnees(std::span<const double> valeurs) : vue_(valeurs) {}
  Ordonnees(const Ordonnees&) = delete;
  Ordonnees& operator=(const Ordonnees&) = delete;

  // The positions the quantiles of levels ps take, found together and kept
  // (the values are left in their order).
  void connaitre(std::initializer_list<double> ps) {
    if (vue_.size() <= selection_directe) return;
    std::vector<std::size_t> positions;
    for (double p : ps) {
      const double h = p * static_cast<double>(vue_.size() - 1);
      positions.push_back(static_cast<std::size_t>(std::floor(h)));
      positions.push_back(static_cast<std::size_t>(std::ceil(h)));
    }
    std::ranges::sort(positions);
    const auto [fin, _] = std::ranges::unique(positions);
    positions.erase(fin, positions.end());
    std::vector<double> valeurs(positions.size());
    selectionner(vue_, positions, valeurs);
    for (std::size_t i = 0; i < positions.size(); ++i) connues_.emplace_back(positions[i], valeurs[i]);
  }

  double a_la_position(std::size_t k) {
    if (const auto connue = std::ranges::lower_bound(connues_, k, {}, &std::pair<std::size_t, double>::first);
        connue != connues_.end() && connue->first == k)
      return connue->second;
    if (!a_soi_) {
      copie_.assign(vue_.begin(), vue_.end());
      vue_ = copie_;
      a_soi_ = true;
    }
    const auto it = std::ranges::lower_bound(placees_, k);
    if (it != placees_.end() && *it == k) return copie_[k];
    const std::size_t debut = it == placees_.begin() ? 0 : *std::prev(it) + 1;
    const std::size_t fin = it == placees_.end() ? copie_.size() : *it;
    const auto base = copie_.begin();
    const auto d = base + static_cast<std::ptrdiff_t>(debut);
    const auto f = base + static_cast<std::ptrdiff_t>(fin);
    // At either end of a piece a scan is enough (the minimum, the maximum, the
    // second order statistic of an even median).
    if (k == debut)
      std::iter_swap(d, std::min_element(d, f));
    else if (k + 1 == fin)
      std::iter_swap(f - 1, std::max_element(d, f));
    else
      std::nth_element(d, base + static_cast<std::ptrdiff_t>(k), f);
    placees_.insert(it, k);
    return copie_[k];
  }

  // The values, in whatever order the selections left them.
  std::span<const double> valeurs() const { return vue_; }

  double quantile(double p) {
    const double h = p * static_cast<double>(vue_.size() - 1);
    const double lo = std::floor(h);
    const double hi = std::ceil(h);
    const double x_lo = a_la_position(static_cast<std::size_t>(lo));
    const double x_hi = a_la_position(static_cast<std::size_t>(hi));
    const double q = (x_hi - x_lo) * (h - lo) + x_lo;
    if (std::isfinite(q)) return q;
    // The gap of two finite values overflowed: the same interpolation on
    // their halves (exact), doubled back; the result lies between them.
    return ((x_hi / 2 - x_lo / 2) * (h - lo) + x_lo / 2) * 2;
  }

 private:
  std::vector<double> copie_;
  std::span<const double> vue_;  // the copy once it is made
  bool a_soi_ = false;
  std::vector<std::size_t> placees_;  // ascending
  std::vector<std::pair<std::size_t, double>> connues_;  // ascending positions
};

bool p_valide(double p) { return p >= 0.0 && p <= 1.0; }
bool niveau_valide(double niveau) { return niveau > 0.0 && niveau < 1.0; }

// Mean with one correction pass: a + Σ(x − a)/n recovers most of the rounding of
// the first sum. The list is already checked.
double moyenne_deux_passes(std::span<const double> valeurs, double echelle) {
  const double n = static_cast<double>(valeurs.size());
  double somme = 0.0;
  for (double x : valeurs) somme += x * echelle;
  const double a = somme / n;
  double correction = 0.0;
  for (double x : valeurs) correction += x * echelle - a;
  return a + correction / n;
}

double moyenne_corrigee(std::span<const double> valeurs) {
  const double m = moyenne_deux_passes(valeurs, 1.0);
  if (std::isfinite(m)) return m;
  // A sum of finite values overflowed: the same passes on the values scaled
  // by a power of two (exact) below 1/n, so that no sum can overflow, and
  // the mean scaled back.
  const int puissance = static_cast<int>(std::bit_width(valeurs.size()));
  return std::ldexp(moyenne_deux_passes(valeurs, std::ldexp(1.0, -puissance)), puissance);
}

// The sums of d = x − mean, d², d³ and d⁴ in list order, in one pass: each
// sum is the one its figure would take alone, to the last bit.
struct Sommes {
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
  double s4 = 0.0;
};

Sommes sommes_centrees(std::span<const double> valeurs, double moyenne) {
  Sommes s;
  for (double x : valeurs) {
    const double d = x - moyenne;
    s.s1 += d;
    s.s2 += d * d;
    s.s3 += d * d * d;
    s.s4 += d * d * d * d;
  }
  return s;
}

// Sample variance by the corrected two-pass formula (divisor n − 1).
double variance_de(const Sommes& s, double n) { return (s.s2 - s.s1 * s.s1 / n) / (n - 1); }

// G1 and G2 from m2 = Σd² / n, or the constant variable's refusal.
Resultat<double> asymetrie_de(const Sommes& s, double n) {
  const double m2 = s.s2 / n;
  if (m2 == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
  return std::sqrt((n - 1) * n) * ((s.s3 / n) / std::pow(m2, 1.5)) / (n - 2);
}

Resultat<double> aplatissement_de(const Sommes& s, double n) {
  const double m2 = s.s2 / n;
  if (m2 == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
  return (n - 1) / ((n - 3) * (n - 2)) * ((n + 1) * ((s.s4 / n) / (m2 * m2) - 3) + 6);
}

// Student interval around m with standard deviation s.
Resultat<Intervalle> intervalle_de(double m, double s, double n, double niveau) {
  const auto t = lois::quantile_student(niveau * 0.5 + 0.5, n - 1);
  if (!t) return std::unexpected(t.error());
  const double demi = s / std::sqrt(n) * *t;
  return Intervalle{m - demi, m + demi};
}

}  // namespace

Resultat<double> moyenne(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs); !ok) return std::unexpected(ok.error());
  return moyenne_corrigee(valeurs);
}

Resultat<double> variance(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs, 2); !ok) return std::unexpected(ok.error());
  return variance_de(sommes_centrees(valeurs, moyenne_corrigee(valeurs)), static_cast<double>(valeurs.size()));
}

Resultat<double> ecart_type(std::span<const double> valeurs) {
  auto v = variance(valeurs);
  if (!v) return v;
  return std::sqrt(*v);
}

Resultat<double> quantile(std::span<const double> valeurs, double p) {
  if (auto ok = verifier_valeurs(valeurs); !ok) return std::unexpected(ok.error());
  if (!p_valide(p)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_p));
  Ordonnees ordre(valeurs);
  ordre.connaitre({p});
  return ordre.quantile(p);
}

Resultat<double> mediane(std::span<const double> valeurs) { return quantile(valeurs, 0.5); }

namespace {

// The summary of checked values: the sums in list order first, then the
// order statistics, which may reorder `ordre`'s values.
ResumeDescriptif resume_de(std::size_t n, Ordonnees& ordre, const Sommes& sommes, double moyenne) {
  ResumeDescriptif r;
  r.n = n;
  r.moyenne = moyenne;
  r.ecart_type = std::sqrt(variance_de(sommes, static_cast<double>(r.n)));
  // Median first: each later selection then works inside one half or quarter.
  r.mediane = ordre.quantile(0.5);
  r.premier_quartile = ordre.quantile(0.25);
  r.troisieme_quartile = ordre.quantile(0.75);
  r.minimum = ordre.quantile(0.0);
  r.maximum = ordre.quantile(1.0);
  return r;
}

}  // namespace

Resultat<ResumeDescriptif> resumer(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs, 2); !ok) return std::unexpected(ok.error());
  const double moyenne = moyenne_corrigee(valeurs);
  Ordonnees ordre(valeurs);
  ordre.connaitre({0.5, 0.25, 0.75, 0.0, 1.0});
  return resume_de(valeurs.size(), ordre, sommes_centrees(valeurs, moyenne), moyenne);
}

namespace {

void placer_barrieres(Extremes& r, double q1, double q3) {
  const double e = 1.5 * (q3 - q1);
  r.borne_basse = q1 - e;
  r.borne_haute = q3 + e;
}

bool hors_barrieres(double x, const Extremes& r) { return x < r.borne_basse || x > r.borne_haute; }

Extremes barrieres(std::span<const double> valeurs, double q1, double q3) {
  Extremes r;
  placer_barrieres(r, q1, q3);
  for (std::size_t i = 0; i < valeurs.size(); ++i)
    if (hors_barrieres(valeurs[i], r)) r.positions.push_back(i);
  return r;
}

}  // namespace

Resultat<Extremes> extremes(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs); !ok) return std::unexpected(ok.error());
  Ordonnees ordre(valeurs);
  ordre.connaitre({0.25, 0.75});
  const double q1 = ordre.quantile(0.25);
  const double q3 = ordre.quantile(0.75);
  return barrieres(valeurs, q1, q3);
}

Resultat<double> asymetrie(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs, 3); !ok) return std::unexpected(ok.error());
  return asymetrie_de(sommes_centrees(valeurs, moyenne_corrigee(valeurs)), static_cast<double>(valeurs.size()));
}

Resultat<double> aplatissement(std::span<const double> valeurs) {
  if (auto ok = verifier_valeurs(valeurs, 4); !ok) return std::unexpected(ok.error());
  return aplatissement_de(sommes_centrees(valeurs, moyenne_corrigee(valeurs)),
                          static_cast<double>(valeurs.size()));
}

Resultat<Intervalle> intervalle_moyenne(std::span<const double> valeurs, double niveau) {
  if (!niveau_valide(niveau)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  if (auto ok = verifier_valeurs(valeurs, 2); !ok) return std::unexpected(ok.error());
  const double n = static_cast<double>(valeurs.size());
  const double m = moyenne_corrigee(valeurs);
  return intervalle_de(m, std::sqrt(variance_de(sommes_centrees(valeurs, m), n)), n, niveau);
}

Resultat<Description> decrire(std::span<const double> valeurs, double niveau) {
  if (auto ok = verifier_valeurs(valeurs, 2); !ok) return std::unexpected(ok.error());
  const double n = static_cast<double>(valeurs.size());
  const double moyenne = moyenne_corrigee(valeurs);
  const Sommes sommes = sommes_centrees(valeurs, moyenne);
  Description d;
  d.asymetrie = valeurs.size() < 3 ? std::unexpected(ErreurCalcul::effectifInsuffisant(3, valeurs.size()))
                                   : asymetrie_de(sommes, n);
  d.aplatissement = valeurs.size() < 4 ? std::unexpected(ErreurCalcul::effectifInsuffisant(4, valeurs.size()))
                                       : aplatissement_de(sommes, n);
  const std::size_t effectif = valeurs.size();
  Ordonnees ordre(valeurs);
  ordre.connaitre({0.5, 0.25, 0.75, 0.0, 1.0});
  d.resume = resume_de(effectif, ordre, sommes, moyenne);
  d.intervalle = niveau_valide(niveau)
                     ? intervalle_de(moyenne, d.resume.ecart_type, n, niveau)
                     : std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  placer_barrieres(d.extremes, d.resume.premier_quartile, d.resume.troisieme_quartile);
  for (double x : ordre.valeurs())
    if (hors_barrieres(x, d.extremes)) ++d.hors_barrieres;
  return d;
}

Resultat<Intervalle> intervalle_proportion(std::uint64_t succes, std::uint64_t total, double niveau) {
  if (!niveau_valide(niveau)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_niveau));
  if (total == 0) return std::unexpected(ErreurCalcul::donneesVides());
  if (succes > total) return std::unexpected(ErreurCalcul::parametreInvalide(texte_succes));
  const auto z = lois::quantile_normal(niveau * 0.5 + 0.5);
  if (!z) return std::unexpected(z.error());
  const double zz = *z * *z;
  const double n = static_cast<double>(total);
  const double p = static_cast<double>(succes) / n;
  const double f = 1 + zz / n;
  const double centre = (p + zz / (2 * n)) / f;
  const double demi = *z * std::sqrt(p * (1 - p) / n + zz / (4 * n * n)) / f;
  // The bounds of a share seen in none or in all of the cases are exact.
  const double bas = succes == 0 ? 0.0 : std::max(centre - demi, 0.0);
  const double haut = succes == total ? 1.0 : std::min(centre + demi, 1.0);
  return Intervalle{bas, haut};
}

}  // namespace zezo::descriptif

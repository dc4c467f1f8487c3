#include "lois.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zezo::lois {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double demi_log_2pi = 0.9189385332046727;
constexpr double racine_2pi = 2.5066282746310002;
constexpr double log_2 = 0.6931471805599453;
// Floor of the modified Lentz method: keeps a vanishing numerator or denominator
// from turning into a division by zero.
constexpr double minuscule = 1e-300;
// Below the machine epsilon on purpose: the fractions run until a factor is 1 to
// the last bit (or the cap is reached).
constexpr double tolerance = 1e-16;
constexpr int tours_max = 9999;

// Lanczos approximation, g = 7, n = 9 (the coefficients of Godfrey's table).
constexpr std::array<double, 9> lanczos = {
    0.9999999999998099,   676.5203681218851,     -1259.1392167224028,
    771.3234287776531,    -176.6150291621406,    12.507343278686905,
    -0.13857109526572012, 9.984369578019572e-6,  1.5056327351493116e-7,
};

// Acklam's rational approximation of the normal quantile (P. J. Acklam, "An
// algorithm for computing the inverse normal cumulative distribution function",
// 2003): relative error below 1.15e-9, then refined by two Halley steps.
constexpr std::array<double, 6> acklam_a = {-3.969683028665376e+01, 2.209460984245205e+02,
                                            -2.759285104469687e+02, 1.383577518672690e+02,
                                            -3.066479806614716e+01, 2.506628277459239e+00};
constexpr std::array<double, 5> acklam_b = {-5.447609879822406e+01, 1.615858368580409e+02,
                                            -1.556989798598866e+02, 6.680131188771972e+01,
                                            -1.328068155288572e+01};
constexpr std::array<double, 6> acklam_c = {-7.784894002430293e-03, -3.223964580411365e-01,
                                            -2.400758277161838e+00, -2.549732539343734e+00,
                                            4.374664141464968e+00,  2.938163982698783e+00};
constexpr std::array<double, 4> acklam_d = {7.784695709041462e-03, 3.224671290700398e-01,
                                            2.445134137142996e+00, 3.754408661907416e+00};
constexpr double acklam_bas = 0.02425;
constexpr double acklam_haut = 1 - acklam_bas;

// 16-point Gauss–Legendre rule on [−1, 1]: the positive nodes and their weights
// (Abramowitz and Stegun, table 25.4; the same as in AS 190 for the studentized range).
constexpr std::array<double, 8> legendre_noeuds = {
    0.989400934991649932596154173450, 0.944575023073232576077988415535,
    0.865631202387831743880467897712, 0.755404408355003033895101194847,
    0.617876244402643748446671764049, 0.458016777657227386342419442984,
    0.281603550779258913230460501460, 0.950125098376374401853193354250e-1,
};
constexpr std::array<double, 8> legendre_poids = {
    0.271524594117540948517805724560e-1, 0.622535239386478928628438369944e-1,
    0.951585116824927848099251076022e-1, 0.124628971255533872052476282192,
    0.149595988816576732081501730547,    0.169156519395002538189312079030,
    0.182603415044923588866763667969,    0.189450610455068496285396723208,
};

bool probabilite_valide(double p) { return p > 0.0 && p < 1.0; }
bool degres_valides(double df) { return df > 0.0 && std::isfinite(df); }

double plancher(double v) { return std::abs(v) < minuscule ? minuscule : v; }

// The incomplete gamma function with ln Γ(a) given: Φ needs it for a = ½ at
// every call, and the studentized range calls Φ hundreds of thousands of times.
// x > 0 (or NaN).
Paire gamma_incomplete_lg(double a, double x, double lg) {
  const double devant = std::exp(a * std::log(x) - x - lg);
  if (x < a + 1) {
    // Series of P, convergent and quick below a + 1.
    double terme = 1.0 / a;
    double somme = terme;
    double ap = a;
    for (int n = 0; n < 10000; ++n) {
      ap += 1;
      terme *= x / ap;
      somme += terme;
      if (std::abs(terme) < std::abs(somme) * tolerance) break;
    }
    const double p = std::min(devant * somme, 1.0);
    return {p, 1 - p};
  }
  // Continued fraction of Q (modified Lentz).
  double beta = x + 1 - a;
  double c = 1.0 / minuscule;
  double d = 1.0 / beta;
  double h = d;
  for (int i = 1; i <= tours_max; ++i) {
    const double alpha = -i * (i - a);
    beta += 2;
    d = 1.0 / plancher(alpha * d + beta);
    c = plancher(beta + alpha / c);
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < tolerance) break;
  }
  const double q = std::min(devant * h, 1.0);
  return {1 - q, q};
}

// Φ without the finiteness check, through the incomplete gamma function.
double phi(double x) {
  static const double log_gamma_demi = log_gamma(0.5);
  const double u = x * x / 2;
  const Paire g = u <= 0 ? Paire{0.0, 1.0} : gamma_incomplete_lg(0.5, u, log_gamma_demi);
  return x < 0 ? 0.5 * g.complement : 0.5 + 0.5 * g.valeur;
}

double densite_normale(double z) { return std::exp(-z * z / 2) / racine_2pi; }

// Stirling's remainder κ(y) = ln Γ(y) − [(y − ½) ln y − y + ½ ln 2π], two terms.
double stirling(double y) { return 1.0 / (12.0 * y) - 1.0 / (360.0 * y * y * y); }

double log_beta(double a, double b) {
  if (std::max(a, b) < 10000) return log_gamma(a) + log_gamma(b) - log_gamma(a + b);
  // ln Γ(M) − ln Γ(a + b) by Stirling's series: the difference of two huge
  // logarithms would lose every digit of the small one.
  const double m = std::min(a, b);
  const double grand = std::max(a, b);
  const double s = a + b;
  return log_gamma(m) -
         (stirling(s) + m * std::log(grand) + (s - 0.5) * std::log1p(m / grand) - m - stirling(grand));
}

// Upper tail of Student's law for t ≥ 0: ½ I_{df/(df + t²)}(df/2, ½).
double queue_student(double t, double df) {
  return 0.5 * beta_incomplete(df / 2, 0.5, df / (df + t * t)).valeur;
}

// The nodes of the 16-point Gauss–Legendre rule on each of `panneaux` panels
// from `debut`, as visite(left node, right node, weight × half width).
template <typename V>
void noeuds_gauss_legendre(double debut, double largeur, int panneaux, V visite) {
  const double demi = largeur / 2;
  for (int i = 0; i < panneaux; ++i) {
    const double centre = debut + (i + 0.5) * largeur;
    for (std::size_t j = 0; j < legendre_noeuds.size(); ++j) {
      const double ecart = legendre_noeuds[j] * demi;
      visite(centre - ecart, centre + ecart, legendre_poids[j] * demi);
    }
  }
}

// ∫ f over [debut, debut + panneaux × largeur], 16-point Gauss–Legendre per panel.
template <typename F>
double gauss_legendre(F f, double debut, double largeur, int panneaux) {
  double somme = 0.0;
  noeuds_gauss_legendre(debut, largeur, panneaux,
                        [&](double gauche, double droite, double poids) { somme += poids * (f(gauche) + f(droite)); });
  return somme;
}

// The scale s = √(χ²_df / df) by which the studentized range mixes W(q s):
// its density and the 12 panels of its integral.
struct Echelle {
  explicit Echelle(double df) : df(df), demi(df / 2), log_demi(std::log(demi)), log_gamma_demi(log_gamma(demi)) {
    const double g = 8 / std::sqrt(2 * df);
    bas = std::max(1 - g, 0.0);
    // Few degrees of freedom leave a long right tail to the scale.
    const double haut = 1 + std::max(g, 0.5) + (df < 4 ? 12.0 : 0.0);
    largeur = (haut - bas) / panneaux;
  }

  // For s > 0, summed in this order, term by term, for reproducible last digits.
  double densite(double s) const {
    return std::exp((df - 1) * std::log(s) + demi * log_demi + log_2 - log_gamma_demi - demi * (s * s));
  }

  static constexpr int panneaux = 12;
  double df, demi, log_demi, log_gamma_demi;
  double bas = 0.0, largeur = 0.0;
};

}  // namespace

double log_gamma(double x) {
  if (x < 0.5) return std::log(pi / std::sin(pi * x)) - log_gamma(1 - x);
  const double z = x - 1;
  double a = lanczos[0];
  for (std::size_t i = 1; i < lanczos.size(); ++i) a += lanczos[i] / (z + static_cast<double>(i));
  const double t = z + 7.5;
  return demi_log_2pi + (z + 0.5) * std::log(t) - t + std::log(a);
}

double fraction_beta(double a, double b, double x) {
  double c = 1.0;
  double d = 1.0 / plancher(1 - (a + b) * x / (a + 1));
  double h = d;
  for (int m = 1; m <= tours_max; ++m) {
    const double m2 = 2.0 * m;
    double alpha = m * (b - m) * x / ((a - 1 + m2) * (a + m2));
    d = 1.0 / plancher(1 + alpha * d);
    c = plancher(1 + alpha / c);
    h *= d * c;
    alpha = -(a + m) * (a + b + m) * x / ((a + m2) * (a + 1 + m2));
    d = 1.0 / plancher(1 + alpha * d);
    c = plancher(1 + alpha / c);
    const double delta = d * c;
    h *= delta;
    if (std::abs(delta - 1) < tolerance) break;
  }
  return h;
}

Paire beta_incomplete(double a, double b, double x) {
  if (x <= 0) return {0.0, 1.0};
  if (x >= 1) return {1.0, 0.0};
  const double devant = std::exp(a * std::log(x) + b * std::log(1 - x) - log_beta(a, b));
  // The fraction converges fast on the side of the mode; the other side uses the symmetry.
  if (x < (a + 1) / (a + b + 2)) {
    const double i = std::min(devant * fraction_beta(a, b, x) / a, 1.0);
    return {i, 1 - i};
  }
  const double j = std::min(devant * fraction_beta(b, a, 1 - x) / b, 1.0);
  return {1 - j, j};
}

Paire gamma_incomplete(double a, double x) {
  if (x <= 0) return {0.0, 1.0};
  return gamma_incomplete_lg(a, x, log_gamma(a));
}

double p_khi2(double statistique, double ddl) {
  return gamma_incomplete(ddl / 2, std::max(statistique, 0.0) / 2).complement;
}

Resultat<double> normale(double x) {
  if (!std::isfinite(x)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  return phi(x);
}

double depart_acklam(double p) {
  const auto& a = acklam_a;
  const auto& b = acklam_b;
  const auto& c = acklam_c;
  const auto& d = acklam_d;
  if (p < acklam_bas) {
    const double q = std::sqrt(-2 * std::log(p));
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  if (p <= acklam_haut) {
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  const double q = std::sqrt(-2 * std::log(1 - p));
  return -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
         ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
}

Resultat<double> quantile_normal(double p) {
  if (!probabilite_valide(p)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_probabilite));
  double z = depart_acklam(p);
  // Exactly two Halley steps, without a convergence test: the result must not
  // depend on a stopping rule.
  for (int pas = 0; pas < 2; ++pas) {
    const double e = (phi(z) - p) / densite_normale(z);
    z = z - e / (1 + z * e / 2);
  }
  return z;
}

Resultat<double> quantile_student(double p, double df) {
  if (!probabilite_valide(p)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_probabilite));
  if (!degres_valides(df)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_degres));
  if (p == 0.5) return 0.0;
  const double cible = p > 0.5 ? 1 - p : p;
  // The upper tail decreases in t: bracket the positive root, then halve.
  double bas = 0.0;
  double haut = 1.0;
  if (queue_student(1.0, df) > cible) {
    bas = 1.0;
    for (;;) {
      haut = 2 * bas;
      if (haut >= 1e300 || queue_student(haut, df) <= cible) break;
      bas = haut;
    }
  }
  double t = 0.0;
  bool fini = false;
  for (int i = 0; i < 200; ++i) {
    const double milieu = (bas + haut) / 2;
    if (milieu == bas || milieu == haut) {
      t = milieu;
      fini = true;
      break;
    }
    if (queue_student(milieu, df) > cible)
      bas = milieu;
    else
      haut = milieu;
  }
  if (!fini) t = (bas + haut) / 2;
  return p > 0.5 ? t : -t;
}

Resultat<double> p_student(double t, double df) {
  if (!std::isfinite(t)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (!degres_valides(df)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_degres));
  return beta_incomplete(df / 2, 0.5, df / (df + t * t)).valeur;
}

Resultat<double> p_fisher(double f, double df1, double df2) {
  if (!std::isfinite(f)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (!degres_valides(df1) || !degres_valides(df2))
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_degres));
  if (f <= 0) return 1.0;
  return beta_incomplete(df2 / 2, df1 / 2, df2 / (df2 + df1 * f)).valeur;
}

double etendue_studentisee_infinie(double q, double k) {
  if (q <= 0) return 0.0;
  // W(q) = k ∫ φ(z) [Φ(z) − Φ(z − q)]^(k−1) dz; beyond ±8 the integrand is below 1e-15.
  const double borne = std::min(q, 16.0);
  const double largeur = (borne + 16) / 20;
  const auto f = [q, k](double z) { return densite_normale(z) * std::pow(phi(z) - phi(z - q), k - 1); };
  return k * gauss_legendre(f, -8.0, largeur, 20);
}

namespace {

// The checks of etendue_studentisee after that of q, which its quantile passes
// with q = 1.
Resultat<void> verifier_etendue(double k, double df) {
  if (!std::isfinite(k) || k < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes));
  if (!degres_valides(df)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_degres));
  return {};
}

}  // namespace

Resultat<double> etendue_studentisee(double q, double k, double df) {
  if (!std::isfinite(q)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  if (auto v = verifier_etendue(k, df); !v) return std::unexpected(v.error());
  if (q <= 0) return 0.0;
  if (df > 5000) return etendue_studentisee_infinie(q, k);
  // Mix W(q s) over the density of s = √(χ²_df / df).
  const Echelle echelle(df);
  const auto f = [&](double s) { return s <= 0 ? 0.0 : echelle.densite(s) * etendue_studentisee_infinie(q * s, k); };
  const double somme = gauss_legendre(f, echelle.bas, echelle.largeur, Echelle::panneaux);
  return std::clamp(somme, 0.0, 1.0);
}

namespace {

// The search of the quantile: bracket from [0, 4] by doubling, then halve to a
// relative width of 1e-9. F(x) needs only be on the same side of p as the
// distribution function at x (or equal to p where it is).
template <typename Fonction>
double chercher_quantile(double p, Fonction F) {
  double bas = 0.0;
  double haut = 4.0;
  if (p > F(4.0)) {
    bas = 4.0;
    for (;;) {
      haut = 2 * bas;
      if (haut >= 1000000 || F(haut) >= p) break;
      bas = haut;
    }
  }
  while (haut - bas > 1e-9 * haut) {
    const double milieu = (bas + haut) / 2;
    if (F(milieu) < p)
      bas = milieu;
    else
      haut = milieu;
  }
  return (bas + haut) / 2;
}

// Chebyshev coefficients of a function sampled at the nodes cos(π(i + ½)/n) of [−1, 1].
template <std::size_t n>
std::array<double, n> coefficients_tchebychev(const std::array<double, n>& valeurs) {
  std::array<double, n> c{};
  for (std::size_t j = 0; j < n; ++j) {
    double somme = 0.0;
    for (std::size_t i = 0; i < n; ++i) somme += valeurs[i] * std::cos(pi * j * (i + 0.5) / n);
    c[j] = 2 * somme / n;
  }
  c[0] /= 2;
  return c;
}

// Σ c_j T_j(u) for u in [−1, 1] (Clenshaw's recurrence).
template <std::size_t n>
double clenshaw(const std::array<double, n>& c, double u) {
  double b1 = 0.0, b2 = 0.0;
  for (std::size_t j = n - 1; j >= 1; --j) {
    const double b = 2 * u * b1 - b2 + c[j];
    b2 = b1;
    b1 = b;
  }
  return u * b1 - b2 + c[0];
}

// The bound of the table on a piece is this many times the largest gap seen
// at its checkpoints, plus a floor for the rounding of W itself (about 5e-15
// between neighbouring arguments): the gaps between checkpoints are of the
// same kind, so the bound is generous.
constexpr double facteur_securite = 64;
constexpr double plancher_erreur = 1e-14;

// The larger of a gap seen so far and |a − b|; a NaN there (W not finite)
// counts as infinite, which keeps the table out of every step of its piece.
double plus_grand_ecart(double ecart, double a, double b) {
  const double d = std::abs(a - b);
  return std::isnan(d) ? std::numeric_limits<double>::infinity() : std::max(ecart, d);
}
// Beyond 16, W's nodes stop moving and its value with them; where it is
// checked (x up to 1e8 covers q ≤ 1e6 times the longest scale, 17).
constexpr std::array<double, 9> controles_au_dela = {16.0, 16.5, 17.0, 20.0, 24.0, 32.0, 100.0, 1e4, 1e8};

}  // namespace

Resultat<double> quantile_etendue_studentisee(double p, double k, double df) { return QuantileEtendue(k)(p, df); }

void QuantileEtendue::construire() {
  constexpr int pieces = 16;
  morceaux_.resize(pieces);
  for (int i = 0; i < pieces; ++i) {
    Morceau& m = morceaux_[i];
    const double centre = i + 0.5;
    std::array<double, noeuds> valeurs{};
    for (int j = 0; j < noeuds; ++j)
      valeurs[j] = etendue_studentisee_infinie(centre + 0.5 * std::cos(pi * (j + 0.5) / noeuds), k_);
    m.coefficients = coefficients_tchebychev(valeurs);
    // Checkpoints halfway between nodes, the ends included, where the
    // interpolation errs most.
    double ecart = 0.0;
    for (int j = 0; j <= noeuds; ++j) {
      if (j % 2 == 1 && j != noeuds) continue;
      const double u = std::cos(pi * j / noeuds);
      ecart = plus_grand_ecart(ecart, clenshaw(m.coefficients, u), etendue_studentisee_infinie(centre + 0.5 * u, k_));
    }
    m.erreur = facteur_securite * ecart + plancher_erreur;
  }
  au_dela_.coefficients[0] = etendue_studentisee_infinie(16.0, k_);
  double ecart = 0.0;
  for (double x : controles_au_dela)
    ecart = plus_grand_ecart(ecart, etendue_studentisee_infinie(x, k_), au_dela_.coefficients[0]);
  au_dela_.erreur = facteur_securite * ecart + plancher_erreur;
}

QuantileEtendue::Approchee QuantileEtendue::w(double x) const {
  if (x <= 0) return {0.0, 0.0};
  if (x >= 16) return {au_dela_.coefficients[0], au_dela_.erreur};
  const auto i = static_cast<std::size_t>(x);
  const Morceau& m = morceaux_[i];
  return {clenshaw(m.coefficients, 2 * (x - static_cast<double>(i)) - 1), m.erreur};
}

QuantileEtendue::Approchee QuantileEtendue::mixee(double q, double df) const {
  // The same mixture as etendue_studentisee, W read from the table.
  const Echelle echelle(df);
  double somme = 0.0, erreur = 0.0;
  noeuds_gauss_legendre(echelle.bas, echelle.largeur, Echelle::panneaux,
                        [&](double gauche, double droite, double poids) {
                          for (double s : {gauche, droite}) {
                            if (s <= 0) continue;
                            const double d = echelle.densite(s);
                            const Approchee a = w(q * s);
                            somme += poids * d * a.valeur;
                            erreur += poids * d * a.erreur;
                          }
                        });
  return {std::clamp(somme, 0.0, 1.0), erreur};
}

Resultat<double> QuantileEtendue::operator()(double p, double df) {
  if (!probabilite_valide(p)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_probabilite));
  if (auto v = verifier_etendue(k_, df); !v) return std::unexpected(v.error());
  // Beyond 5 000 degrees of freedom a step costs one W: the table would cost more.
  if (df > 5000) return chercher_quantile(p, [&](double x) { return etendue_studentisee_infinie(x, k_); });
  if (morceaux_.empty()) construire();
  return chercher_quantile(p, [&](double x) {
    // The sum's own rounding differs from the exact one's by far less than 1e-13.
    const Approchee a = mixee(x, df);
    const double marge = a.erreur + 1e-13;
    if (a.valeur + marge < p || a.valeur - marge > p) return a.valeur;
    return *etendue_studentisee(x, k_, df);
  });
}

}  // namespace zezo::lois

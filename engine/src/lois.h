// Probability distributions: every distribution function, p-value and quantile
// of the statistics library. The algorithms (coefficients, continued fractions,
// iteration caps, bisections) are fixed so that replies are reproducible to the
// last digit; do not swap one for a "better" library routine.
//
// The unchecked building blocks never fail and let NaN through; the validating
// operations test their arguments before any computation and return an error.
#pragma once

#include "erreur_calcul.h"

#include <array>
#include <vector>

namespace zezo::lois {

// A regularized incomplete function and its complement. The complement is always
// 1 − valeur, taken after valeur was capped at 1, so neither leaves [0, 1] above.
struct Paire {
  double valeur = 0.0;
  double complement = 1.0;

  friend bool operator==(const Paire&, const Paire&) = default;
};

// ln Γ(x) for x > 0 (Lanczos, g = 7, nine coefficients; reflection below ½).
double log_gamma(double x);

// The continued fraction of the incomplete beta function (modified Lentz).
double fraction_beta(double a, double b, double x);

// (I_x(a, b), 1 − I_x(a, b)) for a, b > 0.
Paire beta_incomplete(double a, double b, double x);

// (P(a, x), Q(a, x)) for a > 0.
Paire gamma_incomplete(double a, double x);

// Upper tail of a chi-square statistic: Q(d/2, max(x, 0)/2). A statistic made
// slightly negative by rounding counts as 0 and gives 1.
double p_khi2(double statistique, double ddl);

// Φ(x); a non-finite x gives ValeurNonFinie.
Resultat<double> normale(double x);

// z with Φ(z) = p, for 0 < p < 1.
Resultat<double> quantile_normal(double p);

// Acklam's starting value of quantile_normal (relative error below 1.15e-9),
// before the two Halley steps; public so that its coefficients can be checked.
double depart_acklam(double p);

// t with P(T_df ≤ t) = p.
Resultat<double> quantile_student(double p, double df);

// Two-sided P(|T_df| ≥ |t|).
Resultat<double> p_student(double t, double df);

// Upper tail P(F(df1, df2) ≥ f).
Resultat<double> p_fisher(double f, double df1, double df2);

// P(range of k standard normals ≤ q); k need not be an integer.
double etendue_studentisee_infinie(double q, double k);

// P(studentized range of k means with df degrees of freedom ≤ q).
Resultat<double> etendue_studentisee(double q, double k, double df);

// q with etendue_studentisee(q, k, df) = p: the bracket [0, 4], doubled up to
// 1e6 while too low, then halved while wider than 1e-9 times its top.
Resultat<double> quantile_etendue_studentisee(double p, double k, double df);

// quantile_etendue_studentisee for one k and as many degrees of freedom as
// wanted (Games-Howell searches one quantile per pair); the free function is
// one of these used once. The bisection takes the same steps, so the result
// is the same to the last bit, but a step evaluates the distribution function
// only when its side of p is in doubt: W of etendue_studentisee_infinie is
// tabulated once for this k (Chebyshev polynomials on [0, 16], checked against
// W between their nodes), and the distribution function mixed from the table
// decides every step whose value lies farther from p than the table can err.
// Building the table costs about two evaluations of the distribution function;
// a search then costs a fraction of one, against some forty before.
class QuantileEtendue {
 public:
  explicit QuantileEtendue(double k) : k_(k) {}

  Resultat<double> operator()(double p, double df);

 private:
  static constexpr int noeuds = 17;  // degree 16 on pieces of width 1: W to about 5e-15

  struct Morceau {
    std::array<double, noeuds> coefficients{};
    double erreur = 0.0;  // bound of |table − W| on the piece
  };
  struct Approchee {
    double valeur;
    double erreur;
  };

  void construire();
  Approchee w(double x) const;
  Approchee mixee(double q, double df) const;

  double k_;
  std::vector<Morceau> morceaux_;  // [i, i + 1] for i = 0 … 15; empty until needed
  Morceau au_dela_;                // x ≥ 16, where W no longer moves: coefficient 0 only
};

inline constexpr std::string_view texte_probabilite = "la probabilité doit être strictement entre 0 et 1";
inline constexpr std::string_view texte_degres = "les degrés de liberté doivent être positifs";
inline constexpr std::string_view texte_groupes = "il faut au moins deux groupes";

}  // namespace zezo::lois

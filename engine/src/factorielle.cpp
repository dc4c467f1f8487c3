#include "factorielle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "lois.h"
#include "parallele.h"

namespace zezo::factorielle {

namespace {

template <typename T>
bool longueurs_egales(const std::vector<std::vector<T>>& listes) {
  return std::all_of(listes.begin(), listes.end(),
                     [&](const auto& l) { return l.size() == listes.front().size(); });
}

// SᵀS, entry (j, k) being Σ over the rows of s(i, j) s(i, k) in row order.
// The rows are walked once, each adding its products to every entry, so the
// sums keep their order; (k, j) holds the same products in the same order as
// (j, k), so only one half is summed.
Matrice produit_transpose(const Matrice& s) {
  const std::size_t nj = s.empty() ? 0 : s.front().size();
  Matrice m(nj, std::vector<double>(nj, 0.0));
  for (const auto& ligne : s)
    for (std::size_t j = 0; j < nj; ++j) {
      const double sj = ligne[j];
      double* __restrict somme = m[j].data();
      const double* __restrict facteurs = ligne.data();
      for (std::size_t k = j; k < nj; ++k) somme[k] += sj * facteurs[k];
    }
  for (std::size_t j = 0; j < nj; ++j)
    for (std::size_t k = 0; k < j; ++k) m[j][k] = m[k][j];
  return m;
}

// The principal coordinates of one row: (Σ_j s(j) v(j, a)) / d on the first w
// axes, each sum in column order; the axes are summed side by side.
std::vector<double> projeter(const std::vector<double>& s, const Matrice& v,
                             std::size_t w, double d) {
  std::vector<double> somme(w, 0.0);
  for (std::size_t j = 0; j < s.size(); ++j) {
    const double sj = s[j];
    const double* __restrict axes = v[j].data();
    double* __restrict cible = somme.data();
    for (std::size_t a = 0; a < w; ++a) cible[a] += sj * axes[a];
  }
  for (double& x : somme) x /= d;
  return somme;
}

// Rows debut … fin − 1 of Σ_v z(v) V(v, axe), v in order: each row's sum is
// its own chain, so the rows may go side by side.
void projeter_lignes(const Matrice& z, const Matrice& v, std::size_t axe,
                     std::size_t debut, std::size_t fin,
                     std::vector<double>& sortie) {
  double* __restrict s = sortie.data();
  for (std::size_t k = 0; k < z.size(); ++k) {
    const double coefficient = v[k][axe];
    const double* __restrict colonne = z[k].data();
    for (std::size_t i = debut; i < fin; ++i) s[i] += colonne[i] * coefficient;
  }
}

}  // namespace

namespace {

// A value as the caller holds it: an optional real, or a real where NaN is
// missing.
bool present(const std::optional<double>& x) { return x.has_value(); }
double valeur(const std::optional<double>& x) { return *x; }
bool present(double x) { return !std::isnan(x); }
double valeur(double x) { return x; }

Resultat<ResultatAcp> acp_des_colonnes(Matrice colonnes);

template <typename Variable>
Resultat<ResultatAcp> acp_de(const std::vector<Variable>& variables) {
  const std::size_t a = variables.size();
  if (a < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acp_deux_variables));
  if (!longueurs_egales(variables)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_longueurs));
  if (a > dimension_max) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acp_limitee));

  // Complete individuals, kept as columns: variable v of the kept rows.
  const std::size_t individus = variables.front().size();
  std::vector<char> complete(individus, 1);
  parallele::repartir(individus, individus * a, [&](std::size_t debut, std::size_t fin) {
    for (const auto& variable : variables)
      for (std::size_t i = debut; i < fin; ++i)
        if (!present(variable[i])) complete[i] = 0;
  });
  const auto n = static_cast<std::size_t>(std::ranges::count(complete, 1));
  if (n < 3) return std::unexpected(ErreurCalcul::effectifInsuffisant(3, n));
  Matrice colonnes(a);
  std::vector<char> finies(a, 1);
  parallele::pour_chaque(a, individus * a, [&](std::size_t v) {
    auto& c = colonnes[v];
    c.reserve(n);
    for (std::size_t i = 0; i < individus; ++i)
      if (complete[i]) c.push_back(valeur(variables[v][i]));
    finies[v] = std::ranges::all_of(c, [](double x) { return std::isfinite(x); });
  });
  if (std::ranges::find(finies, 0) != finies.end()) return std::unexpected(ErreurCalcul::valeurNonFinie());
  return acp_des_colonnes(std::move(colonnes));
}

// The analysis of the columns of the complete individuals, all finite, at
// least two of at least three rows: they are standardised in place.
Resultat<ResultatAcp> acp_des_colonnes(Matrice colonnes) {
  const std::size_t a = colonnes.size();
  const std::size_t n = colonnes.front().size();
  // Means and standard deviations, each sum over the rows in order.
  std::vector<double> moyennes(a, 0.0), ecarts(a, 0.0);
  parallele::repartir(a, n * a, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t v = debut; v < fin; ++v) {
      const auto& c = colonnes[v];
      double somme = 0.0;
      for (double x : c) somme += x;
      moyennes[v] = somme / static_cast<double>(n);
      double carres = 0.0;
      for (double x : c) carres += (x - moyennes[v]) * (x - moyennes[v]);
      ecarts[v] = std::sqrt(carres / static_cast<double>(n - 1));
    }
  });
  for (double s : ecarts)
    if (s == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
  parallele::repartir(a, n * a, [&](std::size_t debut, std::size_t fin) {
    for (std::size_t v = debut; v < fin; ++v)
      for (double& x : colonnes[v]) x = (x - moyennes[v]) / ecarts[v];
  });

  // R is symmetric and z(i) z(j) = z(j) z(i) exactly, so the lower half is a copy.
  std::vector<const double*> z(a);
  for (std::size_t v = 0; v < a; ++v) z[v] = colonnes[v].data();
  Matrice r = algebre::sommes_de_produits(z, n);
  for (auto& ligne : r)
    for (double& x : ligne) x = x / static_cast<double>(n - 1);
  auto decomposition = algebre::decomposer_symetrique(r);
  if (!decomposition) return std::unexpected(decomposition.error());

  ResultatAcp res;
  res.valeurs_propres = std::move(decomposition->valeurs);
  res.vecteurs = std::move(decomposition->vecteurs);
  double total = 0.0;
  for (double l : res.valeurs_propres) total += l;
  for (double l : res.valeurs_propres) res.parts.push_back(l * 100.0 / total);
  res.correlations.assign(a, std::vector<double>(a, 0.0));
  for (std::size_t v = 0; v < a; ++v)
    for (std::size_t k = 0; k < a; ++k)
      res.correlations[v][k] = std::sqrt(std::max(res.valeurs_propres[k], 0.0)) * res.vecteurs[v][k];
  // Each row's projection Σ_v z(v) V(v, k) in the order of v, for all the
  // rows side by side.
  std::vector<double> x(n, 0.0), y(n, 0.0);
  parallele::repartir(n, n * a * 2, [&](std::size_t debut, std::size_t fin) {
    projeter_lignes(colonnes, res.vecteurs, 0, debut, fin, x);
    projeter_lignes(colonnes, res.vecteurs, 1, debut, fin, y);
  });
  res.individus.reserve(n);
  for (std::size_t i = 0; i < n; ++i) res.individus.emplace_back(x[i], y[i]);
  res.effectif = n;
  return res;
}

}  // namespace

Resultat<ResultatAcp> acp(const std::vector<std::vector<std::optional<double>>>& variables) { return acp_de(variables); }

Resultat<ResultatAcp> acp(const std::vector<std::vector<double>>& variables) { return acp_de(variables); }

Resultat<ResultatAcp> acp_des_completes(std::vector<std::vector<double>> colonnes) {
  const std::size_t a = colonnes.size();
  if (a < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acp_deux_variables));
  if (!longueurs_egales(colonnes)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_longueurs));
  if (a > dimension_max) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acp_limitee));
  const std::size_t n = colonnes.front().size();
  if (n < 3) return std::unexpected(ErreurCalcul::effectifInsuffisant(3, n));
  std::vector<char> finies(a, 1);
  parallele::pour_chaque(a, n * a, [&](std::size_t v) {
    finies[v] = std::ranges::all_of(colonnes[v], [](double x) { return std::isfinite(x); });
  });
  if (std::ranges::find(finies, 0) != finies.end()) return std::unexpected(ErreurCalcul::valeurNonFinie());
  return acp_des_colonnes(std::move(colonnes));
}

namespace {

// The correspondence analysis, with or without the coordinates of the rows
// (the multiple analysis, whose rows are persons, does not show them).
Resultat<ResultatAfc> analyser_tableau(const Matrice& tableau, bool avec_lignes) {
  const std::size_t ni = tableau.size();
  const std::size_t nj = ni == 0 ? 0 : tableau.front().size();
  if (ni < 2 || nj < 2 || !longueurs_egales(tableau))
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_afc_tableau));
  for (const auto& ligne : tableau)
    for (double x : ligne)
      if (!std::isfinite(x) || x < 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_effectif_negatif));
  if (nj > dimension_max) return std::unexpected(ErreurCalcul::parametreInvalide(texte_afc_limitee));
  if (static_cast<std::uint64_t>(ni) * nj > cellules_max)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_trop_de_modalites));

  double total = 0.0;
  for (const auto& ligne : tableau)
    for (double x : ligne) total += x;
  std::vector<double> r(ni, 0.0), c(nj, 0.0);
  for (std::size_t i = 0; i < ni; ++i) {
    double somme = 0.0;
    for (double x : tableau[i]) somme += x;
    r[i] = somme / total;
  }
  for (std::size_t j = 0; j < nj; ++j) {
    double somme = 0.0;
    for (std::size_t i = 0; i < ni; ++i) somme += tableau[i][j];
    c[j] = somme / total;
  }
  for (double m : r)
    if (!(m > 0.0)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_ligne_vide));
  for (double m : c)
    if (!(m > 0.0)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_ligne_vide));

  Matrice s(ni, std::vector<double>(nj, 0.0));
  for (std::size_t i = 0; i < ni; ++i)
    for (std::size_t j = 0; j < nj; ++j)
      s[i][j] = (tableau[i][j] / total - r[i] * c[j]) / std::sqrt(r[i] * c[j]);
  const Matrice m = produit_transpose(s);
  auto decomposition = algebre::decomposer_symetrique(m);
  if (!decomposition) return std::unexpected(decomposition.error());
  const auto& valeurs = decomposition->valeurs;
  const auto& v = decomposition->vecteurs;

  std::size_t k = 0;
  while (k < valeurs.size() && valeurs[k] > 1e-12) ++k;
  const std::size_t w = std::min(k, std::min(ni, nj) - 1);

  ResultatAfc res;
  res.valeurs_propres.assign(valeurs.begin(), valeurs.begin() + static_cast<std::ptrdiff_t>(w));
  for (double l : res.valeurs_propres) res.inertie += l;
  for (double l : res.valeurs_propres) res.parts.push_back(l * 100.0 / res.inertie);
  if (avec_lignes) {
    res.lignes.assign(ni, std::vector<double>(w, 0.0));
    for (std::size_t i = 0; i < ni; ++i) res.lignes[i] = projeter(s[i], v, w, std::sqrt(r[i]));
  }
  res.colonnes.assign(nj, std::vector<double>(w, 0.0));
  for (std::size_t j = 0; j < nj; ++j)
    for (std::size_t a = 0; a < w; ++a)
      res.colonnes[j][a] = v[j][a] * std::sqrt(res.valeurs_propres[a]) / std::sqrt(c[j]);
  res.total = total;
  res.khi2 = total * res.inertie;
  if (!std::isfinite(res.khi2)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  res.ddl = static_cast<std::uint64_t>(ni - 1) * (nj - 1);
  res.p = res.khi2 == 0.0 ? 1.0 : lois::p_khi2(res.khi2, static_cast<double>(res.ddl));
  return res;
}

}  // namespace

Resultat<ResultatAfc> afc(const Matrice& tableau) { return analyser_tableau(tableau, true); }

Resultat<ResultatAcm> acm(const std::vector<std::vector<std::optional<std::string>>>& questions) {
  const std::size_t q = questions.size();
  if (q < 2) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acm_deux_questions));
  if (!longueurs_egales(questions)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_longueurs));

  std::vector<std::size_t> completes;
  for (std::size_t i = 0; i < questions.front().size(); ++i)
    if (std::all_of(questions.begin(), questions.end(), [&](const auto& x) { return x[i].has_value(); }))
      completes.push_back(i);
  const std::size_t n = completes.size();
  if (n < 3) return std::unexpected(ErreurCalcul::effectifInsuffisant(3, n));

  // Columns: per question, its distinct answers in byte order (std::string
  // compares bytes as unsigned, so "10" comes before "2").
  std::vector<std::map<std::string, std::size_t>> index(q);
  std::vector<ModaliteAcm> modalites;
  for (std::size_t k = 0; k < q; ++k) {
    for (std::size_t i : completes) index[k].emplace(*questions[k][i], 0);
    for (auto& [texte, colonne] : index[k]) {
      colonne = modalites.size();
      modalites.push_back({texte, k, {}});
    }
  }
  const std::size_t nj = modalites.size();
  if (nj > dimension_max) return std::unexpected(ErreurCalcul::parametreInvalide(texte_acm_limitee));
  if (static_cast<std::uint64_t>(n) * nj > cellules_max)
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_trop_de_modalites));
  Matrice disjonctif(n, std::vector<double>(nj, 0.0));
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t k = 0; k < q; ++k) disjonctif[r][index[k].at(*questions[k][completes[r]])] = 1.0;

  auto analyse = analyser_tableau(disjonctif, false);
  if (!analyse) return std::unexpected(analyse.error());
  ResultatAcm res;
  res.valeurs_propres = std::move(analyse->valeurs_propres);
  double somme = 0.0;
  for (double l : res.valeurs_propres) somme += l;
  for (double l : res.valeurs_propres) res.parts.push_back(l * 100.0 / somme);
  for (std::size_t j = 0; j < nj; ++j) modalites[j].coordonnees = std::move(analyse->colonnes[j]);
  res.modalites = std::move(modalites);
  res.effectif = n;
  return res;
}

}  // namespace zezo::factorielle

#include "classification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

namespace zezo::classification {

namespace {

std::expected<void, ErreurCalcul> verifier(const Matrice& individus) {
  if (individus.size() < 2) return std::unexpected(ErreurCalcul::effectifInsuffisant(2, individus.size()));
  const std::size_t m = individus.front().size();
  if (m == 0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_nombre_de_variables));
  for (const auto& x : individus)
    if (x.size() != m) return std::unexpected(ErreurCalcul::parametreInvalide(texte_nombre_de_variables));
  for (const auto& x : individus)
    for (double v : x)
      if (!std::isfinite(v)) return std::unexpected(ErreurCalcul::valeurNonFinie());
  return {};
}

double distance2(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double s = 0.0;
  for (std::size_t j = 0; j < n; ++j) s += (a[j] - b[j]) * (a[j] - b[j]);
  return s;
}

// Squared distances between individuals, the upper triangle row by row.
class Triangle {
 public:
  explicit Triangle(std::size_t n) : n_(n), d_(n * (n - 1) / 2) {}
  double& operator()(std::size_t i, std::size_t j) {
    if (i > j) std::swap(i, j);
    return d_[i * (2 * n_ - i - 1) / 2 + (j - i - 1)];
  }

 private:
  std::size_t n_;
  std::vector<double> d_;
};

}  // namespace

Resultat<Matrice> standardiser(const Matrice& individus) {
  if (auto v = verifier(individus); !v) return std::unexpected(v.error());
  const std::size_t n = individus.size(), m = individus.front().size();
  Matrice z = individus;
  for (std::size_t j = 0; j < m; ++j) {
    double somme = 0.0;
    for (const auto& x : individus) somme += x[j];
    const double moyenne = somme / static_cast<double>(n);
    double carres = 0.0;
    for (const auto& x : individus) carres += (x[j] - moyenne) * (x[j] - moyenne);
    const double ecart = std::sqrt(carres / static_cast<double>(n - 1));
    if (ecart == 0.0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_constante));
    for (auto& x : z) x[j] = (x[j] - moyenne) / ecart;
  }
  return z;
}

Resultat<PartitionKMoyennes> k_moyennes_depuis(const Matrice& individus, const Matrice& centres_initiaux,
                                               std::uint64_t passes_max) {
  if (auto v = verifier(individus); !v) return std::unexpected(v.error());
  const std::size_t n = individus.size(), m = individus.front().size(), k = centres_initiaux.size();
  if (k < 2 || k > n) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  for (const auto& c : centres_initiaux) {
    if (c.size() != m) return std::unexpected(ErreurCalcul::parametreInvalide(texte_centre_initial));
    for (double x : c)
      if (!std::isfinite(x)) return std::unexpected(ErreurCalcul::parametreInvalide(texte_centre_initial));
  }
  Matrice centres = centres_initiaux;
  constexpr std::uint64_t sans_groupe = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> groupes(n, sans_groupe);
  std::vector<std::uint64_t> effectifs(k, 0);
  std::uint64_t p = 0;
  for (;;) {
    ++p;
    bool change = false;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t meilleur = 0;
      double d = distance2(individus[i], centres[0]);
      for (std::size_t g = 1; g < k; ++g)
        if (const double e = distance2(individus[i], centres[g]); e < d) meilleur = g, d = e;
      if (groupes[i] != meilleur) change = true;
      groupes[i] = meilleur;
    }
    Matrice sommes(k, std::vector<double>(m, 0.0));
    std::fill(effectifs.begin(), effectifs.end(), 0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < m; ++j) sommes[groupes[i]][j] += individus[i][j];
      ++effectifs[groupes[i]];
    }
    for (std::size_t g = 0; g < k; ++g) {
      if (effectifs[g] == 0) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupe_vide));
      for (std::size_t j = 0; j < m; ++j) centres[g][j] = sommes[g][j] / static_cast<double>(effectifs[g]);
    }
    if (!change) break;
    if (p >= passes_max) return std::unexpected(ErreurCalcul::parametreInvalide(texte_instable));
  }

  PartitionKMoyennes res;
  res.intra.assign(k, 0.0);
  for (std::size_t i = 0; i < n; ++i) res.intra[groupes[i]] += distance2(individus[i], centres[groupes[i]]);
  std::vector<double> moyenne(m, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    double s = 0.0;
    for (const auto& x : individus) s += x[j];
    moyenne[j] = s / static_cast<double>(n);
  }
  for (const auto& x : individus) res.totale += distance2(x, moyenne);
  double intra = 0.0;
  for (double w : res.intra) intra += w;
  res.inter = res.totale - intra;
  res.groupes = std::move(groupes);
  res.effectifs = std::move(effectifs);
  res.centres = std::move(centres);
  res.passes = p;
  return res;
}

Resultat<PartitionKMoyennes> k_moyennes(const Matrice& individus, std::uint64_t k) {
  if (auto v = verifier(individus); !v) return std::unexpected(v.error());
  const std::size_t n = individus.size();
  if (k < 2 || k > n) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes_k_moyennes));
  const std::size_t departs = std::min<std::size_t>(n, 10);
  std::optional<PartitionKMoyennes> meilleure;
  double w_meilleure = 0.0;
  std::optional<ErreurCalcul> erreur;
  std::vector<double> d(n);
  for (std::size_t j = 0; j < departs; ++j) {
    std::vector<std::size_t> choisis{n * j / departs};
    for (std::size_t i = 0; i < n; ++i) d[i] = distance2(individus[i], individus[choisis[0]]);
    while (choisis.size() < k) {
      std::size_t suivant = 0;
      double plus_loin = -1.0;
      for (std::size_t i = 0; i < n; ++i)
        if (!std::isnan(d[i]) && d[i] >= plus_loin) suivant = i, plus_loin = d[i];
      choisis.push_back(suivant);
      for (std::size_t i = 0; i < n; ++i) {
        const double e = distance2(individus[i], individus[suivant]);
        if (e < d[i]) d[i] = e;
      }
    }
    Matrice centres;
    for (std::size_t c : choisis) centres.push_back(individus[c]);
    auto essai = k_moyennes_depuis(individus, centres, 100);
    if (!essai) {
      erreur = essai.error();
      continue;
    }
    double w = 0.0;
    for (double x : essai->intra) w += x;
    if (!meilleure || w < w_meilleure - 1e-12) {
      meilleure = std::move(*essai);
      w_meilleure = w;
    }
  }
  if (meilleure) return std::move(*meilleure);
  return std::unexpected(*erreur);
}

Resultat<ArbreCah> cah(const Matrice& individus) {
  if (auto v = verifier(individus); !v) return std::unexpected(v.error());
  const std::size_t n = individus.size();
  if (n > individus_max_cah) return std::unexpected(ErreurCalcul::parametreInvalide(texte_cah_limitee));
  std::optional<Triangle> d;
  try {
    d.emplace(n);
  } catch (const std::bad_alloc&) {
    return std::unexpected(ErreurCalcul::parametreInvalide(texte_cah_memoire));
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) (*d)(i, j) = distance2(individus[i], individus[j]);

  // Active clusters as a linked list in increasing index order, so that a
  // scan skips the retired ones.
  std::vector<std::size_t> suivant(n + 1), precedent(n + 1);
  const std::size_t fin = n;
  for (std::size_t i = 0; i <= n; ++i) suivant[i] = i + 1, precedent[i] = i == 0 ? fin : i - 1;
  std::size_t premier_actif = 0;
  const auto retirer = [&](std::size_t i) {
    if (i == premier_actif) premier_actif = suivant[i];
    else suivant[precedent[i]] = suivant[i];
    if (suivant[i] != fin) precedent[suivant[i]] = precedent[i];
  };
  std::vector<double> tailles(n, 1.0);
  std::vector<Fusion> fusions;
  fusions.reserve(n - 1);
  std::vector<std::size_t> chaine;
  while (fusions.size() < n - 1) {
    if (chaine.empty()) chaine.push_back(premier_actif);
    for (;;) {
      const std::size_t o = chaine.back();
      const bool deux = chaine.size() >= 2;
      std::size_t meilleur = deux ? chaine[chaine.size() - 2] : fin;
      double dist = deux ? (*d)(o, meilleur) : std::numeric_limits<double>::infinity();
      for (std::size_t k = premier_actif; k != fin; k = suivant[k])
        if (k != o && (*d)(o, k) < dist) meilleur = k, dist = (*d)(o, k);
      if (deux && meilleur == chaine[chaine.size() - 2]) {
        chaine.pop_back();
        chaine.pop_back();
        const std::size_t bas = std::min(o, meilleur), haut = std::max(o, meilleur);
        const double t = dist;
        fusions.push_back({bas, haut, std::sqrt(std::max(t, 0.0))});
        const double n_bas = tailles[bas], n_haut = tailles[haut];
        for (std::size_t k = premier_actif; k != fin; k = suivant[k]) {
          if (k == bas || k == haut) continue;
          const double n_k = tailles[k];
          (*d)(bas, k) = ((n_bas + n_k) * (*d)(bas, k) + (n_haut + n_k) * (*d)(haut, k) - n_k * t) /
                         (n_bas + n_haut + n_k);
        }
        retirer(haut);
        tailles[bas] = n_bas + n_haut;
        break;
      }
      chaine.push_back(meilleur);
    }
  }
  std::stable_sort(fusions.begin(), fusions.end(),
                   [](const Fusion& a, const Fusion& b) { return a.hauteur < b.hauteur; });
  return ArbreCah{std::move(fusions), n};
}

Resultat<std::vector<std::uint64_t>> couper_arbre(const ArbreCah& arbre, std::uint64_t k) {
  const std::uint64_t n = arbre.n;
  if (k < 1 || k > n) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  // A tree that does not hold n - k merges of these individuals is not one of
  // ours: refuse it rather than read outside the individuals.
  if (arbre.fusions.size() < n - k) return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes_arbre));
  std::vector<std::uint64_t> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  const auto racine = [&](std::uint64_t i) {
    while (parent[i] != i) {
      parent[i] = parent[parent[i]];
      i = parent[i];
    }
    return i;
  };
  for (std::uint64_t f = 0; f < n - k; ++f) {
    const auto& fusion = arbre.fusions[f];
    if (fusion.premier >= n || fusion.second >= n)
      return std::unexpected(ErreurCalcul::parametreInvalide(texte_groupes_arbre));
    const std::uint64_t r1 = racine(fusion.premier), r2 = racine(fusion.second);
    parent[std::max(r1, r2)] = std::min(r1, r2);
  }
  constexpr std::uint64_t aucun = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> numeros(n, aucun), etiquettes(n);
  std::uint64_t prochain = 0;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t r = racine(i);
    if (numeros[r] == aucun) numeros[r] = prochain++;
    etiquettes[i] = numeros[r];
  }
  return etiquettes;
}

std::vector<double> hauteurs(const ArbreCah& arbre) {
  std::vector<double> h;
  h.reserve(arbre.fusions.size());
  for (const auto& f : arbre.fusions) h.push_back(f.hauteur);
  return h;
}

}  // namespace zezo::classification

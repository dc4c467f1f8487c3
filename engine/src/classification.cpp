#include "classification.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Squared distances between individuals, the upper triangle by blocks of
// four rows: the cells (i, j) of rows 4q … 4q + 3 lie side by side for each
// j, and the blocks follow one another. Reading all the distances of one
// individual walks its own row, one cell in four, and for the individuals
// before it their block's column, four rows per read: a quarter of the reads
// land far away, and those are announced to the processor ahead. On Linux
// the block asks for huge pages, so that they do not also miss the address
// cache.
class Triangle {
 public:
  static constexpr std::size_t bloc = 4;

  explicit Triangle(std::size_t n) : debuts_(n / bloc + 1) {
    std::size_t taille = 0;
    for (std::size_t q = 0; q < debuts_.size(); ++q) {
      debuts_[q] = taille;
      if (bloc * q + 1 < n) taille += bloc * (n - bloc * q - 1);
    }
    octets_ = taille * sizeof(double);
#if defined(__linux__)
    if (octets_ != 0) {
      void* bloc = mmap(nullptr, octets_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (bloc == MAP_FAILED) throw std::bad_alloc();
      madvise(bloc, octets_, MADV_HUGEPAGE);
      cellules_ = static_cast<double*>(bloc);
    }
#else
    proprietaire_ = std::make_unique<double[]>(taille);
    cellules_ = proprietaire_.get();
#endif
  }
  Triangle(const Triangle&) = delete;
  Triangle& operator=(const Triangle&) = delete;
  ~Triangle() {
#if defined(__linux__)
    if (cellules_ != nullptr) munmap(cellules_, octets_);
#endif
  }

  // The cell of (i, j), for i < j.
  double& cellule(std::size_t i, std::size_t j) {
    return cellules_[debuts_[i / bloc] + bloc * (j - i / bloc * bloc - 1) + i % bloc];
  }
  double& operator()(std::size_t i, std::size_t j) { return i < j ? cellule(i, j) : cellule(j, i); }

 private:
  std::vector<std::size_t> debuts_;
  std::size_t octets_ = 0;
  double* cellules_ = nullptr;
#if !defined(__linux__)
  std::unique_ptr<double[]> proprietaire_;
#endif
};

// The row blocks [q_debut, q_fin), in memory order; each distance is
// distance2's sum, in the same order.
void remplir_blocs(Triangle& d, const std::vector<double>& valeurs, std::size_t n, std::size_t m,
                   std::size_t q_debut, std::size_t q_fin) {
  constexpr std::size_t bloc = Triangle::bloc;
  for (std::size_t q = q_debut; q < q_fin; ++q)
    for (std::size_t j = bloc * q + 1; j < n; ++j) {
      const double* b = valeurs.data() + j * m;
      for (std::size_t i = bloc * q; i < std::min(bloc * q + bloc, j); ++i) {
        const double* a = valeurs.data() + i * m;
        double s = 0.0;
        for (std::size_t c = 0; c < m; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
        d.cellule(i, j) = s;
      }
    }
}

// Every cell of the triangle. A large one is shared among threads by runs
// of row blocks of about equal size: besides the sums, each thread then
// takes the first-touch faults of its own pages (the system clears them),
// which on one thread cost as much as the sums themselves. A cell's value
// does not depend on which thread writes it.
void remplir(Triangle& d, const std::vector<double>& valeurs, std::size_t n, std::size_t m) {
  constexpr std::size_t bloc = Triangle::bloc;
  const std::size_t blocs = (n + bloc - 1) / bloc;
  // A thread costs tens of microseconds to start, a few hundred thousand
  // cells about a millisecond.
  constexpr std::size_t cellules_par_fil = std::size_t{1} << 18;
  const std::size_t cellules = n * (n - 1) / 2;
  const std::size_t fils =
      std::min({std::size_t{std::max(1u, std::thread::hardware_concurrency())}, std::size_t{8},
                cellules / cellules_par_fil + 1});
  // Block q starts after about the share 4q·(2n − 4q)/n² of the cells: the
  // runs end where that share reaches f/fils.
  std::vector<std::size_t> bornes{0};
  for (std::size_t q = 0, f = 1; q < blocs && f < fils; ++q) {
    const double avant = static_cast<double>(bloc * q) * (2.0 * static_cast<double>(n) - static_cast<double>(bloc * q)) /
                         (static_cast<double>(n) * static_cast<double>(n));
    if (avant >= static_cast<double>(f) / static_cast<double>(fils)) bornes.push_back(q), ++f;
  }
  bornes.push_back(blocs);
  // This thread fills the first run, one more thread each of the others;
  // if one cannot start, this thread fills the runs left after it.
  const std::size_t runs = bornes.size() - 1;
  std::size_t lances = 1;
  std::vector<std::jthread> autres;
  autres.reserve(runs);
  try {
    for (std::size_t r = 1; r < runs; ++r) {
      autres.emplace_back([&, r] { remplir_blocs(d, valeurs, n, m, bornes[r], bornes[r + 1]); });
      lances = r + 1;
    }
  } catch (const std::system_error&) {
  }
  remplir_blocs(d, valeurs, n, m, bornes[0], bornes[1]);
  if (lances < runs) remplir_blocs(d, valeurs, n, m, bornes[lances], bornes[runs]);
}

// Reads of cells one row apart are announced this many steps ahead.
constexpr int avance = 32;

// Active clusters as a linked list in increasing index order, so that a
// scan skips the retired ones; fin ends the list.
struct Actifs {
  explicit Actifs(std::size_t n) : fin(n), suivant(n + 1), precedent(n + 1) {
    for (std::size_t i = 0; i <= n; ++i) suivant[i] = i + 1, precedent[i] = i == 0 ? fin : i - 1;
  }
  void retirer(std::size_t i) {
    if (i == premier) premier = suivant[i];
    else suivant[precedent[i]] = suivant[i];
    if (suivant[i] != fin) precedent[suivant[i]] = precedent[i];
  }
  // The active cluster `pas` steps after i (or fin), without passing borne.
  std::size_t devant(std::size_t i, std::size_t borne) const {
    for (int pas = 0; pas < avance && i < borne; ++pas) i = suivant[i];
    return i;
  }

  std::size_t premier = 0;
  std::size_t fin;
  std::vector<std::size_t> suivant, precedent;
};

// The nearest active cluster to o, starting from (meilleur, dist): every
// active k other than o in increasing order, taken only when strictly
// nearer, so that ties keep the start and then the lowest index.
void plus_proche(Triangle& d, const Actifs& actifs, std::size_t o, std::size_t& meilleur, double& dist) {
  std::size_t k = actifs.premier;
  // Before o, the cells (k, o) lie in the column of o.
  for (std::size_t annonce = actifs.devant(k, o); k < o; k = actifs.suivant[k]) {
    if (annonce < o) {
      __builtin_prefetch(&d.cellule(annonce, o));
      annonce = actifs.suivant[annonce];
    }
    const double v = d.cellule(k, o);
    if (v < dist) meilleur = k, dist = v;
  }
  if (k == o) k = actifs.suivant[k];
  // After o, they are o's own row, read forwards.
  for (; k != actifs.fin; k = actifs.suivant[k]) {
    const double v = d.cellule(o, k);
    if (v < dist) meilleur = k, dist = v;
  }
}

// Ward's merge of bas < haut at squared height t: the Lance-Williams update
// of bas's distance to every other active cluster k, then haut retires.
void fusionner(Triangle& d, Actifs& actifs, std::vector<double>& tailles, std::size_t bas, std::size_t haut,
               double t) {
  const double n_bas = tailles[bas], n_haut = tailles[haut];
  const auto ward = [&](double& d_bas, double d_haut, std::size_t k) {
    const double n_k = tailles[k];
    d_bas = ((n_bas + n_k) * d_bas + (n_haut + n_k) * d_haut - n_k * t) / (n_bas + n_haut + n_k);
  };
  std::size_t k = actifs.premier;
  for (std::size_t annonce = actifs.devant(k, haut); k < haut; k = actifs.suivant[k]) {
    if (annonce < haut) {
      __builtin_prefetch(&d.cellule(annonce, haut));
      if (annonce < bas) __builtin_prefetch(&d.cellule(annonce, bas), 1);
      annonce = actifs.suivant[annonce];
    }
    if (k < bas) ward(d.cellule(k, bas), d.cellule(k, haut), k);
    else if (k > bas) ward(d.cellule(bas, k), d.cellule(k, haut), k);
  }
  for (k = actifs.suivant[haut]; k != actifs.fin; k = actifs.suivant[k]) ward(d.cellule(bas, k), d.cellule(haut, k), k);
  actifs.retirer(haut);
  tailles[bas] = n_bas + n_haut;
}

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
  if (k > groupes_max_k_moyennes) return std::unexpected(ErreurCalcul::parametreInvalide(texte_k_moyennes_limitees));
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
  // From the values laid side by side (the checks made every individual as
  // long as the first).
  const std::size_t m = individus.front().size();
  std::vector<double> valeurs;
  valeurs.reserve(n * m);
  for (const auto& x : individus) valeurs.insert(valeurs.end(), x.begin(), x.end());
  remplir(*d, valeurs, n, m);

  Actifs actifs(n);
  std::vector<double> tailles(n, 1.0);
  std::vector<Fusion> fusions;
  fusions.reserve(n - 1);
  std::vector<std::size_t> chaine;
  while (fusions.size() < n - 1) {
    if (chaine.empty()) chaine.push_back(actifs.premier);
    for (;;) {
      const std::size_t o = chaine.back();
      const bool deux = chaine.size() >= 2;
      std::size_t meilleur = deux ? chaine[chaine.size() - 2] : actifs.fin;
      double dist = deux ? (*d)(o, meilleur) : std::numeric_limits<double>::infinity();
      plus_proche(*d, actifs, o, meilleur, dist);
      if (deux && meilleur == chaine[chaine.size() - 2]) {
        chaine.pop_back();
        chaine.pop_back();
        const std::size_t bas = std::min(o, meilleur), haut = std::max(o, meilleur);
        fusions.push_back({bas, haut, std::sqrt(std::max(dist, 0.0))});
        fusionner(*d, actifs, tailles, bas, haut, dist);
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

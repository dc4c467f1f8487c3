#include "lecture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "parallele.h"

namespace zezo {

namespace {

using Sorte = Requete::Sorte;

bool present(Requete valeur) { return valeur.sorte() != Sorte::absente && !valeur.est_nul(); }

ResultatZezo<Requete> champ_present(Requete requete, std::string_view nom) {
  const Requete valeur = requete.membre(nom);
  if (!present(valeur)) return std::unexpected(ErreurZezo::champ(nom));
  return valeur;
}

// Walks a list of numbers and nulls: `nombre` reads each number from the
// walk (false refuses it), `nul` takes each null. Any other element refuses
// the list under its key.
template <typename SurNombre, typename SurNul>
bool marcher(Parcours p, SurNombre nombre, SurNul nul) {
  while (!p.fini()) {
    switch (p.sorte()) {
      case Sorte::nul:
        p.passer();
        nul();
        break;
      case Sorte::nombre:
        if (!nombre(p)) return false;
        break;
      default: return false;
    }
  }
  return true;
}

template <typename SurNombre, typename SurNul>
ResultatZezo<void> parcourir_nombres(Elements elements, std::string_view nom, SurNombre nombre, SurNul nul) {
  if (!marcher(Parcours(elements), nombre, nul)) return std::unexpected(ErreurZezo::champ(nom));
  return {};
}

// The element rules of numbers: a real takes any number; a code only a
// natural integer.
bool reel_de(Parcours& p, double& x) {
  x = p.reel();
  return true;
}
bool naturel_de(Parcours& p, std::uint64_t& n) { return p.naturel(n); }

// How the elements of one walk go into an output of the reader's kind:
// `lire` appends a whole list's walk; `dimensionner` sizes the output of a
// list of that many elements and nulls, and `ecrire` puts a run's walk in
// its place, given the elements and nulls before the run.
// Optional values: null is missing, the rest must convert.
template <typename T, bool (*convertir)(Parcours&, T&)>
struct Optionnels {
  using Sortie = std::vector<std::optional<T>>;
  static bool lire(Parcours p, Sortie& sortie) {
    sortie.reserve(sortie.size() + p.restants());
    return marcher(
        p,
        [&](Parcours& q) {
          T v{};
          if (!convertir(q, v)) return false;
          sortie.emplace_back(v);
          return true;
        },
        [&] { sortie.emplace_back(); });
  }
  static void dimensionner(Sortie& s, std::size_t elements, std::size_t) { s.resize(elements); }
  static bool ecrire(Parcours p, Sortie& s, std::size_t element, std::size_t) {
    std::optional<T>* o = s.data() + element;
    return marcher(
        p,
        [&](Parcours& q) {
          T v{};
          if (!convertir(q, v)) return false;
          *o++ = v;
          return true;
        },
        [&] { *o++ = std::nullopt; });
  }
};

// Reals with NaN for each missing entry.
struct Reels {
  using Sortie = std::vector<double>;
  static bool lire(Parcours p, Sortie& sortie) {
    sortie.reserve(sortie.size() + p.restants());
    return marcher(
        p,
        [&](Parcours& q) {
          sortie.push_back(q.reel());
          return true;
        },
        [&] { sortie.push_back(std::numeric_limits<double>::quiet_NaN()); });
  }
  static void dimensionner(Sortie& s, std::size_t elements, std::size_t) { s.resize(elements); }
  static bool ecrire(Parcours p, Sortie& s, std::size_t element, std::size_t) {
    double* o = s.data() + element;
    return marcher(
        p,
        [&](Parcours& q) {
          *o++ = q.reel();
          return true;
        },
        [&] { *o++ = std::numeric_limits<double>::quiet_NaN(); });
  }
};

// The present values and the count of missing ones.
template <typename T, bool (*convertir)(Parcours&, T&)>
struct Presentes {
  using Sortie = Presents<T>;
  static bool lire(Parcours p, Sortie& sortie) {
    sortie.valeurs.reserve(sortie.valeurs.size() + p.restants());
    return marcher(
        p,
        [&](Parcours& q) {
          T v{};
          if (!convertir(q, v)) return false;
          sortie.valeurs.push_back(v);
          return true;
        },
        [&] { ++sortie.manquants; });
  }
  static void dimensionner(Sortie& s, std::size_t elements, std::size_t nuls) {
    s.valeurs.resize(elements - nuls);
    s.manquants = nuls;
  }
  static bool ecrire(Parcours p, Sortie& s, std::size_t element, std::size_t nuls) {
    T* o = s.valeurs.data() + (element - nuls);
    T* const fin = s.valeurs.data() + s.valeurs.size();
    return marcher(
        p,
        [&](Parcours& q) {
          T v{};
          if (o == fin || !convertir(q, v)) return false;
          *o++ = v;
          return true;
        },
        [] {});
  }
};

// Lists read by one reader, side by side when they are long: each list is
// cut into runs of consecutive elements (about four per thread over all the
// lists, so that threads finishing early take more); the runs are counted,
// then each is walked into its place in the list's output exactly as the
// whole list would be walked. Any refusal refuses the field, as the walk on
// one thread does.
template <typename Lecteur>
ResultatZezo<std::vector<typename Lecteur::Sortie>> lire_listes(std::span<const Elements> listes,
                                                                std::string_view nom) {
  using Sortie = typename Lecteur::Sortie;
  std::size_t octets = 0, elements = 0;
  for (const auto& l : listes) octets += l.octets(), elements += l.size();
  const std::size_t fils = parallele::fils_pour(octets, elements);
  std::vector<Sortie> resultat(listes.size());
  if (fils <= 1) {
    for (std::size_t i = 0; i < listes.size(); ++i)
      if (!Lecteur::lire(Parcours(listes[i]), resultat[i])) return std::unexpected(ErreurZezo::champ(nom));
    return resultat;
  }

  struct Morceau {
    std::size_t liste;
    std::optional<Parcours::Tranche> tranche;  // the whole list when absent
    std::optional<Parcours> parcours;
    std::size_t nuls = 0, elements_avant = 0, nuls_avant = 0;
  };
  std::vector<Morceau> morceaux;
  std::vector<char> coupee(listes.size(), 0);
  const double par_octet = 4.0 * static_cast<double>(fils) / static_cast<double>(std::max<std::size_t>(octets, 1));
  for (std::size_t i = 0; i < listes.size(); ++i) {
    const auto voulues = static_cast<std::size_t>(static_cast<double>(listes[i].octets()) * par_octet);
    const auto runs = Parcours::tranches(listes[i], voulues);
    coupee[i] = !runs.empty();
    if (runs.empty()) morceaux.push_back({i, std::nullopt});
    for (const auto& r : runs) morceaux.push_back({i, r});
  }
  // Each run's elements (its separators) and nulls (the only scalars with an n).
  parallele::pour_chaque(morceaux.size(), octets, [&](std::size_t m) {
    auto& morceau = morceaux[m];
    if (!morceau.tranche) return;
    morceau.parcours.emplace(*morceau.tranche);
    morceau.nuls = static_cast<std::size_t>(std::count(morceau.tranche->debut, morceau.tranche->fin, 'n'));
  });
  std::vector<std::size_t> comptes(listes.size(), 0), nuls(listes.size(), 0);
  for (auto& morceau : morceaux) {
    if (!morceau.tranche) continue;
    morceau.elements_avant = comptes[morceau.liste];
    morceau.nuls_avant = nuls[morceau.liste];
    comptes[morceau.liste] += morceau.parcours->restants();
    nuls[morceau.liste] += morceau.nuls;
  }
  // A cut that missed an element would be a fault of the cut: such a list
  // is read whole after the others.
  std::vector<char> abandonnee(listes.size(), 0);
  for (std::size_t i = 0; i < listes.size(); ++i) {
    if (coupee[i] && (comptes[i] != listes[i].size() || nuls[i] > comptes[i])) coupee[i] = 0, abandonnee[i] = 1;
    if (coupee[i]) Lecteur::dimensionner(resultat[i], comptes[i], nuls[i]);
  }
  std::vector<char> acceptes(morceaux.size(), 1);
  parallele::pour_chaque(morceaux.size(), octets, [&](std::size_t m) {
    const auto& morceau = morceaux[m];
    if (!morceau.tranche)
      acceptes[m] = Lecteur::lire(Parcours(listes[morceau.liste]), resultat[morceau.liste]);
    else if (coupee[morceau.liste])
      acceptes[m] = Lecteur::ecrire(*morceau.parcours, resultat[morceau.liste], morceau.elements_avant, morceau.nuls_avant);
  });
  if (std::ranges::find(acceptes, 0) != acceptes.end()) return std::unexpected(ErreurZezo::champ(nom));
  for (std::size_t i = 0; i < listes.size(); ++i)
    if (abandonnee[i] && !Lecteur::lire(Parcours(listes[i]), resultat[i]))
      return std::unexpected(ErreurZezo::champ(nom));
  return resultat;
}

template <typename Lecteur>
ResultatZezo<typename Lecteur::Sortie> lire_une(Elements elements, std::string_view nom) {
  auto lues = lire_listes<Lecteur>(std::span(&elements, 1), nom);
  if (!lues) return std::unexpected(lues.error());
  return std::move(lues->front());
}

template <typename Lecteur>
ResultatZezo<typename Lecteur::Sortie> lire_champ(Requete requete, std::string_view nom) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  return lire_une<Lecteur>(*elements, nom);
}

// A list of lists, each read by the reader; an element that is not a list
// refuses the field.
template <typename Lecteur>
ResultatZezo<std::vector<typename Lecteur::Sortie>> listes(Requete requete, std::string_view nom) {
  auto externe = tableau(requete, nom);
  if (!externe) return std::unexpected(externe.error());
  std::vector<Elements> internes;
  internes.reserve(externe->size());
  for (Parcours p(*externe); !p.fini();) {
    const auto interne = p.valeur().elements();
    if (!interne) return std::unexpected(ErreurZezo::champ(nom));
    internes.push_back(*interne);
  }
  return lire_listes<Lecteur>(internes, nom);
}

using NombresOptionnels = Optionnels<double, reel_de>;
using CodesOptionnels = Optionnels<std::uint64_t, naturel_de>;

}  // namespace

ResultatZezo<double> nombre_requis(Requete requete, std::string_view nom) {
  auto valeur = champ_present(requete, nom);
  if (!valeur) return std::unexpected(valeur.error());
  if (auto x = valeur->reel()) return *x;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<std::optional<double>> nombre_optionnel(Requete requete, std::string_view nom) {
  const Requete valeur = requete.membre(nom);
  if (!present(valeur)) return std::nullopt;
  if (auto x = valeur.reel()) return x;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<double> nombre_ou_defaut(Requete requete, std::string_view nom, double defaut) {
  auto x = nombre_optionnel(requete, nom);
  if (!x) return std::unexpected(x.error());
  return x->value_or(defaut);
}

ResultatZezo<std::uint64_t> entier_naturel(Requete requete, std::string_view nom) {
  auto valeur = champ_present(requete, nom);
  if (!valeur) return std::unexpected(valeur.error());
  if (auto n = valeur->naturel()) return *n;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<std::string_view> texte_requis(Requete requete, std::string_view nom) {
  if (auto texte = requete.membre(nom).texte()) return *texte;
  return std::unexpected(ErreurZezo::champ(nom));
}

bool champ_donne(Requete requete, std::string_view nom) { return present(requete.membre(nom)); }

ResultatZezo<Elements> tableau(Requete requete, std::string_view nom) {
  if (auto elements = requete.membre(nom).elements()) return *elements;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<std::optional<double>> element_nombre(Requete element, std::string_view nom) {
  if (element.est_nul()) return std::nullopt;
  if (auto x = element.reel()) return x;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<std::optional<std::uint64_t>> element_code(Requete element, std::string_view nom) {
  if (element.est_nul()) return std::nullopt;
  if (auto n = element.naturel()) return n;
  return std::unexpected(ErreurZezo::champ(nom));
}

ResultatZezo<std::vector<std::optional<double>>> liste_nombres(Elements elements, std::string_view nom) {
  return lire_une<NombresOptionnels>(elements, nom);
}

ResultatZezo<std::vector<std::optional<std::uint64_t>>> liste_codes(Elements elements, std::string_view nom) {
  return lire_une<CodesOptionnels>(elements, nom);
}

ResultatZezo<std::vector<std::string>> liste_textes(Elements elements) {
  std::vector<std::string> textes;
  textes.reserve(elements.size());
  for (Parcours p(elements); !p.fini();) {
    const auto texte = p.valeur().texte();
    if (!texte) return std::unexpected(ErreurZezo::champ("noms"));
    textes.emplace_back(*texte);
  }
  return textes;
}

ResultatZezo<std::vector<std::optional<double>>> champ_nombres(Requete requete, std::string_view nom) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  return liste_nombres(*elements, nom);
}

ResultatZezo<std::vector<std::optional<std::uint64_t>>> champ_codes(Requete requete, std::string_view nom) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  return liste_codes(*elements, nom);
}

ResultatZezo<std::vector<std::vector<std::optional<double>>>> champ_listes_nombres(Requete requete,
                                                                                 std::string_view nom) {
  return listes<NombresOptionnels>(requete, nom);
}

ResultatZezo<std::vector<std::vector<std::optional<std::uint64_t>>>> champ_listes_codes(Requete requete,
                                                                                      std::string_view nom) {
  return listes<CodesOptionnels>(requete, nom);
}

ResultatZezo<std::vector<double>> champ_reels(Requete requete, std::string_view nom) {
  return lire_champ<Reels>(requete, nom);
}

ResultatZezo<std::vector<std::vector<double>>> champ_listes_reels(Requete requete, std::string_view nom) {
  return listes<Reels>(requete, nom);
}

ResultatZezo<ReelsPresents> champ_reels_presents(Requete requete, std::string_view nom) {
  return lire_champ<Presentes<double, reel_de>>(requete, nom);
}

ResultatZezo<CodesPresents> champ_codes_presents(Requete requete, std::string_view nom) {
  return lire_champ<Presentes<std::uint64_t, naturel_de>>(requete, nom);
}

ResultatZezo<CodesMarques> champ_codes_marques(Requete requete, std::string_view nom) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  CodesMarques lus;
  lus.codes.reserve(elements->size());
  lus.presents.reserve(elements->size());
  auto ok = parcourir_nombres(
      *elements, nom,
      [&](Parcours& p) {
        std::uint64_t code = 0;
        if (!p.naturel(code)) return false;
        lus.codes.push_back(code);
        lus.presents.push_back(true);
        return true;
      },
      [&] {
        lus.codes.push_back(0);
        lus.presents.push_back(false);
      });
  if (!ok) return std::unexpected(ok.error());
  return lus;
}

ResultatZezo<std::vector<double>> sans_manquant(const std::vector<std::optional<double>>& liste,
                                                std::string_view nom) {
  std::vector<double> valeurs;
  valeurs.reserve(liste.size());
  for (const auto& v : liste) {
    if (!v) return std::unexpected(ErreurZezo::champ(nom));
    valeurs.push_back(*v);
  }
  return valeurs;
}

std::vector<double> valeurs_retenues(std::span<const double> valeurs, std::span<const std::uint64_t> effectifs) {
  std::vector<double> retenues;
  const std::size_t n = std::min(valeurs.size(), effectifs.size());
  for (std::size_t i = 0; i < n; ++i)
    if (effectifs[i] != 0) retenues.push_back(valeurs[i]);
  return retenues;
}

}  // namespace zezo

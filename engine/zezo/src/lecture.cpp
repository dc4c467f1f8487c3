#include "lecture.h"

#include <cmath>
#include <limits>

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
ResultatZezo<void> parcourir_nombres(Elements elements, std::string_view nom, SurNombre nombre, SurNul nul) {
  for (Parcours p(elements); !p.fini();) {
    switch (p.sorte()) {
      case Sorte::nul:
        p.passer();
        nul();
        break;
      case Sorte::nombre:
        if (!nombre(p)) return std::unexpected(ErreurZezo::champ(nom));
        break;
      default: return std::unexpected(ErreurZezo::champ(nom));
    }
  }
  return {};
}

// The element rules of numbers: a real takes any number; a code only a
// natural integer.
bool reel_de(Parcours& p, double& x) {
  x = p.reel();
  return true;
}
bool naturel_de(Parcours& p, std::uint64_t& n) { return p.naturel(n); }

// One list of optional values: null is missing, the rest must convert.
template <typename T>
ResultatZezo<std::vector<std::optional<T>>> lire_liste(Elements elements, std::string_view nom,
                                                       bool (*convertir)(Parcours&, T&)) {
  std::vector<std::optional<T>> liste;
  liste.reserve(elements.size());
  auto lu = parcourir_nombres(
      elements, nom,
      [&](Parcours& p) {
        T v{};
        if (!convertir(p, v)) return false;
        liste.emplace_back(v);
        return true;
      },
      [&] { liste.emplace_back(); });
  if (!lu) return std::unexpected(lu.error());
  return liste;
}

// A list of reals with NaN for each missing entry.
ResultatZezo<std::vector<double>> lire_reels(Elements elements, std::string_view nom) {
  std::vector<double> liste;
  liste.reserve(elements.size());
  auto lu = parcourir_nombres(
      elements, nom,
      [&](Parcours& p) {
        liste.push_back(p.reel());
        return true;
      },
      [&] { liste.push_back(std::numeric_limits<double>::quiet_NaN()); });
  if (!lu) return std::unexpected(lu.error());
  return liste;
}

// The present values of a list field and the count of missing ones.
template <typename T>
ResultatZezo<Presents<T>> lire_presents(Requete requete, std::string_view nom, bool (*convertir)(Parcours&, T&)) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  Presents<T> lus;
  lus.valeurs.reserve(elements->size());
  auto ok = parcourir_nombres(
      *elements, nom,
      [&](Parcours& p) {
        T v{};
        if (!convertir(p, v)) return false;
        lus.valeurs.push_back(v);
        return true;
      },
      [&] { ++lus.manquants; });
  if (!ok) return std::unexpected(ok.error());
  return lus;
}

template <typename Liste, typename Lecteur>
auto listes(Requete requete, std::string_view nom, Lecteur lire_liste) -> ResultatZezo<std::vector<Liste>> {
  auto externe = tableau(requete, nom);
  if (!externe) return std::unexpected(externe.error());
  std::vector<Liste> resultat;
  resultat.reserve(externe->size());
  for (Parcours p(*externe); !p.fini();) {
    const auto interne = p.valeur().elements();
    if (!interne) return std::unexpected(ErreurZezo::champ(nom));
    auto liste = lire_liste(*interne, nom);
    if (!liste) return std::unexpected(liste.error());
    resultat.push_back(std::move(*liste));
  }
  return resultat;
}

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
  return lire_liste<double>(elements, nom, reel_de);
}

ResultatZezo<std::vector<std::optional<std::uint64_t>>> liste_codes(Elements elements, std::string_view nom) {
  return lire_liste<std::uint64_t>(elements, nom, naturel_de);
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
  return listes<std::vector<std::optional<double>>>(requete, nom, liste_nombres);
}

ResultatZezo<std::vector<std::vector<std::optional<std::uint64_t>>>> champ_listes_codes(Requete requete,
                                                                                      std::string_view nom) {
  return listes<std::vector<std::optional<std::uint64_t>>>(requete, nom, liste_codes);
}

ResultatZezo<std::vector<double>> champ_reels(Requete requete, std::string_view nom) {
  auto elements = tableau(requete, nom);
  if (!elements) return std::unexpected(elements.error());
  return lire_reels(*elements, nom);
}

ResultatZezo<std::vector<std::vector<double>>> champ_listes_reels(Requete requete, std::string_view nom) {
  return listes<std::vector<double>>(requete, nom, lire_reels);
}

ResultatZezo<ReelsPresents> champ_reels_presents(Requete requete, std::string_view nom) {
  return lire_presents<double>(requete, nom, reel_de);
}

ResultatZezo<CodesPresents> champ_codes_presents(Requete requete, std::string_view nom) {
  return lire_presents<std::uint64_t>(requete, nom, naturel_de);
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

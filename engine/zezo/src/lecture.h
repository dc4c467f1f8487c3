// Reading a request: the strict readers of its fields, over the parsed text
// of document.h. A reader either returns the field's value or refuses it
// with "champ « nom » absent ou mal formé" naming the key it read; analyses
// read their fields one after another and stop at the first refusal, so the
// reply names the first bad field.
//
// A JSON number comes in one of three forms, decided by how it is written: a
// non-negative integer (no sign, fraction or exponent, up to 2^64 - 1), a
// negative integer (down to -2^63), or a real (every other number, 3.0, 1e3
// and integers too large for 64 bits included). Readers of reals take all
// three; readers of codes and counts take only the first.
#pragma once

#include "allocation.h"
#include "document.h"
#include "erreur_zezo.h"
#include "json.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zezo {

// Single fields. A request that is not an object has no field.
ResultatZezo<double> nombre_requis(Requete requete, std::string_view nom);
ResultatZezo<std::optional<double>> nombre_optionnel(Requete requete, std::string_view nom);
ResultatZezo<double> nombre_ou_defaut(Requete requete, std::string_view nom, double defaut);
ResultatZezo<std::uint64_t> entier_naturel(Requete requete, std::string_view nom);
ResultatZezo<std::string_view> texte_requis(Requete requete, std::string_view nom);

// A field that is there and not null; a request that is not an object has none.
bool champ_donne(Requete requete, std::string_view nom);

// The array held by a field: absent, null or any other type is refused.
ResultatZezo<Elements> tableau(Requete requete, std::string_view nom);

// Element rules: null is a missing entry; `nom` is the key of the list.
ResultatZezo<std::optional<double>> element_nombre(Requete element, std::string_view nom);
ResultatZezo<std::optional<std::uint64_t>> element_code(Requete element, std::string_view nom);

// List readers over the elements of an array field; the first element that
// breaks the rule refuses the whole list under the list's key.
ResultatZezo<std::vector<std::optional<double>>> liste_nombres(Elements elements, std::string_view nom);
ResultatZezo<std::vector<std::optional<std::uint64_t>>> liste_codes(Elements elements, std::string_view nom);
// The names of "noms": texts only, any other element refused under "noms".
ResultatZezo<std::vector<std::string>> liste_textes(Elements elements);

// Field lookup and list reading in one step.
ResultatZezo<std::vector<std::optional<double>>> champ_nombres(Requete requete, std::string_view nom);
ResultatZezo<std::vector<std::optional<std::uint64_t>>> champ_codes(Requete requete, std::string_view nom);
// A list of lists (one inner list per person): an element that is not a list
// refuses the outer field, and so does a bad element of an inner list.
ResultatZezo<std::vector<std::vector<std::optional<double>>>> champ_listes_nombres(Requete requete,
                                                                                 std::string_view nom);
ResultatZezo<std::vector<std::vector<std::optional<std::uint64_t>>>> champ_listes_codes(Requete requete,
                                                                                      std::string_view nom);

// Lists read straight into the analysis's arrays, sized by the request: the
// present values in their order and the count of missing ones. A long list's
// values are written by the threads reading it, which first touch their
// pages, instead of being zeroed first on one thread.
template <typename T>
struct Presents {
  std::vector<T, SansMiseAZero<T>> valeurs;
  std::size_t manquants = 0;
};
using ReelsPresents = Presents<double>;
using CodesPresents = Presents<std::uint64_t>;
ResultatZezo<ReelsPresents> champ_reels_presents(Requete requete, std::string_view nom);
ResultatZezo<CodesPresents> champ_codes_presents(Requete requete, std::string_view nom);
// A list of numbers kept position by position, NaN for a missing entry (a
// request's numbers are never NaN); and a list of such lists.
ResultatZezo<std::vector<double>> champ_reels(Requete requete, std::string_view nom);
ResultatZezo<std::vector<std::vector<double>>> champ_listes_reels(Requete requete, std::string_view nom);
// A list of codes kept position by position: the code of each entry (0 for
// a missing one) and whether it is present.
struct CodesMarques {
  std::vector<std::uint64_t> codes;
  std::vector<bool> presents;
};
ResultatZezo<CodesMarques> champ_codes_marques(Requete requete, std::string_view nom);

// The values of a list where none may be missing; a gap refuses the field.
ResultatZezo<std::vector<double>> sans_manquant(const std::vector<std::optional<double>>& liste,
                                                std::string_view nom);

// The present values, missing entries dropped, order kept.
template <typename T>
std::vector<T> valeurs_presentes(const std::vector<std::optional<T>>& liste) {
  std::vector<T> presentes;
  presentes.reserve(liste.size());
  for (const auto& v : liste)
    if (v) presentes.push_back(*v);
  return presentes;
}

// The reals whose count at the same position is not zero, order kept.
std::vector<double> valeurs_retenues(std::span<const double> valeurs, std::span<const std::uint64_t> effectifs);

// A JSON list of what the rule gives for each element, in order.
template <typename Elements_, typename Regle>
Json collecter_json(const Elements_& elements, Regle&& regle) {
  Json::Liste liste;
  for (const auto& element : elements) liste.push_back(regle(element));
  return Json(std::move(liste));
}

}  // namespace zezo

// The JSON value an analysis builds as its result, and the writer of reply
// text. Replies have one fixed form: compact, object keys in ascending byte
// order whatever order they were added in, reals as the shortest text that
// reads back to the same double, a non-finite real as null. No JSON library
// writes numbers this way, hence a writer of our own.
#pragma once

#include <concepts>
#include <functional>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zezo {

class Json {
 public:
  using Liste = std::vector<Json>;
  // Members (key, value), kept sorted by key in byte order, keys unique. A
  // struct, not the bare vector: libstdc++ 12 takes a variant whose members
  // all are vectors, strings or scalars for one that is never valueless, and
  // then destroys a copy interrupted by memory exhaustion through an invalid
  // index. A member type outside that set keeps the index check in place.
  struct Objet {
    std::vector<std::pair<std::string, Json>> membres;
    friend bool operator==(const Objet& a, const Objet& b);
  };

  // A value already written as reply text by this writer, put in the reply
  // as it stands: a long list whose elements were written side by side.
  struct Ecrit {
    std::string texte;
    friend bool operator==(const Ecrit&, const Ecrit&) = default;
  };

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool b) : valeur_(b) {}
  // Counts, codes and positions: JSON integers.
  template <std::integral N>
    requires(!std::same_as<N, bool>)
  Json(N n) {
    if constexpr (std::is_unsigned_v<N>)
      valeur_ = static_cast<std::uint64_t>(n);
    else
      valeur_ = static_cast<std::int64_t>(n);
  }
  // Every other figure: a JSON real, written null when not finite.
  Json(double x) : valeur_(x) {}
  Json(std::string texte) : valeur_(std::move(texte)) {}
  Json(std::string_view texte) : valeur_(std::string(texte)) {}
  Json(const char* texte) : valeur_(std::string(texte)) {}
  Json(Liste liste) : valeur_(std::move(liste)) {}

  static Json objet() { return Json(Objet{}); }
  static Json liste() { return Json(Liste{}); }
  // An object from members in any order; a repeated key keeps its last value.
  // The members are copied: add a long list with inserer and std::move.
  static Json objet(std::initializer_list<std::pair<std::string_view, Json>> membres);
  static Json reels(std::span<const double> valeurs);
  static Json entiers(std::span<const std::uint64_t> valeurs);
  // The list of n elements written at once, in runs side by side when it is
  // long: ecrire_element(i, texte) appends the text of element i, as ecrire
  // would write it.
  static Json liste_ecrite(std::size_t n, const std::function<void(std::size_t, std::string&)>& ecrire_element);

  // Adds or replaces a member of an object (a null value becomes an object first).
  Json& inserer(std::string_view cle, Json valeur);
  // Appends to a list (a null value becomes a list first).
  Json& ajouter(Json valeur);

  bool est_nul() const { return std::holds_alternative<std::monostate>(valeur_); }
  bool est_objet() const { return std::holds_alternative<Objet>(valeur_); }
  bool est_liste() const { return std::holds_alternative<Liste>(valeur_); }
  // Member by key, or nullptr (also when this is not an object).
  const Json* membre(std::string_view cle) const;
  const Liste* elements() const { return std::get_if<Liste>(&valeur_); }
  const std::vector<std::pair<std::string, Json>>* membres() const {
    const auto* objet = std::get_if<Objet>(&valeur_);
    return objet != nullptr ? &objet->membres : nullptr;
  }

  friend bool operator==(const Json&, const Json&);

 private:
  explicit Json(Objet objet) : valeur_(std::move(objet)) {}
  explicit Json(Ecrit ecrit) : valeur_(std::move(ecrit)) {}
  friend void ecrire(const Json&, std::string&);

  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Liste, Objet, Ecrit>
      valeur_;
};

// An interval [a, b]; each bound null when not finite.
Json bornes(double a, double b);

// Appends the compact text of a value.
void ecrire(const Json& valeur, std::string& sortie);
std::string ecrire(const Json& valeur);

// Number and string forms of the reply text, for the few writers that need
// them alone (the envelope, the tests).
void ecrire_reel(double x, std::string& sortie);
void ecrire_naturel(std::uint64_t n, std::string& sortie);
void ecrire_texte(std::string_view texte, std::string& sortie);

}  // namespace zezo

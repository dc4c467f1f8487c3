// The parsed request. Requests carry whole data columns (a million numbers is
// an ordinary one), so the text is not turned into a tree: one pass checks
// that it is one JSON value and notes where each object, member and list
// lies (16 bytes for each, nothing for a number or a text), and the readers
// then take the values straight from the text into the analysis's own arrays.
// The values seen through Requete and Elements are views: they live as long
// as the Document, which itself reads the caller's text in place.
//
// Limits of this reader: a text of at most 4 GiB − 1 bytes, and at most 1024
// nested lists and objects; beyond them the text is not readable.
#pragma once

#include "decimal.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zezo {

class Document;
class Elements;

namespace detail {
[[gnu::always_inline]] inline const char* sauter_blancs(const char* p, const char* fin) {
  while (p != fin && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  return p;
}
}  // namespace detail

// A value of the request: the request itself (an object, normally) or any
// value inside it. A default-made value is absent.
class Requete {
 public:
  enum class Sorte : std::uint8_t { absente, nul, booleen, nombre, texte, liste, objet };

  Requete() = default;
  Sorte sorte() const { return sorte_; }
  bool est_nul() const { return sorte_ == Sorte::nul; }

  // The member of an object by exact key (byte for byte, escapes resolved);
  // the first one when the key is repeated. Absent when this is no object or
  // has no such member.
  Requete membre(std::string_view cle) const;
  // A text's characters, escapes resolved; nothing for any other value.
  std::optional<std::string_view> texte() const;
  // A number as the nearest double, whatever its form; nothing for any other value.
  std::optional<double> reel() const;
  // A number written as a non-negative integer that fits in 64 bits; nothing
  // for any other value or form.
  std::optional<std::uint64_t> naturel() const;
  // The elements of a list; nothing for any other value.
  std::optional<Elements> elements() const;

 private:
  friend class Document;
  friend class Parcours;
  const Document* document_ = nullptr;
  std::uint32_t position_ = 0;  // first character of the value in the text
  std::uint32_t noeud_ = 0;     // lists and objects: their place among the document's nodes
  Sorte sorte_ = Sorte::absente;
};

// The elements of a list, walked with Parcours.
class Elements {
 public:
  std::size_t size() const;
  // The length of the list's text, brackets included.
  std::size_t octets() const;

 private:
  friend class Requete;
  friend class Parcours;
  Elements(const Document* document, std::uint32_t noeud) : document_(document), noeud_(noeud) {}
  const Document* document_;
  std::uint32_t noeud_;
};

// Walks the elements of a list in order. Each reader takes the current
// element and moves to the next one; numbers go from the text to the caller
// without a value being made for them.
class Parcours {
 public:
  explicit Parcours(const Elements& elements);
  bool fini() const { return restants_ == 0; }
  std::size_t restants() const { return restants_; }
  Requete::Sorte sorte() const { return sorte_de(*p_); }
  // The current element, a number: as the nearest double; whether it is
  // written as a natural integer that fits in 64 bits, and then its value.
  [[gnu::always_inline]] double reel() {
    double x = 0.0;
    avancer(decimal::lire_reel(p_, fin_, x));
    return x;
  }
  [[gnu::always_inline]] bool naturel(std::uint64_t& n) {
    bool naturel = false;
    avancer(decimal::lire_naturel(p_, fin_, n, naturel));
    return naturel;
  }
  // The current element, of any kind.
  Requete valeur();
  void passer();

  // A run of consecutive elements of a list of scalars: from the first
  // character of one to the separator after the last (or the closing bracket).
  struct Tranche {
    const Document* document;
    const char* debut;
    const char* fin;
  };
  // A list of scalars cut into about `voulues` runs, in order, to be walked
  // side by side; nothing when the list holds a text, a list or an object
  // (its commas are then not all separators) or has fewer elements than that.
  static std::vector<Tranche> tranches(const Elements& elements, std::size_t voulues);
  // Walks one run; counting its elements reads it once.
  explicit Parcours(const Tranche& tranche);

  // The kind of the value whose first character is c.
  static Requete::Sorte sorte_de(char c) {
    switch (c) {
      case '{': return Requete::Sorte::objet;
      case '[': return Requete::Sorte::liste;
      case '"': return Requete::Sorte::texte;
      case 't':
      case 'f': return Requete::Sorte::booleen;
      case 'n': return Requete::Sorte::nul;
      default: return Requete::Sorte::nombre;
    }
  }

 private:
  [[gnu::always_inline]] void avancer(const char* apres) {
    --restants_;
    p_ = detail::sauter_blancs(apres, fin_);
    if (p_ != fin_ && *p_ == ',') p_ = detail::sauter_blancs(p_ + 1, fin_);
  }
  const Document* document_;
  const char* p_;
  const char* fin_;
  std::uint32_t restants_;
  std::uint32_t enfant_;  // the node of the next element that is a list or an object
};

class Document {
 public:
  Document() = default;
  // Values hand out views into the document: it stays where it was made.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Reads one JSON value, white space allowed around it and nothing else.
  // False when the text is not readable; memory exhausted throws
  // std::bad_alloc. The text must outlive the document,
  // except that bad UTF-8 inside a text is first replaced (U+FFFD for each
  // ill-formed sequence) in a copy that the document keeps.
  bool lire(std::string_view texte);
  Requete racine() const { return racine_; }

  // Where a list or object, or an object's member, lies in the text.
  struct Noeud {
    std::uint32_t debut;   // '[' or '{'; a member: the opening quote of its key
    std::uint32_t fin;     // just past ']' or '}'; a member: just past its value
    std::uint32_t valeur;  // count of elements or members; a member: its value's first character
    std::uint32_t apres;   // the first node after this one and all the nodes inside it
  };

 private:
  friend class Requete;
  friend class Elements;
  friend class Parcours;
  Requete valeur_a(std::uint32_t position, std::uint32_t noeud) const;
  // The text that starts with the quote at `position`, escapes resolved.
  std::string_view texte_a(std::uint32_t position) const;

  std::string_view texte_;
  std::string repare_;
  std::vector<Noeud> noeuds_;
  Requete racine_;
  // Texts whose escapes had to be resolved, kept for the views handed out.
  mutable std::deque<std::string> decodes_;
};

// Replaces each ill-formed UTF-8 sequence by U+FFFD (the maximal-subpart
// rule); gives back nothing when the text is valid as it is.
std::optional<std::string> reparer_utf8(std::string_view texte);

}  // namespace zezo

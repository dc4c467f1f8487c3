// What the PDF text reader does inside one stream: the lexical rules shared
// with the object scanner, the ToUnicode maps of fonts, and the interpreter of
// the text operators of a page's content. Every rule here runs in time
// linear in its input: a file that makes a rule fail at every byte still
// costs one pass. Whatever a malformed file asks for is bounded (codes of a
// map, operands on the stack, nesting, the text produced).
#pragma once

#include "systeme/recherche_texte.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro::pdf_texte {

// A number or a hexadecimal digit that cannot be read: the whole file then
// gives no text.
class ErreurPdf : public std::exception {
 public:
  const char* what() const noexcept override { return "PDF illisible"; }
};

// White space as the reader's patterns take it.
inline bool blanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
inline bool chiffre(char c) { return c >= '0' && c <= '9'; }
inline bool caractereDeMot(char c) {
  return chiffre(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
int valeurHexa(char c);  // -1 for a character that is no hexadecimal digit

// The decimal (or hexadecimal) digits as an integer; throws ErreurPdf when
// the value does not fit in 63 bits.
std::int64_t entier(std::string_view chiffres);
std::int64_t entierHexa(std::string_view chiffres);

// How many codes the maps may hold: one map, and all the maps of one file
// (each code costs a few bytes; a few lines of a map can ask for millions).
struct QuotaCodes {
  std::int64_t fichier = std::int64_t{1} << 22;
};

// One ToUnicode map: codes of a fixed number of bytes, each to a text.
class Correspondance {
 public:
  static constexpr std::int64_t codesMax = std::int64_t{1} << 20;
  static constexpr std::int64_t codesParPlage = 65536;

  // The map written in `flux` (an empty map of one byte per code when the
  // stream is absent).
  static Correspondance lire(std::string_view flux, QuotaCodes& quota);

  int octetsParCode() const { return octetsParCode_; }
  // Appends the text of the bytes: each group of octetsParCode() bytes is one
  // code, big-endian; an unmapped code gives nothing, a last partial group
  // is dropped. Passing `sortieMax` characters throws ErreurTailleImport.
  void decoder(std::string_view octets, QString& sortie, qsizetype sortieMax) const;

 private:
  struct Cible {
    std::uint32_t debut = 0;   // of its fixed text in textes_
    std::uint32_t taille = 0;
    char32_t caractere = 0;    // after the fixed text, when not sansCaractere
  };
  static constexpr char32_t sansCaractere = 0xFFFFFFFF;

  void entrer(std::int64_t code, Cible cible, QuotaCodes& quota);
  Cible texteCible(std::string_view hexa);
  void lirePlage(std::int64_t premier, std::int64_t dernier, std::string_view cible, QuotaCodes& quota);
  void lireListe(std::int64_t premier, std::int64_t dernier, std::string_view liste, QuotaCodes& quota);

  int octetsParCode_ = 1;
  std::vector<std::pair<std::int64_t, Cible>> codes_;  // sorted by code once read
  std::u16string textes_;
};

// The advance widths of a font's glyphs, in thousandths of the font size, by
// character code (one byte for simple fonts, two for composite ones).
class Largeurs {
 public:
  Largeurs(int octetsParCode, double defaut) : octetsParCode_(octetsParCode), defaut_(defaut) {}
  // The codes from `premier` to `dernier` are `largeur` wide.
  void ajouter(std::int64_t premier, std::int64_t dernier, double largeur);
  // Once all ranges are in.
  void finir();
  int octetsParCode() const { return octetsParCode_; }
  double largeur(std::int64_t code) const;

 private:
  struct Plage {
    std::int64_t premier;
    std::int64_t dernier;
    double largeur;
  };
  int octetsParCode_;
  double defaut_;
  std::vector<Plage> plages_;  // sorted by first code
};

// What a font resource gives the reading of text: its ToUnicode map (none:
// strings read as Latin-1) and its widths (none: where a piece ends is not
// known).
struct Police {
  const Correspondance* carte = nullptr;
  const Largeurs* largeurs = nullptr;
};

// The font of a resource name ("F1", without its "/"), or nullptr when the
// name has none.
using ChoixPolice = std::function<const Police*(std::string_view nom)>;

// Interprets the text operators of one content stream and appends what they
// show to `sortie`: pieces shown one after another are joined by nothing when
// the second begins where the first ended (a word set glyph by glyph, or in
// two faces), by a space otherwise, by a line break when the text moved
// vertically by more than 2 units. Where a piece ends is known from its
// font's widths; without them pieces on one line are joined by a space. `sortieMax` bounds the length of `sortie`: passing it
// throws ErreurTailleImport (decompressed).
void lireContenu(std::string_view contenu, const ChoixPolice& police, QString& sortie, qsizetype sortieMax);

}  // namespace tessamuro::pdf_texte

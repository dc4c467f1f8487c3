// What the PDF text reader knows of a font: its ToUnicode map (character
// codes to text) and its glyphs' widths. Whatever a file asks of a map is
// bounded: codes per map and per file; every rule reads its text once.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessamuro::pdf_texte {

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

// Throws ErreurTailleImport (decompressed) when the text passed `sortieMax`.
void verifierTaille(const QString& sortie, qsizetype sortieMax);

}  // namespace tessamuro::pdf_texte

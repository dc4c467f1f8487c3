// The colours of the brand and of paper, named once. The themes build their
// colour schemes, status and series colours from them; the printed
// questionnaire (PDF and Word), the report sheet and the charts on paper draw
// with the paper inks.
//
// Values are ARGB, alpha byte first (0xFFFFFFFF is opaque white). Within a
// hue the number grows with darkness; violet 500 is the brand's own colour.
#pragma once

#include <array>
#include <cstdint>

namespace tessamuro::couleurs {

using Argb = std::uint32_t;

// The colour with another alpha byte: shadows are tinted with the brand.
constexpr Argb avecAlpha(Argb couleur, std::uint8_t alpha) {
  return (couleur & 0x00FFFFFFu) | (Argb(alpha) << 24);
}

// Violets of the brand.
inline constexpr Argb violet50 = 0xFFF4EEFC;
inline constexpr Argb violet100 = 0xFFE6D9F8;
inline constexpr Argb violet200 = 0xFFCDB3F1;
inline constexpr Argb violet300 = 0xFFAD84E6;
inline constexpr Argb violet400 = 0xFF8548D6;
inline constexpr Argb violet500 = 0xFF540CB2;
inline constexpr Argb violet600 = 0xFF430A8F;
inline constexpr Argb violet700 = 0xFF32076B;
inline constexpr Argb violet900 = 0xFF220549;

// Turquoises of the brand.
inline constexpr Argb turquoise50 = 0xFFE6FBF7;
inline constexpr Argb turquoise100 = 0xFFC2F5EB;
inline constexpr Argb turquoise300 = 0xFF06D6B5;
inline constexpr Argb turquoise500 = 0xFF049680;
inline constexpr Argb turquoise600 = 0xFF047A68;
inline constexpr Argb turquoise700 = 0xFF035C4F;
inline constexpr Argb turquoise800 = 0xFF023F36;

// Neutrals, greys with a touch of violet.
inline constexpr Argb blanc = 0xFFFFFFFF;
inline constexpr Argb gris25 = 0xFFFAF9FC;
inline constexpr Argb gris50 = 0xFFF3F1F8;
inline constexpr Argb gris75 = 0xFFF2F0F6;
inline constexpr Argb gris100 = 0xFFE4E1EB;
inline constexpr Argb gris200 = 0xFFCBC7D6;
inline constexpr Argb gris300 = 0xFFA29DB1;
inline constexpr Argb gris400 = 0xFF7A748B;
inline constexpr Argb gris500 = 0xFF5A546B;
inline constexpr Argb gris600 = 0xFF423D52;
inline constexpr Argb gris700 = 0xFF2B2738;
inline constexpr Argb gris800 = 0xFF1A1724;
inline constexpr Argb gris900 = 0xFF110F18;

// Status and series hues: the darker one of each pair for light themes and
// paper, the lighter one for dark themes.
inline constexpr Argb rouge300 = 0xFFFF8A94;
inline constexpr Argb rouge600 = 0xFFC62839;
inline constexpr Argb vert300 = 0xFF5FD39A;
inline constexpr Argb vert600 = 0xFF177A4C;
inline constexpr Argb ambre300 = 0xFFF0B354;
inline constexpr Argb ambre600 = 0xFF9A5B00;
inline constexpr Argb orange300 = 0xFFF2A43C;
inline constexpr Argb orange600 = 0xFFC26400;
inline constexpr Argb bleu300 = 0xFF8AB4F8;
inline constexpr Argb bleu600 = 0xFF2563C9;
inline constexpr Argb rose300 = 0xFFF08DB4;
inline constexpr Argb rose600 = 0xFFC2417A;

// The six colours of data series (charts, codes), in order.
inline constexpr std::array<Argb, 6> seriesClaires{violet500, turquoise500, orange600, bleu600, rose600, gris400};
inline constexpr std::array<Argb, 6> seriesSombres{violet300, turquoise300, orange300, bleu300, rose300, gris300};

// The brand's shadows: its darkest violet, faint under cards, stronger under
// floating surfaces.
inline constexpr Argb ombreDouce = avecAlpha(violet900, 0x0F);
inline constexpr Argb ombreFlottante = avecAlpha(violet900, 0x29);

// Paper, whatever the theme on screen.
namespace papier {
inline constexpr Argb feuille = blanc;
inline constexpr Argb encre = gris800;  // text and strong rules
inline constexpr Argb note = gris500;   // secondary text and light rules
inline constexpr Argb bord = gris100;   // the sheet's edge and table grids
inline constexpr Argb filet = gris300;  // the cell borders of a printed grid
}  // namespace papier

}  // namespace tessamuro::couleurs

// The vector drawing of a chart: shapes in points (origin top-left, y down)
// that carry a reference to an ink of a palette instead of a colour, so that
// one layout is painted in the screen's light or dark colours or in the
// colours of paper without being laid out again. Also the text helpers with
// which the layout measures, shortens and wraps text without a font engine,
// and the outline of a pie or ring sector, and the SVG writer. A foundation of
// every layer: the charts lay it out, the design kit paints it, the file
// writers write it.
//
// Rules kept here:
// - every value is immutable once built; consumers switch on the kind of a
//   shape (`std::visit`), shapes have no behaviour of their own;
// - text widths come only from `dessin::largeurTexte`, so a drawing comes out
//   the same whatever paints it.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

namespace tessamuro {

// The horizontal anchor of a text: where x is on the line.
enum class Ancre { debut, milieu, fin };

// Which colour of a palette a shape takes.
enum class Encre { texte, doux, grille, fond, serie };

// The colour reference of a shape. `serie` is read only with the ink `serie`;
// a strength below 1 mixes the colour towards the palette's background.
struct Teinte {
  int serie = 0;
  Encre encre = Encre::serie;
  double force = 1;

  bool operator==(const Teinte&) const = default;
};

// The four constant tints of the layout.
inline constexpr Teinte teinteTexte{0, Encre::texte, 1};
inline constexpr Teinte teinteDoux{0, Encre::doux, 1};
inline constexpr Teinte teinteGrille{0, Encre::grille, 1};
inline constexpr Teinte teinteFond{0, Encre::fond, 1};

// A filled rectangle, its corners rounded when `rayon` is above 0.
struct Rect {
  Teinte teinte;
  double x = 0, y = 0, largeur = 0, hauteur = 0, rayon = 0;
  bool operator==(const Rect&) const = default;
};

// A straight line with flat ends.
struct Trait {
  Teinte teinte;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, epaisseur = 1;
  bool operator==(const Trait&) const = default;
};

// A polyline or polygon: filled (always closed, no outline) or stroked with
// rounded joins, closed back to its first point when `ferme`.
struct Trace {
  Teinte teinte;
  std::vector<QPointF> points;
  double epaisseur = 1;
  bool rempli = false;
  bool ferme = false;
  bool operator==(const Trace&) const = default;
};

// A filled circle.
struct Disque {
  Teinte teinte;
  double x = 0, y = 0, rayon = 0;
  bool operator==(const Disque&) const = default;
};

// One line of text in Inter; y is its baseline, x its start, middle or end.
struct Ecrit {
  Teinte teinte;
  double x = 0, y = 0, taille = 12;
  QString texte;
  bool gras = false;
  Ancre ancre = Ancre::debut;
  bool operator==(const Ecrit&) const = default;
};

using Forme = std::variant<Rect, Trait, Trace, Disque, Ecrit>;

// The tint of any shape.
const Teinte& teinteDe(const Forme& forme);

// A chart laid out: its size, its shapes painted first to last, and its title
// (empty when it has none), which is the accessible label of the picture.
struct Dessin {
  double largeur = 0;
  double hauteur = 0;
  std::vector<Forme> formes;
  QString titre;

  bool operator==(const Dessin&) const = default;
};

// The colours a drawing is painted with, as ARGB integers (alpha in the top byte).
struct Palette {
  std::uint32_t texte = 0;
  std::uint32_t doux = 0;
  std::uint32_t grille = 0;
  std::uint32_t fond = 0;
  std::vector<std::uint32_t> series;

  // The ARGB colour of a tint. Throws std::invalid_argument for a series ink
  // when the palette has no series colour.
  std::uint32_t couleur(const Teinte& teinte) const;

  bool operator==(const Palette&) const = default;
};

namespace dessin {

// Estimated width in points of one line of text at a font size.
double largeurTexte(const QString& texte, double taille);

// The text shortened with a final "…" when it is wider than `largeurMax`
// points at size 12; unchanged when it fits.
QString couper(const QString& texte, double largeurMax);

// The text wrapped on single spaces into lines of at most `largeurMax` points
// at the size `taille`; a word wider than that stands alone and is not cut.
QStringList plier(const QString& texte, double largeurMax, double taille);

// The outline of a pie sector (`interieur` 0) or ring sector, to be painted as
// a closed polygon. Angles in radians, clockwise from straight up.
std::vector<QPointF> secteur(double cx, double cy, double rayon, double debut, double angle, double interieur);

// The drawing as a standalone SVG document painted with the palette: one
// element per shape, in painting order, each on its own line.
QString enSvg(const Dessin& dessin, const Palette& palette);

// "#" and the six lower-case hex digits of an ARGB colour, alpha dropped.
QString _hex(std::uint32_t couleur);
// A coordinate or size with at most two decimals (halves away from zero),
// without trailing zeros: 12.5, 100, 3.14; 0 for a value that is not finite.
QString _n(double valeur);
// The text escaped for XML content and attribute values.
QString _xml(const QString& texte);

}  // namespace dessin

}  // namespace tessamuro

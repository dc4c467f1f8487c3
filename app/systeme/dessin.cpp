/*
 * Writes a drawing, a list of simple shapes, as an SVG text, and supplies the colour mixing, text
 * measuring and sector outlines that drawings need. enSvg writes the frame, then hands each shape
 * to a visitor that resolves its tint through the palette and formats its numbers with _n. Text
 * widths are estimates per character, with no font loaded, and the cutting and folding of labels
 * both rest on them.
 */
#include "systeme/dessin.h"

#include "systeme/xml.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>

namespace tessamuro {

// Works for any shape that has a `teinte` member. The reference points into `forme` and must not
// outlive it.
const Teinte& teinteDe(const Forme& forme) {
  return std::visit([](const auto& f) -> const Teinte& { return f.teinte; }, forme);
}

// Picks the base ink, then blends it with the background according to the strength: 0 gives the
// background, 1 the ink itself.
std::uint32_t Palette::couleur(const Teinte& teinte) const {
  std::uint32_t base = 0;
  switch (teinte.encre) {
    case Encre::texte: base = texte; break;
    case Encre::doux: base = doux; break;
    case Encre::grille: base = grille; break;
    case Encre::fond: base = fond; break;
    case Encre::serie: {
      // Also keeps the modulo below from dividing by zero.
      if (series.empty()) throw std::invalid_argument("palette sans couleur de série");
      const auto n = static_cast<long long>(series.size());
      // The index wraps both ways, and the second modulo is for negative ones: with six colours, 7
      // gives 1 and -1 gives 5.
      const long long i = ((static_cast<long long>(teinte.serie) % n) + n) % n;
      base = series[static_cast<size_t>(i)];
      break;
    }
  }
  // A NaN strength counts as none.
  const double f = std::isnan(teinte.force) ? 0.0 : std::clamp(teinte.force, 0.0, 1.0);
  // At full strength the ink is returned untouched, its own alpha included; a blend is always
  // opaque.
  if (f == 1.0) return base;
  const auto canal = [&](int decalage) -> std::uint32_t {
    const double c = (base >> decalage) & 0xFF;
    const double b = (fond >> decalage) & 0xFF;
    // An ink channel of 0 on a background of 255 at strength 0.25 gives 255 - 63.75 = 191.25,
    // rounded to 191.
    return static_cast<std::uint32_t>(std::round(b + (c - b) * f)) << decalage;
  };
  return 0xFF000000u | canal(16) | canal(8) | canal(0);
}

namespace dessin {

namespace {

const QString points = QStringLiteral("ijl.,;:!|' ");
const QString larges = QStringLiteral("mwMW%");
const QString ellipse = QString(QChar(0x2026));

// The estimated width of a character as a fraction of the font size: narrow, wide, capital, then
// everything else.
double facteur(char32_t c) {
  if (c < 0x10000 && points.contains(QChar(static_cast<char16_t>(c)))) return 0.3;
  if (c < 0x10000 && larges.contains(QChar(static_cast<char16_t>(c)))) return 0.9;
  // The second test leaves out characters without case: a digit equals its own upper case but also
  // its lower case, and takes 0.56.
  if (QChar::toUpper(c) == c && QChar::toLower(c) != c) return 0.68;
  return 0.56;
}

// The text without its last code point (a surrogate pair goes whole).
QString sansDernier(const QString& texte) {
  // The text must not be empty; couper calls this only while more than one code point is left.
  qsizetype n = texte.size() - 1;
  if (n > 0 && texte.at(n).isLowSurrogate() && texte.at(n - 1).isHighSurrogate()) --n;
  return texte.left(n);
}

// A surrogate pair counts once, on its high half; a lone surrogate counts as one.
qsizetype codePoints(const QString& texte) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < texte.size(); ++i)
    if (!(texte.at(i).isLowSurrogate() && i > 0 && texte.at(i - 1).isHighSurrogate())) ++n;
  return n;
}

}  // namespace

// "mi" at size 10 measures (0.9 + 0.3) * 10 = 12.
double largeurTexte(const QString& texte, double taille) {
  double somme = 0;
  for (char32_t c : texte.toUcs4()) somme += facteur(c);
  return somme * taille;
}

// Widths are reckoned at size 12, whatever size the text is drawn at. At least one code point is
// kept before the trimming of blanks, so a very small width can still be exceeded.
QString couper(const QString& texte, double largeurMax) {
  constexpr double taille = 12;
  if (largeurTexte(texte, taille) <= largeurMax) return texte;
  QString reste = texte;
  while (codePoints(reste) > 1 && largeurTexte(reste + ellipse, taille) > largeurMax) reste = sansDernier(reste);
  // Blanks before the cut are dropped so that the ellipsis touches the last word.
  qsizetype fin = reste.size();
  while (fin > 0 && reste.at(fin - 1).isSpace()) --fin;
  return reste.left(fin) + ellipse;
}

// Fills each line greedily with whole words. A word wider than `largeurMax` is not split: it gets
// a line of its own that runs over. An empty text, or one made only of spaces, gives no line.
QStringList plier(const QString& texte, double largeurMax, double taille) {
  QStringList lignes;
  if (texte.isEmpty()) return lignes;
  QString courante;
  for (const QString& mot : texte.split(QLatin1Char(' '))) {
    QString candidat = mot;
    if (!courante.isEmpty()) {
      candidat = courante + QLatin1Char(' ') + mot;
      if (largeurTexte(candidat, taille) > largeurMax) {
        lignes.append(courante);
        candidat = mot;
      }
    }
    courante = candidat;
  }
  if (!courante.isEmpty()) lignes.append(courante);
  return lignes;
}

// Angles are in radians, from twelve o'clock and clockwise for a positive `angle`, since y grows
// downwards: a quarter turn from `debut` 0 ends at (cx + rayon, cy).
std::vector<QPointF> secteur(double cx, double cy, double rayon, double debut, double angle, double interieur) {
  // Steps of at most 3 degrees keep the arc smooth at any radius a chart uses.
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(angle) / (std::numbers::pi / 60))));
  std::vector<QPointF> contour;
  contour.reserve(size_t(2 * n + 2));
  const auto point = [&](double r, int k) {
    const double a = debut + k * angle / n;
    return QPointF(cx + r * std::sin(a), cy - r * std::cos(a));
  };
  for (int k = 0; k <= n; ++k) contour.push_back(point(rayon, k));
  if (interieur > 0) {
    // The inner arc runs backwards so that the outline closes without crossing itself; with no
    // inner radius the centre closes it instead.
    for (int k = n; k >= 0; --k) contour.push_back(point(interieur, k));
  } else {
    contour.emplace_back(cx, cy);
  }
  return contour;
}

// ---------------------------------------------------------------------------
// SVG

QString _hex(std::uint32_t couleur) {
  // The alpha byte is dropped and leading zeros are kept: 0xFF0000FF gives "#0000ff".
  return QLatin1Char('#') + QStringLiteral("%1").arg(couleur & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// At most two decimals, without trailing zeros: 2.5 gives "2.5" and 3 gives "3". NaN and
// infinities become "0", as they would make the attribute invalid.
QString _n(double valeur) {
  if (!std::isfinite(valeur)) return QStringLiteral("0");
  const double a = std::abs(valeur);
  std::string texte;
  // The only values exactly half-way between two hundredths are m/8 with m
  // odd; they round away from zero. Every other value has one nearest
  // hundredth, which to_chars finds from its exact binary value.
  const double huitiemes = a * 8;
  // 0.125 * 8 = 1 is odd, so it gives 13 hundredths and "0.13", where to_chars would round the tie
  // to the even "0.12". The bound keeps the conversion to long long in range.
  if (a < 1e15 && huitiemes == std::floor(huitiemes) && std::fmod(huitiemes, 2) == 1) {
    const auto centiemes = static_cast<long long>(a * 100 + 0.5);
    const long long reste = centiemes % 100;
    texte = std::to_string(centiemes / 100) + (reste < 10 ? ".0" : ".") + std::to_string(reste);
  } else {
    char tampon[400];  // the largest double has 309 digits before the point
    // to_chars ignores the locale, so the separator is a point, as SVG requires.
    const auto fin = std::to_chars(std::begin(tampon), std::end(tampon), a, std::chars_format::fixed, 2).ptr;
    texte.assign(tampon, fin);
  }
  while (texte.back() == '0') texte.pop_back();
  // The zeros of a whole number are safe because the point stops the loop above: "100.00" becomes
  // "100." and then "100".
  if (texte.back() == '.') texte.pop_back();
  // A small negative value that rounded to zero takes no sign: -0.001 gives "0".
  if (valeur < 0 && texte != "0") texte.insert(texte.begin(), '-');
  return QString::fromLatin1(texte);
}

QString _xml(const QString& texte) { return xml::echapper(texte); }

namespace {

using Attributs = std::vector<std::pair<const char*, QString>>;

// "<" and the name, then each attribute in the order given; the tag is left
// open for its caller to end.
void ouvrir(QString& s, const char* nom, const Attributs& attributs) {
  s += QLatin1Char('<');
  s += QLatin1String(nom);
  for (const auto& [attribut, valeur] : attributs) {
    s += QLatin1Char(' ');
    s += QLatin1String(attribut);
    s += QLatin1String("=\"");
    // Written as it stands: values here are numbers, colours and fixed words. Any free text added
    // as an attribute must go through _xml first.
    s += valeur;
    s += QLatin1Char('"');
  }
}

// One element on its line: empty ("/>"), or its content and its end tag.
void element(QString& s, const char* nom, const Attributs& attributs, const QString* contenu = nullptr) {
  ouvrir(s, nom, attributs);
  // A null pointer and an empty string differ: the latter still gets a start and an end tag. The
  // content must already be escaped.
  if (contenu == nullptr) {
    s += QLatin1String("/>\n");
    return;
  }
  s += QLatin1Char('>');
  s += *contenu;
  s += QLatin1String("</");
  s += QLatin1String(nom);
  s += QLatin1String(">\n");
}

QString listePoints(const std::vector<QPointF>& liste) {
  QStringList textes;
  textes.reserve(qsizetype(liste.size()));
  for (const QPointF& p : liste) textes.append(_n(p.x()) + QLatin1Char(',') + _n(p.y()));
  return textes.join(QLatin1Char(' '));
}

// Visitor with one overload per kind of shape; a kind added to Forme needs its own here, or
// std::visit does not compile. It holds references only, so the string and the palette must
// outlive it.
struct EcrivainSvg {
  QString& s;
  const Palette& palette;

  QString c(const Teinte& t) const { return _hex(palette.couleur(t)); }

  void operator()(const Rect& r) const {
    Attributs a{{"x", _n(r.x)}, {"y", _n(r.y)}, {"width", _n(r.largeur)}, {"height", _n(r.hauteur)}};
    if (r.rayon > 0) a.emplace_back("rx", _n(r.rayon));
    a.emplace_back("fill", c(r.teinte));
    element(s, "rect", a);
  }
  void operator()(const Trait& t) const {
    element(s, "line",
            {{"x1", _n(t.x1)},
             {"y1", _n(t.y1)},
             {"x2", _n(t.x2)},
             {"y2", _n(t.y2)},
             {"stroke", c(t.teinte)},
             {"stroke-width", _n(t.epaisseur)}});
  }
  void operator()(const Trace& t) const {
    // A filled outline is a polygon even when `ferme` is false, and is written without a stroke,
    // so its `epaisseur` has no effect.
    const char* nom = t.rempli || t.ferme ? "polygon" : "polyline";
    if (t.rempli) {
      element(s, nom, {{"points", listePoints(t.points)}, {"fill", c(t.teinte)}});
      return;
    }
    // The fill must be refused explicitly: SVG fills even an open polyline with black by default.
    element(s, nom,
            {{"points", listePoints(t.points)},
             {"fill", QStringLiteral("none")},
             {"stroke", c(t.teinte)},
             {"stroke-width", _n(t.epaisseur)},
             {"stroke-linejoin", QStringLiteral("round")}});
  }
  void operator()(const Disque& d) const {
    element(s, "circle", {{"cx", _n(d.x)}, {"cy", _n(d.y)}, {"r", _n(d.rayon)}, {"fill", c(d.teinte)}});
  }
  void operator()(const Ecrit& e) const {
    // Indexed by the numeric value of `ancre`, so this order must follow that of its enumerators.
    static const char* ancres[] = {"start", "middle", "end"};
    Attributs a{{"x", _n(e.x)},
                {"y", _n(e.y)},
                {"font-size", _n(e.taille)},
                {"text-anchor", QLatin1String(ancres[static_cast<int>(e.ancre)])}};
    if (e.gras) a.emplace_back("font-weight", QStringLiteral("600"));
    a.emplace_back("fill", c(e.teinte));
    const QString texte = _xml(e.texte);
    element(s, "text", a, &texte);
  }
};

}  // namespace

QString enSvg(const Dessin& dessin, const Palette& palette) {
  // Used for both the viewBox and the size, so that one unit of the drawing is one SVG pixel.
  const QString largeur = _n(dessin.largeur), hauteur = _n(dessin.hauteur);
  QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  ouvrir(s, "svg",
         {{"xmlns", QStringLiteral("http://www.w3.org/2000/svg")},
          {"viewBox", QStringLiteral("0 0 ") + largeur + QLatin1Char(' ') + hauteur},
          {"width", largeur},
          {"height", hauteur},
          {"font-family", QStringLiteral("Inter, Arial, sans-serif")},
          {"role", QStringLiteral("img")}});
  s += QLatin1String(">\n");
  if (!dessin.titre.isEmpty()) {
    const QString titre = _xml(dessin.titre);
    element(s, "title", {}, &titre);
  }
  // SVG paints in document order: the background must come before the shapes, and later shapes
  // cover earlier ones.
  element(s, "rect", {{"width", largeur}, {"height", hauteur}, {"fill", _hex(palette.fond)}});
  const EcrivainSvg ecrivain{s, palette};
  for (const Forme& forme : dessin.formes) std::visit(ecrivain, forme);
  s += QLatin1String("</svg>\n");
  return s;
}

}  // namespace dessin

}  // namespace tessamuro

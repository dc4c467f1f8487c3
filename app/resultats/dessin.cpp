#include "resultats/dessin.h"

#include "systeme/xml.h"

#include <QChar>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace tessamuro {

const Teinte& teinteDe(const Forme& forme) {
  return std::visit([](const auto& f) -> const Teinte& { return f.teinte; }, forme);
}

std::uint32_t Palette::couleur(const Teinte& teinte) const {
  std::uint32_t base = 0;
  switch (teinte.encre) {
    case Encre::texte: base = texte; break;
    case Encre::doux: base = doux; break;
    case Encre::grille: base = grille; break;
    case Encre::fond: base = fond; break;
    case Encre::serie: {
      if (series.empty()) throw std::invalid_argument("palette sans couleur de série");
      const auto n = static_cast<long long>(series.size());
      const long long i = ((static_cast<long long>(teinte.serie) % n) + n) % n;
      base = series[static_cast<size_t>(i)];
      break;
    }
  }
  // A NaN strength counts as none.
  const double f = std::isnan(teinte.force) ? 0.0 : std::clamp(teinte.force, 0.0, 1.0);
  if (f == 1.0) return base;
  const auto canal = [&](int decalage) -> std::uint32_t {
    const double c = (base >> decalage) & 0xFF;
    const double b = (fond >> decalage) & 0xFF;
    return static_cast<std::uint32_t>(std::round(b + (c - b) * f)) << decalage;
  };
  return 0xFF000000u | canal(16) | canal(8) | canal(0);
}

namespace dessin {

namespace {

const QString points = QStringLiteral("ijl.,;:!|' ");
const QString larges = QStringLiteral("mwMW%");
const QString ellipse = QString(QChar(0x2026));

double facteur(char32_t c) {
  if (c < 0x10000 && points.contains(QChar(static_cast<char16_t>(c)))) return 0.3;
  if (c < 0x10000 && larges.contains(QChar(static_cast<char16_t>(c)))) return 0.9;
  if (QChar::toUpper(c) == c && QChar::toLower(c) != c) return 0.68;
  return 0.56;
}

// The text without its last code point (a surrogate pair goes whole).
QString sansDernier(const QString& texte) {
  qsizetype n = texte.size() - 1;
  if (n > 0 && texte.at(n).isLowSurrogate() && texte.at(n - 1).isHighSurrogate()) --n;
  return texte.left(n);
}

qsizetype codePoints(const QString& texte) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < texte.size(); ++i)
    if (!(texte.at(i).isLowSurrogate() && i > 0 && texte.at(i - 1).isHighSurrogate())) ++n;
  return n;
}

}  // namespace

double largeurTexte(const QString& texte, double taille) {
  double somme = 0;
  for (char32_t c : texte.toUcs4()) somme += facteur(c);
  return somme * taille;
}

QString couper(const QString& texte, double largeurMax) {
  constexpr double taille = 12;
  if (largeurTexte(texte, taille) <= largeurMax) return texte;
  QString reste = texte;
  while (codePoints(reste) > 1 && largeurTexte(reste + ellipse, taille) > largeurMax) reste = sansDernier(reste);
  qsizetype fin = reste.size();
  while (fin > 0 && reste.at(fin - 1).isSpace()) --fin;
  return reste.left(fin) + ellipse;
}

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
    for (int k = n; k >= 0; --k) contour.push_back(point(interieur, k));
  } else {
    contour.emplace_back(cx, cy);
  }
  return contour;
}

// ---------------------------------------------------------------------------
// SVG

QString _hex(std::uint32_t couleur) {
  return QLatin1Char('#') + QStringLiteral("%1").arg(couleur & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString _n(double valeur) {
  if (!std::isfinite(valeur)) return QStringLiteral("0");
  const double a = std::abs(valeur);
  std::string texte;
  // The only values exactly half-way between two hundredths are m/8 with m
  // odd; they round away from zero. Every other value has one nearest
  // hundredth, which to_chars finds from its exact binary value.
  const double huitiemes = a * 8;
  if (a < 1e15 && huitiemes == std::floor(huitiemes) && std::fmod(huitiemes, 2) == 1) {
    const auto centiemes = static_cast<long long>(a * 100 + 0.5);
    const long long reste = centiemes % 100;
    texte = std::to_string(centiemes / 100) + (reste < 10 ? ".0" : ".") + std::to_string(reste);
  } else {
    char tampon[400];  // the largest double has 309 digits before the point
    const auto fin = std::to_chars(std::begin(tampon), std::end(tampon), a, std::chars_format::fixed, 2).ptr;
    texte.assign(tampon, fin);
  }
  while (texte.back() == '0') texte.pop_back();
  if (texte.back() == '.') texte.pop_back();
  if (valeur < 0 && texte != "0") texte.insert(texte.begin(), '-');
  return QString::fromLatin1(texte);
}

QString _xml(const QString& texte) { return xml::echapper(texte); }

namespace {

// Appends one attribute: a space, the name, "=" and the value in quotes.
void attribut(QString& s, const char* nom, const QString& valeur) {
  s += QLatin1Char(' ');
  s += QLatin1String(nom);
  s += QLatin1String("=\"");
  s += valeur;
  s += QLatin1Char('"');
}

QString listePoints(const std::vector<QPointF>& liste) {
  QStringList textes;
  textes.reserve(qsizetype(liste.size()));
  for (const QPointF& p : liste) textes.append(_n(p.x()) + QLatin1Char(',') + _n(p.y()));
  return textes.join(QLatin1Char(' '));
}

struct EcrivainSvg {
  QString& s;
  const Palette& palette;

  QString c(const Teinte& t) const { return _hex(palette.couleur(t)); }

  void operator()(const Rect& r) const {
    s += QLatin1String("<rect");
    attribut(s, "x", _n(r.x));
    attribut(s, "y", _n(r.y));
    attribut(s, "width", _n(r.largeur));
    attribut(s, "height", _n(r.hauteur));
    if (r.rayon > 0) attribut(s, "rx", _n(r.rayon));
    attribut(s, "fill", c(r.teinte));
    s += QLatin1String("/>\n");
  }
  void operator()(const Trait& t) const {
    s += QLatin1String("<line");
    attribut(s, "x1", _n(t.x1));
    attribut(s, "y1", _n(t.y1));
    attribut(s, "x2", _n(t.x2));
    attribut(s, "y2", _n(t.y2));
    attribut(s, "stroke", c(t.teinte));
    attribut(s, "stroke-width", _n(t.epaisseur));
    s += QLatin1String("/>\n");
  }
  void operator()(const Trace& t) const {
    s += t.rempli || t.ferme ? QLatin1String("<polygon") : QLatin1String("<polyline");
    attribut(s, "points", listePoints(t.points));
    if (t.rempli) {
      attribut(s, "fill", c(t.teinte));
    } else {
      attribut(s, "fill", QStringLiteral("none"));
      attribut(s, "stroke", c(t.teinte));
      attribut(s, "stroke-width", _n(t.epaisseur));
      attribut(s, "stroke-linejoin", QStringLiteral("round"));
    }
    s += QLatin1String("/>\n");
  }
  void operator()(const Disque& d) const {
    s += QLatin1String("<circle");
    attribut(s, "cx", _n(d.x));
    attribut(s, "cy", _n(d.y));
    attribut(s, "r", _n(d.rayon));
    attribut(s, "fill", c(d.teinte));
    s += QLatin1String("/>\n");
  }
  void operator()(const Ecrit& e) const {
    static const QString ancres[] = {QStringLiteral("start"), QStringLiteral("middle"), QStringLiteral("end")};
    s += QLatin1String("<text");
    attribut(s, "x", _n(e.x));
    attribut(s, "y", _n(e.y));
    attribut(s, "font-size", _n(e.taille));
    attribut(s, "text-anchor", ancres[static_cast<int>(e.ancre)]);
    if (e.gras) attribut(s, "font-weight", QStringLiteral("600"));
    attribut(s, "fill", c(e.teinte));
    s += QLatin1Char('>');
    s += _xml(e.texte);
    s += QLatin1String("</text>\n");
  }
};

}  // namespace

QString enSvg(const Dessin& dessin, const Palette& palette) {
  const QString largeur = _n(dessin.largeur), hauteur = _n(dessin.hauteur);
  QString s;
  s += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg");
  attribut(s, "xmlns", QStringLiteral("http://www.w3.org/2000/svg"));
  attribut(s, "viewBox", QStringLiteral("0 0 ") + largeur + QLatin1Char(' ') + hauteur);
  attribut(s, "width", largeur);
  attribut(s, "height", hauteur);
  attribut(s, "font-family", QStringLiteral("Inter, Arial, sans-serif"));
  attribut(s, "role", QStringLiteral("img"));
  s += QLatin1String(">\n");
  if (!dessin.titre.isEmpty()) s += QLatin1String("<title>") + _xml(dessin.titre) + QLatin1String("</title>\n");
  s += QLatin1String("<rect");
  attribut(s, "width", largeur);
  attribut(s, "height", hauteur);
  attribut(s, "fill", _hex(palette.fond));
  s += QLatin1String("/>\n");
  const EcrivainSvg ecrivain{s, palette};
  for (const Forme& forme : dessin.formes) std::visit(ecrivain, forme);
  s += QLatin1String("</svg>\n");
  return s;
}

}  // namespace dessin

}  // namespace tessamuro

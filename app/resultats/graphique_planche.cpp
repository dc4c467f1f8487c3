// The shared pieces of a chart: heading, legend, source line, the vertical
// value axis and the category labels under a plot.
#include "resultats/graphique_planche.h"

#include <algorithm>

namespace tessamuro::graphique {

Planche::Planche(double largeur, Reglages reglages, Ecriture ecriture)
    : largeur_(largeur), reglages_(std::move(reglages)), ecriture_(std::move(ecriture)) {}

Dessin Planche::dessin(const QString& titre) const { return Dessin{largeur_, y_, formes_, titre}; }

double Planche::_hauteurZone() const { return std::clamp(largeur_ / 2, 180.0, 300.0); }

int Planche::indexCouleur(qsizetype decalage) const {
  // Each term is reduced before the addition, which keeps the sum small for any stored colour.
  // Colour -1 with shift 0 gives 5; colour 4 with shift 3 gives 13 % 6 = 1.
  const long long i = (static_cast<long long>(reglages_.couleur) % 6 + 6 + decalage % 6) % 6;
  return static_cast<int>(i);
}

Teinte Planche::teinteSerie(qsizetype j, double force) const {
  // Six colours are available, so series 6 takes the colour of series 0 again, at 0.55 of the
  // strength to tell them apart.
  return Teinte{indexCouleur(j), Encre::serie, j < 6 ? force : force * 0.55};
}

QString Planche::ecrire(double valeur, int decimales) const {
  if (ecriture_) return ecriture_(valeur, decimales);
  return std::isfinite(valeur) ? QString::number(valeur, 'f', std::max(0, decimales)) : QString();
}

void Planche::texte(Teinte teinte, double x, double y, const QString& texte, Ancre ancre, bool gras, double taille) {
  formes_.push_back(Ecrit{teinte, x, y, taille, texte, gras, ancre});
}

void Planche::entete(const QString& titre, const QString& sousTitre) {
  for (const QString& ligne : dessin::plier(titre, largeur_, 16)) {
    // The height is advanced first, so `y_` is the bottom of the line and the text stands slightly
    // above it.
    y_ += 22;
    texte(teinteTexte, 0, y_ - 6, ligne, Ancre::debut, true, 16);
  }
  for (const QString& ligne : dessin::plier(sousTitre, largeur_, 12)) {
    y_ += 18;
    texte(teinteDoux, 0, y_ - 5, ligne, Ancre::debut);
  }
  // The gap is added only when something is above it; with no heading the next piece starts at 0.
  if (y_ > 0) y_ += 8;
}

void Planche::legende(const QStringList& noms) {
  y_ += 18;
  double x = 0;
  for (qsizetype i = 0; i < noms.size(); ++i) {
    const QString court = dessin::couper(noms[i], largeur_ - 18);
    // A 12-point square, 6 points, the name and 16 points before the next.
    const double avance = dessin::largeurTexte(court, 12) + 34;
    // The 16 points after a name may overhang the edge. At width 450, an entry with a 50-point
    // name advances by 84 and still fits at x = 382. Testing `x > 0` stops the first entry of a
    // row from wrapping, which would leave an empty row.
    if (x > 0 && x + avance - 16 > largeur_) {
      y_ += 18;
      x = 0;
    }
    formes_.push_back(Rect{teinteSerie(i), x, y_ - 12, 12, 12, 3});
    texte(teinteTexte, x + 18, y_ - 2, court, Ancre::debut);
    x += avance;
  }
  y_ += 10;
}

void Planche::pied(const QString& source) {
  if (source.isEmpty()) return;
  y_ += 4;
  for (const QString& ligne : dessin::plier(source, largeur_, 12)) {
    y_ += 16;
    texte(teinteDoux, 0, y_ - 4, ligne, Ancre::debut);
  }
}

double Planche::AxeY::py(double v) const {
  // Linear, with y growing downwards: the low value falls on `base`, the high one on `sommet`. On
  // a scale of 0 to 100 between y = 243 and y = 18, the value 25 stands at 186.75. Values outside
  // the scale are not held back here.
  return sommet + (base - sommet) * (1 - (v - valeurBasse) / (valeurHaute - valeurBasse));
}

Planche::AxeY Planche::_axeY(double bas, double haut, double pas, const QString& unite) {
  const int d = _decimales(pas);
  const std::vector<double> graduations = _graduations(bas, haut, pas);
  // All labels are written and measured before anything is drawn, because the widest one fixes the
  // left edge of every grid line.
  QStringList libelles;
  double w = 0;
  for (double v : graduations) {
    libelles.append(ecrire(v, d) + unite);
    w = std::max(w, dessin::largeurTexte(libelles.back(), 12));
  }
  AxeY axe;
  axe.x0 = w + 8;
  axe.sommet = y_ + 18;  // room for the top label
  axe.base = axe.sommet + _hauteurZone();
  axe.valeurBasse = bas;
  axe.valeurHaute = haut;
  for (size_t i = 0; i < graduations.size(); ++i) {
    const double y = axe.py(graduations[i]);
    formes_.push_back(Trait{teinteGrille, axe.x0, y, largeur_, y, 1});
    texte(teinteDoux, w, y + 4, libelles[qsizetype(i)], Ancre::fin);
  }
  // Leaves the height at the plot's bottom, without room for category labels; `_categories` adds
  // that itself.
  y_ = axe.base;
  return axe;
}

void Planche::_categories(const QStringList& libelles, double x0, double base, double largeurCase) {
  // Label i is centred in its slot: with x0 = 40 and slots of 100, the centres are 90, 190 and so
  // on. The cut leaves 4 points between neighbours.
  for (qsizetype i = 0; i < libelles.size(); ++i)
    texte(teinteTexte, (i + 0.5) * largeurCase + x0, base + 18, dessin::couper(libelles[i], largeurCase - 4),
          Ancre::milieu);
  y_ = base + 24;
}

}  // namespace tessamuro::graphique

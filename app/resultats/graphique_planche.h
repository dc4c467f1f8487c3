// The layout of one chart in progress: the shapes laid out so far and the
// height reached. Pieces are laid out from top to bottom (heading, legend,
// plot, source line); each starts at `y()` and leaves it at its bottom, and
// appends its shapes in painting order. Private to `graphique::dessiner`;
// its pieces are reachable here so that they can be checked one by one.
#pragma once

#include "resultats/graphique.h"

namespace tessamuro::graphique {

class Planche {
 public:
  Planche(double largeur, Reglages reglages, Ecriture ecriture);

  double y() const { return y_; }
  const std::vector<Forme>& formes() const { return formes_; }
  // The drawing of what was laid out, as tall as `y()`.
  Dessin dessin(const QString& titre) const;

  // The height of a plot area: half the width, within 180 … 300.
  double _hauteurZone() const;

  // Shared pieces.
  void entete(const QString& titre, const QString& sousTitre);
  void legende(const QStringList& noms);
  void pied(const QString& source);

  // The vertical value axis: grid lines and graduation labels from `bas` to
  // `haut`; the plot's left edge, its bottom and where a value stands.
  struct AxeY {
    double x0 = 0;
    double base = 0;    // y of the plot's bottom
    double sommet = 0;  // y of the plot's top
    double valeurBasse = 0;
    double valeurHaute = 1;
    double py(double v) const;
  };
  AxeY _axeY(double bas, double haut, double pas, const QString& unite);
  // One label per slot under the plot, cut to the slot.
  void _categories(const QStringList& libelles, double x0, double base, double largeurCase);

  // The plots of the chart types.
  void verticales(const Series& series, bool empilees);
  void horizontales(const Series& series);
  void courbes(const Series& series, bool aires);
  void secteurs(const Series& series, bool anneau);
  void radar(const Series& series);
  void chaleur(const Series& series);
  void histogramme(const Classes& classes);
  void nuage(const Points& points);
  void boites(const Boites& boites);

 private:
  // The tint of series or category j: the settings' colour shifted by j,
  // paler from the seventh on.
  Teinte teinteSerie(qsizetype j, double force = 1) const;
  // The colour index (couleur + decalage) modulo 6, taken non-negative.
  int indexCouleur(qsizetype decalage) const;
  QString ecrire(double valeur, int decimales) const;
  void texte(Teinte teinte, double x, double y, const QString& texte, Ancre ancre, bool gras = false,
             double taille = 12);

  double largeur_;
  Reglages reglages_;
  Ecriture ecriture_;
  std::vector<Forme> formes_;
  double y_ = 0;
};

}  // namespace tessamuro::graphique

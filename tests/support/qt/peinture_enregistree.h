// A paint device that records what is painted on it instead of drawing:
// the bounding boxes of paths, the lines and the texts with their font,
// colour and place, all in device units (points for printed pages).
#pragma once

#include <QColor>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QStringList>

#include <memory>
#include <vector>

namespace tessamuro::essais {

struct EcritEnregistre {
  QString texte;
  QPointF origine;  // the start of its baseline
  double largeur = 0;
  bool gras = false;
  double taille = 0;  // in device units, the painter's scale applied
  QColor couleur;
};

// How a path was painted: its outline stroked, its inside filled.
struct StyleChemin {
  bool trace = false;
  bool rempli = false;
  double epaisseur = 0;  // in device units
  QColor couleur;        // of the brush when filled, else of the pen
};

struct PeintureEnregistree {
  std::vector<QRectF> chemins;  // bounding boxes of the paths
  std::vector<StyleChemin> styles;  // the same paths' styles
  std::vector<QLineF> traits;
  QStringList textes;  // each text item, in drawing order
  std::vector<EcritEnregistre> ecrits;  // the same, in detail
};

class EnregistrementPeinture : public QPaintDevice {
 public:
  // A page of `largeur` × `hauteur` units at 72 dpi.
  explicit EnregistrementPeinture(int largeur = 596, int hauteur = 842);
  ~EnregistrementPeinture() override;
  QPaintEngine* paintEngine() const override;
  PeintureEnregistree peinture;

 protected:
  int metric(PaintDeviceMetric m) const override;

 private:
  int largeur_;
  int hauteur_;
  std::unique_ptr<QPaintEngine> moteur_;
};

}  // namespace tessamuro::essais

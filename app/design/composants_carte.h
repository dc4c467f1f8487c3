// The region map `TmCarteRegions`: the regions of a country drawn from their
// outlines and coloured by the rank of their value in five classes (a
// choropleth map), the region under the pointer named above the map with its
// detail, and the source below it. The component knows nothing of what the
// values are; it shows whatever value and detail it is given.
//
// Rules kept here:
// - classes are quintiles by rank, not by value, so a few extreme values never
//   leave classes empty;
// - longitude and latitude get the same scale, north up, fitted to the width;
// - where outlines overlap, the region that comes first in the list wins.
#pragma once

#include "design/composant.h"

#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tessamuro {

struct TmRegionCarte {
  QString nom;
  QString detail;
  qint64 valeur = 0;
  // Rings of (longitude, latitude); a region may have several.
  std::vector<std::vector<QPointF>> contours;
};

namespace composants_carte {

// The class, 0 (lowest values) to 4, of each region by index.
std::vector<int> paliers(const std::vector<TmRegionCarte>& regions);

// The regions' outlines projected for one width.
class Projection {
 public:
  Projection(const std::vector<TmRegionCarte>& regions, double largeur);

  double hauteur() const { return hauteur_; }
  const std::vector<QPainterPath>& chemins() const { return chemins_; }
  // The index of the first region whose outline holds the point, if any.
  std::optional<int> regionSous(const QPointF& point) const;
  // Where a (longitude, latitude) point lies on the map, north up.
  QPointF versCarte(const QPointF& lonLat) const { return {(lonLat.x() - minX_) * k_, (maxY_ - lonLat.y()) * k_}; }

 private:
  double minX_ = 0, maxY_ = 0, k_ = 1;
  double hauteur_ = 0;
  std::vector<QPainterPath> chemins_;
};

// The five class colours, from the lowest values to the highest, and the
// colour of the region pointed at.
std::array<QColor, 5> couleursClasses(bool sombre);
QColor couleurPointee(bool sombre);

}  // namespace composants_carte

class TmCarteRegions : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmCarteRegions(std::vector<TmRegionCarte> regions, const QString& indication, const QString& source,
                 const QString& libelleSemantique, QWidget* parent = nullptr);

  // New regions: the classes are computed again, the pointed region stays
  // (none when the list no longer has it).
  void setRegions(std::vector<TmRegionCarte> regions);
  const std::vector<int>& paliers() const { return paliers_; }

  std::optional<int> pointee() const { return pointee_; }
  void setPointee(std::optional<int> index);
  // The line above the map as shown: the indication, or name and detail.
  QString ligneInformation() const;

  // The map under the information line, in map coordinates from its corner.
  QWidget* carte() const { return carte_; }

 private:
  friend class CarteRegionsVue;

  std::vector<TmRegionCarte> regions_;
  std::vector<int> paliers_;
  QString indication_;
  std::optional<int> pointee_;
  QWidget* information_ = nullptr;
  QWidget* carte_ = nullptr;
};

}  // namespace tessamuro

// The geometry and the pictures of the map: the web-Mercator projection, the
// camera of a map view (centre and fractional zoom), frames fitted to a view,
// and the tiles fetched from the tile server named by the build.
//
// Rules kept here:
// - positions live in world units, (0, 0) at the north-west corner of the
//   projection and (1, 1) at its south-east one, whatever the zoom; a view
//   turns them into pixels with its camera alone;
// - zooms stay within 2 and 18, the tile server's range;
// - without a tile server address nothing is ever requested: a tile server
//   learns where the interviews took place;
// - a tile is asked for once while it is awaited; one that failed is not
//   asked for again by the same source; answers go through a disk cache, so
//   a map opened again shows the tiles already fetched without the network.
#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <deque>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace tessamuro {

// A frame of positions in decimal degrees.
struct CadreGeo {
  double sud = 0;
  double ouest = 0;
  double nord = 0;
  double est = 0;
  friend bool operator==(const CadreGeo&, const CadreGeo&) = default;
};

namespace mercator {

inline constexpr double zoomMin = 2;
inline constexpr double zoomMax = 18;
inline constexpr int coteTuile = 256;

// World units of a position; the latitude is held within ±85.0511°, where
// the projection ends.
QPointF versMonde(double latitude, double longitude);
// (latitude, longitude) of world units.
std::pair<double, double> depuisMonde(QPointF monde);

// The tile holding a position at a whole zoom (the usual formula:
// x = ⌊(λ + 180) / 360 · 2^z⌋, y = ⌊(1 − asinh(tan φ) / π) / 2 · 2^z⌋), each
// kept inside the 2^z tiles of that zoom.
std::pair<int, int> tuile(double latitude, double longitude, int zoom);

// The size of the world in pixels at a zoom: 256 · 2^zoom.
double tailleMonde(double zoom);

}  // namespace mercator

// What a map view shows: the world point at its middle and its zoom.
struct Camera {
  QPointF centre{0.5, 0.5};
  double zoom = 6;

  QPointF versEcran(QPointF monde, QSizeF vue) const;
  QPointF versMonde(QPointF ecran, QSizeF vue) const;
  // The positions the view shows.
  CadreGeo cadre(QSizeF vue) const;

  // The camera that shows the whole frame in the view less `marge` pixels on
  // each side, at the largest zoom that does, never above `zoomMaximum` nor
  // outside 2..18 (a frame of one point gets `zoomMaximum`).
  static Camera ajustee(const CadreGeo& cadre, QSizeF vue, double marge, double zoomMaximum = mercator::zoomMax);
};

// Where the tiles come from.
struct ReglagesTuiles {
  // The server's base address; empty: no tiles, nothing sent.
  QString adresse;
  QString agent;  // the User-Agent header
  // The disk cache's folder; empty: answers are kept in memory only.
  QString dossierCache;
};

namespace tuiles {

// The build's settings, with the user's cache folder. A server without a
// User-Agent setting is sent "Tessamuro/" and the version.
ReglagesTuiles reglagesDeConstruction();
// The address of one tile: the base address, "/" when it has none at its
// end, then "{z}/{x}/{y}.png".
QUrl adresseTuile(const QString& base, int z, int x, int y);

}  // namespace tuiles

// The tiles of one map view: pictures held in memory, requests in flight,
// newer wishes first.
class SourceTuiles : public QObject {
  Q_OBJECT

 public:
  explicit SourceTuiles(ReglagesTuiles reglages, QObject* parent = nullptr);
  ~SourceTuiles() override;

  bool active() const { return !reglages_.adresse.isEmpty(); }

  // The tile's picture when it is held; otherwise asks for it (once) and
  // gives none.
  const QImage* tuile(int z, int x, int y);
  // Requests sent and not answered yet, and those waiting their turn.
  int enCours() const { return int(enVol_.size()); }
  int enFile() const { return int(file_.size()); }

 signals:
  // A tile arrived: the view repaints.
  void arrivee();

 private:
  static quint64 cle(int z, int x, int y);
  void lancer();
  void recue(QNetworkReply* reponse, quint64 cle);

  ReglagesTuiles reglages_;
  QNetworkAccessManager* reseau_ = nullptr;
  QCache<quint64, QImage> images_;
  QHash<quint64, QNetworkReply*> enVol_;
  std::deque<quint64> file_;  // the newest wish at the front
  QSet<quint64> attendues_;   // in flight or waiting
  QSet<quint64> echecs_;
};

}  // namespace tessamuro

// The tile view of the map screens: a web-Mercator camera that pans and zooms
// (2 to 18), and, bottom to top, the tiles (online), the outlines, the place
// labels, the numbered pins and the marker of a searched place. It knows
// nothing of interviews or places: what it draws comes in as plain values in
// world units, and taps go out as signals.
//
// Rules kept here:
// - one paint draws only what lies in the view, and of pins falling on one
//   pixel only the last drawn (the others are hidden under it); the pins are
//   stamped from two pictures made once per theme and their numbers from
//   texts laid out once, so that ten thousand pins repaint within a frame;
// - a camera change is reported after it is made, every time; the view does
//   not decide what the screen rebuilds;
// - a press that moves less than a few pixels is a tap: on a pin it names the
//   pin (the one drawn last wins), elsewhere it gives the world point;
// - for screen readers the pins in view are buttons named by their number
//   after a label the screen gives, and pressing one is tapping it.
#pragma once

#include "carte/tuiles.h"
#include "design/composant.h"

#include <QLineF>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QStaticText>

#include <optional>
#include <vector>

namespace tessamuro {

// A place name drawn on the map.
struct EtiquetteCarte {
  QPointF monde;
  QString nom;
  bool grasse = false;
};

class VueCarte : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  // Pin sizes, across.
  static constexpr int diametrePastille = 28;
  static constexpr int diametreChoisie = 34;

  // `source` gives the tiles; none (or an inactive one) draws no tiles.
  explicit VueCarte(SourceTuiles* source, QWidget* parent = nullptr);

  // Tiles under the rest, and outlines drawn unfilled, when online.
  void setEnLigne(bool enLigne);
  bool enLigne() const { return enLigne_; }
  // Rings in world units.
  void setContours(const std::vector<QPolygonF>& anneaux);
  void setEtiquettes(std::vector<EtiquetteCarte> etiquettes);
  const std::vector<EtiquetteCarte>& etiquettes() const { return etiquettes_; }
  // The pins, drawn in this order, each with its number.
  void setPastilles(std::vector<QPointF> positions, QStringList numeros);
  // What a screen reader says before a pin's number ("Entretien n° ").
  void setLibellePastille(const QString& libelle) { libellePastille_ = libelle; }
  QString nomPastille(int index) const { return libellePastille_ + numerosTexte_.value(index); }
  int nombrePastilles() const { return int(pastilles_.size()); }
  // The pins whose centre lies in the view, in drawing order.
  std::vector<int> pastillesVisibles() const;
  // As a tap on the pin.
  void toucherPastille(int index) { emit pastilleTouchee(index); }
  void setChoisie(std::optional<int> index);
  void setRepere(std::optional<QPointF> monde);

  const Camera& camera() const { return camera_; }
  CadreGeo cadreVisible() const { return camera_.cadre(QSizeF(size())); }
  // Moves the camera at once.
  void allerA(QPointF monde, double zoom);
  // Shows the frame; before the view has its size, as soon as it gets it.
  void ajuster(const CadreGeo& cadre, double marge, double zoomMaximum);
  // The zoom plus `pas`, within 2..18, around the centre.
  void zoomer(double pas);
  // Moves the camera by pixels.
  void deplacer(QPointF pixels);

  // The index of the pin drawn at that point of the view, the last drawn first.
  std::optional<int> pastilleEn(QPointF point) const;
  QPointF positionPastille(int index) const { return pastilles_[std::size_t(index)]; }
  QPointF ecranDe(QPointF monde) const { return camera_.versEcran(monde, QSizeF(size())); }

  QSize sizeHint() const override { return {640, 480}; }
  QSize minimumSizeHint() const override { return {120, 120}; }

 signals:
  void cameraChangee();
  void touchee(QPointF monde);
  void pastilleTouchee(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void actualiserTheme() override;

 private:
  void peindreTuiles(QPainter& p);
  void peindreContours(QPainter& p);
  void peindreEtiquettes(QPainter& p);
  void peindrePastilles(QPainter& p);
  void peindreRepere(QPainter& p);
  void preparerTimbres();
  void changer(Camera camera);

  SourceTuiles* source_;
  bool enLigne_ = false;
  Camera camera_;
  struct Ajustement {
    CadreGeo cadre;
    double marge;
    double zoomMaximum;
  };
  std::optional<Ajustement> ajustement_;

  QPainterPath contours_;
  // Every border once: neighbours share their border's points, and a border
  // stroked for each side would be drawn twice, twice as opaque. Lines, not
  // a path: Qt strokes a path wider than 1 px as one outline, and the
  // country's takes over 100 ms at 1920 by 1080.
  std::vector<QLineF> bords_;
  std::vector<EtiquetteCarte> etiquettes_;
  std::vector<QPointF> pastilles_;
  std::vector<QStaticText> numeros_;
  QStringList numerosTexte_;
  QString libellePastille_;
  std::vector<int> taillesNumeros_;  // font pixel size of each number
  std::optional<int> choisie_;
  std::optional<QPointF> repere_;

  // The pin pictures, plain and chosen, made for the theme and pixel ratio.
  QPixmap timbre_, timbreChoisi_;
  qreal ratioTimbres_ = 0;

  std::optional<QPointF> appui_;
  QPointF dernier_;
  bool glisse_ = false;
};

}  // namespace tessamuro

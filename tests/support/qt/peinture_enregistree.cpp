/*
 * Records painting instead of drawing it. QPainter asks the device for its engine, and the engine
 * appends each path, line and text it receives to the device's public record, already mapped to
 * device units. Pen, brush and transform are read from the active painter at the moment of each
 * call, so state updates need no handling. A path adds one entry to both boxes and styles, a text
 * one to both text lists, so equal indexes describe the same item.
 */
#include "peinture_enregistree.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

namespace tessamuro::essais {

namespace {

class Enregistreur : public QPaintEngine {
 public:
  // AllFeatures makes QPainter pass pens, brushes and transforms through as they are instead of
  // emulating some of them first.
  explicit Enregistreur(PeintureEnregistree& p) : QPaintEngine(QPaintEngine::AllFeatures), p_(p) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawPath(const QPainterPath& path) override {
    const QPainter& p = *painter();
    p_.chemins.push_back(p.combinedTransform().mapRect(path.boundingRect()));
    const bool trace = p.pen().style() != Qt::NoPen;
    const bool rempli = p.brush().style() != Qt::NoBrush;
    // The width follows the horizontal scale: a pen of 2 under a scale of 1.5 is recorded as 3.
    p_.styles.push_back({.trace = trace,
                         .rempli = rempli,
                         .epaisseur = trace ? p.pen().widthF() * p.combinedTransform().m11() : 0,
                         .couleur = rempli ? p.brush().color() : p.pen().color()});
  }
  void drawTextItem(const QPointF& point, const QTextItem& item) override {
    const QTransform t = painter()->combinedTransform();
    p_.textes << item.text();
    p_.ecrits.push_back({.texte = item.text(),
                         .origine = t.map(point),
                         .largeur = item.width() * t.m11(),
                         .gras = item.font().weight() >= QFont::DemiBold,
                         .taille = item.font().pointSizeF() * t.m22(),
                         .couleur = painter()->pen().color()});
  }
  void drawLines(const QLineF* lignes, int n) override {
    for (int i = 0; i < n; ++i) p_.traits.push_back(painter()->combinedTransform().map(lignes[i]));
  }
  void drawRects(const QRectF* rects, int n) override {
    // As paths, so that their style is recorded too.
    for (int i = 0; i < n; ++i) {
      QPainterPath chemin;
      chemin.addRect(rects[i]);
      drawPath(chemin);
    }
  }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  Type type() const override { return QPaintEngine::User; }

 private:
  PeintureEnregistree& p_;
};

}  // namespace

// The engine keeps a reference to peinture, which is declared before moteur_ and so exists first
// and is destroyed last.
EnregistrementPeinture::EnregistrementPeinture(int largeur, int hauteur)
    : largeur_(largeur), hauteur_(hauteur), moteur_(std::make_unique<Enregistreur>(peinture)) {}

EnregistrementPeinture::~EnregistrementPeinture() = default;

QPaintEngine* EnregistrementPeinture::paintEngine() const { return moteur_.get(); }

int EnregistrementPeinture::metric(PaintDeviceMetric m) const {
  switch (m) {
    case PdmWidth: return largeur_;
    case PdmHeight: return hauteur_;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 72;
    case PdmDepth: return 32;
    case PdmDevicePixelRatio: return 1;
    // Qt divides this value by the same scale to get the fractional ratio, which must come out as
    // 1.
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
  }
}

}  // namespace tessamuro::essais

/*
 * Draws a pannable, zoomable map on a widget and turns presses on it into signals. Mouse, wheel,
 * key and programmatic moves end in `changer`, which clamps the camera, stores it, schedules a
 * repaint and emits `cameraChangee`; only `ajuster`, while the view has no usable size, sets the
 * camera directly and leaves the rest to `resizeEvent`. Setters replace the drawn data and call
 * `update`, and `paintEvent` then projects everything through the current camera, layer by layer.
 * Pins live in parallel vectors filled together by `setPastilles`, so one index serves painting,
 * hit testing and accessibility. Two accessibility classes expose the pins in view as buttons
 * whose press emits the same signal as a tap.
 */
#include "features/carte/vue_carte.h"

#include "design/icones.h"
#include "design/theme.h"

#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHash>
#include <QPointer>
#include <QWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

namespace tessamuro {

namespace {

// A press that moves less than this is a tap.
constexpr double seuilGlisse = 4;
// The room a number has inside a pin, between its borders.
constexpr double placeNumero = VueCarte::diametrePastille - 8;
constexpr int taillePoliceNumero = 12;
// Size of the box centred on each place: longer names are elided to its width, and it also serves
// as the culling margin in `peindreEtiquettes`.
constexpr QSizeF boiteEtiquette{140, 22};
constexpr int hauteurRepere = 40;

// Used for measuring, for laying out and for painting the numbers, so the three agree on the font.
QFont policeNumero(int taille) {
  QFont f = TmTypo::legendeForte.police();
  f.setPixelSize(taille);
  return f;
}

// One pin for screen readers: a button named by its number.
class AccessiblePastille : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  // `index` is the pin's rank in the whole list, not its rank among the visible children.
  AccessiblePastille(VueCarte* vue, int index) : vue_(vue), index_(index) {}

  // Screen readers may keep this interface after the pins were replaced by a shorter list or the
  // view was destroyed. The QPointer then reads null or the index falls past the end, so the
  // methods that read a pin check this first.
  bool isValid() const override { return vue_ && index_ < vue_->nombrePastilles(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return vue_ ? vue_->window()->windowHandle() : nullptr; }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
    return {};
  }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return vue_ ? QAccessible::queryAccessibleInterface(vue_) : nullptr; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name && isValid() ? vue_->nomPastille(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Screen coordinates, as Qt expects: the pin's centre less half the diameter, so a centre at
  // (100, 50) in the view gives a box starting at (86, 36), then mapped to global.
  QRect rect() const override {
    if (!isValid()) return {};
    const int d = VueCarte::diametrePastille;
    const QPoint c = vue_->ecranDe(vue_->positionPastille(index_)).toPoint();
    return QRect(vue_->mapToGlobal(c - QPoint(d / 2, d / 2)), QSize(d, d));
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State etat;
    etat.invalid = !isValid();
    return etat;
  }
  // The cast matters: the action interface is the second base, so its address differs from that of
  // `this` as a QAccessibleInterface.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // Goes through `toucherPastille`, so listeners of `pastilleTouchee` can't tell it from a mouse
  // tap.
  void doAction(const QString& action) override {
    if (action == pressAction() && isValid()) vue_->toucherPastille(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<VueCarte> vue_;
  int index_;
};

// The view for screen readers: its pins in view are its children, each
// interface made once and kept by the accessibility registry.
class AccessibleVueCarte : public QAccessibleWidget {
 public:
  explicit AccessibleVueCarte(VueCarte* vue) : QAccessibleWidget(vue, QAccessible::Graphic) {}
  // The registry owns the pin interfaces, so they are deleted through it by id, not with `delete`.
  ~AccessibleVueCarte() override {
    for (QAccessible::Id id : std::as_const(enfants_)) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return int(vue()->pastillesVisibles().size()); }
  // `index` counts visible pins while `enfants_` is keyed by the pin's own index. With pins 3, 7
  // and 9 in view, child 1 is pin 7; once pin 3 leaves the view, child 0 is pin 7 and still the
  // same interface.
  QAccessibleInterface* child(int index) const override {
    const std::vector<int> visibles = vue()->pastillesVisibles();
    if (index < 0 || std::size_t(index) >= visibles.size()) return nullptr;
    const int pastille = visibles[std::size_t(index)];
    auto it = enfants_.constFind(pastille);
    if (it == enfants_.cend())
      it = enfants_.insert(pastille, QAccessible::registerAccessibleInterface(new AccessiblePastille(vue(), pastille)));
    return QAccessible::accessibleInterface(*it);
  }
  // Only looks up and never creates: a pin with no entry in `enfants_` was never handed out, so it
  // can't be the one asked about.
  int indexOfChild(const QAccessibleInterface* enfant) const override {
    const std::vector<int> visibles = vue()->pastillesVisibles();
    for (std::size_t i = 0; i < visibles.size(); ++i) {
      auto it = enfants_.constFind(visibles[i]);
      if (it != enfants_.cend() && QAccessible::accessibleInterface(*it) == enfant) return int(i);
    }
    return -1;
  }

 private:
  VueCarte* vue() const { return static_cast<VueCarte*>(widget()); }
  // Pin index to registry id. Mutable because the const `child` fills it on demand.
  mutable QHash<int, QAccessible::Id> enfants_;
};

// Returning null for other classes lets Qt go on to its other factories.
QAccessibleInterface* fabriqueVueCarte(const QString&, QObject* objet) {
  if (auto* vue = qobject_cast<VueCarte*>(objet)) return new AccessibleVueCarte(vue);
  return nullptr;
}

}  // namespace

VueCarte::VueCarte(SourceTuiles* source, QWidget* parent) : TmSuivi<QWidget>(parent), source_(source) {
  // A static local runs its initialiser once, so the factory is installed with the first view and
  // not again for later ones.
  static const bool fabriqueInstallee = [] {
    QAccessible::installFactory(fabriqueVueCarte);
    return true;
  }();
  Q_UNUSED(fabriqueInstallee);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Tells Qt not to clear the background. This holds only as long as `paintEvent` fills the whole
  // rectangle before drawing anything else.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Qt merges pending updates, so a burst of arriving tiles doesn't cost one repaint each.
  if (source_) connect(source_, &SourceTuiles::arrivee, this, qOverload<>(&QWidget::update));
}

void VueCarte::setEnLigne(bool enLigne) {
  enLigne_ = enLigne;
  update();
}

// Builds two forms of the same rings: `contours_`, a path for the offline fill, and `bords_`,
// separate segments for the strokes.
void VueCarte::setContours(const std::vector<QPolygonF>& anneaux) {
  contours_ = QPainterPath();
  // Non-zero: a region in several parts or an island is filled whole, and a
  // ring turning the other way would be a hole.
  contours_.setFillRule(Qt::WindingFill);
  bords_.clear();
  std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> vus;
  // Keeps a segment unless it was already seen in either direction. The key puts the smaller end
  // first, so (1,2)-(0,5) and (0,5)-(1,2) both become (0,5)-(1,2). Shared borders match only if
  // their coordinates are exactly equal. The `a != b` test drops empty segments, among them the
  // closing one of a ring that already repeats its first point.
  const auto bord = [&](QPointF a, QPointF b) {
    auto cle = std::pair(std::pair(a.x(), a.y()), std::pair(b.x(), b.y()));
    if (cle.second < cle.first) std::swap(cle.first, cle.second);
    if (a != b && vus.insert(cle).second) bords_.emplace_back(a, b);
  };
  for (const QPolygonF& a : anneaux) {
    if (a.size() < 2) continue;
    contours_.addPolygon(a);
    contours_.closeSubpath();
    for (qsizetype i = 0; i + 1 < a.size(); ++i) bord(a[i], a[i + 1]);
    bord(a.back(), a.front());  // closing, for a ring given open
  }
  update();
}

void VueCarte::setEtiquettes(std::vector<EtiquetteCarte> etiquettes) {
  etiquettes_ = std::move(etiquettes);
  update();
}

// Replaces all pins. `numeros_` and `taillesNumeros_` must stay as long as `pastilles_`, since
// painting indexes them together; a missing number becomes an empty text.
void VueCarte::setPastilles(std::vector<QPointF> positions, QStringList numeros) {
  pastilles_ = std::move(positions);
  numerosTexte_ = numeros;
  numeros_.clear();
  taillesNumeros_.clear();
  numeros_.reserve(pastilles_.size());
  taillesNumeros_.reserve(pastilles_.size());
  // One size per number of characters: the widest digits decide it.
  std::vector<int> tailles;
  for (std::size_t i = 0; i < pastilles_.size(); ++i) {
    const QString n = numeros.value(qsizetype(i));
    const std::size_t longueur = std::size_t(n.size());
    if (tailles.size() <= longueur) tailles.resize(longueur + 1, 0);
    // Zero marks a length not measured yet, so ten thousand pins need only a few measurements.
    // With 20 px of room, a text 25 px wide at size 12 gets floor(12 * 20 / 25) = 9; the size
    // never goes below 6. An empty text has no width and takes the first branch, which avoids
    // dividing by zero.
    if (tailles[longueur] == 0) {
      const double largeur = QFontMetricsF(policeNumero(taillePoliceNumero)).horizontalAdvance(n);
      tailles[longueur] = largeur <= placeNumero
                              ? taillePoliceNumero
                              : std::max(6, int(std::floor(taillePoliceNumero * placeNumero / largeur)));
    }
    QStaticText texte(n);
    texte.setTextFormat(Qt::PlainText);
    texte.setPerformanceHint(QStaticText::AggressiveCaching);
    // Laid out with the very font set when painting: QStaticText would redo its layout at draw
    // time for another one.
    texte.prepare(QTransform(), policeNumero(tailles[longueur]));
    numeros_.push_back(std::move(texte));
    taillesNumeros_.push_back(tailles[longueur]);
  }
  // A choice past the new end is dropped because painting and hit testing index `pastilles_` with
  // it unchecked. A choice still in range is kept, even if that index now holds another pin.
  if (choisie_ && std::size_t(*choisie_) >= pastilles_.size()) choisie_.reset();
  update();
}

// The caller must give an index of an existing pin, or none to clear the choice; it isn't checked
// here.
void VueCarte::setChoisie(std::optional<int> index) {
  choisie_ = index;
  update();
}

void VueCarte::setRepere(std::optional<QPointF> monde) {
  repere_ = monde;
  update();
}

// Scans all pins on each call and returns their indices in ascending order. The accessibility
// children take their order from this.
std::vector<int> VueCarte::pastillesVisibles() const {
  std::vector<int> visibles;
  const QRectF vue = QRectF(rect());
  for (std::size_t i = 0; i < pastilles_.size(); ++i)
    if (vue.contains(ecranDe(pastilles_[i]))) visibles.push_back(int(i));
  return visibles;
}

// --- Camera -----------------------------------------------------------------------------------

void VueCarte::changer(Camera camera) {
  // World units run from 0 to 1 on both axes, so the clamps keep the view's centre on the map. The
  // camera is stored before the signal, so a slot reading `camera()` gets the new one.
  camera.zoom = std::clamp(camera.zoom, mercator::zoomMin, mercator::zoomMax);
  camera.centre = QPointF(std::clamp(camera.centre.x(), 0.0, 1.0), std::clamp(camera.centre.y(), 0.0, 1.0));
  camera_ = camera;
  update();
  emit cameraChangee();
}

// A frame still waiting for the view's size is forgotten; otherwise the next resize would override
// this move.
void VueCarte::allerA(QPointF monde, double zoom) {
  ajustement_.reset();
  changer({monde, zoom});
}

// Needs at least one pixel between the margins: with a margin of 40, a view under 81 px wide or
// high, or a hidden one, only records the request. `resizeEvent` carries it out later, and no
// signal is emitted until then.
void VueCarte::ajuster(const CadreGeo& cadre, double marge, double zoomMaximum) {
  if (width() < 2 * marge + 1 || height() < 2 * marge + 1 || !isVisible()) {
    ajustement_ = Ajustement{cadre, marge, zoomMaximum};
    // The camera already looks at the frame, at some zoom, until the view has its size.
    camera_ = Camera::ajustee(cadre, QSizeF(640, 480), marge, zoomMaximum);
    return;
  }
  ajustement_.reset();
  changer(Camera::ajustee(cadre, QSizeF(size()), marge, zoomMaximum));
}

void VueCarte::zoomer(double pas) { changer({camera_.centre, camera_.zoom + pas}); }

// The map follows the movement, so the centre goes the other way. If the world is 1024 px wide at
// this zoom, moving by 256 px to the right lowers the centre's x by 0.25.
void VueCarte::deplacer(QPointF pixels) {
  changer({camera_.centre - pixels / mercator::tailleMonde(camera_.zoom), camera_.zoom});
}

// Applies a frame that `ajuster` left waiting. Without one the signal is still emitted, because
// the visible frame changes with the size even when the camera doesn't.
void VueCarte::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (ajustement_ && width() > 2 * ajustement_->marge && height() > 2 * ajustement_->marge) {
    const Ajustement a = *ajustement_;
    // Cleared before `changer` emits, so a slot that calls `ajuster` again doesn't have its new
    // request wiped.
    ajustement_.reset();
    changer(Camera::ajustee(a.cadre, QSizeF(size()), a.marge, a.zoomMaximum));
    return;
  }
  emit cameraChangee();
}

// --- Gestures ---------------------------------------------------------------------------------

std::optional<int> VueCarte::pastilleEn(QPointF point) const {
  // Tests in the reverse of the painting order: the chosen pin first, with its larger radius, then
  // the others from last to first. Squared distances are compared: a point 10 px off on both axes
  // gives 200, outside a plain pin (14² = 196) but inside the chosen one (17² = 289).
  const QSizeF vue(size());
  if (choisie_) {
    const double r = diametreChoisie / 2.0;
    const QPointF d = camera_.versEcran(pastilles_[std::size_t(*choisie_)], vue) - point;
    if (d.x() * d.x() + d.y() * d.y() <= r * r) return choisie_;
  }
  const double r = diametrePastille / 2.0;
  for (std::size_t i = pastilles_.size(); i-- > 0;) {
    const QPointF d = camera_.versEcran(pastilles_[i], vue) - point;
    if (d.x() * d.x() + d.y() * d.y() <= r * r) return int(i);
  }
  return std::nullopt;
}

// Starts a possible drag. `appui_` being set is what tells the move and release handlers that a
// left press is in progress.
void VueCarte::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  appui_ = e->position();
  dernier_ = e->position();
  glisse_ = false;
}

void VueCarte::mouseMoveEvent(QMouseEvent* e) {
  if (!appui_) return QWidget::mouseMoveEvent(e);
  const QPointF ecart = e->position() - *appui_;
  // Once the threshold is crossed, `glisse_` stays set, so coming back near the start doesn't turn
  // the drag into a tap.
  if (!glisse_ && std::hypot(ecart.x(), ecart.y()) < seuilGlisse) return;
  glisse_ = true;
  // `dernier_` is still the press point on the first real move, so nothing is lost: pressed at x =
  // 100, a move to 102 does nothing and one to 106 shifts the map by 6.
  deplacer(e->position() - dernier_);
  dernier_ = e->position();
}

void VueCarte::mouseReleaseEvent(QMouseEvent* e) {
  if (!appui_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  const bool tape = !glisse_;
  // The gesture is closed before any signal goes out, so a slot finds the view at rest.
  appui_.reset();
  glisse_ = false;
  if (!tape) return;
  if (const auto i = pastilleEn(e->position())) emit pastilleTouchee(*i);
  else emit touchee(camera_.versMonde(e->position(), QSizeF(size())));
}

void VueCarte::wheelEvent(QWheelEvent* e) {
  // Qt counts 120 per wheel notch; finer devices send fractions of it. One notch changes the zoom
  // by half a level.
  const double crans = e->angleDelta().y() / 120.0;
  if (crans == 0) return;
  // The point under the pointer stays under it.
  const QPointF sous = camera_.versMonde(e->position(), QSizeF(size()));
  // Clamped here although `changer` does it too: the centre below must be computed with the zoom
  // really applied. Otherwise, turning the wheel at the highest zoom would slide the map instead
  // of leaving it still.
  const double zoom = std::clamp(camera_.zoom + crans / 2, mercator::zoomMin, mercator::zoomMax);
  const QPointF ecart = e->position() - QPointF(width() / 2.0, height() / 2.0);
  changer({sous - ecart / mercator::tailleMonde(zoom), zoom});
  e->accept();
}

// The arrows move the view, so the map shifts the other way: Left pushes it 64 px to the right and
// shows what lies to the west. Equal is accepted because it shares a key with plus on many
// keyboards.
void VueCarte::keyPressEvent(QKeyEvent* e) {
  constexpr double pas = 64;
  switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return zoomer(1);
    case Qt::Key_Minus: return zoomer(-1);
    case Qt::Key_Left: return deplacer({pas, 0});
    case Qt::Key_Right: return deplacer({-pas, 0});
    case Qt::Key_Up: return deplacer({0, pas});
    case Qt::Key_Down: return deplacer({0, -pas});
    default: QWidget::keyPressEvent(e);
  }
}

// --- Painting ---------------------------------------------------------------------------------

void VueCarte::actualiserTheme() {
  // No screen has a ratio of 0, so the next paint rebuilds the pin pictures in the new colours.
  ratioTimbres_ = 0;
  update();
}

void VueCarte::preparerTimbres() {
  const qreal ratio = devicePixelRatioF();
  // The pictures are remade only after a theme change or when the pixel ratio differs, as when the
  // window moves to another screen.
  if (ratioTimbres_ == ratio && !timbre_.isNull()) return;
  ratioTimbres_ = ratio;
  const QColor bord = couleur(TmCouleur::onPrimary);
  // A theme without a valid tertiary colour falls back to its secondary one.
  const QColor choisie = theme().couleur(TmCouleur::tertiary).isValid() ? couleur(TmCouleur::tertiary)
                                                                          : couleur(TmCouleur::secondary);
  auto timbre = [&](int diametre, const QColor& fond) {
    // Allocated in device pixels but painted in logical ones: at ratio 2, a 28 px pin is a 56 by
    // 56 picture, sharp on a dense screen.
    QPixmap pm(QSize(diametre, diametre) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(bord, 2));
    p.setBrush(fond);
    // Inset by 1 because the 2 px pen straddles the outline; the ring then just touches the
    // picture's edge without being cut.
    p.drawEllipse(QRectF(1, 1, diametre - 2, diametre - 2));
    return pm;
  };
  timbre_ = timbre(diametrePastille, couleur(TmCouleur::primary));
  timbreChoisi_ = timbre(diametreChoisie, choisie);
}

void VueCarte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Offline, the land without outlines is a faint tint of the primary colour.
  QColor fond = couleur(TmCouleur::surfaceContainer);
  if (!enLigne_) {
    const QColor teinte = couleur(TmCouleur::primary);
    // Linear mix per channel: at t = 0.05, a background of 0.9 and a primary of 0.2 give 0.865.
    const double t = theme().schema().sombre ? 0.06 : 0.05;
    fond = QColor::fromRgbF(fond.redF() * (1 - t) + teinte.redF() * t, fond.greenF() * (1 - t) + teinte.greenF() * t,
                            fond.blueF() * (1 - t) + teinte.blueF() * t);
  }
  p.fillRect(rect(), fond);
  if (enLigne_) peindreTuiles(p);
  peindreContours(p);
  peindreEtiquettes(p);
  peindrePastilles(p);
  peindreRepere(p);
}

void VueCarte::peindreTuiles(QPainter& p) {
  if (!source_ || !source_->active()) return;
  // Tiles exist at whole zooms, so the nearest is taken and scaled. At zoom 7.4, z is 7 and a tile
  // is drawn 2^0.4, about 1.32, times its side; at 7.6, z is 8 and it shrinks to about 0.76.
  const int z = std::clamp(int(std::lround(camera_.zoom)), int(mercator::zoomMin), int(mercator::zoomMax));
  const int n = 1 << z;
  const double cote = mercator::coteTuile * std::exp2(camera_.zoom - z);
  const QSizeF vue(size());
  // World units times n are tile coordinates, whose floor is the tile's column or row. The ranges
  // are cut to 0..n-1 because the view can reach past the map's edges.
  const QPointF hautGauche = camera_.versMonde(QPointF(0, 0), vue) * n;
  const QPointF basDroite = camera_.versMonde(QPointF(width(), height()), vue) * n;
  const int x0 = std::max(0, int(std::floor(hautGauche.x())));
  const int y0 = std::max(0, int(std::floor(hautGauche.y())));
  const int x1 = std::min(n - 1, int(std::floor(basDroite.x())));
  const int y1 = std::min(n - 1, int(std::floor(basDroite.y())));
  // Smoothing is only worth its cost when the tiles are scaled; at a whole zoom they are drawn at
  // their own size.
  p.setRenderHint(QPainter::SmoothPixmapTransform, std::abs(cote - mercator::coteTuile) > 0.01);
  const QPointF origine = camera_.versEcran(QPointF(0, 0), vue);
  // A tile that comes back null is skipped and leaves the background showing.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (const QImage* image = source_->tuile(z, x, y))
        // Edges on whole pixels: no hairline between neighbouring tiles.
        p.drawImage(QRectF(QPointF(std::floor(origine.x() + x * cote), std::floor(origine.y() + y * cote)),
                           QPointF(std::ceil(origine.x() + (x + 1) * cote), std::ceil(origine.y() + (y + 1) * cote))),
                    *image);
}

void VueCarte::peindreContours(QPainter& p) {
  if (contours_.isEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const double echelle = mercator::tailleMonde(camera_.zoom);
  const QPointF origine = camera_.versEcran(QPointF(0, 0), QSizeF(size()));
  // Translate, then scale: a world point p lands on origine + p * echelle, so the path and the
  // segments are drawn in world units without converting each point at every paint.
  p.translate(origine);
  p.scale(echelle, echelle);
  QColor trait = couleur(TmCouleur::primary);
  trait.setAlphaF(enLigne_ ? 0.55f : 0.8f);
  // Filled only offline, under the strokes; online the fill would cover the tiles.
  if (!enLigne_) p.fillPath(contours_, couleur(TmCouleur::surface));
  QPen crayon(trait, enLigne_ ? 1.2 : 1.0);
  // Keeps the width in pixels despite the scale; otherwise the pen would be more than a whole
  // world wide.
  crayon.setCosmetic(true);
  // The colour is translucent, so caps reaching past the ends would overlap where segments meet
  // and show as darker dots.
  crayon.setCapStyle(Qt::FlatCap);
  p.setPen(crayon);
  p.drawLines(bords_.data(), int(bords_.size()));
  p.restore();
}

void VueCarte::peindreEtiquettes(QPainter& p) {
  if (etiquettes_.empty()) return;
  const QFont normale = TmTypo::legende.police();
  QFont grasse = normale;
  grasse.setWeight(QFont::Bold);
  const QFontMetricsF mesureNormale(normale), mesureGrasse(grasse);
  p.setPen(couleur(TmCouleur::onSurfaceVariant));
  const QSizeF vue(size());
  // The margin is generous: a box reaches only half its size from its centre, so a label cut by
  // the view's edge is still drawn.
  const QRectF visible = QRectF(rect()).adjusted(-boiteEtiquette.width(), -boiteEtiquette.height(),
                                                 boiteEtiquette.width(), boiteEtiquette.height());
  for (const EtiquetteCarte& e : etiquettes_) {
    const QPointF centre = camera_.versEcran(e.monde, vue);
    if (!visible.contains(centre)) continue;
    const QRectF boite(centre - QPointF(boiteEtiquette.width() / 2, boiteEtiquette.height() / 2), boiteEtiquette);
    p.setFont(e.grasse ? grasse : normale);
    const QString texte = (e.grasse ? mesureGrasse : mesureNormale).elidedText(e.nom, Qt::ElideRight, boite.width());
    p.drawText(boite, Qt::AlignCenter | Qt::TextSingleLine, texte);
  }
}

void VueCarte::peindrePastilles(QPainter& p) {
  if (pastilles_.empty()) return;
  preparerTimbres();
  p.setPen(couleur(TmCouleur::onPrimary));
  const QSizeF vue(size());
  const double r = diametreChoisie / 2.0;
  // Widened by the larger radius, 17 px, so a pin whose centre is just outside still shows its
  // visible part.
  const QRectF visible = QRectF(rect()).adjusted(-r, -r, r, r);
  // A pin drawn on the very pixel of a later one is hidden by it: from the
  // top down, only the last pin of each pixel is kept. Thousands of pins of
  // one town at the country's zoom fall on a few hundred pixels.
  std::vector<std::size_t> montrees;
  std::vector<QPointF> ecrans;
  montrees.reserve(pastilles_.size());
  ecrans.reserve(pastilles_.size());
  std::unordered_set<qint64> occupes;
  occupes.reserve(pastilles_.size());
  for (std::size_t i = pastilles_.size(); i-- > 0;) {
    // Left for the end, and kept out of `occupes` so that it doesn't hide a plain pin on the same
    // pixel.
    if (choisie_ && int(i) == *choisie_) continue;
    const QPointF c = camera_.versEcran(pastilles_[i], vue);
    if (!visible.contains(c)) continue;
    // The rounded x goes in the high 32 bits and y in the low ones. Passing y through quint32
    // keeps a negative value, possible in the margin, from spreading its sign bits over x.
    const qint64 pixel = (qint64(std::lround(c.x())) << 32) ^ qint64(quint32(std::lround(c.y())));
    if (!occupes.insert(pixel).second) continue;
    montrees.push_back(i);
    ecrans.push_back(c);
  }
  // Zero matches no real size, so the first pin sets the font; after that it is set only when the
  // size changes.
  int tailleCourante = 0;
  auto peindre = [&](std::size_t i, QPointF c, bool choisie) {
    const double rayon = (choisie ? diametreChoisie : diametrePastille) / 2.0;
    p.drawPixmap(QPointF(c.x() - rayon, c.y() - rayon), choisie ? timbreChoisi_ : timbre_);
    if (taillesNumeros_[i] != tailleCourante) {
      tailleCourante = taillesNumeros_[i];
      p.setFont(policeNumero(tailleCourante));
    }
    const QSizeF t = numeros_[i].size();
    p.drawStaticText(QPointF(c.x() - t.width() / 2, c.y() - t.height() / 2), numeros_[i]);
  };
  // The list was filled from the top down, so it is read backwards to paint later pins over
  // earlier ones.
  for (std::size_t k = montrees.size(); k-- > 0;) peindre(montrees[k], ecrans[k], false);
  // The chosen pin stands above the others.
  if (choisie_) {
    const QPointF c = camera_.versEcran(pastilles_[std::size_t(*choisie_)], vue);
    if (visible.contains(c)) peindre(std::size_t(*choisie_), c, true);
  }
}

void VueCarte::peindreRepere(QPainter& p) {
  if (!repere_) return;
  // The point sits at mid-width and 92% down the 40 px box: for (100, 100) the box runs from (80,
  // 63.2) to (120, 103.2).
  const QPointF c = ecranDe(*repere_);
  // The glyph's tip is at the bottom of its box, a little above the edge.
  const QRectF boite(c.x() - hauteurRepere / 2.0, c.y() - hauteurRepere * 0.92, hauteurRepere, hauteurRepere);
  p.setRenderHint(QPainter::Antialiasing);
  icones::peindre(p, boite, QStringLiteral("place"), hauteurRepere, couleur(TmCouleur::error));
}

}  // namespace tessamuro

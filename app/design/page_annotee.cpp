/*
 * Shows a page picture under zone outlines and turns mouse events into zone indexes or new
 * rectangles. Zones and drag corners are held in page points: painting multiplies by `echelle()`,
 * and incoming mouse positions are divided by it. In drawing mode press, move and release build a
 * rectangle; otherwise the release alone looks up a zone. The picture is kept twice, decoded in
 * `image_` and scaled in `reduite_`, and replacing the first must empty the second.
 */
#include "design/page_annotee.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

constexpr double rapportPage = page_annotee::largeurPage / page_annotee::hauteurPage;
constexpr qreal rayonCadre = 6;
constexpr qreal epaisseurTrait = 2;

}  // namespace

namespace page_annotee {

// The margin is added after scaling, so it stays 2 pixels at every size: x = 100 and l = 50 at
// scale 2 span 198 to 302.
QRectF contour(const TmZonePage& zone, double echelle) {
  return QRectF(QPointF(zone.x * echelle - 2, zone.y * echelle - 2),
                QPointF((zone.x + zone.l) * echelle + 2, (zone.y + zone.h) * echelle + 2));
}

// The margin is in points, so it grows on screen with the scale: at 2 pixels per point it reaches
// 6 pixels out. The bounds are inclusive.
std::optional<int> zoneTouchee(const std::vector<TmZonePage>& zones, QPointF point) {
  for (size_t i = 0; i < zones.size(); ++i) {
    const TmZonePage& z = zones[i];
    if (z.x - margeTouche <= point.x() && point.x() <= z.x + z.l + margeTouche && z.y - margeTouche <= point.y() &&
        point.y() <= z.y + z.h + margeTouche)
      return int(i);
  }
  return std::nullopt;
}

QRectF rectangleTrace(QPointF debut, QPointF fin) {
  return QRectF(QPointF(std::min(debut.x(), fin.x()), std::min(debut.y(), fin.y())),
                QPointF(std::max(debut.x(), fin.x()), std::max(debut.y(), fin.y())));
}

std::array<QColor, 3> couleurs(const TmTheme& theme) {
  // The page is a sheet of white paper whatever the screen's look: a dark
  // theme's pale colours would vanish on it, so a dark theme lends the
  // colours of its light counterpart.
  if (theme.estSombre()) {
    // Built once, at the first call with a dark theme. The dark contrast scheme maps to the
    // contrast theme and other dark ones to the light theme; the recursion ends there because
    // neither is dark.
    static const TmTheme contraste = TmTheme::contraste();
    static const TmTheme clair = TmTheme::clair();
    static const TmSchema contrasteSombre = TmTheme::contrasteSombre().schema();
    return couleurs(theme.schema() == contrasteSombre ? contraste : clair);
  }
  const TmSchema& s = theme.schema();
  // `peindreZones` indexes this array by `TmGenreZone`, so a new kind needs its own entry here and
  // a larger array.
  return {s.primary, theme.etats().avertissement, s.tertiary.isValid() ? s.tertiary : s.secondary};
}

void peindreZones(QPainter& p, const std::vector<TmZonePage>& zones, double echelle,
                  const std::array<QColor, 3>& couleurs, const std::optional<QRectF>& enCours) {
  // Coordinates are scaled by hand because a painter transform would scale the strokes as well.
  p.setBrush(Qt::NoBrush);
  // One pen per kind, set only when the kind changes.
  int stylo = -1;
  for (const TmZonePage& z : zones) {
    const int genre = int(z.genre);
    // `stylo` starts at -1, which no kind equals, so the first zone always sets the pen.
    if (genre != stylo) {
      p.setPen(QPen(couleurs[size_t(genre)], epaisseurTrait));
      stylo = genre;
    }
    p.drawRect(contour(z, echelle));
  }
  if (enCours) {
    p.setPen(QPen(couleurs[2], epaisseurTrait));
    // Drawn without the 2-pixel margin of `contour`, so the corner stays under the pointer.
    p.drawRect(QRectF(enCours->topLeft() * echelle, enCours->bottomRight() * echelle));
  }
}

void peindreDansCadre(QPainter& p, const QRectF& rect, const TmTheme& theme,
                      const std::function<void(QPainter&)>& contenu) {
  // Half a pixel inwards, a 1-pixel stroke centred on the path covers whole pixels instead of
  // straddling two.
  const QRectF cadre = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath forme;
  forme.addRoundedRect(cadre, rayonCadre, rayonCadre);
  p.save();
  p.setClipPath(forme);
  p.fillRect(rect, theme.couleur(TmCouleur::surfaceContainerLowest));
  contenu(p);
  // Ends the clip before the outline is stroked; under it, the outer half of the line would be cut
  // away.
  p.restore();
  p.setPen(QPen(theme.couleur(TmCouleur::outlineVariant), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(forme);
}

}  // namespace page_annotee

TmPageAnnotee::TmPageAnnotee(Parametres parametres, QWidget* parent) : TmSuivi<QWidget>(parent), p_(std::move(parametres)) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  setAccessibleName(p_.libelle);
  // Both pictures are taken out of `p_`: `setImage` stores the bytes again itself, and the decoded
  // page is then held in `image_` only.
  const QByteArray image = std::exchange(p_.image, {});
  setImage(image, std::exchange(p_.decodee, {}));
  actualiserCurseur();
}

void TmPageAnnotee::setParametres(Parametres parametres) {
  // The old bytes and the old mode are carried into the new parameters, so that `setImage` and
  // `setDessin` below compare against what was shown before. Otherwise both would see no change: a
  // new picture would not be decoded, and a half-drawn rectangle would outlive its mode.
  const QByteArray image = std::exchange(parametres.image, p_.image);
  const QImage decodee = std::exchange(parametres.decodee, {});
  const bool dessin = parametres.dessin;
  parametres.dessin = p_.dessin;
  p_ = std::move(parametres);
  setAccessibleName(p_.libelle);
  setImage(image, decodee);
  setDessin(dessin);
  actualiserCurseur();
  update();
}

void TmPageAnnotee::setImage(const QByteArray& image, const QImage& decodee) {
  // Unchanged bytes are skipped only if a picture is there; with none, the same bytes are tried
  // again. `decodee` is ignored when this returns.
  if (image == p_.image && !image_.isNull()) return;
  QImage nouvelle = decodee;
  if ((!nouvelle.isNull() || (!image.isEmpty() && nouvelle.loadFromData(image)))) {
    image_ = std::move(nouvelle);
    // The scaled copy is checked by size alone, so without this a new picture would keep showing
    // the old one until a resize.
    reduite_ = QPixmap();
  }
  p_.image = image;
  update();
}

void TmPageAnnotee::setZones(std::vector<TmZonePage> zones) {
  if (zones == p_.zones) return;
  p_.zones = std::move(zones);
  update();
}

void TmPageAnnotee::setDessin(bool dessin) {
  if (dessin == p_.dessin) return;
  // Switching either way drops an unfinished drag, so releasing the button afterwards reports no
  // rectangle.
  p_.dessin = dessin;
  debut_.reset();
  fin_.reset();
  actualiserCurseur();
  update();
}

void TmPageAnnotee::actualiserCurseur() {
  if (p_.dessin) setCursor(Qt::CrossCursor);
  else if (p_.surZone) setCursor(Qt::PointingHandCursor);
  else unsetCursor();
}

// Taken from the width alone, while the picture is stretched over the whole widget: zones line up
// vertically only while the height follows `heightForWidth`.
double TmPageAnnotee::echelle() const { return width() / page_annotee::largeurPage; }

std::optional<QRectF> TmPageAnnotee::enCours() const {
  if (!debut_ || !fin_) return std::nullopt;
  return page_annotee::rectangleTrace(*debut_, *fin_);
}

// A width of 360 gives 360 / 0.7071 ≈ 509.
int TmPageAnnotee::heightForWidth(int largeur) const { return int(std::lround(largeur / rapportPage)); }

QSize TmPageAnnotee::sizeHint() const { return {360, heightForWidth(360)}; }

QSize TmPageAnnotee::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void TmPageAnnotee::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  page_annotee::peindreDansCadre(p, QRectF(rect()), theme(), [this](QPainter& dedans) {
    if (!image_.isNull()) {
      // In device pixels: at a ratio of 2, a widget of 360 × 509 keeps a pixmap of 720 × 1018.
      // Moving to a screen of another ratio therefore rescales it too.
      const QSize taille = size() * devicePixelRatioF();
      if (reduite_.size() != taille) {
        reduite_ = QPixmap::fromImage(image_.scaled(taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        reduite_.setDevicePixelRatio(devicePixelRatioF());
      }
      dedans.drawPixmap(0, 0, reduite_);
    }
    page_annotee::peindreZones(dedans, p_.zones, echelle(), page_annotee::couleurs(theme()), enCours());
  });
}

void TmPageAnnotee::mousePressEvent(QMouseEvent* e) {
  // An ignored press goes on to the parent; an accepted one makes Qt send the following moves and
  // the release here.
  if (e->button() != Qt::LeftButton || (!p_.dessin && !p_.surZone)) {
    e->ignore();
    return;
  }
  if (p_.dessin) {
    // Both corners start equal, so a click without a drag spans nothing and is dropped at release.
    debut_ = fin_ = e->position() / echelle();
    update();
  }
  e->accept();
}

void TmPageAnnotee::mouseMoveEvent(QMouseEvent* e) {
  if (!p_.dessin || !debut_) {
    e->ignore();
    return;
  }
  fin_ = e->position() / echelle();
  update();
}

void TmPageAnnotee::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    e->ignore();
    return;
  }
  if (p_.dessin) {
    if (!debut_) return;
    // The last corner comes from the release itself, not from the latest move. The drag is cleared
    // before the callback runs, so the callback may change the zones or the mode.
    const QRectF r = page_annotee::rectangleTrace(*debut_, e->position() / echelle());
    debut_.reset();
    fin_.reset();
    update();
    // Points come back from pixels divided by the scale: a 10-point drag may
    // read 9.999999.
    constexpr double jeu = 1e-9;
    if (r.width() >= page_annotee::largeurMinimale - jeu && r.height() >= page_annotee::hauteurMinimale - jeu &&
        p_.surRectangle)
      p_.surRectangle(r.x(), r.y(), r.width(), r.height());
    return;
  }
  if (!prendTouches()) {
    e->ignore();
    return;
  }
  // The point of release decides, not that of the press: sliding off a zone before letting go does
  // not select it.
  if (const std::optional<int> i = page_annotee::zoneTouchee(p_.zones, e->position() / echelle())) p_.surZone(*i);
}

// --- The crop of a writing area -----------------------------------------------------------------

TmExtrait::TmExtrait(QImage image, QString libelle, QWidget* parent)
    : TmSuivi<QWidget>(parent), image_(std::move(image)), libelle_(std::move(libelle)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int TmExtrait::heightForWidth(int largeur) const {
  // A crop that did not decode keeps a strip of the frame's height.
  if (image_.isNull() || image_.width() == 0) return 24;
  // At a width of 320, a crop of 640 × 64 gets 32; one of 640 × 32 would get 16 and is raised to
  // 24, which stretches it.
  return std::max(24, int(std::lround(double(largeur) * image_.height() / image_.width())));
}

QSize TmExtrait::sizeHint() const { return {320, heightForWidth(320)}; }

QSize TmExtrait::minimumSizeHint() const { return {80, heightForWidth(80)}; }

void TmExtrait::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The crop is scaled at each paint, with no cached copy; without this hint the scaling would not
  // be smoothed.
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  page_annotee::peindreDansCadre(p, QRectF(rect()), theme(), [this](QPainter& dedans) {
    if (!image_.isNull()) dedans.drawImage(QRectF(rect()), image_);
  });
}

}  // namespace tessamuro

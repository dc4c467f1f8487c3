// A straightened paper page with the zones of its template drawn over it
// (`TmPageAnnotee`): tick boxes linked or to link, and writing areas. A tap
// selects a zone; in drawing mode a drag draws a new rectangle. The crop of
// one writing area (`TmExtrait`) is shown in the same frame.
//
// Rules kept here:
// - everything given to and returned by the component is in points of the
//   A4 page (595.28 × 841.89), whatever the size it is shown at;
// - zones are drawn and hit in list order: of two overlapping zones, the
//   earlier one takes the tap;
// - the page picture is decoded once and scaled once per size, so that a
//   repaint after a tap costs the zones' strokes only.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QRectF>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace tessamuro {

// Members in this order: the colours are taken by position.
enum class TmGenreZone { reliee, libre, texte };

struct TmZonePage {
  double x = 0;
  double y = 0;
  double l = 0;
  double h = 0;
  TmGenreZone genre = TmGenreZone::libre;

  bool operator==(const TmZonePage&) const = default;
};

namespace page_annotee {

inline constexpr double largeurPage = 595.28;
inline constexpr double hauteurPage = 841.89;
// A tap this many points outside a zone still takes it.
inline constexpr double margeTouche = 3;
// A drawn rectangle smaller than this is dropped.
inline constexpr double largeurMinimale = 10;
inline constexpr double hauteurMinimale = 6;

// The outline of a zone at `echelle` pixels per point: 2 pixels outside it
// on every side.
QRectF contour(const TmZonePage& zone, double echelle);
// The first zone within the tap margin of a point (in points), if any.
std::optional<int> zoneTouchee(const std::vector<TmZonePage>& zones, QPointF point);
// The rectangle spanned by two corners, whichever way it was dragged.
QRectF rectangleTrace(QPointF debut, QPointF fin);
// The colour of each kind: the scheme's primary, the status warning, and the
// tertiary (secondary when the scheme has none), taken from the light
// counterpart of a dark theme, since the page itself is always white.
std::array<QColor, 3> couleurs(const TmTheme& theme);
// The zones stroked 2 wide, then the rectangle being drawn (in points) in
// the third colour.
void peindreZones(QPainter& p, const std::vector<TmZonePage>& zones, double echelle,
                  const std::array<QColor, 3>& couleurs, const std::optional<QRectF>& enCours);
// The frame of paper pictures over `rect`: `contenu` painted clipped to its
// rounded corners (radius 6) on the lowest surface, then its 1-pixel outline.
void peindreDansCadre(QPainter& p, const QRectF& rect, const TmTheme& theme,
                      const std::function<void(QPainter&)>& contenu);

}  // namespace page_annotee

class TmPageAnnotee : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  struct Parametres {
    QByteArray image;  // PNG of the straightened page
    // The same page already decoded, when the caller has it: the PNG is then
    // not decoded again on the interface thread.
    QImage decodee;
    std::vector<TmZonePage> zones;
    QString libelle;  // spoken label, "Page 2"
    // Index of the tapped zone; without it taps are not taken at all.
    std::function<void(int)> surZone;
    bool dessin = false;
    // Left, top, width and height in points of a rectangle drawn.
    std::function<void(double, double, double, double)> surRectangle;
  };

  explicit TmPageAnnotee(Parametres parametres, QWidget* parent = nullptr);

  const Parametres& parametres() const { return p_; }
  // Everything at once; the picture is decoded again only when it changed.
  void setParametres(Parametres parametres);
  // A picture that does not decode keeps the previous one shown.
  void setImage(const QByteArray& image, const QImage& decodee = {});
  void setZones(std::vector<TmZonePage> zones);
  void setDessin(bool dessin);
  // Pixels per point at the current width.
  double echelle() const;
  // The rectangle being drawn, in points.
  std::optional<QRectF> enCours() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return p_.libelle; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool prendTouches() const { return p_.surZone && !p_.dessin; }
  void actualiserCurseur();

  Parametres p_;
  QImage image_;
  // The picture at the size last painted, kept between paints.
  QPixmap reduite_;
  std::optional<QPointF> debut_;
  std::optional<QPointF> fin_;
};

// The crop of a writing area, fitted to the width it is given, in the frame
// of the page pictures; announced as one image with its label.
class TmExtrait : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmExtrait(QImage image, QString libelle, QWidget* parent = nullptr);

  const QImage& image() const { return image_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return libelle_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  QString libelle_;
};

}  // namespace tessamuro

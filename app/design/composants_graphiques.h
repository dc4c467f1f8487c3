// Charts in pixels: the one routine that paints a `Dessin` with a palette, the
// screen palette of the theme in force and the fixed paper palette of every
// export, the PNG picture of a drawing, the chart view `TmGraphique`, and the
// two controls of the chart settings panel, the chart-type tile `TmTuile` and
// the colour swatch `TmPastille`.
//
// Rules kept here:
// - a drawing is painted as it was laid out: the painter neither wraps nor
//   shortens text and ignores the user's text size;
// - exports always use the paper palette; the screen follows the theme.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "systeme/dessin.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>

#include <functional>

class QPainter;

namespace tessamuro {

namespace composants_graphiques {

// A colour as a 32-bit ARGB integer, alpha in the top byte, and back.
std::uint32_t argb(const QColor& couleur);
QColor couleurDe(std::uint32_t argb);

// The screen palette of the theme in force at `contexte` (the light theme
// without one), built anew at each call so that charts follow the theme.
Palette paletteGraphique(const QWidget* contexte);
// The palette of the theme itself.
Palette paletteDuTheme(const TmTheme& theme);

// The fixed palette of charts on paper, made once and shared.
const Palette& palettePapier();

// Paints the shapes of the drawing first to last in drawing units (scale the
// painter first for more pixels per unit), without a background.
void peindre(QPainter& p, const Dessin& dessin, const Palette& palette);

// The PNG bytes of the drawing at 3 pixels per unit, on the palette's `fond`.
// Throws std::runtime_error when the picture cannot be made or encoded.
QByteArray enPng(const Dessin& dessin, const Palette& palette);

// The picture of the drawing at `pixelsParUnite`, on the palette's `fond`; a
// null image when it is too large to allocate.
QImage enImage(const Dessin& dessin, const Palette& palette, double pixelsParUnite);

}  // namespace composants_graphiques

// The chart view of screens: lays the chart out for the width it is given
// (`dessiner`), takes the drawing's height and paints it in the theme's
// palette. Screen readers see one picture labelled with the drawing's title.
class TmGraphique : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  using Dessinateur = std::function<Dessin(double largeur)>;

  explicit TmGraphique(Dessinateur dessiner, QWidget* parent = nullptr);

  // The drawing is laid out this much narrower than the component and drawn
  // this far from its left edge: labels anchored at their end (the value
  // axis) are placed by estimated widths and may start a little left of the
  // drawing, where a widget's painting is clipped.
  static constexpr int debord = 4;

  void setDessiner(Dessinateur dessiner);
  // The drawing laid out for the current width.
  const Dessin& dessin() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return dessin().titre; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  const Dessin& pour(int largeur) const;

  Dessinateur dessiner_;
  mutable int largeurDessin_ = -1;
  mutable Dessin dessin_;
};

// A control that the pointer or Space and Enter press, which then calls its
// action; without an action it is disabled. Announced as a button.
class TmAppuyable : public TmSuivi<QWidget>, public TmSemantique {
 public:
  explicit TmAppuyable(std::function<void()> action, bool choisie, QWidget* parent = nullptr);

  bool choisie() const { return choisie_; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Button; }
  void etatSemantique(QAccessible::State& etat) const override;
  bool activable() const override { return static_cast<bool>(action_); }
  void activer() override;

 protected:
  bool actif() const { return static_cast<bool>(action_); }
  bool appui() const { return appui_; }

  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  std::function<void()> action_;
  bool choisie_;
  bool appui_ = false;
};

// A tile that picks a chart type: icon over a label, radius 10. Without an
// action it is disabled and greyed.
class TmTuile : public TmAppuyable {
  Q_OBJECT

 public:
  TmTuile(const QString& icone, const QString& libelle, bool choisie, std::function<void()> action = {},
          QWidget* parent = nullptr);

  QString libelle() const { return libelle_; }
  // Colours of the content, the background and the border, and the border width.
  TmCouleur couleurContenu() const;
  TmCouleur couleurFond() const;
  TmCouleur couleurBordure() const;
  int epaisseurBordure() const { return choisie() ? 2 : 1; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

  QString nomSemantique() const override { return libelle_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_;
  QString libelle_;
};

// A colour swatch: a rounded 36-pixel square in a 48-pixel target; when
// chosen, a tick and a ring of `onSurface` around it.
class TmPastille : public TmAppuyable {
  Q_OBJECT

 public:
  TmPastille(const QColor& couleur, const QString& nom, bool choisie, std::function<void()> action,
             QWidget* parent = nullptr);

  QString nom() const { return nom_; }

  QSize sizeHint() const override { return {48, 48}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor couleur_;
  QString nom_;
};

}  // namespace tessamuro

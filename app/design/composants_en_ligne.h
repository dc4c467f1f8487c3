// QR codes on screen and as a picture to save: `TmCodeQr` shows the code of a
// text (a web address in practice) with an optional logo in its middle,
// `TmCodeQr::image` draws the same code as a 1024-pixel PNG, and
// `TmCodeQr::lireLogo` decodes the picture used as a logo at a bounded size.
//
// Rules kept here:
// - a QR code is always dark on white, whatever the theme, with a quiet zone
//   of 4 modules;
// - with a logo the level rises from M to Q, so that the modules it hides stay
//   recoverable; the logo area is an odd number of modules, centred on the grid;
// - module edges snap outwards to whole pixels, so no seam shows between
//   neighbouring dark modules.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "systeme/code_qr.h"
#include "systeme/couleurs.h"

#include <QByteArray>
#include <QImage>

class QPainter;

namespace tessamuro {

namespace composants_en_ligne {

inline constexpr quint32 couleurClaire = couleurs::blanc;
inline constexpr quint32 couleurSombre = couleurs::gris900;
inline constexpr int zoneCalme = 4;
inline constexpr int coteImage = 1024;
inline constexpr int largeurLogoMax = 256;

// The side, in modules, of the area kept for a logo on a code of n modules.
int modulesLogo(int n);

// The code to draw: the modules of the text and the logo (null for none).
struct Cases {
  code_qr::Symbole symbole;
  QImage logo;

  // The code of `texte`, at level Q with a logo and M without. Throws
  // std::invalid_argument when the text is too long for a QR code.
  static Cases de(const QString& texte, const QImage& logo);

  // The code, its quiet zone and the logo in the square (0, 0)–(S, S).
  void peindre(QPainter& p, double cote) const;
};

}  // namespace composants_en_ligne

class TmCodeQr : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmCodeQr(const QString& donnees, const QImage& logo, const QString& nom, double taille = 200,
           QWidget* parent = nullptr);

  const composants_en_ligne::Cases& cases() const { return cases_; }
  // False when the text could not be encoded (the square is then left white).
  bool valide() const { return valide_; }

  // PNG bytes of the code at 1024 by 1024 pixels. Throws std::invalid_argument
  // for a text too long and std::runtime_error when the PNG cannot be made.
  static QByteArray image(const QString& texte, const QImage& logo);
  // The picture of a logo file, at most 256 pixels wide (in proportion).
  // Throws std::invalid_argument when the bytes are not a picture.
  static QImage lireLogo(const QByteArray& octets);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  composants_en_ligne::Cases cases_;
  bool valide_ = true;
  QString nom_;
  double taille_;
};

}  // namespace tessamuro

// The looks every rendering test draws a screen in: the four desktop themes
// and the compact light and dark ones, each at its width, named for the
// PNG files and the test names.
#pragma once

#include "design/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <string>

namespace tessamuro::essais {

struct Variante {
  const char* nom;
  TmTheme (*theme)();
  bool compact;
  int largeur;
};

inline TmTheme compactClair() { return TmTheme::mobile(TmTheme::clair()); }
inline TmTheme compactSombre() { return TmTheme::mobile(TmTheme::sombre()); }

// The six looks, desktop ones at `largeurBureau`, compact ones at 420.
inline auto variantesRendu(int largeurBureau = 1080) {
  return ::testing::Values(Variante{"clair", &TmTheme::clair, false, largeurBureau},
                           Variante{"sombre", &TmTheme::sombre, false, largeurBureau},
                           Variante{"contraste", &TmTheme::contraste, false, largeurBureau},
                           Variante{"contraste-sombre", &TmTheme::contrasteSombre, false, largeurBureau},
                           Variante{"compact-clair", &compactClair, true, 420},
                           Variante{"compact-sombre", &compactSombre, true, 420});
}

// A test name may not hold '-'.
inline std::string nomVariante(const ::testing::TestParamInfo<Variante>& info) {
  std::string n = info.param.nom;
  std::replace(n.begin(), n.end(), '-', '_');
  return n;
}

// The page under the look's theme at its width and the height it asks for,
// shown and grabbed.
inline QImage rendreVariante(QWidget* page, const Variante& v) {
  TmTheme::appliquer(page, v.theme());
  page->resize(v.largeur, 100);
  const int h = page->heightForWidth(v.largeur);
  page->resize(v.largeur, h > 0 ? h : page->sizeHint().height());
  page->show();
  QApplication::processEvents();
  return page->grab().toImage();
}

}  // namespace tessamuro::essais

// A rendering test of screens that talk to the TLS stand-in server: the
// certificate made once for the suite, the folder of its PNG files made, and
// each screen drawn in the look of the test's parameter and saved.
#pragma once

#include "qt/banc_serveur.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessamuro::essais {

class RenduServeur : public ::testing::TestWithParam<Variante> {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    QDir().mkpath(dossier());
  }
  // Where the PNG files go.
  virtual QString dossier() const = 0;
  // The file of a rendering named `nom` in this look.
  QString fichier(const QString& nom) const {
    return dossier() + QStringLiteral("/%1-%2.png").arg(nom, QString::fromLatin1(GetParam().nom));
  }
  // Draws the screen at the look's width and `hauteur`, and saves it.
  void rendre(QWidget& w, const QString& nom, int hauteur = 720) {
    const Variante& v = GetParam();
    TmTheme::appliquer(&w, v.theme());
    w.resize(v.largeur, hauteur);
    w.show();
    attendre();
    EXPECT_TRUE(w.grab().toImage().save(fichier(nom))) << nom.toStdString();
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
};

}  // namespace tessamuro::essais

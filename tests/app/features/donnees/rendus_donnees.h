// The fixture of the data screens' renderings: the small survey, one look
// per test, and a screen saved to sorties-tests/donnees/<nom>-<look>-<fr|en>.png.
#pragma once

#include "design/theme.h"
#include "projet_donnees.h"
#include "qt/variantes_rendu.h"

#include <QDir>

namespace tessamuro::essais {

inline const QString dossierRendusDonnees = QStringLiteral(TM_SORTIES_TESTS "/donnees");

class RendusPageDonnees : public ProjetDonnees, public ::testing::WithParamInterface<Variante> {
 protected:
  void SetUp() override {
    ProjetDonnees::SetUp();
    QDir().mkpath(dossierRendusDonnees);
  }
  void rendre(QWidget& w, const QString& nom) {
    const Variante& v = GetParam();
    TmTheme::appliquer(&w, v.theme());
    w.resize(v.largeur, 720);
    w.show();
    attendre();
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(image.save(chemin(nom))) << nom.toStdString();
  }
  QString chemin(const QString& nom) const {
    return dossierRendusDonnees + QStringLiteral("/%1-%2-%3.png").arg(nom, QString::fromLatin1(GetParam().nom), langue_);
  }
  QString langue_;
};

}  // namespace tessamuro::essais

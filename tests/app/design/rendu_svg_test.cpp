// Charts on paper as SVG: the colours the paper palette gives to pale
// shapes, and every chart of the reference set rendered by librsvg
// (rsvg-convert) beside the application's own PNG of the same drawing. The
// pairs are saved side by side under the build folder to be looked at; the
// test checks that the two pictures have one size and nearly the same pixels.
#include "design/composants_graphiques.h"
#include "qt/jeu_graphiques.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>

namespace tessamuro {
namespace {

using composants_graphiques::palettePapier;

QString dossierSorties() {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/design/svg");
  QDir().mkpath(dossier);
  return dossier;
}

QString svgDe(const DonneesGraphique& donnees, const Reglages& reglages) {
  return dessin::enSvg(graphique::dessiner(donnees, reglages, {.ecriture = essais::ecritureFrancaise}),
                       palettePapier());
}

TEST(SvgPapier, TeintesPales) {
  // A box body: the first series colour at strength 0.35.
  EXPECT_TRUE(svgDe(Boites{{{"A", 1, 2, 3, 4, 5}}}, {}).contains(QStringLiteral("rx=\"3\" fill=\"#c3aae4\"")));
  // The seventh series: the first colour at strength 0.55, in the legend and the bars.
  Series sept{{"A", "B"}, {}};
  for (int j = 0; j < 7; ++j) sept.series.push_back({QString::number(j), {1, 2}});
  EXPECT_EQ(svgDe(sept, {.type = TypeGraphique::barresGroupees}).count(QStringLiteral("fill=\"#a179d5\"")), 3);
  // The area under the second series: its colour at strength 0.25.
  const Series deux{{"A", "B"}, {{"X", {1, 2}}, {"Y", {2, 1}}}};
  const QString aires = svgDe(deux, {.type = TypeGraphique::aires});
  EXPECT_TRUE(aires.contains(QRegularExpression(R"(<polygon points="[^"]*" fill="#c0e5df"/>)")));
}

// The share of pixels whose colour differs by more than a quarter of the
// range in some channel. Text drawn by two engines differs at its edges only.
double partDifferente(const QImage& a, const QImage& b) {
  const int l = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
  qint64 differents = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < l; ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 64 || std::abs(qGreen(p) - qGreen(q)) > 64 ||
          std::abs(qBlue(p) - qBlue(q)) > 64)
        ++differents;
    }
  return double(differents) / (double(l) * h);
}

class RenduSvg : public testing::TestWithParam<essais::ExempleGraphique> {};

TEST_P(RenduSvg, CommeLApplication) {
  const auto& exemple = GetParam();
  const Dessin d = essais::dessinerExemple(exemple);
  const QString base = dossierSorties() + QLatin1Char('/') + QLatin1String(exemple.nom);

  QFile svg(base + QStringLiteral(".svg"));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(dessin::enSvg(d, palettePapier()).toUtf8());
  svg.close();
  QProcess rsvg;
  rsvg.start(QStringLiteral("rsvg-convert"),
             {QStringLiteral("--zoom=3"), QStringLiteral("--background-color=white"), QStringLiteral("-o"),
              base + QStringLiteral("-rsvg.png"), svg.fileName()});
  ASSERT_TRUE(rsvg.waitForFinished(60000));
  ASSERT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
  const QImage parRsvg = QImage(base + QStringLiteral("-rsvg.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(parRsvg.isNull());

  const QByteArray png = composants_graphiques::enPng(d, palettePapier());
  QFile fichierPng(base + QStringLiteral("-application.png"));
  ASSERT_TRUE(fichierPng.open(QIODevice::WriteOnly));
  fichierPng.write(png);
  fichierPng.close();
  const QImage parApplication = QImage::fromData(png).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(parApplication.width(), int(std::ceil(3 * d.largeur)));
  EXPECT_EQ(parApplication.height(), int(std::ceil(3 * d.hauteur)));
  EXPECT_LE(std::abs(parRsvg.width() - parApplication.width()), 1);
  EXPECT_LE(std::abs(parRsvg.height() - parApplication.height()), 1);

  // The application's picture on the left, librsvg's on the right.
  const int marge = 24;
  QImage paire(parApplication.width() * 2 + marge * 3, std::max(parApplication.height(), parRsvg.height()) + marge * 2,
               QImage::Format_RGB32);
  paire.fill(QColor(0xC8, 0xC4, 0xD0));
  {
    QPainter p(&paire);
    p.drawImage(marge, marge, parApplication);
    p.drawImage(parApplication.width() + marge * 2, marge, parRsvg);
  }
  ASSERT_TRUE(paire.save(base + QStringLiteral("-cote-a-cote.png")));

  const double part = partDifferente(parApplication, parRsvg);
  RecordProperty("part_differente", QString::number(part, 'f', 4).toStdString());
  EXPECT_LT(part, 0.02) << exemple.nom;
}

INSTANTIATE_TEST_SUITE_P(Graphiques, RenduSvg, testing::ValuesIn(essais::jeuGraphiques()),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace tessamuro

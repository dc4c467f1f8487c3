// Reference layouts: the drawing of one chart of each type, written as text
// (one line per shape, numbers as the SVG writer gives them), must equal
// dessins/<type>.txt line for line. Any change of the layout shows up here
// as a readable difference.
//
// With TM_DESSINS_ECRIRE=1 in the environment, a missing or different
// reference is written from the actual drawing (the test still fails): read
// it, and look at the chart, before committing it.
#include "systeme/dessin.h"

#include "qt/jeu_graphiques.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

namespace tessamuro {
namespace {

const QString dossierReferences = QStringLiteral(TM_SOURCES "/tests/app/resultats/dessins/");

QString teinte(const Teinte& t) {
  static const char* encres[] = {"texte", "doux", "grille", "fond", "serie"};
  QString s = QLatin1String(encres[static_cast<int>(t.encre)]);
  if (t.encre == Encre::serie) s += QString::number(t.serie);
  if (t.force != 1) s += QLatin1Char('@') + dessin::_n(t.force * 100) + QLatin1Char('%');
  return s;
}

// Characters that would not show in a text file are written as \u{XXXX}.
QString lisible(const QString& texte) {
  QString s;
  for (QChar c : texte)
    s += c.isPrint() || c == QLatin1Char(' ') ? QString(c)
                                              : QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  return s;
}

QString point(double x, double y) { return dessin::_n(x) + QLatin1Char(',') + dessin::_n(y); }

struct Ligne {
  QString operator()(const Rect& r) const {
    return QStringLiteral("rect %1 %2 %3x%4 r%5")
        .arg(teinte(r.teinte), point(r.x, r.y), dessin::_n(r.largeur), dessin::_n(r.hauteur), dessin::_n(r.rayon));
  }
  QString operator()(const Trait& t) const {
    return QStringLiteral("trait %1 %2 %3 e%4")
        .arg(teinte(t.teinte), point(t.x1, t.y1), point(t.x2, t.y2), dessin::_n(t.epaisseur));
  }
  QString operator()(const Trace& t) const {
    QStringList points;
    for (const QPointF& p : t.points) points.append(point(p.x(), p.y()));
    return QStringLiteral("trace %1 e%2%3%4 [%5]")
        .arg(teinte(t.teinte), dessin::_n(t.epaisseur), t.rempli ? QStringLiteral(" remplie") : QString(),
             t.ferme ? QStringLiteral(" fermee") : QString(), points.join(QLatin1Char(' ')));
  }
  QString operator()(const Disque& d) const {
    return QStringLiteral("disque %1 %2 r%3").arg(teinte(d.teinte), point(d.x, d.y), dessin::_n(d.rayon));
  }
  QString operator()(const Ecrit& e) const {
    static const char* ancres[] = {"debut", "milieu", "fin"};
    return QStringLiteral("ecrit %1 %2 t%3%4 %5 «%6»")
        .arg(teinte(e.teinte), point(e.x, e.y), dessin::_n(e.taille), e.gras ? QStringLiteral(" gras") : QString(),
             QLatin1String(ancres[static_cast<int>(e.ancre)]), lisible(e.texte));
  }
};

QString texteDuDessin(const Dessin& d) {
  QString s = QStringLiteral("dessin %1x%2 «%3»\n").arg(dessin::_n(d.largeur), dessin::_n(d.hauteur), lisible(d.titre));
  for (const Forme& f : d.formes) s += std::visit(Ligne{}, f) + QLatin1Char('\n');
  return s;
}

class Dessins : public testing::TestWithParam<essais::ExempleGraphique> {};

TEST_P(Dessins, EgalALaReference) {
  const auto& exemple = GetParam();
  const QString actuel = texteDuDessin(essais::dessinerExemple(exemple));
  const QString chemin = dossierReferences + QLatin1String(exemple.nom) + QStringLiteral(".txt");
  QFile fichier(chemin);
  const QString attendu = fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  fichier.close();
  if (actuel != attendu && std::getenv("TM_DESSINS_ECRIRE")) {
    QFile sortie(chemin);
    if (sortie.open(QIODevice::WriteOnly)) sortie.write(actuel.toUtf8());
  }
  ASSERT_FALSE(attendu.isEmpty()) << "no reference " << chemin.toStdString();
  const QStringList a = attendu.split(QLatin1Char('\n')), b = actuel.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
    ASSERT_EQ(a.value(i).toStdString(), b.value(i).toStdString()) << exemple.nom << ", line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Graphiques, Dessins, testing::ValuesIn(essais::jeuGraphiques()),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace tessamuro

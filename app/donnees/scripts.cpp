#include "donnees/scripts.h"

#include <QSet>

namespace tessamuro::scripts {

namespace {

constexpr qsizetype kLongueurMax = 32;

const QString& accentues() {
  static const QString t = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæÀÂÄÁÃÅÇÉÈÊËÍÌÎÏÑÓÒÔÖÕÚÙÛÜÝŸŒÆ");
  return t;
}
constexpr char kSansAccent[] = "aaaaaaceeeeiiiinooooouuuuyyoaAAAAAACEEEEIIIINOOOOOUUUUYYOA";

}  // namespace

QString nomSimple(const QString& nom) {
  QString r;
  r.reserve(nom.size());
  for (qsizetype i = 0; i < nom.size(); ++i) {
    QChar c = nom.at(i);
    if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
      ++i;
      r += u'_';
      continue;
    }
    if (const qsizetype place = accentues().indexOf(c); place >= 0) c = QLatin1Char(kSansAccent[place]);
    const char16_t u = c.unicode();
    const bool garde = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    r += garde ? c : QChar(u'_');
  }
  if (r.isEmpty() || (r.front() >= u'0' && r.front() <= u'9')) r.prepend(QStringLiteral("v_"));
  return r.left(kLongueurMax);
}

QStringList noms(const PlanExport& plan) {
  QStringList r;
  QSet<QString> pris;
  for (const ColonneExport& c : plan.colonnes) {
    const QString simple = nomSimple(c.nom);
    QString nom = simple;
    for (int n = 2; pris.contains(nom.toLower()); ++n) {
      const QString fin = QLatin1Char('_') + QString::number(n);
      nom = simple.left(kLongueurMax - fin.size()) + fin;
    }
    pris.insert(nom.toLower());
    r << nom;
  }
  return r;
}

}  // namespace tessamuro::scripts

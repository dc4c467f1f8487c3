#include "design/icones.h"

#include "design/theme.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace tessamuro::icones {

namespace {

// The name to code point table written from the font package by
// ressources/polices/copier.sh, read once.
const QHash<QString, char32_t>& table() {
  static const QHash<QString, char32_t> t = [] {
    QHash<QString, char32_t> lu;
    QFile fichier(QStringLiteral(":/polices/MaterialIcons-codepoints.txt"));
    if (!fichier.open(QIODevice::ReadOnly)) return lu;
    while (!fichier.atEnd()) {
      const QList<QByteArray> champs = fichier.readLine().trimmed().split(' ');
      bool ok = false;
      if (champs.size() == 2) {
        const uint code = champs[1].toUInt(&ok, 16);
        if (ok) lu.insert(QString::fromLatin1(champs[0]), char32_t(code));
      }
    }
    return lu;
  }();
  return t;
}

QString sansVariante(const QString& nom) {
  for (const auto& suffixe : {QStringLiteral("_rounded"), QStringLiteral("_outlined"), QStringLiteral("_sharp")})
    if (nom.endsWith(suffixe)) return nom.chopped(suffixe.size());
  return nom;
}

}  // namespace

QString glyphe(const QString& nom) {
  const auto& t = table();
  auto it = t.constFind(nom);
  if (it == t.constEnd()) it = t.constFind(sansVariante(nom));
  if (it == t.constEnd()) return {};
  const char32_t code = *it;
  return QString::fromUcs4(&code, 1);
}

QFont police(int taille) {
  TmTheme::initialiser();
  QFont f(QString::fromLatin1(familleIcones));
  f.setPixelSize(qMax(1, taille));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void peindre(QPainter& p, const QRectF& rect, const QString& nom, int taille, const QColor& couleur) {
  const QString g = glyphe(nom);
  if (g.isEmpty()) return;
  p.save();
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(police(taille));
  p.setPen(couleur);
  p.drawText(rect, Qt::AlignCenter, g);
  p.restore();
}

QIcon icone(const QString& nom, int taille, const QColor& couleur) {
  QIcon resultat;
  for (const qreal echelle : {1.0, 2.0}) {
    QPixmap image(QSize(taille, taille) * echelle);
    image.setDevicePixelRatio(echelle);
    image.fill(Qt::transparent);
    QPainter p(&image);
    peindre(p, QRectF(0, 0, taille, taille), nom, taille, couleur);
    p.end();
    resultat.addPixmap(image);
  }
  return resultat;
}

}  // namespace tessamuro::icones

#include "questionnaire/illustration.h"

#include "questionnaire/modele.h"
#include "systeme/travailleurs.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace tessamuro::illustration {

namespace {

struct Essai {
  int largeurMax;
  int qualite;
};

constexpr Essai essais[] = {{1200, 82}, {1000, 72}, {800, 62}, {640, 55}};

std::optional<QImage> decoder(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  tampon.open(QIODevice::ReadOnly);
  QImageReader lecteur(&tampon);
  lecteur.setDecideFormatFromContent(true);
  lecteur.setAutoTransform(true);
  QImage image = lecteur.read();
  if (image.isNull()) return std::nullopt;
  if (image.hasAlphaChannel()) {
    // JPEG has no transparency: transparent parts go white, not black.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter peintre(&opaque);
    peintre.drawImage(0, 0, image);
    peintre.end();
    image = opaque;
  }
  return image;
}

QString dataUrlJpeg(const QImage& image, int qualite) {
  QByteArray jpeg;
  QBuffer tampon(&jpeg);
  tampon.open(QIODevice::WriteOnly);
  if (!image.save(&tampon, "JPEG", qualite)) return {};
  return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

}  // namespace

std::optional<QString> illustrationDepuisImage(const QByteArray& octets) {
  std::optional<QImage> image = decoder(octets);
  if (!image) return std::nullopt;
  for (const Essai& essai : essais) {
    // Each try starts from the previous one's picture, so the photograph is decoded once.
    if (image->width() > essai.largeurMax)
      image = image->scaledToWidth(essai.largeurMax, Qt::SmoothTransformation);
    const QString url = dataUrlJpeg(*image, essai.qualite);
    if (modele::illustrationValide(url)) return url;
  }
  return std::nullopt;
}

QFuture<std::optional<QString>> preparerIllustration(const QByteArray& octets) {
  return QtConcurrent::run(travailleurs::pool(), [copie = QByteArray(octets.constData(), octets.size())] {
    return illustrationDepuisImage(copie);
  });
}

std::optional<QByteArray> octetsIllustration(const QString& dataUrl) {
  const qsizetype virgule = dataUrl.indexOf(QLatin1Char(','));
  if (virgule < 0) return std::nullopt;
  const QStringView base64 = QStringView(dataUrl).mid(virgule + 1);
  const QByteArray::FromBase64Result resultat =
      QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!resultat) return std::nullopt;
  return resultat.decoded;
}

}  // namespace tessamuro::illustration

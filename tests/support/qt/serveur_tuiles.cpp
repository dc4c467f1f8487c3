/*
 * Answers tile requests inside the test's own event loop: the constructor listens, and servir
 * takes each accepted socket, gathers bytes until the request head is whole, records it, then
 * writes one response and closes. Nothing is answered while the test blocks without running
 * events. The absentes list is consulted as each request is answered, so a test can change it
 * between two requests.
 */
#include "qt/serveur_tuiles.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace tessamuro::essais {

ServeurTuiles::ServeurTuiles() : serveur_(std::make_unique<QTcpServer>()) {
  // No port is given, so the system picks a free one, which adresse reads back.
  serveur_->listen(QHostAddress::LocalHost);
  QObject::connect(serveur_.get(), &QTcpServer::newConnection, serveur_.get(), [this] {
    while (QTcpSocket* s = serveur_->nextPendingConnection()) servir(s);
  });
}

ServeurTuiles::~ServeurTuiles() = default;

QString ServeurTuiles::adresse() const {
  return QStringLiteral("http://127.0.0.1:%1/tuiles").arg(serveur_->serverPort());
}

QByteArray ServeurTuiles::png(int z, int x, int y) {
  QImage image(256, 256, QImage::Format_RGB32);
  // Tile 3/4/2 gets hue 4 * 37 + 2 * 11 + 3 * 5 = 185.
  image.fill(QColor::fromHsv((x * 37 + y * 11 + z * 5) % 360, 60, 235));
  QPainter p(&image);
  p.setPen(QColor(90, 90, 90));
  p.drawRect(0, 0, 255, 255);
  p.drawText(QRect(0, 0, 256, 256), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
  p.end();
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

void ServeurTuiles::servir(QTcpSocket* socket) {
  // A head may arrive in several reads, after this call has returned, so the lambda shares
  // ownership of the buffer.
  auto tampon = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, tampon] {
    tampon->append(socket->readAll());
    const qsizetype fin = tampon->indexOf("\r\n\r\n");
    if (fin < 0) return;
    const QList<QByteArray> lignes = tampon->left(fin).split('\n');
    RequeteTuile r;
    const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
    r.chemin = QString::fromLatin1(premiere.value(1));
    // The 11 skipped characters are "user-agent:"; trimming also drops the carriage return left by
    // splitting at line feeds.
    for (const QByteArray& l : lignes)
      if (l.toLower().startsWith("user-agent:")) r.agent = l.mid(11).trimmed();
    recues.append(r);
    static const QRegularExpression motif(QStringLiteral("^/tuiles/(\\d+)/(\\d+)/(\\d+)\\.png$"));
    const QRegularExpressionMatch m = motif.match(r.chemin);
    QByteArray reponse;
    if (m.hasMatch() && !absentes.contains(r.chemin)) {
      const QByteArray corps = png(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
      reponse = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: max-age=86400\r\n"
                "Connection: close\r\nContent-Length: " +
                QByteArray::number(corps.size()) + "\r\n\r\n" + corps;
    } else {
      reponse = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    socket->write(reponse);
    // Qt sends the bytes still pending before it closes; disconnected then deletes the socket.
    socket->disconnectFromHost();
  });
}

}  // namespace tessamuro::essais

// A tile server on the loopback interface for the map's tests: plain HTTP,
// one request per connection, each tile a generated 256-pixel PNG that the
// client may keep in its cache for a day; it records the path and the
// User-Agent of every request.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tessamuro::essais {

struct RequeteTuile {
  QString chemin;
  QByteArray agent;
};

class ServeurTuiles {
 public:
  ServeurTuiles();
  ~ServeurTuiles();

  // "http://127.0.0.1:<port>/tuiles".
  QString adresse() const;
  QList<RequeteTuile> recues;
  // Paths answered 404.
  QList<QString> absentes;

  // The tile's picture: a colour from its position, a darker border.
  static QByteArray png(int z, int x, int y);

 private:
  void servir(QTcpSocket* socket);
  std::unique_ptr<QTcpServer> serveur_;
};

}  // namespace tessamuro::essais

/*
 * Runs a TLS server inside the test process, so that the clients use their ordinary network code
 * against scripted replies. preparerTls must succeed first, because a server takes the certificate
 * and key when it is constructed. Bytes of a connection pile up until a whole request is there; it
 * is then recorded, handed to repondre and answered as the reply's mode asks. Server and waiting
 * test share one event loop, so a test must let it run, through attendre or patienter, for
 * anything to be answered.
 */
#include "qt/banc_serveur.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>

namespace tessamuro::banc {

namespace {

// One certificate for the process, null until preparerTls fills it, and shared by the servers made
// afterwards.
QSslCertificate& certificat() {
  static QSslCertificate c;
  return c;
}
QSslKey& cle() {
  static QSslKey k;
  return k;
}

QByteArray raison(int statut) {
  switch (statut) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    default: return "Status";
  }
}

}  // namespace

bool preparerTls(QString* pourquoi) {
  if (!certificat().isNull()) return true;
  // The folder goes away with this object on return, so both files are read into memory before
  // then.
  QTemporaryDir dossier;
  const QString cert = dossier.filePath(QStringLiteral("cert.pem"));
  const QString cleFichier = dossier.filePath(QStringLiteral("cle.pem"));
  QProcess openssl;
  // The key is left without a passphrase so that it can be read back directly. The alternative
  // name carries the IP address because clients check the certificate against the host they
  // connect to, 127.0.0.1.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), cleFichier, QStringLiteral("-out"), cert,
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
  // Also false when openssl could not be started, not only when it runs past 20 seconds.
  if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
    *pourquoi = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
    return false;
  }
  QFile fc(cert);
  QFile fk(cleFichier);
  if (!fc.open(QIODevice::ReadOnly) || !fk.open(QIODevice::ReadOnly)) return false;
  certificat() = QSslCertificate(fc.readAll(), QSsl::Pem);
  cle() = QSslKey(fk.readAll(), QSsl::Ec, QSsl::Pem);
  if (certificat().isNull() || cle().isNull()) {
    *pourquoi = QStringLiteral("certificate not read");
    return false;
  }
  // The client code is unchanged: only this process trusts the run's certificate.
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  // Configurations copied from the default earlier do not change, so this has to happen before the
  // clients open their connections.
  config.addCaCertificate(certificat());
  QSslConfiguration::setDefaultConfiguration(config);
  return true;
}

Json RequeteRecue::json() const {
  // Parsing without exceptions: a malformed body gives a discarded value, which is neither object
  // nor array, and the table routes answer it with a 400.
  return Json::parse(corps.constBegin(), corps.constEnd(), nullptr, false);
}

ReponseScriptee json(int statut, const Json& corps) {
  return {.statut = statut, .corps = QByteArray::fromStdString(corps.dump())};
}

ServeurFactice::ServeurFactice() : serveur_(std::make_unique<QSslServer>()) {
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(certificat());
  config.setPrivateKey(cle());
  // No certificate is asked of the client.
  config.setPeerVerifyMode(QSslSocket::VerifyNone);
  serveur_->setSslConfiguration(config);
  // Port 0 lets the system pick a free one, so several servers can run side by side. The number is
  // kept because the address must still read the same after arreter, when the closed server no
  // longer knows it.
  serveur_->listen(QHostAddress::LocalHost, 0);
  port_ = serveur_->serverPort();
  // One signal may stand for several connections, hence the loop. QSslServer hands out QSslSocket
  // objects behind the base pointer, which is what the cast relies on.
  QObject::connect(serveur_.get(), &QTcpServer::pendingConnectionAvailable, serveur_.get(), [this] {
    while (QTcpSocket* s = serveur_->nextPendingConnection()) servir(static_cast<QSslSocket*>(s));
  });
}

ServeurFactice::~ServeurFactice() = default;

QString ServeurFactice::adresse() const {
  return QStringLiteral("https://127.0.0.1:") + QString::number(port());
}

quint16 ServeurFactice::port() const { return port_; }

void ServeurFactice::arreter() { serveur_->close(); }

QList<RequeteRecue> ServeurFactice::sur(const QString& chemin) const {
  QList<RequeteRecue> r;
  for (const RequeteRecue& q : recues)
    if (q.chemin == chemin) r.append(q);
  return r;
}

void ServeurFactice::servir(QSslSocket* socket) {
  // Shared with the handler below, so the bytes survive from one read to the next and go away with
  // the connection.
  auto tampon = std::make_shared<QByteArray>();
  QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
  QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, tampon] {
    *tampon += socket->readAll();
    const qsizetype fin = tampon->indexOf("\r\n\r\n");
    // The headers may arrive in several reads; until the blank line is there, wait for more.
    if (fin < 0) return;
    RequeteRecue requete;
    const QList<QByteArray> lignes = tampon->left(fin).split('\n');
    const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
    requete.methode = premiere.value(0);
    const QByteArray cible = premiere.value(1);
    const qsizetype q = cible.indexOf('?');
    requete.chemin = QString::fromUtf8(q < 0 ? cible : cible.left(q));
    requete.requete = q < 0 ? QByteArray() : cible.mid(q + 1);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
      const qsizetype deux = lignes[i].indexOf(':');
      if (deux > 0)
        requete.entetes.insert(lignes[i].left(deux).trimmed().toLower(), lignes[i].mid(deux + 1).trimmed());
    }
    const qsizetype longueur = requete.entetes.value("content-length", "0").toLongLong();
    // With the headers ending at byte 100 and a length of 20, 124 bytes are needed: the 4 are the
    // blank line's. A request without the header has no body.
    if (tampon->size() < fin + 4 + longueur) return;
    requete.corps = tampon->mid(fin + 4, longueur);
    // Emptied before the answer, so that a later read does not find the same request again.
    tampon->clear();
    // Recorded before the answer is chosen, so requests left without a reply are listed too.
    recues.append(requete);

    const ReponseScriptee reponse =
        repondre ? repondre(requete) : json(404, Json::object());
    // Holds a copy of the reply, since it may run after the delay, when the local one is gone.
    auto envoyer = [socket, reponse] {
      // The connection stays open and silent, which leaves the client to its own time limit.
      if (reponse.mode == ReponseScriptee::Mode::sansReponse) return;
      QByteArray texte = "HTTP/1.1 " + QByteArray::number(reponse.statut) + ' ' +
                         raison(reponse.statut) + "\r\n";
      texte += "Content-Type: application/json\r\nConnection: close\r\n";
      for (const auto& [nom, valeur] : reponse.entetes) texte += nom + ": " + valeur + "\r\n";
      if (reponse.mode == ReponseScriptee::Mode::corpsBloque) {
        // Announces more than it sends, then says nothing more.
        texte += "Content-Length: " + QByteArray::number(reponse.corps.size() + 1000) + "\r\n\r\n";
        socket->write(texte + reponse.corps);
        return;
      }
      if (reponse.mode == ReponseScriptee::Mode::sansFin) {
        socket->write(texte + "\r\n");
        // Owned by the socket, which is deleted on disconnection: the client's leaving is what
        // ends the repetition.
        auto* minuteur = new QTimer(socket);
        QObject::connect(minuteur, &QTimer::timeout, socket, [socket, corps = reponse.corps] { socket->write(corps); });
        minuteur->start(reponse.intervalleMs);
        return;
      }
      if (reponse.mode == ReponseScriptee::Mode::sansLongueur) {
        socket->write(texte + "\r\n" + reponse.corps);
        socket->disconnectFromHost();
        return;
      }
      texte += "Content-Length: " + QByteArray::number(reponse.corps.size()) + "\r\n\r\n";
      if (reponse.mode == ReponseScriptee::Mode::coupe) {
        socket->write(texte + reponse.corps.left(reponse.corps.size() / 2));
        socket->disconnectFromHost();
        return;
      }
      if (reponse.mode == ReponseScriptee::Mode::goutteAGoutte) {
        socket->write(texte);
        auto* minuteur = new QTimer(socket);
        auto reste = std::make_shared<QByteArray>(reponse.corps);
        // The added 1 keeps a piece from being empty and the count at five or fewer: 100 bytes go
        // as four pieces of 21 and one of 16.
        const qsizetype morceau = reponse.corps.size() / 5 + 1;
        QObject::connect(minuteur, &QTimer::timeout, socket, [socket, minuteur, reste, morceau] {
          socket->write(reste->left(morceau));
          reste->remove(0, morceau);
          if (reste->isEmpty()) {
            minuteur->stop();
            socket->disconnectFromHost();
          }
        });
        minuteur->start(reponse.intervalleMs);
        return;
      }
      socket->write(texte + reponse.corps);
      socket->disconnectFromHost();
    };
    // The delayed call is tied to the socket, so it is dropped if the client leaves first.
    if (reponse.delaiMs > 0)
      QTimer::singleShot(reponse.delaiMs, socket, envoyer);
    else
      envoyer();
  });
}

QCoro::Task<LectureTrousseau> TrousseauMemoire::lire(QString nom) {
  // The coroutine holds its own share of the content, which stays valid if the keyring is
  // destroyed during the wait.
  std::shared_ptr<Contenu> contenu = contenu_;
  if (contenu->delaiMs > 0) {
    QTimer minuteur;
    minuteur.start(contenu->delaiMs);
    co_await minuteur;
  }
  // Tested after the wait, so a change made meanwhile counts. An unavailable keyring gives the
  // default outcome, distinct from "absent", which means the keyring answered without such a
  // secret.
  if (!contenu->disponible) co_return LectureTrousseau{};
  auto trouve = contenu->secrets.find(nom);
  if (trouve == contenu->secrets.end()) co_return LectureTrousseau{.etat = LectureTrousseau::Etat::absent};
  co_return LectureTrousseau{.etat = LectureTrousseau::Etat::trouve, .secret = trouve->second};
}

QCoro::Task<bool> TrousseauMemoire::ecrire(QString nom, QByteArray secret) {
  std::shared_ptr<Contenu> contenu = contenu_;
  if (contenu->delaiMs > 0) {
    QTimer minuteur;
    minuteur.start(contenu->delaiMs);
    co_await minuteur;
  }
  if (!contenu->disponible) co_return false;
  contenu->secrets[nom] = secret;
  co_return true;
}

void patienter(int ms) {
  // A nested loop keeps the server, the timers and the coroutines going, where a plain sleep would
  // stop them all.
  QEventLoop boucle;
  QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
  boucle.exec();
}

}  // namespace tessamuro::banc

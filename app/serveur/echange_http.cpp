#include "serveur/echange_http.h"

#include "serveur/compte.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace tessamuro::echange_http {

namespace {

struct SupprimerPlusTard {
  void operator()(QObject* objet) const { objet->deleteLater(); }
};

// Errors that Qt derives from an HTTP status: the reply arrived, and its status
// says how it was refused. Every other error is about the exchange itself.
bool erreurDeStatut(QNetworkReply::NetworkError erreur) {
  const int code = erreur;
  return erreur == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
         (code >= 401 && code <= 499) || erreur == QNetworkReply::ProtocolInvalidOperationError;
}

// Waits for the reply's end, resumed from the event loop through `relais`, an
// object of the awaiting frame, rather than through the reply itself: a reply
// deleted with its manager (an account that goes while a request is on its
// way) drops what was posted to it, and its awaiter would never resume. A
// reply deleted before it finishes resumes it too.
struct FinOuDisparition {
  QNetworkReply* reponse;
  QObject* relais;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> suite) const {
    auto repris = std::make_shared<bool>(false);
    const auto reprendre = [suite, repris] {
      if (!std::exchange(*repris, true)) suite.resume();
    };
    QObject::connect(reponse, &QNetworkReply::finished, relais, reprendre, Qt::QueuedConnection);
    QObject::connect(reponse, &QObject::destroyed, relais, reprendre, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<Reponse> echanger(QNetworkAccessManager& client, QNetworkRequest requete,
                              QByteArray verbe, std::optional<QByteArray> corps,
                              std::chrono::milliseconds delai, Bornes bornes) {
  requete.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::SameOriginRedirectPolicy);
  // Our own timer bounds the exchange; Qt's transfer time-out stays off.
  requete.setTransferTimeout(0);
  std::unique_ptr<QNetworkReply, SupprimerPlusTard> reponse(
      corps ? client.sendCustomRequest(requete, verbe, *corps)
            : client.sendCustomRequest(requete, verbe));

  bool depasse = false;
  QTimer minuteur;
  minuteur.setSingleShot(true);
  minuteur.setInterval(delai);
  QNetworkReply* r = reponse.get();
  QObject::connect(&minuteur, &QTimer::timeout, r, [&depasse, r] {
    depasse = true;
    r->abort();
  });
  // Headers must come within the time-out; after them, each silence of the
  // body is bounded by it.
  QObject::connect(r, &QNetworkReply::metaDataChanged, &minuteur, qOverload<>(&QTimer::start));
  QObject::connect(r, &QNetworkReply::readyRead, &minuteur, qOverload<>(&QTimer::start));
  QTimer echeance;
  echeance.setSingleShot(true);
  echeance.setInterval(bornes.echeance);
  QObject::connect(&echeance, &QTimer::timeout, r, [&depasse, r] {
    depasse = true;
    r->abort();
  });
  // Refused as soon as the announced length or the bytes received pass the cap.
  bool tropLongue = false;
  const auto mesurer = [&tropLongue, r, max = bornes.tailleMax](qint64 recus, qint64 annonces) {
    if (tropLongue || (recus <= max && annonces <= max)) return;
    tropLongue = true;
    r->abort();
  };
  // Connected through the local timer, so that nothing reaches this frame once it ends.
  QObject::connect(r, &QNetworkReply::metaDataChanged, &echeance, [r, mesurer] {
    mesurer(0, r->header(QNetworkRequest::ContentLengthHeader).toLongLong());
  });
  QObject::connect(r, &QNetworkReply::downloadProgress, &echeance, mesurer);
  minuteur.start();
  echeance.start();
  const QPointer<QNetworkReply> suivie(r);
  if (!r->isFinished()) co_await FinOuDisparition{r, &echeance};
  minuteur.stop();
  echeance.stop();
  if (!suivie) {
    (void)reponse.release();
    throw ErreurServeur(GenreErreur::horsLigne, QStringLiteral("requête abandonnée"));
  }

  if (tropLongue) throw ErreurServeur(GenreErreur::horsLigne, QStringLiteral("réponse trop longue"));
  if (depasse) throw ErreurServeur(GenreErreur::horsLigne, QStringLiteral("délai dépassé"));
  const QVariant statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!statut.isValid() || !erreurDeStatut(r->error()))
    throw ErreurServeur(GenreErreur::horsLigne, r->errorString());
  Reponse lue{.statut = statut.toInt(), .corps = r->readAll()};
  co_return lue;
}

}  // namespace tessamuro::echange_http

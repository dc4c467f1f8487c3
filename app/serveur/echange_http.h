// One HTTP exchange with the backend, bounded in time and size and kept on
// its host. Rules kept: the wait for the status line and headers is bounded by
// the time-out; the body is bounded too, by the same time-out counted from the
// last bytes received, so that a stalled body ends while a long page that
// keeps coming is not cut; a body that keeps coming forever is ended by the
// deadline of the whole exchange and by the size cap, both far above any real
// reply; a redirect is followed only to the same scheme, host and port, so
// that the bearer token never leaves the configured backend; a request is
// never repeated here. Nothing is logged.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tessamuro::echange_http {

struct Reponse {
  int statut = 0;
  QByteArray corps;
};

// The bounds of a whole exchange. The largest replies of the backend are pages
// of interviews of a few megabytes, sent within a minute even on a slow line.
struct Bornes {
  std::chrono::milliseconds echeance = std::chrono::minutes(15);
  qint64 tailleMax = qint64(64) * 1024 * 1024;
};

// Sends `verbe` to the request's address with `corps` (none: no body) and
// gives the status and the whole body of the reply, whatever the status.
// Transport failures (time-out, socket, TLS, a redirect to another host) throw
// ErreurServeur of kind horsLigne, with "délai dépassé" for the time-out or the
// deadline, "réponse trop longue" for a body above the cap and "requête
// abandonnée" for a reply deleted with its manager before it ended.
QCoro::Task<Reponse> echanger(QNetworkAccessManager& client, QNetworkRequest requete,
                              QByteArray verbe, std::optional<QByteArray> corps,
                              std::chrono::milliseconds delai, Bornes bornes = {});

}  // namespace tessamuro::echange_http

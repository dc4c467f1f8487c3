// Test bench of the network clients: a stand-in server speaking HTTP/1.1 over
// TLS on 127.0.0.1 with a certificate made for the run, a keyring kept in
// memory, and a way to wait for a coroutine from a test.
#pragma once

#include "serveur/compte.h"
#include "serveur/scelleur.h"
#include "systeme/json_souple.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSslServer;
class QSslSocket;

namespace tessamuro::banc {

// Makes the run's certificate (openssl) and makes this process trust it.
// Returns false, with the reason in `pourquoi`, when it cannot.
bool preparerTls(QString* pourquoi);

struct RequeteRecue {
  QByteArray methode;
  QString chemin;   // without the query
  QByteArray requete;  // the raw query, as sent
  QMap<QByteArray, QByteArray> entetes;  // names in lower case
  QByteArray corps;

  Json json() const;
  QByteArray entete(const char* nom) const { return entetes.value(QByteArray(nom).toLower()); }
};

struct ReponseScriptee {
  // goutteAGoutte: the body in five pieces, one every `intervalleMs`.
  // sansLongueur: no Content-Length, the end of the body is the end of the
  // connection. coupe: the whole length is announced, half the body is sent,
  // then the connection is closed. sansFin: no Content-Length (unless one is
  // among `entetes`), then the body again every `intervalleMs`, for as long as
  // the client listens.
  enum class Mode { normale, sansReponse, corpsBloque, goutteAGoutte, sansLongueur, coupe, sansFin };
  int statut = 200;
  QByteArray corps;
  int delaiMs = 0;
  int intervalleMs = 0;
  Mode mode = Mode::normale;
  QList<QPair<QByteArray, QByteArray>> entetes;
};

ReponseScriptee json(int statut, const Json& corps);

class ServeurFactice {
 public:
  ServeurFactice();
  ~ServeurFactice();

  // "https://127.0.0.1:<port>".
  QString adresse() const;
  quint16 port() const;

  // Answers each request; by default 404 with an empty object.
  std::function<ReponseScriptee(const RequeteRecue&)> repondre;
  QList<RequeteRecue> recues;
  // Stops listening: later connections are refused.
  void arreter();
  // The requests received on `chemin`.
  QList<RequeteRecue> sur(const QString& chemin) const;

 private:
  void servir(QSslSocket* socket);
  std::unique_ptr<QSslServer> serveur_;
  quint16 port_ = 0;
};

// A keyring in memory. Instances made from the same `Contenu` share their
// secrets, as two starts of the program for one user do.
class TrousseauMemoire final : public Trousseau {
 public:
  struct Contenu {
    std::map<QString, QByteArray> secrets;
    bool disponible = true;
    int delaiMs = 0;  // each answer comes after this wait
  };
  explicit TrousseauMemoire(std::shared_ptr<Contenu> contenu) : contenu_(std::move(contenu)) {}
  QCoro::Task<LectureTrousseau> lire(QString nom) override;
  QCoro::Task<bool> ecrire(QString nom, QByteArray secret) override;

 private:
  std::shared_ptr<Contenu> contenu_;
};

// Lets the event loop run for `ms` milliseconds.
void patienter(int ms);

// The outcome of one coroutine run to its end from a test.
template <typename T>
struct Issue {
  std::optional<T> valeur;
  std::optional<ErreurServeur> erreur;
  std::exception_ptr autre;  // any other failure
  bool fini = false;
};
struct Rien {};

namespace detail {
template <typename T>
QCoro::Task<void> executer(QCoro::Task<T> tache, Issue<T>* issue, QEventLoop* boucle) {
  try {
    issue->valeur.emplace(co_await tache);
  } catch (const ErreurServeur& e) {
    issue->erreur = e;
  } catch (...) {
    issue->autre = std::current_exception();
  }
  issue->fini = true;
  boucle->quit();
}
inline QCoro::Task<void> executer(QCoro::Task<void> tache, Issue<Rien>* issue, QEventLoop* boucle) {
  try {
    co_await tache;
    issue->valeur.emplace();
  } catch (const ErreurServeur& e) {
    issue->erreur = e;
  } catch (...) {
    issue->autre = std::current_exception();
  }
  issue->fini = true;
  boucle->quit();
}
}  // namespace detail

// Runs the event loop until `tache` ends (at most 15 s).
template <typename T>
auto attendre(QCoro::Task<T> tache) {
  using R = std::conditional_t<std::is_void_v<T>, Rien, T>;
  auto issue = std::make_unique<Issue<R>>();
  QEventLoop boucle;
  auto execution = detail::executer(std::move(tache), issue.get(), &boucle);
  if (!issue->fini) {
    QTimer::singleShot(15000, &boucle, &QEventLoop::quit);
    boucle.exec();
  }
  return *issue;
}

}  // namespace tessamuro::banc

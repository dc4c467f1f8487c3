#include "voix.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QPromise>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

#include <mutex>

namespace tessamuro::hote {

namespace {

class SyntheseQt final : public Synthese {
 public:
  SyntheseQt() : parole_(std::make_unique<QTextToSpeech>()) {}
  bool utilisable() const { return parole_->state() != QTextToSpeech::Error; }

  void choisirVoix(const QString& langue) override {
    const QLocale locale = langue == QLatin1String("en") ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                         : QLocale(QLocale::French, QLocale::France);
    const QLocale avant = parole_->locale();
    parole_->setLocale(locale);
    const QList<QVoice> voix = parole_->availableVoices();
    if (parole_->locale().language() != locale.language() || voix.isEmpty()) {
      parole_->setLocale(avant);
      return;
    }
    parole_->setVoice(voix.first());
  }

  bool prononcer(const QString& texte) override {
    parole_->stop();
    parole_->say(texte);
    return parole_->state() != QTextToSpeech::Error;
  }

  void arreter() override { parole_->stop(); }

 private:
  std::unique_ptr<QTextToSpeech> parole_;
};

}  // namespace

std::unique_ptr<Synthese> syntheseSysteme() {
  auto synthese = std::make_unique<SyntheseQt>();
  if (!synthese->utilisable()) return nullptr;
  return synthese;
}

// The answer of one call, given once: by the voice's thread when the service
// has answered, or by the bound, whichever comes first. A call dropped
// unanswered (the voice going away) answers false.
class Voix::Reponse {
 public:
  Reponse() { promesse_.start(); }
  ~Reponse() { donner(false); }
  QFuture<bool> futur() { return promesse_.future(); }

  // False when the answer had already been given.
  bool donner(bool valeur) {
    const std::lock_guard verrou(mutex_);
    if (donnee_) return false;
    donnee_ = true;
    promesse_.addResult(valeur);
    promesse_.finish();
    return true;
  }
  bool donnee() {
    const std::lock_guard verrou(mutex_);
    return donnee_;
  }

 private:
  std::mutex mutex_;
  bool donnee_ = false;
  QPromise<bool> promesse_;
};

// Lives on the voice's thread, with the synthesis it makes there.
class Voix::Travailleur : public QObject {
 public:
  explicit Travailleur(Fabrique fabrique) : fabrique_(std::move(fabrique)) {}

  void parler(const QString& texte, const QString& langue, Reponse& reponse) {
    // Given up while the service was busy with an earlier call: too late to be said.
    if (reponse.donnee()) return;
    if (!synthese_) synthese_ = fabrique_();
    if (!synthese_) {
      reponse.donner(false);
      return;
    }
    if (langue != derniereLangue_) {
      derniereLangue_ = langue;
      synthese_->choisirVoix(langue);
    }
    const bool dit = synthese_->prononcer(texte);
    // Begun after the answer was given up: the screen has moved on, so the
    // text is not said late.
    if (!reponse.donner(dit) && dit) synthese_->arreter();
  }

  void arreter() {
    if (synthese_) synthese_->arreter();
  }

 private:
  Fabrique fabrique_;
  std::unique_ptr<Synthese> synthese_;
  // Remembered before trying: a failed choice is not retried for the same language.
  QString derniereLangue_;
};

Voix::Voix(Fabrique fabrique, std::chrono::milliseconds delai)
    : delai_(delai), fil_(new QThread), travailleur_(new Travailleur(std::move(fabrique))) {
  fil_->setObjectName(QStringLiteral("voix"));
  travailleur_->moveToThread(fil_);
  // The synthesis goes with its thread, on it.
  QObject::connect(fil_, &QThread::finished, travailleur_, &QObject::deleteLater);
  fil_->start();
}

Voix::~Voix() {
  for (const std::weak_ptr<Reponse>& r : enAttente_)
    if (const std::shared_ptr<Reponse> reponse = r.lock()) reponse->donner(false);
  // A thread cannot be destroyed while it runs: one still held by the
  // service deletes itself once the service lets it go (or ends with the
  // process). Deleted here, it takes that request with it.
  QObject::connect(fil_, &QThread::finished, fil_, &QObject::deleteLater);
  fil_->quit();
  if (fil_->wait(QDeadlineTimer(delai_))) delete fil_;
}

QFuture<bool> Voix::parler(const QString& texte, const QString& langue) {
  auto reponse = std::make_shared<Reponse>();
  QFuture<bool> futur = reponse->futur();
  std::erase_if(enAttente_, [](const std::weak_ptr<Reponse>& r) { return r.expired(); });
  enAttente_.push_back(reponse);
  QMetaObject::invokeMethod(
      travailleur_, [t = travailleur_, texte, langue, reponse] { t->parler(texte, langue, *reponse); },
      Qt::QueuedConnection);
  QTimer::singleShot(delai_, &contexte_, [reponse] { reponse->donner(false); });
  return futur;
}

QFuture<void> Voix::arreter() {
  auto fait = std::make_shared<QPromise<void>>();
  fait->start();
  QFuture<void> futur = fait->future();
  QMetaObject::invokeMethod(
      travailleur_,
      [t = travailleur_, fait] {
        t->arreter();
        fait->finish();
      },
      Qt::QueuedConnection);
  return futur;
}

}  // namespace tessamuro::hote

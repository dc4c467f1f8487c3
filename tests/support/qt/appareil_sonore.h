// A device for the tests of screens that play and record sound, as a test
// machine has no sound card: each playback waits until the test ends it (or
// a stop does), the positions and microphone levels are the ones the test
// sends, and the duration and waveform are what the test sets (or wait at a
// gate the test opens).
#pragma once

#include "systeme/achevement.h"
#include "qt/appareil_muet.h"

#include <QList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace tessamuro::essais {

class AppareilSonore : public AppareilMuet {
 public:
  using Duree = std::chrono::milliseconds;

  struct Ecoute {
    QByteArray octets;
    QString nom;
    std::optional<Duree> depuis;
    std::optional<Duree> jusqua;
  };

  // Every playback asked for, in order, and the number of stops.
  QList<Ecoute> ecoutes;
  int arrets = 0;
  int demandesDuree = 0;
  int demandesOnde = 0;

  std::optional<Duree> duree;
  std::optional<QList<double>> onde;
  // While set and not completed, the waveform waits for it.
  std::shared_ptr<Achevement> porteOnde;

  // The current playback ends by itself: true at its natural end, false
  // when it failed.
  void finir(bool reussi) {
    if (const auto a = std::exchange(courante_, nullptr)) a->completer(reussi);
  }
  bool joue() const { return courante_ && !courante_->estComplet(); }
  void position(Duree p) { emit fluxAudio().positionEcoute(p); }
  void niveau(double n) { emit fluxAudio().niveauMicro(n); }

  QCoro::Task<bool> ecouterAudio(QByteArray octets, QString nom, std::optional<Duree> depuis,
                                 std::optional<Duree> jusqua) override {
    co_await arreterEcoute();
    ecoutes.append({octets, nom, depuis, jusqua});
    const std::shared_ptr<Achevement> a = Achevement::nouveau();
    courante_ = a;
    co_return co_await a->attendre();
  }
  QCoro::Task<> arreterEcoute() override {
    if (joue()) {
      ++arrets;
      finir(true);
    }
    co_return;
  }
  QCoro::Task<std::optional<Duree>> dureeAudio(QByteArray, QString) override {
    ++demandesDuree;
    std::optional<Duree> d = duree;
    co_return d;
  }
  QCoro::Task<std::optional<QList<double>>> ondeAudio(QByteArray, QString) override {
    ++demandesOnde;
    if (const std::shared_ptr<Achevement> porte = porteOnde) co_await porte->attendre();
    std::optional<QList<double>> o = onde;
    co_return o;
  }

 private:
  std::shared_ptr<Achevement> courante_;
};

}  // namespace tessamuro::essais

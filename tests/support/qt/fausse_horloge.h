// Fake clocks: one for the one-shot timers of the delayed writers, whose
// time moves only when a test says so and whose due timers fire in deadline
// order; one for the times the store writes, held still until a test moves it.
#pragma once

#include "projet/enregistrements.h"
#include "systeme/temps.h"

#include <map>
#include <utility>

namespace tessamuro::essais {

// A clock that moves only when told; its timers fire in deadline order.
class FausseHorloge {
 public:
  class FausseMinuterie : public Minuterie {
   public:
    explicit FausseMinuterie(FausseHorloge& h) : h_(h) {}
    ~FausseMinuterie() override { h_.minuteries_.erase(this); }
    void demarrer(int ms, std::function<void()> rappel) override {
      h_.minuteries_[this] = {h_.maintenant_ + ms, std::move(rappel)};
    }
    void arreter() override { h_.minuteries_.erase(this); }
    bool active() const override { return h_.minuteries_.contains(const_cast<FausseMinuterie*>(this)); }

   private:
    FausseHorloge& h_;
  };

  FausseHorloge() {
    ancienne_ = fabriqueMinuteries();
    fabriqueMinuteries() = [this] { return std::unique_ptr<Minuterie>(new FausseMinuterie(*this)); };
  }
  ~FausseHorloge() { fabriqueMinuteries() = ancienne_; }

  void avancer(int ms) {
    const qint64 fin = maintenant_ + ms;
    for (;;) {
      auto prochaine = minuteries_.end();
      for (auto it = minuteries_.begin(); it != minuteries_.end(); ++it)
        if (it->second.first <= fin && (prochaine == minuteries_.end() || it->second.first < prochaine->second.first))
          prochaine = it;
      if (prochaine == minuteries_.end()) break;
      maintenant_ = prochaine->second.first;
      auto rappel = prochaine->second.second;
      minuteries_.erase(prochaine);
      rappel();
    }
    maintenant_ = fin;
  }
  qint64 maintenant() const { return maintenant_; }

 private:
  qint64 maintenant_ = 0;
  std::map<FausseMinuterie*, std::pair<qint64, std::function<void()>>> minuteries_;
  FabriqueMinuterie ancienne_;
};

// The store's clock held at the moment it is made (so that times already
// written stay earlier) until `avancer` moves it; the system's clock comes
// back at the end of the scope.
class HeureReglee {
 public:
  HeureReglee() : maintenant_(temps::instant()) {
    ancienne_ = temps::reglerHorloge([this] { return maintenant_; });
  }
  ~HeureReglee() { temps::reglerHorloge(std::move(ancienne_)); }
  HeureReglee(const HeureReglee&) = delete;
  HeureReglee& operator=(const HeureReglee&) = delete;

  void avancer(qint64 microsecondes) { maintenant_ += microsecondes; }
  qint64 maintenant() const { return maintenant_; }

 private:
  qint64 maintenant_;
  temps::Horloge ancienne_;
};

}  // namespace tessamuro::essais

// The system voice behind "tessamuro/voix": speaks a text in the background,
// a new text cutting the one being spoken. The voice is chosen again only
// when the language differs from the previous call's.
//
// The speech service is used from a thread of its own, never from the
// window's: with no sound server, stopping the speech has waited minutes on
// the service, and the window froze with it. The window's calls return at
// once; "parler" answers later, false when the service has not begun within
// `delaiParole`. Calls made while the service is still busy wait behind it,
// each with its own delay; one whose answer has been given up is not spoken
// late, and the next call tries the service again.
#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace tessamuro::hote {

// The system's speech synthesis; tests give a fake. Made, used and deleted
// on the voice's own thread.
class Synthese {
 public:
  virtual ~Synthese() = default;
  // Takes the first installed voice for US English ("en") or French (any
  // other language); keeps the current voice when there is none.
  virtual void choisirVoix(const QString& langue) = 0;
  // Starts speaking plain text, cutting any speech in progress; false when
  // the speech could not begin.
  virtual bool prononcer(const QString& texte) = 0;
  virtual void arreter() = 0;
};

// Speech through Qt TextToSpeech; nothing when the system has no speech engine.
std::unique_ptr<Synthese> syntheseSysteme();

// How long the service has to begin speaking before "parler" answers false.
inline constexpr std::chrono::milliseconds delaiParole{2000};

class Voix {
 public:
  using Fabrique = std::function<std::unique_ptr<Synthese>()>;
  explicit Voix(Fabrique fabrique = syntheseSysteme, std::chrono::milliseconds delai = delaiParole);
  // Waits for the voice's thread at most `delai`; a thread still held by the
  // service then ends, and goes, when the service lets it go.
  ~Voix();
  Voix(const Voix&) = delete;
  Voix& operator=(const Voix&) = delete;

  // Returns at once. The answer is true when speaking began; false when the
  // synthesis could not be made (it is tried again at the next call), the
  // speech could not begin, or the service did not begin within the delay.
  QFuture<bool> parler(const QString& texte, const QString& langue);
  // Stops any speech; never makes the synthesis. Returns at once; the
  // future completes once the service has been told.
  QFuture<void> arreter();

 private:
  class Reponse;
  class Travailleur;
  std::chrono::milliseconds delai_;
  // The bounds' timers run on the window's thread, with this context.
  QObject contexte_;
  QThread* fil_;
  Travailleur* travailleur_;
  // The calls not answered yet, answered false when the voice goes.
  std::vector<std::weak_ptr<Reponse>> enAttente_;
};

}  // namespace tessamuro::hote

// A device for the voice mode's tests, as a test machine has neither a
// microphone nor a voice: it records what is said and stopped, answers each
// recording with the next canned transcription, and can hold the
// transcription and the download at gates the test opens.
#pragma once

#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "systeme/achevement.h"

#include <QStringList>

#include <memory>

namespace tessamuro::essais {

inline QString u(const char* texte) { return QString::fromUtf8(texte); }

class AppareilVocal : public AppareilMuet {
 public:
  QStringList dits;
  int arretsParole = 0;
  int demarrages = 0;
  bool parleOk = true;
  bool possible = true;
  bool modele = true;
  bool micro = true;
  bool fichier = true;
  bool telechargementOk = true;
  // The next transcriptions, in order; none once used up.
  QStringList transcriptions;
  QStringList languesTranscrites;
  std::shared_ptr<Achevement> porteTranscription;
  std::shared_ptr<Achevement> porteTelechargement;

  QCoro::Task<bool> parler(QString texte, QString) override {
    if (texte.trimmed().isEmpty()) co_return false;
    dits << texte;
    const bool ok = parleOk;
    co_return ok;
  }
  QCoro::Task<> arreterParole() override {
    ++arretsParole;
    co_return;
  }
  bool transcriptionPossible() override { return possible; }
  QCoro::Task<bool> modeleTranscriptionPresent() override {
    const bool present = modele;
    co_return present;
  }
  QCoro::Task<bool> telechargerModeleTranscription(std::function<void(double)> progression) override {
    progression(0.5);
    if (const std::shared_ptr<Achevement> porte = porteTelechargement) co_await porte->attendre();
    const bool ok = telechargementOk;
    if (ok) modele = true;
    co_return ok;
  }
  QCoro::Task<bool> demarrerAudio(bool) override {
    ++demarrages;
    const bool ok = micro;
    co_return ok;
  }
  QCoro::Task<std::optional<FichierRecu>> arreterAudio() override {
    std::optional<FichierRecu> f;
    if (fichier) f = FichierRecu{"voix.wav", QByteArray("RIFF----WAVE"), "audio/wav", std::nullopt};
    co_return f;
  }
  QCoro::Task<std::optional<Transcription>> transcrireAudio(QByteArray, QString, QString langue) override {
    languesTranscrites << langue;
    if (const std::shared_ptr<Achevement> porte = porteTranscription) co_await porte->attendre();
    std::optional<Transcription> t;
    if (!transcriptions.isEmpty()) t = Transcription{transcriptions.takeFirst(), {}};
    co_return t;
  }
  QString dernier() const { return dits.isEmpty() ? QString("<rien>") : dits.last(); }
};

}  // namespace tessamuro::essais

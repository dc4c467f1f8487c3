/*
 * Gives the audio, speech and transcription operations default answers, so an implementation
 * without sound need not override them, unlike the pickers and save operations, which are pure
 * virtual. Each body finishes without suspending, ignores its arguments and leaves flux_ alone, so
 * no level or position signal comes from here.
 */
#include "appareil.h"

namespace tessamuro {

QCoro::Task<bool> Appareil::demarrerAudio(bool) { co_return false; }
QCoro::Task<std::optional<FichierRecu>> Appareil::arreterAudio() { co_return std::nullopt; }
QCoro::Task<> Appareil::annulerAudio() { co_return; }
QCoro::Task<bool> Appareil::ecouterAudio(QByteArray, QString, std::optional<std::chrono::milliseconds>,
                                         std::optional<std::chrono::milliseconds>) {
  co_return false;
}
QCoro::Task<> Appareil::arreterEcoute() { co_return; }
QCoro::Task<std::optional<std::chrono::milliseconds>> Appareil::dureeAudio(QByteArray, QString) {
  co_return std::nullopt;
}
QCoro::Task<std::optional<QList<double>>> Appareil::ondeAudio(QByteArray, QString) { co_return std::nullopt; }
QCoro::Task<std::optional<QByteArray>> Appareil::versWav(QByteArray, QString) { co_return std::nullopt; }
QCoro::Task<bool> Appareil::parler(QString, QString) { co_return false; }
QCoro::Task<> Appareil::arreterParole() { co_return; }
bool Appareil::transcriptionPossible() { return false; }
QCoro::Task<bool> Appareil::modeleTranscriptionPresent() { co_return false; }
// The progress function is dropped without a call, so a caller must learn the outcome from the
// result.
QCoro::Task<bool> Appareil::telechargerModeleTranscription(std::function<void(double)>) { co_return false; }
QCoro::Task<std::optional<Transcription>> Appareil::transcrireAudio(QByteArray, QString, QString) {
  co_return std::nullopt;
}

}  // namespace tessamuro

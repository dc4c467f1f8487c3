// Rows of the hostile-input table for WAV headers that claim what no
// recorder makes (a rate of 1 Hz or of 4,294,967,295 Hz, 65,535 channels):
// the conversion to 16 kHz mono alone, then the two roads that feed it any
// audio attachment, received ones included: on-device transcription and the
// pieces sent to the AI, each run in an event loop whose 1 ms timer gives
// the longest time the window's thread was held. A real recording of ten
// minutes is there for comparison.
#include "appareil_reel.h"
#include "audio/onde.h"
#include "audio/transcription.h"
#include "features/audio/traduction_page.h"

#include "hostiles/boucle.h"
#include "hostiles/cas_hostiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <string>

namespace tessamuro::hostiles {
namespace {

// A 16-bit PCM WAV of `octets` bytes of samples, declaring `frequence` Hz and
// `canaux` channels; the samples are a 440 Hz tone at 48 kHz.
QByteArray wav(quint32 frequence, int canaux, qint64 octets) {
  QByteArray w = onde::enteteWav(1, 16000, static_cast<std::uint32_t>(octets));
  qToLittleEndian<quint16>(static_cast<quint16>(canaux), w.data() + 22);
  qToLittleEndian<quint32>(frequence, w.data() + 24);
  qToLittleEndian<quint32>(frequence * 2u * static_cast<quint32>(canaux), w.data() + 28);
  w.resize(44 + octets);
  for (qint64 i = 0; 2 * i + 1 < octets; ++i)
    qToLittleEndian<qint16>(static_cast<qint16>(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / 48000)),
                            w.data() + 44 + 2 * i);
  return w;
}

std::string convertir(const QByteArray& octets) {
  const auto sortie = onde::enWav16kMono(octets);
  if (!sortie) return "refus : audio qui ne se convertit pas";
  return "lu : " + std::to_string((sortie->size() - 44) / 2) + " échantillons à 16 kHz";
}

// As the recordings screen's "transcribe all" hands each recording to the
// device services: the library beside this program, no model on disk, so
// that the conversion runs and then nothing is decoded.
std::string transcrire(const QByteArray& octets) {
  return dansLaBoucle([&octets]() -> QCoro::Task<std::string> {
    QTemporaryDir dossier;
    AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("banc"));
    appareil.utiliserTranscripteur(std::make_unique<Transcripteur>(
        QDir(QCoreApplication::applicationDirPath()).filePath(transcription::nomBibliotheque()),
        dossier.filePath(QStringLiteral("modeles"))));
    if (!appareil.transcriptionPossible()) co_return "bibliothèque de transcription absente";
    const auto t = co_await appareil.transcrireAudio(octets, QStringLiteral("hostile.wav"), QStringLiteral("fr"));
    co_return t ? "lu : un texte" : "refus : rien à transcrire (sans modèle)";
  });
}

std::string piecesIa(const QByteArray& octets) {
  return dansLaBoucle([&octets]() -> QCoro::Task<std::string> {
    QTemporaryDir dossier;
    AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("banc"));
    const QList<PieceIa> pieces = co_await traduction_page::piecesAudioIa(appareil, octets, QStringLiteral("a.wav"));
    std::string quoi = pieces.size() == 1 && pieces[0].contenu == octets ? "envoyé tel quel"
                                                                          : "16 kHz mono normalisé";
    co_return "lu : " + std::to_string(pieces.size()) + " pièce(s), " + quoi;
  });
}

const InscriptionCas inscription({
    {"WAV de 32 Ko déclarant 1 Hz", "conversion 16 kHz", [] { return wav(1, 1, 32'000); }, convertir},
    {"WAV de 1 Mo déclarant 1 Hz", "conversion 16 kHz", [] { return wav(1, 1, 999'000); }, convertir},
    {"WAV de 1 Mo déclarant 4 294 967 295 Hz", "conversion 16 kHz", [] { return wav(4294967295u, 1, 999'000); },
     convertir},
    {"WAV de 1 Mo déclarant 65 535 canaux", "conversion 16 kHz", [] { return wav(48000, 65535, 999'000); },
     convertir},
    {"transcription : WAV de 1 Mo déclarant 1 Hz", "transcription", [] { return wav(1, 1, 999'000); }, transcrire},
    {"transcription : WAV de 1 Mo déclarant 4 294 967 295 Hz", "transcription",
     [] { return wav(4294967295u, 1, 999'000); }, transcrire},
    {"pièces pour l'IA : WAV de 1 Mo déclarant 1 Hz", "pièces IA", [] { return wav(1, 1, 999'000); }, piecesIa},
    {"réel : 10 min à 48 kHz stéréo, conversion", "conversion 16 kHz", [] { return wav(48000, 2, 115'200'000); },
     convertir},
    {"réel : 10 min à 48 kHz stéréo, transcription", "transcription", [] { return wav(48000, 2, 115'200'000); },
     transcrire},
    {"réel : 10 min à 48 kHz stéréo, pièces pour l'IA", "pièces IA", [] { return wav(48000, 2, 115'200'000); },
     piecesIa},
});

}  // namespace
}  // namespace tessamuro::hostiles

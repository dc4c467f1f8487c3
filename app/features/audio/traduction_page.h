// What the transcription and translation screen and the recordings screen
// send to the AI for one recording: the audio pieces (a small MP3 as it is,
// anything else as 16 kHz mono WAV cut at silences into pieces of at most
// 300 s), the context lines, and the requests, one piece after the other.
//
// Rules kept here:
// - a WAV above 1 MiB is converted and cut in a one-shot worker with its own
//   copy of the bytes, so the interface thread never waits on it;
// - each request carries the tail of the previous answer, so pieces are sent
//   strictly in order; the first refusal stops the loop and what was already
//   answered is kept;
// - a lost connection is tried once more after a pause, never twice.
#pragma once

#include "appareil.h"
#include "serveur/ia.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace tessamuro {

class FichierProjet;

namespace traduction_page {

// Largest MP3 sent unconverted, and largest WAV sent whole when it cannot be cut.
inline constexpr qsizetype tailleMaxEnvoi = 14'000'000;
// Above this, a WAV is converted and cut off the interface thread.
inline constexpr qsizetype tailleDecoupeEnTache = 1'048'576;
// Characters of the previous answer given as context.
inline constexpr qsizetype longueurFinPrecedente = 300;
// Characters of the questionnaire's labels given as context.
inline constexpr qsizetype longueurQuestions = 3'000;

struct ResultatAudioIa {
  QString texte;
  std::optional<ErreurIa> erreur;
};

// The instruction used when the caller has none of its own.
QString consigneStandard(TacheIa tache);

// The media type of a file sent as it is, from its (any case) name's ending.
QString mediaDuNom(const QString& nom);

// 16 kHz mono, normalised, cut into pieces of at most 300 s; nothing when the
// WAV is not 16-bit linear PCM.
std::optional<QList<QByteArray>> morceauxPourIa(const QByteArray& wav);

// The audio pieces of one recording (never empty).
QCoro::Task<QList<PieceIa>> piecesAudioIa(Appareil& appareil, QByteArray octets, QString nom);

// Up to four lines: spoken language, project name, recorded question, the
// questionnaire's labels. Reading failures only leave a line out.
QString contexteAudioIa(FichierProjet& fichier, const QString& langue, const std::optional<QString>& question);

// The context of piece `index` of `nombre`, with the tail of the previous answer.
QString contexteMorceauIa(const QString& base, int index, int nombre, const QString& precedent);

// One request per piece, in order. Failures other than ErreurIa reach the caller.
QCoro::Task<ResultatAudioIa> demanderAudioIa(ServiceIa& ia, QString consigne, QString base, QList<PieceIa> pieces,
                                             std::optional<QString> projetId, TacheIa tache,
                                             std::chrono::milliseconds pauseHorsLigne = std::chrono::seconds(3));

// Milliseconds as m:ss, rounded to the nearest second (halves up): 90,500 → 1:31.
QString ecrireDuree(qint64 millisecondes);

}  // namespace traduction_page

}  // namespace tessamuro

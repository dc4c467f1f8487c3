// Pure functions over the bytes of a whole RIFF/WAVE file: recognising it,
// its duration, its waveform, loudness normalisation, conversion to 16 kHz
// mono, cutting into pieces of at most 300 s and the reduction of live
// microphone levels. Only 16-bit linear PCM is worked on;
// anything else gives no result or comes back unchanged, never an exception,
// and sizes pointing past the end of the buffer are cut to the bytes present.
#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tessamuro::onde {

// Bars of a full waveform.
inline constexpr int nombreBarres = 120;

// At least 24 bytes, "RIFF" at 0 and "WAVE" at 8.
bool estWav(const QByteArray& octets);

// Data length over byte rate; any encoding, since only the byte rate counts.
// A "data" chunk met before a byte rate is known is skipped.
std::optional<std::chrono::microseconds> dureeDuWav(const QByteArray& octets);

// 120 levels in 0..1, the loudest exactly 1 (unless all are 0); nothing
// unless the bytes are 16-bit PCM WAV with at least one channel.
std::optional<QList<double>> ondeDuWav(const QByteArray& octets);

// Quiet 16-bit PCM WAV amplified so that its 99.9th-percentile level reaches
// 0.7 of full scale (gain at most 30); any other input comes back as it is.
QByteArray normaliserWav(const QByteArray& octets);

// The rates and channel counts that recorders make: from telephone speech
// at 8 kHz to studio recorders at 384 kHz, from mono to 32-track files.
inline constexpr quint32 frequenceMin = 8'000;
inline constexpr quint32 frequenceMax = 384'000;
inline constexpr int canauxMin = 1;
inline constexpr int canauxMax = 32;

// 16-bit PCM WAV at 16000 Hz with one channel (the same bytes when already
// so), or nothing when the input is not 16-bit PCM WAV, declares a rate or
// channel count outside the ranges above, or would not fit one WAV file.
// Builds no more than its output, at most twice the input's samples.
std::optional<QByteArray> enWav16kMono(const QByteArray& octets);

// Samples per piece: 300 s at 16 kHz.
inline constexpr qint64 echantillonsParMorceau = 4'800'000;

// A 16 kHz mono 16-bit WAV cut into pieces of at most 300 s, each a WAV of
// its own: a longer one is cut at the quietest 100 ms window of each piece's
// last 20 s, so a word is rarely split. The input itself when it is short
// enough; nothing when it is not 16 kHz mono 16-bit WAV.
std::optional<QList<QByteArray>> decouperWav(const QByteArray& octets);

// At most 120 levels, each the largest of its bucket; nothing for no level.
std::optional<QList<double>> reduireOnde(const QList<double>& niveaux);

// The 44-byte header of a 16-bit PCM WAV file.
QByteArray enteteWav(int canaux, int frequence, std::uint32_t tailleDonnees);

}  // namespace tessamuro::onde

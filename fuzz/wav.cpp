// Fuzz target over the WAV toolbox as the device services and the audio
// pieces for the AI use it: recognising, duration, waveform, normalisation,
// conversion to 16 kHz mono, then the cutting of what the conversion gives.
// Whatever the header claims, nothing throws, and what comes out stays
// within what the bytes hold: 120 bars in 0..1; a normalised copy as long as
// its input; a conversion only from a rate and channel count that recorders
// make, of at most twice the input's samples, itself a 16 kHz mono WAV; pieces
// of at most 300 s that hold the converted samples, no more.
#include "audio/onde.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace tessamuro;

void verifier(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const QByteArray octets(reinterpret_cast<const char*>(donnees), static_cast<qsizetype>(taille));
  const bool wav = onde::estWav(octets);
  onde::dureeDuWav(octets);
  if (const auto barres = onde::ondeDuWav(octets)) {
    verifier(wav && barres->size() == onde::nombreBarres);
    for (const double b : *barres) verifier(b >= 0 && b <= 1);
  }
  verifier(onde::normaliserWav(octets).size() == octets.size());
  const auto mono = onde::enWav16kMono(octets);
  if (!mono) return 0;
  verifier(wav);
  if (*mono == octets) return 0;  // already 16 kHz mono
  verifier(mono->size() >= 44 && qFromLittleEndian<quint32>(mono->constData() + 24) == 16000 &&
           qFromLittleEndian<quint16>(mono->constData() + 22) == 1);
  verifier(mono->size() - 44 <= 2 * octets.size());
  const auto morceaux = onde::decouperWav(onde::normaliserWav(*mono));
  verifier(morceaux.has_value());
  qsizetype echantillons = 0;
  for (const QByteArray& m : *morceaux) {
    verifier(morceaux->size() == 1 || (m.size() - 44) / 2 <= onde::echantillonsParMorceau);
    echantillons += (m.size() - 44) / 2;
  }
  verifier(echantillons == (mono->size() - 44) / 2);
  return 0;
}

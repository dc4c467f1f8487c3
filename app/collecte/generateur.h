// The seeded generator behind every random choice that must be repeatable
// from a stored or logged seed: the sample draw, the back-check draw and the
// shuffled order of proposed answers. Two generators made from one seed give
// the same sequence on every device, so the arithmetic is fixed to the bit:
// a multiply-with-carry step on one unsigned 64-bit state, seeded through
// Thomas Wang's 64-bit integer hash. A generator lives for one draw; no state
// is ever stored, only the seed.
#pragma once

#include <QList>
#include <QtGlobal>

#include <cstdint>

namespace tessamuro {

class GenerateurGraine {
 public:
  // Any integer is a seed, taken as 64-bit two's complement.
  explicit GenerateurGraine(qint64 graine);

  // A uniform integer in [0, max). Throws std::out_of_range unless
  // 1 <= max <= 2^32.
  std::uint32_t entier(std::uint64_t max);
  // A uniform real in [0, 1) with 53 random bits.
  double reel();

  // Wang's hash of the seed, before a zero result is replaced: the one
  // step of the seeding a reader cannot see from the draws.
  static std::uint64_t hachage(qint64 graine);

 private:
  void pas();

  std::uint64_t etat_;
};

namespace generateur {

// A fresh seed for a draw, uniform in [0, 2^31), from the system's
// unpredictably seeded generator.
qint64 graineFraiche();

// The first `taille` places of the partial shuffle of 1..population from the
// seed, in draw order: for i from 0, the place at i swaps with the one at i +
// a draw below population - i. The sample draw and the back-check draw are
// this shuffle. Only the places a swap moved are held, so memory grows with
// `taille`, not with the population. Expects 1 <= taille <= population <=
// 2^32 (the generator's bound).
QList<qint64> melangePartiel(qint64 graine, qint64 population, qint64 taille);

}  // namespace generateur

}  // namespace tessamuro

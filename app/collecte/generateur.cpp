#include "collecte/generateur.h"

#include <QRandomGenerator>

#include <stdexcept>
#include <unordered_map>

namespace tessamuro {

namespace {

// Multiplier of the multiply-with-carry step, base 2^32.
constexpr std::uint64_t multiplicateur = 0xFFFFDA61u;
// The state a zero hash would give is a fixed point of the step (all zeros
// for ever); this one stands in for it.
constexpr std::uint64_t etatDeSecours = 0x5A17u;
constexpr std::uint64_t deuxPuissance32 = std::uint64_t(1) << 32;

}  // namespace

std::uint64_t GenerateurGraine::hachage(qint64 graine) {
  // Unsigned arithmetic: wraps modulo 2^64 and shifts right logically.
  const auto s = static_cast<std::uint64_t>(graine);
  std::uint64_t n = ~s + (s << 21);
  n ^= n >> 24;
  n *= 265;
  n ^= n >> 14;
  n *= 21;
  n ^= n >> 28;
  n += n << 31;
  return n;
}

GenerateurGraine::GenerateurGraine(qint64 graine) : etat_(hachage(graine)) {
  if (etat_ == 0) etat_ = etatDeSecours;
  for (int i = 0; i < 4; ++i) pas();
}

void GenerateurGraine::pas() {
  // (2^32 - 1) x 0xFFFFDA61 + (2^32 - 1) < 2^64: the step never wraps.
  etat_ = (etat_ & 0xFFFFFFFFu) * multiplicateur + (etat_ >> 32);
}

std::uint32_t GenerateurGraine::entier(std::uint64_t max) {
  if (max == 0 || max > deuxPuissance32)
    throw std::out_of_range("the bound of an integer draw must lie in [1, 2^32]");
  if ((max & (max - 1)) == 0) {
    pas();
    return static_cast<std::uint32_t>(etat_ & (max - 1));
  }
  // Rejects the top values that would make the low results more likely.
  for (;;) {
    pas();
    const std::uint64_t r = etat_ & 0xFFFFFFFFu;
    const std::uint64_t resultat = r % max;
    if (r - resultat + max <= deuxPuissance32) return static_cast<std::uint32_t>(resultat);
  }
}

double GenerateurGraine::reel() {
  const std::uint64_t a = entier(std::uint64_t(1) << 26);
  const std::uint64_t b = entier(std::uint64_t(1) << 27);
  return static_cast<double>((a << 27) + b) / static_cast<double>(std::uint64_t(1) << 53);
}

namespace generateur {

qint64 graineFraiche() { return QRandomGenerator::global()->bounded(qint64(1) << 31); }

QList<qint64> melangePartiel(qint64 graine, qint64 population, qint64 taille) {
  GenerateurGraine g(graine);
  QList<qint64> places;
  places.reserve(taille);
  std::unordered_map<qint64, qint64> deplaces;
  deplaces.reserve(static_cast<std::size_t>(taille));
  const auto a = [&](qint64 place) {
    const auto it = deplaces.find(place);
    return it == deplaces.end() ? place + 1 : it->second;
  };
  for (qint64 i = 0; i < taille; ++i) {
    const qint64 j = i + qint64(g.entier(std::uint64_t(population - i)));
    const qint64 tire = a(j);
    if (j != i) deplaces[j] = a(i);
    deplaces.erase(i);  // place i is never read again
    places.append(tire);
  }
  return places;
}

}  // namespace generateur

}  // namespace tessamuro

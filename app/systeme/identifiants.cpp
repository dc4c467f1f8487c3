#include "systeme/identifiants.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sys/random.h>
#endif

namespace tessamuro::identifiants {

namespace {

// 16 random bytes as a version 4, variant 1 UUID in its lower-case text form.
std::string texteUuid(const std::uint8_t* octets) {
  static constexpr char chiffres[] = "0123456789abcdef";
  std::string texte(36, '-');
  std::size_t k = 0;
  for (int i = 0; i < 16; ++i) {
    std::uint8_t o = octets[i];
    if (i == 6) o = std::uint8_t((o & 0x0f) | 0x40);  // version 4
    if (i == 8) o = std::uint8_t((o & 0x3f) | 0x80);  // variant 1
    if (i == 4 || i == 6 || i == 8 || i == 10) ++k;
    texte[k++] = chiffres[o >> 4];
    texte[k++] = chiffres[o & 0x0f];
  }
  return texte;
}

// Fills `octets` from the system's secure source. On Linux the kernel's
// generator, read in large blocks: Qt's system generator asks the processor
// (RDRAND) for every eight bytes, which costs about a microsecond each on
// this kind of machine, a third of a second for an import of 100,000 rows.
void tirer(std::uint8_t* octets, std::size_t taille) {
#if defined(Q_OS_LINUX)
  while (taille > 0) {
    const ssize_t lu = getrandom(octets, taille, 0);
    if (lu < 0) {
      if (errno == EINTR) continue;
      break;  // no such call (very old kernel): Qt's generator below
    }
    octets += lu;
    taille -= std::size_t(lu);
  }
  if (taille == 0) return;
#endif
  std::array<quint32, 64> mots;
  while (taille > 0) {
    const std::size_t n = std::min(taille, sizeof mots);
    QRandomGenerator::system()->fillRange(mots.data(), qsizetype(mots.size()));
    std::memcpy(octets, mots.data(), n);
    octets += n;
    taille -= n;
  }
}

// Random bytes drawn ahead, per thread. A process made by fork() must not
// hand out the bytes its parent will also hand out: the child's copy of the
// reserve is dropped (the counter changes in the child at every fork).
std::atomic<std::uint64_t> fourches{0};

struct Reserve {
  static constexpr std::size_t taille = 4096;  // 256 identifiers
  std::array<std::uint8_t, taille> octets{};
  std::size_t pris = taille;
  std::uint64_t fourche = 0;

  const std::uint8_t* seize() {
    const std::uint64_t maintenant = fourches.load(std::memory_order_relaxed);
    if (pris + 16 > taille || fourche != maintenant) {
      tirer(octets.data(), taille);
      pris = 0;
      fourche = maintenant;
    }
    const std::uint8_t* p = octets.data() + pris;
    pris += 16;
    return p;
  }
};

Reserve& reserve() {
#if defined(Q_OS_LINUX)
  static const bool inscrit = [] {
    pthread_atfork(nullptr, nullptr, [] { fourches.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)inscrit;
#endif
  thread_local Reserve r;
  return r;
}

}  // namespace

std::vector<std::string> nouveauxIdentifiants(std::size_t nombre) {
  std::vector<std::string> ids;
  ids.reserve(nombre);
  Reserve& r = reserve();
  for (std::size_t i = 0; i < nombre; ++i) ids.push_back(texteUuid(r.seize()));
  return ids;
}

QString nouvelIdentifiant() { return QString::fromLatin1(texteUuid(reserve().seize())); }

bool estIdentifiant(const QString& texte) {
  static const QRegularExpression forme(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  return forme.match(texte).hasMatch();
}

}  // namespace tessamuro::identifiants

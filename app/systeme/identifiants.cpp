#include "systeme/identifiants.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstdint>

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

}  // namespace

std::vector<std::string> nouveauxIdentifiants(std::size_t nombre) {
  std::vector<std::string> ids;
  ids.reserve(nombre);
  // 4,096 identifiers (64 KiB of random bytes) per read of the system's source.
  constexpr std::size_t parLecture = 4096;
  std::vector<quint32> aleas(std::min(parLecture, nombre) * 4);
  while (ids.size() < nombre) {
    const std::size_t n = std::min(parLecture, nombre - ids.size());
    QRandomGenerator::system()->fillRange(aleas.data(), qsizetype(n * 4));
    const auto* octets = reinterpret_cast<const std::uint8_t*>(aleas.data());
    for (std::size_t i = 0; i < n; ++i) ids.push_back(texteUuid(octets + 16 * i));
  }
  return ids;
}

QString nouvelIdentifiant() { return QString::fromLatin1(nouveauxIdentifiants(1).front()); }

bool estIdentifiant(const QString& texte) {
  static const QRegularExpression forme(
      QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
  return forme.match(texte).hasMatch();
}

}  // namespace tessamuro::identifiants

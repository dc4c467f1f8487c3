/*
 * Guesses the encoding of a text from its bytes alone and turns it into a QString; it also encodes
 * single code points as UTF-8. The choice runs from the cheapest and surest test to the loosest:
 * plain ASCII, strict UTF-8, UTF-8 cut short at its end, then the code page, which accepts every
 * byte and so cannot fail. The replacing variant skips that choice and decodes as UTF-8 whatever
 * comes. Nothing is kept between calls.
 */
#include "systeme/decodage.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <cstring>

namespace tessamuro::decodage {

namespace {

// The code points of bytes 0x80 to 0x9F in Windows-1252 (Microsoft's published
// table, cp1252.txt); the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> hautWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool ascii(QByteArrayView octets) {
  for (const char c : octets)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The length of `octets` without the start of a multi-byte character cut
// short at its end.
qsizetype sansFinCoupee(QByteArrayView octets) {
  const qsizetype n = octets.size();
  // Three bytes back are enough: the longest form has four, so a cut character leaves at most
  // three.
  for (qsizetype k = 1; k <= 3 && k <= n; ++k) {
    const auto c = static_cast<unsigned char>(octets[n - k]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    // The lead byte tells the full length. E2 82 at the end gives 3 expected against k = 2, so
    // both go; C3 A9 gives 2 against 2 and stays.
    const int attendus = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return attendus > k ? n - k : n;
  }
  return n;
}

}  // namespace

bool estUtf8(QByteArrayView octets) {
  const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
  const auto* fin = p + octets.size();
  while (p < fin) {
    // Eight bytes at a time while they are all ASCII.
    while (fin - p >= 8) {
      std::uint64_t m;
      std::memcpy(&m, p, 8);
      // One high bit set means a byte beyond ASCII; p stays at the start of the block and the code
      // below takes over byte by byte.
      if (m & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p >= fin) break;
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int suite = 0;
    unsigned minimum = 0;
    unsigned point = 0;
    // C0 and C1 could only start overlong forms, and F5 upwards only values above U+10FFFF, so
    // none of them is a valid lead.
    if (c >= 0xC2 && c <= 0xDF) {
      suite = 1, minimum = 0x80, point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      suite = 2, minimum = 0x800, point = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      suite = 3, minimum = 0x10000, point = c & 0x07;
    } else {
      return false;
    }
    if (fin - p <= suite) return false;
    for (int i = 1; i <= suite; ++i) {
      const unsigned s = p[i];
      if ((s & 0xC0) != 0x80) return false;
      point = (point << 6) | (s & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 gives 0, under its minimum
    // 0x800, and ED A0 80 gives the surrogate 0xD800.
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    p += suite + 1;
  }
  return true;
}

QString windows1252(QByteArrayView octets) {
  QString texte(octets.size(), Qt::Uninitialized);
  auto* sortie = reinterpret_cast<char16_t*>(texte.data());
  for (const char c : octets) {
    const auto o = static_cast<unsigned char>(c);
    *sortie++ = (o >= 0x80 && o <= 0x9F) ? hautWindows1252[o - 0x80] : char16_t(o);
  }
  return texte;
}

QString utf8OuWindows1252(QByteArrayView octets) {
  if (ascii(octets)) return QString::fromLatin1(octets);
  if (estUtf8(octets)) return QString::fromUtf8(octets);
  const QByteArrayView debut = octets.first(sansFinCoupee(octets));
  // "caf" then E9 loses one byte and leaves pure ASCII, so it is read as Windows-1252 "café"; C3
  // A9 74 C3 leaves "ét", which proves UTF-8.
  if (debut.size() < octets.size() && estUtf8(debut) && (octets.size() - debut.size() >= 2 || !ascii(debut)))
    return QString::fromUtf8(debut);
  return windows1252(octets);
}

QString utf8Remplace(QByteArrayView octets) {
  if (ascii(octets)) return QString::fromLatin1(octets);
  // Cut before decoding, or the unfinished character would come out as U+FFFD.
  octets.truncate(sansFinCoupee(octets));
  // Qt's decoder replaces each malformed sequence by U+FFFD.
  QStringDecoder decodeur(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decodeur.decode(octets);
}

void ajouterUtf8(std::string& sortie, char32_t c) {
  if (c < 0x80) {
    sortie += static_cast<char>(c);
  } else if (c < 0x800) {
    sortie += static_cast<char>(0xC0 | (c >> 6));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    sortie += static_cast<char>(0xE0 | (c >> 12));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    sortie += static_cast<char>(0xF0 | (c >> 18));
    sortie += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    sortie += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tessamuro::decodage

// The byte builder of the binary data-file writers (SPSS, Stata): every
// integer and real little-endian, whatever the machine, and texts cut only at
// a character boundary so that a cut text stays valid UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessamuro {

// The first bytes of `utf8`, at most `n`, ending on a character boundary
// (a continuation byte at position n means the character is left out whole).
inline QByteArray couperUtf8(const QByteArray& utf8, qsizetype n) {
  if (utf8.size() <= n) return utf8;
  if (n <= 0) return {};
  qsizetype k = n;
  while (k > 0 && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80) --k;
  return utf8.left(k);
}

class EcrivainOctets {
 public:
  EcrivainOctets() = default;
  // Goes on after bytes already written.
  explicit EcrivainOctets(QByteArray debut) : octets_(std::move(debut)) {}

  void reserver(qsizetype n) { octets_.reserve(n); }
  qsizetype taille() const { return octets_.size(); }

  void u8(std::uint8_t v) { octets_.append(static_cast<char>(v)); }
  void u16(std::uint16_t v) { brut(v); }
  void u32(std::uint32_t v) { brut(v); }
  void entier(std::int32_t v) { brut(v); }
  void u64(std::uint64_t v) { brut(v); }
  void reel(double v) { brut(std::bit_cast<std::uint64_t>(v)); }
  void octets(QByteArrayView v) { octets_.append(v); }
  void texte(const QString& t) { octets_.append(t.toUtf8()); }
  // `v` cut or padded with `bourrage` to exactly n bytes (cut raw: callers
  // that need a character boundary cut first with couperUtf8).
  void cadre(QByteArrayView v, qsizetype n, char bourrage) {
    const qsizetype k = std::min(v.size(), n);
    octets_.append(v.first(k));
    if (n > k) octets_.append(n - k, bourrage);
  }
  // A fixed u64 written again at `position` (offsets known only at the end).
  void remplacerU64(qsizetype position, std::uint64_t v) {
    v = enPetitBoutiste(v);
    std::memcpy(octets_.data() + position, &v, sizeof v);
  }
  QByteArray fin() { return std::move(octets_); }

 private:
  template <typename T>
  static T enPetitBoutiste(T v) {
    if constexpr (std::endian::native == std::endian::big) return std::byteswap(v);
    return v;
  }
  template <typename T>
  void brut(T v) {
    v = enPetitBoutiste(v);
    octets_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }

  QByteArray octets_;
};

}  // namespace tessamuro

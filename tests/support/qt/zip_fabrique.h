// Small ZIP archives and zlib streams made for tests, with full control over
// what their headers declare (sizes that lie, encryption flags, hostile names).
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace tessamuro::essais {

struct EntreeFabriquee {
  QByteArray nom{};
  QByteArray donnees{};   // the content, unless `zeros` is set
  std::int64_t zeros = 0;  // a content of this many zero bytes, compressed as it goes
  bool deflee = true;     // deflated (method 8), else stored (method 0)
  // The uncompressed size written in both headers; the true size when absent.
  std::optional<std::uint32_t> tailleDeclaree{};
  bool chiffree = false;  // sets the "encrypted" flag (the data is not encrypted)
  // After the content: `motif` repeated `repetitions` times, then `suite`, all
  // compressed as they go (a small archive of a huge, repetitive part).
  QByteArray motif{};
  std::int64_t repetitions = 0;
  QByteArray suite{};
  int niveau = 1;  // of deflate: 1 is the fastest, 9 gives the smallest archive
};

// An archive of the entries, in order (APPNOTE 6.3: local headers, central
// directory, end record; no ZIP64).
QByteArray fabriquerZip(const std::vector<EntreeFabriquee>& entrees);

// `donnees` compressed as a zlib stream (RFC 1950).
QByteArray compresserZlib(QByteArrayView donnees);

// A zlib stream that inflates to `n` zero bytes.
QByteArray zlibDeZeros(std::int64_t n);

}  // namespace tessamuro::essais

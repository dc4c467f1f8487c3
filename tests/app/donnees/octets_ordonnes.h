// The bytes of a number in a chosen byte order, for hand-built binary files.
#pragma once

#include <QByteArray>

#include <bit>
#include <cstring>

namespace tessamuro::essais {

template <typename T>
QByteArray octetsOrdonnes(T x, bool grosBoutiste) {
  if (grosBoutiste != (std::endian::native == std::endian::big)) x = std::byteswap(x);
  QByteArray b(sizeof x, '\0');
  std::memcpy(b.data(), &x, sizeof x);
  return b;
}

}  // namespace tessamuro::essais

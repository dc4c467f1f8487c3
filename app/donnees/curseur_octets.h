// A read cursor over the bytes of a binary data file held in memory, in the
// file's byte order. Every read is checked against the end: a read that would
// pass it, or a negative length, calls the reader's own `tronque` (which
// throws), so that a damaged file never reads outside its bytes.
#pragma once

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tessamuro {

class CurseurOctets {
 public:
  using Tronque = void (*)();  // must throw

  CurseurOctets(QByteArrayView octets, Tronque tronque) : octets_(octets), tronque_(tronque) {}

  bool grosBoutiste = false;

  std::int64_t position() const { return position_; }
  std::int64_t taille() const { return octets_.size(); }
  std::int64_t reste() const { return octets_.size() - position_; }
  QByteArrayView octets() const { return octets_; }

  void aller(std::int64_t position) {
    if (position < 0 || position > taille()) exiger(-1);
    position_ = position;
  }
  void sauter(std::int64_t n) { exiger(n), position_ += n; }
  QByteArrayView lire(std::int64_t n) {
    exiger(n);
    const QByteArrayView v = octets_.sliced(position_, n);
    position_ += n;
    return v;
  }
  // Whether the next bytes are `attendu`, without moving.
  bool suivis(QByteArrayView attendu) const {
    return reste() >= attendu.size() && octets_.sliced(position_, attendu.size()) == attendu;
  }

  std::uint8_t u8() { return static_cast<std::uint8_t>(*lire(1).data()); }
  std::int8_t i8() { return static_cast<std::int8_t>(u8()); }
  std::uint16_t u16() { return entier<std::uint16_t>(); }
  std::int16_t i16() { return entier<std::int16_t>(); }
  std::uint32_t u32() { return entier<std::uint32_t>(); }
  std::int32_t i32() { return entier<std::int32_t>(); }
  std::uint64_t u64() { return entier<std::uint64_t>(); }
  std::int64_t i64() { return entier<std::int64_t>(); }
  double f32() { return std::bit_cast<float>(entier<std::uint32_t>()); }
  double f64() { return std::bit_cast<double>(entier<std::uint64_t>()); }

  // The same reads on bytes already taken, in this cursor's byte order.
  template <typename T>
  T valeur(const char* p) const {
    T v;
    std::memcpy(&v, p, sizeof v);
    if (grosBoutiste != (std::endian::native == std::endian::big)) v = std::byteswap(v);
    return v;
  }
  double reelDe(const char* p) const { return std::bit_cast<double>(valeur<std::uint64_t>(p)); }

 private:
  void exiger(std::int64_t n) const {
    if (n < 0 || n > reste()) {
      tronque_();
      std::abort();  // `tronque` always throws; never read past the end if it did not
    }
  }
  template <typename T>
  T entier() {
    exiger(sizeof(T));
    const T v = valeur<T>(octets_.data() + position_);
    position_ += sizeof(T);
    return v;
  }

  QByteArrayView octets_;
  Tronque tronque_;
  std::int64_t position_ = 0;
};

}  // namespace tessamuro

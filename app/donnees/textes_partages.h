// Cell texts made once per distinct value of a column. A survey column holds
// few distinct answers (codes, dates, places): its cells then share one string
// each instead of a million copies, which spares both the time of making them
// and the memory of holding them. The table is a small direct-mapped cache, so
// that a column of distinct values (identifiers) costs one miss per cell and
// nothing more, and is soon left out; all the columns of a file share a fixed
// budget of entries.
#pragma once

#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessamuro {

template <typename Cle>
class TextesPartages {
 public:
  // A table for one of `colonnes` columns read together.
  explicit TextesPartages(std::size_t colonnes = 1)
      : bits_(std::clamp(static_cast<int>(std::bit_width(budget / std::max<std::size_t>(colonnes, 1))) - 1, 4, 12)) {}

  // The text of `cle`, made by `faire` unless the table holds it.
  template <typename K, typename Faire>
  QString texte(const K& cle, Faire&& faire) {
    if constexpr (std::is_same_v<Cle, std::string>) {
      if (cle.size() > 64) return faire();  // long texts seldom repeat
    }
    if (!actif_) return faire();
    if (cases_.empty()) cases_.resize(std::size_t{1} << bits_);
    Case& c = cases_[index(cle)];
    if (c.pleine && c.cle == cle) {
      ++trouves_;
      return c.texte;
    }
    QString t = faire();
    c.cle = Cle(cle);
    c.texte = t;
    c.pleine = true;
    // A column whose values seldom repeat only pays for the table: after a
    // first stretch that finds less than a quarter of its cells, it goes.
    if (++manques_ + trouves_ == 4096 && trouves_ < 1024) {
      actif_ = false;
      cases_ = {};
    }
    return t;
  }

 private:
  static constexpr std::size_t budget = std::size_t{1} << 16;
  struct Case {
    Cle cle{};
    QString texte;
    bool pleine = false;
  };
  template <typename K>
  std::size_t index(const K& cle) const {
    std::uint64_t h;
    if constexpr (std::is_same_v<Cle, std::string>) h = std::hash<std::string_view>{}(std::string_view(cle));
    else h = static_cast<std::uint64_t>(cle);
    h = (h ^ (h >> 31)) * 0x9E3779B97F4A7C15ull;  // Fibonacci hashing: the high bits mix all the key
    return static_cast<std::size_t>(h >> (64 - bits_));
  }

  int bits_;
  std::vector<Case> cases_;
  std::size_t trouves_ = 0, manques_ = 0;
  bool actif_ = true;
};

// Texts keyed by the bytes they are made from.
using TextesParOctets = TextesPartages<std::string>;
// Texts keyed by the 64 bits of a number.
using TextesParNombre = TextesPartages<std::uint64_t>;

}  // namespace tessamuro

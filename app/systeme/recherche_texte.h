// Searching a text from places that only move forward. Readers of hostile
// files look for the next marker after each of many nearby places ("the next
// endobj after each obj"); searched afresh, a text that holds the places but
// not the marker would be read once per place. Keeping what was found reads
// it once in all.
#pragma once

#include <cstddef>
#include <string_view>

namespace tessamuro {

class RechercheAvant {
 public:
  RechercheAvant(std::string_view texte, std::string_view motif) : texte_(texte), motif_(motif) {}

  // The first place of the motif at or after `position`, or npos; positions
  // asked must not go back.
  std::size_t depuis(std::size_t position) {
    if (cherche_ && position >= demande_ && (trouve_ == std::string_view::npos || position <= trouve_))
      return trouve_;
    cherche_ = true;
    demande_ = position;
    trouve_ = texte_.find(motif_, position);
    return trouve_;
  }

 private:
  std::string_view texte_;
  std::string_view motif_;
  std::size_t demande_ = 0;
  std::size_t trouve_ = 0;
  bool cherche_ = false;
};

}  // namespace tessamuro

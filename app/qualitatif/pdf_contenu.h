// The interpreter of the text operators of a page's content stream: strings
// shown, their fonts, and where each piece stands. Whatever a stream asks
// for is bounded: operands on the stack, nesting, the text produced.
#pragma once

#include "qualitatif/pdf_polices.h"

#include <QString>

#include <string_view>

namespace tessamuro::pdf_texte {

// Interprets the text operators of one content stream and appends what they
// show to `sortie`: pieces shown one after another are joined by nothing when
// the second begins where the first ended (a word set glyph by glyph, or in
// two faces), by a space otherwise, by a line break when the text moved
// vertically by more than 2 units. Where a piece ends is known from its
// font's widths; without them pieces on one line are joined by a space.
// `sortieMax` bounds the length of `sortie`: passing it throws
// ErreurTailleImport (decompressed).
void lireContenu(std::string_view contenu, const ChoixPolice& police, QString& sortie, qsizetype sortieMax);

}  // namespace tessamuro::pdf_texte

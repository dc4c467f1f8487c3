// The text rules of office documents, on XML read as UTF-8 text. Each is one
// pass that gives what its pattern would give when applied left to right
// without overlaps ("every match of <[^>]+> is removed"), found by searches
// that never go back: a part crafted to make a pattern fail at every byte
// still costs one pass, and nothing is ever dropped because a pattern engine
// gave up.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace tessamuro::bureautique {

// The bytes with each malformed UTF-8 sequence replaced by U+FFFD, without a
// leading byte-order mark.
std::string utf8Valide(std::string&& octets);

// Every run of CR and LF removed.
std::string sansRetours(std::string_view t);

// Every `motif` replaced by `par`.
std::string remplacer(std::string_view t, std::string_view motif, std::string_view par);

// Every `fin` followed only by tags up to `suivante` removed (the paragraph
// end that closes a table cell): "</w:p>(?=(?:<[^>]+>)*</w:tc>)".
std::string sansFinAvant(std::string_view t, std::string_view fin, std::string_view suivante);

// Every element `nom` removed with what it holds, nested ones included
// ("mc:Fallback"); an element left open runs to the end.
std::string sansElement(std::string_view t, std::string_view nom);

// Every field code removed: "<w:instrText[^>]*>[\s\S]*?</w:instrText>".
std::string sansChamps(std::string_view t);

// Every tag "<[^>]+>" removed.
std::string sansBalises(std::string_view t);

// References "&#x..;", "&#..;" and the five named ones replaced; another name
// ("&eacute;") is left as written. A character beyond Unicode, or a
// surrogate, gives U+FFFD.
std::string decoder(std::string_view t);

// Blanks and tabs before a line break removed, three line breaks or more made
// two, and the ends trimmed; the runs of blanks that `espaces` left as counts
// written out first, as far as the cut can show them.
QString nettoyer(std::string_view t);

// The space elements of OpenDocument, '<text:s/>' and '<text:s text:c="n"/>',
// replaced by one or n blanks. More than a few blanks are left as their count
// until `nettoyer`: a small file may ask for billions of them, which the cut
// at texteMax characters, or the cleaning, would drop again.
std::string espaces(std::string_view t);

// How many UTF-16 code units the UTF-8 text holds.
std::int64_t unitesUtf16(std::string_view t);

}  // namespace tessamuro::bureautique

// Texts of outside files whose encoding is uncertain: data files written on
// Windows carry the system code page (almost always Windows-1252 in our users'
// hands), newer ones UTF-8. A text that is valid UTF-8 is taken as UTF-8; any
// other is Windows-1252, so that an apostrophe typed on Windows stays an
// apostrophe instead of becoming a control character. Readers of other files
// share the strict UTF-8 check and the UTF-8 writer of one code point.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <string>

namespace tessamuro::decodage {

// Whether `octets` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool estUtf8(QByteArrayView octets);

// Windows-1252: each byte is the code point of the same value, except 0x80 to
// 0x9F, which follow the code page; its five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stay the control characters of the same value.
QString windows1252(QByteArrayView octets);

// UTF-8 when the bytes are valid UTF-8, else Windows-1252. A text cut to a
// byte width may end in the middle of a character: such a text is still UTF-8,
// without the cut character, when the cut leaves two bytes or more of it or the
// rest holds other characters beyond ASCII (a lone final "é" in Windows-1252
// is taken as such).
QString utf8OuWindows1252(QByteArrayView octets);

// UTF-8 without a character cut at the end, each other malformed sequence
// replaced by U+FFFD.
QString utf8Remplace(QByteArrayView octets);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void ajouterUtf8(std::string& sortie, char32_t c);

}  // namespace tessamuro::decodage

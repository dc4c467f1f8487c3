// Text written into XML documents (Word, Excel, SVG): one escape for every
// writer, so that a label typed or imported with a stray control character
// never yields a file that XML parsers reject.
#pragma once

#include <QString>

namespace tessamuro::xml {

// "&", "<", ">" and the double quote as entities; characters that XML 1.0
// forbids (controls other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF) removed.
QString echapper(const QString& texte);

}  // namespace tessamuro::xml

// Texts cut to a length counted in UTF-16 units, as the limits of stored and
// exchanged texts are counted, without ever leaving half of a surrogate pair.
#pragma once

#include <QString>

namespace tessamuro::textes {

// The first `limite` UTF-16 units of the text, one fewer when the cut would
// split a surrogate pair; the text itself when it is not longer.
QString debut(const QString& texte, qsizetype limite);

// Blanks and tabs before a line feed removed, three line feeds or more made
// two: the layout of text taken out of a document, without its stray spacing.
QString resserrer(QStringView texte);

}  // namespace tessamuro::textes

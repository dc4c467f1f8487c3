// The text layer of a PDF held in memory, without a PDF library: objects are
// found by scanning the file (cross-reference tables are not read, so a
// damaged or truncated file still gives what it holds), the streams needed are
// inflated, fonts are decoded through their ToUnicode maps, and the pieces of
// text a page shows are joined by a space, or by a line break when the text
// moves down or up by more than 2 units. A scanned or encrypted PDF, or one
// whose fonts cannot be decoded, gives none.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tessamuro::pdf_texte {

// The text of the PDF (trimmed, never empty) or none. Pages come in the order
// of the page tree, or of their object numbers when the tree cannot be
// walked. Throws ErreurTailleImport (decompressed) when the streams read
// would together inflate beyond 200 MiB, when the text would take more than
// that as it is held (104,857,600 characters), or when the content streams
// read, each time a page draws one, pass what the file holds (its bytes and
// what it inflates); nothing else.
std::optional<QString> lirePdf(const QByteArray& octets);

}  // namespace tessamuro::pdf_texte

// Splits a PDF made by the layout engine (Qt's PDF writer: one page tree,
// one cross-reference table, no object streams) into documents of
// consecutive pages. Each part is a whole PDF holding its own copy of the
// objects its pages use, so that what every part shares (the embedded
// fonts, made once for the whole) is written into each part as bytes
// instead of being made again for each. Nothing is decoded: streams are
// copied as they are.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace tessamuro::decoupe_pdf {

// The parts of `pdf`: part i holds the next `pages[i]` pages and the title
// `titres[i]`; the other entries of the document's information (creator,
// producer, date) are the whole's. Throws mise_en_page::ErreurMiseEnPage
// when the file is not laid out as expected or has fewer pages.
std::vector<QByteArray> decouper(const QByteArray& pdf, const std::vector<int>& pages,
                                 const std::vector<QString>& titres);

}  // namespace tessamuro::decoupe_pdf

// A Markdown text (an AI answer) as an A4 PDF, lighter than the report's:
// narrower margins, a violet title and upper headings, quotes set off by a
// grey rule, lists with their markers, ruled tables with a tinted header row
// that comes back on each page, boxed code, and a footer with the closing
// line and the page's position ("2 / 5").
//
// Rules kept here:
// - the title line is always written, even empty and even when the text
//   opens with the same heading;
// - italic and code runs are set like plain text (no italic face exists);
//   bold runs in the bold face;
// - the author, which the PDF writer has no entry for, goes into the XMP
//   metadata.
#pragma once

#include <QByteArray>
#include <QString>

namespace tessamuro::markdown_pdf {

// The PDF bytes (title entry: `titre`; author "Tessamuro"). Throws
// mise_en_page::ErreurMiseEnPage when a font cannot be read.
QByteArray markdownEnPdf(const QString& texte, const QString& fermeture, const QByteArray& policeGrasse,
                         const QByteArray& policeNormale, const QString& titre);

}  // namespace tessamuro::markdown_pdf

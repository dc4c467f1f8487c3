// A Markdown text (an AI answer) as a Word document (.docx): four heading
// levels, justified paragraphs and quotes, bulleted and numbered lists with
// their numbering definitions, tables whose numeric cells are set to the
// right, code blocks, inline bold, italic and code, a line spacing of 1.15 and
// a footer with the page number.
//
// Rules kept here:
// - a text that opens with a level-1 heading takes it as its title, and the
//   title given is then not written;
// - every numbered list starts again at 1, with a numbering instance of its
//   own; all bulleted lists share one.
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace tessamuro::markdown_word {

// The bytes of the .docx archive: `titre` first (unless the text's first
// block is a level-1 heading), the text, then `fermeture` in small grey
// type when it is not empty.
QByteArray markdownEnWord(const QString& texte, const QString& fermeture, const QString& titre);

// A numeric cell, set to the right: an optional blank or sign, digits with
// blanks, points or commas, an optional "%", and an optional part in
// parentheses («12,5 %», «1 234», «45 (12,3 %)»). Blanks include the no-break
// spaces that French numbers are written with.
const QRegularExpression& nombre();

}  // namespace tessamuro::markdown_word

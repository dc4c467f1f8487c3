// Corpus documents read from files the user picks: a plain text, a Word
// document or a PDF, held in memory, becomes one plain text with LF line
// ends. A file without readable text gives none and never throws; only
// ErreurTailleImport passes (a file over 100 MiB, or a part of it that would
// expand beyond 200 MiB), so that the caller can say the file is too large
// rather than unreadable.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tessamuro::corpus {

// The text of the file `nom` holding `octets`: by extension (the lower-cased
// name after its last ".", or the whole name), "docx" to the Word reader,
// "pdf" to the PDF reader, anything else to the plain-text reader. The text
// may be empty; none when the file holds no readable text.
std::optional<QString> lireDocument(const QString& nom, const QByteArray& octets);

// UTF-16 after a byte-order mark (FF FE or FE FF); otherwise strict UTF-8, or
// Latin-1 for the whole file when it is not; none when a byte 0 appears (a
// picture or another binary file). CR LF and CR become LF; trimmed.
std::optional<QString> lireFichierTexte(QByteArrayView octets);

// The paragraphs of "word/document.xml", one line each, in document order:
// text runs, tabs and line breaks. A paragraph of a text box gives its own
// line and counts inside the paragraph that holds the box; the second copy
// Word keeps of each box for older readers (mc:Fallback) is skipped. None for
// a file that is no ZIP archive, lacks the part, or is not well-formed XML
// (a document type declaration included).
std::optional<QString> lireDocx(const QByteArray& octets);

}  // namespace tessamuro::corpus

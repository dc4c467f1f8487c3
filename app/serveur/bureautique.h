// Office documents as plain text for the AI: Word, Excel, PowerPoint and
// OpenDocument files are read from the XML parts of their ZIP container by a
// few text rules, without an XML parser or any layout: paragraphs become
// lines, table cells are joined by " | ", sheets and slides become sections
// headed "## ". Every rule is a scan in linear time, so a hostile part costs
// one pass, and never a silent loss of text. The container is opened with the
// bounded readers of imports: an oversized file, or a part inflating beyond
// the limit, throws ErreurTailleImport.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace tessamuro {

enum class RaisonBureautique {
  archive,  // the bytes are no readable ZIP container
  vide,     // no text was found (or the extension is not an office one)
};

// A file that cannot be read as an office document; what() is "archive" or
// "vide". Callers treat both alike.
class ErreurBureautique : public std::runtime_error {
 public:
  explicit ErreurBureautique(RaisonBureautique raison);
  RaisonBureautique raison() const { return raison_; }

 private:
  RaisonBureautique raison_;
};

namespace bureautique {

inline constexpr qsizetype texteMax = 200000;

// Whether the name's extension (after its last ".", in lower case) is docx,
// xlsx, pptx, odt, ods or odp.
bool estBureautique(const QString& nom);

// The document's text, cut to its first 200,000 characters. Throws
// ErreurTailleImport, or ErreurBureautique.
QString texteBureautique(const QString& nom, const QByteArray& octets);

}  // namespace bureautique

}  // namespace tessamuro

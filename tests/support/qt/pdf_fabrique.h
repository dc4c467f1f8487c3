// Small PDF files written by hand for tests of readers: objects as given, in
// order (a number may come twice, as an incremental update writes it), each
// stream with its length and, when asked, deflated. No cross-reference table
// is written: readers that need one rebuild it, as they do for damaged files.
#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace tessamuro::essais {

struct ObjetPdf {
  int numero = 0;
  QByteArray dictionnaire;          // "<< ... >>", or any body without a stream
  std::optional<QByteArray> flux{};  // the stream's data
  bool compresse = false;           // deflated, with /Filter /FlateDecode
};

QByteArray fabriquerPdf(const std::vector<ObjetPdf>& objets);

// A catalog (1), a page tree (2), one page (3) showing `contenu` (4) with the
// font F1 (5), which has no ToUnicode map.
QByteArray pdfUnePage(const QByteArray& contenu, bool compresse = false);

// A document of `n` empty pages of 10 × 10 points.
QByteArray pdfDePages(int n);

// A ToUnicode map of `octets` bytes per code with the given lines between its
// code-space range and its end ("<0024> <0041>" inside beginbfchar ...).
QByteArray carteUnicode(int octets, const QByteArray& lignes);

}  // namespace tessamuro::essais

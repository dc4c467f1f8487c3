// Page codes: the QR code printed near the top-right corner of every
// questionnaire page names the project, the questionnaire version, the page
// and, for numbered copies, the copy ("TESSAMURO|1|projet|version|page" or
// "TESSAMURO|2|projet|version|page|exemplaire"). Read back from a grey page
// and used to sort a batch of pictures into copies. Nothing here throws for
// an unreadable picture or a foreign code: the picture is simply sorted aside.
#pragma once

#include "papier/image_gris.h"

#include <QPointF>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

struct CodePage {
  QString projet;
  int version = 0;
  int page = 1;
  std::optional<int> exemplaire;

  QString texteDiagnostic() const;
  bool operator==(const CodePage&) const = default;
};

// A batch sorted into copies; every list holds indexes into the batch, in
// batch order.
struct ClassementPages {
  std::map<int, std::map<int, int>> exemplaires;  // copy -> page -> image
  std::vector<int> sansCode;
  std::vector<int> autres;          // another project, or a page beyond the count
  std::vector<int> doublons;        // copy and page already given earlier
  std::vector<int> sansExemplaire;  // a single-print code

  // Complete copies by ascending number, with the image of pages 1..n in order.
  std::vector<std::pair<int, std::vector<int>>> complets(int nombrePages) const;
  // Incomplete copies by ascending number, with their missing pages ascending.
  std::vector<std::pair<int, std::vector<int>>> incomplets(int nombrePages) const;
};

namespace code_page {

// The code of a decoded QR text; none for any other text.
std::optional<CodePage> lireTexteCode(const QString& texte);
// The code on a grey page, searched in the top right (45 % × 25 %), then the
// top-right quarter, then the whole picture.
std::optional<CodePage> lireCodePage(const ImageGris& image);
// The same, with the centre of the symbol in the picture's pixels.
struct CodePlace {
  CodePage code;
  QPointF centre;
};
std::optional<CodePlace> lireCodePlace(const ImageGris& image);
// The text of the first QR code found in one region, or none.
std::optional<QString> _decoder(const ImageGris& image, int x, int y, int w, int h);
// Sorts the codes of a batch (none for a picture without a code).
ClassementPages classerPages(const std::vector<std::optional<CodePage>>& codes, int nombrePages,
                             const QString& projet);

}  // namespace code_page
}  // namespace tessamuro

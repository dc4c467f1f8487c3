// Reading page codes and sorting a batch of pages into copies.
#include "papier/code_page.h"

#include "systeme/code_qr.h"

#include <QImage>
#include <QRegularExpression>

namespace tessamuro {

QString CodePage::texteDiagnostic() const {
  return QStringLiteral("CodePage(%1, v%2, p%3, ex%4)")
      .arg(projet)
      .arg(version)
      .arg(page)
      .arg(exemplaire ? QString::number(*exemplaire) : QStringLiteral("null"));
}

// The maps iterate by ascending key, which gives the order of the copies. For the same count, a
// copy appears either here or in incomplets, not in both.
std::vector<std::pair<int, std::vector<int>>> ClassementPages::complets(int nombrePages) const {
  std::vector<std::pair<int, std::vector<int>>> resultat;
  for (const auto& [numero, pages] : exemplaires) {
    std::vector<int> images;
    for (int p = 1; p <= nombrePages; ++p) {
      const auto trouve = pages.find(p);
      // Stopping at the first gap leaves the list short, which the size test below detects: with
      // pages 1 and 3 of 3, one image is kept and the copy is dropped.
      if (trouve == pages.end()) break;
      images.push_back(trouve->second);
    }
    // A negative count is taken as zero, so the empty list matches and every copy counts as
    // complete, just as incomplets then reports none.
    if (int(images.size()) == std::max(nombrePages, 0)) resultat.emplace_back(numero, std::move(images));
  }
  return resultat;
}

std::vector<std::pair<int, std::vector<int>>> ClassementPages::incomplets(int nombrePages) const {
  std::vector<std::pair<int, std::vector<int>>> resultat;
  for (const auto& [numero, pages] : exemplaires) {
    std::vector<int> manquantes;
    for (int p = 1; p <= nombrePages; ++p)
      if (!pages.contains(p)) manquantes.push_back(p);
    if (!manquantes.empty()) resultat.emplace_back(numero, std::move(manquantes));
  }
  return resultat;
}

namespace code_page {

namespace {

// The pattern turns away an empty field or "1.5" before conversion. Digits that overflow an int,
// such as 3000000000, match it but fail in toInt, and also give none.
std::optional<int> entier(const QString& champ) {
  static const QRegularExpression forme(QStringLiteral("^[+-]?[0-9]+$"));
  if (!forme.match(champ).hasMatch()) return std::nullopt;
  bool ok = false;
  const int v = champ.toInt(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The codes of one region, with their centres in the picture's pixels.
std::vector<code_qr::Lu> lireRegion(const ImageGris& image, int x, int y, int w, int h) {
  // The region must lie wholly inside the picture. It is refused rather than clipped, because the
  // view below points straight into the pixel buffer and would otherwise read outside it.
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > image.largeur() || y + h > image.hauteur()) return {};
  // A view of the region, no copy: the reader only reads.
  const QImage region(image.donnees() + size_t(y) * size_t(image.largeur()) + size_t(x), w, h, image.largeur(),
                      QImage::Format_Grayscale8);
  std::vector<code_qr::Lu> lus = code_qr::lireAvecPlaces(region);
  // The reader gives centres relative to the region; adding its corner brings them back to the
  // whole picture.
  for (code_qr::Lu& l : lus) l.centre += QPointF(x, y);
  return lus;
}

}  // namespace

std::optional<CodePage> lireTexteCode(const QString& texte) {
  const QStringList champs = texte.trimmed().split(QLatin1Char('|'));
  // The size test comes first, as the fields up to index 4 are read before the format is known.
  if (champs.size() < 5 || champs[0] != QLatin1String("TESSAMURO")) return std::nullopt;
  const std::optional<int> version = entier(champs[3]);
  const std::optional<int> page = entier(champs[4]);
  if (!version || !page || *page < 1) return std::nullopt;
  // The number of fields must match the format exactly, so a project name containing the separator
  // gives no code. "TESSAMURO|2|p|3|2|7" reads as project p, version 3, page 2, copy 7.
  if (champs[1] == QLatin1String("1") && champs.size() == 5) return CodePage{champs[2], *version, *page, std::nullopt};
  if (champs[1] == QLatin1String("2") && champs.size() == 6) {
    const std::optional<int> exemplaire = entier(champs[5]);
    if (exemplaire && *exemplaire >= 1) return CodePage{champs[2], *version, *page, *exemplaire};
  }
  return std::nullopt;
}

std::optional<QString> _decoder(const ImageGris& image, int x, int y, int w, int h) {
  const std::vector<code_qr::Lu> lus = lireRegion(image, x, y, w, h);
  if (lus.empty()) return std::nullopt;
  return lus.front().texte;
}

std::optional<CodePlace> lireCodePlace(const ImageGris& image) {
  const int l = image.largeur(), h = image.hauteur();
  struct Region {
    int x, y, w, h;
  };
  const int x1 = l * 55 / 100, x2 = l / 2;
  // On a 1000 × 1400 picture these are 450 × 350 from x = 550, then 500 × 700 from x = 500, then
  // everything. Each region contains the one before, so a code missed in a small one gets another
  // try.
  const Region regions[] = {{x1, 0, l - x1, h * 25 / 100}, {x2, 0, l - x2, h / 2}, {0, 0, l, h}};
  for (const Region& r : regions) {
    // Smaller than the smallest QR code.
    if (r.w < 21 || r.h < 21) continue;
    // Other QR codes in the region are passed over; the first text that parses as a page code ends
    // the whole search.
    for (const code_qr::Lu& lu : lireRegion(image, r.x, r.y, r.w, r.h))
      if (std::optional<CodePage> code = lireTexteCode(lu.texte)) return CodePlace{std::move(*code), lu.centre};
  }
  return std::nullopt;
}

std::optional<CodePage> lireCodePage(const ImageGris& image) {
  std::optional<CodePlace> lu = lireCodePlace(image);
  if (!lu) return std::nullopt;
  return std::move(lu->code);
}

// Each index ends up in exactly one place, and the order of the tests decides which: a
// single-print code of another project goes to autres, not sansExemplaire.
ClassementPages classerPages(const std::vector<std::optional<CodePage>>& codes, int nombrePages,
                             const QString& projet) {
  ClassementPages c;
  for (int i = 0; i < int(codes.size()); ++i) {
    const std::optional<CodePage>& code = codes[size_t(i)];
    if (!code) {
      c.sansCode.push_back(i);
    } else if (code->projet != projet || code->page > nombrePages) {
      c.autres.push_back(i);
    } else if (!code->exemplaire) {
      c.sansExemplaire.push_back(i);
    } else {
      // This creates the copy's entry on its first page. It comes after the other tests, so no
      // copy is left without pages.
      std::map<int, int>& pages = c.exemplaires[*code->exemplaire];
      // The earliest picture keeps the place: if images 4 and 9 both show copy 2, page 1, image 4
      // stays and 9 goes to doublons.
      if (pages.contains(code->page))
        c.doublons.push_back(i);
      else
        pages[code->page] = i;
    }
  }
  return c;
}

}  // namespace code_page
}  // namespace tessamuro

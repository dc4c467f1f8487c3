// Rows of the hostile-input table for the pages of filled-forms PDFs, as the
// paper screen attaches them: each document rendered by the helper in its
// bounded process, awaited in the child's event loop (see boucle.h). A page
// of 60 KB drawing one stream 10,000 times, a content stream of 1 GB in
// 2 MB, 1,000 and 10,000 pages from a few kilobytes, and real pages.
#include "appareil_reel.h"
#include "systeme/erreur_appareil.h"

#include "hostiles/boucle.h"
#include "hostiles/cas_hostiles.h"
#include "qt/pdf_fabrique.h"
#include "qt/zip_fabrique.h"

#include <QTemporaryDir>

#include <sys/resource.h>

#include <string>
#include <vector>

namespace tessamuro::hostiles {
namespace {

using essais::fabriquerPdf;

// `n` pages of A4 that share one content stream.
QByteArray pages(int n, const QByteArray& contenu = "0 0 1 rg 72 72 200 200 re f") {
  QByteArray enfants;
  std::vector<essais::ObjetPdf> objets{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  for (int i = 0; i < n; ++i) {
    enfants += QByteArray::number(10 + i) + " 0 R ";
    objets.push_back({10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R "
                              ">> >> /Contents 4 0 R >>"});
  }
  objets.push_back({2, "<< /Type /Pages /Kids [" + enfants + "] /Count " + QByteArray::number(n) + " >>"});
  objets.push_back({4, "<< >>", contenu, true});
  objets.push_back({5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
  return fabriquerPdf(objets);
}

QByteArray repete() {
  return fabriquerPdf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
          "/Contents [" + QByteArray("4 0 R ").repeated(10'000) + "] >>"},
      {4, "<< >>", "BT /F1 12 Tf 72 720 Td (" + QByteArray(16'000, 'a') + ") Tj ET", true},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
}

// A content stream of 1,000,000,000 bytes of path segments, deflated.
QByteArray bombe() {
  const QByteArray bloc = QByteArray("1 1 m 2 2 l ").repeated(100'000);
  QByteArray contenu;
  contenu.reserve(1'000'000'000);
  while (contenu.size() + bloc.size() <= 1'000'000'000) contenu += bloc;
  const QByteArray z = essais::compresserZlib(contenu + "S");
  contenu = QByteArray();
  return fabriquerPdf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                       {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                       {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>"}})
      .replace("trailer", "4 0 obj\n<< /Length " + QByteArray::number(z.size()) +
                              " /Filter /FlateDecode >>\nstream\n" + z + "\nendstream\nendobj\ntrailer");
}

// The peak of resident memory of the helper, the only child of this one.
std::string picAide() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return " (aide : pic de " + std::to_string(u.ru_maxrss / 1024) + " Mo)";
}

std::string rendre(const QByteArray& octets) {
  return dansLaBoucle([&octets]() -> QCoro::Task<std::string> {
    QTemporaryDir dossier;
    AppareilReel appareil(dossier.filePath(QStringLiteral("tmp")), QStringLiteral("banc"));
    try {
      const QList<QByteArray> lues = co_await appareil.pagesDuPdf(octets);
      qint64 taille = 0;
      for (const QByteArray& p : lues) taille += p.size();
      co_return "lu : " + std::to_string(lues.size()) + " page(s), " + std::to_string(taille / 1000) + " Ko de PNG" +
          picAide();
    } catch (const ErreurAppareil& e) {
      co_return "refus " + e.message().toStdString() + picAide();
    }
  });
}

const InscriptionCas inscription({
    {"PDF de 60 Ko : une page qui trace un flux 10 000 fois", "pages de PDF", repete, rendre},
    {"PDF de 2 Mo : un flux de contenu de 1 Go", "pages de PDF", bombe, rendre},
    {"PDF de 1 000 pages d'un même flux", "pages de PDF", [] { return pages(1'000); }, rendre},
    {"PDF de 10 000 pages d'un même flux", "pages de PDF", [] { return pages(10'000); }, rendre},
    {"PDF de 200 pages d'un même flux", "pages de PDF", [] { return pages(200); }, rendre},
    {"réel : PDF de 4 pages de texte", "pages de PDF",
     [] { return pages(4, "BT /F1 12 Tf 72 720 Td (Question 1 : Quel est votre age ?) Tj 0 -20 Td (Reponse) Tj ET"); },
     rendre},
});

}  // namespace
}  // namespace tessamuro::hostiles

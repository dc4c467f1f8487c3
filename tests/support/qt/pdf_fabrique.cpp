/*
 * Assembles small PDF files as text from numbered objects, which the page builders describe and
 * fabriquerPdf writes in the order given. The trailer names object 1 as the root, so each list
 * must make that object the catalog. References go by number, so an object may come after those
 * that point to it.
 */
#include "qt/pdf_fabrique.h"

#include "qt/zip_fabrique.h"

namespace tessamuro::essais {

QByteArray fabriquerPdf(const std::vector<ObjetPdf>& objets) {
  QByteArray pdf = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  for (const ObjetPdf& o : objets) {
    pdf += QByteArray::number(o.numero) + " 0 obj\n";
    if (!o.flux) {
      pdf += o.dictionnaire + "\nendobj\n";
      continue;
    }
    const QByteArray donnees = o.compresse ? compresserZlib(*o.flux) : *o.flux;
    QByteArray d = o.dictionnaire;
    // The length is that of the bytes as written, after compression. Inserting before the last
    // ">>" keeps nested dictionaries whole, so a stream's dictionary must contain one.
    d.insert(d.lastIndexOf(">>"), " /Length " + QByteArray::number(donnees.size()) +
                                      (o.compresse ? " /Filter /FlateDecode" : "") + " ");
    pdf += d + "\nstream\n" + donnees + "\nendstream\nendobj\n";
  }
  return pdf + "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
}

QByteArray pdfUnePage(const QByteArray& contenu, bool compresse) {
  return fabriquerPdf({
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
          "/Contents 4 0 R >>"},
      {4, "<< >>", contenu, compresse},
      {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
  });
}

QByteArray pdfDePages(int n) {
  QByteArray enfants;
  std::vector<ObjetPdf> objets{{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  for (int i = 0; i < n; ++i) {
    // Pages are numbered from 10, clear of objects 1 and 2: two pages give "10 0 R 11 0 R ".
    enfants += QByteArray::number(10 + i) + " 0 R ";
    objets.push_back({10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
  }
  objets.push_back({2, "<< /Type /Pages /Kids [" + enfants + "] /Count " + QByteArray::number(n) + " >>"});
  return fabriquerPdf(objets);
}

QByteArray carteUnicode(int octets, const QByteArray& lignes) {
  // Two hexadecimal digits per byte: for two bytes the range is <0000> to <FFFF>.
  const QByteArray bas(2 * octets, '0'), haut(2 * octets, 'F');
  return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
         "1 begincodespacerange\n<" + bas + "> <" + haut + ">\nendcodespacerange\n" +
         lignes + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace tessamuro::essais

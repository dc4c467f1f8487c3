// Truncated and mutated documents through every reader of documents (plain
// text, Word, PDF, office files for the AI): each returns a text, none, or
// its own error, and nothing else, whatever the damage. The documents are
// those LibreOffice writes and a few written here; the parts inside ZIP
// archives, and the PDFs once uncompressed by qpdf, are damaged too, so that
// the damage reaches the parsers rather than stopping at a checksum. Build
// with the "debug" preset to run these under AddressSanitizer.
#include "qualitatif/corpus.h"
#include "serveur/bureautique.h"
#include "systeme/ecriture_zip.h"
#include "systeme/limites_import.h"

#include "qt/outils_documents.h"
#include "qt/pdf_fabrique.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <cstdint>

namespace tessamuro {
namespace {

// Mutations per loop, not per document: an archive goes through two such loops, and so does a PDF.
// Each mutation is read under nine names, so one loop makes 2,700 reads.
constexpr int variantes = 300;

// Fragments of PDF, Word, OpenDocument and spreadsheet syntax, which upset structure where random
// bytes would mostly spoil text. Some sit on a boundary: the run of nines does not fit in 64 bits,
// &#x110000; is one past the last Unicode code point, and the Kids and Parent entries can make a
// page tree loop.
const char* const marques[] = {
    "obj",        "endobj",     " 0 obj ",      "stream\n",     "endstream",    "BT",           "<<",
    ">>",         "[",          "(",            "\\",           "<",            "99999999999999999999",
    "-0.5",       " R ",        "/ToUnicode 1 0 R", "/Resources 2 0 R", "/Kids [3 0 R 3 0 R]",
    "/Parent 3 0 R", "beginbfrange <0000> <FFFF> <0041> endbfrange", "begincodespacerange <00000000000000000000>",
    "<w:p>",      "</w:p>",     "<mc:Fallback>", "</w:tc>",     "<w:t>",        "&#x110000;",   "<!DOCTYPE d>",
    "<text:s text:c=\"9\"/>", "</table:table-cell>", "<row>", "<c t=\"s\"><v>7</v></c>", "<si><t>",
    "<sheet name=\"",
};

// A small deterministic generator (xorshift64*).
class Hasard {
 public:
  // A xorshift state of zero would stay zero for ever; adding one gives seed 0 the state 1.
  explicit Hasard(std::uint64_t graine) : etat_(graine * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint64_t suivant() {
    etat_ ^= etat_ >> 12;
    etat_ ^= etat_ << 25;
    etat_ ^= etat_ >> 27;
    // The product is only the output; the state keeps the value from before it. Unsigned overflow
    // wraps, as the generator needs.
    return etat_ * 0x2545F4914F6CDD1Dull;
  }
  // A value from 0 to n - 1, or 0 when n is not positive, so an empty document never leads to a
  // division by zero.
  qsizetype sous(qsizetype n) { return n <= 0 ? 0 : static_cast<qsizetype>(suivant() % static_cast<std::uint64_t>(n)); }

 private:
  // Carried from one mutation to the next within a test, so mutation k depends on all the draws
  // before it. To repeat a failure, run the loops from the start; an added draw changes what
  // follows.
  std::uint64_t etat_;
};

// Works on its own copy and applies one to four edits, each on the result of the one before.
QByteArray muter(QByteArray o, Hasard& h) {
  const int n = 1 + static_cast<int>(h.sous(4));
  for (int k = 0; k < n; ++k) {
    // The position may equal the size, which lets insertions append; the two cases that overwrite
    // a byte must therefore check it first.
    const qsizetype i = h.sous(o.size() + 1);
    switch (h.sous(5)) {
      case 0:
        if (i < o.size()) o[i] = static_cast<char>(h.suivant());
        break;
      case 1:
        o.insert(i, marques[h.sous(std::size(marques))]);
        break;
      case 2:
        o.remove(i, h.sous(64));
        break;
      case 3:
        o.insert(i, o.mid(h.sous(o.size()), h.sous(256)));
        break;
      default:
        // Fourteen delimiters and blanks, plus the literal's terminating zero at index 14, so a
        // NUL byte can be written too.
        if (i < o.size()) o[i] = "<>()[]/\\&;\"0 \n"[h.sous(15)];
    }
  }
  return o;
}

// Every reader on the bytes; a failure names what was read.
void lireTout(const QByteArray& octets, const std::string& quoi) {
  for (const char* nom : {"a.txt", "a.docx", "a.pdf"}) {
    try {
      const auto texte = corpus::lireDocument(QString::fromUtf8(nom), octets);
      if (texte && QByteArray(nom).endsWith("pdf")) {
        // A PDF without text must give no value, never an empty string; the other two readers may
        // return an empty text.
        EXPECT_FALSE(texte->isEmpty()) << quoi;
      }
    } catch (const ErreurTailleImport&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << quoi << " as " << nom << ": " << e.what();
    }
  }
  for (const char* nom : {"a.docx", "a.xlsx", "a.pptx", "a.odt", "a.ods", "a.odp"}) {
    try {
      // The length limit is inclusive. ErreurBureautique is an accepted outcome here, but counts
      // as a failure in the loop above.
      EXPECT_LE(bureautique::texteBureautique(QString::fromUtf8(nom), octets).size(), bureautique::texteMax) << quoi;
    } catch (const ErreurTailleImport&) {
    } catch (const ErreurBureautique&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << quoi << " as " << nom << ": " << e.what();
    }
  }
}

QByteArray pdfNonCompresse(const QByteArray& pdf) {
  QTemporaryDir dossier;
  const QString entree = dossier.filePath(QStringLiteral("entree.pdf"));
  const QString sortie = dossier.filePath(QStringLiteral("sortie.pdf"));
  QFile f(entree);
  if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return {};
  // Closing flushes the bytes to disk before qpdf opens the file.
  f.close();
  int code = 0;
  // Uncompresses the streams and writes objects packed in object streams as ordinary ones, so that
  // mutations can touch both.
  essais::executer(QStringLiteral("qpdf"),
                   {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), entree, sortie}, &code);
  return essais::lireFichier(sortie);
}

struct Document {
  std::string nom;
  QByteArray octets;
};

// Called when the tests are registered and again inside each test, so the order must not vary: an
// index has to mean the same document each time. Files are sorted by name for that. The seed comes
// from the index, so a new reference file also changes the mutations of the documents after it.
std::vector<Document> documents() {
  std::vector<Document> d;
  for (const char* dossier : {"qualitatif", "serveur"}) {
    const QDir references(QStringLiteral(TM_SOURCES "/tests/app/%1/references").arg(QLatin1String(dossier)));
    for (const QString& nom : references.entryList(QDir::Files, QDir::Name)) {
      d.push_back({nom.toStdString(), essais::lireFichier(references.filePath(nom))});
    }
  }
  d.push_back({"pdf_fait_main",
               essais::fabriquerPdf(
                   {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                    {2, "<< /Type /Pages /Kids [3 0 R] /Resources << /Font << /F1 5 0 R >> >> >>"},
                    {3, "<< /Type /Page /Parent 2 0 R /Contents [4 0 R] >>"},
                    {4, "<< >>", QByteArray("q 1 0 0 1 0 5 cm BT /F1 9 Tf 0 -14 Td [(a) -300 <0102>] TJ (b\\051) ' ET Q")},
                    {5, "<< /Type /Font /ToUnicode 6 0 R >>"},
                    {6, "<< >>", essais::carteUnicode(1, "1 beginbfchar\n<01> <0041>\nendbfchar\n"
                                                         "1 beginbfrange\n<02> <04> [<0042> <0043>]\nendbfrange")}})});
  d.push_back({"texte", "\xEF\xBB\xBFUn texte\r\nen deux lignes, d\xC3\xA9j\xC3\xA0."});
  return d;
}

class DocumentsAbimes : public testing::TestWithParam<std::size_t> {};

TEST_P(DocumentsAbimes, AucunLecteurNeSeRompt) {
  const Document doc = documents().at(GetParam());
  // Seeds start at 1 and differ per document. The cuts that follow use no draws: they run from the
  // empty file (k = 0) to the whole one (k = 32), so the undamaged document is read as well.
  Hasard h(GetParam() + 1);
  // Cut at lengths spread over the file, then damaged at random.
  for (int k = 0; k <= 32; ++k) lireTout(doc.octets.left(doc.octets.size() * k / 32), doc.nom + " cut");
  for (int k = 0; k < variantes; ++k) lireTout(muter(doc.octets, h), doc.nom + " mutation " + std::to_string(k));
  // The parts of an archive, damaged one at a time and packed again.
  try {
    // A document that is not an archive leaves through ErreurArchive, caught below, and simply
    // skips this stage.
    const essais::Paquet paquet = essais::ouvrirPaquet(doc.octets);
    for (int k = 0; k < variantes; ++k) {
      std::vector<ecriture_zip::EntreeAEcrire> entrees;
      const QString cible = paquet.noms.at(h.sous(paquet.noms.size()));
      for (const QString& nom : paquet.noms) {
        const QByteArray& contenu = paquet.parties.at(nom);
        entrees.push_back({nom, nom == cible ? muter(contenu, h) : contenu});
      }
      lireTout(ecriture_zip::ecrireZip(entrees), doc.nom + " part " + cible.toStdString() + " " + std::to_string(k));
    }
  } catch (const ErreurArchive&) {
  }
  // A PDF with its streams uncompressed.
  if (doc.octets.startsWith("%PDF")) {
    const QByteArray clair = pdfNonCompresse(doc.octets);
    // Without this check a failed qpdf run would go unnoticed, the loop merely mutating an empty
    // array.
    ASSERT_FALSE(clair.isEmpty()) << doc.nom;
    lireTout(clair, doc.nom + " uncompressed");
    for (int k = 0; k < variantes; ++k) lireTout(muter(clair, h), doc.nom + " uncompressed " + std::to_string(k));
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentsAbimes, testing::Range<std::size_t>(0, documents().size()),
                         [](const auto& info) {
                           std::string nom = documents().at(info.param).nom;
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // names must stay distinct once replaced: "a-b.pdf" and "a_b.pdf" would
                           // collide. The cast matters because isalnum is undefined for negative
                           // values, which accented bytes can be.
                           for (char& c : nom)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return nom;
                         });

}  // namespace
}  // namespace tessamuro

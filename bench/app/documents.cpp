// Reading documents: a plain text of 100 MB (aim: under a second); a text PDF
// of 300 pages, beside pdftotext on the same file (aim: within twice its
// time); a workbook whose sheet part is 50 MB, and a Word document of the same
// size, read for the AI and for the corpus (aim: a few seconds).
#include "qualitatif/corpus.h"
#include "qualitatif/pdf_texte.h"
#include "serveur/bureautique.h"
#include "systeme/ecriture_zip.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace tessamuro;

namespace {

const QByteArray ligne = "L'école de Kanoroba a reçu quarante-deux élèves ; la cantine fonctionne grâce aux femmes.\r\n";

void BM_Texte100Mo(benchmark::State& etat) {
  QByteArray octets;
  octets.reserve(100'000'000);
  while (octets.size() + ligne.size() <= 100'000'000) octets += ligne;
  for (auto _ : etat) benchmark::DoNotOptimize(corpus::lireDocument(QStringLiteral("notes.txt"), octets));
  etat.SetBytesProcessed(etat.iterations() * octets.size());
}
BENCHMARK(BM_Texte100Mo)->Unit(benchmark::kMillisecond)->UseRealTime();

// A report of 300 pages of text, as Qt's PDF writer lays it out.
const QString& pdf300Pages() {
  static QTemporaryDir dossier;
  static const QString chemin = [] {
    const QString f = dossier.filePath(QStringLiteral("rapport.pdf"));
    QPdfWriter pdf(f);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    QPainter peintre(&pdf);
    peintre.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    const int hauteur = peintre.fontMetrics().lineSpacing();
    for (int page = 0; page < 300; ++page) {
      if (page > 0) pdf.newPage();
      for (int l = 0; l < 50; ++l)
        peintre.drawText(0, (l + 1) * hauteur,
                         QStringLiteral("Page %1, ligne %2 : la première visite a eu lieu au village, où les élèves "
                                        "ont répondu.")
                             .arg(page + 1)
                             .arg(l + 1));
    }
    return f;
  }();
  return chemin;
}

void BM_Pdf300Pages(benchmark::State& etat) {
  QFile f(pdf300Pages());
  f.open(QIODevice::ReadOnly);
  const QByteArray octets = f.readAll();
  qsizetype caracteres = 0;
  for (auto _ : etat) caracteres = pdf_texte::lirePdf(octets).value_or(QString()).size();
  etat.counters["caracteres"] = static_cast<double>(caracteres);
  etat.counters["octets"] = static_cast<double>(octets.size());
}
BENCHMARK(BM_Pdf300Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdftotext300Pages(benchmark::State& etat) {
  const QString chemin = pdf300Pages();
  qsizetype caracteres = 0;
  for (auto _ : etat) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {chemin, QStringLiteral("-")});
    p.waitForFinished(-1);
    caracteres = QString::fromUtf8(p.readAllStandardOutput()).size();
  }
  etat.counters["caracteres"] = static_cast<double>(caracteres);
}
BENCHMARK(BM_Pdftotext300Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

// A workbook of one sheet whose part is about 50 MB: rows of a shared
// string, a number and an inline string.
const QByteArray& classeur50Mo() {
  static const QByteArray zip = [] {
    QByteArray feuille = "<worksheet><sheetData>";
    QByteArray partagees = "<sst>";
    for (int i = 0; i < 1000; ++i) partagees += "<si><t>Réponse " + QByteArray::number(i) + "</t></si>";
    partagees += "</sst>";
    for (int r = 1; feuille.size() < 50'000'000; ++r) {
      const QByteArray n = QByteArray::number(r);
      feuille += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r % 1000) +
                 "</v></c><c r=\"B" + n + "\"><v>" + n + ".5</v></c><c r=\"C" + n +
                 "\" t=\"inlineStr\"><is><t>élève &amp; famille " + n + "</t></is></c></row>";
    }
    feuille += "</sheetData></worksheet>";
    return ecriture_zip::ecrireZip({{QStringLiteral("xl/workbook.xml"), "<workbook><sheet name=\"Feuille\"/></workbook>"},
                                    {QStringLiteral("xl/sharedStrings.xml"), partagees},
                                    {QStringLiteral("xl/worksheets/sheet1.xml"), feuille}});
  }();
  return zip;
}

void BM_Classeur50Mo(benchmark::State& etat) {
  const QByteArray& octets = classeur50Mo();
  for (auto _ : etat) benchmark::DoNotOptimize(bureautique::texteBureautique(QStringLiteral("a.xlsx"), octets));
}
BENCHMARK(BM_Classeur50Mo)->Unit(benchmark::kMillisecond)->UseRealTime();

// A Word document whose body is about 50 MB: paragraphs of three runs, a
// table row now and then.
const QByteArray& word50Mo() {
  static const QByteArray zip = [] {
    QByteArray corps = "<w:document><w:body>";
    for (int i = 0; corps.size() < 50'000'000; ++i) {
      corps += "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Paragraphe " +
               QByteArray::number(i) + " : </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>l’école</w:t></w:r><w:r><w:tab/>"
               "<w:t>a reçu des élèves.</w:t></w:r></w:p>";
      if (i % 50 == 0)
        corps += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>"
                 "</w:tc></w:tr></w:tbl>";
    }
    corps += "</w:body></w:document>";
    return ecriture_zip::ecrireZip({{QStringLiteral("word/document.xml"), corps}});
  }();
  return zip;
}

void BM_Word50MoPourLIa(benchmark::State& etat) {
  for (auto _ : etat) benchmark::DoNotOptimize(bureautique::texteBureautique(QStringLiteral("a.docx"), word50Mo()));
}
BENCHMARK(BM_Word50MoPourLIa)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Word50MoPourLeCorpus(benchmark::State& etat) {
  for (auto _ : etat) benchmark::DoNotOptimize(corpus::lireDocx(word50Mo()));
}
BENCHMARK(BM_Word50MoPourLeCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Reports and charts as PDF files: a composed document as A4 pages closed by
// a footer line (the made-with line and the page label), and one chart as a
// one-page PDF the size of the drawing plus a margin. Charts are written as
// vector paths, fills and text in the page's content stream, never as
// pictures, so that they stay sharp when printed or enlarged.
//
// Rules kept here:
// - the two fonts given are the only ones used, and they are embedded;
// - a figure never splits: it moves whole to the next page, and a figure
//   taller than a page's text height is scaled down to fit it instead of
//   making the document fail;
// - a shape is painted in its palette colour without the colour's alpha, and
//   nothing is painted behind a drawing.
#pragma once

#include "questionnaire/mise_en_page.h"
#include "systeme/dessin.h"
#include "systeme/document.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tessamuro::rapport_pdf {

// The text at the right end of a page's footer, from the page number
// (counted from 1) and the number of pages.
using LibellePage = std::function<QString(int page, int pages)>;

// The report as an A4 PDF (title entry: the document's title; creator
// "Tessamuro"). Throws mise_en_page::ErreurMiseEnPage when a font cannot be
// read.
QByteArray documentEnPdf(const Document& document, const LibellePage& libellePage, const Palette& palette,
                         const QString& realiseAvec, const QByteArray& policeGrasse, const QByteArray& policeNormale);

// One chart on a page of (largeur + 48) × (hauteur + 48) points, the drawing
// at its natural size inside 24-point margins; the title entry is the
// drawing's title. Throws mise_en_page::ErreurMiseEnPage as above.
QByteArray dessinEnPdf(const Dessin& dessin, const Palette& palette, const QByteArray& policeGrasse,
                       const QByteArray& policeNormale);

// The drawing painted at `echelle` in both directions (lines and texts
// included), as a piece (largeur × echelle) wide and (hauteur × echelle) high.
mise_en_page::Morceau figure(const Dessin& dessin, const Palette& palette, const mise_en_page::Polices& polices,
                             double echelle);

// The table of a table block across the report's text width: the header row
// joined to the first row, then one piece per row, the header row painted
// again at the top of each page the table continues on. The block may split
// between rows.
mise_en_page::Bloc tableau(const BlocTableau& tableau, const mise_en_page::Polices& polices);

}  // namespace tessamuro::rapport_pdf

// A small page layout engine for printed documents: wrapped paragraphs in two
// faces of one embedded font, blocks made of pieces that are never split, the
// pagination of a flow of blocks onto A4 pages, and the PDF file of painted
// pages. Everything is measured in points on a 72-dpi reference, so that the
// same pages paint identically into a PDF writer and into a picture (the
// preview).
//
// A block is kept whole on one page when it fits in a page, unless it may be
// split (a paragraph or a table that continues on the next page); a block
// taller than a whole page goes on piece by piece, so that a long list or a
// large grid continues on the next page instead of making the document fail.
// A single piece taller than a page is scaled down to fit.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QTextLayout;

namespace tessamuro::mise_en_page {

// A4 portrait in points.
inline constexpr double largeurPage = 595.28;
inline constexpr double hauteurPage = 841.89;

// The document could not be made (a font or a picture that cannot be read).
class ErreurMiseEnPage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The two faces of the document, registered from their bytes once per process.
class Polices {
 public:
  // Throws ErreurMiseEnPage when either cannot be read as a font.
  static Polices depuisOctets(const QByteArray& grasse, const QByteArray& normale);
  QFont grasse(double points) const;
  QFont normale(double points) const;

 private:
  QString familleGrasse_;
  QString familleNormale_;
};

// A part of a block that is never split, painted with the painter's origin at
// its top-left corner on the content's left edge.
struct Morceau {
  double hauteur = 0;
  std::function<void(QPainter&)> peindre;
  // Painted first on a new page when a block continues with this piece: the
  // header row of a grid, so that its columns stay named.
  std::shared_ptr<const Morceau> reprise;
};

// Empty space of `hauteur` points.
Morceau espace(double hauteur);
// One piece painting `a` then `b` under it.
Morceau joindre(const Morceau& a, const Morceau& b);
// The piece moved down by `avant` points of empty space above it.
Morceau apresEspace(double avant, const Morceau& morceau);

// A run of text in one font and colour.
struct Fragment {
  QString texte;
  QFont police;
  QColor couleur;
};

// The advance width of one line of text in a font, in points.
double avance(const QString& texte, const QFont& police);
// One line of text with the start of its baseline at `ligneDeBase`, at the
// font's exact size (as paragraphs are).
void ecrire(QPainter& peintre, QPointF ligneDeBase, const QString& texte, const QFont& police, const QColor& couleur);

// Text wrapped to a width, its lines laid out once, `interligne` points of
// extra space between two lines. An empty text still makes one line.
class Paragraphe {
 public:
  Paragraphe(const std::vector<Fragment>& fragments, double largeurMax, Qt::Alignment alignement = Qt::AlignLeft,
             double interligne = 0);
  double hauteur() const { return hauteur_; }
  // Width of the widest line (the natural width when nothing wraps).
  double largeur() const { return largeur_; }
  // Height of the first line: boxes beside a text are centred on it.
  double hauteurPremiereLigne() const { return premiere_; }
  void peindre(QPainter& peintre, QPointF origine) const;
  // One piece per line (its extra space below included), the last followed by
  // `apres` points: a paragraph that may run over more than a page.
  std::vector<Morceau> morceauxParLigne(double apres) const;

 private:
  std::shared_ptr<QTextLayout> disposition_;
  double hauteur_ = 0;
  double largeur_ = 0;
  double premiere_ = 0;
  double interligne_ = 0;
};

struct Bloc {
  std::vector<Morceau> morceaux;
  // The pieces may continue on the next page even when the whole block
  // would fit on one.
  bool secable = false;
  double hauteur() const;
};

// One laid-out page: the pieces placed on it, in the flow `flux` (a copy),
// `pageDansFlux` counting from 1 within that flow.
struct PageComposee {
  struct Placement {
    double y = 0;
    double echelle = 1;  // below 1 only for a piece taller than a page
    const Morceau* morceau = nullptr;
  };
  int flux = 0;
  int pageDansFlux = 1;
  std::vector<Placement> placements;
};

// Places the blocks one under the other between `haut` and `bas`, from a new
// page; every flow starts on a page of its own. The pages point into `blocs`,
// which must outlive them.
std::vector<PageComposee> paginer(const std::vector<Bloc>& blocs, double haut, double bas, int flux);

// Paints the pieces placed on a page, their left edge at `gauche`.
void peindre(QPainter& peintre, const PageComposee& page, double gauche);

// The metadata of a PDF file. The author, which the PDF writer has no entry
// for, goes into the file's XMP metadata when it is given.
struct Metadonnees {
  QString titre;
  QString createur = QStringLiteral("Tessamuro");
  QString auteur;
};

// The PDF bytes of `nombrePages` pages of `taille` points, each painted by
// `peindrePage` (page index from 0) with one painter unit per point and the
// origin at the page's top-left corner. Throws ErreurMiseEnPage when the PDF
// writer cannot paint.
QByteArray enPdf(const Metadonnees& metadonnees, QSizeF taille, int nombrePages,
                 const std::function<void(QPainter&, int)>& peindrePage);

// The footer line of a page: a text at its left end and another at its right
// end, centred vertically on each other, `ecart` points under the content.
struct Pied {
  double ecart = 0;
  std::function<std::vector<Fragment>(int page, int pages)> gauche;
  std::function<std::vector<Fragment>(int page, int pages)> droite;
};

// A document of A4 pages with the same margin on all four sides: the blocks
// laid out from the top of the first page, every page closed by its footer
// (page numbers counted from 1).
QByteArray documentA4(const std::vector<Bloc>& blocs, double marge, const Pied& pied, const Metadonnees& metadonnees);

// A white picture of a page at `pointsParPouce`, whose fonts are sized as on
// the 72-dpi reference: paint it through a painter scaled by pointsParPouce / 72.
QImage pageVierge(double pointsParPouce);

}  // namespace tessamuro::mise_en_page

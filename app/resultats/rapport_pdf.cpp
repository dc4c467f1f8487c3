/*
 * Lays out a report, or a single drawing, as PDF. Each part of the document becomes a block of
 * pieces, and a piece pairs a height measured beforehand with a function that paints it later, so
 * pages can be divided before anything is drawn. Because painting comes after the layout functions
 * have returned, those functions hold copies of what they draw. Drawings go through the same path:
 * figure() wraps the shapes in one piece, used both inside a report and alone on a page of its own
 * size.
 */
#include "resultats/rapport_pdf.h"

#include "systeme/couleurs.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tessamuro::rapport_pdf {

namespace mp = mise_en_page;

namespace {

constexpr double marge = 62;
constexpr double largeurTexte = mp::largeurPage - 2 * marge;  // 471.28
constexpr double margeDessin = 24;
constexpr double espaceCellule = 3;

const QColor encre = QColor::fromRgba(couleurs::papier::encre);
const QColor secondaire = QColor::fromRgba(couleurs::papier::note);

// A text style: face, size, colour and extra space between lines.
struct Style {
  bool gras = false;
  double taille = 10.5;
  QColor couleur = encre;
  double interligne = 0;
};

const Style corps{.gras = false, .taille = 10.5, .couleur = encre, .interligne = 2.5};
const Style petit{.gras = false, .taille = 8.5, .couleur = secondaire, .interligne = 0};
const Style cellule{.gras = false, .taille = 9.5, .couleur = encre, .interligne = 2.5};
const Style enteteCellule{.gras = true, .taille = 9.5, .couleur = encre, .interligne = 0};
Style gras(double taille) { return {.gras = true, .taille = taille, .couleur = encre, .interligne = 0}; }

// Width and style are fixed here, so the height can be read from the result before it is painted.
mp::Paragraphe paragraphe(const mp::Polices& polices, const QString& texte, const Style& s, double largeur,
                          Qt::Alignment alignement = Qt::AlignLeft) {
  const QFont police = s.gras ? polices.grasse(s.taille) : polices.normale(s.taille);
  return mp::Paragraphe({{texte, police, s.couleur}}, largeur, alignement, s.interligne);
}

// A paragraph of the text width with space above and below: one piece, or
// one piece per line when it may continue on the next page.
mp::Bloc texte(const mp::Polices& polices, const QString& t, const Style& s, double avant, double apres,
               bool secable, Qt::Alignment alignement = Qt::AlignLeft) {
  const mp::Paragraphe para = paragraphe(polices, t, s, largeurTexte, alignement);
  std::vector<mp::Morceau> morceaux;
  if (secable) {
    morceaux = para.morceauxParLigne(apres);
  } else {
    // The paragraph is captured by value, as the piece is painted long after this function has
    // ended.
    morceaux.push_back({.hauteur = para.hauteur() + apres,
                        .peindre = [para](QPainter& p) { para.peindre(p, {0, 0}); },
                        .reprise = nullptr});
  }
  // Guarantees at least one piece, which the call to front() below relies on, and keeps the space
  // after a text that gives no lines.
  if (morceaux.empty()) morceaux.push_back(mp::espace(apres));
  // The space above becomes part of the first piece, so the two cannot be separated by a page
  // break.
  if (avant > 0) morceaux.front() = mp::apresEspace(avant, morceaux.front());
  return {.morceaux = std::move(morceaux), .secable = secable};
}

void regle(QPainter& p, double y, double epaisseur, double largeur) {
  p.save();
  // Flat caps end the rule exactly at `largeur`. The stroke is centred on y: a rule of 1.2 at y =
  // 0 covers 0.6 on either side.
  p.setPen(QPen(encre, epaisseur, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(0, y), QPointF(largeur, y));
  p.restore();
}

// --- Drawings ----------------------------------------------------------------

QColor couleurDe(const Palette& palette, const Teinte& teinte) {
  const std::uint32_t c = palette.couleur(teinte);
  return QColor(qRed(c), qGreen(c), qBlue(c));  // alpha ignored
}

QPainterPath ligneBrisee(const std::vector<QPointF>& points) {
  // Needs at least one point; the caller returns early on an empty list.
  QPainterPath chemin(points.front());
  for (size_t i = 1; i < points.size(); ++i) chemin.lineTo(points[i]);
  return chemin;
}

// Paints one shape in drawing units: the painter is already scaled.
struct Peintre {
  QPainter& p;
  const Palette& palette;
  const mp::Polices& polices;

  // Without a pen the shape keeps its exact size; an outline would widen it by half the pen's
  // width on each side.
  void remplir(const Teinte& t) const {
    p.setPen(Qt::NoPen);
    p.setBrush(couleurDe(palette, t));
  }
  // The brush is cleared because the previous shape may have left one, which would fill an open
  // path.
  void tracer(const Teinte& t, double epaisseur, Qt::PenJoinStyle jointure) const {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(couleurDe(palette, t), epaisseur, Qt::SolidLine, Qt::FlatCap, jointure));
  }

  void operator()(const Rect& r) const {
    // Written so that NaN sizes are skipped too.
    if (!(r.largeur > 0) || !(r.hauteur > 0)) return;
    // The radius is held to half the shorter side: a 40 by 10 rectangle with a radius of 8 is
    // drawn with 5. Zero or less gives square corners.
    const double rayon = std::min({r.rayon, r.largeur / 2, r.hauteur / 2});
    remplir(r.teinte);
    const QRectF rect(r.x, r.y, r.largeur, r.hauteur);
    if (rayon > 0) p.drawRoundedRect(rect, rayon, rayon);
    else p.drawRect(rect);
  }
  void operator()(const Trait& t) const {
    tracer(t.teinte, t.epaisseur, Qt::MiterJoin);
    p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
  }
  void operator()(const Trace& t) const {
    if (t.points.empty()) return;
    QPainterPath chemin = ligneBrisee(t.points);
    if (t.rempli) {
      chemin.closeSubpath();
      // With the winding rule, an outline that crosses itself in one direction stays filled where
      // it overlaps; Qt's default odd-even rule would leave a hole there.
      chemin.setFillRule(Qt::WindingFill);
      remplir(t.teinte);
    } else {
      // Closing joins the last point to the first with a round corner, where merely returning to
      // the first point would leave two flat ends.
      if (t.ferme) chemin.closeSubpath();
      tracer(t.teinte, t.epaisseur, Qt::RoundJoin);
    }
    p.drawPath(chemin);
  }
  void operator()(const Disque& d) const {
    // Written this way round so that a NaN radius is skipped as well.
    if (!(d.rayon > 0)) return;
    remplir(d.teinte);
    p.drawEllipse(QPointF(d.x, d.y), d.rayon, d.rayon);
  }
  void operator()(const Ecrit& e) const {
    // A size of 0 would not be refused by the font: it would fall back to
    // its default size.
    if (e.texte.isEmpty() || !(e.taille > 0)) return;
    const QFont police = e.gras ? polices.grasse(e.taille) : polices.normale(e.taille);
    // The text is measured in the font it will be drawn with, then moved left according to its
    // anchor. For a width of 30 at x = 100, the left edge is 85 when centred and 70 when anchored
    // at its end.
    const double largeur = mp::avance(e.texte, police);
    double gauche = e.x;
    if (e.ancre == Ancre::milieu) gauche -= largeur / 2;
    if (e.ancre == Ancre::fin) gauche -= largeur;
    mp::ecrire(p, QPointF(gauche, e.y), e.texte, police, couleurDe(palette, e.teinte));
  }
};

// Turns negative, infinite and NaN sizes into 0, so that a bad drawing size cannot spoil a scale,
// a height or a page size.
double positif(double x) { return std::isfinite(x) ? std::max(0.0, x) : 0.0; }

// --- The document --------------------------------------------------------------

class Redacteur {
 public:
  Redacteur(const Palette& palette, const mp::Polices& polices) : palette_(palette), polices_(polices) {}

  // Builds the blocks in reading order. Title, subtitle and the space below them form one block
  // that may not be split, so the opening stays together.
  std::vector<mp::Bloc> contenu(const Document& d) const {
    std::vector<mp::Bloc> blocs;
    mp::Bloc ouverture = texte(polices_, d.titre, gras(20), 0, 0, false);
    if (!d.sousTitre.isEmpty())
      ouverture.morceaux.push_back(texte(polices_, d.sousTitre, {.couleur = secondaire}, 4, 0, false).morceaux[0]);
    ouverture.morceaux.push_back(mp::espace(14));
    blocs.push_back(std::move(ouverture));
    for (const Bloc& b : d.blocs) std::visit([&](const auto& bloc) { ajouter(blocs, bloc); }, b);
    return blocs;
  }

 private:
  // Level 1 and below take 15 points with 16 above; any deeper level takes 12.5 points with 10
  // above.
  void ajouter(std::vector<mp::Bloc>& blocs, const BlocTitre& t) const {
    if (t.niveau <= 1) blocs.push_back(texte(polices_, t.texte, gras(15), 16, 6, false));
    else blocs.push_back(texte(polices_, t.texte, gras(12.5), 10, 6, false));
  }
  // Notes are set small, grey and to the left, body text is justified; both may run on to the next
  // page.
  void ajouter(std::vector<mp::Bloc>& blocs, const BlocTexte& t) const {
    if (t.note) blocs.push_back(texte(polices_, t.texte, petit, 0, 7, true));
    else blocs.push_back(texte(polices_, t.texte, corps, 0, 7, true, Qt::AlignJustify));
  }
  void ajouter(std::vector<mp::Bloc>& blocs, const BlocTableau& t) const {
    if (!t.titre.isEmpty()) blocs.push_back(texte(polices_, t.titre, gras(10), 6, 4, false));
    mp::Bloc table = tableau(t, polices_);
    // A table without columns has no pieces and is left out, while its title and the space or note
    // after it are still written.
    if (!table.morceaux.empty()) blocs.push_back(std::move(table));
    // The note's place stays when it is empty, so that a table is always
    // followed by the same space.
    if (t.note.isEmpty()) blocs.push_back({.morceaux = {mp::espace(4 + 12)}, .secable = false});
    else blocs.push_back(texte(polices_, t.note, petit, 4, 12, true));
  }
  void ajouter(std::vector<mp::Bloc>& blocs, const BlocFigure& f) const {
    blocs.push_back(texte(polices_, f.titre, gras(10), 6, 4, false));
    const double l = positif(f.dessin.largeur);
    // Wide drawings shrink to the text width and narrow ones are never enlarged: 942.56 wide gives
    // a scale of 0.5, 300 wide gives 1.
    const double echelle = l > largeurTexte ? largeurTexte / l : 1.0;
    mp::Morceau dessin = figure(f.dessin, palette_, polices_, echelle);
    // The space below belongs to the figure's height only; the painting is unaffected.
    dessin.hauteur += 12;
    blocs.push_back({.morceaux = {std::move(dessin)}, .secable = false});
  }

  // Both are references, so this object must not outlive them. The pieces made by figure() hold
  // their own copies and may.
  const Palette& palette_;
  const mp::Polices& polices_;
};

}  // namespace

mp::Morceau figure(const Dessin& dessin, const Palette& palette, const mp::Polices& polices, double echelle) {
  // The height is given after scaling, since the page layout counts in points: 300 at a scale of
  // 0.5 takes up 150.
  return {.hauteur = positif(dessin.hauteur) * echelle,
          .peindre = [dessin, palette, polices, echelle](QPainter& p) {
            p.save();
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            // Scaling the painter shrinks text and line widths along with the shapes. The save and
            // restore around it keep the scale and the render hints from reaching whatever is
            // painted next.
            p.scale(echelle, echelle);
            const Peintre peintre{p, palette, polices};
            for (const Forme& forme : dessin.formes) std::visit(peintre, forme);
            p.restore();
          },
          .reprise = nullptr};
}

mp::Bloc tableau(const BlocTableau& t, const mp::Polices& polices) {
  qsizetype n = t.entetes.size();
  // The longest row sets the column count; shorter rows, the header included, are filled up with
  // empty cells further down.
  for (const QStringList& ligne : t.lignes) n = std::max(n, ligne.size());
  if (n == 0) return {};
  // The first column takes two shares of the width, every other one share.
  std::vector<double> colonnes(size_t(n), largeurTexte / double(n + 1));
  // With 4 columns a share is 471.28 / 5 = 94.256, so the first takes 188.512 and the total is
  // again 471.28. The return above ensures that this first column exists.
  colonnes[0] *= 2;

  // One row: the cells side by side, 3 points inside each, the first column
  // to the left and the others to the right.
  const auto rangee = [&](const QStringList& cellules, const Style& style, double regleHaut, double regleBas) {
    std::vector<std::pair<double, mp::Paragraphe>> cases;
    double x = 0;
    double h = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const double largeur = colonnes[size_t(i)];
      cases.emplace_back(x + espaceCellule, paragraphe(polices, cellules.value(i), style,
                                                        largeur - 2 * espaceCellule,
                                                        i == 0 ? Qt::AlignLeft : Qt::AlignRight));
      // The tallest cell sets the height of the row, so a cell that wraps pushes down the bottom
      // rule of the whole row.
      h = std::max(h, cases.back().second.hauteur());
      x += largeur;
    }
    h += 2 * espaceCellule;
    return mp::Morceau{.hauteur = h,
                       .peindre = [cases, h, regleHaut, regleBas](QPainter& p) {
                         for (const auto& [gauche, para] : cases) para.peindre(p, {gauche, espaceCellule});
                         if (regleHaut > 0) regle(p, 0, regleHaut, largeurTexte);
                         if (regleBas > 0) regle(p, h, regleBas, largeurTexte);
                       },
                       .reprise = nullptr};
  };

  const bool sansLignes = t.lignes.empty();
  // The header row carries the table's top rule and its own rule below.
  const auto entete =
      std::make_shared<const mp::Morceau>(rangee(t.entetes, enteteCellule, 1.2, sansLignes ? 1.2 : 0.6));
  if (sansLignes) return {.morceaux = {*entete}, .secable = true};
  mp::Bloc bloc{.morceaux = {}, .secable = true};
  for (size_t i = 0; i < t.lignes.size(); ++i) {
    const bool derniere = i + 1 == t.lignes.size();
    // The last row carries the closing rule and, when the table has a total, the bold face. Rows
    // in between have no rules.
    mp::Morceau m = rangee(t.lignes[i], derniere && t.total ? enteteCellule : cellule, 0, derniere ? 1.2 : 0);
    if (i == 0) {
      // The header never ends a page alone.
      m = mp::joindre(*entete, m);
    } else {
      // The header travels with the row as its `reprise`, to be drawn again when the row opens a
      // new page. The first row needs none, having the header joined to it.
      m.reprise = entete;
    }
    bloc.morceaux.push_back(std::move(m));
  }
  return bloc;
}

QByteArray documentEnPdf(const Document& document, const LibellePage& libellePage, const Palette& palette,
                         const QString& realiseAvec, const QByteArray& policeGrasse, const QByteArray& policeNormale) {
  const mp::Polices polices = mp::Polices::depuisOctets(policeGrasse, policeNormale);
  const std::vector<mp::Bloc> blocs = Redacteur(palette, polices).contenu(document);
  const QFont police = polices.normale(petit.taille);
  // The two footer functions capture by reference, so they are only valid during this call; the
  // document is laid out and returned within it.
  const mp::Pied pied{
      .ecart = 10,
      .gauche = [&](int, int) { return std::vector<mp::Fragment>{{realiseAvec, police, petit.couleur}}; },
      .droite = [&](int page,
                    int pages) { return std::vector<mp::Fragment>{{libellePage(page, pages), police, petit.couleur}}; },
  };
  return mp::documentA4(blocs, marge, pied, {.titre = document.titre});
}

QByteArray dessinEnPdf(const Dessin& dessin, const Palette& palette, const QByteArray& policeGrasse,
                       const QByteArray& policeNormale) {
  const mp::Polices polices = mp::Polices::depuisOctets(policeGrasse, policeNormale);
  const mp::Morceau peint = figure(dessin, palette, polices, 1);
  // The page fits the drawing with 24 points on each side: 400 by 300 gives 448 by 348. A drawing
  // without usable sizes still gets a page of 48 by 48.
  const QSizeF page(positif(dessin.largeur) + 2 * margeDessin, positif(dessin.hauteur) + 2 * margeDessin);
  return mp::enPdf({.titre = dessin.titre}, page, 1, [&](QPainter& p, int) {
    // Moves the origin inside the margin, because the shapes are placed from the drawing's own
    // corner.
    p.translate(margeDessin, margeDessin);
    peint.peindre(p);
  });
}

}  // namespace tessamuro::rapport_pdf

/*
 * Lays out a Markdown text as an A4 PDF document. markdownEnPdf loads the two faces, has the text
 * parsed into blocks, lets Redacteur turn them into blocks of pieces, one `ajouter` overload per
 * kind, and passes the result to mise_en_page with a footer. A piece is a height and a painting
 * function called later, so the painters here capture what they draw by value. Spacing is part of
 * a piece's height, and `secable` is set on the blocks meant to be split.
 */
#include "resultats/markdown_pdf.h"

#include "questionnaire/mise_en_page.h"
#include "systeme/couleurs.h"
#include "systeme/markdown.h"

#include <algorithm>
#include <memory>
#include <numeric>

namespace tessamuro::markdown_pdf {

namespace mp = mise_en_page;

namespace {

constexpr double marge = 48;
// Text, rules and tables share this width; indented blocks take their indent off it before
// wrapping their lines.
constexpr double largeur = mp::largeurPage - 2 * marge;  // 499.28
constexpr double taillePied = 8;
constexpr double interligne = 2.0;

const QColor encre = QColor::fromRgba(couleurs::papier::encre);
const QColor secondaire = QColor::fromRgba(couleurs::papier::note);
const QColor violet(0x52, 0x08, 0xAA);
const QColor gris(0xD9, 0xD4, 0xE3);
const QColor teinte(0xF5, 0xF2, 0xFA);

// A variant of the base style: regular 10.5 in ink with 2 points between lines.
struct Style {
  // The defaults are those of body text, so a caller names just the fields that differ.
  double taille = 10.5;
  QColor couleur = encre;
  bool gras = false;  // every piece in the bold face
  // Qualified because the field has the same name as the constant, which it would hide.
  double interligne = markdown_pdf::interligne;
};

// A piece wrapped in space: `gauche` to its left, `haut` above, `bas` below,
// `fond` painted first across the whole height.
mp::Morceau habiller(const mp::Morceau& m, double gauche, double haut, double bas,
                     std::function<void(QPainter&, double)> fond = nullptr) {
  // The total height is fixed here and captured by the painter, so a height added to the piece
  // afterwards stays outside its background.
  const double h = haut + m.hauteur + bas;
  return {.hauteur = h,
          .peindre = [m, gauche, haut, h, fond](QPainter& p) {
            if (fond) fond(p, h);
            // Saving and restoring the painter keeps the shift from reaching the pieces drawn
            // after this one.
            p.save();
            p.translate(gauche, haut);
            m.peindre(p);
            p.restore();
          },
          .reprise = m.reprise};
}

void fondUni(QPainter& p, double x, double y, double l, double h, const QColor& c) {
  p.fillRect(QRectF(x, y, l, h), c);
}

void regle(QPainter& p, double y, double epaisseur, const QColor& c) {
  p.save();
  // Flat ends stop the line exactly at the text width instead of reaching past it by half its
  // thickness.
  p.setPen(QPen(c, epaisseur, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(0, y), QPointF(largeur, y));
  p.restore();
}

class Redacteur {
 public:
  // Holds a reference to the fonts, which must outlive this object.
  explicit Redacteur(const mp::Polices& polices) : polices_(polices) {}

  std::vector<mp::Bloc> contenu(const std::vector<BlocMd>& blocs, const QString& titre) const {
    std::vector<mp::Bloc> r;
    // An empty title keeps the place of its line.
    const mp::Paragraphe ligne({{titre, polices_.grasse(18), violet}}, largeur, Qt::AlignJustify);
    r.push_back({.morceaux = {piece(ligne, 12)}, .secable = false});
    // The overload of `ajouter` is chosen by the block's type: a new alternative in BlocMd needs
    // its own overload to compile.
    for (const BlocMd& b : blocs) std::visit([&](const auto& bloc) { ajouter(r, bloc); }, b);
    return r;
  }

 private:
  std::vector<mp::Fragment> fragments(const Morceaux& morceaux, const Style& s) const {
    std::vector<mp::Fragment> f;
    for (const Morceau& m : morceaux)
      f.push_back({m.texte, m.gras || s.gras ? polices_.grasse(s.taille) : polices_.normale(s.taille), s.couleur});
    // An empty cell or item still gets one empty fragment, so its paragraph has the style's font
    // and is not built from nothing.
    if (f.empty()) f.push_back({QString(), s.gras ? polices_.grasse(s.taille) : polices_.normale(s.taille), s.couleur});
    return f;
  }

  // The pieces of a justified paragraph, one per line, `bas` after the last.
  mp::Paragraphe texte(const Morceaux& morceaux, const Style& s, double l = largeur) const {
    return mp::Paragraphe(fragments(morceaux, s), l, Qt::AlignJustify, s.interligne);
  }

  // Turns a whole paragraph into one piece, where morceauxParLigne gives one per line. The painter
  // owns a copy of the paragraph, since the caller's is gone when the page is drawn.
  static mp::Morceau piece(const mp::Paragraphe& para, double bas) {
    return {.hauteur = para.hauteur() + bas,
            .peindre = [para](QPainter& p) { para.peindre(p, {0, 0}); },
            .reprise = nullptr};
  }

  void ajouter(std::vector<mp::Bloc>& r, const TitreMd& t) const {
    // Levels outside 1 to 4 are brought back into range: a level 6 heading looks like a level 4.
    const int niveau = std::clamp(t.niveau, 1, 4);
    // 15 points for level 1, 13 for level 2 and 11.5 below; from level 3 the heading is in ink
    // instead of violet.
    const Style s{.taille = niveau == 1 ? 15 : niveau == 2 ? 13 : 11.5,
                  .couleur = niveau <= 2 ? violet : encre,
                  .gras = true,
                  .interligne = interligne};
    r.push_back({.morceaux = {mp::apresEspace(10, piece(texte(t.morceaux, s), 4))}, .secable = false});
  }

  void ajouter(std::vector<mp::Bloc>& r, const ParagrapheMd& m) const {
    if (!m.citation) {
      r.push_back({.morceaux = texte(m.morceaux, {}).morceauxParLigne(6), .secable = true});
      return;
    }
    // The quote 8 points right of a 2-point grey rule along its side.
    const std::vector<mp::Morceau> lignes =
        texte(m.morceaux, {.couleur = secondaire}, largeur - 10).morceauxParLigne(0);
    mp::Bloc bloc{.morceaux = {}, .secable = true};
    // The rule is painted line by line over the full height of the line, so its parts join up and
    // it goes on after a page break.
    for (const mp::Morceau& l : lignes)
      bloc.morceaux.push_back(habiller(l, 10, 0, 0, [](QPainter& p, double h) { fondUni(p, 0, 0, 2, h, gris); }));
    // Added after wrapping, so the 6 points stay below the quote and the grey rule does not run
    // into them.
    bloc.morceaux.back().hauteur += 6;
    r.push_back(std::move(bloc));
  }

  void ajouter(std::vector<mp::Bloc>& r, const ListeMd& l) const {
    mp::Bloc bloc{.morceaux = {}, .secable = true};
    for (size_t i = 0; i < l.elements.size(); ++i) {
      // Numbers are counted here from 1, by position in the list.
      const QString marque = l.numerotee ? QString::number(i + 1) + QLatin1Char('.') : QStringLiteral("•");
      // The marker keeps its natural width: a long number runs into the gap.
      const mp::Paragraphe repere({{marque, polices_.normale(10.5), encre}}, largeur);
      // The 26 points taken off the width are the indent given below; the two must stay equal for
      // the text to end at the right margin.
      std::vector<mp::Morceau> lignes = texte(l.elements[i], {}, largeur - 26).morceauxParLigne(3);
      for (size_t k = 0; k < lignes.size(); ++k) {
        mp::Morceau m = habiller(lignes[k], 26, 0, 0);
        // The marker goes on the first line of the item. The painter captures a copy of `m` before
        // the assignment, so it calls the line's own painter and not itself.
        if (k == 0)
          m.peindre = [m, repere](QPainter& p) {
            repere.peindre(p, {10, 0});
            m.peindre(p);
          };
        bloc.morceaux.push_back(std::move(m));
      }
    }
    bloc.morceaux.push_back(mp::espace(4));
    r.push_back(std::move(bloc));
  }

  void ajouter(std::vector<mp::Bloc>& r, const TableauMd& t) const {
    mp::Bloc table = tableau(t);
    // The first and last pieces carry the space around the table; for a table without rows they
    // are the same piece, which gets both.
    table.morceaux.front() = mp::apresEspace(6, table.morceaux.front());
    table.morceaux.back().hauteur += 6;
    r.push_back(std::move(table));
  }

  void ajouter(std::vector<mp::Bloc>& r, const CodeMd& c) const {
    // Aligned left, not justified, so that the spaces of the code keep their width. The 12 points
    // are the padding of 6 on either side.
    const mp::Paragraphe para({{c.texte, polices_.normale(9), encre}}, largeur - 12, Qt::AlignLeft, interligne);
    std::vector<mp::Morceau> lignes = para.morceauxParLigne(0);
    mp::Bloc bloc{.morceaux = {}, .secable = true};
    for (size_t i = 0; i < lignes.size(); ++i) {
      // The padding above and below belongs to the first and last lines, so the tint covers it; a
      // single line gets both.
      const double haut = i == 0 ? 6 : 0;
      const double bas = i + 1 == lignes.size() ? 6 : 0;
      bloc.morceaux.push_back(
          habiller(lignes[i], 6, haut, bas, [](QPainter& p, double h) { fondUni(p, 0, 0, largeur, h, teinte); }));
    }
    // These 6 points come after the tint and stay white.
    bloc.morceaux.back().hauteur += 6;
    r.push_back(std::move(bloc));
  }

  // Column widths in proportion to the natural width of their content, each
  // kept at least as wide as its content up to 40 points, so that a column of
  // short numbers beside a long text stays readable.
  std::vector<double> colonnes(const std::vector<std::vector<mp::Paragraphe>>& rangees, size_t n) const {
    // Ten points is the padding of a cell, so an empty column still has that width.
    std::vector<double> naturelles(n, 10);
    for (const auto& rangee : rangees)
      for (size_t i = 0; i < n; ++i) naturelles[i] = std::max(naturelles[i], rangee[i].largeur() + 10);
    std::vector<double> planchers(n);
    for (size_t i = 0; i < n; ++i) planchers[i] = std::min(naturelles[i], 40.0);
    const double plancher = std::accumulate(planchers.begin(), planchers.end(), 0.0);
    // What the columns want beyond their minimum widths. Natural widths of 30, 240 and 840 have
    // minimums of 30, 40 and 40, and the 389.28 points left on the page are shared 0, 200 and 800
    // out of 1000, giving 30, 117.86 and 351.42.
    const double surplus = std::accumulate(naturelles.begin(), naturelles.end(), 0.0) - plancher;
    std::vector<double> l(n);
    // With no surplus, when all columns are at most 40 wide, they are stretched in proportion to
    // fill the page: 20 and 30 become 199.71 and 299.57.
    for (size_t i = 0; i < n; ++i)
      l[i] = surplus > 0 ? planchers[i] + (largeur - plancher) * (naturelles[i] - planchers[i]) / surplus
                         : largeur * naturelles[i] / (plancher > 0 ? plancher : 1);
    // When the minimum widths alone exceed the page, as with 13 columns of 40, the columns are
    // made equal.
    if (plancher > largeur)
      for (double& c : l) c = largeur / double(n);
    return l;
  }

  mp::Bloc tableau(const TableauMd& t) const {
    qsizetype n = t.entetes.size();
    // The longest row sets the number of columns; shorter rows and headers are completed with
    // empty cells through value().
    for (const QStringList& l : t.lignes) n = std::max(n, l.size());
    n = std::max<qsizetype>(n, 1);
    const Style entete{.taille = 9.5, .couleur = encre, .gras = true, .interligne = 0};
    const Style cellule{.taille = 9.5, .couleur = encre, .gras = false, .interligne = interligne};
    const auto naturelles = [&](const QStringList& cases, const Style& s) {
      std::vector<mp::Paragraphe> r;
      // The huge width keeps the text from wrapping, so that its natural width can be measured.
      for (qsizetype i = 0; i < n; ++i) r.push_back(texte({Morceau{cases.value(i)}}, s, 1e6));
      return r;
    };
    std::vector<std::vector<mp::Paragraphe>> toutes{naturelles(t.entetes, entete)};
    for (const QStringList& l : t.lignes) toutes.push_back(naturelles(l, cellule));
    const std::vector<double> l = colonnes(toutes, size_t(n));

    // One row: cells with 5 points inside, centred vertically; the header
    // centred on its tint, with the table's top rule.
    const auto rangee = [&](const QStringList& cases, bool estEntete, bool derniere) {
      std::vector<std::pair<double, mp::Paragraphe>> paras;
      double x = 0, h = 0;
      for (qsizetype i = 0; i < n; ++i) {
        const Style& s = estEntete ? entete : cellule;
        paras.emplace_back(x + 5, mp::Paragraphe(fragments({Morceau{cases.value(i)}}, s), l[size_t(i)] - 10,
                                                 estEntete ? Qt::AlignHCenter : Qt::AlignLeft, s.interligne));
        // The tallest cell sets the height of the row; 5 points are then added above and below it.
        h = std::max(h, paras.back().second.hauteur());
        x += l[size_t(i)];
      }
      h += 10;
      return mp::Morceau{.hauteur = h,
                         .peindre = [paras, h, estEntete, derniere](QPainter& p) {
                           if (estEntete) fondUni(p, 0, 0, largeur, h, teinte);
                           for (const auto& [gauche, para] : paras)
                             para.peindre(p, {gauche, (h - para.hauteur()) / 2});
                           if (estEntete) regle(p, 0, 1, encre);
                           // The last row closes the table with an ink rule; the others end with a
                           // thin grey one.
                           if (derniere) regle(p, h, 1, encre);
                           else regle(p, h, 0.5, gris);
                         },
                         .reprise = nullptr};
    };
    // One header is shared by the rows that refer to it. With no rows it is itself the last line,
    // so it also gets the closing rule.
    const auto tete = std::make_shared<const mp::Morceau>(rangee(t.entetes, true, t.lignes.empty()));
    mp::Bloc bloc{.morceaux = {}, .secable = true};
    if (t.lignes.empty()) bloc.morceaux.push_back(*tete);
    for (size_t i = 0; i < t.lignes.size(); ++i) {
      mp::Morceau m = rangee(t.lignes[i], false, i + 1 == t.lignes.size());
      // The first row carries the header joined above it as a single piece, and the later rows
      // point to it through `reprise`.
      if (i == 0) m = mp::joindre(*tete, m);  // the header never ends a page alone
      else m.reprise = tete;
      bloc.morceaux.push_back(std::move(m));
    }
    return bloc;
  }

  const mp::Polices& polices_;
};

}  // namespace

QByteArray markdownEnPdf(const QString& texte, const QString& fermeture, const QByteArray& policeGrasse,
                         const QByteArray& policeNormale, const QString& titre) {
  // The writer refers to these fonts, so they stay in a local variable until the document is
  // finished.
  const mp::Polices polices = mp::Polices::depuisOctets(policeGrasse, policeNormale);
  const std::vector<mp::Bloc> blocs = Redacteur(polices).contenu(markdown::lireMarkdown(texte), titre);
  const QFont police = polices.normale(taillePied);
  // The footer functions capture local variables by reference, which holds because they are used
  // during the documentA4 call below. The closing text goes on the left and the page number out of
  // the total on the right.
  const mp::Pied pied{
      .ecart = 8,
      .gauche = [&](int, int) { return std::vector<mp::Fragment>{{fermeture, police, secondaire}}; },
      .droite =
          [&](int page, int pages) {
            return std::vector<mp::Fragment>{{QStringLiteral("%1 / %2").arg(page).arg(pages), police, secondaire}};
          },
  };
  return mp::documentA4(blocs, marge, pied,
                        {.titre = titre, .createur = QStringLiteral("Tessamuro"), .auteur = QStringLiteral("Tessamuro")});
}

}  // namespace tessamuro::markdown_pdf

/*
 * Lays a questionnaire out as pages of fixed size, then paints those pages on demand into a PDF or
 * a picture. The constructor does all the measuring: it fixes the identity of each copy, sizes the
 * header and footer, has the content written as blocks of pieces, and splits those blocks into
 * pages once per copy. A piece is a height and a function that paints it later, so both must be
 * derived from the same measures. After construction the state is only read, and both outputs go
 * through the same page painting.
 */
#include "questionnaire/sortie_pdf.h"

#include "questionnaire/mise_en_page.h"
#include "systeme/code_qr.h"


#include <algorithm>
#include <cmath>

namespace tessamuro::sortie_pdf {

namespace mp = mise_en_page;

namespace {

constexpr double marge = 42;
constexpr double largeur = mp::largeurPage - 2 * marge;  // 511.28
// Side of a tick box. Row heights, label offsets and table columns are computed from it, so
// changing it moves the layout as well as the drawing.
constexpr double coteCase = 9;
constexpr double apresCase = 4;
constexpr double coteQr = 44;
constexpr double hauteurLogo = 40;
constexpr double largeurLogoMax = 200;

// --- Drawing elements -------------------------------------------------------

void caseACocher(QPainter& p, QPointF coin, bool ronde = false) {
  p.save();
  p.setPen(QPen(encre, 0.8));
  p.setBrush(Qt::NoBrush);
  // For a round box the radius is half the side, 4.5 for a side of 9, which turns the rounded
  // rectangle into a circle. A square box only has its corners softened.
  const double rayon = ronde ? coteCase / 2 : 1;
  p.drawRoundedRect(QRectF(coin, QSizeF(coteCase, coteCase)), rayon, rayon);
  p.restore();
}

// A writing line: a box `w` wide and 12 high whose only border is its bottom.
void trait(QPainter& p, QPointF coin, double w) {
  p.save();
  p.setPen(QPen(encre, 0.6));
  p.drawLine(QPointF(coin.x(), coin.y() + 12), QPointF(coin.x() + w, coin.y() + 12));
  p.restore();
}

// The 10 point side is repeated in peindrePage, which places the far marks 26 points from the page
// edge: 16 of distance plus this 10. Change them together.
void repere(QPainter& p, QPointF coin) { p.fillRect(QRectF(coin, QSizeF(10, 10)), encre); }

// An element of a wrapping row (the choices, the consent line).
struct Element {
  double largeur = 0;
  double hauteur = 0;
  std::function<void(QPainter&, QPointF)> peindre;
};

// Packs the elements left to right into lines of the content width, one piece
// per line.
std::vector<mp::Morceau> enLignes(const std::vector<Element>& elements, double ecartX, double ecartY, bool centrer) {
  std::vector<std::vector<Element>> lignes;
  double x = 0;
  for (const Element& e : elements) {
    // The test `x > 0` keeps an element wider than the content on a line of its own, without an
    // empty line before it. x already includes the gap after the previous element: with three
    // elements of 200 and a gap of 14, the second ends at 414, and the third would run from 428 to
    // 628, past 511.28, so it starts a new line.
    if (lignes.empty() || (x > 0 && x + e.largeur > largeur)) {
      lignes.emplace_back();
      x = 0;
    }
    lignes.back().push_back(e);
    x += e.largeur + ecartX;
  }
  std::vector<mp::Morceau> morceaux;
  for (size_t i = 0; i < lignes.size(); ++i) {
    double h = 0;
    for (const Element& e : lignes[i]) h = std::max(h, e.hauteur);
    // The vertical gap belongs to the piece above it, and the last line has none, so a caller adds
    // its own spacing after the row. The captured h leaves the gap out, which keeps the centring
    // inside the line itself. The line is captured by copy because painting happens after this
    // function has returned.
    morceaux.push_back({.hauteur = h + (i + 1 < lignes.size() ? ecartY : 0),
                        .peindre = [ligne = lignes[i], h, ecartX, centrer](QPainter& p) {
                          double x = 0;
                          for (const Element& e : ligne) {
                            e.peindre(p, QPointF(x, centrer ? (h - e.hauteur) / 2 : 0));
                            x += e.largeur + ecartX;
                          }
                        }});
  }
  return morceaux;
}

// --- Content of one copy ----------------------------------------------------

class Redacteur {
 public:
  Redacteur(const Questionnaire& q, const LibellesSortie& l, const QString& langue, const mp::Polices& polices)
      : q_(q), l_(l), langue_(langue), polices_(polices) {}

  // Produces the blocks in reading order: title, introduction, consent, then each section bar
  // followed by its questions. Empty introduction and consent texts yield no block, so they leave
  // no blank space.
  std::vector<mp::Bloc> contenu() const {
    std::vector<mp::Bloc> blocs;
    blocs.push_back(mp::Bloc{{texte({gras(lire(q_.titre), 16)}, 8)}});
    if (!lire(q_.introduction).isEmpty())
      blocs.push_back({mp::Paragraphe({{lire(q_.introduction), polices_.normale(10), gris}}, largeur)
                           .morceauxParLigne(6)});
    if (!lire(q_.consentement).isEmpty()) blocs.push_back(consentement());
    bool obligatoire = false;
    // Placed questions carry their number and their section's index. The list is computed once and
    // filtered for each section, so within a section the questions keep the order of this list.
    const std::vector<QuestionPlacee> placees = q_.questionsPlacees();
    for (int i = 0; i < int(q_.sections.size()); ++i) {
      blocs.push_back({{barreDeSection(i)}});
      for (const QuestionPlacee& p : placees) {
        if (p.indexSection != i) continue;
        blocs.push_back(blocQuestion(p));
        obligatoire = obligatoire || p.question->obligatoire;
      }
    }
    // The note on compulsory questions appears only when a question printed above carries the
    // asterisk that blocQuestion puts after its number.
    if (obligatoire) blocs.push_back(mp::Bloc{{texte({petit(l_.obligatoire)}, 0)}});
    return blocs;
  }

 private:
  QString lire(const CarteLangues& textes) const { return modele::lireTexte(textes, langue_); }
  mp::Fragment normal(const QString& t) const { return {t, polices_.normale(10), encre}; }
  mp::Fragment gras(const QString& t, double taille = 10) const { return {t, polices_.grasse(taille), encre}; }
  mp::Fragment petit(const QString& t) const { return {t, polices_.normale(8), gris}; }

  // A paragraph of the content width followed by `apres` points.
  mp::Morceau texte(const std::vector<mp::Fragment>& fragments, double apres, double l = largeur) const {
    const mp::Paragraphe para(fragments, l);
    return {.hauteur = para.hauteur() + apres, .peindre = [para](QPainter& p) { para.peindre(p, {0, 0}); }};
  }

  // A box followed by its label, the box centred on the label's first line.
  Element caseEtTexte(const mp::Fragment& libelle, bool ronde, double largeurMax = largeur) const {
    // The label starts 13 points in: 9 for the box and 4 of gap. It is given at least 40 points to
    // wrap in, however little the caller leaves.
    const double debut = coteCase + apresCase;
    const mp::Paragraphe para({libelle}, std::max(40.0, largeurMax - debut));
    // Negative when the first line of the label is lower than the box. The painter then clamps it
    // to 0, so the box never rises above the top of its element.
    const double decalage = (para.hauteurPremiereLigne() - coteCase) / 2;
    return {.largeur = debut + para.largeur(),
            .hauteur = std::max(para.hauteur(), coteCase),
            .peindre = [para, ronde, debut, decalage](QPainter& p, QPointF o) {
              caseACocher(p, o + QPointF(0, std::max(0.0, decalage)), ronde);
              para.peindre(p, o + QPointF(debut, 0));
            }};
  }

  mp::Bloc consentement() const {
    std::vector<Element> elements;
    const mp::Paragraphe phrase({normal(lire(q_.consentement))}, largeur);
    elements.push_back({.largeur = phrase.largeur(), .hauteur = phrase.hauteur(),
                        .peindre = [phrase](QPainter& p, QPointF o) { phrase.peindre(p, o); }});
    elements.push_back(caseEtTexte(normal(l_.oui), false));
    elements.push_back(caseEtTexte(normal(l_.non), false));
    mp::Bloc bloc{enLignes(elements, 10, 5, true)};
    // Adds the space after the block to its last line. back() is valid because three elements were
    // packed, which gives at least one line.
    bloc.morceaux.back().hauteur += 6;
    return bloc;
  }

  mp::Morceau barreDeSection(int index) const {
    const QString titre = Questionnaire::lettreSection(index) + QStringLiteral(". ") + lire(q_.sections[index].titre);
    const mp::Paragraphe para({gras(titre, 11)}, largeur);
    // Centre of the rule: 8 points above the title, the title, 3 of gap, then half the 0.8 pen.
    // For a title 13 high the centre is at 24.4, so the stroke covers 24 to 24.8, and the piece is
    // 32.8 high with the 8 points below.
    const double regle = 8 + para.hauteur() + 3 + 0.4;
    return {.hauteur = 8 + para.hauteur() + 3 + 0.8 + 8, .peindre = [para, regle](QPainter& p) {
              para.peindre(p, {0, 8});
              p.save();
              p.setPen(QPen(encre, 0.8));
              p.drawLine(QPointF(0, regle), QPointF(largeur, regle));
              p.restore();
            }};
  }

  mp::Bloc blocQuestion(const QuestionPlacee& placee) const {
    const Question& q = *placee.question;
    // Collects the heading lines in order: filter sentence, number and text, note, instruction.
    // The question line and the final space are pushed unconditionally, so front() below is valid
    // even when the optional texts are empty.
    std::vector<mp::Morceau> tete;
    const QString filtre = sorties::phraseDuFiltre(q_, q, langue_, l_);
    if (!filtre.isEmpty()) tete.push_back(texte({petit(filtre)}, 0));
    const QString numero = QLatin1Char('Q') + QString::number(placee.numero) +
                           (q.obligatoire ? QStringLiteral("*") : QString()) + QStringLiteral(". ");
    tete.push_back(texte({gras(numero), normal(lire(q.texte))}, 0));
    if (!lire(q.note).isEmpty()) tete.push_back(texte({petit(lire(q.note))}, 0));
    if (!lire(q.consigne).isEmpty())
      tete.push_back(texte({petit(l_.consigne + QStringLiteral(" : ") + lire(q.consigne))}, 0));
    tete.push_back(mp::espace(4));

    std::vector<mp::Morceau> zone = zoneDeReponse(q);
    // The heading stays with the first line of its answers.
    mp::Morceau entete = tete.front();
    for (size_t i = 1; i < tete.size(); ++i) entete = mp::joindre(entete, tete[i]);
    // The zone can be empty, for example for a choice without answers; the heading then stands
    // alone. Otherwise its first piece is merged into the heading and removed from the list, so
    // that it is not painted twice.
    if (!zone.empty()) {
      entete = mp::joindre(entete, zone.front());
      zone.erase(zone.begin());
    }
    mp::Bloc bloc{{entete}};
    // The other answer pieces stay separate, so a long question can be split between them. The 11
    // points that set off the next question go to the last piece, which is the heading itself when
    // nothing follows it.
    bloc.morceaux.insert(bloc.morceaux.end(), zone.begin(), zone.end());
    bloc.morceaux.back().hauteur += 11;
    return bloc;
  }

  // Chooses the drawing from the type's identifier. A type with no drawing here gets a small line
  // with its name, or the raw identifier when the labels have no name for it, followed by the
  // `aRelever` text.
  std::vector<mp::Morceau> zoneDeReponse(const Question& q) const {
    const QString& t = q.type;
    if (t == QLatin1String("choix_unique")) return choix(q, true);
    if (t == QLatin1String("choix_multiple")) return choix(q, false);
    if (t == QLatin1String("classement")) return classement(q);
    if (t == QLatin1String("echelle")) return {echelle(q)};
    if (t == QLatin1String("tableau")) return tableau(q);
    if (t == QLatin1String("nombre"))
      return {{.hauteur = 12, .peindre = [](QPainter& p) { trait(p, {0, 0}, 80); }}};
    if (t == QLatin1String("texte_court")) return lignes(1);
    if (t == QLatin1String("texte_long")) return lignes(4);
    if (t == QLatin1String("date")) return {texte({normal(QStringLiteral("____ / ____ / ________"))}, 0)};
    if (t == QLatin1String("heure")) return {texte({normal(QStringLiteral("____ h ____"))}, 0)};
    if (t == QLatin1String("signature"))
      return {{.hauteur = 48, .peindre = [](QPainter& p) {
                 p.save();
                 p.setPen(QPen(gris, 0.5));
                 p.setBrush(Qt::NoBrush);
                 p.drawRect(QRectF(0, 0, 180, 48));
                 p.restore();
               }}};
    return {texte({petit(l_.nomsTypes.value(t, t) + QStringLiteral(" : ") + l_.aRelever)}, 0)};
  }

  // Round boxes mark a single choice and square ones a multiple choice. The answers are packed
  // side by side and wrap, so several may share a line.
  std::vector<mp::Morceau> choix(const Question& q, bool unique) const {
    std::vector<Element> elements;
    for (const ReponseProposee& r : q.reponses) {
      if (!r.autre) {
        elements.push_back(caseEtTexte(normal(lire(r.libelle)), unique));
        continue;
      }
      // The answer to be specified in words: its label, "(précisez)" and a line.
      const mp::Paragraphe precisez({petit(QStringLiteral(" (") + l_.precisez + QStringLiteral(") "))}, largeur);
      // Room kept after the label for the mention and a 110 point writing line. The label wraps in
      // what remains: with a mention 50 wide, 160 is kept and the box with its label gets 351.28,
      // so the whole element still fits on one line.
      const double suite = precisez.largeur() + 110;
      Element e = caseEtTexte(normal(lire(r.libelle)), unique, largeur - suite);
      // Must be read before the width is enlarged on the next line, since the mention starts where
      // the label ends.
      const double x = e.largeur;
      e.largeur += suite;
      e.hauteur = std::max(e.hauteur, 12.0);
      // Wraps the existing painter: the capture copies it before the assignment replaces it, so
      // the new function calls the old one and not itself.
      e.peindre = [base = e.peindre, precisez, x](QPainter& p, QPointF o) {
        base(p, o);
        precisez.peindre(p, o + QPointF(x, 1.5));
        trait(p, o + QPointF(x + precisez.largeur(), 0), 110);
      };
      elements.push_back(e);
    }
    return enLignes(elements, 14, 5, false);
  }

  std::vector<mp::Morceau> classement(const Question& q) const {
    std::vector<mp::Morceau> morceaux;
    const mp::Paragraphe rang({petit(l_.rang + QLatin1Char(' '))}, largeur);
    // Start of the label: the rank word, a 22 point line to write on and 8 points of gap. With a
    // rank word 25 wide, the labels start at 55 on each row and so line up.
    const double xLibelle = rang.largeur() + 22 + 8;
    for (const ReponseProposee& r : q.reponses) {
      const mp::Paragraphe libelle({normal(lire(r.libelle))}, largeur - xLibelle);
      morceaux.push_back({.hauteur = std::max({libelle.hauteur(), 12.0, rang.hauteur()}) + 3,
                          .peindre = [rang, libelle, xLibelle](QPainter& p) {
                            rang.peindre(p, {0, 1.5});
                            trait(p, {rang.largeur(), 0}, 22);
                            libelle.peindre(p, {xLibelle, 0});
                          }});
    }
    return morceaux;
  }

  mp::Morceau echelle(const Question& q) const {
    const auto [min, max] = q.bornesEchelle();
    std::vector<mp::Paragraphe> valeurs;
    // Draws at most eleven values, counted from the lower bound: 0 to 10 is drawn whole, 1 to 20
    // stops at 11. sortie_word.cpp applies the same limit, so both outputs show the same values.
    for (qint64 v = min; v <= max && v < min + 11; ++v)
      valeurs.emplace_back(std::vector<mp::Fragment>{petit(QString::number(v))}, largeur);
    // Each end label wraps within this width, because the scale is a single row that does not
    // wrap. With both labels at 130 and eleven columns of 9, the row takes 130 + 8 + 209 + 130 =
    // 477 of the 511.28 available.
    const double largeurLibelle = 130;
    const QString bas = lire(q.etiquetteMin);
    const QString haut = lire(q.etiquetteMax);
    const std::optional<mp::Paragraphe> libelleBas =
        bas.isEmpty() ? std::nullopt : std::optional(mp::Paragraphe({petit(bas)}, largeurLibelle));
    const std::optional<mp::Paragraphe> libelleHaut =
        haut.isEmpty() ? std::nullopt : std::optional(mp::Paragraphe({petit(haut)}, largeurLibelle));
    // A column is a number, 2 points of gap and a box. The piece is as high as the tallest of the
    // columns and the two labels, and the painter centres each of them in that height.
    double hauteurColonne = 0;
    for (const auto& v : valeurs) hauteurColonne = std::max(hauteurColonne, v.hauteur() + 2 + coteCase);
    double h = hauteurColonne;
    if (libelleBas) h = std::max(h, libelleBas->hauteur());
    if (libelleHaut) h = std::max(h, libelleHaut->hauteur());
    return {.hauteur = h, .peindre = [=](QPainter& p) {
              double x = 0;
              if (libelleBas) {
                libelleBas->peindre(p, {x, (h - libelleBas->hauteur()) / 2});
                x += libelleBas->largeur() + 8;
              }
              const double y = (h - hauteurColonne) / 2;
              for (const auto& v : valeurs) {
                // The number and its box are both centred in the wider of the two. A number 5 wide
                // gives a column of 9 and is shifted by 2, while its box is not shifted.
                const double colonne = std::max(coteCase, v.largeur());
                v.peindre(p, {x + (colonne - v.largeur()) / 2, y});
                caseACocher(p, {x + (colonne - coteCase) / 2, y + v.hauteur() + 2}, true);
                x += colonne + 10;
              }
              if (libelleHaut) libelleHaut->peindre(p, {x, (h - libelleHaut->hauteur()) / 2});
            }};
  }

  std::vector<mp::Morceau> tableau(const Question& q) const {
    const size_t n = q.reponses.size();
    // The answer columns take their natural width; the first column takes the
    // rest. Long column labels wrap so that the first keeps 30 % of the width.
    std::vector<double> colonnes;
    double total = 0;
    for (const ReponseProposee& r : q.reponses) {
      const mp::Paragraphe naturel({petit(lire(r.libelle))}, largeur);
      // The 6 points are 3 of padding on each side, taken off again when the title is wrapped and
      // painted. The box side is the minimum, so that a very short label still leaves room for the
      // box.
      colonnes.push_back(std::max(naturel.largeur(), coteCase) + 6);
      total += colonnes.back();
    }
    const double limite = largeur * 0.7;
    if (total > limite)
      for (double& c : colonnes) c = std::min(c, limite / double(n));
    total = 0;
    for (double c : colonnes) total += c;
    const double premiere = largeur - total;

    // Draws the cell borders of one row of any height. The title row and the answer rows both use
    // it, so their vertical lines meet.
    const auto bordures = [premiere, colonnes](QPainter& p, double h) {
      p.save();
      p.setPen(QPen(gris, 0.4));
      p.setBrush(Qt::NoBrush);
      double x = 0;
      p.drawRect(QRectF(0, 0, premiere, h));
      x = premiere;
      for (double c : colonnes) {
        p.drawRect(QRectF(x, 0, c, h));
        x += c;
      }
      p.restore();
    };

    std::vector<mp::Morceau> morceaux;
    std::vector<mp::Paragraphe> titres;
    double hauteurTitres = 0;
    for (size_t i = 0; i < n; ++i) {
      titres.emplace_back(std::vector<mp::Fragment>{petit(lire(q.reponses[i].libelle))}, colonnes[i] - 6,
                          Qt::AlignHCenter);
      hauteurTitres = std::max(hauteurTitres, titres.back().hauteur());
    }
    const double hTitres = hauteurTitres + 6;
    // The title row is held by a shared pointer so that each answer row can refer to it through
    // `reprise`. The copy pushed below is the one blocQuestion merges with the question's heading;
    // the shared one stays the bare row.
    const auto titre = std::make_shared<const mp::Morceau>(mp::Morceau{
        .hauteur = hTitres, .peindre = [=](QPainter& p) {
          bordures(p, hTitres);
          double x = premiere;
          for (size_t i = 0; i < titres.size(); ++i) {
            titres[i].peindre(p, {x + 3, 3});
            x += colonnes[i];
          }
        }, .reprise = nullptr});
    morceaux.push_back(*titre);
    for (const ReponseProposee& ligne : q.lignes) {
      const mp::Paragraphe libelle({normal(lire(ligne.libelle))}, premiere - 8);
      // The taller of label and box, plus 4 points above and below. The label also has 4 points on
      // each side, hence the wrapping width of `premiere - 8`.
      const double h = std::max(libelle.hauteur(), coteCase) + 8;
      morceaux.push_back({.hauteur = h, .peindre = [=](QPainter& p) {
                            bordures(p, h);
                            libelle.peindre(p, {4, (h - libelle.hauteur()) / 2});
                            double x = premiere;
                            for (double c : colonnes) {
                              caseACocher(p, {x + (c - coteCase) / 2, (h - coteCase) / 2}, true);
                              x += c;
                            }
                          }, .reprise = titre});
    }
    return morceaux;
  }

  // Each writing line is a piece of its own with the rule on its bottom edge. A long text
  // therefore keeps its first line with the question, and the three others can go to the next
  // page.
  std::vector<mp::Morceau> lignes(int n) const {
    std::vector<mp::Morceau> morceaux;
    for (int i = 0; i < n; ++i)
      morceaux.push_back({.hauteur = 16, .peindre = [](QPainter& p) {
                            p.save();
                            p.setPen(QPen(gris, 0.5));
                            p.drawLine(QPointF(0, 16), QPointF(largeur, 16));
                            p.restore();
                          }});
    return morceaux;
  }

  // References, valid only while the blocks are being built. The painters returned capture
  // paragraphs and numbers by value, and none captures this object, so they can be used after it
  // is gone.
  const Questionnaire& q_;
  const LibellesSortie& l_;
  QString langue_;
  const mp::Polices& polices_;
};

}  // namespace

// --- The document -----------------------------------------------------------

struct QuestionnaireImprime::Etat {
  LibellesSortie libelles;
  mp::Polices polices;
  std::vector<InfosSortie> identites;  // one per flow
  QString titre;
  QString entete;
  QImage logo;
  std::vector<mp::Bloc> blocs;  // the same content for every copy
  std::vector<mp::PageComposee> pages;
  double hauteurEntete = 0;
  double hauteurPied = 0;

  // Scales the logo to a height of 40 and caps the width at 200. An image of 800 by 200 gives 160;
  // one of 1200 by 100 would give 480 and gets 200, and is then painted about 16.7 high so as to
  // keep its proportions.
  double largeurLogo() const {
    if (logo.isNull()) return 0;
    return std::min(largeurLogoMax, hauteurLogo * logo.width() / std::max(1, logo.height()));
  }
  double xColonne() const { return marge + (logo.isNull() ? 0 : largeurLogo() + 10); }
  // What is left between the logo and the QR code, with 10 points of gap before the code. With a
  // logo 160 wide the column starts at 212 and is 287.28 wide.
  double largeurColonne() const { return mp::largeurPage - marge - coteQr - 10 - xColonne(); }

  // Built once to measure the header and again for each page painted. It depends on the logo, the
  // fonts and the labels, which must be set before the first call.
  std::vector<mp::Paragraphe> colonneEntete() const {
    std::vector<mp::Paragraphe> lignes;
    if (!entete.trimmed().isEmpty())
      lignes.emplace_back(std::vector<mp::Fragment>{{entete, polices.grasse(10), encre}}, largeurColonne());
    lignes.emplace_back(std::vector<mp::Fragment>{{libelles.realiseAvec, polices.normale(8), gris}},
                        largeurColonne());
    return lignes;
  }

  // `index` runs over the pages of all copies, and the page's flow gives the copy's identity. A
  // copy number is added in bold ink. The page count covers the whole document: with three copies
  // of two pages, the second copy starts at page 3 of 6.
  std::pair<mp::Paragraphe, mp::Paragraphe> pied(int index) const {
    const mp::PageComposee& page = pages[size_t(index)];
    const InfosSortie& infos = identites[size_t(page.flux)];
    QString gauche = libelles.pied(infos.code(), infos.version);
    mp::Fragment fragment{gauche, polices.normale(8), gris};
    if (infos.exemplaire) {
      fragment.texte += QStringLiteral(" · ") + libelles.exemplaire(*infos.exemplaire);
      fragment.police = polices.grasse(8);
      fragment.couleur = encre;
    }
    return {mp::Paragraphe({fragment}, mp::largeurPage),
            mp::Paragraphe({{libelles.page(index + 1, qint64(pages.size())), polices.normale(8), gris}},
                           mp::largeurPage)};
  }
};

QuestionnaireImprime::QuestionnaireImprime(const Questionnaire& questionnaire, const InfosSortie& infos,
                                           const LibellesSortie& libelles, const std::optional<QByteArray>& logo,
                                           const QByteArray& policeGrasse, const QByteArray& policeNormale,
                                           int exemplaires) {
  auto etat = std::make_shared<Etat>(Etat{.libelles = libelles,
                                          .polices = mp::Polices::depuisOctets(policeGrasse, policeNormale),
                                          .identites = {},
                                          .titre = modele::lireTexte(questionnaire.titre, infos.langue),
                                          .entete = questionnaire.entete,
                                          .logo = {},
                                          .blocs = {},
                                          .pages = {}});
  if (logo) {
    // A logo that cannot be decoded stops the construction here, before any layout. Without a logo
    // the image stays null, which the width and column computations test.
    etat->logo = QImage::fromData(*logo);
    if (etat->logo.isNull()) throw mp::ErreurMiseEnPage("Le logo n'est pas une image lisible.");
  }
  if (exemplaires > 0) {
    for (int i = 1; i <= exemplaires; ++i) {
      InfosSortie copie = infos;
      copie.exemplaire = i;
      etat->identites.push_back(copie);
    }
  } else {
    InfosSortie seul = infos;
    // Drops any copy number the caller's identity carries, so that this single flow is printed
    // without one. Both branches leave at least one identity, which front() below relies on.
    seul.exemplaire.reset();
    etat->identites.push_back(seul);
  }

  double colonne = 0;
  for (const auto& p : etat->colonneEntete()) colonne += p.hauteur();
  // The QR code sets a minimum of 44, which exceeds the 40 of a logo; only a taller text column
  // makes the header grow.
  etat->hauteurEntete = std::max({etat->logo.isNull() ? 0.0 : hauteurLogo, colonne, coteQr});
  const auto [gauche, droite] = [&] {
    // The footer's height does not depend on the page: measure a numbered one.
    InfosSortie essai = etat->identites.front();
    return std::pair(mp::Paragraphe({{libelles.pied(essai.code(), essai.version), etat->polices.grasse(8), encre}},
                                    mp::largeurPage),
                     mp::Paragraphe({{libelles.page(1, 1), etat->polices.normale(8), gris}}, mp::largeurPage));
  }();
  etat->hauteurPied = std::max(gauche.hauteur(), droite.hauteur());

  etat->blocs = Redacteur(questionnaire, etat->libelles, infos.langue, etat->polices).contenu();
  // Top and bottom limits of the content, the same on every page: a header of 44 puts the top at
  // 42 + 44 + 12 = 98. Header and footer must therefore be measured before the pages are made.
  const double haut = marge + etat->hauteurEntete + 12;
  const double bas = mp::hauteurPage - marge - etat->hauteurPied - 8;
  for (int flux = 0; flux < int(etat->identites.size()); ++flux) {
    // The same blocks are paginated again for each copy, so all copies break at the same places
    // and each starts on a new page. Only the flow number differs, and it leads back to the
    // identity.
    auto pages = mp::paginer(etat->blocs, haut, bas, flux);
    etat->pages.insert(etat->pages.end(), pages.begin(), pages.end());
  }
  // The state is published only once it is complete and is constant from then on; copies of this
  // object share it.
  etat_ = std::move(etat);
}

int QuestionnaireImprime::nombrePages() const { return int(etat_->pages.size()); }

void QuestionnaireImprime::peindrePage(QPainter& p, int index) const {
  const Etat& e = *etat_;
  // at() throws std::out_of_range for an index outside the document, before anything is painted.
  const mp::PageComposee& page = e.pages.at(size_t(index));
  const InfosSortie& infos = e.identites[size_t(page.flux)];

  // Corner marks, their outer edges 16 pt from the two nearest page edges.
  for (const QPointF coin : {QPointF(16, 16), QPointF(mp::largeurPage - 26, 16), QPointF(16, mp::hauteurPage - 26),
                             QPointF(mp::largeurPage - 26, mp::hauteurPage - 26)})
    repere(p, coin);

  // Header: logo, the text column, the QR code of this page within its copy.
  if (!e.logo.isNull())
    p.drawImage(QRectF(marge, marge, e.largeurLogo(), e.largeurLogo() * e.logo.height() / e.logo.width()), e.logo);
  double y = marge;
  for (const auto& ligne : e.colonneEntete()) {
    ligne.peindre(p, {e.xColonne(), y});
    y += ligne.hauteur();
  }
  const QRectF carreQr(mp::largeurPage - marge - coteQr, marge, coteQr, coteQr);
  p.save();
  // Filled without an outline, since a pen stroke would thicken the dark modules. The code holds
  // the page's number within its copy, unlike the footer, which counts through all copies.
  p.setPen(Qt::NoPen);
  p.setBrush(encre);
  p.drawPath(code_qr::chemin(code_qr::symbole(infos.codeQr(page.pageDansFlux)), carreQr));
  p.restore();

  mp::peindre(p, page, marge);

  const auto [gauche, droite] = e.pied(index);
  // The footer area ends at the bottom margin. The two texts may differ in height, so each is
  // centred in it, and the right one is moved left by its own width to end at the right margin.
  const double yPied = mp::hauteurPage - marge - e.hauteurPied;
  gauche.peindre(p, {marge, yPied + (e.hauteurPied - gauche.hauteur()) / 2});
  droite.peindre(p, {mp::largeurPage - marge - droite.largeur(), yPied + (e.hauteurPied - droite.hauteur()) / 2});
}

QImage QuestionnaireImprime::image(int index, double pointsParPouce) const {
  QImage image = mp::pageVierge(pointsParPouce);
  QPainter p(&image);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  // A point is 1/72 inch, so 144 points per inch gives a scale of 2. The page is then painted in
  // points, exactly as for the PDF.
  p.scale(pointsParPouce / 72.0, pointsParPouce / 72.0);
  peindrePage(p, index);
  return image;
}

QByteArray QuestionnaireImprime::pdf() const {
  return mp::enPdf({.titre = etat_->titre}, QSizeF(mp::largeurPage, mp::hauteurPage), nombrePages(),
                   [this](QPainter& p, int i) { peindrePage(p, i); });
}

QByteArray questionnaireEnPdf(const Questionnaire& questionnaire, const InfosSortie& infos,
                              const LibellesSortie& libelles, const std::optional<QByteArray>& logo,
                              const QByteArray& policeGrasse, const QByteArray& policeNormale, int exemplaires) {
  return QuestionnaireImprime(questionnaire, infos, libelles, logo, policeGrasse, policeNormale, exemplaires).pdf();
}

}  // namespace tessamuro::sortie_pdf

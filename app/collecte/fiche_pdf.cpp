/*
 * Builds the PDF in two passes, because a footer gives the page count. The header and footer are
 * measured first, and blocDeLigne turns each line of the record into a block with a known height
 * and a closure that paints it. paginer then spreads the blocks between the limits left by header
 * and footer, and the enPdf callback paints each page from that result. Heights are summed from
 * the same paragraphs that are painted later, so measuring and painting must change together.
 */
#include "collecte/fiche_pdf.h"

#include "questionnaire/mise_en_page.h"
#include "systeme/copies_ouvertes.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace tessamuro::fiche_pdf {

namespace {

using namespace mise_en_page;

constexpr double marge = 42;
// Also the least height of the header, even when the fitted logo is lower.
constexpr double hauteurLogo = 32;
// A wide logo is fitted inside a box of this width rather than spread over
// the header.
constexpr double largeurLogoMax = 160;
constexpr double ecartLogo = 10;
constexpr double apresEntete = 12;
constexpr double ecartPied = 8;
// Both the width given to the number and the left offset of the question's text column.
constexpr double largeurNumero = 34;
constexpr double interieurBloc = 6;
constexpr double epaisseurFilet = 0.6;

const QColor encre(0x1A, 0x17, 0x24);
const QColor gris(0x5A, 0x54, 0x6B);
const QColor filet(0xD9, 0xD4, 0xE3);

struct Styles {
  QFont corps, fort, petit, titre;
};

// One block per line: the number in its box, the question, its answer and
// the note, between 6 points of space, closed by a thin rule.
Bloc blocDeLigne(const FicheEntretien& fiche, const LigneFiche& ligne, const LibellesFiche& libelles,
                 const Styles& s, double largeur) {
  const Question& q = *ligne.question.question;
  const double colonne = largeur - largeurNumero;
  // The closure below runs after this function has returned, so it shares ownership of the
  // paragraphs instead of referring to locals.
  auto numero = std::make_shared<Paragraphe>(
      std::vector<Fragment>{{QStringLiteral("Q") + QString::number(ligne.question.numero), s.fort, encre}},
      largeurNumero);
  std::vector<std::shared_ptr<Paragraphe>> pile;
  std::vector<double> avant;
  // The question appears in the first language of its text, while the answer arrives already
  // rendered as text.
  pile.push_back(std::make_shared<Paragraphe>(
      std::vector<Fragment>{{modele::lireTexte(q.texte, q.texte.premiereLangue()), s.fort, encre}}, colonne));
  avant.push_back(0);
  const bool repondu = !ligne.reponse.trimmed().isEmpty();
  const QString reponse =
      repondu ? ligne.reponse : (reponduParFichier(q.type) ? libelles.voirPieces : libelles.sansReponse);
  pile.push_back(std::make_shared<Paragraphe>(
      std::vector<Fragment>{{reponse, repondu ? s.corps : s.petit, repondu ? encre : gris}}, colonne));
  avant.push_back(2);
  const QString note = fiche.notes().value(q.id);
  if (!note.trimmed().isEmpty()) {
    pile.push_back(std::make_shared<Paragraphe>(std::vector<Fragment>{{libelles.note(note), s.petit, gris}}, colonne));
    avant.push_back(2);
  }
  // The taller of number and column decides. With a number 12 high, a question of 12 and an answer
  // of 12, the column is 0 + 12 + 2 + 12 = 26 and the block 2 * 6 + 26 + 0.6 = 38.6.
  double hauteurColonne = 0;
  for (std::size_t i = 0; i < pile.size(); ++i) hauteurColonne += avant[i] + pile[i]->hauteur();
  const double hauteur = 2 * interieurBloc + std::max(numero->hauteur(), hauteurColonne) + epaisseurFilet;
  Morceau m;
  m.hauteur = hauteur;
  // Coordinates are relative to the block's top left corner. The steps through `avant` and `pile`
  // repeat the sum above; a gap added in one place alone would shift text over the rule.
  m.peindre = [numero, pile, avant, hauteur, largeur](QPainter& p) {
    numero->peindre(p, {0, interieurBloc});
    double y = interieurBloc;
    for (std::size_t i = 0; i < pile.size(); ++i) {
      y += avant[i];
      pile[i]->peindre(p, {largeurNumero, y});
      y += pile[i]->hauteur();
    }
    p.fillRect(QRectF(0, hauteur - epaisseurFilet, largeur, epaisseurFilet), filet);
  };
  return Bloc{{m}, false};
}

}  // namespace

// `libelles.pied` must be set, and `libelles.note` too once a note is not blank: calling an empty
// std::function throws.
QByteArray ficheEnPdf(const FicheEntretien& fiche, const LibellesFiche& libelles, const QByteArray& logo,
                      const QByteArray& grasse, const QByteArray& normale, const QString& titreEnquete) {
  const QImage image = QImage::fromData(logo);
  if (image.isNull() || image.height() <= 0)
    throw ErreurMiseEnPage("Le logo n'est pas une image lisible.");
  const Polices polices = Polices::depuisOctets(grasse, normale);
  const Styles s{polices.normale(10), polices.grasse(10), polices.normale(8), polices.grasse(14)};
  const double largeur = largeurPage - 2 * marge;

  // The header: the logo fitted in its box, then the column of titles.
  const QSizeF boite = QSizeF(image.size()).scaled(QSizeF(largeurLogoMax, hauteurLogo), Qt::KeepAspectRatio);
  // A 400 x 100 logo is scaled by 0.32 to 128 x 32, so the titles start 138 points from the
  // margin; an 800 x 100 one becomes 160 x 20 and they start at 170.
  const double gauche = boite.width() + ecartLogo;
  QString titre = libelles.titre;
  if (libelles.brouillon) titre += QStringLiteral(" · ") + *libelles.brouillon;
  std::vector<Paragraphe> entete;
  entete.emplace_back(std::vector<Fragment>{{titreEnquete, s.petit, gris}}, largeur - gauche);
  entete.emplace_back(std::vector<Fragment>{{titre, s.titre, encre}}, largeur - gauche);
  if (!libelles.details.isEmpty())
    entete.emplace_back(std::vector<Fragment>{{libelles.details, s.petit, gris}}, largeur - gauche);
  double hauteurColonne = 0;
  for (const Paragraphe& p : entete) hauteurColonne += p.hauteur();
  const double hauteurEntete = std::max(hauteurLogo, hauteurColonne);

  // The footer's height does not depend on its numbers' digits.
  const double hauteurPied = Paragraphe({{libelles.pied(1, 1), s.petit, gris}}, largeur).hauteur();

  std::vector<Bloc> blocs;
  blocs.reserve(fiche.lignes().size());
  for (const LigneFiche& ligne : fiche.lignes()) blocs.push_back(blocDeLigne(fiche, ligne, libelles, s, largeur));
  // First pass: the pages, so that every footer knows the count.
  const double haut = marge + hauteurEntete + apresEntete;
  const double bas = hauteurPage - marge - hauteurPied - ecartPied;
  const std::vector<PageComposee> pages = paginer(blocs, haut, bas, 0);
  // A record without lines still gives one page, with header and footer alone; the index test in
  // the callback covers that case.
  const int nombre = std::max(1, int(pages.size()));

  Metadonnees metadonnees;
  metadonnees.titre = libelles.titre;
  return enPdf(metadonnees, QSizeF(largeurPage, hauteurPage), nombre, [&](QPainter& p, int i) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Logo and titles are each centred in the header's height: a logo 20 high in a header of 32
    // starts 6 points lower.
    p.drawImage(QRectF(QPointF(marge, marge + (hauteurEntete - boite.height()) / 2), boite), image);
    double y = marge + (hauteurEntete - hauteurColonne) / 2;
    for (const Paragraphe& ligne : entete) {
      ligne.peindre(p, {marge + gauche, y});
      y += ligne.hauteur();
    }
    if (std::size_t(i) < pages.size()) peindre(p, pages[std::size_t(i)], marge);
    Paragraphe({{libelles.pied(i + 1, nombre), s.petit, gris}}, largeur)
        .peindre(p, {marge, hauteurPage - marge - hauteurPied});
  });
}

// These are the types for which the readable answer in fiches.cpp carries no text of its own.
bool reponduParFichier(const QString& genre) {
  return genre == QLatin1String("audio") || genre == QLatin1String("photo") || genre == QLatin1String("signature");
}

QString nomFichier(const QString& titreEnquete, const QString& titreFiche) {
  const QString titre = titreEnquete.isEmpty() ? QStringLiteral("Tessamuro") : titreEnquete;
  // Trimming comes before the extension is added, so a title ending in a replaced character leaves
  // no space before ".pdf".
  return copies_ouvertes::espacerInterdits(titre + QStringLiteral(" - ") + titreFiche).trimmed() +
         QStringLiteral(".pdf");
}

}  // namespace tessamuro::fiche_pdf

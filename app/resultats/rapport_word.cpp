/*
 * Writes the report as WordprocessingML text and packs it with its styles, relations and pictures
 * into a zip archive. A writer object walks the blocks in order, appending paragraphs and tables
 * to one string and collecting the bytes of each picture it places. The body therefore has to be
 * written before the relations and the media entries, which are both made from that collected
 * list. A picture's number ties together its drawing, its relation and its file name.
 */
#include "resultats/rapport_word.h"

#include "systeme/ecriture_word.h"
#include "systeme/ecriture_zip.h"
#include "systeme/xml.h"

#include <algorithm>
#include <cmath>

namespace tessamuro::rapport_word {

namespace ew = ecriture_word;

namespace {

const QString secondaire = ew::hexa(couleurs::papier::note);

// The styles carry identity and outline level but no look: sizes and bold are set on the runs
// themselves. Outline levels count from 0, so "heading 1" has level 0 and "heading 2" level 1.
QString styles() {
  return QLatin1String(ew::declaration) + QStringLiteral(R"(<w:styles xmlns:w=")") + QLatin1String(ew::nsW) +
         QStringLiteral(R"(">)") +
         ew::style({.id = "Normal", .nom = "Normal", .parDefaut = true, .base = {}, .suivant = {}, .paragraphe = {},
                    .caracteres = {}}) +
         ew::style({.id = "Title", .nom = "Title", .parDefaut = false, .base = "Normal", .suivant = {},
                    .paragraphe = {}, .caracteres = {}}) +
         ew::style({.id = "Heading1", .nom = "heading 1", .parDefaut = false, .base = "Normal", .suivant = {},
                    .paragraphe = R"(<w:outlineLvl w:val="0"/>)", .caracteres = {}}) +
         ew::style({.id = "Heading2", .nom = "heading 2", .parDefaut = false, .base = "Normal", .suivant = {},
                    .paragraphe = R"(<w:outlineLvl w:val="1"/>)", .caracteres = {}}) +
         QStringLiteral("</w:styles>");
}

// NaN, infinities and negative lengths become 0, so that no such value reaches the rounding in
// unites or the extents of a picture.
double positif(double x) { return std::isfinite(x) ? std::max(0.0, x) : 0.0; }

// Picture N inline, at the drawing's size in points (scaled down to the
// greatest height).
QString image(int n, const BlocFigure& figure) {
  double largeur = positif(figure.dessin.largeur);
  double hauteur = positif(figure.dessin.hauteur);
  // The width is scaled first because the ratio needs the old height: a drawing of 1000 × 1380
  // points gets the ratio 0.5 and becomes 500 × 690.
  if (hauteur > hauteurImageMax) {
    largeur *= hauteurImageMax / hauteur;
    hauteur = hauteurImageMax;
  }
  // The same extent goes into the inline frame and into the picture's own transform, so the two
  // sizes cannot differ.
  const QString etendue = QStringLiteral(R"(cx="%1" cy="%2")").arg(unites(largeur)).arg(unites(hauteur));
  // This number also ends the relation identifier "rImage…", which must match the one
  // documentEnWord registers, or the picture would not be found.
  const QString numero = QString::number(n);
  return QStringLiteral(R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent )") +
         etendue + QStringLiteral(R"(/><wp:docPr id=")") + numero + QStringLiteral(R"(" name="Figure )") + numero +
         QStringLiteral(R"(" descr=")") + xml::echapper(figure.titre) + QStringLiteral(R"("/><a:graphic xmlns:a=")") +
         QLatin1String(ew::nsA) + QStringLiteral(R"("><a:graphicData uri=")") + QLatin1String(ew::nsPic) +
         QStringLiteral(R"("><pic:pic xmlns:pic=")") + QLatin1String(ew::nsPic) +
         QStringLiteral(R"("><pic:nvPicPr><pic:cNvPr id=")") + numero + QStringLiteral(R"(" name="image)") + numero +
         QStringLiteral(R"(.png"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rImage)") + numero +
         QStringLiteral(R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>)"
                        R"(<a:off x="0" y="0"/><a:ext )") +
         etendue +
         QStringLiteral(R"(/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
                        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)");
}

// The grid is as wide as the longest row, header included. Shorter rows are not padded: they get
// just the cells they have.
QString tableau(const BlocTableau& t) {
  qsizetype colonnes = t.entetes.size();
  for (const QStringList& ligne : t.lignes) colonnes = std::max(colonnes, ligne.size());
  const auto ligne = [](const QStringList& cellules, bool entete, bool gras) {
    QStringList xml;
    for (qsizetype i = 0; i < cellules.size(); ++i)
      xml << ew::cellule(ew::paragraphe(ew::run(cellules[i], {.taille = 20, .gras = entete || gras}),
                                        {.avant = 30, .apres = 30, .alignement = i >= 1 ? "right" : ""}),
                         entete);
    return ew::rangee(xml, entete);
  };
  QString x = ew::debutTableau(int(colonnes)) + ligne(t.entetes, true, false);
  // The last row is bold when the table has a total: with 3 rows, that is the one at i = 2.
  for (size_t i = 0; i < t.lignes.size(); ++i) x += ligne(t.lignes[i], false, t.total && i + 1 == t.lignes.size());
  return x + QStringLiteral("</w:tbl>");
}

// Holds a reference to the caller's pictures, which must outlive it. It serves for one document:
// text and pictures accumulate, so a second call to corps would return the first body again,
// followed by the second.
class Redacteur {
 public:
  explicit Redacteur(const Images& images) : images_(images) {}

  // The content of w:body: the title, the subtitle, the blocks, the
  // made-with line, the section.
  QString corps(const Document& d, const QString& realiseAvec) {
    ajouter(ew::run(d.titre, {.taille = 40, .gras = true}), {.style = "Title", .apres = 60});
    if (!d.sousTitre.isEmpty()) ajouter(ew::run(d.sousTitre, {.couleur = secondaire}), {.apres = 360});
    // The block's index is passed along because pictures are keyed by it. Each block type needs
    // its own overload of ecrire, or this visit does not compile.
    for (std::size_t i = 0; i < d.blocs.size(); ++i)
      std::visit([&](const auto& bloc) { ecrire(bloc, i); }, d.blocs[i]);
    if (!realiseAvec.isEmpty())
      ajouter(ew::run(realiseAvec, {.taille = 17, .couleur = secondaire}), {.avant = 360, .apres = 120});
    // The section properties come last, as the format requires of the body's final element.
    return texte_ + ew::sectionA4();
  }

  // The PNG bytes of pictures 1, 2, …
  const std::vector<QByteArray>& images() const { return numerotees_; }

 private:
  void ajouter(const QString& runs, const ew::Paragraphe& options) { texte_ += ew::paragraphe(runs, options); }

  // Level 1 and anything below it give Heading1; every deeper level gives Heading2. The heading is
  // kept with the next paragraph so that it does not end a page alone.
  void ecrire(const BlocTitre& t, std::size_t) {
    if (t.niveau <= 1)
      ajouter(ew::run(t.texte, {.taille = 30, .gras = true}),
              {.style = "Heading1", .garderAvecSuivant = true, .avant = 360, .apres = 120});
    else
      ajouter(ew::run(t.texte, {.taille = 25, .gras = true}),
              {.style = "Heading2", .garderAvecSuivant = true, .avant = 240, .apres = 120});
  }
  void ecrire(const BlocTexte& t, std::size_t) {
    if (t.note) ajouter(ew::run(t.texte, {.taille = 18, .couleur = secondaire}), {});
    else ajouter(ew::run(t.texte, {}), {.alignement = "both"});
  }
  void ecrire(const BlocTableau& t, std::size_t) {
    if (!t.titre.isEmpty())
      ajouter(ew::run(t.titre, {.taille = 20, .gras = true}), {.garderAvecSuivant = true, .avant = 120, .apres = 60});
    texte_ += tableau(t);
    // This paragraph is written even without a note: it leaves space below, and Word would join
    // two tables that follow each other directly.
    ajouter(t.note.isEmpty() ? QString() : ew::run(t.note, {.taille = 18, .couleur = secondaire}),
            {.avant = 60, .apres = 200});
  }
  // The caption is written before the bytes are looked up, so it stays when there are none. If
  // blocks 2 and 5 are figures and only 5 has bytes, block 5 becomes picture 1.
  void ecrire(const BlocFigure& f, std::size_t index) {
    ajouter(ew::run(f.titre, {.taille = 20, .gras = true}), {.garderAvecSuivant = true, .avant = 120, .apres = 60});
    const auto octets = images_.find(index);
    if (octets == images_.end() || octets->second.isEmpty()) return;
    // Added before the size is read, so that numbering starts at 1.
    numerotees_.push_back(octets->second);
    ajouter(image(int(numerotees_.size()), f), {.avant = 0, .apres = 200});
  }

  const Images& images_;
  QString texte_;
  std::vector<QByteArray> numerotees_;
};

}  // namespace

std::int64_t unites(double points) { return std::llround(points * 12700); }

QByteArray documentEnWord(const Document& document, const Images& images, const QString& realiseAvec) {
  Redacteur redacteur(images);
  const QString corps = QLatin1String(ew::declaration) + QStringLiteral(R"(<w:document xmlns:w=")") +
                        QLatin1String(ew::nsW) + QStringLiteral(R"(" xmlns:r=")") + QLatin1String(ew::nsR) +
                        QStringLiteral(R"(" xmlns:wp=")") + QLatin1String(ew::nsWp) + QStringLiteral(R"("><w:body>)") +
                        redacteur.corps(document, realiseAvec) + QStringLiteral("</w:body></w:document>");
  std::vector<ew::Relation> relations{{"rStyles", ew::relationStyles, "styles.xml"}};
  // Filled by the call to corps above; read any earlier, it would be empty and the pictures would
  // have no relation or file.
  const std::vector<QByteArray>& numerotees = redacteur.images();
  // Targets are relative to the word folder, so "media/image1.png" names the entry
  // "word/media/image1.png" added below.
  for (size_t n = 1; n <= numerotees.size(); ++n)
    relations.push_back({QStringLiteral("rImage%1").arg(n), ew::relationImage, QStringLiteral("media/image%1.png").arg(n)});
  std::vector<ecriture_zip::EntreeAEcrire> entrees{
      {"[Content_Types].xml",
       ew::typesDeContenu(true, {{"/word/document.xml", ew::typeDocument}, {"/word/styles.xml", ew::typeStyles}})
           .toUtf8()},
      {"_rels/.rels", ew::relationsDuPaquet().toUtf8()},
      {"word/document.xml", corps.toUtf8()},
      {"word/styles.xml", styles().toUtf8()},
      {"word/_rels/document.xml.rels", ew::relations(relations).toUtf8()},
  };
  for (size_t n = 1; n <= numerotees.size(); ++n)
    entrees.push_back({QStringLiteral("word/media/image%1.png").arg(n), numerotees[n - 1]});
  return ecriture_zip::ecrireZip(entrees);
}

}  // namespace tessamuro::rapport_word

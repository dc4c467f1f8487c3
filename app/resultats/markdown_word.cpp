/*
 * Builds a .docx in memory: the Markdown is parsed into blocks, one Redacteur turns them into the
 * XML of the document body, and the other package parts are written around it and zipped. Body and
 * numbering part depend on each other: the writer hands out a numbering id per numbered list while
 * it runs, so numerotation() needs its final count and must come after corps(). The style ids
 * named in the paragraphs must likewise match those declared in styles().
 */
#include "resultats/markdown_word.h"

#include "systeme/markdown.h"
#include "systeme/ecriture_word.h"
#include "systeme/ecriture_zip.h"

#include <algorithm>

namespace tessamuro::markdown_word {

namespace ew = ecriture_word;

namespace {

// Both colours are kept as the hex text that the run options take; the second one serves for
// quotes and the closing line.
const QString encre = ew::hexa(couleurs::papier::encre);
const QString secondaire = ew::hexa(couleurs::papier::note);
constexpr int interligne = 276;  // 1.15 lines
constexpr int puces = 1;         // the numbering instance of every bulleted list
// Numbered lists take the ids 101, 102, 103 and so on. The bullets' id has to stay below this
// value, or a numbered list would share its definition.
constexpr int premiereNumerotee = 101;

// A paragraph at a line spacing of 1.15.
QString p(const QString& runs, ew::Paragraphe options) {
  // Set on the by-value copy, so it replaces whatever line spacing the caller passed.
  options.interligne = interligne;
  return ew::paragraphe(runs, options);
}

// `gras` can only add bold: a bold run stays bold in a plain paragraph, and a heading or table
// header passes true to embolden all of its runs. Code differs from other text by its typeface
// alone.
QString run(const Morceau& m, int taille, bool gras = false, const QString& couleur = encre) {
  return ew::run(m.texte, {.taille = taille,
                           .gras = m.gras || gras,
                           .italique = m.italique,
                           .couleur = couleur,
                           .police = m.code ? QStringLiteral("Consolas") : QStringLiteral("Calibri")});
}

QString runs(const Morceaux& morceaux, int taille, bool gras = false, const QString& couleur = encre) {
  QString r;
  for (const Morceau& m : morceaux) r += run(m, taille, gras, couleur);
  return r;
}

QString tableau(const TableauMd& t) {
  // The widest row decides the column count, header included: 2 headings over a row of 3 cells
  // make a table of 3 columns.
  qsizetype colonnes = t.entetes.size();
  for (const QStringList& l : t.lignes) colonnes = std::max(colonnes, l.size());
  const auto ligne = [](const QStringList& cellules, bool entete) {
    QStringList xml;
    for (qsizetype i = 0; i < cellules.size(); ++i) {
      // The first column keeps the default alignment even for numbers, since it usually labels the
      // row. Header cells go through the same test, so a heading such as "2023" in the second
      // column sits on the right, above its figures.
      const bool aDroite = i >= 1 && nombre().match(cellules[i]).hasMatch();
      xml << ew::cellule(p(run(Morceau{cellules[i]}, 19, entete),
                           {.avant = 30, .apres = 30, .alignement = aDroite ? QStringLiteral("right") : QString()}),
                         entete);
    }
    return ew::rangee(xml, entete);
  };
  QString x = ew::debutTableau(int(colonnes)) + ligne(t.entetes, true);
  for (const QStringList& l : t.lignes) x += ligne(l, false);
  // Closes the element that debutTableau() opened; the rows have to stay between the two.
  return x + QStringLiteral("</w:tbl>");
}

// Gathers the body XML block after block, with one `ecrire` overload per block type chosen by
// std::visit. The text and the list count only grow, so an instance serves for a single document.
class Redacteur {
 public:
  QString corps(const std::vector<BlocMd>& blocs, const QString& fermeture, const QString& titre) {
    // The emptiness test comes first because front() is undefined on an empty vector. The pointer
    // is also null when the first block is not a heading.
    const auto* premier = blocs.empty() ? nullptr : std::get_if<TitreMd>(&blocs.front());
    const bool titreDuTexte = premier && premier->niveau == 1;
    if (!titre.isEmpty() && !titreDuTexte)
      texte_ += p(ew::run(titre, {.taille = 40, .gras = true}), {.style = "Title", .apres = 240});
    for (std::size_t i = 0; i < blocs.size(); ++i)
      std::visit([&](const auto& bloc) { ecrire(bloc, i == 0); }, blocs[i]);
    if (!fermeture.isEmpty())
      texte_ += p(ew::run(fermeture, {.taille = 17, .couleur = secondaire}), {.avant = 360, .apres = 120});
    return texte_;
  }

  // Final only once corps() has returned; before that it counts just the lists met so far.
  int numerotees() const { return numerotees_; }

 private:
  // Only a level-1 heading in first position takes the Title style. A later one becomes Heading1,
  // and a text opening at level 2 gets Heading2 below the given title.
  void ecrire(const TitreMd& t, bool premier) {
    if (premier && t.niveau == 1) {
      texte_ += p(runs(t.morceaux, 40, true), {.style = "Title", .apres = 240});
      return;
    }
    // Levels outside 1 to 4 are brought to the nearest one, which keeps the index below inside the
    // array: level 6 gives 4, hence Heading4 at size 22.
    const int niveau = std::clamp(t.niveau, 1, 4);
    static constexpr int tailles[] = {32, 28, 24, 22};
    texte_ += p(runs(t.morceaux, tailles[niveau - 1], true),
                {.style = QStringLiteral("Heading%1").arg(niveau),
                 .garderAvecSuivant = true,
                 .avant = niveau <= 2 ? 360 : 240,
                 .apres = 120});
  }
  void ecrire(const ParagrapheMd& m, bool) {
    if (m.citation)
      texte_ += p(runs(m.morceaux, 22, false, secondaire), {.apres = 120, .retrait = 567, .alignement = "both"});
    else texte_ += p(runs(m.morceaux, 22), {.apres = 120, .alignement = "both"});
  }
  void ecrire(const ListeMd& l, bool) {
    // The count moves on only for a numbered list. With a numbered, a bulleted and another
    // numbered list the ids are 101, 1 and 102, and every item of one list carries the same id.
    const int numero = l.numerotee ? premiereNumerotee + numerotees_++ : puces;
    for (const Morceaux& element : l.elements)
      texte_ += p(runs(element, 22), {.style = "ListParagraph", .numero = numero, .apres = 60, .alignement = "both"});
    texte_ += p({}, {.apres = 60});
  }
  void ecrire(const TableauMd& t, bool) {
    texte_ += tableau(t);
    // Word merges two tables that follow each other directly, so this empty paragraph keeps them
    // apart as well as adding space.
    texte_ += p({}, {.apres = 160});
  }
  void ecrire(const CodeMd& c, bool) {
    // One paragraph per line of code. The split keeps empty strings, so blank lines inside the
    // block survive, and an empty block still gives one paragraph.
    for (const QString& ligne : c.texte.split(QLatin1Char('\n')))
      texte_ += p(run(Morceau{.texte = ligne, .gras = false, .italique = false, .code = true}, 19),
                  {.apres = 0, .retrait = 284});
    texte_ += p({}, {.apres = 120});
  }

  QString texte_;
  int numerotees_ = 0;
};

// Declares the styles that Redacteur refers to by id. Sizes and colours are set on the runs
// themselves, so Title adds nothing to Normal, while the headings bring bold, an outline level and
// the link to the next paragraph. The outline level counts from 0, so Heading1 gets 0 and Heading4
// gets 3.
QString styles() {
  const auto titre = [](int n) {
    return ew::style({.id = QStringLiteral("Heading%1").arg(n),
                      .nom = QStringLiteral("heading %1").arg(n),
                      .parDefaut = false,
                      .base = "Normal",
                      .suivant = "Normal",
                      .paragraphe = QStringLiteral(R"(<w:keepNext/><w:outlineLvl w:val="%1"/>)").arg(n - 1),
                      .caracteres = "<w:b/>"});
  };
  return QLatin1String(ew::declaration) + QStringLiteral(R"(<w:styles xmlns:w=")") + QLatin1String(ew::nsW) +
         QStringLiteral(R"("><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" )"
                        R"(w:cs="Calibri"/><w:sz w:val="22"/><w:lang w:val="fr-FR"/></w:rPr></w:rPrDefault>)"
                        R"(</w:docDefaults>)") +
         ew::style({.id = "Normal", .nom = "Normal", .parDefaut = true, .base = {}, .suivant = {}, .paragraphe = {},
                    .caracteres = {}}) +
         ew::style({.id = "Title", .nom = "Title", .parDefaut = false, .base = "Normal", .suivant = {},
                    .paragraphe = {}, .caracteres = {}}) +
         titre(1) + titre(2) + titre(3) + titre(4) +
         ew::style({.id = "ListParagraph", .nom = "List Paragraph", .parDefaut = false, .base = "Normal",
                    .suivant = {}, .paragraphe = R"(<w:ind w:left="720"/>)", .caracteres = {}}) +
         QStringLiteral("</w:styles>");
}

// Two abstract lists (bullets, decimal numbers), the bullets' instance, and
// one instance per numbered list that starts again at 1.
QString numerotation(int numerotees) {
  // The last two values go in through one arg() call on purpose. The decimal list's text is itself
  // "%1.", Word's own placeholder for the item number, and a further arg() call would replace it.
  const auto abstraite = [](int id, const char* format, const QString& texte) {
    return QStringLiteral(R"(<w:abstractNum w:abstractNumId="%1"><w:multiLevelType w:val="singleLevel"/>)"
                          R"(<w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="%2"/><w:lvlText w:val="%3"/>)"
                          R"(<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>)"
                          R"(</w:abstractNum>)")
        .arg(id)
        .arg(QLatin1String(format), texte);
  };
  QString t = QLatin1String(ew::declaration) + QStringLiteral(R"(<w:numbering xmlns:w=")") +
              QLatin1String(ew::nsW) + QStringLiteral(R"(">)") + abstraite(0, "bullet", QStringLiteral("•")) +
              abstraite(1, "decimal", QStringLiteral("%1.")) +
              QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="0"/></w:num>)").arg(puces);
  // The ids must be the ones the body used: with 2 numbered lists this writes 101 and 102. Without
  // the start override, the second list would carry on the count of the first, as both point to
  // the same abstract list.
  for (int k = 0; k < numerotees; ++k)
    t += QStringLiteral(R"(<w:num w:numId="%1"><w:abstractNumId w:val="1"/><w:lvlOverride w:ilvl="0">)"
                        R"(<w:startOverride w:val="1"/></w:lvlOverride></w:num>)")
             .arg(premiereNumerotee + k);
  return t + QStringLiteral("</w:numbering>");
}

// The page number, centred: a PAGE field without a stored result, which the
// reading application fills in.
QString pied() {
  // Opens a run as well as setting its size (18 half-points, so 9 points), which is why each piece
  // below ends with a closing run tag.
  const QString taille = QStringLiteral(R"(<w:r><w:rPr><w:sz w:val="18"/></w:rPr>)");
  return QLatin1String(ew::declaration) + QStringLiteral(R"(<w:ftr xmlns:w=")") + QLatin1String(ew::nsW) +
         QStringLiteral(R"("><w:p><w:pPr><w:jc w:val="center"/></w:pPr>)") + taille +
         QStringLiteral(R"(<w:fldChar w:fldCharType="begin"/></w:r>)") + taille +
         QStringLiteral(R"(<w:instrText xml:space="preserve"> PAGE </w:instrText></w:r>)") + taille +
         QStringLiteral(R"(<w:fldChar w:fldCharType="end"/></w:r></w:p></w:ftr>)");
}

}  // namespace

const QRegularExpression& nombre() {
  // The Unicode option lets the blank class match no-break spaces. At least one digit, blank,
  // point or comma is required, so an empty cell or a lone "-" does not match.
  static const QRegularExpression r(QStringLiteral(R"(^[\s\-+]?[\d\s.,]+\s*%?\s*(\([^)]*\))?$)"),
                                    QRegularExpression::UseUnicodePropertiesOption);
  return r;
}

QByteArray markdownEnWord(const QString& texte, const QString& fermeture, const QString& titre) {
  Redacteur redacteur;
  // Must run before the archive is put together, because numerotees() is read there.
  const QString corps = redacteur.corps(markdown::lireMarkdown(texte), fermeture, titre);
  const QString document =
      QLatin1String(ew::declaration) + QStringLiteral(R"(<w:document xmlns:w=")") + QLatin1String(ew::nsW) +
      QStringLiteral(R"(" xmlns:r=")") + QLatin1String(ew::nsR) + QStringLiteral(R"("><w:body>)") + corps +
      ew::sectionA4(QStringLiteral(R"(<w:footerReference w:type="default" r:id="rPied"/>)")) +
      QStringLiteral("</w:body></w:document>");
  // Every part has to be listed in the content types, and the relation id "rPied" must equal the
  // one in the footer reference above, or Word cannot find the footer.
  return ecriture_zip::ecrireZip({
      {"[Content_Types].xml", ew::typesDeContenu(false, {{"/word/document.xml", ew::typeDocument},
                                                         {"/word/styles.xml", ew::typeStyles},
                                                         {"/word/numbering.xml", ew::typeNumerotation},
                                                         {"/word/footer1.xml", ew::typePied}})
                                  .toUtf8()},
      {"_rels/.rels", ew::relationsDuPaquet().toUtf8()},
      {"word/document.xml", document.toUtf8()},
      {"word/styles.xml", styles().toUtf8()},
      {"word/numbering.xml", numerotation(redacteur.numerotees()).toUtf8()},
      {"word/footer1.xml", pied().toUtf8()},
      {"word/_rels/document.xml.rels", ew::relations({{"rStyles", ew::relationStyles, "styles.xml"},
                                                       {"rNumeros", ew::relationNumerotation, "numbering.xml"},
                                                       {"rPied", ew::relationPied, "footer1.xml"}})
                                           .toUtf8()},
  });
}

}  // namespace tessamuro::markdown_word

/*
 * Builds the XML pieces of a Word document as strings, to be nested by the caller: runs go into a
 * paragraph, paragraphs into cells, cells into rows. Plain text and attribute values are escaped
 * here, whereas arguments that already hold XML (runs, cells, style properties, section
 * references) are inserted as they are and must be well formed. Child elements are appended in the
 * order the WordprocessingML schema prescribes, so lines that add them should not be swapped.
 */
#include "systeme/ecriture_word.h"

#include "systeme/xml.h"

#include <algorithm>

namespace tessamuro::ecriture_word {

namespace {

// The leading space lets calls be chained directly after an element's name; the value is escaped,
// the name is not.
QString attribut(const char* nom, const QString& valeur) {
  return QLatin1Char(' ') + QLatin1String(nom) + QStringLiteral("=\"") + xml::echapper(valeur) +
         QLatin1Char('"');
}

QString valeur(const char* element, const QString& v) {
  return QLatin1Char('<') + QLatin1String(element) + attribut("w:val", v) + QStringLiteral("/>");
}

QString valeur(const char* element, int v) { return valeur(element, QString::number(v)); }

// A single ink rule of `taille` eighths of a point along one side.
QString regle(const char* cote, int taille) {
  return QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"%2\" w:space=\"0\" w:color=\"%3\"/>")
      .arg(QLatin1String(cote))
      .arg(taille)
      .arg(hexa(couleurs::papier::encre));
}

}  // namespace

// The mask drops the alpha byte and the padding keeps six digits: 0xFF00000A gives "00000A".
QString hexa(couleurs::Argb couleur) {
  return QStringLiteral("%1").arg(couleur & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString typesDeContenu(bool png, const std::vector<std::pair<QString, QString>>& surcharges) {
  QString t = QLatin1String(declaration) +
              QStringLiteral(
                  R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                  R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                  R"(<Default Extension="xml" ContentType="application/xml"/>)");
  if (png) t += QStringLiteral(R"(<Default Extension="png" ContentType="image/png"/>)");
  // A Default entry types parts by their extension; an Override names one part and takes
  // precedence over it.
  for (const auto& [partie, type] : surcharges)
    t += QStringLiteral("<Override") + attribut("PartName", partie) + attribut("ContentType", type) +
         QStringLiteral("/>");
  return t + QStringLiteral("</Types>");
}

QString relationsDuPaquet() {
  return relations({{QStringLiteral("rId1"),
                     QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                    "officeDocument"),
                     QStringLiteral("word/document.xml")}});
}

QString relations(const std::vector<Relation>& liste) {
  QString t = QLatin1String(declaration) +
              QStringLiteral(R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)");
  for (const Relation& r : liste)
    t += QStringLiteral("<Relationship") + attribut("Id", r.id) + attribut("Type", r.type) +
         attribut("Target", r.cible) + QStringLiteral("/>");
  return t + QStringLiteral("</Relationships>");
}

// Empty fields leave their element out. The paragraph and character properties are ready-made XML,
// wrapped without escaping.
QString style(const Style& s) {
  QString t = QStringLiteral(R"(<w:style w:type="paragraph")");
  if (s.parDefaut) t += QStringLiteral(R"( w:default="1")");
  t += attribut("w:styleId", s.id) + QLatin1Char('>') + valeur("w:name", s.nom);
  if (!s.base.isEmpty()) t += valeur("w:basedOn", s.base);
  if (!s.suivant.isEmpty()) t += valeur("w:next", s.suivant);
  if (!s.paragraphe.isEmpty()) t += QStringLiteral("<w:pPr>") + s.paragraphe + QStringLiteral("</w:pPr>");
  if (!s.caracteres.isEmpty()) t += QStringLiteral("<w:rPr>") + s.caracteres + QStringLiteral("</w:rPr>");
  return t + QStringLiteral("</w:style>");
}

QString sectionA4(const QString& references) {
  // Header and footer references must precede the page size. Sizes are in twentieths of a point:
  // 11906 is 595.3 points, the 210 mm width of A4.
  return QStringLiteral("<w:sectPr>") + references +
         QStringLiteral(R"(<w:pgSz w:w="11906" w:h="16838"/>)"
                        R"(<w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" )"
                        R"(w:footer="708" w:gutter="0"/></w:sectPr>)");
}

QString paragraphe(const QString& runs, const Paragraphe& o) {
  QString p = QStringLiteral("<w:p><w:pPr>");
  if (!o.style.isEmpty()) p += valeur("w:pStyle", o.style);
  if (o.garderAvecSuivant) p += QStringLiteral("<w:keepNext/>");
  // Number 0 means no list; another value refers to a numbering definition, at its first level.
  if (o.numero != 0)
    p += QStringLiteral(R"(<w:numPr><w:ilvl w:val="0"/>)") + valeur("w:numId", o.numero) +
         QStringLiteral("</w:numPr>");
  // The spacing tag is left open here so that the line attributes can still join it before it is
  // closed.
  p += QStringLiteral(R"(<w:spacing w:before="%1" w:after="%2")").arg(o.avant).arg(o.apres);
  // With the "auto" rule the value counts 240ths of a line, so 360 gives one and a half lines.
  if (o.interligne) p += QStringLiteral(R"( w:line="%1" w:lineRule="auto")").arg(*o.interligne);
  p += QStringLiteral("/>");
  if (o.retrait >= 1) p += QStringLiteral(R"(<w:ind w:left="%1"/>)").arg(o.retrait);
  if (!o.alignement.isEmpty()) p += valeur("w:jc", o.alignement);
  return p + QStringLiteral("</w:pPr>") + runs + QStringLiteral("</w:p>");
}

QString run(const QString& texte, const Run& o) {
  QString r = QStringLiteral("<w:r><w:rPr><w:rFonts") + attribut("w:ascii", o.police) + attribut("w:hAnsi", o.police) +
              attribut("w:cs", o.police) + QStringLiteral("/>");
  if (o.gras) r += QStringLiteral("<w:b/>");
  if (o.italique) r += QStringLiteral("<w:i/>");
  // Word counts these sizes in half-points: 22 is 11 points. The second one applies to complex
  // scripts.
  r += valeur("w:color", o.couleur) + valeur("w:sz", o.taille) + valeur("w:szCs", o.taille) +
       QStringLiteral("</w:rPr>");
  // A newline inside a text element would not break the line, so "a\nb" becomes two text elements
  // with a break between them. Empty text still gives one empty element.
  const QStringList lignes = texte.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    if (i > 0) r += QStringLiteral("<w:br/>");
    // Without "preserve", spaces at the ends of a line could be lost.
    r += QStringLiteral(R"(<w:t xml:space="preserve">)") + xml::echapper(lignes[i]) + QStringLiteral("</w:t>");
  }
  return r + QStringLiteral("</w:r>");
}

// Leaves the table element open: the caller appends the rows and then the closing tag. The width
// of 5000 is in fiftieths of a percent, that is 100%.
QString debutTableau(int colonnes) {
  QString t = QStringLiteral(R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders>)") +
              regle("top", 12) + regle("bottom", 12) +
              QStringLiteral(R"(</w:tblBorders><w:tblCellMar><w:left w:w="60" w:type="dxa"/>)"
                             R"(<w:right w:w="60" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid>)");
  // At least one column, which also keeps the division below from dividing by zero.
  const int n = std::max(1, colonnes);
  for (int i = 0; i < n; ++i) t += QStringLiteral(R"(<w:gridCol w:w="%1"/>)").arg(largeurTexte / n);
  return t + QStringLiteral("</w:tblGrid>");
}

// The paragraph must be a complete paragraph element, since a Word cell has to end with one.
QString cellule(const QString& paragraphe, bool entete) {
  QString c = QStringLiteral(R"(<w:tc><w:tcPr><w:tcW w:w="0" w:type="auto"/>)");
  if (entete) c += QStringLiteral("<w:tcBorders>") + regle("bottom", 6) + QStringLiteral("</w:tcBorders>");
  return c + QStringLiteral("</w:tcPr>") + paragraphe + QStringLiteral("</w:tc>");
}

QString rangee(const QStringList& cellules, bool entete) {
  QString r = QStringLiteral("<w:tr>");
  // Marks the row as a header, which Word repeats at the top of each page the table runs onto.
  if (entete) r += QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>");
  // A row needs a cell, so an empty list gets one holding an empty paragraph. Otherwise the
  // strings are joined unchanged and must already be cells made by cellule.
  r += cellules.isEmpty() ? cellule(paragraphe({}, {.apres = 0}), entete) : cellules.join(QString());
  return r + QStringLiteral("</w:tr>");
}

}  // namespace tessamuro::ecriture_word

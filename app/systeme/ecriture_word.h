// WordprocessingML (.docx, ECMA-376 transitional) written as text: the parts
// every package of the program shares (content types, relationships, styles,
// the A4 section) and the builders of paragraphs, runs and tables of the
// report's and the Markdown texts' Word documents.
//
// Rules kept here:
// - every XML part is one line opened by the same declaration;
// - every text and attribute value that comes from outside goes through
//   xml::echapper, so that a stray control character never makes a file that
//   word processors refuse;
// - elements are written in the order the schema requires.
#pragma once

#include "systeme/couleurs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tessamuro::ecriture_word {

inline constexpr auto declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Namespaces.
inline constexpr auto nsW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr auto nsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr auto nsWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr auto nsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr auto nsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Content types of the parts.
inline constexpr auto typeDocument = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr auto typeStyles = "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr auto typeNumerotation =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr auto typePied = "application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml";

// Relationship types of the document part.
inline constexpr auto relationStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr auto relationImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr auto relationNumerotation =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering";
inline constexpr auto relationPied = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";

// A4 portrait between 2.5 cm margins: the text width and height in twips.
inline constexpr int largeurTexte = 11906 - 2 * 1417;  // 9072
inline constexpr int hauteurTexte = 16838 - 2 * 1417;  // 14004

// A colour as Word writes it: six hexadecimal digits, red first, no alpha.
QString hexa(couleurs::Argb couleur);

// "[Content_Types].xml": the defaults "rels" and "xml" (and "png" when
// asked), then one override (part name, content type) each.
QString typesDeContenu(bool png, const std::vector<std::pair<QString, QString>>& surcharges);

// "_rels/.rels": the package's one relationship, "rId1" to "word/document.xml".
QString relationsDuPaquet();

// A relationships part: one (id, type, target) each, in order.
struct Relation {
  QString id;
  QString type;
  QString cible;
};
QString relations(const std::vector<Relation>& relations);

// One paragraph style of a styles part: properties are the XML of its
// w:pPr and w:rPr content, written only when not empty.
struct Style {
  QString id;
  QString nom;
  bool parDefaut = false;
  QString base;
  QString suivant;
  QString paragraphe;
  QString caracteres;
};
QString style(const Style& style);

// The w:sectPr of an A4 portrait page with 1417-twip margins, `references`
// (header and footer references) first.
QString sectionA4(const QString& references = {});

// A paragraph: its runs under w:pPr, in the schema's order: style, keep
// with next, numbering instance (level 0), spacing (and line spacing when
// given, "auto"), left indent (when at least 1), justification.
struct Paragraphe {
  QString style;
  bool garderAvecSuivant = false;
  int numero = 0;  // no numbering when 0
  int avant = 0;
  int apres = 120;
  std::optional<int> interligne;  // 240ths of a line
  int retrait = 0;
  QString alignement;
};
QString paragraphe(const QString& runs, const Paragraphe& options);

// A run: font in its three slots, bold, italic, colour and size (in
// half-points); each line feed of the text becomes a w:br between two w:t.
struct Run {
  int taille = 22;
  bool gras = false;
  bool italique = false;
  QString couleur = hexa(couleurs::papier::encre);
  QString police = QStringLiteral("Calibri");
};
QString run(const QString& texte, const Run& options);

// The start of a table across the text width, with ink rules along its top
// and bottom, 60-twip cell margins and `colonnes` grid columns of equal
// width (the table grid the schema requires).
QString debutTableau(int colonnes);
// A cell of automatic width holding one paragraph; a header cell carries an
// ink rule under it.
QString cellule(const QString& paragraphe, bool entete);
// A row of cells; the header row repeats at the top of every page. A row
// without cells gets one empty cell, as the schema requires.
QString rangee(const QStringList& cellules, bool entete);

}  // namespace tessamuro::ecriture_word

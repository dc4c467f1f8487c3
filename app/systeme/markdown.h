// The small Markdown dialect of report parts and AI answers: headings,
// paragraphs and quotes, bullet and numbered lists, pipe tables, fenced code,
// and bold, italic and code runs. Reads it into blocks, turns blocks back into
// plain text, cleans the typographic habits of machine-written prose and
// splits a report part into lines and tables. A foundation of every layer:
// the report writers and the design kit's AI text both read it.
//
// Rules kept here:
// - every function is pure and accepts any text: malformed Markdown is read
//   as plain text, never refused;
// - indentation carries no nesting and runs do not nest, so what is read is
//   exactly what the screens and writers can show.
#pragma once

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace tessamuro {

// An inline run: its text without marks, and at most one of the three flags.
struct Morceau {
  QString texte;
  bool gras = false;
  bool italique = false;
  bool code = false;
  bool operator==(const Morceau&) const = default;
};

using Morceaux = std::vector<Morceau>;

struct TitreMd {
  int niveau = 1;  // 1 to 4
  Morceaux morceaux;
  bool operator==(const TitreMd&) const = default;
};

struct ParagrapheMd {
  Morceaux morceaux;
  bool citation = false;
  bool operator==(const ParagrapheMd&) const = default;
};

struct ListeMd {
  std::vector<Morceaux> elements;  // never empty
  bool numerotee = false;
  bool operator==(const ListeMd&) const = default;
};

struct TableauMd {
  QStringList entetes;              // at least one
  std::vector<QStringList> lignes;  // each as long as `entetes`
  bool operator==(const TableauMd&) const = default;
};

struct CodeMd {
  QString texte;
  bool operator==(const CodeMd&) const = default;
};

using BlocMd = std::variant<TitreMd, ParagrapheMd, ListeMd, TableauMd, CodeMd>;

// An item of a report part's split: one line of text, or a table.
using LigneOuTableau = std::variant<QString, TableauMd>;

namespace markdown {

std::vector<BlocMd> lireMarkdown(const QString& texte);
Morceaux morceaux(const QString& ligne);
QString texteDe(const Morceaux& morceaux);
QString texteRedige(const QString& texte, bool tableaux = true);
QString sansTicsIa(const QString& texte);
std::vector<LigneOuTableau> paragraphesEtTableaux(const QString& texte);

}  // namespace markdown

}  // namespace tessamuro

// A composed document and its blocks: headings, paragraphs, tables and
// figures, the one form in which composed content travels from the code that
// composes it to the code that shows or writes it. Every cell and text is
// already formatted; nothing inside a block is interpreted as Markdown. A
// foundation of every layer: the writers of files and the design kit's page
// preview both read it.
#pragma once

#include "systeme/dessin.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace tessamuro {

// A heading: 1 for a part, 2 for a sub-part; `id` names the report part it opens.
struct BlocTitre {
  QString texte;
  int niveau = 1;
  QString id;
  bool operator==(const BlocTitre&) const = default;
};

// A paragraph; a note is a remark set apart from the body text.
struct BlocTexte {
  QString texte;
  bool note = false;
  bool operator==(const BlocTexte&) const = default;
};

// A table; `total` marks the last row as a total row.
struct BlocTableau {
  QString titre;
  QStringList entetes;
  std::vector<QStringList> lignes;
  QString note;
  bool total = false;
  bool operator==(const BlocTableau&) const = default;
};

// A chart already laid out, under its caption.
struct BlocFigure {
  QString titre;
  Dessin dessin;
  bool operator==(const BlocFigure&) const = default;
};

using Bloc = std::variant<BlocTitre, BlocTexte, BlocTableau, BlocFigure>;

// A composed report: its title, the line under it and its blocks in reading
// order. Never stored: it is composed again from the current data each time
// it is shown or written.
struct Document {
  QString titre;
  QString sousTitre;
  std::vector<Bloc> blocs;

  // A copy of the blocks of one report part: from the first heading whose id
  // is `id` up to the next heading of any level (excluded) or the end; empty
  // when no heading has that id. A part followed by its sub-part thus ends at
  // the sub-part's heading.
  std::vector<Bloc> section(const QString& id) const;

  bool operator==(const Document&) const = default;
};

}  // namespace tessamuro

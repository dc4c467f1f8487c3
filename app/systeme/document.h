// The blocks of a composed document: headings, paragraphs, tables and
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

}  // namespace tessamuro

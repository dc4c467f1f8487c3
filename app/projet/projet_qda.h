// A REFI-QDA project as the qualitative subsystem reads it from a ".qdpx"
// file, in the form the project store takes it in.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tessamuro {

struct CodeQda {
  QString guid;
  QString nom;  // trimmed, never empty
  QString description;
  std::optional<QString> parentGuid;  // none for a top-level code
  QString memo;  // the notes on the code, possibly empty
};

// A coded range of a source: UTF-16 offsets, 0 <= debut < fin.
struct SelectionQda {
  qint64 debut = 0;
  qint64 fin = 0;
  QStringList codes;  // guids of the codes applied, never empty; repeats possible
  QString memo;       // the notes on the selection, possibly empty
  // Beside `codes`, one by one: the notes on each coding, possibly empty
  // (an empty list when no coding has any).
  QStringList notesCodages;
};

struct SourceQda {
  QString nom;
  QString texte;  // line ends "\n"
  QList<SelectionQda> selections;
  QString memo;  // the notes on the source, possibly empty
};

struct ProjetQda {
  QString nom;           // the root element's "name", empty when absent
  QString origine;       // the root element's "origin", empty when absent
  QList<CodeQda> codes;  // depth first, parents before their children
  QList<SourceQda> sources;
  // Kind of item left out ("image", "variable", "note", "description", ...,
  // and broken ones: "code_sans_nom", "codage_sans_code", "selection_vide",
  // ...) to its count, in the order each kind was first met.
  QList<std::pair<QString, qint64>> nonRepris;
};

}  // namespace tessamuro

// The records of a project's variables: a data column and its categories.
#pragma once

#include "questionnaire/modalite.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessamuro {

// One data column of the project: a questionnaire, derived or imported variable.
struct Variable {
  QString id;
  QString nom;
  QString libelle;
  QString type;      // one of format::typesVariable()
  QString unite;     // empty when none
  QString question;  // the questionnaire's answer key, empty for other variables
  QList<Modalite> modalites;

  friend bool operator==(const Variable&, const Variable&) = default;
};

// One column of a data file being imported: it feeds an existing variable
// (variableId) or creates a new one from the other fields.
struct ColonneImportee {
  std::optional<QString> variableId;
  QString nom;
  QString type;
  QString libelle;
  QList<Modalite> modalites;
};

}  // namespace tessamuro

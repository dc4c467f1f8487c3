// The section of the store for variables and imported data. Names are
// unique over all rows, deleted ones included, so a removed variable's name
// stays taken; categories are always written as a whole list. An import
// writes its source file, variables, respondents, answers and log entry in
// one transaction, and a refused cell leaves nothing behind.
#pragma once

#include "projet/section_projet.h"
#include "projet/valeurs_import.h"
#include "projet/variable.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tessamuro {

class Variables : public SectionProjet {
 public:
  explicit Variables(FichierProjet& fichier) : SectionProjet(fichier) {}

  // Live variables in position order, each with its categories.
  QList<Variable> variables();
  // The same, for a list read again: each text, category list and category
  // that reads as the one of the same variable in `avant` (a list read
  // before, by variables() or by this) is that one, shared rather than made
  // anew. Equal to variables() whatever `avant` holds.
  QList<Variable> variables(const QList<Variable>& avant);
  // The same when the rows of tables variable and modalite differ from those
  // `avant` was read from (by any of these) only for variables whose
  // identifier is among `touchees`: the others are taken from `avant` as
  // they are, the changed and new ones read alone. An identifier that SQLite
  // may quote other than whole (a NUL character in it) or that may stand for
  // other bytes (U+FFFD), or too many to read alone, read as variables(avant).
  QList<Variable> variables(const QList<Variable>& avant, const QSet<QString>& touchees);
  std::optional<Variable> variable(const QString& id);
  Variable ajouterVariable(const QString& nom, const QString& type, const QString& libelle,
                           const QList<Modalite>& modalites, const QString& unite = {});
  // A null argument keeps the stored value; the kind never changes.
  void modifierVariable(const QString& id, const std::optional<QString>& libelle,
                        const std::optional<QList<Modalite>>& modalites,
                        const std::optional<QString>& unite = std::nullopt);
  void renommerVariable(const QString& id, const QString& nom);
  // Soft deletion: the name stays taken, answers and categories stay.
  void retirerVariable(const QString& id);
  // True when a variable, deleted ones included, has this (trimmed) name.
  bool nomDeVariablePris(const QString& nom);
  // "q", digits, optionally "_" and anything: the names of questionnaire variables.
  static bool nomReserve(const QString& nom);
  // Rewrites all the categories of a variable, in order.
  void ecrireModalites(const QString& variableId, const QList<Modalite>& modalites);
  // Writes a data table: its source file, new variables, one respondent per
  // row and their answers, read from `lignes` one cell at a time; returns the
  // id of its method-log entry.
  // The log entry keeps the file's own label (`titre`, "titre"; entries from
  // before it have none).
  qint64 importerDonnees(const QList<ColonneImportee>& colonnes, const QByteArray& source,
                         const ValeursImport& lignes, const QString& nomFichier, const QString& titre = {});
  // Soft-deletes what the import of that method-log detail created.
  void retirerImport(const Json& detail);
};

}  // namespace tessamuro

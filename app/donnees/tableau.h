// The data table: the in-memory picture of a project's answers that the data
// screen, filters, analyses, charts, reports, quality checks, quotas and
// exports read. One column per live variable, one row per counted respondent
// (not deleted, complete, consent not refused), each cell a normalised value;
// derived variables are computed from their recipes at each read. A table is
// a value: built by Tableau::lire (or from given rows), never changed
// afterwards, cheap to copy (copies share their content, and rows stay valid
// while any copy lives). Everything is keyed by the variable's identifier,
// never by its name.
#pragma once

#include "donnees/recettes.h"
#include "donnees/valeur_donnee.h"
#include "projet/repondant.h"
#include "projet/variable.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tessamuro {

class FichierProjet;
class Filtre;
struct ContenuTableau;
using FiltrePtr = std::shared_ptr<const Filtre>;

// A stored element that a read skipped because it is damaged: "recette:…",
// "mesures" or "filtres", and why (a French sentence, for logs).
struct ElementIgnore {
  QString element;
  QString raison;

  friend bool operator==(const ElementIgnore&, const ElementIgnore&) = default;
};

class Ligne {
 public:
  const Repondant& repondant() const { return *repondant_; }
  // The row's value of a variable; none for a variable not in the table.
  const ValeurDonnee& valeur(const QString& variableId) const;
  // The value in a column of the table (Tableau::colonne).
  const ValeurDonnee& valeur(qsizetype colonne) const;
  // The row's place in the table, from 0.
  qsizetype position() const { return position_; }

 private:
  friend class Tableau;
  friend struct ContenuTableau;
  Ligne(const Repondant* repondant, const ContenuTableau* contenu, qsizetype position, qsizetype place)
      : repondant_(repondant), contenu_(contenu), position_(position), place_(place) {}

  const Repondant* repondant_;  // in the table's records, which outlive it
  const ContenuTableau* contenu_;
  qsizetype position_;
  qsizetype place_;  // where the row's values stand in the columns
};

// The named arguments of Tableau::vue.
struct OptionsVue {
  QString recherche;
  std::optional<QString> trierPar;  // a variable identifier
  bool croissant = true;

  friend bool operator==(const OptionsVue&, const OptionsVue&) = default;
};

class Tableau {
 public:
  // One row given whole: its respondent and its values by variable identifier
  // (a variable without an entry has no value).
  struct LigneDonnee {
    Repondant repondant;
    QHash<QString, ValeurDonnee> valeurs;
  };

  // A table without variables or rows.
  Tableau();
  Tableau(QList<Variable> variables, const QList<LigneDonnee>& lignes, QHash<QString, QString> mesures = {},
          QHash<QString, RecettePtr> recettes = {});

  // Reads the table from an open project file; writes nothing. A damaged
  // recipe leaves its variable without values, a damaged "mesures" element
  // leaves no stored level; both are listed in ignores(). Errors of the store
  // pass unchanged.
  static Tableau lire(FichierProjet& fichier);
  // The same as lire() for a file whose tables repondant and reponse hold
  // what they held when `avant` was read from it (the caller knows it from
  // the file itself), in a fraction of its time: the variables that the
  // file's history names since `avant` was read (every one, compared with
  // those of `avant`, when the history cannot tell), the recipes and the
  // stored levels are read again, the other variables taken from `avant`;
  // the rows and the answer columns of the variables still read the same way
  // are taken from `avant`, shared rather than copied; the other answer
  // columns are read; a derived column is taken too when its recipe and the
  // columns it reads are the same, else computed again.
  static Tableau relire(FichierProjet& fichier, const Tableau& avant);

  // The live variables, in position order.
  const QList<Variable>& variables() const;
  // The rows, by ascending respondent number.
  const std::vector<Ligne>& lignes() const;
  // The recipe of each derived variable (absent for the others).
  const QHash<QString, RecettePtr>& recettes() const;
  // The level stored for a variable by the user; may no longer be allowed.
  const QHash<QString, QString>& mesures() const;
  // What the read skipped as damaged.
  const QList<ElementIgnore>& ignores() const;

  // The table's variable with this identifier, or nullptr.
  const Variable* variable(const QString& id) const;
  // The column of a variable, -1 when it is not in the table: the key of
  // Ligne::valeur(qsizetype), for readers of many rows.
  qsizetype colonne(const QString& id) const;

  // The variable's category whose code is the value's code text; nullptr for
  // none, a list, an unknown code or a variable not in the table.
  const Modalite* modalite(const Variable& variable, const ValeurDonnee& valeur) const;
  // The place of a code among the variable's categories, from 0.
  std::optional<qsizetype> positionModalite(const Variable& variable, const QString& code) const;
  // None, an empty list, or a value whose category is a non-response.
  bool manquante(const Variable& variable, const ValeurDonnee& valeur) const;
  // How many of the rows from `debut` to before `fin` hold a value of the
  // variable that is not missing (as manquante says), the non-response codes
  // looked up once rather than for each cell: the dictionary counts every
  // cell of a table of tens of millions.
  qint64 renseignees(const Variable& variable, std::size_t debut, std::size_t fin) const;
  // The same over every row, on the threads.
  qint64 renseignees(const Variable& variable) const;
  // renseignees over every row for each variable of the table, in order.
  std::vector<qint64> renseigneesParVariable() const;
  // The same, taking from `avant` and its counts `comptesAvant` (its own
  // renseigneesParVariable) the count of each column that both tables hold
  // the same way: the very same values over the same rows, and the same
  // category codes and non-responses. After a reread that kept most columns,
  // only the others are counted.
  std::vector<qint64> renseigneesParVariable(const Tableau& avant, const std::vector<qint64>& comptesAvant) const;
  // The value as shown: category labels (a list's items joined by ", "), else
  // the plain text; empty for none.
  QString texte(const Variable& variable, const ValeurDonnee& valeur) const;
  // The stored level when allowed for the variable, else its default level.
  QString mesure(const Variable& variable) const;
  // How often each value of a variable occurs over all rows (no filter, no
  // search): a list counts each of its items, a missing value (none or an
  // empty list) counts under the empty text, any other value under its plain
  // text; non-response codes under their own code. Keys in the order first met.
  QList<QPair<QString, qint64>> effectifs(const Variable& variable) const;

  // The rows that pass every filter on a variable of the table (others are
  // ignored) and, when the trimmed folded search is not empty, match it; in
  // table order, or stably sorted by a variable of the table with missing
  // values last in both directions. The rows are the table's own.
  QList<const Ligne*> vue(const QList<FiltrePtr>& filtres, const OptionsVue& options = {}) const;
  // The rows vue(filtres, options) gives, taken from `rangsAvant`, the rows
  // avant.vue(filtresAvant, optionsAvant) gave, when that is certain without
  // walking them: both tables hold the same rows in the same places, the
  // search is empty, the options and the filters (as stored) are the same,
  // and each variable the sort and the filters read is held the same way in
  // both (the very same values, the same definition and level). None
  // otherwise. A reread after a change of one variable keeps a sorted view
  // of a million rows so.
  std::optional<QList<const Ligne*>> vueReprise(const Tableau& avant, const QList<const Ligne*>& rangsAvant,
                                                const QList<FiltrePtr>& filtresAvant, const OptionsVue& optionsAvant,
                                                const QList<FiltrePtr>& filtres, const OptionsVue& options) const;
  // Whether a row matches a folded, non-empty search: its respondent number
  // written in digits equals it, or the folded shown text of one of its values
  // contains it.
  bool contient(const Ligne& ligne, const QString& recherchePliee) const;
  // Makes now, on the calling thread, what the first search of the table
  // would make (the folded copy of its free texts), so that a worker can
  // have it ready before the first letter is typed. Safe from any thread.
  void preparerRecherche() const { preparerTextes(); }

  // Same variables, rows (respondents and values), levels and recipes.
  friend bool operator==(const Tableau& a, const Tableau& b);

 private:
  explicit Tableau(std::shared_ptr<const ContenuTableau> contenu) : contenu_(std::move(contenu)) {}
  // Makes, once, the folded copy of the free texts that searches scan.
  void preparerTextes() const;
  // renseignees over the rows [debut, fin), or over the columns' places
  // [debut, fin) when `auxPlaces`.
  qint64 renseigneesDans(const Variable& variable, std::size_t debut, std::size_t fin, bool auxPlaces) const;
  std::vector<qint64> renseigneesParColonne(const std::vector<std::size_t>& colonnes) const;
  // Each category code of a column, with its characters (values read as
  // codes share them) and whether its category is a non-response.
  struct CodePartage {
    const QChar* donnees;
    QString code;
    bool nonReponse;
  };
  std::vector<CodePartage> codesPartages(qsizetype colonne) const;
  static std::size_t place(const Ligne& ligne) { return std::size_t(ligne.place_); }
  // Whether both tables hold the same rows (the same records, each at the same
  // place of the columns), in the same order.
  bool memesLignes(const Tableau& autre) const;
  // Whether both tables hold a variable the same way: the very same values,
  // the same definition and level; or neither holds it.
  bool tenueDeMeme(const Tableau& autre, const QString& id) const;

  std::shared_ptr<const ContenuTableau> contenu_;
};

namespace tableau {

// The level a variable has when none is stored, by its type: "nombre"
// numerique; "echelle" ordinale; "choix_unique" binaire with exactly two
// categories that are not non-responses, else nominale; "choix_multiple" and
// "classement" choix_multiple; "date" and "heure" date; "gps" gps; "audio",
// "image" and "signature" media; any other texte.
QString mesureParDefaut(const Variable& variable);
// The levels the user may choose: "echelle" ordinale, numerique;
// "choix_unique" nominale, binaire, ordinale; any other its default alone.
QStringList mesuresPossibles(const Variable& variable);

// A respondent's stored answers to a variable (in rank order) as the table's
// value: none for no answer; a list of texts for "choix_multiple" and
// "classement"; a number for "nombre" and "echelle" (a text that reads as a
// finite decimal becomes one, else it stays the stored text); a code text for
// "choix_unique"; the plain text of the first answer for the others.
ValeurDonnee normaliser(const Variable& variable, const QList<Json>& valeurs);
// The code text of a value (ValeurDonnee::code).
QString code(const ValeurDonnee& valeur);
// Whether a code is a plain decimal: "-", ASCII digits, optionally "." and
// digits; no space, comma or exponent. Categories coded so are read as the
// numbers they write (a 0-10 scale) and keep their codes when recoded.
bool codeDecimal(const QString& code);

}  // namespace tableau

}  // namespace tessamuro

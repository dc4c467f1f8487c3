// A project's sampling plan: the technique, the figures of the sample size,
// the strata, the quota targets, the post-stratification weighting and the
// justification of a non-probability choice. One immutable value, stored as
// the project element "plan_echantillon"; a project without it has the
// default plan. Reading is lenient: a part of the element that is malformed
// (a technique of no known name, a stratum without its size, a target that is
// no number, a value of the wrong type) takes its default, so a damaged plan
// never keeps the screens that read it from showing the data. Saving writes
// the element with a method-log entry for each change that matters to the
// method. The same file counts the quota groups and draws the units to
// interview from a logged seed.
#pragma once

#include "systeme/json_souple.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tessamuro {

class FichierProjet;
class Tableau;
struct Modalite;
struct Variable;

// Stored by member name, in this order; the first five are probabilistic.
enum class Technique {
  aleatoireSimple,
  systematique,
  stratifie,
  grappes,
  plusieursDegres,
  quotas,
  bouleDeNeige,
  convenance,
  choixRaisonne,
  volontaires,
  itineraires,
};

struct Strate {
  QString nom;
  double taille = 0;  // the stratum's size in the population

  friend bool operator==(const Strate&, const Strate&) = default;
};

// Target numbers of interviews by category code of one qualitative variable.
struct Quotas {
  QString variable;  // identifier
  QList<QPair<QString, qint64>> cibles;  // in stored order

  friend bool operator==(const Quotas&, const Quotas&) = default;
};

// Population shares by category code of one variable, from which the
// analyses compute post-stratification weights.
struct Ponderation {
  QString variable;  // identifier
  QList<QPair<QString, double>> parts;  // in stored order
  QString source;  // where the shares come from; empty when not given
  std::optional<double> plafond;  // the largest weight allowed

  friend bool operator==(const Ponderation&, const Ponderation&) = default;
};

struct PlanEchantillon;

// The changes of PlanEchantillon::copier. A field left empty keeps the plan's
// value. For the optional fields of the plan, a field holding an empty value
// clears it: `.quotas = std::optional<Quotas>{}` removes the quotas.
struct ChangementPlan {
  std::optional<std::optional<Technique>> technique;
  std::optional<std::optional<double>> population;
  std::optional<double> niveau;
  std::optional<double> marge;
  std::optional<double> proportion;
  std::optional<double> nonReponse;
  std::optional<std::optional<double>> tailleGrappe;
  std::optional<double> rho;
  std::optional<std::optional<qint64>> taille;
  std::optional<QList<Strate>> strates;
  std::optional<std::optional<Quotas>> quotas;
  std::optional<std::optional<Ponderation>> ponderation;
  std::optional<QString> justification;
};

struct PlanEchantillon {
  std::optional<Technique> technique;
  std::optional<double> population;
  double niveau = 0.95;      // confidence level
  double marge = 0.05;       // margin of error, a fraction
  double proportion = 0.5;   // expected proportion
  double nonReponse = 0;     // expected non-response rate
  std::optional<double> tailleGrappe;
  double rho = 0.05;         // intra-cluster correlation
  std::optional<qint64> taille;  // the target number of answers
  QList<Strate> strates;
  std::optional<Quotas> quotas;
  std::optional<Ponderation> ponderation;
  QString justification;

  // The plan of a stored object, key by key; what is missing or malformed
  // takes its default.
  static PlanEchantillon lire(const Json& objet);
  // The element's content, keys in a fixed order; reals always written with
  // a fractional part (1500.0), the target as an integer.
  Json versJson() const;
  // A new plan: this one with the given changes.
  PlanEchantillon copier(const ChangementPlan& changement) const;

  friend bool operator==(const PlanEchantillon&, const PlanEchantillon&) = default;
};

// How far one quota group has got: the interviews counted so far against
// its target. A group is reached when its target is above 0 and the count
// at least the target.
struct SuiviQuota {
  QString code;
  QString libelle;
  qint64 cible = 0;
  qint64 compte = 0;

  bool atteint() const { return cible > 0 && compte >= cible; }
  friend bool operator==(const SuiviQuota&, const SuiviQuota&) = default;
};

// A draw refused: sizes out of order, or a population above what the
// generator draws from.
class ErreurTirage : public std::invalid_argument {
 public:
  enum class Raison { impossible, populationTropGrande };
  explicit ErreurTirage(Raison raison);
  Raison raison() const { return raison_; }
  // The sentence shown to the user, in the language in force.
  QString message() const;

 private:
  Raison raison_;
};

// A draw run and logged: its seed, its kind and the numbers drawn.
struct Tirage {
  qint64 graine = 0;
  bool systematique = false;
  QList<qint64> numeros;
};

namespace plan {

// The largest population a draw accepts: the generator's integer bound.
inline constexpr qint64 populationMax = qint64(1) << 32;

// The plan stored in the open project file, or the default plan when there is
// none. Errors of the file (ErreurProjet) reach the caller.
PlanEchantillon lirePlan(FichierProjet& fichier);
// Whether a technique selects people at random: simple random, systematic,
// stratified, cluster and multi-stage sampling.
bool probabiliste(Technique technique);
// Stores the plan in the open project file: the element, then, in the same
// transaction, a method-log entry for each of the technique, the quotas and
// the weighting that changed, and the expected number of answers when the
// plan has a target. An error rolls all of it back and reaches the caller.
void enregistrerPlan(FichierProjet& fichier, const PlanEchantillon& plan);
// The categories of a variable that are no non-response, in its order: those
// that quotas, weighting and the quota follow-up work on.
QList<Modalite> modalitesUtiles(const Variable& variable);
// The progress of each quota group: one per usable category of the quota
// variable that has a target, in the variable's category order; empty when
// the table has no such variable. Rows of drafts and refused consents, rows
// without a value and several answers are not counted.
QList<SuiviQuota> suivreQuotas(const Tableau& tableau, const Quotas& quotas);
// The key under which an answer meets a category code: a whole finite real
// as its integer ("2" for 2.0), any other value as its plain text.
QString cle(const Json& reponse);
// The reached group in which this answer to this question would fall, or
// none: none without quotas, for an absent or several-valued answer, or for a
// question that is not the quota variable's. Only such an answer rebuilds the
// data table. Errors of the file reach the caller.
std::optional<SuiviQuota> quotaAtteint(FichierProjet& fichier, const QString& question, const Json& reponse);

// n numbers from 1..N, increasing, computed from the seed alone: systematic
// (a random start, then every N/n) or simple random without replacement.
// Throws ErreurTirage (impossible) unless 1 <= n <= N, and
// (populationTropGrande) when N is above populationMax.
QList<qint64> tirer(qint64 graine, qint64 population, bool systematique, qint64 taille);
// A draw from the sampling screen: a fresh seed, systematic exactly for the
// systematic technique, and the "tirage" method-log entry written to the
// project at `chemin`. A failure to log is ignored: the numbers stand.
Tirage lancerTirage(const QString& chemin, std::optional<Technique> technique, qint64 population, qint64 taille);

// The member name under which a technique is stored ("aleatoireSimple", …).
QString nomStocke(Technique technique);
// The technique of a stored name; none for any other text.
std::optional<Technique> techniqueStockee(const QString& nom);

}  // namespace plan

}  // namespace tessamuro

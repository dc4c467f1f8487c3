// A project's sampling plan: the technique, the figures of the sample size,
// the strata, the quota targets, the post-stratification weighting and the
// justification of a non-probability choice. One immutable value, stored as
// the project element "plan_echantillon"; a project without it has the
// default plan. Reading is lenient: a part of the element that is malformed
// (a technique of no known name, a stratum without its size, a target that is
// no number, a value of the wrong type) takes its default, so a damaged plan
// never keeps the screens that read it from showing the data.
#pragma once

#include "systeme/json_souple.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tessamuro {

class FichierProjet;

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

  friend bool operator==(const PlanEchantillon&, const PlanEchantillon&) = default;
};

namespace plan {

// The plan stored in the open project file, or the default plan when there is
// none. Errors of the file (ErreurProjet) reach the caller.
PlanEchantillon lirePlan(FichierProjet& fichier);
// Whether a technique selects people at random: simple random, systematic,
// stratified, cluster and multi-stage sampling.
bool probabiliste(Technique technique);
// The member name under which a technique is stored ("aleatoireSimple", …).
QString nomStocke(Technique technique);
// The technique of a stored name; none for any other text.
std::optional<Technique> techniqueStockee(const QString& nom);

}  // namespace plan

}  // namespace tessamuro

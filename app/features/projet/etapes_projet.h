// The five steps of a project page, which of them a role may see, what the
// page lets a role do, and the status lines the headers show under a step's
// title. Nothing here changes anything: each answer is read from the values
// given, so the layouts can ask again at every rebuild.
#pragma once

#include "design/barres.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tessamuro {

struct PlanEchantillon;
struct Rapport;
class Tableau;

namespace etapes_projet {

// Step numbers used everywhere in the page.
inline constexpr int questionnaire = 0;
inline constexpr int collecte = 1;
inline constexpr int donnees = 2;
inline constexpr int analyse = 3;
inline constexpr int rapport = 4;

struct Etape {
  TmDestination destination;
  QString description;
};

// The five steps in order, in the current language.
QList<Etape> toutesEtapes();
// The steps of the page's mode: the questionnaire alone for a standalone one.
QList<Etape> etapes(bool questionnaireSeul);

// The steps a role may see, in navigation order; the first is the fallback of
// every step change. The empty role (a project not shared) is the owner's.
QList<int> etapesPermises(bool questionnaireSeul, const QString& role);
// `etape` when permitted, else the first permitted step.
int etapeAdmise(int etape, const QList<int>& permises);
// The navigation position of `etape`, the first item when it is not permitted.
int positionDe(int etape, const QList<int>& permises);

// What a role may do.
bool peutExporter(const QString& role);
bool proprietaire(const QString& role);
bool prepareCollecte(const QString& role);
bool modifie(const QString& role);

// --- Status lines ----------------------------------------------------------------------------
// `defaut` without a table or when it has no variable.
QString etatDesDonnees(const Tableau* tableau, const QString& defaut);
// `lignes`: the rows the filters keep; `filtres`: how many filters there are.
QString etatDeLAnalyse(const Tableau* tableau, qsizetype lignes, qsizetype filtres, const QString& defaut);
// `defaut` while no report is loaded; a result cited twice counts once.
QString etatDuRapport(const Rapport* rapport, const QString& defaut);
QString etatDuCodage(qsizetype documents, qsizetype passages);
QString etatSynchro(bool enCours, const std::optional<QDateTime>& derniere);
// The collection line of the desktop header; empty before the first publication.
QString etatDeLaCollecte(int versionPubliee, int reponsesAttendues);

// The summary of the sampling-plan banner: the technique, the sample size,
// the margin of error of a probability technique and the strata, or the
// invitation to define a plan when there is none or it has no technique.
QString resumePlan(const PlanEchantillon* plan);

}  // namespace etapes_projet
}  // namespace tessamuro

// How the simple layouts guide the user through a survey: the one next step
// they propose, what needs attention, the four figures of the overview and
// the route of the survey's steps. Each answer is computed afresh from the
// page's state (`EtatSimple`) in the interface language; nothing is kept.
#pragma once

#include "design/barres.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "features/projet/etat_simple.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessamuro::projet_simple {

// The navigation item of a mobile destination: its label and icon.
TmDestination destinationMobile(DestMobile d);

// Who may set up online collection: the roles that change the questionnaire
// or run the collection, and only where online collection is possible.
bool regleEnLigne(const EtatSimple& e);

struct Suggestion {
  QString titre;
  std::optional<QString> detail;
  QString bouton;
  int etape = 0;  // the step its button shows
};

struct Tache {
  QString texte;
  std::optional<QString> detail;
  TmGenreTache genre = TmGenreTache::conseil;
  Commande commande = Commande::allerQuestionnaire;
};

struct Chiffre {
  QString libelle;
  QString valeur;
  std::optional<QString> suffixe;
  bool alerte = false;
};

struct EtapeRoute {
  QString titre;
  QString icone;
  TmEtatEtape etat = TmEtatEtape::aVenir;
  QString detail;
  std::optional<QString> mention;
  DestMobile destination = DestMobile::questions;
};

// The first rule that applies: write the questionnaire, publish it, collect,
// analyse, else the first permitted step.
Suggestion prochaineEtape(const EtatSimple& e);
// What needs attention, in a fixed order; possibly empty.
QList<Tache> taches(const EtatSimple& e);
// Responses, today, to check, questions; a missing state counts as zero.
QList<Chiffre> chiffresEnsemble(const EtatSimple& e);
// One entry per group of permitted steps: questionnaire, collection,
// results, report.
QList<EtapeRoute> parcours(const EtatSimple& e);

// Published and unchanged since: the newest version is the published one.
bool questionnaireFait(const EtatSimple& e);

// The number of kept interviews to check: abnormal durations and interviews
// without a GPS position.
qint64 aVerifier(const EtatSimple& e);

}  // namespace tessamuro::projet_simple

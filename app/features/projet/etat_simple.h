// What the simple layouts of the project page read of the page at one
// moment, as a plain value, and the names of the commands they offer. The
// page fills the value at every rebuild from its own state and the states of
// its steps; the rules (guide_projet, commandes_projet) answer from it alone,
// so they are tested over values made from project files, without widgets.
#pragma once

#include "echantillon/etat_collecte.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tessamuro::projet_simple {

// What the questionnaire editor holds.
struct FaitsEditeur {
  int questions = 0;
  int version = 0;  // newest version of the questionnaire
  int points = 0;   // quality points found by the checks
  bool presentation = false;  // the editor shows the questionnaire's introduction
};

// The sub-view open over the analysis step; the chart wins over coding.
enum class SousVue { aucune, graphique, codage };

struct EtatSimple {
  // --- The project
  QString role;  // empty for a project that is not shared
  bool questionnaireSeul = false;
  QList<int> permises;  // the permitted steps, in navigation order
  int versionPubliee = 0;
  std::optional<FaitsEditeur> editeur;     // absent without questionnaire
  std::optional<EtatCollecte> collecte;    // absent until read, or unreadable
  bool collecteEnLecture = false;          // absent while a worker reads it
  bool planDefini = false;                 // a sampling plan with a technique
  bool protege = false;                    // the file has a password

  // --- Services and screens the page was given
  bool partageable = false;      // account and sharing client
  bool ecranPartage = false;     // the sharing screen
  bool enLignePossible = false;  // online collection client and screen
  bool synchronisable = false;
  bool synchroEnCours = false;
  std::optional<QDateTime> derniereSynchro;
  bool ia = false;  // the AI assistant can be opened
  bool enFaireUnProjet = false;
  bool papier = false;  // the paper questionnaires screen

  // --- Where the user is
  bool vueEnsemble = false;
  int etape = 0;
  SousVue sousVue = SousVue::aucune;

  // --- What the step states hold
  bool donneesVariables = false;  // a data table with at least one variable
  bool analyse = false;           // the analysis state exists
  bool analysePrete = false;      // rows to analyse and the statistics engine
  bool resultat = false;          // a current result
  bool peutDessiner = false;      // a chart type fits the current result
  bool graphiqueDonnees = false;  // the open chart has data to draw
  bool corpus = false;            // the open coding has a document
  bool rapport = false;           // a report is loaded
};

// Every command the simple layouts offer; the page runs each in its context.
enum class Commande {
  // Going to a step (leaves the overview), in step order.
  allerQuestionnaire,
  allerCollecte,
  allerDonnees,
  allerAnalyse,
  allerRapport,
  publier,
  apercu,
  saisir,
  nouvelleVariable,
  garder,
  coderPassage,
  exporterWord,
  exporterPdf,
  collecteEnLigne,
  graphique,
  ajouterQuestion,
  assistance,
  imprimer,
  points,
  pointsBureau,
  banque,
  echantillon,
  qualite,
  suiviEnqueteurs,
  carte,
  fiches,
  papier,
  audios,
  piecesJointes,
  envoyerFichier,
  importer,
  exporterDonnees,
  historique,
  exporterGraphique,
  rechercherCorpus,
  indicateurs,
  codage,
  synchroniser,
  partager,
  messages,
  proteger,
  renommer,
  enFaireUnProjet,
};

// The command that shows step `etape`, and the step a command shows (none
// for the other commands).
Commande allerA(int etape);
std::optional<int> etapeDe(Commande commande);

// The destinations of the mobile layout, in this order.
enum class DestMobile { resume, questions, collecte, resultats, rapport };

}  // namespace tessamuro::projet_simple

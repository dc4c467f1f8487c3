// The commands the simple layouts of the project page offer, as plain values
// chosen from the page's state (`EtatSimple`): the primary and secondary
// action of the shown tab, the mobile floating action, the tab's tools, the
// mobile step group, the whole-survey entries, and the small choices the two
// layouts share (tabs, header status, quick access, shortcuts, destinations,
// results switch). Every list is made again at each rebuild; the page binds
// each command to its own action.
//
// A command whose screen the page was not given is not offered: the
// sharing, online collection and paper screens are each looked up in the
// state.
#pragma once

#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "features/projet/etat_simple.h"

#include <QList>
#include <QString>

#include <optional>

namespace tessamuro::projet_simple {

// A button of the page; without `active` it is shown disabled.
struct Action {
  Commande commande;
  QString icone;
  QString libelle;
  bool active = true;
};

// An entry of a menu or of the options sheet.
struct Entree {
  Commande commande;
  QString icone;
  QString libelle;
  QString detail;
  bool separe = false;  // a divider comes before it

  bool operator==(const Entree&) const = default;
};

// --- Actions and menus --------------------------------------------------------------------------

std::optional<Action> actionPrincipale(const EtatSimple& e);
std::optional<Action> actionSecondaire(const EtatSimple& e);
std::optional<Action> actionMobile(const EtatSimple& e);
// `compact`: the options sheet of the mobile layout, else the desktop menu.
QList<Entree> outils(const EtatSimple& e, bool compact);
QList<Entree> optionsEtape(const EtatSimple& e);
QList<Entree> entreesPlus(const EtatSimple& e);

// The entry of a command, in the current language; the icon of the file
// password follows the protection.
Entree entree(Commande commande, const EtatSimple& e);

// "1 point à revoir", "3 points à revoir".
QString pointsARevoir(int n);

// The questionnaire changed since its publication: an editor whose newest
// version is above the published one.
bool questionnaireModifie(const EtatSimple& e);

// --- Tabs and header ------------------------------------------------------------------------------

struct Onglet {
  QString libelle;
  bool faite = false;
};

// The overview (not for a standalone questionnaire), then the permitted steps.
QList<Onglet> ongletsSimples(const EtatSimple& e);
int ongletActif(const EtatSimple& e);

struct EtatEntete {
  QString texte;
  TmGenreSynchro genre = TmGenreSynchro::local;
};
EtatEntete etatEntete(const EtatSimple& e);

// --- Overview rows and shortcuts ----------------------------------------------------------------

struct Raccourci {
  Commande commande;
  QString icone;
  QString libelle;
  std::optional<QString> detail;
};

// The quick access rows of the desktop overview.
QList<Raccourci> accesRapides(const EtatSimple& e);
// Every shortcut of the mobile summary, in order; the summary shows the first four.
QList<Raccourci> raccourcis(const EtatSimple& e);

// --- Mobile navigation --------------------------------------------------------------------------------

// The destinations shown, in their order; empty for a standalone questionnaire.
QList<DestMobile> destsMobile(const EtatSimple& e);
DestMobile destActive(const EtatSimple& e);

struct Bascule {
  QList<int> etapes;  // the analysis, then the data table
  int index = 0;      // the option of the current step
};
// Both results views on step 2 or 3 with no sub-view open, else none.
std::optional<Bascule> basculeResultats(const EtatSimple& e);

// The whole-survey entries left once the step group is shown: those whose
// label the step group does not already hold, in their order.
QList<Entree> sansRepetition(const QList<Entree>& etape, const QList<Entree>& plus);

}  // namespace tessamuro::projet_simple

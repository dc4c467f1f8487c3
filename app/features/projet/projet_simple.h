// The project page in the new design: from 1024 logical pixels the simple
// desktop layout (the survey header, a tab per permitted step after the
// overview, the tab's top bar with its actions and tools, the tab's
// content), and below it the mobile layout (a compact header, the results
// switch, the destination's content under a floating action, the bottom
// navigation and the options sheet).
//
// Rules kept here:
// - no state of its own: the tab, the destination and every list are read
//   from the page (`ProjetPage`) at each build, so resizing across 1024
//   pixels keeps the tab;
// - what the page offers is chosen by the rules of guide_projet and
//   commandes_projet over `etat()`; this class only draws them and binds
//   each command to the page's action;
// - a change of a step's state redraws the header, tabs and bars around the
//   content but never the content itself, which follows its own state (the
//   field being typed in keeps the keyboard).
#pragma once

#include "features/projet/commandes_projet.h"
#include "features/projet/etat_simple.h"
#include "features/projet/guide_projet.h"

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLayout;

namespace tessamuro {

class ProjetPage;
class TmReconstruction;

class ProjetSimple {
 public:
  explicit ProjetSimple(ProjetPage& page);

  // The page as the rules read it, now.
  projet_simple::EtatSimple etat() const;

  QWidget* bureauSimple();
  QWidget* compactSimple();
  // Redraws what surrounds the content of the shown layout.
  void actualiser();
  // Gives the keyboard to the current tab or destination (the back button
  // without any), as after a click: no focus ring until the next key.
  void placerFocus();

  // --- Moving around -------------------------------------------------------------------------
  // Tab 0 is the overview (entering it writes the questionnaire's pending
  // changes and reads the collection again); tab i the i-th permitted step.
  void choisirOnglet(int index);
  // Leaves the overview and shows the step.
  void allerEtape(int etape);
  // Nothing when the destination is the shown one with no sub-view open.
  void allerDest(projet_simple::DestMobile destination);

  // --- Commands ------------------------------------------------------------------------------
  void executer(projet_simple::Commande commande);

  struct TitreOnglet {
    QString titre;
    std::optional<QString> sousTitre;
  };
  TitreOnglet titreOnglet() const;

  // The quality points over the wide editor; a question picked there is
  // shown in place.
  void ouvrirPointsBureau();
  QCoro::Task<> ouvrirOptionsMobile();
  // The step group and the whole-survey group of the options sheet.
  QList<std::pair<QString, QList<projet_simple::Entree>>> groupesOptions() const;

 private:
  QWidget* enteteSimple();
  QWidget* ongletsSimples();
  QWidget* barreHaute();
  QWidget* contenuSimple(bool compact);
  QWidget* vueEnsembleContenu();
  QWidget* enteteMobile();
  QWidget* basculeResultats();
  QWidget* alertePublier();
  QWidget* boutonFlottant();
  QWidget* navigationMobile();
  QWidget* contenuMobile();
  QWidget* resumeMobile();
  QWidget* boutonIa(bool mobile);
  QString nomProjet() const;
  // A place in a layout whose content `actualiser` draws again.
  QWidget* emplacement(std::function<QWidget*()> contenu);
  // The rebuild mechanism of a place: each build of one widget put in
  // `couche`, or without it a build that places what it makes itself.
  TmReconstruction* rebatir(QWidget* place, QLayout* couche, std::function<QWidget*()> contenu);

  ProjetPage& page_;
  bool mobile_ = false;
  // What `actualiser` draws again, each place keeping the focus in it.
  QList<QPointer<TmReconstruction>> autour_;
  // The places `placerFocus` looks in; each may be absent.
  QPointer<QWidget> entete_, onglets_, navigation_;
};

}  // namespace tessamuro

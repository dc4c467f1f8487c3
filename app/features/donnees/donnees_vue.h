// The screen of the data step: the answers as a grid (sorted by a tap on a
// column's header, non-responses muted) or the dictionary of variables with
// their counts; the tools bar (search, filter chips, add a filter, the rows
// shown, export); and the chosen variable's sheet, in a side panel on the
// desktop or on a page of its own in the compact layout.
//
// The screen holds no data: it shows the data state and hands every action
// to it, and follows each notification. The parts that carry the user's work
// live across notifications (the search box and its focus, the grid and its
// scroll, the sheet while its variable's identity stays); the rest is made
// again. Widgets replaced during one of their own actions go at the next
// turn of the event loop.
#pragma once

#include "features/donnees/page_donnees.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace tessamuro {

class DonneesEtat;
class FicheVariable;
class TmChamp;
class TmControleurTexte;
class TmFlux;
class TmOnglets;
class TmTableau;
class TmVolet;
struct Variable;

class DonneesVue : public QWidget {
  Q_OBJECT

 public:
  // What the project page lends the screen; an absent export action (a
  // reader of a shared project) leaves out the export button.
  struct Actions {
    std::function<void()> importer;
    std::function<void()> exporter;
    std::function<void()> collecte;
  };

  DonneesVue(DonneesEtat& etat, bool compact, Actions actions, QWidget* parent = nullptr);
  ~DonneesVue() override;

  bool compact() const { return compact_; }

  // The label of a variable when it is not blank, else its name.
  static QString nomAffiche(const Variable& variable);
  // "2 lignes sur 10" / "2 of 10 rows"; "1 ligne sur 24" / "1 of 1 row".
  static QString texteCompte(qsizetype montrees, qsizetype total);

  // The parts shown now (null when not shown), for the tests and the benches.
  TmTableau* grille() const;
  TmTableau* dictionnaire() const;
  TmControleurTexte* recherche() const { return recherche_; }
  TmChamp* champRecherche() const { return champRecherche_; }
  // The sheet in the side panel, null without one.
  FicheVariable* fiche() const { return fiche_; }
  TmVolet* volet() const { return volet_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  struct Comptes;
  struct ColonnesGrille;
  void reconstruire();
  void montrerTravail();
  void remplirOutils();
  void remplirGrille();
  void remplirDictionnaire();
  void placerFiche();
  QWidget* panneauVide() const;
  void remplacer(QWidget*& place, QWidget* nouveau, QVBoxLayout* layout, int index = -1);

  QPointer<DonneesEtat> etat_;
  bool compact_;
  Actions actions_;

  QVBoxLayout* gauche_;
  QWidget* panneau_ = nullptr;  // the error or no-variable page, made anew
  QWidget* travail_;
  QVBoxLayout* colonne_;
  TmOnglets* onglets_;
  QWidget* message_ = nullptr;
  QWidget* outils_;
  TmFlux* flux_;
  TmControleurTexte* recherche_;
  TmChamp* champRecherche_;
  QList<QWidget*> elementsOutils_;  // the chips, buttons and count after the search box
  QWidget* barreCompacte_ = nullptr;
  TmTableau* grille_;
  TmTableau* dictionnaire_;
  // The rows of the table each was last filled with, none once emptied.
  const void* grilleLue_ = nullptr;
  const void* dictionnaireLu_ = nullptr;
  QWidget* sansLigne_ = nullptr;  // the no-match or no-responses panel
  TmVolet* volet_ = nullptr;
  QVBoxLayout* porteFiche_ = nullptr;
  FicheVariable* fiche_ = nullptr;
  QString cleFiche_;
  std::unique_ptr<Comptes> comptes_;
  std::unique_ptr<ColonnesGrille> colonnesGrille_;
};

// The compact layout's page of the chosen variable: its sheet under a top bar
// titled "Variable sélectionnée" with the variable's name as subtitle; only
// the top bar once no variable is chosen. It follows the data state.
class FichePage : public PageDonnees {
  Q_OBJECT

 public:
  FichePage(DonneesEtat& etat, QWidget* parent = nullptr);

  FicheVariable* fiche() const { return fiche_; }

 private:
  void suivre();

  QPointer<DonneesEtat> etat_;
  QWidget* message_ = nullptr;
  FicheVariable* fiche_ = nullptr;
  QString cle_;
};

namespace donnees_page {

// Lays the sheet page over the window of `ecran`; the back button closes it.
FichePage* ouvrirFiche(QWidget* ecran, DonneesEtat& etat);

}  // namespace donnees_page

}  // namespace tessamuro

// The menus of screens: one list of `TmEntreeMenu` is shown as a pop-up menu
// anchored to a button in the desktop layouts (`TmMenu`, `TmMenuTexte`) and
// as the options sheet of the compact layout (`tmOuvrirOptions`), a modal
// sheet of rows led by an icon badge (`TmPastilleIcone`).
//
// An entry's action always runs once its menu or sheet has gone, so that a
// dialog it opens stands over the screen; dismissing runs nothing.
#pragma once

#include "design/couche.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBouton;
class TmBoutonIcone;

struct TmEntreeMenu {
  QString icone;
  QString libelle;
  std::function<void()> action;
  QString detail;       // shown in the options sheet only
  bool danger = false;  // error colour; badge tone `danger`
  bool separe = false;  // a divider precedes it in a pop-up menu
};

struct TmGroupeOptions {
  QString titre;  // optional heading
  QList<TmEntreeMenu> entrees;
};

enum class TmTonPastille { marque, danger };

// A decorative square icon badge (hidden from screen readers).
class TmPastilleIcone : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmPastilleIcone(const QString& icone, TmTonPastille ton, int taille = 40, QWidget* parent = nullptr);
  static std::pair<TmCouleur, TmCouleur> couleursDe(TmTonPastille ton);
  TmTonPastille ton() const { return ton_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_;
  TmTonPastille ton_;
  int taille_;
};

// A row of the options sheet.
class TmLigneOption : public TmSuivi<QAbstractButton> {
  Q_OBJECT

 public:
  TmLigneOption(const TmEntreeMenu& entree, std::function<void()> action, QWidget* parent = nullptr);

  const TmEntreeMenu& entree() const { return entree_; }
  TmPastilleIcone* pastille() const { return pastille_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  TmEntreeMenu entree_;
  std::function<void()> action_;
  TmPastilleIcone* pastille_;
  QWidget* textes_;
};

// The options sheet laid over the window, at its bottom, on a dimmed layer.
class TmFeuilleOptions : public TmCoucheModale {
  Q_OBJECT

 public:
  static TmFeuilleOptions* ouvrir(QWidget* contexte, const QList<TmGroupeOptions>& groupes, const QString& titre,
                                  const QString& sousTitre = {});

  // Closes the sheet; `action` (none when dismissed) is kept for the opener.
  void fermerAvec(std::function<void()> action);
  void fermer() override { fermerAvec({}); }
  QWidget* zone() const override { return feuille_; }
  std::function<void()> actionChoisie() const { return choisie_; }
  QWidget* feuille() const { return feuille_; }
  QScrollArea* defilement() const { return defilement_; }
  QList<TmLigneOption*> lignes() const;

  QString nomSemantique() const override { return titre_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void placer() override;

 private:
  TmFeuilleOptions(QWidget* fenetre, const QString& titre);

  QString titre_;
  QWidget* feuille_;
  QScrollArea* defilement_;
  QVBoxLayout* colonne_;
  std::function<void()> choisie_;
  bool fermee_ = false;
  qreal entree_ = 1;  // the opening slide, 0 to 1
};

// Shows the options sheet over the screen of `contexte` and, once it has
// closed, runs the chosen entry's action (nothing when dismissed).
QCoro::Task<> tmOuvrirOptions(QWidget* contexte, QList<TmGroupeOptions> groupes, QString titre,
                              QString sousTitre = {});

// Where a pop-up menu of `taille` (`marge` of it being its shadow) opens for
// an anchor: under it, aligned to its start; above it when it fits only
// there; otherwise as low as it can go. Always inside `zone`: the window,
// within the screen. All in global coordinates.
QPoint positionMenu(const QRect& ancre, const QSize& taille, const QRect& zone, int marge);

// The pop-up menu of the desktop layouts, anchored under its button.
class TmMenuDeroulant : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmMenuDeroulant(QWidget* ancre, const QList<TmEntreeMenu>& entrees, int elevation);

  void ouvrir();
  QList<QAbstractButton*> elements() const;
  // The row that the keyboard is on, -1 when none.
  int actif() const { return actif_; }
  int elevation() const { return elevation_; }

 signals:
  void ferme();

 protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  class Element;
  void setActif(int index);
  void choisir(int index);

  QPointer<QWidget> ancre_;
  QList<TmEntreeMenu> entrees_;
  QList<Element*> elements_;
  int elevation_;
  int actif_ = -1;
  int marge_;
};

// A three-dots button with a menu: a pop-up menu on the desktop, the options
// sheet in the compact layout.
class TmMenu : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmMenu(const QString& nom, const QList<TmEntreeMenu>& entrees, QWidget* parent = nullptr);
  // The entries made by `entrees` each time the menu opens: a list of many
  // cards then makes no menu that nobody opens.
  TmMenu(const QString& nom, std::function<QList<TmEntreeMenu>()> entrees, QWidget* parent = nullptr);

  void setEntrees(const QList<TmEntreeMenu>& entrees);
  TmBoutonIcone* bouton() const { return bouton_; }
  // The pop-up menu while it is open.
  TmMenuDeroulant* menuOuvert() const { return menu_; }

 protected:
  void basculer();

  QString nom_;
  QList<TmEntreeMenu> entrees_;
  std::function<QList<TmEntreeMenu>()> faireEntrees_;
  TmBoutonIcone* bouton_;
  QPointer<TmMenuDeroulant> menu_;
};

// A labelled button (or a three-dots one) with a menu; nothing at all when
// it has no entries.
class TmMenuTexte : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmMenuTexte(const QString& libelle, const QString& icone, const QList<TmEntreeMenu>& entrees,
              bool iconeSeule = false, QWidget* parent = nullptr);

  QAbstractButton* bouton() const { return bouton_; }
  TmMenuDeroulant* menuOuvert() const { return menu_; }

 private:
  void basculer();

  QString libelle_;
  QList<TmEntreeMenu> entrees_;
  QAbstractButton* bouton_ = nullptr;
  QPointer<TmMenuDeroulant> menu_;
};

}  // namespace tessamuro

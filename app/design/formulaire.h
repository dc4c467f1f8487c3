// Form controls: the labelled switch `TmInterrupteur`, the tabs `TmOnglets`,
// the two-language chooser `TmChoixLangue`, the side panel `TmVolet` and the
// self-owning text field `TmChampLibre`.
//
// The switch, the tabs and the chooser hold no value of their own: a tap
// reports the wanted value through the callback, and they show a new value
// only when the caller sets it.
#pragma once

#include "design/accessibilite.h"
#include "design/champ.h"
#include "design/composant.h"

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBoutonIcone;
class TmTexte;

class TmInterrupteur : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmInterrupteur(const QString& libelle, bool valeur, QWidget* parent = nullptr);

  void setLibelle(const QString& libelle);
  void setValeur(bool valeur);
  bool valeur() const { return valeur_; }
  // Called with the opposite of the value shown.
  void setSurChangement(std::function<void(bool)> surChangement);
  // Where the switch itself is drawn.
  QRect zoneInterrupteur() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::CheckBox; }
  QString nomSemantique() const override;
  void etatSemantique(QAccessible::State& etat) const override;
  bool activable() const override { return true; }
  void activer() override;

 signals:
  void change(bool valeur);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  bool valeur_;
  bool appui_ = false;
  std::function<void(bool)> surChangement_;
  TmTexte* libelle_;
};

class TmOnglets : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  explicit TmOnglets(const QStringList& libelles, QWidget* parent = nullptr);

  void setLibelles(const QStringList& libelles);
  const QStringList& libelles() const { return libelles_; }
  void setIcones(const QStringList& icones);
  void setIndex(int index);
  int index() const { return index_; }
  void setSurChoix(std::function<void(int)> surChoix);

  QList<QAbstractButton*> onglets() const;
  QScrollArea* defilement() const { return defilement_; }
  // The arrows at either end, shown only while tabs are out of sight on
  // their side: a strip wider than its place says so, and scrolls by them.
  TmBoutonIcone* flechePrecedente() const { return precedents_; }
  TmBoutonIcone* flecheSuivante() const { return suivants_; }

 signals:
  void choisi(int index);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  class Onglet;
  void construire();
  void suivreDefilement();
  void defiler(int sens);
  void montrerChoisi();

  QStringList libelles_, icones_;
  int index_ = 0;
  // Where the person left the strip (by an arrow, or by a tab chosen in
  // sight): the chosen tab is shown by the least scroll from there.
  int repere_ = 0;
  std::function<void(int)> surChoix_;
  QScrollArea* defilement_;
  QWidget* rangee_;
  QList<Onglet*> onglets_;
  TmBoutonIcone* precedents_;
  TmBoutonIcone* suivants_;
};

class TmChoixLangue : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmChoixLangue(const QStringList& codes, const QStringList& noms, int index, QWidget* parent = nullptr);

  void setIndex(int index);
  int index() const { return index_; }
  void setSurChoix(std::function<void(int)> surChoix);
  void setLibelleSemantique(const QString& libelle);

  QList<QAbstractButton*> langues() const;

  QAccessible::Role roleSemantique() const override { return QAccessible::Grouping; }
  QString nomSemantique() const override { return libelleSemantique_; }

 signals:
  void choisi(int index);

 private:
  class Langue;
  int index_;
  QString libelleSemantique_;
  std::function<void(int)> surChoix_;
  QList<Langue*> langues_;
};

class TmVolet : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  // Uses give 320, 280 or 232 as the width.
  TmVolet(QWidget* enfant, int largeur, bool aGauche, QWidget* parent = nullptr);

  void setEnfant(QWidget* enfant);
  bool aGauche() const { return aGauche_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QScrollArea* defilement_;
  bool aGauche_;
};

// A `TmChamp` that owns its text: it starts with `texteInitial` and then
// edits the user's text; a later initial text does not replace it (a caller
// that reuses the place for another element makes a new field).
class TmChampLibre : public TmChamp {
  Q_OBJECT

 public:
  TmChampLibre(const QString& libelle, const QString& texteInitial, QWidget* parent = nullptr);

  void setTexteInitial(const QString&) {}
  QString texte() const { return controleur()->texte(); }
};

}  // namespace tessamuro

// The navigation bars of the page frame: the desktop side bar
// `TmBarreLaterale` and the bottom bar `TmBarreBasse` of the compact layout,
// both over a list of `TmDestination`. A bar shows the index its caller
// gives (none when it is out of the list) and reports a tap by the index of
// the destination; the caller keeps the selection.
#pragma once

#include "design/bouton.h"

#include <functional>

class QVBoxLayout;
class QHBoxLayout;

namespace tessamuro {

class TmMarque;

struct TmDestination {
  QString icone;
  QString nom;
};

// One destination of a bar: a button with its selected state. Inner tap
// targets carry the key "nav-" and their index.
class TmElementNavigation : public TmBoutonChoix {
  Q_OBJECT

 public:
  TmElementNavigation(const TmDestination& destination, int index, QWidget* parent);

  int index() const { return index_; }
  // The factor by which the label is shrunk to fit its width (1: natural size).
  virtual qreal echelleLibelle() const { return 1; }

  QString nomSemantique() const override { return destination_.nom; }

 protected:
  TmDestination destination_;
  int index_;
};

class TmBarreLaterale : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  static constexpr int largeur = 240;

  // The bar takes ownership of the mark.
  explicit TmBarreLaterale(TmMarque* marque, QWidget* parent = nullptr);

  void setEntete(QWidget* entete);
  void setDestinations(const QList<TmDestination>& destinations);
  void setIndex(int index);
  void setSurChoix(std::function<void(int)> surChoix);
  // Each row shows its number (from 1) after its label.
  void setNumeros(bool numeros);
  void setPied(QWidget* pied);

  QList<TmElementNavigation*> elements() const { return elements_; }

 signals:
  void choisi(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void construire();

  QList<TmDestination> destinations_;
  int index_ = 0;
  bool numeros_ = false;
  std::function<void(int)> surChoix_;
  QVBoxLayout* colonne_;
  QWidget* enteteCadre_;
  QVBoxLayout* enteteLayout_;
  QWidget* lignes_;
  QWidget* piedCadre_;
  QVBoxLayout* piedLayout_;
  QList<TmElementNavigation*> elements_;
};

class TmBarreBasse : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  static constexpr int hauteurElement = 60;

  explicit TmBarreBasse(const QList<TmDestination>& destinations, QWidget* parent = nullptr);

  void setDestinations(const QList<TmDestination>& destinations);
  void setIndex(int index);
  void setSurChoix(std::function<void(int)> surChoix);

  QList<TmElementNavigation*> elements() const { return elements_; }

 signals:
  void choisi(int index);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void construire();

  QList<TmDestination> destinations_;
  int index_ = 0;
  std::function<void(int)> surChoix_;
  QHBoxLayout* rangee_;
  QList<TmElementNavigation*> elements_;
};

// Paints the background of a bar at the bottom of a page on `w`: the surface
// colour with a thin rule along its top edge.
void peindreFondBarre(QWidget& w);

// A widget with that background.
class TmFondBarre : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override;
};

}  // namespace tessamuro

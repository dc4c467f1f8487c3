// The two shapes of the invitation form over the sharing screen's state: the
// invite card of the wide layout and the full invite page of the narrow one.
// Both read the addresses, the chosen role, the errors and the busy flag from
// the state, so that what is typed and chosen outlives either of them.
#pragma once

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class PartageEtat;
class TmCarte;

namespace inviter_partage {

// The invite card; `inviter` runs the invitation (the button and Enter).
TmCarte* carte(PartageEtat& etat, std::function<void()> inviter);
// A bar at the bottom of a page, under a thin rule, holding `enfant`.
QWidget* barreBasse(QWidget* enfant);

}  // namespace inviter_partage

class InviterPage : public QWidget {
  Q_OBJECT

 public:
  // `envoyer` runs the invitation; `fermer` closes the page.
  InviterPage(PartageEtat& etat, std::function<void()> envoyer, std::function<void()> fermer,
              QWidget* parent = nullptr);

  // Draws the page again from the state's current values.
  void reconstruire();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PartageEtat& etat_;
  std::function<void()> envoyer_;
  std::function<void()> fermer_;
  QVBoxLayout* couche_;
};

}  // namespace tessamuro

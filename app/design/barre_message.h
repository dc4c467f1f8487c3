// The message bar `TmBarreMessage` at the bottom of a window: one text, one
// action and a close button. It stays until the user closes it or uses its
// action; a window shows one bar at a time, a new one replacing the last.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"

#include <functional>

namespace tessamuro {

class TmBouton;
class TmBoutonIcone;
class TmTexte;

class TmBarreMessage : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  // Shows the bar over the window of `dans`.
  static TmBarreMessage* montrer(QWidget* dans, const QString& texte, const QString& libelleAction,
                                 std::function<void()> action);
  // The bar shown over the window of `dans`, if any.
  static TmBarreMessage* de(const QWidget* dans);

  QString texte() const;
  TmBouton* action() const { return action_; }
  TmBoutonIcone* boutonFermer() const { return fermer_; }
  // Takes the bar away.
  void fermer();

  QAccessible::Role roleSemantique() const override { return QAccessible::AlertMessage; }
  QString nomSemantique() const override { return texte(); }

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;
  void paintEvent(QPaintEvent*) override;

 private:
  TmBarreMessage(QWidget* fenetre, const QString& texte, const QString& libelleAction, std::function<void()> action);
  void placer();

  TmTexte* texte_;
  TmBouton* action_;
  TmBoutonIcone* fermer_;
};

}  // namespace tessamuro

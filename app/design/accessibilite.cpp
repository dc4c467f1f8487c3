/*
 * Exposes the custom widgets that implement `TmSemantique` to assistive technologies through Qt's
 * accessibility layer. Once `installer` has registered the factory, Qt calls it for an object and
 * gets a `TmAccessible` when that object is both a widget and a `TmSemantique`. The adapter keeps
 * no copy of the semantics: it asks the widget at each query and passes actions back to it.
 */
#include "design/accessibilite.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

namespace tessamuro {

namespace {

class TmAccessible : public QAccessibleWidget {
 public:
  TmAccessible(QWidget* widget, TmSemantique* semantique)
      : QAccessibleWidget(widget, semantique->roleSemantique()), semantique_(semantique) {}

  QAccessible::Role role() const override { return semantique_->roleSemantique(); }

  // An accessible name set on the widget comes first, then the semantic name, then a button's own
  // text. An empty semantic value falls through to Qt's answer.
  QString text(QAccessible::Text quoi) const override {
    if (quoi == QAccessible::Name) {
      if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
      const QString nom = semantique_->nomSemantique();
      if (!nom.isEmpty()) return nom;
      if (const auto* bouton = qobject_cast<const QAbstractButton*>(widget())) return bouton->text();
      return {};
    }
    if (quoi == QAccessible::Value) {
      const QString valeur = semantique_->valeurSemantique();
      if (!valeur.isEmpty()) return valeur;
    }
    return QAccessibleWidget::text(quoi);
  }

  QAccessible::State state() const override {
    QAccessible::State etat = QAccessibleWidget::state();
    semantique_->etatSemantique(etat);
    return etat;
  }

  QStringList actionNames() const override {
    QStringList noms = QAccessibleWidget::actionNames();
    // Press goes first in the list; a disabled widget is offered none of these added actions.
    if (semantique_->activable() && widget()->isEnabled()) noms.prepend(pressAction());
    if (semantique_->reglable() && widget()->isEnabled()) noms << increaseAction() << decreaseAction();
    return noms;
  }

  QString localizedActionDescription(const QString& action) const override {
    if (semantique_->reglable() && (action == increaseAction() || action == decreaseAction()))
      return semantique_->valeurApres(action == increaseAction());
    return QAccessibleWidget::localizedActionDescription(action);
  }

  // Checks the conditions of `actionNames` again, since the widget may have been disabled after
  // the list was read.
  void doAction(const QString& action) override {
    if (action == pressAction() && semantique_->activable() && widget()->isEnabled()) {
      semantique_->activer();
      return;
    }
    if ((action == increaseAction() || action == decreaseAction()) && semantique_->reglable() &&
        widget()->isEnabled()) {
      semantique_->regler(action == increaseAction());
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  // Not owned: it is the widget itself, seen through its other base.
  TmSemantique* semantique_;
};

QAccessibleInterface* fabrique(const QString& classe, QObject* objet) {
  Q_UNUSED(classe);
  auto* widget = qobject_cast<QWidget*>(objet);
  if (!widget) return nullptr;
  if (auto* semantique = dynamic_cast<TmSemantique*>(objet)) return new TmAccessible(widget, semantique);
  // Null leaves the object to Qt's other factories.
  return nullptr;
}

}  // namespace

namespace accessibilite {

void installer() {
  static bool fait = false;
  if (fait) return;
  fait = true;
  QAccessible::installFactory(fabrique);
}

void annoncer(QWidget* widget) {
  QAccessibleEvent evenement(widget, QAccessible::Alert);
  QAccessible::updateAccessibility(&evenement);
}

}  // namespace accessibilite

}  // namespace tessamuro

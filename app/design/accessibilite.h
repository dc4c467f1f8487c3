// How the components describe themselves to screen readers. A component that
// implements `TmSemantique` gets an accessible interface with its role, its
// name, its selected, checked or expanded state and, when it can be pressed,
// the press action; an adjustable one (a slider) also gives its value and the
// increase and decrease actions, each described by the value it leads to.
// Other widgets keep Qt's own descriptions.
#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace tessamuro {

class TmSemantique {
 public:
  virtual ~TmSemantique() = default;
  virtual QAccessible::Role roleSemantique() const = 0;
  // Used when the widget has no accessible name of its own.
  virtual QString nomSemantique() const { return {}; }
  virtual void etatSemantique(QAccessible::State& etat) const { Q_UNUSED(etat); }
  virtual bool activable() const { return false; }
  virtual void activer() {}

  virtual bool reglable() const { return false; }
  virtual QString valeurSemantique() const { return {}; }
  // The value after an increase (or a decrease), told with its action.
  virtual QString valeurApres(bool augmenter) const {
    Q_UNUSED(augmenter);
    return valeurSemantique();
  }
  virtual void regler(bool augmenter) { Q_UNUSED(augmenter); }
};

namespace accessibilite {

// Installs the factory of the components' accessible interfaces (idempotent).
void installer();

// Tells screen readers that a live region was shown or changed its text.
void annoncer(QWidget* widget);

}  // namespace accessibilite

}  // namespace tessamuro

// The texts by which variables are shown where they are listed for a
// choice. A derived variable keeps its source's label, so a list may hold
// two variables that read the same: there, and only there, each one's name
// follows its label, "Zone (zone)" beside "Zone (zone_r)", so that the
// user sees which one is chosen. Lists without namesakes read as before.
#pragma once

#include "projet/variable.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tessamuro {

class NomsDeVariables {
 public:
  // The variables listed together, in any order.
  explicit NomsDeVariables(const QList<Variable>& listees);
  explicit NomsDeVariables(const QList<const Variable*>& listees);

  // The display text of one of them: its label when the label is not blank,
  // else its name; then " (" + name + ")" when another listed variable has
  // the same display text.
  QString de(const Variable& variable) const;

  // The display text alone, whatever the list.
  static QString affiche(const Variable& variable);

 private:
  void compter(const Variable& variable, QSet<QString>& vus);
  QSet<QString> communs_;
};

}  // namespace tessamuro

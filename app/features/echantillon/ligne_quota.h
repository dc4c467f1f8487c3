// One quota group's progress as a row: the group's label, a "reached" label
// once its count meets a target above 0, the count against the target in
// tabular figures, and a progress bar under them. The quota tab of the
// sampling screen and the collection dashboard both show it.
#pragma once

#include "echantillon/plan.h"

#include <QWidget>

namespace tessamuro {

class LigneQuota : public QWidget {
  Q_OBJECT

 public:
  explicit LigneQuota(SuiviQuota suivi, QWidget* parent = nullptr);

  const SuiviQuota& suivi() const { return suivi_; }

  // "12 sur 20" / "12 of 20".
  static QString texteCompte(const SuiviQuota& suivi);
  // The bar's fraction: the count over the target, 0 for a target of 0.
  static double fraction(const SuiviQuota& suivi);

 private:
  SuiviQuota suivi_;
};

}  // namespace tessamuro

// The data history page: every change made to the project's data (imports,
// added variables, corrections, measurement levels), newest first, each as
// one sentence with its date, and the undo of any of them. The entries are
// read when first shown and after each undo; an undo goes through the data
// state, so the data screen follows at once. A history that cannot be read
// says so rather than show an empty one.
#pragma once

#include "design/genres.h"
#include "donnees/donnees.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/page_donnees.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>

#include <optional>

namespace tessamuro {

class HistoriqueDonneesPage : public PageDonnees {
  Q_OBJECT

 public:
  explicit HistoriqueDonneesPage(DonneesEtat& etat, QWidget* parent = nullptr);

  // None when the history could not be read.
  const std::optional<QList<EntreeHistorique>>& entrees() const { return entrees_; }
  const std::optional<MessageDonnees>& message() const { return message_; }

  // Undoes an entry through the data state, an import only once the user
  // confirmed; then shows the outcome and reads the entries again.
  QCoro::Task<> annulerAction(ActionJournal entree);
  // Reads the entries again and redraws.
  void relire();

  // The page's own sentences, in the language in force.
  static QString texteAnnulee();
  static QString texteVariableDisparue();

 private:
  void redessiner();
  QWidget* carte(const EntreeHistorique& entree);
  // Asks before an import's rows leave the project.
  QCoro::Task<bool> confirmerImport(const ActionJournal& entree);

  QPointer<DonneesEtat> etat_;
  std::optional<QList<EntreeHistorique>> entrees_;
  std::optional<MessageDonnees> message_;
  QWidget* corps_ = nullptr;
};

}  // namespace tessamuro

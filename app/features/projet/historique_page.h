// The change history of one project: the undoable actions the project file
// keeps (at most the 100 most recent), newest first, each named in plain
// words, and going back to before any of them, which also undoes every later
// one. The file is opened for one reading or one return and closed at once.
// A history that cannot be read says so rather than show an empty list.
#pragma once

#include "design/genres.h"
#include "projet/historique.h"

#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;

namespace historique_page {
// The words naming one action, first rule first.
QString nomAction(const ActionHistorique& action);
// "Aucune modification", "1 action", "12 actions".
QString compte(qsizetype n);
}  // namespace historique_page

class HistoriquePage : public QWidget {
  Q_OBJECT

 public:
  HistoriquePage(const QString& chemin, const QString& nom, QWidget* parent = nullptr);

  const QList<ActionHistorique>& actions() const { return actions_; }
  const std::optional<QString>& message() const { return message_; }
  TmGenreAlerte genreMessage() const { return genreMessage_; }
  bool lectureEchouee() const { return lectureEchouee_; }
  TmBarreHaute* entete() const { return entete_; }

  void lire();
  // Asks, then goes back to before `action`; `n` actions are undone.
  void revenir(const ActionHistorique& action, int n);

  // The confirmation, replaceable in tests: true to go back.
  std::function<bool(int n)> confirmer;

 signals:
  // The user leaves the page.
  void retour();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void reconstruire();
  // The outcome of the last undo, with its close button.
  QWidget* alerteMessage();
  // The card of the action at `i` (0 the latest) with its undo button.
  QWidget* ligneAction(int i);
  bool confirmerParDialogue(int n);

  QString chemin_, nom_;
  QList<ActionHistorique> actions_;
  std::optional<QString> message_;
  TmGenreAlerte genreMessage_ = TmGenreAlerte::information;
  bool lectureEchouee_ = false;
  bool large_ = true;
  TmBarreHaute* entete_;
  QScrollArea* defilement_;
  QWidget* corps_ = nullptr;
};

}  // namespace tessamuro

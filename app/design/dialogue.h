// The modal dialog `TmDialogue`: a title, a body that scrolls when it is too
// tall, and the actions in a wrapping row at the end. It is at most 440 wide
// (640 when wide) and keeps 16 away from the edges of its window; it is as
// tall as its content up to the window's height, grows with its body (a
// message that appears under a field), and only past the window's height
// does the body scroll while the title and the actions stay in place. It
// opens centred; once open it grows and shrinks at its top, so that the
// actions stay under the pointer while the body changes.
#pragma once

#include "design/composant.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QScrollArea;

namespace tessamuro {

class TmFlux;
class TmTexte;

class TmDialogue : public TmSuivi<QDialog> {
  Q_OBJECT

 public:
  // `parent` is a widget of the window the dialog stands over.
  TmDialogue(const QString& titre, QWidget* contenu, QWidget* parent);

  void setTitre(const QString& titre);
  // The body; the dialog takes ownership.
  void setContenu(QWidget* contenu);
  // The buttons, in order (screens give cancel first, then the main action).
  void setActions(const QList<QWidget*>& actions);
  void setLarge(bool large);

  // The width for a window of the given width: 440 (640 when wide), less
  // when the window leaves no 16 margin on each side.
  static int largeurPour(int largeurFenetre, bool large);

  // Opens the dialog and completes when it closes, with whether it was
  // accepted. A dialog deleted with its window never sends finished, so its
  // deletion also ends the wait (not accepted): a flow never hangs.
  static QCoro::Task<bool> attendre(QDialog* dialogue);

  QScrollArea* defilement() const { return defilement_; }
  TmTexte* titre() const { return titre_; }
  QWidget* zoneActions() const { return actions_; }

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* objet, QEvent* e) override;
  void actualiserTheme() override;

 private:
  void placer();
  void replacer();

  TmTexte* titre_;
  QScrollArea* defilement_;
  QWidget* actions_;
  TmFlux* flux_;
  bool large_ = false;
  bool replacementPrevu_ = false;
  // The bottom edge while open, in global coordinates; none while closed.
  std::optional<int> bas_;
};

}  // namespace tessamuro

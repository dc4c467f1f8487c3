// The close guard around the home screen: pending writes are flushed whenever
// the application leaves the foreground, and a request to close the window
// (the host's "fermeture" call on "tessamuro/fenetre") is answered only after
// asking the user, flushing every pending write and emptying the folder of
// opened copies. A write that cannot be flushed keeps the window open, and
// so does an import under way, which would leave its file half written.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class GardienFermeture : public QWidget {
  Q_OBJECT

 public:
  // `avantFermeture` runs just before a close is granted.
  GardienFermeture(QWidget* enfant, std::function<void()> avantFermeture, QWidget* parent = nullptr);
  ~GardienFermeture() override;

  // The home screen; the guard takes it and deletes the previous one.
  void setEnfant(QWidget* enfant);
  QWidget* enfant() const { return enfant_; }

  // True lets the window close, false keeps it open.
  bool demandeFermeture();
  bool dialogueOuvert() const { return dialogueOuvert_; }

  // The dialogs, replaceable in tests: the confirmation (given whether
  // writes are pending; true to close), the failure notice, and the notice
  // that a write under way on a worker (an import) keeps the window open.
  std::function<bool(bool enAttente)> confirmer;
  std::function<void()> signalerEchec;
  std::function<void()> signalerTravail;

 private:
  void quitterPremierPlan(Qt::ApplicationState etat);

  QVBoxLayout* disposition_;
  QWidget* enfant_ = nullptr;
  std::function<void()> avantFermeture_;
  bool dialogueOuvert_ = false;
};

// The confirmation dialog over `parent`; true for "Enregistrer et fermer".
bool dialogueFermeture(QWidget* parent, bool enAttente);
// The failure notice over `parent`, closed by its one button.
void dialogueEchecFermeture(QWidget* parent);
// The notice that an import under way keeps the window open, the same way.
void dialogueTravailEnCours(QWidget* parent);

}  // namespace tessamuro

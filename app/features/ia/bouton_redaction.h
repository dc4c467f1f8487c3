// The AI writing control that stands under a text field, shared by every
// screen where the AI can write a text.
#pragma once

#include "serveur/ia.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace tessamuro {

class TmAlerte;
class TmBoutonIa;

// Writes a text with the AI from the field's current text (possibly empty);
// fails with `ErreurIa` when the AI refuses.
using Redacteur = std::function<QCoro::Task<QString>(QString)>;

// How a screen shows what the control does around the writing.
struct OptionsRedaction {
  // Asks before replacing a text that is not blank.
  bool confirmer = true;
  // After the writing: the AI mark and the way back to the previous text.
  bool suite = true;
  // Where a refusal is told; without it, in an alert under the button.
  std::function<void(RefusIa)> refus;
};

// The AI writing control under a text field: asks before replacing a text
// that is not blank, hands the written text to `recevoir`, then offers the
// previous text back. A refusal is shown in an error alert; the field keeps
// its text.
class BoutonRedaction : public QWidget {
  Q_OBJECT

 public:
  BoutonRedaction(const QString& identifiant, std::function<QString()> texteActuel, Redacteur rediger,
                  std::function<void(const QString&)> recevoir, QWidget* parent = nullptr);

  void setRedacteur(Redacteur rediger) { rediger_ = std::move(rediger); }
  void setOptions(OptionsRedaction options) { options_ = std::move(options); }
  // A widget placed after the button, on its row.
  void ajouterDansLaRangee(QWidget* w);
  // The error shown, or an empty text.
  QString message() const;
  bool enCours() const;

 private:
  QCoro::Task<> ecrire();
  void montrerResultat(const QString& avant);
  void effacer();

  std::function<QString()> texteActuel_;
  Redacteur rediger_;
  std::function<void(const QString&)> recevoir_;
  OptionsRedaction options_;
  QVBoxLayout* couche_;
  QHBoxLayout* rangee_;
  TmBoutonIa* bouton_;
  QWidget* suite_ = nullptr;
  TmAlerte* alerte_ = nullptr;
};

}  // namespace tessamuro

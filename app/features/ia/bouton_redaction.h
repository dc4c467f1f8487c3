// The AI writing control that stands under a text field, shared by every
// screen where the AI can write a text.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class TmAlerte;
class TmBoutonIa;

// Writes a text with the AI from the field's current text (possibly empty);
// fails with `ErreurIa` when the AI refuses.
using Redacteur = std::function<QCoro::Task<QString>(QString)>;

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
  // The error shown, or an empty text.
  QString message() const;
  bool enCours() const;

 private:
  QCoro::Task<> ecrire();
  bool confirmerRemplacement();
  void montrerResultat(const QString& avant);
  void effacer();

  std::function<QString()> texteActuel_;
  Redacteur rediger_;
  std::function<void(const QString&)> recevoir_;
  QVBoxLayout* couche_;
  TmBoutonIa* bouton_;
  QWidget* suite_ = nullptr;
  TmAlerte* alerte_ = nullptr;
};

}  // namespace tessamuro

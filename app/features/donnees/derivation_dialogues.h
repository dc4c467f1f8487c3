// The dialogs that make a new variable from an existing one without touching
// it: recoding (new labels for its values; equal labels merge, an empty one
// makes the value missing), merging ticked categories into one group, and
// classes of a number cut at typed points. Each proposes a free name, checks
// what was typed, and creates the variable through the data state; on
// success the new variable becomes the chosen one, the data state says it
// was added and the dialog closes. A refusal is told in the dialog, which
// keeps what was typed. Nothing is written before the creation.
#pragma once

#include "design/dialogue.h"
#include "donnees/donnees.h"
#include "l10n/app_localizations.h"
#include "projet/variable.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessamuro {

class DonneesEtat;
class TmAlerte;
class TmControleurTexte;

namespace donnees_dialogues {

// The cut points a text holds: pieces between ";" read as numbers (comma or
// point decimals), blank pieces skipped, repeats dropped, in ascending order;
// none when a piece is not a number or no number is left.
std::optional<QList<double>> lireBornes(const QString& texte);
// The names of the classes cut at b1 < … < bn: "Moins de b1", "b1 à moins de
// b2", …, "bn et plus" ("Under b1", "b1 to under b2", "bn and over").
QStringList nomsDesClasses(const AppLocalizations& m, const QList<double>& bornes);
// A free name made of the variable's name and the suffix, asked of the
// project; the two joined as they are when the project cannot answer.
QString proposerNom(DonneesEtat& etat, const Variable& variable, const QString& suffixe);
// Runs a creation through the data state. On success: chooses the new
// variable, says it was added, accepts `dialogue`, and gives none. A refusal
// or a project error gives its sentence; any other error passes.
std::optional<QString> creer(QDialog* dialogue, DonneesEtat& etat, const std::function<Variable(Donnees&)>& operation);

}  // namespace donnees_dialogues

// The frame the three dialogs share: their own blocks, then the new
// variable's name field and the error alert; "Annuler" and "Créer la
// variable". Typing in any field hides a shown error.
class DialogueDerive : public TmDialogue {
  Q_OBJECT

 public:
  TmControleurTexte* nom() const { return nom_; }
  const std::optional<QString>& erreur() const { return erreur_; }
  const Variable& source() const { return source_; }
  // The principal button: checks what was typed, then creates.
  virtual void valider() = 0;

 protected:
  DialogueDerive(const QString& titre, DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent);

  // Lays out the body once: `remplir` then the name field and the alert.
  void construire();
  virtual void remplir(QVBoxLayout* corps) = 0;
  void montrerErreur(const QString& texte);
  void cacherErreur();
  // Creates through donnees_dialogues::creer; a refusal is shown while the
  // dialog is still there.
  void creerPar(const std::function<Variable(Donnees&)>& operation);

  QPointer<DonneesEtat> etat_;
  Variable source_;

 private:
  TmControleurTexte* nom_;
  TmAlerte* alerte_ = nullptr;
  std::optional<QString> erreur_;
};

class DialogueRecodage : public DialogueDerive {
  Q_OBJECT

 public:
  // Past this many distinct texts, a text variable is not recoded by hand.
  static constexpr int valeursMax = 30;

  DialogueRecodage(DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent);

  // The values to relabel: the categories, or for a text variable its
  // distinct non-blank texts in order of appearance (none past valeursMax).
  static QList<Modalite> origine(const DonneesEtat& etat, const Variable& source, bool* tropDeValeurs);

  const QList<Modalite>& origine() const { return origine_; }
  const QList<TmControleurTexte*>& valeurs() const { return valeurs_; }
  bool tropDeValeurs() const { return tropDeValeurs_; }
  void valider() override;

  static QString texteTropDeValeurs();
  static QString texteGarderUne();

 private:
  void remplir(QVBoxLayout* corps) override;

  QList<Modalite> origine_;
  QList<TmControleurTexte*> valeurs_;
  bool tropDeValeurs_ = false;
};

class DialogueRegroupement : public DialogueDerive {
  Q_OBJECT

 public:
  DialogueRegroupement(DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent);

  const QSet<QString>& coches() const { return coches_; }
  TmControleurTexte* groupe() const { return groupe_; }
  void basculer(const QString& code, bool coche);
  void valider() override;

  static QString texteCocher();

 private:
  void remplir(QVBoxLayout* corps) override;

  QSet<QString> coches_;
  TmControleurTexte* groupe_;
};

class DialogueClasses : public DialogueDerive {
  Q_OBJECT

 public:
  DialogueClasses(DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent);

  TmControleurTexte* bornes() const { return bornes_; }
  void valider() override;

  static QString texteBornes();

 private:
  void remplir(QVBoxLayout* corps) override;
  // The classes the typed points give, under their heading; empty otherwise.
  void montrerApercu();

  TmControleurTexte* bornes_;
  QVBoxLayout* apercu_ = nullptr;
};

}  // namespace tessamuro

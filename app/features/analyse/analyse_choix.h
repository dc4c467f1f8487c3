// The panels through which the user chooses what to analyse: the role
// pickers of the current analysis (`ChoixAnalyse`), the guided question that
// stands for the tabs in the simple layout (`ChoixGuide`), the dialog that
// ticks the variables of a list role (`DialogueVariables`) and the searchable
// list of every variable (`VariablesAnalyse`).
//
// Rules kept:
// - no panel keeps a choice of its own: every control calls one operation of
//   the analysis state, and the panels are rebuilt from the state;
// - the dialog and the variable list follow the state by themselves, so a
//   tick shows at once; each rebuilds through a `TmReconstruction`, so the
//   focused row or field, the caret and the scroll offset stay in place.
#pragma once

#include "design/dialogue.h"
#include "design/liste_fenetree.h"
#include "features/analyse/analyse_etat.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessamuro {

class TmControleurTexte;
class TmReconstruction;

class ChoixAnalyse : public QWidget {
  Q_OBJECT

 public:
  // With the reconstruction of the view that holds it, a role's picker is
  // the same widget from one build to the next: its rows (one per variable,
  // thousands in a national survey) are not made again at each choice.
  explicit ChoixAnalyse(AnalyseEtat& etat, TmReconstruction* reconstruction = nullptr, QWidget* parent = nullptr);

  // The dialog opened last by a list button, while it is open.
  QDialog* dialogue() const { return dialogue_; }

 private:
  QWidget* selecteur(const QString& role, const QString& libelle);
  QWidget* plusieurs(const QString& role, const QList<Variable>& choisies, const QString& texteBouton);
  QWidget* tuiles();

  QPointer<AnalyseEtat> etat_;
  TmReconstruction* reconstruction_;
  QPointer<QDialog> dialogue_;
};

class ChoixGuide : public QWidget {
  Q_OBJECT

 public:
  ChoixGuide(AnalyseEtat& etat, std::function<void()> ouvrirCodage, bool compact, QWidget* parent = nullptr);

  // The question an analysis answers: 0 describe, 1 compare, 2 relate, 3 go
  // further.
  static int _question(Analyse analyse);
  static QStringList reponses();
  // What choosing answer i does, also when it is already chosen.
  void choisir(int i);

 private:
  QPointer<AnalyseEtat> etat_;
  std::function<void()> ouvrirCodage_;
};

class DialogueVariables : public TmDialogue {
  Q_OBJECT

 public:
  DialogueVariables(AnalyseEtat& etat, const QString& role, const QString& titre, QWidget* parent);

 private:
  void remplir();

  QPointer<AnalyseEtat> etat_;
  QString role_;
  TmReconstruction* reconstruction_;
  QPointer<TmListeFenetree> lignes_;
};

class VariablesAnalyse : public QWidget {
  Q_OBJECT

 public:
  explicit VariablesAnalyse(AnalyseEtat& etat, QWidget* parent = nullptr);

  // The variables the search shows, in table order.
  static QList<Variable> trouvees(const QList<Variable>& variables, const QString& recherche);
  TmControleurTexte* recherche() const { return recherche_; }

 private:
  QWidget* liste();

  QPointer<AnalyseEtat> etat_;
  TmControleurTexte* recherche_;
  TmReconstruction* reconstruction_;
};

}  // namespace tessamuro

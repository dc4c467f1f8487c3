// The results of the advanced analyses: regressions, principal component,
// correspondence and multiple correspondence analyses, clustering and paired
// measures. Every result is told the same way: a card with the method's name,
// its key figures and notes; the conditions of use, met or not; its tables;
// a note on what the colours mean; and plain sentences.
//
// Rules kept:
// - a missing reply field never fails the view: a missing number is an empty
//   text, a missing p-value counts as 1 (never clear), a missing count as 0,
//   a missing list as an empty one;
// - the constant of a regression is never highlighted;
// - the view holds no state: it is built anew from the result each time the
//   analysis screen rebuilds, in the language in force then.
#pragma once

#include "design/bouton.h"
#include "design/composants_donnees.h"
#include "design/composants_factoriel.h"
#include "moteur/resultat.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace tessamuro {


// A variable or category with its coordinates on the axes.
struct RecordPoint {
  QString libelle;
  Json coordonnees;
};

class ResultatAvance : public QWidget {
  Q_OBJECT

 public:
  ResultatAvance(Resultat resultat, bool compact, std::function<void()> ajouterAuxDonnees,
                 std::optional<QString> reponse, QWidget* parent = nullptr);

  // Whether the view has something to show for this kind of result.
  static bool prend(GenreResultat genre);

  // The add-to-data button of a clustering, when the view was given the action.
  TmBouton* boutonAjouter() const { return ajouter_; }

  // The blocks of its own; the card, conditions, tables, notes and sentences
  // are the analysis screen's (AnalyseVue).
  static QWidget* _tableau(std::vector<TmColonne> colonnes, std::vector<std::vector<TmCase>> lignes);
  QString _manquants() const;
  static QString _intervalle(const Json& intervalle);

  // The factor-axis blocks.
  const Json& _axes() const;
  QString _deuxAxes() const;
  QWidget* _tableAxes() const;
  static std::vector<TmPointFactoriel> _points(const QList<RecordPoint>& records, int serie = 0);
  QWidget* _plan(std::vector<TmPointFactoriel> points, bool cercle = false, const QStringList& series = {}) const;
  QWidget* _tablePoints(const QString& titre, const QList<RecordPoint>& records, bool reperer = false) const;

 private:
  QList<QWidget*> construire();
  QList<QWidget*> _regression(bool logistique) const;
  QList<QWidget*> _apparies() const;
  QList<QWidget*> _acp() const;
  QList<QWidget*> _afc() const;
  QList<QWidget*> _acm() const;
  QList<QWidget*> _classification();

  Resultat resultat_;
  bool compact_;
  std::function<void()> ajouterAuxDonnees_;
  std::optional<QString> reponse_;
  QPointer<TmBouton> ajouter_;
};

namespace resultat_avance {

// The overall mean of each variable of a clustering: the groups' profile
// values weighted by their sizes (none counts as 0); 0 for every variable
// when no one is in a group.
std::vector<double> moyennesEnsemble(const std::vector<double>& effectifs, const Json& profils, qsizetype variables);
// Whether a group's value stands out: more than a quarter away from a
// non-zero overall mean. A missing value never does.
bool ressort(std::optional<double> valeur, double moyenne);

}  // namespace resultat_avance

}  // namespace tessamuro

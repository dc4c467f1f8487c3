// The screen of the analysis step: its empty states, the analysis tabs, the
// message strip and the non-probability warning, the variable panel, and the
// result of the last computation dispatched to the view of its kind. It keeps
// no state of its own: every change of the analysis state rebuilds it whole,
// through one `TmReconstruction` that keeps the user's place (the variable
// panel itself, the focus, the scroll offsets).
// It also holds the blocks every result view shares: the test card, the
// short reading (`Phrase`), the wide table and the weighting's name.
#pragma once

#include "design/composants_donnees.h"
#include "design/zones.h"
#include "features/analyse/analyse_etat.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace tessamuro {

class TmReconstruction;

// One sentence: the short reading of a result, which the compact layout puts
// first under the heading "En bref" / "In short".
class Phrase : public TmSelonGabarit {
  Q_OBJECT

 public:
  explicit Phrase(const QString& texte, QWidget* parent = nullptr);
  const QString& texte() const { return texte_; }

 protected:
  QWidget* construire(bool compact) override;

 private:
  QString texte_;
};

// What a result view reads beside its result, taken from the analysis state
// when the screen is built: the layout, the display names of the chosen
// variables, the weighted companions and the actions of the view's controls.
struct ContexteVue {
  bool compact = false;
  QString mesureVariable;  // the level of the variable in the role "variable"
  // The cross button: a variable chosen and another one to cross it with.
  bool croisable = false;
  std::function<void()> croiser;
  QSet<VueCroise> vues{VueCroise::effectifs, VueCroise::enLigne};
  std::function<void(VueCroise)> basculerVue;
  // Display names of the variables in the roles; none when a role is empty.
  std::optional<QString> ligne, colonne, mesure, groupe;
  bool methodeChoisie = false;  // correlations: the user chose the coefficient
  QString redressement;         // the weighting variable's display name
  std::optional<Resultat> triPondere;
  std::optional<Json> croisePondere;
  std::optional<Nombres> moyennesPonderees;
};

class AnalyseVue : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> voirDonnees;
    std::function<void()> ouvrirCodage;
    std::function<void()> ouvrirIndicateurs;
  };

  AnalyseVue(AnalyseEtat& etat, bool simple, bool compact, Actions actions, QWidget* parent = nullptr);

  AnalyseEtat& etat() const { return *etat_; }
  bool simple() const { return simple_; }
  bool compact() const { return compact_; }

  // The analyses offered as tabs: the five below "expliquer".
  static const QList<Analyse>& _simples();
  // The labels of the tabs and the one shown selected.
  static QStringList libellesOnglets();
  static int ongletChoisi(Analyse analyse);
  // What choosing tab i does.
  void choisirOnglet(int i);

  // The content in a scroll area padded 24 on every side.
  static QWidget* _centre(QWidget* contenu);
  static QWidget* _phrase(const QString& texte) { return new Phrase(texte); }
  // A test card: title (with "Test proposé par Tessamuro" when `propose`),
  // the test line, notes, conditions met or not, and the reading.
  static QWidget* _carteTest(const QString& ligne, const QString& titre, const QStringList& complements = {},
                             const QList<std::pair<bool, QString>>& conditions = {},
                             const std::optional<QString>& interpretation = std::nullopt, bool propose = true);
  // The conditions of use, one row each: a check mark in a circle when met,
  // a warning triangle when not, and the text.
  static QWidget* _conditions(const QList<std::pair<bool, QString>>& conditions);
  // A table that scrolls inside a box of rows × 40 + 48 + 2 pixels.
  static QWidget* _tableauLarge(std::vector<TmColonne> colonnes, std::function<std::vector<TmCase>(int)> cellules,
                                int lignes);
  // A fitted, unsorted table: every row laid out, widths scaled to the space.
  static QWidget* _tableau(std::vector<TmColonne> colonnes, std::vector<std::vector<TmCase>> lignes);
  // A note under a table or in a card.
  static QWidget* note(const QString& texte);
  // The line on people left out, "" when none was.
  static QString _ecartes(const Resultat& resultat);
  // The sentence on missing answers, also when there are none.
  static QString _nonReponses(const Resultat& resultat);
  // The display name of the weighting variable, or "".
  QString _redressement() const;
  // The blocks under the choices.
  QList<QWidget*> _resultat() const;
  // What the result views read from the state.
  ContexteVue contexte() const;

  // The result views, one per kind of result.
  static QList<QWidget*> _tri(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _choixMultiple(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _resume(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _croise(const ContexteVue& c, const Resultat& r);
  // The text of the inner cell (i, j) of a cross table.
  static QString _case(const ContexteVue& c, const Resultat& r, qsizetype i, qsizetype j);
  // The conditions line of a cross table's test: met, and its text.
  static std::pair<bool, QString> _conditionKhi2(const Json& test);
  static QList<QWidget*> _croisePondere(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _moyennes(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _moyennesPonderees(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _correlations(const ContexteVue& c, const Resultat& r);
  static QList<QWidget*> _fiabilite(const ContexteVue& c, const Resultat& r);
  // In the compact layout the sentences come first; sentences inside a card
  // stay where they are.
  static QList<QWidget*> ordonner(QList<QWidget*> blocs, bool compact);
  // Adds the groups of a clustering to the data and says how it went.
  void ajouterGroupes();

  // The screen's own sentences, in the language in force.
  static QString texteMiseEnGarde();
  static QString texteNonProbabiliste(Technique technique);
  static QString textePonderationEchouee(const QString& variable);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* construire();
  QWidget* etatVide() const;
  QWidget* travail();
  QWidget* onglets();
  QList<QWidget*> blocsDuGenre(const Resultat& resultat) const;

  QPointer<AnalyseEtat> etat_;
  bool simple_;
  bool compact_;
  Actions actions_;
  QVBoxLayout* racine_;
  TmReconstruction* reconstruction_;
};

}  // namespace tessamuro

// The live state of the analysis step: the analysis shown, the variables
// chosen for each role of every analysis, the options, the cross-table views,
// and the result of the current recipe with its weighted companions. It
// follows the data state: every reread, filter or plan change recomputes the
// result on the rows the filters show.
//
// Rules kept:
// - the engine is never called on the window's thread: a computation runs
//   on a worker over a copy of the table and rows; one at most is in flight
//   (the engine cannot be stopped), a newer one waits and replaces any still
//   waiting, and a result for superseded choices is dropped;
// - a preparation clears the result at once; while its computation runs the
//   state is busy (`occupe`);
// - results are kept by recipe signature for the data they came from; any
//   notification of the data state drops them all;
// - a result keeps the rows it was computed on, so the groups of a
//   clustering go to the respondents that were analysed;
// - the report asks for the results it cites through `demander`: a kept one
//   is answered at once, a missing one is computed on the same worker after
//   the current choices' computation, and `resultatGarde` tells it arrived.
#pragma once

#include "design/genres.h"
#include "donnees/tableau.h"
#include "echantillon/plan.h"
#include "features/donnees/donnees_etat.h"
#include "moteur/atelier.h"
#include "moteur/moteur_natif.h"
#include "moteur/resultat.h"
#include "resultats/recette.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <tuple>
#include <vector>

namespace tessamuro {

// The percentage views of a cross table, in the order shown.
enum class VueCroise { effectifs, enLigne, enColonne, surTotal };

// What one computation of a recipe gives, with the data it came from.
struct CalculAnalyse {
  std::optional<Resultat> resultat;
  std::optional<Resultat> triPondere;
  std::optional<Json> croisePondere;
  std::optional<Nombres> moyennesPonderees;
  std::optional<QString> erreur;  // the engine's code for the main result
  // A weighting applies but its weights or weighted table could not be had.
  bool ponderationEchouee = false;
  Tableau tableau;  // keeps the rows alive
  Lignes lignes;    // the rows the result was computed on
};

// Everything a computation reads, copied so that it may run anywhere.
struct DemandeAnalyse {
  MoteurNatif moteur;
  Tableau tableau;
  Lignes lignes;
  Recette recette;
  std::optional<Ponderation> ponderation;
};

namespace analyse_etat {

// The result of the recipe and its weighted companions. Only ErreurMoteur is
// caught; it never touches a state.
CalculAnalyse calculer(const DemandeAnalyse& demande);
// Post-stratification weights of the rows, computed over every row of the
// table; none when the weighting cannot apply (its variable missing, a
// category without a share). ErreurMoteur reaches the caller.
std::optional<std::vector<double>> _poids(const MoteurNatif& moteur, const Tableau& tableau, const Lignes& lignes,
                                          const Ponderation& ponderation);
// The analysis a single-variable role belongs to.
std::optional<Analyse> analyseDuRole(const QString& role);

}  // namespace analyse_etat

class AnalyseEtat : public QObject {
  Q_OBJECT

 public:
  // Follows `donnees`, with the engine beside the program.
  explicit AnalyseEtat(DonneesEtat& donnees, QObject* parent = nullptr);
  // With the given engine; none for no engine.
  AnalyseEtat(DonneesEtat& donnees, std::optional<MoteurNatif> moteur, QObject* parent = nullptr);
  ~AnalyseEtat() override;

  DonneesEtat& etatDonnees() const { return *donnees_; }
  const std::optional<MoteurNatif>& moteur() const { return moteur_; }
  Analyse analyse() const { return analyse_; }
  const QMap<QString, QString>& roles() const { return roles_; }
  const QStringList& correlees() const { return correlees_; }
  const QStringList& items() const { return items_; }
  const QStringList& avancees() const { return avancees_; }
  int k() const { return k_; }
  const std::optional<QString>& methode() const { return methode_; }
  const QSet<VueCroise>& vues() const { return vues_; }
  const QString& recherche() const { return recherche_; }
  const std::optional<Resultat>& resultat() const { return calcul_.resultat; }
  const std::optional<Resultat>& triPondere() const { return calcul_.triPondere; }
  const std::optional<Json>& croisePondere() const { return calcul_.croisePondere; }
  const std::optional<Nombres>& moyennesPonderees() const { return calcul_.moyennesPonderees; }
  const std::optional<QString>& erreur() const { return calcul_.erreur; }
  bool ponderationEchouee() const { return calcul_.ponderationEchouee; }
  const std::optional<MessageDonnees>& message() const { return message_; }
  // Whether the result of the current choices is being computed.
  bool occupe() const { return attendu_; }

  // The rows the filters accept, in table order; empty without a table.
  Lignes lignes() const;
  // A workshop over the engine, the table and `lignes`; none without either.
  std::optional<Atelier> atelier() const;
  Recette recette() const;
  const Variable* variable(const QString& role) const;
  QList<Variable> candidates(const QString& role) const;
  QList<Variable> variablesCorrelees() const;
  QList<Variable> variablesItems() const;
  QList<Variable> variablesAvancees() const;
  QString methodeUtilisee() const;
  std::optional<QString> roleLibre(const Variable& variable) const;
  bool utilisee(const Variable& variable) const;
  // A result kept for this recipe over the current data, or nothing.
  const CalculAnalyse* garde(const Recette& recette) const;
  // What the report gets for a recipe: the kept result; else, when the
  // engine, the table and the recipe's variables are there, `enCours` while
  // it is computed on the worker (asked once, after the current choices'
  // computation); else neither: it cannot be computed.
  struct Demande {
    const CalculAnalyse* calcul = nullptr;
    bool enCours = false;
  };
  Demande demander(const Recette& recette);

  void toucher(const Variable& variable);
  void choisir(const QString& role, const QString& id);
  void basculer(const QString& role, const QString& id);
  void montrer(Analyse analyse);
  void croiser();
  void choisirGroupes(int k);
  void choisirMethode(const QString& methode);
  // Sets the variable list's search text: the list alone follows, through
  // rechercheChangee (the pickers and the result do not depend on it).
  void chercherVariable(const QString& texte);
  void basculerVue(VueCroise vue);
  // `variable`: the name of a variable the message announces as added; the
  // message then also ends once the data hold no variable of that name (its
  // addition undone from the data history).
  void dire(const QString& texte, TmGenreAlerte genre, const QString& variable = {});
  void fermerMessage();
  // Adds the groups of the clustering shown to the data as a new variable;
  // its name, or none (no clustering result, or the project refused). The
  // data are read again, on a worker for a large table: what follows goes
  // through etatDonnees().ensuite().
  std::optional<QString> ajouterTypologie(const QString& libelle, const QStringList& groupes);

 signals:
  void changed();
  // The variable list's search text changed (changed() is not emitted).
  void rechercheChangee();
  // A result asked by `demander` was computed (or dropped with its data).
  void resultatGarde();

 private:
  void preparer();
  void nettoyer(const Tableau& tableau);
  bool passe(const Tableau& tableau, const QString& id, Analyse analyse, const QString& role) const;
  void lancer(DemandeAnalyse demande, quint64 generation, quint64 epoque, const QString& signature);
  void termine(CalculAnalyse calcul, quint64 generation, quint64 epoque, const QString& signature);
  void preparerEtNotifier();
  void lancerSuivante();

  QPointer<DonneesEtat> donnees_;
  // The rows of the last call of lignes(), with the table (a copy, so that a
  // table read later cannot be taken for it) and the filters they are of: a
  // search or a sort on the data screen changes neither, and walking a
  // million rows again at each letter would hold the window.
  struct LignesGardees {
    Tableau tableau;
    QList<FiltrePtr> filtres;
    Lignes lignes;
  };
  mutable std::optional<LignesGardees> lignesGardees_;
  std::optional<MoteurNatif> moteur_;
  Analyse analyse_ = Analyse::tri;
  QMap<QString, QString> roles_;
  QStringList correlees_, items_, avancees_;
  int k_ = 3;
  std::optional<QString> methode_;
  QSet<VueCroise> vues_{VueCroise::effectifs, VueCroise::enLigne};
  QString recherche_;
  CalculAnalyse calcul_;
  std::optional<MessageDonnees> message_;
  QString variableAnnoncee_;  // the variable the message announces, if any

  // The worker: the computation in flight, the one waiting, and which
  // preparation and which data the results belong to.
  bool enCours_ = false;
  std::optional<std::tuple<DemandeAnalyse, quint64, quint64, QString>> enAttente_;
  quint64 generation_ = 0;
  quint64 epoque_ = 0;
  bool attendu_ = false;
  QHash<QString, CalculAnalyse> gardes_;
  // Computations asked by the report, in order, by signature.
  QList<std::pair<DemandeAnalyse, QString>> demandes_;
};

}  // namespace tessamuro

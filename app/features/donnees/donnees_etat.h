// The live state of a project's data as the data, analysis and report steps
// show it: the data table, the stored filters, the sampling plan, the search,
// the chosen column and its sort, the open tab, a pending message and the
// rows shown. The analysis and report states follow its changed() signal.
//
// Rules kept: the project file is never held open; each read or write opens
// it, does its work and closes it, also when the work fails, so the close
// guard and other screens may open it at any time. The data changes only
// through `operer` (a Donnees operation, then a reread, whatever happened);
// the filters are written to the element "filtres" and are neither logged nor
// undoable. A file that cannot be read leaves a state without table, never an
// error; a damaged derived variable or filter is left out and said.
#pragma once

#include "design/genres.h"
#include "donnees/donnees.h"
#include "donnees/filtres.h"
#include "donnees/tableau.h"
#include "echantillon/plan.h"
#include "projet/historique.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <type_traits>

namespace tessamuro {

class FichierProjet;

// A pending message of the data screen.
struct MessageDonnees {
  QString texte;
  TmGenreAlerte genre = TmGenreAlerte::information;

  friend bool operator==(const MessageDonnees&, const MessageDonnees&) = default;
};

class DonneesEtat : public QObject {
  Q_OBJECT

 public:
  // The tabs of the data screen.
  static constexpr int ongletTableau = 0;
  static constexpr int ongletDictionnaire = 1;

  // Reads the project at once.
  explicit DonneesEtat(const QString& chemin, QObject* parent = nullptr);
  // Reads the project on a worker, so that a national survey's table (seconds
  // to read) does not hold the window: chargement() until the read is taken.
  struct SurUnTravailleur {};
  DonneesEtat(const QString& chemin, SurUnTravailleur, QObject* parent = nullptr);

  const QString& chemin() const { return chemin_; }
  // A read on a worker is under way and the state has no table yet: the
  // screens say that they read the data, and offer nothing else.
  bool chargement() const { return chargement_; }
  // None when the last read of the project file failed.
  const std::optional<Tableau>& tableau() const { return tableau_; }
  // The stored filters, in stored order; a new list at every change.
  const QList<FiltrePtr>& filtres() const { return filtres_; }
  const PlanEchantillon& plan() const { return plan_; }
  const QString& recherche() const { return recherche_; }
  // The chosen variable, which is also the sort column.
  const std::optional<QString>& idChoisi() const { return idChoisi_; }
  TmTri tri() const { return tri_; }
  int onglet() const { return onglet_; }
  const std::optional<MessageDonnees>& message() const { return message_; }
  // The rows of the table that pass the filters and the search, sorted by the
  // chosen column unless its sort is `aucun`; empty without a table.
  //
  // On a table of at least cellulesDifferees() cells, a choice, a sort, a
  // search or a filter computes its rows on a worker: until they arrive (a
  // second changed()), the rows of the last view stay, and vueEnCours() is
  // true; the latest request wins. A read of the table computes them at once.
  const QList<const Ligne*>& lignes() const { return lignes_; }
  bool vueEnCours() const { return vueEnCours_; }
  // Cells (rows times variables): smaller tables' views take a few
  // milliseconds and stay synchronous.
  static constexpr qint64 cellulesDiffereesParDefaut = 2'000'000;
  qint64 cellulesDifferees() const { return cellulesDifferees_; }
  void setCellulesDifferees(qint64 cellules) { cellulesDifferees_ = cellules; }
  // The table has that many cells or more: its views, rereads and counts go to workers.
  bool grand() const;

  // Reads the table, the filters and the plan again in one open-read-close;
  // a project or file-system error leaves no table (and no chosen column).
  // Forgets the chosen column when its variable is gone. Notifies.
  void relire();
  // The same read on a worker: the state keeps what it holds, and shows,
  // until the read is taken (then notifies). A read or an operation made
  // meanwhile on the window's thread supersedes it; a newer request reads
  // again once the running one ends.
  void relireAilleurs();
  void fermerMessage();
  // An operation of this state is written and its reread runs on a worker:
  // the table shown is older than the file until it is taken.
  bool relectureEnCours() const { return relectureAPrendre_; }
  // Runs `suite` once the table shown holds this state's last change: at
  // once when no reread runs, else as the read is taken, before its single
  // notification (suites in the order given). Dropped with the state.
  void ensuite(std::function<void()> suite);

  // Runs one data operation on the project file (opened, then closed also on
  // failure), then rereads and notifies whether it succeeded or not; returns
  // the action's value or rethrows its error after the reread. Shows nothing:
  // the caller words the error (donnees_textes::messageDonnees).
  //
  // On a table of at least cellulesDifferees() cells the write alone is
  // made here (its error still thrown at once) and the reread runs on a
  // worker (a derived column over a million rows, or every answer after an
  // import): the table shown stays until it is taken, relectureEnCours()
  // meanwhile. What follows from the change on the screens goes through
  // ensuite(). An operation, a filter or a reread asked meanwhile makes the
  // worker read again once it ends, so that the read taken holds them all;
  // an operation that left the file as it was reads nothing.
  template <typename Action>
  std::invoke_result_t<Action&, Donnees&> operer(Action&& action) {
    using Resultat = std::invoke_result_t<Action&, Donnees&>;
    if constexpr (std::is_void_v<Resultat>) {
      executer([&](Donnees& d) { action(d); });
    } else {
      std::optional<Resultat> r;
      executer([&](Donnees& d) { r.emplace(action(d)); });
      return std::move(*r);
    }
  }

  // Runs a data operation that only reads (a name to propose) on the project
  // file, opened then closed also on failure, without rereading: the file
  // has not changed, and a reread of a large table holds the window for
  // seconds. Returns the action's value or rethrows its error.
  template <typename Action>
  std::invoke_result_t<Action&, Donnees&> consulter(Action&& action) {
    using Resultat = std::invoke_result_t<Action&, Donnees&>;
    std::optional<Resultat> r;
    avecFichier([&](FichierProjet& f) {
      Donnees donnees(f);
      r.emplace(action(donnees));
    });
    return std::move(*r);
  }

  // Chooses a variable (none: no choice); a new choice drops the sort.
  void choisir(const std::optional<QString>& id);
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  // The variable's current name; the identifier itself without a table or
  // for a variable no longer in it.
  QString nomDe(const QString& id) const;
  void chercher(const QString& texte);
  // The data history; none when the file cannot be read (an empty history
  // is a project without change). Rereads nothing.
  std::optional<QList<EntreeHistorique>> historique();
  void montrerOnglet(int onglet);
  // A tap on a column's header: the first selects it (no sort), the next ones
  // cycle its sort: ascending, descending, none.
  void toucherColonne(const QString& id);
  // The chosen variable of the table, or nullptr.
  const Variable* variableChoisie() const;
  // Whether a search or a filter restricts the rows shown.
  bool restreint() const;

  // Filters: each change stores the new list, recomputes the rows shown and
  // notifies, without reading the table again. A list that cannot be stored
  // stays as it was stored, and the state says so.
  void ajouterFiltre(FiltrePtr filtre);
  // Removes that very filter object; an equal filter stays.
  void retirerFiltre(const FiltrePtr& filtre);
  // Clears the search and the filters together.
  void toutMontrer();

  // The state's own sentences, in the language in force.
  static QString texteFiltreNonEnregistre();
  static QString texteElementAbime();

 signals:
  void changed();

 private:
  // Opens the project file, runs the action, closes the file on every path.
  void avecFichier(const std::function<void(FichierProjet&)>& action);
  void executer(const std::function<void(Donnees&)>& action);
  // What one read of the project file gives.
  struct Lecture;
  static void lireDans(FichierProjet& fichier, Lecture& lecture, const Tableau* avant,
                       const std::optional<historique::Repere>& repereAvant);
  // Takes a read: the table (none after a failure), the filters and plan
  // read, the message and choice that follow. Notifies.
  void prendre(Lecture lecture);
  QCoro::Task<> lireSurUnTravailleur();
  // Asks the worker for a read (starting it unless it runs).
  void demanderLecture();
  // Notifies, or only notes it while the suites of a read run.
  void notifier();
  // Reads again; `apresAction` says that the file changed since the last read
  // by one action of this state alone, so that the answers need be read
  // again only when the history says they may have changed.
  void relire(bool apresAction);
  // Whether the file is still as the last read left it (where its history
  // stands, and its time of change).
  bool commeLu(FichierProjet& fichier) const;
  // Recomputes the rows shown: at once, or on a worker when `differable`
  // and the table is large.
  void calculerVue(bool differable = true);
  void lancerVue();
  OptionsVue optionsVue() const;
  void ecrireFiltres(const QList<FiltrePtr>& filtres);

  QString chemin_;
  std::optional<Tableau> tableau_;
  // Where the file stood when the answers of `tableau_` were read, or after
  // a later change of this state's own that left them as they were.
  std::optional<historique::Repere> repere_;
  QList<FiltrePtr> filtres_;
  PlanEchantillon plan_;
  QString recherche_;
  std::optional<QString> idChoisi_;
  TmTri tri_ = TmTri::aucun;
  int onglet_ = ongletTableau;
  std::optional<MessageDonnees> message_;
  bool messageAbime_ = false;  // the pending message is the damaged-element one
  QList<const Ligne*> lignes_;
  qint64 cellulesDifferees_ = cellulesDiffereesParDefaut;
  bool vueEnCours_ = false;   // a deferred view is asked for and not yet shown
  bool vueLancee_ = false;    // a worker is computing one
  quint64 demandeVue_ = 0;    // counts the views asked for
  bool chargement_ = false;
  bool lectureAilleurs_ = false;  // a worker reads the file
  quint64 prises_ = 0;            // counts the reads taken
  quint64 demandes_ = 0;          // counts the reads asked of a worker
  quint64 demandeServie_ = 0;     // the last of them that a read taken since answers
  // The worker's next read is whole: the file may have changed since the
  // read of `tableau_` otherwise than by this state's own changes.
  bool entiere_ = false;
  // While a worker rereads, where the file stood after this state's last
  // change when every change since the read of `tableau_` is its own.
  std::optional<historique::Repere> attendu_;
  QList<std::function<void()>> suites_;
  bool relectureAPrendre_ = false;  // the table lacks this state's last change
  bool retenue_ = false;            // suites running: one notification for all
};

}  // namespace tessamuro

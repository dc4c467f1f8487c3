// The state of the home screen: the projects of the folder (readable,
// protected, unreadable), the load state, the one transient message and the
// selected destination. It owns no widget; the page rebuilds on changed().
// The list is read by `charger` on a worker thread, so that the window
// paints and answers while every project file is opened and checked: the
// worker lists a folder object of its own on a copy of the memory of project
// files (projet/memoire_projets.h), and the list, the side lists and what
// the worker learnt of the files come back to this thread in one step. A
// listing that started before another one already applied is dropped. A
// file-system error while listing becomes the state `erreur`, never an
// exception.
#pragma once

#include "design/genres.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QFutureWatcherBase;

namespace tessamuro {

struct Recensement;

// The tabs of the simple layouts, in their order.
enum class OngletSimple { enquetes, bibliotheque, assistant, plus };

class AccueilEtat : public QObject {
  Q_OBJECT

 public:
  enum class Etat { chargement, pret, erreur };

  explicit AccueilEtat(DepotProjets& projets, QObject* parent = nullptr);

  Etat etat() const { return etat_; }
  const QList<ResumeProjet>& projets() const { return projets_; }
  int illisibles() const { return illisibles_; }
  const QStringList& proteges() const { return proteges_; }
  const std::optional<QString>& message() const { return message_; }
  TmGenreAlerte genreMessage() const { return genreMessage_; }
  int destination() const { return destination_; }
  // The floating assistant button shows its label (the first seconds only).
  bool assistantDeplie() const { return assistantDeplie_; }
  const QString& recherche() const { return recherche_; }
  // The simple layouts: the open tab, the library section (0 templates,
  // 1 questions, 2 census) and whether the mobile search field is open.
  OngletSimple onglet() const { return onglet_; }
  int partieBibliotheque() const { return partieBibliotheque_; }
  bool rechercheOuverte() const { return rechercheOuverte_; }
  DepotProjets& depot() const { return projets_depot_; }
  // The census once loaded; the layouts offer its card and section only then.
  const std::shared_ptr<const Recensement>& recensement() const { return recensement_; }

  // Lists the folder; replaceable in tests to stand for a folder that fails.
  // It runs on a worker, on a folder object of its own.
  std::function<QList<ResumeProjet>(DepotProjets&)> lister = [](DepotProjets& d) { return d.lister(); };

  // The store of standalone questionnaires: the sub-folder "Questionnaires",
  // made anew at each use.
  DepotProjets questionnaires() const;

  // The projects whose lower-cased name contains the trimmed, lower-cased
  // search text, in list order; every project when it is blank. No accent
  // folding: "enquete" does not find "Enquête".
  QList<ResumeProjet> projetsAffiches() const;
  // The listed project at this path, compared as the file system compares paths.
  std::optional<ResumeProjet> projetAuChemin(const QString& chemin) const;

  // Reloads the list on a worker; the state changes when the list is back.
  // `fini` runs after the reload (not when the state was destroyed first).
  void charger(std::function<void()> fini = {});
  // The same, for a flow that waits until the list is applied.
  QCoro::Task<> recharger();
  // The same on this thread, for a flow that needs the list at once.
  void chargerMaintenant();
  // A listing runs on a worker.
  bool enLecture() const { return lecturesLancees_ > lecturesFinies_; }
  // Replaces the message; none removes it.
  void dire(const std::optional<QString>& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void setDestination(int destination);
  // Told to the live button rather than by a rebuild, so that it folds with its animation.
  void setAssistantDeplie(bool deplie) { assistantDeplie_ = deplie; }
  void setRecherche(const QString& texte);
  void setOnglet(OngletSimple onglet);
  void setPartieBibliotheque(int partie);
  void setRechercheOuverte(bool ouverte);
  void setRecensement(std::shared_ptr<const Recensement> recensement);
  // Takes the place the user was at on another home screen (destination,
  // tab, library section, whether the mobile search is open) and its census,
  // so that the census section is there at once: a setting
  // changed from the home screen rebuilds it, and the user stays where he was.
  void reprendrePlace(const AccueilEtat& autre);

  // Opens the project at the summary's path, runs `action`, closes the file on
  // every path. When the file does not open or the action raises ErreurProjet,
  // shows the damaged-file message (the wrong-password one when the file
  // needs a password the run does not know) and answers false; other
  // failures pass.
  bool avec(const ResumeProjet& projet, const std::function<void(FichierProjet&)>& action);
  // That message, for a file that did not open for this reason.
  void direRefus(RaisonErreurProjet raison);

  // The one sentence of the damaged-file message.
  static QString texteAbime();

  // What a listing gives back (accueil_etat.cpp).
  struct Listage;

 signals:
  void changed();
  // The list was read successfully (after the rebuild).
  void charge();
  // The listing of that number is back, applied or dropped.
  void lectureFinie(quint64 numero);

 private:
  // Starts a listing; its watcher reports once the list is applied.
  QFutureWatcherBase* lancerLecture();
  void appliquer(quint64 numero, Listage lu);

  DepotProjets& projets_depot_;
  // Listings are numbered as they start; one that started before the last
  // one applied is dropped.
  quint64 lecturesLancees_ = 0;
  quint64 lecturesFinies_ = 0;
  quint64 lectureAppliquee_ = 0;
  Etat etat_ = Etat::chargement;
  QList<ResumeProjet> projets_;
  int illisibles_ = 0;
  QStringList proteges_;
  std::optional<QString> message_;
  TmGenreAlerte genreMessage_ = TmGenreAlerte::information;
  int destination_ = 0;
  bool assistantDeplie_ = true;
  QString recherche_;
  OngletSimple onglet_ = OngletSimple::enquetes;
  int partieBibliotheque_ = 0;
  bool rechercheOuverte_ = false;
  std::shared_ptr<const Recensement> recensement_;
};

}  // namespace tessamuro

// The registry of pending writes. Text typed into answers and editors reaches
// the project file after a short pause; every object that holds such unsaved
// changes registers here with two functions (are changes pending, write them
// now), so that the close guard can flush everything before the window goes.
// Everything runs on the UI thread.
//
// A write that fails is never dropped: it stays pending, the registry keeps
// reporting it, and the next flush tries it again and reports the failure.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

// A one-shot timer on the UI event loop. Tests replace the factory with a
// fake clock.
class Minuterie {
 public:
  virtual ~Minuterie() = default;
  // Starts again from zero when already running.
  virtual void demarrer(int millisecondes, std::function<void()> rappel) = 0;
  virtual void arreter() = 0;
  virtual bool active() const = 0;
};

using FabriqueMinuterie = std::function<std::unique_ptr<Minuterie>()>;
// The factory every delayed writer uses; by default one QTimer each.
FabriqueMinuterie& fabriqueMinuteries();
std::unique_ptr<Minuterie> nouvelleMinuterie();

class Enregistrements {
 public:
  // Registers an owner (compared by address) or replaces its pair, keeping its place.
  static void inscrire(const void* proprietaire, std::function<bool()> enAttente,
                       std::function<void()> enregistrer);
  static void retirer(const void* proprietaire);
  static bool modificationsEnAttente();
  // Writes every pending change now; true when every write succeeded and
  // nothing is pending afterwards. A failure of the project store, the file
  // system or a stored format marks the flush as failed and the others still
  // run; any other exception is a programming error and goes on.
  static bool toutEnregistrer();
  // True for the errors the application reports to the user (above).
  static bool estErreurRapportee(const std::exception_ptr& erreur);
  // Writes running on a worker that no flush can hurry (an import), counted
  // while a `TravailEnCours` lives: the window is not let close over them.
  static int travauxEnCours();
};

// One such write, from its start to its end.
class TravailEnCours {
 public:
  TravailEnCours();
  ~TravailEnCours();
  TravailEnCours(const TravailEnCours&) = delete;
  TravailEnCours& operator=(const TravailEnCours&) = delete;
};

// Delays each write by 400 ms; within the delay only the last write of a key
// runs, and writes of different keys are never merged or dropped.
class EcritureDifferee {
 public:
  static constexpr int delai = 400;

  EcritureDifferee();
  EcritureDifferee(const EcritureDifferee&) = delete;
  EcritureDifferee& operator=(const EcritureDifferee&) = delete;
  // Runs what is pending (a failure is kept, not thrown) and unregisters.
  ~EcritureDifferee();

  void differer(const QString& cle, std::function<void()> ecriture);
  // Runs every pending write at once. A failed write stays pending and the
  // first failure is thrown after the others were tried.
  void maintenant();
  // maintenant, then leaves the registry (even when a write failed).
  void fermer();
  bool enAttente() const;
  // Keys of the writes that failed and wait for the next attempt.
  QStringList enEchec() const;

 private:
  void expirer();
  // Runs one write; on a reported failure keeps it unless a newer write of
  // its key came meanwhile, and gives the error.
  std::exception_ptr executer(const QString& cle, const std::function<void()>& ecriture);

  std::unique_ptr<Minuterie> minuterie_;
  std::optional<QString> cle_;
  std::function<void()> ecriture_;
  std::vector<std::pair<QString, std::function<void()>>> echouees_;
};

}  // namespace tessamuro

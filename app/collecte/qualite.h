// Quality control of the received interviews: signs that invite a closer
// look at an interview (a duration far from the median, a phone interview
// without a position, a position far from the others, one rating on every
// scale, the same answers as an earlier interview), each interviewer's
// summary against the interviewer's assignment, the seeded back-check draw,
// and the assignments stored in the project file.
//
// The checks are a pure computation over values the caller read: they never
// touch the project file, write nothing and never fail on their inputs. A
// signal proves nothing; it only points at an interview. Names are compared
// exactly (no trimming, no case folding): "Nord" and "nord" are two people.
#pragma once

#include "donnees/tableau.h"
#include "projet/fichier_projet.h"
#include "projet/repondant.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

// A duration, to the microsecond.
using Duree = std::chrono::microseconds;

// In the order the checks run and a flagged interview lists its signals.
enum class Signal { dureeCourte, dureeLongue, sansPosition, positionEloignee, notesIdentiques, doublon };

// An interviewer's area and interview target; "" and 0 for none.
struct Affectation {
  QString zone;
  qint64 objectif = 0;
  friend bool operator==(const Affectation&, const Affectation&) = default;
};

// Interviewer name to assignment, in stored order.
using Affectations = std::vector<std::pair<QString, Affectation>>;

// One flagged interview.
struct Controle {
  Repondant repondant;
  QList<Signal> signaux;            // never empty, in the order of Signal
  std::optional<qint64> doublonDe;  // the first interview with the same answers, for a doublon
};

struct BilanEnqueteur {
  QString nom;
  int entretiens = 0;
  int refus = 0;
  std::optional<Duree> dureeMediane;
  int aVerifier = 0;
  Affectation affectation;
};

struct Qualite {
  int entretiens = 0;               // interviews considered
  QList<Controle> controles;        // highest interview number first
  QList<BilanEnqueteur> enqueteurs;  // in name order (character codes)
};

// A back-check drawn and logged.
struct ContreEnquete {
  qint64 graine = 0;
  QList<qint64> numeros;
};

namespace qualite {

// The fewest valid durations that turn the duration checks on, and the
// fewest positions that give a median position.
inline constexpr int minimumControles = 5;

// `repondants`: the project's live respondents (drafts and refusals
// included), for the refusals of each interviewer.
Qualite controler(const Tableau& tableau, const Affectations& affectations, const QList<Repondant>& repondants);

// Great-circle distance in km between two positions in degrees: haversine
// on a sphere of diameter 12742 km.
double distanceKm(double latitude1, double longitude1, double latitude2, double longitude2);

// The median of durations (the mean of the two middle ones for an even count,
// truncated to a whole microsecond); none for an empty list.
std::optional<Duree> mediane(std::vector<Duree> durees);
// The median of a non-empty list of reals (the plain mean of the two middle
// ones for an even count).
double medianeReels(std::vector<double> reels);

// A respondent's duration (end minus start), when both times exist and the
// end is not before the start.
std::optional<Duree> dureeValide(const Repondant& r);
// Not a draft, and consent not refused (a consent never asked counts as given).
bool estConsidere(const Repondant& r);

// `nombre` interview numbers drawn from the table's considered rows by the
// seeded partial shuffle, in increasing order. Throws std::invalid_argument
// ("tirage impossible") unless 1 <= nombre <= the number of those rows.
QList<qint64> tirerContreEnquete(const Tableau& tableau, qint64 graine, qint64 nombre);
// Draws with a fresh seed, then logs "contre_enquete" {"nombre", "graine",
// "numeros"} in the project file at `chemin`, opened for that alone. Errors
// of the file pass to the caller.
ContreEnquete lancerContreEnquete(const QString& chemin, const Tableau& tableau, qint64 nombre);

// The stored assignments, leniently: entries that are not objects, or whose
// "zone" is not a text or "objectif" not a number, are skipped; an absent or
// null "zone" is "", an absent or null "objectif" 0, a real target truncated.
Affectations lireAffectations(FichierProjet& projet);
// Replaces the element "affectations" by these, in this order; logs nothing.
void enregistrerAffectations(FichierProjet& projet, const Affectations& affectations);
// Sets one name's assignment: a stored name keeps its place, a new one comes
// last.
void affecter(Affectations& affectations, const QString& nom, const Affectation& affectation);

}  // namespace qualite

}  // namespace tessamuro

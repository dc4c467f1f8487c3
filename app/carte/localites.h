// The gazetteer of Côte d'Ivoire delivered with the program: named places
// with their position, kind and the areas around them. It finds a place by
// (part of) its folded name while the user types, names the nearest place of
// a GPS position, chooses the places to label in a map frame, and reads
// coordinates typed in decimal or in degrees, minutes and seconds.
//
// Rules kept here:
// - the reader fails the whole file only on what makes it unusable (not JSON,
//   not an object, "noms" or "lieux" not arrays, a position that is not a
//   number); a short or malformed place is skipped, a bad area position gives
//   an empty area;
// - searches fold both sides with the program's one folding; place names are
//   folded once, at the first search, never per keystroke;
// - the search, the nearest place and the coordinate reader never fail: they
//   give an empty list or none.
#pragma once

#include "systeme/json_souple.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

namespace tessamuro {

// Declared from the largest to the smallest place: the frame filter keeps the
// kinds up to a given one.
enum class GenreLocalite { ville, bourg, quartier, village, hameau, habitation, lieu };

struct Localite {
  QString nom;
  double latitude = 0;
  double longitude = 0;
  GenreLocalite genre = GenreLocalite::lieu;
  // The three areas around the place, from the largest; empty when unknown.
  QString zone1;
  QString zone2;
  QString zone3;

  // The areas around the place joined with ", ": the third, the second, then
  // the first, each once, the place's own name left out of the first two.
  QString situation() const;
};

class Localites {
 public:
  // Whether a place lies in a frame, bounds included, and is of a kind no
  // smaller than `genre`.
  struct DansLeCadre {
    GenreLocalite genre;
    double est, nord, ouest, sud;
    bool operator()(const Localite& l) const;
  };

  Localites() = default;
  explicit Localites(std::vector<Localite> lieux);

  // The gazetteer of a decoded file; raises ErreurReference.
  static Localites depuisJson(const Json& objet);
  // The gazetteer in this UTF-8 JSON text; raises ErreurReference.
  static Localites lire(const QByteArray& texte);

  const std::vector<Localite>& lieux() const { return lieux_; }

  // Up to `maximum` places whose folded name starts with, then contains, the
  // folded trimmed text, each group in file order; none for a text of fewer
  // than 2 folded characters. Stops at `maximum` prefix matches and tests
  // for substrings only while fewer than `maximum` are held.
  std::vector<Localite> chercher(const QString& texte, int maximum = 12) const;

  // The nearest town, small town, neighbourhood or village within 1.5 degrees
  // on each axis, with its distance in km (the first of equal distances).
  std::optional<std::pair<Localite, double>> plusProche(double latitude, double longitude) const;

  // The places of the frame, lazily and in file order.
  auto dansLeCadre(GenreLocalite genre, double est, double nord, double ouest, double sud) const {
    return lieux_ | std::views::filter(DansLeCadre{genre, est, nord, ouest, sud});
  }

 private:
  const std::vector<QString>& plies() const;

  std::vector<Localite> lieux_;
  // The folded names, in file order, made at the first search and kept; set
  // once, on the one thread that searches.
  mutable std::shared_ptr<std::vector<QString>> plies_;
};

namespace localites {

// The resource the gazetteer is read from.
inline constexpr const char* ressource = ":/carte/localites-civ.json";

// The gazetteer, read from the resource the first time a load succeeds and
// shared afterwards; none when it cannot be read (logged).
QCoro::Task<std::shared_ptr<const Localites>> chargerLocalites();

// The program's folding for search (pliage::plier).
QString plierTexte(const QString& texte);

// The kind of a letter of the file: "v", "b", "q", "l", "h", "i"; anything
// else is `lieu` (letters compared exactly).
GenreLocalite genre(const QString& lettre);

// Great-circle distance in km: haversine on a sphere of mean radius
// 6371.0088 km.
double distanceKilometres(double latitude1, double longitude1, double latitude2, double longitude2);

// (latitude, longitude) typed as two decimals ("5.36, -4.01", "5,36 -4,01")
// or in degrees, minutes and seconds with hemisphere letters (N, S, E, O, W,
// before or after each coordinate); none for anything else or out of range.
std::optional<std::pair<double, double>> lireCoordonnees(const QString& texte);

// The pair when |latitude| ≤ 90 and |longitude| ≤ 180.
std::optional<std::pair<double, double>> valides(double latitude, double longitude);

}  // namespace localites
}  // namespace tessamuro

// Charts: the settings a user chooses (kept with every result saved for the
// report, as JSON), the four kinds of chart data, which chart types suit
// which data, and the layout that turns data and settings into a `Dessin` of
// a given width without a font engine.
//
// Rules kept here:
// - the layout is pure and never fails: data it cannot draw gives a drawing
//   with the heading and the source line only;
// - numbers become text only through the caller's formatter, so the layout
//   has no language of its own;
// - no shape has a negative size: values below zero are held at the baseline.
#pragma once

#include "systeme/dessin.h"
#include "systeme/json_souple.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace tessamuro {

// The twelve chart types, stored by name.
enum class TypeGraphique {
  barresGroupees,
  barresEmpilees,
  barres,
  secteurs,
  anneau,
  courbes,
  aires,
  boites,
  radar,
  histogramme,
  nuage,
  chaleur,
};

// The order of the categories: as the data gives them, or by their totals.
enum class Ordre { questionnaire, croissant, decroissant };

// What the user chose for one chart. A title or subtitle that is none takes
// the caller's default; an empty one means none is drawn.
struct Reglages {
  std::optional<TypeGraphique> type;
  std::optional<QString> titre;
  std::optional<QString> sousTitre;
  bool valeurs = true;
  bool source = true;
  Ordre ordre = Ordre::questionnaire;
  // Index of the first series colour, stored as given; drawn modulo 6.
  int couleur = 0;

  // The changes of `avec`: an unset member keeps the field. The three
  // optional fields take an inner none to remove their value.
  struct Changements {
    std::optional<std::optional<TypeGraphique>> type;
    std::optional<std::optional<QString>> titre;
    std::optional<std::optional<QString>> sousTitre;
    std::optional<bool> valeurs;
    std::optional<bool> source;
    std::optional<Ordre> ordre;
    std::optional<int> couleur;
  };

  Reglages avec(const Changements& changements) const;

  // Lenient: a missing key or a value of the wrong kind gives the default.
  static Reglages deJson(const Json& objet);
  // The keys in the order "type", "titre", "sous_titre", "valeurs", "source",
  // "ordre", "couleur"; the first three only when set.
  Json enJson() const;

  bool operator==(const Reglages&) const = default;
};

// One series of a table: its name and one value per category.
struct Serie {
  QString nom;
  std::vector<double> valeurs;
  bool operator==(const Serie&) const = default;
};

// A table of categories by series.
struct Series {
  QStringList categories;
  std::vector<Serie> series;
  // Appended to graduations and some value labels: " %" or empty.
  QString unite;
  // Decimals of the values written on the chart.
  int decimales = 0;
  // The values are parts of one whole: pie and ring are offered.
  bool parts = false;
  // A square table of coefficients: a heat map only, never reordered.
  bool matrice = false;
  bool operator==(const Series&) const = default;
};

// Pairs of observations for a scatter plot.
struct Points {
  std::vector<double> xs;
  std::vector<double> ys;
  QString nomX;
  QString nomY;
  bool operator==(const Points&) const = default;
};

// Adjacent classes of a histogram: k + 1 ascending bounds and k counts.
struct Classes {
  std::vector<double> bornes;
  std::vector<qint64> effectifs;
  bool operator==(const Classes&) const = default;
};

struct Boite {
  QString nom;
  double minimum = 0;
  double premierQuartile = 0;
  double mediane = 0;
  double troisiemeQuartile = 0;
  double maximum = 0;
  bool operator==(const Boite&) const = default;
};

struct Boites {
  std::vector<Boite> boites;
  bool operator==(const Boites&) const = default;
};

using DonneesGraphique = std::variant<Series, Points, Classes, Boites>;

namespace graphique {

// The stored names of the members.
QString nom(TypeGraphique type);
QString nom(Ordre ordre);
std::optional<TypeGraphique> typeDeNom(const QString& nom);
std::optional<Ordre> ordreDeNom(const QString& nom);

// The chart types that suit the data; never empty, the first is the default.
std::vector<TypeGraphique> typesPossibles(const DonneesGraphique& donnees);

// The table with its categories in the asked order (a stable sort on the sum
// of each category over the series); a matrix is returned unchanged. Every
// series must hold one value per category.
Series _ordonner(const Series& series, Ordre ordre);

// Writes a value with a number of decimals in the caller's language; the
// empty text for a value that is not finite.
using Ecriture = std::function<QString(double valeur, int decimales)>;

// What the caller gives besides data and settings: the formatter, the width
// in points, the default title and subtitle, and the source line.
struct Entrees {
  Ecriture ecriture;
  double largeur = 450;
  QString titre;
  QString sousTitre;
  QString source;
};

// The chart laid out at `entrees.largeur`, as tall as its content.
Dessin dessiner(const DonneesGraphique& donnees, const Reglages& reglages, const Entrees& entrees);

// A rounded scale that holds [minimum, maximum].
struct Etendue {
  double bas = 0;
  double haut = 1;
  double pas = 0.25;
  bool operator==(const Etendue&) const = default;
};
Etendue _etendue(double minimum, double maximum);
// The graduation step for a range: 1, 2, 2.5, 5 or 10 times a power of ten,
// the smallest that is at least a quarter of the range.
double _pas(double etendue);
// bas, bas + pas, … up to haut.
std::vector<double> _graduations(double bas, double haut, double pas);
// The fewest decimals (0 to 3) that write the step exactly; 4 when none does.
int _decimales(double pas);

}  // namespace graphique

}  // namespace tessamuro

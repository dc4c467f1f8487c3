/*
 * Turns the census JSON into one Recensement value and splits its total into urban and rural
 * people. A load goes from chargerRecensement through the embedded reference to Recensement::lire,
 * which reads the national figures and hands each region to lireRegion, and its rings to
 * lireContours. A malformed value at any of these levels raises an exception, so no half-filled
 * census leaves the reader.
 */
#include "echantillon/recensement.h"

#include "l10n/texte_iu.h"
#include "systeme/json_strict.h"
#include "systeme/reference_embarquee.h"

#include <cmath>
#include <limits>

namespace tessamuro {

namespace {

std::vector<std::vector<QPointF>> lireContours(const Json& region) {
  std::vector<std::vector<QPointF>> contours;
  for (const Json& anneau : json_strict::tableau(region, "contours")) {
    if (!anneau.is_array())
      throw ErreurReference(texteIu("Un contour n'est pas un tableau.", "An outline ring is not an array."));
    std::vector<QPointF> points;
    points.reserve(anneau.size());
    for (const Json& point : anneau) {
      // More than two entries are accepted and the rest ignored: [-4.0, 5.3, 12] gives the point
      // (-4.0, 5.3).
      if (!point.is_array() || point.size() < 2)
        throw ErreurReference(texteIu("Un point de contour n'a pas deux nombres.",
                                      "An outline point does not hold two numbers."));
      const QString ou = QStringLiteral("contours");
      points.emplace_back(json_strict::nombre(point[0], ou), json_strict::nombre(point[1], ou));
    }
    contours.push_back(std::move(points));
  }
  return contours;
}

RegionRecensement lireRegion(const Json& element) {
  if (!element.is_object())
    throw ErreurReference(texteIu("Une région n'est pas un objet.", "A region is not an object."));
  // Nothing reads the code and the seat, but a file without them is not a census file.
  json_strict::texte(element, "code");
  RegionRecensement r;
  r.nom = json_strict::texte(element, "nom");
  json_strict::texte(element, "chef_lieu");
  r.population = json_strict::entierTronque(element, "population");
  r.contours = lireContours(element);
  return r;
}

}  // namespace

Recensement Recensement::lire(const QByteArray& texte) {
  const Json racine = json_strict::objetRacine(texte);
  Recensement r;
  r.source = json_strict::texte(racine, "source");
  const qint64 annee = json_strict::entierTronque(racine, "annee");
  // The year is read on 64 bits and checked before the conversion to int, which would turn a value
  // such as 3000000000 into another number without a word.
  if (annee < std::numeric_limits<int>::min() || annee > std::numeric_limits<int>::max())
    throw ErreurReference(texteIu("« annee » : année hors limites.", "“annee”: year out of range."));
  r.annee = int(annee);
  r.limites = json_strict::texte(racine, "limites");
  r.total = json_strict::entierTronque(racine, "total");
  r.hommes = json_strict::entierTronque(racine, "hommes");
  r.femmes = json_strict::entierTronque(racine, "femmes");
  r.partUrbaine = json_strict::reel(racine, "part_urbaine");
  for (const Json& element : json_strict::tableau(racine, "regions")) r.regions.push_back(lireRegion(element));
  return r;
}

std::pair<qint64, qint64> Recensement::milieux() const {
  // With a total of 1001 and a share of 52.5, the product 525.525 rounds to 526 urban, and the
  // subtraction leaves 475 rural: the two add up to the total whatever the rounding did.
  const double urbain = std::round(double(total) * partUrbaine / 100.0);
  // A share far outside 0–100 would give a product no integer holds.
  const qint64 u = std::isfinite(urbain) && std::abs(urbain) < 9.2e18 ? qint64(urbain) : 0;
  return {u, total - u};
}

namespace recensement {

QCoro::Task<std::shared_ptr<const Recensement>> chargerRecensement() {
  // The static is made once, on the first call; later calls reach the same holder, which is how
  // the screens share one census.
  static ReferenceEmbarquee<Recensement> reference(QString::fromLatin1(ressource), &Recensement::lire);
  co_return co_await reference.charger();
}

}  // namespace recensement
}  // namespace tessamuro

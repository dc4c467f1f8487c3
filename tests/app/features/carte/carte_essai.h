// The map screen's fixtures: a small gazetteer around Abidjan and Bouaké, the
// screen's inputs with loaders that answer at once, and its points.
#pragma once

#include "features/carte/carte_page.h"

#include <memory>

namespace tessamuro::essais {

// Builds the values the map tests start from, with nothing read from disk or network. The places
// made by lieu are gathered by gazetteer, which a loader hands to the page through the fields that
// entrees fills. A test takes that struct, changes the fields it is about and moves it into the
// page. Label and search tests rely on the names, kinds, positions and order of these places.
inline Localite lieu(const char* nom, double latitude, double longitude, GenreLocalite genre,
                     const char* zone1 = "", const char* zone2 = "") {
  Localite l;
  l.nom = QString::fromUtf8(nom);
  l.latitude = latitude;
  l.longitude = longitude;
  l.genre = genre;
  l.zone1 = QString::fromUtf8(zone1);
  l.zone2 = QString::fromUtf8(zone2);
  return l;
}

inline std::shared_ptr<const Localites> gazetteer() {
  using G = GenreLocalite;
  return std::make_shared<const Localites>(std::vector<Localite>{
      lieu("Abidjan", 5.35444, -4.00167, G::ville, "Abidjan"),
      lieu("Bouaké", 7.69385, -5.03031, G::ville, "Vallée du Bandama", "Gbêkê"),
      lieu("Bingerville", 5.35581, -3.88537, G::bourg, "Abidjan"),
      lieu("Adjamé", 5.36700, -4.02000, G::quartier, "Abidjan"),
      lieu("Bouaflé", 6.99041, -5.7442, G::bourg, "Sassandra-Marahoué", "Marahoué"),
      lieu("Anyama", 5.49462, -4.05183, G::village, "Abidjan"),
      lieu("Akoupé-Zeudji", 5.44000, -4.10000, G::hameau, "Abidjan"),
  });
}

// Both loaders co_return without awaiting anything, so no timer or file can delay them. The census
// one yields a null pointer.
inline QCoro::Task<std::shared_ptr<const Localites>> chargeGazetteer() { co_return gazetteer(); }
inline QCoro::Task<std::shared_ptr<const Recensement>> sansRecensement() { co_return {}; }

// The id follows the number: point(4, ...) gets "r4", the value a test expects back when that
// record is opened.
inline PointCarte point(qint64 numero, double latitude, double longitude, const char* enqueteur = "Awa Koné") {
  return {QStringLiteral("r%1").arg(numero), numero, latitude, longitude, QString::fromUtf8(enqueteur),
          QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)};
}

// Offline, no tile server, the gazetteer above, no census.
inline EntreesCartePage entrees(std::vector<PointCarte> points = {}) {
  EntreesCartePage e;
  e.sousTitre = QStringLiteral("Eau et santé");
  e.points = std::move(points);
  e.tuiles = {};
  e.adresseAttribution = QStringLiteral("https://donnees.example/copyright");
  e.chargerLocalites = &chargeGazetteer;
  e.chargerRecensement = &sansRecensement;
  return e;
}

}  // namespace tessamuro::essais

// The census figures of Côte d'Ivoire delivered with the program: national
// population, men, women, urban share and the regions with their outlines.
// One read-only value per run, shared by the home screen, the sampling screen
// and the map.
//
// Rules kept here:
// - the reader is strict: a missing key (even "code" and "chef_lieu", which
//   nothing reads) or a value of the wrong type fails the whole file, and no
//   part of it is used;
// - the figures stay as read: nothing checks that they add up;
// - a ring is neither closed nor reoriented; a point keeps its first two
//   numbers (longitude, latitude).
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>
#include <vector>

namespace tessamuro {

struct RegionRecensement {
  QString nom;
  qint64 population = 0;
  // Rings of points (x the longitude, y the latitude), in decimal degrees.
  std::vector<std::vector<QPointF>> contours;
};

struct Recensement {
  QString source;
  int annee = 0;
  QString limites;
  qint64 total = 0;
  qint64 hommes = 0;
  qint64 femmes = 0;
  // Urban share of the population, in percent.
  double partUrbaine = 0;
  std::vector<RegionRecensement> regions;

  // The census in this UTF-8 JSON text; raises ErreurReference when the
  // text breaks the format.
  static Recensement lire(const QByteArray& texte);

  // (urban, rural): urban = total × share ÷ 100 in reals, rounded half away
  // from zero; rural = total − urban.
  std::pair<qint64, qint64> milieux() const;
};

namespace recensement {

// The resource the census is read from.
inline constexpr const char* ressource = ":/recensement/recensement-2021.json";

// The census, read from the resource the first time a load succeeds and
// shared afterwards; none when it cannot be read (logged).
QCoro::Task<std::shared_ptr<const Recensement>> chargerRecensement();

}  // namespace recensement
}  // namespace tessamuro

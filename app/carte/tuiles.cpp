#include "carte/tuiles.h"

#include "systeme/construction.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tessamuro {

namespace {

// Where the projection ends: atan(sinh(π)).
constexpr double latitudeLimite = 85.05112877980659;
// Pictures held in memory, in tiles: about 25 MB of 256-pixel tiles.
constexpr int tuilesEnMemoire = 96;
// Requests in flight at once; the others wait, the newest first, and the
// oldest wishes are dropped past the length of the queue.
constexpr int requetesSimultanees = 6;
constexpr std::size_t fileMaximale = 96;
constexpr qint64 cacheDisque = 100LL * 1024 * 1024;

}  // namespace

// --- Projection ------------------------------------------------------------------------------

namespace mercator {

QPointF versMonde(double latitude, double longitude) {
  const double phi = std::clamp(latitude, -latitudeLimite, latitudeLimite) * std::numbers::pi / 180.0;
  return {(longitude + 180.0) / 360.0, (1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0};
}

std::pair<double, double> depuisMonde(QPointF monde) {
  const double n = std::numbers::pi * (1.0 - 2.0 * monde.y());
  return {std::atan(std::sinh(n)) * 180.0 / std::numbers::pi, monde.x() * 360.0 - 180.0};
}

std::pair<int, int> tuile(double latitude, double longitude, int zoom) {
  const QPointF m = versMonde(latitude, longitude);
  const double n = std::ldexp(1.0, zoom);
  const int dernier = int(n) - 1;
  return {std::clamp(int(std::floor(m.x() * n)), 0, dernier), std::clamp(int(std::floor(m.y() * n)), 0, dernier)};
}

double tailleMonde(double zoom) { return coteTuile * std::exp2(zoom); }

}  // namespace mercator

// --- Camera ----------------------------------------------------------------------------------

QPointF Camera::versEcran(QPointF monde, QSizeF vue) const {
  return (monde - centre) * mercator::tailleMonde(zoom) + QPointF(vue.width() / 2, vue.height() / 2);
}

QPointF Camera::versMonde(QPointF ecran, QSizeF vue) const {
  return centre + (ecran - QPointF(vue.width() / 2, vue.height() / 2)) / mercator::tailleMonde(zoom);
}

CadreGeo Camera::cadre(QSizeF vue) const {
  const auto [nord, ouest] = mercator::depuisMonde(versMonde(QPointF(0, 0), vue));
  const auto [sud, est] = mercator::depuisMonde(versMonde(QPointF(vue.width(), vue.height()), vue));
  return {sud, ouest, nord, est};
}

Camera Camera::ajustee(const CadreGeo& cadre, QSizeF vue, double marge, double zoomMaximum) {
  const QPointF nordOuest = mercator::versMonde(cadre.nord, cadre.ouest);
  const QPointF sudEst = mercator::versMonde(cadre.sud, cadre.est);
  const double plafond = std::clamp(zoomMaximum, mercator::zoomMin, mercator::zoomMax);
  const double largeur = std::abs(sudEst.x() - nordOuest.x());
  const double hauteur = std::abs(sudEst.y() - nordOuest.y());
  const double place = std::max(1.0, vue.width() - 2 * marge);
  const double placeH = std::max(1.0, vue.height() - 2 * marge);
  double zoom = plafond;
  // A frame of one point (or a line) fits at any zoom: the ceiling holds.
  double echelle = std::numeric_limits<double>::infinity();
  if (largeur > 0) echelle = std::min(echelle, place / (largeur * mercator::coteTuile));
  if (hauteur > 0) echelle = std::min(echelle, placeH / (hauteur * mercator::coteTuile));
  if (std::isfinite(echelle)) zoom = std::clamp(std::log2(echelle), mercator::zoomMin, plafond);
  return {(nordOuest + sudEst) / 2, zoom};
}

// --- Settings --------------------------------------------------------------------------------

namespace tuiles {

ReglagesTuiles reglagesDeConstruction() {
  ReglagesTuiles r;
  r.adresse = QStringLiteral(TESSAMURO_TUILES_ADRESSE);
  r.agent = QStringLiteral(TESSAMURO_TUILES_AGENT);
  if (r.agent.isEmpty()) r.agent = QStringLiteral("Tessamuro/" TESSAMURO_VERSION);
  const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  if (!caches.isEmpty()) r.dossierCache = caches + QStringLiteral("/tuiles");
  return r;
}

QUrl adresseTuile(const QString& base, int z, int x, int y) {
  QString adresse = base;
  if (!adresse.endsWith(QLatin1Char('/'))) adresse += QLatin1Char('/');
  return QUrl(adresse + QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y));
}

}  // namespace tuiles

// --- Tiles -----------------------------------------------------------------------------------

SourceTuiles::SourceTuiles(ReglagesTuiles reglages, QObject* parent)
    : QObject(parent), reglages_(std::move(reglages)), images_(tuilesEnMemoire) {
  if (!active()) return;
  reseau_ = new QNetworkAccessManager(this);
  if (!reglages_.dossierCache.isEmpty()) {
    auto* cache = new QNetworkDiskCache(reseau_);
    cache->setCacheDirectory(reglages_.dossierCache);
    cache->setMaximumCacheSize(cacheDisque);
    reseau_->setCache(cache);
  }
}

SourceTuiles::~SourceTuiles() {
  // Replies still in flight are aborted with the manager; none may call back.
  for (QNetworkReply* r : std::as_const(enVol_)) {
    r->disconnect(this);
    r->abort();
  }
}

quint64 SourceTuiles::cle(int z, int x, int y) {
  return (quint64(quint8(z)) << 56) | (quint64(quint32(x) & 0xFFFFFFF) << 28) | (quint64(quint32(y)) & 0xFFFFFFF);
}

const QImage* SourceTuiles::tuile(int z, int x, int y) {
  if (!active()) return nullptr;
  const quint64 c = cle(z, x, y);
  if (const QImage* image = images_.object(c)) return image;
  if (echecs_.contains(c)) return nullptr;
  if (attendues_.contains(c)) {
    // Wished again: its turn comes sooner.
    if (!enVol_.contains(c)) {
      std::erase(file_, c);
      file_.push_front(c);
    }
    return nullptr;
  }
  attendues_.insert(c);
  file_.push_front(c);
  while (file_.size() > fileMaximale) {
    attendues_.remove(file_.back());
    file_.pop_back();
  }
  lancer();
  return nullptr;
}

void SourceTuiles::lancer() {
  while (enVol_.size() < requetesSimultanees && !file_.empty()) {
    const quint64 c = file_.front();
    file_.pop_front();
    const int z = int(c >> 56);
    const int x = int((c >> 28) & 0xFFFFFFF);
    const int y = int(c & 0xFFFFFFF);
    QNetworkRequest requete(tuiles::adresseTuile(reglages_.adresse, z, x, y));
    requete.setHeader(QNetworkRequest::UserAgentHeader, reglages_.agent);
    // A tile once fetched is shown from the disk cache, even when old: the
    // map must open without the network.
    requete.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    requete.setTransferTimeout(20000);
    QNetworkReply* reponse = reseau_->get(requete);
    enVol_.insert(c, reponse);
    connect(reponse, &QNetworkReply::finished, this, [this, reponse, c] { recue(reponse, c); });
  }
}

void SourceTuiles::recue(QNetworkReply* reponse, quint64 c) {
  reponse->deleteLater();
  enVol_.remove(c);
  attendues_.remove(c);
  QImage image;
  if (reponse->error() == QNetworkReply::NoError) image = QImage::fromData(reponse->readAll());
  if (image.isNull()) {
    echecs_.insert(c);
  } else {
    images_.insert(c, new QImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    emit arrivee();
  }
  lancer();
}

}  // namespace tessamuro

#include "design/composants_carte.h"

#include "design/accessibilite.h"
#include "design/texte.h"
#include "design/theme.h"
#include "systeme/couleurs.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessamuro {

namespace composants_carte {

std::vector<int> paliers(const std::vector<TmRegionCarte>& regions) {
  const size_t n = regions.size();
  std::vector<size_t> ordre(n);
  std::iota(ordre.begin(), ordre.end(), size_t{0});
  // Equal values keep their list order.
  std::stable_sort(ordre.begin(), ordre.end(),
                   [&](size_t a, size_t b) { return regions[a].valeur < regions[b].valeur; });
  std::vector<int> classes(n, 0);
  for (size_t r = 0; r < n; ++r) classes[ordre[r]] = static_cast<int>(std::min<size_t>(4, 5 * r / n));
  return classes;
}

Projection::Projection(const std::vector<TmRegionCarte>& regions, double largeur) {
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
  double minY = minX, maxY = -minX;
  for (const auto& region : regions)
    for (const auto& anneau : region.contours)
      for (const QPointF& p : anneau) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
      }
  const double k = maxX > minX ? largeur / (maxX - minX) : 1;
  if (maxX >= minX) {  // some point at all
    minX_ = minX;
    maxY_ = maxY;
  }
  k_ = k;
  hauteur_ = minY < maxY ? (maxY - minY) * k : 0;
  chemins_.reserve(regions.size());
  for (const auto& region : regions) {
    QPainterPath chemin;
    chemin.setFillRule(Qt::WindingFill);
    for (const auto& anneau : region.contours) {
      if (anneau.empty()) continue;
      QPolygonF polygone;
      polygone.reserve(qsizetype(anneau.size()));
      for (const QPointF& p : anneau) polygone.append(versCarte(p));
      chemin.addPolygon(polygone);
      chemin.closeSubpath();
    }
    chemins_.push_back(chemin);
  }
}

std::optional<int> Projection::regionSous(const QPointF& point) const {
  for (size_t i = 0; i < chemins_.size(); ++i)
    if (chemins_[i].contains(point)) return static_cast<int>(i);
  return std::nullopt;
}

std::array<QColor, 5> couleursClasses(bool sombre) {
  using namespace couleurs;
  const auto c = [](Argb valeur) { return QColor::fromRgba(valeur); };
  if (sombre) return {c(violet700), c(violet600), c(violet500), c(violet400), c(violet300)};
  return {c(violet100), c(violet200), c(violet300), c(violet400), c(violet500)};
}

QColor couleurPointee(bool sombre) {
  return QColor::fromRgba(sombre ? couleurs::turquoise300 : couleurs::turquoise500);
}

}  // namespace composants_carte

namespace {

constexpr int hauteurInformation = 48;

// The line above the map: the indication, or the pointed region's name in
// weight 600 followed by its detail.
class LigneInformation : public TmSuivi<QWidget> {
 public:
  explicit LigneInformation(QWidget* parent) : TmSuivi<QWidget>(parent) {
    setFixedHeight(hauteurInformation);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setTextes(const QString& fort, const QString& texte, bool indication) {
    fort_ = fort;
    texte_ = texte;
    indication_ = indication;
    update();
  }
  QSize sizeHint() const override { return {200, hauteurInformation}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont normale = TmTypo::corps.police();
    const QFont forte = TmTypo::corpsFort.police();
    const QFontMetricsF fm(normale);
    const double base = (height() - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    double x = 0;
    if (!fort_.isEmpty()) {
      p.setFont(forte);
      p.setPen(couleur(TmCouleur::onSurface));
      const QString coupe = QFontMetricsF(forte).elidedText(fort_, Qt::ElideRight, width());
      p.drawText(QPointF(0, base), coupe);
      x = QFontMetricsF(forte).horizontalAdvance(coupe);
    }
    const QColor douce = theme().schema().onSurfaceVariant.isValid() ? theme().schema().onSurfaceVariant
                                                                      : theme().schema().onSurface;
    p.setFont(normale);
    p.setPen(indication_ ? douce : couleur(TmCouleur::onSurface));
    p.drawText(QPointF(x, base), fm.elidedText(texte_, Qt::ElideRight, std::max(0.0, width() - x)));
  }

 private:
  QString fort_, texte_;
  bool indication_ = true;
};

}  // namespace

// The map itself: one picture for screen readers; follows the pointer.
class CarteRegionsVue : public TmSuivi<QWidget>, public TmSemantique {
 public:
  CarteRegionsVue(TmCarteRegions* carte, const QString& nom)
      : TmSuivi<QWidget>(carte), carte_(carte), nom_(nom) {
    QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Fixed);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
    setMouseTracking(true);
  }

  void oublier() {
    projection_.reset();
    updateGeometry();
    update();
  }

  const composants_carte::Projection& projection(int largeur) const {
    if (!projection_ || largeurProjection_ != largeur) {
      projection_.emplace(carte_->regions_, largeur);
      largeurProjection_ = largeur;
    }
    return *projection_;
  }

  bool hasHeightForWidth() const override { return true; }
  // Layouts ask with their column's width even when the map is held
  // narrower by a maximum width: its height follows the width it will get.
  int heightForWidth(int largeur) const override {
    largeur = std::min(largeur, carte_->maximumWidth());
    return static_cast<int>(std::ceil(projection(largeur).hauteur()));
  }
  QSize sizeHint() const override { return {480, heightForWidth(width() > 0 ? width() : 480)}; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool sombre = theme().estSombre();
    const auto classes = composants_carte::couleursClasses(sombre);
    const auto& chemins = projection(width()).chemins();
    p.setPen(QPen(couleur(TmCouleur::surface), 1));
    for (size_t i = 0; i < chemins.size(); ++i) {
      const bool pointee = carte_->pointee_ == static_cast<int>(i);
      p.setBrush(pointee ? composants_carte::couleurPointee(sombre)
                         : classes[size_t(std::clamp(carte_->paliers_[i], 0, 4))]);
      p.drawPath(chemins[i]);
    }
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    updateGeometry();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    carte_->setPointee(projection(width()).regionSous(e->position()));
  }
  void mousePressEvent(QMouseEvent* e) override {
    carte_->setPointee(projection(width()).regionSous(e->position()));
  }
  void leaveEvent(QEvent* e) override {
    carte_->setPointee(std::nullopt);
    QWidget::leaveEvent(e);
  }

 private:
  TmCarteRegions* carte_;
  QString nom_;
  mutable std::optional<composants_carte::Projection> projection_;
  mutable int largeurProjection_ = -1;
};

TmCarteRegions::TmCarteRegions(std::vector<TmRegionCarte> regions, const QString& indication, const QString& source,
                               const QString& libelleSemantique, QWidget* parent)
    : TmSuivi<QWidget>(parent), indication_(indication) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::petit);
  information_ = new LigneInformation(this);
  carte_ = new CarteRegionsVue(this, libelleSemantique);
  auto* pied = new TmTexte(source, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
  colonne->addWidget(information_);
  colonne->addWidget(carte_);
  colonne->addWidget(pied);
  colonne->addStretch();
  setRegions(std::move(regions));
}

void TmCarteRegions::setRegions(std::vector<TmRegionCarte> regions) {
  regions_ = std::move(regions);
  paliers_ = composants_carte::paliers(regions_);
  if (pointee_ && *pointee_ >= static_cast<int>(regions_.size())) pointee_.reset();
  static_cast<CarteRegionsVue*>(carte_)->oublier();
  setPointee(pointee_);
}

void TmCarteRegions::setPointee(std::optional<int> index) {
  if (index && (*index < 0 || *index >= static_cast<int>(regions_.size()))) index.reset();
  const bool change = index != pointee_;
  pointee_ = index;
  auto* ligne = static_cast<LigneInformation*>(information_);
  if (pointee_) {
    const TmRegionCarte& r = regions_[size_t(*pointee_)];
    ligne->setTextes(r.nom + QStringLiteral(" : "), r.detail, false);
  } else {
    ligne->setTextes({}, indication_, true);
  }
  if (change) carte_->update();
}

QString TmCarteRegions::ligneInformation() const {
  if (!pointee_) return indication_;
  const TmRegionCarte& r = regions_[size_t(*pointee_)];
  return r.nom + QStringLiteral(" : ") + r.detail;
}

}  // namespace tessamuro

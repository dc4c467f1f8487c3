#include "design/composants_factoriel.h"

#include "design/composants_graphiques.h"
#include "design/flux.h"
#include "design/icones.h"
#include "design/theme.h"
#include "systeme/couleurs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace composants_factoriel {

Disposition disposer(const std::vector<TmPointFactoriel>& points, const QSizeF& taille, bool cercle) {
  Disposition d;
  d.centre = QPointF(taille.width() / 2, taille.height() / 2);
  double etendue = cercle ? 1 : 0;
  for (const TmPointFactoriel& p : points) etendue = std::max({etendue, std::abs(p.x), std::abs(p.y)});
  if (etendue == 0 || !std::isfinite(etendue)) etendue = 1;
  d.echelle = (std::min(taille.width(), taille.height()) / 2 - 24) / (1.1 * etendue);
  std::vector<QPointF> posees;
  d.places.reserve(points.size());
  for (const TmPointFactoriel& p : points) {
    const QPointF point(d.centre.x() + p.x * d.echelle, d.centre.y() - p.y * d.echelle);
    QPointF ancre = point;
    const auto gene = [&] {
      return std::any_of(posees.begin(), posees.end(), [&](const QPointF& q) {
        return std::abs(q.y() - ancre.y()) < pasLibelle && std::abs(q.x() - ancre.x()) < ecartHorizontal &&
               (q.x() >= d.centre.x()) == (ancre.x() >= d.centre.x());
      });
    };
    while (gene()) ancre.ry() += pasLibelle;
    posees.push_back(ancre);
    d.places.push_back({point, ancre});
  }
  return d;
}

std::array<QColor, 2> couleursSeries(const TmTheme& theme) {
  const auto& s = theme.estSombre() ? couleurs::seriesSombres : couleurs::seriesClaires;
  return {composants_graphiques::couleurDe(s[0]), composants_graphiques::couleurDe(s[1])};
}

}  // namespace composants_factoriel

namespace {

QColor douce(const TmTheme& theme) {
  const QColor c = theme.schema().onSurfaceVariant;
  return c.isValid() ? c : theme.schema().onSurface;
}

// Labels wrap no narrower than this, even against the plot's edge.
constexpr double largeurLibelleMin = 48;

// The square plot itself, one picture for screen readers.
class Plan : public TmSuivi<QWidget>, public TmSemantique {
 public:
  Plan(const std::vector<TmPointFactoriel>& points, const QString& axe1, const QString& axe2, const QString& nom,
       bool cercle, QWidget* parent)
      : TmSuivi<QWidget>(parent), points_(points), axe1_(axe1), axe2_(axe2), nom_(nom), cercle_(cercle) {
    QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return largeur; }
  QSize sizeHint() const override { return {400, 400}; }
  QSize minimumSizeHint() const override { return {120, 120}; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const TmTheme& t = theme();
    const auto series = composants_factoriel::couleursSeries(t);
    const double w = width(), h = height();
    const auto d = composants_factoriel::disposer(points_, QSizeF(w, h), cercle_);
    const QPointF c = d.centre;

    p.setPen(QPen(t.schema().outlineVariant, 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(12, c.y()), QPointF(w - 12, c.y()));
    p.drawLine(QPointF(c.x(), 12), QPointF(c.x(), h - 12));
    if (cercle_) p.drawEllipse(c, d.echelle, d.echelle);

    ecrire(p, axe1_, QPointF(w - 12, c.y() + 12), douce(t), Qt::AlignRight, true);
    ecrire(p, axe2_, QPointF(c.x() + 4, 12), douce(t), Qt::AlignLeft, true);

    for (size_t i = 0; i < points_.size(); ++i) {
      const TmPointFactoriel& pt = points_[i];
      const auto& place = d.places[i];
      const QColor couleur = series[size_t(std::clamp(pt.serie, 0, 1))];
      if (cercle_) {
        p.setPen(QPen(couleur, 2));
        p.drawLine(c, place.point);
      }
      p.setPen(Qt::NoPen);
      p.setBrush(couleur);
      if (pt.serie == 0) p.drawEllipse(place.point, 4, 4);
      else p.drawRect(QRectF(place.point - QPointF(4, 4), QSizeF(8, 8)));
      // A label never runs past the plot's edge: near it, it wraps narrower.
      if (pt.x >= 0) {
        const QPointF a = place.ancre + QPointF(8, 0);
        ecrire(p, pt.libelle, a, t.schema().onSurface, Qt::AlignLeft, false, place_(w - a.x()));
      } else {
        const QPointF a = place.ancre - QPointF(8, 0);
        ecrire(p, pt.libelle, a, t.schema().onSurface, Qt::AlignRight, false, place_(a.x()));
      }
    }
  }

 private:
  // The wrapping width of a label with `reste` pixels up to the plot's edge.
  static double place_(double reste) {
    return std::clamp(std::floor(reste), largeurLibelleMin, composants_factoriel::largeurLibelle);
  }

  // One text, wrapped at `largeurMax` (140 unless the edge is nearer) and
  // vertically centred on the anchor; a right-aligned text ends at the anchor.
  static void ecrire(QPainter& p, const QString& texte, const QPointF& ancre, const QColor& couleur,
                     Qt::Alignment align, bool petit, double largeurMax = composants_factoriel::largeurLibelle) {
    if (texte.isEmpty()) return;
    const TmTypo typo = petit ? TmTypo::legende : TmTypo::legendeForte;
    const QFont police = typo.police();
    QTextLayout mise(texte, police);
    QTextOption option(align);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    const double interligne = typo.interligne();
    const QFontMetricsF fm(police);
    const double base = (interligne - (fm.ascent() + fm.descent())) / 2;
    double largeur = 0;
    int n = 0;
    mise.beginLayout();
    for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
      l.setLineWidth(largeurMax);
      largeur = std::max(largeur, l.naturalTextWidth());
      ++n;
    }
    mise.endLayout();
    const double hauteur = n * interligne;
    const double gauche = align & Qt::AlignRight ? ancre.x() - largeur : ancre.x();
    const double haut = ancre.y() - hauteur / 2;
    p.setPen(couleur);
    for (int i = 0; i < mise.lineCount(); ++i) {
      QTextLine l = mise.lineAt(i);
      // Each line is placed by hand: the scale's line height, not the font's.
      const double x = align & Qt::AlignRight ? gauche + largeur - l.naturalTextWidth() : gauche;
      l.setPosition(QPointF(0, 0));
      l.draw(&p, QPointF(x - l.cursorToX(l.textStart()), haut + i * interligne + base));
    }
  }

  std::vector<TmPointFactoriel> points_;
  QString axe1_, axe2_, nom_;
  bool cercle_;
};

// One legend entry: the marker of a series and its name.
class EntreeLegende : public TmSuivi<QWidget> {
 public:
  EntreeLegende(int serie, const QString& nom, QWidget* parent)
      : TmSuivi<QWidget>(parent), serie_(serie), nom_(nom) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetricsF fm(TmTypo::legende.police());
    return {12 + 4 + int(std::ceil(fm.horizontalAdvance(nom_))), TmTypo::legende.interligne()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const auto series = composants_factoriel::couleursSeries(theme());
    const QRectF marque(0, (height() - 12) / 2.0, 12, 12);
    icones::peindre(p, marque, serie_ == 0 ? QStringLiteral("circle") : QStringLiteral("square_rounded"), 12,
                    series[size_t(serie_)]);
    const QFont police = TmTypo::legende.police();
    p.setFont(police);
    p.setPen(couleur(TmCouleur::onSurface));
    p.drawText(QRectF(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, nom_);
  }

 private:
  int serie_;
  QString nom_;
};

}  // namespace

TmPlanFactoriel::TmPlanFactoriel(std::vector<TmPointFactoriel> points, const QString& axe1, const QString& axe2,
                                 const QString& libelleSemantique, bool cercle, QStringList series, QWidget* parent)
    : TmSuivi<QWidget>(parent), points_(std::move(points)), series_(std::move(series)) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::petit);
  if (legende()) {
    auto* rangee = new QWidget(this);
    auto* flux = new TmFlux(rangee, TmEcart::normal, TmEcart::petit);
    for (int i = 0; i < 2; ++i) flux->addWidget(new EntreeLegende(i, series_[i], rangee));
    colonne->addWidget(rangee);
  }
  plan_ = new Plan(points_, axe1, axe2, libelleSemantique, cercle, this);
  colonne->addWidget(plan_);
  colonne->addStretch();
}

}  // namespace tessamuro

#include "design/composant.h"

#include "design/animation.h"

#include <QApplication>
#include <QPainter>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include <algorithm>

namespace tessamuro {

QColor avecAlpha(QColor c, int alpha) {
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

QColor superposer(const QColor& dessus, int alpha, const QColor& dessous) {
  const auto canal = [alpha](int haut, int bas) { return (haut * alpha + bas * (255 - alpha) + 127) / 255; };
  return QColor(canal(dessus.red(), dessous.red()), canal(dessus.green(), dessous.green()),
                canal(dessus.blue(), dessous.blue()));
}

QPainterPath formeArrondie(const QRectF& rect, qreal rayon) {
  QPainterPath forme;
  const qreal r = std::min({rayon, rect.height() / 2, rect.width() / 2});
  forme.addRoundedRect(rect, r, r);
  return forme;
}

void peindreAnneauFocus(QPainter& p, const QRectF& rect, qreal rayon, const TmTheme& theme) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(theme.couleur(TmCouleur::primary), 2));
  p.drawPath(formeArrondie(rect.adjusted(1, 1, -1, -1), rayon - 1));
  p.setPen(QPen(theme.couleur(TmCouleur::surface), 2));
  p.drawPath(formeArrondie(rect.adjusted(3, 3, -3, -3), rayon - 3));
  p.restore();
}

void peindreEtat(QPainter& p, const QPainterPath& forme, const QColor& couleur, bool survol, bool appui) {
  if (!survol && !appui) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(avecAlpha(couleur, appui ? 31 : 20));
  p.drawPath(forme);
  p.restore();
}

TmOnde::TmOnde(QWidget* widget) : QObject(widget), widget_(widget) {
  croissance_ = new QVariantAnimation(this);
  croissance_->setDuration(225);
  croissance_->setEasingCurve(QEasingCurve::OutCubic);
  croissance_->setStartValue(0.0);
  croissance_->setEndValue(1.0);
  connect(croissance_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    etendue_ = v.toReal();
    widget_->update();
  });
  // Once released and spread, the ripple fades away.
  connect(croissance_, &QVariantAnimation::finished, this, [this] {
    if (relache_) animation::demarrer(*fondu_);
  });
  fondu_ = new QVariantAnimation(this);
  fondu_->setDuration(150);
  fondu_->setStartValue(1.0);
  fondu_->setEndValue(0.0);
  connect(fondu_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    opacite_ = v.toReal();
    widget_->update();
  });
}

void TmOnde::demarrer(const QPointF& point) {
  centre_ = point;
  relache_ = false;
  opacite_ = 1;
  fondu_->stop();
  croissance_->stop();
  animation::demarrer(*croissance_);
}

void TmOnde::relacher() {
  if (relache_) return;
  relache_ = true;
  if (croissance_->state() != QAbstractAnimation::Running) animation::demarrer(*fondu_);
}

void TmOnde::peindre(QPainter& p, const QPainterPath& forme, const QColor& couleur) const {
  const QRectF r = widget_->rect();
  qreal rayon = 0;
  for (const QPointF coin : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
    rayon = std::max(rayon, std::hypot(coin.x() - centre_.x(), coin.y() - centre_.y()));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setClipPath(forme);
  p.setPen(Qt::NoPen);
  p.setBrush(avecAlpha(couleur, int(31 * opacite_)));
  p.drawEllipse(centre_, rayon * etendue_, rayon * etendue_);
  p.restore();
}

void defilementTransparent(QScrollArea* defilement) {
  defilement->setFrameShape(QFrame::NoFrame);
  defilement->setFocusPolicy(Qt::NoFocus);  // the rows inside take the focus
  defilement->setWidgetResizable(true);
  defilement->setStyleSheet(
      QStringLiteral("QScrollArea { background: transparent; border: none; }"
                     " QScrollArea > QWidget > QWidget { background: transparent; }"));
  defilement->viewport()->setAutoFillBackground(false);
}

QVBoxLayout* colonneDeLecture(QWidget* page, int marge, int ecart) {
  return colonneDeLecture(page, QMargins(marge, marge, marge, marge), ecart, 720);
}

QVBoxLayout* colonneDeLecture(QWidget* page, QMargins marges, int ecart, int largeurMax) {
  auto* rangee = new QHBoxLayout(page);
  rangee->setContentsMargins(marges);
  auto* colonne = new QWidget;
  colonne->setMaximumWidth(largeurMax);
  auto* l = new QVBoxLayout(colonne);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  rangee->addWidget(colonne, 1);
  rangee->addStretch(0);
  return l;
}

bool deplacerFocusDans(QWidget* racine, bool suivant) {
  QList<QWidget*> cibles;
  for (QWidget* w : racine->findChildren<QWidget*>())
    if (w->isVisibleTo(racine) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
      cibles.append(w);
  if (cibles.isEmpty()) return true;
  const qsizetype n = cibles.size();
  qsizetype i = cibles.indexOf(QApplication::focusWidget());
  i = i < 0 ? (suivant ? 0 : n - 1) : (i + (suivant ? 1 : n - 1)) % n;
  cibles[i]->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

namespace appui {

bool presser(QWidget* surface, QMouseEvent* e, bool actif, bool& enAppui) {
  if (!actif || e->button() != Qt::LeftButton) return false;
  enAppui = true;
  surface->update();
  return true;
}

bool relacher(QWidget* surface, QMouseEvent* e, bool& enAppui, const std::function<void()>& activer) {
  if (!enAppui || e->button() != Qt::LeftButton) return false;
  enAppui = false;
  surface->update();
  if (surface->rect().contains(e->position().toPoint())) activer();
  return true;
}

bool touche(QKeyEvent* e, bool actif, const std::function<void()>& activer) {
  if (!actif || (e->key() != Qt::Key_Space && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)) return false;
  activer();
  return true;
}

}  // namespace appui

}  // namespace tessamuro

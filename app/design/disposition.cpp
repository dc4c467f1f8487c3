#include "design/disposition.h"

#include "design/composant.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace tessamuro::disposition {

QWidget* colonne(int espacement, QMargins marges) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(marges);
  l->setSpacing(espacement);
  return w;
}

QWidget* aGauche(QWidget* enfant) {
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(enfant);
  h->addStretch(1);
  return rangee;
}

QScrollArea* defilement(QWidget* contenu) {
  auto* d = new QScrollArea;
  d->setWidgetResizable(true);
  d->setWidget(contenu);
  defilementTransparent(d);
  return d;
}

QScrollArea* colonneCentree(QWidget* colonne, QMargins marges) {
  auto* zone = new QWidget;
  auto* centre = new QHBoxLayout(zone);
  centre->setContentsMargins(marges);
  centre->addStretch(1);
  centre->addWidget(colonne, 1000);
  centre->addStretch(1);
  auto* d = defilement(zone);
  d->setObjectName(QStringLiteral("defilement"));
  return d;
}

QVBoxLayout* couche(QWidget* colonne) { return static_cast<QVBoxLayout*>(colonne->layout()); }

void retirer(QWidget* w) {
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

QScrollArea* centre(QWidget* contenu, int marge) {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(marge, marge, marge, marge);
  v->addStretch(1);
  v->addWidget(contenu, 0, Qt::AlignHCenter);
  v->addStretch(1);
  return defilementVertical(page);
}

QScrollArea* defilementVertical(QWidget* contenu) {
  auto* zone = new QScrollArea;
  zone->setWidgetResizable(true);
  zone->setFrameShape(QFrame::NoFrame);
  zone->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // No style sheet: it would cut the theme's palette off below it.
  zone->setAutoFillBackground(false);
  zone->setWidget(contenu);
  // The screen paints its background; setWidget turned the content's on.
  contenu->setAutoFillBackground(false);
  zone->viewport()->setAutoFillBackground(false);
  return zone;
}

}  // namespace tessamuro::disposition

namespace tessamuro {

Superposition::Superposition(QWidget* fond, QWidget* flottant, QWidget* parent)
    : QWidget(parent), flottant_(flottant) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(fond);
  if (flottant_) {
    flottant_->setParent(this);
    flottant_->raise();
  }
}

void Superposition::setFlottant(QWidget* flottant) {
  if (flottant_) disposition::retirer(flottant_);
  flottant_ = flottant;
  if (!flottant_) return;
  flottant_->setParent(this);
  flottant_->show();
  placer();
}

void Superposition::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placer();
}

bool Superposition::event(QEvent* e) {
  // Posted here when the floating button's size hint changes.
  if (e->type() == QEvent::LayoutRequest) placer();
  return QWidget::event(e);
}

void Superposition::placer() {
  if (!flottant_) return;
  const QSize taille = flottant_->sizeHint();
  flottant_->setGeometry(width() - 16 - taille.width(), height() - 16 - taille.height(), taille.width(),
                         taille.height());
  flottant_->raise();
}

}  // namespace tessamuro

#include "design/disposition.h"

#include "design/composant.h"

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

QVBoxLayout* couche(QWidget* colonne) { return static_cast<QVBoxLayout*>(colonne->layout()); }

void retirer(QWidget* w) {
  w->hide();
  w->setParent(nullptr);
  w->deleteLater();
}

}  // namespace tessamuro::disposition

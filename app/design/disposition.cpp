#include "design/disposition.h"

#include "design/composant.h"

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

QScrollArea* defilement(QWidget* contenu) {
  auto* d = new QScrollArea;
  d->setWidgetResizable(true);
  d->setWidget(contenu);
  defilementTransparent(d);
  return d;
}

}  // namespace tessamuro::disposition

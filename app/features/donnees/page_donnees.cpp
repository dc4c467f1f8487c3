#include "features/donnees/page_donnees.h"

#include "design/barres.h"
#include "design/bouton.h"
#include "design/entete.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

// A column at most `largeurMax` wide, centred in its row.
QWidget* centre(QWidget* colonne) {
  auto* rangee = new QWidget;
  auto* l = new QHBoxLayout(rangee);
  l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  l->setSpacing(0);
  colonne->setMaximumWidth(PageDonnees::largeurMax);
  // The column takes the width first, up to its maximum; the rest is shared
  // by the two sides.
  l->addStretch(1);
  l->addWidget(colonne, 1000);
  l->addStretch(1);
  return rangee;
}

// The fixed bottom bar: surface colour, a top border.
class Barre : public TmFondBarre {
 public:
  explicit Barre(QWidget* contenu) {
    setObjectName(QStringLiteral("barre-bas"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 1, 0, 0);
    l->addWidget(centre(contenu));
  }
};

}  // namespace

PageDonnees::PageDonnees(const QString& titre, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  entete_ = new TmBarreHaute(titre);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  retour->setAction([this] { emit this->retour(); });
  entete_->setDebut(retour);
  l->addWidget(entete_);

  auto* colonne = new QWidget;
  colonne->setObjectName(QStringLiteral("contenu"));
  contenu_ = new QVBoxLayout(colonne);
  contenu_->setContentsMargins(0, 0, 0, 0);
  contenu_->setSpacing(TmEcart::moyen);
  contenu_->addStretch(1);
  defilement_ = new QScrollArea;
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  QWidget* zone = centre(colonne);
  defilement_->setWidget(zone);
  // The page paints its own background under the scrolling part.
  zone->setAutoFillBackground(false);
  defilement_->viewport()->setAutoFillBackground(false);
  l->addWidget(defilement_, 1);
}

void PageDonnees::setSousTitre(const QString& sousTitre) { entete_->setSousTitre(sousTitre); }

void PageDonnees::ajouter(QWidget* bloc) { contenu_->insertWidget(contenu_->count() - 1, bloc); }

void PageDonnees::setBarreBas(QWidget* contenu) {
  // Later: the button that asked for the new bar may be in the old one.
  if (barreBas_) {
    layout()->removeWidget(barreBas_);
    barreBas_->hide();
    barreBas_->deleteLater();
    barreBas_ = nullptr;
  }
  if (!contenu) return;
  barreBas_ = new Barre(contenu);
  layout()->addWidget(barreBas_);
}

void PageDonnees::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void PageDonnees::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  entete_->setCompact(width() < TmGabarit::largeurCompacte);
}

}  // namespace tessamuro

#include "design/dialogue.h"

#include "design/flux.h"
#include "design/texte.h"
#include "systeme/achevement.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

constexpr int largeurNormale = 440;
constexpr int largeurLarge = 640;
constexpr int marge = 16;  // from the window's edges
constexpr int retrait = 24;
constexpr int ecart = 16;
constexpr int rayon = 20;

}  // namespace

QCoro::Task<bool> TmDialogue::attendre(QDialog* dialogue) {
  auto fin = Achevement::nouveau();
  QObject::connect(dialogue, &QDialog::finished, fin.get(),
                   [f = fin.get()](int code) { f->completer(code == QDialog::Accepted); });
  QObject::connect(dialogue, &QObject::destroyed, fin.get(), [f = fin.get()] { f->completer(false); });
  dialogue->open();
  const bool accepte = co_await fin->attendre();
  co_return accepte;
}

TmDialogue::TmDialogue(const QString& titre, QWidget* contenu, QWidget* parent)
    : TmSuivi<QDialog>(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setModal(true);
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(retrait, retrait, retrait, retrait);
  colonne->setSpacing(ecart);
  titre_ = new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface, this);
  titre_->setEntete(true);
  defilement_ = new QScrollArea(this);
  defilementTransparent(defilement_);
  defilement_->setWidgetResizable(true);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->viewport()->setAutoFillBackground(false);
  // The body's height is measured by the dialog itself: the scroll view's
  // own minimum (room for its scroll bars) would otherwise take the place
  // of the actions under a short body.
  defilement_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
  actions_ = new QWidget(this);
  flux_ = new TmFlux(actions_);
  flux_->setAuBout(true);
  colonne->addWidget(titre_);
  colonne->addWidget(defilement_, 1);
  colonne->addWidget(actions_);
  setAccessibleName(titre);
  setContenu(contenu);
}

void TmDialogue::setTitre(const QString& titre) {
  titre_->setTexte(titre);
  setAccessibleName(titre);
}

void TmDialogue::setContenu(QWidget* contenu) {
  delete defilement_->takeWidget();
  if (!contenu) contenu = new QWidget;
  contenu->setAutoFillBackground(false);
  defilement_->setWidget(contenu);
  // A body that grows (a message under a field) makes the dialog grow.
  contenu->installEventFilter(this);
  if (isVisible()) replacer();
}

bool TmDialogue::eventFilter(QObject* objet, QEvent* e) {
  if (e->type() == QEvent::LayoutRequest && objet == defilement_->widget()) replacer();
  return TmSuivi::eventFilter(objet, e);
}

void TmDialogue::replacer() {
  // Once the body has laid itself out anew, after the current event.
  if (!isVisible() || replacementPrevu_) return;
  replacementPrevu_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        replacementPrevu_ = false;
        placer();
      },
      Qt::QueuedConnection);
}

void TmDialogue::setActions(const QList<QWidget*>& actions) {
  flux_->remplacer(actions);
  actions_->setVisible(!actions.isEmpty());
  replacer();
}

void TmDialogue::setLarge(bool large) {
  large_ = large;
  replacer();
}

int TmDialogue::largeurPour(int largeurFenetre, bool large) {
  return qMax(0, qMin(large ? largeurLarge : largeurNormale, largeurFenetre - 2 * marge));
}

void TmDialogue::actualiserTheme() {
  setPalette(theme().palette());
  setFont(TmTypo::corps.police());
  TmSuivi::actualiserTheme();
}

void TmDialogue::placer() {
  const QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect zone = fenetre ? QRect(fenetre->mapToGlobal(QPoint(0, 0)), fenetre->size())
                             : QRect(0, 0, 1280, 720);
  const int largeur = largeurPour(zone.width(), large_);
  // The natural height, at most the window's less its margins: the body
  // scrolls, the title and actions stay.
  int hauteurCorps = 0;
  if (QWidget* corps = defilement_->widget()) {
    const int l = largeur - 2 * retrait;
    hauteurCorps = corps->hasHeightForWidth() ? corps->heightForWidth(l) : corps->sizeHint().height();
  }
  int naturelle = 2 * retrait + titre_->heightForWidth(largeur - 2 * retrait) + ecart + hauteurCorps;
  if (actions_->isVisible() || !flux_->isEmpty())
    naturelle += ecart + flux_->heightForWidth(largeur - 2 * retrait);
  const int hauteur = qMax(qMin(naturelle, zone.height() - 2 * marge), 0);
  setFixedSize(largeur, hauteur);
  int haut = zone.center().y() - hauteur / 2;
  if (bas_) haut = qBound(zone.top() + marge, *bas_ - hauteur, zone.bottom() + 1 - marge - hauteur);
  move(zone.center().x() - largeur / 2, haut);
  if (isVisible()) bas_ = haut + hauteur;
}

void TmDialogue::showEvent(QShowEvent* e) {
  actualiserTheme();
  placer();
  TmSuivi::showEvent(e);
  // The scroll area measured its body while the dialog was still small: a
  // scroll bar shown then would stay, narrow the body and wrap its lines past
  // the height just given. Measured again without it, the bar comes back only
  // when the body is really taller.
  defilement_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TmDialogue::hideEvent(QHideEvent* e) {
  bas_.reset();  // opened again, it is centred again
  TmSuivi::hideEvent(e);
}

void TmDialogue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(couleur(TmCouleur::outlineVariant), 1));
  p.setBrush(couleur(TmCouleur::surface));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayon, rayon);
}

}  // namespace tessamuro

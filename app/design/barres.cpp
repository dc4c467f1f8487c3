/*
 * Builds and paints two bars of navigation buttons, one vertical and one horizontal. Each bar
 * keeps its own copy of the destination list and a current index; construire() turns the list into
 * one button per entry and must run again whenever the list changes, while setIndex() only
 * re-marks the buttons that exist. A click goes from the button to the bar, which calls the stored
 * callback first and then emits choisi. Neither step touches index_, so the highlight moves only
 * once the owner calls setIndex().
 */
#include "design/barres.h"

#include "design/entete.h"
#include "design/icones.h"
#include "design/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include <cmath>

namespace tessamuro {

namespace {

// A row of the side bar: icon, label and, when numbered, the number (drawn,
// so that screen readers read the row's name alone).
class ElementLateral : public TmElementNavigation {
 public:
  // `index` is the position in the list, counted from 0; `numero` is the number drawn, and 0 draws
  // none.
  ElementLateral(const TmDestination& d, int index, int numero, QWidget* parent)
      : TmElementNavigation(d, index, parent), numero_(numero) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {200, 48}; }
  QSize minimumSizeHint() const override { return {96, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath forme = formeArrondie(QRectF(rect()), 10);
    const QColor contenu = couleur(selectionne_ ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(selectionne_ ? TmCouleur::primaryContainer : TmCouleur::surface));
    p.drawPath(forme);
    peindreInteraction(p, forme, contenu, underMouse(), isDown());
    // The content is laid out from both ends: x advances past the icon while droite retreats past
    // the number, and the label gets what remains. In a row 200 wide with a number 8 wide, the
    // icon takes 12 to 32, the number ends at 188 and the label may run from 44 to 168.
    qreal x = 12;
    icones::peindre(p, QRectF(x, (height() - 20) / 2.0, 20, 20), destination_.icone, 20, contenu);
    x += 20 + 12;
    qreal droite = width() - 12;
    if (numero_ > 0) {
      const QFont police = TmTypo::legendeForte.police();
      const QString n = QString::number(numero_);
      const qreal l = QFontMetricsF(police).horizontalAdvance(n);
      p.setFont(police);
      p.setPen(contenu);
      // The spare pixel of width keeps a fractional measurement from clipping the last digit.
      p.drawText(QRectF(droite - l, 0, l + 1, height()), Qt::AlignVCenter | Qt::AlignRight, n);
      droite -= l + 12;
    }
    const QFont police = TmTypo::corpsFort.police();
    p.setFont(police);
    p.setPen(contenu);
    p.drawText(QRectF(x, 0, droite - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(police).elidedText(destination_.nom, Qt::ElideRight, droite - x));
    // Drawn last so that the fill and the interaction layer cannot cover the ring.
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 10, theme());
  }

 private:
  int numero_;
};

// An item of the bottom bar: the icon in a pill, the label under it, shrunk
// to fit its width (never wrapped, never cut).
class ElementBas : public TmElementNavigation {
 public:
  using TmElementNavigation::TmElementNavigation;
  QSize sizeHint() const override { return {64, TmBarreBasse::hauteurElement}; }
  QSize minimumSizeHint() const override { return {48, TmBarreBasse::hauteurElement}; }

  // Compares the label's natural width with the item's width less 4 on each side. An item 64 wide
  // leaves 56, so a label 70 wide gets 56 / 70 = 0.8. Before the item has a usable width the
  // answer is 1, because paintEvent() divides by this factor and it must stay above zero.
  qreal echelleLibelle() const override {
    const qreal place = width() - 8;
    const qreal naturelle = QFontMetricsF(TmTypo::etiquette.police()).horizontalAdvance(destination_.nom);
    if (naturelle <= place || place <= 0) return 1;
    return place / naturelle;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor contenu = couleur(selectionne_ ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant);
    // Pill, gap and label, centred as one column of 44: in an item 60 high, y is 8, the pill
    // covers 8 to 36 and the label 38 to 52.
    const qreal hautColonne = 28 + 2 + 14;
    const qreal y = (height() - hautColonne) / 2;
    const QRectF pilule((width() - 48) / 2.0, y, 48, 28);
    const QPainterPath forme = formeArrondie(pilule, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(selectionne_ ? TmCouleur::primaryContainer : TmCouleur::surface));
    p.drawPath(forme);
    peindreInteraction(p, forme, contenu, underMouse(), isDown());
    icones::peindre(p, pilule, destination_.icone, 24, contenu);
    // Shrunk as a whole to fit (never enlarged, never wrapped or cut).
    const qreal echelle = echelleLibelle();
    // The middle of the label: 30 skips the pill and the gap, 7 is half the label's height. With
    // the origin here, scaling shrinks the text evenly towards its own centre.
    const QPointF centre(width() / 2.0, y + 30 + 7);
    p.save();
    p.translate(centre);
    p.scale(echelle, echelle);
    p.setFont(TmTypo::etiquette.police());
    p.setPen(contenu);
    // The rectangle is given in scaled coordinates, so the width is divided by the factor first:
    // 56 / 0.8 = 70, which covers 56 again on screen.
    const qreal largeur = (width() - 8) / echelle;
    p.drawText(QRectF(-largeur / 2, -7, largeur, 14), Qt::AlignCenter | Qt::TextDontClip, destination_.nom);
    // Back to unscaled coordinates, which the focus ring below relies on.
    p.restore();
    // The ring stands 3 outside the pill, hence the radius of 14 + 3.
    if (focusClavier()) peindreAnneauFocus(p, pilule.adjusted(-3, -3, 3, 3), 17, theme());
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// TmElementNavigation

TmElementNavigation::TmElementNavigation(const TmDestination& destination, int index, QWidget* parent)
    : TmBoutonChoix(destination.nom, QAccessible::Button, parent), destination_(destination), index_(index) {
  // Both bars number their items from 0, so the same name can exist once in each; a search by name
  // should start from the bar meant.
  setObjectName(QStringLiteral("nav-%1").arg(index));
}

// ---------------------------------------------------------------------------
// TmBarreLaterale

TmBarreLaterale::TmBarreLaterale(TmMarque* marque, QWidget* parent) : TmSuivi<QWidget>(parent) {
  setFixedWidth(largeur);
  // A window lower than the bar's rows (large type in low vision) scrolls
  // the bar instead of growing past the screen.
  auto* cadre = new QVBoxLayout(this);
  cadre->setContentsMargins(0, 0, 0, 0);
  auto* defilement = new QScrollArea(this);
  defilementTransparent(defilement);
  defilement->setFrameShape(QFrame::NoFrame);
  // Rows are never scrolled sideways; a label too long for its row is elided instead.
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the content follow the viewport's size, so the rows take its width and the stretch above
  // the footer has height to fill.
  defilement->setWidgetResizable(true);
  defilement->viewport()->setAutoFillBackground(false);
  cadre->addWidget(defilement);
  auto* contenu = new QWidget;
  contenu->setAutoFillBackground(false);
  defilement->setWidget(contenu);
  colonne_ = new QVBoxLayout(contenu);
  // 12 on the sides; the right one holds the bar's border too.
  colonne_->setContentsMargins(TmEcart::moyen, TmEcart::normal, 13, TmEcart::normal);
  colonne_->setSpacing(0);
  // Parented to the bar only for now: adding it to colonne_ moves it into the scrolled content, as
  // happens to the other sections.
  auto* cadreMarque = new QWidget(this);
  auto* lm = new QHBoxLayout(cadreMarque);
  lm->setContentsMargins(TmEcart::petit, 0, TmEcart::petit, 0);
  lm->addWidget(marque);
  colonne_->addWidget(cadreMarque);
  colonne_->addSpacing(TmEcart::normal);
  enteteCadre_ = new QWidget(this);
  enteteLayout_ = new QVBoxLayout(enteteCadre_);
  enteteLayout_->setContentsMargins(0, 0, 0, TmEcart::normal);
  // Hidden while there is no header, so that its bottom margin leaves no gap above the rows.
  enteteCadre_->setVisible(false);
  colonne_->addWidget(enteteCadre_);
  lignes_ = new QWidget(this);
  colonne_->addWidget(lignes_);
  // Takes up the spare height, which holds the footer at the bottom of the bar.
  colonne_->addStretch(1);
  piedCadre_ = new QWidget(this);
  piedLayout_ = new QVBoxLayout(piedCadre_);
  piedLayout_->setContentsMargins(TmEcart::moyen, 0, TmEcart::moyen, 0);
  colonne_->addWidget(piedCadre_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  // Comes last because it needs lignes_. The list is still empty here, so this only gives lignes_
  // its layout.
  construire();
}

// Takes ownership of the widget. The previous header is deleted before the new one is added, so
// pass a different widget, or null to remove and hide the header.
void TmBarreLaterale::setEntete(QWidget* entete) {
  // takeAt() hands back only the layout item; the widget it holds has to be deleted separately,
  // and before the item that leads to it.
  while (QLayoutItem* item = enteteLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (entete) enteteLayout_->addWidget(entete);
  enteteCadre_->setVisible(entete != nullptr);
}

// index_ is kept across the change: with index 4 and a new list of three entries, no row is marked
// until setIndex() is called.
void TmBarreLaterale::setDestinations(const QList<TmDestination>& destinations) {
  destinations_ = destinations;
  construire();
}

void TmBarreLaterale::setIndex(int index) {
  index_ = index;
  for (TmElementNavigation* e : elements_) e->setSelectionne(e->index() == index_);
}

void TmBarreLaterale::setSurChoix(std::function<void(int)> surChoix) { surChoix_ = std::move(surChoix); }

void TmBarreLaterale::setNumeros(bool numeros) {
  numeros_ = numeros;
  construire();
}

void TmBarreLaterale::setPied(QWidget* pied) {
  while (QLayoutItem* item = piedLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (pied) piedLayout_->addWidget(pied);
}

// Replaces all the rows. Pointers obtained earlier from elements() are no longer valid afterwards.
void TmBarreLaterale::construire() {
  qDeleteAll(elements_);
  elements_.clear();
  // A widget accepts a new layout only once its old one is gone.
  delete lignes_->layout();
  auto* l = new QVBoxLayout(lignes_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::minime);
  for (int i = 0; i < destinations_.size(); ++i) {
    auto* e = new ElementLateral(destinations_[i], i, numeros_ ? i + 1 : 0, lignes_);
    e->setSelectionne(i == index_);
    connect(e, &QAbstractButton::clicked, this, [this, i] {
      if (surChoix_) surChoix_(i);
      emit choisi(i);
    });
    l->addWidget(e);
    elements_.append(e);
  }
}

void TmBarreLaterale::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), couleur(TmCouleur::surface));
  // The one-pixel rule on the right edge, at x = 239 for a bar 240 wide; the content's right
  // margin of 13 keeps the rows off it.
  p.fillRect(QRect(width() - 1, 0, 1, height()), couleur(TmCouleur::outlineVariant));
}

// ---------------------------------------------------------------------------
// TmBarreBasse

TmBarreBasse::TmBarreBasse(const QList<TmDestination>& destinations, QWidget* parent)
    : TmSuivi<QWidget>(parent), destinations_(destinations) {
  rangee_ = new QHBoxLayout(this);
  // The top pixel is left to the rule that peindreFondBarre() draws, which makes the bar 61 high
  // with items of 60.
  rangee_->setContentsMargins(0, 1, 0, 0);
  rangee_->setSpacing(0);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  construire();
}

void TmBarreBasse::setDestinations(const QList<TmDestination>& destinations) {
  destinations_ = destinations;
  construire();
}

void TmBarreBasse::setIndex(int index) {
  index_ = index;
  for (TmElementNavigation* e : elements_) e->setSelectionne(e->index() == index_);
}

void TmBarreBasse::setSurChoix(std::function<void(int)> surChoix) { surChoix_ = std::move(surChoix); }

// Here rangee_ is kept between runs, since deleting a button also takes it out of its layout.
void TmBarreBasse::construire() {
  qDeleteAll(elements_);
  elements_.clear();
  for (int i = 0; i < destinations_.size(); ++i) {
    auto* e = new ElementBas(destinations_[i], i, this);
    e->setSelectionne(i == index_);
    // Ignoring the width hints stops long labels from claiming more room: four items in a bar 320
    // wide get 80 each, and echelleLibelle() then fits the text.
    e->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    e->setFixedHeight(hauteurElement);
    connect(e, &QAbstractButton::clicked, this, [this, i] {
      if (surChoix_) surChoix_(i);
      emit choisi(i);
    });
    // The items share the width equally.
    rangee_->addWidget(e, 1);
    elements_.append(e);
  }
}

void TmBarreBasse::paintEvent(QPaintEvent*) { peindreFondBarre(*this); }

void peindreFondBarre(QWidget& w) {
  QPainter p(&w);
  // The theme is looked up from the widget because `w` may be a plain QWidget, as TmFondBarre is,
  // without the helpers of TmSuivi.
  const TmTheme& theme = TmTheme::de(&w);
  p.fillRect(w.rect(), theme.couleur(TmCouleur::surface));
  p.fillRect(QRect(0, 0, w.width(), 1), theme.couleur(TmCouleur::outlineVariant));
}

void TmFondBarre::paintEvent(QPaintEvent*) { peindreFondBarre(*this); }

}  // namespace tessamuro

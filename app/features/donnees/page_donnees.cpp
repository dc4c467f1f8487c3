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

#include <algorithm>
#include <array>
#include <utility>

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

// A block of the column: the column asks each block its height at its
// width, and a box layout also asks its smallest height at that width, which
// the stock item measures again through every layout inside the block each
// time the column is laid out. The column is sized to the heights it asks
// (it scrolls), so its blocks' smallest height is that height, kept by the
// item until the block changes: laying out a column of thousands of blocks
// then costs a look-up per block.
class Bloc : public QWidgetItemV2 {
 public:
  using QWidgetItemV2::QWidgetItemV2;
  int minimumHeightForWidth(int largeur) const override { return heightForWidth(largeur); }
};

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

// The column of blocks: each block at its height for the column's width,
// from the top, the space left under the last one. A block shown at the end
// lays the column out before the scrolling part has grown to it: the blocks
// above keep their places then, rather than all be squeezed into the former
// height and moved back on the next turn. A column of thousands of blocks
// (an import of 6,000 columns) answers what the scrolling part asks of it
// (whether its height follows its width, which way it grows, its smallest
// size) without going through them, and adds their heights once per change.
class PageDonnees::Colonne : public QVBoxLayout {
 public:
  using QVBoxLayout::QVBoxLayout;

  // As insertWidget() does, with the column's own item.
  void inserer(int index, QWidget* bloc) {
    addChildWidget(bloc);
    insertItem(index, new Bloc(bloc));
  }

  Qt::Orientations expandingDirections() const override { return Qt::Vertical; }
  bool hasHeightForWidth() const override { return true; }
  // The heights of the last few widths asked (the scrolling part asks with
  // and without its scroll bar, and its frames at theirs), until a change.
  int heightForWidth(int largeur) const override {
    for (const auto& [l, h] : connues_)
      if (l == largeur) return h;
    const QMargins m = contentsMargins();
    const int interieur = largeur - m.left() - m.right();
    int total = 0, blocs = 0;
    for (int i = 0; i < count(); ++i) {
      const QLayoutItem* item = itemAt(i);
      if (item->isEmpty()) continue;
      total += hauteur(item, interieur);
      ++blocs;
    }
    const int h = total + std::max(0, blocs - 1) * spacing() + m.top() + m.bottom();
    connues_[prochaine_] = {largeur, h};
    prochaine_ = (prochaine_ + 1) % connues_.size();
    return h;
  }
  int minimumHeightForWidth(int largeur) const override { return heightForWidth(largeur); }
  QSize sizeHint() const override { return {largeurMax, heightForWidth(largeurMax)}; }
  QSize minimumSize() const override { return {0, 0}; }
  QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX}; }
  void invalidate() override {
    connues_.fill({-1, 0});
    QVBoxLayout::invalidate();
  }

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const QRect zone = rect.marginsRemoved(contentsMargins());
    const int ecart = spacing();
    int y = zone.top();
    bool premier = true;
    for (int i = 0; i < count(); ++i) {
      QLayoutItem* item = itemAt(i);
      int h = 0;
      if (item->isEmpty()) {
        // The closing stretch (or an empty block): what is left.
        if (!item->spacerItem()) continue;
        h = std::max(0, zone.bottom() + 1 - y);
      } else {
        if (!premier) y += ecart;
        premier = false;
        h = hauteur(item, zone.width());
      }
      const QRect place(zone.left(), y, zone.width(), h);
      if (item->geometry() != place) item->setGeometry(place);
      y += h;
    }
  }

 private:
  // A block's height at the column's width, within its own bounds.
  static int hauteur(const QLayoutItem* item, int largeur) {
    const QSize mini = item->minimumSize(), maxi = item->maximumSize();
    const int l = std::clamp(largeur, mini.width(), std::max(mini.width(), maxi.width()));
    // Asked at once: a block whose height does not follow its width answers -1.
    int h = item->heightForWidth(l);
    if (h < 0) h = item->sizeHint().height();
    return std::clamp(h, mini.height(), std::max(mini.height(), maxi.height()));
  }

  mutable std::array<std::pair<int, int>, 4> connues_ = {{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
  mutable std::size_t prochaine_ = 0;
};

QVBoxLayout* PageDonnees::contenu() const { return contenu_; }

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
  contenu_ = new Colonne(colonne);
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

void PageDonnees::ajouter(QWidget* bloc) { contenu_->inserer(contenu_->count() - 1, bloc); }

void PageDonnees::modifier(const std::function<void()>& changement) {
  // Each block shown, or changed in size, in a shown column lays the column
  // out again at once: the changes are made with the column held, which is
  // then laid out once.
  if (!contenu_->isEnabled()) return changement();
  contenu_->setEnabled(false);
  changement();
  contenu_->setEnabled(true);
  contenu_->invalidate();
}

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

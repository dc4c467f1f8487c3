#include "design/zones.h"

#include "design/texte.h"
#include "systeme/couleurs.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace tessamuro {

namespace {

constexpr int alphaElevation = 60;

TmOmbre ombrePour(TmOmbre voulue, const TmTheme& theme) {
  if (voulue == TmOmbre::douce && theme.estSombre()) return TmOmbre::aucune;
  return voulue;
}

}  // namespace

QPainterPath peindreDecor(QPainter& p, const QRectF& rect, const TmDecor& decor, const TmTheme& theme) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const qreal demi = decor.bordure ? 0.5 : 0;
  const QRectF r = rect.adjusted(demi, demi, -demi, -demi);
  const QPainterPath forme = formeArrondie(r, decor.rayon - demi);
  p.setPen(decor.bordure ? QPen(theme.couleur(*decor.bordure), 1) : Qt::NoPen);
  p.setBrush(decor.fond ? QBrush(theme.couleur(*decor.fond)) : Qt::NoBrush);
  p.drawPath(forme);
  p.setPen(Qt::NoPen);
  if (decor.traitHaut) p.fillRect(QRectF(rect.left(), rect.top(), rect.width(), 1), theme.couleur(*decor.traitHaut));
  if (decor.traitBas)
    p.fillRect(QRectF(rect.left(), rect.bottom() - decor.epaisseurTraitBas + 1, rect.width(), decor.epaisseurTraitBas)
                   .adjusted(0, 0, 0, 0),
               theme.couleur(*decor.traitBas));
  p.restore();
  return forme;
}

void appliquerOmbre(QWidget* widget, TmOmbre ombre, const TmTheme& theme) {
  if (ombre == TmOmbre::aucune) {
    if (widget->graphicsEffect()) widget->setGraphicsEffect(nullptr);
    return;
  }
  auto* effet = qobject_cast<QGraphicsDropShadowEffect*>(widget->graphicsEffect());
  if (!effet) {
    effet = new QGraphicsDropShadowEffect(widget);
    widget->setGraphicsEffect(effet);
  }
  switch (ombre) {
    case TmOmbre::douce:
      effet->setColor(QColor::fromRgba(couleurs::ombreDouce));
      effet->setOffset(0, 2);
      effet->setBlurRadius(12);
      break;
    case TmOmbre::flottante:
      effet->setColor(QColor::fromRgba(couleurs::ombreFlottante));
      effet->setOffset(0, 6);
      effet->setBlurRadius(18);
      break;
    case TmOmbre::elevation:
      effet->setColor(avecAlpha(theme.couleur(TmCouleur::shadow), alphaElevation));
      effet->setOffset(0, 1);
      effet->setBlurRadius(3);
      break;
    case TmOmbre::aucune:
      break;
  }
}

// ---------------------------------------------------------------------------
// TmBoite

TmBoite::TmBoite(const TmDecor& decor, Qt::Orientation sens, QWidget* parent)
    : TmSuivi<QWidget>(parent),
      decor_(decor),
      disposition_(new QBoxLayout(sens == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this)) {
  disposition_->setContentsMargins(0, 0, 0, 0);
  disposition_->setSpacing(0);
}

void TmBoite::setDecor(const TmDecor& decor) {
  decor_ = decor;
  actualiserTheme();
}

TmOmbre TmBoite::ombreEffective() const { return ombrePour(decor_.ombre, theme()); }

void TmBoite::actualiserTheme() {
  appliquerOmbre(this, ombreEffective(), theme());
  TmSuivi::actualiserTheme();
}

void TmBoite::paintEvent(QPaintEvent*) {
  QPainter p(this);
  peindreDecor(p, QRectF(rect()), decor_, theme());
}

// ---------------------------------------------------------------------------
// TmZoneTactile

TmZoneTactile::TmZoneTactile(const TmDecor& decor, Qt::Orientation sens, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent),
      decor_(decor),
      disposition_(new QBoxLayout(sens == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this)) {
  disposition_->setContentsMargins(0, 0, 0, 0);
  disposition_->setSpacing(0);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

void TmZoneTactile::ajouter(QWidget* partie, int etirement, Qt::Alignment alignement) {
  partie->setAttribute(Qt::WA_TransparentForMouseEvents);
  partie->setFocusPolicy(Qt::NoFocus);
  if (auto* texte = qobject_cast<TmTexte*>(partie)) texte->setMuet(true);
  if (auto* ligne = qobject_cast<TmLigneTexte*>(partie)) ligne->setMuet(true);
  disposition_->addWidget(partie, etirement, alignement);
}

void TmZoneTactile::ajouter(QLayout* partie, int etirement) {
  disposition_->addLayout(partie, etirement);
  // The parts of a nested layout are reparented when it is added.
  for (int i = 0; i < partie->count(); ++i)
    if (QWidget* w = partie->itemAt(i)->widget()) {
      w->setAttribute(Qt::WA_TransparentForMouseEvents);
      if (auto* texte = qobject_cast<TmTexte*>(w)) texte->setMuet(true);
    }
}

void TmZoneTactile::setDecor(const TmDecor& decor) {
  decor_ = decor;
  actualiserTheme();
}

void TmZoneTactile::setAction(std::function<void()> action) {
  // Without action the zone stays enabled, so that a control laid in it
  // (a switch at the end of a settings row) keeps working.
  action_ = std::move(action);
  setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  appliquerOmbre(this, ombreEffective(), theme());
  update();
}

void TmZoneTactile::setSelectionne(std::optional<bool> selectionne) {
  selectionne_ = selectionne;
  update();
}

void TmZoneTactile::setCoche(std::optional<bool> coche) {
  coche_ = coche;
  update();
}

TmOmbre TmZoneTactile::ombreEffective() const {
  if (decor_.ombre == TmOmbre::flottante && !aUneAction()) return TmOmbre::aucune;
  return ombrePour(decor_.ombre, theme());
}

void TmZoneTactile::actualiserTheme() {
  appliquerOmbre(this, ombreEffective(), theme());
  TmSuivi::actualiserTheme();
}

void TmZoneTactile::etatSemantique(QAccessible::State& etat) const {
  if (!aUneAction() && (role_ == QAccessible::Button || role_ == QAccessible::RadioButton ||
                        role_ == QAccessible::CheckBox))
    etat.disabled = true;
  if (selectionne_) {
    etat.selectable = true;
    etat.selected = *selectionne_;
  }
  if (coche_) {
    etat.checkable = true;
    etat.checked = *coche_;
  }
}

// A stock button's hints ignore its layout: the layout's are the ones that count.
QSize TmZoneTactile::sizeHint() const { return disposition_->totalSizeHint().expandedTo(minimumSize()); }
QSize TmZoneTactile::minimumSizeHint() const { return disposition_->totalMinimumSize(); }
bool TmZoneTactile::hasHeightForWidth() const { return disposition_->hasHeightForWidth(); }
int TmZoneTactile::heightForWidth(int largeur) const {
  return qMax(minimumHeight(), disposition_->totalHeightForWidth(largeur));
}

void TmZoneTactile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = peindreDecor(p, QRectF(rect()), decor_, theme());
  if (aUneAction()) {
    QPainterPath zone;
    zone.addRoundedRect(QRectF(rect()), qMin(decor_.rayon, height() / 2.0), qMin(decor_.rayon, height() / 2.0));
    peindreInteraction(p, zone, couleur(couleurEtat_), underMouse(), isDown());
  }
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), qMax<qreal>(decor_.rayon, 4), theme());
  Q_UNUSED(forme);
}

void TmZoneTactile::keyPressEvent(QKeyEvent* e) {
  if (aUneAction() && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// TmLigneTexte

TmLigneTexte::TmLigneTexte(const QString& texte, TmTypo typo, TmCouleur couleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), texte_(texte), typo_(typo), couleur_(couleur) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TmLigneTexte::setEspacement(qreal espacement) {
  espacement_ = espacement;
  updateGeometry();
}

void TmLigneTexte::setEchelleMax(qreal echelle) {
  echelleMax_ = echelle;
  updateGeometry();
}

void TmLigneTexte::setAlignement(Qt::Alignment alignement) {
  alignement_ = alignement;
  update();
}

QFont TmLigneTexte::police() const {
  QFont f = typo_.police();
  if (echelleMax_ && TmTypo::echelleLecture() > *echelleMax_)
    f.setPixelSize(qMax(1, qRound(typo_.taille * *echelleMax_)));
  if (espacement_) f.setLetterSpacing(QFont::AbsoluteSpacing, *espacement_);
  return f;
}

int TmLigneTexte::interligne() const {
  const qreal echelle = TmTypo::echelleLecture();
  if (echelleMax_ && echelle > *echelleMax_) return qRound(typo_.interligne() * *echelleMax_ / echelle);
  return typo_.interligne();
}

QSize TmLigneTexte::sizeHint() const {
  return {int(std::ceil(QFontMetricsF(police()).horizontalAdvance(texte_))) + 1, interligne()};
}

QSize TmLigneTexte::minimumSizeHint() const { return {0, interligne()}; }

void TmLigneTexte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont f = police();
  p.setFont(f);
  p.setPen(couleur(couleur_));
  p.drawText(QRectF(rect()), alignement_, QFontMetricsF(f).elidedText(texte_, Qt::ElideRight, width()));
}

// ---------------------------------------------------------------------------
// TmSelonGabarit

TmSelonGabarit::TmSelonGabarit(QWidget* parent) : TmSuivi<QWidget>(parent), disposition_(new QVBoxLayout(this)) {
  disposition_->setContentsMargins(0, 0, 0, 0);
  disposition_->setSpacing(0);
}

void TmSelonGabarit::batir() {
  compact_ = compact();
  QWidget* ancien = contenu_;
  contenu_ = construire(compact_);
  disposition_->addWidget(contenu_);
  delete ancien;
  setSizePolicy(contenu_->sizePolicy());
}

void TmSelonGabarit::actualiserTheme() {
  if (contenu_ && compact() != compact_) batir();
  TmSuivi::actualiserTheme();
}

}  // namespace tessamuro

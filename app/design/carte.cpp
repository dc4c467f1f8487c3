/*
 * Draws a framed container around one child widget, which can be pressed once it has an action.
 * That action decides focus, cursor, accessible role and hover painting, and mouse, keyboard and
 * assistive activation all end in activer(). Border and fill are worked out from selection, status
 * and theme at each paint, whereas the shadow is an effect object kept in step by
 * actualiserTheme().
 */
#include "design/carte.h"

#include "systeme/couleurs.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

constexpr int retrait = 16;
constexpr int alphaFini = 24;

}  // namespace

TmCarte::TmCarte(QWidget* enfant, QWidget* parent)
    : TmSuivi<QWidget>(parent), disposition_(new QVBoxLayout(this)) {
  disposition_->setContentsMargins(retrait, retrait, retrait, retrait);
  disposition_->setSpacing(0);
  setAttribute(Qt::WA_Hover);
  setEnfant(enfant);
}

void TmCarte::setEnfant(QWidget* enfant) {
  // Without this test, setting the current child again would delete the very widget to be shown.
  if (enfant_ == enfant) return;
  // The card owns its child; deleting it also takes it out of the layout. A null child leaves the
  // card empty.
  delete enfant_;
  enfant_ = enfant;
  if (enfant_) disposition_->addWidget(enfant_);
}

void TmCarte::setAction(std::function<void()> action) {
  action_ = std::move(action);
  setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void TmCarte::setNom(const QString& nom) { nom_ = nom; }

void TmCarte::setSelectionnee(bool selectionnee) {
  selectionnee_ = selectionnee;
  update();
}

void TmCarte::setStatut(TmStatut statut) {
  statut_ = statut;
  update();
}

// The order is the priority: a selected card that is also finished gets the primary border, not
// the succes one. Only a card with neither mark depends on the layout, with no border when compact
// and a thin one otherwise.
std::optional<TmBordure> TmCarte::bordurePour(bool selectionnee, TmStatut statut, bool compact) {
  if (selectionnee) return TmBordure{2, TmCouleur::primary};
  if (statut == TmStatut::fini) return TmBordure{2, TmCouleur::succes};
  if (statut == TmStatut::enCours) return TmBordure{2, TmCouleur::avertissement};
  if (compact) return std::nullopt;
  return TmBordure{1, TmCouleur::outlineVariant};
}

std::optional<TmBordure> TmCarte::bordure() const { return bordurePour(selectionnee_, statut_, compact()); }

QColor TmCarte::fond() const {
  const QColor surface = couleur(TmCouleur::surface);
  if (statut_ == TmStatut::fini) return superposer(couleur(TmCouleur::succes), alphaFini, surface);
  return surface;
}

qreal TmCarte::rayon() const { return theme().controles().rayonCarte; }

bool TmCarte::ombre() const { return compact() && !theme().estSombre(); }

QAccessible::Role TmCarte::roleSemantique() const {
  return action_ ? QAccessible::Button : QAccessible::Grouping;
}

void TmCarte::activer() {
  if (action_) action_();
}

void TmCarte::actualiserTheme() {
  if (ombre()) {
    // An existing shadow is reused and only its settings are refreshed.
    auto* effet = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect());
    if (!effet) {
      effet = new QGraphicsDropShadowEffect(this);
      setGraphicsEffect(effet);
    }
    effet->setColor(QColor::fromRgba(couleurs::ombreDouce));
    effet->setOffset(0, 2);
    effet->setBlurRadius(12);
  } else if (graphicsEffect()) {
    // Setting null also deletes the effect, which the widget owns.
    setGraphicsEffect(nullptr);
  }
  TmSuivi::actualiserTheme();
}

void TmCarte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const std::optional<TmBordure> b = bordure();
  // The pen is centred on the path, so the shape moves in by half the border and its radius
  // shrinks as much: a border of 2 gives an inset of 1, and the outer edge keeps the card's
  // radius.
  const qreal demi = b ? b->epaisseur / 2.0 : 0;
  const QRectF r = QRectF(rect()).adjusted(demi, demi, -demi, -demi);
  const QPainterPath forme = formeArrondie(r, rayon() - demi);
  p.setPen(Qt::NoPen);
  p.setBrush(fond());
  p.drawPath(forme);
  // Painted over the fill but under the border, which keeps its exact colour.
  if (action_) peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), appui_);
  if (b) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(couleur(b->couleur), b->epaisseur));
    p.drawPath(forme);
  }
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), rayon(), theme());
}

void TmCarte::mousePressEvent(QMouseEvent* e) {
  // What the helper does not take goes to QWidget, whose default leaves the press to the parent.
  if (!appui::presser(this, e, static_cast<bool>(action_), appui_)) QWidget::mousePressEvent(e);
}

void TmCarte::mouseReleaseEvent(QMouseEvent* e) {
  if (!appui::relacher(this, e, appui_, [this] { activer(); })) QWidget::mouseReleaseEvent(e);
}

void TmCarte::keyPressEvent(QKeyEvent* e) {
  if (!appui::touche(e, static_cast<bool>(action_), [this] { activer(); })) QWidget::keyPressEvent(e);
}

}  // namespace tessamuro

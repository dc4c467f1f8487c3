/*
 * Floats a bar over the bottom edge of a window, as a direct child outside the window's layout.
 * Because no layout places it, the bar filters the window's events and calls placer() again when
 * the window changes. montrer() first closes the bar that de() finds, and both buttons end in
 * fermer(), which hides at once and deletes later.
 */
#include "design/barre_message.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace tessamuro {

namespace {

constexpr int largeurMax = 640;
constexpr int marge = 16;
constexpr char nomObjet[] = "barre-message";

}  // namespace

TmBarreMessage::TmBarreMessage(QWidget* fenetre, const QString& texte, const QString& libelleAction,
                               std::function<void()> action)
    : TmSuivi<QWidget>(fenetre) {
  setObjectName(QString::fromLatin1(nomObjet));
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::petit, TmEcart::petit);
  l->setSpacing(TmEcart::petit);
  texte_ = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface);
  l->addWidget(texte_, 1, Qt::AlignVCenter);
  action_ = new TmBouton(libelleAction, TmGenreBouton::discret);
  action_->setObjectName(QStringLiteral("barre-message-action"));
  // The action is used once: the bar goes, then the action runs.
  action_->setAction([this, action = std::move(action)] {
    // fermer() only schedules the deletion, so this lambda and its captured action are still alive
    // for the call. The bar is already hidden, so the action may show another one.
    fermer();
    if (action) action();
  });
  l->addWidget(action_, 0, Qt::AlignVCenter);
  fermer_ = new TmBoutonIcone(QStringLiteral("close"), texteIu("Fermer", "Close"));
  fermer_->setObjectName(QStringLiteral("barre-message-fermer"));
  fermer_->setAction([this] { fermer(); });
  l->addWidget(fermer_, 0, Qt::AlignVCenter);
  fenetre->installEventFilter(this);
}

TmBarreMessage* TmBarreMessage::montrer(QWidget* dans, const QString& texte, const QString& libelleAction,
                                        std::function<void()> action) {
  QWidget* fenetre = dans->window();
  if (TmBarreMessage* ancienne = de(fenetre)) ancienne->fermer();
  auto* barre = new TmBarreMessage(fenetre, texte, libelleAction, std::move(action));
  barre->placer();
  barre->show();
  barre->raise();
  return barre;
}

TmBarreMessage* TmBarreMessage::de(const QWidget* dans) {
  if (dans == nullptr) return nullptr;
  const QList<TmBarreMessage*> barres =
      dans->window()->findChildren<TmBarreMessage*>(QString::fromLatin1(nomObjet), Qt::FindDirectChildrenOnly);
  // A closed bar stays a child until the event loop deletes it; being hidden, it is skipped.
  for (TmBarreMessage* b : barres)
    if (!b->isHidden()) return b;
  return nullptr;
}

QString TmBarreMessage::texte() const { return texte_->texte(); }

void TmBarreMessage::fermer() {
  // Stops following the window now, since the object outlives this call.
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  hide();
  deleteLater();
}

bool TmBarreMessage::eventFilter(QObject* objet, QEvent* e) {
  if (objet == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) {
    placer();
    // Keeps the bar above children added or raised since. The event itself goes on to the window.
    raise();
  }
  return QWidget::eventFilter(objet, e);
}

void TmBarreMessage::placer() {
  const QWidget* fenetre = parentWidget();
  if (fenetre == nullptr) return;
  // A window 1000 wide gives 640 at x = 180, one 500 wide gives 468 at x = 16; below 32 the width
  // stays at 0.
  const int largeur = std::min(largeurMax, std::max(0, fenetre->width() - 2 * marge));
  // heightForWidth() is -1 when the layout has no such rule; the hint then decides.
  const int hauteur = std::max(sizeHint().height(), heightForWidth(largeur));
  setGeometry((fenetre->width() - largeur) / 2, fenetre->height() - hauteur - marge, largeur, hauteur);
}

void TmBarreMessage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double rayon = theme().controles().rayonBarreMessage;
  QPainterPath forme;
  forme.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayon, rayon);
  p.fillPath(forme, couleur(TmCouleur::surfaceContainerHighest));
  p.setPen(QPen(couleur(TmCouleur::outline), 1));
  p.drawPath(forme);
}

}  // namespace tessamuro

/*
 * Draws levels as vertical round-ended bars and turns clicks, drags and arrow keys into seek
 * requests. Both waveform widgets paint through `peindre`, over a band centred in the widget.
 * Seeking goes round through the owner: an input becomes a fraction handed to the `aller`
 * callback, and the drawn position moves only when `setPosition` is called in return.
 */
#include "design/onde_sonore.h"

#include "design/texte.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

// NaN is caught first because `std::clamp` would hand it back unchanged, both of its comparisons
// being false.
double borne01(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

// A widget 68 high has its band from y = 10 to 58. In one lower than 48 the top is negative and
// both ends are cut equally.
QRectF bandeDe(const QWidget* w) {
  return QRectF(0, (w->height() - onde_sonore::hauteurBande) / 2.0, w->width(), onde_sonore::hauteurBande);
}

}  // namespace

namespace onde_sonore {

void peindre(QPainter& p, const QRectF& bande, const std::optional<QList<double>>& barres, double position,
             const QColor& jouee, const QColor& nonJouee) {
  // Built once: 60 levels of 0.3, each drawn 0.3 × 40 = 12 high in a band of 48. The parentheses
  // matter, since braces would make a list of two values.
  static const QList<double> attente(barresAttente, 0.3);
  const QList<double>& niveaux = barres ? *barres : attente;
  // Guards the division by `n` below; the position line is left out too.
  if (niveaux.isEmpty()) return;
  const qsizetype n = niveaux.size();
  const double w = bande.width() / double(n);
  // With 60 bars across 240 pixels a slot is 4 wide and its stroke 2.4. The floor of 1 keeps
  // crowded bars visible.
  const double epaisseur = std::max(1.0, 0.6 * w);
  const double milieu = bande.center().y();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  for (qsizetype i = 0; i < n; ++i) {
    // The 8 pixels held back leave 4 at each end for the round caps, which add half the stroke's
    // width. A level of 0 still shows as a mark 2 high.
    const double h = std::max(2.0, borne01(niveaux[i]) * (bande.height() - 8));
    const double x = bande.left() + double(i) * w + w / 2;
    // With 60 bars and a position of 0.5, bar 29 (29.5 / 60 ≈ 0.492) is played and bar 30 (30.5 /
    // 60 ≈ 0.508) is not.
    const QColor& c = (double(i) + 0.5) / double(n) <= position ? jouee : nonJouee;
    p.setPen(QPen(c, epaisseur, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x, milieu - h / 2), QPointF(x, milieu + h / 2));
  }
  // `position` is used as given here, so callers must pass it already within 0 to 1.
  const double x = bande.left() + position * bande.width();
  p.setPen(QPen(jouee, 2));
  p.drawLine(QPointF(x, bande.top()), QPointF(x, bande.bottom()));
  p.restore();
}

// The floor of 1 avoids dividing by zero while the widget has no width. A drag beyond an edge
// stops there: x = 300 in a width of 240 gives 1.
double fractionA(double x, double largeur) { return borne01(x / std::max(1.0, largeur)); }

}  // namespace onde_sonore

// --- TmOndeSonore --------------------------------------------------------------------

TmOndeSonore::TmOndeSonore(Parametres parametres, QWidget* parent) : TmSuivi<QWidget>(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  p_.libelle = parametres.libelle;
  p_.barres = std::move(parametres.barres);
  p_.position = parametres.position;
  // The widget is not visible yet, so this sends no accessibility event.
  setValeurs(parametres.valeur, parametres.valeurAugmentee, parametres.valeurDiminuee);
  setAller(std::move(parametres.aller));
}

void TmOndeSonore::setBarres(const std::optional<QList<double>>& barres) {
  // No list and an empty list compare as different, as they must: the first draws placeholders,
  // the second nothing.
  if (barres == p_.barres) return;
  p_.barres = barres;
  update();
}

void TmOndeSonore::setPosition(double position) {
  // The raw value is kept and clamped only when read through `position()`.
  if (position == p_.position) return;
  p_.position = position;
  update();
}

void TmOndeSonore::setAller(std::function<void(double)> aller) {
  p_.aller = std::move(aller);
  // Without a callback the widget takes no focus, so the arrow keys do not reach it.
  setFocusPolicy(p_.aller ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(p_.aller ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TmOndeSonore::setValeurs(const QString& valeur, const std::optional<QString>& augmentee,
                              const std::optional<QString>& diminuee) {
  // Compared before the old value is overwritten. Only a change of the current value is told; the
  // two others are stored silently.
  const bool change = valeur != p_.valeur;
  p_.valeur = valeur;
  p_.valeurAugmentee = augmentee;
  p_.valeurDiminuee = diminuee;
  if (change && isVisible() && QAccessible::isActive()) {
    QAccessibleValueChangeEvent e(this, valeur);
    QAccessible::updateAccessibility(&e);
  }
}

double TmOndeSonore::position() const { return borne01(p_.position); }

QString TmOndeSonore::valeurApres(bool augmenter) const {
  return (augmenter ? p_.valeurAugmentee : p_.valeurDiminuee).value_or(p_.valeur);
}

// Steps start from the last position set: from 0.98 an increase asks for 1.0, not 1.03. Repeated
// steps add up only if the owner calls `setPosition` between them.
void TmOndeSonore::regler(bool augmenter) {
  allerA(augmenter ? std::min(1.0, position() + onde_sonore::pasReglage)
                   : std::max(0.0, position() - onde_sonore::pasReglage));
}

void TmOndeSonore::allerA(double fraction) {
  if (p_.aller) p_.aller(fraction);
}

QSize TmOndeSonore::sizeHint() const { return {240, onde_sonore::hauteurBande}; }
QSize TmOndeSonore::minimumSizeHint() const { return {48, onde_sonore::hauteurBande}; }

void TmOndeSonore::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TmTheme& t = theme();
  onde_sonore::peindre(p, bandeDe(this), p_.barres, position(), t.couleur(TmCouleur::primary),
                       t.couleur(TmCouleur::outlineVariant));
  // `peindre` has restored the painter's state, so antialiasing must be asked for again.
  if (focusClavier()) {
    p.setRenderHint(QPainter::Antialiasing);
    peindreAnneauFocus(p, QRectF(rect()).adjusted(1, 1, -1, -1), 8, t);
  }
}

void TmOndeSonore::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !p_.aller) return TmSuivi::mousePressEvent(e);
  allerA(onde_sonore::fractionA(e->position().x(), width()));
}

void TmOndeSonore::mouseMoveEvent(QMouseEvent* e) {
  // A move event names no single button, so the held ones are tested instead.
  if (!(e->buttons() & Qt::LeftButton) || !p_.aller) return TmSuivi::mouseMoveEvent(e);
  allerA(onde_sonore::fractionA(e->position().x(), width()));
}

void TmOndeSonore::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
      regler(true);
      return;
    case Qt::Key_Left:
    case Qt::Key_Down:
      regler(false);
      return;
    default:
      TmSuivi::keyPressEvent(e);
  }
}

// --- TmOndeDirecte -------------------------------------------------------------------

TmOndeDirecte::TmOndeDirecte(const QList<double>& niveaux, const QString& libelle, QWidget* parent)
    : TmSuivi<QWidget>(parent), niveaux_(niveaux), libelle_(libelle) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TmOndeDirecte::setNiveaux(const QList<double>& niveaux) {
  if (niveaux == niveaux_) return;
  niveaux_ = niveaux;
  update();
}

// With 10 levels this gives 50 zeros and then the 10; with 100 it gives no zeros and `mid(40)`,
// the last 60.
QList<double> TmOndeDirecte::barres() const {
  const qsizetype n = onde_sonore::barresAttente;
  QList<double> b(std::max<qsizetype>(0, n - niveaux_.size()), 0.0);
  b << niveaux_.mid(std::max<qsizetype>(0, niveaux_.size() - n));
  return b;
}

QSize TmOndeDirecte::sizeHint() const { return {240, onde_sonore::hauteurBande}; }
QSize TmOndeDirecte::minimumSizeHint() const { return {60, onde_sonore::hauteurBande}; }

void TmOndeDirecte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor erreur = couleur(TmCouleur::error);
  // A position of 1 puts the line at the right edge, beside the newest level.
  onde_sonore::peindre(p, bandeDe(this), barres(), 1.0, erreur, erreur);
}

void TmOndeDirecte::showEvent(QShowEvent* e) {
  TmSuivi::showEvent(e);
  accessibilite::annoncer(this);
}

// --- TmPhraseHorodatee ---------------------------------------------------------------

TmPhraseHorodatee::TmPhraseHorodatee(Parametres parametres, QWidget* parent)
    : TmZoneTactile(TmDecor{.rayon = 8}, Qt::Horizontal, parent) {
  setMinimumHeight(48);
  disposition()->setContentsMargins(TmEcart::petit, TmEcart::serre, TmEcart::petit, TmEcart::serre);
  disposition()->setSpacing(TmEcart::petit);
  ajouter(new TmIcone(QStringLiteral("play_arrow_rounded"), 20, TmCouleur::primary), 0, Qt::AlignVCenter);
  auto* horodatage = new TmTexte(parametres.horodatage, TmTypo::legendeForte, TmCouleur::primary);
  horodatage->setLignesMax(1);
  // The stamp keeps its column even when the reading scale enlarges texts.
  horodatage->setAjuster(true);
  horodatage->setFixedWidth(48);
  ajouter(horodatage, 0, Qt::AlignVCenter);
  ajouter(new TmTexte(parametres.texte, TmTypo::corps, TmCouleur::onSurface), 1, Qt::AlignVCenter);
  setNom(parametres.libelle);
  setAction(std::move(parametres.action));
}

}  // namespace tessamuro

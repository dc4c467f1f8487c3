/*
 * Builds and paints the widgets of data collection, and turns a signature's strokes into a PNG
 * picture. The answer row, scale, banner and key figure are laid out in their constructors from a
 * Parametres value, and choices go out through its callbacks. The signature keeps changing state:
 * its pad translates mouse events into commencer, prolonger and finir, which edit the shared
 * stroke list and then report it with the size of the drawing area. The column chart derives its
 * geometry from the current width at each paint. The pad and the saved picture draw through the
 * same tracer, so they differ in ink colour but not in stroke shape.
 */
#include "design/composants_collecte.h"

#include "design/bouton.h"
#include "design/flux.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <stdexcept>

namespace tessamuro {

namespace {

// Must agree with the 20 by 20 sizeHint in the header, since painting uses this constant and not
// the widget's real size.
constexpr int tailleCoche = 20;
// Bounds the memory of a signature picture: at 4 bytes a pixel, 2000 by 2000 takes 16 MB.
constexpr int tailleMaxImage = 2000;

}  // namespace

// ---------------------------------------------------------------------------
// TmCoche

TmCoche::TmCoche(bool choisi, bool rond, std::optional<int> rang, QWidget* parent)
    : TmSuivi<QWidget>(parent), choisi_(choisi), rond_(rond), rang_(rang) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The order of the tests decides: an unchosen answer shows nothing even if it has a rank, and a
// rank wins over the shape. So (true, true, 3) gives rang, while (false, true, 3) gives rien.
TmCoche::Contenu TmCoche::contenuPour(bool choisi, bool rond, std::optional<int> rang) {
  if (!choisi) return Contenu::rien;
  if (rang) return Contenu::rang;
  return rond ? Contenu::point : Contenu::coche;
}

// Only rang and coche are drawn in onPrimary and need the primary fill behind them. The dot is
// itself primary, so it needs the surface colour to be seen.
TmCouleur TmCoche::fond() const {
  const Contenu c = contenu();
  return c == Contenu::rang || c == Contenu::coche ? TmCouleur::primary : TmCouleur::surface;
}

void TmCoche::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF boite(1, 1, tailleCoche - 2, tailleCoche - 2);  // inside the 2 px border
  p.setPen(QPen(couleur(choisi_ ? TmCouleur::primary : TmCouleur::outline), 2));
  p.setBrush(couleur(fond()));
  // The box is 18 px wide, so a radius of 9 makes a full circle. The 2 px pen spreads 1 px to each
  // side of the path and so just reaches the widget's edges.
  p.drawPath(formeArrondie(boite, rond_ ? 9 : 5));
  const QRectF tout(0, 0, tailleCoche, tailleCoche);
  switch (contenu()) {
    case Contenu::rien:
      break;
    case Contenu::point:
      p.setPen(Qt::NoPen);
      p.setBrush(couleur(TmCouleur::primary));
      p.drawEllipse(tout.center(), 5, 5);
      break;
    case Contenu::coche:
      icones::peindre(p, tout, QStringLiteral("check_rounded"), 16, couleur(TmCouleur::onPrimary));
      break;
    case Contenu::rang: {
      QFont police = TmTypo::legendeForte.police();
      // rang_ holds a value here, because contenuPour returns rang only when one is given.
      const QString n = QString::number(*rang_);
      // Leaves 14 px for the digits. A number 21 px wide gets floor(12 * 14 / 21) = 8 px type; the
      // floor of 6 px means a very long one can still overrun.
      const qreal place = tailleCoche - 6;
      const qreal largeur = QFontMetricsF(police).horizontalAdvance(n);
      // A long rank is scaled down to fit the box.
      if (largeur > place) police.setPixelSize(qMax(6, int(std::floor(12 * place / largeur))));
      p.setFont(police);
      p.setPen(couleur(TmCouleur::onPrimary));
      p.drawText(tout, Qt::AlignCenter, n);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// TmChoix

TmChoix::TmChoix(Parametres parametres, QWidget* parent)
    : TmZoneTactile(TmDecor{.fond = parametres.choisi ? TmCouleur::primaryContainer : TmCouleur::surface,
                            .rayon = 10,
                            .bordure = parametres.choisi ? TmCouleur::primary : TmCouleur::outlineVariant},
                    Qt::Horizontal, parent),
      p_(std::move(parametres)) {
  // The base class read `parametres` before p_ took its contents over, so from here on only p_ may
  // be used.
  const int marge = p_.compact ? TmEcart::moyen : TmEcart::normal;
  disposition()->setContentsMargins(marge, TmEcart::petit, marge, TmEcart::petit);
  disposition()->setSpacing(TmEcart::moyen);
  setMinimumHeight(p_.compact ? 48 : 56);
  // The mark is round unless the question is multiple, so a ranked answer can have a round mark
  // too.
  coche_ = new TmCoche(p_.choisi, !p_.multiple, p_.rang);
  texte_ = new TmTexte(p_.texte,
                       p_.compact ? (p_.choisi ? TmTypo::corpsFort : TmTypo::corps)
                                  : (p_.choisi ? TmTypo::sousTitre : TmTypo::corpsLarge),
                       p_.choisi ? TmCouleur::onPrimaryContainer : TmCouleur::onSurface);
  ajouter(coche_, 0, Qt::AlignVCenter);
  ajouter(texte_, 1, Qt::AlignVCenter);
  // Height depends on width so that a long answer which wraps can get a taller row.
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  setNom(p_.texte);
  // A ranked answer is not exclusive, so it is announced as a check box whatever the shape of its
  // mark.
  setRole(exclusif() ? QAccessible::RadioButton : QAccessible::CheckBox);
  setCoche(p_.choisi);
  setCouleurEtat(p_.choisi ? TmCouleur::onPrimaryContainer : TmCouleur::onSurface);
  setAction(p_.action);
}

// ---------------------------------------------------------------------------
// TmEchelle

TmEchelle::TmEchelle(Parametres parametres, QWidget* parent) : TmSuivi<QWidget>(parent), p_(std::move(parametres)) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::petit);
  auto* rangee = new QWidget(this);
  auto* flux = new TmFlux(rangee, TmEcart::petit, TmEcart::petit);
  flux->setContentsMargins(0, 0, 0, 0);
  // An inverted range gives a scale without buttons rather than an error.
  if (p_.maximum >= p_.minimum) {
    // Computed in 64 bits because minimum + 100 may not fit an int. A scale from 0 to 1000 stops
    // at 100, which makes 101 buttons.
    const qint64 dernier = qMin<qint64>(p_.maximum, qint64(p_.minimum) + boutonsMax - 1);
    // The counter is 64 bits wide too: with a maximum at the top of the int range, an int could
    // not step past it to end the loop.
    for (qint64 v64 = p_.minimum; v64 <= dernier; ++v64) {
      const int v = int(v64);
      // An empty valeur equals no number, so an unanswered scale shows no chosen button.
      const bool choisi = p_.valeur == v;
      auto* b = new TmZoneTactile(TmDecor{.fond = choisi ? TmCouleur::primary : TmCouleur::surface,
                                          .rayon = 10,
                                          .bordure = choisi ? TmCouleur::primary : TmCouleur::outline},
                                  Qt::Horizontal, rangee);
      b->disposition()->setContentsMargins(TmEcart::petit, 0, TmEcart::petit, 0);
      b->setMinimumSize(48, 48);
      auto* t =
          new TmTexte(QString::number(v), TmTypo::sousTitre, choisi ? TmCouleur::onPrimary : TmCouleur::onSurface);
      t->setLignesMax(1);
      b->ajouter(t, 0, Qt::AlignCenter);
      b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      b->setNom(QString::number(v));
      b->setRole(QAccessible::RadioButton);
      b->setCoche(choisi);
      b->setCouleurEtat(choisi ? TmCouleur::onPrimary : TmCouleur::onSurface);
      if (p_.surChoix)
        b->setAction([this, v] {
          // A second tap on the chosen value clears the answer.
          const auto surChoix = p_.surChoix;
          // Called through the local copy, so the function object outlives the call even if the
          // handler destroys this scale. With 7 chosen, tapping 7 passes nothing and tapping 4
          // passes 4.
          surChoix(p_.valeur == v ? std::nullopt : std::optional<int>(v));
        });
      flux->addWidget(b);
      boutons_.append(b);
    }
  }
  colonne->addWidget(rangee);
  // One label is enough to create the row; the empty one still takes its half, which keeps the
  // other on its own side.
  if (!p_.etiquetteMin.isEmpty() || !p_.etiquetteMax.isEmpty()) {
    etiquettes_ = new QWidget(this);
    auto* l = new QHBoxLayout(etiquettes_);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(TmEcart::normal);
    auto* gauche = new TmTexte(p_.etiquetteMin, TmTypo::legende, TmCouleur::onSurfaceVariant);
    auto* droite = new TmTexte(p_.etiquetteMax, TmTypo::legende, TmCouleur::onSurfaceVariant);
    droite->setAlignement(Qt::AlignRight | Qt::AlignTop);
    // Ignoring the natural widths lets the equal stretches split the row in two halves, however
    // long one label is.
    gauche->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    droite->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->addWidget(gauche, 1);
    l->addWidget(droite, 1);
    colonne->addWidget(etiquettes_);
  }
}

// ---------------------------------------------------------------------------
// TmSignature

class TmSignature::Pad : public TmSuivi<QWidget>, public TmSemantique {
 public:
  // The pad holds only the drag state; strokes and size live in the signature it points back to.
  explicit Pad(TmSignature* signature) : TmSuivi<QWidget>(signature), signature_(signature) {
    setFixedHeight(hauteurPad);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
  }

  QAccessible::Role roleSemantique() const override { return QAccessible::Canvas; }
  QString nomSemantique() const override { return signature_->p_.consigne; }

  // The drawing area lies inside the 1 px frame.
  static QPointF versZone(QPointF point) { return point - QPointF(1, 1); }

 protected:
  // Takes off the frame on both sides, so a pad of 300 by 180 gives 298 by 178. A resize is not
  // reported by itself; the new size goes out with the next finished stroke or clearing.
  void resizeEvent(QResizeEvent*) override { signature_->taille_ = QSizeF(qMax(0, width() - 2), qMax(0, height() - 2)); }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    glisse_ = true;
    signature_->commencer(versZone(e->position()));
  }
  // Qt keeps sending moves while the button is held, even outside the pad. Such points are stored
  // as they come and are cut off only when painted.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (glisse_) signature_->prolonger(versZone(e->position()));
  }
  // Only the left button ends a stroke, and only one begun here, so releasing another button
  // during a drag changes nothing.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!glisse_ || e->button() != Qt::LeftButton) return;
    glisse_ = false;
    signature_->finir();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 px line on whole pixels, so the frame stays sharp and
    // inside the widget.
    const QPainterPath cadre = formeArrondie(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5);
    p.setPen(QPen(couleur(TmCouleur::outline), 1));
    p.setBrush(couleur(TmCouleur::surface));
    p.drawPath(cadre);
    // Keeps strokes that leave the drawing area from covering the frame.
    p.setClipPath(formeArrondie(QRectF(rect()).adjusted(1, 1, -1, -1), 9));
    if (signature_->traits_.isEmpty()) {
      const TmTypo typo = TmTypo::corps;
      p.setFont(typo.police());
      p.setPen(couleur(TmCouleur::onSurfaceVariant));
      p.drawText(QRectF(rect()).adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap,
                 signature_->p_.consigne);
    }
    // Undoes versZone: a press at (11, 21) is stored as (10, 20) and drawn at (11, 21) again.
    p.translate(1, 1);
    composants_collecte::tracer(p, signature_->traits_, couleur(TmCouleur::onSurface));
  }

 private:
  TmSignature* signature_;
  bool glisse_ = false;
};

TmSignature::TmSignature(Parametres parametres, QWidget* parent)
    : TmSuivi<QWidget>(parent), p_(std::move(parametres)) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::serre);
  pad_ = new Pad(this);
  colonne->addWidget(pad_);
  effacer_ = new TmBouton(p_.libelleEffacer, TmGenreBouton::discret, this);
  effacer_->setIcone(QStringLiteral("backspace_outlined"));
  colonne->addWidget(effacer_, 0, Qt::AlignRight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Must come after effacer_ is created; with no stroke yet, the button starts without an action.
  actualiserBouton();
}

QWidget* TmSignature::pad() const { return pad_; }

int TmSignature::nombrePoints() const {
  int n = 0;
  for (const TmTrait& t : traits_) n += int(t.size());
  return n;
}

// The stroke starts with its first point, so a click without movement is kept and drawn as a dot.
void TmSignature::commencer(QPointF point) {
  traits_.append(TmTrait{point});
  pad_->update();
}

void TmSignature::prolonger(QPointF point) {
  // vider may have emptied the list since commencer, and last() needs an element. The rest of that
  // drag is then dropped.
  if (traits_.isEmpty()) return;
  traits_.last().append(point);
  pad_->update();
}

// Listeners are told once per stroke, not for each point.
void TmSignature::finir() {
  actualiserBouton();
  signaler();
}

// Reports the empty list as well, so that a listener does not keep the old signature.
void TmSignature::vider() {
  traits_.clear();
  pad_->update();
  actualiserBouton();
  signaler();
}

void TmSignature::signaler() {
  // The list shares nothing with ours once we draw again (copy on write).
  if (p_.surChangement) p_.surChangement(TmTraits(traits_), taille_);
}

void TmSignature::actualiserBouton() {
  if (traits_.isEmpty()) effacer_->setAction({});
  else effacer_->setAction([this] { vider(); });
}

// ---------------------------------------------------------------------------
// TmBandeau

TmBandeau::TmBandeau(Parametres p, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surfaceContainer, .traitBas = TmCouleur::outlineVariant}, Qt::Horizontal,
              parent) {
  disposition()->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
  disposition()->setSpacing(TmEcart::petit);
  setMinimumHeight(40);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  icone_ = new TmIcone(p.icone, 20, p.attention ? TmCouleur::avertissement : TmCouleur::onSurfaceVariant);
  disposition()->addWidget(icone_, 0, Qt::AlignVCenter);
  auto* texte = new TmTexte(p.texte, TmTypo::legendeForte, TmCouleur::onSurface);
  texte->setLignesMax(1);
  // The text gives up its natural width and takes what is left, so it is the text that shrinks in
  // a narrow banner and not the place.
  texte->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  disposition()->addWidget(texte, 1, Qt::AlignVCenter);
  if (p.lieu) {
    disposition()->addWidget(new TmIcone(p.iconeLieu, 20, TmCouleur::onSurfaceVariant), 0, Qt::AlignVCenter);
    auto* lieu = new TmTexte(*p.lieu, TmTypo::legendeForte, TmCouleur::onSurface);
    lieu->setLignesMax(1);
    disposition()->addWidget(lieu, 0, Qt::AlignVCenter);
  }
}

// ---------------------------------------------------------------------------
// TmChiffre

TmChiffre::TmChiffre(Parametres p, QWidget* parent)
    : TmBoite(TmDecor{.fond = TmCouleur::surface, .rayon = 14, .bordure = TmCouleur::outlineVariant}, Qt::Vertical,
              parent) {
  const int marge = p.compact ? TmEcart::moyen : TmEcart::normal;
  disposition()->setContentsMargins(marge, marge, marge, marge);
  disposition()->setSpacing(p.compact ? TmEcart::minime : TmEcart::serre);
  auto* tete = new QHBoxLayout;
  tete->setSpacing(TmEcart::petit);
  if (!p.compact) {
    icone_ = new TmIcone(p.icone, 20, TmCouleur::onSurfaceVariant);
    tete->addWidget(icone_, 0, Qt::AlignVCenter);
  }
  auto* libelle =
      new TmTexte(p.libelle, p.compact ? TmTypo::legende : TmTypo::legendeForte, TmCouleur::onSurfaceVariant);
  libelle->setLignesMax(p.compact ? 2 : 1);
  libelle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  tete->addWidget(libelle, 1, Qt::AlignVCenter);
  disposition()->addLayout(tete);

  auto* figure = new QHBoxLayout;
  const TmTypo typoValeur = p.compact ? TmTypo::titre : TmTypo::titrePage;
  // One space in the value's own font, so that value and unit read like a single line of text.
  figure->setSpacing(int(std::round(QFontMetricsF(typoValeur.police()).horizontalAdvance(u' '))));
  auto* valeur = new TmTexte(p.valeur, typoValeur, TmCouleur::onSurface);
  valeur->setLignesMax(1);
  figure->addWidget(valeur, 0, Qt::AlignBottom);
  if (p.unite) {
    auto* unite = new TmTexte(*p.unite, TmTypo::corpsLarge, TmCouleur::onSurfaceVariant);
    unite->setLignesMax(1);
    unite->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    figure->addWidget(unite, 1, Qt::AlignBottom);
  } else {
    // Takes the width the unit would have had, which keeps the value at the left.
    figure->addStretch(1);
  }
  disposition()->addLayout(figure);
  if (p.detail && !p.compact) {
    detail_ = new TmTexte(*p.detail, TmTypo::legende, TmCouleur::onSurfaceVariant);
    detail_->setLignesMax(2);
    disposition()->addWidget(detail_);
  }
  // Absorbs spare height, so the content stays at the top when the card is stretched.
  disposition()->addStretch(1);
}

// ---------------------------------------------------------------------------
// TmBarres

namespace {

constexpr int ecartBarres = 12;
constexpr int largeurMaxBarre = 40;
// Fits the default height exactly: 16 for the label, 4 of gap, 80 of bar, 4 of gap and 16 for the
// number make 120. Bars do not grow with a larger hauteur.
constexpr int hauteurMaxBarre = 80;
constexpr int ligne = 16;  // 12/16 texts

}  // namespace

TmBarres::TmBarres(Parametres parametres, QWidget* parent) : TmSuivi<QWidget>(parent), p_(std::move(parametres)) {
  // max_ starts at 0, so it stays 0 when the list is empty or holds no positive value.
  for (const auto& [libelle, valeur] : p_.barres) max_ = qMax(max_, valeur);
  setFixedHeight(p_.hauteur);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Heights are relative to the largest value: with 5 and 10 the bars are 40 and 80 high. Negative
// values count as 0, and the early return avoids dividing by zero.
qreal TmBarres::hauteurBarre(qsizetype index) const {
  if (max_ <= 0) return 0;
  return qMax(0, p_.barres.at(index).second) * qreal(hauteurMaxBarre) / max_;
}

// The last entry gets its own colour, so the caller's order matters.
QColor TmBarres::couleurBarre(qsizetype index) const {
  const auto& series = theme().etats().series;
  return index == p_.barres.size() - 1 ? series[1] : series[0];
}

// Needs a valid index, hence at least one bar. At a width of 240, seven bars get (240 - 72) / 7 =
// 24 px each, and index 2 starts at 72. Two bars get shares of 114, where the bar stops at 40 and
// is moved in by 37.
QRectF TmBarres::rectangleBarre(qsizetype index) const {
  const qsizetype n = p_.barres.size();
  const qreal part = (width() - ecartBarres * qreal(n - 1)) / qreal(n);
  const qreal largeur = qMin<qreal>(largeurMaxBarre, part);
  const qreal x = index * (part + ecartBarres) + (part - largeur) / 2;
  const qreal h = hauteurBarre(index);
  const qreal bas = height() - ligne - 4;
  return {x, bas - h, largeur, h};
}

void TmBarres::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qsizetype n = p_.barres.size();
  // Leaves before the division by n below.
  if (n == 0) return;
  // The same share as in rectangleBarre; both must change together, or the texts drift away from
  // their bars.
  const qreal part = (width() - ecartBarres * qreal(n - 1)) / qreal(n);
  const QFont police = TmTypo::legendeForte.police();
  p.setFont(police);
  for (qsizetype i = 0; i < n; ++i) {
    const QRectF barre = rectangleBarre(i);
    const qreal x = i * (part + ecartBarres);
    if (barre.height() > 0) {
      // Rounded at the top, square at the bottom.
      QPainterPath forme;
      // Limits the radius so the corners cannot cross or reach below the bar: a bar 2 px high gets
      // a radius of 2.
      const qreal r = qMin<qreal>(4, qMin(barre.height(), barre.width() / 2));
      forme.moveTo(barre.bottomLeft());
      forme.lineTo(barre.left(), barre.top() + r);
      forme.quadTo(barre.topLeft(), QPointF(barre.left() + r, barre.top()));
      forme.lineTo(barre.right() - r, barre.top());
      forme.quadTo(barre.topRight(), QPointF(barre.right(), barre.top() + r));
      forme.lineTo(barre.bottomRight());
      forme.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(couleurBarre(i));
      p.drawPath(forme);
    }
    p.setPen(couleur(TmCouleur::onSurface));
    // Written for a zero value too, just above the base line, and centred on the share rather than
    // on the narrower bar.
    p.drawText(QRectF(x, barre.top() - 4 - ligne, part, ligne), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::number(p_.barres[i].second));
    // The label is cut, without ellipsis, at the share's edges.
    p.save();
    p.setClipRect(QRectF(x, height() - ligne, part, ligne));
    p.setPen(couleur(TmCouleur::onSurfaceVariant));
    // The box reaches 200 px past the share on both sides, so a long label stays centred and loses
    // as much at each end.
    p.drawText(QRectF(x - 200, height() - ligne, part + 400, ligne), Qt::AlignHCenter | Qt::AlignVCenter,
               p_.barres[i].first);
    // Lifts the clip, which would otherwise hide the next bars.
    p.restore();
  }
}

// ---------------------------------------------------------------------------
// Signature picture

namespace composants_collecte {

// The caller's translation and clip still apply to the strokes, and its pen and brush are restored
// at the end.
void tracer(QPainter& p, const TmTraits& traits, const QColor& encre) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen plume(encre, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  for (const TmTrait& trait : traits) {
    if (trait.isEmpty()) continue;
    // A path of one point has no line to stroke, so it would leave no mark.
    if (trait.size() == 1) {
      p.setPen(Qt::NoPen);
      p.setBrush(encre);
      p.drawEllipse(trait.first(), 1.5, 1.5);
      continue;
    }
    QPainterPath chemin(trait.first());
    for (qsizetype i = 1; i < trait.size(); ++i) chemin.lineTo(trait[i]);
    p.setPen(plume);
    // Without this, the brush left by an earlier dot would fill the area enclosed by the stroke.
    p.setBrush(Qt::NoBrush);
    p.drawPath(chemin);
  }
  p.restore();
}

// Strokes are drawn at their own scale, so whatever lies past the picture's sides is cut off, not
// shrunk.
QByteArray signatureEnPng(const TmTraits& traits, QSizeF taille) {
  const auto cote = [](qreal v) {
    if (!(v > 0)) return 1;  // also a size that is not a number
    // Bounded before the conversion to int, which a huge value would overflow: 298.2 gives 299 and
    // 2500 gives 2000.
    return int(qBound<qreal>(1, std::ceil(v), tailleMaxImage));
  };
  QImage image(cote(taille.width()), cote(taille.height()), QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, so the background must be filled before drawing.
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&image);
    tracer(p, traits, QColor::fromRgba(encreImage));
  }
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  const bool ok = image.save(&tampon, "PNG");
  image = QImage();  // released before the outcome is known, whatever it is
  if (!ok) throw std::runtime_error("signature picture could not be encoded as PNG");
  return octets;
}

// Takes its arguments by value, so the coroutine owns its strokes whatever the caller does next.
// It awaits nothing, so the encoding runs on the calling thread; a failure reaches whoever awaits
// the task.
QCoro::Task<QByteArray> imageDeSignature(TmTraits traits, QSizeF taille) { co_return signatureEnPng(traits, taille); }

}  // namespace composants_collecte

}  // namespace tessamuro

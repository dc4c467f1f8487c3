/*
 * Measures, lays out and paints the text button and the icon button, and gives choice buttons
 * their shared state. In TmBouton, lignes() breaks the label for a given width, and the size
 * hints, the resize handling and disposer() all build on it, so the height asked for matches what
 * is drawn. disposer() is the single source of positions for both painting and the zone accessors.
 * Storing an action also sets the enabled state, which paintEvent() turns into full or faded
 * colours.
 */
#include "design/bouton.h"

#include "design/icones.h"
#include "design/texte.h"

#include <QFontMetricsF>

#include <cmath>
#include <QPainter>

namespace tessamuro {

namespace {

constexpr int tailleMin = 48;
constexpr int hauteurGrand = 56;
constexpr int retrait = 16;
constexpr int ecart = 8;
constexpr int tailleIcone = 20;
constexpr int rayon = 10;
constexpr int lignesAuPlus = 3;  // of the text of a narrow button
// Alpha counts to 255: 97 / 255 is about 0.38, and 31 / 255 below about 0.12.
constexpr int alphaInactif = 97;      // 38 % of the text colour
constexpr int alphaFondInactif = 31;  // 12 %

}  // namespace

// ---------------------------------------------------------------------------
// TmBouton

TmBouton::TmBouton(const QString& libelle, TmGenreBouton genre, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), genre_(genre) {
  setText(libelle);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // There is no action yet; setAction() enables the button.
  setEnabled(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Connected once for the button's lifetime. The handler reads action_ at each click, so
  // setAction() never has to reconnect.
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the action may replace or remove the button's own action (a
    // screen that turns busy disables the button that started it).
    if (const std::function<void()> action = action_) action();
  });
}

void TmBouton::setLibelle(const QString& libelle) {
  setText(libelle);
  updateGeometry();
  update();
}

void TmBouton::setGenre(TmGenreBouton genre) {
  genre_ = genre;
  update();
}

// An empty function removes the action and disables the button.
void TmBouton::setAction(std::function<void()> action) {
  action_ = std::move(action);
  setEnabled(static_cast<bool>(action_));
}

void TmBouton::setIcone(const QString& icone) {
  icone_ = icone;
  updateGeometry();
  update();
}

void TmBouton::setGrand(bool grand) {
  grand_ = grand;
  updateGeometry();
  update();
}

// No new geometry is needed: the icon and its gap take the same width on either side.
void TmBouton::setIconeApres(bool apres) {
  iconeApres_ = apres;
  update();
}

void TmBouton::setPleineLargeur(bool pleine) {
  pleineLargeur_ = pleine;
  setSizePolicy(pleine ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
}

void TmBouton::actualiserTheme() {
  setFont(typo().police());
  TmSuivi::actualiserTheme();
}

TmTypo TmBouton::typo() const { return grand_ ? TmTypo::sousTitre : TmTypo::corpsFort; }

int TmBouton::hauteurBase() const { return grand_ ? hauteurGrand : tailleMin; }

// The room for text is the width less both insets and, with an icon, the icon and its gap: a
// button 200 wide with an icon leaves 200 - 32 - 28 = 140. It is floored at 0 for buttons narrower
// than that.
QStringList TmBouton::lignes(int largeur, int lignesMax) const {
  const int place = qMax(0, largeur - 2 * retrait - (icone_.isEmpty() ? 0 : tailleIcone + ecart));
  return lignesDeLibelle(text(), typo().police(), place, lignesMax);
}

// The base height already holds one line and each further line adds one line spacing: three lines
// at a spacing of 20 make a normal button 48 + 40 = 88 high.
int TmBouton::heightForWidth(int largeur) const {
  return hauteurBase() + (lignes(largeur, lignesAuPlus).size() - 1) * typo().interligne();
}

QSize TmBouton::sizeHint() const {
  const QFontMetricsF fm(typo().police());
  // Rounded up with one pixel to spare, so that a button given exactly this width does not break
  // or elide its text. A text of 100.3 gives 32 + 101 + 1 = 134, or 162 with an icon.
  int largeur = 2 * retrait + int(std::ceil(fm.horizontalAdvance(text()))) + 1;
  if (!icone_.isEmpty()) largeur += tailleIcone + ecart;
  largeur = qMax(tailleMin, largeur);
  // Narrower than its text, it asks for the height of the lines it then shows.
  // Those lines are kept: a layout that measured it before giving it its
  // width (new buttons are 100 wide) must hear that the wish changed.
  const bool etroit = width() > 0 && width() < largeur;
  // Written even though the method is const: resizeEvent() compares against it to tell whether the
  // last answer still holds.
  lignesDemandees_ = etroit ? int(lignes(width(), lignesAuPlus).size()) : 1;
  const int hauteur = etroit ? heightForWidth(width()) : hauteurBase();
  return {largeur, hauteur};
}

QSize TmBouton::minimumSizeHint() const {
  // The text shrinks to an ellipsis before the icon gives way.
  const QFontMetricsF fm(typo().police());
  // Room for the ellipsis alone, plus the icon when there is one.
  int largeur = 2 * retrait + int(std::ceil(fm.horizontalAdvance(QStringLiteral("…"))));
  if (!icone_.isEmpty()) largeur += tailleIcone + ecart;
  // A label shorter than the ellipsis keeps its natural width as the minimum. Calling sizeHint()
  // here also refreshes lignesDemandees_.
  return {qMax(tailleMin, qMin(largeur, sizeHint().width())), hauteurBase()};
}

void TmBouton::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  // A change in the number of lines changes the height the button asks for.
  const int n = int(lignes(width(), lignesAuPlus).size());
  // Layouts are told only when the count differs, so ordinary resizing does not set off a new
  // layout each time. A button measured at two lines while 100 wide and then given room for one
  // line goes from 2 to 1 and asks for its lower height.
  if (n != lignesDemandees_) {
    lignesDemandees_ = n;
    updateGeometry();
  }
}

TmBouton::Disposition TmBouton::disposer() const {
  const QFontMetricsF fm(typo().police());
  const QRect interieur = rect().adjusted(retrait, 0, -retrait, 0);
  const bool avecIcone = !icone_.isEmpty();
  const int place = interieur.width() - (avecIcone ? tailleIcone + ecart : 0);
  Disposition d;
  // Two lines only when the button was given their height.
  d.lignes = lignes(width(), height() >= heightForWidth(width()) ? lignesAuPlus : 1);
  d.texteAffiche = d.lignes.join(u'\n');
  int largeurTexte = 0;
  for (const QString& l : d.lignes) largeurTexte = qMax(largeurTexte, int(std::ceil(fm.horizontalAdvance(l))));
  // Rounding up, or a button too narrow for its insets, must not make the text wider than its room
  // or its width negative.
  largeurTexte = qMin(largeurTexte, qMax(0, place));
  // With a text of 80 and an icon in a button 200 wide, the row is 108 in an interior of 168, so
  // it starts at 16 + 30 = 46. The icon is at 46 and the text at 74; with the icon after, the text
  // is at 46 and the icon at 134.
  const int largeurRangee = largeurTexte + (avecIcone ? tailleIcone + ecart : 0);
  // The row is centred: across the whole width when the button spans it.
  int x = interieur.x() + (interieur.width() - largeurRangee) / 2;
  const int yIcone = (height() - tailleIcone) / 2;
  // Several lines are counted by line spacing because paintEvent() steps by it; a single line uses
  // the font's own height.
  const int hTexte = d.lignes.size() > 1 ? int(d.lignes.size()) * typo().interligne() : int(std::ceil(fm.height()));
  const int yTexte = (height() - hTexte) / 2;
  if (avecIcone && !iconeApres_) {
    d.icone = QRect(x, yIcone, tailleIcone, tailleIcone);
    x += tailleIcone + ecart;
  }
  d.texte = QRect(x, yTexte, largeurTexte, hTexte);
  x += largeurTexte;
  if (avecIcone && iconeApres_) d.icone = QRect(x + ecart, yIcone, tailleIcone, tailleIcone);
  return d;
}

QString TmBouton::texteAffiche() const { return disposer().texteAffiche; }
QRect TmBouton::zoneIcone() const { return disposer().icone; }
QRect TmBouton::zoneTexte() const { return disposer().texte; }

void TmBouton::paintEvent(QPaintEvent*) {
  const TmTheme& t = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  // In the compact layout the ends are full half circles.
  const qreal rayonForme = compact() ? r.height() / 2 : rayon;
  const bool actif = isEnabled();

  // The transparent defaults stand for kinds that set no fill or border, such as discret; each
  // kind sets its own text colour.
  QColor fond = Qt::transparent, texte, bordure = Qt::transparent;
  switch (genre_) {
    case TmGenreBouton::principal:
      fond = t.couleur(TmCouleur::primary);
      texte = t.couleur(TmCouleur::onPrimary);
      break;
    case TmGenreBouton::secondaire:
      fond = t.couleur(TmCouleur::surface);
      texte = t.couleur(TmCouleur::primary);
      bordure = t.couleur(TmCouleur::outline);
      break;
    case TmGenreBouton::discret:
      texte = t.couleur(TmCouleur::primary);
      break;
    case TmGenreBouton::danger:
      fond = t.couleur(TmCouleur::error);
      texte = t.couleur(TmCouleur::onError);
      break;
  }
  // Applied after the kind's colours so that it overrides them. Filled kinds get a faint fill and
  // secondaire a faint border over its usual surface; discret only has its text faded.
  if (!actif) {
    const QColor sur = t.couleur(TmCouleur::onSurface);
    const bool rempli = genre_ == TmGenreBouton::principal || genre_ == TmGenreBouton::danger;
    if (rempli) fond = avecAlpha(sur, alphaFondInactif);
    if (genre_ == TmGenreBouton::secondaire) bordure = avecAlpha(sur, alphaFondInactif);
    texte = avecAlpha(sur, alphaInactif);
  }

  // A one-pixel pen straddles the path, so half a pixel of inset keeps the whole border inside the
  // widget.
  const qreal demi = bordure.alpha() ? 0.5 : 0;
  const QPainterPath forme = formeArrondie(r.adjusted(demi, demi, -demi, -demi), rayonForme);
  p.setPen(bordure.alpha() ? QPen(bordure, 1) : Qt::NoPen);
  p.setBrush(fond);
  p.drawPath(forme);
  if (actif) peindreInteraction(p, forme, texte, underMouse(), isDown());

  const Disposition d = disposer();
  if (!icone_.isEmpty()) icones::peindre(p, d.icone, icone_, tailleIcone, texte);
  p.setFont(typo().police());
  p.setPen(texte);
  // A single line fills its rectangle, so left alignment is enough; several lines differ in length
  // and are each centred in the widest one's width.
  if (d.lignes.size() == 1) {
    p.drawText(d.texte, Qt::AlignLeft | Qt::AlignVCenter, d.texteAffiche);
  } else {
    const int interligne = typo().interligne();
    for (int i = 0; i < d.lignes.size(); ++i)
      p.drawText(QRect(d.texte.x(), d.texte.y() + i * interligne, d.texte.width(), interligne),
                 Qt::AlignHCenter | Qt::AlignVCenter, d.lignes[i]);
  }

  if (focusClavier()) peindreAnneauFocus(p, r, rayonForme, t);
}

// ---------------------------------------------------------------------------
// TmBoutonIcone

TmBoutonIcone::TmBoutonIcone(const QString& icone, const QString& nom, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), icone_(icone) {
  setNom(nom);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setEnabled(false);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Called through a copy, so the action may safely replace action_ while it runs.
    if (const std::function<void()> action = action_) action();
  });
}

void TmBoutonIcone::setIcone(const QString& icone) {
  icone_ = icone;
  update();
}

// The button shows no text, so the tooltip and the accessible name are its only wording.
void TmBoutonIcone::setNom(const QString& nom) {
  setToolTip(nom);
  setAccessibleName(nom);
}

void TmBoutonIcone::setAction(std::function<void()> action) {
  action_ = std::move(action);
  setEnabled(static_cast<bool>(action_));
}

void TmBoutonIcone::setCouleurIcone(TmCouleur role) {
  couleurIcone_ = role;
  update();
}

QSize TmBoutonIcone::sizeHint() const { return {tailleMin, tailleMin}; }

void TmBoutonIcone::paintEvent(QPaintEvent*) {
  const TmTheme& t = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect());
  // The disc leaves 4 free on each side: 40 across in a button of 48. The focus ring, 3 further
  // out, is then 46 across and still fits.
  const qreal cote = qMin(r.width(), r.height()) - 8;
  const QRectF disque(r.center() - QPointF(cote / 2, cote / 2), QSizeF(cote, cote));
  const QPainterPath forme = formeArrondie(disque, cote / 2);
  const QColor glyphe = isEnabled() ? t.couleur(couleurIcone_)
                                    : avecAlpha(t.couleur(TmCouleur::onSurface), alphaInactif);
  if (isEnabled()) peindreInteraction(p, forme, t.couleur(TmCouleur::onSurface), underMouse(), isDown());
  icones::peindre(p, r, icone_, 24, glyphe);
  if (focusClavier()) peindreAnneauFocus(p, disque.adjusted(-3, -3, 3, 3), cote / 2 + 3, t);
}

// ---------------------------------------------------------------------------
// TmBoutonChoix

TmBoutonChoix::TmBoutonChoix(const QString& texte, QAccessible::Role role, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), role_(role) {
  setText(texte);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint when the pointer enters or leaves, which painting based on underMouse()
  // depends on.
  setAttribute(Qt::WA_Hover);
}

// Changes only the mark and the repaint. It emits nothing, so an owner can call it from a click
// handler without causing another click.
void TmBoutonChoix::setSelectionne(bool selectionne) {
  selectionne_ = selectionne;
  update();
}

// Adds to the state it is given and leaves the other flags as they are.
void TmBoutonChoix::etatSemantique(QAccessible::State& etat) const {
  etat.selectable = true;
  etat.selected = selectionne_;
}

}  // namespace tessamuro

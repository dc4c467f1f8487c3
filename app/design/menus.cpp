#include "design/menus.h"

#include "design/animation.h"
#include "design/bouton.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVariantAnimation>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

constexpr double hauteurFeuille = 0.85;
constexpr int largeurFeuilleMax = 640;
constexpr int alphaVoile = 82;  // the dimmed layer behind a modal sheet: 32 % black

bool toucheActivation(const QKeyEvent* e) {
  return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

// ---------------------------------------------------------------------------
// TmPastilleIcone

TmPastilleIcone::TmPastilleIcone(const QString& icone, TmTonPastille ton, int taille, QWidget* parent)
    : TmSuivi<QWidget>(parent), icone_(icone), ton_(ton), taille_(taille) {
  setFixedSize(taille, taille);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::pair<TmCouleur, TmCouleur> TmPastilleIcone::couleursDe(TmTonPastille ton) {
  if (ton == TmTonPastille::danger) return {TmCouleur::surfaceContainer, TmCouleur::error};
  return {TmCouleur::primaryContainer, TmCouleur::onPrimaryContainer};
}

void TmPastilleIcone::paintEvent(QPaintEvent*) {
  const auto [fond, glyphe] = couleursDe(ton_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(fond));
  const QRectF r(0, 0, taille_, taille_);
  p.drawRoundedRect(r, 14, 14);
  icones::peindre(p, r, icone_, 22, couleur(glyphe));
}

// ---------------------------------------------------------------------------
// TmLigneOption

TmLigneOption::TmLigneOption(const TmEntreeMenu& entree, std::function<void()> action, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), entree_(entree), action_(std::move(action)) {
  setText(entree.libelle);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  pastille_ = new TmPastilleIcone(entree.icone, entree.danger ? TmTonPastille::danger : TmTonPastille::marque, 40,
                                  this);
  textes_ = new QWidget(this);
  textes_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = new QVBoxLayout(textes_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* libelle =
      new TmTexte(entree.libelle, TmTypo::sousTitre, entree.danger ? TmCouleur::error : TmCouleur::onSurface, textes_);
  l->addWidget(libelle);
  if (!entree.detail.isEmpty()) {
    auto* detail = new TmTexte(entree.detail, TmTypo::corps, TmCouleur::onSurfaceVariant, textes_);
    detail->setObjectName(QStringLiteral("detail"));
    l->addWidget(detail);
  }
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Fixed);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

int TmLigneOption::heightForWidth(int largeur) const {
  return qMax(64, textes_->layout()->heightForWidth(largeur - 16 - 40 - 16 - 16) + 16);
}

QSize TmLigneOption::sizeHint() const { return {360, heightForWidth(360)}; }

void TmLigneOption::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  pastille_->move(16, (height() - 40) / 2);
  const int largeur = width() - 16 - 40 - 16 - 16;
  const int h = textes_->layout()->heightForWidth(largeur);
  textes_->setGeometry(16 + 40 + 16, (height() - h) / 2, largeur, h);
}

void TmLigneOption::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QPainterPath forme;
  forme.addRect(QRectF(rect()));
  peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), isDown());
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()).adjusted(4, 2, -4, -2), 12, theme());
}

// ---------------------------------------------------------------------------
// TmFeuilleOptions

TmFeuilleOptions::TmFeuilleOptions(QWidget* fenetre, const QString& titre)
    : TmCoucheModale(fenetre), titre_(titre) {
  feuille_ = new QWidget(this);
  auto* l = new QVBoxLayout(feuille_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addSpacing(36);  // the drag handle's band, painted by the layer
  defilement_ = new QScrollArea(feuille_);
  defilementTransparent(defilement_);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setWidgetResizable(true);
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->viewport()->setAutoFillBackground(false);
  auto* contenu = new QWidget;
  contenu->setAutoFillBackground(false);
  colonne_ = new QVBoxLayout(contenu);
  colonne_->setContentsMargins(0, 0, 0, TmEcart::large);
  colonne_->setSpacing(0);
  defilement_->setWidget(contenu);
  l->addWidget(defilement_);
}

TmFeuilleOptions* TmFeuilleOptions::ouvrir(QWidget* contexte, const QList<TmGroupeOptions>& groupes,
                                           const QString& titre, const QString& sousTitre) {
  auto* f = new TmFeuilleOptions(contexte->window(), titre);
  QWidget* contenu = f->defilement_->widget();
  auto* entete = new QWidget(contenu);
  auto* le = new QVBoxLayout(entete);
  le->setContentsMargins(TmEcart::large, 0, TmEcart::large, TmEcart::petit);
  le->setSpacing(0);
  auto* t = new TmTexte(titre, TmTypo::titrePage, TmCouleur::onSurface, entete);
  t->setEntete(true);
  le->addWidget(t);
  if (!sousTitre.isEmpty()) le->addWidget(new TmTexte(sousTitre, TmTypo::corps, TmCouleur::onSurfaceVariant, entete));
  f->colonne_->addWidget(entete);
  // Groups without entries are left out, heading included.
  for (const TmGroupeOptions& g : groupes) {
    if (g.entrees.isEmpty()) continue;
    if (!g.titre.isEmpty()) {
      auto* cadre = new QWidget(contenu);
      auto* lc = new QVBoxLayout(cadre);
      lc->setContentsMargins(TmEcart::large, TmEcart::normal, TmEcart::large, TmEcart::serre);
      auto* titreGroupe = new TmTexte(g.titre, TmTypo::corpsFort, TmCouleur::onSurfaceVariant, cadre);
      titreGroupe->setEntete(true);
      lc->addWidget(titreGroupe);
      f->colonne_->addWidget(cadre);
    }
    for (const TmEntreeMenu& e : g.entrees) {
      QPointer<TmFeuilleOptions> garde(f);
      auto action = e.action;
      f->colonne_->addWidget(new TmLigneOption(e, [garde, action] {
        if (garde) garde->fermerAvec(action);
      }, contenu));
    }
  }
  f->colonne_->addStretch();
  f->placer();
  f->show();
  f->raise();
  f->setFocus(Qt::PopupFocusReason);
  // The sheet slides up from the bottom edge while the page dims.
  auto* animation = new QVariantAnimation(f);
  animation->setDuration(250);
  animation->setEasingCurve(QEasingCurve::OutCubic);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  QObject::connect(animation, &QVariantAnimation::valueChanged, f, [f](const QVariant& v) {
    f->entree_ = v.toReal();
    f->placer();
    f->update();
  });
  f->entree_ = 0;
  f->placer();
  animation::demarrer(*animation, QAbstractAnimation::DeleteWhenStopped);
  return f;
}

QList<TmLigneOption*> TmFeuilleOptions::lignes() const { return findChildren<TmLigneOption*>(); }

void TmFeuilleOptions::placer() {
  QWidget* fenetre = parentWidget();
  setGeometry(fenetre->rect());
  const int largeur = qMin(fenetre->width(), largeurFeuilleMax);
  QWidget* contenu = defilement_->widget();
  const int naturelle = 36 + contenu->layout()->heightForWidth(largeur);
  const int hauteur = qMin(naturelle, int(std::floor(fenetre->height() * hauteurFeuille)));
  const int y = fenetre->height() - int(std::round(hauteur * entree_));
  feuille_->setGeometry((fenetre->width() - largeur) / 2, y, largeur, hauteur);
}

void TmFeuilleOptions::fermerAvec(std::function<void()> action) {
  if (fermee_) return;
  fermee_ = true;
  choisie_ = std::move(action);
  terminer();
}

void TmFeuilleOptions::paintEvent(QPaintEvent*) {
  const TmTheme& t = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), avecAlpha(t.couleur(TmCouleur::shadow), int(alphaVoile * entree_)));
  // The sheet: two rounded top corners, then the drag handle.
  const QRectF r = feuille_->geometry();
  const qreal rayon = t.controles().rayonFeuille;
  QPainterPath forme;
  forme.moveTo(r.left(), r.bottom() + 1);
  forme.lineTo(r.left(), r.top() + rayon);
  forme.quadTo(r.left(), r.top(), r.left() + rayon, r.top());
  forme.lineTo(r.right() + 1 - rayon, r.top());
  forme.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + rayon);
  forme.lineTo(r.right() + 1, r.bottom() + 1);
  forme.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(t.couleur(TmCouleur::surface));
  p.drawPath(forme);
  const QSize poignee = t.controles().taillePoignee;
  p.setBrush(t.couleur(t.controles().couleurPoignee));
  p.drawRoundedRect(QRectF(r.center().x() - poignee.width() / 2.0, r.top() + 16, poignee.width(), poignee.height()),
                    2, 2);
}

QCoro::Task<> tmOuvrirOptions(QWidget* contexte, QList<TmGroupeOptions> groupes, QString titre, QString sousTitre) {
  QPointer<TmFeuilleOptions> feuille = TmFeuilleOptions::ouvrir(contexte, groupes, titre, sousTitre);
  co_await qCoro(feuille.data(), &TmFeuilleOptions::ferme);
  // The sheet has gone (hidden, deleted later): the action runs over the screen.
  std::function<void()> action = feuille ? feuille->actionChoisie() : nullptr;
  if (action) action();
}

// ---------------------------------------------------------------------------
// TmMenuDeroulant

class TmMenuDeroulant::Element : public TmSuivi<QAbstractButton> {
 public:
  Element(const TmEntreeMenu& entree, QWidget* parent) : TmSuivi<QAbstractButton>(parent), entree_(entree) {
    setText(entree.libelle);
    setFocusPolicy(Qt::NoFocus);  // the menu moves the active row itself
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
  }
  void setActif(bool actif) {
    actif_ = actif;
    update();
  }
  QSize sizeHint() const override {
    const qreal texte = QFontMetricsF(TmTypo::corps.police()).horizontalAdvance(text());
    return {qMax(240, 16 + 24 + 12 + int(std::ceil(texte)) + 16), 48};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRect(QRectF(rect()));
    peindreInteraction(p, forme, couleur(TmCouleur::onSurface), actif_, isDown());
    const QColor icone = couleur(entree_.danger ? TmCouleur::error : TmCouleur::onSurfaceVariant);
    const QColor texte = couleur(entree_.danger ? TmCouleur::error : TmCouleur::onSurface);
    icones::peindre(p, QRectF(16, (height() - 24) / 2.0, 24, 24), entree_.icone, 24, icone);
    p.setFont(TmTypo::corps.police());
    p.setPen(texte);
    const QRectF zone(52, 0, width() - 52 - 16, height());
    p.drawText(zone, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(TmTypo::corps.police()).elidedText(text(), Qt::ElideRight, zone.width()));
  }
  void enterEvent(QEnterEvent* e) override {
    TmSuivi::enterEvent(e);
    if (auto* menu = qobject_cast<TmMenuDeroulant*>(window())) menu->setActif(menu->elements_.indexOf(this));
  }

 private:
  TmEntreeMenu entree_;
  bool actif_ = false;
};

TmMenuDeroulant::TmMenuDeroulant(QWidget* ancre, const QList<TmEntreeMenu>& entrees, int elevation)
    : TmSuivi<QWidget>(ancre, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      ancre_(ancre),
      entrees_(entrees),
      elevation_(elevation),
      marge_(elevation > 0 ? 8 : 0) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(marge_ + 1, marge_ + 1 + TmEcart::serre, marge_ + 1, marge_ + 1 + TmEcart::serre);
  l->setSpacing(0);
  for (int i = 0; i < entrees_.size(); ++i) {
    if (entrees_[i].separe) {
      auto* trait = new QWidget(this);
      trait->setFixedHeight(8);
      trait->setObjectName(QStringLiteral("separateur"));
      l->addWidget(trait);
    }
    auto* e = new Element(entrees_[i], this);
    connect(e, &QAbstractButton::clicked, this, [this, i] { choisir(i); });
    l->addWidget(e);
    elements_.append(e);
  }
}

QList<QAbstractButton*> TmMenuDeroulant::elements() const {
  QList<QAbstractButton*> liste;
  for (Element* e : elements_) liste.append(e);
  return liste;
}

QPoint positionMenu(const QRect& ancre, const QSize& taille, const QRect& zone, int marge) {
  // The panel is the widget less its shadow: the shadow may reach past the zone.
  const QRect dedans = zone.adjusted(-marge, -marge, marge, marge);
  const int xMax = std::max(dedans.left(), dedans.right() + 1 - taille.width());
  const int yMax = std::max(dedans.top(), dedans.bottom() + 1 - taille.height());
  const int x = std::clamp(ancre.left() - marge, dedans.left(), xMax);
  const int dessous = ancre.bottom() + 1 - marge;
  if (dessous + taille.height() <= dedans.bottom() + 1) return {x, dessous};
  const int dessus = ancre.top() - taille.height() + marge;
  if (dessus >= dedans.top()) return {x, dessus};
  return {x, std::clamp(dessous, dedans.top(), yMax)};
}

void TmMenuDeroulant::ouvrir() {
  setPalette(theme().palette());
  adjustSize();
  const QWidget* fenetre = ancre_->window();
  QRect zone(fenetre->mapToGlobal(QPoint(0, 0)), fenetre->size());
  if (const QScreen* ecran = ancre_->screen()) zone &= ecran->availableGeometry();
  move(positionMenu(QRect(ancre_->mapToGlobal(QPoint(0, 0)), ancre_->size()), size(), zone, marge_));
  show();
  setFocus(Qt::PopupFocusReason);
}

void TmMenuDeroulant::setActif(int index) {
  actif_ = index;
  for (int i = 0; i < elements_.size(); ++i) elements_[i]->setActif(i == actif_);
}

void TmMenuDeroulant::choisir(int index) {
  if (index < 0 || index >= entrees_.size()) return;
  // The menu closes first; the action runs once it has gone.
  const std::function<void()> action = entrees_[index].action;
  close();
  if (action) QTimer::singleShot(0, qApp, action);
}

void TmMenuDeroulant::keyPressEvent(QKeyEvent* e) {
  const int n = static_cast<int>(elements_.size());
  if (n == 0) return QWidget::keyPressEvent(e);
  switch (e->key()) {
    case Qt::Key_Down: return setActif(actif_ < 0 ? 0 : (actif_ + 1) % n);
    case Qt::Key_Up: return setActif(actif_ <= 0 ? n - 1 : actif_ - 1);
    case Qt::Key_Home: return setActif(0);
    case Qt::Key_End: return setActif(n - 1);
    case Qt::Key_Escape: close(); return;
    default:
      if (toucheActivation(e)) return choisir(actif_);
      QWidget::keyPressEvent(e);
  }
}

void TmMenuDeroulant::mousePressEvent(QMouseEvent* e) {
  if (!rect().contains(e->position().toPoint())) {
    // A press on the anchor closes the menu without opening it again.
    if (ancre_ && QRect(ancre_->mapToGlobal(QPoint(0, 0)), ancre_->size()).contains(e->globalPosition().toPoint()))
      setAttribute(Qt::WA_NoMouseReplay);
    close();
    return;
  }
  QWidget::mousePressEvent(e);
}

void TmMenuDeroulant::hideEvent(QHideEvent* e) {
  TmSuivi::hideEvent(e);
  emit ferme();
}

void TmMenuDeroulant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF panneau = QRectF(rect()).adjusted(marge_, marge_, -marge_, -marge_);
  if (elevation_ > 0) {
    // A soft shadow under the raised menu.
    const QColor ombre = couleur(TmCouleur::shadow);
    for (int i = marge_; i > 0; --i) {
      p.setPen(Qt::NoPen);
      p.setBrush(avecAlpha(ombre, 6 * elevation_ / (i + 1)));
      p.drawRoundedRect(panneau.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
    }
  }
  p.setPen(QPen(couleur(TmCouleur::outlineVariant), 1));
  p.setBrush(couleur(TmCouleur::surface));
  p.drawRoundedRect(panneau.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::outlineVariant));
  for (const QWidget* trait : findChildren<QWidget*>(QStringLiteral("separateur"), Qt::FindDirectChildrenOnly))
    p.drawRect(QRectF(trait->x(), trait->y() + trait->height() / 2.0, trait->width(), 1));
}

// ---------------------------------------------------------------------------
// TmMenu

TmMenu::TmMenu(const QString& nom, const QList<TmEntreeMenu>& entrees, QWidget* parent)
    : TmSuivi<QWidget>(parent), nom_(nom), entrees_(entrees) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  bouton_ = new TmBoutonIcone(QStringLiteral("more_vert_rounded"), nom, this);
  bouton_->setAction([this] { basculer(); });
  l->addWidget(bouton_);
  setFocusProxy(bouton_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

TmMenu::TmMenu(const QString& nom, std::function<QList<TmEntreeMenu>()> entrees, QWidget* parent)
    : TmMenu(nom, QList<TmEntreeMenu>{}, parent) {
  faireEntrees_ = std::move(entrees);
}

void TmMenu::setEntrees(const QList<TmEntreeMenu>& entrees) {
  entrees_ = entrees;
  faireEntrees_ = nullptr;
}

void TmMenu::basculer() {
  if (faireEntrees_ && !menu_) entrees_ = faireEntrees_();
  if (compact()) {
    tmOuvrirOptions(this, {TmGroupeOptions{{}, entrees_}}, nom_);
    return;
  }
  if (menu_) {
    menu_->close();
    return;
  }
  menu_ = new TmMenuDeroulant(bouton_, entrees_, 0);
  menu_->ouvrir();
}

// ---------------------------------------------------------------------------
// TmMenuTexte

TmMenuTexte::TmMenuTexte(const QString& libelle, const QString& icone, const QList<TmEntreeMenu>& entrees,
                         bool iconeSeule, QWidget* parent)
    : TmSuivi<QWidget>(parent), libelle_(libelle), entrees_(entrees) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (entrees_.isEmpty()) {
    // Nothing to offer: an empty box of zero size.
    setFixedSize(0, 0);
    return;
  }
  if (iconeSeule) {
    auto* b = new TmBoutonIcone(QStringLiteral("keyboard_control_rounded"), libelle, this);
    b->setAction([this] { basculer(); });
    bouton_ = b;
  } else {
    auto* b = new TmBouton(libelle, TmGenreBouton::secondaire, this);
    b->setIcone(icone);
    b->setToolTip(libelle);
    b->setAction([this] { basculer(); });
    bouton_ = b;
  }
  l->addWidget(bouton_);
  setFocusProxy(bouton_);
}

void TmMenuTexte::basculer() {
  if (compact()) {
    tmOuvrirOptions(this, {TmGroupeOptions{{}, entrees_}}, libelle_);
    return;
  }
  if (menu_) {
    menu_->close();
    return;
  }
  menu_ = new TmMenuDeroulant(bouton_, entrees_, 2);
  menu_->ouvrir();
}

}  // namespace tessamuro

/*
 * Shows a panel of rows in the top-end corner of a window, on a layer as large as the window, and
 * lets a coroutine wait until it is gone. `ouvrir` fills the panel from the caller's callback,
 * places it and fades it in; `fermer` runs the same fade backwards, and its end calls `terminer`.
 * During a fade the real panel is hidden and `paintEvent` draws its picture from `apercu_` and
 * `progression_`. The menu rows, the account rows, the menu button and the folding chapter only
 * run the action they were given on a click: what follows is up to the caller.
 */
#include "design/menu_application.h"

#include "design/animation.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"

#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>
#include <QScrollArea>
#include <QCoreApplication>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <utility>

#include <cmath>

namespace tessamuro {

namespace {

constexpr int largeurPanneau = 280;
constexpr int margeCote = 8;
constexpr int margeHaut = 48;  // below the page header's menu button
// Share of the window's height the panel may take; taller content scrolls inside it.
constexpr double hauteurMax = 0.8;
constexpr int dureeMs = 150;

}  // namespace

// ---------------------------------------------------------------------------
// TmMenuApplication

TmMenuApplication::TmMenuApplication(QWidget* fenetre) : TmCoucheModale(fenetre) {
  setAttribute(Qt::WA_NoSystemBackground);
  panneau_ = new QWidget(this);
  panneau_->setObjectName(QStringLiteral("menu-panneau"));
  panneau_->setAttribute(Qt::WA_StyledBackground);
  auto* ombre = new QGraphicsDropShadowEffect(panneau_);
  ombre->setBlurRadius(16);
  ombre->setOffset(0, 3);
  panneau_->setGraphicsEffect(ombre);
  auto* l = new QVBoxLayout(panneau_);
  l->setContentsMargins(0, 0, 0, 0);
  defilement_ = new QScrollArea(panneau_);
  defilementTransparent(defilement_);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setWidgetResizable(true);
  // The rows take the panel's width and elide their text, so there is nothing to scroll sideways.
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->viewport()->setAutoFillBackground(false);
  auto* colonne = new QWidget;
  colonne->setAutoFillBackground(false);
  lignes_ = new QVBoxLayout(colonne);
  lignes_->setContentsMargins(0, TmEcart::petit, 0, TmEcart::petit);
  lignes_->setSpacing(0);
  defilement_->setWidget(colonne);
  l->addWidget(defilement_);

  animation_ = new QVariantAnimation(this);
  animation_->setDuration(dureeMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    progression_ = v.toReal();
    update();
  });
  // Both fades end here, and `fermeture_` tells which. Dropping the picture makes `paintEvent`
  // draw nothing, so after an opening the real panel must be shown in its place. `stop()` in
  // `animer` does not come here: Qt emits `finished` only when an animation reaches its end.
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    apercu_ = {};
    if (!fermeture_) {
      panneau_->show();
      return;
    }
    terminer();
  });
}

// `contexte` must not be null; only its window is used. The order matters: `placer` measures the
// rows, so they are added first, and `animer` takes its picture of the panel at the size and with
// the colours set before it. The call returns while the fade is still running.
TmMenuApplication* TmMenuApplication::ouvrir(QWidget* contexte, const Contenu& contenu) {
  QWidget* fenetre = contexte->window();
  auto* menu = new TmMenuApplication(fenetre);
  // The callback receives the menu before it is shown, so that the actions of the rows can close
  // it. The layout gives each row to the scrolled column, which then owns it.
  for (QWidget* w : contenu(*menu)) menu->lignes_->addWidget(w);
  const TmTheme& t = menu->theme();
  menu->panneau_->setStyleSheet(QStringLiteral("#menu-panneau { background: %1; border-radius: 10px; }")
                                    .arg(t.couleur(TmCouleur::surfaceContainer).name()));
  // The cast holds because the constructor put this very kind of effect on the panel.
  static_cast<QGraphicsDropShadowEffect*>(menu->panneau_->graphicsEffect())
      ->setColor(avecAlpha(t.couleur(TmCouleur::shadow), 70));
  menu->placer();
  menu->show();
  menu->raise();
  // The layer takes the focus, not a row: `animer` hides the panel just after.
  menu->setFocus(Qt::PopupFocusReason);
  menu->animer(1.0);
  return menu;
}

QString TmMenuApplication::nomSemantique() const { return AppLocalizations::of().designMenu(); }

// In a window of 1000 by 600 the panel is 280 wide at x = 1000 - 8 - 280 = 712, and at most 480
// high. In one 250 wide it shrinks to 234, which keeps 8 on each side.
void TmMenuApplication::placer() {
  QWidget* fenetre = parentWidget();
  setGeometry(fenetre->rect());
  const int largeur = qMin(largeurPanneau, fenetre->width() - 2 * margeCote);
  lignes_->parentWidget()->adjustSize();
  const int naturelle = lignes_->parentWidget()->sizeHint().height();
  const int hauteur = qMin(naturelle, int(std::floor(fenetre->height() * hauteurMax)));
  // Top-end corner: the right for left-to-right text.
  const int x = layoutDirection() == Qt::RightToLeft ? margeCote : fenetre->width() - margeCote - largeur;
  panneau_->setGeometry(x, margeHaut, largeur, hauteur);
}

// A second call during the fade does nothing, so the fade is not started over and `terminer` is
// not put off.
void TmMenuApplication::fermer() {
  if (fermeture_) return;
  fermeture_ = true;
  animer(0.0);
}

void TmMenuApplication::animer(qreal cible) {
  // The panel fades while it scales between 0.9 and 1 about its top-end
  // corner: the transition is painted from a picture of it.
  if (QLayout* l = panneau_->layout()) l->activate();
  // `show`, `grab` and `hide` follow each other within one turn of the event loop. The panel then
  // stays hidden for the whole fade, so it is not drawn under its own picture and its rows take no
  // click.
  panneau_->show();
  apercu_ = panneau_->grab();
  panneau_->hide();
  animation_->stop();
  // Starts from the present value, not from 0 or 1: a menu closed halfway through its opening
  // fades out from there without a jump.
  animation_->setStartValue(progression_);
  animation_->setEndValue(cible);
  animation::demarrer(*animation_);
}

void TmMenuApplication::paintEvent(QPaintEvent*) {
  if (apercu_.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(progression_);
  const qreal echelle = 0.9 + 0.1 * progression_;
  const QRect r = panneau_->geometry();
  const bool finAGauche = layoutDirection() == Qt::RightToLeft;
  // The origin goes to the corner that must not move, and the picture is drawn from it.
  // `QRect::right()` is the last pixel inside, hence the + 1. At a progression of 0.5 the scale is
  // 0.95: a panel 280 wide is drawn 266 wide with its outer edge in place, and at 1 the picture
  // covers exactly the place of the panel.
  p.translate(finAGauche ? r.left() : r.right() + 1, r.top());
  p.scale(echelle, echelle);
  p.drawPixmap(QPointF(finAGauche ? 0 : -r.width(), 0), apercu_);
}

namespace {

// Resumes when the menu has closed, or, from the event loop, when it is gone
// with its window without closing: awaiting its closing alone would then wait
// forever.
struct AttenteMenu {
  QPointer<TmMenuApplication> menu;

  // A menu already gone has no signal left to send: the wait ends without suspending.
  bool await_ready() const noexcept { return !menu; }
  void await_suspend(std::coroutine_handle<> suite) {
    // Both signals can come for one menu, and resuming a coroutine twice is undefined behaviour.
    // The flag is shared by the two slots and set before resuming, since the resumed code may
    // itself delete the menu.
    auto repris = std::make_shared<bool>(false);
    QObject::connect(menu.data(), &TmMenuApplication::ferme, QCoreApplication::instance(), [suite, repris] {
      if (!std::exchange(*repris, true)) suite.resume();
    });
    QObject::connect(menu.data(), &QObject::destroyed, QCoreApplication::instance(), [suite, repris] {
      if (std::exchange(*repris, true)) return;
      // `destroyed` is sent from inside the menu's destructor; the queued call resumes the
      // coroutine once that destruction is over.
      QMetaObject::invokeMethod(QCoreApplication::instance(), [suite] { suite.resume(); }, Qt::QueuedConnection);
    });
  }
  void await_resume() const noexcept {}
};

}  // namespace

// A QCoro task starts at once, so the menu is open when the call returns. `contexte` is used only
// before the wait and may disappear during it; `contenu` is taken by value and lives in the
// coroutine.
QCoro::Task<> tmOuvrirMenu(QWidget* contexte, TmMenuApplication::Contenu contenu) {
  AttenteMenu fin{TmMenuApplication::ouvrir(contexte, contenu)};
  co_await fin;
}

// ---------------------------------------------------------------------------
// TmLigneMenu

TmLigneMenu::TmLigneMenu(const QString& icone, const QString& libelle, std::function<void()> action,
                         QWidget* parent)
    : TmSuivi<QAbstractButton>(parent), icone_(icone), action_(std::move(action)) {
  setText(libelle);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  // Repaints the row when the mouse enters or leaves, which `paintEvent` needs since it reads
  // `underMouse()`.
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

void TmLigneMenu::setEnAvant(bool enAvant) {
  enAvant_ = enAvant;
  update();
}

// Measured in `corpsFort` whether the row is highlighted or not, so `setEnAvant` only has to
// repaint. A text 100.4 wide gives 16 + 24 + 16 + 101 + 16 = 173.
QSize TmLigneMenu::sizeHint() const {
  const qreal texte = QFontMetricsF(TmTypo::corpsFort.police()).horizontalAdvance(text());
  return {16 + 24 + 16 + int(std::ceil(texte)) + 16, 48};
}

QSize TmLigneMenu::minimumSizeHint() const { return {16 + 24 + 16 + 24, 48}; }

void TmLigneMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor icone = couleur(enAvant_ ? TmCouleur::primary : TmCouleur::onSurfaceVariant);
  const QColor texte = couleur(enAvant_ ? TmCouleur::primary : TmCouleur::onSurface);
  QPainterPath forme;
  forme.addRect(QRectF(rect()));
  peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), isDown());
  icones::peindre(p, QRectF(16, (height() - 24) / 2.0, 24, 24), icone_, 24, icone);
  const TmTypo typo = enAvant_ ? TmTypo::corpsFort : TmTypo::corps;
  p.setFont(typo.police());
  p.setPen(texte);
  // The text starts after the margin, the icon and the gap (16 + 24 + 16 = 56) and stops 16 before
  // the edge: 208 wide in a row of 280, elided beyond that.
  const QRectF zone(56, 0, width() - 56 - 16, height());
  p.drawText(zone, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetricsF(typo.police()).elidedText(text(), Qt::ElideRight, zone.width()));
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()).adjusted(2, 2, -2, -2), 8, theme());
}

// ---------------------------------------------------------------------------
// TmGroupeMenu

TmGroupeMenu::TmGroupeMenu(const QString& libelle, QWidget* parent) : TmSuivi<QWidget>(parent), libelle_(libelle) {
  setFixedHeight(16);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TmGroupeMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(0, height() / 2, width(), 1), couleur(TmCouleur::outlineVariant));
}

// ---------------------------------------------------------------------------
// TmInvitationCompte

TmInvitationCompte::TmInvitationCompte(const QString& libelleCreer, const QString& libelleConnexion,
                                       std::function<void()> surCreer, std::function<void()> surConnexion,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* creer = new TmLigneMenu(QStringLiteral("person_add_alt_1_rounded"), libelleCreer, std::move(surCreer), this);
  creer->setEnAvant(true);
  creer->setObjectName(QStringLiteral("menu-creer-compte"));
  auto* connexion = new TmLigneMenu(QStringLiteral("login_rounded"), libelleConnexion, std::move(surConnexion), this);
  connexion->setObjectName(QStringLiteral("menu-se-connecter"));
  l->addWidget(creer);
  l->addWidget(connexion);
}

// ---------------------------------------------------------------------------
// TmBoutonMenu

TmBoutonMenu::TmBoutonMenu(const QString& nom, std::function<void()> action, QWidget* parent) : QWidget(parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  bouton_ = new TmBoutonIcone(QStringLiteral("menu_rounded"), nom, this);
  bouton_->setAction(std::move(action));
  l->addWidget(bouton_);
  // Focus given to this wrapper goes to the button inside.
  setFocusProxy(bouton_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------
// TmChapitre

class TmChapitre::LigneTitre : public TmSuivi<QAbstractButton>, public TmSemantique {
 public:
  LigneTitre(const QString& titre, QWidget* parent) : TmSuivi<QAbstractButton>(parent) {
    setText(titre);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titre_ = new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface, this);
    // The text lies over the button and would otherwise take the mouse presses meant for it.
    titre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    titre_->setMuet(true);
  }
  void setOuvert(bool ouvert) {
    ouvert_ = ouvert;
    update();
  }
  QString icone() const {
    return ouvert_ ? QStringLiteral("expand_less_rounded") : QStringLiteral("expand_more_rounded");
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override {
    return qMax(48, titre_->heightForWidth(largeur - 12 - 24 - 8) + 8);
  }
  QSize sizeHint() const override { return {titre_->sizeHint().width() + 44, heightForWidth(400)}; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Button; }
  void etatSemantique(QAccessible::State& etat) const override {
    etat.expandable = true;
    etat.expanded = ouvert_;
    etat.collapsed = !ouvert_;
  }
  bool activable() const override { return true; }
  // Goes through `clicked`, so assistive tools run the same action as the mouse and the keyboard.
  void activer() override { click(); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    TmSuivi::resizeEvent(e);
    const int largeur = width() - 12 - 24 - 8;
    const int h = titre_->heightForWidth(largeur);
    titre_->setGeometry(4, (height() - h) / 2, largeur, h);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    peindreInteraction(p, formeArrondie(QRectF(rect()), 10), couleur(TmCouleur::onSurface), underMouse(), isDown());
    icones::peindre(p, QRectF(width() - 28, (height() - 24) / 2.0, 24, 24), icone(), 24,
                    couleur(TmCouleur::onSurfaceVariant));
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 10, theme());
  }

 private:
  TmTexte* titre_;
  bool ouvert_ = false;
};

TmChapitre::TmChapitre(const QString& titre, const QStringList& paragraphes, bool ouvert, QWidget* parent)
    : TmSuivi<QWidget>(parent), ouvert_(ouvert) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* contenu = new QWidget;
  auto* colonne = new QVBoxLayout(contenu);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::moyen);
  titre_ = new LigneTitre(titre, contenu);
  colonne->addWidget(titre_);
  for (const QString& texte : paragraphes) {
    auto* paragraphe = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface, contenu);
    colonne->addWidget(paragraphe);
    paragraphes_.append(paragraphe);
  }
  carte_ = new TmCarte(contenu, this);
  l->addWidget(carte_);
  // Comes last: it goes over the title line and the paragraphs, which must exist by then.
  setOuvert(ouvert);
}

// Hidden paragraphs take no room in the layout, spacing included, so a closed chapter comes down
// to its title.
void TmChapitre::setOuvert(bool ouvert) {
  ouvert_ = ouvert;
  titre_->setOuvert(ouvert);
  for (TmTexte* p : paragraphes_) p->setVisible(ouvert);
}

// Replaces the previous action instead of adding to it: the connection made by an earlier call is
// removed first. A click does not open or close the chapter by itself; the action has to lead to
// `setOuvert`. An empty action makes the click do nothing.
void TmChapitre::setAction(std::function<void()> action) {
  disconnect(titre_, &QAbstractButton::clicked, this, nullptr);
  connect(titre_, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

QAbstractButton* TmChapitre::ligneTitre() const { return titre_; }

// `isVisibleTo` looks only at what is hidden below the chapter, so the answer also holds while the
// chapter or its window is not on screen, where `isVisible` would leave out every paragraph.
QList<TmTexte*> TmChapitre::paragraphesAffiches() const {
  QList<TmTexte*> affiches;
  for (TmTexte* p : paragraphes_)
    if (p->isVisibleTo(this)) affiches.append(p);
  return affiches;
}

QString TmChapitre::iconeAffichee() const { return titre_->icone(); }

}  // namespace tessamuro

#include "design/formulaire.h"

#include "design/bouton.h"
#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tessamuro {

namespace {

constexpr QSize tailleInterrupteur{52, 32};
constexpr int ecartInterrupteur = 8;
constexpr int hauteurMin = 48;

bool toucheActivation(const QKeyEvent* e) {
  return e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

// ---------------------------------------------------------------------------
// TmInterrupteur

TmInterrupteur::TmInterrupteur(const QString& libelle, bool valeur, QWidget* parent)
    : TmSuivi<QWidget>(parent), valeur_(valeur) {
  libelle_ = new TmTexte(libelle, TmTypo::corps, TmCouleur::onSurface, this);
  libelle_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // Not fixed in height: a layout would then hold it to one line of its label.
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

void TmInterrupteur::setLibelle(const QString& libelle) {
  libelle_->setTexte(libelle);
  updateGeometry();
}

void TmInterrupteur::setValeur(bool valeur) {
  valeur_ = valeur;
  update();
}

void TmInterrupteur::setSurChangement(std::function<void(bool)> surChangement) {
  surChangement_ = std::move(surChangement);
}

QRect TmInterrupteur::zoneInterrupteur() const {
  return QRect(QPoint(0, (height() - tailleInterrupteur.height()) / 2), tailleInterrupteur);
}

QSize TmInterrupteur::sizeHint() const {
  const QSize texte = libelle_->sizeHint();
  return {tailleInterrupteur.width() + ecartInterrupteur + texte.width(), qMax(hauteurMin, texte.height())};
}

QSize TmInterrupteur::minimumSizeHint() const {
  return {tailleInterrupteur.width() + ecartInterrupteur + 24, hauteurMin};
}

int TmInterrupteur::heightForWidth(int largeur) const {
  const int place = qMax(24, largeur - tailleInterrupteur.width() - ecartInterrupteur);
  return qMax(hauteurMin, libelle_->heightForWidth(place));
}

void TmInterrupteur::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  const int x = tailleInterrupteur.width() + ecartInterrupteur;
  const int h = libelle_->heightForWidth(width() - x);
  libelle_->setGeometry(x, (height() - h) / 2, width() - x, h);
}

QString TmInterrupteur::nomSemantique() const { return libelle_->texte(); }

void TmInterrupteur::etatSemantique(QAccessible::State& etat) const {
  etat.checkable = true;
  etat.checked = valeur_;
}

void TmInterrupteur::activer() {
  // The component does not change by itself: it tells the caller.
  if (surChangement_) surChangement_(!valeur_);
  emit change(!valeur_);
}

void TmInterrupteur::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF piste = zoneInterrupteur();
  peindreInteraction(p, formeArrondie(QRectF(rect()), 10), couleur(TmCouleur::onSurface), underMouse(), appui_);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(valeur_ ? TmCouleur::primary : TmCouleur::outline));
  p.drawRoundedRect(piste, piste.height() / 2, piste.height() / 2);
  const qreal diametre = valeur_ ? 24 : 16;
  const qreal cx = valeur_ ? piste.right() - piste.height() / 2 : piste.left() + piste.height() / 2;
  p.setBrush(couleur(valeur_ ? TmCouleur::onPrimary : TmCouleur::surface));
  p.drawEllipse(QPointF(cx, piste.center().y()), diametre / 2, diametre / 2);
  if (valeur_)
    icones::peindre(p, QRectF(cx - 8, piste.center().y() - 8, 16, 16), QStringLiteral("check_rounded"), 16,
                    couleur(TmCouleur::primary));
  if (focusClavier()) peindreAnneauFocus(p, piste.adjusted(-4, -4, 4, 4), piste.height() / 2 + 4, theme());
}

void TmInterrupteur::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  appui_ = true;
  update();
}

void TmInterrupteur::mouseReleaseEvent(QMouseEvent* e) {
  if (!appui_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  appui_ = false;
  update();
  if (rect().contains(e->position().toPoint())) activer();
}

void TmInterrupteur::keyPressEvent(QKeyEvent* e) {
  if (toucheActivation(e)) return activer();
  QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// TmOnglets

class TmOnglets::Onglet : public TmBoutonChoix {
 public:
  Onglet(const QString& libelle, const QString& icone, QWidget* parent)
      : TmBoutonChoix(libelle, QAccessible::PageTab, parent), icone_(icone) {}

  QSize sizeHint() const override {
    const qreal texte = QFontMetricsF(TmTypo::corpsFort.police()).horizontalAdvance(text());
    return {24 + int(std::ceil(texte)) + 1 + (icone_.isEmpty() ? 0 : 28), 48};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = couleur(selectionne_ ? TmCouleur::primary : TmCouleur::onSurfaceVariant);
    peindreInteraction(p, formeArrondie(QRectF(rect()).adjusted(0, 0, 0, -2), 8), c, underMouse(), isDown());
    qreal x = 12;
    if (!icone_.isEmpty()) {
      icones::peindre(p, QRectF(x, (height() - 20) / 2.0, 20, 20), icone_, 20, c);
      x += 28;
    }
    p.setFont(TmTypo::corpsFort.police());
    p.setPen(c);
    p.drawText(QRectF(x, 0, width() - x - 12, height() - 2), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (selectionne_) {
      p.setPen(Qt::NoPen);
      p.setBrush(couleur(TmCouleur::primary));
      p.drawRect(QRectF(0, height() - 2, width(), 2));
    }
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 8, theme());
  }

 private:
  QString icone_;
};

TmOnglets::TmOnglets(const QStringList& libelles, QWidget* parent) : TmSuivi<QWidget>(parent), libelles_(libelles) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  defilement_ = new QScrollArea(this);
  defilementTransparent(defilement_);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->setWidgetResizable(true);
  defilement_->viewport()->setAutoFillBackground(false);
  defilement_->setFixedHeight(48);
  // The arrows are for the pointer: the keyboard reaches every tab by Tab,
  // and the strip scrolls to the focused one.
  precedents_ = new TmBoutonIcone(QStringLiteral("chevron_left"), texteIu("Onglets précédents", "Previous tabs"), this);
  suivants_ = new TmBoutonIcone(QStringLiteral("chevron_right"), texteIu("Onglets suivants", "Next tabs"), this);
  for (TmBoutonIcone* fleche : {precedents_, suivants_}) {
    fleche->setFocusPolicy(Qt::NoFocus);
    fleche->setVisible(false);
  }
  precedents_->setAction([this] { defiler(-1); });
  suivants_->setAction([this] { defiler(1); });
  l->addWidget(precedents_);
  l->addWidget(defilement_, 1);
  l->addWidget(suivants_);
  QScrollBar* barre = defilement_->horizontalScrollBar();
  connect(barre, &QScrollBar::rangeChanged, this, [this] { suivreDefilement(); });
  connect(barre, &QScrollBar::valueChanged, this, [this] { suivreDefilement(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  construire();
}

void TmOnglets::suivreDefilement() {
  const QScrollBar* barre = defilement_->horizontalScrollBar();
  precedents_->setVisible(barre->value() > barre->minimum());
  suivants_->setVisible(barre->value() < barre->maximum());
}

// One arrow brings the next hidden tab on that side wholly into sight, with
// the room of the arrow that may show on the other side once it scrolled.
void TmOnglets::defiler(int sens) {
  const int gauche = defilement_->horizontalScrollBar()->value();
  const int droite = gauche + defilement_->viewport()->width();
  const int place = precedents_->sizeHint().width();
  Onglet* suivant = nullptr;
  if (sens > 0) {
    for (Onglet* o : onglets_)
      if (o->geometry().right() >= droite) {
        suivant = o;
        break;
      }
  } else {
    for (auto i = onglets_.size() - 1; i >= 0 && !suivant; --i)
      if (onglets_[i]->geometry().left() < gauche) suivant = onglets_[i];
  }
  if (!suivant) return;
  defilement_->ensureWidgetVisible(suivant, place, 0);
  repere_ = defilement_->horizontalScrollBar()->value();
}

void TmOnglets::setLibelles(const QStringList& libelles) {
  libelles_ = libelles;
  construire();
}

void TmOnglets::setIcones(const QStringList& icones) {
  icones_ = icones;
  construire();
}

void TmOnglets::setIndex(int index) {
  index_ = index;
  for (int i = 0; i < onglets_.size(); ++i) onglets_[i]->setSelectionne(i == index_);
  montrerChoisi();
  if (isVisible()) repere_ = defilement_->horizontalScrollBar()->value();
}

void TmOnglets::resizeEvent(QResizeEvent* e) {
  TmSuivi<QWidget>::resizeEvent(e);
  montrerChoisi();
}

void TmOnglets::showEvent(QShowEvent* e) {
  TmSuivi<QWidget>::showEvent(e);
  montrerChoisi();
}

// The chosen tab wholly in sight, once the strip has its width: scrolled to
// before, in the small place of a strip not yet laid out, it would stay cut
// or scrolled away once the strip is wide. Each arrow that shows or goes
// changes the room of the tabs, so the strip is laid out again until they
// agree. Laid out anew each pass: an arrow shown while the strip's layout was
// placing its items (the scroll range changes as the scroll area takes its
// new width) was given no room by that pass, and the layout does not know.
void TmOnglets::montrerChoisi() {
  if (!isVisible()) return;
  QScrollBar* barre = defilement_->horizontalScrollBar();
  for (int passe = 0; passe < 4; ++passe) {
    layout()->invalidate();
    layout()->activate();
    if (QLayout* l = rangee_->layout()) l->activate();
    const bool avant = precedents_->isVisibleTo(this), apres = suivants_->isVisibleTo(this);
    if (index_ >= 0 && index_ < onglets_.size()) {
      const QRect r = onglets_[index_]->geometry();
      // The least scroll from where the person left the strip that shows it,
      // so that where the strip was put for a moment (at a width it had
      // before being laid out) does not count, and a tab clicked in sight
      // stays under the pointer.
      const int largeur = defilement_->viewport()->width();
      barre->setValue(std::min(r.left(), std::max(r.right() + 1 - largeur, repere_)));
    }
    suivreDefilement();
    if (precedents_->isVisibleTo(this) == avant && suivants_->isVisibleTo(this) == apres) return;
  }
}

void TmOnglets::setSurChoix(std::function<void(int)> surChoix) { surChoix_ = std::move(surChoix); }

QList<QAbstractButton*> TmOnglets::onglets() const {
  QList<QAbstractButton*> liste;
  for (Onglet* o : onglets_) liste.append(o);
  return liste;
}

void TmOnglets::construire() {
  delete defilement_->takeWidget();
  onglets_.clear();
  rangee_ = new QWidget;
  rangee_->setAutoFillBackground(false);
  auto* l = new QHBoxLayout(rangee_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  for (int i = 0; i < libelles_.size(); ++i) {
    auto* o = new Onglet(libelles_[i], icones_.value(i), rangee_);
    o->setSelectionne(i == index_);
    connect(o, &QAbstractButton::clicked, this, [this, i] {
      if (surChoix_) surChoix_(i);
      emit choisi(i);
    });
    l->addWidget(o);
    onglets_.append(o);
  }
  l->addStretch();
  defilement_->setWidget(rangee_);
}

// ---------------------------------------------------------------------------
// TmChoixLangue

class TmChoixLangue::Langue : public TmBoutonChoix {
 public:
  Langue(const QString& code, const QString& nom, QWidget* parent)
      : TmBoutonChoix(code, QAccessible::Button, parent), nom_(nom) {
    setToolTip(nom);
  }
  QRectF puce() const {
    const qreal largeur = QFontMetricsF(TmTypo::corpsFort.police()).horizontalAdvance(text()) + 24;
    return QRectF((width() - largeur) / 2, (height() - 28) / 2.0, largeur, 28);
  }
  QSize sizeHint() const override { return {qMax(48, int(std::ceil(puce().width()))), 48}; }
  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath forme = formeArrondie(puce(), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(selectionne_ ? couleur(TmCouleur::primary) : QColor(Qt::transparent));
    p.drawPath(forme);
    const QColor texte = couleur(selectionne_ ? TmCouleur::onPrimary : TmCouleur::onSurfaceVariant);
    peindreInteraction(p, forme, texte, underMouse(), isDown());
    p.setFont(TmTypo::corpsFort.police());
    p.setPen(texte);
    p.drawText(puce(), Qt::AlignCenter, text());
    if (focusClavier()) peindreAnneauFocus(p, puce().adjusted(-3, -3, 3, 3), 9, theme());
  }

 private:
  QString nom_;
};

TmChoixLangue::TmChoixLangue(const QStringList& codes, const QStringList& noms, int index, QWidget* parent)
    : TmSuivi<QWidget>(parent), index_(index) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::serre);
  auto* icone = new TmIcone(QStringLiteral("translate_rounded"), 20, TmCouleur::onSurfaceVariant, this);
  l->addWidget(icone);
  for (int i = 0; i < codes.size(); ++i) {
    auto* langue = new Langue(codes[i], noms.value(i), this);
    langue->setSelectionne(i == index_);
    connect(langue, &QAbstractButton::clicked, this, [this, i] {
      if (surChoix_) surChoix_(i);
      emit choisi(i);
    });
    l->addWidget(langue);
    langues_.append(langue);
  }
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void TmChoixLangue::setIndex(int index) {
  index_ = index;
  for (int i = 0; i < langues_.size(); ++i) langues_[i]->setSelectionne(i == index_);
}

void TmChoixLangue::setSurChoix(std::function<void(int)> surChoix) { surChoix_ = std::move(surChoix); }

void TmChoixLangue::setLibelleSemantique(const QString& libelle) { libelleSemantique_ = libelle; }

QList<QAbstractButton*> TmChoixLangue::langues() const {
  QList<QAbstractButton*> liste;
  for (Langue* l : langues_) liste.append(l);
  return liste;
}

// ---------------------------------------------------------------------------
// TmVolet

TmVolet::TmVolet(QWidget* enfant, int largeur, bool aGauche, QWidget* parent)
    : TmSuivi<QWidget>(parent), aGauche_(aGauche) {
  setFixedWidth(largeur);
  auto* l = new QVBoxLayout(this);
  // The border takes one pixel on the inner edge.
  l->setContentsMargins(aGauche ? 0 : 1, 0, aGauche ? 1 : 0, 0);
  defilement_ = new QScrollArea(this);
  defilementTransparent(defilement_);
  defilement_->setFrameShape(QFrame::NoFrame);
  defilement_->setWidgetResizable(true);
  defilement_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement_->viewport()->setAutoFillBackground(false);
  l->addWidget(defilement_);
  setEnfant(enfant);
}

void TmVolet::setEnfant(QWidget* enfant) {
  delete defilement_->takeWidget();
  auto* cadre = new QWidget;
  cadre->setAutoFillBackground(false);
  auto* l = new QVBoxLayout(cadre);
  l->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal);
  if (enfant) l->addWidget(enfant);
  l->addStretch();
  defilement_->setWidget(cadre);
}

void TmVolet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), couleur(TmCouleur::surface));
  const int x = aGauche_ ? width() - 1 : 0;
  p.fillRect(QRect(x, 0, 1, height()), couleur(TmCouleur::outlineVariant));
}

// ---------------------------------------------------------------------------
// TmChampLibre

TmChampLibre::TmChampLibre(const QString& libelle, const QString& texteInitial, QWidget* parent)
    : TmChamp(libelle, new TmControleurTexte(texteInitial), parent) {
  // Created with the field, disposed of with it.
  controleur()->setParent(this);
}

}  // namespace tessamuro

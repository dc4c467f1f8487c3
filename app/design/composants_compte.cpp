#include "design/composants_compte.h"

#include "design/bouton.h"
#include "design/flux.h"
#include "design/icones.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace tessamuro {

namespace {

// The avatar is decoration beside a name already read: screen readers skip it.
class SemantiqueAvatar : public TmSemantique {
 public:
  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  void etatSemantique(QAccessible::State& etat) const override { etat.invisible = true; }
};

// The editor of a password field as screen readers meet it: an editable
// text named by its label whose value is one bullet per character, whether
// the text is shown on screen or not. It is registered for the editor before
// anything asks, since the toolkit's own line-edit description comes first.
class AccessibleSecret : public QAccessibleWidget {
 public:
  explicit AccessibleSecret(QLineEdit* ligne) : QAccessibleWidget(ligne, QAccessible::EditableText) {}

  QString text(QAccessible::Text t) const override {
    const auto* ligne = static_cast<const QLineEdit*>(widget());
    if (t == QAccessible::Value) return QString(ligne->text().size(), QChar(0x2022));
    if (t == QAccessible::Name) return ligne->accessibleName();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State etat = QAccessibleWidget::state();
    etat.passwordEdit = true;
    etat.editable = true;
    return etat;
  }
};

QString premierGraphe(const QString& mot) {
  QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, mot);
  const qsizetype fin = f.toNextBoundary();
  return mot.left(fin > 0 ? fin : mot.size());
}

}  // namespace

// ---------------------------------------------------------------------------
// TmAvatar

TmAvatar::TmAvatar(const QString& initiales, const QString& icone, bool grand, QWidget* parent)
    : TmSuivi<QWidget>(parent), initiales_(initiales), icone_(icone), grand_(grand) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QString());
}

QString TmAvatar::initialesDe(const QString& texte) {
  static const QRegularExpression blancs(QStringLiteral("\\s+"));
  const QStringList mots = texte.trimmed().split(blancs, Qt::SkipEmptyParts);
  if (mots.isEmpty()) return QStringLiteral("?");
  QString r = premierGraphe(mots.first());
  if (mots.size() >= 2) r += premierGraphe(mots.last());
  return r.toUpper();
}

void TmAvatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cercle((width() - diametre()) / 2.0, (height() - diametre()) / 2.0, diametre(), diametre());
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::primaryContainer));
  p.drawEllipse(cercle);
  const QColor encre = couleur(TmCouleur::onPrimaryContainer);
  if (!icone_.isEmpty()) {
    const int t = grand_ ? 24 : 20;
    icones::peindre(p, cercle, icone_, t, encre);
    return;
  }
  p.setFont((grand_ ? TmTypo::sousTitre : TmTypo::legendeForte).police());
  p.setPen(encre);
  p.drawText(cercle, Qt::AlignCenter, initiales_);
}

// ---------------------------------------------------------------------------
// TmLigneCompte

TmLigneCompte::TmLigneCompte(const QString& nom, const QString& detail, const QString& infobulle,
                             std::function<void()> action, const QString& initiales, QWidget* parent)
    : TmAppuyable(std::move(action), false, parent), infobulle_(infobulle) {
  setToolTip(infobulle_);
  setObjectName(QStringLiteral("ligne-compte"));
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(TmEcart::petit, TmEcart::serre, TmEcart::petit, TmEcart::serre);
  rangee->setSpacing(TmEcart::petit);
  avatar_ = new TmAvatar(initiales, initiales.isEmpty() ? QStringLiteral("person_outline_rounded") : QString(),
                         false, this);
  rangee->addWidget(avatar_, 0, Qt::AlignVCenter);
  auto* lignes = new QVBoxLayout;
  lignes->setSpacing(0);
  // In a side bar 240 wide, large text needs a second line for "Se connecter".
  auto* premiere = new TmTexte(nom, TmTypo::corpsFort, TmCouleur::onSurface, this);
  premiere->setLignesMax(2);
  premiere->setMuet(true);
  auto* seconde = new TmTexte(detail, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
  seconde->setLignesMax(2);
  seconde->setMuet(true);
  lignes->addWidget(premiere);
  lignes->addWidget(seconde);
  rangee->addLayout(lignes, 1);
  rangee->addWidget(new TmIcone(QStringLiteral("settings_outlined"), 20, TmCouleur::onSurfaceVariant, this), 0,
                    Qt::AlignVCenter);
  setMinimumHeight(48);
  // As tall as its lines at the width it gets, never capped at its one-line hint.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void TmLigneCompte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = formeArrondie(QRectF(rect()), 10);
  if (actif()) peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), appui());
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 10, theme());
}

// ---------------------------------------------------------------------------
// TmLigneMembre

TmLigneMembre::TmLigneMembre(Parametres p, QWidget* parent)
    : TmAppuyable(p.action, false, parent), libelleSemantique_(p.libelleSemantique) {
  if (libelleSemantique_.isEmpty()) libelleSemantique_ = p.libelle;
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(TmEcart::moyen, TmEcart::petit, TmEcart::moyen, TmEcart::petit);
  rangee->setSpacing(TmEcart::moyen);
  auto* avatar = new TmAvatar(p.initiales.isEmpty() ? TmAvatar::initialesDe(p.libelle) : p.initiales, {}, false, this);
  rangee->addWidget(avatar, 0, Qt::AlignVCenter);

  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(TmEcart::serre);
  auto* libelle = new TmTexte(p.libelle, TmTypo::corpsFort, TmCouleur::onSurface, this);
  libelle->setLignesMax(1);
  colonne->addWidget(libelle);
  if (!p.detail.isEmpty() && p.detail != p.libelle) {
    detail_ = new TmTexte(p.detail, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
    detail_->setLignesMax(1);
    colonne->addWidget(detail_);
  }
  auto* etiquettes = new QWidget(this);
  auto* flux = new TmFlux(etiquettes, TmEcart::petit, TmEcart::serre);
  flux->setContentsMargins(0, 0, 0, 0);
  flux->addWidget(new TmEtiquette(p.role, p.roleMarque ? TmGenreEtiquette::marque : TmGenreEtiquette::neutre));
  auto* etat = new TmEtiquette(p.etat, p.etatAttention ? TmGenreEtiquette::avertissement : TmGenreEtiquette::succes);
  etat->setIcone(p.iconeEtat);
  flux->addWidget(etat);
  colonne->addWidget(etiquettes);
  rangee->addLayout(colonne, 1);

  if (p.actions) {
    p.actions->setParent(this);
    rangee->addWidget(p.actions, 0, Qt::AlignVCenter);
  } else if (p.action) {
    chevron_ = new TmIcone(QStringLiteral("chevron_right_rounded"), 24, TmCouleur::onSurfaceVariant, this);
    rangee->addWidget(chevron_, 0, Qt::AlignVCenter);
  }
  setMinimumHeight(64);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  if (!p.action) setAttribute(Qt::WA_Hover, false);
}

QAccessible::Role TmLigneMembre::roleSemantique() const {
  return actif() ? QAccessible::Button : QAccessible::Grouping;
}

void TmLigneMembre::paintEvent(QPaintEvent*) {
  if (!actif()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = formeArrondie(QRectF(rect()), 10);
  peindreInteraction(p, forme, couleur(TmCouleur::onSurface), underMouse(), appui());
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 10, theme());
}

// ---------------------------------------------------------------------------
// TmChampSecret

TmChampSecret::TmChampSecret(const QString& libelle, TmControleurTexte* controleur, const QString& libelleAfficher,
                             const QString& libelleMasquer, QWidget* parent)
    : TmSuivi<QWidget>(parent), libelleAfficher_(libelleAfficher), libelleMasquer_(libelleMasquer) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::serre);
  champ_ = new TmChamp(libelle, controleur, this);
  champ_->setLibelleAuDessus(true);
  champ_->setLignes(1);
  champ_->setAutofocus(true);
  champ_->setNombre(false);
  champ_->setCourriel(false);
  bouton_ = new TmBoutonIcone(QStringLiteral("visibility_outlined"), libelleAfficher_);
  bouton_->setObjectName(QStringLiteral("afficher-secret"));
  bouton_->setAction([this] {
    visible_ = !visible_;
    actualiser();
  });
  champ_->setSuffixe(bouton_);
  colonne->addWidget(champ_);
  aideTexte_ = new TmTexte({}, TmTypo::legende, TmCouleur::onSurfaceVariant, this);
  aideTexte_->setLignesMax(3);
  colonne->addWidget(aideTexte_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  actualiser();
}

void TmChampSecret::setAide(const QString& aide) {
  aide_ = aide;
  actualiser();
}

void TmChampSecret::setErreur(const QString& erreur) {
  erreur_ = erreur;
  champ_->setErreur(erreur);
  actualiser();
}

void TmChampSecret::setSurValidation(std::function<void(const QString&)> surValidation) {
  champ_->setSurValidation(std::move(surValidation));
}

bool TmChampSecret::afficheAide() const { return !aide_.isEmpty() && erreur_.isEmpty(); }

void TmChampSecret::actualiser() {
  champ_->setSecret(!visible_);
  // A new editor (the field rebuilds it when its kind changes) gets its description too.
  if (auto* ligne = qobject_cast<QLineEdit*>(champ_->editeur()); ligne && ligne != editeurDecrit_) {
    QAccessible::registerAccessibleInterface(new AccessibleSecret(ligne));
    editeurDecrit_ = ligne;
  }
  bouton_->setIcone(visible_ ? QStringLiteral("visibility_off_outlined") : QStringLiteral("visibility_outlined"));
  bouton_->setNom(visible_ ? libelleMasquer_ : libelleAfficher_);
  aideTexte_->setTexte(aide_);
  aideTexte_->setVisible(afficheAide());
}

}  // namespace tessamuro

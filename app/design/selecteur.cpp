#include "design/selecteur.h"

#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessamuro {

// The field: a stock drop-down list drawn by a style sheet generated from the
// theme, with the theme's chevron.
class TmSelecteur::Liste : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QComboBox::paintEvent(e);
    QPainter p(this);
    const TmTheme& t = TmTheme::de(this);
    icones::peindre(p, QRectF(width() - 36, 0, 24, height()), QStringLiteral("expand_more_rounded"), 20,
                    t.couleur(TmCouleur::onSurfaceVariant));
  }
};

TmSelecteur::TmSelecteur(const QString& libelle, QWidget* parent)
    : TmSuivi<QWidget>(parent), libelle_(libelle) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::serre);
  etiquette_ = new TmTexte(libelle, TmTypo::corpsFort, TmCouleur::onSurface, this);
  etiquette_->setLignesMax(1);
  etiquette_->setVisible(false);
  liste_ = new Liste(this);
  liste_->setAccessibleName(libelle);
  liste_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  liste_->setIconSize(QSize(20, 20));
  liste_->setCursor(Qt::PointingHandCursor);
  colonne->addWidget(etiquette_);
  colonne->addWidget(liste_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusProxy(liste_);
  connect(liste_, &QComboBox::activated, this, [this](int index) {
    if (index < 0 || index >= options_.size()) return;
    const QVariant valeur = options_[index].valeur;
    if (surChangement_) surChangement_(valeur);
    emit choisi(valeur);
  });
}

void TmSelecteur::setLibelle(const QString& libelle) {
  libelle_ = libelle;
  etiquette_->setTexte(libelle);
  liste_->setAccessibleName(libelle);
}

void TmSelecteur::setOptions(const QList<TmOption>& options) {
  options_ = options;
  remplir();
}

void TmSelecteur::setValeur(const QVariant& valeur) {
  valeur_ = valeur;
  remplir();
}

void TmSelecteur::setSurChangement(std::function<void(const QVariant&)> surChangement) {
  surChangement_ = std::move(surChangement);
}

void TmSelecteur::setLibelleAuDessus(bool dessus) { etiquette_->setVisible(dessus); }

void TmSelecteur::setAide(const QString& aide) { liste_->setPlaceholderText(aide); }

int TmSelecteur::indexAffiche() const { return liste_->currentIndex(); }

QComboBox* TmSelecteur::liste() const { return liste_; }

void TmSelecteur::remplir() {
  // The field is identified by the text of the value and the number of
  // options: while both stay, it keeps the choice the user made in it.
  const QString identite = valeur_.toString() + u'#' + QString::number(options_.size());
  const bool garder = identite == identite_ && liste_->count() == options_.size();
  const int courant = liste_->currentIndex();
  identite_ = identite;
  const QSignalBlocker bloque(liste_);
  liste_->clear();
  const QColor couleurIcone = couleur(TmCouleur::onSurfaceVariant);
  int index = -1;
  for (int i = 0; i < options_.size(); ++i) {
    const TmOption& o = options_[i];
    if (o.icone.isEmpty()) liste_->addItem(o.nom);
    else liste_->addItem(icones::icone(o.icone, 20, couleurIcone), o.nom);
    if (index < 0 && valeur_.isValid() && o.valeur == valeur_) index = i;
  }
  liste_->setCurrentIndex(garder ? courant : index);
}

void TmSelecteur::actualiserTheme() {
  const TmTheme& t = theme();
  const auto c = [&t](TmCouleur role) { return t.couleur(role).name(QColor::HexArgb); };
  liste_->setFont(TmTypo::corps.police());
  liste_->setStyleSheet(
      QStringLiteral(
          "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
          " padding: 13px 40px 13px 11px; min-height: 20px; }"
          "QComboBox:focus { border: 2px solid %4; padding: 12px 39px 12px 10px; }"
          "QComboBox::drop-down { border: none; width: 0; }"
          "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
          "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %5; border-radius: 10px;"
          " padding: 4px 0; outline: none; selection-background-color: %6; selection-color: %2; }"
          "QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 12px; }")
          .arg(c(TmCouleur::surface), c(TmCouleur::onSurface), c(TmCouleur::outline), c(TmCouleur::primary),
               c(TmCouleur::outlineVariant), c(TmCouleur::surfaceContainer)));
  QPalette palette = liste_->palette();
  palette.setColor(QPalette::PlaceholderText, t.couleur(TmCouleur::onSurfaceVariant));
  liste_->setPalette(palette);
  remplir();  // the icons take the theme's colour
  TmSuivi::actualiserTheme();
}

}  // namespace tessamuro

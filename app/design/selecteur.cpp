#include "design/selecteur.h"

#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"

#include <QAbstractItemView>
#include <QHash>
#include <QListView>
#include <QStandardItemModel>
#include <QPainter>
#include <QStylePainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tessamuro {

namespace {

// The style sheet's paddings of the field (11 before the text, 40 after it
// for the chevron) and the gap between an option's icon and its text.
constexpr int retraitGauche = 12;
constexpr int retraitDroit = 40;
constexpr int retraitsListe = 11 + retraitDroit;
constexpr int ecartIcone = 4;
constexpr int lignesAuPlus = 3;  // of the choice shown in a narrow field
// Past this many options the list is not measured option by option; the
// field then asks for the width of this many characters.
constexpr int optionsMesurees = 200;
constexpr int caracteresListeLongue = 20;

}  // namespace

// The field: a stock drop-down list drawn by a style sheet generated from the
// theme, with the theme's chevron. Narrower than the choice it shows, it
// shows it on more lines rather than cut it.
class TmSelecteur::Liste : public QComboBox {
 public:
  using QComboBox::QComboBox;

  // The lines of the choice shown at that width, three at most; only what
  // they cannot hold ends in an ellipsis.
  QStringList lignes(int largeur) const {
    const bool icone = currentIndex() >= 0 && !itemIcon(currentIndex()).isNull();
    const int place = largeur - retraitsListe - (icone ? iconSize().width() + ecartIcone : 0);
    return lignesDeLibelle(currentText(), font(), qMax(0, place), lignesAuPlus);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override { return hauteurPour(int(lignes(largeur).size())); }
  int hauteurPour(int nombreLignes) const {
    return QComboBox::sizeHint().height() + (nombreLignes - 1) * fontMetrics().lineSpacing();
  }
  QSize sizeHint() const override {
    QSize taille = QComboBox::sizeHint();
    if (width() > 0) taille.setHeight(heightForWidth(width()));
    return taille;
  }
  // It asks for the width of its longest option, yet may be narrower: the
  // choice shown then takes more lines, rather than push the field out of its column.
  QSize minimumSizeHint() const override {
    QSize taille = QComboBox::minimumSizeHint();
    const int largeurMin =
        retraitsListe + iconSize().width() + fontMetrics().horizontalAdvance(QStringLiteral("Xxxx…"));
    taille.setWidth(qMin(taille.width(), largeurMin));
    return taille;
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QStringList affichees = lignes(width());
    if (affichees.size() < 2 || height() < hauteurPour(int(affichees.size()))) {
      QComboBox::paintEvent(e);
    } else {
      // The frame without its text; the two lines are drawn here.
      QStylePainter peintre(this);
      QStyleOptionComboBox option;
      initStyleOption(&option);
      const QIcon icone = option.currentIcon;
      option.currentText.clear();
      option.currentIcon = QIcon();
      peintre.drawComplexControl(QStyle::CC_ComboBox, option);
      int x = retraitGauche;
      const int interligne = fontMetrics().lineSpacing();
      const int haut = (height() - int(affichees.size()) * interligne) / 2;
      if (!icone.isNull()) {
        icone.paint(&peintre, QRect(x, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height()));
        x += iconSize().width() + ecartIcone;
      }
      peintre.setPen(palette().color(QPalette::Text));
      for (int i = 0; i < affichees.size(); ++i)
        peintre.drawText(QRect(x, haut + i * interligne, width() - x - retraitDroit, interligne),
                         Qt::AlignLeft | Qt::AlignVCenter, affichees[i]);
    }
    QPainter p(this);
    const TmTheme& t = TmTheme::de(this);
    icones::peindre(p, QRectF(width() - 36, 0, 24, height()), QStringLiteral("expand_more_rounded"), 20,
                    t.couleur(TmCouleur::onSurfaceVariant));
  }

  void resizeEvent(QResizeEvent* e) override {
    QComboBox::resizeEvent(e);
    suivreLignes();
  }

  // A closed field never takes the wheel, focused or not: the page under
  // the pointer scrolls instead. A pick leaves the keyboard in the field, and
  // the next turn of the wheel, meant for the page, would change the choice
  // unseen. Choosing stays with the mouse and the keys.
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }

 public:
  // A change of width or of choice may change the number of lines, and the height asked.
  void suivreLignes() {
    const int n = int(lignes(width()).size());
    if (n == lignesDemandees_) return;
    lignesDemandees_ = n;
    updateGeometry();
    if (parentWidget()) parentWidget()->updateGeometry();
  }

 private:
  int lignesDemandees_ = 1;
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
  // Clicks and Tab give the focus; the wheel neither focuses nor chooses (see wheelEvent).
  liste_->setFocusPolicy(Qt::StrongFocus);
  colonne->addWidget(etiquette_);
  colonne->addWidget(liste_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusProxy(liste_);
  connect(liste_, &QComboBox::currentIndexChanged, this, [this] { liste_->suivreLignes(); });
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
  if (options != options_) {
    options_ = options;
    lignesAJour_ = false;
  }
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

void TmSelecteur::setLargeurVoulue(int largeur) {
  largeurVoulue_ = largeur;
  setMaximumWidth(largeur);
  updateGeometry();
}

QSize TmSelecteur::sizeHint() const {
  QSize taille = TmSuivi::sizeHint();
  if (largeurVoulue_ > 0) taille.setWidth(largeurVoulue_);
  // Of fixed height, it asks for the lines its choice takes at its width.
  if (width() > 0) taille.setHeight(layout()->totalHeightForWidth(width()));
  return taille;
}

QString TmSelecteur::texteAffiche() const {
  const QStringList lignes = liste_->lignes(liste_->width());
  if (lignes.size() > 1 && liste_->height() >= liste_->heightForWidth(liste_->width())) return lignes.join(u'\n');
  const bool icone = liste_->currentIndex() >= 0 && !liste_->itemIcon(liste_->currentIndex()).isNull();
  const int place = liste_->width() - retraitsListe - (icone ? liste_->iconSize().width() + ecartIcone : 0);
  return liste_->fontMetrics().elidedText(liste_->currentText(), Qt::ElideRight, qMax(0, place));
}

int TmSelecteur::largeurDuChoix() const {
  const bool icone = liste_->currentIndex() >= 0 && !liste_->itemIcon(liste_->currentIndex()).isNull();
  return retraitsListe + (icone ? liste_->iconSize().width() + ecartIcone : 0) +
         liste_->fontMetrics().horizontalAdvance(liste_->currentText()) + 1;
}

int TmSelecteur::indexAffiche() const { return liste_->currentIndex(); }

QComboBox* TmSelecteur::liste() const { return liste_; }

void TmSelecteur::remplir() {
  // The field is identified by the text of the value and the number of
  // options: while both stay, it keeps the choice the user made in it.
  // No value and an empty value differ: an option whose value is the empty
  // text is shown once the caller gives it.
  const QString identite = (valeur_.isValid() ? QStringLiteral("=") + valeur_.toString() : QString()) + u'#' +
                           QString::number(options_.size());
  const bool garder = identite == identite_ && liste_->count() == options_.size();
  const int courant = liste_->currentIndex();
  identite_ = identite;
  const QSignalBlocker bloque(liste_);
  int index = -1;
  if (valeur_.isValid())
    for (int i = 0; i < options_.size(); ++i)
      if (options_[i].valeur == valeur_) {
        index = i;
        break;
      }
  // The rows are made again only when the options or the icons' colour
  // changed: a value given, or the theme applied as the field is shown, keep
  // them (each making of 6,000 variables' rows holds the window).
  const QColor couleurIcone = couleur(TmCouleur::onSurfaceVariant);
  if (!lignesAJour_ || couleurIcone != couleurLignes_) {
    lignesAJour_ = true;
    couleurLignes_ = couleurIcone;
    // The options go in at once: added one by one, each would lay out the
    // list again. The model stays the same object: this may run while the
    // field reports a choice.
    auto* modele = qobject_cast<QStandardItemModel*>(liste_->model());
    modele->clear();
    QList<QStandardItem*> elements;
    elements.reserve(options_.size());
    QHash<QString, QIcon> icones;
    for (const TmOption& o : options_) {
      auto* e = new QStandardItem(o.nom);
      if (!o.icone.isEmpty()) {
        auto icone = icones.find(o.icone);
        if (icone == icones.end()) icone = icones.insert(o.icone, icones::icone(o.icone, 20, couleurIcone));
        e->setIcon(*icone);
      }
      elements.append(e);
    }
    // A long list is not measured option by option: the field keeps the width
    // its column gives it, and every row of the list is one line high.
    const bool longue = options_.size() > optionsMesurees;
    liste_->setSizeAdjustPolicy(longue ? QComboBox::AdjustToMinimumContentsLengthWithIcon
                                       : QComboBox::AdjustToContentsOnFirstShow);
    liste_->setMinimumContentsLength(longue ? caracteresListeLongue : 0);
    if (auto* vue = qobject_cast<QListView*>(liste_->view())) vue->setUniformItemSizes(longue);
    if (!elements.isEmpty()) modele->appendColumn(elements);
  }
  liste_->setCurrentIndex(garder ? courant : index);
}

void TmSelecteur::actualiserTheme() {
  const TmTheme& t = theme();
  const auto c = [&t](TmCouleur role) { return t.couleur(role).name(QColor::HexArgb); };
  liste_->setFont(TmTypo::corps.police());
  // "combobox-popup: 0": the list opens under the field (above it near the
  // screen's bottom) with up to ten rows, instead of a menu laid over the field
  // around the current choice, which an edge of the screen cut to a few rows
  // behind scroll arrows.
  liste_->setStyleSheet(
      QStringLiteral(
          "QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
          " padding: 13px 40px 13px 11px; min-height: 20px; combobox-popup: 0; }"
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

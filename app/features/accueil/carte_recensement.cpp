#include "features/accueil/carte_recensement.h"

#include "design/texte.h"
#include "design/theme.h"
#include "echantillon/recensement.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QBoxLayout>
#include <QLayout>
#include <QLocale>

#include <algorithm>

namespace tessamuro {

namespace carte_recensement {

namespace {

QString grouper(qint64 n) {
  return QLocale(AppLocalizations::of().francais() ? QLocale::French : QLocale::English).toString(n);
}

QString titre() { return texteIu("La Côte d'Ivoire en chiffres", "Côte d'Ivoire in figures"); }

}  // namespace

QString phrase(const Recensement& r) {
  return texteIu("%1 habitants (recensement %2). Pour répartir un échantillon par région, sexe ou milieu.",
                 "%1 inhabitants (%2 census). To allocate a sample by region, sex or setting.")
      .arg(grouper(r.total), QString::number(r.annee));
}

QString source(const Recensement& r) {
  QString ligne = texteIu("Population : %1, %2.", "Population: %1, %2.").arg(r.source, QString::number(r.annee));
  // The limits are a sentence of the file: its own full stop is not doubled,
  // and an empty one leaves no stray stop.
  const QString limites = r.limites.trimmed();
  if (!limites.isEmpty()) ligne += QLatin1Char(' ') + limites + (limites.endsWith(QLatin1Char('.')) ? "" : ".");
  return ligne;
}

std::vector<TmRegionCarte> regions(const Recensement& r) {
  std::vector<TmRegionCarte> v;
  v.reserve(r.regions.size());
  for (const RegionRecensement& g : r.regions)
    v.push_back({g.nom,
                 texteIu("%1 habitants (RGPH %2)", "%1 inhabitants (RGPH %2)")
                     .arg(grouper(g.population), QString::number(r.annee)),
                 g.population, g.contours});
  return v;
}

bool aDesContours(const Recensement& r) {
  return std::ranges::any_of(r.regions, [](const RegionRecensement& g) { return !g.contours.empty(); });
}

}  // namespace carte_recensement

namespace {

// Texts and map side by side from a given width, one above the other below
// it. The choice is made from the width the layout is asked about, so that
// the height given to the parent is the height of the arrangement drawn (a
// choice made after the resize would first report the column's height).
class RangeeOuColonne : public QLayout {
 public:
  RangeeOuColonne(QWidget* parent, int seuil, int largeurCarte)
      : QLayout(parent), seuil_(seuil), largeurCarte_(largeurCarte) {
    setContentsMargins(0, 0, 0, 0);
  }
  ~RangeeOuColonne() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return i >= 0 && i < count() ? items_[size_t(i)] : nullptr; }
  QLayoutItem* takeAt(int i) override {
    if (i < 0 || i >= count()) return nullptr;
    QLayoutItem* item = items_[size_t(i)];
    items_.erase(items_.begin() + i);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override {
    if (!carte()) return hauteur(textes(), largeur);
    if (rangee(largeur))
      return std::max(hauteur(textes(), largeur - largeurCarte_ - TmEcart::large), hauteur(carte(), largeurCarte_));
    return hauteur(textes(), largeur) + TmEcart::normal + hauteur(carte(), largeur);
  }
  QSize sizeHint() const override { return {seuil_, heightForWidth(seuil_)}; }
  QSize minimumSize() const override { return {0, 0}; }

  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    if (!textes()) return;
    if (!carte()) {
      textes()->setGeometry(r);
    } else if (rangee(r.width())) {
      const int l = r.width() - largeurCarte_ - TmEcart::large;
      textes()->setGeometry({r.left(), r.top(), l, hauteur(textes(), l)});
      carte()->setGeometry({r.right() + 1 - largeurCarte_, r.top(), largeurCarte_, hauteur(carte(), largeurCarte_)});
    } else {
      const int h = hauteur(textes(), r.width());
      textes()->setGeometry({r.left(), r.top(), r.width(), h});
      carte()->setGeometry(
          {r.left(), r.top() + h + TmEcart::normal, r.width(), hauteur(carte(), r.width())});
    }
  }

 private:
  QLayoutItem* textes() const { return itemAt(0); }
  QLayoutItem* carte() const { return itemAt(1); }
  bool rangee(int largeur) const { return largeur >= seuil_; }
  static int hauteur(const QLayoutItem* item, int largeur) {
    return item->hasHeightForWidth() ? item->heightForWidth(largeur) : item->sizeHint().height();
  }

  int seuil_;
  int largeurCarte_;
  std::vector<QLayoutItem*> items_;
};

}  // namespace

CarteRecensement::CarteRecensement(const Recensement& r, QWidget* parent) : TmCarte(nullptr, parent) {
  setObjectName(QStringLiteral("carte-recensement"));
  // The card's own width decides; its layout sees it less the card's margins.
  const QMargins marges = layout()->contentsMargins();
  auto* contenu = new QWidget;
  auto* disposition = new RangeeOuColonne(contenu, largeurRangee - marges.left() - marges.right(), largeurCarte);

  auto* textes = new QWidget;
  auto* colonne = new QVBoxLayout(textes);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::petit);
  auto* titre = new TmTexte(carte_recensement::titre(), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  colonne->addWidget(titre);
  colonne->addWidget(new TmTexte(carte_recensement::phrase(r), TmTypo::corps, TmCouleur::onSurfaceVariant));
  disposition->addWidget(textes);
  if (carte_recensement::aDesContours(r)) {
    carte_ = new TmCarteRegions(carte_recensement::regions(r),
                                texteIu("Survolez ou touchez une région pour voir sa population.",
                                        "Hover over or tap a region to see its population."),
                                carte_recensement::source(r), carte_recensement::titre());
    carte_->setObjectName(QStringLiteral("carte-regions"));
    disposition->addWidget(carte_);
  } else {
    // No outline to draw: the source still says where the figures come from.
    auto* pied = new TmTexte(carte_recensement::source(r), TmTypo::legende, TmCouleur::onSurfaceVariant);
    pied->setObjectName(QStringLiteral("source-recensement"));
    colonne->addWidget(pied);
  }
  setEnfant(contenu);
  setNom(carte_recensement::titre());
}

}  // namespace tessamuro

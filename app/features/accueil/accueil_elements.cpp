#include "features/accueil/accueil_elements.h"

#include "design/accessibilite.h"
#include "design/champ.h"
#include "features/accueil/accueil_page.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

constexpr int ecartGrille = 16;


// The brand symbol beside a title that already names the screen: decoration,
// which screen readers skip.
class SymboleMuet : public QLabel, public TmSemantique {
 public:
  QAccessible::Role roleSemantique() const override { return QAccessible::NoRole; }
};

}  // namespace

GrilleProjets::GrilleProjets(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

GrilleProjets::~GrilleProjets() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

QLayoutItem* GrilleProjets::takeAt(int i) {
  if (i < 0 || i >= items_.size()) return nullptr;
  hauteurs_.remove(items_[i]);
  return items_.takeAt(i);
}

void GrilleProjets::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  largeur_ = rect.width();
  placer(rect, true);
}

int GrilleProjets::placer(const QRect& rect, bool appliquer) const {
  const int n = accueil_page::colonnesGrille(rect.width());
  const int l = accueil_page::largeurCarte(rect.width());
  int y = rect.y();
  for (int debut = 0; debut < items_.size(); debut += n) {
    const int fin = std::min<int>(debut + n, int(items_.size()));
    int h = 0;
    for (int i = debut; i < fin; ++i) {
      QLayoutItem* item = items_[i];
      // A card added to a shown grid stays hidden until its queued show and
      // measures nothing until then: that is not its height.
      if (item->isEmpty()) continue;
      QHash<int, int>& connues = hauteurs_[item];
      auto it = connues.constFind(l);
      if (it == connues.cend())
        it = connues.insert(l, item->hasHeightForWidth() ? item->heightForWidth(l) : item->sizeHint().height());
      h = std::max(h, *it);
    }
    // Every card shown in a shown grid lays the grid out again: the cards
    // already in place are left as they are.
    if (appliquer)
      for (int i = debut; i < fin; ++i) {
        const QRect place(rect.x() + (i - debut) * (l + ecartGrille), y, l, h);
        if (items_[i]->geometry() != place) items_[i]->setGeometry(place);
      }
    y += h + ecartGrille;
  }
  return items_.isEmpty() ? 0 : y - ecartGrille - rect.y();
}

QWidget* symboleMarque() {
  auto* image = new SymboleMuet;
  image->setObjectName(QStringLiteral("symbole"));
  image->setFixedSize(32, 32);
  image->setPixmap(QPixmap(QStringLiteral(":/brand/symbole.png"))
                       .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  image->setFocusPolicy(Qt::NoFocus);
  return image;
}

TmChamp* champRecherche(const QString& libelle, TmControleurTexte* controleur, bool pleineLargeur,
                        bool reprendreLeClavier) {
  auto* champ = new TmChamp(libelle, controleur);
  champ->setObjectName(QStringLiteral("recherche"));
  champ->setAide(libelle);
  champ->setIcone(QStringLiteral("search"));
  champ->setLignes(1);
  if (!pleineLargeur) champ->setFixedWidth(260);
  champ->setAutofocus(reprendreLeClavier);
  return champ;
}

}  // namespace tessamuro

#include "design/composants_projet.h"

#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"
#include "systeme/couleurs.h"

#include <QPainter>

namespace tessamuro {

namespace {

// The icon's square of the large button, in `onPrimary` at 18 %.
class CarreIcone : public TmSuivi<QWidget> {
 public:
  explicit CarreIcone(const QString& icone) : icone_(icone) { setFixedSize(32, 32); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(avecAlpha(couleur(TmCouleur::onPrimary), qRound(0.18 * 255)));
    p.drawPath(formeArrondie(QRectF(rect()), 10));
    icones::peindre(p, QRectF(rect()), icone_, 24, couleur(TmCouleur::onPrimary));
  }

 private:
  QString icone_;
};

}  // namespace

QColor couleurVoyant(bool sombre, TmEtatVoyant etat) {
  switch (etat) {
    case TmEtatVoyant::enCours:
      return QColor::fromRgba(sombre ? couleurs::rouge300 : couleurs::rouge600);
    case TmEtatVoyant::fini:
      return QColor::fromRgba(sombre ? couleurs::vert300 : couleurs::vert600);
    case TmEtatVoyant::termine: break;
  }
  return QColor::fromRgba(sombre ? couleurs::gris300 : couleurs::gris400);
}

QColor couleurVoyant(const QWidget* contexte, TmEtatVoyant etat) {
  return couleurVoyant(TmTheme::de(contexte).estSombre(), etat);
}

TmVoyant::TmVoyant(TmEtatVoyant etat, const QString& nom, QWidget* parent)
    : TmSuivi<QWidget>(parent), etat_(etat), nom_(nom) {
  setToolTip(nom);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TmVoyant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = couleurVoyant(this, etat_);
  const QPointF centre = QRectF(rect()).center();
  p.setPen(Qt::NoPen);
  // The halo: the same colour at 25 %, 3 wider all round.
  p.setBrush(avecAlpha(c, qRound(0.25 * 255)));
  p.drawEllipse(centre, 9, 9);
  p.setBrush(c);
  p.drawEllipse(centre, 6, 6);
}

TmGrandBouton::TmGrandBouton(const QString& icone, const QString& libelle, std::function<void()> action,
                             QWidget* parent)
    : TmZoneTactile(TmDecor{.fond = TmCouleur::primary, .rayon = 14}, Qt::Horizontal, parent) {
  disposition()->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
  disposition()->setSpacing(TmEcart::moyen);
  ajouter(new CarreIcone(icone), 0, Qt::AlignVCenter);
  auto* t = new TmTexte(libelle, TmTypo::titre, TmCouleur::onPrimary);
  t->setLignesMax(0);
  ajouter(t, 1, Qt::AlignVCenter);
  ajouter(new TmIcone(QStringLiteral("arrow_forward_rounded"), 24, TmCouleur::onPrimary), 0, Qt::AlignVCenter);
  setCouleurEtat(TmCouleur::onPrimary);
  setNom(libelle);
  setAction(std::move(action));
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

}  // namespace tessamuro

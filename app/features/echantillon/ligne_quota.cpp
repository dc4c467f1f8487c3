/*
 * Lays out one quota's progress: a row with the label, the optional reached mark and the count,
 * and a bar below it. Everything is built once in the constructor from the stored SuiviQuota, and
 * nothing here refreshes it later. The constructor takes the count text and the bar's value from
 * two static helpers, which can also be called without a widget.
 */
#include "features/echantillon/ligne_quota.h"

#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/texte_tabulaire.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

// Figures that line up from one row to the next.
class Chiffres : public QWidget {
 public:
  // The text is painted rather than held by a label, so assistive tools get it through the
  // accessible name.
  explicit Chiffres(const QString& texte) : texte_(texte) {
    setAccessibleName(texte);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFont police = TmTypo::corps.police();
    // Rounded up with one spare pixel so that the last digit is not clipped: a width of 41.3 gives
    // 43.
    return {int(std::ceil(texte_tabulaire::largeur(texte_, police))) + 1, TmTypo::corps.interligne()};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(TmTheme::de(this).couleur(TmCouleur::onSurfaceVariant));
    texte_tabulaire::peindre(p, rect(), texte_, TmTypo::corps.police(), Qt::AlignRight | Qt::AlignVCenter);
  }

 private:
  QString texte_;
};

}  // namespace

// The argument has been moved from by the time the body runs, so the body reads suivi_.
LigneQuota::LigneQuota(SuiviQuota suivi, QWidget* parent) : QWidget(parent), suivi_(std::move(suivi)) {
  setObjectName(QStringLiteral("ligne-quota"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(TmEcart::serre);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::petit);
  auto* libelle = new TmTexte(suivi_.libelle, TmTypo::corpsGras, TmCouleur::onSurface);
  libelle->setObjectName(QStringLiteral("quota-libelle"));
  rangee->addWidget(libelle, 1);
  if (suivi_.atteint()) {
    auto* atteint = new TmEtiquette(texteIu("Atteint", "Reached"), TmGenreEtiquette::succes);
    atteint->setObjectName(QStringLiteral("quota-atteint"));
    atteint->setIcone(QStringLiteral("check"));
    rangee->addWidget(atteint, 0, Qt::AlignVCenter);
  }
  auto* compte = new Chiffres(texteCompte(suivi_));
  compte->setObjectName(QStringLiteral("quota-compte"));
  rangee->addWidget(compte, 0, Qt::AlignVCenter);
  v->addLayout(rangee);
  auto* barre = new TmProgression(fraction(suivi_));
  barre->setObjectName(QStringLiteral("quota-progression"));
  v->addWidget(barre);
}

QString LigneQuota::texteCompte(const SuiviQuota& s) {
  return QString::number(s.compte) + texteIu(" sur ", " of ") + QString::number(s.cible);
}

// Both sides are cast because whole counts below the target would divide to 0: 12 of 20 gives 0.6.
double LigneQuota::fraction(const SuiviQuota& s) { return s.cible == 0 ? 0.0 : double(s.compte) / double(s.cible); }

}  // namespace tessamuro

#include "design/indicateurs.h"

#include "design/icones.h"
#include "design/texte.h"
#include "l10n/app_localizations.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

constexpr TmTypo typoEtiquette = TmTypo::legendeForte;
constexpr int iconeEtiquette = 14;
constexpr int lignesEtiquette = 2;  // at most, when the label is narrower than its text

}  // namespace

// ---------------------------------------------------------------------------
// TmEtiquette

TmEtiquette::TmEtiquette(const QString& texte, TmGenreEtiquette genre, QWidget* parent)
    : TmSuivi<QWidget>(parent), texte_(texte), genre_(genre) {
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  setAccessibleName(texte);
}

void TmEtiquette::oublierMesures() const {
  for (Coupe& c : coupes_) c = Coupe{};
}

void TmEtiquette::setTexte(const QString& texte) {
  texte_ = texte;
  oublierMesures();
  setAccessibleName(texte);
  updateGeometry();
  update();
}

void TmEtiquette::setIcone(const QString& icone) {
  icone_ = icone;
  updateGeometry();
  update();
}

void TmEtiquette::setGenre(TmGenreEtiquette genre) {
  genre_ = genre;
  update();
}

std::pair<TmCouleur, TmCouleur> TmEtiquette::couleursDe(TmGenreEtiquette genre) {
  switch (genre) {
    case TmGenreEtiquette::neutre: return {TmCouleur::surfaceContainer, TmCouleur::onSurface};
    case TmGenreEtiquette::marque: return {TmCouleur::primaryContainer, TmCouleur::onPrimaryContainer};
    case TmGenreEtiquette::accent: return {TmCouleur::secondaryContainer, TmCouleur::onSecondaryContainer};
    case TmGenreEtiquette::succes: return {TmCouleur::surfaceContainer, TmCouleur::succes};
    case TmGenreEtiquette::avertissement: return {TmCouleur::surfaceContainer, TmCouleur::avertissement};
  }
  return {TmCouleur::surfaceContainer, TmCouleur::onSurface};
}

int TmEtiquette::largeurNaturelle() const {
  int largeur = 16 + int(std::ceil(largeurDeTexte(texte_, typoEtiquette.police()))) + 1;
  if (!icone_.isEmpty()) largeur += iconeEtiquette + 4;
  return largeur;
}

QStringList TmEtiquette::lignes(int largeur, int lignesMax) const {
  const int place = qMax(0, largeur - 16 - (icone_.isEmpty() ? 0 : iconeEtiquette + 4) + 1);
  const QFont police = typoEtiquette.police();
  for (const Coupe& c : coupes_)
    if (c.place == place && c.lignesMax == lignesMax && c.police == police) return c.lignes;
  Coupe& c = coupes_[plusAncienneCoupe_];
  plusAncienneCoupe_ = (plusAncienneCoupe_ + 1) % coupesGardees;
  c.lignes = lignesDeLibelle(texte_, police, place, lignesMax);
  c.place = place;
  c.lignesMax = lignesMax;
  c.police = police;
  return c.lignes;
}

int TmEtiquette::heightForWidth(int largeur) const {
  return int(lignes(largeur, lignesEtiquette).size()) * typoEtiquette.interligne() + 4;
}

QSize TmEtiquette::sizeHint() const {
  const int largeur = largeurNaturelle();
  // Narrower than its text, it asks for the height of the lines it then shows.
  const int hauteur = width() > 0 && width() < largeur ? heightForWidth(width()) : typoEtiquette.interligne() + 4;
  return {largeur, hauteur};
}

QSize TmEtiquette::minimumSizeHint() const {
  const QFontMetricsF fm(typoEtiquette.police());
  return {16 + int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))) + (icone_.isEmpty() ? 0 : iconeEtiquette + 4),
          typoEtiquette.interligne() + 4};
}

QString TmEtiquette::texteAffiche() const {
  return lignes(width(), height() >= heightForWidth(width()) ? lignesEtiquette : 1).join(u'\n');
}

void TmEtiquette::resizeEvent(QResizeEvent* e) {
  TmSuivi::resizeEvent(e);
  const int n = int(lignes(width(), lignesEtiquette).size());
  if (n != lignesDemandees_) {
    lignesDemandees_ = n;
    updateGeometry();
  }
}

void TmEtiquette::paintEvent(QPaintEvent*) {
  const auto [fond, texte] = couleursDe(genre_);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QStringList affichees = texteAffiche().split(u'\n');
  const int interligne = typoEtiquette.interligne();
  const int h = int(affichees.size()) * interligne + 4;
  const QRectF r(0, (height() - h) / 2.0, width(), h);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(fond));
  p.drawRoundedRect(r, 6, 6);
  int x = 8;
  if (!icone_.isEmpty()) {
    const qreal yIcone = affichees.size() > 1 ? r.y() + 2 + (interligne - iconeEtiquette) / 2.0
                                              : r.center().y() - iconeEtiquette / 2.0;
    icones::peindre(p, QRectF(x, yIcone, iconeEtiquette, iconeEtiquette), icone_, iconeEtiquette, couleur(texte));
    x += iconeEtiquette + 4;
  }
  p.setFont(typoEtiquette.police());
  p.setPen(couleur(texte));
  for (int i = 0; i < affichees.size(); ++i)
    p.drawText(QRectF(x, r.y() + 2 + i * interligne, width() - x - 8 + 1, interligne), Qt::AlignLeft | Qt::AlignVCenter,
               affichees[i]);
}

// ---------------------------------------------------------------------------
// TmProgression

TmProgression::TmProgression(double valeur, QWidget* parent) : TmSuivi<QWidget>(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setValeur(valeur);
}

void TmProgression::setValeur(double valeur) {
  valeur_ = std::isnan(valeur) ? 0.0 : std::clamp(valeur, 0.0, 1.0);
  update();
}

TmCouleur TmProgression::couleurRemplie() const {
  return valeur_ >= 1.0 ? TmCouleur::succes : TmCouleur::primary;
}

QSize TmProgression::sizeHint() const { return {160, 8}; }

QString TmProgression::nomSemantique() const {
  return AppLocalizations::of().designPourcentage(qRound(valeur_ * 100));
}

void TmProgression::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF piste(0, (height() - 8) / 2.0, width(), 8);
  QPainterPath forme = formeArrondie(piste, 4);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::surfaceContainer));
  p.drawPath(forme);
  if (valeur_ <= 0) return;
  p.setClipPath(forme);
  p.setBrush(couleur(couleurRemplie()));
  p.drawRect(QRectF(piste.x(), piste.y(), piste.width() * valeur_, piste.height()));
}

// ---------------------------------------------------------------------------
// TmPas

TmPas::TmPas(int faits, const QString& nom, QWidget* parent) : TmSuivi<QWidget>(parent), faits_(faits), nom_(nom) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TmPas::setFaits(int faits) {
  faits_ = faits;
  update();
}

void TmPas::setNom(const QString& nom) { nom_ = nom; }

QSize TmPas::sizeHint() const { return {120, 6}; }

void TmPas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  constexpr qreal ecart = 4;
  const qreal largeur = (width() - ecart * (segments - 1)) / segments;
  for (int i = 1; i <= segments; ++i) {
    p.setBrush(couleur(segmentRempli(i) ? TmCouleur::primary : TmCouleur::surfaceContainer));
    p.drawRoundedRect(QRectF((i - 1) * (largeur + ecart), (height() - 6) / 2.0, largeur, 6), 3, 3);
  }
}

TmRoue::TmRoue(QWidget* parent) : QWidget(parent) {
  setFixedSize(40, 40);
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(360.0);
  animation->setDuration(1200);
  animation->setLoopCount(-1);
  connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    angle_ = v.toDouble();
    update();
  });
  animation->start();
}

void TmRoue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen trait(TmTheme::de(this).couleur(TmCouleur::primary), 4, Qt::SolidLine, Qt::RoundCap);
  p.setPen(trait);
  const QRectF cercle = QRectF(rect()).adjusted(4, 4, -4, -4);
  p.drawArc(cercle, int(-angle_ * 16), 270 * 16);
}

void ajouterLecture(QVBoxLayout* couche, const QString& texte, const QString& nomRoue) {
  auto* roue = new TmRoue;
  roue->setObjectName(nomRoue);
  auto* t = new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant);
  t->setAlignement(Qt::AlignCenter);
  couche->addStretch(1);
  couche->addWidget(roue, 0, Qt::AlignHCenter);
  couche->addWidget(t);
  couche->addStretch(1);
}

}  // namespace tessamuro

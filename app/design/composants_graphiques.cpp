#include "design/composants_graphiques.h"

#include "design/icones.h"
#include "design/texte.h"
#include "design/theme.h"
#include "systeme/couleurs.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

namespace tessamuro {

namespace composants_graphiques {

namespace {

// Text is laid out at this pixel size and scaled to the shape's size, so that
// fractional sizes stay exact (fonts take whole pixel sizes only).
constexpr int tailleDeReference = 100;

// Larger pictures than this many pixels a side are refused before allocating.
constexpr double coteMaximal = 32768;

void peindreEcrit(QPainter& p, const Ecrit& e, const QColor& couleur) {
  if (e.texte.isEmpty() || !(e.taille > 0)) return;
  QFont police(QString::fromLatin1(familleTexte));
  police.setPixelSize(tailleDeReference);
  police.setWeight(e.gras ? QFont::DemiBold : QFont::Normal);
  police.setHintingPreference(QFont::PreferNoHinting);
  const double echelle = e.taille / tailleDeReference;
  const double largeur = QFontMetricsF(police).horizontalAdvance(e.texte) * echelle;
  double gauche = e.x;
  if (e.ancre == Ancre::milieu) gauche -= largeur / 2;
  if (e.ancre == Ancre::fin) gauche -= largeur;
  p.save();
  p.translate(gauche, e.y);
  p.scale(echelle, echelle);
  p.setFont(police);
  p.setPen(couleur);
  // The point of drawText is on the baseline.
  p.drawText(QPointF(0, 0), e.texte);
  p.restore();
}

QPainterPath chemin(const std::vector<QPointF>& points, bool ferme) {
  QPainterPath path(points.front());
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  if (ferme) path.closeSubpath();
  return path;
}

struct Peintre {
  QPainter& p;
  const Palette& palette;

  QColor couleur(const Teinte& t) const { return couleurDe(palette.couleur(t)); }

  void operator()(const Rect& r) const {
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(r.teinte));
    const QRectF rect(r.x, r.y, r.largeur, r.hauteur);
    if (r.rayon > 0) p.drawRoundedRect(rect, r.rayon, r.rayon);
    else p.drawRect(rect);
  }
  void operator()(const Trait& t) const {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(couleur(t.teinte), t.epaisseur, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
  }
  void operator()(const Trace& t) const {
    if (t.points.empty()) return;
    QPainterPath path = chemin(t.points, t.rempli || t.ferme);
    if (t.rempli) {
      path.setFillRule(Qt::WindingFill);
      p.setPen(Qt::NoPen);
      p.setBrush(couleur(t.teinte));
    } else {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(couleur(t.teinte), t.epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.drawPath(path);
  }
  void operator()(const Disque& d) const {
    p.setPen(Qt::NoPen);
    p.setBrush(couleur(d.teinte));
    p.drawEllipse(QPointF(d.x, d.y), d.rayon, d.rayon);
  }
  void operator()(const Ecrit& e) const { peindreEcrit(p, e, couleur(e.teinte)); }
};

}  // namespace

std::uint32_t argb(const QColor& couleur) { return couleur.rgba(); }

QColor couleurDe(std::uint32_t argb) { return QColor::fromRgba(argb); }

Palette paletteDuTheme(const TmTheme& theme) {
  const TmSchema& s = theme.schema();
  const auto& series = s.sombre ? couleurs::seriesSombres : couleurs::seriesClaires;
  return Palette{
      .texte = argb(s.onSurface),
      .doux = argb(s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface),
      .grille = argb(s.outlineVariant),
      .fond = argb(s.surface),
      .series = {series.begin(), series.end()},
  };
}

Palette paletteGraphique(const QWidget* contexte) { return paletteDuTheme(TmTheme::de(contexte)); }

const Palette& palettePapier() {
  static const Palette papier{
      .texte = couleurs::papier::encre,
      .doux = couleurs::papier::note,
      .grille = couleurs::papier::bord,
      .fond = couleurs::papier::feuille,
      .series = {couleurs::seriesClaires.begin(), couleurs::seriesClaires.end()},
  };
  return papier;
}

void peindre(QPainter& p, const Dessin& dessin, const Palette& palette) {
  TmTheme::initialiser();  // the Inter family
  p.save();
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const Peintre peintre{p, palette};
  for (const Forme& forme : dessin.formes) std::visit(peintre, forme);
  p.restore();
}

QImage enImage(const Dessin& dessin, const Palette& palette, double pixelsParUnite) {
  const double l = std::ceil(dessin.largeur * pixelsParUnite);
  const double h = std::ceil(dessin.hauteur * pixelsParUnite);
  if (!(l >= 1 && h >= 1 && l <= coteMaximal && h <= coteMaximal)) return {};
  QImage image(int(l), int(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  // The whole picture, its last partly covered row and column included.
  image.fill(couleurDe(palette.fond));
  QPainter p(&image);
  p.scale(pixelsParUnite, pixelsParUnite);
  peindre(p, dessin, palette);
  p.end();
  return image;
}

QByteArray enPng(const Dessin& dessin, const Palette& palette) {
  QByteArray octets;
  {
    const QImage image = enImage(dessin, palette, 3);
    if (image.isNull())
      throw std::runtime_error(QStringLiteral("image du graphique impossible (%1 × %2 points)")
                                   .arg(dessin.largeur)
                                   .arg(dessin.hauteur)
                                   .toStdString());
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    if (!image.save(&tampon, "PNG")) throw std::runtime_error("encodage PNG du graphique impossible");
  }
  return octets;
}

}  // namespace composants_graphiques

// ---------------------------------------------------------------------------
// TmGraphique

TmGraphique::TmGraphique(Dessinateur dessiner, QWidget* parent)
    : TmSuivi<QWidget>(parent), dessiner_(std::move(dessiner)) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Fixed);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

void TmGraphique::setDessiner(Dessinateur dessiner) {
  dessiner_ = std::move(dessiner);
  largeurDessin_ = -1;
  updateGeometry();
  update();
}

const Dessin& TmGraphique::pour(int largeur) const {
  if (largeur != largeurDessin_) {
    dessin_ = dessiner_ ? dessiner_(largeur) : Dessin{};
    largeurDessin_ = largeur;
  }
  return dessin_;
}

const Dessin& TmGraphique::dessin() const { return pour(std::max(0, width() - debord)); }

int TmGraphique::heightForWidth(int largeur) const {
  return static_cast<int>(std::ceil(std::max(0.0, pour(std::max(0, largeur - debord)).hauteur)));
}

QSize TmGraphique::sizeHint() const {
  const int l = width() > 0 ? width() : 480;
  const Dessin& d = pour(std::max(0, l - debord));
  return {static_cast<int>(std::ceil(std::max(0.0, d.largeur))) + debord, heightForWidth(l)};
}

void TmGraphique::resizeEvent(QResizeEvent* e) {
  // A new width is a new layout of the chart, and maybe a new height.
  const int avant = largeurDessin_ < 0 ? -1 : heightForWidth(largeurDessin_ + debord);
  QWidget::resizeEvent(e);
  if (heightForWidth(width()) != avant) updateGeometry();
}

void TmGraphique::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.translate(debord, 0);
  composants_graphiques::peindre(p, dessin(), composants_graphiques::paletteGraphique(this));
}

// ---------------------------------------------------------------------------
// TmAppuyable

TmAppuyable::TmAppuyable(std::function<void()> action, bool choisie, QWidget* parent)
    : TmSuivi<QWidget>(parent), action_(std::move(action)), choisie_(choisie) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
  setCursor(action_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TmAppuyable::etatSemantique(QAccessible::State& etat) const {
  etat.disabled = !action_;
  etat.selectable = true;
  etat.selected = choisie_;
}

void TmAppuyable::activer() {
  if (action_) action_();
}

void TmAppuyable::mousePressEvent(QMouseEvent* e) {
  if (!appui::presser(this, e, static_cast<bool>(action_), appui_)) QWidget::mousePressEvent(e);
}

void TmAppuyable::mouseReleaseEvent(QMouseEvent* e) {
  if (!appui::relacher(this, e, appui_, [this] { activer(); })) QWidget::mouseReleaseEvent(e);
}

void TmAppuyable::keyPressEvent(QKeyEvent* e) {
  if (!appui::touche(e, static_cast<bool>(action_), [this] { activer(); })) QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// TmTuile

namespace {

constexpr int rayonTuile = 10;

}  // namespace

TmTuile::TmTuile(const QString& icone, const QString& libelle, bool choisie, std::function<void()> action,
                 QWidget* parent)
    : TmAppuyable(std::move(action), choisie, parent), icone_(icone), libelle_(libelle) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(TmEcart::serre, TmEcart::serre, TmEcart::serre, TmEcart::serre);
  colonne->setSpacing(TmEcart::serre);
  auto* glyphe = new TmIcone(icone_, 24, couleurContenu(), this);
  auto* texte = new TmTexte(libelle_, TmTypo::legendeForte, couleurContenu(), this);
  texte->setLignesMax(2);
  texte->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  texte->setMuet(true);
  colonne->addStretch();
  colonne->addWidget(glyphe, 0, Qt::AlignHCenter);
  colonne->addWidget(texte);
  colonne->addStretch();
  setMinimumHeight(76);
}

TmCouleur TmTuile::couleurContenu() const {
  if (choisie()) return TmCouleur::onPrimaryContainer;
  return actif() ? TmCouleur::onSurface : TmCouleur::outline;
}

TmCouleur TmTuile::couleurFond() const { return choisie() ? TmCouleur::primaryContainer : TmCouleur::surface; }

TmCouleur TmTuile::couleurBordure() const { return choisie() ? TmCouleur::primary : TmCouleur::outlineVariant; }

QSize TmTuile::sizeHint() const { return {104, heightForWidth(104)}; }

QSize TmTuile::minimumSizeHint() const { return {64, 76}; }

int TmTuile::heightForWidth(int largeur) const {
  return std::max(76, layout() ? layout()->totalHeightForWidth(largeur) : 76);
}

void TmTuile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal demi = epaisseurBordure() / 2.0;
  const QPainterPath forme = formeArrondie(QRectF(rect()).adjusted(demi, demi, -demi, -demi), rayonTuile - demi);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(couleurFond()));
  p.drawPath(forme);
  if (actif()) peindreEtat(p, forme, couleur(couleurContenu()), underMouse(), appui());
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(couleur(couleurBordure()), epaisseurBordure()));
  p.drawPath(forme);
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), rayonTuile, theme());
}

// ---------------------------------------------------------------------------
// TmPastille

TmPastille::TmPastille(const QColor& couleur, const QString& nom, bool choisie, std::function<void()> action,
                       QWidget* parent)
    : TmAppuyable(std::move(action), choisie, parent), couleur_(couleur), nom_(nom) {
  setToolTip(nom_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TmPastille::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = QRectF(rect()).center();
  if (actif()) {
    QPainterPath cercle;
    cercle.addEllipse(centre, 24, 24);
    peindreEtat(p, cercle, couleur(TmCouleur::onSurface), underMouse(), appui());
  }
  const QRectF carre(centre.x() - 18, centre.y() - 18, 36, 36);
  p.setPen(Qt::NoPen);
  if (choisie()) {
    // Two hard shadows under the swatch: what shows is a ring of onSurface.
    p.setBrush(couleur(TmCouleur::onSurface));
    p.drawRoundedRect(carre.adjusted(-4, -4, 4, 4), 14, 14);
    p.setBrush(couleur(TmCouleur::surface));
    p.drawRoundedRect(carre.adjusted(-2, -2, 2, 2), 12, 12);
  }
  p.setBrush(couleur_);
  p.drawRoundedRect(carre, 10, 10);
  if (choisie()) icones::peindre(p, carre, QStringLiteral("check_rounded"), 20, couleur(TmCouleur::surface));
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 24, theme());
}

}  // namespace tessamuro

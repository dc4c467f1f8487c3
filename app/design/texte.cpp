#include "design/texte.h"

#include "design/icones.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace tessamuro {

QStringList lignesDeLibelle(const QString& texte, const QFont& police, qreal largeur, int lignesMax) {
  const QFontMetricsF fm(police);
  if (lignesMax <= 1 || fm.horizontalAdvance(texte) <= largeur) return {fm.elidedText(texte, Qt::ElideRight, largeur)};
  QStringList lignes;
  QString reste = texte;
  while (!reste.isEmpty() && lignes.size() < lignesMax - 1) {
    QTextLayout mise(reste, police);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    mise.setTextOption(option);
    mise.beginLayout();
    QTextLine ligne = mise.createLine();
    ligne.setLineWidth(largeur);
    mise.endLayout();
    const QString debut = reste.left(ligne.textLength()).trimmed();
    if (debut.isEmpty() || fm.horizontalAdvance(debut) > largeur) break;
    lignes.append(debut);
    reste = reste.mid(ligne.textLength()).trimmed();
  }
  if (!reste.isEmpty()) lignes.append(fm.elidedText(reste, Qt::ElideRight, largeur));
  return lignes;
}

TmTexte::TmTexte(const QString& texte, TmTypo typo, TmCouleur couleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), texte_(texte), typo_(typo), couleur_(couleur) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

void TmTexte::setTexte(const QString& texte) {
  if (texte_ == texte) return;
  texte_ = texte;
  oublierLignes();
  updateGeometry();
  update();
}

void TmTexte::setTypo(TmTypo typo) {
  typo_ = typo;
  oublierLignes();
  updateGeometry();
  update();
}

void TmTexte::setCouleur(TmCouleur couleur) {
  couleur_ = couleur;
  update();
}

void TmTexte::setLignesMax(int lignes) {
  lignesMax_ = qMax(0, lignes);
  oublierLignes();
  QSizePolicy politique = sizePolicy();
  politique.setHeightForWidth(lignesMax_ != 1);
  setSizePolicy(politique);
  updateGeometry();
}

void TmTexte::setAlignement(Qt::Alignment alignement) {
  alignement_ = alignement;
  update();
}

void TmTexte::setAjuster(bool ajuster) {
  ajuster_ = ajuster;
  oublierLignes();
  updateGeometry();
  update();
}

void TmTexte::setEntete(bool entete) { entete_ = entete; }
void TmTexte::setMuet(bool muet) { muet_ = muet; }

QAccessible::Role TmTexte::roleSemantique() const {
  if (muet_) return QAccessible::NoRole;
  return entete_ ? QAccessible::Heading : QAccessible::StaticText;
}

QFont TmTexte::policeAffichee() const {
  QFont police = typo_.police();
  if (!ajuster_ || width() <= 0) return police;
  const qreal naturelle = QFontMetricsF(police).horizontalAdvance(texte_);
  if (naturelle <= width()) return police;
  // Shrunk in proportion, down to a floor at which text is still legible.
  police.setPixelSize(qMax(6, int(std::floor(typo_.taille * width() / naturelle))));
  return police;
}

QList<TmTexte::Ligne> TmTexte::disposer(qreal largeur, const QFont& police) const {
  QList<Ligne> lignes;
  const QFontMetricsF fm(police);
  if (lignesMax_ == 1) {
    const QString coupe = ajuster_ ? texte_ : fm.elidedText(texte_, Qt::ElideRight, largeur);
    lignes.append({coupe, qMin(largeur, fm.horizontalAdvance(coupe))});
    return lignes;
  }
  for (const QString& paragraphe : texte_.split(u'\n')) {
    QTextLayout mise(paragraphe, police);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    mise.beginLayout();
    for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
      l.setLineWidth(largeur);
      lignes.append({paragraphe.mid(l.textStart(), l.textLength()).trimmed(), l.naturalTextWidth()});
    }
    mise.endLayout();
    if (paragraphe.isEmpty()) lignes.append({QString(), 0});
  }
  if (lignesMax_ > 0 && lignes.size() > lignesMax_) {
    // The last line shown carries the rest of the text, cut with an ellipsis.
    QString reste;
    for (qsizetype i = lignesMax_ - 1; i < lignes.size(); ++i) reste += lignes[i].texte + u' ';
    lignes.resize(lignesMax_);
    const QString coupe = fm.elidedText(reste.trimmed(), Qt::ElideRight, largeur);
    lignes.last() = {coupe, fm.horizontalAdvance(coupe)};
  }
  return lignes;
}

const QList<TmTexte::Ligne>& TmTexte::lignes(qreal largeur, const QFont& police) const {
  for (const Disposition& d : dispositions_)
    if (d.largeur == largeur && d.police == police) return d.lignes;
  Disposition& d = dispositions_[plusAncienne_];
  plusAncienne_ = 1 - plusAncienne_;
  d.lignes = disposer(largeur, police);
  d.largeur = largeur;
  d.police = police;
  return d.lignes;
}

void TmTexte::oublierLignes() {
  for (Disposition& d : dispositions_) d = Disposition{};
}

QStringList TmTexte::lignesAffichees() const {
  QStringList textes;
  for (const Ligne& l : lignes(width(), policeAffichee())) textes.append(l.texte);
  return textes;
}

int TmTexte::heightForWidth(int largeur) const {
  return static_cast<int>(lignes(largeur, typo_.police()).size()) * typo_.interligne();
}

QSize TmTexte::sizeHint() const {
  const QFontMetricsF fm(typo_.police());
  qreal largeur = 0;
  for (const QString& paragraphe : texte_.split(u'\n')) largeur = qMax(largeur, fm.horizontalAdvance(paragraphe));
  const int l = int(std::ceil(largeur));
  // A paragraph asks for a reasonable measure rather than one endless line.
  const int voulue = lignesMax_ == 1 ? l : qMin(l, 560);
  return {voulue, lignesMax_ == 1 ? typo_.interligne() : heightForWidth(voulue)};
}

QSize TmTexte::minimumSizeHint() const {
  const QFontMetricsF fm(typo_.police());
  if (lignesMax_ == 1 && !ajuster_)
    return {qMin(sizeHint().width(), int(std::ceil(fm.horizontalAdvance(QStringLiteral("…"))))),
            typo_.interligne()};
  return {qMin(sizeHint().width(), 24), typo_.interligne()};
}

void TmTexte::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QFont police = policeAffichee();
  p.setFont(police);
  p.setPen(couleur(couleur_));
  const QFontMetricsF fm(police);
  const QList<Ligne> disposees = lignes(width(), police);
  const int interligne = typo_.interligne();
  const qreal hauteur = qreal(disposees.size()) * interligne;
  qreal y = 0;
  if (alignement_ & Qt::AlignVCenter) y = (height() - hauteur) / 2;
  else if (alignement_ & Qt::AlignBottom) y = height() - hauteur;
  // The glyphs sit centred in the scale's line height.
  const qreal base = (interligne - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
  for (const Ligne& l : disposees) {
    qreal x = 0;
    if (alignement_ & Qt::AlignHCenter) x = (width() - l.largeur) / 2;
    else if (alignement_ & Qt::AlignRight) x = width() - l.largeur;
    p.drawText(QPointF(x, y + base), l.texte);
    y += interligne;
  }
}

// ---------------------------------------------------------------------------
// TmIcone

TmIcone::TmIcone(const QString& icone, int taille, TmCouleur couleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), icone_(icone), taille_(taille), couleur_(couleur) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TmIcone::setIcone(const QString& icone) {
  icone_ = icone;
  update();
}

void TmIcone::setCouleur(TmCouleur couleur) {
  couleur_ = couleur;
  update();
}

void TmIcone::paintEvent(QPaintEvent*) {
  QPainter p(this);
  icones::peindre(p, QRectF(rect()), icone_, taille_, couleur(couleur_));
}

}  // namespace tessamuro

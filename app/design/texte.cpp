/*
 * Measures, wraps and paints text in a given font, and draws single glyphs. The free functions
 * answer widths and line splits from tables shared by the window's thread, and compute directly on
 * other threads. In TmTexte, heights, the lines reported and painting go through lignes(), which
 * looks in the widget's own few layouts, then in a shared table, and only then calls disposer().
 * Setters that change the text, style, line limit or fitting must call oublierLignes(), or stale
 * lines would be drawn; colour and alignment only need a repaint.
 */
#include "design/texte.h"

#include "design/icones.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace tessamuro {

namespace {

// Measures shared by every text of the window: a long list repeats the same
// short texts (a step, a count, a date, a tag) on every card, and shaping is
// what a text costs. Kept for the window's thread only, and forgotten whole
// past a few thousand.
constexpr qsizetype mesuresGardees = 4096;

// The static tables below have no lock, so each function that holds one asks this first. Without
// an application object the answer is false and the measure is simply computed.
bool surLeFilDeLaFenetre() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

// Holds what a measure depends on. Functions that leave the later fields at their defaults keep a
// table of their own, so a width and a line split never meet under one key. A new setting that
// affects layout has to be added here and in qHash.
struct CleMesure {
  QString texte;
  QFont police;
  qreal largeur = 0;
  int lignesMax = 0;
  bool ajuster = false;
  bool operator==(const CleMesure&) const = default;
};

size_t qHash(const CleMesure& c, size_t graine = 0) {
  return qHashMulti(graine, c.texte, c.police, c.largeur, c.lignesMax, c.ajuster);
}

template <class Valeur>
class Memoire {
 public:
  // The pointer leads into the table and holds only until the next garder(), which may clear or
  // rehash it; callers copy the value at once.
  const Valeur* trouver(const CleMesure& cle) const {
    const auto it = table_.constFind(cle);
    return it == table_.cend() ? nullptr : &*it;
  }
  void garder(const CleMesure& cle, const Valeur& valeur) {
    // Emptied before the insertion, so the table never passes its limit: with 4096 entries held,
    // the next one is stored alone.
    if (table_.size() >= mesuresGardees) table_.clear();
    table_.insert(cle, valeur);
  }

 private:
  QHash<CleMesure, Valeur> table_;
};

// Texts the toolkit reads specially (a line separator, the variants of a
// text) take the long way.
bool texteSimple(const QString& texte) {
  return !texte.contains(QChar::LineSeparator) && !texte.contains(u'\x9c');
}

}  // namespace

qreal largeurDeTexte(const QString& texte, const QFont& police) {
  if (!surLeFilDeLaFenetre()) return QFontMetricsF(police).horizontalAdvance(texte);
  static Memoire<qreal> memoire;
  const CleMesure cle{texte, police};
  if (const qreal* connue = memoire.trouver(cle)) return *connue;
  const qreal largeur = QFontMetricsF(police).horizontalAdvance(texte);
  memoire.garder(cle, largeur);
  return largeur;
}

namespace {

// The advances of U+0020 to U+024F in one font, read as they are first met.
struct Avances {
  // Both ends are included, which gives 0x24F - 0x20 + 1 = 560 slots per font.
  static constexpr char16_t premier = 0x20;
  static constexpr char16_t dernier = 0x24F;
  QFont police;
  std::array<qreal, dernier - premier + 1> avances;

  // A negative advance marks a character not read yet; zero counts as read.
  explicit Avances(const QFont& p) : police(p) { avances.fill(-1); }
  // Indexes without a bounds check: the caller must have checked that the character lies between
  // premier and dernier.
  qreal de(char16_t c) {
    qreal& a = avances[c - premier];
    if (a < 0) a = QFontMetricsF(police).horizontalAdvance(QChar(c));
    return a;
  }
};

}  // namespace

qreal largeurSansMiseEnForme(const QString& texte, const QFont& police) {
  if (!surLeFilDeLaFenetre()) return largeurDeTexte(texte, police);
  // The few fonts of the type scale, the latest first.
  static std::vector<std::unique_ptr<Avances>> tables;
  auto it = std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t->police == police; });
  if (it == tables.end()) {
    // New tables go in front and a hit does not move one, so the table dropped is the one created
    // earliest, even if it is still in use.
    if (tables.size() >= 16) tables.pop_back();
    tables.insert(tables.begin(), std::make_unique<Avances>(police));
    it = tables.begin();
  }
  Avances& table = **it;
  qreal largeur = 0;
  for (const QChar c : texte) {
    // One character out of range discards the partial sum and the whole text is shaped instead.
    // This includes surrogates, which lie above U+024F.
    if (c.unicode() < Avances::premier || c.unicode() > Avances::dernier) return largeurDeTexte(texte, police);
    largeur += table.de(c.unicode());
  }
  return largeur;
}

namespace {

// Breaks off one line per round, laying out what remains each time, and leaves the last line for
// the elided rest. With lignesMax at 3, the loop yields at most two lines and the third carries
// everything after them.
QStringList couperLibelle(const QString& texte, const QFont& police, qreal largeur, int lignesMax) {
  const QFontMetricsF fm(police);
  // What holds on one line is shown whole, as eliding it would give.
  if (texteSimple(texte) && largeurDeTexte(texte, police) <= largeur) return {texte};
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
    // WordWrap does not break inside a word, so a word wider than the column gives a line that
    // overflows. The loop then stops and the rest, that word included, is elided on one line. The
    // empty case also keeps the loop from turning without progress.
    if (debut.isEmpty() || fm.horizontalAdvance(debut) > largeur) break;
    lignes.append(debut);
    // Trimmed so that the space at the break does not open the next line.
    reste = reste.mid(ligne.textLength()).trimmed();
  }
  if (!reste.isEmpty()) lignes.append(fm.elidedText(reste, Qt::ElideRight, largeur));
  return lignes;
}

}  // namespace

QStringList lignesDeLibelle(const QString& texte, const QFont& police, qreal largeur, int lignesMax) {
  if (!surLeFilDeLaFenetre()) return couperLibelle(texte, police, largeur, lignesMax);
  static Memoire<QStringList> memoire;
  const CleMesure cle{texte, police, largeur, lignesMax};
  if (const QStringList* connues = memoire.trouver(cle)) return *connues;
  QStringList lignes = couperLibelle(texte, police, largeur, lignesMax);
  memoire.garder(cle, lignes);
  return lignes;
}

TmTexte::TmTexte(const QString& texte, TmTypo typo, TmCouleur couleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), texte_(texte), typo_(typo), couleur_(couleur) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

void TmTexte::setTexte(const QString& texte) {
  // An unchanged text keeps its layouts and asks for no new geometry, so callers may set it again
  // at little cost.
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
  // Kept in step with hasHeightForWidth(): a single line has the same height at any width.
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
  // With a size of 16, a width of 100 and a natural width of 150, the size becomes floor(10.67) =
  // 10. At a width of 30 it would be 3, and the floor of 6 applies, so the text may still be wider
  // than the widget.
  const qreal naturelle = QFontMetricsF(police).horizontalAdvance(texte_);
  if (naturelle <= width()) return police;
  // Shrunk in proportion, down to a floor at which text is still legible.
  police.setPixelSize(qMax(6, int(std::floor(typo_.taille * width() / naturelle))));
  return police;
}

const QList<qreal>& TmTexte::largeursNaturelles(const QFont& police) const {
  // An empty optional differs from any font, so the reset in oublierLignes() forces a new measure.
  // Only one font's widths are kept, and asking with another font replaces the list behind the
  // returned reference.
  if (policeNaturelle_ != police) {
    largeursNaturelles_.clear();
    for (const QString& paragraphe : texte_.split(u'\n')) largeursNaturelles_.append(largeurDeTexte(paragraphe, police));
    policeNaturelle_ = police;
  }
  return largeursNaturelles_;
}

namespace {

// A paragraph that holds on one line with room to spare needs no layout: the
// margin covers a last glyph drawn past its advance, which the line breaker
// counts.
bool tientSurUneLigne(const QString& paragraphe, qreal naturelle, qreal largeur, const QFontMetricsF& fm) {
  // Edge spaces are left to the layout path, which trims them. The empty test must come first,
  // since front() and back() need a character.
  if (paragraphe.isEmpty() || paragraphe.front().isSpace() || paragraphe.back().isSpace()) return false;
  // A tab's width depends on tab stops and a line separator breaks the line, so the plain advance
  // tells nothing reliable for either.
  if (paragraphe.contains(u'\t') || paragraphe.contains(QChar::LineSeparator)) return false;
  // The margin is one font height: at a height of 20 and a width of 300, a paragraph of 280 passes
  // and one of 281 is laid out.
  return naturelle + fm.height() <= largeur;
}

}  // namespace

QList<TmTexte::Ligne> TmTexte::disposer(qreal largeur, const QFont& police) const {
  QList<Ligne> lignes;
  const QFontMetricsF fm(police);
  const QList<qreal>& naturelles = largeursNaturelles(police);
  if (lignesMax_ == 1) {
    if (!ajuster_ && naturelles.size() == 1 && tientSurUneLigne(texte_, naturelles[0], largeur, fm)) {
      lignes.append({texte_, naturelles[0]});
      return lignes;
    }
    // A text to be fitted is kept whole, because policeAffichee() has already reduced its font.
    const QString coupe = ajuster_ ? texte_ : fm.elidedText(texte_, Qt::ElideRight, largeur);
    // Capped at the available width so that centred or right-aligned painting never starts left of
    // the widget.
    lignes.append({coupe, qMin(largeur, fm.horizontalAdvance(coupe))});
    return lignes;
  }
  const QStringList paragraphes = texte_.split(u'\n');
  for (qsizetype k = 0; k < paragraphes.size(); ++k) {
    const QString& paragraphe = paragraphes[k];
    if (tientSurUneLigne(paragraphe, naturelles[k], largeur, fm)) {
      lignes.append({paragraphe, naturelles[k]});
      continue;
    }
    QTextLayout mise(paragraphe, police);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(option);
    mise.beginLayout();
    // Setting a line's width decides where it ends, and so where the next createLine() starts.
    // Unlike in couperLibelle(), a word too long for the line is broken inside.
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

// The reference points into one of the widget's slots, which a later call at another width or font
// may overwrite; copy the list before asking again.
const QList<TmTexte::Ligne>& TmTexte::lignes(qreal largeur, const QFont& police) const {
  for (const Disposition& d : dispositions_)
    if (d.largeur == largeur && d.police == police) return d.lignes;
  Disposition& d = dispositions_[plusAncienne_];
  // Slots are reused in turn, 0, 1, 2, 3 and then 0 again, whichever was read last.
  plusAncienne_ = (plusAncienne_ + 1) % dispositionsGardees;
  if (surLeFilDeLaFenetre()) {
    static Memoire<QList<Ligne>> memoire;
    // disposer() also reads the text, the limit and the fitting flag from the widget, so they
    // belong in the key; widgets that agree on them share one layout.
    const CleMesure cle{texte_, police, largeur, lignesMax_, ajuster_};
    if (const QList<Ligne>* connues = memoire.trouver(cle)) {
      d.lignes = *connues;
    } else {
      d.lignes = disposer(largeur, police);
      memoire.garder(cle, d.lignes);
    }
  } else {
    d.lignes = disposer(largeur, police);
  }
  d.largeur = largeur;
  d.police = police;
  return d.lignes;
}

void TmTexte::oublierLignes() {
  // The shared table needs no such clearing, since its keys carry the text and settings.
  for (Disposition& d : dispositions_) d = Disposition{};
  policeNaturelle_.reset();
}

QStringList TmTexte::lignesAffichees() const {
  QStringList textes;
  for (const Ligne& l : lignes(width(), policeAffichee())) textes.append(l.texte);
  return textes;
}

int TmTexte::heightForWidth(int largeur) const {
  // Counts lines in the unshrunk font, so the answer does not depend on the widget's current
  // width.
  return static_cast<int>(lignes(largeur, typo_.police()).size()) * typo_.interligne();
}

QSize TmTexte::sizeHint() const {
  qreal largeur = 0;
  for (qreal naturelle : largeursNaturelles(typo_.police())) largeur = qMax(largeur, naturelle);
  // Rounded up, as a width of 120.3 cut to 120 would no longer hold the text.
  const int l = int(std::ceil(largeur));
  // A paragraph asks for a reasonable measure rather than one endless line.
  const int voulue = lignesMax_ == 1 ? l : qMin(l, 560);
  return {voulue, lignesMax_ == 1 ? typo_.interligne() : heightForWidth(voulue)};
}

QSize TmTexte::minimumSizeHint() const {
  const QFontMetricsF fm(typo_.police());
  // An elided line can shrink to its ellipsis alone; other texts stop at 24 pixels. Neither asks
  // for more than the size hint.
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
  // Three lines of 20 in a height of 100 start at (100 - 60) / 2 = 20.
  if (alignement_ & Qt::AlignVCenter) y = (height() - hauteur) / 2;
  else if (alignement_ & Qt::AlignBottom) y = height() - hauteur;
  // The glyphs sit centred in the scale's line height.
  const qreal base = (interligne - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
  for (const Ligne& l : disposees) {
    qreal x = 0;
    if (alignement_ & Qt::AlignHCenter) x = (width() - l.largeur) / 2;
    else if (alignement_ & Qt::AlignRight) x = width() - l.largeur;
    // drawText() takes the baseline, while y is the top of the line. For a line height of 24, an
    // ascent of 15 and a descent of 4, the baseline lies 2.5 + 15 = 17.5 below y.
    p.drawText(QPointF(x, y + base), l.texte);
    y += interligne;
  }
}

// ---------------------------------------------------------------------------
// TmIcone

TmIcone::TmIcone(const QString& icone, int taille, TmCouleur couleur, QWidget* parent)
    : TmSuivi<QWidget>(parent), icone_(icone), taille_(taille), couleur_(couleur) {
  // Fixed at the square given by sizeHint(), which depends only on taille_, so changing the glyph
  // or colour needs a repaint but no new geometry.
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

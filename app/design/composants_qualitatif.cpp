#include "design/composants_qualitatif.h"

#include "design/icones.h"
#include "design/texte.h"
#include "design/texte_tabulaire.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace tessamuro {

QColor couleurDeCode(const TmTheme& theme, int numero) {
  const auto& series = theme.etats().series;
  const int n = int(series.size());
  return series[((numero - 1) % n + n) % n];
}

// ---------------------------------------------------------------------------
// TmTexteCode

namespace {
constexpr TmTypo typoDocument = TmTypo::corpsLarge;
}

TmTexteCode::TmTexteCode(const QString& texte, std::vector<TmSurlignage> surlignages,
                         std::function<void(int, int)> surSelection, std::function<void(int)> surToucher,
                         QWidget* parent)
    : TmTexteLecture(parent),
      texte_(texte),
      surlignages_(std::move(surlignages)),
      surSelection_(std::move(surSelection)),
      surToucher_(std::move(surToucher)) {
  setAccessibleName(texte_);
  locuteurs_ = locuteurs(texte_);
  decouper();
  construire();
  // Laid out again (another width, another text): the places found go.
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this] { abscisses_.clear(); });
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
          [this] { abscisses_.clear(); });
  connect(this, &QTextEdit::selectionChanged, this, &TmTexteCode::selectionChangee);
  connect(this, &QTextEdit::cursorPositionChanged, this, &TmTexteCode::selectionChangee);
}

std::vector<std::pair<int, int>> TmTexteCode::locuteurs(const QString& texte) {
  static const QRegularExpression motif(QStringLiteral("^[^\\n:]{1,40} : "),
                                        QRegularExpression::MultilineOption);
  std::vector<std::pair<int, int>> r;
  auto it = motif.globalMatch(texte);
  while (it.hasNext()) {
    const auto m = it.next();
    r.emplace_back(int(m.capturedStart()), int(m.capturedEnd()));
  }
  return r;
}

void TmTexteCode::decouper() {
  const int longueur = int(texte_.size());
  const auto& noms = locuteurs_;
  // Where highlights and speaker names begin and end: the runs lie between.
  std::vector<std::pair<int, int>> ouvertures, fermetures;  // (offset, highlight)
  // Sorted once rather than kept in a tree: a text may hold 100,000 passages.
  std::vector<int> coupes{0, longueur};
  coupes.reserve(2 * (surlignages_.size() + noms.size()) + 2);
  for (int i = 0; i < int(surlignages_.size()); ++i) {
    const TmSurlignage& s = surlignages_[size_t(i)];
    const int a = std::clamp(s.debut, 0, longueur), b = std::clamp(s.fin, 0, longueur);
    coupes.push_back(a);
    coupes.push_back(b);
    if (a < b) {
      ouvertures.emplace_back(a, i);
      fermetures.emplace_back(b, i);
    }
  }
  for (const auto& [d, f] : noms) {
    coupes.push_back(d);
    coupes.push_back(f);
  }
  std::sort(coupes.begin(), coupes.end());
  coupes.erase(std::unique(coupes.begin(), coupes.end()), coupes.end());
  std::sort(ouvertures.begin(), ouvertures.end());
  std::sort(fermetures.begin(), fermetures.end());
  // One sweep: the highlights covering a run are those opened at or before
  // its start and not yet closed; the chosen one shows first, else the first
  // in the list.
  std::set<int> couvrants, enAvant;
  size_t o = 0, f = 0, n = 0;
  segments_.clear();
  segments_.reserve(coupes.size());
  for (auto it = coupes.begin(); std::next(it) != coupes.end(); ++it) {
    const int a = *it, b = *std::next(it);
    for (; f < fermetures.size() && fermetures[f].first <= a; ++f) {
      couvrants.erase(fermetures[f].second);
      enAvant.erase(fermetures[f].second);
    }
    for (; o < ouvertures.size() && ouvertures[o].first <= a; ++o) {
      couvrants.insert(ouvertures[o].second);
      if (surlignages_[size_t(ouvertures[o].second)].enAvant) enAvant.insert(ouvertures[o].second);
    }
    while (n < noms.size() && noms[n].second <= a) ++n;
    Segment s{a, b};
    s.locuteur = n < noms.size() && noms[n].first <= a && b <= noms[n].second;
    s.nombre = int(couvrants.size());
    if (!couvrants.empty()) {
      const TmSurlignage& h = surlignages_[size_t(enAvant.empty() ? *couvrants.begin() : *enAvant.begin())];
      s.code = h.couleur;
      s.enAvant = h.enAvant;
    }
    segments_.push_back(s);
  }
}

QTextCharFormat TmTexteCode::formatDe(bool locuteur) const {
  QTextCharFormat f;
  f.setFont((locuteur ? TmTypo::sousTitre : TmTypo::corpsLarge).police());
  f.setForeground(couleur(TmCouleur::onSurface));
  return f;
}

QList<QRgb> TmTexteCode::couleursDuTheme() const { return {couleur(TmCouleur::onSurface).rgba()}; }

// The document holds the text and the speakers' names only: the highlights
// are painted under it and over it. A tap or a coding then changes no
// character's format, and a long paragraph is neither shaped nor laid out
// again.
void TmTexteCode::construire() {
  const QSignalBlocker bloque(this);
  // One edit block: the document is laid out once, at its end, not after
  // every run.
  document()->setUndoRedoEnabled(false);
  document()->clear();
  QTextCursor c(document());
  c.beginEditBlock();
  QTextBlockFormat b;
  b.setLineHeight(typoDocument.interligne(), QTextBlockFormat::FixedHeight);
  c.setBlockFormat(b);
  const QTextCharFormat corps = formatDe(false), nom = formatDe(true);
  const auto inserer = [&](int debut, int fin, const QTextCharFormat& f) {
    if (debut >= fin) return;
    // Line breaks inside a run open new blocks with the same line height.
    const QStringList morceaux = texte_.mid(debut, fin - debut).split(QLatin1Char('\n'));
    for (int i = 0; i < morceaux.size(); ++i) {
      if (i > 0) c.insertBlock(b, f);
      c.insertText(morceaux[i], f);
    }
  };
  int fait = 0;
  for (const auto& [debut, fin] : locuteurs_) {
    inserer(fait, debut, corps);
    inserer(debut, fin, nom);
    fait = fin;
  }
  inserer(fait, int(texte_.size()), corps);
  c.endEditBlock();
  couleursConstruites_ = couleursDuTheme();
  updateGeometry();
  viewport()->update();
}

void TmTexteCode::setSurlignages(std::vector<TmSurlignage> surlignages) {
  // A rebuild for a selection or a message gives the same ones.
  if (surlignages == surlignages_) return;
  surlignages_ = std::move(surlignages);
  const std::vector<Segment> avant = std::move(segments_);
  decouper();
  if (segments_ != avant) viewport()->update();
}

void TmTexteCode::mousePressEvent(QMouseEvent* e) {
  appui_ = e->button() == Qt::LeftButton;
  TmTexteLecture::mousePressEvent(e);
}

void TmTexteCode::mouseReleaseEvent(QMouseEvent* e) {
  TmTexteLecture::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton) return;
  appui_ = false;
  signaler();
}

void TmTexteCode::keyPressEvent(QKeyEvent* e) {
  etendu_ = e->modifiers() & Qt::ShiftModifier;
  TmTexteLecture::keyPressEvent(e);
}

void TmTexteCode::keyReleaseEvent(QKeyEvent* e) {
  TmTexteLecture::keyReleaseEvent(e);
  if (e->key() != Qt::Key_Shift) return;
  etendu_ = false;
  signaler();
}

void TmTexteCode::selectionChangee() {
  // Dragged, or extended by Shift and the arrows: not made yet.
  if (appui_ || (etendu_ && textCursor().hasSelection())) return;
  signaler();
}

void TmTexteCode::signaler() {
  const QTextCursor c = textCursor();
  const int debut = c.selectionStart(), fin = c.selectionEnd();
  if (std::pair{debut, fin} == derniere_) return;
  derniere_ = {debut, fin};
  if (debut == fin) {
    if (surSelection_) surSelection_(debut, debut);
    if (debut >= 0 && surToucher_) surToucher_(debut);
  } else if (surSelection_) {
    surSelection_(debut, fin);
  }
}

QSize TmTexteCode::sizeHint() const { return {480, heightForWidth(480)}; }

QColor TmTexteCode::fondDe(const Segment& s) const { return fondDe(s, theme()); }

QColor TmTexteCode::fondDe(const Segment& s, const TmTheme& theme) {
  if (!s.code) return Qt::transparent;
  return superposer(couleurDeCode(theme, *s.code), s.enAvant ? 97 : 41, theme.couleur(TmCouleur::surface));
}

// A position's place on a line is as long to find as the line is far into
// its paragraph: it is kept until the document is laid out again, so that a
// tap or a coding, which move no letter, find the ends of the runs at once.
qreal TmTexteCode::abscisse(const QTextLine& ligne, int debutBloc, int position, bool finDeLigne) const {
  const qint64 cle = (qint64(debutBloc) + position) * 2 + (finDeLigne ? 1 : 0);
  if (const auto it = abscisses_.constFind(cle); it != abscisses_.cend()) return *it;
  const qreal x = ligne.cursorToX(position);
  abscisses_.insert(cle, x);
  return x;
}

// The parts of the highlighted runs on the lines that `zone` (in the
// document's coordinates) crosses. The background lies where the text
// document paints a character format's one: from the line's top, its height,
// between the run's ends but not over the spaces that end a wrapped line;
// the underlines go under the whole run.
std::vector<TmTexteCode::Trace> TmTexteCode::traces(const QRectF& zone) const {
  std::vector<Trace> t;
  const QTextDocument* doc = document();
  auto* mise = doc->documentLayout();
  // The first block reaching the zone, by halves: a text may hold thousands.
  int bas = 0, haut = doc->blockCount() - 1;
  while (bas < haut) {
    const int milieu = (bas + haut) / 2;
    if (mise->blockBoundingRect(doc->findBlockByNumber(milieu)).bottom() < zone.top())
      bas = milieu + 1;
    else
      haut = milieu;
  }
  for (QTextBlock b = doc->findBlockByNumber(bas); b.isValid(); b = b.next()) {
    const QRectF cadre = mise->blockBoundingRect(b);
    if (cadre.top() > zone.bottom()) break;
    const QTextLayout* l = b.layout();
    for (int i = 0; i < l->lineCount(); ++i) {
      const QTextLine ligne = l->lineAt(i);
      const qreal y = cadre.top() + ligne.y();
      if (y + ligne.height() < zone.top()) continue;
      if (y > zone.bottom()) break;
      const int debutLigne = b.position() + ligne.textStart();
      const int finLigne = debutLigne + ligne.textLength();
      const qreal bord = cadre.left() + ligne.x() + ligne.naturalTextWidth();
      auto it = std::lower_bound(segments_.begin(), segments_.end(), debutLigne,
                                 [](const Segment& s, int p) { return s.fin <= p; });
      for (; it != segments_.end() && it->debut < finLigne; ++it) {
        const Segment& s = *it;
        if (!s.code) continue;
        const int debut = std::max(s.debut, debutLigne) - b.position();
        const int fin = std::min(s.fin, finLigne) - b.position();
        if (debut >= fin) continue;
        const qreal x1 = abscisse(ligne, b.position(), debut, false);
        const qreal x2 = abscisse(ligne, b.position(), fin, true);
        const qreal gauche = cadre.left() + std::min(x1, x2), droite = cadre.left() + std::max(x1, x2);
        const QRectF souligne(gauche, y, droite - gauche, ligne.height());
        const qreal finFond = x1 <= x2 ? std::max(gauche, std::min(droite, bord)) : droite;
        // On whole pixels, both ends down as the text document moves a
        // background's left end: two runs side by side meet without a gap.
        const QRectF fond(QPointF(std::floor(gauche), std::floor(y)),
                          QPointF(std::floor(finFond), std::floor(y) + ligne.height()));
        t.push_back({fond, souligne, &s});
      }
    }
  }
  return t;
}

// The backgrounds under the text, then the underlines, 2 pixels in the
// code's colour, single or double, over it: the text document knows no
// double underline. Only the lines in the part being painted: a long
// document holds thousands of runs.
void TmTexteCode::paintEvent(QPaintEvent* e) {
  const QPointF decalage(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const std::vector<Trace> t = traces(QRectF(e->rect()).translated(decalage));
  const TmTheme& th = theme();
  {
    QPainter p(viewport());
    p.translate(-decalage);
    for (const Trace& x : t)
      if (!x.fond.isEmpty()) p.fillRect(x.fond, fondDe(*x.segment, th));
  }
  TmTexteLecture::paintEvent(e);
  QPainter p(viewport());
  p.translate(-decalage);
  for (const Trace& x : t) {
    const QColor c = couleurDeCode(th, *x.segment->code);
    // Under the descenders, in the bottom of the 24-pixel line.
    const QRectF& z = x.souligne;
    if (x.segment->nombre >= 2) {
      p.fillRect(QRectF(z.left(), z.bottom() - 5, z.width(), 2), c);
      p.fillRect(QRectF(z.left(), z.bottom() - 2, z.width(), 2), c);
    } else {
      p.fillRect(QRectF(z.left(), z.bottom() - 3, z.width(), 2), c);
    }
  }
}

// Parent changes and polish come here too: the document is built again only
// when its colours change.
void TmTexteCode::actualiserTheme() {
  TmTexteLecture::actualiserTheme();
  if (couleursDuTheme() != couleursConstruites_) construire();
  viewport()->update();
}

// ---------------------------------------------------------------------------
// TmNuage

namespace {

// One word of the cloud: centred in a touch target at least 48 by 48.
class MotNuage : public TmAppuyable {
 public:
  MotNuage(const QString& mot, int classe, const QString& nom, std::function<void()> action, QWidget* parent)
      : TmAppuyable(std::move(action), false, parent), mot_(mot), classe_(classe), nom_(nom) {
    setToolTip(nom_);
    setAccessibleName(nom_);
    setObjectName(QStringLiteral("mot-") + mot);
  }

  QString nomSemantique() const override { return nom_; }

  QSize sizeHint() const override {
    const TmTypo t = TmNuage::typoDeClasse(classe_);
    QFont police = t.police();
    const int l = int(std::ceil(QFontMetricsF(police).horizontalAdvance(mot_)));
    return {std::max(48, 8 + l + 8), std::max(48, t.interligne())};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = couleur(TmNuage::couleurDeClasse(classe_));
    const QPainterPath forme = formeArrondie(QRectF(rect()), 6);
    peindreInteraction(p, forme, c, underMouse(), appui());
    p.setFont(TmNuage::typoDeClasse(classe_).police());
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, mot_);
    if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 6, theme());
  }

 private:
  QString mot_;
  int classe_;
  QString nom_;
};

}  // namespace

TmNuage::TmNuage(std::vector<std::pair<QString, int>> mots, std::function<QString(const QString&, int)> nom,
                 std::function<void(const QString&)> surMot, QWidget* parent)
    : TmSuivi<QWidget>(parent), mots_(std::move(mots)) {
  const auto c = classes();
  for (size_t i = 0; i < mots_.size(); ++i) {
    const auto& [mot, nombre] = mots_[i];
    std::function<void()> action;
    if (surMot) action = [surMot, mot] { surMot(mot); };
    boutons_.push_back(new MotNuage(mot, c[i], nom ? nom(mot, nombre) : mot, std::move(action), this));
  }
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

std::vector<int> TmNuage::classes() const {
  std::vector<int> r;
  if (mots_.empty()) return r;
  const auto [pmin, pmax] = std::minmax_element(mots_.begin(), mots_.end(),
                                                [](const auto& a, const auto& b) { return a.second < b.second; });
  const int min = pmin->second, max = pmax->second;
  for (const auto& m : mots_)
    r.push_back(max == min ? 2 : int(std::round(4.0 * (m.second - min) / double(max - min))));
  return r;
}

TmTypo TmNuage::typoDeClasse(int classe) {
  switch (classe) {
    case 0:
      return TmTypo::legende;
    case 1:
      return TmTypo::corps;
    case 2:
      return TmTypo::corpsFort;
    case 3:
      return TmTypo::titre;
    default:
      return TmTypo::titrePage;
  }
}

TmCouleur TmNuage::couleurDeClasse(int classe) {
  if (classe == 0) return TmCouleur::onSurfaceVariant;
  return classe <= 2 ? TmCouleur::onSurface : TmCouleur::primary;
}

// Lines filled left to right, each centred, the words of a line centred on each other.
int TmNuage::disposer(int largeur, bool poser) const {
  int y = 0;
  size_t i = 0;
  while (i < boutons_.size()) {
    size_t j = i;
    int l = 0, h = 0;
    while (j < boutons_.size()) {
      const QSize s = boutons_[j]->sizeHint();
      if (j > i && l + s.width() > largeur) break;
      l += s.width();
      h = std::max(h, s.height());
      ++j;
    }
    if (poser) {
      int x = (largeur - l) / 2;
      for (size_t k = i; k < j; ++k) {
        const QSize s = boutons_[k]->sizeHint();
        boutons_[k]->setGeometry(x, y + (h - s.height()) / 2, s.width(), s.height());
        x += s.width();
      }
    }
    y += h;
    i = j;
  }
  return y;
}

int TmNuage::heightForWidth(int largeur) const { return disposer(largeur, false); }

QSize TmNuage::sizeHint() const {
  if (mots_.empty()) return {0, 0};
  return {480, heightForWidth(480)};
}

QSize TmNuage::minimumSizeHint() const { return mots_.empty() ? QSize(0, 0) : QSize(48, 48); }

void TmNuage::resizeEvent(QResizeEvent*) { disposer(width(), true); }

// ---------------------------------------------------------------------------
// TmLigneChoix

TmLigneChoix::TmLigneChoix(Parametres parametres, QWidget* parent)
    : TmAppuyable(parametres.action, parametres.choisie, parent), p_(std::move(parametres)) {
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Minimum);
  politique.setHeightForWidth(true);
  setSizePolicy(politique);
}

QString TmLigneChoix::nomSemantique() const {
  if (!p_.nom.isEmpty()) return p_.nom;
  return p_.sousTitre.isEmpty() ? p_.titre : p_.titre + QStringLiteral(", ") + p_.sousTitre;
}

QSize TmLigneChoix::sizeHint() const { return {240, heightForWidth(240)}; }

// A title wraps onto a second line only above a second line of text. Its
// width is read without shaping it, so that the height of each row of a
// long list is known without laying out every title; the painting follows
// the same decision.
bool TmLigneChoix::titreSurDeuxLignes(const Parametres& p, int largeur) {
  if (p.sousTitre.isEmpty()) return false;
  int place = largeur - (p.retrait ? 24 : 8) - 8;
  if (p.couleur) place -= 20;
  else if (!p.icone.isEmpty()) place -= 28;
  if (p.nombre) place -= 8 + int(texte_tabulaire::largeur(QString::number(*p.nombre), TmTypo::legende.police()));
  const QFont police = ((p.gras || p.choisie) ? TmTypo::corpsFort : TmTypo::corps).police();
  return largeurSansMiseEnForme(p.titre, police) > place;
}

int TmLigneChoix::hauteurPour(const Parametres& p, int largeur) {
  const int lignesTitre = titreSurDeuxLignes(p, largeur) ? 2 : 1;
  int h = 4 + lignesTitre * TmTypo::corps.interligne() + 4;
  if (!p.sousTitre.isEmpty()) h += TmTypo::legende.interligne();
  return std::max(p.sousTitre.isEmpty() ? 40 : 56, h);
}

int TmLigneChoix::heightForWidth(int largeur) const { return hauteurPour(p_, largeur); }

QSize TmLigneChoix::minimumSizeHint() const { return {96, sizeHint().height()}; }

void TmLigneChoix::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = formeArrondie(QRectF(rect()), 6);
  p.setClipPath(forme);
  p.fillPath(forme, couleur(p_.choisie ? TmCouleur::primaryContainer : TmCouleur::surface));
  const QColor premiere = couleur(p_.choisie ? TmCouleur::onPrimaryContainer : TmCouleur::onSurface);
  const QColor seconde = couleur(p_.choisie ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant);
  peindreInteraction(p, forme, premiere, underMouse(), appui());

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QRectF zone = QRectF(rect()).adjusted(p_.retrait ? 24 : 8, 4, -8, -4);
  if (rtl) zone = QRectF(rect()).adjusted(8, 4, p_.retrait ? -24 : -8, -4);
  qreal gauche = zone.left(), droite = zone.right();
  const qreal milieu = zone.center().y();
  if (p_.couleur) {
    p.setPen(Qt::NoPen);
    p.setBrush(couleurDeCode(theme(), *p_.couleur));
    p.drawEllipse(QRectF(gauche, milieu - 6, 12, 12));
    gauche += 12 + 8;
  } else if (!p_.icone.isEmpty()) {
    icones::peindre(p, QRectF(gauche, milieu - 10, 20, 20), p_.icone, 20, seconde);
    gauche += 20 + 8;
  }
  const TmTypo typoNombre = TmTypo::legende;
  if (p_.nombre) {
    const QString n = QString::number(*p_.nombre);
    const qreal l = texte_tabulaire::largeur(n, typoNombre.police());
    p.setPen(seconde);
    texte_tabulaire::peindre(p, QRect(int(droite - l), int(zone.top()), int(std::ceil(l)), int(zone.height())), n,
                             typoNombre.police(), Qt::AlignRight | Qt::AlignVCenter);
    droite -= l + 8;
  }
  const TmTypo typoTitre = (p_.gras || p_.choisie) ? TmTypo::corpsFort : TmTypo::corps;
  const int largeur = int(droite - gauche);
  const QFontMetrics fmTitre(typoTitre.police());
  // One line, or two when there is a second line below.
  QStringList lignes;
  if (!titreSurDeuxLignes(p_, width())) {
    lignes << fmTitre.elidedText(p_.titre, Qt::ElideRight, largeur);
  } else {
    QTextLayout mise(p_.titre, typoTitre.police());
    mise.beginLayout();
    QTextLine l = mise.createLine();
    if (l.isValid()) {
      l.setLineWidth(largeur);
      const int fin = l.textStart() + l.textLength();
      lignes << p_.titre.left(fin).trimmed();
      if (fin < p_.titre.size()) lignes << fmTitre.elidedText(p_.titre.mid(fin).trimmed(), Qt::ElideRight, largeur);
    }
    mise.endLayout();
  }
  const int hTitre = typoTitre.interligne();
  const int hSous = p_.sousTitre.isEmpty() ? 0 : TmTypo::legende.interligne();
  qreal y = milieu - (hTitre * lignes.size() + hSous) / 2.0;
  p.setFont(typoTitre.police());
  p.setPen(premiere);
  for (const QString& l : lignes) {
    p.drawText(QRectF(gauche, y, largeur, hTitre), Qt::AlignLeft | Qt::AlignVCenter, l);
    y += hTitre;
  }
  if (!p_.sousTitre.isEmpty()) {
    qreal x = gauche;
    if (!p_.iconeSousTitre.isEmpty()) {
      icones::peindre(p, QRectF(x, y + (hSous - 16) / 2.0, 16, 16), p_.iconeSousTitre, 16, seconde);
      x += 16 + 4;
    }
    const QFont police = TmTypo::legende.police();
    p.setFont(police);
    p.setPen(seconde);
    p.drawText(QRectF(x, y, droite - x, hSous), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(police).elidedText(p_.sousTitre, Qt::ElideRight, int(droite - x)));
  }
  p.setClipping(false);
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), 6, theme());
}

// ---------------------------------------------------------------------------
// TmOccurrence

namespace {

const QString pointsDeSuite = QStringLiteral("…");

// The end of `texte` that fits in `largeur` after an ellipsis, starting at a
// word when the cut falls inside one and a later word start leaves something.
QString finQuiTient(const QString& texte, const QFontMetricsF& fm, qreal largeur) {
  if (fm.horizontalAdvance(texte) <= largeur) return texte;
  qsizetype i = 0;
  while (i < texte.size() && fm.horizontalAdvance(pointsDeSuite + texte.mid(i)) > largeur) ++i;
  if (i < texte.size() && texte[i].isLowSurrogate()) ++i;
  if (i > 0 && i < texte.size() && !texte[i - 1].isSpace()) {
    qsizetype mot = i;
    while (mot < texte.size() && !texte[mot].isSpace()) ++mot;
    while (mot < texte.size() && texte[mot].isSpace()) ++mot;
    if (mot < texte.size()) i = mot;
  }
  const QString reste = texte.mid(i);
  return reste.trimmed().isEmpty() ? QString() : pointsDeSuite + reste;
}

}  // namespace

TmOccurrence::TmOccurrence(QString avant, QString extrait, QString apres, QWidget* parent)
    : TmSuivi<QWidget>(parent), avant_(std::move(avant)), extrait_(std::move(extrait)), apres_(std::move(apres)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TmOccurrence::Morceaux TmOccurrence::morceaux(std::optional<qreal> largeur) const {
  const qreal l = largeur.value_or(width());
  const QFontMetricsF fm(TmTypo::corps.police());
  const QFontMetricsF fmGras(TmTypo::corpsGras.police());
  const qreal wExtrait = fmGras.horizontalAdvance(extrait_) + 2 * marge;
  if (wExtrait >= l) return {{}, fmGras.elidedText(extrait_, Qt::ElideRight, qMax<qreal>(0, l - 2 * marge)), {}};
  const qreal wAvant = fm.horizontalAdvance(avant_);
  const qreal wApres = fm.horizontalAdvance(apres_);
  if (wAvant + wExtrait + wApres <= l) return {avant_, extrait_, apres_};
  const qreal reste = l - wExtrait;
  const qreal pourApres = qMin(wApres, reste / 3);
  const QString avant = finQuiTient(avant_, fm, reste - pourApres);
  const QString apres = fm.elidedText(apres_, Qt::ElideRight, reste - fm.horizontalAdvance(avant));
  return {avant, extrait_, apres == pointsDeSuite ? QString() : apres};
}

QRectF TmOccurrence::zoneExtrait() const {
  const Morceaux m = morceaux();
  const qreal x = QFontMetricsF(TmTypo::corps.police()).horizontalAdvance(m.avant);
  const qreal w = QFontMetricsF(TmTypo::corpsGras.police()).horizontalAdvance(m.extrait) + 2 * marge;
  return {x, 0, w, qreal(height())};
}

QSize TmOccurrence::sizeHint() const {
  const QFontMetricsF fm(TmTypo::corps.police());
  const qreal w = fm.horizontalAdvance(avant_) + fm.horizontalAdvance(apres_) +
                  QFontMetricsF(TmTypo::corpsGras.police()).horizontalAdvance(extrait_) + 2 * marge;
  return {int(std::ceil(w)), TmTypo::corps.interligne()};
}

QSize TmOccurrence::minimumSizeHint() const { return {24, TmTypo::corps.interligne()}; }

void TmOccurrence::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const Morceaux m = morceaux();
  const QFont police = TmTypo::corps.police();
  const QFont gras = TmTypo::corpsGras.police();
  const QFontMetricsF fm(police);
  const int interligne = TmTypo::corps.interligne();
  const qreal y = (height() - interligne) / 2.0;
  const auto base = [&](const QFontMetricsF& f) { return y + (interligne - (f.ascent() + f.descent())) / 2 + f.ascent(); };
  qreal x = 0;
  p.setFont(police);
  p.setPen(couleur(TmCouleur::onSurface));
  p.drawText(QPointF(x, base(fm)), m.avant);
  x += fm.horizontalAdvance(m.avant);
  const QFontMetricsF fmGras(gras);
  const qreal wExtrait = fmGras.horizontalAdvance(m.extrait) + 2 * marge;
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::primaryContainer));
  p.drawRoundedRect(QRectF(x, y + 1, wExtrait, interligne - 2), 4, 4);
  p.setFont(gras);
  p.setPen(couleur(TmCouleur::onPrimaryContainer));
  p.drawText(QPointF(x + marge, base(fmGras)), m.extrait);
  x += wExtrait;
  p.setFont(police);
  p.setPen(couleur(TmCouleur::onSurface));
  p.drawText(QPointF(x, base(fm)), m.apres);
}

}  // namespace tessamuro

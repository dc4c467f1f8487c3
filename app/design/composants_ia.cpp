#include "design/composants_ia.h"

#include "design/animation.h"
#include "design/icones.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QVariantAnimation>

#include <cmath>

namespace tessamuro {

namespace {

constexpr int ecartBlocs = 8;
constexpr int largeurMarqueur = 24;
constexpr int rayonCode = 10;
constexpr auto familleCode = "monospace";

// Properties that mark the blocks and frames drawn by hand behind the text.
constexpr int proprieteCitation = QTextFormat::UserProperty + 1;
constexpr int proprieteCode = QTextFormat::UserProperty + 2;

struct StyleBloc {
  int taille = 14, interligne = 20, graisse = 400;
  qreal espacement = 0;
  bool italique = false;
  TmCouleur couleur = TmCouleur::onSurface;
};

StyleBloc styleTitre(int niveau) {
  if (niveau <= 1) return {22, 28, 700, -0.3};
  if (niveau == 2) return {18, 24, 600};
  return {14, 20, 600};
}

QTextCharFormat formatDe(const StyleBloc& s, const TmTheme& theme) {
  QTextCharFormat f;
  QFont police(QString::fromLatin1(familleTexte));
  police.setPixelSize(s.taille);
  police.setWeight(QFont::Weight(s.graisse));
  police.setItalic(s.italique);
  if (s.espacement != 0) police.setLetterSpacing(QFont::AbsoluteSpacing, s.espacement);
  f.setFont(police);
  f.setForeground(theme.couleur(s.couleur));
  return f;
}

QTextBlockFormat formatBloc(const StyleBloc& s, int dessus) {
  QTextBlockFormat b;
  b.setLineHeight(s.interligne, QTextBlockFormat::FixedHeight);
  b.setTopMargin(dessus);
  b.setBottomMargin(0);
  return b;
}

// One run of text per piece, inside the block's style: only what the piece sets
// changes (a plain piece inside a heading keeps the heading's weight).
void ecrireMorceaux(QTextCursor& c, const Morceaux& morceaux, const QTextCharFormat& base, const TmTheme& theme) {
  for (const Morceau& m : morceaux) {
    QTextCharFormat f = base;
    if (m.gras) f.setFontWeight(700);
    if (m.italique) f.setFontItalic(true);
    if (m.code) {
      f.setFontFamilies({QString::fromLatin1(familleCode)});
      f.setBackground(theme.couleur(TmCouleur::surfaceContainerHighest));
    }
    c.insertText(m.texte, f);
  }
}

// A table without border, spacing, padding or margin: its cells set their own.
QTextTableFormat tableNue() {
  QTextTableFormat tf;
  tf.setBorder(0);
  tf.setCellSpacing(0);
  tf.setCellPadding(0);
  tf.setMargin(0);
  return tf;
}

class Constructeur {
 public:
  Constructeur(QTextDocument* doc, const TmTheme& theme) : theme_(theme), c_(doc) {}

  void ajouter(const BlocMd& bloc) {
    std::visit([this](const auto& b) { ecrire(b); }, bloc);
    premier_ = false;
  }

 private:
  int ecart() const { return premier_ ? 0 : ecartBlocs; }

  void nouveauBloc(const QTextBlockFormat& b, const QTextCharFormat& f) {
    if (premier_ && c_.block().text().isEmpty() && c_.position() == 0) {
      c_.setBlockFormat(b);
      c_.setBlockCharFormat(f);
    } else {
      c_.movePosition(QTextCursor::End);
      c_.insertBlock(b, f);
    }
  }

  void ecrire(const TitreMd& t) {
    const StyleBloc s = styleTitre(t.niveau);
    const QTextCharFormat f = formatDe(s, theme_);
    nouveauBloc(formatBloc(s, ecart() + ecartBlocs), f);
    ecrireMorceaux(c_, t.morceaux, f, theme_);
  }

  void ecrire(const ParagrapheMd& p) {
    StyleBloc s;
    QTextBlockFormat b = formatBloc(s, ecart());
    if (p.citation) {
      s.italique = true;
      s.couleur = TmCouleur::onSurfaceVariant;
      b.setLeftMargin(4 + 12);
      b.setProperty(proprieteCitation, true);
    }
    const QTextCharFormat f = formatDe(s, theme_);
    nouveauBloc(b, f);
    ecrireMorceaux(c_, p.morceaux, f, theme_);
  }

  // A list is a table without borders: a 24-pixel column of markers in
  // `primary`, then the items, top-aligned with their markers.
  void ecrire(const ListeMd& l) {
    const StyleBloc s;
    nouveauBloc(formatBloc(s, ecart()), formatDe(s, theme_));
    QTextTableFormat tf = tableNue();
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, largeurMarqueur),
                                  QTextLength(QTextLength::VariableLength, 0)});
    QTextTable* table = c_.insertTable(int(l.elements.size()), 2, tf);
    QTextCharFormat marque = formatDe(s, theme_);
    marque.setForeground(theme_.couleur(TmCouleur::primary));
    for (int i = 0; i < int(l.elements.size()); ++i) {
      for (int k = 0; k < 2; ++k) {
        QTextTableCellFormat cf;
        cf.setBottomPadding(i + 1 < int(l.elements.size()) ? 4 : 0);
        table->cellAt(i, k).setFormat(cf);
      }
      QTextCursor m = table->cellAt(i, 0).firstCursorPosition();
      m.setBlockFormat(formatBloc(s, 0));
      m.insertText(l.numerotee ? QStringLiteral("%1.").arg(i + 1) : QStringLiteral("\u2022"), marque);
      QTextCursor t = table->cellAt(i, 1).firstCursorPosition();
      t.setBlockFormat(formatBloc(s, 0));
      ecrireMorceaux(t, l.elements[i], formatDe(s, theme_), theme_);
    }
    c_.movePosition(QTextCursor::End);
  }

  void ecrire(const TableauMd& t) {
    const StyleBloc s;
    nouveauBloc(formatBloc(s, ecart()), formatDe(s, theme_));
    QTextTableFormat tf = tableNue();
    tf.setBorderCollapse(true);
    tf.setHeaderRowCount(1);
    const int colonnes = int(t.entetes.size());
    QTextTable* table = c_.insertTable(int(t.lignes.size()) + 1, colonnes, tf);
    const QBrush fort(theme_.couleur(TmCouleur::onSurface));
    const QBrush doux(theme_.couleur(TmCouleur::outlineVariant));
    const int derniere = int(t.lignes.size());
    for (int i = 0; i <= derniere; ++i) {
      for (int k = 0; k < colonnes; ++k) {
        QTextTableCellFormat cf;
        // 12 at both ends of a row, 16 between columns.
        cf.setLeftPadding(k == 0 ? 12 : 8);
        cf.setRightPadding(k == colonnes - 1 ? 12 : 8);
        cf.setTopPadding(i == 0 ? 12 : 10);
        cf.setBottomPadding(i == 0 ? 12 : 10);
        cf.setTopBorder(1);
        cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cf.setTopBorderBrush(i <= 1 ? (i == 0 ? fort : doux) : doux);
        if (i == derniere) {
          cf.setBottomBorder(1);
          cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
          cf.setBottomBorderBrush(fort);
        }
        table->cellAt(i, k).setFormat(cf);
        QTextCursor cc = table->cellAt(i, k).firstCursorPosition();
        cc.setBlockFormat(formatBloc(StyleBloc{12, 16}, 0));
        const QString texte = i == 0 ? t.entetes[k] : t.lignes[i - 1][k];
        cc.insertText(texte, formatDe(StyleBloc{12, 16, i == 0 ? 600 : 400}, theme_));
      }
    }
    c_.movePosition(QTextCursor::End);
  }

  void ecrire(const CodeMd& code) {
    const StyleBloc s;
    nouveauBloc(formatBloc(s, ecart()), formatDe(s, theme_));
    QTextFrameFormat ff;
    ff.setPadding(12);
    ff.setBorder(0);
    ff.setMargin(0);
    ff.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    ff.setProperty(proprieteCode, true);
    c_.insertFrame(ff);
    QTextCharFormat f = formatDe(s, theme_);
    f.setFontFamilies({QString::fromLatin1(familleCode)});
    c_.setBlockFormat(formatBloc(s, 0));
    const QStringList lignes = code.texte.split(QLatin1Char('\n'));
    for (int i = 0; i < lignes.size(); ++i) {
      if (i > 0) c_.insertBlock(formatBloc(s, 0), f);
      c_.insertText(lignes[i], f);
    }
    c_.movePosition(QTextCursor::End);
  }

  const TmTheme& theme_;
  QTextCursor c_;
  bool premier_ = true;
};

}  // namespace

// ---------------------------------------------------------------------------
// TmTexteRiche

TmTexteRiche::TmTexteRiche(const QString& texte, QWidget* parent) : TmTexteLecture(parent) {
  setFocusPolicy(Qt::NoFocus);
  setTexte(texte);
}

void TmTexteRiche::setTexte(const QString& texte) {
  texte_ = texte;
  blocs_ = markdown::lireMarkdown(markdown::sansTicsIa(texte));
  construire();
}

void TmTexteRiche::construire() {
  schema_ = theme().schema();
  document()->clear();
  Constructeur c(document(), theme());
  for (const BlocMd& b : blocs_) c.ajouter(b);
  setAccessibleName(markdown::texteRedige(texte_, false));
  updateGeometry();
  viewport()->update();
}

QSize TmTexteRiche::sizeHint() const { return {400, heightForWidth(400)}; }

QSize TmTexteRiche::minimumSizeHint() const { return {0, 0}; }

// The quote bars and the code boxes are drawn behind the text: the text
// document has neither a left-only border nor rounded corners.
void TmTexteRiche::paintEvent(QPaintEvent* e) {
  {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, -verticalScrollBar()->value());
    auto* mise = document()->documentLayout();
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
      if (!b.blockFormat().boolProperty(proprieteCitation)) continue;
      const QTextLayout* l = b.layout();
      if (!l || l->lineCount() == 0) continue;
      const QRectF r = mise->blockBoundingRect(b);
      const QTextLine derniere = l->lineAt(l->lineCount() - 1);
      const qreal haut = r.top() + l->lineAt(0).y();
      const qreal bas = r.top() + derniere.y() + derniere.height();
      p.fillRect(QRectF(r.left(), haut, 4, bas - haut), couleur(TmCouleur::primary));
    }
    for (QTextFrame* f : document()->rootFrame()->childFrames()) {
      if (!f->frameFormat().boolProperty(proprieteCode)) continue;
      p.setPen(Qt::NoPen);
      p.setBrush(couleur(TmCouleur::surfaceContainerHighest));
      p.drawRoundedRect(mise->frameBoundingRect(f), rayonCode, rayonCode);
    }
  }
  TmTexteLecture::paintEvent(e);
}

void TmTexteRiche::actualiserTheme() {
  TmTexteLecture::actualiserTheme();
  if (schema_ != theme().schema()) construire();
}

// ---------------------------------------------------------------------------
// TmBoutonIa

TmBoutonIa::TmBoutonIa(const QString& libelle, const QString& libelleEnCours, bool enCours,
                       std::function<void()> action, QWidget* parent)
    : TmBouton(libelle, TmGenreBouton::secondaire, parent),
      libelle_(libelle),
      libelleEnCours_(libelleEnCours),
      action_(std::move(action)) {
  enCours_ = !enCours;
  setEnCours(enCours);
}

void TmBoutonIa::setEnCours(bool enCours) {
  if (enCours == enCours_) return;
  enCours_ = enCours;
  setLibelle(enCours_ ? libelleEnCours_ : libelle_);
  setIcone(enCours_ ? QStringLiteral("hourglass_top_rounded") : QStringLiteral("auto_awesome_rounded"));
  setAction(enCours_ ? std::function<void()>{} : action_);
  // While running, the label is a live region: its change is announced.
  if (enCours_) accessibilite::annoncer(this);
}

// ---------------------------------------------------------------------------
// TmBoutonAssistant

namespace {
constexpr int cercleSymbole = 32;
constexpr TmTypo typoIa = TmTypo::legendeForte;
constexpr TmTypo typoNomAssistant = TmTypo::corpsFort;
}  // namespace

TmBoutonAssistant::TmBoutonAssistant(const QString& nom, bool etendu, std::function<void()> action,
                                     const QString& symbole, QWidget* parent)
    : TmSuivi<QAbstractButton>(parent),
      nom_(nom),
      etendu_(etendu),
      action_(std::move(action)),
      symbole_(symbole.startsWith(QLatin1String("assets/brand/")) ? QStringLiteral(":/brand/") + symbole.mid(13)
                                                                  : symbole) {
  setToolTip(nom_);
  setAccessibleName(nom_);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(action_ ? Qt::StrongFocus : Qt::NoFocus);
  setEnabled(static_cast<bool>(action_));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(300);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    largeurAnimee_ = v.toReal();
    updateGeometry();
    resize(sizeHint());
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] { largeurAnimee_ = -1; });
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (action_) action_();
  });
}

int TmBoutonAssistant::largeurPliee() const {
  return 12 + std::max(cercleSymbole, QFontMetrics(typoIa.police()).horizontalAdvance(QStringLiteral("IA"))) + 12;
}

int TmBoutonAssistant::largeurDepliee() const {
  return largeurPliee() + 8 + QFontMetrics(typoNomAssistant.police()).horizontalAdvance(nom_) + 1;
}

void TmBoutonAssistant::setEtendu(bool etendu) {
  if (etendu == etendu_) return;
  const qreal depart = largeurAnimee_ >= 0 ? largeurAnimee_ : (etendu_ ? largeurDepliee() : largeurPliee());
  etendu_ = etendu;
  animation_->stop();
  animation_->setStartValue(depart);
  animation_->setEndValue(qreal(etendu_ ? largeurDepliee() : largeurPliee()));
  animation::demarrer(*animation_);
}

QSize TmBoutonAssistant::sizeHint() const {
  const int largeur = largeurAnimee_ >= 0 ? int(std::round(largeurAnimee_)) : (etendu_ ? largeurDepliee() : largeurPliee());
  // Room below for the shadow of elevation 4.
  return {largeur, 8 + 12 + cercleSymbole + 8 + 4};
}

void TmBoutonAssistant::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF pilule(0, 0, width(), height() - 4);
  const QPainterPath forme = formeArrondie(pilule, pilule.height() / 2);
  // Elevation 4: a soft shadow under the pill.
  for (int i = 1; i <= 4; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(avecAlpha(couleur(TmCouleur::shadow), 14 - 3 * i));
    p.drawPath(formeArrondie(pilule.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, 0), pilule.height() / 2));
  }
  p.setBrush(couleur(TmCouleur::primary));
  p.drawPath(forme);
  const QColor encre = couleur(TmCouleur::onPrimary);
  peindreInteraction(p, forme, encre, underMouse(), isDown());

  p.save();
  p.setClipPath(forme);
  const qreal colonne = std::max<qreal>(cercleSymbole, QFontMetrics(typoIa.police()).horizontalAdvance("IA"));
  const QRectF zoneIa(12, 8, colonne, 12);
  p.setFont(typoIa.police());
  p.setPen(encre);
  p.drawText(zoneIa, Qt::AlignCenter, QStringLiteral("IA"));
  const QRectF cercle(12 + (colonne - cercleSymbole) / 2, 8 + 12, cercleSymbole, cercleSymbole);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::surface));
  p.drawEllipse(cercle);
  if (!symbole_.isNull()) {
    const QRectF dedans = cercle.adjusted(4, 4, -4, -4);
    const QSizeF taille = QSizeF(symbole_.size()).scaled(dedans.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF(dedans.center() - QPointF(taille.width() / 2, taille.height() / 2), taille), symbole_);
  }
  if (etendu_ || largeurAnimee_ >= 0) {
    const QRectF zoneNom(12 + colonne + 8, 0, width() - (12 + colonne + 8) - 12, pilule.height());
    p.setFont(typoNomAssistant.police());
    p.setPen(encre);
    p.drawText(zoneNom, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(typoNomAssistant.police()).elidedText(nom_, Qt::ElideRight, int(zoneNom.width())));
  }
  p.restore();
  if (focusClavier()) peindreAnneauFocus(p, pilule, pilule.height() / 2, theme());
}

}  // namespace tessamuro

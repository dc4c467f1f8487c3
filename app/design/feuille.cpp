#include "design/feuille.h"

#include "design/composants_graphiques.h"
#include "design/texte.h"
#include "design/theme.h"
#include "systeme/couleurs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

constexpr double marge = 4;      // inside a cell
constexpr double regleForte = 1.5;
constexpr double regle = 1;

QFont policeCellule(bool forte) { return (forte ? TmTypo::legendeForte : TmTypo::legende).police(); }

// Digits all as wide as the widest one, so that numbers line up in columns.
double avanceChiffre(const QFontMetricsF& fm) {
  double a = 0;
  for (char c = '0'; c <= '9'; ++c) a = std::max(a, fm.horizontalAdvance(QLatin1Char(c)));
  return a;
}

double largeurTabulaire(const QString& texte, const QFont& police) {
  const QFontMetricsF fm(police);
  const double chiffre = avanceChiffre(fm);
  double l = 0;
  for (const QChar c : texte) l += c.isDigit() ? chiffre : fm.horizontalAdvance(c);
  return l;
}

void peindreTabulaire(QPainter& p, double x, double base, const QString& texte, const QFont& police) {
  const QFontMetricsF fm(police);
  const double chiffre = avanceChiffre(fm);
  p.setFont(police);
  for (const QChar c : texte) {
    const double a = c.isDigit() ? chiffre : fm.horizontalAdvance(c);
    const double decalage = c.isDigit() ? (chiffre - fm.horizontalAdvance(c)) / 2 : 0;
    p.drawText(QPointF(x + decalage, base), QString(c));
    x += a;
  }
}

// The lines of a first-column label wrapped to `largeur`.
QStringList lignesLibelle(const QString& texte, const QFont& police, double largeur) {
  QStringList lignes;
  QTextLayout mise(texte, police);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  mise.setTextOption(option);
  mise.beginLayout();
  for (QTextLine l = mise.createLine(); l.isValid(); l = mise.createLine()) {
    l.setLineWidth(largeur);
    lignes.append(texte.mid(l.textStart(), l.textLength()).trimmed());
  }
  mise.endLayout();
  if (lignes.isEmpty()) lignes.append(QString());
  return lignes;
}

// First-column labels wrap at 160 even when the column is widened.
double largeurLibelle(const std::vector<double>& largeurs) {
  return std::min<double>(largeurs[0] - 2 * marge, feuille::largeurPremiereColonne);
}

// The table of a block, painted by hand: rules 1.5 above and below, 1 under
// the header, no vertical rule.
class TableauFeuille : public QWidget {
 public:
  TableauFeuille(const BlocTableau& tableau, QWidget* parent) : QWidget(parent), tableau_(tableau) {
    setMinimumWidth(static_cast<int>(std::ceil(largeurNaturelle())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(hauteur())));
  }

  double largeurNaturelle() const {
    const auto l = feuille::largeursColonnes(tableau_, 0);
    double somme = 0;
    for (double x : l) somme += x;
    return somme;
  }

  QSize sizeHint() const override { return {minimumWidth(), height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor encre = QColor::fromRgba(couleurs::papier::encre);
    const auto largeurs = feuille::largeursColonnes(tableau_, width());
    double y = regleForte;
    const auto rangees = lignes();
    for (size_t r = 0; r < rangees.size(); ++r) {
      const bool forte = this->forte(r, rangees.size());
      const QFont police = policeCellule(forte);
      const QFontMetricsF fm(police);
      const double base = (16 - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
      const double h = hauteurRangee(rangees[r], forte, largeurs);
      double x = 0;
      p.setPen(encre);
      for (size_t c = 0; c < largeurs.size(); ++c) {
        const QString texte = c < size_t(rangees[r].size()) ? rangees[r][qsizetype(c)] : QString();
        if (c == 0) {
          const QStringList ls = lignesLibelle(texte, police, largeurLibelle(largeurs));
          p.setFont(police);
          for (qsizetype i = 0; i < ls.size(); ++i) p.drawText(QPointF(x + marge, y + marge + i * 16 + base), ls[i]);
        } else {
          const double l = largeurTabulaire(texte, police);
          peindreTabulaire(p, x + largeurs[c] - marge - l, y + marge + base, texte, police);
        }
        x += largeurs[c];
      }
      y += h;
      if (r == 0) {
        p.setPen(QPen(encre, regle, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
      }
    }
    p.setPen(QPen(encre, regleForte, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(0, regleForte / 2), QPointF(width(), regleForte / 2));
    p.drawLine(QPointF(0, y + regleForte / 2), QPointF(width(), y + regleForte / 2));
  }

 private:
  // The header, and the last row of a table with a total, are strong.
  bool forte(size_t rangee, size_t n) const { return rangee == 0 || (tableau_.total && rangee + 1 == n); }

  std::vector<QStringList> lignes() const {
    std::vector<QStringList> rangees{tableau_.entetes};
    rangees.insert(rangees.end(), tableau_.lignes.begin(), tableau_.lignes.end());
    return rangees;
  }

  double hauteurRangee(const QStringList& rangee, bool forte, const std::vector<double>& largeurs) const {
    int n = 1;
    if (!rangee.isEmpty() && !largeurs.empty())
      n = int(lignesLibelle(rangee[0], policeCellule(forte), largeurLibelle(largeurs)).size());
    return n * 16 + 2 * marge;
  }

  double hauteur() const {
    const auto largeurs = feuille::largeursColonnes(tableau_, 0);
    double h = 2 * regleForte;
    const auto rangees = lignes();
    for (size_t r = 0; r < rangees.size(); ++r)
      h += hauteurRangee(rangees[r], forte(r, rangees.size()), largeurs);
    return h;
  }

  BlocTableau tableau_;
};

// The table scrolls sideways inside the sheet when its columns need more room.
class DefilementTableau : public QScrollArea {
 public:
  DefilementTableau(TableauFeuille* tableau, QWidget* parent) : QScrollArea(parent), tableau_(tableau) {
    defilementTransparent(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(tableau);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ajuster(width());
  }

  QSize sizeHint() const override { return {tableau_->sizeHint().width(), height()}; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    ajuster(width());
  }

 private:
  void ajuster(int largeur) {
    const bool barre = tableau_->minimumWidth() > largeur;
    setFixedHeight(tableau_->height() + (barre ? horizontalScrollBar()->sizeHint().height() : 0));
  }

  TableauFeuille* tableau_;
};

// A figure's drawing in paper colours, at its own size or scaled down to the
// width, against the top and start edges.
class DessinFeuille : public QWidget, public TmSemantique {
 public:
  DessinFeuille(const Dessin& dessin, const QString& legende, QWidget* parent)
      : QWidget(parent), dessin_(dessin), legende_(legende) {
    QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Fixed);
    politique.setHeightForWidth(true);
    setSizePolicy(politique);
  }

  double echelle(int largeur) const {
    if (!(dessin_.largeur > 0)) return 1;
    return std::min(1.0, largeur / dessin_.largeur);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override {
    return static_cast<int>(std::ceil(std::max(0.0, dessin_.hauteur) * echelle(largeur)));
  }
  QSize sizeHint() const override {
    return {static_cast<int>(std::ceil(std::max(0.0, dessin_.largeur))),
            static_cast<int>(std::ceil(std::max(0.0, dessin_.hauteur)))};
  }

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return legende_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const double e = echelle(width());
    p.scale(e, e);
    p.setClipRect(QRectF(0, 0, dessin_.largeur, dessin_.hauteur));
    composants_graphiques::peindre(p, dessin_, composants_graphiques::palettePapier());
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    updateGeometry();
  }

 private:
  Dessin dessin_;
  QString legende_;
};

QWidget* colonne(QWidget* parent, int ecart) {
  auto* w = new QWidget(parent);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(ecart);
  return w;
}

}  // namespace

namespace feuille {

std::vector<double> largeursColonnes(const BlocTableau& tableau, double largeurMin) {
  qsizetype n = tableau.entetes.size();
  for (const QStringList& r : tableau.lignes) n = std::max(n, r.size());
  std::vector<double> largeurs(size_t(n), 0.0);
  std::vector<QStringList> rangees{tableau.entetes};
  rangees.insert(rangees.end(), tableau.lignes.begin(), tableau.lignes.end());
  for (size_t r = 0; r < rangees.size(); ++r) {
    const bool forte = r == 0 || (tableau.total && r + 1 == rangees.size());
    const QFont police = policeCellule(forte);
    const QFontMetricsF fm(police);
    for (qsizetype c = 0; c < rangees[r].size(); ++c) {
      const QString& texte = rangees[r][c];
      double l = 0;
      if (c == 0) {
        for (const QString& ligne : texte.split(QLatin1Char('\n'))) l = std::max(l, fm.horizontalAdvance(ligne));
        l = std::min<double>(l, largeurPremiereColonne);
      } else {
        l = largeurTabulaire(texte, police);
      }
      largeurs[size_t(c)] = std::max(largeurs[size_t(c)], std::ceil(l) + 2 * marge);
    }
  }
  double somme = 0;
  for (double l : largeurs) somme += l;
  if (n > 0 && somme < largeurMin)
    for (double& l : largeurs) l += (largeurMin - somme) / double(n);
  return largeurs;
}

}  // namespace feuille

TmFeuille::TmFeuille(std::vector<Bloc> blocs, std::optional<QString> vide, QWidget* parent)
    : TmSuivi<QWidget>(parent), blocs_(std::move(blocs)), vide_(std::move(vide)) {
  auto* contenu = new QVBoxLayout(this);
  contenu->setContentsMargins(feuille::retrait, feuille::retrait, feuille::retrait, feuille::retrait);
  contenu->setSpacing(TmEcart::moyen);
  for (const Bloc& b : blocs_) contenu->addWidget(bloc(b));
  if (indiceVisible()) contenu->addWidget(new TmTexte(*vide_, TmTypo::corps, TmCouleur::onSurfaceVariant, this));
  contenu->addStretch();
  // The sheet is paper whatever the theme around it: the light theme's text
  // roles are the paper inks.
  TmTheme::appliquer(this, TmTheme::clair());
  setAutoFillBackground(false);
}

bool TmFeuille::indiceVisible() const { return vide_.has_value() && blocs_.size() < 2; }

QWidget* TmFeuille::bloc(const Bloc& b) {
  if (const auto* t = std::get_if<BlocTitre>(&b)) {
    auto* e = new TmTexte(t->texte, t->niveau <= 1 ? TmTypo::titre : TmTypo::corpsFort, TmCouleur::onSurface, this);
    e->setEntete(true);
    return e;
  }
  if (const auto* t = std::get_if<BlocTexte>(&b))
    return t->note ? new TmTexte(t->texte, TmTypo::legende, TmCouleur::onSurfaceVariant, this)
                   : new TmTexte(t->texte, TmTypo::corps, TmCouleur::onSurface, this);
  if (const auto* t = std::get_if<BlocTableau>(&b)) return tableau(*t);
  const auto& f = std::get<BlocFigure>(b);
  QWidget* c = colonne(this, TmEcart::serre);
  c->layout()->addWidget(new TmTexte(f.titre, TmTypo::legendeForte, TmCouleur::onSurface, c));
  c->layout()->addWidget(new DessinFeuille(f.dessin, f.titre, c));
  return c;
}

QWidget* TmFeuille::tableau(const BlocTableau& t) {
  QWidget* c = colonne(this, TmEcart::serre);
  if (!t.titre.isEmpty()) c->layout()->addWidget(new TmTexte(t.titre, TmTypo::legendeForte, TmCouleur::onSurface, c));
  c->layout()->addWidget(new DefilementTableau(new TableauFeuille(t, nullptr), c));
  if (!t.note.isEmpty()) c->layout()->addWidget(new TmTexte(t.note, TmTypo::legende, TmCouleur::onSurfaceVariant, c));
  return c;
}

void TmFeuille::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgba(couleurs::papier::bord), 1));
  p.setBrush(QColor::fromRgba(couleurs::papier::feuille));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace tessamuro

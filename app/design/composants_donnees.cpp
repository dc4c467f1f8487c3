#include "design/composants_donnees.h"

#include "design/icones.h"
#include "design/texte_tabulaire.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>

namespace tessamuro {

namespace {

constexpr int rayonTableau = 14;
constexpr int margeCase = 12;
constexpr TmTypo typoCase = TmTypo::corps;
constexpr TmTypo typoEntete = TmTypo::legendeForte;
constexpr int lignesIntegre = 3;

}  // namespace

// ---------------------------------------------------------------------------
// The model: asks the caller's callback for the cells of a row only when a
// row is shown, and keeps the last rows asked for, since the view reads every
// cell of a row one by one.

class TmTableau::Modele : public QAbstractTableModel {
 public:
  explicit Modele(TmTableau* tableau) : QAbstractTableModel(tableau), tableau_(tableau) {}

  // Takes the table's new parameters without resetting the model: a reset
  // makes the views lay out every row and column again (a record per row, a
  // million of them) and forgets the current cell, when a search only changes
  // the rows and a new variable adds one column. Rows come and go at the end;
  // columns come or go as one block, where the old and new columns match best
  // (a new variable at the end or in the middle), so the current cell follows
  // its column; every cell is read again, and the headers whose column
  // changed are drawn again. Only a table given no columns, or given columns
  // after none, is reset.
  void recharger(TmParametresTableau parametres) {
    auto& p = tableau_->p_;
    if (parametres.colonnes.empty() || p.colonnes.empty()) {
      beginResetModel();
      p = std::move(parametres);
      oublier();
      endResetModel();
      return;
    }
    const std::vector<TmColonne>& anciennes = p.colonnes;
    const std::vector<TmColonne>& nouvelles = parametres.colonnes;
    const int na = int(anciennes.size()), nn = int(nouvelles.size());
    const int ecart = nn - na;
    const int bloc = placeDuBloc(anciennes, nouvelles);
    // The new columns whose old column (before or after the block) differs.
    int premiere = nn, derniere = -1;
    for (int k = 0; k < na; ++k) {
      if (ecart < 0 && k >= bloc && k < bloc - ecart) continue;  // removed
      const int j = k < bloc ? k : k + ecart;
      if (!(anciennes[std::size_t(k)] == nouvelles[std::size_t(j)]))
        premiere = std::min(premiere, j), derniere = std::max(derniere, j);
    }
    const int avant = rowCount(), apres = std::max(0, parametres.nombreLignes);
    if (apres < avant) {
      beginRemoveRows({}, apres, avant - 1);
      p.nombreLignes = apres;
      endRemoveRows();
    }
    const int gardees = std::min(avant, apres);
    if (ecart > 0) beginInsertColumns({}, bloc, bloc + ecart - 1);
    if (ecart < 0) beginRemoveColumns({}, bloc, bloc - ecart - 1);
    p = std::move(parametres);
    p.nombreLignes = gardees;
    oublier();
    if (ecart > 0) endInsertColumns();
    if (ecart < 0) endRemoveColumns();
    if (apres > gardees) {
      beginInsertRows({}, gardees, apres - 1);
      p.nombreLignes = apres;
      endInsertRows();
    }
    if (apres > 0) emit dataChanged(index(0, 0), index(apres - 1, nn - 1));
    if (derniere >= 0) emit headerDataChanged(Qt::Horizontal, premiere, derniere);
  }

  // Where the columns added (or removed) form one block: the place, among
  // the old columns, that leaves the most old columns matching the new ones
  // (the later place on a tie: a column added at the end). 0 when the count
  // is the same.
  static int placeDuBloc(const std::vector<TmColonne>& anciennes, const std::vector<TmColonne>& nouvelles) {
    const int na = int(anciennes.size()), nn = int(nouvelles.size());
    const int ecart = nn - na;
    if (ecart == 0) return 0;
    const int gardees = std::min(na, nn);  // the places: 0 … gardees
    const auto vieille = [&](int k, bool apresLeBloc) -> const TmColonne& {
      // The old column facing the kept new or old place k.
      return anciennes[std::size_t(ecart < 0 && apresLeBloc ? k - ecart : k)];
    };
    const auto neuve = [&](int k, bool apresLeBloc) -> const TmColonne& {
      return nouvelles[std::size_t(ecart > 0 && apresLeBloc ? k + ecart : k)];
    };
    // Matches after the block for each place, then before it, in one pass each.
    std::vector<int> apres(std::size_t(gardees) + 1, 0);
    for (int k = gardees - 1; k >= 0; --k)
      apres[std::size_t(k)] = apres[std::size_t(k) + 1] + (vieille(k, true) == neuve(k, true) ? 1 : 0);
    int meilleure = 0, meilleur = -1, avant = 0;
    for (int q = 0; q <= gardees; ++q) {
      if (q > 0) avant += vieille(q - 1, false) == neuve(q - 1, false) ? 1 : 0;
      if (avant + apres[std::size_t(q)] >= meilleur) meilleur = avant + apres[std::size_t(q)], meilleure = q;
    }
    return meilleure;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : std::max(0, tableau_->p_.nombreLignes);
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(tableau_->p_.colonnes.size());
  }

  // The cell at (ligne, colonne), or nullptr where the callback gave none.
  // Valid until the next call.
  const TmCase* cellule(int ligne, int colonne) const {
    const auto& p = tableau_->p_;
    if (p.cellule) {
      if (ligne < 0 || colonne < 0 || colonne >= int(p.colonnes.size())) return nullptr;
      const quint64 cle = (quint64(quint32(ligne)) << 32) | quint32(colonne);
      if (const auto trouve = cases_.find(cle); trouve != cases_.end()) return &trouve->second;
      // A few screens of cells are kept; scrolled far, they are asked again.
      if (cases_.size() >= casesGardees) cases_.clear();
      return &cases_.emplace(cle, p.cellule(ligne, colonne)).first->second;
    }
    const auto& cases = rangee(ligne);
    return colonne >= 0 && colonne < int(cases.size()) ? &cases[colonne] : nullptr;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
      const TmCase* c = cellule(index.row(), index.column());
      return c ? c->texte : QString();
    }
    if (role == Qt::TextAlignmentRole) return int(alignement(index.column()));
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const auto& colonnes = tableau_->p_.colonnes;
    if (orientation != Qt::Horizontal || section < 0 || section >= int(colonnes.size())) return {};
    const TmColonne& c = colonnes[section];
    if (role == Qt::DisplayRole) return c.titre;
    if (role == Qt::AccessibleTextRole) return c.nom.isEmpty() ? c.titre : c.nom;
    return {};
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
  }

  Qt::Alignment alignement(int colonne) const {
    const auto& colonnes = tableau_->p_.colonnes;
    const bool droite = colonne >= 0 && colonne < int(colonnes.size()) && colonnes[colonne].aDroite;
    return (droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }

 private:
  void oublier() {
    memoire_.clear();
    cases_.clear();
  }

  const std::vector<TmCase>& rangee(int ligne) const {
    for (const auto& [i, cases] : memoire_)
      if (i == ligne) return cases;
    if (memoire_.size() >= 64) memoire_.pop_front();
    auto& p = tableau_->p_;
    memoire_.emplace_back(ligne, p.cellules ? p.cellules(ligne) : std::vector<TmCase>{});
    return memoire_.back().second;
  }

  static constexpr std::size_t casesGardees = 16384;

  TmTableau* tableau_;
  mutable std::deque<std::pair<int, std::vector<TmCase>>> memoire_;
  mutable std::unordered_map<quint64, TmCase> cases_;
};

// ---------------------------------------------------------------------------
// The cells: drawn by hand so that a cell follows the theme and the chosen row.

class TmTableau::Delegue : public QStyledItemDelegate {
 public:
  explicit Delegue(TmTableau* tableau) : QStyledItemDelegate(tableau), tableau_(tableau) {}

  int ligneSurvolee = -1;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const TmTheme& theme = TmTheme::de(tableau_);
    const int ligne = index.row(), colonne = index.column();
    const QRect r = option.rect;
    const auto [fond, encre] = tableau_->couleursCase(ligne, colonne);
    p->save();
    if (tableau_->p_.ligneChoisie == ligne) p->fillRect(r, theme.couleur(TmCouleur::primaryContainer));
    if (fond) p->fillRect(r, theme.couleur(*fond));
    if (tableau_->p_.surLigne && ligne == ligneSurvolee)
      p->fillRect(r, avecAlpha(theme.couleur(encre), 20));
    p->fillRect(QRect(r.left(), r.top(), r.width(), 1), theme.couleur(TmCouleur::outlineVariant));

    if (const TmCase* c = tableau_->modele_->cellule(ligne, colonne)) {
      const bool integre = tableau_->p_.integre;
      QRect zone = r.adjusted(margeCase, integre ? 8 : 0, -margeCase, integre ? -8 : 0);
      QFont police = ((c->gras || c->accent) ? TmTypo::corpsFort : TmTypo::corps).police();
      p->setFont(police);
      p->setPen(theme.couleur(encre));
      const bool droite = tableau_->p_.colonnes[colonne].aDroite;
      if (!c->icone.isEmpty()) {
        const QRect icone(droite ? zone.right() - 16 : zone.left(), zone.center().y() - 8, 16, 16);
        if (droite)
          zone.setRight(zone.right() - 20);
        else
          zone.setLeft(zone.left() + 20);
        icones::peindre(*p, icone, c->icone, 16, theme.couleur(TmCouleur::onSurfaceVariant));
      }
      const Qt::Alignment a = (droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
      if (integre)
        peindreLignes(*p, zone, c->texte, police, a);
      else
        texte_tabulaire::peindre(*p, zone, c->texte, police, a);
    }
    // The row reached by the keyboard shows the focus ring.
    if (tableau_->p_.surLigne && tableau_->vue_->hasFocus() && tableau_->focusClavierVue_ && tableau_->vue_->currentIndex().row() == ligne) {
      p->setPen(QPen(theme.couleur(TmCouleur::primary), 2));
      p->setBrush(Qt::NoBrush);
      const QRectF anneau = QRectF(r).adjusted(0, 1, 0, -1);
      p->drawLine(anneau.topLeft(), anneau.topRight());
      p->drawLine(anneau.bottomLeft(), anneau.bottomRight());
      if (colonne == 0) p->drawLine(anneau.topLeft() + QPointF(1, 0), anneau.bottomLeft() + QPointF(1, 0));
      if (colonne == int(tableau_->p_.colonnes.size()) - 1)
        p->drawLine(anneau.topRight() - QPointF(1, 0), anneau.bottomRight() - QPointF(1, 0));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!tableau_->p_.integre) return {option.rect.width(), tableau_->hauteurLigne(index.row())};
    const TmCase* c = tableau_->modele_->cellule(index.row(), index.column());
    int largeur = tableau_->vue_->columnWidth(index.column()) - 2 * margeCase;
    if (c && !c->icone.isEmpty()) largeur -= 20;
    int hauteur = typoCase.interligne();
    if (c && !c->texte.isEmpty()) {
      const QFont police = ((c->gras || c->accent) ? TmTypo::corpsFort : TmTypo::corps).police();
      hauteur = int(std::min(lignesIntegre, nombreLignes(c->texte, police, largeur)) * typoCase.interligne());
    }
    return {largeur, std::max(40, hauteur + 16)};
  }

 private:
  static int nombreLignes(const QString& texte, const QFont& police, int largeur) {
    QTextLayout mise(texte, police);
    mise.beginLayout();
    int n = 0;
    while (true) {
      QTextLine l = mise.createLine();
      if (!l.isValid()) break;
      l.setLineWidth(std::max(1, largeur));
      ++n;
    }
    mise.endLayout();
    return std::max(1, n);
  }

  // Up to three wrapped lines, the last one cut with an ellipsis.
  static void peindreLignes(QPainter& p, const QRect& zone, const QString& texte, const QFont& police,
                            Qt::Alignment a) {
    QTextLayout mise(texte, police);
    mise.beginLayout();
    QStringList lignes;
    while (true) {
      QTextLine l = mise.createLine();
      if (!l.isValid()) break;
      l.setLineWidth(std::max(1, zone.width()));
      if (lignes.size() == lignesIntegre - 1) {
        lignes << QFontMetrics(police).elidedText(texte.mid(l.textStart()).simplified(), Qt::ElideRight,
                                                  zone.width());
        break;
      }
      lignes << texte.mid(l.textStart(), l.textLength()).trimmed();
    }
    mise.endLayout();
    const int h = typoCase.interligne();
    int y = zone.center().y() - int(lignes.size()) * h / 2;
    for (const QString& ligne : lignes) {
      texte_tabulaire::peindre(p, QRect(zone.left(), y, zone.width(), h), ligne, police,
                               (a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
      y += h;
    }
  }

  TmTableau* tableau_;
};

// ---------------------------------------------------------------------------
// The header row: the sorted column tinted, its sort icon after the title.

class TmTableau::Entetes : public QHeaderView {
 public:
  explicit Entetes(TmTableau* tableau) : QHeaderView(Qt::Horizontal, tableau), tableau_(tableau) {
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setMinimumSectionSize(1);
  }

 protected:
  void paintSection(QPainter* p, const QRect& r, int section) const override {
    const TmTheme& theme = TmTheme::de(tableau_);
    const auto& params = tableau_->p_;
    if (section < 0 || section >= int(params.colonnes.size())) return;
    const TmColonne& c = params.colonnes[section];
    const bool triee = params.colonneTriee == section;
    p->save();
    p->fillRect(r, theme.couleur(triee ? TmCouleur::primaryContainer : TmCouleur::surfaceContainer));
    const QColor encre = theme.couleur(triee ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant);
    const QString icone = tableau_->iconeEntete(section);
    QRect zone = r.adjusted(margeCase, 0, -margeCase, 0);
    const QFont police = typoEntete.police();
    const QFontMetrics fm(police);
    const int place = zone.width() - (icone.isEmpty() ? 0 : 18);
    // Cut in the middle: the columns of a variable and of its recoding, or of
    // one grid question's rows, differ by their ends.
    const QString titre = fm.elidedText(c.titre, Qt::ElideMiddle, std::max(0, place));
    const int largeurTitre = fm.horizontalAdvance(titre);
    const int largeurContenu = largeurTitre + (icone.isEmpty() ? 0 : 18);
    const int x = c.aDroite ? zone.right() + 1 - largeurContenu : zone.left();
    p->setFont(police);
    p->setPen(encre);
    p->drawText(QRect(x, zone.top(), largeurTitre, zone.height()), Qt::AlignLeft | Qt::AlignVCenter, titre);
    if (!icone.isEmpty())
      icones::peindre(*p, QRectF(x + largeurTitre + 2, zone.center().y() - 8 + 0.5, 16, 16), icone, 16,
                      theme.couleur(TmCouleur::onPrimaryContainer));
    if (params.surTri && underMouse() && logicalIndexAt(mapFromGlobal(QCursor::pos())) == section)
      p->fillRect(r, avecAlpha(encre, 20));
    p->restore();
  }

  QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), tableau_->hauteurEntete()}; }

 private:
  TmTableau* tableau_;
};

// The border, drawn over the view so that it stays crisp on the rounded corners.
class TmTableau::Bord : public QWidget {
 public:
  explicit Bord(TmTableau* tableau) : QWidget(tableau), tableau_(tableau) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(TmTheme::de(tableau_).couleur(TmCouleur::outlineVariant), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(formeArrondie(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayonTableau - 0.5));
  }

 private:
  TmTableau* tableau_;
};

// ---------------------------------------------------------------------------
// TmTableau

TmTableau::TmTableau(TmParametresTableau parametres, QWidget* parent)
    : TmSuivi<QWidget>(parent) {
  modele_ = new Modele(this);
  vue_ = new QTableView(this);
  vue_->setObjectName(QStringLiteral("tableau-vue"));
  entetes_ = new Entetes(this);
  vue_->setHorizontalHeader(entetes_);
  vue_->verticalHeader()->setMinimumSectionSize(1);
  vue_->verticalHeader()->setDefaultSectionSize(40);
  vue_->setModel(modele_);
  auto* delegue = new Delegue(this);
  delegue_ = delegue;
  vue_->setItemDelegate(delegue);
  vue_->verticalHeader()->hide();
  vue_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  vue_->setShowGrid(false);
  vue_->setFrameShape(QFrame::NoFrame);
  vue_->setSelectionMode(QAbstractItemView::NoSelection);
  vue_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vue_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  vue_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  vue_->setWordWrap(false);
  vue_->setMouseTracking(true);
  vue_->viewport()->setAttribute(Qt::WA_Hover);
  entetes_->setMouseTracking(true);
  entetes_->setAttribute(Qt::WA_Hover);
  connect(vue_, &QTableView::entered, this, [this, delegue](const QModelIndex& i) {
    delegue->ligneSurvolee = i.row();
    vue_->viewport()->update();
  });
  connect(vue_, &QTableView::viewportEntered, this, [this, delegue] {
    delegue->ligneSurvolee = -1;
    vue_->viewport()->update();
  });
  // The caller may rebuild the table from inside its callback: the call is
  // made once the view has finished with the event, on a copy of the
  // callback, which the rebuild would otherwise destroy while it runs.
  connect(vue_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (auto surLigne = p_.surLigne) surLigne(i.row());
  });
  connect(vue_, &QTableView::activated, this, [this](const QModelIndex& i) {
    if (auto surLigne = p_.surLigne) surLigne(i.row());
  });
  connect(entetes_, &QHeaderView::sectionClicked, this, [this](int section) {
    if (auto surTri = p_.surTri) surTri(section);
  });
  bord_ = new Bord(this);
  vue_->installEventFilter(this);
  vue_->viewport()->installEventFilter(this);
  definir(std::move(parametres));
}

// The view reads the parameters while it is torn down, so it goes before them.
// Its viewport, deleted after the view's own part, still sends its events
// through this filter, which asks the view for its viewport: the filters go
// first.
TmTableau::~TmTableau() {
  vue_->viewport()->removeEventFilter(this);
  vue_->removeEventFilter(this);
  delete vue_;
}

void TmTableau::definir(TmParametresTableau parametres) {
  const int horizontal = vue_->horizontalScrollBar()->value();
  const int vertical = vue_->verticalScrollBar()->value();
  // The rows' height first: rows made at another height are each resized
  // after, a signal and a record per row (a million of them).
  const int hauteur = parametres.surLigne && !parametres.integre ? 48 : 40;
  if (vue_->verticalHeader()->defaultSectionSize() != hauteur) vue_->verticalHeader()->setDefaultSectionSize(hauteur);
  modele_->recharger(std::move(parametres));
  entetes_->setSectionsClickable(static_cast<bool>(p_.surTri));
  entetes_->setCursor(p_.surTri ? Qt::PointingHandCursor : Qt::ArrowCursor);
  vue_->setFocusPolicy(p_.surLigne ? Qt::StrongFocus : Qt::NoFocus);
  vue_->viewport()->setCursor(p_.surLigne ? Qt::PointingHandCursor : Qt::ArrowCursor);
  vue_->setVerticalScrollBarPolicy(p_.integre ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  vue_->setHorizontalScrollBarPolicy(p_.integre ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  entetes_->setFixedHeight(hauteurEntete());
  disposer();
  vue_->horizontalScrollBar()->setValue(horizontal);
  vue_->verticalScrollBar()->setValue(vertical);
  updateGeometry();
  update();
}

qreal TmTableau::facteur(const std::vector<TmColonne>& colonnes, qreal largeurOfferte, bool integre) {
  qreal total = 0;
  for (const TmColonne& c : colonnes) total += c.largeur;
  const bool bornee = largeurOfferte > 0 && std::isfinite(largeurOfferte);
  if (bornee && total > 0 && (largeurOfferte > total || integre)) return largeurOfferte / total;
  return 1;
}

std::vector<int> TmTableau::largeursColonnes() const {
  std::vector<int> l;
  for (int k = 0; k < int(p_.colonnes.size()); ++k) l.push_back(vue_->columnWidth(k));
  return l;
}

int TmTableau::hauteurLigne(int ligne) const {
  if (p_.integre) return vue_->rowHeight(ligne);
  return p_.surLigne ? 48 : 40;
}

int TmTableau::hauteurEntete() const { return (p_.integre && !p_.surTri) ? 40 : 48; }

QTableView* TmTableau::vue() const { return vue_; }

std::pair<std::optional<TmCouleur>, TmCouleur> TmTableau::couleursCase(int ligne, int colonne) const {
  const TmCase* c = modele_->cellule(ligne, colonne);
  const bool choisie = p_.ligneChoisie == ligne;
  if (c && c->accent) return {TmCouleur::secondaryContainer, TmCouleur::onSecondaryContainer};
  if (c && c->discret && !choisie) return {std::nullopt, TmCouleur::onSurfaceVariant};
  return {std::nullopt, choisie ? TmCouleur::onPrimaryContainer : TmCouleur::onSurface};
}

QString TmTableau::iconeEntete(int colonne) const {
  if (!p_.surTri || p_.colonneTriee != colonne) return {};
  switch (p_.tri) {
    case TmTri::aucun: return QStringLiteral("unfold_more_rounded");
    case TmTri::croissant: return QStringLiteral("arrow_upward_rounded");
    case TmTri::decroissant: return QStringLiteral("arrow_downward_rounded");
  }
  return {};
}

void TmTableau::disposer() {
  const qreal offerte = width() > 2 ? width() - 2 : 0;
  // Rows taller than the view bring the vertical scroll bar, which takes its width.
  qreal place = offerte;
  const int hauteurRangees = p_.nombreLignes * hauteurLigne(0);
  if (!p_.integre && offerte > 0 && hauteurEntete() + hauteurRangees > height() - 2)
    place -= vue_->verticalScrollBar()->sizeHint().width();
  const qreal f = facteur(p_.colonnes, place, p_.integre);
  // Cumulative rounding: the columns add up to the scaled total, leaving no stray pixel.
  // The header, drawn once after: each column resized while it draws asks
  // for the place of every column before it (6,000 columns: 18 million steps).
  // One that does not draw now (a parent being built) is left to its parent.
  const bool dessine = entetes_->updatesEnabled();
  if (dessine) entetes_->setUpdatesEnabled(false);
  qreal cumul = 0;
  for (int k = 0; k < int(p_.colonnes.size()); ++k) {
    const int debut = int(std::lround(cumul * f));
    cumul += p_.colonnes[k].largeur;
    vue_->setColumnWidth(k, std::max(1, int(std::lround(cumul * f)) - debut));
  }
  if (dessine) entetes_->setUpdatesEnabled(true);
  if (p_.integre) {
    vue_->resizeRowsToContents();
    int h = hauteurEntete() + 2;
    for (int i = 0; i < p_.nombreLignes; ++i) h += vue_->rowHeight(i);
    setFixedHeight(h);
    // A window's new height arrives later: the view takes it at once.
    if (vue_->height() != h - 2) placer(QSize(width(), h));
  }
}

QSize TmTableau::sizeHint() const {
  qreal total = 0;
  for (const TmColonne& c : p_.colonnes) total += c.largeur;
  const int lignes = p_.integre ? p_.nombreLignes : std::min(p_.nombreLignes, 10);
  int h = hauteurEntete() + 2;
  for (int i = 0; i < lignes; ++i) h += p_.integre ? vue_->rowHeight(i) : hauteurLigne(i);
  return {int(std::ceil(total)) + 2, h};
}

QSize TmTableau::minimumSizeHint() const { return {64, hauteurEntete() + 2}; }

void TmTableau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::surface));
  p.drawPath(formeArrondie(QRectF(rect()), rayonTableau));
}

void TmTableau::resizeEvent(QResizeEvent*) {
  placer(size());
  disposer();
}

void TmTableau::placer(QSize taille) {
  const QRect dedans = QRect(QPoint(), taille).adjusted(1, 1, -1, -1);
  vue_->setGeometry(dedans);
  // The view is clipped to the rounded shape; the border drawn over it smooths the edge.
  QPainterPath forme = formeArrondie(QRectF(0, 0, dedans.width(), dedans.height()), rayonTableau - 1);
  vue_->setMask(QRegion(forme.toFillPolygon().toPolygon()));
  bord_->setGeometry(QRect(QPoint(), taille));
  bord_->raise();
}

// The focus ring of the current row shows only when the keyboard brought the focus.
bool TmTableau::eventFilter(QObject* objet, QEvent* e) {
  if (objet == vue_ && e->type() == QEvent::FocusIn) {
    const auto raison = static_cast<QFocusEvent*>(e)->reason();
    focusClavierVue_ = raison == Qt::TabFocusReason || raison == Qt::BacktabFocusReason ||
                       raison == Qt::ShortcutFocusReason || raison == Qt::OtherFocusReason;
    if (focusClavierVue_ && !vue_->currentIndex().isValid() && p_.nombreLignes > 0)
      vue_->setCurrentIndex(modele_->index(0, 0));
  } else if (objet == vue_ && e->type() == QEvent::KeyPress) {
    focusClavierVue_ = true;
  } else if (objet == vue_->viewport() && e->type() == QEvent::Leave) {
    // The pointer left the rows: no row stays lit.
    delegue_->ligneSurvolee = -1;
    vue_->viewport()->update();
  }
  return TmSuivi<QWidget>::eventFilter(objet, e);
}

void TmTableau::actualiserTheme() {
  QPalette palette = vue_->palette();
  palette.setColor(QPalette::Base, couleur(TmCouleur::surface));
  palette.setColor(QPalette::Window, couleur(TmCouleur::surface));
  palette.setColor(QPalette::Text, couleur(TmCouleur::onSurface));
  vue_->setPalette(palette);
  vue_->viewport()->setPalette(palette);
  disposer();
  TmSuivi<QWidget>::actualiserTheme();
}

// ---------------------------------------------------------------------------
// TmFiltre

namespace {
constexpr TmTypo typoFiltre = TmTypo::legendeForte;
}

TmFiltre::TmFiltre(const QString& libelle, const QString& infobulle, std::function<void()> action, QWidget* parent)
    : TmAppuyable(std::move(action), false, parent), libelle_(libelle), infobulle_(infobulle) {
  setToolTip(infobulle_);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize TmFiltre::sizeHint() const {
  const QFontMetrics fm(typoFiltre.police());
  return {8 + fm.horizontalAdvance(libelle_) + 1 + 4 + 16 + 8, 48};
}

QSize TmFiltre::minimumSizeHint() const {
  const QFontMetrics fm(typoFiltre.police());
  return {8 + fm.horizontalAdvance(QStringLiteral("…")) + 4 + 16 + 8, 48};
}

QRectF TmFiltre::puce() const {
  const qreal h = std::max(32, typoFiltre.interligne() + 8);
  return {0, (height() - h) / 2.0, qreal(width()), h};
}

void TmFiltre::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = puce();
  const QPainterPath forme = formeArrondie(r, 6);
  p.setPen(Qt::NoPen);
  p.setBrush(couleur(TmCouleur::primaryContainer));
  p.drawPath(forme);
  const QColor encre = couleur(TmCouleur::onPrimaryContainer);
  if (actif()) peindreInteraction(p, formeArrondie(QRectF(rect()), 6), encre, underMouse(), appui());
  // Without an action the chip is disabled: shown faded.
  if (!actif()) p.setOpacity(0.5);
  const QFont police = typoFiltre.police();
  const QRectF zoneTexte = r.adjusted(8, 0, -(8 + 16 + 4), 0);
  p.setFont(police);
  p.setPen(encre);
  p.drawText(zoneTexte, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(police).elidedText(libelle_, Qt::ElideRight, int(zoneTexte.width())));
  icones::peindre(p, QRectF(r.right() - 8 - 16, r.center().y() - 8, 16, 16), QStringLiteral("close_rounded"), 16,
                  encre);
  if (focusClavier()) peindreAnneauFocus(p, r, 6, theme());
}

// ---------------------------------------------------------------------------
// TmLigneVariable

namespace {
constexpr int rayonLigne = 10;
}

TmLigneVariable::TmLigneVariable(const QString& icone, const QString& nom, const QString& detail, bool choisie,
                                 std::function<void()> action, QWidget* parent)
    : TmAppuyable(std::move(action), choisie, parent), icone_(icone), nom_(nom), detail_(detail) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TmCouleur TmLigneVariable::couleurNom() const {
  if (choisie()) return TmCouleur::onPrimaryContainer;
  return actif() ? TmCouleur::onSurface : TmCouleur::onSurfaceVariant;
}

TmCouleur TmLigneVariable::couleurDetail() const {
  return choisie() ? TmCouleur::onPrimaryContainer : TmCouleur::onSurfaceVariant;
}

TmCouleur TmLigneVariable::couleurIcone() const { return actif() ? couleurNom() : TmCouleur::outline; }

QAccessible::Role TmLigneVariable::roleSemantique() const {
  return actif() ? QAccessible::Button : QAccessible::StaticText;
}

QSize TmLigneVariable::sizeHint() const {
  const int h = 4 + TmTypo::corps.interligne() + TmTypo::legende.interligne() + 4;
  return {240, std::max(48, h)};
}

QSize TmLigneVariable::minimumSizeHint() const { return {12 + 20 + 12 + 32 + 12, sizeHint().height()}; }

void TmLigneVariable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath forme = formeArrondie(QRectF(rect()), rayonLigne);
  p.setClipPath(forme);
  if (choisie()) p.fillPath(forme, couleur(TmCouleur::primaryContainer));
  const QColor nom = couleur(couleurNom());
  if (actif()) peindreInteraction(p, forme, nom, underMouse(), appui());

  const QRectF interieur = QRectF(rect()).adjusted(12, 4, -12, -4);
  icones::peindre(p, QRectF(interieur.left(), interieur.center().y() - 10, 20, 20), icone_, 20,
                  couleur(couleurIcone()));
  qreal droite = interieur.right();
  if (choisie()) {
    icones::peindre(p, QRectF(droite - 20, interieur.center().y() - 10, 20, 20), QStringLiteral("check_rounded"),
                    20, nom);
    droite -= 20 + 12;
  }
  const qreal gauche = interieur.left() + 20 + 12;
  const TmTypo typoNom = choisie() ? TmTypo::corpsFort : TmTypo::corps;
  const TmTypo typoDetail = TmTypo::legende;
  const qreal hauteur = typoNom.interligne() + typoDetail.interligne();
  qreal y = interieur.center().y() - hauteur / 2;
  const int largeur = int(droite - gauche);
  p.setFont(typoNom.police());
  p.setPen(nom);
  // Cut in the middle: labels of one question's rows, or of a variable and
  // its recoding with its name in brackets, differ by their ends.
  p.drawText(QRectF(gauche, y, largeur, typoNom.interligne()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(typoNom.police()).elidedText(nom_, Qt::ElideMiddle, largeur));
  y += typoNom.interligne();
  p.setFont(typoDetail.police());
  p.setPen(couleur(couleurDetail()));
  p.drawText(QRectF(gauche, y, largeur, typoDetail.interligne()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(typoDetail.police()).elidedText(detail_, Qt::ElideRight, largeur));
  p.setClipping(false);
  if (focusClavier()) peindreAnneauFocus(p, QRectF(rect()), rayonLigne, theme());
}

}  // namespace tessamuro

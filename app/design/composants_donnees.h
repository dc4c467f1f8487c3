// The components that show data: the table `TmTableau` (columns `TmColonne`,
// cells `TmCase`) used for every grid of the application, the removable chip
// `TmFiltre` and the row of a list of variables `TmLigneVariable`.
//
// Rules kept here:
// - the table owns no data, no sort order and no selection: its caller gives
//   the columns, the number of rows and a callback for the cells of a row,
//   and rebuilds it (`definir`) with new values after a tap;
// - outside embedded mode the rows are those of a model/view list with a fixed
//   row height, so only the visible rows are ever asked for and painted (and
//   only the visible cells, for a caller that gives them one at a time);
// - the scroll positions, the current cell and the rows' layout survive every
//   `definir` (columns added or removed as one block, the current cell
//   following its column); only a table with no columns before or after is
//   laid out anew.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/composants_graphiques.h"
#include "design/genres.h"

#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace tessamuro {

struct TmColonne {
  QString titre;
  bool aDroite = false;
  qreal largeur = 160;
  QString nom;  // spoken label of the header, replacing its text when given

  friend bool operator==(const TmColonne&, const TmColonne&) = default;
};

struct TmCase {
  QString texte;
  bool accent = false;
  bool discret = false;
  bool gras = false;
  QString icone;
};

struct TmParametresTableau {
  std::vector<TmColonne> colonnes;
  int nombreLignes = 0;
  std::function<std::vector<TmCase>(int)> cellules;
  // One cell of a row, for grids of thousands of columns: when given, the
  // view asks for the cells it draws one at a time (`cellules` then only
  // serves whoever reads a whole row).
  std::function<TmCase(int ligne, int colonne)> cellule;
  std::optional<int> colonneTriee;
  TmTri tri = TmTri::aucun;
  std::function<void(int)> surTri;
  std::optional<int> ligneChoisie;
  std::function<void(int)> surLigne;
  bool integre = false;
};

class TmTableau : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  explicit TmTableau(TmParametresTableau parametres, QWidget* parent = nullptr);
  ~TmTableau() override;

  // Rebuilds the table with new values; the scroll positions and the current
  // cell stay (the model is not reset unless it had or gets no columns).
  void definir(TmParametresTableau parametres);
  const TmParametresTableau& parametres() const { return p_; }

  // The scale factor of the column widths for an offered width (<= 0: unbounded).
  static qreal facteur(const std::vector<TmColonne>& colonnes, qreal largeurOfferte, bool integre);
  // Drawn widths of the columns at the current size.
  std::vector<int> largeursColonnes() const;
  int hauteurLigne(int ligne) const;
  int hauteurEntete() const;
  QTableView* vue() const;

  // Colour roles of a cell as drawn: background (nullopt when none) and text.
  std::pair<std::optional<TmCouleur>, TmCouleur> couleursCase(int ligne, int colonne) const;
  // Icon shown in the header of a column, empty when none.
  QString iconeEntete(int colonne) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void actualiserTheme() override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  class Modele;
  class Delegue;
  class Entetes;
  class Bord;
  void disposer();
  void placer(QSize taille);

  TmParametresTableau p_;
  Modele* modele_;
  QTableView* vue_;
  Entetes* entetes_;
  Delegue* delegue_;
  Bord* bord_;
  bool focusClavierVue_ = false;
};

// A removable chip: its label and a close icon; a tap removes the item.
class TmFiltre : public TmAppuyable {
  Q_OBJECT

 public:
  TmFiltre(const QString& libelle, const QString& infobulle, std::function<void()> action,
           QWidget* parent = nullptr);

  QString libelle() const { return libelle_; }
  QString nomSemantique() const override { return infobulle_; }
  // The chip as drawn, centred in its 48-pixel target.
  QRectF puce() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString libelle_, infobulle_;
};

// A row of a list of variables: kind icon, name and detail, a check mark when
// the variable is in use; greyed and inert without an action.
class TmLigneVariable : public TmAppuyable {
  Q_OBJECT

 public:
  TmLigneVariable(const QString& icone, const QString& nom, const QString& detail, bool choisie,
                  std::function<void()> action = {}, QWidget* parent = nullptr);

  QString nom() const { return nom_; }
  TmCouleur couleurNom() const;
  TmCouleur couleurDetail() const;
  TmCouleur couleurIcone() const;

  QAccessible::Role roleSemantique() const override;
  QString nomSemantique() const override { return nom_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_, nom_, detail_;
};

}  // namespace tessamuro

// The report page preview `TmFeuille`: the blocks of a composed document
// (titles, paragraphs, tables, figures) on a white sheet, the way they come out
// on paper: paper colours whatever the theme, tables with the rules of a
// printed report, figures painted with the paper palette and scaled down to
// the sheet (never enlarged).
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "systeme/document.h"

#include <optional>
#include <vector>

namespace tessamuro {

namespace feuille {

inline constexpr int retrait = 24;
inline constexpr int largeurPremiereColonne = 160;

// The columns of a table as laid out: each as wide as its widest cell (cells
// inset 4), the first one at most 160 plus its inset; the extra width of a
// table narrower than `largeurMin` shared evenly among the columns.
std::vector<double> largeursColonnes(const BlocTableau& tableau, double largeurMin);

}  // namespace feuille

class TmFeuille : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  explicit TmFeuille(std::vector<Bloc> blocs, std::optional<QString> vide = std::nullopt, QWidget* parent = nullptr);

  const std::vector<Bloc>& blocs() const { return blocs_; }
  // The hint shows when one is given and there are fewer than two blocks.
  bool indiceVisible() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* bloc(const Bloc& bloc);
  QWidget* tableau(const BlocTableau& tableau);

  std::vector<Bloc> blocs_;
  std::optional<QString> vide_;
};

}  // namespace tessamuro

// The census card of the home screen: the country's population in one
// sentence and, when the census has region outlines, the map of the regions
// coloured by population (beside the texts from a width of 900, under them
// below). Without any outline the source line stands under the texts, with
// no map and no map help.
#pragma once

#include "design/carte.h"
#include "design/composants_carte.h"

#include <vector>

namespace tessamuro {

struct Recensement;

namespace carte_recensement {

// "{total} habitants (recensement {année}). Pour répartir un échantillon par région, sexe ou milieu."
QString phrase(const Recensement& recensement);
// "Population : {source}, {année}. {limites}." (one full stop after the limits)
QString source(const Recensement& recensement);
// The regions as the map shows them: name, "{population} habitants (RGPH {année})", population, outline.
std::vector<TmRegionCarte> regions(const Recensement& recensement);
// Whether any region has an outline to draw.
bool aDesContours(const Recensement& recensement);

}  // namespace carte_recensement

class CarteRecensement : public TmCarte {
  Q_OBJECT

 public:
  explicit CarteRecensement(const Recensement& recensement, QWidget* parent = nullptr);

  // The card's width from which the map stands beside the texts.
  static constexpr int largeurRangee = 900;
  static constexpr int largeurCarte = 440;

  // The region map, none without outlines.
  TmCarteRegions* carteRegions() const { return carte_; }

 private:
  TmCarteRegions* carte_ = nullptr;
};

}  // namespace tessamuro

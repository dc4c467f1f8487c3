// Chart data from results: which chart types a result allows and the data
// of one of them. Most data come from the engine's reply; histograms, box
// plots and scatter plots read the variables' numbers again through the
// workshop that computed the result, so over the same filtered rows.
#include "resultats/recette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessamuro::recette {

namespace {

using enum TypeGraphique;

// A box summary or a row of the reply read as numbers.
std::optional<double> reel(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// The finite numbers only: the scales and classes of a chart need them.
std::vector<double> finis(std::vector<double> valeurs) {
  std::erase_if(valeurs, [](double v) { return !std::isfinite(v); });
  return valeurs;
}

Series tableauDeParts(const QStringList& categories, Serie serie, bool parts) {
  Series s;
  s.categories = categories;
  s.series = {std::move(serie)};
  s.unite = QStringLiteral(" %");
  s.decimales = 0;
  s.parts = parts;
  return s;
}

std::optional<DonneesGraphique> croise(const Resultat& resultat) {
  Series s;
  s.categories = resultat.libelles2;
  const Json& lignes = resultat.liste("en_ligne");
  for (qsizetype i = 0; i < resultat.libelles.size(); ++i) {
    const Json* ligne = std::size_t(i) < lignes.size() ? &lignes[std::size_t(i)] : nullptr;
    s.series.push_back(Serie{resultat.libelles[i], _reels(ligne)});
  }
  s.unite = QStringLiteral(" %");
  return s;
}

std::optional<DonneesGraphique> moyennesEnBarres(const Resultat& resultat, const Variable& mesure) {
  Series s;
  Serie serie{atelier::nomVariable(mesure), {}};
  const Json& groupes = resultat.liste("groupes");
  for (std::size_t i = 0; i < groupes.size() && i < std::size_t(resultat.libelles.size()); ++i) {
    const std::optional<double> moyenne = reel(groupes[i], "moyenne");
    if (!moyenne || !std::isfinite(*moyenne)) continue;
    // Bars grow from zero: a negative mean has no honest bar.
    if (*moyenne < 0) return std::nullopt;
    s.categories.append(resultat.libelles[qsizetype(i)]);
    serie.valeurs.push_back(*moyenne);
  }
  if (serie.valeurs.empty()) return std::nullopt;
  s.series = {std::move(serie)};
  s.decimales = 2;
  return s;
}

std::optional<DonneesGraphique> boitesParGroupe(const Atelier& atelier, const Resultat& resultat,
                                                const Variable& mesure, const Variable& groupe) {
  const std::vector<std::vector<double>> groupes = atelier.parGroupe(mesure, groupe);
  const QList<Categorie> categories = atelier.modalites(groupe);
  Boites b;
  for (std::size_t i = 0; i < groupes.size(); ++i) {
    const qsizetype k = qsizetype(i);
    const QString nom = k < resultat.libelles.size()   ? resultat.libelles[k]
                        : k < categories.size()        ? categories[k].libelle
                                                       : QString();
    if (std::optional<Boite> boite = _boite(atelier, nom, finis(groupes[i]))) b.boites.push_back(std::move(*boite));
  }
  if (b.boites.empty()) return std::nullopt;
  return b;
}

std::optional<DonneesGraphique> matrice(const Resultat& resultat) {
  Series s;
  s.categories = resultat.libelles;
  const Json& lignes = resultat.liste("coefficients");
  for (qsizetype i = 0; i < resultat.libelles.size(); ++i) {
    Serie serie{resultat.libelles[i], {}};
    const Json* ligne = std::size_t(i) < lignes.size() && lignes[std::size_t(i)].is_array() ? &lignes[std::size_t(i)]
                                                                                             : nullptr;
    // One cell per variable, so the table stays square; a cell without a
    // coefficient is drawn as 0.
    for (qsizetype j = 0; j < resultat.libelles.size(); ++j) {
      const Json* c = ligne != nullptr && std::size_t(j) < ligne->size() ? &(*ligne)[std::size_t(j)] : nullptr;
      serie.valeurs.push_back(c != nullptr && c->is_number() && std::isfinite(c->get<double>()) ? c->get<double>() : 0);
    }
    s.series.push_back(std::move(serie));
  }
  s.decimales = 2;
  s.matrice = true;
  return s;
}

}  // namespace

std::vector<TypeGraphique> typesPour(const Resultat& resultat) {
  const bool radar = resultat.libelles.size() >= 3;
  switch (resultat.genre) {
    case GenreResultat::tri: {
      std::vector<TypeGraphique> t{barres, barresGroupees, secteurs, anneau, courbes, aires};
      if (radar) t.push_back(TypeGraphique::radar);
      return t;
    }
    case GenreResultat::choixMultiple: {
      std::vector<TypeGraphique> t{barres, barresGroupees};
      if (radar) t.push_back(TypeGraphique::radar);
      return t;
    }
    case GenreResultat::resume: return {histogramme, boites};
    case GenreResultat::croise: {
      std::vector<TypeGraphique> t{barresGroupees, barresEmpilees, barres, courbes, aires};
      if (resultat.libelles2.size() >= 3) t.push_back(TypeGraphique::radar);
      t.push_back(chaleur);
      return t;
    }
    case GenreResultat::moyennes: return {boites, barres, barresGroupees};
    case GenreResultat::correlations:
      if (resultat.libelles.size() == 2) return {nuage, chaleur};
      return {chaleur};
    default: return {};
  }
}

std::optional<DonneesGraphique> donneesPour(const Atelier& atelier, const Recette& recette, const Resultat& resultat,
                                            TypeGraphique type) {
  const std::vector<TypeGraphique> types = typesPour(resultat);
  if (std::find(types.cbegin(), types.cend(), type) == types.cend()) return std::nullopt;
  const std::optional<QList<Variable>> variables = recette._variables(atelier);
  if (!variables || variables->isEmpty()) return std::nullopt;
  const Variable& premiere = variables->first();
  switch (resultat.genre) {
    case GenreResultat::tri:
      return tableauDeParts(resultat.libelles, Serie{atelier::nomVariable(premiere), _reels(&resultat.liste("pourcentages"))},
                            true);
    case GenreResultat::choixMultiple:
      return tableauDeParts(resultat.libelles, Serie{atelier::nomVariable(premiere), _reels(&resultat.liste("sur_repondants"))},
                            false);
    case GenreResultat::resume: {
      const std::vector<double> nombres = finis(atelier.nombres(premiere));
      if (nombres.empty()) return std::nullopt;
      if (type == histogramme) return classes(nombres);
      std::optional<Boite> boite = _boite(atelier, atelier::nomVariable(premiere), nombres);
      if (!boite) return std::nullopt;
      return Boites{{std::move(*boite)}};
    }
    case GenreResultat::croise: return croise(resultat);
    case GenreResultat::moyennes:
      if (variables->size() < 2) return std::nullopt;
      if (type == boites) return boitesParGroupe(atelier, resultat, premiere, (*variables)[1]);
      return moyennesEnBarres(resultat, premiere);
    case GenreResultat::correlations: {
      if (type == chaleur) return matrice(resultat);
      if (variables->size() < 2) return std::nullopt;
      auto [xs, ys] = atelier.paires(premiere, (*variables)[1]);
      if (xs.empty()) return std::nullopt;
      return Points{std::move(xs), std::move(ys), atelier::nomVariable(premiere), atelier::nomVariable((*variables)[1])};
    }
    default: return std::nullopt;
  }
}

Classes classes(std::span<const double> valeurs) {
  const auto [pMin, pMax] = std::minmax_element(valeurs.begin(), valeurs.end());
  const double m = *pMin, M = *pMax;
  const auto n = qint64(valeurs.size());
  if (!(M > m)) return Classes{{m - 0.5, m + 0.5}, {n}};
  // Sturges' rule, held within 4 to 12 classes.
  const int k = std::clamp(int(std::ceil(std::log(double(n)) / std::log(2.0))) + 1, 4, 12);
  const double r = (M - m) / k;
  const double f = std::pow(10.0, std::floor(std::log(r) / std::log(10.0)));
  const double q = r / f;
  const double s = q <= 1 ? 1 : q <= 2 ? 2 : q <= 2.5 ? 2.5 : q <= 5 ? 5 : 10;
  const double w = s * f;
  // A range too wide for a double (near ±DBL_MAX at both ends) has no round
  // width: one class holds everything.
  if (!std::isfinite(w) || !(w > 0)) return Classes{{m, M}, {n}};
  // The tolerance keeps a minimum that lies on a multiple of w, give or take
  // rounding, on that multiple.
  const double L = std::floor(m / w + 1e-9) * w;
  const int c = std::max(1, int(std::ceil((M - L) / w - 1e-9)));
  Classes resultat;
  for (int i = 0; i <= c; ++i) resultat.bornes.push_back(L + i * w);
  resultat.effectifs.assign(std::size_t(c), 0);
  for (const double v : valeurs) {
    // Held in the first and last classes: L may lie a rounding error above
    // the minimum, and the maximum may lie on the last bound.
    const double i = std::floor((v - L) / w);
    resultat.effectifs[std::size_t(std::clamp(i, 0.0, double(c - 1)))] += 1;
  }
  return resultat;
}

std::optional<Boite> _boite(const Atelier& atelier, const QString& nom, std::span<const double> valeurs) {
  if (valeurs.empty()) return std::nullopt;
  const Json resume = atelier.resumer(valeurs);
  const auto minimum = reel(resume, "minimum"), q1 = reel(resume, "premier_quartile"), mediane = reel(resume, "mediane"),
             q3 = reel(resume, "troisieme_quartile"), maximum = reel(resume, "maximum");
  if (!minimum || !q1 || !mediane || !q3 || !maximum) return std::nullopt;
  return Boite{nom, *minimum, *q1, *mediane, *q3, *maximum};
}

std::vector<double> _reels(const Json* valeur) {
  std::vector<double> r;
  if (valeur == nullptr || !valeur->is_array()) return r;
  for (const Json& v : *valeur)
    r.push_back(v.is_number() ? v.get<double>() : std::numeric_limits<double>::quiet_NaN());
  return r;
}

}  // namespace tessamuro::recette

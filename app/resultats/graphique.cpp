/*
 * Turns chart data and the user's settings into a finished drawing, and converts those settings to
 * and from JSON. Reading is tolerant: an unusable value falls back to a default instead of
 * failing. To draw, `dessiner` lays out the heading, asks `typesPossibles` which types fit the
 * data, keeps the saved type if it is among them, then passes the data to the matching plot of a
 * `Planche` and ends with the source line. The `Planche` carries the height reached so far, so
 * these calls must run from top to bottom. The scale functions are pure arithmetic that shares no
 * state with the rest.
 */
#include "resultats/graphique.h"

#include "resultats/graphique_planche.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace tessamuro {

namespace {

// Joins several lambdas into one overload set for `std::visit`. Each alternative of the variant
// needs a matching lambda, so a new kind of data does not compile until it is handled at both
// visits.
template <class... F>
struct Visiteur : F... {
  using F::operator()...;
};

// Serves both directions, writing a member and finding it again. The texts end up in saved
// settings: changing one makes earlier results read back with no type, and so with the default
// chart.
constexpr std::array<std::pair<TypeGraphique, const char*>, 12> nomsTypes{{
    {TypeGraphique::barresGroupees, "barresGroupees"},
    {TypeGraphique::barresEmpilees, "barresEmpilees"},
    {TypeGraphique::barres, "barres"},
    {TypeGraphique::secteurs, "secteurs"},
    {TypeGraphique::anneau, "anneau"},
    {TypeGraphique::courbes, "courbes"},
    {TypeGraphique::aires, "aires"},
    {TypeGraphique::boites, "boites"},
    {TypeGraphique::radar, "radar"},
    {TypeGraphique::histogramme, "histogramme"},
    {TypeGraphique::nuage, "nuage"},
    {TypeGraphique::chaleur, "chaleur"},
}};

constexpr std::array<std::pair<Ordre, const char*>, 3> nomsOrdres{{
    {Ordre::questionnaire, "questionnaire"},
    {Ordre::croissant, "croissant"},
    {Ordre::decroissant, "decroissant"},
}};

// The first member, in member order, whose name is the text.
template <class T, size_t N>
std::optional<T> parmi(const std::array<std::pair<T, const char*>, N>& noms, const QString& nom) {
  for (const auto& [membre, texte] : noms)
    if (nom == QLatin1String(texte)) return membre;
  return std::nullopt;
}

template <class T, size_t N>
QString nomDe(const std::array<std::pair<T, const char*>, N>& noms, T membre) {
  for (const auto& [m, texte] : noms)
    if (m == membre) return QString::fromLatin1(texte);
  // Reached only by a member absent from the table. Its empty text matches no entry, so reading it
  // back gives none.
  return {};
}

// A title or subtitle: a text, or none for anything else. Only texts are ever
// written there, and one odd saved value must not stop a whole report.
std::optional<QString> texteOuRien(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return json_souple::depuisUtf8(v->get<std::string>());
}

// A stored colour index: an integer taken modulo 6, non-negative; 0 otherwise.
int couleurLue(const Json& objet) {
  const Json* v = json_souple::valeur(objet, "couleur");
  if (v == nullptr || !v->is_number_integer()) return 0;
  // Unsigned values are reduced in their own type because those above the signed 64-bit range
  // would change on conversion: 2^64 - 1 gives 3 here, but would become -1 and give 5.
  if (v->is_number_unsigned()) return static_cast<int>(v->get<std::uint64_t>() % 6);
  const std::int64_t n = v->get<std::int64_t>();
  // `%` keeps the sign of the dividend, hence the added 6: -1 gives -1, then 5, and -6 gives 0,
  // then 6, then 0.
  return static_cast<int>((n % 6 + 6) % 6);
}

std::optional<Ordre> ordreLu(const Json& objet) {
  const Json* v = json_souple::valeur(objet, "ordre");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return graphique::ordreDeNom(json_souple::depuisUtf8(v->get<std::string>()));
}

}  // namespace

// ---------------------------------------------------------------------------
// Reglages

Reglages Reglages::avec(const Changements& c) const {
  // Works on a copy, so the original settings stay as they were. For the type and the two titles,
  // the dereference yields another optional: an inner none is assigned like any value and clears
  // the field, while an outer none skips it.
  Reglages r = *this;
  if (c.type) r.type = *c.type;
  if (c.titre) r.titre = *c.titre;
  if (c.sousTitre) r.sousTitre = *c.sousTitre;
  if (c.valeurs) r.valeurs = *c.valeurs;
  if (c.source) r.source = *c.source;
  if (c.ordre) r.ordre = *c.ordre;
  if (c.couleur) r.couleur = *c.couleur;
  return r;
}

Reglages Reglages::deJson(const Json& objet) {
  Reglages r;
  const Json* type = json_souple::valeur(objet, "type");
  // An unknown type name also gives none, which lets `dessiner` pick the first type that suits the
  // data.
  if (type != nullptr && type->is_string())
    r.type = graphique::typeDeNom(json_souple::depuisUtf8(type->get<std::string>()));
  r.titre = texteOuRien(objet, "titre");
  r.sousTitre = texteOuRien(objet, "sous_titre");
  // True unless the key holds the boolean false. A missing key, a null, a 0 or the text "false"
  // all leave the option on, matching the defaults of the struct.
  const auto sauf = [&](std::string_view cle) {
    const Json* v = json_souple::valeur(objet, cle);
    return !(v != nullptr && v->is_boolean() && !v->get<bool>());
  };
  r.valeurs = sauf("valeurs");
  r.source = sauf("source");
  r.ordre = ordreLu(objet).value_or(Ordre::questionnaire);
  r.couleur = couleurLue(objet);
  return r;
}

Json Reglages::enJson() const {
  Json objet = Json::object();
  // The optional fields are tested for presence, not for content: an empty title is written as an
  // empty text, because leaving it out would bring the caller's default title back on the next
  // reading.
  if (type) objet["type"] = json_souple::utf8(graphique::nom(*type));
  if (titre) objet["titre"] = json_souple::utf8(*titre);
  if (sousTitre) objet["sous_titre"] = json_souple::utf8(*sousTitre);
  objet["valeurs"] = valeurs;
  objet["source"] = source;
  objet["ordre"] = json_souple::utf8(graphique::nom(ordre));
  objet["couleur"] = couleur;
  return objet;
}

namespace graphique {

QString nom(TypeGraphique type) { return nomDe(nomsTypes, type); }
QString nom(Ordre ordre) { return nomDe(nomsOrdres, ordre); }
std::optional<TypeGraphique> typeDeNom(const QString& nom) { return parmi(nomsTypes, nom); }
std::optional<Ordre> ordreDeNom(const QString& nom) { return parmi(nomsOrdres, nom); }

// ---------------------------------------------------------------------------
// Types that suit the data

std::vector<TypeGraphique> typesPossibles(const DonneesGraphique& donnees) {
  using enum TypeGraphique;
  return std::visit(
      Visiteur{
          [](const Series& s) -> std::vector<TypeGraphique> {
            if (s.matrice) return {chaleur};
            // With fewer than three categories a radar has too few axes to enclose an area.
            const bool radarPossible = s.categories.size() >= 3;
            std::vector<TypeGraphique> types;
            // A single series has nothing to stack or compare in a heat map, so those two are left
            // out; pie and ring appear only here, and only for parts of a whole. With two or more
            // series, grouped bars come first and so become the default.
            if (s.series.size() == 1) {
              types = {barres, barresGroupees};
              if (s.parts) types.insert(types.end(), {secteurs, anneau});
              types.insert(types.end(), {courbes, aires});
              if (radarPossible) types.push_back(radar);
              return types;
            }
            types = {barresGroupees, barresEmpilees, barres, courbes, aires};
            if (radarPossible) types.push_back(radar);
            types.push_back(chaleur);
            return types;
          },
          [](const Points&) -> std::vector<TypeGraphique> { return {nuage}; },
          [](const Classes&) -> std::vector<TypeGraphique> { return {histogramme}; },
          [](const Boites&) -> std::vector<TypeGraphique> { return {boites}; },
      },
      donnees);
}

// ---------------------------------------------------------------------------
// Order of the categories

Series _ordonner(const Series& series, Ordre ordre) {
  if (ordre == Ordre::questionnaire || series.matrice) return series;
  const qsizetype n = series.categories.size();
  // The weight of a category is its sum over all series. With categories A and B and the series
  // {1, 5} and {2, 0}, the weights are 3 and 5; descending order gives positions {1, 0}, and the
  // series become {5, 1} and {0, 2}.
  std::vector<double> poids(static_cast<size_t>(n), 0.0);
  for (const Serie& s : series.series)
    for (qsizetype i = 0; i < n && i < qsizetype(s.valeurs.size()); ++i) poids[size_t(i)] += s.valeurs[size_t(i)];
  std::vector<qsizetype> positions(static_cast<size_t>(n));
  std::iota(positions.begin(), positions.end(), 0);
  // A weight that is not a number goes last either way, so that the
  // comparison stays a strict order.
  const bool croissant = ordre == Ordre::croissant;
  // Sorts positions rather than values, so that one permutation serves the labels and every
  // series. Descending order flips the comparison instead of reversing the result, which keeps
  // tied categories in questionnaire order both ways.
  std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
    const double pa = poids[size_t(a)], pb = poids[size_t(b)];
    if (std::isnan(pa)) return false;
    if (std::isnan(pb)) return true;
    return croissant ? pa < pb : pa > pb;
  });
  // The copy carries over the unit, the decimals and the flags. Values are read from the untouched
  // `series`, since moving them within one table would overwrite some before they are read.
  Series resultat = series;
  for (size_t k = 0; k < positions.size(); ++k) {
    const auto i = positions[k];
    resultat.categories[qsizetype(k)] = series.categories[i];
    for (size_t s = 0; s < series.series.size(); ++s)
      if (size_t(i) < series.series[s].valeurs.size())
        resultat.series[s].valeurs[k] = series.series[s].valeurs[size_t(i)];
  }
  return resultat;
}

// ---------------------------------------------------------------------------
// Scales

double _pas(double etendue) {
  // Written as a negation so that NaN is caught along with zero and negative ranges.
  if (!(etendue > 0) || !std::isfinite(etendue)) return 1;
  // `p` is the power of ten at or below a quarter of the range, and `r` the quarter counted in it.
  // A range of 87 has the quarter 21.75, so p = 10, r = 2.175 and the step is 25. A range of 30
  // gives r = 7.5, above every multiple, and keeps the initial step of 10.
  const double p = std::pow(10.0, std::floor(std::log10(etendue / 4)));
  const double r = etendue / 4 / p;
  double pas = p * 10;
  for (double multiple : {1.0, 2.0, 2.5, 5.0})
    if (r <= multiple) {
      pas = p * multiple;
      break;
    }
  // A range so small that its quarter is no longer a normal number.
  return pas > 0 && std::isfinite(pas) ? pas : 1;
}

Etendue _etendue(double minimum, double maximum) {
  if (!std::isfinite(minimum) || !std::isfinite(maximum)) return {0, 1, 0.25};
  // Equal bounds have no range to divide, so they are spread around the value: 50 becomes 45 to
  // 55, and 0 becomes -1 to 1.
  if (!(maximum > minimum)) {
    const double d = minimum == 0 ? 1 : std::abs(minimum) / 10;
    minimum -= d;
    maximum += d;
  }
  const double pas = _pas(maximum - minimum);
  // Both ends move outwards to a multiple of the step: 3 to 87 has step 25 and becomes 0 to 100.
  // The 1e-9 absorbs division error: 0.3 / 0.1 falls just under 3, and a bare floor would add a
  // needless step below.
  const double bas = std::floor(minimum / pas + 1e-9) * pas;
  double haut = std::ceil(maximum / pas - 1e-9) * pas;
  // The ends must differ, because `AxeY::py` divides by their distance.
  if (!(haut > bas)) haut = bas + pas;
  return {bas, haut, pas};
}

std::vector<double> _graduations(double bas, double haut, double pas) {
  // A scale has a handful of graduations; the cap only stops a range too wide
  // for its step (values near the largest doubles) from running for ever.
  constexpr int maximum = 1000;
  std::vector<double> valeurs;
  if (!(pas > 0) || !std::isfinite(pas) || !std::isfinite(bas)) return valeurs;
  for (int k = 0; k < maximum; ++k) {
    // Multiplied afresh from `bas` instead of adding the step each time, so rounding errors do not
    // pile up. The margin in the next test keeps the last graduation when it lands a hair above
    // `haut`.
    const double v = bas + k * pas;
    if (v > haut + pas * 1e-6) break;
    valeurs.push_back(v);
  }
  return valeurs;
}

// Tries each count of decimals until the scaled step is whole, within 1e-6 for binary rounding.
// For 0.25 it sees 0.25, 2.5, then 25, and returns 2.
int _decimales(double pas) {
  for (int d = 0; d <= 3; ++d) {
    const double x = pas * std::pow(10.0, d);
    if (std::abs(x - std::round(x)) <= 1e-6) return d;
  }
  return 4;
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// A table is drawn only when every series holds one value per category.
bool dessinable(const Series& s) {
  if (s.categories.isEmpty() || s.series.empty()) return false;
  return std::ranges::all_of(s.series, [&](const Serie& serie) {
    return qsizetype(serie.valeurs.size()) == s.categories.size();
  });
}

void dessinerSeries(Planche& planche, const Series& donnees, TypeGraphique type, Ordre ordre) {
  if (!dessinable(donnees)) return;
  const Series s = _ordonner(donnees, ordre);
  using enum TypeGraphique;
  // Pie and ring colour the categories, so the legend names those, in their sorted order. Other
  // types name the series, but only from two on; a heat map gets no legend.
  if (type == secteurs || type == anneau) {
    planche.legende(s.categories);
  } else if (s.series.size() >= 2 && type != chaleur) {
    QStringList noms;
    for (const Serie& serie : s.series) noms.append(serie.nom);
    planche.legende(noms);
  }
  switch (type) {
    case barresGroupees: planche.verticales(s, false); break;
    case barresEmpilees: planche.verticales(s, true); break;
    case barres: planche.horizontales(s); break;
    case secteurs: planche.secteurs(s, false); break;
    case anneau: planche.secteurs(s, true); break;
    case courbes: planche.courbes(s, false); break;
    case aires: planche.courbes(s, true); break;
    case radar: planche.radar(s); break;
    case chaleur: planche.chaleur(s); break;
    case boites:
    case histogramme:
    case nuage: break;  // never offered for a table
  }
}

}  // namespace

Dessin dessiner(const DonneesGraphique& donnees, const Reglages& reglages, const Entrees& entrees) {
  Planche planche(entrees.largeur, reglages, entrees.ecriture);
  const QString titre = reglages.titre.value_or(entrees.titre);
  planche.entete(titre, reglages.sousTitre.value_or(entrees.sousTitre));
  const std::vector<TypeGraphique> possibles = typesPossibles(donnees);
  // A saved type may not fit the present data: a pie kept for a table of two series falls back to
  // grouped bars. `front()` is valid because every branch of `typesPossibles` returns at least one
  // type.
  const TypeGraphique type = reglages.type && std::ranges::find(possibles, *reglages.type) != possibles.end()
                                 ? *reglages.type
                                 : possibles.front();
  std::visit(Visiteur{
                 [&](const Series& s) { dessinerSeries(planche, s, type, reglages.ordre); },
                 [&](const Boites& b) {
                   if (!b.boites.empty()) planche.boites(b);
                 },
                 [&](const Classes& c) {
                   // k counts need k + 1 bounds, and the last bound must exceed the first so that
                   // the histogram has a width. Otherwise the plot is skipped and the heading and
                   // source line remain.
                   if (!c.effectifs.empty() && c.bornes.size() == c.effectifs.size() + 1 &&
                       c.bornes.back() > c.bornes.front())
                     planche.histogramme(c);
                 },
                 [&](const Points& p) {
                   if (!p.xs.empty() && p.xs.size() == p.ys.size()) planche.nuage(p);
                 },
             },
             donnees);
  if (reglages.source) planche.pied(entrees.source);
  return planche.dessin(titre);
}

}  // namespace graphique

}  // namespace tessamuro

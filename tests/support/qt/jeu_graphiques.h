// One chart of each of the twelve types, with the data, settings and texts a
// user would give: the set whose layouts are kept as reference text dumps,
// whose SVG files are checked by outside parsers and renderers, and whose
// pictures are looked at beside those renderings.
#pragma once

#include "resultats/graphique.h"

#include <QLocale>

#include <cmath>
#include <ostream>
#include <vector>

namespace tessamuro::essais {

// The name is a bare pointer that is not owned, so it must point to text that outlives the
// example, as the literals below do. The width comes last with a default, which lets the list
// leave it out.
struct ExempleGraphique {
  const char* nom;
  DonneesGraphique donnees;
  Reglages reglages;
  QString titre;
  QString sousTitre;
  QString source;
  double largeur = 450;
};

// Named by its type in test messages.
inline void PrintTo(const ExempleGraphique& e, std::ostream* flux) { *flux << e.nom; }

// The formatter of French charts: decimal comma, the given decimals, nothing
// for a value that is not finite.
inline QString ecritureFrancaise(double valeur, int decimales) {
  // NaN and the infinities give an empty string. The French locale writes 38.5 with one decimal as
  // "38,5", and also separates the thousands.
  if (!std::isfinite(valeur)) return {};
  return QLocale(QLocale::French).toString(valeur, 'f', decimales);
}

// The plain formatter: a point, the given decimals.
inline QString ecritureSimple(double valeur, int decimales) {
  // QString::number ignores the locale: 1234.5 with one decimal gives "1234.5", with no thousands
  // separator.
  return std::isfinite(valeur) ? QString::number(valeur, 'f', decimales) : QString();
}

// The shapes of one kind, in painting order.
template <class T>
std::vector<T> formesDe(const Dessin& d) {
  // Forme is a variant, and get_if returns null for a shape of another kind, which is skipped. The
  // matches are copied, so the list stays valid after the drawing is gone.
  std::vector<T> liste;
  for (const Forme& f : d.formes)
    if (const T* t = std::get_if<T>(&f)) liste.push_back(*t);
  return liste;
}

// The numbers go through the French formatter whatever the example, so a change to
// ecritureFrancaise can change the text of every layout drawn here.
inline Dessin dessinerExemple(const ExempleGraphique& e) {
  return graphique::dessiner(e.donnees, e.reglages,
                             {.ecriture = ecritureFrancaise,
                              .largeur = e.largeur,
                              .titre = e.titre,
                              .sousTitre = e.sousTitre,
                              .source = e.source});
}

// All the values are constants or computed from a loop index, so two calls give equal sets and the
// reference dumps can be compared. Several entries share one data set: changing satisfaction or
// menages alters two charts.
inline std::vector<ExempleGraphique> jeuGraphiques() {
  using enum TypeGraphique;
  const QString enquete = QStringLiteral("Source : enquête de satisfaction 2026, n = 412");
  const QStringList sites{QStringLiteral("Nord"), QStringLiteral("Centre"), QStringLiteral("Sud"),
                          QStringLiteral("Est")};
  // Each series holds one value per site, in the order of sites. The three answers add up to 100
  // at each site, for Nord 32 + 45 + 23, so the stacked bars all reach the same height.
  const Series satisfaction{sites,
                            {{QStringLiteral("Très satisfait"), {32, 28, 41, 25}},
                             {QStringLiteral("Satisfait"), {45, 40, 38, 44}},
                             {QStringLiteral("Peu satisfait"), {23, 32, 21, 31}}},
                            QStringLiteral(" %"),
                            0};
  // A label imported with a vertical tab, which XML forbids.
  const Series modes{{QStringLiteral("Voiture"), QStringLiteral("Transports\u000Ben commun"), QStringLiteral("Vélo"),
                      QStringLiteral("Marche à pied"), QStringLiteral("Deux-roues motorisé ou trottinette électrique")},
                     {{QStringLiteral("Part des actifs"), {38.5, 27.25, 12, 15.75, 6.5}}},
                     QStringLiteral(" %"),
                     1,
                     true};
  // The shares add up to 100 (29 + 35 + 24 + 10 + 2), as a pie and a ring of the same data need to
  // read as percentages. The small share of 2 gives a very thin slice.
  const Series menages{{QStringLiteral("1 personne"), QStringLiteral("2"), QStringLiteral("3 ou 4"),
                        QStringLiteral("5 ou plus"), QStringLiteral("Non réponse")},
                       {{QStringLiteral("Ménages"), {29, 35, 24, 10, 2}}},
                       QStringLiteral(" %"),
                       0,
                       true};
  // Counts, not shares: the suffix is empty and the values have no common total.
  const Series mois{{QStringLiteral("Janv."), QStringLiteral("Févr."), QStringLiteral("Mars"), QStringLiteral("Avr."),
                     QStringLiteral("Mai"), QStringLiteral("Juin")},
                    {{QStringLiteral("Questionnaires reçus"), {112, 148, 131, 176, 203, 188}}},
                    QString(),
                    0};
  // Reuses the six months of mois, so it must come after it and each year needs six values.
  const Series deuxAnnees{mois.categories,
                          {{QStringLiteral("2025"), {12.4, 14.1, 13.2, 15.8, 17.5, 16.9}},
                           {QStringLiteral("2026"), {13.1, 15.6, 16.2, 18.4, 21.3, 20.7}}},
                          QString(),
                          1};
  // Two series over the same six aspects, with scores that cross: Agence leads on Accueil, 4.2 to
  // 3.6, and En ligne on Délais, 4.3 to 3.1.
  const Series aspects{{QStringLiteral("Accueil"), QStringLiteral("Délais"), QStringLiteral("Clarté"),
                        QStringLiteral("Prix"), QStringLiteral("Suivi"), QStringLiteral("Compétence")},
                       {{QStringLiteral("Agence"), {4.2, 3.1, 3.8, 2.9, 3.5, 4.4}},
                        {QStringLiteral("En ligne"), {3.6, 4.3, 3.2, 3.7, 2.8, 3.9}}},
                       QString(),
                       1};
  // A symmetric matrix: the series carry the names of the categories in the same order, and the
  // diagonal is 1. Âge with Ancienneté is 0.68 in both places, so a change to one cell must be
  // made in its mirror too.
  const Series correlations{
      {QStringLiteral("Âge"), QStringLiteral("Revenu"), QStringLiteral("Ancienneté"), QStringLiteral("Satisfaction")},
      {{QStringLiteral("Âge"), {1, 0.42, 0.68, -0.12}},
       {QStringLiteral("Revenu"), {0.42, 1, 0.51, 0.23}},
       {QStringLiteral("Ancienneté"), {0.68, 0.51, 1, -0.31}},
       {QStringLiteral("Satisfaction"), {-0.12, 0.23, -0.31, 1}}},
      QString(),
      2,
      false,
      true};
  // Both coordinate lists start empty and are filled in pairs below, so that they keep the same
  // length.
  Points releves{{}, {}, QStringLiteral("Âge (années)"), QStringLiteral("Revenu mensuel (milliers de francs)")};
  for (int i = 0; i < 40; ++i) {
    // A spread cloud with a rising trend, the same at every run.
    const double age = 19 + std::fmod(i * 37.0, 46.0);
    // The remainder of i × 37 by 46 jumps about while ages stay between 19 and 64: 19, 56, 47 for
    // the first three points.
    releves.xs.push_back(age);
    // The trend rises by 3.1 a year, and the last terms move the point off it by -35 to +34. For i
    // = 1, age 56 gives 80 + 173.6 + 53 - 35 = 271.6.
    releves.ys.push_back(80 + age * 3.1 + std::fmod(i * 53.0, 70.0) - 35);
  }
  // Seven bounds for six counts: the 18 belongs to the class from 15 to 25. A new class needs one
  // more of each.
  const Classes ages{{15, 25, 35, 45, 55, 65, 75}, {18, 46, 61, 52, 29, 7}};
  // The five numbers of a box are given in rising order, with 24 in the middle for Nord.
  const Boites temps{{{QStringLiteral("Nord"), 12, 18.5, 24, 31, 47},
                      {QStringLiteral("Centre"), 8, 14, 19.5, 26, 38},
                      {QStringLiteral("Sud"), 15, 22, 29, 35.5, 52}}};

  // The entries boites, histogramme, nuage and chaleur set no type; their data tell them apart
  // from the others. The courbes entry is the one with neither subtitle nor source.
  return {
      {"barresGroupees", satisfaction, Reglages{.type = barresGroupees}, QStringLiteral("Satisfaction par site"),
       QStringLiteral("Part des répondants, en %"), enquete},
      {"barresEmpilees", satisfaction, Reglages{.type = barresEmpilees, .couleur = 3},
       QStringLiteral("Satisfaction par site"), QString(), enquete},
      {"barres", modes, Reglages{.type = barres, .ordre = Ordre::decroissant},
       QStringLiteral("Mode de transport principal pour aller au travail"), QString(), enquete},
      {"secteurs", menages, Reglages{.type = secteurs}, QStringLiteral("Taille des ménages"), QString(), enquete},
      {"anneau", menages, Reglages{.type = anneau, .couleur = 2}, QStringLiteral("Taille des ménages"),
       QStringLiteral("Part des ménages, en %"), enquete},
      {"courbes", mois, Reglages{.type = courbes}, QStringLiteral("Questionnaires reçus par mois"), QString(),
       QString()},
      {"aires", deuxAnnees, Reglages{.type = aires}, QStringLiteral("Délai moyen de réponse (jours)"), QString(),
       enquete},
      {"boites", temps, Reglages{}, QStringLiteral("Durée de l'entretien (minutes)"), QString(), enquete},
      {"radar", aspects, Reglages{.type = radar}, QStringLiteral("Note moyenne par aspect (sur 5)"), QString(),
       enquete},
      {"histogramme", ages, Reglages{}, QStringLiteral("Âge des répondants"), QString(), enquete},
      {"nuage", releves, Reglages{.valeurs = false}, QStringLiteral("Revenu selon l'âge"), QString(), enquete},
      {"chaleur", correlations, Reglages{}, QStringLiteral("Corrélations entre variables"),
       QStringLiteral("Coefficients de Pearson"), enquete},
  };
}

}  // namespace tessamuro::essais

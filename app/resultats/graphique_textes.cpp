/*
 * Writes the words around a result's chart and hands them, with the data and settings, to the
 * drawing code. They meet in dessinerResultat: the title comes from the recipe, the subtitle from
 * the result's kind and the chart type, the source line from the result's own figures. Variable
 * names are looked up in the table at each call, so the texts follow the table passed in. Nothing
 * is kept between calls, and the language comes from the AppLocalizations passed along.
 */
#include "resultats/graphique_textes.h"

#include "moteur/analyse_textes.h"
#include "moteur/atelier.h"

#include <array>

namespace tessamuro::graphique_textes {

namespace {

// The display names of the recipe's listed variables found in the table.
QStringList nomsTrouves(const Tableau& tableau, const Recette& recette) {
  QStringList noms;
  // An id with no variable in the table is skipped, so the list keeps the recipe's order but can
  // be shorter than it.
  for (const QString& id : recette.variables)
    if (const Variable* v = tableau.variable(id)) noms.append(atelier::nomVariable(*v));
  return noms;
}

// The spaces on both sides are part of the word, since the callers join names to it directly.
QString selon(const AppLocalizations& m) { return m.texte(QStringLiteral(" selon "), QStringLiteral(" by ")); }

}  // namespace

QString nomDuRole(const Tableau& tableau, const Recette& recette, const char* role) {
  const Variable* v = tableau.variable(recette.roles.value(QString::fromLatin1(role)));
  return v != nullptr ? atelier::nomVariable(*v) : QString();
}

QString titreResultat(const AppLocalizations& m, const Tableau& tableau, const Recette& recette) {
  switch (recette.analyse) {
    case Analyse::tri: return nomDuRole(tableau, recette, "variable");
    // The column variable comes first: a column Opinion and a row Region give "Opinion by Region".
    case Analyse::croise: return nomDuRole(tableau, recette, "colonne") + selon(m) + nomDuRole(tableau, recette, "ligne");
    case Analyse::moyennes: return nomDuRole(tableau, recette, "mesure") + selon(m) + nomDuRole(tableau, recette, "groupe");
    case Analyse::correlations: {
      const QStringList noms = nomsTrouves(tableau, recette);
      // The count is of the names found, not of those listed: three listed variables with one gone
      // from the table still give the "A and B" form, while one name or three give the general
      // title.
      if (noms.size() == 2) return noms[0] + m.texte(QStringLiteral(" et "), QStringLiteral(" and ")) + noms[1];
      return m.texte(QStringLiteral("Corrélations"), QStringLiteral("Correlations"));
    }
    case Analyse::fiabilite: return m.texte(QStringLiteral("Fiabilité d'une échelle"), QStringLiteral("Scale reliability"));
    case Analyse::expliquer:
      return nomDuRole(tableau, recette, "reponse") + selon(m) + nomsTrouves(tableau, recette).join(QStringLiteral(", "));
    default: return analyse_textes::nomAnalyse(m, recette.analyse);
  }
}

QString _sousTitre(const AppLocalizations& m, const Tableau& tableau, const Recette& recette, const Resultat& resultat,
                   TypeGraphique type) {
  // Shared by the two kinds that may be drawn as box plots here, the summary and the means per
  // group.
  const QString boites =
      m.texte(QStringLiteral("Médiane, quartiles, minimum et maximum"), QStringLiteral("Median, quartiles, minimum and maximum"));
  switch (resultat.genre) {
    case GenreResultat::tri:
      return m.texte(QStringLiteral("En pourcentage des réponses"), QStringLiteral("As a percentage of answers"));
    case GenreResultat::choixMultiple:
      return m.texte(QStringLiteral("En pourcentage des personnes qui ont répondu"),
                     QStringLiteral("As a percentage of people who answered"));
    case GenreResultat::resume:
      if (type == TypeGraphique::boites) return boites;
      return m.texte(QStringLiteral("Nombre de personnes par classe"), QStringLiteral("Number of people per class"));
    case GenreResultat::croise: {
      const QString ligne = nomDuRole(tableau, recette, "ligne");
      if (m.francais()) return QStringLiteral("En pourcentage, pour chaque réponse à « ") + ligne + QStringLiteral(" »");
      return QStringLiteral("As a percentage, for each answer to \u201C") + ligne + QStringLiteral("\u201D");
    }
    case GenreResultat::moyennes:
      if (type == TypeGraphique::boites) return boites;
      return m.texte(QStringLiteral("Moyenne par groupe"), QStringLiteral("Mean per group"));
    case GenreResultat::correlations:
      // For correlations, the coefficient is named under the heat map alone; the other chart types
      // get no subtitle.
      if (type != TypeGraphique::chaleur) return QString();
      return analyse_textes::nomCoefficient(m, json_souple::texte(resultat.contenu, "methode", QStringLiteral("pearson")));
    default: return QString();
  }
}

std::optional<double> effectifResultat(const Resultat& resultat) {
  switch (resultat.genre) {
    case GenreResultat::tri:
    case GenreResultat::croise: return resultat.nombre("total");
    case GenreResultat::choixMultiple: return resultat.nombre("repondants");
    default: return resultat.nombre("effectif");
  }
}

QString sourceResultat(const AppLocalizations& m, const Resultat& resultat, const QString& source) {
  // Read once, then used both for the count in the source line and for the test's line, so the two
  // start from the same figure.
  const std::optional<double> n = effectifResultat(resultat);
  QString ligne = m.texte(QStringLiteral("Source : "), QStringLiteral("Source: ")) + source + QStringLiteral(", n = ") +
                  analyse_textes::entier(m, n) + QLatin1Char('.');
  if (const Json* test = resultat.objet("test")) ligne += QLatin1Char(' ') + analyse_textes::ligneTest(m, *test, n);
  return ligne;
}

QString nomType(const AppLocalizations& m, TypeGraphique type) {
  // The rows follow the order of the TypeGraphique enumerators, whose number is the index: a new
  // type needs its row at the same position, or the names after it shift. French comes first in a
  // row, English second.
  static constexpr std::array<std::array<const char*, 2>, 12> noms{{
      {"Barres groupées", "Grouped bars"},
      {"Barres empilées", "Stacked bars"},
      {"Barres", "Bars"},
      {"Secteurs", "Pie"},
      {"Anneau", "Donut"},
      {"Courbes", "Lines"},
      {"Aires", "Areas"},
      {"Boîtes à moustaches", "Box plots"},
      {"Radar", "Radar"},
      {"Histogramme", "Histogram"},
      {"Nuage de points", "Scatter plot"},
      {"Carte de chaleur", "Heat map"},
  }};
  // at() throws std::out_of_range for a type beyond the rows instead of reading past them.
  const auto& nom = noms.at(std::size_t(type));
  // Read as UTF-8 because names such as "Boîtes à moustaches" hold accented letters.
  return QString::fromUtf8(m.francais() ? nom[0] : nom[1]);
}

graphique::Ecriture ecriture(const AppLocalizations& m) {
  // The messages are the application's own, alive as long as it runs.
  return [messages = &m](double valeur, int decimales) { return analyse_textes::nb(*messages, valeur, decimales); };
}

Dessin dessinerResultat(const AppLocalizations& m, const DonneesGraphique& donnees, const QString& source,
                        const Recette& recette, const Reglages& reglages, const Resultat& resultat, double largeur,
                        const Tableau& tableau, TypeGraphique type) {
  // The requested type goes into a copy, and the caller's settings keep their own.
  const Reglages copie = reglages.avec({.type = std::optional<TypeGraphique>(type)});
  // The subtitle is given the same `type` as the copy, so that it describes the chart being drawn
  // and not the type in the caller's settings.
  return graphique::dessiner(donnees, copie,
                             graphique::Entrees{.ecriture = ecriture(m),
                                                .largeur = largeur,
                                                .titre = titreResultat(m, tableau, recette),
                                                .sousTitre = _sousTitre(m, tableau, recette, resultat, type),
                                                .source = sourceResultat(m, resultat, source)});
}

}  // namespace tessamuro::graphique_textes

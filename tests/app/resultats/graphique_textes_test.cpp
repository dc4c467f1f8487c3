// The texts around the chart of a result, in French and English: titles by
// analysis (variables deleted in between included), subtitles by kind and
// type, the sample size and the source line with its test, the type names,
// and the drawing that takes the settings' texts over the defaults.
#include "resultats/graphique_textes.h"

#include "../moteur/tableau_essai.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::variable;

// Each case below is checked through this and en(), with the same table and recipe, so the labels
// of variables stay as they are and just the words around them change.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// The roles map a role such as "ligne" to the name of a variable, while the list keeps its order,
// which the titles follow. The last member of Recette stays unset in these tests.
Recette de(Analyse a, QMap<QString, QString> roles, QStringList variables = {}) {
  return Recette{a, std::move(roles), std::move(variables), std::nullopt};
}

// The content is given as JSON text, and the default "{}" stands for a result without any field,
// which is how the cases for absent figures are made.
Resultat resultat(GenreResultat genre, const char* contenu = "{}") { return Resultat{genre, Json::parse(contenu), {}, {}}; }

// "zone" is labelled, "age" has a blank label; "ancien" names no variable.
const Tableau tableau = essais::tableauDe({variable("zone", "choix_unique", {}, "Zone d'habitation"),
                                           variable("age", "nombre", {}, "  "), variable("revenu", "nombre")},
                                          {});

// A variable is shown by its label, or by its name when the label is blank ("age") or not given
// ("revenu"). A role or list entry that names no variable of the table gives no text of its own.
TEST(TextesGraphique, Titres) {
  // Deleted variables are dropped before the rest are counted: "age", "ancien", "revenu" leaves
  // two, so the title names the pair, while three present variables get the general
  // "Corrélations". The explanatory list works the same way and leaves no empty item or doubled
  // comma where "ancien" stood.
  const struct {
    Recette r;
    const char* fr;
    const char* en;
  } cas[] = {
      {de(Analyse::tri, {{"variable", "age"}}), "age", "age"},
      {de(Analyse::tri, {}), "", ""},
      // The column variable first; a deleted row variable leaves nothing after "selon".
      {de(Analyse::croise, {{"ligne", "age"}, {"colonne", "zone"}}), "Zone d'habitation selon age",
       "Zone d'habitation by age"},
      {de(Analyse::croise, {{"ligne", "ancien"}, {"colonne", "zone"}}), "Zone d'habitation selon ",
       "Zone d'habitation by "},
      {de(Analyse::moyennes, {{"mesure", "revenu"}, {"groupe", "zone"}}), "revenu selon Zone d'habitation",
       "revenu by Zone d'habitation"},
      {de(Analyse::correlations, {}, {"age", "ancien", "revenu"}), "age et revenu", "age and revenu"},
      {de(Analyse::correlations, {}, {"age", "zone", "revenu"}), "Corrélations", "Correlations"},
      {de(Analyse::fiabilite, {}, {"age", "revenu"}), "Fiabilité d'une échelle", "Scale reliability"},
      {de(Analyse::expliquer, {{"reponse", "revenu"}}, {"age", "ancien", "zone"}), "revenu selon age, Zone d'habitation",
       "revenu by age, Zone d'habitation"},
      {de(Analyse::resumer, {}, {"age"}), "Résumer", "Summarise"},
      {de(Analyse::groupes, {}, {"age"}), "Groupes", "Groups"},
      {de(Analyse::apparies, {}, {"age"}), "Mesures répétées", "Repeated measures"},
  };
  for (const auto& c : cas) {
    // QString holds a null and an empty string equal, so the case without a role accepts either.
    EXPECT_EQ(graphique_textes::titreResultat(fr(), tableau, c.r), QString::fromUtf8(c.fr)) << c.fr;
    EXPECT_EQ(graphique_textes::titreResultat(en(), tableau, c.r), QString::fromUtf8(c.en)) << c.en;
  }
}

// The subtitle follows the kind of the result and then the type of chart, not the analysis of the
// recipe: the same crossed recipe serves nearly all the cases. In them the recipe shows through
// for a crossed result alone, where the label of its row variable is quoted.
TEST(TextesGraphique, SousTitres) {
  using enum TypeGraphique;
  const Recette croise = de(Analyse::croise, {{"ligne", "zone"}, {"colonne", "age"}});
  const Recette perdue = de(Analyse::croise, {{"ligne", "ancien"}, {"colonne", "age"}});
  // The same kind can give different texts: a summary is described by its quartiles as box plots
  // but by its classes as a histogram. For correlations drawn as a heat map, "methode" picks the
  // coefficient, and without that field the text falls back to Pearson's r.
  const struct {
    Recette r;
    Resultat res;
    TypeGraphique type;
    const char* fr;
    const char* en;
  } cas[] = {
      {croise, resultat(GenreResultat::tri), anneau, "En pourcentage des réponses", "As a percentage of answers"},
      {croise, resultat(GenreResultat::choixMultiple), barres, "En pourcentage des personnes qui ont répondu",
       "As a percentage of people who answered"},
      {croise, resultat(GenreResultat::resume), boites, "Médiane, quartiles, minimum et maximum",
       "Median, quartiles, minimum and maximum"},
      {croise, resultat(GenreResultat::resume), histogramme, "Nombre de personnes par classe", "Number of people per class"},
      {croise, resultat(GenreResultat::croise), chaleur, "En pourcentage, pour chaque réponse à « Zone d'habitation »",
       "As a percentage, for each answer to \u201CZone d'habitation\u201D"},
      // The row variable deleted: two spaces between the guillemets.
      {perdue, resultat(GenreResultat::croise), barres, "En pourcentage, pour chaque réponse à «  »",
       "As a percentage, for each answer to \u201C\u201D"},
      {croise, resultat(GenreResultat::moyennes), boites, "Médiane, quartiles, minimum et maximum",
       "Median, quartiles, minimum and maximum"},
      {croise, resultat(GenreResultat::moyennes), barresGroupees, "Moyenne par groupe", "Mean per group"},
      {croise, resultat(GenreResultat::correlations, R"({"methode": "spearman"})"), chaleur, "rho de Spearman",
       "Spearman's rho"},
      {croise, resultat(GenreResultat::correlations), chaleur, "r de Pearson", "Pearson's r"},
      // A correlation matrix drawn as a scatter plot: no subtitle.
      {croise, resultat(GenreResultat::correlations, R"({"methode": "spearman"})"), nuage, "", ""},
      {croise, resultat(GenreResultat::fiabilite), barres, "", ""},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(graphique_textes::_sousTitre(fr(), tableau, c.r, c.res, c.type), QString::fromUtf8(c.fr)) << c.fr;
    EXPECT_EQ(graphique_textes::_sousTitre(en(), tableau, c.r, c.res, c.type), QString::fromUtf8(c.en)) << c.en;
  }
}

// The field that holds the sample size depends on the kind. For a multiple choice it is
// "repondants", so 31 is taken and not the total of 40; for means it is "effectif", 38 and not 40.
// There is no falling back to another field: a tri with "effectif" alone has no size, and a number
// written as a string counts as absent.
TEST(TextesGraphique, EffectifEtSource) {
  const struct {
    Resultat r;
    std::optional<double> n;
  } effectifs[] = {
      {resultat(GenreResultat::tri, R"({"total": 250, "effectif": 3})"), 250},
      {resultat(GenreResultat::croise, R"({"total": 12})"), 12},
      {resultat(GenreResultat::choixMultiple, R"({"total": 40, "repondants": 31})"), 31},
      {resultat(GenreResultat::moyennes, R"({"total": 40, "effectif": 38})"), 38},
      {resultat(GenreResultat::tri, R"({"effectif": 3})"), std::nullopt},
      {resultat(GenreResultat::resume, R"({"effectif": "9"})"), std::nullopt},
  };
  // Both sides are optionals, so an absent size must match std::nullopt and cannot pass for 0. A
  // failure prints the JSON of its case.
  for (const auto& c : effectifs) EXPECT_EQ(graphique_textes::effectifResultat(c.r), c.n) << c.r.contenu.dump();

  const QString projet = QStringLiteral("Enquête 2024");
  // Without a size the line is still written, with nothing between "n =" and the full stop.
  EXPECT_EQ(graphique_textes::sourceResultat(fr(), resultat(GenreResultat::tri), projet),
            QStringLiteral("Source : Enquête 2024, n = ."));
  // A size that is not whole keeps its decimal, whereas 1250 below is written without any.
  EXPECT_EQ(graphique_textes::sourceResultat(en(), resultat(GenreResultat::moyennes, R"({"effectif": 12.5})"), projet),
            QStringLiteral("Source: Enquête 2024, n = 12.5."));
  // The statistic and Cramér's V are rounded to two decimals and p to three: 7.8234 gives 7.82,
  // 0.127 gives 0.13 and 0.02 is filled out to 0.020. The total serves twice, after the project
  // and again beside the 2 degrees of freedom.
  const Resultat khi2 = resultat(
      GenreResultat::croise,
      R"({"total": 1250, "test": {"methode": "khi2", "ddl": 2, "statistique": 7.8234, "p": 0.02, "v_cramer": 0.127}})");
  // French groups thousands with U+202F, a narrow no-break space that looks like an ordinary one
  // in an editor, hence the escapes. The test follows the full stop of the source and ends without
  // one.
  EXPECT_EQ(graphique_textes::sourceResultat(fr(), khi2, projet),
            QStringLiteral("Source : Enquête 2024, n = 1\u202F250. χ² (2, n = 1\u202F250) = 7,82 ; p = 0,020 ; V de Cramér = 0,13"));
  EXPECT_EQ(graphique_textes::sourceResultat(en(), khi2, projet),
            QStringLiteral("Source: Enquête 2024, n = 1,250. χ² (2, n = 1,250) = 7.82; p = 0.020; Cramér's V = 0.13"));
}

// The table is written by hand, so a type added to TypeGraphique is checked here once it has a
// row.
TEST(TextesGraphique, NomsDesTypesEtNombres) {
  const struct {
    TypeGraphique t;
    const char* fr;
    const char* en;
  } cas[] = {
      {TypeGraphique::barresGroupees, "Barres groupées", "Grouped bars"},
      {TypeGraphique::barresEmpilees, "Barres empilées", "Stacked bars"},
      {TypeGraphique::barres, "Barres", "Bars"},
      {TypeGraphique::secteurs, "Secteurs", "Pie"},
      {TypeGraphique::anneau, "Anneau", "Donut"},
      {TypeGraphique::courbes, "Courbes", "Lines"},
      {TypeGraphique::aires, "Aires", "Areas"},
      {TypeGraphique::boites, "Boîtes à moustaches", "Box plots"},
      {TypeGraphique::radar, "Radar", "Radar"},
      {TypeGraphique::histogramme, "Histogramme", "Histogram"},
      {TypeGraphique::nuage, "Nuage de points", "Scatter plot"},
      {TypeGraphique::chaleur, "Carte de chaleur", "Heat map"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(graphique_textes::nomType(fr(), c.t), QString::fromUtf8(c.fr));
    EXPECT_EQ(graphique_textes::nomType(en(), c.t), QString::fromUtf8(c.en));
  }
  // ecriture returns a function of a value and a number of decimals; the drawing below is given
  // the same one.
  EXPECT_EQ(graphique_textes::ecriture(fr())(1234.5, 1), QStringLiteral("1\u202F234,5"));
  // -0.001 rounds to zero at two decimals, and the minus sign must go with it: "0.00", not
  // "-0.00".
  EXPECT_EQ(graphique_textes::ecriture(en())(-0.001, 2), QStringLiteral("0.00"));
}

// The text of every Ecrit of the drawing, in order.
QStringList textes(const Dessin& d) {
  QStringList t;
  // std::get_if gives null for the other kinds of shape, which are thus passed over.
  for (const Forme& f : d.formes)
    if (const auto* e = std::get_if<Ecrit>(&f)) t.append(e->texte);
  return t;
}

TEST(TextesGraphique, DessinDUnResultat) {
  const Recette tri = de(Analyse::tri, {{"variable", "zone"}});
  const Resultat r = resultat(GenreResultat::tri, R"({"total": 80, "pourcentages": [25, 75]})");
  // The members are given by position: categories, series, unit, decimals, then two flags, the
  // second of which marks a matrix.
  const Series s{{"Oui", "Non"}, {Serie{"Zone", {25, 75}}}, " %", 0, true, false};
  const auto dessin = [&](const Reglages& reglages) {
    return graphique_textes::dessinerResultat(fr(), s, QStringLiteral("Projet"), tri, reglages, r, 450, tableau,
                                              TypeGraphique::secteurs);
  };
  // Defaults, drawn as the type asked for whatever the settings hold.
  const Dessin d = dessin(Reglages{.type = TypeGraphique::barres});
  EXPECT_EQ(d.titre, QStringLiteral("Zone d'habitation"));
  // Comparing whole drawings catches a difference in any shape, not just in the texts. The
  // settings ask for bars, yet the result must equal a pie drawn directly: the type passed as an
  // argument wins. The 80 in the source comes from "total".
  EXPECT_EQ(d, graphique::dessiner(s, Reglages{.type = TypeGraphique::secteurs},
                                   {graphique_textes::ecriture(fr()), 450, QStringLiteral("Zone d'habitation"),
                                    QStringLiteral("En pourcentage des réponses"), QStringLiteral("Source : Projet, n = 80.")}));
  EXPECT_TRUE(textes(d).contains(QStringLiteral("Source : Projet, n = 80.")));
  // The settings' own texts; an empty title draws no title line.
  const Dessin propre = dessin(Reglages{.titre = QStringLiteral("Mon titre"), .sousTitre = QStringLiteral("Mon sous-titre")});
  EXPECT_EQ(propre.titre, QStringLiteral("Mon titre"));
  EXPECT_TRUE(textes(propre).contains(QStringLiteral("Mon sous-titre")));
  // An empty title that was set is not the same as a title left unset: the first removes the line,
  // the second brings the default back.
  const Dessin sansTitre = dessin(Reglages{.titre = QString()});
  EXPECT_FALSE(textes(sansTitre).contains(QStringLiteral("Zone d'habitation")));
  // The room of the title goes with it, so the drawing is shorter.
  EXPECT_LT(sansTitre.hauteur, d.hauteur);
}

}  // namespace
}  // namespace tessamuro

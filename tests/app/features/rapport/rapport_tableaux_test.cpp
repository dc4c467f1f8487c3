// The table of each kind of result, French and English, against one golden
// text (references/tableaux_resultats.txt, read line by line against the
// layouts), and the one-sentence readings with their edges: p exactly 0.05,
// a test without p, means without a test, a tie among retained groups, the
// English correlation sentence's capital.
#include "features/rapport/rapport_blocs.h"

#include "../../moteur/tableau_essai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace tessamuro {
namespace {

using essais::variable;

// Returned by reference, so the golden test can take the addresses of both localizations and loop
// over them. The locale carries a language only, no country.
const AppLocalizations& fr() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::French)); }
const AppLocalizations& en() { return app_localizations::lookupAppLocalizations(QLocale(QLocale::English)); }

// The identifiers here are the ones the recipes put in their roles, and the last string of each is
// the label that the expected sentences quote: a recipe naming "age" must read « Âge ». Renaming
// one side without the other breaks the sentence cases.
const Tableau tableau = essais::tableauDe({variable("zone", "choix_unique", {}, "Zone"), variable("sexe", "choix_unique", {}, "Sexe"),
                                           variable("age", "nombre", {}, "Âge"), variable("media", "choix_multiple", {}, "Médias")},
                                          {});

// Maps each role of an analysis to a variable identifier, for example "mesure" to "age". The
// remaining two recipe fields stay empty, since no case here needs them.
Recette de(Analyse a, QMap<QString, QString> roles) { return Recette{a, std::move(roles), {}, std::nullopt}; }

// Builds a result from raw JSON, parsed before the call returns, so a caller may pass the c_str()
// of a temporary string. The two lists are the labels that go with the figures: for a cross table,
// l names the rows ("Nord", "Sud") and l2 the columns ("H", "F").
Resultat res(GenreResultat g, const char* json, QStringList l = {}, QStringList l2 = {}) {
  return Resultat{g, Json::parse(json), std::move(l), std::move(l2)};
}

// Flattens a block into lines that can be compared and read: title, header, rows, then the note
// and the total flag, so that a change in either of those also shows in the golden text. Cells are
// joined with " | " without escaping, so the text alone does not prove the cell count; the row
// length test does that.
QString texte(const BlocTableau& t) {
  QString s = t.titre + QLatin1Char('\n');
  s += QStringLiteral("| ") + t.entetes.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
  for (const QStringList& l : t.lignes) s += QStringLiteral("| ") + l.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
  s += QStringLiteral("note: ") + t.note + QLatin1Char('\n');
  s += QStringLiteral("total: ") + (t.total ? QStringLiteral("oui") : QStringLiteral("non")) + QLatin1Char('\n');
  return s;
}

// The name serves twice: as the section heading in the golden text and as the message of a failed
// check. Renaming a case therefore changes the reference too.
struct Cas {
  const char* nom;
  Recette recette;
  Resultat resultat;
};

// The order of this list is the order of the sections in the golden text, so a case added or moved
// here needs the same change in the reference file.
std::vector<Cas> cas() {
  const Recette tri = de(Analyse::tri, {{"variable", "zone"}});
  // The figures are precomputed, as a result would carry them: 3 of 4.5 gives 66.6667 %, and the 2
  // in a row totalling 3 gives the same. Multiple choice percentages are per respondent and may
  // exceed 100 together, here 80 + 40. Some entries are left incomplete on purpose to exercise the
  // gaps, such as the null third group of "moyennes" or the second "acp" axis without "cumul".
  return {
      {"tri", tri, res(GenreResultat::tri, R"({"effectifs":[3,1.5],"pourcentages":[66.6667,33.3333],"total":4.5})", {"Nord", "Sud"})},
      {"choixMultiple", de(Analyse::tri, {{"variable", "media"}}),
       res(GenreResultat::choixMultiple, R"({"effectifs":[4,2],"sur_repondants":[80,40]})", {"Radio", "Télé"})},
      {"resume", de(Analyse::tri, {{"variable", "age"}}),
       res(GenreResultat::resume, R"({"effectif":12,"moyenne":41.25,"ecart_type":13.4567,"minimum":19,"premier_quartile":29.5,
            "mediane":38,"troisieme_quartile":53.5,"maximum":1064})")},
      {"croise", de(Analyse::croise, {{"ligne", "zone"}, {"colonne", "sexe"}}),
       res(GenreResultat::croise, R"({"effectifs":[[2,1],[1,3]],"en_ligne":[[66.6667,33.3333],[25,75]],"totaux_lignes":[3,4]})",
           {"Nord", "Sud"}, {"H", "F"})},
      {"moyennes", de(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "sexe"}}),
       res(GenreResultat::moyennes, R"({"groupes":[{"effectif":6,"moyenne":30.5,"ecart_type":7.25,"mediane":29},
            {"effectif":6,"moyenne":52,"ecart_type":9.1,"mediane":50.5}, null]})",
           {"H", "F", "?"})},
      {"correlations", de(Analyse::correlations, {}),
       res(GenreResultat::correlations, R"({"methode":"spearman","coefficients":[[1,0.9123],[0.9123,1]]})", {"Âge", "Revenu"})},
      {"fiabilite", de(Analyse::fiabilite, {}),
       res(GenreResultat::fiabilite, R"({"alpha":0.812,"effectif":40,"correlation_item_total":[0.61,0.72,0.55],
            "alpha_sans_item":[0.77,0.7,0.8]})",
           {"q1", "q2", "q3"})},
      // A p below 0.001, a missing p, an interval that is not a pair.
      {"regressionLineaire", de(Analyse::expliquer, {}),
       res(GenreResultat::regressionLineaire, R"({"coefficients":[{"estimation":12.3456,"intervalle":[10.1,14.6],"p":0.0004},
            {"estimation":-0.52,"intervalle":[-0.9,-0.14],"p":0.012},{"estimation":3,"intervalle":[1]}],
            "r2":0.4512,"r2_ajuste":0.43,"ddl_modele":2,"ddl_residus":37,"f":15.2,"p":0.00001,"effectif":40})",
           {"Âge", "Sexe : F"})},
      // No row for the intercept.
      {"regressionLogistique", de(Analyse::expliquer, {}),
       res(GenreResultat::regressionLogistique, R"({"coefficients":[{"estimation":-3,"p":0.2},{"estimation":0.05,"p":0.03}],
            "rapports_cotes":[{"valeur":0.05,"intervalle":[0.01,0.2]},{"valeur":1.051,"intervalle":[1.004,1.1]}],
            "pseudo_r2":0.12,"effectif":80,"aic":95.43})",
           {"Âge"})},
      {"acp", de(Analyse::resumer, {}),
       res(GenreResultat::acp, R"({"axes":[{"valeur_propre":2.1234,"part":53.1,"cumul":53.1},{"valeur_propre":1.01,"part":25.2}]})")},
      {"afc", de(Analyse::resumer, {}), res(GenreResultat::afc, R"({"axes":[{"valeur_propre":0.2,"part":80,"cumul":80}]})")},
      {"acm", de(Analyse::resumer, {}), res(GenreResultat::acm, R"({"axes":[{"valeur_propre":0.45,"part":30,"cumul":30}]})")},
      {"classification", de(Analyse::groupes, {}),
       res(GenreResultat::classification, R"({"methode":"cah","effectif":10,"effectifs":[6,4],"profils":[[30.25,150],[55,270.5]]})",
           {"Âge", "Revenu"})},
      // An empty clustering: 0 % everywhere, never a division by zero.
      {"classification vide", de(Analyse::groupes, {}),
       res(GenreResultat::classification, R"({"methode":"k_moyennes","effectif":0,"effectifs":[0,0],"profils":[]})", {"Âge"})},
      {"apparies", de(Analyse::apparies, {}),
       res(GenreResultat::apparies, R"({"moyennes":[3.2,3.85],"test":{"methode":"t_apparie","statistique":2.456,"p":0.021}})",
           {"Avant", "Après"})},
  };
}

// Everything is gathered into one string, each case in French and then in English, and compared
// once at the end, so a single run shows all the differences.
TEST(TableauxResultats, UnTableauParGenre) {
  QString obtenu;
  for (const Cas& c : cas())
    for (const AppLocalizations* m : {&fr(), &en()}) {
      obtenu += QStringLiteral("== ") + QString::fromUtf8(c.nom) + QLatin1Char(' ') + m->localeName() + QLatin1Char('\n');
      obtenu += texte(rapport_blocs::tableauResultat(*m, QStringLiteral("Tableau 1. T"), m->texte("Source : E.", "Source: E."),
                                                     c.resultat, c.recette, tableau));
    }
  // The macro must expand to a string literal, because it is pasted to the path at compile time.
  // The file is opened without text mode, so line endings are compared as they are stored.
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/features/rapport/references/tableaux_resultats.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString attendu = QString::fromUtf8(f.readAll());
  // On a mismatch the text obtained is written out, ready to be compared with the reference.
  // Failing to write it is ignored, as the check below reports the mismatch anyway.
  if (obtenu != attendu) {
    QDir().mkpath(QStringLiteral(TM_SORTIES_TESTS "/rapport"));
    QFile sortie(QStringLiteral(TM_SORTIES_TESTS "/rapport/tableaux_resultats.txt"));
    if (sortie.open(QIODevice::WriteOnly)) sortie.write(obtenu.toUtf8());
  }
  // Converted to std::string so that GoogleTest prints readable text and a line by line
  // difference.
  EXPECT_EQ(obtenu.toStdString(), attendu.toStdString());
}

// The flag is checked in both directions: true for the simple count, false for the other kinds,
// including the cross table whose data does carry row totals.
TEST(TableauxResultats, SeulLeTriAUneLigneDeTotal) {
  for (const Cas& c : cas())
    EXPECT_EQ(rapport_blocs::tableauResultat(fr(), "", "S", c.resultat, c.recette, tableau).total, c.resultat.genre == GenreResultat::tri)
        << c.nom;
  // Every row as long as the header.
  for (const Cas& c : cas()) {
    // Cases with missing values matter most here: a null group or an absent p must still leave a
    // full row of cells, or the columns would shift.
    const BlocTableau t = rapport_blocs::tableauResultat(en(), "", "S", c.resultat, c.recette, tableau);
    for (const QStringList& l : t.lignes) EXPECT_EQ(l.size(), t.entetes.size()) << c.nom;
  }
}

TEST(PhrasesResultats, ParGenre) {
  const Recette croise = de(Analyse::croise, {{"ligne", "zone"}, {"colonne", "sexe"}});
  const Recette moyennes = de(Analyse::moyennes, {{"mesure", "age"}, {"groupe", "sexe"}});
  // No roles here: the names in the correlation sentences come from the labels of the result,
  // which is why "Revenu" can appear although the table has no such variable.
  const Recette correlation = de(Analyse::correlations, {});
  // A fragment without outer braces, to be joined with a test and a "retenus" list of indices into
  // these groups. With [3,2,1,0] the means are read as 10, 52.5, 52.5, 30, so the lowest is D and
  // the highest is C, met before B.
  const char* groupes = R"("groupes":[{"moyenne":30},{"moyenne":52.5},{"moyenne":52.5},{"moyenne":10}])";
  // The cases fix the edges of the readings. A p of exactly 0.05 counts as no clear result. A
  // cross table whose test lacks p still gets the "no clear link" sentence, while a correlation
  // without p gets none, nor does one of three variables. Strength follows the size of the
  // coefficient and wording its sign: 0.42 is moderate and positive, -0.05 very weak and negative.
  const struct {
    const char* nom;
    Recette recette;
    Resultat resultat;
    const char* fr;  // nullptr: no sentence
    const char* en;
  } cas[] = {
      {"lien fort", croise, res(GenreResultat::croise, R"({"test":{"methode":"khi2","p":0.001,"v_cramer":0.6}})"),
       "« Zone » et « Sexe » sont liés. Le lien est fort.", "“Zone” and “Sexe” are related. The link is strong."},
      // Fisher's p is the one that counts.
      {"fisher", croise, res(GenreResultat::croise, R"({"test":{"methode":"fisher","p":0.001,"fisher":{"p":0.2}}})"),
       "Aucun lien net entre « Zone » et « Sexe » : les écarts observés peuvent venir du hasard.",
       "No clear link between “Zone” and “Sexe”: the observed gaps may be due to chance."},
      {"sans p", croise, res(GenreResultat::croise, R"({"test":{"methode":"khi2"}})"),
       "Aucun lien net entre « Zone » et « Sexe » : les écarts observés peuvent venir du hasard.",
       "No clear link between “Zone” and “Sexe”: the observed gaps may be due to chance."},
      {"sans test", croise, res(GenreResultat::croise, "{}"), nullptr, nullptr},
      {"p = 0,05", moyennes, res(GenreResultat::moyennes, R"({"test":{"p":0.05},"retenus":[0,1]})"),
       "Pas de différence nette de « Âge » selon « Sexe » : les écarts observés peuvent venir du hasard.",
       "No clear difference in “Âge” by “Sexe”: the observed gaps may be due to chance."},
      // A tie on the highest mean: the first listed in "retenus" (2 before 1).
      {"egalite",
       moyennes,
       res(GenreResultat::moyennes, (std::string(R"({"test":{"p":0.01},"retenus":[3,2,1,0],)") + groupes + "}").c_str(),
           {"A", "B", "C", "D"}),
       "« Âge » diffère selon « Sexe » : la moyenne va de 10,00 (D) à 52,50 (C).",
       "“Âge” differs by “Sexe”: the mean ranges from 10.00 (D) to 52.50 (C)."},
      // Without a test, nothing says the groups differ.
      {"moyennes sans test", moyennes, res(GenreResultat::moyennes, (std::string(R"({"retenus":[0,1],)") + groupes + "}").c_str(), {"A", "B"}),
       nullptr, nullptr},
      {"rien de retenu", moyennes, res(GenreResultat::moyennes, R"({"test":{"p":0.01},"retenus":[]})"), nullptr, nullptr},
      {"correlation positive", correlation,
       res(GenreResultat::correlations, R"({"coefficients":[[1,0.42],[0.42,1]],"p":[[0,0.001],[0.001,0]]})", {"Âge", "Revenu"}),
       "Lien positif moyen entre « Âge » et « Revenu » : quand l'une augmente, l'autre augmente aussi.",
       "Moderate positive link between “Âge” and “Revenu”: when one increases, so does the other."},
      {"correlation negative", correlation,
       res(GenreResultat::correlations, R"({"coefficients":[[1,-0.05],[-0.05,1]],"p":[[0,0.01],[0.01,0]]})", {"Âge", "Revenu"}),
       "Lien négatif très faible entre « Âge » et « Revenu » : quand l'une augmente, l'autre diminue.",
       "Very weak negative link between “Âge” and “Revenu”: when one increases, the other decreases."},
      {"correlation p = 0,05", correlation,
       res(GenreResultat::correlations, R"({"coefficients":[[1,0.9],[0.9,1]],"p":[[0,0.05],[0.05,0]]})", {"Âge", "Revenu"}),
       "Aucun lien net entre « Âge » et « Revenu » : les écarts observés peuvent venir du hasard.",
       "No clear link between “Âge” and “Revenu”: the observed gaps may be due to chance."},
      {"correlation sans p", correlation, res(GenreResultat::correlations, R"({"coefficients":[[1,0.9],[0.9,1]]})", {"Âge", "Revenu"}),
       nullptr, nullptr},
      {"trois variables", correlation,
       res(GenreResultat::correlations, R"({"coefficients":[[1,0.9,0],[0.9,1,0],[0,0,1]],"p":[[0,0,0],[0,0,0],[0,0,0]]})",
           {"a", "b", "c"}),
       nullptr, nullptr},
      {"tri", de(Analyse::tri, {{"variable", "zone"}}), res(GenreResultat::tri, "{}"), nullptr, nullptr},
  };
  for (const auto& c : cas) {
    const auto f = rapport_blocs::phraseResultat(fr(), tableau, c.recette, c.resultat);
    const auto e = rapport_blocs::phraseResultat(en(), tableau, c.recette, c.resultat);
    // The French text alone decides for both languages, so a case must give both sentences or
    // neither: a null English text beside a French one would reach the string comparison below.
    if (c.fr == nullptr) {
      EXPECT_FALSE(f) << c.nom;
      EXPECT_FALSE(e) << c.nom;
      continue;
    }
    // The fallback makes a missing sentence fail with a readable text instead of reading an empty
    // optional. It equals no expected sentence, so it cannot pass by accident.
    EXPECT_EQ(f.value_or("(rien)").toStdString(), c.fr) << c.nom;
    EXPECT_EQ(e.value_or("(rien)").toStdString(), c.en) << c.nom;
  }
}

}  // namespace
}  // namespace tessamuro

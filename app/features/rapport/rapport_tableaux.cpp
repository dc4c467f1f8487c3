// The table of each kind of result and the one-sentence readings, as the
// report writes them: every cell finished text, a missing or non-finite value
// an empty cell.
#include "features/analyse/resultat_avance_commun.h"
#include "features/rapport/rapport_blocs.h"
#include "moteur/analyse_textes.h"
#include "resultats/graphique_textes.h"

#include <cmath>

namespace tessamuro::rapport_blocs {

namespace {

using resultat_avance::nombre;

// An index outside the list, or a value that is not an array, gives the shared null `rien` instead
// of an invalid access, so calls can be nested as in `item(item(x, i), j)`. The negative test has
// to come before the cast to std::size_t, which would turn -1 into a huge index. `rien` is static
// because a reference to it leaves the function.
const Json& item(const Json& liste, qsizetype i) {
  static const Json rien;
  return liste.is_array() && i >= 0 && std::size_t(i) < liste.size() ? liste[std::size_t(i)] : rien;
}

std::optional<double> nombreA(const Json& liste, qsizetype i) { return nombre(item(liste, i)); }

// The formats of the report's cells.
struct Ecrire {
  // Held by reference, so an Ecrire must not outlive the AppLocalizations it was built from. Both
  // public functions make their own for the length of one call.
  const AppLocalizations& m;
  QString t(const char* fr, const char* en) const { return m.texte(QString::fromUtf8(fr), QString::fromUtf8(en)); }
  QString compte(std::optional<double> x) const { return analyse_textes::entier(m, x); }
  QString d1(std::optional<double> x) const { return analyse_textes::nb(m, x, 1); }
  QString d2(std::optional<double> x) const { return analyse_textes::nb(m, x, 2); }
  QString d3(std::optional<double> x) const { return analyse_textes::nb(m, x, 3); }
  QString pct(std::optional<double> x) const { return analyse_textes::pct(m, x); }
  QString p(std::optional<double> x) const { return analyse_textes::ecrireP(m, x); }
  // "« X »" in French, "“X”" in English.
  QString cite(const QString& x) const { return m.francais() ? QStringLiteral("« %1 »").arg(x) : QStringLiteral("“%1”").arg(x); }
};

// `avant` is a sentence put in front of the source and joined to it by one space; when it is empty
// the source stands alone, without a leading space. `total` is passed as true when the last of
// `lignes` is a total row. Headings and rows are taken by value and moved on into the block.
BlocTableau bloc(const QString& titre, const QString& source, QStringList entetes, std::vector<QStringList> lignes,
                 const QString& avant = {}, bool total = false) {
  return BlocTableau{titre, std::move(entetes), std::move(lignes),
                     avant.isEmpty() ? source : avant + QLatin1Char(' ') + source, total};
}

// Only the upper bound is tested, so i must not be negative. lignesRegression passes t - 1 with t
// at least 1, and phraseResultat drops negative indexes before it keeps one.
QString label(const QStringList& libelles, qsizetype i) { return i < libelles.size() ? libelles[i] : QString(); }

// Builds one row per coefficient. Entry 0 is the constant, which has no label, so coefficient t
// takes label t - 1: with labels {A, B} and three coefficients, a linear model gives the constant,
// A and B, with t = 2 reading label 1.
std::vector<QStringList> lignesRegression(const Ecrire& e, const Resultat& r, bool logistique) {
  const Json& coefficients = r.liste("coefficients");
  const Json& cotes = r.liste("rapports_cotes");
  std::vector<QStringList> lignes;
  // A logistic table starts at 1 and leaves the constant out, so the "starting value" name below
  // can only appear in a linear one.
  for (qsizetype t = logistique ? 1 : 0; t < qsizetype(coefficients.size()); ++t) {
    const Json& coef = item(coefficients, t);
    // The estimate and its interval come from the odds ratio in a logistic model and from the
    // coefficient itself in a linear one. The p value is read from the coefficient in both, so the
    // two lists must keep the same order.
    const Json& porteur = logistique ? item(cotes, t) : coef;
    const QString nom = t == 0 ? e.t("Valeur de départ (constante)", "Starting value (intercept)") : label(r.libelles, t - 1);
    // `porteur` may be the null that item() gives for a missing entry, hence the test before a key
    // is looked up. Without an interval the cell stays empty and the row keeps its four cells.
    const Json* intervalle = porteur.is_object() ? json_souple::valeur(porteur, "intervalle") : nullptr;
    lignes.push_back({nom, e.d2(nombre(porteur, logistique ? "valeur" : "estimation")),
                      intervalle ? analyse_textes::intervalle(e.m, *intervalle) : QString(), e.p(nombre(coef, "p"))});
  }
  return lignes;
}

// The fit of the whole model as one line, which ends up before the source of the table. The
// logistic branch returns early with its own measures; the linear one gives the F test with its
// two degrees of freedom in the usual order, model then residuals.
QString avantRegression(const Ecrire& e, const Resultat& r, bool logistique) {
  if (logistique)
    return e.t("Pseudo-R² de McFadden = ", "McFadden pseudo-R² = ") + e.d2(r.nombre("pseudo_r2")) + e.t(" ; n = ", "; n = ") +
           e.compte(r.nombre("effectif")) + e.t(" ; AIC = ", "; AIC = ") + e.d1(r.nombre("aic")) + QLatin1Char('.');
  return QStringLiteral("R² = ") + e.d2(r.nombre("r2")) + e.t(" ; R² ajusté = ", "; adjusted R² = ") +
         e.d2(r.nombre("r2_ajuste")) + e.t(" ; F (", "; F(") + e.compte(r.nombre("ddl_modele")) + QStringLiteral(", ") +
         e.compte(r.nombre("ddl_residus")) + QStringLiteral(") = ") + e.d2(r.nombre("f")) + e.t(" ; ", "; ") +
         e.p(r.nombre("p")) + e.t(" ; n = ", "; n = ") + e.compte(r.nombre("effectif")) + QLatin1Char('.');
}

// Shared by the three factor analyses, whose results differ here only in the name of the method.
// The axis number comes from the position in the list, so the first entry is written as axis 1.
BlocTableau factorielle(const Ecrire& e, const QString& titre, const QString& source, const Resultat& r) {
  std::vector<QStringList> lignes;
  const Json& axes = r.liste("axes");
  for (std::size_t k = 0; k < axes.size(); ++k) {
    const Json& a = axes[k];
    lignes.push_back({e.t("Axe ", "Axis ") + QString::number(k + 1), e.d3(nombre(a, "valeur_propre")),
                      e.pct(nombre(a, "part")), e.pct(nombre(a, "cumul"))});
  }
  // The last branch takes whatever is neither acp nor afc. That is right only because
  // tableauResultat sends no other kind than acp, afc and acm here.
  const QString avant = r.genre == GenreResultat::acp ? e.t("Analyse en composantes principales", "Principal component analysis")
                        : r.genre == GenreResultat::afc
                            ? e.t("Analyse factorielle des correspondances", "Correspondence analysis")
                            : e.t("Analyse des correspondances multiples", "Multiple correspondence analysis");
  return bloc(titre, source,
              {e.t("Axe", "Axis"), e.t("Valeur propre", "Eigenvalue"), e.t("Part de l'information", "Share of information"),
               e.t("% cumulé", "Cumulative %")},
              std::move(lignes), avant);
}

// One row per group, numbered from 1 by its position. The three fixed cells come first and the
// profile follows in the order of `r.libelles`; the headings at the end are joined in that same
// order, so a column added to one must be added to the other.
BlocTableau classification(const Ecrire& e, const QString& titre, const QString& source, const Resultat& r) {
  const Json& effectifs = r.liste("effectifs");
  // A missing total is read as 0, which leads to the zero branch below.
  const double n = r.nombre("effectif").value_or(0);
  std::vector<QStringList> lignes;
  for (qsizetype k = 0; k < qsizetype(effectifs.size()); ++k) {
    // A group without a count gets no share either, unless the total is 0. With a total of 48, a
    // group of 12 gives 100 * 12 / 48 = 25.
    const std::optional<double> x = nombreA(effectifs, k);
    // An empty analysis gives 0 % everywhere rather than a division by zero.
    const std::optional<double> part = n == 0 ? std::optional(0.0) : x ? std::optional(100 * *x / n) : std::nullopt;
    QStringList ligne{e.t("Groupe ", "Group ") + QString::number(k + 1), e.compte(x), e.pct(part)};
    const Json& profil = item(r.liste("profils"), k);
    // The loop follows the labels and not the profile, so a group whose profile is short or absent
    // still gets a full-width row.
    for (qsizetype j = 0; j < r.libelles.size(); ++j) ligne.append(e.d1(nombreA(profil, j)));
    lignes.push_back(std::move(ligne));
  }
  // Any method other than "cah", a missing one included, is written as K-means.
  const QString avant = json_souple::texte(r.contenu, "methode") == QLatin1String("cah")
                            ? e.t("Classification hiérarchique (Ward)", "Hierarchical clustering (Ward)")
                            : e.t("K-moyennes", "K-means");
  return bloc(titre, source, QStringList{e.t("Groupe", "Group"), e.t("Effectif", "Count"), QStringLiteral("%")} + r.libelles,
              std::move(lignes), avant);
}

}  // namespace

// Chooses the columns, the rows and the leading sentence from the kind of result. Each case
// returns its own block. There is no default label, so a compiler that checks switches over enums
// can point out a new kind that has no table yet.
BlocTableau tableauResultat(const AppLocalizations& m, const QString& titre, const QString& source, const Resultat& r,
                            const Recette& recette, const Tableau& tableau) {
  const Ecrire e{m};
  // Heads a column with the name the recipe gives to a role; phraseResultat has a lambda of the
  // same name that also adds quotation marks.
  const auto role = [&](const char* nom) { return graphique_textes::nomDuRole(tableau, recette, nom); };
  // The labels decide how many rows most tables have. A list of values shorter than the labels
  // leaves empty cells, and entries beyond them are not written.
  const qsizetype n = r.libelles.size();
  std::vector<QStringList> lignes;
  switch (r.genre) {
    case GenreResultat::tri: {
      for (qsizetype i = 0; i < n; ++i)
        lignes.push_back({r.libelles[i], e.compte(nombreA(r.liste("effectifs"), i)), e.d1(nombreA(r.liste("pourcentages"), i))});
      // The total percentage is the constant 100 and not a sum of the cells: three answers at 33.3
      // would add up to 99.9. This row must stay the last one, since the block is built with
      // `total` set to true.
      lignes.push_back({QStringLiteral("Total"), e.compte(r.nombre("total")), e.d1(100)});
      return bloc(titre, source, {role("variable"), e.t("Effectif", "Count"), QStringLiteral("%")}, std::move(lignes), {}, true);
    }
    // No total row here, because the shares are taken over people. If 7 people out of 10 choose
    // one answer and 6 another, the cells are 70 and 60, which add up to 130.
    case GenreResultat::choixMultiple:
      for (qsizetype i = 0; i < n; ++i)
        lignes.push_back({r.libelles[i], e.compte(nombreA(r.liste("effectifs"), i)), e.d1(nombreA(r.liste("sur_repondants"), i))});
      return bloc(titre, source, {role("variable"), e.t("Effectif", "Count"), e.t("% des personnes", "% of people")},
                  std::move(lignes),
                  e.t("Le total des personnes dépasse 100 % : chacune peut donner plusieurs réponses.",
                      "The people total exceeds 100%: each person can give several answers."));
    // A fixed list of eight rows, one measure in each. A measure absent from the result keeps its
    // row and has an empty value.
    case GenreResultat::resume: {
      const auto ligne = [&](const QString& nom, const QString& valeur) { lignes.push_back({nom, valeur}); };
      ligne(e.t("Réponses", "Responses"), e.compte(r.nombre("effectif")));
      ligne(e.t("Moyenne", "Mean"), e.d2(r.nombre("moyenne")));
      ligne(e.t("Écart-type", "Std. deviation"), e.d2(r.nombre("ecart_type")));
      ligne(QStringLiteral("Minimum"), e.d2(r.nombre("minimum")));
      ligne(e.t("Premier quartile", "First quartile"), e.d2(r.nombre("premier_quartile")));
      ligne(e.t("Médiane", "Median"), e.d2(r.nombre("mediane")));
      ligne(e.t("Troisième quartile", "Third quartile"), e.d2(r.nombre("troisieme_quartile")));
      ligne(QStringLiteral("Maximum"), e.d2(r.nombre("maximum")));
      return bloc(titre, source, {role("variable"), e.t("Valeur", "Value")}, std::move(lignes));
    }
    // One row per label of `libelles` and one column per label of `libelles2`, plus the row total.
    // Each cell holds a count followed by its share of the row: 12 in a row of 48 shows 12 with 25
    // in brackets.
    case GenreResultat::croise: {
      for (qsizetype i = 0; i < n; ++i) {
        QStringList ligne{r.libelles[i]};
        // Both lists are read as [row][column]. Swapping i and j would transpose the counts while
        // the headings stayed in place.
        const Json& effectifs = item(r.liste("effectifs"), i);
        const Json& enLigne = item(r.liste("en_ligne"), i);
        for (qsizetype j = 0; j < r.libelles2.size(); ++j)
          ligne.append(e.compte(nombreA(effectifs, j)) + QStringLiteral(" (") + e.d1(nombreA(enLigne, j)) + QLatin1Char(')'));
        // The row total is the base of the row percentages, so its share is written as 100 without
        // being computed.
        ligne.append(e.compte(nombreA(r.liste("totaux_lignes"), i)) + QStringLiteral(" (") + e.d1(100) + QLatin1Char(')'));
        lignes.push_back(std::move(ligne));
      }
      return bloc(titre, source, QStringList{role("ligne")} + r.libelles2 + QStringList{QStringLiteral("Total")},
                  std::move(lignes),
                  e.t("Effectifs, et pourcentages en ligne entre parenthèses.", "Counts, with row percentages in brackets."));
    }
    case GenreResultat::moyennes:
      for (qsizetype i = 0; i < n; ++i) {
        const Json& g = item(r.liste("groupes"), i);
        // A group that is not an object gets no row at all. Since i still advances, the labels
        // that follow stay with their own group: for {object, null, object} the rows take labels 0
        // and 2.
        if (!g.is_object()) continue;
        lignes.push_back({r.libelles[i], e.compte(nombre(g, "effectif")), e.d2(nombre(g, "moyenne")),
                          e.d2(nombre(g, "ecart_type")), e.d2(nombre(g, "mediane"))});
      }
      return bloc(titre, source,
                  {role("groupe"), e.t("Effectif", "Count"), e.t("Moyenne", "Mean"), e.t("Écart-type", "Std. deviation"),
                   e.t("Médiane", "Median")},
                  std::move(lignes));
    case GenreResultat::correlations:
      for (qsizetype i = 0; i < n; ++i) {
        QStringList ligne{r.libelles[i]};
        // The whole square is written, diagonal and both halves included.
        for (qsizetype j = 0; j < n; ++j) ligne.append(e.d2(nombreA(item(r.liste("coefficients"), i), j)));
        lignes.push_back(std::move(ligne));
      }
      // The empty first heading stands above the column of row names; without it each heading
      // would sit one column too far to the left.
      return bloc(titre, source, QStringList{QString()} + r.libelles, std::move(lignes),
                  analyse_textes::nomCoefficient(m, json_souple::texte(r.contenu, "methode")) + QLatin1Char('.'));
    case GenreResultat::fiabilite:
      // Both lists run parallel to the labels: position i describes the item named by label i.
      for (qsizetype i = 0; i < n; ++i)
        lignes.push_back({r.libelles[i], e.d2(nombreA(r.liste("correlation_item_total"), i)),
                          e.d2(nombreA(r.liste("alpha_sans_item"), i))});
      return bloc(titre, source,
                  {QStringLiteral("Item"), e.t("Corrélation avec les autres items", "Correlation with the other items"),
                   e.t("Alpha sans l'item", "Alpha if item removed")},
                  std::move(lignes),
                  e.t("Alpha de Cronbach = ", "Cronbach's alpha = ") + e.d2(r.nombre("alpha")) + QStringLiteral(" (") +
                      QString::number(n) + QStringLiteral(" items, n = ") + e.compte(r.nombre("effectif")) +
                      QStringLiteral(").") );
    case GenreResultat::regressionLineaire:
    case GenreResultat::regressionLogistique: {
      // One flag drives the heading, the rows and the leading sentence, so that an odds ratio is
      // never placed under the heading of a linear effect.
      const bool logistique = r.genre == GenreResultat::regressionLogistique;
      return bloc(titre, source,
                  {QStringLiteral("Variable"), logistique ? e.t("Rapport de cotes", "Odds ratio") : e.t("Effet", "Effect"),
                   e.t("Intervalle de confiance (95 %)", "95% confidence interval"), QStringLiteral("p")},
                  lignesRegression(e, r, logistique), avantRegression(e, r, logistique));
    }
    case GenreResultat::acp:
    case GenreResultat::afc:
    case GenreResultat::acm: return factorielle(e, titre, source, r);
    case GenreResultat::classification: return classification(e, titre, source, r);
    case GenreResultat::apparies: {
      for (qsizetype i = 0; i < n; ++i) lignes.push_back({r.libelles[i], e.d2(nombreA(r.liste("moyennes"), i))});
      const Json* trouve = r.objet("test");
      // Without a test an empty object takes its place, so the reads below have something to look
      // into. The means are still shown, and the leading sentence is written without its figures.
      const Json test = trouve ? *trouve : Json::object();
      return bloc(titre, source, {e.t("Mesure", "Measure"), e.t("Moyenne", "Mean")}, std::move(lignes),
                  analyse_textes::nomTestApparie(m, json_souple::texte(test, "methode")) + e.t(" : ", ": ") +
                      e.d2(nombre(test, "statistique")) + e.t(" ; ", "; ") + e.p(nombre(test, "p")) + QLatin1Char('.'));
    }
  }
  // Reached only for a value that matches no case above: a block with its title and source, but no
  // headings and no rows.
  return bloc(titre, source, {}, {});
}

// Gives one plain sentence for a cross table, a comparison of means or a single correlation, and
// nothing otherwise. An empty optional means that there is nothing to say, not that there is no
// link. Note that `tableau` comes before `recette` here, the reverse of tableauResultat.
std::optional<QString> phraseResultat(const AppLocalizations& m, const Tableau& tableau, const Recette& recette,
                                      const Resultat& r) {
  const Ecrire e{m};
  const auto role = [&](const char* nom) { return e.cite(graphique_textes::nomDuRole(tableau, recette, nom)); };
  // Both names go through one arg() call, which replaces the markers in a single pass. With
  // chained calls, a column whose name contains "%2" would have that text replaced by the second
  // name.
  const auto pasDeLien = [&](const QString& a, const QString& b) {
    return m.francais() ? QStringLiteral("Aucun lien net entre %1 et %2 : les écarts observés peuvent venir du hasard.").arg(a, b)
                        : QStringLiteral("No clear link between %1 and %2: the observed gaps may be due to chance.").arg(a, b);
  };
  switch (r.genre) {
    case GenreResultat::croise: {
      const Json* test = r.objet("test");
      if (test == nullptr) return std::nullopt;
      // A missing p counts as 1 and therefore as no clear link. The limit belongs to this side:
      // 0.05 gives "no clear link", 0.049 goes on to the strength.
      if (analyse_textes::pDuTest(*test).value_or(1) >= 0.05) return pasDeLien(role("ligne"), role("colonne"));
      const QString force = analyse_textes::force(m, nombre(*test, "v_cramer").value_or(0));
      return m.francais() ? QStringLiteral("%1 et %2 sont liés. Le lien est %3.").arg(role("ligne"), role("colonne"), force)
                          : QStringLiteral("%1 and %2 are related. The link is %3.").arg(role("ligne"), role("colonne"), force);
    }
    case GenreResultat::moyennes: {
      // Without a test nothing says the groups differ: no sentence.
      const Json* test = r.objet("test");
      if (test == nullptr) return std::nullopt;
      // The same reading of p as for the cross table, missing value included.
      if (nombre(*test, "p").value_or(1) >= 0.05)
        return m.francais()
                   ? QStringLiteral("Pas de différence nette de %1 selon %2 : les écarts observés peuvent venir du hasard.")
                         .arg(role("mesure"), role("groupe"))
                   : QStringLiteral("No clear difference in %1 by %2: the observed gaps may be due to chance.")
                         .arg(role("mesure"), role("groupe"));
      // The lowest and the highest mean so far, each with the index of its group so that its label
      // can be found afterwards.
      std::optional<std::pair<double, qsizetype>> bas, haut;
      for (const Json& index : r.liste("retenus")) {
        const std::optional<double> i = nombre(index);
        // The indexes are read as doubles, so a missing, negative or fractional one such as 1.5 is
        // dropped before the cast to an integer. An index past the end needs no test here: item()
        // gives null for it.
        if (!i || *i < 0 || *i != std::floor(*i)) continue;
        const std::optional<double> moyenne = nombre(item(r.liste("groupes"), qsizetype(*i)), "moyenne");
        if (!moyenne) continue;
        // Strict comparisons: on a tie the first retained group stays.
        if (!bas || *moyenne < bas->first) bas = {*moyenne, qsizetype(*i)};
        // For means 12, 8, 15 and 8 at indexes 0 to 3, the lowest ends as 8 at index 1 and the
        // highest as 15 at index 2.
        if (!haut || *moyenne > haut->first) haut = {*moyenne, qsizetype(*i)};
      }
      // Both are set by the first usable mean, so testing `bas` also covers `haut`, which is read
      // just below.
      if (!bas) return std::nullopt;
      const QString de = e.d2(bas->first), a = e.d2(haut->first);
      const QString l1 = label(r.libelles, bas->second), l2 = label(r.libelles, haut->second);
      return m.francais()
                 ? QStringLiteral("%1 diffère selon %2 : la moyenne va de %3 (%4) à %5 (%6).")
                       .arg(role("mesure"), role("groupe"), de, l1, a, l2)
                 : QStringLiteral("%1 differs by %2: the mean ranges from %3 (%4) to %5 (%6).")
                       .arg(role("mesure"), role("groupe"), de, l1, a, l2);
    }
    case GenreResultat::correlations: {
      // The sentence names one pair, so a matrix of three or more variables gets none.
      if (r.libelles.size() != 2) return std::nullopt;
      // With two variables the pair sits at row 0, column 1, off the diagonal; the p value is read
      // from the same place.
      const std::optional<double> coef = nombreA(item(r.liste("coefficients"), 0), 1);
      const std::optional<double> p = nombreA(item(r.liste("p"), 0), 1);
      // Unlike the cross table, a missing p gives no sentence here instead of "no clear link".
      if (!coef || !p) return std::nullopt;
      const QString a = e.cite(r.libelles[0]), b = e.cite(r.libelles[1]);
      if (*p >= 0.05) return pasDeLien(a, b);
      const QString force = analyse_textes::force(m, *coef);
      if (m.francais())
        return (*coef >= 0 ? QStringLiteral("Lien positif %1 entre %2 et %3 : quand l'une augmente, l'autre augmente aussi.")
                           : QStringLiteral("Lien négatif %1 entre %2 et %3 : quand l'une augmente, l'autre diminue."))
            .arg(force, a, b);
      // The sentence starts with the strength word, capitalised.
      const QString debut = force.left(1).toUpper() + force.mid(1);
      return (*coef >= 0 ? QStringLiteral("%1 positive link between %2 and %3: when one increases, so does the other.")
                         : QStringLiteral("%1 negative link between %2 and %3: when one increases, the other decreases."))
          .arg(debut, a, b);
    }
    // The other kinds have only their table. A new kind also lands here, without any warning from
    // the compiler.
    default: return std::nullopt;
  }
}

}  // namespace tessamuro::rapport_blocs

/*
 * Turns one computed result into a column of display blocks: a regression or a comparison of
 * paired measures is laid out here as a test card, a table and a short reading, and the other
 * kinds go to builders of their own. The constructor stores the result, `construire` picks the
 * builder from its kind, `ordonner` arranges the blocks for the layout, and they are then stacked
 * vertically. The builders only read the stored result, so it must be in place before they run.
 * The figures come from its JSON as optionals, and an absent p-value is read as 1, so missing data
 * never passes for a clear effect.
 */
#include "features/analyse/resultat_avance.h"

#include "design/alerte.h"
#include "features/analyse/analyse_vue.h"
#include "features/analyse/resultat_avance_commun.h"
#include "l10n/texte_iu.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessamuro {

using namespace resultat_avance;

namespace {

constexpr int ecartBlocs = 16;

// The coefficient's display name: the constant's own, else the term's label.
QString nomCoefficient(const Json& coefficient, qsizetype i, const QStringList& termes) {
  // The constant is recognised by its flag and not by its place, and it has no entry in `termes`.
  if (json_souple::vrai(coefficient, "constante"))
    return texteIu("Valeur de départ (constante)", "Starting value (intercept)");
  // The constant fills coefficient 0, so the labels lag by one: coefficient 1 takes `termes[0]`,
  // coefficient 3 takes `termes[2]`. An index without a label gives an empty name instead of
  // reading past the list.
  return i >= 1 && i - 1 < termes.size() ? termes.at(i - 1) : QString();
}

// A coefficient is clear below 5 %; without a p-value it never is.
bool net(const Json& coefficient) { return nombre(coefficient, "p").value_or(1) < 0.05; }

// An estimate with "+" in front when above zero.
QString signe(std::optional<double> x) {
  // Zero gets no sign, and the check on the text keeps a lone "+" from appearing when nothing
  // could be written.
  const QString t = analyse_textes::nb(m(), x);
  return x && *x > 0 && !t.isEmpty() ? QStringLiteral("+") + t : t;
}

// An absent p leaves the cell empty. Below 0.001 the limit itself is written, because three
// decimals would reduce 0.0004 to zero; 0.001 exactly is written as a number.
QString celluleP(std::optional<double> p) {
  if (!p) return {};
  if (*p < 0.001) return QStringLiteral("< ") + analyse_textes::nb(m(), 0.001, 3);
  return analyse_textes::nb(m(), p, 3);
}

// Element i of a list, or an empty object when the index is out of range or the element is not an
// object, so callers can look up fields without checking first. The fallback is static because a
// reference is returned: it must outlive the call.
const Json& element(const Json& liste, qsizetype i) {
  static const Json vide = Json::object();
  return i >= 0 && static_cast<std::size_t>(i) < liste.size() && liste[std::size_t(i)].is_object()
             ? liste[std::size_t(i)]
             : vide;
}

}  // namespace

ResultatAvance::ResultatAvance(Resultat resultat, bool compact, std::function<void()> ajouterAuxDonnees,
                               std::optional<QString> reponse, QWidget* parent)
    : QWidget(parent),
      resultat_(std::move(resultat)),
      compact_(compact),
      ajouterAuxDonnees_(std::move(ajouterAuxDonnees)),
      reponse_(std::move(reponse)) {
  setObjectName(QStringLiteral("resultatAvance"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(ecartBlocs);
  // `construire` reads the members, which the initialiser list has already filled. Adding a block
  // to this layout makes the widget its parent and so its owner.
  for (QWidget* bloc : AnalyseVue::ordonner(construire(), compact_)) v->addWidget(bloc);
}

// Tells a caller whether this widget can show a kind. The list must match the cases of
// `construire`: a kind accepted here without a case there would give an empty widget.
bool ResultatAvance::prend(GenreResultat genre) {
  switch (genre) {
    case GenreResultat::regressionLineaire:
    case GenreResultat::regressionLogistique:
    case GenreResultat::acp:
    case GenreResultat::afc:
    case GenreResultat::acm:
    case GenreResultat::classification:
    case GenreResultat::apparies: return true;
    default: return false;
  }
}

QList<QWidget*> ResultatAvance::construire() {
  switch (resultat_.genre) {
    case GenreResultat::regressionLineaire: return _regression(false);
    case GenreResultat::regressionLogistique: return _regression(true);
    case GenreResultat::acp: return _acp();
    case GenreResultat::afc: return _afc();
    case GenreResultat::acm: return _acm();
    case GenreResultat::classification: return _classification();
    case GenreResultat::apparies: return _apparies();
    default: return {};
  }
}

QWidget* ResultatAvance::_tableau(std::vector<TmColonne> colonnes, std::vector<std::vector<TmCase>> lignes) {
  // Counted before the rows are moved into the lambda; read afterwards, the size would no longer
  // be that of the table. The lambda owns the rows, so the table can ask for them after this
  // function has returned.
  const int n = static_cast<int>(lignes.size());
  return AnalyseVue::_tableauLarge(
      std::move(colonnes),
      [lignes = std::move(lignes)](int i) { return lignes.at(std::size_t(i)); }, n);
}

QString ResultatAvance::_manquants() const {
  // A result without this count reads as zero, and so gives the sentence for no missing answers.
  const qint64 n = std::llround(resultat_.nombre("manquants").value_or(0));
  if (n == 0) return texteIu("Aucune non-réponse.", "No missing answers.");
  return texteCompteIu(n, "1 personne écartée : une de ses réponses manque.",
                       " personnes écartées : une de leurs réponses manque.",
                       "1 person left out: one of their answers is missing.",
                       " people left out: one of their answers is missing.");
}

QString ResultatAvance::_intervalle(const Json& intervalle) { return analyse_textes::intervalle(m(), intervalle); }

// Serves both regressions. `coefficients` and `rapports_cotes` are read with the same index, the
// constant at 0, while `libelles` starts at the first term. A linear result shows the estimates, a
// logistic one the odds ratios, but in both the p-value comes from the coefficient.
QList<QWidget*> ResultatAvance::_regression(bool logistique) const {
  const Json& c = resultat_.liste("coefficients");
  const Json& o = resultat_.liste("rapports_cotes");
  const qsizetype n = static_cast<qsizetype>(c.size());
  const QString y = reponse_.value_or(QString());
  const auto nom = [&](qsizetype i) { return nomCoefficient(element(c, i), i, resultat_.libelles); };

  // 1. The effect of each clear term; the constant never has one.
  QStringList effets;
  for (qsizetype i = 1; i < n; ++i) {
    if (!net(element(c, i))) continue;
    // All the values go into a single `arg` call, which replaces the markers in one pass: a
    // variable whose name contains "%2" is not filled in by mistake.
    if (logistique)
      effets << texteIu("À autres variables égales, « %1 » multiplie la chance par %2.",
                        "Other variables being equal, “%1” multiplies the odds by %2.")
                    .arg(nom(i), analyse_textes::nb(m(), nombre(element(o, i), "valeur")));
    else
      effets << texteIu("À autres variables égales, quand « %1 » augmente de 1, « %2 » change en moyenne de %3.",
                        "Other variables being equal, when “%1” rises by 1, “%2” changes on average by %3.")
                    .arg(nom(i), y, signe(nombre(element(c, i), "estimation")));
  }

  // 2–4. The card.
  const auto nb = [](std::optional<double> x, int d = 2) { return analyse_textes::nb(m(), x, d); };
  const auto entier = [](std::optional<double> x) { return analyse_textes::entier(m(), x); };
  QString chiffres;
  if (logistique)
    chiffres = texteIu("Pseudo-R² de McFadden = %1 ; n = %2 ; AIC = %3", "McFadden pseudo-R² = %1; n = %2; AIC = %3")
                   .arg(nb(resultat_.nombre("pseudo_r2")), entier(resultat_.nombre("effectif")),
                        nb(resultat_.nombre("aic"), 1));
  else
    chiffres = texteIu("R² = %1 ; R² ajusté = %2 ; F (%3, %4) = %5 ; %6 ; n = %7",
                       "R² = %1; adjusted R² = %2; F(%3, %4) = %5; %6; n = %7")
                   .arg(nb(resultat_.nombre("r2")), nb(resultat_.nombre("r2_ajuste")),
                        entier(resultat_.nombre("ddl_modele")), entier(resultat_.nombre("ddl_residus")),
                        nb(resultat_.nombre("f")), analyse_textes::ecrireP(m(), resultat_.nombre("p")),
                        entier(resultat_.nombre("effectif")));
  QStringList notes{_manquants()};
  // `first()` needs a non-empty list, hence the check; the note names the category whose odds are
  // modelled.
  if (logistique && !resultat_.libelles2.isEmpty())
    notes << texteIu("On explique la chance que « %1 » vaille « %2 ».", "The model explains the odds that “%1” is “%2”.")
                 .arg(y, resultat_.libelles2.first());
  notes << texteIu("Une question à modalités se lit par rapport à sa première modalité.",
                   "A question with categories is read against its first category.");
  QList<QWidget*> blocs{AnalyseVue::_carteTest(
      chiffres, logistique ? texteIu("Régression logistique", "Logistic regression")
                           : texteIu("Régression linéaire", "Linear regression"),
      notes)};

  // 5. Conditions of use.
  QList<std::pair<bool, QString>> conditions;
  if (logistique) {
    // An absent figure counts as 0 and so as a condition not met. The limit is inclusive: 10 is
    // met, 9.5 is not.
    const double epv = resultat_.nombre("evenements_par_variable").value_or(0);
    conditions.append({epv >= 10, nb(epv, 1) + texteIu(" événements par variable explicative (10 au moins conseillés).",
                                                       " events per explanatory variable (at least 10 advised).")});
    // This row is information, not a test: it is marked as met whatever the rate. The rate is
    // stored as a fraction, so 0.82 is shown as 82 %.
    conditions.append(
        {true, analyse_textes::pct(m(), 100 * resultat_.nombre("bon_classement").value_or(0)) +
                   texteIu(" des personnes sont bien classées par le modèle.",
                           " of people are correctly classified by the model.")});
  } else if (const Json& vif = resultat_.liste("vif"); !vif.empty()) {
    // `vif[i]` belongs to `libelles[i]`, with no shift, since the constant has no VIF. An absent
    // value is listed with those above 5, and 5 exactly passes. With 1.2, 7.3 and 2.4 the second
    // variable is named and the condition fails; with 1.2, 3.1 and 2.4 it is met and 3.1 is
    // quoted. `plusGrand` is used only when nothing was listed, so it then covers every variable.
    QStringList trop;
    double plusGrand = 0;
    for (std::size_t i = 0; i < vif.size(); ++i) {
      const std::optional<double> v = nombre(vif[i]);
      if (!v || *v > 5)
        trop << (qsizetype(i) < resultat_.libelles.size() ? resultat_.libelles.at(qsizetype(i)) : QString());
      else
        plusGrand = std::max(plusGrand, *v);
    }
    if (!trop.isEmpty())
      conditions.append({false, texteIu("Variables trop liées entre elles (VIF supérieur à 5) : %1. Gardez-en une seule.",
                                        "Variables too closely linked (VIF above 5): %1. Keep only one.")
                                    .arg(trop.join(QStringLiteral(", ")))});
    else
      conditions.append({true, texteIu("Pas de colinéarité : le plus grand VIF vaut %1 (moins de 5).",
                                       "No collinearity: the largest VIF is %1 (below 5).")
                                   .arg(nb(plusGrand, 1))});
  }
  // A linear result without VIF values has no condition to show, so the block is left out.
  if (!conditions.isEmpty()) blocs << AnalyseVue::_conditions(conditions);

  // 6. The coefficients; a logistic regression does not show its constant.
  std::vector<TmColonne> colonnes{
      {QStringLiteral("Variable"), false, 240},
      {logistique ? texteIu("Rapport de cotes", "Odds ratio") : texteIu("Effet", "Effect"), true, 160}};
  // The compact layout drops this column; the rows below drop their cell under the same test, and
  // the two must stay in step or the p-values would land under the wrong heading.
  if (!compact_)
    colonnes.push_back({texteIu("Intervalle de confiance (%1 %)", "%1% confidence interval").arg(entier(95)), true, 240});
  colonnes.push_back({QStringLiteral("p"), true, 160});
  std::vector<std::vector<TmCase>> lignes;
  // Starting at 1 skips the constant of a logistic model. A linear table keeps it as its first
  // row, neither bold, nor signed, nor coloured, even when its p is small.
  for (qsizetype i = logistique ? 1 : 0; i < n; ++i) {
    const Json& coef = element(c, i);
    std::vector<TmCase> ligne;
    TmCase nomCase{nom(i)};
    nomCase.gras = i > 0;
    ligne.push_back(nomCase);
    TmCase valeur{logistique ? nb(nombre(element(o, i), "valeur"))
                  : i > 0    ? signe(nombre(coef, "estimation"))
                             : nb(nombre(coef, "estimation"))};
    valeur.accent = i > 0 && net(coef);
    ligne.push_back(valeur);
    if (!compact_) {
      // The interval is taken from the same object as the value beside it, so both are on the same
      // scale. When it is absent an empty cell is still added, which keeps p in its column.
      const Json* intervalle = json_souple::valeur(logistique ? element(o, i) : coef, "intervalle");
      ligne.push_back({intervalle ? _intervalle(*intervalle) : QString()});
    }
    ligne.push_back({celluleP(nombre(coef, "p"))});
    lignes.push_back(std::move(ligne));
  }
  blocs << _tableau(std::move(colonnes), std::move(lignes));

  // 7–9.
  blocs << AnalyseVue::note(texteIu("Les cases en couleur sont des effets nets (p inférieur à 0,05).",
                                    "Coloured cells are clear effects (p below 0.05)."));
  // The reading joins the sentences gathered at the start, in the order of the terms.
  QString phrase = effets.isEmpty() ? texteIu("Aucune variable n'a d'effet net.", "No variable has a clear effect.")
                                    : effets.join(QLatin1Char(' '));
  // R² is a fraction: 0.42 is written as 42 %, and an absent one as 0.
  if (!logistique)
    phrase += QLatin1Char(' ') + texteIu("Ces variables expliquent %1 % des écarts.",
                                         "These variables explain %1% of the differences.")
                                     .arg(entier(100 * resultat_.nombre("r2").value_or(0)));
  blocs << AnalyseVue::_phrase(phrase);
  auto* alerte = new TmAlerte(texteIu("Une régression montre des liens, pas des causes.",
                                      "A regression shows links, not causes."),
                              TmGenreAlerte::avertissement);
  alerte->setObjectName(QStringLiteral("liensPasCauses"));
  blocs << alerte;
  return blocs;
}

QList<QWidget*> ResultatAvance::_apparies() const {
  // Without a `test` object an empty one stands in, so every lookup below finds nothing instead of
  // needing its own check.
  const Json* trouve = resultat_.objet("test");
  const Json test = trouve ? *trouve : Json::object();
  const QString methode = json_souple::texte(test, "methode");
  const QString p = analyse_textes::ecrireP(m(), nombre(test, "p"));
  const Json* effet = json_souple::valeur(test, "effet");
  // The effect size sits one level down, in `effet.valeur`; it stays empty when the test reports
  // none.
  const std::optional<double> e = effet && effet->is_object() ? nombre(*effet, "valeur") : std::nullopt;
  const auto nb = [](std::optional<double> x, int d = 2) { return analyse_textes::nb(m(), x, d); };
  const auto entier = [](std::optional<double> x) { return analyse_textes::entier(m(), x); };
  const std::optional<double> stat = nombre(test, "statistique");
  const std::optional<double> ddl = nombre(test, "ddl");

  // Each method has its own statistic and effect size. The last branch takes every method other
  // than the paired t and Wilcoxon, Friedman and McNemar among them, and writes a chi-square.
  QString chiffres;
  if (methode == QLatin1String("t_apparie"))
    chiffres = texteIu("t (%1) = %2 ; %3 ; d de Cohen = %4", "t (%1) = %2; %3; Cohen's d = %4")
                   .arg(nb(ddl, 0), nb(stat), p, nb(e));
  else if (methode == QLatin1String("wilcoxon_signe"))
    chiffres = texteIu("V = %1 ; %2 ; r = %3", "V = %1; %2; r = %3").arg(entier(stat), p, nb(e));
  else
    chiffres = texteIu("χ² (%1) = %2 ; %3", "χ²(%1) = %2; %3").arg(entier(ddl), nb(stat), p);

  QStringList notes{_manquants()};
  if (methode == QLatin1String("wilcoxon_signe"))
    notes << texteIu("Les différences ne suivent pas une loi normale : le test de Wilcoxon, sur les rangs, remplace "
                     "le test t.",
                     "The differences are not normally distributed: the Wilcoxon test, on ranks, replaces the t-test.");
  // The chi-square line has no place for an effect size, so Friedman's goes into a note, and only
  // when there is one.
  if (methode == QLatin1String("friedman") && e)
    notes << texteIu("Taille d'effet : W de Kendall = %1.", "Effect size: Kendall's W = %1.").arg(nb(e));
  if (methode == QLatin1String("mcnemar") && json_souple::vrai(test, "exacte"))
    notes << texteIu("Moins de 25 personnes ont changé d'avis : valeur p exacte.",
                     "Fewer than 25 people changed: exact p-value.");
  QList<QWidget*> blocs{AnalyseVue::_carteTest(chiffres, analyse_textes::nomTestApparie(m(), methode), notes)};

  // For yes/no measures the mean is the share of "yes", so 0.35 is shown as 35 %, and the category
  // counted as "yes" is added to the name in brackets.
  const bool binaires = json_souple::vrai(resultat_.contenu, "binaires");
  const Json& moyennes = resultat_.liste("moyennes");
  std::vector<std::vector<TmCase>> lignes;
  // The labels decide the number of rows; a list of means shorter than the labels leaves a value
  // empty and is not read past its end.
  for (qsizetype i = 0; i < resultat_.libelles.size(); ++i) {
    QString nom = resultat_.libelles.at(i);
    const std::optional<double> x =
        static_cast<std::size_t>(i) < moyennes.size() ? nombre(moyennes[std::size_t(i)]) : std::nullopt;
    QString valeur;
    if (binaires) {
      if (i < resultat_.libelles2.size()) nom += QStringLiteral(" (%1)").arg(resultat_.libelles2.at(i));
      valeur = analyse_textes::pct(m(), 100 * x.value_or(0));
    } else {
      valeur = nb(x);
    }
    lignes.push_back({{nom}, {valeur}});
  }
  blocs << _tableau({{texteIu("Mesure", "Measure"), false, 240},
                     {binaires ? texteIu("Part de « oui »", "Share of “yes”") : texteIu("Moyenne", "Mean"), true, 160}},
                    std::move(lignes));
  // Same strict limit as `net`: p = 0.05 is not a clear difference, and neither is an absent p.
  blocs << AnalyseVue::_phrase(nombre(test, "p").value_or(1) < 0.05
                                   ? texteIu("Les mesures diffèrent nettement pour les mêmes personnes.",
                                             "The measures clearly differ for the same people.")
                                   : texteIu("Les mesures ne diffèrent pas nettement pour les mêmes personnes.",
                                             "The measures do not clearly differ for the same people."));
  return blocs;
}

}  // namespace tessamuro

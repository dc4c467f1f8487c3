// The result views of one variable: the frequency table with its weighted
// companion, the table of a multiple-choice question and the summary of a
// numeric variable; and the two lines every simple view shares, on people
// left out and on missing answers. The views only word what the engine
// returned: a missing number is an empty text, a missing entry an empty cell.
#include "features/analyse/analyse_vue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "features/analyse/resultat_avance_commun.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>

#include <cmath>

namespace tessamuro {

using namespace resultat_avance;

namespace {

QString entier(std::optional<double> x) { return analyse_textes::entier(m(), x); }
// Values are expected on a scale of 0 to 100, not as fractions: the total row of _tri passes 100
// for the whole.
QString pct(std::optional<double> x) { return analyse_textes::pct(m(), x); }
QString nb(std::optional<double> x, int decimales = 2) { return analyse_textes::nb(m(), x, decimales); }

// A count of the reply truncated to a whole number; none counts as 0.
qint64 compte(std::optional<double> x) { return x ? static_cast<qint64>(std::trunc(*x)) : 0; }

// Gives an empty text for a position outside the list, so a mode index that matches no answer
// cannot cause an invalid access.
QString libelle(const QStringList& libelles, qsizetype i) {
  return i >= 0 && i < libelles.size() ? libelles.at(i) : QString();
}

// The confidence level as a percentage without decimals: 0.95 → "95".
QString niveau(const Resultat& r) { return entier(r.nombre("niveau").value_or(0.95) * 100); }

}  // namespace

// Builds the table shared by the views from rows prepared in advance. Both vectors are taken by
// value so that callers can move them in, and the rows then live inside the cell callback.
QWidget* AnalyseVue::_tableau(std::vector<TmColonne> colonnes, std::vector<std::vector<TmCase>> lignes) {
  TmParametresTableau p;
  p.colonnes = std::move(colonnes);
  // The size has to be read before the next statement, which moves the rows away.
  p.nombreLignes = static_cast<int>(lignes.size());
  p.cellules = [lignes = std::move(lignes)](int i) { return lignes.at(std::size_t(i)); };
  p.integre = true;
  auto* t = new TmTableau(std::move(p));
  // A default name; a view that shows a second table gives it its own name afterwards.
  t->setObjectName(QStringLiteral("tableau"));
  return t;
}

// Returns an empty text when no one was left out or the count is absent, which callers take as the
// sign to add no note. The plural forms start with a space because the number goes in front of
// them.
QString AnalyseVue::_ecartes(const Resultat& r) {
  const qint64 n = compte(r.nombre("manquants"));
  if (n <= 0) return {};
  return texteCompteIu(n, "1 personne écartée : il lui manque une réponse.",
                       " personnes écartées : il leur manque une réponse.", "1 person left out: an answer is missing.",
                       " people left out: an answer is missing.");
}

// Unlike _ecartes, this gives a sentence even for zero, since it completes a paragraph that is
// shown in every case. An absent count reads as no missing answers.
QString AnalyseVue::_nonReponses(const Resultat& r) {
  const qint64 n = compte(r.nombre("manquants"));
  if (n == 0) return texteIu("Aucune non-réponse.", "No missing answers.");
  return texteCompteIu(n, "1 non-réponse, comptée à part.", " non-réponses, comptées à part.",
                       "1 missing answer, counted separately.", " missing answers, counted separately.");
}

QList<QWidget*> AnalyseVue::_tri(const ContexteVue& c, const Resultat& r) {
  // The three lists run parallel to r.libelles: position i is the same answer in each. A list that
  // is too short leaves an empty cell, not a shifted row.
  const Json& effectifs = r.liste("effectifs");
  const Json& pourcentages = r.liste("pourcentages");
  const Json& cumules = r.liste("cumules");
  std::vector<TmColonne> colonnes{{texteIu("Réponse", "Answer"), false, 240},
                                  {texteIu("Effectif", "Count"), true, 160},
                                  {QStringLiteral("%"), true, 160}};
  if (!c.compact) colonnes.push_back({texteIu("% cumulé", "Cumulative %"), true, 160});
  std::vector<std::vector<TmCase>> lignes;
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    std::vector<TmCase> l{{r.libelles.at(i)}, {entier(nombreA(effectifs, i))}, {pct(nombreA(pourcentages, i))}};
    if (!c.compact) l.push_back({.texte = pct(nombreA(cumules, i)), .discret = true});
    lignes.push_back(std::move(l));
  }
  // The total percentage is written as 100, not summed, so three answers shown at 33.3 do not end
  // in 99.9.
  std::vector<TmCase> total{{.texte = QStringLiteral("Total"), .gras = true},
                            {.texte = entier(r.nombre("total")), .gras = true},
                            {.texte = pct(100), .gras = true}};
  // Nothing is cumulated on the total row, but the blank cell keeps it as wide as the other rows.
  if (!c.compact) total.push_back({.gras = true});
  lignes.push_back(std::move(total));
  QList<QWidget*> blocs{_tableau(std::move(colonnes), std::move(lignes))};

  // The weighted result is a reply of its own, with its own labels and lists, so every cell of
  // this second table is read from p and none from r. Weighted counts can be fractional, hence
  // their one decimal next to the whole raw counts.
  if (c.triPondere) {
    const Resultat& p = *c.triPondere;
    blocs << note(texteIu("Résultats pondérés (redressement sur : %1)", "Weighted results (weighting on: %1)")
                      .arg(c.redressement));
    std::vector<std::vector<TmCase>> ponderees;
    for (qsizetype i = 0; i < p.libelles.size(); ++i)
      ponderees.push_back({{p.libelles.at(i)},
                           {entier(nombreA(p.liste("effectifs"), i))},
                           {nb(nombreA(p.liste("ponderes"), i), 1)},
                           {.texte = pct(nombreA(p.liste("pourcentages"), i)), .gras = true}});
    auto* t = _tableau({{texteIu("Réponse", "Answer"), false, 240},
                        {texteIu("Effectif brut", "Raw count"), true, 160},
                        {texteIu("Effectif pondéré", "Weighted count"), true, 160},
                        {texteIu("% pondéré", "Weighted %"), true, 160}},
                       std::move(ponderees));
    t->setObjectName(QStringLiteral("tableauPondere"));
    blocs << t;
  }

  // The mode: the first listed, category 0 when the list is empty.
  const Json& modes = r.liste("modes");
  const qsizetype mode = modes.empty() ? 0 : static_cast<qsizetype>(compte(nombre(modes[0])));
  // The share of the first mode also serves the sentence about a tie, because answers tied for
  // first place have the same share.
  const QString part = pct(nombreA(pourcentages, mode));
  const QString phraseMode =
      modes.size() == 1
          ? texteIu("La réponse la plus fréquente est « %1 » (%2).", "The most frequent answer is “%1” (%2).")
                .arg(libelle(r.libelles, mode), part)
          : texteIu("Plusieurs réponses arrivent en tête à égalité (%1 chacune).",
                    "Several answers tie for first place (%1 each).")
                .arg(part);
  blocs << _phrase(phraseMode + QLatin1Char(' ') + _nonReponses(r));

  const Json& intervalles = r.liste("intervalles");
  // The note covers only the first category, so the first interval goes with label 0. For a
  // variable with two answers, the share of the other is what remains up to 100. The emptiness
  // test has to come before intervalles[0].
  if (c.mesureVariable == QLatin1String("binaire") && !intervalles.empty()) {
    auto* n = note(texteIu("Intervalle de confiance à %1 % de « %2 » : de %3 à %4.",
                           "%1% confidence interval for “%2”: %3 to %4.")
                       .arg(niveau(r), libelle(r.libelles, 0), pct(nombreA(intervalles[0], 0)),
                            pct(nombreA(intervalles[0], 1))));
    n->setObjectName(QStringLiteral("noteIntervalle"));
    blocs << n;
  }

  if (c.croisable) {
    auto* b = new TmBouton(texteIu("Croiser avec une autre variable", "Cross with another variable"),
                           TmGenreBouton::secondaire);
    b->setIcone(QStringLiteral("grid_on"));
    b->setObjectName(QStringLiteral("croiser"));
    b->setAction(c.croiser);
    // The button sits in a row of its own with a stretch after it, which keeps it at its natural
    // width on the left instead of spanning the column. The layout makes the row the parent of the
    // button, so only the row is added to the blocks.
    auto* rangee = new QWidget;
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(b);
    h->addStretch(1);
    blocs << rangee;
  }
  return blocs;
}

// The two percentages have different bases. If 10 people give 15 answers and 6 of them choose one
// option, that option has 60% of people but 40% of answers. The second is left out of the compact
// layout.
QList<QWidget*> AnalyseVue::_choixMultiple(const ContexteVue& c, const Resultat& r) {
  std::vector<TmColonne> colonnes{{texteIu("Réponse", "Answer"), false, 240},
                                  {texteIu("Effectif", "Count"), true, 160},
                                  {texteIu("% des personnes", "% of people"), true, 160}};
  if (!c.compact) colonnes.push_back({texteIu("% des réponses", "% of answers"), true, 160});
  std::vector<std::vector<TmCase>> lignes;
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    std::vector<TmCase> l{{r.libelles.at(i)},
                          {entier(nombreA(r.liste("effectifs"), i))},
                          {pct(nombreA(r.liste("sur_repondants"), i))}};
    if (!c.compact) l.push_back({.texte = pct(nombreA(r.liste("sur_reponses"), i)), .discret = true});
    lignes.push_back(std::move(l));
  }
  // This row gives the number of people who answered, not the sum of the counts above it, which
  // can be larger. The percentage cells stay blank because the shares of people need not add up to
  // 100.
  std::vector<TmCase> dernier{{.texte = texteIu("Réponses", "Responses"), .gras = true},
                              {.texte = entier(r.nombre("repondants")), .gras = true},
                              {}};
  if (!c.compact) dernier.push_back({});
  lignes.push_back(std::move(dernier));
  auto* a = new TmAlerte(texteIu("Le total des personnes dépasse 100 % : chacune peut donner plusieurs réponses.",
                                 "The people total exceeds 100%: each person can give several answers."),
                         TmGenreAlerte::information);
  a->setObjectName(QStringLiteral("plusieursReponses"));
  return {_tableau(std::move(colonnes), std::move(lignes)), a};
}

// The context is not used: two columns fit every width, so there is no compact variant.
QList<QWidget*> AnalyseVue::_resume(const ContexteVue&, const Resultat& r) {
  std::vector<std::vector<TmCase>> lignes;
  // Each call appends one row, so the order of the calls is the order on screen. The parameter
  // libelle hides the function of the same name inside this lambda.
  const auto ligne = [&](const QString& libelle, const QString& valeur) { lignes.push_back({{libelle}, {valeur}}); };
  const auto valeur = [&](std::string_view cle) { return nb(r.nombre(cle)); };
  ligne(texteIu("Réponses", "Responses"), entier(r.nombre("effectif")));
  ligne(texteIu("Moyenne", "Mean"), valeur("moyenne"));
  // The row is skipped both when the key is absent and when its value is null.
  if (const Json* intervalle = json_souple::valeur(r.contenu, "intervalle"); intervalle && !intervalle->is_null())
    ligne(texteIu("Intervalle de confiance de la moyenne (%1 %)", "Confidence interval of the mean (%1%)")
              .arg(niveau(r)),
          texteIu("de %1 à %2", "%1 to %2").arg(nb(nombreA(*intervalle, 0)), nb(nombreA(*intervalle, 1))));
  ligne(texteIu("Écart-type", "Std. deviation"), valeur("ecart_type"));
  ligne(QStringLiteral("Minimum"), valeur("minimum"));
  ligne(texteIu("Premier quartile", "First quartile"), valeur("premier_quartile"));
  ligne(texteIu("Médiane", "Median"), valeur("mediane"));
  ligne(texteIu("Troisième quartile", "Third quartile"), valeur("troisieme_quartile"));
  ligne(QStringLiteral("Maximum"), valeur("maximum"));
  // These two rows disappear when the number is absent, whereas the fixed rows above stay with an
  // empty value.
  if (r.nombre("asymetrie")) ligne(texteIu("Asymétrie", "Skewness"), valeur("asymetrie"));
  if (r.nombre("aplatissement")) ligne(texteIu("Aplatissement", "Kurtosis"), valeur("aplatissement"));
  // The rows are moved out here and ligne still refers to that vector, so every row must be added
  // before this point.
  QList<QWidget*> blocs{_tableau({{texteIu("Indicateur", "Statistic"), false, 240}, {texteIu("Valeur", "Value"), true, 160}},
                                 std::move(lignes))};

  // Half of the responses is the share between the first and the third quartile, that is from 25%
  // to 75% of the ordered values.
  QStringList phrase{texteIu("En moyenne : %1. La moitié des réponses se situe entre %2 et %3.",
                             "On average: %1. Half of the responses lie between %2 and %3.")
                         .arg(valeur("moyenne"), valeur("premier_quartile"), valeur("troisieme_quartile")),
                     _nonReponses(r)};
  const Json& extremes = json_souple::objet(r.contenu, "extremes");
  // The sentence on extreme values needs a whole count of at least 1; an absent count becomes 0
  // and adds nothing.
  if (const qint64 n = compte(nombre(extremes, "nombre")); n > 0)
    phrase << m().analyseExtremes(n, nb(nombre(extremes, "borne_basse")), nb(nombre(extremes, "borne_haute")));
  blocs << _phrase(phrase.join(QLatin1Char(' ')));

  const Json& normalite = json_souple::objet(r.contenu, "normalite");
  if (const std::optional<double> p = nombre(normalite, "p")) {
    // W cannot exceed 1 and lies close to it for normal data, so a third decimal is kept: 0.984
    // and 0.979 would both read 0.98 with two.
    const QString w = nb(nombre(normalite, "w"), 3);
    const QString ep = analyse_textes::ecrireP(m(), p);
    // The Shapiro-Wilk test takes normality as its starting hypothesis, so a high p speaks for it:
    // 0.05 and above gives the reassuring sentence, and 0.049 the advice to prefer the median.
    auto* n = note(*p >= 0.05 ? texteIu("Distribution proche de la normale (Shapiro-Wilk : W = %1 ; %2).",
                                        "Distribution close to normal (Shapiro-Wilk: W = %1; %2).")
                                    .arg(w, ep)
                              : texteIu("Distribution éloignée de la normale (Shapiro-Wilk : W = %1 ; %2) : préférez "
                                        "la médiane et les tests sur les rangs.",
                                        "Distribution far from normal (Shapiro-Wilk: W = %1; %2): prefer the median "
                                        "and rank tests.")
                                    .arg(w, ep));
    n->setObjectName(QStringLiteral("noteNormalite"));
    blocs << n;
  }
  return blocs;
}

}  // namespace tessamuro

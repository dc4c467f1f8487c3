// The cross-table view: the percentage views the user switches on and off,
// the table with its margins and its marked cells, the notes, the test card
// with the chi-square conditions and its reading, and the weighted row
// percentages. The texts of a cell follow a fixed order of views, whatever
// the order in which they were switched on; a grand total of 0 gives margin
// shares of 0 rather than a division by zero.
#include "features/analyse/analyse_vue.h"

#include "design/alerte.h"
#include "design/composants_collecte.h"
#include "design/flux.h"
#include "features/analyse/resultat_avance_commun.h"
#include "l10n/texte_iu.h"

#include <array>
#include <cmath>

namespace tessamuro {

using namespace resultat_avance;

namespace {

// Cells and margins walk this list and not the set of views, because a QSet has no stable order.
// That keeps the figures of a cell lined up with those of its margins.
constexpr std::array<VueCroise, 4> ordreVues{VueCroise::effectifs, VueCroise::enLigne, VueCroise::enColonne,
                                              VueCroise::surTotal};
const QString separateur = QStringLiteral(" · ");

QString entier(std::optional<double> x) { return analyse_textes::entier(m(), x); }
QString pct(std::optional<double> x) { return analyse_textes::pct(m(), x); }

// A cell departs clearly from independence above 1.96 in absolute value.
bool marquee(const Resultat& r, qsizetype i, qsizetype j) {
  // A reply without a test marks nothing. The same goes for a cell whose residual is missing, so a
  // shorter residual matrix is harmless.
  const Json* test = r.objet("test");
  if (!test) return false;
  const std::optional<double> residu = nombreA(json_souple::tableau(*test, "residus_ajustes"), i, j);
  return residu && std::fabs(*residu) > 1.96;
}

// A margin: a row total (`ligne`) or a column total, against the grand total.
QString marge(const QSet<VueCroise>& vues, std::optional<double> valeur, double total, bool ligne) {
  // A missing margin is shown as 0, not as an empty text.
  const double v = valeur.value_or(0);
  // The margin's share of the grand total, from 0 to 100: a total of 30 out of 120 gives 25.
  const double part = total == 0 ? 0 : 100 * v / total;
  QStringList t;
  for (VueCroise vue : ordreVues) {
    if (!vues.contains(vue)) continue;
    switch (vue) {
      case VueCroise::effectifs: t << entier(v); break;
      // A row total is all of its own row, so its row percentage is 100, while its column
      // percentage is its share of the grand total. For a column total it is the reverse. With 30
      // out of 120 and the first three views on, a row margin shows 30, 100 and 25, and a column
      // margin 30, 25 and 100.
      case VueCroise::enLigne: t << pct(ligne ? 100 : part); break;
      case VueCroise::enColonne: t << pct(ligne ? part : 100); break;
      case VueCroise::surTotal: t << pct(part); break;
    }
  }
  return t.join(separateur);
}

// Each switch shows its state from the context and keeps none of its own here: a click only calls
// basculerVue with its view, and the set of views is changed by whoever supplied that function.
QWidget* interrupteursVues(const ContexteVue& c) {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("vuesCroise"));
  auto* flux = new TmFlux(rangee, 8, 8);
  const std::pair<VueCroise, QString> vues[] = {
      {VueCroise::effectifs, texteIu("Effectifs", "Counts")},
      {VueCroise::enLigne, texteIu("% en ligne", "Row %")},
      {VueCroise::enColonne, texteIu("% en colonne", "Column %")},
      {VueCroise::surTotal, texteIu("% du total", "Total %")},
  };
  for (const auto& [vue, libelle] : vues) {
    TmChoix::Parametres p;
    p.texte = libelle;
    p.choisi = c.vues.contains(vue);
    p.multiple = true;
    p.compact = true;
    // The function and the view are copied into the action, since the context is only a reference
    // and the click comes after this method has returned. Without a function the switch has no
    // action.
    if (c.basculerVue) p.action = [f = c.basculerVue, vue] { f(vue); };
    auto* choix = new TmChoix(std::move(p));
    choix->setFixedWidth(160);
    flux->addWidget(choix);
  }
  return rangee;
}

}  // namespace

// The text of one inner cell. The percentages are read from the reply's own matrices, not worked
// out from the counts, and each view switched on adds one entry, as in `marge`.
QString AnalyseVue::_case(const ContexteVue& c, const Resultat& r, qsizetype i, qsizetype j) {
  QStringList t;
  for (VueCroise vue : ordreVues) {
    if (!c.vues.contains(vue)) continue;
    switch (vue) {
      case VueCroise::effectifs: t << entier(nombreA(r.liste("effectifs"), i, j)); break;
      case VueCroise::enLigne: t << pct(nombreA(r.liste("en_ligne"), i, j)); break;
      case VueCroise::enColonne: t << pct(nombreA(r.liste("en_colonne"), i, j)); break;
      case VueCroise::surTotal: t << pct(nombreA(r.liste("sur_total"), i, j)); break;
    }
  }
  return t.join(separateur);
}

// Gives whether the chi-square conditions are met and the sentence that explains it, in the form
// of one line of the test card's conditions. The verdict is the reply's own flag and is not worked
// out again from the figures.
std::pair<bool, QString> AnalyseVue::_conditionKhi2(const Json& test) {
  const QString min = analyse_textes::nb(m(), nombre(test, "minimum_theorique"), 1);
  const double partSousCinq = nombre(test, "part_sous_cinq").value_or(0);
  // The reply gives this share from 0 to 1 while pct expects 0 to 100: 0.125 becomes 12.5.
  const QString part = pct(100 * partSousCinq);
  if (json_souple::vrai(test, "conditions_remplies")) {
    if (partSousCinq == 0)
      return {true, texteIu("Conditions remplies. Tous les effectifs théoriques atteignent 5 (le plus petit vaut %1).",
                            "Conditions met. All expected counts reach 5 (the smallest is %1).")
                        .arg(min)};
    return {true, texteIu("Conditions remplies. %1 des cases ont un effectif théorique inférieur à 5 (le plus petit "
                          "vaut %2), ce qui reste acceptable.",
                          "Conditions met. %1 of cells have an expected count below 5 (the smallest is %2), which "
                          "remains acceptable.")
                      .arg(part, min)};
  }
  // Reached only when the conditions are not met. If the reply already switched to Fisher's exact
  // test, the sentence says so; otherwise the last one advises grouping answers.
  if (json_souple::texte(test, "methode") == QLatin1String("fisher"))
    return {false, texteIu("Effectifs trop petits pour le khi-deux : %1 des cases ont un effectif théorique inférieur "
                           "à 5 (le plus petit vaut %2). Tessamuro utilise le test exact de Fisher.",
                           "Counts too small for chi-square: %1 of cells have an expected count below 5 (the smallest "
                           "is %2). Tessamuro uses Fisher's exact test.")
                       .arg(part, min)};
  return {false, texteIu("Conditions non remplies : %1 des cases ont un effectif théorique inférieur à 5 (le plus petit "
                         "vaut %2). Regroupez des réponses dans l'écran Données, puis recommencez.",
                         "Conditions not met: %1 of cells have an expected count below 5 (the smallest is %2). Group "
                         "answers in the Data screen, then try again.")
                     .arg(part, min)};
}

// Builds the switches, the table, its notes and then the test card. The table is made even without
// a test, and its size follows the two label lists, so a value missing from a matrix leaves its
// cell in place.
QList<QWidget*> AnalyseVue::_croise(const ContexteVue& c, const Resultat& r) {
  QList<QWidget*> blocs{interrupteursVues(c)};
  const qsizetype lignes = r.libelles.size();
  const qsizetype colonnes = r.libelles2.size();
  const double total = r.nombre("total").value_or(0);
  // From three views on, a cell holds up to four figures on one line and needs the wider column.
  const int w = c.vues.size() < 3 ? 160 : 240;

  std::vector<TmColonne> titres{{c.ligne.value_or(QString()), false, 160}};
  for (const QString& l : r.libelles2) titres.push_back({l, true, qreal(w)});
  titres.push_back({QStringLiteral("Total"), true, qreal(w)});
  // Raised by any marked cell, so that the note explaining the marks appears only when there is
  // one to explain.
  bool unMarque = false;
  std::vector<std::vector<TmCase>> cases;
  for (qsizetype i = 0; i < lignes; ++i) {
    std::vector<TmCase> l{{.texte = r.libelles.at(i), .gras = true}};
    for (qsizetype j = 0; j < colonnes; ++j) {
      const bool marque = marquee(r, i, j);
      unMarque = unMarque || marque;
      l.push_back({.texte = _case(c, r, i, j), .accent = marque, .gras = marque});
    }
    l.push_back({.texte = marge(c.vues, nombreA(r.liste("totaux_lignes"), i), total, true), .gras = true});
    cases.push_back(std::move(l));
  }
  std::vector<TmCase> derniere{{.texte = QStringLiteral("Total"), .gras = true}};
  for (qsizetype j = 0; j < colonnes; ++j)
    derniere.push_back({.texte = marge(c.vues, nombreA(r.liste("totaux_colonnes"), j), total, false), .gras = true});
  QStringList general;
  const bool effectifs = c.vues.contains(VueCroise::effectifs);
  if (effectifs) general << entier(total);
  // The grand total is 100% in every percentage view, so it is written once however many are on.
  // With a total of 120, counts alone give 120, and counts with two percentage views give 120 and
  // 100%.
  if (c.vues.size() > 1 || !effectifs) general << pct(100);
  derniere.push_back({.texte = general.join(separateur), .gras = true});
  cases.push_back(std::move(derniere));
  // The row count is taken before the rows are moved into the function below. Arguments are
  // evaluated in no fixed order, so reading the size inside the call could find an emptied list.
  // The function then owns the rows, which outlive this method.
  const int n = static_cast<int>(cases.size());
  blocs << _tableauLarge(std::move(titres), [cases = std::move(cases)](int i) { return cases.at(std::size_t(i)); }, n);

  if (unMarque) {
    auto* n = note(texteIu("Case en gras sur fond coloré : elle s'écarte nettement de l'indépendance (résidu ajusté "
                           "supérieur à 1,96 en valeur absolue).",
                           "Bold cell on a coloured background: it departs clearly from independence (adjusted "
                           "residual above 1.96 in absolute value)."));
    n->setObjectName(QStringLiteral("noteResidus"));
    blocs << n;
  }
  if (const QString e = _ecartes(r); !e.isEmpty()) blocs << note(e);

  const Json* test = r.objet("test");
  // Without a test the view ends here with a message, after the table and its notes, so the code
  // below can rely on `test`.
  if (!test) {
    auto* a = new TmAlerte(texteIu("Il faut au moins deux réponses différentes en ligne et en colonne pour lancer un "
                                   "test.",
                                   "A test needs at least two different answers in rows and in columns."),
                           TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("sansTest"));
    blocs << a;
    return blocs;
  }
  // Stays empty when the name of either variable is unknown; the card is then built without a
  // reading.
  std::optional<QString> lecture;
  if (c.ligne && c.colonne) {
    // A missing p-value counts as 1 and so reads as no clear link. Exactly 0.05 does too. The
    // strength of the link is told only in the other case.
    if (analyse_textes::pDuTest(*test).value_or(1) < 0.05)
      lecture = texteIu("« %1 » et « %2 » sont liés. Le lien est %3.", "“%1” and “%2” are related. The link is %3.")
                    .arg(*c.ligne, *c.colonne, analyse_textes::force(m(), nombre(*test, "v_cramer").value_or(0)));
    else
      lecture = texteIu("Aucun lien net entre « %1 » et « %2 » : les écarts observés peuvent venir du hasard.",
                        "No clear link between “%1” and “%2”: the observed gaps may be due to chance.")
                    .arg(*c.ligne, *c.colonne);
  }
  blocs << _carteTest(analyse_textes::ligneTest(m(), *test, total),
                      analyse_textes::nomTest(m(), json_souple::texte(*test, "methode")), {}, {_conditionKhi2(*test)},
                      lecture);
  return blocs;
}

// Gives no blocks when there is no weighted table. The percentages come from the weighted reply
// but the names from the unweighted result, so both must list their rows and columns in the same
// order.
QList<QWidget*> AnalyseVue::_croisePondere(const ContexteVue& c, const Resultat& r) {
  if (!c.croisePondere) return {};
  const Json& enLigne = json_souple::tableau(*c.croisePondere, "en_ligne");
  auto* n = note(texteIu("Pourcentages en ligne pondérés (redressement sur : %1). Le test ci-dessus reste calculé sur "
                         "les effectifs bruts.",
                         "Weighted row percentages (weighting on: %1). The test above is still computed on raw "
                         "counts.")
                     .arg(c.redressement));
  n->setObjectName(QStringLiteral("notePonderee"));
  std::vector<TmColonne> titres{{QString(), false, 240}};
  for (const QString& l : r.libelles2) titres.push_back({l, true, 160});
  std::vector<std::vector<TmCase>> cases;
  // French puts a space before the percent sign and English does not.
  const QString pourCent = texteIu(" %", "%");
  for (qsizetype i = 0; i < r.libelles.size(); ++i) {
    std::vector<TmCase> l{{.texte = r.libelles.at(i), .gras = true}};
    for (qsizetype j = 0; j < r.libelles2.size(); ++j) {
      const std::optional<double> x = nombreA(enLigne, i, j);
      // The value is already a percentage and gets one decimal. A missing one leaves the cell
      // empty rather than showing a lone percent sign.
      l.push_back({x ? analyse_textes::nb(m(), x, 1) + pourCent : QString()});
    }
    cases.push_back(std::move(l));
  }
  // Counted before the rows are moved away, as in _croise.
  const int lignes = static_cast<int>(cases.size());
  QWidget* t =
      _tableauLarge(std::move(titres), [cases = std::move(cases)](int i) { return cases.at(std::size_t(i)); }, lignes);
  t->setObjectName(QStringLiteral("tableauPondere"));
  return {n, t};
}

}  // namespace tessamuro

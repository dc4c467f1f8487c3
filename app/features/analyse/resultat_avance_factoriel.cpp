// The factor-axis half of the advanced results: the tables of axes and of
// coordinates, the factor maps of principal components, correspondence and
// multiple correspondence analyses, and the clustering with its profiles and
// the action that adds its groups to the data.
#include "design/bouton.h"
#include "design/disposition.h"
#include "design/flux.h"
#include "design/texte.h"
#include "features/analyse/analyse_vue.h"
#include "features/analyse/resultat_avance.h"
#include "features/analyse/resultat_avance_commun.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>

#include <cmath>

namespace tessamuro {

using namespace resultat_avance;

namespace {

// The map never grows wider than this. _plan applies it as a maximum width, so a narrower screen
// can still shrink the map.
constexpr int largeurPlanMax = 440;
// Shared by the coloured cells of _tablePoints and the sentences of _acp, so an axis sentence
// names the variables whose cells are coloured. The French and English notes under the table spell
// out 0.5 in words and must change with it.
constexpr double seuilCorrelation = 0.5;
// A share of the overall mean, not a distance in the variable's own unit. The note under the
// profile table says "a quarter" in both languages and must change with it.
constexpr double seuilEcart = 0.25;

// Two decimals unless told otherwise: eigenvalues and total inertia ask for 3, profile means for
// 1, group sizes for 0.
QString nb(std::optional<double> x, int d = 2) { return analyse_textes::nb(m(), x, d); }

// Coordinate k of a point, counted from 0, so axis 1 is k = 0. A value that is not a list, a list
// that is too short or an entry that is not a finite number all read as none, which lets callers
// pass reply entries on without checking them first.
std::optional<double> coordonnee(const Json& coordonnees, std::size_t k) {
  return coordonnees.is_array() && k < coordonnees.size() ? nombre(coordonnees[k]) : std::nullopt;
}

// The index comes from the reply, so it is checked here: QStringList::at must not be called out of
// range. A point with an unknown index keeps its place with an empty name.
QString libelleA(const QStringList& libelles, qsizetype i) {
  return i >= 0 && i < libelles.size() ? libelles.at(i) : QString();
}

// The records of "lignes" or "colonnes" of a correspondence analysis.
QList<RecordPoint> recordsModalites(const Json& entrees, const QStringList& libelles) {
  // Unlike the principal component and multiple correspondence views, which pair names by
  // position, each entry here carries the index of its own category, so the entries may come in
  // another order than the labels or leave some out. With labels A, B, C, an entry whose
  // "modalite" is 2 is named C.
  QList<RecordPoint> r;
  for (const Json& e : entrees) {
    const std::optional<double> k = nombre(e, "modalite");
    const Json* c = json_souple::valeur(e, "coordonnees");
    // Without a usable coordinate list the record is still added, with an empty one: the category
    // stays in the table with empty cells, and _points leaves it off the map.
    r.append({k ? libelleA(libelles, qsizetype(*k)) : QString(), c && c->is_array() ? *c : Json::array()});
  }
  return r;
}

}  // namespace

namespace resultat_avance {

// Sums size × value over the groups, then divides by the total size. With groups of 30 and 10
// people whose means are 2 and 6, the result is (60 + 60) / 40 = 3, not the plain average 4.
std::vector<double> moyennesEnsemble(const std::vector<double>& effectifs, const Json& profils, qsizetype variables) {
  // The result has exactly one entry per variable, which _classification relies on when it indexes
  // it by variable. The lower bound of 0 keeps a negative count from turning into a huge unsigned
  // size.
  std::vector<double> moyennes(std::size_t(std::max<qsizetype>(variables, 0)), 0.0);
  double n = 0;
  for (double e : effectifs) n += e;
  // Leaves before the division below. The zeros returned also switch off highlighting, since
  // ressort refuses a mean of 0.
  if (n == 0) return moyennes;
  for (std::size_t g = 0; g < effectifs.size(); ++g) {
    // A group without a profile gets a null one, from which coordonnee reads none for every
    // variable. Its size still counts in n, so it pulls the means towards 0.
    const Json& profil = g < profils.size() ? profils[g] : Json();
    for (std::size_t j = 0; j < moyennes.size(); ++j) moyennes[j] += effectifs[g] * coordonnee(profil, j).value_or(0);
  }
  for (double& x : moyennes) x /= n;
  return moyennes;
}

// The gap is relative to the mean, and the absolute value is taken after the division so that a
// negative mean works too. For a mean of 4, a value of 5 is exactly 0.25 away and does not stand
// out, while 5.1 gives 0.275 and does. The test on 0 comes before the division and must stay
// there.
bool ressort(std::optional<double> valeur, double moyenne) {
  return valeur && moyenne != 0 && std::fabs((*valeur - moyenne) / moyenne) > seuilEcart;
}

}  // namespace resultat_avance

const Json& ResultatAvance::_axes() const { return resultat_.liste("axes"); }

// The share of information kept by the first two axes together, as text for the cards and
// sentences. It is empty when the reply has no axes.
QString ResultatAvance::_deuxAxes() const {
  const Json& axes = _axes();
  if (axes.empty()) return {};
  // "cumul" is already a running total, so the second axis alone gives the answer: with cumulative
  // values of 45 and 70, the text shows 70. With a single axis, its own cumulative value is used.
  return analyse_textes::pct(m(), nombre(axes[axes.size() >= 2 ? 1 : 0], "cumul"));
}

// One row per axis in the order of the reply. The reply holds no axis number, so the name comes
// from a counter raised before use, which starts the rows at 1.
QWidget* ResultatAvance::_tableAxes() const {
  std::vector<std::vector<TmCase>> lignes;
  int k = 0;
  for (const Json& axe : _axes()) {
    TmCase nom{texteIu("Axe %1", "Axis %1").arg(++k)};
    nom.gras = true;
    TmCase cumul{analyse_textes::pct(m(), nombre(axe, "cumul"))};
    cumul.discret = true;
    lignes.push_back({nom, {nb(nombre(axe, "valeur_propre"), 3)}, {analyse_textes::pct(m(), nombre(axe, "part"))}, cumul});
  }
  return _tableau({{texteIu("Axe", "Axis"), false, 160},
                   {texteIu("Valeur propre", "Eigenvalue"), true, 160},
                   {texteIu("Part de l'information", "Share of information"), true, 160},
                   {texteIu("% cumulé", "Cumulative %"), true, 160}},
                  std::move(lignes));
}

// Keeps the records that have a finite number on both of the first two axes, since a point cannot
// be placed with only one. The others are dropped from the map without a message but keep their
// row in _tablePoints. The series number is an index into the series names given to _plan.
std::vector<TmPointFactoriel> ResultatAvance::_points(const QList<RecordPoint>& records, int serie) {
  std::vector<TmPointFactoriel> points;
  for (const RecordPoint& r : records) {
    const std::optional<double> x = coordonnee(r.coordonnees, 0), y = coordonnee(r.coordonnees, 1);
    if (x && y) points.push_back({r.libelle, *x, *y, serie});
  }
  return points;
}

// Returns null when there are fewer than two axes, as a plane needs both. Callers test the result
// before adding it to their blocks, and a new caller must do the same. With `cercle` the map is
// described as a correlation circle, otherwise as a factor map.
QWidget* ResultatAvance::_plan(std::vector<TmPointFactoriel> points, bool cercle, const QStringList& series) const {
  const Json& axes = _axes();
  if (axes.size() < 2) return nullptr;
  // Takes the axis number as shown to the reader, from 1, and reads entry k - 1. The check on the
  // number of axes above is what makes titre(1) and titre(2) valid.
  const auto titre = [&](int k) {
    return texteIu("Axe %1 (%2)", "Axis %1 (%2)").arg(k).arg(analyse_textes::pct(m(), nombre(axes[std::size_t(k - 1)], "part")));
  };
  const QString description =
      cercle ? texteIu("Cercle des corrélations : chaque flèche est une variable ; plus elle est longue, mieux elle "
                       "est représentée.",
                       "Correlation circle: each arrow is a variable; the longer it is, the better it is represented.")
             : texteIu("Plan factoriel des deux premiers axes", "Factor map of the first two axes");
  auto* plan = new TmPlanFactoriel(std::move(points), titre(1), titre(2), description, cercle, series);
  plan->setObjectName(QStringLiteral("planFactoriel"));
  plan->setMaximumWidth(largeurPlanMax);
  return disposition::aGauche(plan);
}

// One row per record and one column for each of the first two axes, or fewer when the reply has
// fewer: a single axis gives a table of two columns, the name and axis 1. `reperer` turns on the
// colouring of strong coordinates, which only _acp asks for, where the coordinates are
// correlations.
QWidget* ResultatAvance::_tablePoints(const QString& titre, const QList<RecordPoint>& records, bool reperer) const {
  const std::size_t k = std::min<std::size_t>(2, _axes().size());
  std::vector<TmColonne> colonnes{{titre, false, 240}};
  // Headers count axes from 1 and the cells below from 0, both over the same k, so each row has as
  // many cells as there are columns.
  for (std::size_t a = 1; a <= k; ++a) colonnes.push_back({texteIu("Axe %1", "Axis %1").arg(a), true, 160});
  std::vector<std::vector<TmCase>> lignes;
  for (const RecordPoint& r : records) {
    std::vector<TmCase> ligne{{r.libelle}};
    for (std::size_t a = 0; a < k; ++a) {
      const std::optional<double> x = coordonnee(r.coordonnees, a);
      TmCase c{nb(x)};
      // The sign does not matter: -0.7 is coloured like 0.7, and exactly 0.5 is not. A missing
      // coordinate gives an uncoloured cell.
      c.accent = reperer && x && std::fabs(*x) > seuilCorrelation;
      ligne.push_back(c);
    }
    lignes.push_back(std::move(ligne));
  }
  return _tableau(std::move(colonnes), std::move(lignes));
}

// Builds the blocks in display order: card, conditions, axes, circle, coordinates, colour note,
// sentences. The circle, the table and the sentences all read the same list of records, so they
// agree on names and values.
QList<QWidget*> ResultatAvance::_acp() const {
  // A missing count of kept axes reads as 1 here, not as 0.
  const qint64 r = std::llround(resultat_.nombre("axes_retenus").value_or(1));
  const QString chiffres =
      texteCompteIu(r, "1 axe retenu", " axes retenus", "1 axis kept", " axes kept") +
      texteIu(" ; les deux premiers gardent %1 de l'information.", "; the first two keep %1 of the information.")
          .arg(_deuxAxes());
  QList<QWidget*> blocs{AnalyseVue::_carteTest(
      chiffres, texteIu("Analyse en composantes principales", "Principal component analysis"),
      {_manquants(), texteIu("Axes retenus : ceux dont la valeur propre dépasse la moyenne (règle de Kaiser). Variables "
                             "centrées et réduites.",
                             "Axes kept: those whose eigenvalue exceeds the mean (Kaiser rule). Variables centred and "
                             "scaled.")})};
  // The whole conditions block is left out when the reply has no "adequation" part. Inside it,
  // missing figures count against the analysis: a missing KMO reads as 0 and a missing p as 1, so
  // both lines show as not met.
  if (const Json* a = resultat_.objet("adequation")) {
    const double kmo = nombre(*a, "kmo").value_or(0);
    blocs << AnalyseVue::_conditions(
        {{kmo >= 0.6, texteIu("Indice KMO = %1 (0,60 au moins pour une ACP).", "KMO index = %1 (at least 0.60 for a PCA).")
                          .arg(nb(kmo))},
         {nombre(*a, "p").value_or(1) < 0.05,
          texteIu("Test de sphéricité de Bartlett : χ² (%1) = %2 ; %3.", "Bartlett's sphericity test: χ²(%1) = %2; %3.")
              .arg(analyse_textes::entier(m(), nombre(*a, "ddl")), nb(nombre(*a, "khi2")),
                   analyse_textes::ecrireP(m(), nombre(*a, "p")))}});
  }
  blocs << _tableAxes();
  QList<RecordPoint> records;
  // Row i of the correlations belongs to label i, and its entries are the variable's correlations
  // with the axes. Both lists must therefore keep the same order.
  const Json& correlations = resultat_.liste("correlations");
  for (std::size_t i = 0; i < correlations.size(); ++i)
    records.append({libelleA(resultat_.libelles, qsizetype(i)), correlations[i]});
  if (QWidget* plan = _plan(_points(records), true)) blocs << plan;
  blocs << _tablePoints(QStringLiteral("Variable"), records, true);
  blocs << AnalyseVue::note(texteIu("Les cases en couleur montrent les variables qui vont avec l'axe (corrélation "
                                    "supérieure à 0,5 en valeur absolue).",
                                    "Coloured cells show the variables that go with the axis (correlation above 0.5 "
                                    "in absolute value)."));
  QStringList phrases;
  // One sentence per axis, for the two axes at most that the table shows. An axis with no
  // correlation above the threshold gets no sentence, and the whole block goes when neither has
  // one.
  for (std::size_t a = 0; a < std::min<std::size_t>(2, _axes().size()); ++a) {
    QStringList noms;
    for (const RecordPoint& r : records)
      if (const std::optional<double> x = coordonnee(r.coordonnees, a); x && std::fabs(*x) > seuilCorrelation)
        noms << r.libelle;
    if (!noms.isEmpty())
      phrases << texteIu("L'axe %1 réunit : %2.", "Axis %1 brings together: %2.").arg(a + 1).arg(noms.join(QStringLiteral(", ")));
  }
  if (!phrases.isEmpty()) blocs << AnalyseVue::_phrase(phrases.join(QLatin1Char(' ')));
  return blocs;
}

// Rows and columns of the cross table are drawn on one map as two series, but listed in two
// tables. The row names come from `libelles` and the column names from `libelles2`, so the two
// must not be swapped.
QList<QWidget*> ResultatAvance::_afc() const {
  const QString chiffres = texteIu("χ² (%1) = %2 ; %3 ; inertie totale = %4", "χ²(%1) = %2; %3; total inertia = %4")
                               .arg(analyse_textes::entier(m(), resultat_.nombre("ddl")), nb(resultat_.nombre("khi2")),
                                    analyse_textes::ecrireP(m(), resultat_.nombre("p")),
                                    nb(resultat_.nombre("inertie"), 3));
  QList<QWidget*> blocs{AnalyseVue::_carteTest(
      chiffres, texteIu("Analyse factorielle des correspondances", "Correspondence analysis"), {_manquants()})};
  blocs << _tableAxes();
  const QList<RecordPoint> lignes = recordsModalites(resultat_.liste("lignes"), resultat_.libelles);
  const QList<RecordPoint> colonnes = recordsModalites(resultat_.liste("colonnes"), resultat_.libelles2);
  const QString enLigne = texteIu("En ligne", "In rows"), enColonne = texteIu("En colonne", "In columns");
  // Series 0 is rows and 1 is columns. These numbers match the order of the names passed to _plan
  // below: swapping one without the other would mislabel the map.
  std::vector<TmPointFactoriel> points = _points(lignes, 0);
  for (TmPointFactoriel& p : _points(colonnes, 1)) points.push_back(std::move(p));
  if (QWidget* plan = _plan(std::move(points), false, {enLigne, enColonne})) blocs << plan;
  blocs << _tablePoints(enLigne, lignes) << _tablePoints(enColonne, colonnes);
  blocs << AnalyseVue::_phrase(texteIu("Deux modalités proches sur les axes vont souvent ensemble. Les deux premiers "
                                       "axes gardent %1 de l'information.",
                                       "Two categories close on the axes often go together. The first two axes keep "
                                       "%1 of the information.")
                                   .arg(_deuxAxes()));
  return blocs;
}

QList<QWidget*> ResultatAvance::_acm() const {
  const QString chiffres = texteIu("n = %1 ; les deux premiers axes gardent %2 de l'information.",
                                   "n = %1; the first two axes keep %2 of the information.")
                               .arg(analyse_textes::entier(m(), resultat_.nombre("effectif")), _deuxAxes());
  QList<QWidget*> blocs{AnalyseVue::_carteTest(
      chiffres, texteIu("Analyse des correspondances multiples", "Multiple correspondence analysis"), {_manquants()})};
  blocs << _tableAxes();
  QList<RecordPoint> records;
  const Json& modalites = resultat_.liste("modalites");
  // Answers are named by position: entry i of "modalites" takes label i. An answer without
  // coordinates stays in the list, so the following ones keep their own names.
  for (std::size_t i = 0; i < modalites.size(); ++i) {
    const Json* c = json_souple::valeur(modalites[i], "coordonnees");
    records.append({libelleA(resultat_.libelles, qsizetype(i)), c && c->is_array() ? *c : Json::array()});
  }
  if (QWidget* plan = _plan(_points(records))) blocs << plan;
  blocs << _tablePoints(texteIu("Réponse", "Answer"), records);
  blocs << AnalyseVue::_phrase(texteIu("Deux modalités proches sur les axes sont souvent choisies par les mêmes "
                                       "personnes.",
                                       "Two categories close on the axes are often chosen by the same people."));
  return blocs;
}

// Sizes, profiles and overall means are read once at the top, then shared by the tables and the
// closing sentences, so a cell is coloured exactly when its variable is named in its group's
// sentence. Not const, unlike the other builders, because it stores the button in ajouter_.
QList<QWidget*> ResultatAvance::_classification() {
  std::vector<double> effectifs;
  // A missing size counts as 0 but keeps its place, as the position in this list is the group's
  // number everywhere below. The number of groups comes from here, not from the profiles.
  for (const Json& e : resultat_.liste("effectifs")) effectifs.push_back(std::round(nombre(e).value_or(0)));
  double n = 0;
  for (double e : effectifs) n += e;
  const qsizetype g = qsizetype(effectifs.size());
  const Json& profils = resultat_.liste("profils");
  const QStringList& variables = resultat_.libelles;
  const std::vector<double> moyennes = moyennesEnsemble(effectifs, profils, variables.size());
  // The mean of variable j in group `groupe`, both from 0. It is none when the group has no
  // profile or the profile is too short, which gives an empty, uncoloured cell.
  const auto valeur = [&](qsizetype groupe, qsizetype j) {
    return std::size_t(groupe) < profils.size() ? coordonnee(profils[std::size_t(groupe)], std::size_t(j))
                                                : std::nullopt;
  };

  // Only "cah" gives the hierarchical title; any other method, or a missing one, is titled
  // k-means.
  const QString titre = json_souple::texte(resultat_.contenu, "methode") == QLatin1String("cah")
                            ? texteIu("Classification hiérarchique (Ward)", "Hierarchical clustering (Ward)")
                            : texteIu("K-moyennes", "K-means");
  const QString chiffres =
      texteIu("%1 groupes ; n = %2", "%1 groups; n = %2").arg(g).arg(analyse_textes::entier(m(), n));
  QStringList notes{_manquants()};
  if (const std::optional<double> inter = resultat_.nombre("part_inter"))
    notes << texteIu("Les groupes expliquent %1 des écarts entre les personnes.",
                     "The groups explain %1 of the differences between people.")
                 .arg(analyse_textes::pct(m(), inter));
  notes << texteIu("Variables centrées et réduites. Au-delà de 20 000 personnes : k-moyennes.",
                   "Variables standardised. Over 20,000 people: k-means.");
  QList<QWidget*> blocs{AnalyseVue::_carteTest(chiffres, titre, notes)};

  if (const std::optional<double> s = resultat_.nombre("silhouette")) {
    // The wording and the condition below share the limit of 0.25, so "poorly separated" always
    // goes with a condition not met. For example 0.31 reads "fairly separated" and is met, and 0.2
    // is neither.
    const QString mot = *s >= 0.5    ? texteIu("bien séparés", "well separated")
                        : *s >= 0.25 ? texteIu("assez séparés", "fairly separated")
                                     : texteIu("peu séparés", "poorly separated");
    blocs << AnalyseVue::_conditions(
        {{*s >= 0.25, texteIu("Silhouette moyenne = %1 : groupes %2.", "Mean silhouette = %1: %2 groups.").arg(nb(s), mot)}});
  }

  std::vector<std::vector<TmCase>> tailles;
  for (qsizetype i = 0; i < g; ++i) {
    TmCase nom{texteIu("Groupe %1", "Group %1").arg(i + 1)};
    nom.gras = true;
    tailles.push_back({nom, {nb(effectifs[std::size_t(i)], 0)},
                       {analyse_textes::pct(m(), n > 0 ? effectifs[std::size_t(i)] * 100 / n : 0)}});
  }
  blocs << _tableau({{texteIu("Groupe", "Group"), false, 160},
                     {texteIu("Effectif", "Count"), true, 160},
                     {QStringLiteral("%"), true, 160}},
                    std::move(tailles));

  // One row per variable; the columns are its name, the groups and the overall mean, so each row
  // needs g + 2 cells.
  std::vector<TmColonne> colonnes{{texteIu("Moyenne", "Mean"), false, 240}};
  for (qsizetype i = 0; i < g; ++i) colonnes.push_back({texteIu("Groupe %1", "Group %1").arg(i + 1), true, 160});
  colonnes.push_back({texteIu("Ensemble", "Overall"), true, 160});
  std::vector<std::vector<TmCase>> profilsLignes;
  for (qsizetype j = 0; j < variables.size(); ++j) {
    std::vector<TmCase> ligne{{variables.at(j)}};
    for (qsizetype i = 0; i < g; ++i) {
      TmCase c{nb(valeur(i, j), 1)};
      c.accent = ressort(valeur(i, j), moyennes[std::size_t(j)]);
      ligne.push_back(c);
    }
    TmCase ensemble{nb(moyennes[std::size_t(j)], 1)};
    ensemble.discret = true;
    ligne.push_back(ensemble);
    profilsLignes.push_back(std::move(ligne));
  }
  blocs << _tableau(std::move(colonnes), std::move(profilsLignes));
  blocs << AnalyseVue::note(texteIu("Les cases en couleur s'écartent de plus d'un quart de la moyenne de l'ensemble.",
                                    "Coloured cells differ by more than a quarter from the overall mean."));

  // The row with the button exists only when the view was given an action; otherwise ajouter_
  // stays null and boutonAjouter returns null. As a QPointer it also goes back to null once the
  // button is destroyed.
  if (ajouterAuxDonnees_) {
    auto* rangee = new QWidget;
    rangee->setObjectName(QStringLiteral("ajouterAuxDonnees"));
    auto* flux = new TmFlux(rangee, 12, 8);
    ajouter_ = new TmBouton(texteIu("Ajouter le groupe aux données", "Add the group to the data"),
                            TmGenreBouton::secondaire);
    ajouter_->setIcone(QStringLiteral("add_box"));
    ajouter_->setObjectName(QStringLiteral("ajouterGroupe"));
    ajouter_->setAction(ajouterAuxDonnees_);
    flux->addWidget(ajouter_);
    flux->addWidget(new TmTexte(texteIu("Une nouvelle variable « Groupe » permet de croiser les groupes avec les "
                                        "autres questions.",
                                        "A new “Group” variable lets you cross the groups with the other questions."),
                                TmTypo::legende, TmCouleur::onSurfaceVariant));
    blocs << rangee;
  }

  QStringList phrases;
  for (qsizetype i = 0; i < g; ++i) {
    QStringList items;
    for (qsizetype j = 0; j < variables.size(); ++j) {
      const std::optional<double> x = valeur(i, j);
      const double moyenne = moyennes[std::size_t(j)];
      // Passing this test also means x holds a value, so it can be read just below.
      if (!ressort(x, moyenne)) continue;
      items << (*x > moyenne ? texteIu("%1 plus élevé", "higher %1") : texteIu("%1 plus bas", "lower %1"))
                   .arg(variables.at(j));
    }
    // The group number goes in before the names: a later arg call would otherwise replace a marker
    // such as %2 found inside a variable's name.
    if (!items.isEmpty())
      phrases << texteIu("Groupe %1 : %2.", "Group %1: %2.").arg(i + 1).arg(items.join(QStringLiteral(", ")));
  }
  if (!phrases.isEmpty()) blocs << AnalyseVue::_phrase(phrases.join(QLatin1Char(' ')));
  return blocs;
}

}  // namespace tessamuro

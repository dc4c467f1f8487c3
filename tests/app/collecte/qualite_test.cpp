// Quality checks as tables over tables built in memory: durations against
// their median (4 against 5, exactly a third, three times), positions (the
// 50 km boundary, the minimum of five), identical ratings, duplicates
// pointing to the first, interviewers' summaries (exact names, assignments
// without interviews, refusals); the distance against an independent Python
// haversine; back-checks against the Python model; assignments stored and
// read leniently.
#include "collecte/qualite.h"

#include "projet/erreur_projet.h"
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;

// Start of each interview built by repondant(). Since the start never varies, a row's duration
// depends on its end alone.
const QDateTime origineTemps = QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

// The tests fill this by position, often stopping after the first fields, so a new field belongs
// at the end: inserted earlier, it would shift the values in the longer initialisers of Enqueteurs
// and Positions.
struct Entree {
  qint64 numero;
  std::optional<Duree> duree;  // none: no end time
  QString enqueteur = {};
  QString origine = QStringLiteral("saisie");
  std::optional<double> latitude = {};
  std::optional<double> longitude = {};
  // No value means consent was not recorded and the row still counts as an interview; false is
  // what makes it a refusal.
  std::optional<bool> consentement = {};
  bool brouillon = false;
};

// Turns an entry into a respondent whose id comes from its number (3 gives "r3"). Numbers must
// therefore differ within a table if ids are to differ.
Repondant repondant(const Entree& e) {
  Repondant r;
  r.id = QStringLiteral("r%1").arg(e.numero);
  r.numero = e.numero;
  r.origine = e.origine;
  r.statut = e.brouillon ? QStringLiteral("brouillon") : QStringLiteral("complet");
  r.consentement = e.consentement;
  r.enqueteur = e.enqueteur;
  r.debut = origineTemps;
  // QDateTime keeps milliseconds, so the duration is cut to whole ones; 1 ms is the finest step a
  // case can use. A negative duration puts the end before the start, and no duration leaves `fin`
  // unset.
  if (e.duree) r.fin = origineTemps.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(*e.duree).count());
  r.latitude = e.latitude;
  r.longitude = e.longitude;
  return r;
}

// A table of these respondents; `valeurs` gives each row's values by variable.
Tableau tableau(const QList<Entree>& entrees, const QList<Variable>& variables = {},
                const QList<QHash<QString, ValeurDonnee>>& valeurs = {}) {
  QList<Tableau::LigneDonnee> lignes;
  // Rows past the end of `valeurs` get no answers, so tests about durations or positions can leave
  // that argument out.
  for (qsizetype i = 0; i < entrees.size(); ++i)
    lignes.append({repondant(entrees[i]), i < valeurs.size() ? valeurs[i] : QHash<QString, ValeurDonnee>()});
  return Tableau(variables, lignes);
}

Variable variable(const char* id, const char* type) {
  return {.id = QString::fromUtf8(id), .nom = QString::fromUtf8(id), .type = QString::fromUtf8(type)};
}

// Each flagged interview as "number:signals" ("5:C" short, "L" long, "P"
// without position, "E" far, "N" same ratings, "D<n>" duplicate of n).
QStringList signaux(const Qualite& q) {
  // The strings keep the order of `controles` and, within each one, the order of its signals, so a
  // comparison with an expected list checks both orders as well as the flags.
  QStringList s;
  for (const Controle& c : q.controles) {
    QString t = QString::number(c.repondant.numero) + QLatin1Char(':');
    for (Signal x : c.signaux) {
      // There is no default case, so a compiler that warns about unhandled enumerators points here
      // when a signal is added.
      switch (x) {
        case Signal::dureeCourte: t += QLatin1Char('C'); break;
        case Signal::dureeLongue: t += QLatin1Char('L'); break;
        case Signal::sansPosition: t += QLatin1Char('P'); break;
        case Signal::positionEloignee: t += QLatin1Char('E'); break;
        case Signal::notesIdentiques: t += QLatin1Char('N'); break;
        case Signal::doublon: t += QLatin1Char('D') + QString::number(c.doublonDe.value_or(-1)); break;
      }
    }
    // The duplicate signal and the number it points to must come together, in both directions.
    // Being in the helper, this is checked for each flagged interview of the tests that call it.
    EXPECT_EQ(c.signaux.contains(Signal::doublon), c.doublonDe.has_value());
    s << t;
  }
  return s;
}

// Numbers the entries from 1 in list order, so "5:L" in an expected result means the fifth
// duration given.
QList<Entree> durees(std::initializer_list<Duree> liste) {
  QList<Entree> e;
  for (Duree d : liste) e.append({qint64(e.size() + 1), d});
  return e;
}

TEST(Qualite, Durees) {
  struct Cas {
    const char* nom;
    QList<Entree> entrees;
    QStringList attendus;
  };
  QList<Entree> avecNegative = durees({20min, 20min, 20min, 20min, 5min});
  avecNegative.append({6, -1min});  // no valid duration: never flagged, out of the median
  // Four valid durations and a negative one. If the negative one counted, the median would be 10
  // min and the interview of 100 min, above 30 min, would be flagged; the empty result shows that
  // it does not count.
  QList<Entree> quatreEtNegative = durees({10min, 10min, 10min, 100min});
  quatreEtNegative.append({5, -3min});
  // The same trap with a missing end: the table has five rows but four durations, so 100 min must
  // stay unflagged.
  QList<Entree> quatreEtSansFin = durees({10min, 10min, 10min, 100min});
  quatreEtSansFin.append({5, std::nullopt});
  // Where four durations are 20 min the median stays 20 min whatever the fifth is. A third of it
  // is 400 s and three times it is 60 min; both limits are strict, hence the pairs of cases 1 ms
  // apart.
  const Cas cas[] = {
      {"four durations are not enough", durees({10min, 10min, 10min, 100min}), {}},
      {"five are", durees({10min, 10min, 10min, 10min, 100min}), {"5:L"}},
      {"a quarter of the median is short", durees({20min, 20min, 20min, 20min, 5min}), {"5:C"}},
      {"exactly a third is not short", durees({20min, 20min, 20min, 20min, 400s}), {}},
      {"just under a third is", durees({20min, 20min, 20min, 20min, 400s - 1ms}), {"5:C"}},
      {"exactly three times is not long", durees({20min, 20min, 20min, 20min, 60min}), {}},
      {"just over is", durees({20min, 20min, 20min, 20min, 60min + 1ms}), {"5:L"}},
      {"an end before the start", avecNegative, {"5:C"}},
      {"a negative duration does not make a fifth", quatreEtNegative, {}},
      {"no end does not make a fifth", quatreEtSansFin, {}},
      {"zero is a valid duration", durees({0min, 20min, 20min, 20min, 20min}), {"1:C"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Assignments and respondents are left empty: the signals must come from the table alone.
    EXPECT_EQ(signaux(qualite::controler(tableau(c.entrees), {}, {})), c.attendus);
  }
}

TEST(Qualite, Medianes) {
  EXPECT_EQ(qualite::mediane({}), std::nullopt);
  // The input is not sorted. With an even count the result is the mean of the two middle values:
  // 10, 20, 30, 40 gives (20 + 30) / 2 = 25.
  EXPECT_EQ(qualite::mediane({10min, 40min, 20min, 30min}), Duree(25min));
  EXPECT_EQ(qualite::mediane({7us}), Duree(7us));
  EXPECT_EQ(qualite::mediane({3us, 1us, 2us}), Duree(2us));
  // Even count, one microsecond apart: the half is dropped.
  EXPECT_EQ(qualite::mediane({600'000'001us, 600'000'000us}), Duree(600'000'000us));
  EXPECT_EQ(qualite::medianeReels({2.5}), 2.5);
  // Here the half is kept, unlike the microsecond case above: sorted 1, 2, 3, 4 gives 2.5.
  EXPECT_EQ(qualite::medianeReels({4.0, 1.0, 3.0, 2.0}), 2.5);
  EXPECT_EQ(qualite::medianeReels({-1.0, 5.0, 0.5}), 0.5);
}

// A position at exactly 50.0 km from (5, -4) by distanceKm. One step of the
// latitude moves the distance by more than one step of 50.0, so the
// latitude stops just short and the longitude, whose effect is quadratic,
// closes the last gap.
std::optional<std::pair<double, double>> positionA50Km() {
  // First estimate along the meridian: 50 km over a radius of 6371 km is 100 / 12742 radian, about
  // 0.45 degree. Rounding may leave it on either side of 50.0, so the two loops below settle on
  // the last latitude still under it.
  double lat = 5.0 + 100.0 / 12742.0 * 180.0 / M_PI;
  while (qualite::distanceKm(5.0, -4.0, lat, -4.0) >= 50.0) lat = std::nextafter(lat, 0.0);
  while (qualite::distanceKm(5.0, -4.0, std::nextafter(lat, 90.0), -4.0) < 50.0) lat = std::nextafter(lat, 90.0);
  // The longitude moves by less than 1e-5 degree in total, about one metre, which is enough
  // because it adds only about 1e-8 km to a distance of 50 km.
  for (int k = 0; k < 100000; ++k) {
    const double lon = -4.0 + k * 1e-10;
    const double d = qualite::distanceKm(5.0, -4.0, lat, lon);
    // Exact equality is intended: the boundary case needs the very double 50.0, as a value merely
    // close to it would not tell < from <=.
    if (d == 50.0) return std::pair{lat, lon};
    // The distance grows as the longitude moves away from -4, so once it is past 50.0 further
    // steps cannot bring it back.
    if (d > 50.0) break;
  }
  return std::nullopt;
}

TEST(Qualite, Positions) {
  const auto a50 = positionA50Km();
  // Stops the test if the search found nothing, since the cases below dereference the result.
  ASSERT_TRUE(a50);
  // Builds typed-in interviews that have a position but no end time, so that no duration signal
  // can mix with the position signals.
  const auto autour = [](std::initializer_list<std::pair<double, double>> positions) {
    QList<Entree> e;
    for (const auto& [lat, lon] : positions) e.append({qint64(e.size() + 1), std::nullopt, {}, QStringLiteral("saisie"), lat, lon});
    return e;
  };
  // Five complete positions, then three incomplete ones that differ in origin and in the
  // coordinate they lack; only number 6 should be flagged.
  QList<Entree> melange = autour({{5, -4}, {5, -4}, {5, -4}, {5, -4}, {5, -4}});
  melange.append({6, {}, {}, QStringLiteral("mobile"), std::nullopt, -4.0});  // a longitude alone is no position
  // No position at all, but not a phone interview, so nothing is raised.
  melange.append({7, {}, {}, QStringLiteral("saisie")});
  // A phone interview with a latitude and no longitude: the latitude is enough to avoid the
  // missing position signal.
  melange.append({8, {}, {}, QStringLiteral("mobile"), 5.0, std::nullopt});
  struct Cas {
    const char* nom;
    QList<Entree> entrees;
    QStringList attendus;
  };
  // In the first two cases five of the six positions are (5, -4), so the median is exactly that
  // point and the sixth is measured from it. In the third, (40, 40) is thousands of kilometres
  // away, yet four positions are one too few to judge it.
  const Cas cas[] = {
      {"exactly 50 km is not far", autour({{5, -4}, {5, -4}, {5, -4}, {5, -4}, {5, -4}, *a50}), {}},
      {"just over is",
       autour({{5, -4}, {5, -4}, {5, -4}, {5, -4}, {5, -4}, {std::nextafter(a50->first, 90.0), a50->second}}),
       {"6:E"}},
      {"four positions give no median", autour({{5, -4}, {5, -4}, {5, -4}, {40, 40}}), {}},
      // The median (2, 0.225) is no interview's position: the one at (2, 2) is
      // 200 km from it, the others near it.
      {"median taken by coordinate",
       autour({{1.9, 0.2}, {2.0, 2.0}, {2.1, 0.1}, {2.0, 0.3}, {1.95, 0.0}, {2.05, 0.25}}),
       {"2:E"}},
      {"phone interviews need a latitude", melange, {"6:P"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(signaux(qualite::controler(tableau(c.entrees), {}, {})), c.attendus);
  }
}

// The lines of the Python models' output that begin with `genre` and a space.
QStringList attendus(const char* genre) {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/collecte/qualite_attendu.txt"));
  // ASSERT_TRUE returns without a value and cannot be used in this function. An unreadable file
  // gives an empty list, which the callers catch by counting the lines they handled.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList lignes;
  for (const QString& ligne : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if (ligne.startsWith(QString::fromUtf8(genre) + QLatin1Char(' '))) lignes << ligne;
  return lignes;
}

TEST(Qualite, DistanceContreModelePython) {
  int vues = 0;
  for (const QString& ligne : attendus("distance")) {
    // Word 0 is the kind, words 1 to 4 are the two points as latitude and longitude, and word 5 is
    // the expected distance.
    const QStringList x = ligne.split(QLatin1Char(' '));
    SCOPED_TRACE(ligne.toStdString());
    // Allows the few units in the last place by which two correct floating-point computations may
    // differ.
    EXPECT_DOUBLE_EQ(qualite::distanceKm(x[1].toDouble(), x[2].toDouble(), x[3].toDouble(), x[4].toDouble()),
                     x[5].toDouble());
    ++vues;
  }
  // Without this count an empty or renamed set of lines would pass, the loop having compared
  // nothing.
  EXPECT_EQ(vues, 5);
  // One degree of latitude on a sphere of radius 6371 km: 6371 x pi / 180 = 111.1949 km.
  EXPECT_NEAR(qualite::distanceKm(5, -4, 6, -4), 111.1949, 5e-5);
}

TEST(Qualite, NotesEtDoublons) {
  QList<Variable> variables;
  for (const char* id : {"e1", "e2", "e3", "e4", "e5"}) variables.append(variable(id, "echelle"));
  variables.append(variable("nom", "texte"));
  // Maps ratings to e1, e2 and so on by place. `nom` adds a text answer, used to make rows with
  // the same ratings differ.
  const auto notes = [](std::initializer_list<ValeurDonnee> v, const char* nom = nullptr) {
    QHash<QString, ValeurDonnee> h;
    int i = 0;
    for (const ValeurDonnee& x : v) {
      // Counted before the test for a missing value, so that a {} leaves a hole and the ratings
      // after it keep their own variable.
      ++i;
      if (!x.estAucune()) h.insert(QStringLiteral("e%1").arg(i), x);
    }
    if (nom) h.insert(QStringLiteral("nom"), QString::fromUtf8(nom));
    return h;
  };
  struct Cas {
    const char* nom;
    QList<QHash<QString, ValeurDonnee>> lignes;
    QStringList attendus;
  };
  // In the case of three identical rows, row 2 differs by its name alone. Rows 3 and 4 both point
  // to 1, not 4 to 3, and row 1 is not flagged. Three ratings and a name make four shared answers,
  // below the minimum for a duplicate. Where ratings are equal and rows identical, the first row
  // has "N" alone and the second "ND1".
  const Cas cas[] = {
      {"five equal ratings, integer and real", {notes({3, 3.0, 3, 3, 3}, "a")}, {"1:N"}},
      {"four equal and one missing", {notes({3, 3, 3, 3, {}}, "a")}, {}},
      {"one differs", {notes({3, 3, 3, 3, 4}, "a")}, {}},
      {"three identical point to the first",
       {notes({1, 2, 3, 4, 5}, "x"), notes({1, 2, 3, 4, 5}, "y"), notes({1, 2, 3, 4, 5}, "x"),
        notes({1, 2, 3, 4, 5}, "x")},
       {"4:D1", "3:D1"}},
      {"four identical answers are too few", {notes({1, 2, 3, {}, {}}, "x"), notes({1, 2, 3, {}, {}}, "x")}, {}},
      {"several signals in order", {notes({2, 2, 2, 2, 2}, "x"), notes({2, 2, 2, 2, 2}, "x")}, {"2:ND1", "1:N"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QList<Entree> entrees;
    // No end time, so duration signals stay out of the results.
    for (qsizetype i = 0; i < c.lignes.size(); ++i) entrees.append({i + 1, std::nullopt});
    EXPECT_EQ(signaux(qualite::controler(tableau(entrees, variables, c.lignes), {}, {})), c.attendus);
  }
}

TEST(Qualite, ListesDansLaSignature) {
  QList<Variable> variables = {variable("a", "texte"), variable("b", "texte"), variable("c", "texte"),
                               variable("d", "texte"), variable("l", "choix_multiple")};
  // Four fixed texts and the list make five answers, enough for a duplicate, so the list alone
  // decides whether two rows match.
  const auto ligne = [](const QStringList& liste) {
    return QHash<QString, ValeurDonnee>{{"a", QStringLiteral("1")}, {"b", QStringLiteral("2")},
                                        {"c", QStringLiteral("3")}, {"d", QStringLiteral("4")}, {"l", liste}};
  };
  const QList<Entree> entrees = {{1, {}}, {2, {}}, {3, {}}};
  const Qualite q = qualite::controler(
      tableau(entrees, variables, {ligne({"x", "y"}), ligne({"y", "x"}), ligne({"x", "y"})}), {}, {});
  // Row 2 has the same items as row 1 in another order and is not its duplicate: the order within
  // a list counts.
  EXPECT_EQ(signaux(q), QStringList{"3:D1"});
}

TEST(Qualite, Enqueteurs) {
  // "Nord", "nord" and " Nord" are three interviewers here: neither case nor spaces are
  // normalised.
  const QList<Entree> entrees = {
      {1, 10min, QStringLiteral("Nord")},
      {2, 30min, QStringLiteral("Nord")},
      {3, 20min, QStringLiteral("nord"), QStringLiteral("mobile")},
      {4, std::nullopt, {}},
      {5, 20min, QStringLiteral(" Nord")},
      {6, 20min, QStringLiteral("Brouillon"), QStringLiteral("saisie"), {}, {}, {}, true},  // a draft row is ignored
  };
  // The respondents repeat the table's rows and add refusals that the table does not hold; the
  // refusal counts can come from this list alone.
  const QList<Repondant> repondants = [&] {
    QList<Repondant> r;
    for (const Entree& e : entrees) r.append(repondant(e));
    // Refusals are no rows of the table.
    r.append(repondant({7, 5min, QStringLiteral("Zoé"), QStringLiteral("saisie"), {}, {}, false}));
    r.append(repondant({8, 5min, QStringLiteral("Zoé"), QStringLiteral("saisie"), {}, {}, false}));
    r.append(repondant({9, 5min, QStringLiteral("Seul refus"), QStringLiteral("saisie"), {}, {}, false}));
    // Both a draft and a refusal: Zoé must stay at 2 refusals, not 3.
    r.append(repondant({10, 5min, QStringLiteral("Zoé"), QStringLiteral("saisie"), {}, {}, false, true}));  // a draft
    return r;
  }();
  const Affectations affectations = {{QStringLiteral("Zoé"), {QStringLiteral("Bouaké"), 30}},
                                     {QStringLiteral("Nord"), {QStringLiteral("Korhogo"), 12}}};
  const Qualite q = qualite::controler(tableau(entrees), affectations, repondants);
  // Six rows less the draft.
  EXPECT_EQ(q.entretiens, 5);
  // Only number 3 is a phone interview without a latitude. The draft leaves four valid durations,
  // too few for a duration signal.
  EXPECT_EQ(signaux(q), QStringList{"3:P"});

  struct Attendu {
    const char* nom;
    int entretiens, refus;
    std::optional<Duree> mediane;
    int aVerifier;
    Affectation affectation;
  };
  // Rows are sorted by character code: the empty name, the space, capitals, then lower case.
  // Nord's median is (10 + 30) / 2 = 20 min. "Zoé" has a row thanks to her assignment, while "Seul
  // refus", with a refusal but neither interview nor assignment, has none, and neither has
  // "Brouillon".
  const Attendu attendus[] = {
      {"", 1, 0, std::nullopt, 0, {}},
      {" Nord", 1, 0, 20min, 0, {}},
      {"Nord", 2, 0, 20min, 0, {QStringLiteral("Korhogo"), 12}},
      {"Zoé", 0, 2, std::nullopt, 0, {QStringLiteral("Bouaké"), 30}},
      {"nord", 1, 0, 20min, 1, {}},
  };
  // Must stop the test on a mismatch, because the loop indexes `attendus` with the positions of
  // `enqueteurs`.
  ASSERT_EQ(q.enqueteurs.size(), std::size(attendus));
  for (qsizetype i = 0; i < q.enqueteurs.size(); ++i) {
    const BilanEnqueteur& b = q.enqueteurs[i];
    const Attendu& a = attendus[i];
    SCOPED_TRACE(a.nom);
    EXPECT_EQ(b.nom, QString::fromUtf8(a.nom));
    EXPECT_EQ(b.entretiens, a.entretiens);
    EXPECT_EQ(b.refus, a.refus);
    EXPECT_EQ(b.dureeMediane, a.mediane);
    EXPECT_EQ(b.aVerifier, a.aVerifier);
    EXPECT_EQ(b.affectation, a.affectation);
  }

  // Without interviews, assigned interviewers still get a row each, sorted by name although Zoé
  // was entered first.
  const Qualite vide = qualite::controler(Tableau(), affectations, {});
  EXPECT_EQ(vide.entretiens, 0);
  EXPECT_TRUE(vide.controles.isEmpty());
  ASSERT_EQ(vide.enqueteurs.size(), 2);
  EXPECT_EQ(vide.enqueteurs[0].nom, "Nord");
  EXPECT_EQ(vide.enqueteurs[1].nom, "Zoé");
}

// Completed interviews with no recorded consent, which is what makes them eligible for a draw.
Tableau numeros(const QList<qint64>& liste) {
  QList<Entree> e;
  for (qint64 n : liste) e.append({n, std::nullopt});
  return tableau(e);
}

TEST(ContreEnquete, TiragesContreModelePython) {
  int vus = 0;
  // A line reads "tirage seed count : eligible numbers : drawn numbers".
  for (const QString& ligne : attendus("tirage")) {
    SCOPED_TRACE(ligne.toStdString());
    const QStringList parties = ligne.split(QStringLiteral(" : "));
    const QStringList tete = parties[0].split(QLatin1Char(' '));
    // This `attendus` hides the function of the same name inside the loop body; the loop's range
    // was already evaluated with the function.
    QList<qint64> eligibles, attendus;
    for (const QString& n : parties[1].split(QLatin1Char(' '))) eligibles.append(n.toLongLong());
    for (const QString& n : parties[2].split(QLatin1Char(' '))) attendus.append(n.toLongLong());
    // The table's order does not matter: the eligible numbers are sorted first.
    std::reverse(eligibles.begin(), eligibles.end());
    EXPECT_EQ(qualite::tirerContreEnquete(numeros(eligibles), tete[1].toLongLong(), tete[2].toLongLong()), attendus);
    ++vus;
  }
  EXPECT_EQ(vus, 6);
}

TEST(ContreEnquete, ToutMemeGraineEtRefus) {
  // Drawing 7 out of 7 must return the whole list whatever the seed, including 2147483647, the
  // largest seed that lancerContreEnquete may pick.
  const QList<qint64> eligibles = {3, 4, 8, 15, 16, 23, 42};
  for (qint64 graine : {0LL, 1LL, 99LL, 2147483647LL})
    EXPECT_EQ(qualite::tirerContreEnquete(numeros(eligibles), graine, 7), eligibles) << graine;
  EXPECT_EQ(qualite::tirerContreEnquete(numeros({2, 5, 9}), 31, 3), (QList<qint64>{2, 5, 9}));
  // The same seed must give the same numbers on a second call, and they come back in ascending
  // order rather than in the order drawn.
  const QList<qint64> une = qualite::tirerContreEnquete(numeros(eligibles), 77, 3);
  EXPECT_EQ(qualite::tirerContreEnquete(numeros(eligibles), 77, 3), une);
  EXPECT_TRUE(std::is_sorted(une.begin(), une.end()));

  // Drafts and refusals are not eligible, even when a table holds them.
  QList<Entree> entrees = {{1, {}}, {2, {}, {}, QStringLiteral("saisie"), {}, {}, false}, {3, {}, {}, QStringLiteral("saisie"), {}, {}, {}, true}};
  EXPECT_EQ(qualite::tirerContreEnquete(tableau(entrees), 5, 1), QList<qint64>{1});
  // One interview is eligible, so 2 is already too many; 0 and -1 are refused in the same way.
  for (qint64 nombre : {0LL, -1LL, 2LL}) {
    SCOPED_TRACE(nombre);
    // A plain try is used because the message is checked too, which EXPECT_THROW does not do.
    try {
      qualite::tirerContreEnquete(tableau(entrees), 5, nombre);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "tirage impossible");
    }
  }
  EXPECT_THROW(qualite::tirerContreEnquete(Tableau(), 5, 1), std::invalid_argument);
}

TEST(ContreEnquete, InscriteEtRefaiteParLeModelePython) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("q.tessamuro"));
  // Closed at once, because lancerContreEnquete takes the path and opens the project itself.
  FichierProjet::creer(chemin, QStringLiteral("Qualité")).fermer();
  const QList<qint64> eligibles = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  const ContreEnquete c = qualite::lancerContreEnquete(chemin, numeros(eligibles), 4);
  EXPECT_GE(c.graine, 0);
  EXPECT_LT(c.graine, qint64(1) << 31);

  FichierProjet f = FichierProjet::ouvrir(chemin);
  auto r = f.base().preparer(QStringLiteral("SELECT detail FROM journal WHERE action = 'contre_enquete'"));
  ASSERT_TRUE(r.suivante());
  const Json detail = Json::parse(r.texte(0).toStdString());
  Json tires = Json::array();
  for (qint64 n : c.numeros) tires.push_back(n);
  // Comparing the texts checks the keys and their order as well as the values, and that nothing
  // else is recorded.
  EXPECT_EQ(detail.dump(), (Json{{"nombre", 4}, {"graine", c.graine}, {"numeros", tires}}).dump());
  // One launch leaves exactly one such entry in the journal.
  EXPECT_FALSE(r.suivante());

  // Seed and count are taken from the journal entry, not from the returned value: this shows that
  // the entry and the eligible numbers are enough to redo the draw.
  QStringList arguments = {QStringLiteral(TM_SOURCES "/tests/app/collecte/qualite_reference.py"),
                           QStringLiteral("--tirer"), QString::number(detail["graine"].get<qint64>()),
                           QString::number(detail["nombre"].get<qint64>())};
  for (qint64 n : eligibles) arguments << QString::number(n);
  QProcess python;
  python.start(QStringLiteral("python3"), arguments);
  // Also false when python3 cannot be started or runs for more than 60 seconds.
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QStringList lus;
  for (const Json& n : detail["numeros"]) lus << QString::number(n.get<qint64>());
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(), lus.join(QLatin1Char(' ')));
}

TEST(ContreEnquete, FichierIntrouvable) {
  QTemporaryDir dossier;
  // The draw itself would be possible, 1 out of 2; it is the missing file that must raise the
  // error.
  EXPECT_THROW(qualite::lancerContreEnquete(dossier.filePath(QStringLiteral("absent.tessamuro")), numeros({1, 2}), 1),
               ErreurProjet);
}

// Gives each test a new project in its own temporary folder. Members are destroyed in reverse
// order, so `f_` must stay declared after `dossier_`: the project is released before its folder is
// removed.
class AffectationsStockees : public ::testing::Test {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(dossier_.filePath(QStringLiteral("a.tessamuro")), QStringLiteral("A"))); }
  // Valid once SetUp has filled `f_`, hence not in a constructor.
  FichierProjet& f() { return *f_; }
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
};

TEST_F(AffectationsStockees, LectureSouple) {
  // A new project has no stored assignments; that reads as an empty result, not as an error.
  EXPECT_TRUE(qualite::lireAffectations(f()).empty());
  struct Cas {
    const char* contenu;
    Affectations attendu;
  };
  // Targets are cut towards zero: 12.9 gives 12 and -3.7 gives -3. One too large for the type,
  // such as 1e300, becomes its maximum. A null zone or target reads like an absent one, as "" or
  // 0.
  const Cas cas[] = {
      {R"({"enqueteurs": [{"zone": "Nord"}]})", {}},
      {R"({"autre": 1})", {}},
      {R"({"enqueteurs": {"Awa": {"objectif": 12.9}}})", {{"Awa", {"", 12}}}},
      {R"({"enqueteurs": {"Awa": {"objectif": -3.7, "zone": null}}})", {{"Awa", {"", -3}}}},
      {R"({"enqueteurs": {"Zoé": {"zone": "Man", "objectif": 4}, "Awa": {"zone": "Abobo", "objectif": null}}})",
       {{"Zoé", {"Man", 4}}, {"Awa", {"Abobo", 0}}}},
      // Entries that are not objects, or whose zone is not a text or target not
      // a number, are skipped; the others stay.
      {R"({"enqueteurs": {"a": 3, "b": {"zone": 5}, "c": {"objectif": "12"}, "d": {"objectif": true},
          "e": {"zone": ["x"]}, "f": {}, "g": {"objectif": 1e300}}})",
       {{"f", {"", 0}}, {"g", {"", std::numeric_limits<qint64>::max()}}}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.contenu);
    // Each case replaces the same element, so nothing of the previous case remains when it is read
    // back.
    f().enregistrerElement(Json::parse(c.contenu), QStringLiteral("affectations"), QStringLiteral("affectations"));
    EXPECT_EQ(qualite::lireAffectations(f()), c.attendu);
  }
}

TEST_F(AffectationsStockees, EnregistrementEtOrdre) {
  Affectations a;
  qualite::affecter(a, QStringLiteral("Zoé"), {QStringLiteral("Man"), 10});
  qualite::affecter(a, QStringLiteral("Awa"), {QStringLiteral("Abobo"), 5});
  qualite::enregistrerAffectations(f(), a);
  Affectations relues = qualite::lireAffectations(f());
  EXPECT_EQ(relues, a);
  // A stored name keeps its place, a new one comes last; an empty
  // assignment is kept like any other.
  qualite::affecter(relues, QStringLiteral("Zoé"), {});
  qualite::affecter(relues, QStringLiteral("Ali"), {QStringLiteral("Daloa"), 7});
  qualite::enregistrerAffectations(f(), relues);
  // Reads the stored JSON directly, because the order of the names and keys is part of what is
  // checked: Zoé stays first although her assignment was changed last.
  const std::optional<Json> element = f().element(QStringLiteral("affectations"));
  ASSERT_TRUE(element);
  EXPECT_EQ(element->dump(), R"({"enqueteurs":{"Zoé":{"zone":"","objectif":0},"Awa":{"zone":"Abobo","objectif":5},)"
                             R"("Ali":{"zone":"Daloa","objectif":7}}})");
  auto genre = f().base().preparer(QStringLiteral("SELECT genre FROM element WHERE id = 'affectations'"));
  ASSERT_TRUE(genre.suivante());
  EXPECT_EQ(genre.texte(0), "affectations");
  auto journal = f().base().preparer(QStringLiteral("SELECT count(*) FROM journal"));
  ASSERT_TRUE(journal.suivante());
  const qint64 entrees = journal.entier(0);
  // Saving what is already stored must add nothing to the journal.
  qualite::enregistrerAffectations(f(), relues);
  // The statement has already given its row; resetting it runs the count again, on the present
  // state of the journal.
  journal.reinitialiser();
  ASSERT_TRUE(journal.suivante());
  EXPECT_EQ(journal.entier(0), entrees);
}

}  // namespace
}  // namespace tessamuro

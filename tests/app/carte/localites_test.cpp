// The gazetteer: its reader, the search by folded name, the nearest place,
// the frame filter, the distance (against an independent Python haversine),
// the typed coordinates and the file delivered with the program.
#include "carte/localites.h"

#include "qt/attendre.h"
#include "systeme/json_strict.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <ranges>

namespace tessamuro {
namespace {

Localites depuis(const char* json) { return Localites::lire(QByteArray(json)); }

// Latitude comes first here, whereas a row of the file gives the longitude first. The zones stay
// empty.
Localite lieu(const char* nom, double latitude, double longitude, GenreLocalite genre = GenreLocalite::village) {
  Localite l;
  l.nom = QString::fromUtf8(nom);
  l.latitude = latitude;
  l.longitude = longitude;
  l.genre = genre;
  return l;
}

QStringList noms(const std::vector<Localite>& lieux) {
  QStringList r;
  for (const auto& l : lieux) r << l.nom;
  return r;
}

// --- Reading ---------------------------------------------------------------------------------

TEST(Localites, LitLesLieuxEtLeursZones) {
  // A row is name, longitude, latitude, kind, then three positions counted from 0 in "noms". Four
  // of the seven entries are kept: "Court" has six fields and is dropped, as are the text and the
  // object, while fields past the seventh are ignored. A bad position only empties its zone.
  const Localites g = depuis(R"({
    "noms": ["", "Lagunes", "Agnéby-Tiassa", "Agboville", "Région", 7],
    "lieux": [
      ["Agboville", -4.21319, 5.92801, "v", 1, 2, 3],
      ["Zones", -4.0, 5.0, "l", 3, -1, 2.0],
      ["Hors table", -4.0, 5.0, "l", 6, "1", null],
      [12, -4.0, 5.0, 1, 5, 0, 0, "de trop", 9],
      ["Court", -4.0, 5.0, "l", 1, 2],
      "pas un tableau",
      {"nom": "objet"}
    ]})");
  ASSERT_EQ(g.lieux().size(), 4u);
  const Localite& a = g.lieux()[0];
  EXPECT_EQ(a.nom, QStringLiteral("Agboville"));
  EXPECT_DOUBLE_EQ(a.longitude, -4.21319);
  EXPECT_DOUBLE_EQ(a.latitude, 5.92801);
  EXPECT_EQ(a.genre, GenreLocalite::ville);
  EXPECT_EQ(a.zone1, QStringLiteral("Lagunes"));
  EXPECT_EQ(a.zone2, QStringLiteral("Agnéby-Tiassa"));
  EXPECT_EQ(a.zone3, QStringLiteral("Agboville"));
  // Positions 3, -1 and 2.0 (not an integer): the fourth name, then nothing.
  EXPECT_EQ(g.lieux()[1].zone1, QStringLiteral("Agboville"));
  EXPECT_EQ(g.lieux()[1].zone2, QString());
  EXPECT_EQ(g.lieux()[1].zone3, QString());
  // Past the table, a text, null.
  EXPECT_EQ(g.lieux()[2].zone1, QString());
  EXPECT_EQ(g.lieux()[2].zone2, QString());
  EXPECT_EQ(g.lieux()[2].zone3, QString());
  // A name and a kind that are not texts are taken as text; so is a name of the table.
  EXPECT_EQ(g.lieux()[3].nom, QStringLiteral("12"));
  EXPECT_EQ(g.lieux()[3].genre, GenreLocalite::lieu);
  EXPECT_EQ(g.lieux()[3].zone1, QStringLiteral("7"));
}

TEST(Localites, FichiersRefuses) {
  // A missing key reads as an empty list, but a key of the wrong type refuses the whole file. So
  // does a coordinate that is not a number, even in a single row, whereas a row that is too short
  // is only skipped.
  const struct {
    const char* texte;
    bool lisible;
  } cas[] = {
      {"{}", true},
      {R"({"noms": []})", true},
      {R"({"lieux": []})", true},
      {"", false},
      {"[]", false},
      {"{\"lieux\": [", false},
      {R"({"noms": {}})", false},
      {R"({"lieux": "Abidjan"})", false},
      {R"({"lieux": [["Abidjan", "-4.0", 5.3, "v", 0, 0, 0]]})", false},
      {R"({"lieux": [["Abidjan", -4.0, null, "v", 0, 0, 0]]})", false},
      {R"({"lieux": [["Abidjan", -4.0, true, "v", 0, 0, 0]]})", false},
  };
  for (const auto& c : cas) {
    if (c.lisible)
      EXPECT_NO_THROW(depuis(c.texte)) << c.texte;
    else
      EXPECT_THROW(depuis(c.texte), ErreurReference) << c.texte;
  }
  EXPECT_THROW(Localites::depuisJson(Json::array()), ErreurReference);
}

TEST(Localites, GenreDUneLettre) {
  // Exactly one lower-case letter is recognised; anything else falls back to lieu without failing.
  const struct {
    const char* lettre;
    GenreLocalite genre;
  } cas[] = {
      {"v", GenreLocalite::ville},    {"b", GenreLocalite::bourg},       {"q", GenreLocalite::quartier},
      {"l", GenreLocalite::village},  {"h", GenreLocalite::hameau},      {"i", GenreLocalite::habitation},
      {"V", GenreLocalite::lieu},     {"ville", GenreLocalite::lieu},    {"", GenreLocalite::lieu},
      {"x", GenreLocalite::lieu},     {"1", GenreLocalite::lieu},
  };
  for (const auto& c : cas) EXPECT_EQ(localites::genre(QString::fromUtf8(c.lettre)), c.genre) << c.lettre;
}

TEST(Localites, Situation) {
  // The zones are joined from the third to the first, leaving out empty ones and those already
  // there; the second and third are also left out when equal to the name. For Bouaké the third is
  // the name, so "Gbêkê, Vallée du Bandama" remains.
  const struct {
    const char *nom, *zone1, *zone2, *zone3, *situation;
  } cas[] = {
      {"Adjamé", "Abidjan", "Abidjan", "Adjamé", "Abidjan"},              // third is the name; second = first
      {"Bouaké", "Vallée du Bandama", "Gbêkê", "Bouaké", "Gbêkê, Vallée du Bandama"},
      {"Daloa", "Sassandra-Marahoué", "Haut-Sassandra", "", "Haut-Sassandra, Sassandra-Marahoué"},
      {"Poro", "Savanes", "Poro", "Korhogo", "Korhogo, Savanes"},         // second is the name
      {"Man", "Man", "", "", "Man"},                                       // the first is never compared with the name
      {"Zro", "", "", "", ""},
      {"Nid", "A", "B", "B", "B, A"},                                       // second equals third
      {"Nid", "B", "", "B", "B"},                                           // first already there
  };
  for (const auto& c : cas) {
    Localite l = lieu(c.nom, 0, 0);
    l.zone1 = QString::fromUtf8(c.zone1);
    l.zone2 = QString::fromUtf8(c.zone2);
    l.zone3 = QString::fromUtf8(c.zone3);
    EXPECT_EQ(l.situation(), QString::fromUtf8(c.situation)) << c.nom;
  }
}

// --- Search ---------------------------------------------------------------------------------

Localites petitRepertoire() {
  // Deliberately out of alphabetical order, since the searches below expect the order of the file
  // within each group.
  return Localites({lieu("Abobo", 5.42, -4.02), lieu("Bouaké", 7.69, -5.03), lieu("Agboville", 5.93, -4.21),
                    lieu("Bondoukou", 8.04, -2.80), lieu("Sœur-Marie", 6.0, -5.0), lieu("Gbon", 9.4, -6.2),
                    lieu("BONOUA", 5.27, -3.59), lieu("Yamoussoukro", 6.82, -5.28)});
}

TEST(Localites, ChercherPrefixesAvantSousChaines) {
  const Localites g = petitRepertoire();
  // Names that begin with the text come first, then those that contain it, and the maximum cuts
  // the joined list: 4 keeps the three prefixes and Abobo. The text is trimmed and folded, and
  // must then have at least two letters. "Sœur" folds to "sour", so "so" finds it and "soe" does
  // not, unlike plier in the transcription code, which gives "oe".
  const struct {
    const char* texte;
    int maximum;
    QStringList attendus;
  } cas[] = {
      {"bo", 12, {"Bouaké", "Bondoukou", "BONOUA", "Abobo", "Agboville", "Gbon"}},
      {"  BO ", 12, {"Bouaké", "Bondoukou", "BONOUA", "Abobo", "Agboville", "Gbon"}},
      {"bo", 4, {"Bouaké", "Bondoukou", "BONOUA", "Abobo"}},
      {"bo", 1, {"Bouaké"}},
      {"bouake", 12, {"Bouaké"}},
      {"BOUAKÉ", 12, {"Bouaké"}},
      {"Bouaké", 12, {"Bouaké"}},
      {"so", 12, {"Sœur-Marie", "Yamoussoukro"}},  // the ligature folds to one letter
      {"soe", 12, {}},
      {"ur-m", 12, {"Sœur-Marie"}},
      {"b", 12, {}},
      {"   ", 12, {}},
      {"", 12, {}},
      {"zz", 12, {}},
  };
  for (const auto& c : cas)
    EXPECT_EQ(noms(g.chercher(QString::fromUtf8(c.texte), c.maximum)), c.attendus) << c.texte << " " << c.maximum;
}

TEST(Localites, AuDelaDeDouzePrefixesAucuneSousChaine) {
  // The two names that merely contain "bo" stand first in the file, so they would show up if the
  // search filled its list in file order. Fifteen prefixes exceed the default maximum of 12, and
  // the first twelve make up the whole answer.
  std::vector<Localite> lieux{lieu("Abobo", 5, -4), lieu("Gbon", 5, -4)};
  QStringList prefixes;
  for (int i = 1; i <= 15; ++i) {
    const QByteArray nom = "Bo" + QByteArray::number(i);
    lieux.push_back(lieu(nom.constData(), 5, -4));
    if (i <= 12) prefixes << QString::fromLatin1(nom);
  }
  const Localites g(lieux);
  EXPECT_EQ(noms(g.chercher(QStringLiteral("bo"))), prefixes);
  // With fewer prefixes, the substrings fill the rest, in file order.
  const Localites h({lieu("Abobo", 5, -4), lieu("Bo1", 5, -4), lieu("Gbon", 5, -4), lieu("Bo2", 5, -4)});
  EXPECT_EQ(noms(h.chercher(QStringLiteral("bo"), 3)), (QStringList{"Bo1", "Bo2", "Abobo"}));
}

// --- Nearest place ---------------------------------------------------------------------------

TEST(Localites, PlusProche) {
  const Localites g({lieu("Habitation", 5.0001, -4.0, GenreLocalite::habitation),
                     lieu("Lieu-dit", 5.0001, -4.0, GenreLocalite::lieu), lieu("Hameau", 5.001, -4.0, GenreLocalite::hameau),
                     lieu("Village", 5.01, -4.0, GenreLocalite::village), lieu("Jumeau", 4.99, -4.0, GenreLocalite::ville),
                     lieu("Nord", 6.5, -4.0, GenreLocalite::ville), lieu("Est", 9.0, -1.5, GenreLocalite::bourg)});
  // A place is considered when it lies within 1.5 degrees in both latitude and longitude, edges
  // included. 8.0 - 6.5 is exactly 1.5 in binary, so the edge case does not depend on rounding.
  // From 9.0, -3.0, Nord is 2.5 degrees away in latitude and only Est remains.
  const struct {
    double latitude, longitude;
    const char* attendu;  // none when null
  } cas[] = {
      {5.0, -4.0, "Hameau"},      // a hamlet, but never an isolated dwelling nor a named place
      {6.5, -4.0, "Nord"},
      {8.0, -4.0, "Nord"},        // 1.5 degrees exactly: inside the box
      {8.0000001, -4.0, nullptr}, // just past it
      {9.0, -3.0, "Est"},         // 1.5 degrees of longitude
      {2.0, -5.0, nullptr},       // in the ocean
  };
  for (const auto& c : cas) {
    const auto r = g.plusProche(c.latitude, c.longitude);
    if (!c.attendu) {
      EXPECT_FALSE(r.has_value()) << c.latitude << " " << c.longitude;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.latitude << " " << c.longitude;
    EXPECT_EQ(r->first.nom, QString::fromUtf8(c.attendu));
    // The second member is the distance in kilometres. It is compared with the function itself, so
    // the formula is checked by the distance test further down, not here.
    EXPECT_DOUBLE_EQ(r->second, localites::distanceKilometres(c.latitude, c.longitude, r->first.latitude,
                                                               r->first.longitude));
  }
  // Equal distances: the first in the file stays.
  const Localites egaux({lieu("Premier", 5.01, -4.0), lieu("Second", 5.01, -4.0)});
  // A later place must be strictly nearer to take over.
  EXPECT_EQ(egaux.plusProche(5.0, -4.0)->first.nom, QStringLiteral("Premier"));
  EXPECT_FALSE(Localites().plusProche(5.0, -4.0).has_value());
}

// --- Frame ---------------------------------------------------------------------------------

TEST(Localites, DansLeCadre) {
  // Village and Coin lie exactly on two opposite corners of the frame used first, which shows that
  // its edges are included; Dehors misses it by 0.01 degree.
  const Localites g({lieu("Ville", 5.0, -4.0, GenreLocalite::ville), lieu("Quartier", 5.5, -4.5, GenreLocalite::quartier),
                     lieu("Village", 6.0, -5.0, GenreLocalite::village), lieu("Coin", 4.0, -3.0, GenreLocalite::bourg),
                     lieu("Dehors", 3.99, -4.0, GenreLocalite::ville), lieu("Lieu", 5.0, -4.0, GenreLocalite::lieu)});
  // The order is east, north, west, south. The kind given is the last one admitted: ville gives
  // towns alone, quartier adds bourgs and quarters, and lieu lets every kind through.
  auto dans = [&](GenreLocalite genre, double est, double nord, double ouest, double sud) {
    QStringList r;
    for (const Localite& l : g.dansLeCadre(genre, est, nord, ouest, sud)) r << l.nom;
    return r;
  };
  EXPECT_EQ(dans(GenreLocalite::lieu, -3.0, 6.0, -5.0, 4.0), (QStringList{"Ville", "Quartier", "Village", "Coin", "Lieu"}));
  EXPECT_EQ(dans(GenreLocalite::quartier, -3.0, 6.0, -5.0, 4.0), (QStringList{"Ville", "Quartier", "Coin"}));
  EXPECT_EQ(dans(GenreLocalite::ville, -3.0, 6.0, -5.0, 4.0), (QStringList{"Ville"}));
  EXPECT_EQ(dans(GenreLocalite::lieu, -4.5, 5.5, -5.0, 5.0), (QStringList{"Quartier"}));
  // Lazy: a caller takes only what it needs.
  QStringList deux;
  for (const Localite& l : g.dansLeCadre(GenreLocalite::lieu, 0, 90, -90, -90) | std::views::take(2)) deux << l.nom;
  EXPECT_EQ(deux, (QStringList{"Ville", "Quartier"}));
}

// --- Distance --------------------------------------------------------------------------------

TEST(Localites, DistanceCommeLeModelePython) {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/carte/distances_attendues.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
  int lignes = 0;
  while (!f.atEnd()) {
    // Two points, latitude before longitude, then the expected kilometres. Fields are separated by
    // exactly one space: a double space or an empty line changes the count and stops the test.
    const QList<QByteArray> champs = f.readLine().trimmed().split(' ');
    ASSERT_EQ(champs.size(), 5);
    const double attendue = champs[4].toDouble();
    const double d = localites::distanceKilometres(champs[0].toDouble(), champs[1].toDouble(), champs[2].toDouble(),
                                                   champs[3].toDouble());
    // The tolerance is relative above one kilometre and absolute below, where a relative one would
    // shrink to nothing.
    EXPECT_NEAR(d, attendue, 1e-12 * std::max(1.0, attendue)) << champs.join(' ').toStdString();
    ++lignes;
  }
  // Without this count an empty file would pass, as the loop would compare nothing.
  EXPECT_EQ(lignes, 9);
  EXPECT_EQ(localites::distanceKilometres(5.0, -4.0, 5.0, -4.0), 0.0);
  EXPECT_NEAR(localites::distanceKilometres(5, -4, 6, -4), 111.195, 0.0005);
  // At opposite points rounding can push the haversine term past 1, where the arc sine is not a
  // number.
  EXPECT_FALSE(std::isnan(localites::distanceKilometres(0, 0, 0, 180)));
}

// --- Typed coordinates --------------------------------------------------------------------------

TEST(Localites, LireCoordonnees) {
  const double w = -(4 + 30.0 / 3600);
  // The pair is latitude then longitude and is never swapped: "-4.01, 5.36" stays as typed. With
  // letters, S and W or O make the value negative, and the letter may come before or after.
  // Minutes may exceed 59: 5°75' is 5 + 75 / 60 = 6.25. The limits 90 and 180 are themselves
  // accepted, and a comma serves as decimal mark or as separator.
  const struct {
    const char* texte;
    std::optional<std::pair<double, double>> attendu;
  } cas[] = {
      {"5.3600, -4.0083", std::pair(5.36, -4.0083)},
      {"5,36 -4,01", std::pair(5.36, -4.01)},
      {"5.36;-4.01", std::pair(5.36, -4.01)},
      {"-4.01, 5.36", std::pair(-4.01, 5.36)},
      {"5°21'36\" N 4°0'30\" W", std::pair(5.36, w)},
      {"5°21'36\" N 4°0'30\" O", std::pair(5.36, w)},
      {"n 5° 21' w 4° 0' 30\"", std::pair(5.35, w)},
      {"5°21’36″N, 4°0’30″W", std::pair(5.36, w)},
      {"5°75' N 4° W", std::pair(6.25, -4.0)},
      {"", std::nullopt},
      {"91, 10", std::nullopt},
      {"10, 181", std::nullopt},
      {"5.36", std::nullopt},
      {"+5.36, -4.01", std::nullopt},
      {"5°21'36\" N", std::nullopt},
      {"5° N 6° S", std::nullopt},
      // French input: no-break spaces count as spaces.
      {"5,36\u00A0-4,01", std::pair(5.36, -4.01)},
      {"\u202F5,36 ;\u00A0-4,01\u2009", std::pair(5.36, -4.01)},
      {"5°\u202F21'\u00A036\" N 4° W", std::pair(5.36, -4.0)},
      // Only ASCII digits.
      {"\uFF15.36, -4.01", std::nullopt},
      {"\u0665.36, -4.01", std::nullopt},
      {"5°21' S, 4°0'30\" E", std::pair(-5.35, 4 + 30.0 / 3600)},
      {"5° N 6° N", std::nullopt},           // two latitudes: the second replaces the first, no longitude
      {"N 5° W 4° N 6°", std::nullopt},      // three coordinates, and not a decimal pair
      {"90, -180", std::pair(90.0, -180.0)},
      {"5.36 , -4.01 x", std::nullopt},
      {"5.36,,-4.01", std::nullopt},
      {"1234, 5", std::nullopt},
  };
  for (const auto& c : cas) {
    const auto r = localites::lireCoordonnees(QString::fromUtf8(c.texte));
    ASSERT_EQ(r.has_value(), c.attendu.has_value()) << c.texte;
    if (!r) continue;
    EXPECT_NEAR(r->first, c.attendu->first, 1e-12) << c.texte;
    EXPECT_NEAR(r->second, c.attendu->second, 1e-12) << c.texte;
  }
}

// --- The file delivered with the program ----------------------------------------------------------

TEST(Localites, FichierLivre) {
  const auto g = essais::attendre(localites::chargerLocalites());
  ASSERT_NE(g, nullptr);
  // This count and the three further down describe the delivered file, so a change to its data
  // must change them too.
  EXPECT_EQ(g->lieux().size(), 3775u);
  int villes = 0, zones1 = 0, zones2 = 0;
  for (const Localite& l : g->lieux()) {
    villes += l.genre == GenreLocalite::ville;
    zones1 += !l.zone1.isEmpty();
    zones2 += !l.zone2.isEmpty();
    EXPECT_TRUE(l.zone3.isEmpty());
    // The frame also catches swapped coordinates: a longitude between -8.7 and -2.4 can never pass
    // as a latitude here.
    EXPECT_TRUE(4.25 <= l.latitude && l.latitude <= 10.85 && -8.7 <= l.longitude && l.longitude <= -2.4)
        << l.nom.toStdString();
  }
  EXPECT_EQ(villes, 33);
  EXPECT_EQ(zones1, 3770);
  EXPECT_EQ(zones2, 812);
  // Towns first: a short search meets them before villages.
  const auto bo = g->chercher(QStringLiteral("bo"));
  ASSERT_EQ(bo.size(), 12u);
  EXPECT_EQ(bo.front().nom, QStringLiteral("Bouaké"));
  EXPECT_EQ(bo.front().genre, GenreLocalite::ville);
  // The census seat written "Duékoué" is the gazetteer's "Duekoué".
  const auto duekoue = g->chercher(QStringLiteral("Duekoue"));
  ASSERT_FALSE(duekoue.empty());
  EXPECT_EQ(duekoue.front().genre, GenreLocalite::ville);
  const auto proche = g->plusProche(5.3600, -4.0083);
  ASSERT_TRUE(proche.has_value());
  EXPECT_EQ(proche->first.nom, QStringLiteral("Abidjan"));
  EXPECT_LT(proche->second, 2.0);
  EXPECT_FALSE(g->plusProche(2.0, -5.0).has_value());  // the Gulf of Guinea
  // This compares the pointers, not the contents: a second load must hand back the object already
  // loaded.
  EXPECT_EQ(essais::attendre(localites::chargerLocalites()), g);
}

}  // namespace
}  // namespace tessamuro

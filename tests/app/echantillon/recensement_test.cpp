// The census figures: the strict reader, the urban and rural split, the
// loader that keeps the first success and reads again after a failure, and
// the file delivered with the program.
#include "echantillon/recensement.h"

#include "qt/attendre.h"
#include "systeme/json_strict.h"
#include "systeme/reference_embarquee.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace tessamuro {
namespace {

// Each call parses a new copy, so a test can change its own without touching the others. The sums
// agree (520 + 480 = 1000 and 600 + 400 = 1000), the first region has one ring of three points,
// and the second has an empty list of outlines, which is valid where a missing one is not.
Json recensementValide() {
  return Json::parse(R"({
    "source": "ANStat", "annee": 2021, "limites": "Sans contours.",
    "total": 1000, "hommes": 520, "femmes": 480, "part_urbaine": 52.5,
    "regions": [
      {"code": "01", "nom": "Abidjan", "chef_lieu": "Abidjan", "population": 600,
       "contours": [[[-4.1, 5.2], [-3.9, 5.2], [-3.9, 5.5]]]},
      {"code": "02", "nom": "Gbêkê", "chef_lieu": "Bouaké", "population": 400, "contours": []}
    ]})");
}

// Goes through dump(), which refuses strings that are not valid UTF-8, so broken bytes have to be
// given to the reader directly and not through this helper.
QByteArray texte(const Json& j) { return QByteArray::fromStdString(j.dump()); }

TEST(Recensement, LitUnFichierValide) {
  const Recensement r = Recensement::lire(texte(recensementValide()));
  EXPECT_EQ(r.source, QStringLiteral("ANStat"));
  EXPECT_EQ(r.annee, 2021);
  EXPECT_EQ(r.limites, QStringLiteral("Sans contours."));
  EXPECT_EQ(r.total, 1000);
  EXPECT_EQ(r.hommes, 520);
  EXPECT_EQ(r.femmes, 480);
  EXPECT_DOUBLE_EQ(r.partUrbaine, 52.5);
  // ASSERT and not EXPECT on the sizes, since the lines below index into the lists and would read
  // out of range after a mere EXPECT.
  ASSERT_EQ(r.regions.size(), 2u);
  EXPECT_EQ(r.regions[1].nom, QStringLiteral("Gbêkê"));
  EXPECT_EQ(r.regions[0].population, 600);
  ASSERT_EQ(r.regions[0].contours.size(), 1u);
  ASSERT_EQ(r.regions[0].contours[0].size(), 3u);  // the ring is not closed by the reader
  EXPECT_EQ(r.regions[0].contours[0][2], QPointF(-3.9, 5.5));
  EXPECT_TRUE(r.regions[1].contours.empty());
}

// Each case changes the valid file; a case without `verifier` must fail.
struct CasLecture {
  const char* nom;
  // Edits the parsed document in place before it is turned back into text.
  std::function<void(Json&)> changer;
  std::function<void(const Recensement&)> verifier;
};

TEST(Recensement, LectureStricte) {
  // The first cases show what is tolerated: reals are cut toward zero and not rounded (12.9 gives
  // 12, -3.7 gives -3), numbers after the second in a point are dropped, and sums are not checked.
  // The others show what is refused: a missing key, a wrong type, or a number that does not fit,
  // such as 3e9 for the year (a 32-bit int stops at 2147483647) or 2^63 for the total, one more
  // than a qint64 holds.
  const CasLecture cas[] = {
      {"année réelle", [](Json& j) { j["annee"] = 2021.0; }, [](const Recensement& r) { EXPECT_EQ(r.annee, 2021); }},
      {"population 12.9", [](Json& j) { j["regions"][0]["population"] = 12.9; },
       [](const Recensement& r) { EXPECT_EQ(r.regions[0].population, 12); }},
      {"population -3.7", [](Json& j) { j["regions"][0]["population"] = -3.7; },
       [](const Recensement& r) { EXPECT_EQ(r.regions[0].population, -3); }},
      {"point à trois nombres", [](Json& j) { j["regions"][0]["contours"][0][0] = Json::array({-4.02, 5.33, 12.0}); },
       [](const Recensement& r) { EXPECT_EQ(r.regions[0].contours[0][0], QPointF(-4.02, 5.33)); }},
      {"trois anneaux", [](Json& j) {
         // An empty ring and rings of a single point still count, so the reader sets no minimum
         // number of points.
         j["regions"][1]["contours"] = Json::array({Json::array(), Json::array({{1, 2}}), Json::array({{3, 4}})});
       }, [](const Recensement& r) { EXPECT_EQ(r.regions[1].contours.size(), 3u); }},
      {"aucune région", [](Json& j) { j["regions"] = Json::array(); },
       [](const Recensement& r) { EXPECT_TRUE(r.regions.empty()); }},
      {"clé inconnue", [](Json& j) { j["autre"] = Json::array({1}); },
       [](const Recensement& r) { EXPECT_EQ(r.total, 1000); }},
      {"chiffres qui ne s'additionnent pas", [](Json& j) { j["hommes"] = 5; j["part_urbaine"] = 140; },
       [](const Recensement& r) { EXPECT_EQ(r.hommes, 5); }},
      {"année en texte", [](Json& j) { j["annee"] = "2021"; }, {}},
      {"région sans code", [](Json& j) { j["regions"][1].erase("code"); }, {}},
      {"région sans chef-lieu", [](Json& j) { j["regions"][0].erase("chef_lieu"); }, {}},
      {"code numérique", [](Json& j) { j["regions"][0]["code"] = 1; }, {}},
      {"point à un nombre", [](Json& j) { j["regions"][0]["contours"][0][0] = Json::array({-4.02}); }, {}},
      {"point en texte", [](Json& j) { j["regions"][0]["contours"][0][0] = Json::array({"-4.02", 5.33}); }, {}},
      {"point qui n'est pas un tableau", [](Json& j) { j["regions"][0]["contours"][0][0] = -4.02; }, {}},
      {"anneau qui n'est pas un tableau", [](Json& j) { j["regions"][0]["contours"][0] = "anneau"; }, {}},
      {"contours absents", [](Json& j) { j["regions"][0].erase("contours"); }, {}},
      {"région qui n'est pas un objet", [](Json& j) { j["regions"][1] = Json::array(); }, {}},
      {"régions en objet", [](Json& j) { j["regions"] = Json::object(); }, {}},
      {"limites absentes", [](Json& j) { j.erase("limites"); }, {}},
      {"total en texte", [](Json& j) { j["total"] = "1000"; }, {}},
      {"part urbaine booléenne", [](Json& j) { j["part_urbaine"] = true; }, {}},
      {"total nul", [](Json& j) { j["total"] = nullptr; }, {}},
      {"source numérique", [](Json& j) { j["source"] = 3; }, {}},
      {"total au-delà des entiers", [](Json& j) { j["total"] = 1e30; }, {}},
      {"année au-delà des entiers", [](Json& j) { j["annee"] = 3e9; }, {}},
      {"total non signé trop grand", [](Json& j) { j["total"] = std::uint64_t(1) << 63; }, {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Rebuilt for each case, so that one change never adds to the previous one.
    Json j = recensementValide();
    c.changer(j);
    if (c.verifier) {
      c.verifier(Recensement::lire(texte(j)));
    } else {
      // The changed document is still well-formed JSON here, so the exception comes from the
      // reader's own checks and not from parsing.
      EXPECT_THROW(Recensement::lire(texte(j)), ErreurReference);
    }
  }
}

TEST(Recensement, TexteQuiNEstPasUnRecensement) {
  // The first two are not complete JSON, the next three parse but are not objects, and the last
  // holds a byte that UTF-8 never uses. They must all end in the same exception type, so a caller
  // has one to catch.
  for (const char* t : {"", "{", "[1, 2]", "\"recensement\"", "null", "{\"source\": \"\xff\"}"}) {
    SCOPED_TRACE(t);
    EXPECT_THROW(Recensement::lire(QByteArray(t)), ErreurReference);
  }
}

// The urban part is total × part / 100, rounded, and the two parts add up to the total in each
// row. Rounding both separately would break that: 1001 at 50 % gives 500.5 twice, hence 501 + 501
// = 1002 instead of 501 + 500.
TEST(Recensement, MilieuxArrondisALaMoitieLoinDeZero) {
  const struct {
    qint64 total;
    double part;
    qint64 urbain, rural;
  } cas[] = {
      {1001, 50, 501, 500},  // 500.5 goes up
      {3, 50, 2, 1},         // 1.5 goes up
      {1000, 0, 0, 1000},
      {1000, 100, 1000, 0},
      {0, 52.5, 0, 0},
      {29389150, 52.49882, 15428957, 13960193},
  };
  for (const auto& c : cas) {
    Recensement r;
    r.total = c.total;
    r.partUrbaine = c.part;
    EXPECT_EQ(r.milieux(), std::pair(c.urbain, c.rural)) << c.total << " × " << c.part;
  }
}

// --- Loading once --------------------------------------------------------------------------

int avertissements = 0;
// Qt takes a plain function pointer here, which a capturing lambda cannot become, so the count
// lives in a global. Messages are not passed on to the previous handler.
void compterAvertissements(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtWarningMsg) ++avertissements;
}

TEST(Recensement, ChargementRelitApresUnEchecEtGardeLeSucces) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("recensement.json"));
  // Truncate keeps bytes of an earlier, longer text from trailing behind the new one. The QFile
  // closes when the lambda returns, so the content is written out before the next load.
  auto ecrire = [&](const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
  };
  // Built while the file does not exist yet: construction counts as no read, as the count of 2
  // after two loads shows.
  ReferenceEmbarquee<Recensement> reference(chemin, &Recensement::lire);
  avertissements = 0;
  const auto ancien = qInstallMessageHandler(compterAvertissements);

  // Missing, then broken: nothing kept, each call reads again.
  EXPECT_EQ(essais::attendre(reference.charger()), nullptr);
  // Well-formed JSON that the reader refuses, so this failure comes from another stage than the
  // missing file.
  ecrire(R"({"source": "ANStat", "annee": "2021"})");
  EXPECT_EQ(essais::attendre(reference.charger()), nullptr);
  EXPECT_EQ(reference.lectures(), 2);
  EXPECT_EQ(reference.valeur(), nullptr);

  ecrire(texte(recensementValide()));
  const auto premier = essais::attendre(reference.charger());
  ASSERT_NE(premier, nullptr);
  EXPECT_EQ(premier->total, 1000);
  EXPECT_EQ(reference.lectures(), 3);

  // Kept for the run: a changed or removed file is not read again.
  QFile::remove(chemin);
  // With the file gone, a new read could only give nullptr. Comparing pointers shows that the very
  // same object comes back, not an equal copy.
  EXPECT_EQ(essais::attendre(reference.charger()), premier);
  EXPECT_EQ(reference.lectures(), 3);

  qInstallMessageHandler(ancien);
  EXPECT_EQ(avertissements, 1);  // two failures, logged once
}

TEST(Recensement, ChargementsQuiSeCroisentPartagentUneValeur) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("recensement.json"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texte(recensementValide()));
  // Needed because f stays in scope: without it, the bytes could still sit in the buffer when the
  // loads start.
  f.close();
  ReferenceEmbarquee<Recensement> reference(chemin, &Recensement::lire);
  // Both loads start before either is awaited. Awaiting the first one here would let the second
  // find the kept value, and the count would be 1.
  auto a = reference.charger();
  auto b = reference.charger();
  const auto va = essais::attendre(std::move(a));
  const auto vb = essais::attendre(std::move(b));
  EXPECT_EQ(reference.lectures(), 2);  // neither waited for the other
  // Two reads, yet one object: both callers receive the same pointer.
  EXPECT_EQ(va, vb);
}

// Pins the figures of the delivered data, so a new edition of that file needs new numbers here.
// The reader does not check sums, which leaves this test to do so.
TEST(Recensement, FichierLivre) {
  const auto r = essais::attendre(recensement::chargerRecensement());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->annee, 2021);
  EXPECT_EQ(r->total, 29389150);
  EXPECT_EQ(r->hommes + r->femmes, r->total);
  EXPECT_EQ(r->milieux(), std::pair(qint64(15428957), qint64(13960193)));
  ASSERT_EQ(r->regions.size(), 33u);
  EXPECT_EQ(r->regions.front().nom, QStringLiteral("Abidjan"));
  EXPECT_EQ(r->regions[10].nom, QStringLiteral("Gbêkê"));
  // The regional table is kept as published: two more than the national total.
  const qint64 somme = std::accumulate(r->regions.begin(), r->regions.end(), qint64(0),
                                       [](qint64 s, const RegionRecensement& g) { return s + g.population; });
  EXPECT_EQ(somme, 29389152);
  EXPECT_EQ(r->source, QStringLiteral("ANStat, résultats définitifs du RGPH"));
  // The outlines' attribution, its last full stop left to the screen that shows it.
  EXPECT_TRUE(r->limites.startsWith(QStringLiteral("Contours des régions : Who's On First (Mesoshapes, CC0)")));
  EXPECT_FALSE(r->limites.endsWith(QLatin1Char('.')));
  // Every unit outlined: 37 rings, three units in several parts.
  size_t anneaux = 0;
  for (const auto& g : r->regions) {
    EXPECT_FALSE(g.contours.empty()) << g.nom.toStdString();
    anneaux += g.contours.size();
  }
  // With 33 units of at least one ring each, 37 leaves four extra rings, shared by the three units
  // in several parts; Bélier, with two, takes one of them.
  EXPECT_EQ(anneaux, 37u);
  EXPECT_EQ(r->regions[5].nom, QStringLiteral("Bélier"));
  EXPECT_EQ(r->regions[5].contours.size(), 2u);
  // Shared for the run.
  EXPECT_EQ(essais::attendre(recensement::chargerRecensement()), r);
}

}  // namespace
}  // namespace tessamuro

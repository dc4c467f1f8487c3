// The Stata file reader on hand-built files of every release it reads: the
// header and map, storage types and their missing codes, long texts, label
// tables and the categories they make, dates, encodings, and damaged files.
#include "aides_lecture.h"
#include "donnees/lecture_stata.h"
#include "fabrique_stata.h"

#include <gtest/gtest.h>

#include <bit>

#include <cmath>

namespace tessamuro {
namespace {

using essais::colonne;
using essais::FabriqueDta;
using essais::rien;
using essais::t;
using essais::TableDta;
using essais::VariableDta;

constexpr int tOctet = 65530, tEntier = 65529, tLong = 65528, tFlottant = 65527, tDouble = 65526, tTexteLong = 32768;
const int releases[] = {113, 114, 115, 117, 118, 119};

RaisonImport raison(const QByteArray& octets) {
  return essais::raisonDe([&] { stata::lireDta(octets); });
}

// A file of every release with a byte, a double, a text and a labelled code.
FabriqueDta exemple(int release, bool grosBoutiste = false) {
  FabriqueDta f;
  f.release = release;
  f.grosBoutiste = grosBoutiste;
  f.vars = {{tOctet, "age", "%8.0g", "", "Âge"},
            {tDouble, "poids", "%9.0g", "", "Poids"},
            {6, "ville", "%6s", "", ""},
            {tEntier, "reponse", "%8.0g", "oui_non", "Réponse"}};
  f.lignes = {{f.i8(34), f.f64(61.5), FabriqueDta::champ("Abidja", 6), f.i16(1)},
              {f.i8(101), f.f64(2.0), FabriqueDta::champ("", 6), f.i16(9)},
              {f.i8(-5), f.f64(0x1p1023), FabriqueDta::champ("Man", 6), f.i16(2)}};
  f.tables = {{"oui_non", {{9, "NSP"}, {1, "Oui"}, {2, "Non"}}}};
  return f;
}

TEST(LectureStata, ToutesLesVersions) {
  for (const int release : releases) {
    for (const bool gros : {false, true}) {
      const FichierLu lu = stata::lireDta(exemple(release, gros).octets());
      EXPECT_EQ(lu.entetes, (QStringList{"age", "poids", "ville", "reponse"})) << release << gros;
      EXPECT_EQ(lu.libelles, (QStringList{"Âge", "Poids", "", "Réponse"})) << release;
      ASSERT_EQ(lu.nombreLignes, 3) << release << gros;
      EXPECT_EQ(lu.ligne(0), (LigneLue{t("34"), t("61.5"), t("Abidja"), t("1")})) << release << gros;
      EXPECT_EQ(lu.ligne(1), (LigneLue{rien, t("2"), rien, t("9")})) << release << gros;
      EXPECT_EQ(lu.ligne(2), (LigneLue{t("-5"), rien, t("Man"), t("2")})) << release << gros;
      ASSERT_TRUE(lu.modalites && lu.modalites->size() == 4);
      EXPECT_EQ(lu.modalites->at(3),
                (QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {"9", "NSP", false}}))
          << release << gros;
      EXPECT_FALSE(lu.modalites->at(0));
    }
  }
}

TEST(LectureStata, VersionsRefusees) {
  FabriqueDta v116 = exemple(118);
  QByteArray tagge = v116.octets();
  tagge.replace(28, 3, "116");
  QByteArray lettres = tagge;
  lettres.replace(28, 3, "11a");
  QByteArray ancien = exemple(114).octets();
  ancien[0] = char(110);
  const QByteArray cas[] = {tagge, lettres, ancien, QByteArray("<stata_dta>"), QByteArray(), QByteArray(1, char(117)),
                            QByteArray("<stata_dta><header><release>118</release><byteorder>LSF</byteorder><K>")};
  for (const auto& c : cas) EXPECT_EQ(raison(c), RaisonImport::illisible) << c.left(40).toStdString();
}

TEST(LectureStata, ValeursManquantesEtNombres) {
  const struct { int type; QByteArray octets; Cellule attendu; } cas[] = {
      {tOctet, FabriqueDta().i8(100), t("100")},
      {tOctet, FabriqueDta().i8(101), rien},
      {tOctet, FabriqueDta().i8(-127), t("-127")},
      {tEntier, FabriqueDta().i16(32740), t("32740")},
      {tEntier, FabriqueDta().i16(32741), rien},
      {tLong, FabriqueDta().i32(2147483620), t("2147483620")},
      {tLong, FabriqueDta().i32(2147483621), rien},
      {tFlottant, FabriqueDta().f32(0.1f), t("0.10000000149011612")},
      {tFlottant, FabriqueDta().f32(1.702e38f), rien},
      {tFlottant, FabriqueDta().f32(std::nanf("")), rien},
      {tFlottant, FabriqueDta().f32(-1.5e30f), t("-1.4999999470133356e+30")},
      {tDouble, FabriqueDta().f64(2.5), t("2.5")},
      {tDouble, FabriqueDta().f64(3.0), t("3")},
      {tDouble, FabriqueDta().f64(1.0 / 3), t("0.3333333333333333")},
      {tDouble, FabriqueDta().f64(9007199254740993.0), t("9007199254740992.0")},
      {tDouble, FabriqueDta().f64(8.98846567431158e307), rien},
      {tDouble, FabriqueDta().f64(-INFINITY), rien},
      {tDouble, FabriqueDta().f64(std::nan("")), rien},
      // ".a" to ".z": codes of their own.
      {tOctet, FabriqueDta().i8(102), t(".a")},
      {tOctet, FabriqueDta().i8(127), t(".z")},
      {tEntier, FabriqueDta().i16(32742), t(".a")},
      {tLong, FabriqueDta().i32(2147483647), t(".z")},
      {tFlottant, FabriqueDta().f32(std::bit_cast<float>(0x7f000800u)), t(".a")},
      {tDouble, FabriqueDta().f64(std::bit_cast<double>(0x7fe0020000000000ull)), t(".b")},
  };
  for (const int release : {114, 118}) {
    for (const auto& c : cas) {
      FabriqueDta f;
      f.release = release;
      f.vars = {{c.type, "x"}};
      f.lignes = {{c.octets}};
      EXPECT_EQ(colonne(stata::lireDta(f.octets()), 0), QList<Cellule>{c.attendu}) << c.type << " " << release;
    }
  }
}

TEST(LectureStata, Dates) {
  const struct { const char* format; double jours; Cellule attendu; } cas[] = {
      {"%td", 0, t("1960-01-01")}, {"%td", -1, t("1959-12-31")}, {"%td", 21915, t("2020-01-01")},
      {"%tdDD/NN/CCYY", 21915.4, t("2020-01-01")}, {"%d", 21915.6, t("2020-01-02")}, {"%-td", 1, t("1960-01-02")},
      {"%td", 2936549, t("9999-12-31")}, {"%td", -679350, t("0100-01-01")},
      // Clock times in milliseconds, to the second (and the millisecond when
      // there is one); %tC counts the 27 leap seconds up to 2017.
      {"%tc", 0, t("1960-01-01 00:00:00")}, {"%tc", 21915, t("1960-01-01 00:00:21.915")},
      {"%tcDD/NN/CCYY_HH:MM", 86399000, t("1960-01-01 23:59:59")},
      {"%tC", 20820 * 86400000.0 + 27000, t("2017-01-01 00:00:00")},
      {"%tC", 4565 * 86400000.0 + 1000, t("1972-07-01 00:00:00")},
      {"%tC", 4565 * 86400000.0 + 500, t("1972-06-30 23:59:59.999")},  // inside the first leap second
      {"%9.0g", 21915, t("21915")},
      // Beyond the years a date text can show, the number is kept.
      {"%td", 1e12, t("1000000000000")},
  };
  for (const auto& c : cas) {
    FabriqueDta f;
    f.release = 117;
    f.vars = {{tDouble, "d", c.format}};
    f.lignes = {{f.f64(c.jours)}};
    EXPECT_EQ(colonne(stata::lireDta(f.octets()), 0), QList<Cellule>{c.attendu}) << c.format << " " << c.jours;
  }
}

// A date's ".a" to ".z" are codes of their own, non-responses with their
// labels, as a number's; "." is empty. A clock time keeps none (its text
// may gain milliseconds).
TEST(LectureStata, DatesManquantes) {
  FabriqueDta f;
  f.vars = {{tDouble, "jour", "%td", "jour"}, {tLong, "fin", "%tdDD/NN/CCYY"}, {tDouble, "moment", "%tc"}};
  const QByteArray a = f.f64(std::bit_cast<double>(0x7fe0010000000000ull));
  f.lignes = {{f.f64(21915), f.i32(0), f.f64(0)},
              {a, f.i32(2147483621 + 26), a},
              {f.f64(0x1p1023), f.i32(2147483621), f.f64(0x1p1023)}};
  f.tables = {{"jour", {{2147483622, "Refus"}}}};
  const FichierLu lu = stata::lireDta(f.octets());
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("2020-01-01"), t(".a"), rien}));
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{".a", "Refus", true}}));
  EXPECT_EQ(lu.types->at(0), "date");
  EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("1960-01-01"), t(".z"), rien}));
  EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{".z", ".z", true}}));
  EXPECT_EQ(lu.types->at(1), "date");
  EXPECT_EQ(colonne(lu, 2), (QList<Cellule>{t("1960-01-01 00:00:00"), rien, rien}));
  EXPECT_FALSE(lu.modalites->at(2));
}

TEST(LectureStata, Modalites) {
  // The label set 9 NSP, 1 Oui, 2 Non, .a Refus on a variable with the cells given.
  const auto modalites = [](QList<double> valeurs, int type = tDouble) {
    FabriqueDta f;
    f.vars = {{type, "q", "%8.0g", "on"}, {tDouble, "autre", "%8.0g", "absente"}};
    for (const double v : valeurs)
      f.lignes.append({type == tFlottant ? f.f32(static_cast<float>(v)) : f.f64(v), f.f64(1)});
    f.tables = {{"on", {{9, "NSP"}, {1, "Oui"}, {2, "Non"}, {2147483622, "Refus"}, {3, " "}}}};
    return stata::lireDta(f.octets()).modalites->at(0);
  };
  // .a keeps its label, as a non-response, whether the valid values are
  // categories or not.
  const QList<Modalite> refus = {{".a", "Refus", true}};
  const QList<Modalite> toutes =
      QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {"3", "3", false}, {"9", "NSP", false}} + refus;
  const double manquant = 0x1p1023;
  const struct { QList<double> valeurs; std::optional<QList<Modalite>> attendu; } cas[] = {
      {{1, 2, manquant}, toutes},
      {{1, 1.5}, refus},
      {{1, 4}, refus},
      {{manquant}, refus},
      {{}, refus},
  };
  for (const auto& c : cas) EXPECT_EQ(modalites(c.valeurs), c.attendu) << c.valeurs.size();
  EXPECT_EQ(modalites({1, 2}, tFlottant), toutes);

  // A set that names no table gives none; a table of only missing-code
  // labels gives their non-responses.
  FabriqueDta f;
  f.vars = {{tDouble, "a", "%8.0g", "inconnue"}, {tDouble, "b", "%8.0g", "manquants"}};
  f.lignes = {{f.f64(1), f.f64(1)}};
  f.tables = {{"manquants", {{2147483622, ".a"}, {2147483647, ".z"}}}};
  const FichierLu lu = stata::lireDta(f.octets());
  EXPECT_EQ(lu.modalites, (QList<std::optional<QList<Modalite>>>{
                              std::nullopt, QList<Modalite>{{".a", ".a", true}, {".z", ".z", true}}}));

  // A later table of the same name replaces the earlier; texts do not count.
  FabriqueDta g;
  g.release = 115;
  g.vars = {{tEntier, "a", "%8.0g", "t"}, {4, "s", "%4s", "t"}};
  g.lignes = {{g.i16(5), FabriqueDta::champ("x", 4)}};
  g.tables = {{"t", {{1, "un"}}}, {"t", {{5, "cinq"}}}};
  EXPECT_EQ(stata::lireDta(g.octets()).modalites,
            (QList<std::optional<QList<Modalite>>>{QList<Modalite>{{"5", "cinq", false}}, std::nullopt}));
}

TEST(LectureStata, TextesLongs) {
  for (const int release : {117, 118, 119}) {
    for (const bool gros : {false, true}) {
      FabriqueDta f;
      f.release = release;
      f.grosBoutiste = gros;
      f.vars = {{tTexteLong, "note"}, {tOctet, "n"}};
      f.textesLongs = {{1, 1, 130, QByteArray("abc\0", 4)}, {1, 2, 129, "brut"}, {1, 70000, 130, "Tromsø" + QByteArray(1, '\0')},
                       {1, 4, 130, QByteArray()}};
      f.lignes = {{f.reference(1, 1), f.i8(1)}, {f.reference(1, 2), f.i8(2)}, {f.reference(0, 0), f.i8(3)},
                  {f.reference(1, 70000), f.i8(4)}, {f.reference(2, 9), f.i8(5)}, {f.reference(1, 4), f.i8(6)}};
      EXPECT_EQ(colonne(stata::lireDta(f.octets()), 0),
                (QList<Cellule>{t("abc"), t("brut"), rien, t("Tromsø"), rien, rien}))
          << release << gros;
    }
  }
}

TEST(LectureStata, TablesDeLibelles) {
  const auto lire = [](const QByteArray& corps) {
    FabriqueDta f;
    f.vars = {{tOctet, "x", "%8.0g", "t"}};
    f.lignes = {{f.i8(1)}, {f.i8(2)}};
    f.tables = {{"t", {}, corps}};
    return f.octets();
  };
  FabriqueDta o;
  // Entry 2 starts at the end of the text: an empty label, shown by its code.
  const QByteArray oui("Oui\0", 4);
  const QByteArray finTexte = o.i32(2) + o.i32(4) + o.i32(0) + o.i32(4) + o.i32(1) + o.i32(2) + oui;
  const auto m = stata::lireDta(lire(finTexte)).modalites->at(0);
  EXPECT_EQ(m, (QList<Modalite>{{"1", "Oui", false}, {"2", "2", false}}));
  const QByteArray cas[] = {
      o.i32(1) + o.i32(4) + o.i32(5) + o.i32(1) + oui,         // offset beyond the text
      o.i32(1) + o.i32(4) + o.i32(-1) + o.i32(1) + oui,        // negative offset
      o.i32(0x7FFFFFFF) + o.i32(4) + o.i32(0) + o.i32(1),      // count beyond the bytes
      o.i32(-1) + o.i32(0),                                    // negative count
      o.i32(1) + o.i32(0x7FFFFFFF) + o.i32(0) + o.i32(1),      // text beyond the bytes
  };
  for (const auto& c : cas) EXPECT_EQ(raison(lire(c)), RaisonImport::illisible);
}

TEST(LectureStata, OctetsApresLesTables) {
  for (const int release : {113, 115}) {
    FabriqueDta f = exemple(release);
    f.apres = "xyz";
    EXPECT_EQ(stata::lireDta(f.octets()).nombreLignes, 3);
    f.apres = "wxyz";
    EXPECT_EQ(raison(f.octets()), RaisonImport::illisible);
  }
}

TEST(LectureStata, TypesInconnus) {
  FabriqueDta ancien;
  ancien.release = 114;
  ancien.vars = {{65535, "x"}};  // binary code 246
  ancien.lignes = {{QByteArray(8, '\0')}};
  FabriqueDta recent;
  recent.vars = {{3000, "x"}};
  recent.lignes = {{QByteArray(8, '\0')}};
  EXPECT_EQ(raison(ancien.octets()), RaisonImport::illisible);
  EXPECT_EQ(raison(recent.octets()), RaisonImport::illisible);
  // Without a cell to read, an unknown type does no harm.
  recent.lignes.clear();
  EXPECT_EQ(stata::lireDta(recent.octets()).entetes, QStringList{"x"});
}

TEST(LectureStata, Encodages) {
  // Texts that are not UTF-8 are Windows-1252, text by text (releases up to
  // 117 store the system's code page).
  for (const int release : {114, 117, 118}) {
    FabriqueDta f;
    f.release = release;
    f.vars = {{12, "D\xfc" "sseldorf", "%12s", "t", "Caf\xe9 \x93noir\x94"}, {tOctet, "n", "%8.0g", "t"}};
    f.lignes = {{FabriqueDta::champ("D\xfc" "sseldorf", 12), f.i8(1)},
                {FabriqueDta::champ(QString("Düsseldorf").toUtf8(), 12), f.i8(1)}};
    f.tables = {{"t", {{1, "\x80 1"}}}};
    const FichierLu lu = stata::lireDta(f.octets());
    EXPECT_EQ(lu.entetes[0], "Düsseldorf") << release;
    EXPECT_EQ(lu.libelles->at(0), "Café “noir”") << release;
    EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("Düsseldorf"), t("Düsseldorf")})) << release;
    EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{"1", "€ 1", false}})) << release;
  }
}

TEST(LectureStata, ComptesDeclaresSansOctets) {
  // Rows that take no bytes: whatever their declared number, none is made.
  FabriqueDta vide;
  vide.vars = {{0, "rien"}};
  vide.nombreLignes = std::uint64_t{1} << 60;
  EXPECT_EQ(stata::lireDta(vide.octets()).nombreLignes, 0);
  FabriqueDta aucune;
  aucune.nombreLignes = std::uint64_t{1} << 60;
  EXPECT_EQ(stata::lireDta(aucune.octets()).entetes.size(), 0);
  // Rows promised beyond the data, and variables beyond what the file holds.
  FabriqueDta loin = exemple(118);
  loin.nombreLignes = std::uint64_t{1} << 60;
  EXPECT_EQ(raison(loin.octets()), RaisonImport::illisible);
  FabriqueDta large = exemple(119);
  QByteArray octets = large.octets();
  octets.replace(octets.indexOf("<K>") + 3, 4, large.u32(0xFFFFFFF0));
  EXPECT_EQ(raison(octets), RaisonImport::illisible);
}

// A survey's million rows are read however few bytes a row takes: one
// one-byte variable over a million rows is a million-byte file.
TEST(LectureStata, UnMillionDeLignesDUnOctet) {
  FabriqueDta f;
  f.vars = {{tOctet, "zone", "%8.0g", "", "Zone"}};
  f.lignes = QList<QList<QByteArray>>(1'000'000, {f.i8(3)});
  const FichierLu lu = stata::lireDta(f.octets());
  EXPECT_EQ(lu.nombreLignes, 1'000'000);
  EXPECT_EQ(lu.cellule(999'999, 0), t("3"));
}

TEST(LectureStata, CarteIncomplete) {
  // A zero in the map for the variable labels: the section that follows the
  // previous one is read.
  FabriqueDta f = exemple(117);
  f.libellesSansCarte = true;
  EXPECT_EQ(stata::lireDta(f.octets()).libelles, (QStringList{"Âge", "Poids", "", "Réponse"}));
  // A map entry that leads nowhere is an unreadable file.
  QByteArray octets = exemple(118).octets();
  const qsizetype carte = octets.indexOf("<map>") + 5;
  FabriqueDta o;
  octets.replace(carte + 9 * 8, 8, o.u64(12));
  EXPECT_EQ(raison(octets), RaisonImport::illisible);
}

}  // namespace
}  // namespace tessamuro

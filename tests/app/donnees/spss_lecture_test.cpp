// The SPSS system file reader on hand-built files: the header, each record of
// the dictionary, the three data layouts, texts and their encodings, and the
// turning of labels, missing values and dates into the import's table.
#include "aides_lecture.h"
#include "donnees/lecture_fichier.h"
#include "donnees/lecture_spss.h"
#include "fabrique_spss.h"
#include "systeme/limites_import.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using essais::colonne;
using essais::FabriqueSav;
using essais::rien;
using essais::t;

QString raisonSpss(const QByteArray& octets) {
  try {
    spss::lireSav(octets);
  } catch (const ErreurSpss& e) {
    return e.raison();
  }
  return QStringLiteral("aucune erreur");
}

RaisonImport raisonImport(const QByteArray& octets) {
  return essais::raisonDe([&] { importation::lireSpss(octets); });
}

// One numeric variable X holding `valeurs` (nothing for NaN), uncompressed.
FabriqueSav unNombre(const QList<double>& valeurs, bool grosBoutiste = false) {
  FabriqueSav f;
  f.grosBoutiste = grosBoutiste;
  f.variable(0, "X");
  for (const double v : valeurs) f.donnees += f.f64(v);
  return f;
}

TEST(LectureSpss, Entete) {
  const QByteArray valide = unNombre({1}).octets();
  FabriqueSav autreMagie = unNombre({1});
  autreMagie.magie = "$FL9";
  FabriqueSav disposition = unNombre({1});
  disposition.disposition = 7;
  const struct { QByteArray octets; const char* raison; } cas[] = {
      {valide.left(175), "trop court"},
      {valide.left(176), "fichier tronqué"},
      {autreMagie.octets(), "ce n'est pas un fichier SPSS"},
      {disposition.octets(), "disposition inconnue"},
      {QByteArray(200, 'x'), "ce n'est pas un fichier SPSS"},
  };
  for (const auto& c : cas) EXPECT_EQ(raisonSpss(c.octets), QString::fromUtf8(c.raison)) << c.raison;
  // Layout code 3 is as good as 2; the magic of the zlib layout does not choose it.
  FabriqueSav trois = unNombre({4.5});
  trois.disposition = 3;
  trois.magie = "$FL3";
  EXPECT_EQ(spss::lireSav(trois.octets()).lignes, (QList<QList<CelluleSpss>>{{4.5}}));
  EXPECT_EQ(QString(ErreurSpss("trop court").what()), "ErreurSpss(trop court)");
}

TEST(LectureSpss, EnregistrementsDuDictionnaire) {
  const auto avec = [](auto&& ajouter) {
    FabriqueSav f;
    f.variable(0, "X");
    ajouter(f);
    return f.octets();
  };
  FabriqueSav f;
  const struct { QByteArray octets; const char* raison; } cas[] = {
      {avec([&](FabriqueSav& s) { s.brut(f.i32(5)); }), "enregistrement inconnu : 5"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(4) + f.i32(0)); }), "enregistrement inconnu : 4"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(-1)); }), "enregistrement inconnu : -1"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(3) + f.i32(1) + f.f64(1) + char(1) + "A" + QByteArray(6, ' ') +
                                         f.i32(6) + f.i32(0)); }),
       "libellés de valeurs"},
      // A negative length and counts that promise more bytes than there are.
      {avec([&](FabriqueSav& s) { s.brut(f.i32(7) + f.i32(99) + f.i32(-1) + f.i32(4)); }), "fichier tronqué"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(7) + f.i32(11) + f.i32(4) + f.i32(0x7FFFFFFF)); }), "fichier tronqué"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(3) + f.i32(0x7FFFFFFF) + f.f64(1)); }), "fichier tronqué"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(6) + f.i32(0x7FFFFFFF)); }), "fichier tronqué"},
      {avec([&](FabriqueSav& s) { s.brut(f.i32(2) + f.i32(0) + f.i32(1) + f.i32(0) + f.i32(0) + f.i32(0) +
                                         FabriqueSav::s8("Y") + f.i32(-5)); }),
       "fichier tronqué"},
      {avec([&](FabriqueSav& s) { s.variable(0, "M", {}, 0x050800, {}, std::numeric_limits<std::int32_t>::min()); }),
       "fichier tronqué"},
  };
  for (const auto& c : cas) EXPECT_EQ(raisonSpss(c.octets), QString::fromUtf8(c.raison)) << c.raison;

  FabriqueSav sans;
  EXPECT_EQ(raisonSpss(sans.octets()), "aucune variable");
  FabriqueSav seulementSuite;
  seulementSuite.variable(-1, "");
  EXPECT_EQ(raisonSpss(seulementSuite.octets()), "aucune variable");
}

TEST(LectureSpss, LibellesDeVariablesEtBourrage) {
  // Labels of 5 and 8 bytes: 3 bytes of padding after the first, none after
  // the second; a document record between them is skipped.
  FabriqueSav f;
  f.variable(0, "A", QByteArray("court")).brut(f.i32(6) + f.i32(1) + QByteArray(80, 'd'));
  f.variable(0, "B", QByteArray("huitcars")).variable(0, "C");
  f.donnees = f.f64(1) + f.f64(2) + f.f64(3);
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.variables.size(), 3);
  EXPECT_EQ(s.variables[0].libelle, "court");
  EXPECT_EQ(s.variables[1].libelle, "huitcars");
  EXPECT_EQ(s.variables[2].libelle, "");
  EXPECT_EQ(s.lignes, (QList<QList<CelluleSpss>>{{1.0, 2.0, 3.0}}));
}

TEST(LectureSpss, FormatsEtMesures) {
  FabriqueSav f;
  f.variable(0, "A", {}, 0x050802).variable(0, "B", {}, 0x140b00).texte(3, "C");
  // Display parameters, three per variable: the first of each is the level.
  f.extension(11, 4, f.i32(1) + f.i32(8) + f.i32(0) + f.i32(3) + f.i32(8) + f.i32(1) + f.i32(2) + f.i32(8) + f.i32(0));
  f.donnees = f.f64(1) + f.f64(0) + "abc     ";
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.variables.size(), 3);
  EXPECT_EQ(s.variables[0].decimales, 2);
  EXPECT_EQ(s.variables[0].format, 5);
  EXPECT_EQ(s.variables[1].format, 20);
  EXPECT_EQ(s.variables[2].largeur, 3);
  EXPECT_EQ(s.variables[2].format, 1);
  EXPECT_EQ(s.variables[0].mesure, 1);
  EXPECT_EQ(s.variables[1].mesure, 3);
  EXPECT_EQ(s.variables[2].mesure, 2);
  // A count that is no multiple of 2 or 3 per variable leaves every level unstated.
  FabriqueSav g;
  g.variable(0, "A").extension(11, 4, g.i32(1));
  g.donnees = g.f64(1);
  EXPECT_EQ(spss::lireSav(g.octets()).variables[0].mesure, 0);
}

TEST(LectureSpss, GrosBoutiste) {
  for (const int compression : {0, 1, 2}) {
    FabriqueSav f;
    f.grosBoutiste = true;
    f.compression = compression;
    f.variable(0, "X", QByteArray("étiquette")).texte(8, "T");
    f.libelles({{f.f64(1), "un"}}, {1});
    f.nombreCas = 2;
    if (compression == 0)
      f.donnees = f.f64(1) + "abcdefgh" + f.f64(-2.5) + "zz      ";
    else
      f.donnees = f.codes({101, 253, 255, 254}) + "abcdefgh";
    const FichierSpss s = spss::lireSav(f.octets());
    ASSERT_EQ(s.lignes.size(), 2) << compression;
    EXPECT_EQ(s.lignes[0], (QList<CelluleSpss>{1.0, QString("abcdefgh")})) << compression;
    EXPECT_EQ(s.variables[0].libelles.value(0).libelle, "un");
    QList<CelluleSpss> deuxieme = {std::monostate(), std::monostate()};
    if (compression == 0) deuxieme = {-2.5, QString("zz")};
    EXPECT_EQ(s.lignes[1], deuxieme) << compression;
  }
}

TEST(LectureSpss, CellulesVides) {
  FabriqueSav f;
  f.variable(0, "X").texte(8, "T");
  f.donnees = f.f64(-DBL_MAX) + QByteArray(8, ' ') + f.f64(std::nan("")) + QByteArray(8, '\0') +
              f.f64(0) + QByteArray("a\0b     ", 8);
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.lignes.size(), 3);
  EXPECT_EQ(s.lignes[0], (QList<CelluleSpss>{std::monostate(), std::monostate()}));
  EXPECT_EQ(s.lignes[1], (QList<CelluleSpss>{std::monostate(), std::monostate()}));
  // NULs are dropped from texts.
  EXPECT_EQ(s.lignes[2], (QList<CelluleSpss>{0.0, QString("ab")}));
}

TEST(LectureSpss, Bytecode) {
  FabriqueSav f;
  f.compression = 1;
  f.biais = 50;
  f.variable(0, "X").texte(16, "T").variable(0, "Y");
  // Row 1: 7 (57 - 50), spaces then raw bytes, system-missing. Row 2: code 0 is
  // skipped, raw number, two system-missing codes in a text, a number.
  f.donnees = f.codes({57, 254, 253, 255, 0, 253, 255, 255}) + "abcdefgh" + f.f64(2.25) +
              f.codes({60, 252}) + QByteArray(8, 'x');
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.lignes.size(), 2);
  EXPECT_EQ(s.lignes[0], (QList<CelluleSpss>{7.0, QString("        abcdefgh"), std::monostate()}));
  EXPECT_EQ(s.lignes[1], (QList<CelluleSpss>{2.25, std::monostate(), 10.0}));
}

TEST(LectureSpss, NombreDeCas) {
  // Declared counts of the header and of the extension record, and the data present.
  const auto lire = [](std::int32_t entete, std::optional<std::int64_t> extension, int complets, bool moitie) {
    FabriqueSav f;
    f.variable(0, "A").variable(0, "B");
    f.nombreCas = entete;
    if (extension) f.extension(16, 8, f.i64(1) + f.i64(*extension));
    for (int i = 0; i < complets; ++i) f.donnees += f.f64(i) + f.f64(i);
    if (moitie) f.donnees += f.f64(99);
    return f.octets();
  };
  const struct { std::int32_t entete; std::optional<std::int64_t> extension; int complets; bool moitie; int lignes; } cas[] = {
      {10, {}, 12, false, 10}, {10, {}, 8, false, 8}, {-1, {}, 5, false, 5},
      {10, 3, 12, false, 3}, {10, -1, 12, false, 10}, {0, {}, 4, false, 0},
      {2000000000, std::numeric_limits<std::int64_t>::max(), 2, false, 2},
  };
  for (const auto& c : cas)
    EXPECT_EQ(spss::lireSav(lire(c.entete, c.extension, c.complets, c.moitie)).lignes.size(), c.lignes) << c.entete;
  EXPECT_EQ(raisonSpss(lire(10, {}, 8, true)), "données tronquées");
  // Uncompressed data ending with fewer than 8 bytes ends cleanly.
  FabriqueSav f = unNombre({1, 2});
  f.donnees += "abc";
  EXPECT_EQ(spss::lireSav(f.octets()).lignes.size(), 2);
}

TEST(LectureSpss, IndexDeLibellesIgnores) {
  FabriqueSav f;
  f.texte(9, "T").variable(0, "N");
  // Index 2 is the continuation of T, 4 is past the last slot, 0 is before the first.
  f.libelles({{f.f64(1), "un"}}, {2, 4, 0, 3});
  f.libelles({{f.f64(1), "premier"}, {f.f64(2), "deux"}}, {3});
  f.donnees = "abcdefghi       " + f.f64(1);
  const FichierSpss s = spss::lireSav(f.octets());
  EXPECT_TRUE(s.variables[0].libelles.isEmpty());
  // A later label for the same value replaces the text and keeps its place.
  ASSERT_EQ(s.variables[1].libelles.size(), 2);
  EXPECT_EQ(s.variables[1].libelles[0].valeur, ValeurSpss(1.0));
  EXPECT_EQ(s.variables[1].libelles[0].libelle, "premier");
  EXPECT_EQ(s.lignes[0][0], CelluleSpss(QString("abcdefghi")));
}

TEST(LectureSpss, ValeursManquantes) {
  FabriqueSav f;
  f.variable(0, "D", {}, 0x050800, {f.f64(8), f.f64(9)});
  f.variable(0, "P", {}, 0x050800, {f.f64(-DBL_MAX), f.f64(0)}, -2);
  f.variable(0, "Q", {}, 0x050800, {f.f64(7), f.f64(9), f.f64(5)}, -3);
  f.texte(4, "S");
  // A text's missing value is read from its 8 bytes.
  FabriqueSav g;
  g.variable(4, "S", {}, 0x010400, {"NSP     "});
  g.donnees = "NSP     ";
  f.donnees = f.f64(1) + f.f64(1) + f.f64(1) + "abcd    ";
  const FichierSpss s = spss::lireSav(f.octets());
  EXPECT_EQ(s.variables[0].manquantes, (QList<ValeurSpss>{8.0, 9.0}));
  ASSERT_TRUE(s.variables[1].plage);
  EXPECT_EQ(s.variables[1].plage->bas, -DBL_MAX);
  EXPECT_EQ(s.variables[1].plage->haut, 0.0);
  EXPECT_TRUE(s.variables[1].manquantes.isEmpty());
  ASSERT_TRUE(s.variables[2].plage);
  EXPECT_EQ(s.variables[2].manquantes, (QList<ValeurSpss>{5.0}));
  const struct { int variable; CelluleSpss cellule; bool manquante; } cas[] = {
      {0, 8.0, true}, {0, 9.0, true}, {0, 7.0, false}, {0, std::monostate(), false},
      {1, -1e300, true}, {1, 0.0, true}, {1, 0.5, false},
      {2, 7.0, true}, {2, 8.5, true}, {2, 9.0, true}, {2, 5.0, true}, {2, 6.0, false}, {2, 10.0, false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(s.variables[c.variable].manquante(c.cellule), c.manquante) << c.variable;
  EXPECT_EQ(spss::lireSav(g.octets()).variables[0].manquantes, (QList<ValeurSpss>{QString("NSP")}));
}

TEST(LectureSpss, Encodages) {
  const QByteArray libelle("Co\x80t \xe9t\xe9");  // Windows-1252
  const QByteArray utf8 = QString("Été à Abidjan").toUtf8();
  const auto fichier = [&](std::optional<QByteArray> encodage, std::int32_t codeCaracteres) {
    FabriqueSav f;
    f.variable(0, "A", libelle).variable(0, "B", utf8);
    if (encodage) f.extension(20, 1, *encodage);
    if (codeCaracteres)
      f.extension(3, 4, f.i32(1) + f.i32(0) + f.i32(0) + f.i32(0) + f.i32(1) + f.i32(1) + f.i32(2) + f.i32(codeCaracteres));
    f.donnees = f.f64(1) + f.f64(2);
    const FichierSpss s = spss::lireSav(f.octets());
    return QStringList{s.variables[0].libelle, s.variables[1].libelle};
  };
  const QString cout = QString::fromUtf8("Co€t été");
  // Declared UTF-8: malformed bytes are replaced, a cut last character dropped.
  const QString mal = QString::fromUtf8("Co\uFFFDt \uFFFDt");
  const struct { std::optional<QByteArray> encodage; std::int32_t code; QStringList attendu; } cas[] = {
      // Neither record: text by text, UTF-8 when valid, else Windows-1252.
      {{}, 0, {cout, "Été à Abidjan"}},
      {QByteArray("UTF-8"), 0, {mal, "Été à Abidjan"}},
      {QByteArray(" utf8 "), 0, {mal, "Été à Abidjan"}},
      {{}, 65001, {mal, "Été à Abidjan"}},
      {QByteArray("WINDOWS-1252"), 0, {cout, QString::fromUtf8("Ã‰tÃ© Ã\u00a0 Abidjan")}},
      {{}, 1252, {cout, QString::fromUtf8("Ã‰tÃ© Ã\u00a0 Abidjan")}},
      // Another declared set, by its name or its code page: its own decoder.
      {QByteArray("ISO-8859-15"), 0, {QString::fromUtf8("Co\u0080t été"), QString::fromUtf8("Ã\u0089tÃ© Ã\u00a0 Abidjan")}},
      {{}, 28605, {QString::fromUtf8("Co\u0080t été"), QString::fromUtf8("Ã\u0089tÃ© Ã\u00a0 Abidjan")}},
      {{}, 1251, {QString::fromUtf8("CoЂt йtй"), QString::fromUtf8("Г‰tГ© Г\u00a0 Abidjan")}},
      {QByteArray("x-inconnu"), 1251, {QString::fromUtf8("CoЂt йtй"), QString::fromUtf8("Г‰tГ© Г\u00a0 Abidjan")}},
      // A set nobody knows, or Latin-1: Windows-1252.
      {QByteArray("x-inconnu"), 0, {cout, QString::fromUtf8("Ã‰tÃ© Ã\u00a0 Abidjan")}},
      {QByteArray("ISO-8859-1"), 0, {cout, QString::fromUtf8("Ã‰tÃ© Ã\u00a0 Abidjan")}},
  };
  for (const auto& c : cas) EXPECT_EQ(fichier(c.encodage, c.code), c.attendu) << c.encodage.value_or("-").data();
}

TEST(LectureSpss, NomsLongsEtTresLonguesChaines) {
  FabriqueSav f;
  f.variable(0, "QUESTION").texte(255, "NOTE").texte(255, "NOTE0").texte(96, "NOTE1").variable(0, "FIN");
  f.extension(13, 1, "QUESTION=QuestionLongue\tNOTE=Remarque_du_repondant\tFIN=fin_de_ligne");
  f.extension(14, 1, QByteArray("NOTE=00600\0\t", 12));
  // Segments hold 255 bytes of the text each, in slots of 8 bytes.
  const QByteArray texte = QByteArray(255, 'a') + QByteArray(45, 'b');
  f.donnees = f.f64(1) + texte.left(255) + ' ' + texte.mid(255).leftJustified(256) + QByteArray(96, ' ') + f.f64(2);
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.variables.size(), 3);
  EXPECT_EQ(s.variables[0].nom, "QuestionLongue");
  EXPECT_EQ(s.variables[1].nom, "Remarque_du_repondant");
  EXPECT_EQ(s.variables[1].largeur, 600);
  EXPECT_EQ(s.variables[2].nom, "fin_de_ligne");
  ASSERT_EQ(s.lignes.size(), 1);
  EXPECT_EQ(s.lignes[0], (QList<CelluleSpss>{1.0, QString::fromLatin1(texte), 2.0}));

  // A width as long as its segments: the last one takes what remains.
  FabriqueSav g;
  g.texte(255, "LONG").texte(8, "LONG0").extension(14, 1, "LONG=260");
  g.donnees = QByteArray(255, 'x') + ' ' + QByteArray("abcde   ");
  EXPECT_EQ(spss::lireSav(g.octets()).lignes[0], (QList<CelluleSpss>{QString(QByteArray(255, 'x') + "abcde")}));
}

// The segments of a very long string are the text variables after it: a
// width they cannot hold would take for its own the variables that follow,
// which would vanish from the import without a word. Such a file is
// damaged, whatever the width (the largest ones with no overflow on the
// way), and so is one whose segments are numbers.
TEST(LectureSpss, UneTresLongueChaineSansSesSegmentsEstAbimee) {
  const auto fichier = [](const QByteArray& largeur, int autres, bool nombres) {
    FabriqueSav g;
    g.texte(8, "LONG");
    QByteArray donnees = "abc     ";
    for (int k = 0; k < autres; ++k) {
      if (nombres) g.variable(0, "N" + QByteArray::number(k)), donnees += g.f64(k);
      else g.texte(8, "T" + QByteArray::number(k)), donnees += "texte   ";
    }
    g.extension(14, 1, "LONG=" + largeur);
    g.donnees = donnees;
    return g.octets();
  };
  const struct { const char* cas; QByteArray largeur; int autres; bool nombres; bool lu; } cas[] = {
      {"seule, la plus grande largeur", "2147483647", 0, false, false},
      {"à côté de trois autres", "2147483647", 3, true, false},
      {"2147483400 à côté de trois textes", "2147483400", 3, false, false},
      {"2000 sans segments", "2000", 0, false, false},
      {"deux segments, le second un nombre", "300", 1, true, false},
      {"deux segments, dont un texte", "300", 1, false, true},
      {"une largeur d'un seul segment", "200", 3, true, true},
  };
  for (const auto& c : cas) {
    const QByteArray octets = fichier(c.largeur, c.autres, c.nombres);
    if (c.lu) {
      EXPECT_NO_THROW(spss::lireSav(octets)) << c.cas;
      continue;
    }
    EXPECT_THROW(spss::lireSav(octets), ErreurSpss) << c.cas;
    try {
      importation::lireSpss(octets);
      ADD_FAILURE() << c.cas;
    } catch (const ErreurImport& e) {
      EXPECT_EQ(e.raison(), RaisonImport::illisible) << c.cas;
    }
  }
}

TEST(LectureSpss, Zlib) {
  FabriqueSav f;
  f.compression = 2;
  f.magie = "$FL3";
  f.tailleBloc = 16;  // several blocks
  f.variable(0, "X").texte(8, "T");
  for (int i = 0; i < 5; ++i) f.donnees += f.codes({101 + i, 253}) + QByteArray("ligne ") + char('0' + i) + ' ';
  const FichierSpss s = spss::lireSav(f.octets());
  ASSERT_EQ(s.lignes.size(), 5);
  EXPECT_EQ(s.lignes[4], (QList<CelluleSpss>{5.0, QString("ligne 4")}));

  FabriqueSav g = f;
  g.donnees = f.codes({101});
  // Damaged layouts: a header offset that is not where it stands, a trailer
  // past the end, a block beyond the file, corrupt zlib data.
  QByteArray a = g.octets();
  const qsizetype apresDictionnaire = a.indexOf(f.i32(999)) + 8;
  QByteArray decale = a;
  decale.replace(apresDictionnaire, 8, f.i64(apresDictionnaire + 1));
  QByteArray queueLoin = a;
  queueLoin.replace(apresDictionnaire + 8, 8, f.i64(a.size() + 1));
  QByteArray blocLoin = a;
  blocLoin.replace(a.size() - 16, 8, f.i64(a.size()));
  QByteArray corrompu = a;
  corrompu[apresDictionnaire + 24 + 4] = char(corrompu[apresDictionnaire + 24 + 4] ^ 0x55);
  const struct { QByteArray octets; const char* raison; } cas[] = {
      {decale, "compression illisible"}, {queueLoin, "compression illisible"}, {blocLoin, "compression illisible"}};
  for (const auto& c : cas) EXPECT_EQ(raisonSpss(c.octets), QString::fromUtf8(c.raison));
  EXPECT_EQ(raisonImport(corrompu), RaisonImport::illisible);
  EXPECT_EQ(raisonImport(decale), RaisonImport::illisible);
}

// What an SPSS file builds follows its bytes: the blocks of a ".zsav"
// inflate to 200 MiB at most (all of them), and then a file is read as far
// as its bytes hold, each variable and each case counted at what the import
// makes of it; a file that would make far more is refused before its rows.
TEST(LectureSpss, CeQueLeFichierConstruitSuitSesOctets) {
  // zlib blocks that inflate beyond 200 MiB in all.
  FabriqueSav z;
  z.compression = 2;
  z.variable(0, "X");
  z.tailleBloc = 16 << 20;
  z.donnees = QByteArray(limites_import::limiteDecompresse + 8, '\0');
  EXPECT_EQ(raisonImport(z.octets()), RaisonImport::tropGros);

  // Numbers of one-byte codes: `variables` over `cas` cases.
  const auto codes = [](int variables, int cas) {
    FabriqueSav f;
    f.compression = 1;
    for (int v = 0; v < variables; ++v) f.variable(0, "V" + QByteArray::number(v));
    f.donnees = QByteArray(qsizetype(variables) * cas, char(101)).leftJustified((qsizetype(variables) * cas + 7) / 8 * 8, '\0');
    return f.octets();
  };
  const struct { const char* cas; QByteArray octets; qsizetype colonnes = -1; qsizetype lignes = 0; } cas[] = {
      // A case a byte: its respondents would cost far more than the file.
      {"32 000 000 codes d'un octet pour une variable (33 Mo)", codes(1, 32'000'000)},
      {"un million de variables pour un cas (40 Mo)",
       [] {
         FabriqueSav f;
         for (int v = 0; v < 1'000'000; ++v) f.variable(0, "V" + QByteArray::number(v));
         f.donnees = QByteArray(8'000'000, '\0');
         return f.octets();
       }()},
      {"6 000 variables sur 100 cas", codes(6000, 100), 6000, 100},
      // Without labels, a variable is 32 bytes of dictionary for 1 KiB of import.
      {"6 000 variables sans libellé sur 60 cas", codes(6000, 60), 6000, 60},
      {"6 000 variables sans libellé sur 40 cas", codes(6000, 40)},
      // A case costs the import 48 bytes past the first 1,398,101, and a
      // value 8: a million cases are read whatever their width; past them,
      // one one-byte value a case is too little.
      {"un million de cas de six variables", codes(6, 1'000'000), 6, 1'000'000},
      {"un million de cas de cinq variables", codes(5, 1'000'000), 5, 1'000'000},
      {"un million de cas d'une variable", codes(1, 1'000'000), 1, 1'000'000},
      {"1 500 000 cas d'une variable", codes(1, 1'500'000), 1, 1'500'000},
      {"2 000 000 de cas d'une variable", codes(1, 2'000'000)},
      // Eight spaces a code for a text of 255: 819,200 cases of nothing.
      {"26 Mo de cas vides",
       [] {
         FabriqueSav b;
         b.compression = 1;
         b.texte(255, "T");
         b.donnees = QByteArray(limites_import::limiteDecompresse / 8, char(254));
         return b.octets();
       }(),
       1, 819'200},
  };
  for (const auto& c : cas) {
    if (c.colonnes < 0) {
      EXPECT_EQ(raisonImport(c.octets), RaisonImport::tropGros) << c.cas;
      continue;
    }
    const FichierLu lu = importation::lireFichier(QStringLiteral("x.sav"), c.octets);
    EXPECT_EQ(lu.entetes.size(), c.colonnes) << c.cas;
    EXPECT_EQ(lu.nombreLignes, c.lignes) << c.cas;
  }
}

// A zlib block inflates no further than the trailer says: 64 MiB of data in
// a block that declares 4 MiB is refused as too large, far under the ceiling
// of the whole file; the same data, truly declared, is read.
TEST(LectureSpss, UnBlocNeGonflePasAuDelaDeSaTailleDeclaree) {
  FabriqueSav z;
  z.compression = 2;
  z.magie = "$FL3";
  z.variable(0, "X");
  z.tailleBloc = 64 << 20;
  z.donnees = QByteArray(64 << 20, '\0') + z.codes({101, 252});
  EXPECT_EQ(importation::lireSpss(z.octets()).nombreLignes, 1);
  z.tailleDeclareeBloc = 4 << 20;
  EXPECT_LT(z.octets().size(), 1 << 20);
  EXPECT_EQ(raisonImport(z.octets()), RaisonImport::tropGros);
}

// --- Conversion to the import's table --------------------------------------

TEST(LectureSpss, Dates) {
  const double s1970 = 12219379200.0;
  const struct { int format; double valeur; Cellule attendu; } cas[] = {
      {20, 0, t("1582-10-14")},
      // Date-times to the second, midnight included; milliseconds when there are some.
      {22, s1970 + 13 * 3600 + 45 * 60 + 30, t("1970-01-01 13:45:30")},
      {22, s1970, t("1970-01-01 00:00:00")},
      {22, s1970 + 7, t("1970-01-01 00:00:07")},
      {22, s1970 + 59.9996, t("1970-01-01 00:01:00")},  // rounded to the millisecond first
      {22, s1970 + 0.25, t("1970-01-01 00:00:00.250")},
      {22, s1970 - 1, t("1969-12-31 23:59:59")},
      {41, s1970 + 61, t("1970-01-01 00:01:01")},
      // A DATE that is not at midnight is still its day.
      {20, s1970 + 3600, t("1970-01-01")},
      {23, s1970 + 86400 * 19358, t("2023-01-01")},
      {38, 0, t("1582-10-14")}, {39, 0, t("1582-10-14")}, {24, 0, t("1582-10-14")},
      {28, 0, t("1582-10-14")}, {29, 0, t("1582-10-14")}, {30, 0, t("1582-10-14")},
      // TIME is a time of day, or a duration; F stays a number.
      {21, 3600, t("01:00:00")}, {21, 90061.5, t("25:01:01.500")}, {21, -60, t("-00:01:00")},
      {5, 86400, t("86400")},
      // Beyond the years a date text can show, the number is kept.
      {20, 6306150067200.0, t("6306150067200")},
      {20, -86400.0 * 600000, t("-51840000000")},
  };
  for (const auto& c : cas) {
    FabriqueSav f = unNombre({c.valeur});
    FabriqueSav g;
    g.variable(0, "D", {}, static_cast<std::uint32_t>(c.format) << 16 | 0x0b00);
    g.donnees = f.donnees;
    const FichierLu lu = importation::lireSpss(g.octets());
    EXPECT_EQ(lu.cellule(0, 0), c.attendu) << c.format << " " << c.valeur;
    EXPECT_FALSE(lu.modalites->at(0).has_value());
  }
}

TEST(LectureSpss, LibellesEnModalites) {
  // Values 1 and 2 labelled; the data holds 3 too, declared missing or not,
  // labelled or not.
  const auto lire = [](bool manquante, bool libelleTrois) {
    FabriqueSav f;
    QList<QByteArray> m;
    if (manquante) m = {f.f64(3)};
    f.variable(0, "Q", QByteArray("Question"), 0x050800, m);
    QList<std::pair<QByteArray, QByteArray>> l = {{f.f64(2), "Non"}, {f.f64(1), "  "}};
    if (libelleTrois) l.append({f.f64(3), "Refus"});
    f.libelles(l, {1});
    f.donnees = f.f64(1) + f.f64(2) + f.f64(3) + f.f64(-DBL_MAX);
    return importation::lireSpss(f.octets());
  };
  const FichierLu sansManquante = lire(false, false);
  EXPECT_FALSE(sansManquante.modalites->at(0));
  EXPECT_EQ(colonne(sansManquante, 0), (QList<Cellule>{t("1"), t("2"), t("3"), rien}));
  EXPECT_EQ(sansManquante.libelles, QStringList{"Question"});

  // 3 declared missing and labelled: a non-response category, and the cell keeps it.
  const FichierLu libelle = lire(true, true);
  ASSERT_TRUE(libelle.modalites->at(0));
  EXPECT_EQ(*libelle.modalites->at(0),
            (QList<Modalite>{{"2", "Non", false}, {"1", "1", false}, {"3", "Refus", true}}));
  EXPECT_EQ(colonne(libelle, 0), (QList<Cellule>{t("1"), t("2"), t("3"), rien}));

  // 3 declared missing without a label: the categories still cover the
  // answers, and 3 is a non-response category of its own, coded and labelled 3.
  const FichierLu nonLibelle = lire(true, false);
  ASSERT_TRUE(nonLibelle.modalites->at(0));
  EXPECT_EQ(*nonLibelle.modalites->at(0),
            (QList<Modalite>{{"2", "Non", false}, {"1", "1", false}, {"3", "3", true}}));
  EXPECT_EQ(colonne(nonLibelle, 0), (QList<Cellule>{t("1"), t("2"), t("3"), rien}));

  // A variable with labels but no valid value at all gets none.
  FabriqueSav f = unNombre({std::nan("")});
  f.libelles({{f.f64(1), "un"}}, {1});
  EXPECT_FALSE(importation::lireSpss(f.octets()).modalites->at(0));
}

TEST(LectureSpss, PlagesDeManquantes) {
  // Ranges and the extra discrete value are missing like discrete values: a
  // number keeps each one met as a non-response, labelled or coded.
  FabriqueSav f;
  f.variable(0, "R", {}, 0x050800, {f.f64(-DBL_MAX), f.f64(0), f.f64(999)}, -3);
  f.variable(0, "L", {}, 0x050800, {f.f64(90), f.f64(99)}, -2);
  f.libelles({{f.f64(1), "Faible"}, {f.f64(2), "Fort"}, {f.f64(99), "Ne sait pas"}}, {2});
  for (const auto& [r, l] : QList<std::pair<double, double>>{{-9, 1}, {0, 2}, {1.5, 95}, {999, 99}, {1000, 2}})
    f.donnees += f.f64(r) + f.f64(l);
  const FichierLu lu = importation::lireSpss(f.octets());
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("-9"), t("0"), t("1.5"), t("999"), t("1000")}));
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{"-9", "-9", true}, {"0", "0", true}, {"999", "999", true}}));
  EXPECT_EQ(lu.types->at(0), "nombre");
  EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("1"), t("2"), t("95"), t("99"), t("2")}));
  ASSERT_TRUE(lu.modalites->at(1));
  EXPECT_EQ(*lu.modalites->at(1), (QList<Modalite>{{"1", "Faible", false},
                                                   {"2", "Fort", false},
                                                   {"99", "Ne sait pas", true},
                                                   {"95", "95", true}}));
  EXPECT_EQ(lu.types->at(1), "");
}

TEST(LectureSpss, ChainesLonguesLibelleesEtManquantes) {
  // Labels and missing values of texts over 8 bytes live in extension records
  // 21 and 22; their values may be padded wider than the variable.
  FabriqueSav f;
  f.texte(12, "VILLE").texte(10, "AUTRE");
  const auto chaine = [&](const QByteArray& s) { return f.i32(static_cast<std::int32_t>(s.size())) + s; };
  f.extension(21, 1,
              chaine("ville") + f.i32(12) + f.i32(3) + chaine(QByteArray("Abidjan").leftJustified(24)) +
                  chaine("Capitale économique") + chaine(QByteArray("NSP").leftJustified(24)) +
                  chaine("Ne sait pas") + chaine(QByteArray("Bouaké").leftJustified(12)) + chaine("Centre") +
                  chaine("INCONNUE") + f.i32(10) + f.i32(1) + chaine("x") + chaine("y"));
  f.extension(22, 1, chaine("VILLE") + char(2) + f.i32(8) + "NSP     " + "Refus   ");
  f.extension(20, 1, "UTF-8");
  for (const QByteArray v : {"Abidjan", "NSP", "Refus", "Bouaké"})
    f.donnees += v.leftJustified(16) + QByteArray("z").leftJustified(16);
  const FichierLu lu = importation::lireSpss(f.octets());
  ASSERT_TRUE(lu.modalites->at(0));
  // The missing "Refus" met without a label is a non-response of its own.
  EXPECT_EQ(*lu.modalites->at(0), (QList<Modalite>{{"Abidjan", "Capitale économique", false},
                                                   {"NSP", "Ne sait pas", true},
                                                   {"Bouaké", "Centre", false},
                                                   {"Refus", "Refus", true}}));
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("Abidjan"), t("NSP"), t("Refus"), t("Bouaké")}));
  EXPECT_FALSE(lu.modalites->at(1));
}

// Declared missing values of a text whose labels do not cover its answers,
// and of dates: the cells keep them and they are the column's non-responses,
// labelled or coded, as for a number.
TEST(LectureSpss, ManquantesDeTextesEtDeDates) {
  FabriqueSav f;
  f.variable(8, "VILLE", {}, 0x010800, {FabriqueSav::s8("NA"), FabriqueSav::s8("inconnu")});
  const double jour2099 = 16290288000.0, jour2024 = 13928976000.0;
  f.variable(0, "JOUR", {}, 20 << 16 | 0x0b00, {f.f64(jour2099), f.f64(0)});
  f.variable(0, "MOMENT", {}, 22 << 16 | 0x1400, {f.f64(jour2099)});
  f.libelles({{FabriqueSav::s8("NA"), "Non applicable"}, {FabriqueSav::s8("Abidjan"), "Capitale"}}, {1});
  f.libelles({{f.f64(jour2099), "Ne sait pas"}}, {2});
  for (const auto& [ville, jour] : QList<std::pair<QByteArray, double>>{
           {"Abidjan", jour2024}, {"NA", jour2099}, {"inconnu", 0}, {"Man", std::nan("")}})
    f.donnees += FabriqueSav::s8(ville) + f.f64(jour) + f.f64(jour);
  const FichierLu lu = importation::lireSpss(f.octets());
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("Abidjan"), t("NA"), t("inconnu"), t("Man")}));
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{"NA", "Non applicable", true}, {"inconnu", "inconnu", true}}));
  EXPECT_EQ(lu.types->at(0), "texte");
  EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("2024-03-05"), t("2099-01-01"), t("1582-10-14"), rien}));
  EXPECT_EQ(lu.modalites->at(1),
            (QList<Modalite>{{"2099-01-01", "Ne sait pas", true}, {"1582-10-14", "1582-10-14", true}}));
  EXPECT_EQ(lu.types->at(1), "date");
  // A moment is a text that may gain milliseconds: its missing values stay empty.
  EXPECT_EQ(colonne(lu, 2), (QList<Cellule>{t("2024-03-05 00:00:00"), rien, t("1582-10-14 00:00:00"), rien}));
  EXPECT_FALSE(lu.modalites->at(2));
  EXPECT_EQ(lu.types->at(2), "texte");
}

TEST(LectureSpss, TexteNombresEtTitre) {
  FabriqueSav f = unNombre({0.1 + 0.2, 1e15, -0.0, 123456789012345.0, 1.5e-7});
  f.titre = "Enquête 2024";
  const FichierSpss s = spss::lireSav(f.octets());
  EXPECT_EQ(s.titre, QString::fromUtf8("Enquête 2024"));
  // The shortest digits that read back as the same double, as Stata and SAS.
  const FichierLu lu = importation::versFichierLu(s);
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("0.30000000000000004"), t("1000000000000000.0"), t("0"),
                                            t("123456789012345"), t("1.5e-7")}));
  EXPECT_EQ(lu.titre, QString::fromUtf8("Enquête 2024"));
  EXPECT_TRUE(lu.casComplets);
}

TEST(LectureSpss, ErreursVersImport) {
  EXPECT_EQ(raisonImport(QByteArray(10, 'x')), RaisonImport::illisible);
  EXPECT_EQ(raisonImport(unNombre({1}).octets().left(176)), RaisonImport::illisible);
}

}  // namespace
}  // namespace tessamuro

// The statistical readers on files written by SPSS, Stata, SAS and other
// programs (the corpus folder, read in place), against the values its README
// reports from ReadStat, haven and PSPP.
#include "aides_lecture.h"
#include "donnees/lecture_sas.h"
#include "donnees/lecture_spss.h"
#include "donnees/lecture_stata.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// An open that fails is recorded with ADD_FAILURE, which, unlike the ASSERT macros, may be used in
// a function that returns a value. The function then goes on: readAll on the unopened file gives
// an empty array, so the caller's reader still runs, on zero bytes, and the test is marked failed
// whatever that reader makes of them.
QByteArray octetsCorpus(const QString& nom) {
  QFile f(QStringLiteral(TM_CORPUS "/stat-files/") + nom);
  if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "fichier absent : " << nom.toStdString();
  return f.readAll();
}

// The reader of the file's extension, as the import chooses it.
FichierLu lire(const QString& nom) {
  const QByteArray octets = octetsCorpus(nom);
  // The suffix test is case-sensitive, and whatever is neither ".dta" nor ".xpt" goes to the SPSS
  // reader, which is how both ".sav" and ".zsav" get there.
  if (nom.endsWith(".dta")) return stata::lireDta(octets);
  if (nom.endsWith(".xpt")) return sas_xpt::lireXpt(octets);
  return importation::lireSpss(octets);
}

// Cells written "a|b|∅" (∅ for an empty cell).
QList<Cellule> cellules(const char* texte) {
  QList<Cellule> r;
  // split keeps empty parts, so "a||b" would give three cells with an empty text in the middle.
  // That is a cell holding a text, not the absent cell that ∅ stands for, and the two compare as
  // different.
  for (const QString& c : QString::fromUtf8(texte).split(u'|'))
    r.append(c == QStringLiteral("∅") ? Cellule() : Cellule(c));
  return r;
}

// Categories written "1=Oui|9=NSP*" (* for a non-response), or "-" for none.
std::optional<QList<Modalite>> modalites(const char* texte) {
  // No categories (nullopt) is not the same result as an empty list of categories: a row marked
  // "-" requires the reader to give none at all for that column.
  if (QByteArray(texte) == "-") return std::nullopt;
  QList<Modalite> r;
  for (QString m : QString::fromUtf8(texte).split(u'|')) {
    // The star is removed before the split on "=", so it never ends up in the label: "5=5*" gives
    // code 5, label 5, non-response true. A label that really ends in a star cannot be written in
    // this notation.
    const bool nr = m.endsWith(u'*');
    if (nr) m.chop(1);
    // Only the first "=" separates, so a label may contain others but a code may not.
    const qsizetype egal = m.indexOf(u'=');
    r.append({m.left(egal), m.mid(egal + 1), nr});
  }
  return r;
}

// The cells and categories in the notation of the table above, for the
// messages of a failed expectation.
std::string notation(const QList<Cellule>& cellules) {
  QStringList r;
  for (const Cellule& c : cellules) r << c.value_or(QStringLiteral("∅"));
  return r.join(u'|').toStdString();
}
// The overload for categories writes "-" and the trailing star back, so the text shown by a
// failure can be compared directly with the table's fourth field.
std::string notation(const std::optional<QList<Modalite>>& modalites) {
  if (!modalites) return "-";
  QStringList r;
  for (const Modalite& m : *modalites) r << m.code + u'=' + m.libelle + (m.nonReponse ? "*" : "");
  return r.join(u'|').toStdString();
}

// Finds a column by its exact name. EXPECT rather than ASSERT, because the function returns a
// value: a missing column records a failure and comes back as -1, which is not a usable index.
qsizetype indexColonne(const FichierLu& lu, const QString& nom) {
  const qsizetype i = lu.entetes.indexOf(nom);
  EXPECT_GE(i, 0) << nom.toStdString();
  return i;
}

// One expected column. The texts are UTF-8 and are decoded when the test runs. The cells may be
// just the beginning of the column, whereas the categories must be the complete list.
struct Colonne {
  const char* fichier;
  const char* colonne;
  const char* cellules;    // the first cells, in row order
  const char* modalites;   // "-" for none
};

// ".a=.a*|.b=.b*|…|.z=.z*": Stata's 26 extended missing codes, unlabelled.
const std::string codesEtendus = [] {
  std::string r;
  // The separator is left out while r is still empty, so the text starts ".a=.a*" and continues
  // "|.b=.b*". Wrapping the first literal in std::string makes the "+" signs join texts instead of
  // adding to a pointer.
  for (char c = 'a'; c <= 'z'; ++c) r += std::string(r.empty() ? "" : "|") + "." + c + "=." + c + "*";
  return r;
}();
// Points into codesEtendus, so that string must stay unchanged. The order of these definitions
// matters too: globals of one source file are initialised from top to bottom, and the table below
// copies this pointer.
const char* const tousLesCodesEtendus = codesEtendus.c_str();

// Some values look odd but are exact. A 4-byte float of 3.14 widens to 3.140000104904175, while
// the double column reads 3.14. Stata's weekly dates stay plain counts from 1960 in years of 52
// weeks: 2080 is 40 × 52, the start of 2000. A missing code without a label takes the code as its
// label, as in "7=7*".
const Colonne colonnes[] = {
    // SPSS
    {"missings.sav", "Missing1", "1|0|5|8|9", "0=No|1=Yes|5=I don't have TV*|8=Don't know*|9=Missing (on paper form)*"},
    {"missings.sav", "Missing2", "7|8|9|0|1", "0=No|1=Yes|7=I don't have videogames*|8=Don't know*|9=Missing (on paper form)*"},
    {"missings.sav", "Missing3", "1|7|2|3|9", "7=7*"},
    {"missings.sav", "Missing4", "1|∅|9|2|∅", "1=Item A|2=Item B|9=Missing*"},
    {"missings.sav", "Missing6", "1|2|5|8|9", "1=Item A|2=Item B|5=5*|8=8*|9=9*"},
    {"labelled-num-na.sav", "VAR00002", "1|9", "1=This is one|9=9*"},
    {"labelled-str.sav", "gender", "M|F", "F=Female|M=Male"},
    {"datetime.sav", "date", "2014-09-22|2014-09-23", "-"},
    {"datetime.sav", "date.posix", "6306150067200|2014-09-23 15:59:20", "-"},
    {"datetime.sav", "time", "12:11:10.090|15:59:20.010", "-"},
    {"umlauts.sav", "var1", "1|2|1|3", "1=the ä umlaut|2=the ü umlaut|3=the ö umlaut"},
    {"sample.sav", "mychar", "a|b|c|d|e", "-"},
    {"sample.sav", "mynum", "1.1|1.2|-1000.3|-1.4|1000.3", "-"},
    {"sample.sav", "mydate", "2018-05-06|1880-05-06|1960-01-01|1583-01-01|∅", "-"},
    {"sample.sav", "dtime", "2018-05-06 10:10:10|1880-05-06 10:10:10|1960-01-01 00:00:00|1583-01-01 00:00:00|∅", "-"},
    {"sample.sav", "mylabl", "1|2|1|2|1", "1=Male|2=Female"},
    {"sample.sav", "myord", "1|2|3|1|1", "1=low|2=medium|3=high"},
    {"sample.sav", "mytime", "10:10:10|23:10:10|00:00:00|16:10:10|∅", "-"},
    {"sample.zsav", "dtime", "2018-05-06 10:10:10|1880-05-06 10:10:10|1960-01-01 00:00:00|1583-01-01 00:00:00|∅", "-"},
    {"sample.zsav", "myord", "1|2|3|1|1", "1=low|2=medium|3=high"},
    {"sample_missing.sav", "mychar", "a|b|c|d|e|Z|∅", "-"},
    {"sample_missing.sav", "mynum", "1.1|1.2|-1000.3|-1.4|1000.3|-1|2500", "-1=-1*|2500=2500*"},
    {"sample_missing.sav", "mylabl", "1|2|1|2|1|-1|∅", "-1=undetermined*|1=Male|2=Female"},
    {"sample_missing.sav", "myord", "1|2|3|1|1|-1|-3", "-1=missing*|1=low|2=medium|3=high|-3=-3*"},
    {"missing_char.sav", "mychar", "Z|a", "a=labeled|Z=Z*"},
    {"simple_alltypes.sav", "x", "1|2|3|4|8|9", "8=8*"},
    {"simple_alltypes.sav", "y", "2000-01-01|2000-01-02|1950-12-24|1776-07-04|∅|∅", "-"},
    {"simple_alltypes.sav", "z", "-9|∅|1.234|999|3.14159|∅", "999=skipped*|-9=-9*"},
    {"simple_alltypes.sav", "str", "red|green|reg-green-blue-whatever|NA|∅|MORE JUNK", "-"},
    {"simple_alltypes.sav", "date", "2014-11-01|2014-11-01|2014-12-15|2014-12-15|2015-01-02|2015-01-02", "-"},
    {"simple_alltypes.sav", "quarter", "2014-10-01|2014-10-01|2014-10-01|2014-10-01|2015-01-01|2015-01-01", "-"},
    {"simple_alltypes.sav", "ca_subvar_1", "a|a|b|b|a|b", "a=a|b=b|c=c|d=d"},
    {"test_width.sav", "StartDate", "2020-07-13 23:19:55|2020-07-30 23:02:47|2020-07-17 08:45:48", "-"},
    {"test_width.sav", "Duration__in_seconds_", "944|884|2014|2611|957", "-"},
    {"test_width.sav", "Finished", "2|2|2|2|2", "1=False|2=True"},
    {"tegulu.sav", "record", "210", "-"},
    {"tegulu.sav", "Q16br9oe_Q24br9oe", "నేను గతంలో వాడిన బ", "-"},
    {"ordered_category.sav", "Col1", "1|2|3|2", "1=high|2=low|3=medium"},
    {"types.sav", "vfloat", "3.140000104904175|7|∅", "-"},
    {"types.sav", "vdouble", "3.14|7|∅", "-"},
    {"types.sav", "vstring", "2|7|∅", "-"},
    {"hebrews.sav", "ותק_ב", "33|34|15|35|28", "-"},
    // Stata
    {"stata4_113.dta", "fully_labeled", "1|2|3|4|5|6|7|8|9|10", "1=one|2=two|3=three|4=four|5=five|6=six|7=seven|8=eight|9=nine|10=ten"},
    {"stata4_113.dta", "incompletely_labeled", "1|2|3|4|5|6|7|8|9|10", "-"},
    {"stata4_113.dta", "labeled_with_missings", "1|2|3|4|∅|∅|∅|∅|∅|∅", "1=one|2=two|3=three|4=four|5=five|6=six|7=seven|8=eight|9=nine|10=ten"},
    {"stata4_113.dta", "float_labelled", "1|2|3", "1=one|2=two|3=three|4=four|5=five|6=six|7=seven|8=eight|9=nine|10=ten"},
    {"stata8_113.dta", "float64_", "∅|.a|.b|.c|.d|.e|.f|.g|.h|.i|.j|.k|.l|.m|.n|.o|.p|.q|.r|.s|.t|.u|.v|.w|.x|.y|.z", tousLesCodesEtendus},
    {"stata8_113.dta", "int8_", "∅|.a|.b", tousLesCodesEtendus},
    {"stata1_encoding.dta", "kreis1849", "Düsseldorf|Düsseldorf", "-"},
    {"stata3_114.dta", "year", "1959|1959|1959|1959|1960", "-"},
    {"stata3_114.dta", "realgdp", "2710.34912109375", "-"},
    {"stata10_115.dta", "float_missing", "1|4|5|∅|.a", "1=a|2=b|3=c|4=d|5=e|.a=.a*"},
    {"stata10_115.dta", "noorder", "3|2|5|1|4", "1=a|2=b|3=c|4=d|5=e"},
    {"stata10_115.dta", "int32_mixed", "1|2|3|4|5", "-"},
    {"stata10_115.dta", "nolabel", "1|2|3|4|5", "-"},
    {"notes.dta", "outcome", "2|2|4|2|1", "-"},
    {"notes.dta", "female", "0|1|1|1|1", "-"},
    {"types.dta", "vfloat", "3.140000104904175|7", "-"},
    {"types.dta", "vdouble", "3.14|7", "-"},
    {"types.dta", "vbyte", "2|7", "-"},
    {"types.dta", "vstr", "2|Hello, World!", "-"},
    {"types.dta", "vdate", "1960-01-01|2015-12-01", "-"},
    {"types.dta", "vdatetime", "2015-12-01 03:14:15|1960-01-01 00:00:00", "-"},
    {"stata12_117.dta", "y", "abc|cba|∅", "-"},
    {"stata12_117.dta", "z", "abcdefghi|qwertywertyqwerty|strl", "-"},
    {"stata9_117.dta", "date_td", "1960-01-01|2000-01-01|9999-12-31|0100-01-01|2262-04-22|1677-09-23|∅", "-"},
    {"stata9_117.dta", "date_tw", "0|2080|418079|-96720|15719|-14677|∅", "-"},
    {"stata9_117.dta", "date_ty", "1960|2000|9999|100|2262|1678|∅", "-"},
    {"tagged-na-double.dta", "x", "1|2|3|4|5|.a|.h|.z", ".a=apple*|.h=.h*|.z=.zebra*"},
    {"alltypes.dta", "vbyte", "1|.a|∅", "1=A|.a=Tagged missing*"},
    {"alltypes.dta", "vdouble", "1|.a|∅", "1=A|.a=Tagged missing*"},
    {"alltypes.dta", "vstr", "ab|∅|∅", "-"},
    {"alltypes.dta", "vdate", "1960-01-02|∅|∅", "-"},
    {"alltypes.dta", "vtime", "1960-01-01 00:00:00.001|∅|∅", "-"},
    {"stringtypes.dta", "vstr3", "aaa|aaa|∅", "-"},
    // SAS transport
    {"sample.xpt", "MYCHAR", "a|b|c|d|e", "-"},
    {"sample.xpt", "MYNUM", "1.1|1.2|-1000.3|-1.4|1000.3", "-"},
    {"sample.xpt", "MYDATE", "2018-05-06|1880-05-06|1960-01-01|1583-01-01|∅", "-"},
    {"sample.xpt", "MYLABL", "1|2|1|2|1", "-"},
    {"sas_xpt5.xpt", "I", "1|2|3|4|5|6|7|8|9|10", "-"},
    {"sas_xpt8.xpt", "i", "1|2|3|4|5|6|7|8|9|10", "-"},
    {"dates_xpt_v8.xpt", "dates", "1959-12-30|1959-12-31|1959-12-31|1959-12-31|1960-01-01|1960-01-01", "-"},
    {"dates_xpt_v8.xpt", "string_dates", "1959-12-30|1959-12-31", "-"},
    {"dates_xpt_v8.xpt", "seconds", "-86401|-86400|-86399|-1|0|1|86399|86400|86401|315532799", "-"},
    {"dates_xpt_v8.xpt", "missings", "1|∅|3|4|∅|6|7|∅|9|10|∅|12|13|∅|15|16|∅|18|19", "-"},
    {"datetime13.xpt", "DTTEST", "1960-01-02 10:17:36", "-"},
    {"ACQ_G.xpt", "SEQN", "62161|62163|62164|62165|62169", "-"},
};

TEST(LecteursCorpus, Colonnes) {
  // Several rows name the same file, so each file is parsed once and kept here by name.
  QHash<QString, FichierLu> lus;
  for (const Colonne& c : colonnes) {
    const QString fichier = QString::fromUtf8(c.fichier);
    if (!lus.contains(fichier)) lus.insert(fichier, lire(fichier));
    // The reference is good only until the next insertion into the hash, which may move its
    // entries. It is taken after the insertion and used within this turn of the loop.
    const FichierLu& lu = lus[fichier];
    const qsizetype i = indexColonne(lu, QString::fromUtf8(c.colonne));
    // The failure is already recorded by indexColonne. Skipping the row avoids indexing with -1
    // and lets the remaining rows run.
    if (i < 0) continue;
    const QList<Cellule> attendues = cellules(c.cellules);
    // The expected cells set how much is compared: 5 of the 6833 rows for ACQ_G.xpt. The minimum
    // keeps first() within the column when the file has fewer rows than expected; the lists then
    // differ in length and the comparison below fails, instead of reading past the end.
    const QList<Cellule> lues = essais::colonne(lu, i).first(std::min(attendues.size(), lu.nombreLignes));
    EXPECT_EQ(lues, attendues) << c.fichier << " " << c.colonne << " : " << notation(lues);
    // Categories can be absent for the whole file or for one column. Both become nullopt here, so
    // "-" matches either case.
    const auto lues2 = lu.modalites ? lu.modalites->at(i) : std::nullopt;
    // Lists compare in order, so the order of the categories is part of the expectation. Missing
    // codes without a label come after the labelled ones: "a=labeled|Z=Z*".
    EXPECT_EQ(lues2, modalites(c.modalites)) << c.fichier << " " << c.colonne << " : " << notation(lues2);
  }
}

TEST(LecteursCorpus, Dimensions) {
  // Full sizes, which the column table cannot check since it may stop after the first cells. A
  // reader that dropped the last rows of a long file would be caught here.
  const struct { const char* fichier; int lignes; int colonnes; } cas[] = {
      {"missings.sav", 5, 7}, {"labelled-num-na.sav", 2, 1}, {"labelled-str.sav", 2, 1}, {"datetime.sav", 2, 3},
      {"umlauts.sav", 4, 1}, {"sample.sav", 5, 7}, {"sample.zsav", 5, 7}, {"sample_missing.sav", 7, 7},
      {"missing_char.sav", 2, 1}, {"simple_alltypes.sav", 6, 12}, {"test_width.sav", 5, 4}, {"tegulu.sav", 1, 2},
      {"ordered_category.sav", 4, 1}, {"types.sav", 3, 6}, {"hebrews.sav", 99, 1},
      {"stata4_113.dta", 10, 5}, {"stata8_113.dta", 27, 5}, {"stata1_encoding.dta", 151, 1}, {"stata3_114.dta", 203, 14},
      {"stata10_115.dta", 5, 7}, {"notes.dta", 5, 4}, {"types.dta", 2, 8}, {"stata12_117.dta", 3, 3},
      {"stata9_117.dta", 7, 7}, {"stata14_118.dta", 5, 7}, {"stata14_be_118.dta", 5, 7}, {"stata14_119.dta", 5, 7},
      {"tagged-na-double.dta", 8, 1}, {"alltypes.dta", 3, 9}, {"stringtypes.dta", 3, 15},
      {"sample.xpt", 5, 7}, {"sas_xpt5.xpt", 10, 1}, {"sas_xpt8.xpt", 10, 1}, {"dates_xpt_v8.xpt", 19, 9},
      {"datetime13.xpt", 1, 1}, {"ACQ_G.xpt", 6833, 6},
  };
  for (const auto& c : cas) {
    const FichierLu lu = lire(QString::fromUtf8(c.fichier));
    EXPECT_EQ(lu.nombreLignes, c.lignes) << c.fichier;
    EXPECT_EQ(lu.entetes.size(), c.colonnes) << c.fichier;
    // Every row must be as wide as the header. ASSERT leaves the test at the first uneven row, so
    // a misread file of thousands of rows gives one message, but the files after it are then not
    // checked.
    for (const auto& l : lu.enLignes()) ASSERT_EQ(l.size(), c.colonnes) << c.fichier;
  }
}

TEST(LecteursCorpus, LibellesDeVariables) {
  const struct { const char* fichier; const char* colonne; const char* libelle; } cas[] = {
      {"missings.sav", "Missing6", "Missing values a range and a discrete valie"},
      {"umlauts.sav", "var1", "This is an ä-umlaut"},
      {"tegulu.sav", "record", "record : Record number"},
      {"stata4_113.dta", "incompletely_labeled", "A labeled variable where some labels are missing."},
      {"stata1_encoding.dta", "kreis1849", "Prussian County Name -- 1840 County Definition"},
      {"stata14_118.dta", "Unicode_Cities_Strl", "Here are some strls with Ünicode chars"},
      {"dates_xpt_v8.xpt", "dt", "a very long label for testing accuracy of transformations"},
      {"ACQ_G.xpt", "ACD011C", "Speak other language at home -NHW or NHB"},
  };
  for (const auto& c : cas) {
    const FichierLu lu = lire(QString::fromUtf8(c.fichier));
    const qsizetype i = indexColonne(lu, QString::fromUtf8(c.colonne));
    // Guards both the dereference and the index on the next line; a failure ends the whole test,
    // including the title check below.
    ASSERT_TRUE(lu.libelles && i >= 0);
    EXPECT_EQ(lu.libelles->at(i), QString::fromUtf8(c.libelle)) << c.fichier;
  }
  // The title is taken from the FichierSpss that lireSav returns, so this check calls that reader
  // directly instead of going through lire.
  const FichierSpss hebreu = spss::lireSav(octetsCorpus("hebrews.sav"));
  EXPECT_EQ(hebreu.titre, "jamovi data set");
}

TEST(LecteursCorpus, UnicodeDesTroisVariantes) {
  // The same data in release 118 (written by Stata), big-endian 118 and 119,
  // whose long texts ReadStat 1.1.8 misses.
  const FichierLu reference = lire("stata14_118.dta");
  // The reference file is first held to written values. Without this, an error common to all three
  // variants would pass, since the other two are compared only with the reference.
  EXPECT_EQ(essais::colonne(reference, 2), cellules("Bogotá|Uzunköprü|Tromsø|Elâzığ|∅"));
  // Column 4 shows a 4-byte float widened to double (0.3333 becomes 0.33329999446868896), and
  // column 6 a double holding a third.
  EXPECT_EQ(essais::colonne(reference, 4), cellules("1|∅|0|4|0.33329999446868896"));
  EXPECT_EQ(essais::colonne(reference, 6), cellules("1|∅|0|4|0.3333333333333333"));
  for (const char* f : {"stata14_be_118.dta", "stata14_119.dta"}) {
    const FichierLu lu = lire(QString::fromUtf8(f));
    EXPECT_EQ(lu.entetes, reference.entetes) << f;
    EXPECT_EQ(lu.libelles, reference.libelles) << f;
    EXPECT_EQ(lu.enLignes(), reference.enLignes()) << f;
    EXPECT_EQ(lu.modalites, reference.modalites) << f;
  }
}

TEST(LecteursCorpus, ComptesDesReponses) {
  // The NHANES file: counts of each answer and of the empty cells.
  const FichierLu lu = lire("ACQ_G.xpt");
  // The counts of each column, empty cells included, add up to the file's 6833 rows: 4279 + 1 +
  // 2553 for ACD011A. A changed entry must keep that sum.
  const struct { const char* colonne; QList<std::pair<const char*, int>> comptes; } cas[] = {
      {"ACD011A", {{"1", 4279}, {"77", 1}, {"∅", 2553}}},
      {"ACD011B", {{"8", 19}, {"∅", 6814}}},
      {"ACD011C", {{"9", 155}, {"∅", 6678}}},
      {"ACD040", {{"1", 543}, {"2", 203}, {"3", 258}, {"4", 250}, {"5", 221}, {"9", 5}, {"∅", 5353}}},
      {"ACD110", {{"1", 455}, {"2", 66}, {"3", 65}, {"4", 97}, {"5", 289}, {"∅", 5861}}},
  };
  for (const auto& c : cas) {
    QHash<QString, int> comptes;
    // A key seen for the first time starts at 0, so the increment needs no prior insertion.
    for (const Cellule& v : essais::colonne(lu, indexColonne(lu, c.colonne))) ++comptes[v.value_or(QStringLiteral("∅"))];
    QHash<QString, int> attendus;
    for (const auto& [valeur, n] : c.comptes) attendus.insert(QString::fromUtf8(valeur), n);
    // The hashes must hold the same keys and counts, so an answer absent from the table fails as
    // much as a wrong count does.
    EXPECT_EQ(comptes, attendus) << c.colonne;
  }
  // The Hebrew file: 99 values from 0 to 35 summing to 1835.
  const FichierLu hebreu = lire("hebrews.sav");
  double somme = 0, minimum = 1e9, maximum = -1e9;
  for (const Cellule& v : essais::colonne(hebreu, 0)) {
    // value() throws on an empty cell, so a missing value fails the test instead of being counted
    // as 0.
    const double x = v.value().toDouble();
    somme += x, minimum = std::min(minimum, x), maximum = std::max(maximum, x);
  }
  // Exact equality is fine here: sums of whole numbers this small have no rounding in a double.
  EXPECT_EQ(somme, 1835);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 35);
}

TEST(LecteursCorpus, FichierPortableRefuse) {
  // sample.por is an SPSS portable file, not a system file: the import
  // refuses its extension; the system file reader finds no SPSS header.
  EXPECT_EQ(essais::raisonDe([] { importation::lireSpss(octetsCorpus("sample.por")); }), RaisonImport::illisible);
}

}  // namespace
}  // namespace tessamuro

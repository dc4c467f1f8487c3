// The Stata dataset writer: exact bytes of the smallest file, the map, the
// string widths and long strings, dates, value labels, names Stata reserves,
// our reader and readstat reading the file back.
#include "aides_lecture.h"
#include "donnees/ecriture_stata.h"
#include "donnees/lecture_stata.h"
#include "donnees/scripts.h"
#include "ecrivains_essai.h"
#include "octets_ordonnes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::colonneExport;
using essais::octetsOrdonnes;
using essais::planDe;
using stata::exporterDta;

// Fixed export time, so that the expected timestamp can be written out; the seconds do not appear
// in it.
const QDateTime kQuand(QDate(2024, 3, 5), QTime(14, 7, 9));

// Little-endian bytes of x. The type of the argument decides how many are written, so callers cast
// to the exact width of the field.
template <typename T>
QByteArray le(T x) {
  return octetsOrdonnes(x, false);
}
// A text field padded with zero bytes to n bytes. t must be shorter than n to leave room for the
// final zero.
QByteArray champ(QByteArray t, qsizetype n) { return t + QByteArray(n - t.size(), '\0'); }

// The bytes between <tag> and </tag>.
QByteArray section(const QByteArray& dta, const char* tag) {
  // Finds the first occurrence of the opening tag, then the closing tag after it. The tag must
  // exist in the file; its absence is not checked.
  const QByteArray ouvre = "<" + QByteArray(tag) + ">", ferme = "</" + QByteArray(tag) + ">";
  const qsizetype debut = dta.indexOf(ouvre) + ouvre.size();
  return dta.mid(debut, dta.indexOf(ferme, debut) - debut);
}

// Copied with memcpy because fields in the file are not aligned for T. The bytes are taken in the
// machine's own order, which matches the file on a little-endian machine, and position plus the
// size of T must stay inside b.
template <typename T>
T lu(const QByteArray& b, qsizetype position) {
  T x;
  std::memcpy(&x, b.constData() + position, sizeof x);
  return x;
}

TEST(EcritureStata, NumeroSeulOctetsExacts) {
  PlanExport plan = planDe(0, {colonneExport("numero", GenreColonne::nombre, {})});
  plan.colonnes[0].libelle = QStringLiteral("Numéro");
  // The field widths differ: 16 bits for the number of variables, 64 for the number of rows, 16
  // for the label's length. The timestamp is preceded by its own length, 17 characters.
  QByteArray a = "<stata_dta><header><release>118</release><byteorder>LSF</byteorder><K>" + le(std::uint16_t(1)) +
                 "</K><N>" + le(std::uint64_t(0)) + "</N><label>" + le(std::uint16_t(0)) + "</label><timestamp>" +
                 char(17) + "05 Mar 2024 14:07</timestamp></header>";
  const qsizetype carte = a.size();
  // The map's 14 entries start as zeros, since the offsets are known only once the rest is laid
  // out.
  a += "<map>" + QByteArray(14 * 8, '\0') + "</map>";
  // 65526 is Stata's type code for a double; numeric columns use it even when all their values are
  // whole.
  a += "<variable_types>" + le(std::uint16_t(65526)) + "</variable_types>";
  a += "<varnames>" + champ("numero", 129) + "</varnames>";
  // One 16-bit entry per variable plus a closing zero, so 4 bytes for a single column. All zeros
  // means the rows are not declared sorted.
  a += "<sortlist>" + QByteArray(4, '\0') + "</sortlist>";
  a += "<formats>" + champ("%10.0g", 57) + "</formats>";
  a += "<value_label_names>" + QByteArray(129, '\0') + "</value_label_names>";
  a += "<variable_labels>" + champ("Numéro", 321) + "</variable_labels>";
  a += "<characteristics></characteristics><data></data><strls></strls><value_labels></value_labels></stata_dta>";
  // The map: where each of these begins, then the end of the file.
  const char* tags[] = {"<stata_dta>", "<map>", "<variable_types>", "<varnames>", "<sortlist>",
                        "<formats>", "<value_label_names>", "<variable_labels>", "<characteristics>",
                        "<data>", "<strls>", "<value_labels>", "</stata_dta>"};
  // Overwrites 8 bytes with 8 bytes, so nothing moves and the offsets already stored stay right.
  // The 5 skips the <map> tag itself.
  for (int k = 0; k < 13; ++k) a.replace(carte + 5 + 8 * k, 8, le(std::uint64_t(a.indexOf(tags[k]))));
  a.replace(carte + 5 + 8 * 13, 8, le(std::uint64_t(a.size())));
  EXPECT_EQ(exporterDta(plan, {}, kQuand).toHex(' '), a.toHex(' '));
}

// A plan of every kind of column, a few rows.
PlanExport planMelange() {
  // The labels of "note" are chosen to be hard: one on a real, two on the same code written as 1
  // and 1.0, one too large for 32 bits, one on the smallest integer and one on the value that
  // means missing. "region" has a label for 01 but none for zz, and "if" is a reserved name.
  return planDe(
      3, {
             colonneExport("numero", GenreColonne::nombre, {qint64(1), qint64(2), qint64(3)}),
             colonneExport("q5_1", GenreColonne::nombre, {qint64(1), qint64(0), {}},
                           {{qint64(0), QStringLiteral("Non")}, {qint64(1), QStringLiteral("Oui")}}),
             colonneExport("region", GenreColonne::texte, {QStringLiteral("01"), QStringLiteral("zz"), {}},
                           {{QStringLiteral("01"), QStringLiteral("Abidjan")}, {QStringLiteral("02"), QStringLiteral("Bouaké")}}),
             colonneExport("jour", GenreColonne::date, {QDate(2024, 3, 5), QDate(1959, 12, 31), {}}),
             colonneExport("note", GenreColonne::nombre, {2.5, qint64(-7), {}},
                           {{2.5, QStringLiteral("demi")},
                            {qint64(1), QStringLiteral("un")},
                            {1.0, QStringLiteral("un bis")},
                            {qint64(5000000000), QStringLiteral("trop grand")},
                            {qint64(-2147483647), QStringLiteral("plus petit")},
                            {qint64(2147483621), QStringLiteral("code manquant")}}),
             colonneExport("if", GenreColonne::texte, {QStringLiteral("a"), {}, QStringLiteral("ccc")}),
         });
}

TEST(EcritureStata, CarteEgaleAuxPositionsDesTags) {
  const QByteArray dta = exporterDta(planMelange(), QStringLiteral("Titre"), kQuand);
  const QByteArray carte = section(dta, "map");
  ASSERT_EQ(carte.size(), 14 * 8);
  const char* tags[] = {"<stata_dta>", "<map>", "<variable_types>", "<varnames>", "<sortlist>",
                        "<formats>", "<value_label_names>", "<variable_labels>", "<characteristics>",
                        "<data>", "<strls>", "<value_labels>", "</stata_dta>"};
  // Offsets count from the first byte of the file and point at the opening tag, not at the content
  // after it. The last two entries are the closing tag and the file's size.
  for (int k = 0; k < 13; ++k) EXPECT_EQ(lu<std::uint64_t>(carte, 8 * k), std::uint64_t(dta.indexOf(tags[k]))) << tags[k];
  EXPECT_EQ(lu<std::uint64_t>(carte, 8 * 13), std::uint64_t(dta.size()));
}

TEST(EcritureStata, TypesFormatsEtValeurs) {
  const QByteArray dta = exporterDta(planMelange(), {}, kQuand);
  const QByteArray types = section(dta, "variable_types");
  // double, double, str7 ("Abidjan" is the longest text written), long, double, str3
  const std::uint16_t attendus[] = {65526, 65526, 7, 65528, 65526, 3};
  // For texts the type code is simply the width in bytes; 65528 is a 32-bit integer, used here for
  // dates.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(lu<std::uint16_t>(types, 2 * k), attendus[k]) << k;
  const QByteArray formats = section(dta, "formats");
  // Formats sit in slots of 57 bytes, so the third column begins at 57 * 2. Including the zero
  // byte in the comparison proves that the format ends there.
  EXPECT_EQ(formats.mid(57 * 2, 5), QByteArray("%-7s\0", 5));
  EXPECT_EQ(formats.mid(57 * 3, 4), QByteArray("%td\0", 4));
  const QByteArray noms = section(dta, "varnames");
  EXPECT_EQ(noms.mid(129 * 5, 6), QByteArray("v_if\0\0", 6));
  const QByteArray ensembles = section(dta, "value_label_names");
  // A set of value labels bears the name of its column. "region" has none, because Stata labels
  // numbers only and the label text is written in place of the code.
  EXPECT_EQ(ensembles.mid(129, 5), QByteArray("q5_1\0", 5));
  EXPECT_EQ(ensembles.mid(129 * 2, 1), QByteArray(1, '\0'));
  // One observation: 8 + 8 + 7 + 4 + 8 + 3 bytes.
  const QByteArray donnees = section(dta, "data");
  ASSERT_EQ(donnees.size(), 3 * 38);
  // "region" starts after two doubles, at byte 16. The label "Abidjan" replaces 01, whereas zz has
  // no label and stays, filled with zeros up to 7 bytes.
  EXPECT_EQ(donnees.mid(16, 7), QByteArray("Abidjan"));
  EXPECT_EQ(donnees.mid(38 + 16, 7), QByteArray("zz\0\0\0\0\0", 7));
  // Days since 1 January 1960: 2024-03-05 is day 23440 and 1959-12-31 is day -1.
  EXPECT_EQ(lu<std::int32_t>(donnees, 23), 23440);
  EXPECT_EQ(lu<std::int32_t>(donnees, 38 + 23), -1);
  // A missing date and a missing number are stored as the values Stata reserves for its "." in
  // each type, 2147483621 for a 32-bit integer and 2 to the power 1023 for a double.
  EXPECT_EQ(lu<std::int32_t>(donnees, 76 + 23), 2147483621);
  EXPECT_EQ(lu<double>(donnees, 76 + 8), 8.98846567431158e307);
  EXPECT_EQ(lu<double>(donnees, 38 + 27), -7.0);
  // Labels of "note": 2.5 is no integer, 1 and 1.0 one code (the later label),
  // codes outside what Stata labels left out.
  const QByteArray lbl = section(dta, "value_labels");
  const qsizetype note = lbl.indexOf(QByteArray("note\0", 5));
  ASSERT_GE(note, 0);
  // Skips the 129-byte name and 3 bytes of padding. From p come the number of labels, the size of
  // the text zone, the offsets, the codes and finally the texts.
  const qsizetype p = note + 129 + 3;
  EXPECT_EQ(lu<std::int32_t>(lbl, p), 2);
  const QByteArray zone("plus petit\0un bis\0", 18);
  EXPECT_EQ(lu<std::int32_t>(lbl, p + 4), zone.size());
  // Entries are sorted by code, so the smallest integer comes first although the plan lists it
  // later. "plus petit" and its zero byte take 11 bytes, which is the offset of the second text.
  EXPECT_EQ(lbl.mid(p + 8, 16), le(std::int32_t(0)) + le(std::int32_t(11)) + le(std::int32_t(-2147483647)) + le(std::int32_t(1)));
  EXPECT_EQ(lbl.mid(p + 24, zone.size()), zone);
  // The length in front of the name counts the table alone: 8 + 16 + 18 = 42 bytes, without the
  // name or the padding.
  EXPECT_EQ(lu<std::int32_t>(lbl, note - 4), 8 + 8 * 2 + zone.size());
}

TEST(EcritureStata, Chaines2045Et2046) {
  // 2045 bytes is the widest fixed string; one more turns the column into a strL, type 32768. The
  // display width stops at 244 even when the string is wider.
  const struct {
    qsizetype octets;
    std::uint16_t type;
    QByteArray format;
  } cas[] = {{2045, 2045, "%-244s"}, {2046, 32768, "%9s"}, {1, 1, "%-1s"}, {244, 244, "%-244s"}};
  for (const auto& c : cas) {
    const QString texte(c.octets, u'x');
    const QByteArray dta = exporterDta(
        planDe(3, {colonneExport("t", GenreColonne::texte, {texte, {}, QStringLiteral("y")})}), {}, kQuand);
    EXPECT_EQ(lu<std::uint16_t>(section(dta, "variable_types"), 0), c.type) << c.octets;
    EXPECT_EQ(section(dta, "formats").left(c.format.size() + 1), c.format + '\0') << c.octets;
    if (c.type != 32768) {
      EXPECT_EQ(section(dta, "data").size(), 3 * c.octets);
      EXPECT_TRUE(section(dta, "strls").isEmpty());
      continue;
    }
    const QByteArray donnees = section(dta, "data");
    ASSERT_EQ(donnees.size(), 24);
    // A strL cell is a reference in 8 bytes: the variable number on 2 and the row number on 6,
    // both counted from 1. Here that is variable 1, row 1.
    EXPECT_EQ(donnees.left(8), le(std::uint16_t(1)) + QByteArray("\x01\0\0\0\0\0", 6));
    // An empty text is the reference (0, 0) and gets no entry in <strls>, which is why the entries
    // below jump from row 1 to row 3.
    EXPECT_EQ(donnees.mid(8, 8), QByteArray(8, '\0'));
    EXPECT_EQ(donnees.mid(16, 8), le(std::uint16_t(1)) + QByteArray("\x03\0\0\0\0\0", 6));
    // In the entries themselves the variable takes 4 bytes and the row 8. 130 marks a text, and
    // the length counts its final zero: 2046 + 1 = 2047, and 2 for "y".
    const QByteArray gso = "GSO" + le(std::uint32_t(1)) + le(std::uint64_t(1)) + char(130) +
                           le(std::uint32_t(2047)) + texte.toUtf8() + '\0' + "GSO" + le(std::uint32_t(1)) +
                           le(std::uint64_t(3)) + char(130) + le(std::uint32_t(2)) + "y" + '\0';
    EXPECT_EQ(section(dta, "strls"), gso);
  }
}

TEST(EcritureStata, LibelleDuFichier) {
  // The title is limited to 80 bytes and cut between letters. In the first case "é" would end at
  // byte 81 and goes whole; in the second it ends exactly at 80 and stays, and "z" is dropped.
  const struct {
    QString titre;
    QByteArray attendu;
  } cas[] = {
      {QString(79, u'a') + QStringLiteral("é"), QByteArray(79, 'a')},  // the 80th byte inside "é"
      {QString(78, u'a') + QStringLiteral("éz"), QByteArray(78, 'a') + "é"},
      {QString(), QByteArray()},
  };
  for (const auto& c : cas) {
    const QByteArray dta = exporterDta(planDe(0, {}), c.titre, kQuand);
    EXPECT_EQ(section(dta, "label"), le(std::uint16_t(c.attendu.size())) + c.attendu);
  }
}

TEST(EcritureStata, NomsQueStataReserve) {
  // Reserved words are matched with their case, but duplicates without it: "IF" is no reserved
  // word, yet it repeats "if" and becomes IF_2. str1 to str2045 are type names, while str0, str01
  // and str2046 are not. "long" would become v_long, which the plan already uses, hence v_long_2.
  const struct {
    QStringList plan, attendus;
  } cas[] = {
      {{"if", "in", "IF"}, {"v_if", "v_in", "IF_2"}},
      {{"_n", "_N", "_pi", "strL", "strl"}, {"v__n", "_N_2", "v__pi", "v_strL", "strl_2"}},
      {{"str1", "str2045", "str2046", "str0", "str01"}, {"v_str1", "v_str2045", "str2046", "str0", "str01"}},
      {{"long", "v_long", "using"}, {"v_long_2", "v_long", "v_using"}},
      {{"double", "float", "byte", "int", "with"}, {"v_double", "v_float", "v_byte", "v_int", "v_with"}},
  };
  for (const auto& c : cas) {
    PlanExport p;
    for (const QString& n : c.plan) p.colonnes << colonneExport(n.toUtf8().constData(), GenreColonne::nombre, {});
    EXPECT_EQ(scripts::nomsStata(p), c.attendus) << c.plan.join(u' ').toStdString();
  }
}

// Our reader: numbers, dates and texts (labels in place of text codes), and
// the numeric value labels, without non-response flags.
TEST(EcritureStata, NotreLecteurRelit) {
  const FichierLu lu = stata::lireDta(exporterDta(planMelange(), QStringLiteral("Enquête"), kQuand));
  EXPECT_EQ(lu.entetes, (QStringList{"numero", "q5_1", "region", "jour", "note", "v_if"}));
  ASSERT_EQ(lu.nombreLignes, 3);
  using essais::rien;
  using essais::t;
  EXPECT_EQ(essais::colonne(lu, 0), (QList<Cellule>{t("1"), t("2"), t("3")}));
  // The code 01 does not come back: the file holds its label in its place, so reading it again
  // gives "Abidjan".
  EXPECT_EQ(essais::colonne(lu, 2), (QList<Cellule>{t("Abidjan"), t("zz"), rien}));
  EXPECT_EQ(essais::colonne(lu, 3), (QList<Cellule>{t("2024-03-05"), t("1959-12-31"), rien}));
  EXPECT_EQ(essais::colonne(lu, 4), (QList<Cellule>{t("2.5"), t("-7"), rien}));
  ASSERT_TRUE(lu.modalites.has_value());
  const auto& q5 = (*lu.modalites)[1];
  ASSERT_TRUE(q5.has_value());
  EXPECT_EQ(*q5, (QList<Modalite>{{"0", "Non", false}, {"1", "Oui", false}}));
}

TEST(EcritureStata, ReadstatLit) {
  QTemporaryDir d;
  QFile f(d.filePath("essai.dta"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  PlanExport plan = planMelange();
  // 3000 letters of 2 bytes make 6000, beyond the fixed strings, so readstat has to follow the
  // references into <strls>. The name "long" is reserved and comes out as v_long.
  plan.colonnes << colonneExport("long", GenreColonne::texte, {QString(3000, u'é'), {}, QStringLiteral("« fin »")});
  f.write(exporterDta(plan, QStringLiteral("Enquête"), kQuand));
  // Flushes the data to disk before another process opens the file.
  f.close();
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("readstat"), {f.fileName(), d.filePath("essai.csv")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  QFile csv(d.filePath("essai.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QString texte = QString::fromUtf8(csv.readAll());
  // readstat prints codes and not labels for "q5_1", turns the %td column into dates, and leaves a
  // missing number empty without quotes, whereas an empty text is a pair of quotes.
  const QString attendu = QStringLiteral(
      "\"numero\",\"q5_1\",\"region\",\"jour\",\"note\",\"v_if\",\"v_long\"\n"
      "1.000000,1.000000,\"Abidjan\",2024-03-05,2.500000,\"a\",\"%1\"\n"
      "2.000000,0.000000,\"zz\",1959-12-31,-7.000000,\"\",\"\"\n"
      "3.000000,,\"\",,,\"ccc\",\"« fin »\"\n").arg(QString(3000, u'é'));
  EXPECT_EQ(texte.toStdString(), attendu.toStdString());
}

}  // namespace
}  // namespace tessamuro

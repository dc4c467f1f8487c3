// The SPSS system file writer: exact bytes of small files, the cuts and
// limits, names SPSS refuses, our own reader reading the file back, and PSPP
// and readstat reading it without a warning.
#include "aides_lecture.h"
#include "donnees/ecriture_spss.h"
#include "donnees/export.h"
#include "donnees/lecture_spss.h"
#include "ecrivains_essai.h"
#include "octets_ordonnes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace tessamuro {
namespace {

using essais::colonneExport;
using essais::planDe;
using exportation::exporterSav;

// Little-endian pieces of an expected file.
struct Attendu {
  QByteArray o;
  // Appends a 32-bit integer, low byte first. The comma expression does the append and then yields
  // the object, so a record is written as one chain of calls in file order.
  Attendu& i(std::int32_t x) { return o += essais::octetsOrdonnes(x, false), *this; }
  // Reuses the integer helper by passing it the double's raw 64 bits, so reals follow the same
  // byte order as the integers.
  Attendu& r(double x) { return o += essais::octetsOrdonnes(std::bit_cast<std::uint64_t>(x), false), *this; }
  Attendu& b(QByteArrayView x) { return o += x, *this; }
  // Fixed-width field: n counts bytes, not letters, and x must not be longer than n, because the
  // text is appended whole and nothing here cuts it. "Numéro" takes 7 bytes in UTF-8, so a field
  // of 8 gets one blank.
  Attendu& pad(QByteArrayView x, qsizetype n, char c = ' ') {
    o += x;
    o += QByteArray(n - x.size(), c);
    return *this;
  }
  // The 176-byte file header. tailleCas is the number of 8-byte units in one row and cas the
  // number of rows; 100.0 is the compression bias, present although the data is not compressed.
  // The date and time are spelled out here, so a test that compares bytes must export with kQuand.
  Attendu& entete(int tailleCas, int cas, const QByteArray& titre = {}) {
    b("$FL2").pad("@(#) SPSS DATA FILE - Tessamuro", 60).i(2).i(tailleCas).i(0).i(0).i(cas).r(100.0);
    return b("05 Mar 24").b("14:07:09").pad(titre, 64).pad("", 3, '\0');
  }
  // What follows the variable records, up to the first data byte. Each extension record is the
  // integer 7, a subtype, an element size, an element count, then the data. parametres holds
  // 32-bit integers, hence its size divided by 4, while noms and tresLongs are counted in single
  // bytes.
  Attendu& finDictionnaire(const QByteArray& parametres, const QByteArray& noms, const QByteArray& tresLongs = {}) {
    // Machine integers: the 2 before the end stands for little-endian and 65001 is the UTF-8 code
    // page, which has to agree with the encoding name written in subtype 20.
    i(7).i(3).i(4).i(8).i(1).i(0).i(0).i(-1).i(1).i(1).i(2).i(65001);
    // The three special reals: system-missing, highest and lowest. The lowest is the next double
    // above -DBL_MAX, so an open-ended range does not take in the system-missing value.
    i(7).i(4).i(8).i(3).r(-DBL_MAX).r(DBL_MAX).r(std::nextafter(-DBL_MAX, 0.0));
    i(7).i(11).i(4).i(int(parametres.size() / 4)).b(parametres);
    i(7).i(13).i(1).i(int(noms.size())).b(noms);
    // This record is present just when a string column is wider than 255 bytes; without one, the
    // subtype must be absent altogether rather than empty.
    if (!tresLongs.isEmpty()) i(7).i(14).i(1).i(int(tresLongs.size())).b(tresLongs);
    // Record 999 with its filler zero closes the dictionary; the rows start right after it.
    return i(7).i(20).i(1).i(5).b("UTF-8").i(999).i(0);
  }
};

// Packs display parameters for finDictionnaire: three integers per written variable (measure,
// column width, alignment). A string cut in two segments therefore needs six.
QByteArray entiers(std::initializer_list<int> xs) {
  Attendu a;
  for (int x : xs) a.i(x);
  return a.o;
}

// The plan's rows as SPSS cells.
FichierSpss avecLignes(FichierSpss f, const PlanExport& plan) {
  // The plan stores its values by column and the file by row, so this loop transposes them. Each
  // column must hold at least nombreLignes values, and the variables of f must stand in the same
  // order as the plan's columns.
  for (qsizetype r = 0; r < plan.nombreLignes; ++r) {
    QList<CelluleSpss> ligne;
    for (const ColonneExport& c : plan.colonnes) {
      const ValeurExport& v = c.valeurs[r];
      // A qint64 becomes a double because the format has a single numeric type. A date becomes a
      // count of seconds, and an empty value becomes monostate, the system-missing cell.
      if (auto* n = std::get_if<qint64>(&v)) ligne << double(*n);
      else if (auto* x = std::get_if<double>(&v)) ligne << *x;
      else if (auto* j = std::get_if<QDate>(&v)) ligne << spss::secondesSpss(*j);
      else if (auto* t = std::get_if<QString>(&v)) ligne << *t;
      else ligne << std::monostate{};
    }
    f.lignes << ligne;
  }
  return f;
}

// Where two byte strings first differ, for a readable failure.
qsizetype ecart(const QByteArray& a, const QByteArray& b) {
  // When one string is a prefix of the other, the result is the shorter length, which is where the
  // extra bytes begin. Equal strings give their common size.
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// A macro rather than a function, so that a failure points at the line of the test. Both arguments
// are copied into locals first, so the export runs once although its bytes are used several times,
// and do/while makes the whole a single statement.
#define EXPECT_OCTETS(ecrits, attendus)                                                                   \
  do {                                                                                                    \
    const QByteArray e_ = (ecrits), a_ = (attendus);                                                      \
    EXPECT_TRUE(e_ == a_) << "premier écart à l'octet " << ecart(e_, a_) << " : "                         \
                          << e_.mid(ecart(e_, a_), 16).toHex(' ').toStdString() << " au lieu de "         \
                          << a_.mid(ecart(e_, a_), 16).toHex(' ').toStdString() << " (" << e_.size() << "/" \
                          << a_.size() << " octets)";                                                     \
  } while (0)

// Fixed export time, the same instant as the "05 Mar 24" and "14:07:09" in entete; change one and
// the other must follow.
const QDateTime kQuand(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(EcritureSpss, NumeroSeulOctetsExacts) {
  // No rows at all: the file ends with the dictionary, yet a case still counts one 8-byte unit for
  // the numeric column.
  PlanExport plan = planDe(0, {colonneExport("numero", GenreColonne::nombre, {})});
  plan.colonnes[0].libelle = QStringLiteral("Numéro");
  plan.colonnes[0].mesure = 3;
  Attendu a;
  // Variable record: type 0 for a number, 1 because a label follows, 0 missing values, then the
  // print and write formats. 0x050800 packs type 5, width 8 and 0 decimals, that is F8.0. The
  // label's length is its 7 real bytes, and its text is then padded to a multiple of 4.
  a.entete(1, 0).i(2).i(0).i(1).i(0).i(0x050800).i(0x050800).pad("V1", 8).i(7).pad("Numéro", 8);
  // The variable record carries the short name V1; the column's own name travels in this list of
  // pairs.
  a.finDictionnaire(entiers({3, 10, 1}), "V1=numero");
  EXPECT_OCTETS(exporterSav(plan, {}, kQuand), a.o);
}

TEST(EcritureSpss, TexteDe300OctetsEnDeuxSegments) {
  // The last byte differs from the others, so the comparison fails if the tail of the second
  // segment is lost or displaced.
  const QByteArray valeur = QByteArray(299, 'a') + 'z';
  PlanExport plan = planDe(2, {colonneExport("long", GenreColonne::texte,
                                             {QString::fromLatin1(valeur), QStringLiteral("court")})});
  plan.colonnes[0].libelle.clear();
  Attendu a;
  // A case takes 38 units: 255 bytes rounded up to 256 give 32, and 48 bytes give 6. The label was
  // cleared, so the has-label flag is 0 and no label bytes follow. 0x01FF00 is a string format of
  // width 255.
  a.entete(38, 2, "Titre").i(2).i(255).i(0).i(0).i(0x01FF00).i(0x01FF00).pad("V1", 8);
  // A string needs one variable record per 8 bytes, the extra ones being of type -1 with a blank
  // name. The first segment fills 32 units, so 31 of these follow its own record; the second fills
  // 6, so 5 follow.
  for (int k = 0; k < 31; ++k) a.i(2).i(-1).i(0).i(0).i(0).i(0).pad("", 8);
  a.i(2).i(48).i(0).i(0).i(0x013000).i(0x013000).pad("V2", 8);
  for (int k = 0; k < 5; ++k) a.i(2).i(-1).i(0).i(0).i(0).i(0).pad("", 8);
  // V1=00300 gives the true width that joins V1 and V2 again. The length 10 is passed explicitly
  // because the text contains a zero byte, at which a plain C string would stop.
  a.finDictionnaire(entiers({1, 30, 0, 1, 30, 0}), "V1=long", QByteArray("V1=00300\0\t", 10));
  // Data is cut every 255 bytes, though the widths are computed on 252: the second segment is
  // declared 300 - 252 = 48 wide and receives the 45 bytes left, then 3 blanks.
  a.pad(valeur.left(255), 256).pad(valeur.mid(255), 48);
  // A short value still fills both segments, the second with blanks, since all rows have the same
  // size.
  a.pad("court", 256).pad("", 48);
  EXPECT_OCTETS(exporterSav(plan, QStringLiteral("Titre"), kQuand), a.o);
}

TEST(EcritureSpss, Segments) {
  // Up to 255 bytes one segment is enough. Beyond that, each segment but the last is 255 wide and
  // accounts for 252 bytes, and the last takes the rest: 256 leaves 256 - 252 = 4, 505 leaves 505
  // - 504 = 1, and 32767 leaves 32767 - 130 * 252 = 7.
  const struct {
    int largeur;
    QList<int> attendus;
  } cas[] = {{1, {1}},           {8, {8}},           {255, {255}},
             {256, {255, 4}},    {300, {255, 48}},   {504, {255, 252}},
             {505, {255, 255, 1}}, {32767, [] {
                                     QList<int> l(130, 255);
                                     return l << 7;
                                   }()}};
  for (const auto& c : cas) EXPECT_EQ(spss::morceaux(c.largeur), c.attendus) << c.largeur;
}

TEST(EcritureSpss, LargeurRefuseeSansRienEcrire) {
  FichierSpss f;
  VariableSpss v;
  v.nom = QStringLiteral("x");
  v.largeur = 32768;
  f.variables = {v};
  // Caught by hand, because the test also checks the reason given and EXPECT_THROW would check the
  // type alone. ADD_FAILURE covers the case where nothing is thrown.
  try {
    (void)spss::ecrireSav(f);
    ADD_FAILURE() << "aucune erreur";
  } catch (const ErreurSpss& e) {
    EXPECT_EQ(e.raison(), QStringLiteral("largeur de chaîne refusée : 32768"));
  }
  // The widest string accepted, one byte below the refused width, so the two calls pin the limit
  // from both sides.
  f.variables[0].largeur = 32767;
  EXPECT_NO_THROW((void)spss::ecrireSav(f));
}

// The dictionary the writer makes of the plan, as our reader reads it back.
TEST(EcritureSpss, DictionnaireEtValeursRelus) {
  const QString libelleLong = QString(118, u'x') + QStringLiteral("éé");  // 122 bytes, cut to 120
  PlanExport plan = planDe(
      3,
      {
          colonneExport("numero", GenreColonne::nombre, {qint64(1), qint64(2), qint64(3)}),
          colonneExport("note", GenreColonne::nombre, {qint64(1), 2.5, {}}),
          colonneExport("q", GenreColonne::nombre, {qint64(1), qint64(99), qint64(97)},
                        {{qint64(1), QStringLiteral("Oui")}, {qint64(2), libelleLong}, {qint64(99), QStringLiteral("NSP")}},
                        {qint64(99), qint64(98), qint64(97), qint64(96), qint64(95)}),
          colonneExport("jour", GenreColonne::date, {QDate(1970, 1, 1), QDate(2024, 3, 5), {}}),
          colonneExport("code8", GenreColonne::texte, {QStringLiteral("abcdefgh"), {}, QStringLiteral("NSP")},
                        {{QStringLiteral("abcdefgh"), QStringLiteral("Huit")}, {QStringLiteral("NSP"), QStringLiteral("Ne sait pas")}},
                        {QStringLiteral("NSP")}),
          colonneExport("code9", GenreColonne::texte, {QStringLiteral("abcdefghi"), QStringLiteral("NR"), {}},
                        {{QStringLiteral("abcdefghi"), QStringLiteral("Neuf")}, {QStringLiteral("NR"), QStringLiteral("Refus")}},
                        {QStringLiteral("NR"), QStringLiteral("trop long code")}),
          colonneExport("coupe", GenreColonne::texte, {QStringLiteral("aé"), {}, {}}),
      });
  FichierSpss f = exportation::dictionnaireSpss(plan, QStringLiteral("Enquête"));
  f.variables[6].largeur = 2;  // "é" does not fit: cut before it
  // The full round trip: plan to dictionary, rows added, bytes written, bytes read. The checks
  // below look at what survives it and not at the bytes themselves.
  const FichierSpss relu = spss::lireSav(spss::ecrireSav(avecLignes(f, plan)));
  ASSERT_EQ(relu.variables.size(), 7);
  EXPECT_EQ(relu.titre, QStringLiteral("Enquête"));
  const VariableSpss& note = relu.variables[1];
  // One real among the values, 2.5, gives the column two decimals, while "numero" holds whole
  // numbers and keeps none.
  EXPECT_EQ(note.decimales, 2);
  EXPECT_EQ(relu.variables[0].decimales, 0);
  // Five codes and no valid value between them: one range holds them all.
  const VariableSpss& q = relu.variables[2];
  EXPECT_TRUE(q.manquantes.isEmpty());
  ASSERT_TRUE(q.plage);
  EXPECT_EQ(q.plage->bas, 95.0);
  EXPECT_EQ(q.plage->haut, 99.0);
  ASSERT_EQ(q.libelles.size(), 3);
  // The label is cut between letters: 118 bytes plus one "é" of 2 make exactly 120, so the second
  // "é" is dropped whole.
  EXPECT_EQ(q.libelles[1].libelle, QString(118, u'x') + QStringLiteral("é"));
  const VariableSpss& jour = relu.variables[3];
  // 20 is the SPSS DATE format, which is what lets a reader tell a date from a plain number of
  // seconds.
  EXPECT_EQ(jour.format, 20);
  // SPSS counts seconds from 14 October 1582. 1 January 1970 comes 141428 days later, and 141428 *
  // 86400 = 12219379200.
  EXPECT_EQ(relu.lignes[0][3], CelluleSpss(12219379200.0));
  EXPECT_EQ(relu.lignes[2][1], CelluleSpss());
  EXPECT_EQ(relu.lignes[1][1], CelluleSpss(2.5));
  // Width 8 is the last one whose labels and missing values fit the ordinary records; "code9", one
  // byte wider, goes through the records for long strings. The two columns cover both sides of
  // that border.
  const VariableSpss& code8 = relu.variables[4];
  EXPECT_EQ(code8.largeur, 8);
  EXPECT_EQ(code8.libelles.size(), 2);
  EXPECT_EQ(code8.manquantes, (QList<ValeurSpss>{QStringLiteral("NSP")}));
  const VariableSpss& code9 = relu.variables[5];
  // The width comes from the values, the longest being "abcdefghi". The 14-byte missing code that
  // no row holds does not widen the column.
  EXPECT_EQ(code9.largeur, 9);
  ASSERT_EQ(code9.libelles.size(), 2);
  EXPECT_EQ(code9.libelles[0].libelle, QStringLiteral("Neuf"));
  // Only codes of at most 8 bytes can be missing values.
  EXPECT_EQ(code9.manquantes, (QList<ValeurSpss>{QStringLiteral("NR")}));
  EXPECT_EQ(relu.lignes[0][6], CelluleSpss(QStringLiteral("a")));
}

TEST(EcritureSpss, NomsQueSpssRefuse) {
  // Reserved words get the prefix v_ whatever their case, and a final dot or a sign such as ×
  // becomes an underscore. A changed name that meets another one, ignoring case, takes a number:
  // "and" gives v_and, which collides with v_AND, so it ends as v_and_2 while the user's v_AND
  // stays. "andre" merely begins like a reserved word and is left alone.
  const struct {
    QStringList plan, attendus;
  } cas[] = {
      {{"numero", "and", "v_AND"}, {"numero", "v_and_2", "v_AND"}},
      {{"WITH", "To", "by"}, {"v_WITH", "v_To", "v_by"}},
      {{"fin.", "a×b", "c÷", "ok.x"}, {"fin_", "a_b", "c_", "ok.x"}},
      {{"x.", "x_"}, {"x__2", "x_"}},
      {{"andre", "ALLER"}, {"andre", "ALLER"}},
  };
  for (const auto& c : cas) {
    PlanExport p;
    for (const QString& n : c.plan) p.colonnes << colonneExport(n.toUtf8().constData(), GenreColonne::nombre, {});
    EXPECT_EQ(exportation::nomsSpss(p), c.attendus) << c.plan.join(u' ').toStdString();
  }
}

// The plan that every outside reader gets: numbers, reals, labels, missing
// codes, dates, short and long texts with labels, accents.
PlanExport planOutils() {
  QList<ValeurExport> longs;
  // Each column aims at one part of the format. "region" is 12 bytes wide, so its labels need the
  // long-string records. "avis" holds 300 letters of 2 bytes, that is 600 bytes in segments of
  // 255, 255 and 96. "and" is a reserved word and must come out as v_and.
  return planDe(
      4, {
             colonneExport("numero", GenreColonne::nombre, {qint64(1), qint64(2), qint64(3), qint64(4)}),
             colonneExport("age", GenreColonne::nombre, {qint64(34), 27.5, {}, qint64(61)}),
             colonneExport("q1", GenreColonne::nombre, {qint64(1), qint64(2), qint64(99), {}},
                           {{qint64(1), QStringLiteral("Oui")}, {qint64(2), QStringLiteral("Non")},
                            {qint64(99), QStringLiteral("Ne sait pas")}},
                           {qint64(99)}),
             colonneExport("jour", GenreColonne::date, {QDate(2024, 3, 5), QDate(1970, 1, 1), {}, QDate(1959, 12, 31)}),
             colonneExport("region", GenreColonne::texte,
                           {QStringLiteral("abidjan"), QStringLiteral("NSP"), QStringLiteral("yamoussoukro"), {}},
                           {{QStringLiteral("abidjan"), QStringLiteral("Abidjan")},
                            {QStringLiteral("yamoussoukro"), QStringLiteral("Yamoussoukro")},
                            {QStringLiteral("NSP"), QStringLiteral("Ne sait pas")}},
                           {QStringLiteral("NSP")}),
             colonneExport("avis", GenreColonne::texte,
                           {QStringLiteral("Très « bien »"), QString(300, u'é'), {}, QStringLiteral("- rien")}),
             colonneExport("and", GenreColonne::nombre, {qint64(0), qint64(1), qint64(1), qint64(0)},
                           {{qint64(0), QStringLiteral("Non")}, {qint64(1), QStringLiteral("Oui")}}),
         });
}

// A scratch directory for the outside programs. QTemporaryDir deletes it with everything inside
// when the test ends, so the object must outlive each program that reads from it.
struct Dossier {
  QTemporaryDir dir;
  // Returns the full path. The local QFile is flushed and closed on return, so a program started
  // afterwards sees the complete file. EXPECT is used because ASSERT needs a function returning
  // void.
  QString ecrire(const char* nom, const QByteArray& octets) {
    QFile f(dir.filePath(QString::fromUtf8(nom)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
    return f.fileName();
  }
};

// Runs a program to its end and returns what it printed, errors included since both channels are
// merged. A non-zero exit code fails the test. A program that cannot be started gives a message
// instead, and the test then fails when it opens the output file that was not made.
QString lancer(const QString& programme, const QStringList& arguments) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programme, arguments);
  if (!p.waitForStarted()) return QStringLiteral("introuvable : ") + programme;
  p.waitForFinished(120000);
  const QString sortie = QString::fromUtf8(p.readAll());
  EXPECT_EQ(p.exitCode(), 0) << programme.toStdString() << ": " << sortie.toStdString();
  return sortie;
}

TEST(EcritureSpss, PsppLitSansAvertissement) {
  Dossier d;
  const QString sav = d.ecrire("essai.sav", exporterSav(planOutils(), QStringLiteral("Enquête 2024")));
  // GET loads the file, the next two commands print its header and dictionary, and LIST forces
  // PSPP to go through the rows, so a fault in the data part would show as well.
  const QString sps = d.ecrire("lire.sps", ("GET FILE='" + sav.toUtf8() +
                                            "'.\nSYSFILE INFO FILE='" + sav.toUtf8() +
                                            "'.\nDISPLAY DICTIONARY.\nLIST.\n"));
  const QString console = lancer(QStringLiteral("pspp"), {"-O", "format=txt", "-o", d.dir.filePath("sortie.txt"), sps});
  QFile f(d.dir.filePath("sortie.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sortie = QString::fromUtf8(f.readAll());
  // PSPP may complain on the console or in its output file, so both texts are searched.
  for (const QString& t : {console, sortie}) {
    EXPECT_FALSE(t.contains(QStringLiteral("warning"), Qt::CaseInsensitive)) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << t.toStdString();
  }
  // Samples from each part of the file: its title, the renamed column, labels, a real with two
  // decimals, the date and long-text formats, the encoding, and the [a] mark that ties a missing
  // code to its footnote.
  for (const char* attendu : {"Enquête 2024", "v_and", "Ne sait pas", "Yamoussoukro", "27.50", "DATE11", "A600",
                              "Très « bien »", "- rien", "UTF-8", "99[a]", "NSP[a]", "User-missing value"})
    EXPECT_TRUE(sortie.contains(QString::fromUtf8(attendu))) << attendu;
}

TEST(EcritureSpss, PsppEtReadstatLisentLesValeurs) {
  Dossier d;
  const QString sav = d.ecrire("essai.sav", exporterSav(planOutils(), {}));
  // Both converters choose the output format from the .csv extension.
  lancer(QStringLiteral("pspp-convert"), {sav, d.dir.filePath("pspp.csv")});
  lancer(QStringLiteral("readstat"), {sav, d.dir.filePath("readstat.csv")});
  QFile p(d.dir.filePath("pspp.csv")), r(d.dir.filePath("readstat.csv"));
  ASSERT_TRUE(p.open(QIODevice::ReadOnly));
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  const auto pspp = essais::lignesCsv(QString::fromUtf8(p.readAll()));
  const auto rs = essais::lignesCsv(QString::fromUtf8(r.readAll()));
  const QString e300(300, u'é');
  // pspp-convert writes a system-missing value as one space, a date as
  // mm/dd/yyyy; a user-missing code keeps its value.
  const QList<QStringList> attendu = {
      {"numero", "age", "q1", "jour", "region", "avis", "v_and"},
      {"1", "34", "1", "03/05/2024", "abidjan", "Très « bien »", "0"},
      {"2", "27.5", "2", "01/01/1970", "NSP", e300, "1"},
      {"3", " ", "99", " ", "yamoussoukro", "", "1"},
      {"4", "61", " ", "12/31/1959", "", "- rien", "0"},
  };
  // The codes 99 and NSP come through as themselves although declared missing; the empty number
  // and the empty date each give one space, and empty texts give an empty field.
  EXPECT_EQ(pspp, attendu);
  // readstat writes every number with six decimals, an SPSS date as its seconds.
  const QList<QStringList> attenduReadstat = {
      {"numero", "age", "q1", "jour", "region", "avis", "v_and"},
      {"1.000000", "34.000000", "1.000000", "13928976000.000000", "abidjan", "Très « bien »", "0.000000"},
      {"2.000000", "27.500000", "2.000000", "12219379200.000000", "NSP", e300, "1.000000"},
      {"3.000000", "", "99.000000", "", "yamoussoukro", "", "1.000000"},
      {"4.000000", "61.000000", "", "11903673600.000000", "", "- rien", "0.000000"},
  };
  // Both dates can be checked by hand: 2024-03-05 is 19787 days after 1970, so 19787 * 86400 +
  // 12219379200 = 13928976000. A date before 1970 gives a smaller, still positive, number.
  EXPECT_EQ(rs, attenduReadstat);
}

// A date's non-response coded by a date is one of its missing values, with
// its label; a code ".a" (read from Stata) can only be system-missing.
TEST(EcritureSpss, DateEtSesNonReponses) {
  const QDate code(2099, 1, 1);
  // The third value is a text inside a date column. It has no number of seconds to stand for it,
  // so the writer can keep neither the code nor its label, whereas 2099-01-01 is an ordinary date
  // and can be declared missing.
  const PlanExport plan = planDe(
      4, {colonneExport("jour", GenreColonne::date, {QDate(2024, 3, 5), code, QStringLiteral(".a"), {}},
                        {{QStringLiteral(".a"), QStringLiteral("Refus")}, {code, QStringLiteral("Ne sait pas")}},
                        {QStringLiteral(".a"), code})});
  Dossier d;
  const QString sav = d.ecrire("dates.sav", exporterSav(plan, {}));
  const QString sps = d.ecrire("lire.sps", "GET FILE='" + sav.toUtf8() + "'.\nDISPLAY DICTIONARY.\n");
  lancer(QStringLiteral("pspp"), {"-O", "format=txt", "-o", d.dir.filePath("sortie.txt"), sps});
  QFile f(d.dir.filePath("sortie.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sortie = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(sortie.contains(QStringLiteral("01-JAN-2099[a]")) && sortie.contains(QStringLiteral("Ne sait pas")))
      << sortie.toStdString();
  // The label of ".a" must be gone, since no value in the file could carry it.
  EXPECT_FALSE(sortie.contains(QStringLiteral("Refus"))) << sortie.toStdString();
  lancer(QStringLiteral("pspp-convert"), {sav, d.dir.filePath("pspp.csv")});
  QFile csv(d.dir.filePath("pspp.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // The coded non-response keeps its date, while ".a" and the empty cell both end as
  // system-missing and can no longer be told apart.
  EXPECT_EQ(essais::lignesCsv(QString::fromUtf8(csv.readAll())),
            (QList<QStringList>{{"jour"}, {"03/05/2024"}, {"01/01/2099"}, {" "}, {" "}}));
}

// SPSS holds three discrete missing values, or a range and one more: past
// three codes a range that holds no valid value keeps them all; else the
// codes left over are system-missing, never values, and the export says so.
TEST(EcritureSpss, PlusDeTroisNonReponses) {
  const auto colonne = [](const char* nom, QList<ValeurExport> valeurs, QList<ValeurExport> codes) {
    return colonneExport(nom, GenreColonne::nombre, std::move(valeurs), {}, std::move(codes));
  };
  // In "plage" the valid values 3 and 40 lie outside -5 to -1, so one range takes all five codes.
  // In "plus" a range from 1 to 99 would swallow the valid 2 and 3, so 97 to 99 form the range and
  // 1 stands apart. In "trop" the valid 50 separates 7 to 9 from 97 and 98: two codes would remain
  // beside any range, so the first three are kept as they are. Texts have no ranges.
  const PlanExport plan = planDe(
      4, {colonne("plage", {qint64(3), qint64(-2), qint64(-5), qint64(40)},
                  {qint64(-1), qint64(-2), qint64(-3), qint64(-4), qint64(-5)}),
          colonne("plus", {qint64(2), qint64(1), qint64(98), qint64(3)},
                  {qint64(1), qint64(97), qint64(98), qint64(99)}),
          colonne("trop", {qint64(50), qint64(9), qint64(97), qint64(98)},
                  {qint64(7), qint64(8), qint64(9), qint64(97), qint64(98)}),
          colonneExport("texte", GenreColonne::texte,
                        {QStringLiteral("a"), QStringLiteral("NSP"), QStringLiteral("Refus"), QStringLiteral("X")}, {},
                        {QStringLiteral("NSP"), QStringLiteral("NR"), QStringLiteral("Refus"), QStringLiteral("X")}),
          // One missing value of a long string: the PSPP here reads a record
          // of several with a length before each, as it once wrote them.
          colonneExport("long", GenreColonne::texte,
                        {QStringLiteral("NR"), QStringLiteral("trop long code"), QStringLiteral("b"), {}}, {},
                        {QStringLiteral("NR"), QStringLiteral("trop long code")})});
  Dossier d;
  const QString sav = d.ecrire("codes.sav", exporterSav(plan, {}));
  const QString sps = d.ecrire("lire.sps", "GET FILE='" + sav.toUtf8() + "'.\nDISPLAY DICTIONARY.\n");
  lancer(QStringLiteral("pspp"), {"-O", "format=csv", "-o", d.dir.filePath("sortie.csv"), sps});
  QFile f(d.dir.filePath("sortie.csv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString sortie = QString::fromUtf8(f.readAll());
  // The line break at the end of each piece proves that no further code follows. Text codes appear
  // padded to the column's width, 5 for "texte", but to 8 bytes in the long column.
  for (const char* attendu : {"F8.0,F8.0,-5 THRU -1\n", "F8.0,F8.0,97 THRU 99; 1\n", "F8.0,F8.0,7; 8; 9\n",
                              "A5,A5,\"\"\"NSP  \"\"; \"\"NR   \"\"; \"\"Refus\"\"\"\n",
                              "A14,A14,\"\"\"NR      \"\"\"\n"})
    EXPECT_TRUE(sortie.contains(QString::fromUtf8(attendu))) << attendu << "\n" << sortie.toStdString();
  lancer(QStringLiteral("pspp-convert"), {sav, d.dir.filePath("pspp.csv")});
  QFile csv(d.dir.filePath("pspp.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // 97 and 98 of "trop", a fourth text code and one of 14 bytes are no values.
  EXPECT_EQ(essais::lignesCsv(QString::fromUtf8(csv.readAll())),
            (QList<QStringList>{{"plage", "plus", "trop", "texte", "long"},
                                {"3", "2", "50", "a", "NR"},
                                {"-2", "1", "9", "NSP", ""},
                                {"-5", "98", " ", "Refus", "b"},
                                {"40", "3", " ", "", ""}}));
  // Names the columns that lose at least one code: 97 and 98 in "trop", X in "texte", the 14-byte
  // code in "long". "plage" and "plus" keep all of theirs through a range and are not listed.
  EXPECT_EQ(exportation::nonReponsesSansCode(plan, FormatExport::spss), (QStringList{"trop", "texte", "long"}));
}

// Our own reader reads our file back to the plan: values, labels as
// categories, the first three missing codes as non-responses.
TEST(EcritureSpss, NotreLecteurRelitLePlan) {
  const PlanExport plan = planOutils();
  // Reads straight from memory, without a temporary file or an outside program.
  const FichierLu lu = importation::lireSpss(exporterSav(plan, {}));
  EXPECT_EQ(lu.entetes, (QStringList{"numero", "age", "q1", "jour", "region", "avis", "v_and"}));
  ASSERT_EQ(lu.nombreLignes, 4);
  // cellule takes the row first, then the column. Numbers and dates both come back as text, dates
  // in year-month-day form.
  EXPECT_EQ(lu.cellule(1, 1), Cellule(QStringLiteral("27.5")));
  EXPECT_EQ(lu.cellule(0, 3), Cellule(QStringLiteral("2024-03-05")));
  EXPECT_EQ(lu.cellule(3, 3), Cellule(QStringLiteral("1959-12-31")));
  EXPECT_EQ(lu.cellule(1, 5), Cellule(QString(300, u'é')));
  EXPECT_EQ(lu.cellule(3, 5), Cellule(QStringLiteral("- rien")));
  ASSERT_TRUE(lu.modalites.has_value());
  // Indexed like the columns, so 2 is "q1". Code 99 is flagged because the file declares it
  // missing, not because of its label.
  const auto& q1 = (*lu.modalites)[2];
  ASSERT_TRUE(q1.has_value());
  ASSERT_EQ(q1->size(), 3);
  EXPECT_EQ((*q1)[2].libelle, QStringLiteral("Ne sait pas"));
  EXPECT_TRUE((*q1)[2].nonReponse);
  EXPECT_FALSE((*q1)[0].nonReponse);
  const auto& region = (*lu.modalites)[4];
  ASSERT_TRUE(region.has_value());
  ASSERT_EQ(region->size(), 3);
  // The labels keep the plan's order, NSP last. Its flag shows that a missing code survives in a
  // string wider than 8 bytes too.
  EXPECT_EQ((*region)[1].libelle, QStringLiteral("Yamoussoukro"));
  EXPECT_TRUE((*region)[2].nonReponse);
  ASSERT_TRUE(lu.libelles.has_value());
}

}  // namespace
}  // namespace tessamuro

// The R and SAS bundles: the exact scripts of a plan full of traps (codes
// "01", a column "if", labels with quotes, line breaks, "%sysexec" and "&"),
// the literals, the CSV inside the archive, and what R made of the unpacked
// bundle and of the .sav and .dta files (references made by
// scripts/references/ecrivains_statistiques.sh).
#include "donnees/ecriture_spss.h"
#include "donnees/ecriture_stata.h"
#include "donnees/scripts.h"
#include "ecrivains_essai.h"
#include "systeme/limites_import.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::colonneExport;
using essais::planDe;

// Local time: the .sav and .dta headers and the ZIP entries hold local time
// fields, so the bytes (and the references' checksums) are the same in every
// time zone.
const QDateTime kQuand(QDate(2024, 3, 5), QTime(14, 7, 9));

// Builds the three-row plan that most of the script, archive and reader tests share; {} stands for
// an absent value. A column's place matters as much as its content: the SAS format names carry the
// 1-based position (q is f2_, q5_1 is f6_, r is f7_), and the R colClasses list follows the same
// order. Adding or moving a column therefore changes both expected scripts, the CSV and the
// checksums in the references.
PlanExport planDelicat() {
  PlanExport p = planDe(
      3, {
             colonneExport("numero", GenreColonne::nombre, {qint64(1), qint64(2), qint64(3)}),
             colonneExport("q", GenreColonne::texte, {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("01")},
                           {{QStringLiteral("01"), QStringLiteral("Oui")},
                            {QStringLiteral("02"), QStringLiteral("Non")},
                            {QStringLiteral("NSP"), QStringLiteral("Ne sait pas")}},
                           {QStringLiteral("NSP")}),
             colonneExport("if", GenreColonne::nombre, {qint64(10), 2.5, {}}),
             colonneExport("remarque", GenreColonne::texte,
                           {QStringLiteral("- rien"), QStringLiteral("+225 07 00 00 00"),
                            QStringLiteral("ligne 1\r\nligne 2, \"fin\"")}),
             colonneExport("jour", GenreColonne::date, {QDate(2024, 3, 5), {}, QDate(1959, 12, 31)}),
             colonneExport("q5_1", GenreColonne::nombre, {qint64(1), qint64(0), {}},
                           {{qint64(0), QStringLiteral("Non")}, {qint64(1), QStringLiteral("Oui")}}),
             colonneExport("r", GenreColonne::nombre, {qint64(1), qint64(3), {}},
                           {{qint64(1), QStringLiteral("un")}, {2.0, QStringLiteral("deux")}}),
             colonneExport("_x", GenreColonne::nombre, {qint64(-1), qint64(0), qint64(1)}),
             colonneExport("TRUE", GenreColonne::texte, {QStringLiteral("a"), QStringLiteral("é"), {}}),
         });
  // These labels replace the defaults by index, so the indexes must follow the order of the list
  // above: 0 is numero, 3 is remarque, 6 is r.
  p.colonnes[0].libelle = QStringLiteral("Numéro");
  // One label gathers what each language treats specially: double quotes, an apostrophe, a line
  // break, a macro call, an ampersand and a backslash. The R script must give it back whole
  // through escapes; the SAS script doubles the apostrophe and turns the line break into a space.
  p.colonnes[3].libelle = QStringLiteral("Dit \"oui\", l'avis\n%sysexec(rm -rf ~) & co \\ fin");
  // 300 letters of two UTF-8 bytes each, 600 bytes, overrun the label limits of several formats.
  // The expected results differ by format: 300 letters in R, 256 in SAS, 160 in the .dta file, and
  // 127 (254 bytes) in the .sav file.
  p.colonnes[6].libelle = QString(300, u'é');
  return p;
}

const QString kTitre = QStringLiteral("Enquête */ 2024\nsuite");

TEST(PaquetsScripts, Litteraux) {
  // The same text is written for both languages. R takes double quotes with backslash escapes, so
  // line breaks survive. SAS takes single quotes, inside which % and & start no macro; an
  // apostrophe is doubled, and a line break, CRLF included, becomes one space.
  const struct {
    QString texte, r, sas;
  } cas[] = {
      {"simple", "\"simple\"", "'simple'"},
      {"dit \"oui\"", "\"dit \\\"oui\\\"\"", "'dit \"oui\"'"},
      {"l'avis", "\"l'avis\"", "'l''avis'"},
      {"a\nb", "\"a\\nb\"", "'a b'"},
      {"a\r\nb", "\"a\\r\\nb\"", "'a b'"},
      {"c:\\dossier", "\"c:\\\\dossier\"", "'c:\\dossier'"},
      {"%sysexec(x) &nom", "\"%sysexec(x) &nom\"", "'%sysexec(x) &nom'"},
      {"", "\"\"", "''"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(scripts::litteralR(c.texte), c.r) << c.texte.toStdString();
    EXPECT_EQ(scripts::litteralSas(c.texte), c.sas) << c.texte.toStdString();
  }
  // Codes compared as text need one spelling per number: 2.0 gives "2" like the integer 2, and
  // -0.0 gives "0" without its sign. At 1e15 the expected text keeps a decimal part. Dates are in
  // ISO form and an absent value is empty.
  const struct {
    ValeurExport v;
    QString attendu;
  } cles[] = {{2.0, "2"},       {2.5, "2.5"},       {qint64(-3), "-3"}, {1e15, "1000000000000000.0"},
              {-0.0, "0"},      {QStringLiteral("01"), "01"}, {QDate(2024, 3, 5), "2024-03-05"}, {{}, ""}};
  for (const auto& c : cles) EXPECT_EQ(scripts::cle(c.v), c.attendu);
}

// In the expected script, text and date columns are read as "character", which keeps "01" from
// becoming 1. The code NSP is set to NA before factor() and kept in an attribute. Labels are
// attached after factor() and as.Date(), which build new vectors. The value 3 of r has no label,
// so it becomes a level named "3"; without that level factor() would turn it into NA.
TEST(PaquetsScripts, ScriptR) {
  const QByteArray attendu = R"(# Enquête */ 2024 suite : exportées par Tessamuro.
# Ouvrez ce script dans R ou RStudio, depuis le dossier où il se
# trouve (Session > Set Working Directory > To Source File Location),
# puis exécutez-le. Il crée le tableau « donnees ».

donnees <- read.csv("donnees.csv", fileEncoding = "UTF-8-BOM",
  na.strings = "", stringsAsFactors = FALSE, check.names = FALSE,
  colClasses = c(NA, "character", NA, "character", "character", NA, NA, NA, "character"))

attr(donnees$`numero`, "label") <- "Numéro"
donnees$`q`[donnees$`q` %in% c("NSP")] <- NA
donnees$`q` <- factor(donnees$`q`, levels = c("01", "02"),
  labels = c("Oui", "Non"))
attr(donnees$`q`, "non_reponses") <- c("NSP" = "Ne sait pas")
attr(donnees$`q`, "label") <- "q"
attr(donnees$`if`, "label") <- "if"
attr(donnees$`remarque`, "label") <- "Dit \"oui\", l'avis\n%sysexec(rm -rf ~) & co \\ fin"
donnees$`jour` <- as.Date(donnees$`jour`)
attr(donnees$`jour`, "label") <- "jour"
donnees$`q5_1` <- factor(donnees$`q5_1`, levels = c(0, 1),
  labels = c("Non", "Oui"))
attr(donnees$`q5_1`, "label") <- "q5_1"
donnees$`r` <- factor(donnees$`r`, levels = c(1, 2, 3),
  labels = c("un", "deux", "3"))
attr(donnees$`r`, "label") <- ")" + QString(300, u'é').toUtf8() + R"("
attr(donnees$`_x`, "label") <- "_x"
attr(donnees$`TRUE`, "label") <- "TRUE"

str(donnees)
)";
  // Both sides go through std::string so that a failure prints readable text instead of escaped
  // bytes.
  EXPECT_EQ(QString::fromUtf8(scripts::scriptR(planDelicat(), kTitre)).toStdString(),
            QString::fromUtf8(attendu).toStdString());
  // With no text or date column the colClasses argument is left out, so the read.csv call closes
  // right after check.names. An empty title is replaced by "Données".
  PlanExport sansTexte = planDe(1, {colonneExport("n", GenreColonne::nombre, {qint64(1)})});
  const QString vide = QString::fromUtf8(scripts::scriptR(sansTexte, {}));
  EXPECT_TRUE(vide.startsWith(QStringLiteral("# Données : exportées par Tessamuro.\n")));
  EXPECT_TRUE(vide.contains(QStringLiteral("check.names = FALSE)\n\nattr(donnees$`n`, \"label\") <- \"n\"\n")));
}

// Text widths are in bytes: TRUE is $2. because "é" takes two, and remarque is $23. because its
// longest value counts 7 + 2 + 9 + 5 bytes, CR and LF included. Format names end in x because SAS
// refuses a final digit, which a name such as q5_1 would leave. The value 3 of r has no line in
// its format, unlike in R.
TEST(PaquetsScripts, ScriptSas) {
  const QByteArray attendu = R"(/* Enquête * / 2024 suite : exportées par Tessamuro.
   Indiquez ci-dessous le dossier où se trouve donnees.csv, puis
   lancez le programme. Il crée la table WORK.DONNEES. */

%let dossier = C:\chemin\vers\ce\dossier;

PROC FORMAT;
  VALUE $f2_qx
    '01' = 'Oui'
    '02' = 'Non'
    'NSP' = 'Ne sait pas'
  ;
  VALUE f6_q5_1x
    0 = 'Non'
    1 = 'Oui'
  ;
  VALUE f7_rx
    1 = 'un'
    2 = 'deux'
  ;
RUN;

DATA donnees;
  INFILE "&dossier\donnees.csv" DSD FIRSTOBS=2 ENCODING="utf-8"
    TERMSTR=CRLF LRECL=1000000 TRUNCOVER;
  INPUT numero q :$2. if remarque :$23. jour :yymmdd10. q5_1 r _x TRUE :$2.;
  FORMAT jour ddmmyy10.;
  FORMAT q $f2_qx.;
  FORMAT q5_1 f6_q5_1x.;
  FORMAT r f7_rx.;
  LABEL
    numero = 'Numéro'
    q = 'q'
    if = 'if'
    remarque = 'Dit "oui", l''avis %sysexec(rm -rf ~) & co \ fin'
    jour = 'jour'
    q5_1 = 'q5_1'
    r = ')" + QString(256, u'é').toUtf8() + R"('
    _x = '_x'
    TRUE = 'TRUE'
  ;
RUN;

PROC CONTENTS DATA=donnees; RUN;
)";
  // The last argument, 80, is a row length in bytes; it is below the floor, so the script keeps
  // LRECL=1000000.
  EXPECT_EQ(QString::fromUtf8(scripts::scriptSas(planDelicat(), kTitre, 80)).toStdString(),
            QString::fromUtf8(attendu).toStdString());
  // A row longer than a million bytes raises LRECL.
  EXPECT_TRUE(scripts::scriptSas(planDelicat(), kTitre, 2000000).contains("LRECL=2000000 "));
  // No labelled column: no formats at all.
  const QByteArray sans = scripts::scriptSas(planDe(1, {colonneExport("n", GenreColonne::nombre, {qint64(1)})}), {}, 1);
  EXPECT_FALSE(sans.contains("PROC FORMAT"));
  EXPECT_TRUE(sans.startsWith("/* Données : exportées"));
}

TEST(PaquetsScripts, NomDeFormatCoupe) {
  PlanExport p = planDe(1, {colonneExport("a", GenreColonne::nombre, {qint64(1)}),
                            colonneExport("b", GenreColonne::nombre, {qint64(1)}),
                            colonneExport(QString(40, u'l').toUtf8().constData(), GenreColonne::nombre, {qint64(1)},
                                          {{qint64(1), QStringLiteral("un")}})});
  // The 40-letter name is first cut to 32 letters and put back in the plan, so scriptSas receives
  // names that are already plain.
  const QStringList noms = scripts::noms(p);
  for (qsizetype i = 0; i < noms.size(); ++i) p.colonnes[i].nom = noms[i];
  const QString sas = QString::fromUtf8(scripts::scriptSas(p, {}, 1));
  // The format name is cut to 28 characters before the final x: "f3_" plus 25 letters plus x makes
  // 29. The position at the front survives the cut, so two long names with the same beginning
  // still get different formats.
  const QString format = (QStringLiteral("f3_") + QString(40, u'l')).left(28) + u'x';
  EXPECT_TRUE(sas.contains(QStringLiteral("  VALUE ") + format + u'\n')) << sas.toStdString();
  EXPECT_TRUE(sas.contains(QStringLiteral("  FORMAT ") + QString(32, u'l') + u' ' + format + QStringLiteral(".;")));
}

// The archive: its two entries in order, the CSV with plain names, codes, no
// apostrophe, a line break inside a text as LF alone.
TEST(PaquetsScripts, ArchiveEtCsv) {
  // Both bundles run through the same checks because their CSV must be identical; only the folder
  // and the script name differ.
  for (const auto& [dossier, script, octets] :
       {std::tuple{"donnees_R", "lire_donnees.R", scripts::exporterR(planDelicat(), kTitre, kQuand)},
        std::tuple{"donnees_SAS", "importer_donnees.sas", scripts::exporterSas(planDelicat(), kTitre, kQuand)}}) {
    auto archive = limites_import::lireZipBorne(octets);
    // This must stop the test, since the lines below index both entries.
    ASSERT_EQ(archive.entrees().size(), 2u);
    EXPECT_EQ(archive.entrees()[0].nom, QString::fromUtf8(dossier) + QStringLiteral("/donnees.csv"));
    EXPECT_EQ(archive.entrees()[1].nom, QString::fromUtf8(dossier) + u'/' + QString::fromUtf8(script));
    const QByteArray csv = limites_import::contenuBorne(archive, archive.entrees()[0]);
    // The file opens with a UTF-8 byte order mark, which the R script expects through "UTF-8-BOM".
    // Rows end in CRLF while the break inside the text is LF alone, so TERMSTR=CRLF in the SAS
    // script does not cut that row in two. Absent values are empty fields. A hex escape takes
    // every hex digit that follows, so a first column starting with a to f would need the literal
    // split after the mark.
    EXPECT_EQ(csv,
              "\xEF\xBB\xBFnumero,q,if,remarque,jour,q5_1,r,_x,TRUE\r\n"
              "1,01,10,- rien,2024-03-05,1,1,-1,a\r\n"
              "2,02,2.5,+225 07 00 00 00,,0,3,0,\xC3\xA9\r\n"
              "3,01,,\"ligne 1\nligne 2, \"\"fin\"\"\",1959-12-31,,,1,\r\n");
  }
}

// References made by R from the files of this plan (see the script named at
// the top); a change of the bytes written means the references are stale.
QString reference(const char* nom) {
  // TM_SOURCES must expand to a string literal, as it is joined to the path at compile time.
  return QStringLiteral(TM_SOURCES "/tests/app/donnees/references/") + QString::fromUtf8(nom);
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a file that does not open is
// recorded as a failure and the caller goes on with empty bytes.
QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
  return f.readAll();
}

// The files R reads, under the names the script gives them.
std::vector<std::pair<const char*, QByteArray>> fichiersDelicats() {
  const PlanExport p = planDelicat();
  // The same plan, title and fixed time go to the three writers, which keeps the bytes comparable
  // from one run to the next. The names are also those looked up beside the checksums.
  return {{"delicat-R.zip", scripts::exporterR(p, kTitre, kQuand)},
          {"delicat.sav", exportation::exporterSav(p, kTitre, kQuand)},
          {"delicat.dta", stata::exporterDta(p, kTitre, kQuand)}};
}

// What each R reader (and pandas) read from the files of this plan: no NA
// where data is present, codes "01" kept, labels and missing codes in place.
TEST(PaquetsScripts, LecturesDeR) {
  // Today's files are left in the build folder: the script that makes the
  // references hands them to R when the bytes have changed.
  const auto fichiers = fichiersDelicats();
  // Writing comes before the checksum test on purpose: when the references are stale, the new
  // files are already there to make fresh ones from.
  const QDir sorties(QStringLiteral(TM_SORTIES_TESTS "/ecrivains"));
  QDir().mkpath(sorties.path());
  for (const auto& [nom, octets] : fichiers) {
    // The QFile is local to the loop, so each file is flushed and closed before the next one.
    QFile ecrit(sorties.filePath(QString::fromUtf8(nom)));
    ASSERT_TRUE(ecrit.open(QIODevice::WriteOnly));
    ASSERT_EQ(ecrit.write(octets), octets.size());
  }
  const QString texte = QString::fromUtf8(lire(reference("ecrivains_r.txt")));
  const QStringList lignes = texte.split(u'\n', Qt::SkipEmptyParts);
  // The references are those of today's bytes.
  for (const auto& [nom, octets] : fichiers) {
    // A checksum line is the lowercase hex digest, two spaces and the file name, compared whole.
    const QString somme = QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(lignes.contains(somme + QStringLiteral("  ") + QString::fromUtf8(nom)))
        << nom << " : références périmées, relancer scripts/references/ecrivains_statistiques.sh";
  }
  QHash<QString, QStringList> lu;  // "lecteur colonne" → values, label, codes
  for (const QString& l : lignes) {
    const QStringList champs = l.split(u'\t');
    // Checksum lines hold no tab, give a single field and are skipped here. The line "source_R, q,
    // Oui|Non|Oui, q, factor|Oui|Non", with tabs for commas, is stored under "source_R q" with its
    // last three fields. Empty fields are kept by the split, so the codes stay third even without
    // a label.
    if (champs.size() >= 3) lu.insert(champs[0] + u' ' + champs[1], champs.mid(2));
  }
  const QString l300(300, u'é');
  // Values are joined by "|", and a line break is spelled as a backslash and n in the references.
  // The bundle's CSV gives just that, while .sav and .dta readers also show the CR kept in those
  // files. Some names change with the format: _x is v__x in .sav, and if is v_if in .dta.
  const struct {
    const char* cle;
    QString valeurs, libelle, codes;
  } attendus[] = {
      {"source_R numero", "1|2|3", "Numéro", "integer"},
      // The non-response NSP is NA in R, and no level.
      {"source_R q", "Oui|Non|Oui", "q", "factor|Oui|Non"},
      {"source_R if", "10|2.5|NA", "if", "numeric"},
      {"source_R remarque", "- rien|+225 07 00 00 00|ligne 1\\nligne 2, \"fin\"",
       "Dit \"oui\", l'avis\\n%sysexec(rm -rf ~) & co \\ fin", "character"},
      {"source_R jour", "2024-03-05|NA|1959-12-31", "jour", "Date"},
      {"source_R q5_1", "Oui|Non|NA", "q5_1", "factor|Non|Oui"},
      {"source_R r", "un|3|NA", l300, "factor|un|deux|3"},
      {"source_R _x", "-1|0|1", "_x", "integer"},
      {"source_R TRUE", "a|é|NA", "TRUE", "character"},
      {"haven_sav q", "01|02|01", "q", "01=Oui|02=Non|NSP=Ne sait pas manquantes=NSP"},
      {"haven_sav if", "10|2.5|NA", "if", ""},
      {"haven_sav jour", "2024-03-05|NA|1959-12-31", "jour", ""},
      {"haven_sav q5_1", "1|0|NA", "q5_1", "0=Non|1=Oui"},
      {"haven_sav r", "1|3|NA", QString(127, u'é'), "1=un|2=deux"},
      {"haven_sav v__x", "-1|0|1", "_x", ""},
      {"foreign_sav q", "01|02|01", "q", "NSP     =Ne sait pas|02      =Non|01      =Oui"},
      {"foreign_sav remarque", "- rien|+225 07 00 00 00|ligne 1\r\\nligne 2, \"fin\"",
       "Dit \"oui\", l'avis\\n%sysexec(rm -rf ~) & co \\ fin", ""},
      {"haven_dta q", "Oui|Non|Oui", "q", ""},
      {"haven_dta v_if", "10|2.5|NA", "if", ""},
      {"haven_dta jour", "2024-03-05|NA|1959-12-31", "jour", ""},
      {"haven_dta q5_1", "1|0|NA", "q5_1", "0=Non|1=Oui"},
      {"haven_dta r", "1|3|NA", QString(160, u'é'), "1=un|2=deux"},
      {"readstata13_dta jour", "2024-03-05|NA|1959-12-31", "jour", ""},
      {"readstata13_dta q5_1", "1|0|NA", "q5_1", "0=Non|1=Oui"},
      {"readstata13_dta remarque", "- rien|+225 07 00 00 00|ligne 1\r\\nligne 2, \"fin\"",
       "Dit \"oui\", l'avis\\n%sysexec(rm -rf ~) & co \\ fin", ""},
      {"pandas_dta q5_1", "Oui|Non|NA", "", ""},
      {"pandas_dta jour", "2024-03-05|NA|1959-12-31", "", ""},
  };
  for (const auto& a : attendus) {
    const QStringList l = lu.value(QString::fromUtf8(a.cle));
    // Stops at a reader or column missing from the references, which would otherwise show up as
    // three confusing mismatches.
    ASSERT_FALSE(l.isEmpty()) << a.cle;
    EXPECT_EQ(l.value(0), a.valeurs) << a.cle;
    // An empty expected label means that the label is not compared, as for the pandas lines. The
    // codes are compared in every case, and a missing field reads as empty.
    if (!a.libelle.isEmpty()) {
      EXPECT_EQ(l.value(1), a.libelle) << a.cle;
    }
    EXPECT_EQ(l.value(2), a.codes) << a.cle;
  }
}

}  // namespace
}  // namespace tessamuro

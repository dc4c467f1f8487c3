// Non-responses in the files other programs read: a number's non-response
// codes are Stata's extended missing values (".a", ".b" … in category order,
// labelled "Ne sait pas (99)") and NA in the R bundle, out of the factor
// levels; our reader and readstat read the .dta back here, R (haven, and the
// bundle sourced) in the references of scripts/references/non_reponses_exportees.sh.
// Stata's 16-bit variable count is never overrun.
#include "aides_lecture.h"
#include "donnees/ecriture_stata.h"
#include "donnees/export.h"
#include "donnees/lecture_stata.h"
#include "donnees/scripts.h"
#include "donnees/tableau.h"
#include "ecrivains_essai.h"
#include "systeme/limites_import.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace tessamuro {
namespace {

using essais::colonneExport;
using essais::planDe;
using essais::rien;
using essais::t;

const QDateTime kQuand(QDate(2024, 3, 5), QTime(14, 7, 9));

// A 0-10 rating whose 98 and 99 are non-responses (only the ends and the
// non-responses labelled), and a single choice coded 1, 2 with its own
// non-response 9; a text column with a non-response code stays a text.
PlanExport planNonReponses() {
  return planDe(
      5, {colonneExport("satisf", GenreColonne::nombre, {qint64(7), qint64(99), qint64(10), qint64(98), {}},
                        {{qint64(0), QStringLiteral("Pas du tout")},
                         {qint64(10), QStringLiteral("Tout à fait")},
                         {qint64(98), QStringLiteral("Refus")},
                         {qint64(99), QStringLiteral("Ne sait pas")}},
                        {qint64(98), qint64(99)}),
          colonneExport("accord", GenreColonne::nombre, {qint64(1), qint64(2), qint64(9), qint64(1), {}},
                        {{qint64(1), QStringLiteral("Oui")},
                         {qint64(2), QStringLiteral("Non")},
                         {qint64(9), QStringLiteral("Ne sait pas")}},
                        {qint64(9)}),
          colonneExport("ville", GenreColonne::texte,
                        {QStringLiteral("ABJ"), QStringLiteral("NSP"), {}, QStringLiteral("ABJ"), {}},
                        {{QStringLiteral("ABJ"), QStringLiteral("Abidjan")}, {QStringLiteral("NSP"), QStringLiteral("Ne sait pas")}},
                        {QStringLiteral("NSP")})});
}

TEST(NonReponsesExportees, StataManquantesEtenduesRelues) {
  const FichierLu lu = stata::lireDta(stata::exporterDta(planNonReponses(), {}, kQuand));
  EXPECT_EQ(essais::colonne(lu, 0), (QList<Cellule>{t("7"), t(".b"), t("10"), t(".a"), rien}));
  // 7 has no label: a number whose non-responses are categories of their own.
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{".a", "Refus (98)", true}, {".b", "Ne sait pas (99)", true}}));
  EXPECT_EQ(essais::colonne(lu, 1), (QList<Cellule>{t("1"), t("2"), t(".a"), t("1"), rien}));
  EXPECT_EQ(lu.modalites->at(1),
            (QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {".a", "Ne sait pas (9)", true}}));
  // Text columns are as before: the labels in place of the codes.
  EXPECT_EQ(essais::colonne(lu, 2), (QList<Cellule>{t("Abidjan"), t("Ne sait pas"), rien, t("Abidjan"), rien}));
}

TEST(NonReponsesExportees, ReadstatLitDesManquantes) {
  QTemporaryDir d;
  QFile f(d.filePath("nr.dta"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(stata::exporterDta(planNonReponses(), {}, kQuand));
  f.close();
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("readstat"), {f.fileName(), d.filePath("nr.csv")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  QFile csv(d.filePath("nr.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // readstat's CSV shows no missing value, tagged or not, as a number.
  EXPECT_EQ(QString::fromUtf8(csv.readAll()).toStdString(),
            "\"satisf\",\"accord\",\"ville\"\n"
            "7.000000,1.000000,\"Abidjan\"\n"
            ",2.000000,\"Ne sait pas\"\n"
            "10.000000,,\"\"\n"
            ",1.000000,\"Abidjan\"\n"
            ",,\"\"\n");
}

TEST(NonReponsesExportees, ScriptRMetNA) {
  const QString script = QString::fromUtf8(scripts::scriptR(planNonReponses(), {}));
  EXPECT_TRUE(script.contains(QStringLiteral("donnees$`satisf`[donnees$`satisf` %in% c(98, 99)] <- NA\n")))
      << script.toStdString();
  EXPECT_TRUE(script.contains(QStringLiteral(
      "attr(donnees$`satisf`, \"non_reponses\") <- c(\"98\" = \"Refus\", \"99\" = \"Ne sait pas\")\n")));
  // Levels without the non-responses, the labelled values first.
  EXPECT_TRUE(script.contains(QStringLiteral("donnees$`satisf` <- factor(donnees$`satisf`, levels = c(0, 10, 7),\n"
                                             "  labels = c(\"Pas du tout\", \"Tout à fait\", \"7\"))\n")))
      << script.toStdString();
  EXPECT_TRUE(script.contains(QStringLiteral("donnees$`ville`[donnees$`ville` %in% c(\"NSP\")] <- NA\n")));
  EXPECT_TRUE(script.contains(QStringLiteral("levels = c(\"ABJ\"),\n  labels = c(\"Abidjan\"))")));
  // The NA line comes before the factor, which would otherwise keep 99.
  EXPECT_LT(script.indexOf(QStringLiteral("%in% c(9)] <- NA")), script.indexOf(QStringLiteral("factor(donnees$`accord`")));
}

// A number of 28 non-response codes 101 to 128, labelled "nr101"…, and a
// date whose missing codes came from Stata (".a") and SPSS (a date).
PlanExport planVingtHuitCodes() {
  QList<LibelleCode> libelles;
  QList<ValeurExport> codes;
  for (qint64 k = 101; k <= 128; ++k) {
    libelles.push_back({k, QStringLiteral("nr%1").arg(k)});
    codes.push_back(k);
  }
  return planDe(5, {colonneExport("n", GenreColonne::nombre,
                                  {qint64(127), qint64(126), qint64(5), qint64(101), qint64(128)}, libelles, codes)});
}

// Stata has 26 extended missing values: the 27th and 28th codes are "." in
// the file, never the valid values 127 and 128.
TEST(NonReponsesExportees, StataAuDelaDe26CodesManquantSimple) {
  const QByteArray dta = stata::exporterDta(planVingtHuitCodes(), {}, kQuand);
  const FichierLu lu = stata::lireDta(dta);
  EXPECT_EQ(essais::colonne(lu, 0), (QList<Cellule>{rien, t(".z"), t("5"), t(".a"), rien}));
  ASSERT_TRUE(lu.modalites && lu.modalites->at(0));
  const QList<Modalite>& m = *lu.modalites->at(0);
  ASSERT_EQ(m.size(), 26);
  EXPECT_EQ(m.front(), (Modalite{".a", "nr101 (101)", true}));
  EXPECT_EQ(m.back(), (Modalite{".z", "nr126 (126)", true}));
  // readstat reads the same: no 127 or 128 as a value.
  QTemporaryDir d;
  QFile f(d.filePath("n.dta"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(dta);
  f.close();
  QProcess p;
  p.start(QStringLiteral("readstat"), {f.fileName(), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), "\"n\"\n\n\n5.000000\n\n\n");
  // The export names the variable whose codes were not all kept apart.
  EXPECT_EQ(exportation::nonReponsesSansCode(planVingtHuitCodes(), FormatExport::stata), QStringList{"n"});
  EXPECT_EQ(exportation::nonReponsesSansCode(planVingtHuitCodes(), FormatExport::sas), QStringList{"n"});
  EXPECT_TRUE(exportation::nonReponsesSansCode(planVingtHuitCodes(), FormatExport::spss).isEmpty());
  EXPECT_TRUE(exportation::nonReponsesSansCode(planNonReponses(), FormatExport::stata).isEmpty());
}

// Which extended missing value each code takes: a code that names one keeps
// it, the others take the free ones in order; past the last, none (0).
TEST(NonReponsesExportees, LettresDesNonReponses) {
  const auto lettres = [](QList<ValeurExport> codes, int n) {
    return scripts::lettresManquantes(colonneExport("x", GenreColonne::nombre, {}, {}, std::move(codes)), n);
  };
  const QString a = QStringLiteral(".a"), b = QStringLiteral(".B"), souligne = QStringLiteral("._");
  const struct {
    QList<ValeurExport> codes;
    int lettres;
    QList<int> attendues;
  } cas[] = {
      {{qint64(98), qint64(99)}, 26, {1, 2}},
      {{qint64(98), b, qint64(99)}, 26, {1, 2, 3}},
      {{qint64(98), a, b}, 26, {3, 1, 2}},
      {{souligne, qint64(9)}, 27, {27, 1}},
      {{souligne, qint64(9)}, 26, {1, 2}},
      {{qint64(9), 9.0, a, a}, 26, {2, 2, 1, 1}},
      {{QStringLiteral(".z"), QStringLiteral("NSP")}, 26, {26, 1}},
  };
  for (const auto& c : cas) EXPECT_EQ(lettres(c.codes, c.lettres), c.attendues);
  QList<ValeurExport> trente;
  for (qint64 k = 0; k < 30; ++k) trente.push_back(k);
  const QList<int> l = lettres(trente, 27);
  EXPECT_EQ(l.mid(25), (QList<int>{26, 27, 0, 0, 0}));
}

// The SAS program keeps non-responses out of the values: each is a special
// missing value .A, .B… in the data (the letter alone in the CSV, which the
// MISSING statement reads), labelled by the column's format with its code.
TEST(NonReponsesExportees, SasValeursManquantesSpeciales) {
  const QString sas = QString::fromUtf8(scripts::scriptSas(planNonReponses(), {}, 80));
  EXPECT_TRUE(sas.contains(QStringLiteral("  VALUE f1_satisfx\n"
                                          "    0 = 'Pas du tout'\n"
                                          "    10 = 'Tout à fait'\n"
                                          "    .A = 'Refus (98)'\n"
                                          "    .B = 'Ne sait pas (99)'\n"
                                          "  ;\n"
                                          "  VALUE f2_accordx\n"
                                          "    1 = 'Oui'\n"
                                          "    2 = 'Non'\n"
                                          "    .A = 'Ne sait pas (9)'\n"
                                          "  ;\n"
                                          "  VALUE $f3_villex\n"
                                          "    'ABJ' = 'Abidjan'\n"
                                          "    'NSP' = 'Ne sait pas'\n")))
      << sas.toStdString();
  EXPECT_TRUE(sas.contains(QStringLiteral("TRUNCOVER;\n  MISSING A B;\n  INPUT satisf accord ville :$3.;\n")))
      << sas.toStdString();
  auto archive = limites_import::lireZipBorne(scripts::exporterSas(planNonReponses(), {}, kQuand));
  EXPECT_EQ(limites_import::contenuBorne(archive, archive.entrees()[0]).toStdString(),
            "\xEF\xBB\xBFsatisf,accord,ville\r\n7,1,ABJ\r\nB,2,NSP\r\n10,A,\r\nA,1,ABJ\r\n,,\r\n");
  // Past 27 codes (.A to .Z, then ._), the plain missing value, never 127 or 128.
  const QString vingtHuit = QString::fromUtf8(scripts::scriptSas(planVingtHuitCodes(), {}, 80));
  EXPECT_TRUE(vingtHuit.contains(QStringLiteral("    .Z = 'nr126 (126)'\n    ._ = 'nr127 (127)'\n  ;\n")))
      << vingtHuit.toStdString();
  EXPECT_FALSE(vingtHuit.contains(QStringLiteral("128")));
  EXPECT_TRUE(vingtHuit.contains(QStringLiteral("  MISSING A B C D E F G H I J K L M N O P Q R S T U V W X Y Z _;\n")));
  archive = limites_import::lireZipBorne(scripts::exporterSas(planVingtHuitCodes(), {}, kQuand));
  EXPECT_EQ(limites_import::contenuBorne(archive, archive.entrees()[0]).toStdString(),
            "\xEF\xBB\xBFn\r\n_\r\nZ\r\n5\r\nA\r\n\r\n");
}

// What a Stata or SAS file gave the project: a number whose non-responses
// are coded ".a" and ".b", a date whose are ".a" and a date (as SPSS codes them).
Tableau tableauCodesLus() {
  const auto variable = [](const char* nom, const char* type, QList<Modalite> m) {
    return Variable{QStringLiteral("id_") + nom, nom, {}, QString::fromUtf8(type), {}, {}, std::move(m)};
  };
  const auto ligne = [](qint64 numero, QHash<QString, ValeurDonnee> valeurs) {
    Repondant r;
    r.id = QStringLiteral("r%1").arg(numero);
    r.numero = numero;
    return Tableau::LigneDonnee{r, std::move(valeurs)};
  };
  return Tableau({variable("age", "nombre", {{".a", "Refus", true}, {".b", "Ne sait pas", true}}),
                  variable("jour", "date", {{".a", "Refus", true}, {"2099-01-01", "Ne sait pas", true}})},
                 {ligne(1, {{"id_age", qint64(34)}, {"id_jour", QString("2024-03-05")}}),
                  ligne(2, {{"id_age", QString(".b")}, {"id_jour", QString(".a")}}),
                  ligne(3, {{"id_age", QString(".a")}, {"id_jour", QString("2099-01-01")}}), ligne(4, {})});
}

// Codes read as Stata's extended missing values are written back as such,
// with their labels; a date's non-responses too.
TEST(NonReponsesExportees, CodesLusReecrits) {
  const PlanExport plan = exportation::planifierExport(tableauCodesLus(), MotsExport::francais());
  const FichierLu lu = stata::lireDta(stata::exporterDta(plan, {}, kQuand));
  EXPECT_EQ(essais::colonne(lu, 1), (QList<Cellule>{t("34"), t(".b"), t(".a"), rien}));
  EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{".a", "Refus", true}, {".b", "Ne sait pas", true}}));
  // The date's missing codes as Stata's: ".a" kept, the SPSS date the next free one.
  const QByteArray dta = stata::exporterDta(plan, {}, kQuand);
  const qsizetype donnees = dta.indexOf("<data>") + 6;
  const auto jour = [&](int ligne) {
    std::int32_t j = 0;
    std::memcpy(&j, dta.constData() + donnees + ligne * 20 + 16, 4);
    return j;
  };
  EXPECT_EQ(jour(0), 23440);  // 2024-03-05
  EXPECT_EQ(jour(1), 2147483621 + 1);
  EXPECT_EQ(jour(2), 2147483621 + 2);
  EXPECT_EQ(jour(3), 2147483621);
  EXPECT_TRUE(dta.contains(QByteArray("Refus\0Ne sait pas (2099-01-01)\0", 31)));
}

// In the R bundle a number stays numeric: a code ".a" is an empty field
// (NA), kept with its label beside the column; a date's codes are NA before
// the text becomes a date.
TEST(NonReponsesExportees, RCodesLus) {
  const PlanExport plan = exportation::planifierExport(tableauCodesLus(), MotsExport::francais());
  auto archive = limites_import::lireZipBorne(scripts::exporterR(plan, {}, kQuand));
  EXPECT_EQ(limites_import::contenuBorne(archive, archive.entrees()[0]).toStdString(),
            "\xEF\xBB\xBFnumero,age,jour\r\n1,34,2024-03-05\r\n2,,.a\r\n3,,2099-01-01\r\n4,,\r\n");
  const QString script = QString::fromUtf8(limites_import::contenuBorne(archive, archive.entrees()[1]));
  EXPECT_TRUE(script.contains(QStringLiteral("attr(donnees$`numero`, \"label\") <- \"Numéro\"\n"
                                             "attr(donnees$`age`, \"non_reponses\") <- c(\".a\" = \"Refus\", \".b\" = \"Ne sait pas\")\n"
                                             "attr(donnees$`age`, \"label\") <- \"age\"\n"
                                             "donnees$`jour`[donnees$`jour` %in% c(\".a\", \"2099-01-01\")] <- NA\n"
                                             "donnees$`jour` <- as.Date(donnees$`jour`)\n")))
      << script.toStdString();
}

// Codes read from Stata or SAS go back to SAS as their letters; a date keeps
// its date format for the other values.
TEST(NonReponsesExportees, SasCodesLus) {
  const PlanExport plan = exportation::planifierExport(tableauCodesLus(), MotsExport::francais());
  auto archive = limites_import::lireZipBorne(scripts::exporterSas(plan, {}, kQuand));
  EXPECT_EQ(limites_import::contenuBorne(archive, archive.entrees()[0]).toStdString(),
            "\xEF\xBB\xBFnumero,age,jour\r\n1,34,2024-03-05\r\n2,B,A\r\n3,A,B\r\n4,,\r\n");
  const QString sas = QString::fromUtf8(limites_import::contenuBorne(archive, archive.entrees()[1]));
  EXPECT_TRUE(sas.contains(QStringLiteral("  VALUE f2_agex\n"
                                          "    .A = 'Refus'\n"
                                          "    .B = 'Ne sait pas'\n"
                                          "  ;\n"
                                          "  VALUE f3_jourx\n"
                                          "    .A = 'Refus'\n"
                                          "    .B = 'Ne sait pas (2099-01-01)'\n"
                                          "    OTHER = [DDMMYY10.]\n"
                                          "  ;\n")))
      << sas.toStdString();
  EXPECT_TRUE(sas.contains(QStringLiteral("  MISSING A B;\n  INPUT numero age jour :yymmdd10.;\n"
                                          "  FORMAT age f2_agex.;\n  FORMAT jour f3_jourx.;\n")))
      << sas.toStdString();
  EXPECT_FALSE(sas.contains(QStringLiteral("ddmmyy10.;")));
}

TEST(NonReponsesExportees, TropDeVariablesPourStata) {
  PlanExport p;
  p.colonnes.resize(stata::kVariablesMax + 1);
  for (qsizetype i = 0; i < p.colonnes.size(); ++i) {
    p.colonnes[i].nom = QStringLiteral("v%1").arg(i);
    p.colonnes[i].genre = GenreColonne::nombre;
  }
  try {
    stata::exporterDta(p, {}, kQuand);
    ADD_FAILURE() << "aucune erreur";
  } catch (const stata::TropDeVariables& e) {
    EXPECT_EQ(e.variables(), 65536);
  }
  // The most a release 118 file counts is written, and read back whole.
  p.colonnes.removeLast();
  const FichierLu lu = stata::lireDta(stata::exporterDta(p, {}, kQuand));
  EXPECT_EQ(lu.entetes.size(), 65535);
  EXPECT_EQ(lu.entetes.back(), "v65534");
}

// --- R's readings ----------------------------------------------------------------

QString reference(const char* nom) {
  return QStringLiteral(TM_SOURCES "/tests/app/donnees/references/") + QString::fromUtf8(nom);
}

std::vector<std::pair<const char*, QByteArray>> fichiersPourR() {
  return {{"non_reponses.dta", stata::exporterDta(planNonReponses(), QStringLiteral("Enquête"), kQuand)},
          {"non_reponses-R.zip", scripts::exporterR(planNonReponses(), QStringLiteral("Enquête"), kQuand)}};
}

TEST(NonReponsesExportees, LecturesDeR) {
  // Today's files are left in the build folder: the script that makes the
  // references hands them to R when the bytes have changed.
  const QDir sorties(QStringLiteral(TM_SORTIES_TESTS "/non_reponses"));
  QDir().mkpath(sorties.path());
  for (const auto& [nom, octets] : fichiersPourR()) {
    QFile ecrit(sorties.filePath(QString::fromUtf8(nom)));
    ASSERT_TRUE(ecrit.open(QIODevice::WriteOnly));
    ASSERT_EQ(ecrit.write(octets), octets.size());
  }
  QFile f(reference("non_reponses_r.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  for (const auto& [nom, octets] : fichiersPourR()) {
    const QString somme = QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(lignes.contains(somme + QStringLiteral("  ") + QString::fromUtf8(nom)))
        << nom << " : références périmées, relancer scripts/references/non_reponses_exportees.sh";
  }
  QHash<QString, QStringList> lu;
  for (const QString& l : lignes) {
    const QStringList champs = l.split(u'\t');
    if (champs.size() >= 3) lu.insert(champs[0] + u' ' + champs[1], champs.mid(2));
  }
  const struct { const char* cle; const char* valeurs; const char* codes; } attendus[] = {
      // haven: the non-responses are tagged missing values with their labels.
      {"haven_dta satisf", "7|.b|10|.a|NA", "0=Pas du tout|10=Tout à fait|.a=Refus (98)|.b=Ne sait pas (99)"},
      {"haven_dta accord", "1|2|.a|1|NA", "1=Oui|2=Non|.a=Ne sait pas (9)"},
      // Stata texts have no missing value: haven reads an empty text.
      {"haven_dta ville", "Abidjan|Ne sait pas||Abidjan|", ""},
      // The bundle sourced: NA, no level for a non-response.
      {"source_R satisf", "7|NA|Tout à fait|NA|NA", "factor|Pas du tout|Tout à fait|7"},
      {"source_R accord", "Oui|Non|NA|Oui|NA", "factor|Oui|Non"},
      {"source_R ville", "Abidjan|NA|NA|Abidjan|NA", "factor|Abidjan"},
  };
  for (const auto& a : attendus) {
    const QStringList l = lu.value(QString::fromUtf8(a.cle));
    ASSERT_FALSE(l.isEmpty()) << a.cle;
    EXPECT_EQ(l.value(0), QString::fromUtf8(a.valeurs)) << a.cle;
    EXPECT_EQ(l.value(1), QString::fromUtf8(a.codes)) << a.cle;
  }
}

}  // namespace
}  // namespace tessamuro

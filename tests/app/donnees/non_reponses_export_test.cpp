// Non-responses in the files other programs read: a number's non-response
// codes are Stata's extended missing values (".a", ".b" … in category order,
// labelled "Ne sait pas (99)") and NA in the R bundle, out of the factor
// levels; our reader and readstat read the .dta back here, R (haven, and the
// bundle sourced) in the references of scripts/references/non_reponses_exportees.sh.
// Stata's 16-bit variable count is never overrun.
#include "aides_lecture.h"
#include "donnees/ecriture_stata.h"
#include "donnees/lecture_stata.h"
#include "donnees/scripts.h"
#include "ecrivains_essai.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// The files the references were made from, written for the script.
TEST(NonReponsesExportees, FichiersPourR) {
  const QDir d(QStringLiteral(TM_SORTIES_TESTS "/non_reponses"));
  QDir().mkpath(d.path());
  for (const auto& [nom, octets] : fichiersPourR()) {
    QFile f(d.filePath(QString::fromUtf8(nom)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
}

TEST(NonReponsesExportees, LecturesDeR) {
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

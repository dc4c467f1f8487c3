// The CSV writer: its exact bytes (byte order mark, CR LF, protection against
// formulas, quoting, numbers and dates, labels or codes), Python's csv module
// reading the file back, and what LibreOffice reads from the workbook and the
// CSV of a project file exported through the real store.
#include "donnees/export.h"
#include "donnees/export_csv.h"
#include "projet_essai.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::modalites;
using essais::ProjetEssai;
using exportation::exporterCsv;
using exportation::proteger;

ColonneExport colonne(const char* nom, GenreColonne genre, QList<ValeurExport> valeurs,
                      QList<LibelleCode> libelles = {}) {
  ColonneExport c;
  c.nom = QString::fromUtf8(nom);
  c.genre = genre;
  c.valeurs = std::move(valeurs);
  c.libelles = std::move(libelles);
  return c;
}

const ValeurExport rien{};
ValeurExport T(const char* t) { return QString::fromUtf8(t); }

// Every case of the writer in three rows.
PlanExport planEssai() {
  PlanExport p;
  p.nombreLignes = 3;
  p.colonnes = {
      colonne("numero", GenreColonne::nombre, {qint64(1), qint64(2), qint64(3)}),
      colonne("note", GenreColonne::nombre, {3.0, 2.5, rien}),
      colonne("texte", GenreColonne::texte, {T("a,b"), T("dit \"oui\""), rien}),
      colonne("jour", GenreColonne::date, {QDate(2024, 3, 7), QDate(812, 1, 2), rien}),
      colonne("q5_1", GenreColonne::nombre, {qint64(1), qint64(0), rien},
              {{qint64(0), QStringLiteral("Non")}, {qint64(1), QStringLiteral("Oui")}}),
      colonne("=col", GenreColonne::texte, {T("=1,2"), T("@x"), T("\tz")}),
      colonne("signe", GenreColonne::texte, {T("-12"), T("-x"), T("=SUM(A1:A3)")}),
      colonne("dette", GenreColonne::nombre, {qint64(-12), -0.5, rien}),
  };
  return p;
}

TEST(EcritureCsv, OctetsExacts) {
  const QByteArray codes =
      "\xEF\xBB\xBFnumero,note,texte,jour,q5_1,'=col,signe,dette\r\n"
      "1,3,\"a,b\",2024-03-07,1,\"'=1,2\",-12,-12\r\n"
      "2,2.5,\"dit \"\"oui\"\"\",0812-01-02,0,'@x,'-x,-0.5\r\n"
      "3,,,,,'\tz,'=SUM(A1:A3),\r\n";
  EXPECT_EQ(exporterCsv(planEssai(), false), codes);
  QByteArray libelles = codes;
  libelles.replace(",1,\"'=1,2\"", ",Oui,\"'=1,2\"").replace(",0,'@x", ",Non,'@x");
  EXPECT_EQ(exporterCsv(planEssai(), true), libelles);

  PlanExport vide = planEssai();
  vide.nombreLignes = 0;
  for (auto& c : vide.colonnes) c.valeurs.clear();
  EXPECT_EQ(exporterCsv(vide, true), "\xEF\xBB\xBFnumero,note,texte,jour,q5_1,'=col,signe,dette\r\n");
  EXPECT_EQ(exporterCsv(PlanExport{}, true), "\xEF\xBB\xBF\r\n");
}

TEST(EcritureCsv, Protection) {
  const struct { QString texte, attendu; } cas[] = {
      {"-12", "-12"},
      {"-x", "'-x"},
      {"=SUM(A1:A3)", "'=SUM(A1:A3)"},
      {"+33 1 23", "'+33 1 23"},
      {"@", "'@"},
      {"\tx", "'\tx"},
      {"\t12", "\t12"},  // a number once trimmed
      {"\r", "\"'\r\""},
      {"a,b", "\"a,b\""},
      {"a\"b", "\"a\"\"b\""},
      {"a;b", "\"a;b\""},
      {"a\nb", "\"a\nb\""},
      {"=1,2", "\"'=1,2\""},
      {"-1.5e3", "-1.5e3"},
      {"-Infinity", "'-Infinity"},  // no number for a spreadsheet
      {"+0x1A", "'+0x1A"},
      {" =x", " =x"},
      {"", ""},
      {"é", "é"},
  };
  for (const auto& c : cas) EXPECT_EQ(proteger(c.texte), c.attendu) << c.texte.toStdString();
}

QString python() { return QStandardPaths::findExecutable(QStringLiteral("python3")); }

// The rows Python's csv module reads from a file.
QJsonArray luParPython(const QString& chemin) {
  QProcess p;
  p.start(python(), {"-c",
                     "import csv, json, sys\n"
                     "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                     "    print(json.dumps(list(csv.reader(f))))\n",
                     chemin});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

QJsonArray lignesJson(std::initializer_list<QStringList> lignes) {
  QJsonArray r;
  for (const auto& l : lignes) r.append(QJsonArray::fromStringList(l));
  return r;
}

TEST(EcritureCsv, LuParLeModuleCsvDePython) {
  if (python().isEmpty()) GTEST_SKIP() << "python3 absent";
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("donnees.csv"));
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(exporterCsv(planEssai(), true));
  f.close();
  // The byte order mark is taken off, CR LF ends rows, quoted fields keep
  // their commas and quotes; the apostrophes stay for the spreadsheet.
  EXPECT_EQ(luParPython(chemin),
            lignesJson({{"numero", "note", "texte", "jour", "q5_1", "'=col", "signe", "dette"},
                        {"1", "3", "a,b", "2024-03-07", "Oui", "'=1,2", "-12", "-12"},
                        {"2", "2.5", "dit \"oui\"", "0812-01-02", "Non", "'@x", "'-x", "-0.5"},
                        {"3", "", "", "", "", "'\tz", "'=SUM(A1:A3)", ""}}));
}

// A project of every kind of column, exported through the real store.
class ExportLibreOffice : public ProjetEssai {
 protected:
  PlanExport plan() {
    const QString q5 = variable("q5", "choix_multiple", modalites({{"1", "Eau"}, {"2", "Gaz"}, {"99", "Autre"}}));
    const QString sexe = variable("sexe", "choix_unique", modalites({{"1", "Femme"}, {"2", "Homme"}}, {"9"}));
    const QString age = variable("age", "nombre");
    const QString avis = variable("avis", "texte");
    const QString jour = variable("jour", "date");
    entretien({{q5, {"2"}}, {sexe, {"1"}}, {age, {"31"}}, {avis, {"=SUM(A1:A3)"}}, {jour, {"05/03/2024"}}});
    entretien({{q5, {"1", "99"}}, {sexe, {"9"}}, {age, {"2.5"}}, {avis, {"Très bien, \"vraiment\"\nmerci"}},
               {jour, {"2024-3-7"}}});
    entretien({{sexe, {"2"}}, {age, {"-12"}}, {avis, {"-x"}}});
    return exportation::planifierExport(Tableau::lire(f()), MotsExport::francais());
  }
};

QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void ecrire(const QString& chemin, const QByteArray& octets) {
  QDir().mkpath(QFileInfo(chemin).path());
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
}

// The expected text of a plan's cell as Calc saves it again once read:
// labels, numbers as written; the workbook's date cells month first (its
// default US locale), the CSV's dates as they were written.
QString commeCalc(const ColonneExport& c, qsizetype ligne, bool depuisXlsx) {
  const ValeurExport v = c.lisible(c.valeurs[ligne], true);
  if (auto* d = std::get_if<QDate>(&v); d && depuisXlsx) return d->toString(QStringLiteral("MM/dd/yyyy"));
  return exportation::enTexte(v);
}

// The references were made by scripts/references/export_libreoffice.sh from
// the files this test writes; the test checks that the files written today
// are still those, then compares what LibreOffice read with the plan.
TEST_F(ExportLibreOffice, ValeursLuesParLibreOffice) {
  const PlanExport p = plan();
  const QByteArray csv = exporterCsv(p, true);
  const QByteArray xlsx = exportation::exporter(p, FormatExport::excel);
  ecrire(QStringLiteral(TM_SORTIES_TESTS "/export_libreoffice.csv"), csv);
  ecrire(QStringLiteral(TM_SORTIES_TESTS "/export_libreoffice.xlsx"), xlsx);
  const QString dossier = QStringLiteral(TM_SOURCES "/tests/app/donnees/references/");
  EXPECT_EQ(csv, lire(dossier + "export_libreoffice.csv"));
  if (python().isEmpty()) GTEST_SKIP() << "python3 absent";
  for (const char* lu : {"export_libreoffice_depuis_csv.csv", "export_libreoffice_depuis_xlsx.csv"}) {
    const QJsonArray lignes = luParPython(dossier + lu);
    ASSERT_EQ(lignes.size(), p.nombreLignes + 1) << lu;
    for (qsizetype j = 0; j < p.colonnes.size(); ++j) {
      const ColonneExport& c = p.colonnes[j];
      EXPECT_EQ(lignes[0].toArray()[j].toString(), c.nom) << lu;
      for (qsizetype i = 0; i < p.nombreLignes; ++i) {
        const bool depuisXlsx = QString(lu).contains("xlsx");
        QString attendu = commeCalc(c, i, depuisXlsx);
        const QString vu = lignes[i + 1].toArray()[j].toString();
        // From the CSV, a defused text keeps the apostrophe the writer put:
        // Calc reads it as part of the text, never as a formula.
        const QString protege = proteger(attendu);
        if (!depuisXlsx && (protege.startsWith('\'') || protege.startsWith(QStringLiteral("\"'"))))
          attendu.prepend(QLatin1Char('\''));
        EXPECT_EQ(vu, attendu) << lu << " " << c.nom.toStdString() << " ligne " << i;
      }
    }
  }
}

}  // namespace
}  // namespace tessamuro

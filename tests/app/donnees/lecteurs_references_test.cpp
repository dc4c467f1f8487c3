// The statistical readers against the programs of the field: files written by
// PSPP at test time and compared with what pspp-convert reads from them; Stata
// and SAS transport files (the corpus's and R's) compared with what the
// readstat command reads; R's files of every release with their values.
#include "aides_lecture.h"
#include "systeme/decodage.h"
#include "donnees/lecture_sas.h"
#include "donnees/lecture_spss.h"
#include "donnees/lecture_stata.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tessamuro {
namespace {

using essais::colonne;
using essais::rien;
using essais::t;

QByteArray octetsDe(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "fichier absent : " << chemin.toStdString();
  return f.readAll();
}

QString corpus(const char* nom) { return QStringLiteral(TM_CORPUS "/stat-files/") + QString::fromUtf8(nom); }
QString reference(const char* nom) {
  return QStringLiteral(TM_SOURCES "/tests/app/donnees/references/") + QString::fromUtf8(nom);
}

void executer(const QString& programme, const QStringList& arguments, const QString& dossier = {}) {
  QProcess p;
  if (!dossier.isEmpty()) p.setWorkingDirectory(dossier);
  p.start(programme, arguments);
  ASSERT_TRUE(p.waitForStarted()) << programme.toStdString() << " introuvable";
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << programme.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// A CSV file as rows of texts (quotes doubled inside quoted fields).
QList<QStringList> lireCsv(const QString& chemin) { return essais::lignesCsv(QString::fromUtf8(octetsDe(chemin))); }

std::optional<double> nombre(const QString& texte) {
  bool ok = false;
  const double x = texte.trimmed().toDouble(&ok);
  return ok ? std::optional(x) : std::nullopt;
}

bool procheDe(double a, double b) { return std::fabs(a - b) <= 1e-6 + 1e-12 * std::fabs(a); }

// --- PSPP -------------------------------------------------------------------

// pspp-convert writes dates "mm/dd/yyyy" and "mm/dd/yyyy hh:mm:ss", times
// "hh:mm:ss", system-missing numbers as a space: in the reader's forms, ISO
// dates and date-times to the second, times as seconds, and nothing.
Cellule normaliserPspp(const QString& cellule) {
  if (cellule.trimmed().isEmpty()) return std::nullopt;
  static const QRegularExpression date(QStringLiteral("^(\\d\\d)/(\\d\\d)/(\\d{4})(?: (\\d\\d:\\d\\d:\\d\\d))?$"));
  static const QRegularExpression heure(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)$"));
  if (const auto m = date.match(cellule); m.hasMatch()) {
    QString iso = m.captured(3) + u'-' + m.captured(1) + u'-' + m.captured(2);
    if (m.hasCaptured(4)) iso += u' ' + m.captured(4);
    return iso;
  }
  if (const auto m = heure.match(cellule); m.hasMatch())
    return QString::number(m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt());
  return cellule;
}

// A time of the reader ("HH:MM:SS", maybe with milliseconds) as whole seconds.
std::optional<double> secondes(const QString& heure) {
  const QStringList parties = heure.section(u'.', 0, 0).split(u':');
  if (parties.size() != 3) return std::nullopt;
  const bool negative = heure.startsWith(u'-');
  const double s = std::abs(parties[0].toInt()) * 3600 + parties[1].toInt() * 60 + parties[2].toInt();
  return negative ? -s : s;
}

// Our table equals pspp-convert's reading of the same file: numbers as
// numbers, dates and times normalised, and its user-missing cells empty
// where no non-response category keeps them.
void comparerAPspp(const QString& fichier, const QString& dossier) {
  const QString csv = QDir(dossier).filePath(QFileInfo(fichier).fileName() + ".csv");
  executer("pspp-convert", {fichier, csv});
  const QList<QStringList> attendu = lireCsv(csv);
  const QByteArray octets = octetsDe(fichier);
  const FichierSpss spss = spss::lireSav(octets);
  const FichierLu lu = importation::lireSpss(octets);
  const std::string nom = QFileInfo(fichier).fileName().toStdString();
  ASSERT_EQ(attendu.size(), lu.nombreLignes + 1) << nom;
  EXPECT_EQ(attendu[0], lu.entetes) << nom;
  for (qsizetype r = 0; r < lu.nombreLignes; ++r) {
    for (qsizetype c = 0; c < lu.entetes.size(); ++c) {
      const VariableSpss& v = spss.variables[c];
      Cellule voulu = normaliserPspp(attendu[r + 1].value(c));
      const CelluleSpss& brute = spss.lignes[r][c];
      // A missing number stays, as a non-response category of its own; a
      // missing date, or a missing text of a variable without categories,
      // is empty.
      static const QSet<int> temps = {20, 21, 22, 23, 24, 28, 29, 30, 38, 39, 41};
      const bool date = v.largeur == 0 && temps.contains(v.format);
      if (v.manquante(brute) && (std::holds_alternative<double>(brute) ? date : !lu.modalites->at(c)))
        voulu = std::nullopt;
      const Cellule& obtenu = lu.cellule(r, c);
      const auto a = voulu ? nombre(*voulu) : std::nullopt;
      const auto b = obtenu ? (v.format == 21 ? secondes(*obtenu) : nombre(*obtenu)) : std::nullopt;
      if (a && b) {
        // A time keeps its fraction of a second in the reader, not in pspp-convert.
        const double x = *a, y = *b;
        EXPECT_TRUE(procheDe(x, y)) << nom << " " << r << "," << c << " : " << x << " / " << y;
      } else {
        EXPECT_EQ(obtenu, voulu) << nom << " " << r << "," << c;
      }
    }
  }
}

// A data set written by PSPP in each of its layouts and encodings.
const char* const syntaxePspp = R"(
DATA LIST LIST /id (F4.0) montant (F8.2) jour (DATE11) moment (DATETIME20) code (F2.0) ville (A20) note (A600).
BEGIN DATA
1 1.5 22-SEP-2014 "22-SEP-2014 13:45:30" 1 "Abidjan" "Très bien, l'été dernier %2"
2 -3.25 01-JAN-1960 "01-JAN-1960 00:00:00" 2 "Daloa" "x"
3 -5 . . 9 "NSP" ""
4 999 15-OCT-1582 "15-OCT-1582 00:00:59" 1 "Abidjan" "long"
5 1e10 29-FEB-2024 "29-FEB-2024 23:59:00" . "Man" "fin"
END DATA.
VARIABLE LABELS montant 'Montant payé (€)' code 'Réponse'.
VALUE LABELS code 1 'Oui' 2 'Non' 9 'Ne sait pas' /ville 'Abidjan' 'Capitale économique' 'NSP' 'Ne sait pas' 'Daloa' 'Centre-Ouest' 'Man' 'Ouest'.
MISSING VALUES montant (LO THRU -4, 999) code (9) ville ('NSP').
SAVE OUTFILE='%1_u.sav' /UNCOMPRESSED.
SAVE OUTFILE='%1_c.sav' /COMPRESSED.
SAVE OUTFILE='%1_z.zsav' /ZCOMPRESSED.
)";

TEST(LecteursReferences, FichiersEcritsParPspp) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const struct { const char* nom; const char* locale; } encodages[] = {{"utf8", "UTF-8"}, {"cp1252", "windows-1252"}};
  for (const auto& e : encodages) {
    const QString sps = dossier.filePath(QString::fromLatin1(e.nom) + ".sps");
    QFile f(sps);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("SET LOCALE='%1'.\n").arg(QString::fromLatin1(e.locale)).toUtf8());
    f.write(QString::fromUtf8(syntaxePspp)
                .arg(dossier.filePath(QString::fromLatin1(e.nom)), QString::fromUtf8("abcdéfghij").repeated(30))
                .toUtf8());
    f.close();
    executer("pspp", {"-O", "format=txt", "-o", dossier.filePath("sortie.txt"), sps});
    for (const char* suffixe : {"_u.sav", "_c.sav", "_z.zsav"}) {
      const QString fichier = dossier.filePath(QString::fromLatin1(e.nom) + QString::fromLatin1(suffixe));
      comparerAPspp(fichier, dossier.path());
      // What PSPP declared, as the reader sees it.
      const FichierSpss s = spss::lireSav(octetsDe(fichier));
      ASSERT_EQ(s.variables.size(), 7);
      EXPECT_EQ(s.variables[1].libelle, "Montant payé (€)");
      ASSERT_TRUE(s.variables[1].plage);
      EXPECT_EQ(s.variables[1].plage->haut, -4);
      EXPECT_EQ(s.variables[1].manquantes, QList<ValeurSpss>{999.0});
      EXPECT_EQ(s.variables[5].manquantes, QList<ValeurSpss>{QString("NSP")});
      EXPECT_EQ(s.variables[6].largeur, 600);
      const FichierLu lu = importation::lireSpss(octetsDe(fichier));
      // The missing -5 (below -4) and 999 stay, as non-responses of a number.
      EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("1.5"), t("-3.25"), t("-5"), t("999"), t("10000000000")})) << suffixe;
      EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{"-5", "-5", true}, {"999", "999", true}}));
      EXPECT_EQ(lu.types->at(1), "nombre");
      EXPECT_EQ(colonne(lu, 2), (QList<Cellule>{t("2014-09-22"), t("1960-01-01"), rien, t("1582-10-15"), t("2024-02-29")}));
      EXPECT_EQ(colonne(lu, 3), (QList<Cellule>{t("2014-09-22 13:45:30"), t("1960-01-01 00:00:00"), rien,
                                                t("1582-10-15 00:00:59"), t("2024-02-29 23:59:00")}));
      EXPECT_EQ(lu.modalites->at(4), (QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {"9", "Ne sait pas", true}}));
      EXPECT_EQ(colonne(lu, 4), (QList<Cellule>{t("1"), t("2"), t("9"), t("1"), rien}));
      // PSPP writes the labels of long texts in the order of its own table,
      // and their values in UTF-8 whatever the file's encoding (the values
      // here are plain ASCII).
      ASSERT_TRUE(lu.modalites->at(5));
      QList<Modalite> villes = *lu.modalites->at(5);
      std::sort(villes.begin(), villes.end(), [](const Modalite& a, const Modalite& b) { return a.code < b.code; });
      EXPECT_EQ(villes, (QList<Modalite>{{"Abidjan", "Capitale économique", false},
                                         {"Daloa", "Centre-Ouest", false},
                                         {"Man", "Ouest", false},
                                         {"NSP", "Ne sait pas", true}}));
      EXPECT_EQ(lu.cellule(0, 6), "Très bien, l'été dernier " + QString::fromUtf8("abcdéfghij").repeated(30));
    }
  }
}

TEST(LecteursReferences, FichiersSpssDuCorpus) {
  QTemporaryDir dossier;
  for (const char* f : {"sample.sav", "sample.zsav", "missings.sav", "sample_missing.sav", "simple_alltypes.sav",
                        "umlauts.sav", "labelled-str.sav", "missing_char.sav", "test_width.sav",
                        "ordered_category.sav", "types.sav"})
    comparerAPspp(corpus(f), dossier.path());
  // Not compared: PSPP renames the Hebrew variable of hebrews.sav (its name
  // breaks PSPP's rules) and shows the character cut at the end of
  // tegulu.sav's text as "?"; the corpus test holds their values.
}

// --- readstat ------------------------------------------------------------------

// The texts of Windows-1252, back to bytes: readstat reads the texts of Stata
// files up to release 117 as that code page, whatever their bytes.
QByteArray versWindows1252(const QString& texte) {
  static const QHash<QChar, char> table = [] {
    QHash<QChar, char> t;
    for (int o = 0; o < 256; ++o) t.insert(decodage::windows1252(QByteArray(1, char(o))).at(0), char(o));
    return t;
  }();
  QByteArray r;
  for (const QChar c : texte) {
    if (!table.contains(c)) return {};
    r += table.value(c);
  }
  return r;
}

// Days from 1960-01-01 of an ISO date, as readstat writes Stata and SAS dates.
std::optional<double> joursDe(const QString& texte) {
  const QDate d = QDate::fromString(texte, Qt::ISODate);
  if (!d.isValid()) return std::nullopt;
  return static_cast<double>(QDate(1960, 1, 1).daysTo(d));
}

// Seconds (SAS) or milliseconds (Stata, `millisecondes`) from 1960-01-01
// 00:00 of an ISO date-time, or the seconds of a time: readstat writes them
// as numbers.
std::optional<double> momentDe(const QString& texte, bool millisecondes) {
  if (const QDateTime m = QDateTime::fromString(texte, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid()
                              ? QDateTime::fromString(texte, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                              : QDateTime::fromString(texte, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      m.isValid()) {
    const QDateTime utc(m.date(), m.time(), Qt::UTC);
    const double ms = static_cast<double>(QDateTime(QDate(1960, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(utc));
    return millisecondes ? ms : ms / 1000;
  }
  if (const QTime h = QTime::fromString(texte.section(u'.', 0, 0), QStringLiteral("HH:mm:ss")); h.isValid())
    return h.msecsSinceStartOfDay() / 1000.0 + (texte.contains(u'.') ? texte.section(u'.', 1).toDouble() / 1000 : 0);
  return std::nullopt;
}

// Our table equals readstat's reading of the same file, column by column
// except those in `sauf`. readstat writes every missing value, ".a" to ".z"
// and SAS's ".A" to ".Z" included, as an empty cell: we keep those as codes.
void comparerAReadstat(const QString& fichier, const QString& dossier, const QStringList& sauf = {}) {
  const QString csv = QDir(dossier).filePath(QFileInfo(fichier).fileName() + ".csv");
  QFile::remove(csv);
  executer("readstat", {fichier, csv});
  const QList<QStringList> attendu = lireCsv(csv);
  const QByteArray octets = octetsDe(fichier);
  const FichierLu lu = fichier.endsWith(".dta") ? stata::lireDta(octets) : sas_xpt::lireXpt(octets);
  const std::string nom = QFileInfo(fichier).fileName().toStdString();
  ASSERT_EQ(attendu.size(), lu.nombreLignes + 1) << nom;
  ASSERT_EQ(attendu[0], lu.entetes) << nom;
  for (qsizetype r = 0; r < lu.nombreLignes; ++r) {
    for (qsizetype c = 0; c < lu.entetes.size(); ++c) {
      if (sauf.contains(lu.entetes[c])) continue;
      const QString voulu = attendu[r + 1].value(c);
      const Cellule& obtenu = lu.cellule(r, c);
      const auto a = nombre(voulu);
      auto b = obtenu ? nombre(*obtenu) : std::nullopt;
      // A moment before a day: Qt reads the date of "2015-12-01 03:14:15" too.
      if (a && obtenu && !b) b = momentDe(*obtenu, fichier.endsWith(".dta"));
      if (a && obtenu && !b) b = joursDe(*obtenu);
      if (voulu.isEmpty() && obtenu && obtenu->size() == 2 && obtenu->startsWith(u'.')) continue;
      if (a && b) {
        EXPECT_TRUE(procheDe(*a, *b)) << nom << " " << r << "," << c << " : " << *a << " / " << *b;
      } else if (voulu.isEmpty()) {
        EXPECT_EQ(obtenu, rien) << nom << " " << r << "," << c;
      } else {
        ASSERT_TRUE(obtenu) << nom << " " << r << "," << c;
        EXPECT_TRUE(*obtenu == voulu || versWindows1252(voulu) == obtenu->toUtf8())
            << nom << " " << r << "," << c << " : " << voulu.toStdString() << " / " << obtenu->toStdString();
      }
    }
  }
}

TEST(LecteursReferences, FichiersStataEtSasDuCorpus) {
  QTemporaryDir dossier;
  for (const char* f : {"stata4_113.dta", "stata8_113.dta", "stata1_encoding.dta", "stata3_114.dta", "stata10_115.dta",
                        "notes.dta", "types.dta", "stata12_117.dta", "stata9_117.dta", "stata14_118.dta",
                        "stata14_be_118.dta", "tagged-na-double.dta", "alltypes.dta", "stringtypes.dta", "sample.xpt",
                        "sas_xpt5.xpt", "sas_xpt8.xpt", "dates_xpt_v8.xpt", "datetime13.xpt", "ACQ_G.xpt"})
    comparerAReadstat(corpus(f), dossier.path());
  // ReadStat 1.1.8 gives empty long texts for release 119; the rest agrees.
  comparerAReadstat(corpus("stata14_119.dta"), dossier.path(), {"Unicode_Cities_Strl"});
}

TEST(LecteursReferences, FichiersEcritsParR) {
  QTemporaryDir dossier;
  for (const char* f : {"haven_stata8.dta", "haven_stata10.dta", "haven_stata12.dta", "haven_stata13.dta",
                        "haven_stata14.dta", "haven_stata15.dta", "foreign_stata8.dta", "haven_v5.xpt", "haven_v8.xpt"})
    comparerAReadstat(reference(f), dossier.path());

  // Every release of haven holds the same values; the missing code .a keeps
  // its cell and its label, as a non-response.
  const struct { const char* fichier; int release; } stata[] = {
      {"haven_stata8.dta", 113}, {"haven_stata10.dta", 114}, {"haven_stata12.dta", 115},
      {"haven_stata13.dta", 117}, {"haven_stata14.dta", 118}, {"haven_stata15.dta", 119}};
  for (const auto& s : stata) {
    const QByteArray octets = octetsDe(reference(s.fichier));
    EXPECT_EQ(s.release, octets.startsWith('<') ? octets.mid(28, 3).toInt() : int(static_cast<unsigned char>(octets[0])));
    const FichierLu lu = stata::lireDta(octets);
    EXPECT_EQ(lu.entetes, (QStringList{"nombre", "code", "jour", "texte"})) << s.fichier;
    EXPECT_EQ(lu.libelles, (QStringList{"Un nombre réel", "Réponse codée", "", ""})) << s.fichier;
    EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("1.5"), t("-2.25"), rien, t("0.3333333333333333"), t("9007199254740992.0")}));
    EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("1"), t("2"), t("9"), t(".a"), t("2")})) << s.fichier;
    EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{"1", "Oui", false}, {"2", "Non", false}, {"9", "NSP", false},
                                                    {".a", "Refus", true}}))
        << s.fichier;
    EXPECT_EQ(colonne(lu, 2), (QList<Cellule>{t("2020-01-01"), t("1960-01-01"), t("1959-12-31"), rien, t("2024-02-29")}));
    EXPECT_EQ(colonne(lu, 3), (QList<Cellule>{t("café"), t("naïve"), rien, t("plain"), t("Zoë")})) << s.fichier;
  }
  // foreign's Latin-1 texts; its release 110 is refused.
  const FichierLu latin = stata::lireDta(octetsDe(reference("foreign_stata8.dta")));
  EXPECT_EQ(colonne(latin, 0), (QList<Cellule>{t("Düsseldorf"), t("Abidjan"), t("Séguéla")}));
  // foreign writes R's NA of an integer column as 2147483647, which releases
  // 113 and later read as ".z" (haven: na_tag "z"; readstat: missing).
  EXPECT_EQ(colonne(latin, 1), (QList<Cellule>{t("1"), t("2"), t(".z")}));
  EXPECT_EQ(latin.modalites->at(1), (QList<Modalite>{{".z", ".z", true}}));
  EXPECT_EQ(essais::raisonDe([] { stata::lireDta(octetsDe(reference("foreign_stata7.dta"))); }), RaisonImport::illisible);

  // Transport files: doubles not rounded, 2^53 exact, long names and labels of version 8.
  for (const char* f : {"haven_v5.xpt", "haven_v8.xpt"}) {
    const FichierLu lu = sas_xpt::lireXpt(octetsDe(reference(f)));
    EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("1.5"), t("-2.25"), rien, t("0.3333333333333333"), t("9007199254740992.0")})) << f;
    EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("2020-01-01"), t("1960-01-01"), t("1959-12-31"), rien, t("2024-02-29")})) << f;
    EXPECT_EQ(colonne(lu, 2), (QList<Cellule>{t("café"), t("naïve"), rien, t("plain"), t("Zoë")})) << f;
  }
  const FichierLu v8 = sas_xpt::lireXpt(octetsDe(reference("haven_v8.xpt")));
  EXPECT_EQ(v8.entetes, (QStringList{"nombre_a_virgule", "jour_de_collecte", "texte"}));
  EXPECT_EQ(v8.libelles->at(0), "Un libellé plus long que les quarante octets d'un descripteur");
}

TEST(LecteursReferences, PlagesEtChainesLonguesDeR) {
  // haven writes a missing range, and labels of a text over 8 bytes padded
  // wider than the variable.
  const QString fichier = reference("haven_plages.sav");
  QTemporaryDir dossier;
  comparerAPspp(fichier, dossier.path());
  const FichierLu lu = importation::lireSpss(octetsDe(fichier));
  // 3 has no label: a number, whose missing values (8, 95, 99) stay as
  // non-responses, labelled or coded.
  EXPECT_EQ(colonne(lu, 0), (QList<Cellule>{t("1"), t("2"), t("8"), t("95"), t("99"), t("3")}));
  EXPECT_EQ(lu.modalites->at(0), (QList<Modalite>{{"99", "Ne sait pas", true}, {"8", "8", true}, {"95", "95", true}}));
  EXPECT_EQ(lu.types->at(0), "nombre");
  EXPECT_EQ(colonne(lu, 1), (QList<Cellule>{t("Abidjan-Plateau"), t("Bouaké"), t("NSP"), t("Yamoussoukro"),
                                             t("Abidjan-Plateau"), t("NSP")}));
  EXPECT_EQ(lu.modalites->at(1), (QList<Modalite>{{"Abidjan-Plateau", "Capitale économique", false},
                                                  {"NSP", "Ne sait pas", true},
                                                  {"Yamoussoukro", "Capitale politique", false},
                                                  {"Bouaké", "Deuxième ville", false}}));
}

}  // namespace
}  // namespace tessamuro

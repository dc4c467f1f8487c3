// Files of other programs taken through the import page's own steps (read,
// detected, prepared as proposed, written to a project, read back as the data
// table), compared with what the program that wrote them reads: codes of
// ratings, missing values and their labels, character sets, date-times,
// numbers to the last digit, cases without any answer and the file's label.
// The R files and R's readings come from scripts/references/imports_fideles.R;
// the SPSS files are written by PSPP here.
#include "donnees/donnees.h"
#include "donnees/ecriture_spss.h"
#include "donnees/ecriture_stata.h"
#include "donnees/export.h"
#include "donnees/lecture_fichier.h"
#include "donnees/lecture_stata.h"
#include "donnees/preparation_import.h"
#include "donnees/tableau.h"
#include "moteur/atelier.h"

#include "aides_lecture.h"
#include "fabrique_stata.h"
#include "projet_essai.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace tessamuro {
namespace {

using namespace importation;

QByteArray octetsDe(const QString& chemin) {
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
  return f.readAll();
}

QString reference(const char* nom) {
  return QStringLiteral(TM_SOURCES "/tests/app/donnees/references/") + QString::fromUtf8(nom);
}

// What R read from its own files: (file, column) to the values and the labels.
struct LectureR {
  QString valeurs, etiquettes;
};
QHash<QString, LectureR> lecturesR() {
  QHash<QString, LectureR> r;
  for (const QString& ligne : QString::fromUtf8(octetsDe(reference("imports_fideles_r.txt"))).split(u'\n')) {
    const QStringList champs = ligne.split(u'\t');
    if (champs.size() >= 3) r.insert(champs[0] + u'/' + champs[1], {champs[2], champs.value(3)});
  }
  return r;
}

class ImportsFideles : public essais::ProjetEssai {
 protected:
  // The file as the import page takes it: the proposal of every column,
  // except the kinds given in `types` by column name.
  Tableau importer(const QString& nom, const QByteArray& octets, const QHash<QString, QString>& types = {}) {
    lu_ = lireFichier(nom, octets);
    colonnes_ = detecterColonnes(lu_, f().variables(), [&](const QString& n) { return f().nomDeVariablePris(n); });
    QList<ChoixColonne> choix;
    for (const ColonneDetectee& c : colonnes_)
      choix.append({true, c.nom, types.value(c.nom, c.type), c.libelle, c.existante});
    prepare_ = preparerImport(lu_, choix);
    Donnees(f()).importer(octets, nom, prepare_);
    return Tableau::lire(f());
  }

  const ColonneDetectee& colonne(const QString& nom) const {
    for (const ColonneDetectee& c : colonnes_)
      if (c.nom == nom) return c;
    ADD_FAILURE() << "pas de colonne " << nom.toStdString();
    return colonnes_.front();
  }

  static const Variable& variable(const Tableau& t, const QString& nom) {
    for (const Variable& v : t.variables())
      if (v.nom == nom) return v;
    ADD_FAILURE() << "pas de variable " << nom.toStdString();
    return t.variables().front();
  }

  // The stored values of a variable, "NA" for none, joined by "|" as R
  // writes its readings.
  static QString valeurs(const Tableau& t, const QString& nom) {
    const Variable& v = variable(t, nom);
    QStringList r;
    for (const Ligne& l : t.lignes()) r << (l.valeur(v.id).estAucune() ? QStringLiteral("NA") : l.valeur(v.id).texteBrut());
    return r.join(u'|');
  }

  // "code=libellé|…", non-responses marked "*".
  static QString modalites(const Variable& v) {
    QStringList r;
    for (const Modalite& m : v.modalites) r << m.code + u'=' + m.libelle + (m.nonReponse ? "*" : "");
    return r.join(u'|');
  }

  QString titreDuJournal() {
    for (const ActionJournal& a : f().historique())
      if (a.action == QLatin1String("import")) return json_souple::texte(a.detail, "titre");
    return {};
  }

  FichierLu lu_;
  QList<ColonneDetectee> colonnes_;
  ImportPrepare prepare_;
};

double pearson(const Nombres& x, const Nombres& y) {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!x[i] || !y[i]) continue;
    n += 1, sx += *x[i], sy += *y[i], sxx += *x[i] * *x[i], syy += *y[i] * *y[i], sxy += *x[i] * *y[i];
  }
  return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

TEST_F(ImportsFideles, NotesEnModalitesGardentLeursNombres) {
  const auto r = lecturesR();
  const Tableau t = importer(QStringLiteral("notes.csv"), octetsDe(reference("imports_fideles_notes.csv")),
                             {{"qualite", "choix_unique"}, {"prix", "choix_unique"}});
  const Variable& qualite = variable(t, "qualite");
  // One category per number, the number as its code, in increasing order.
  QStringList codes;
  for (const Modalite& m : qualite.modalites) codes << m.code;
  EXPECT_EQ(codes, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "99"}));
  EXPECT_EQ(valeurs(t, "qualite").split(u'|').mid(0, 4), (QStringList{"7", "6", "99", "7"}));

  // 99 recoded to missing as the recoding dialog does: every other value
  // keeps its code.
  Donnees d(f());
  Variable recodes[2];
  for (int k = 0; k < 2; ++k) {
    const Variable& source = variable(t, k == 0 ? "qualite" : "prix");
    QList<QPair<QString, QString>> correspondances;
    QList<Modalite> nouvelles;
    for (const Modalite& m : source.modalites) {
      if (m.code == u"99") continue;
      correspondances.append({m.code, m.code});
      nouvelles.append(m);
    }
    recodes[k] = d.recoder(source, correspondances, source.nom + QStringLiteral("_r"), {}, nouvelles, false);
  }
  const Tableau apres = Tableau::lire(f());
  Lignes lignes;
  for (const Ligne& l : apres.lignes()) lignes.append(&l);
  const Nombres q = atelier::_nombres(apres, *apres.variable(recodes[0].id), lignes);
  const Nombres p = atelier::_nombres(apres, *apres.variable(recodes[1].id), lignes);
  EXPECT_NEAR(pearson(q, p), r.value("notes/pearson").valeurs.toDouble(), 1e-12);
  double somme = 0, n = 0;
  for (const auto& x : q)
    if (x) somme += *x, n += 1;
  EXPECT_NEAR(somme / n, r.value("notes/moyenne_qualite").valeurs.toDouble(), 1e-12);
}

TEST_F(ImportsFideles, StataManquantesEtenduesMomentsEtCasVide) {
  const auto r = lecturesR();
  const Tableau t = importer(QStringLiteral("validation.dta"), octetsDe(reference("imports_fideles.dta")));
  EXPECT_EQ(colonne("note").type, "nombre");
  EXPECT_EQ(colonne("accord").type, "choix_unique");
  EXPECT_EQ(colonne("moment").type, "texte");
  ASSERT_EQ(t.lignes().size(), 6u);  // the sixth case has nothing but missing values
  EXPECT_EQ(lignesVides(lu_), 1);
  for (const char* nom : {"note", "accord", "moment"})
    EXPECT_EQ(valeurs(t, nom), r.value(QStringLiteral("dta/") + nom).valeurs) << nom;
  EXPECT_EQ(modalites(variable(t, "note")), ".a=Refus*|.b=Ne sait pas*");
  EXPECT_EQ(modalites(variable(t, "accord")), "1=Oui|2=Non|.a=Refus*");
  const Ligne& troisieme = t.lignes().at(2);
  EXPECT_TRUE(t.manquante(variable(t, "note"), troisieme.valeur(variable(t, "note").id)));
  EXPECT_EQ(t.texte(variable(t, "note"), troisieme.valeur(variable(t, "note").id)), "Refus");
  EXPECT_EQ(lu_.titre, r.value("dta/titre").valeurs);
  EXPECT_EQ(titreDuJournal(), r.value("dta/titre").valeurs);
}

TEST_F(ImportsFideles, SasManquantesSpecialesMomentsHeuresEtCasVide) {
  const auto r = lecturesR();
  const Tableau t = importer(QStringLiteral("validation.xpt"), octetsDe(reference("imports_fideles.xpt")));
  EXPECT_EQ(colonne("score").type, "nombre");
  EXPECT_EQ(colonne("moment").type, "texte");
  EXPECT_EQ(colonne("heure").type, "texte");
  ASSERT_EQ(t.lignes().size(), 6u);
  EXPECT_EQ(lignesVides(lu_), 1);
  for (const char* nom : {"score", "moment", "heure"})
    EXPECT_EQ(valeurs(t, nom), r.value(QStringLiteral("xpt/") + nom).valeurs) << nom;
  EXPECT_EQ(modalites(variable(t, "score")), ".A=.A*|.Z=.Z*");
  EXPECT_EQ(titreDuJournal(), r.value("xpt/titre").valeurs);
}

// --- SPSS files written by PSPP ---------------------------------------------

void executer(const QString& programme, const QStringList& arguments) {
  QProcess p;
  p.start(programme, arguments);
  ASSERT_TRUE(p.waitForStarted()) << programme.toStdString() << " introuvable";
  ASSERT_TRUE(p.waitForFinished(120000));
  ASSERT_EQ(p.exitCode(), 0) << programme.toStdString() << ": " << p.readAllStandardError().toStdString();
}

// A system file written by PSPP from `syntaxe` (its data and dictionary),
// in `locale`; PSPP reads the syntax in UTF-8 and writes the file's texts in
// the locale's character set.
QByteArray fichierPspp(const QTemporaryDir& dossier, const char* locale, const QString& syntaxe) {
  const QString sps = dossier.filePath(QStringLiteral("donnees.sps"));
  const QString sav = dossier.filePath(QStringLiteral("donnees.sav"));
  QFile f(sps);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("SET LOCALE='%1'.\n").arg(QString::fromLatin1(locale)).toUtf8());
  f.write(syntaxe.toUtf8());
  f.write(QStringLiteral("SAVE OUTFILE='%1'.\n").arg(sav).toUtf8());
  f.close();
  executer("pspp", {"-O", "format=txt", "-o", dossier.filePath(QStringLiteral("sortie.txt")), sps});
  return octetsDe(sav);
}

TEST_F(ImportsFideles, SpssManquantesNombresMomentsEtTitre) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QByteArray sav = fichierPspp(dossier, "UTF-8", QString::fromUtf8(R"(
DATA LIST LIST /id (F3.0) satisf (F3.0) revenu (F8.0) pi (F20.15) fraction (F20.15) moment (DATETIME20).
BEGIN DATA
1 7 1200 3141.592653589793 2.5 "05-MAR-2024 08:05:30"
2 98 -1 0.30000000000000004 3141.592653589793 "05-MAR-2024 00:00:07"
3 97 -5 . . .
4 99 99 2.5 2.5 "01-JAN-1960 00:00:00"
5 10 800 1e-7 0.30000000000000004 "31-DEC-2024 23:59:59"
. . . . . .
END DATA.
VARIABLE LABELS satisf 'Satisfaction (0 à 10)'.
VALUE LABELS satisf 0 'Pas du tout' 10 'Tout à fait' 98 'Ne sait pas' 99 'Refus'
 /revenu 99 'Refus'
 /pi 3141.592653589793 'Pi mille'
 /fraction 2.5 'Deux et demi' 3141.592653589793 'Pi mille' 0.30000000000000004 'Trois dixièmes'.
MISSING VALUES satisf (97, 98, 99) revenu (LO THRU -1, 99).
FILE LABEL 'Enquête de validation 2024'.
)"));
  const Tableau t = importer(QStringLiteral("validation.sav"), sav);
  // Missing codes stay on a number, as non-responses labelled or coded.
  EXPECT_EQ(colonne("satisf").type, "nombre");
  EXPECT_EQ(colonne("revenu").type, "nombre");
  EXPECT_EQ(modalites(variable(t, "satisf")), "98=Ne sait pas*|99=Refus*|97=97*");
  EXPECT_EQ(modalites(variable(t, "revenu")), "99=Refus*|-5=-5*|-1=-1*");
  EXPECT_EQ(valeurs(t, "satisf"), "7|98|97|99|10|NA");
  EXPECT_EQ(valeurs(t, "revenu"), "1200|-1|-5|99|800|NA");
  const Variable& satisf = variable(t, "satisf");
  EXPECT_TRUE(t.manquante(satisf, t.lignes().at(1).valeur(satisf.id)));
  EXPECT_FALSE(t.manquante(satisf, t.lignes().at(4).valeur(satisf.id)));
  Lignes lignes;
  for (const Ligne& l : t.lignes()) lignes.append(&l);
  const Nombres n = atelier::_nombres(t, satisf, lignes);
  EXPECT_EQ(n, (Nombres{7.0, std::nullopt, std::nullopt, std::nullopt, 10.0, std::nullopt}));
  // Numbers in their shortest round-trip digits, cells and codes alike.
  EXPECT_EQ(valeurs(t, "pi"), "3141.592653589793|0.30000000000000004|NA|2.5|1e-7|NA");
  EXPECT_EQ(colonne("fraction").type, "choix_unique");
  EXPECT_EQ(modalites(variable(t, "fraction")),
            "0.30000000000000004=Trois dixièmes|2.5=Deux et demi|3141.592653589793=Pi mille");
  EXPECT_EQ(valeurs(t, "fraction"), "2.5|3141.592653589793|NA|2.5|0.30000000000000004|NA");
  EXPECT_EQ(colonne("moment").type, "texte");
  EXPECT_EQ(valeurs(t, "moment"),
            "2024-03-05 08:05:30|2024-03-05 00:00:07|NA|1960-01-01 00:00:00|2024-12-31 23:59:59|NA");
  // The last case answered nothing and is still a respondent.
  ASSERT_EQ(t.lignes().size(), 6u);
  EXPECT_EQ(lignesVides(lu_), 1);
  EXPECT_EQ(titreDuJournal(), QString::fromUtf8("Enquête de validation 2024"));
}

// A text whose labels miss one of its answers and a date, with declared
// missing values: each cell keeps its code, a non-response of the variable
// with its label; exported again to SPSS, PSPP reads them as missing values.
const char* const kTextesEtDatesManquants = R"(
DATA LIST LIST /id (F3.0) ville (A8) age (F3.0) jour (DATE11).
BEGIN DATA
1 "Abidjan" 34 "05-MAR-2024"
2 "NA" 999 "01-JAN-2099"
3 "inconnu" 100 "06-MAR-2024"
4 "Man" 96 .
5 "Abidjan" 34 "01-JAN-2099"
END DATA.
VALUE LABELS ville "Abidjan" "Capitale" "NA" "Non applicable"
 /age 999 "Refus"
 /jour 16290288000 "Ne sait pas".
MISSING VALUES ville ("NA", "inconnu") age (999) jour (16290288000).
)";

TEST_F(ImportsFideles, SpssTextesEtDatesManquants) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QByteArray lu = fichierPspp(dossier, "UTF-8", QString::fromUtf8(kTextesEtDatesManquants));
  const Tableau t = importer(QStringLiteral("villes.sav"), lu);
  EXPECT_EQ(colonne("ville").type, "texte");
  EXPECT_EQ(modalites(variable(t, "ville")), "NA=Non applicable*|inconnu=inconnu*");
  EXPECT_EQ(valeurs(t, "ville"), "Abidjan|NA|inconnu|Man|Abidjan");
  EXPECT_EQ(colonne("jour").type, "date");
  EXPECT_EQ(modalites(variable(t, "jour")), "2099-01-01=Ne sait pas*");
  EXPECT_EQ(valeurs(t, "jour"), "2024-03-05|2099-01-01|2024-03-06|NA|2099-01-01");
  EXPECT_TRUE(prepare_.refusees.isEmpty());
  const Variable& ville = variable(t, "ville");
  const Variable& jour = variable(t, "jour");
  const struct { qsizetype ligne; bool ville, jour; } manquantes[] = {
      {0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}, {4, false, true}};
  for (const auto& m : manquantes) {
    EXPECT_EQ(t.manquante(ville, t.lignes().at(m.ligne).valeur(ville.id)), m.ville) << m.ligne;
    EXPECT_EQ(t.manquante(jour, t.lignes().at(m.ligne).valeur(jour.id)), m.jour) << m.ligne;
  }
  EXPECT_EQ(t.texte(ville, t.lignes().at(1).valeur(ville.id)), "Non applicable");

  // Written again as SPSS: PSPP reads the same missing values and labels.
  const QString sav = dossier.filePath(QStringLiteral("encore.sav"));
  QFile f(sav);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(exportation::exporterSav(exportation::planifierExport(t, MotsExport::francais()), {}));
  f.close();
  const QString sps = dossier.filePath(QStringLiteral("relire.sps"));
  QFile syntaxe(sps);
  ASSERT_TRUE(syntaxe.open(QIODevice::WriteOnly));
  syntaxe.write("GET FILE='" + sav.toUtf8() + "'.\nDISPLAY DICTIONARY.\n");
  syntaxe.close();
  executer("pspp", {"-O", "format=csv", "-o", dossier.filePath(QStringLiteral("relu.csv")), sps});
  const QString relu = QString::fromUtf8(octetsDe(dossier.filePath(QStringLiteral("relu.csv"))));
  for (const char* attendu : {"A7,A7,\"\"\"NA     \"\"; \"\"inconnu\"\"\"", "DATE11,DATE11,16290288000",
                              "ville,NA[a],Non applicable\n,inconnu[a],inconnu\n", "jour,01-JAN-2099[a],Ne sait pas"})
    EXPECT_TRUE(relu.contains(QString::fromUtf8(attendu))) << attendu << "\n" << relu.toStdString();
}

// A number whose file categories are only its missing codes, made a single
// choice: its valid values are categories too, none refused.
TEST_F(ImportsFideles, SpssNombreEnChoixUnique) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QByteArray lu = fichierPspp(dossier, "UTF-8", QString::fromUtf8(kTextesEtDatesManquants));
  const Tableau t = importer(QStringLiteral("villes.sav"), lu, {{"age", "choix_unique"}, {"ville", "choix_unique"}});
  EXPECT_TRUE(prepare_.refusees.isEmpty());
  EXPECT_EQ(modalites(variable(t, "age")), "999=Refus*|34=34|100=100|96=96");
  EXPECT_EQ(valeurs(t, "age"), "34|999|100|96|34");
  EXPECT_EQ(modalites(variable(t, "ville")), "NA=Non applicable*|inconnu=inconnu*|Abidjan=Abidjan|Man=Man");
  EXPECT_EQ(valeurs(t, "ville"), "Abidjan|NA|inconnu|Man|Abidjan");
}

// A Stata date whose .a is labelled, written by hand: the code is kept as a
// non-response of the date, and written back as .a with its label.
TEST_F(ImportsFideles, StataDateManquanteAllerRetour) {
  essais::FabriqueDta dta;
  dta.vars = {{65526, "jour", "%td", "jour"}, {65526, "note", "%9.0g", "note"}};
  const QByteArray a = dta.f64(std::bit_cast<double>(0x7fe0010000000000ull));
  const QByteArray b = dta.f64(std::bit_cast<double>(0x7fe0020000000000ull));
  dta.lignes = {{dta.f64(21915), dta.f64(7)}, {a, b}, {dta.f64(0x1p1023), a}};
  dta.tables = {{"jour", {{2147483622, "Refus"}}}, {"note", {{2147483622, "Refus"}, {2147483623, "Ne sait pas"}}}};
  const Tableau t = importer(QStringLiteral("jours.dta"), dta.octets());
  EXPECT_EQ(colonne("jour").type, "date");
  EXPECT_EQ(modalites(variable(t, "jour")), ".a=Refus*");
  EXPECT_EQ(valeurs(t, "jour"), "2020-01-01|.a|NA");
  EXPECT_TRUE(t.manquante(variable(t, "jour"), t.lignes().at(1).valeur(variable(t, "jour").id)));
  const FichierLu relu = stata::lireDta(stata::exporterDta(exportation::planifierExport(t, MotsExport::francais()), {}));
  ASSERT_EQ(relu.entetes, (QStringList{"numero", "jour", "note"}));
  for (const qsizetype c : {1, 2}) {
    EXPECT_EQ(essais::colonne(relu, c), essais::colonne(lu_, c - 1)) << c;
    EXPECT_EQ(relu.modalites->at(c), lu_.modalites->at(c - 1)) << c;
  }
}

TEST_F(ImportsFideles, SpssJeuxDeCaracteresDeclares) {
  const struct { const char* locale; const char* texte; } cas[] = {
      {"ISO-8859-15", "L'œuvre coûte 15 €"},
      {"windows-1251", "Опрос: доход в рублях"},
      {"windows-1252", "Œuvre « coûteuse » – 15 €"},
      {"ISO-8859-2", "Příliš žluťoučký kůň"},
  };
  for (const auto& c : cas) {
    QTemporaryDir dossier;
    const QString texte = QString::fromUtf8(c.texte);
    const QByteArray sav = fichierPspp(dossier, c.locale, QStringLiteral(R"(
DATA LIST LIST /code (F1.0) phrase (A60).
BEGIN DATA
1 "%1"
2 "%1"
END DATA.
VARIABLE LABELS phrase "%1".
VALUE LABELS code 1 "%1" 2 "b".
FILE LABEL "%1".
)").arg(texte));
    const FichierLu lu = lireFichier(QStringLiteral("phrase.sav"), sav);
    EXPECT_EQ(lu.cellule(0, 1), texte) << c.locale;
    EXPECT_EQ(lu.libelles->at(1), texte) << c.locale;
    EXPECT_EQ(lu.modalites->at(0)->at(0).libelle, texte) << c.locale;
    EXPECT_EQ(lu.titre, texte) << c.locale;
  }
}

}  // namespace
}  // namespace tessamuro

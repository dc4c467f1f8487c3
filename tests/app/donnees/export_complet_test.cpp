// The full export of a project made by the real store: interviews, a draft,
// a refusal, a deleted respondent and attachments with clashing names,
// written by the real writers with the Inter faces in a fixed time zone, and
// read back by the tools a recipient would use (zipinfo, unzip, Python's
// zipfile, pdftotext, pdfinfo, pdffonts, qpdf).
#include "donnees/export_complet.h"

#include "donnees/export.h"
#include "donnees/tableau.h"

#include "qt/fausse_horloge.h"
#include "qt/outils_documents.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <ctime>
#include <filesystem>
#include <optional>

namespace tessamuro {
namespace {

using essais::executer;

MotsExportComplet motsFrancais() {
  MotsExportComplet m;
  m.entretienNumero = "Entretien n°";
  m.enqueteur = "Enquêteur";
  m.debut = "Début";
  m.fin = "Fin";
  m.positionGps = "Position GPS";
  m.origine = "Origine";
  m.aucuneReponse = "Aucune réponse enregistrée.";
  m.brouillon = "brouillon";
  m.consentementRefuse = "consentement refusé";
  m.entretiens = "Entretiens";
  m.variables = "Variables";
  m.exporteLe = "Exporté le";
  m.journal = "Journal de méthode";
  m.plan = "Plan d'échantillonnage";
  m.aucunPlan = "Aucun plan d'échantillonnage n'a été enregistré.";
  m.lisezMoi = "Ce dossier contient tout le projet.";
  m.donnees = MotsExport::francais();
  return m;
}

// 2024-03-05 13:30:07.250 UTC, 14:30 in Paris.
qint64 instantFixe() {
  return QDateTime(QDate(2024, 3, 5), QTime(13, 30, 7, 250), Qt::UTC).toMSecsSinceEpoch() * 1000;
}

// The project of these tests, kept open; the store's clock held still and
// moved by one millisecond between writes so that creation order is fixed.
class ExportComplet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ancienneZone_ = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    tzset();
  }
  static void TearDownTestSuite() {
    if (ancienneZone_.isEmpty()) qunsetenv("TZ");
    else qputenv("TZ", ancienneZone_);
    tzset();
  }

  void SetUp() override {
    heure_.avancer(instantFixe() - heure_.maintenant());
    chemin_ = dossier_.filePath("essai.tessamuro");
    f_.emplace(FichierProjet::creer(chemin_, "Enquête : Santé/2024"));
  }

  FichierProjet& f() { return *f_; }
  void tic() { heure_.avancer(1000); }

  QString piece(const QString& nom, const std::optional<QString>& repondant) {
    tic();
    return f().ajouterPieceJointe(("contenu de " + nom).toUtf8(), "image", nom, repondant, "image/jpeg");
  }

  // Six respondents: 1 complete with four attachments, 2 a draft, 3 refused
  // consent, 4 deleted, 5 complete with an interviewer's name that cleans to
  // nothing, 6 a draft without answers; one attachment of no respondent.
  void remplir() {
    const QString sexe = f().ajouterVariable("sexe", "choix_unique", "Sexe", {{"1", "Homme"}, {"2", "Femme"}}).id;
    const QString age = f().ajouterVariable("age", "nombre", "Âge", {}).id;
    const QString avis = f().ajouterVariable("avis", "texte", "", {}).id;
    const QString ancienne = f().ajouterVariable("ancienne", "texte", "Ancienne", {}).id;
    tic();
    const Repondant r1 = f().ajouterRepondant("tablette", "mobile");
    f().modifierRepondant(r1.id, "enqueteur = ?, debut = ?, latitude = ?, longitude = ?",
                          {QStringLiteral("Awa Koné"), QStringLiteral("2024-03-05T08:05:00.000000Z"), 5.3599517,
                           -4.0082563});
    f().definirReponses(r1.id, sexe, {Json("2")});
    f().definirReponses(r1.id, age, {Json(34)});
    f().definirReponses(r1.id, avis, {Json("   ")});
    f().terminerEntretien(r1.id);
    tic();
    const Repondant r2 = f().ajouterRepondant("tablette", "papier");
    f().modifierRepondant(r2.id, "enqueteur = ?", {QStringLiteral("Awa Koné")});
    f().definirReponses(r2.id, sexe, {Json("1")});
    f().definirReponses(r2.id, age, {Json(41)});
    f().definirReponses(r2.id, ancienne, {Json("effacée")});
    tic();
    const Repondant r3 = f().ajouterRepondant("tablette", "mobile");
    f().definirReponses(r3.id, age, {Json(50)});
    f().definirConsentement(r3.id, false);
    f().terminerEntretien(r3.id);
    tic();
    const Repondant r4 = f().ajouterRepondant("tablette", "mobile");
    f().terminerEntretien(r4.id);
    tic();
    const Repondant r5 = f().ajouterRepondant("tablette", "mobile");
    f().modifierRepondant(r5.id, "enqueteur = ?", {QStringLiteral("?*?")});
    f().terminerEntretien(r5.id);
    tic();
    f().ajouterRepondant("tablette", "mobile");
    f().retirerVariable(ancienne);

    piece("photo.jpg", r1.id);
    piece("photo.jpg", r1.id);
    piece("photo.jpg", r1.id);
    piece("fiche.pdf", r1.id);
    piece("refus.jpg", r3.id);
    piece("ancien.jpg", r4.id);
    f().supprimerRepondant(r4.id);
    piece("photo.jpg", r5.id);
    piece("Photo.JPG", r5.id);
    idCache_ = piece(".cache", r5.id);
    piece("plan.pdf", std::nullopt);
  }

  // The archive written into the tests' output folder, and its path.
  QString ecrire(const QString& nom, const QByteArray& octets) { return essais::ecrireSortie("export_complet", nom, octets); }

  static inline QByteArray ancienneZone_;
  essais::HeureReglee heure_;
  QTemporaryDir dossier_;
  QString chemin_;
  std::optional<FichierProjet> f_;
  QString idCache_;
};

TEST(NomSur, Table) {
  const QString a59(59, QLatin1Char('a'));
  const struct {
    QString texte;
    QString parDefaut;
    QString attendu;
  } cas[] = {
      {"Enquête : été/2024", "Projet", "Enquête été 2024"},
      {QString(80, QLatin1Char('x')), "Projet", QString(60, QLatin1Char('x'))},
      // Cut to 60, then trimmed: the 60th unit was a space.
      {a59 + " suite", "Projet", a59},
      // The 60th unit starts a surrogate pair: 59 are kept.
      {a59 + QString::fromUtf8("😀b"), "Projet", a59},
      {QString(58, QLatin1Char('a')) + QString::fromUtf8("😀b"), "Projet", QString(58, QLatin1Char('a')) + "😀"},
      {"rapport final. .", "Projet", "rapport final"},
      {"Nom\x01" "avec\x1f" "contrôles\tet  espaces", "Projet", "Nom avec contrôles et espaces"},
      {"a<b>c:d\"e/f\\g|h?i*j", "Projet", "a b c d e f g h i j"},
      {".cache", "Projet", "Projet"},
      {"  <>.x", "Projet", "Projet"},
      {"<>:\"/\\|?*", "Projet", "Projet"},
      {"", "Projet", "Projet"},
      {"...", "Projet", "Projet"},
      {"???", "id-123", "id-123"},
      {" \n ", "", ""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(export_complet::nomSur(c.texte, c.parDefaut), c.attendu) << c.texte.toStdString();
  EXPECT_EQ(export_complet::nomSur("::"), "Projet");
}

TEST_F(ExportComplet, ArchiveEntreesEtNoms) {
  remplir();
  const QByteArray zip = export_complet::exporterProjetComplet(f(), motsFrancais(), essais::policeGrasse(),
                                                               essais::policeNormale(), {"%PDF-q", "docx", "xlsx"});
  const QString chemin = ecrire("projet.zip", zip);
  const QString R = "Enquête Santé 2024/";
  const QStringList attendus{
      R + "LISEZ-MOI.txt",
      R + "donnees/donnees.xlsx",
      R + "donnees/donnees.csv",
      R + "questionnaire/questionnaire.pdf",
      R + "questionnaire/questionnaire.docx",
      R + "questionnaire/questionnaire-xlsform.xlsx",
      R + "methode/journal-de-methode.txt",
      R + "methode/plan-echantillonnage.txt",
      R + "reponses/001 Awa Koné/fiche.pdf",
      R + "reponses/002 Awa Koné (brouillon)/fiche.pdf",
      R + "reponses/003 (consentement refusé)/fiche.pdf",
      R + "reponses/005/fiche.pdf",
      R + "reponses/006 (brouillon)/fiche.pdf",
      R + "reponses/001 Awa Koné/photo.jpg",
      R + "reponses/001 Awa Koné/photo (2).jpg",
      R + "reponses/001 Awa Koné/photo (2) (3).jpg",
      R + "reponses/001 Awa Koné/fiche (2).pdf",
      R + "pieces-jointes/ancien.jpg",
      R + "reponses/005/photo.jpg",
      R + "reponses/005/Photo (2).JPG",
      R + "reponses/005/" + idCache_,
      R + "pieces-jointes/plan.pdf",
  };
  EXPECT_EQ(executer("zipinfo", {"-1", chemin}).split('\n', Qt::SkipEmptyParts), attendus);
  executer("unzip", {"-tqq", chemin});

  // Every entry deflated, its name flagged UTF-8, readable by Python.
  const QString script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist():\n"
      "    print(i.compress_type, i.flag_bits & 0x800, i.file_size, i.filename)\n";
  const QStringList lignes = executer("python3", {"-c", script, chemin}).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lignes.size(), attendus.size());
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    EXPECT_TRUE(lignes[i].startsWith("8 2048 ")) << lignes[i].toStdString();
    EXPECT_TRUE(lignes[i].endsWith(" " + attendus[i])) << lignes[i].toStdString();
  }
  // Attachments as stored; the refusal's and no other is missing.
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  EXPECT_EQ(paquet.parties.at(R + "reponses/001 Awa Koné/photo (2) (3).jpg"), "contenu de photo.jpg");
  EXPECT_EQ(paquet.parties.at(R + "reponses/005/Photo (2).JPG"), "contenu de Photo.JPG");
  EXPECT_EQ(paquet.parties.at(R + "reponses/005/" + idCache_), "contenu de .cache");
  EXPECT_EQ(paquet.parties.at(R + "questionnaire/questionnaire.pdf"), "%PDF-q");
  for (const QString& nom : paquet.noms) EXPECT_FALSE(nom.contains("refus.jpg"));
  // The sheet is never replaced by the attachment of the same name.
  EXPECT_TRUE(paquet.parties.at(R + "reponses/001 Awa Koné/fiche.pdf").startsWith("%PDF-"));
}

TEST_F(ExportComplet, SansQuestionnaireNiPlan) {
  const QByteArray zip =
      export_complet::exporterProjetComplet(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale(), {});
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  const QString R = "Enquête Santé 2024/";
  EXPECT_EQ(paquet.noms, (QStringList{R + "LISEZ-MOI.txt", R + "donnees/donnees.xlsx", R + "donnees/donnees.csv",
                                      R + "methode/journal-de-methode.txt", R + "methode/plan-echantillonnage.txt"}));
  EXPECT_EQ(paquet.parties.at(R + "LISEZ-MOI.txt"), "Enquête : Santé/2024\n\nCe dossier contient tout le projet.\n");
  EXPECT_EQ(paquet.parties.at(R + "methode/plan-echantillonnage.txt"),
            "Plan d'échantillonnage\n\nAucun plan d'échantillonnage n'a été enregistré.\n");
}

// The method log oldest first, in local time, with microseconds only when
// there are some, accents as such; the plans oldest first, indented.
TEST_F(ExportComplet, JournalEtPlan) {
  heure_.avancer(1000123);
  f().inscrireAuJournal("note", Json{{"texte", "Été à Abidjan"}, {"n", 2}});
  heure_.avancer(1000000);
  f().inscrireAuJournal("vide");
  f().enregistrerElement(Json{{"strate", "Abidjan"}, {"taille", 120}}, "plan_echantillon");
  tic();
  f().enregistrerElement(Json{{"strate", "Bouaké"}}, "plan_echantillon");
  const QByteArray zip =
      export_complet::exporterProjetComplet(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale(), {});
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  const QString journal = QString::fromUtf8(paquet.parties.at("Enquête Santé 2024/methode/journal-de-methode.txt"));
  const QStringList lignes = journal.split('\n');
  ASSERT_GE(lignes.size(), 5) << journal.toStdString();
  EXPECT_EQ(lignes[0], "Journal de méthode");
  EXPECT_EQ(lignes[1], "");
  // The project's creation first, then the two entries, then the final line feed.
  EXPECT_TRUE(lignes[2].startsWith("2024-03-05T14:30:07.250  ")) << lignes[2].toStdString();
  EXPECT_EQ(lignes[lignes.size() - 3], "2024-03-05T14:30:08.250123  note  {\"texte\":\"Été à Abidjan\",\"n\":2}");
  EXPECT_EQ(lignes[lignes.size() - 2], "2024-03-05T14:30:09.250123  vide  {}");
  EXPECT_EQ(lignes.back(), "");
  EXPECT_EQ(paquet.parties.at("Enquête Santé 2024/methode/plan-echantillonnage.txt"),
            "Plan d'échantillonnage\n\n{\n  \"strate\": \"Abidjan\",\n  \"taille\": 120\n}\n\n"
            "{\n  \"strate\": \"Bouaké\"\n}\n");
}

// The archive's data files are the labelled data export of the same project.
TEST_F(ExportComplet, DonneesCommeLExport) {
  remplir();
  const MotsExportComplet mots = motsFrancais();
  const QByteArray zip =
      export_complet::exporterProjetComplet(f(), mots, essais::policeGrasse(), essais::policeNormale(), {});
  const PlanExport plan = exportation::planifierExport(Tableau::lire(f()), mots.donnees);
  exportation::OptionsExport options;
  options.mots = mots.donnees;
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  const QByteArray csv = paquet.parties.at("Enquête Santé 2024/donnees/donnees.csv");
  EXPECT_EQ(csv, exportation::exporter(plan, FormatExport::csv));
  EXPECT_TRUE(csv.contains("Femme"));
  EXPECT_EQ(essais::ouvrirPaquet(paquet.parties.at("Enquête Santé 2024/donnees/donnees.xlsx")).parties,
            essais::ouvrirPaquet(exportation::exporter(plan, FormatExport::excel, options)).parties);
}

// Sheets read back with poppler: title, info lines, labels for codes, the
// draft and refusal marks, the raw answers of a draft; fonts embedded.
TEST_F(ExportComplet, FichesLuesParPoppler) {
  remplir();
  const QByteArray zip =
      export_complet::exporterProjetComplet(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale(), {});
  const essais::Paquet paquet = essais::ouvrirPaquet(zip);
  const auto texte = [&](const QString& dossier, QString* titre = nullptr) {
    const QString chemin = ecrire(QString(dossier).replace('/', '_') + ".pdf",
                                  paquet.parties.at("Enquête Santé 2024/" + dossier + "/fiche.pdf"));
    executer("qpdf", {"--check", chemin});
    const QString infos = executer("pdfinfo", {chemin});
    if (titre)
      for (const QString& l : infos.split('\n'))
        if (l.startsWith("Title:")) *titre = l.mid(6).trimmed();
    const QStringList polices = executer("pdffonts", {chemin}).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_FALSE(polices.isEmpty());
    for (const QString& l : polices) {
      const QStringList mots = l.split(' ', Qt::SkipEmptyParts);
      EXPECT_EQ(mots.value(mots.size() - 5), "yes") << l.toStdString();
    }
    return executer("pdftotext", {"-layout", chemin, "-"});
  };

  QString titre;
  const QString un = texte("reponses/001 Awa Koné", &titre);
  EXPECT_EQ(titre, "Enquête : Santé/2024 · Entretien n° 1");
  for (const char* attendu : {"Enquête : Santé/2024", "Entretien n° 1", "Enquêteur : Awa Koné",
                              "Début : 2024-03-05 09:05", "Fin : 2024-03-05 14:30", "Position GPS : 5.35995, -4.00826",
                              "Origine : mobile", "Femme", "Âge", "34"})
    EXPECT_TRUE(un.contains(QString::fromUtf8(attendu))) << attendu << "\n" << un.toStdString();
  EXPECT_FALSE(un.contains("Homme"));
  EXPECT_FALSE(un.contains("avis"));  // a blank answer is left out
  EXPECT_FALSE(un.contains("Aucune réponse"));

  const QString deux = texte("reponses/002 Awa Koné (brouillon)");
  for (const char* attendu : {"Entretien n° 2 (brouillon)", "Origine : papier", "Homme", "41"})
    EXPECT_TRUE(deux.contains(QString::fromUtf8(attendu))) << attendu << "\n" << deux.toStdString();
  EXPECT_FALSE(deux.contains("effacée"));  // the answer to a deleted variable

  const QString trois = texte("reponses/003 (consentement refusé)");
  EXPECT_TRUE(trois.contains("Entretien n° 3 (consentement refusé)"));
  EXPECT_FALSE(trois.contains("50"));
  EXPECT_FALSE(trois.contains("Aucune réponse"));

  QString titreCinq;
  const QString cinq = texte("reponses/005", &titreCinq);
  EXPECT_EQ(titreCinq, "Enquête : Santé/2024 · Entretien n° 5");
  // The name is shown as written; only the folder needed it cleaned.
  EXPECT_TRUE(cinq.contains("Enquêteur : ?*?"));
  EXPECT_TRUE(cinq.contains("Numéro")) << cinq.toStdString();

  EXPECT_TRUE(texte("reponses/006 (brouillon)").contains("Aucune réponse enregistrée."));
}

// The PDF form: a cover, then one sheet per interview from a new page.
TEST_F(ExportComplet, DocumentPdf) {
  remplir();
  const QByteArray pdf =
      export_complet::exporterProjetPdf(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale());
  const QString chemin = ecrire("projet.pdf", pdf);
  executer("qpdf", {"--check", chemin});
  const QString infos = executer("pdfinfo", {chemin});
  EXPECT_TRUE(infos.contains(QRegularExpression("Title: +Enquête : Santé/2024\n"))) << infos.toStdString();
  EXPECT_TRUE(infos.contains(QRegularExpression("Pages: +6\n"))) << infos.toStdString();
  const auto page = [&](int n) {
    return executer("pdftotext", {"-f", QString::number(n), "-l", QString::number(n), "-layout", chemin, "-"});
  };
  const QString couverture = page(1);
  EXPECT_TRUE(couverture.contains("Enquête : Santé/2024"));
  EXPECT_TRUE(couverture.contains("Entretiens : 5"));
  EXPECT_TRUE(couverture.contains("Variables : 3"));
  EXPECT_TRUE(couverture.contains(QRegularExpression("Exporté le : \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));
  const char* titres[] = {"Entretien n° 1", "Entretien n° 2 (brouillon)", "Entretien n° 3 (consentement refusé)",
                          "Entretien n° 5", "Entretien n° 6 (brouillon)"};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(page(i + 2).contains(QString::fromUtf8(titres[i]))) << titres[i];
}

// An answer taller than a page goes on over the next pages, line by line.
TEST_F(ExportComplet, ReponsePlusHauteQuUnePage) {
  const QString avis = f().ajouterVariable("avis", "texte", "Avis", {}).id;
  QStringList lignes;
  for (int i = 1; i <= 300; ++i) lignes << QStringLiteral("ligne %1").arg(i);
  const Repondant r = f().ajouterRepondant("tablette", "mobile");
  f().definirReponses(r.id, avis, {Json(lignes.join('\n').toStdString())});
  f().terminerEntretien(r.id);
  const QByteArray pdf =
      export_complet::exporterProjetPdf(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale());
  const QString chemin = ecrire("longue.pdf", pdf);
  executer("qpdf", {"--check", chemin});
  const QRegularExpressionMatch pages = QRegularExpression("Pages: +(\\d+)").match(executer("pdfinfo", {chemin}));
  EXPECT_GE(pages.captured(1).toInt(), 4);
  const QString texte = executer("pdftotext", {chemin, "-"});
  EXPECT_TRUE(texte.contains("ligne 1\n"));
  EXPECT_TRUE(texte.contains("ligne 300"));
}

// The export reads only: the file is the same, byte for byte, afterwards.
TEST_F(ExportComplet, LeProjetNeChangePas) {
  remplir();
  f().fermer();
  const QByteArray avant = essais::lireFichier(chemin_);
  FichierProjet::avec(chemin_, [](FichierProjet& g) {
    export_complet::exporterProjetComplet(g, motsFrancais(), essais::policeGrasse(), essais::policeNormale(), {});
    export_complet::exporterProjetPdf(g, motsFrancais(), essais::policeGrasse(), essais::policeNormale());
  });
  EXPECT_EQ(essais::lireFichier(chemin_), avant);
}

// Streamed into a file, the archive holds what the archive made in memory
// holds: the same entries in the same order with the same contents (the
// sheets' PDFs differ only by their creation time), and no temporary file
// is left beside it.
TEST_F(ExportComplet, ArchiveEcriteEnFluxCommeEnMemoire) {
  remplir();
  const DocumentsQuestionnaire documents{"%PDF-q", "docx", "xlsx"};
  const QByteArray enMemoire = export_complet::exporterProjetComplet(f(), motsFrancais(), essais::policeGrasse(),
                                                                     essais::policeNormale(), documents);
  QTemporaryDir sortie;
  const QString cible = sortie.filePath("projet.zip");
  export_complet::ecrireProjetComplet(f(), motsFrancais(), essais::policeGrasse(), essais::policeNormale(), documents,
                                      cible);
  EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"projet.zip"});
  const essais::Paquet a = essais::ouvrirPaquet(enMemoire);
  const essais::Paquet b = essais::ouvrirPaquet(essais::lireFichier(cible));
  ASSERT_EQ(a.noms, b.noms);
  static const QRegularExpression date(QStringLiteral("/CreationDate \\([^)]*\\)"));
  for (const QString& nom : a.noms) {
    QByteArray x = a.parties.at(nom), y = b.parties.at(nom);
    if (nom.endsWith(".pdf")) {
      x = QString::fromLatin1(x).remove(date).toLatin1();
      y = QString::fromLatin1(y).remove(date).toLatin1();
    }
    if (nom.endsWith(".xlsx") && x.startsWith("PK")) {
      // A workbook is itself an archive, its entries stamped with the time
      // they were written: the two may fall in different seconds.
      const essais::Paquet px = essais::ouvrirPaquet(x), py = essais::ouvrirPaquet(y);
      EXPECT_EQ(px.noms, py.noms) << nom.toStdString();
      EXPECT_EQ(px.parties, py.parties) << nom.toStdString();
      continue;
    }
    EXPECT_EQ(x, y) << nom.toStdString();
  }
  int code = -1;
  executer("unzip", {"-tq", cible}, &code);
  EXPECT_EQ(code, 0);
}

// An export that fails leaves nothing where it was to go, and a file that
// was already there stays as it was.
TEST_F(ExportComplet, UnExportQuiEchoueNeLaisseRien) {
  remplir();
  QTemporaryDir sortie;
  const QString cible = sortie.filePath("projet.zip");
  EXPECT_ANY_THROW(export_complet::ecrireProjetComplet(f(), motsFrancais(), "x", "y", {}, cible));
  EXPECT_TRUE(QDir(sortie.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  const QString ancien = ecrire("ancien.zip", "ancien");
  const QString garde = sortie.filePath("garde.zip");
  ASSERT_TRUE(QFile::copy(ancien, garde));
  EXPECT_ANY_THROW(export_complet::ecrireProjetPdf(f(), motsFrancais(), "x", "y", garde));
  EXPECT_EQ(essais::lireFichier(garde), "ancien");
  EXPECT_EQ(QDir(sortie.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"garde.zip"});
  // A folder that does not exist: the file-system error, nothing made.
  EXPECT_THROW(export_complet::ecrireProjetComplet(f(), motsFrancais(), essais::policeGrasse(),
                                                   essais::policeNormale(), {}, sortie.filePath("absent/projet.zip")),
               std::filesystem::filesystem_error);
}

// A font that cannot be read fails the export with nothing returned.
TEST_F(ExportComplet, PoliceIllisible) {
  EXPECT_ANY_THROW(export_complet::exporterProjetPdf(f(), motsFrancais(), "pas une police", "non plus"));
  EXPECT_ANY_THROW(export_complet::exporterProjetComplet(f(), motsFrancais(), "x", "y", {}));
}

}  // namespace
}  // namespace tessamuro

// The device services with a stand-in desktop: the pickers' filters and
// types, saving and copying, opened copies, the web addresses that may be
// opened, and PDF pages rendered and printed.
#include "appareil_reel.h"
#include "systeme/limites_import.h"

#include "l10n/app_localizations.h"
#include "l10n/traductions_qt.h"
#include "systeme/construction.h"
#include "systeme/copies_ouvertes.h"

#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

namespace tessamuro {
namespace {

using namespace appareil_reel;

// Answers the dialogs with prepared choices and records what was asked.
class BureauFactice : public ServicesBureau {
 public:
  // Has no co_await, so the task is finished when the call returns. The question is recorded first
  // and `choix` given back as it stands, whatever the filter or `plusieurs` asked; a test plays a
  // cancelled dialog by leaving `choix` empty.
  QCoro::Task<QStringList> choisirFichiers(FiltreFichiers filtre, bool plusieurs) override {
    filtres << filtre;
    multiples << plusieurs;
    co_return choix;
  }
  // An empty `emplacement` stands for a cancelled save dialog. The filter goes into the same list
  // as those of the open dialogs, so `filtres` and `multiples` share indexes only while no save
  // has been asked.
  QCoro::Task<QString> choisirEmplacement(FiltreFichiers filtre, QString nomPropose) override {
    filtres << filtre;
    nomsProposes << nomPropose;
    co_return emplacement;
  }
  // Answers true whatever `reussite` says, and drops the last argument; what counts for the tests
  // is the pair of bytes and name kept in `imprimes`.
  QCoro::Task<bool> imprimerPdf(QByteArray pdf, QString nom, QString) override {
    imprimes << std::pair(pdf, nom);
    co_return true;
  }
  // The path is recorded even when the answer is going to be false, so a test can tell a desktop
  // that declined from one that was not asked.
  QCoro::Task<bool> ouvrirFichier(QString chemin) override {
    fichiersOuverts << chemin;
    co_return reussite;
  }
  QCoro::Task<bool> ouvrirUrl(QUrl adresse) override {
    adresses << adresse;
    co_return reussite;
  }

  // Stays in force from one call to the next until a test assigns it again, so a test with several
  // picks must set it before each pick that needs other files.
  QStringList choix;
  QString emplacement;
  bool reussite = true;
  QList<FiltreFichiers> filtres;
  QList<bool> multiples;
  QStringList nomsProposes;
  QList<std::pair<QByteArray, QString>> imprimes;
  QStringList fichiersOuverts;
  QList<QUrl> adresses;
};

// A file that cannot be opened gives a marker instead of an empty array, so a missing file and an
// empty one do not compare equal and the failure message shows which it was.
QByteArray lire(const QString& chemin) {
  QFile f(chemin);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// ASSERT_TRUE needs a function returning void, and it leaves only this helper: the calling test
// records the failure but goes on. The bytes reach the disk when `f` is destroyed at the end, so a
// caller may read the file straight afterwards.
void ecrire(const QString& chemin, const QByteArray& octets) {
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << chemin.toStdString();
  f.write(octets);
}

mode_t mode(const QString& chemin) {
  // Zeroed so that a failed stat gives mode 0, which matches none of the modes the tests expect.
  struct stat etat {};
  ::stat(QFile::encodeName(chemin).constData(), &etat);
  // The mask removes the file type bits and keeps the permissions with the set-id and sticky bits,
  // so an unwanted special bit makes a comparison with 0600 or 0700 fail too.
  return etat.st_mode & 07777;
}

// A PDF of `pages` A4 pages, each with its number written large.
QByteArray pdfA4(int pages) {
  // The folder and the PDF in it go when the function returns; the caller gets the bytes alone.
  QTemporaryDir d;
  const QString chemin = d.filePath("doc.pdf");
  {
    // The writer and its painter live in a block of their own: the painter is destroyed first,
    // which ends the document, then the writer. Reading the file before both are gone would give
    // an unfinished PDF.
    QPdfWriter ecrivain(chemin);
    ecrivain.setPageSize(QPageSize(QPageSize::A4));
    ecrivain.setResolution(72);
    QPainter peintre(&ecrivain);
    for (int i = 0; i < pages; ++i) {
      // The writer starts with a first page already open, so a page is added before each number
      // but the first: three pages take two calls. Calling it for i = 0 as well would leave a
      // blank page in front.
      if (i > 0) ecrivain.newPage();
      peintre.setFont(QFont("Inter", 48));
      peintre.drawText(QRect(0, 0, 500, 200), Qt::AlignCenter, QString::number(i + 1));
    }
  }
  return lire(chemin);
}

// Builds an AppareilReel over a BureauFactice, with a temporary folder, an identifier and a site
// host of its own. Each test gets a new fixture, so what the desktop recorded starts empty and no
// file passes from one test to another.
class Appareil_ : public ::testing::Test {
 protected:
  Appareil_() {
    auto bureau = std::make_unique<BureauFactice>();
    // Taken before the move: afterwards `bureau` is null and the device holds the object.
    bureau_ = bureau.get();
    appareil_ = std::make_unique<AppareilReel>(temporaire_.filePath("tessamuro-test"), "id-42", std::move(bureau),
                                               "tessamuro.example");
  }
  // Only works out the path; the folder need not exist, which lets a test check that it was not
  // created.
  QString ouverts() const { return copies_ouvertes::dossierCopiesOuvertes(appareil_->dossierTemporaire()); }
  // Creates the file in `fichiers_`, the folder that plays the user's own files, apart from the
  // device's temporary folder. A name used twice in one test overwrites the earlier file.
  QString fichier(const QString& nom, const QByteArray& octets = "contenu") {
    const QString chemin = fichiers_.filePath(nom);
    ecrire(chemin, octets);
    return chemin;
  }

  // Declared before `appareil_` because members are destroyed in reverse order: the device goes
  // first, while its folder still exists.
  QTemporaryDir temporaire_;
  QTemporaryDir fichiers_;
  // Points into the desktop handed to `appareil_` and does not own it, so it may be used only as
  // long as the device lives.
  BureauFactice* bureau_;
  std::unique_ptr<AppareilReel> appareil_;
};

// --- Pickers ---------------------------------------------------------------

struct CasFiltre {
  // Also becomes the name of the generated test, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* operation;
  std::function<void(AppareilReel&)> appeler;
  FiltreFichiers filtre;
  bool plusieurs;
};

// Must stay above `casFiltres`: the globals of one source file are initialised in the order they
// are defined, and the table copies these two strings while it is being built.
const QString word = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
const QString excel = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// The desktop has no files prepared in these cases, so each call ends as a cancelled dialog and
// its result is dropped; only the question asked counts. The two photo calls are expected to ask
// for a file with the same filter as choisirImage, and filmerVideo with one for videos. A type
// added to a picker has to be added here too, in the same position, as the lists are compared in
// order.
const CasFiltre casFiltres[] = {
    {"choisirFichierProjet", [](AppareilReel& a) { essais::attendre(a.choisirFichierProjet()); },
     {"Tessamuro", {"tessamuro"}, {}}, false},
    {"choisirImage", [](AppareilReel& a) { essais::attendre(a.choisirImage()); },
     {"Images", {"png", "jpg", "jpeg"}, {"image/png", "image/jpeg"}}, false},
    {"choisirFichierTexte", [](AppareilReel& a) { essais::attendre(a.choisirFichierTexte()); },
     {"Texte, Word ou PDF", {"txt", "docx", "pdf"}, {"text/plain", word}}, false},
    {"choisirFichierDonnees", [](AppareilReel& a) { essais::attendre(a.choisirFichierDonnees()); },
     {"Excel, CSV, SPSS, Stata, SAS",
      {"xlsx", "csv", "tsv", "txt", "sav", "zsav", "dta", "xpt"},
      {excel, "text/csv", "text/comma-separated-values", "text/tab-separated-values", "text/plain",
       "application/pdf", "application/x-spss-sav", "application/octet-stream"}},
     false},
    {"choisirFichierQda", [](AppareilReel& a) { essais::attendre(a.choisirFichierQda()); },
     {"REFI-QDA", {"qdpx"}, {"application/zip", "application/octet-stream"}}, false},
    {"choisirPiecesIa", [](AppareilReel& a) { essais::attendre(a.choisirPiecesIa()); },
     {"Photos, PDF, audio, Word, Excel",
      {"png", "jpg", "jpeg", "webp", "pdf", "mp3", "m4a", "wav", "ogg", "txt", "md", "csv", "docx", "xlsx", "pptx",
       "odt", "ods", "odp"},
      {"image/png", "image/jpeg", "image/webp", "application/pdf", "audio/mpeg", "audio/mp4", "audio/wav",
       "audio/ogg", "text/plain", "text/csv", word, excel,
       "application/vnd.openxmlformats-officedocument.presentationml.presentation",
       "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
       "application/vnd.oasis.opendocument.presentation"}},
     true},
    {"choisirDocumentsRemplis", [](AppareilReel& a) { essais::attendre(a.choisirDocumentsRemplis()); },
     {"Photos, PDF", {"png", "jpg", "jpeg", "pdf"}, {"image/png", "image/jpeg", "application/pdf"}}, true},
    {"prendrePhoto", [](AppareilReel& a) { essais::attendre(a.prendrePhoto()); },
     {"Images", {"png", "jpg", "jpeg"}, {"image/png", "image/jpeg"}}, false},
    {"photographierDocument", [](AppareilReel& a) { essais::attendre(a.photographierDocument()); },
     {"Images", {"png", "jpg", "jpeg"}, {"image/png", "image/jpeg"}}, false},
    {"filmerVideo", [](AppareilReel& a) { essais::attendre(a.filmerVideo()); },
     {"Vidéos", {"mp4", "mov", "m4v", "3gp", "webm"}, {"video/mp4", "video/quicktime", "video/3gpp", "video/webm"}},
     false},
};

// Joins the fixture to the table: every row runs with its own device and desktop, which is why the
// test can expect exactly one recorded filter.
class FiltresDesSelecteurs : public Appareil_, public ::testing::WithParamInterface<CasFiltre> {};

TEST_P(FiltresDesSelecteurs, OffrentLeurLibelleLeursExtensionsEtLeursTypes) {
  GetParam().appeler(*appareil_);
  // An ASSERT, because the lines below read index 0 and an empty list would stop the whole program
  // instead of failing one test.
  ASSERT_EQ(bureau_->filtres.size(), 1);
  EXPECT_EQ(bureau_->filtres[0].libelle, GetParam().filtre.libelle);
  EXPECT_EQ(bureau_->filtres[0].extensions, GetParam().filtre.extensions);
  EXPECT_EQ(bureau_->filtres[0].typesMime, GetParam().filtre.typesMime);
  EXPECT_EQ(bureau_->multiples[0], GetParam().plusieurs);
}

INSTANTIATE_TEST_SUITE_P(Table, FiltresDesSelecteurs, ::testing::ValuesIn(casFiltres),
                         [](const auto& info) { return std::string(info.param.operation); });

// `choix` is left empty, which is a cancelled dialog. Pickers of one file turn that into nullopt
// and pickers of several into an empty list; neither may throw, since cancelling is not an error.
TEST_F(Appareil_, AnnulerNeDonneRienOuUneListeVide) {
  EXPECT_EQ(essais::attendre(appareil_->choisirFichierProjet()), std::nullopt);
  EXPECT_EQ(essais::attendre(appareil_->choisirImage()), std::nullopt);
  EXPECT_EQ(essais::attendre(appareil_->prendrePhoto()), std::nullopt);
  EXPECT_EQ(essais::attendre(appareil_->filmerVideo()), std::nullopt);
  EXPECT_TRUE(essais::attendre(appareil_->choisirPiecesIa()).isEmpty());
  EXPECT_TRUE(essais::attendre(appareil_->choisirDocumentsRemplis()).isEmpty());
}

TEST_F(Appareil_, LeFichierDeProjetEstDonneParSonCheminSansEtreLu) {
  // The file is deliberately not created. Getting its path back shows that this picker does not
  // open it, unlike choisirFichierDonnees, which throws for a missing file.
  bureau_->choix = {fichiers_.filePath("absent.tessamuro")};
  EXPECT_EQ(essais::attendre(appareil_->choisirFichierProjet()), fichiers_.filePath("absent.tessamuro"));
}

TEST_F(Appareil_, LesFichiersChoisisSontLusEntiersAvecLeurType) {
  // Upper-case extensions must be recognised like lower-case ones. The gif is outside this
  // picker's filter and is there for the fallback: an extension it does not know is given as
  // image/jpeg.
  bureau_->choix = {fichier("SCAN.PDF", "%PDF"), fichier("page.JPG", "jpg"), fichier("page.gif", "gif"),
                    fichier("page.png", "png")};
  const QList<FichierRecu> documents = essais::attendre(appareil_->choisirDocumentsRemplis());
  ASSERT_EQ(documents.size(), 4);
  EXPECT_EQ(documents[0], (FichierRecu{"SCAN.PDF", "%PDF", "application/pdf", std::nullopt}));
  EXPECT_EQ(documents[1].type, "image/jpeg");
  EXPECT_EQ(documents[2].type, "image/jpeg");
  EXPECT_EQ(documents[3].type, "image/png");

  // Here the fallback is another one: a name without extension and an unknown extension both give
  // application/octet-stream, where choisirDocumentsRemplis gives image/jpeg. The two pickers
  // therefore cannot share one default type.
  bureau_->choix = {fichier("notes"), fichier("Rapport.DOCX"), fichier("lisez.md"), fichier("son.OGG"),
                    fichier("x.exe")};
  const QList<FichierRecu> pieces = essais::attendre(appareil_->choisirPiecesIa());
  ASSERT_EQ(pieces.size(), 5);
  EXPECT_EQ(pieces[0].nom, "notes");
  EXPECT_EQ(pieces[0].type, "application/octet-stream");
  EXPECT_EQ(pieces[1].type, word);
  EXPECT_EQ(pieces[2].type, "text/plain");
  EXPECT_EQ(pieces[3].type, "audio/ogg");
  EXPECT_EQ(pieces[4].type, "application/octet-stream");
  EXPECT_FALSE(pieces[0].onde.has_value());

  bureau_->choix = {fichier("IMG.PNG", "png!")};
  EXPECT_EQ(essais::attendre(appareil_->prendrePhoto()), (FichierRecu{"IMG.PNG", "png!", "image/png", std::nullopt}));
  bureau_->choix = {fichier("photo.jpeg")};
  EXPECT_EQ(essais::attendre(appareil_->photographierDocument())->type, "image/jpeg");

  // Naming std::pair in the first element fixes the type of the list, and the other braces convert
  // to it. The m4v extension is reported as video/mp4 and has no type of its own, while mov keeps
  // video/quicktime.
  for (auto [nom, type] : {std::pair{"clip.M4V", "video/mp4"}, {"clip.MOV", "video/quicktime"},
                           {"clip.3gp", "video/3gpp"}, {"clip.webm", "video/webm"}, {"clip.mp4", "video/mp4"}}) {
    bureau_->choix = {fichier(nom)};
    EXPECT_EQ(essais::attendre(appareil_->filmerVideo())->type, type) << nom;
  }

  // Large enough for the size check to show a read that stopped after a first block.
  bureau_->choix = {fichier("enquete.xlsx", QByteArray(300000, 'x'))};
  const std::optional<FichierChoisi> donnees = essais::attendre(appareil_->choisirFichierDonnees());
  ASSERT_TRUE(donnees.has_value());
  EXPECT_EQ(donnees->nom, "enquete.xlsx");
  EXPECT_EQ(donnees->octets.size(), 300000);
}

TEST_F(Appareil_, UnFichierChoisiIllisibleEstUneErreurPourLEcran) {
  // The path is inside an existing folder but the file was not created, like one removed between
  // the pick and the read.
  bureau_->choix = {fichiers_.filePath("disparu.csv")};
  // A try block instead of EXPECT_THROW, because the exception itself is examined: its reason,
  // then its sentence. FAIL covers the case where nothing is thrown.
  try {
    essais::attendre(appareil_->choisirFichierDonnees());
    FAIL() << "no error";
  } catch (const ErreurAppareil& e) {
    EXPECT_EQ(e.raison(), RaisonErreurAppareil::lecture);
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    EXPECT_EQ(e.message(), QString::fromUtf8("Le fichier « disparu.csv » n'a pas pu être lu."));
    // The same exception is asked again after the language changes. The sentence must be composed
    // when message() is called, from the language then installed; text fixed at the throw would
    // still be French here.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
    EXPECT_EQ(e.message(), QString::fromUtf8("The file “disparu.csv” could not be read."));
  }
}

// A picked file larger than any import reads is refused before a byte of it
// is read, by every picker, single or several: 104857600 bytes are read,
// one more is too large. The files are sparse: they take no room.
TEST_F(Appareil_, UnFichierChoisiTropGrosEstRefuseSansEtreLu) {
  // Resizing the open file extends it without writing its bytes. EXPECT is used because the lambda
  // returns a value, and an ASSERT would need it to return nothing.
  const auto creux = [&](const QString& nom, qint64 taille) {
    const QString chemin = fichiers_.filePath(nom);
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(taille));
    return chemin;
  };
  const QString juste = creux("juste.sav", limites_import::limiteFichierZip);
  const QString trop = creux("film.mp4", limites_import::limiteFichierZip + 1);
  // The limit itself is still allowed: a file of exactly limiteFichierZip bytes must come back
  // whole, and the refusals below start one byte higher.
  bureau_->choix = {juste};
  EXPECT_EQ(essais::attendre(appareil_->choisirFichierDonnees())->octets.size(), limites_import::limiteFichierZip);
  // The pickers return different types, so each is wrapped in a function returning nothing and one
  // loop can run them. choisirFichierProjet has no place here, as it gives a path without reading
  // the file.
  const std::pair<const char*, std::function<void()>> pickers[] = {
      {"choisirFichierDonnees", [&] { essais::attendre(appareil_->choisirFichierDonnees()); }},
      {"choisirFichierTexte", [&] { essais::attendre(appareil_->choisirFichierTexte()); }},
      {"choisirFichierQda", [&] { essais::attendre(appareil_->choisirFichierQda()); }},
      {"choisirImage", [&] { essais::attendre(appareil_->choisirImage()); }},
      {"filmerVideo", [&] { essais::attendre(appareil_->filmerVideo()); }},
      {"choisirPiecesIa", [&] { essais::attendre(appareil_->choisirPiecesIa()); }},
      {"choisirDocumentsRemplis", [&] { essais::attendre(appareil_->choisirDocumentsRemplis()); }},
  };
  for (const auto& [nom, choisir] : pickers) {
    // Several files: the one too large among them refuses the pick.
    bureau_->choix = {trop};
    // The names are compared as QByteArray because == on two `const char*` compares addresses. The
    // small file goes in front, so the large one is second and a picker that checked only its
    // first file would be caught.
    if (QByteArray(nom) == "choisirPiecesIa" || QByteArray(nom) == "choisirDocumentsRemplis")
      bureau_->choix.prepend(fichier("petit.png"));
    // ADD_FAILURE records the failure without leaving the test, so the remaining pickers are still
    // tried. An exception of another type is not caught here and fails the test as a whole.
    try {
      choisir();
      ADD_FAILURE() << nom << ": read";
    } catch (const ErreurTailleImport& e) {
      // False because the limit passed is that of the file as it lies on disk, not of its content
      // once uncompressed.
      EXPECT_FALSE(e.decompresse()) << nom;
    }
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  EXPECT_EQ(texteFichierTropGros(), "This file is too large: Tessamuro imports files of up to 100 MB, none of whose "
                                    "parts exceeds 200 MB once uncompressed. Make it smaller or split it, then try "
                                    "again.");
  // The installed language belongs to the process and not to the fixture, so it outlasts this
  // test; French is what the tests run after it find.
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

TEST(ErreurAppareil, UnePhraseDansChaqueLangue) {
  struct Cas {
    ErreurAppareil erreur;
    const char* francais;
    const char* anglais;
  };
  // The first case gives a full path and expects only the file name in the sentence. The others
  // differ by the last argument: left out, the sentence speaks of the whole document; given, it
  // names that page, counted from 1.
  const Cas cas[] = {
      {ErreurAppareil(RaisonErreurAppareil::ecriture, "/media/cle/rapport.pdf"),
       "Le fichier « rapport.pdf » n'a pas pu être enregistré. Vérifiez qu'il reste de la place et que ce "
       "dossier accepte l'écriture.",
       "The file “rapport.pdf” could not be saved. Check that there is space left and that this folder can be "
       "written to."},
      {ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString()), "Ce document PDF n'a pas pu être lu.",
       "This PDF document could not be read."},
      {ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), 1),
       "La page 1 de ce document PDF n'a pas pu être lue.", "Page 1 of this PDF document could not be read."},
      {ErreurAppareil(RaisonErreurAppareil::pdfIllisible, QString(), 2),
       "La page 2 de ce document PDF n'a pas pu être lue.", "Page 2 of this PDF document could not be read."},
  };
  for (const Cas& c : cas) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    EXPECT_EQ(c.erreur.message(), QString::fromUtf8(c.francais));
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
    EXPECT_EQ(c.erreur.message(), QString::fromUtf8(c.anglais));
  }
}

TEST_F(Appareil_, SansCapteurNiLecteurDeTexte) {
  EXPECT_FALSE(essais::attendre(appareil_->releverPosition()).has_value());
  EXPECT_FALSE(essais::attendre(appareil_->reconnaitreTexte("png", "fr")).has_value());
  // The two calls must answer by themselves: an empty list shows that neither fell back on asking
  // the user for a file.
  EXPECT_TRUE(bureau_->filtres.isEmpty());
  EXPECT_EQ(appareil_->identifiant(), "id-42");
}

// --- Saving ------------------------------------------------------------------

TEST_F(Appareil_, EnregistrerProposeUnNomSurEtAjouteLExtension) {
  // The chosen name has no extension, so the one of the proposed name is added and the file is
  // written as "mon rapport.pdf". The caller is not told of the change; it only gets true.
  bureau_->emplacement = fichiers_.filePath("mon rapport");
  EXPECT_TRUE(essais::attendre(appareil_->enregistrer("%PDF-1.7", "rapport.pdf")));
  EXPECT_EQ(bureau_->filtres.last(), (FiltreFichiers{"PDF", {"pdf"}, {}}));
  EXPECT_EQ(bureau_->nomsProposes.last(), "rapport.pdf");
  EXPECT_EQ(lire(fichiers_.filePath("mon rapport.pdf")), "%PDF-1.7");

  // A chosen name with an extension is kept; a file there is replaced.
  ecrire(fichiers_.filePath("a.csv"), "ancien contenu plus long");
  bureau_->emplacement = fichiers_.filePath("a.csv");
  // The proposed name is cleaned before the dialog sees it: the folders up to the last backslash
  // go, then the leading dots, and the colon and question mark do not survive, leaving "données
  // 2024 .csv". The filter still comes from the extension, csv.
  EXPECT_TRUE(essais::attendre(appareil_->enregistrer("x;y", "C:\\Users\\ana\\..données: 2024?.csv")));
  EXPECT_EQ(bureau_->nomsProposes.last(), QString::fromUtf8("données 2024 .csv"));
  EXPECT_EQ(bureau_->filtres.last(), (FiltreFichiers{"CSV", {"csv"}, {}}));
  // The old content was longer than the new on purpose: written over without being cut, the file
  // would read "x;yien contenu plus long".
  EXPECT_EQ(lire(fichiers_.filePath("a.csv")), "x;y");

  // An empty location is a cancelled dialog and answers false, whereas a write that fails throws,
  // so callers can keep silent in the first case and show a message in the second.
  bureau_->emplacement.clear();
  EXPECT_FALSE(essais::attendre(appareil_->enregistrer("z", "b.txt")));
}

TEST_F(Appareil_, UneEcritureImpossibleEstUneErreurEtNeLaisseRien) {
  // The parent folder does not exist. Saving must report that and not create the folder, which the
  // last check would find.
  bureau_->emplacement = fichiers_.filePath("absent/rapport.pdf");
  EXPECT_THROW(essais::attendre(appareil_->enregistrer("%PDF", "rapport.pdf")), ErreurAppareil);
  EXPECT_FALSE(QFileInfo::exists(fichiers_.filePath("absent")));
}

TEST_F(Appareil_, EnvoyerUnFichierLeCopieSaufSurLuiMeme) {
  const QString projet = fichier("Enquête.tessamuro", "SQLite format 3");
  bureau_->emplacement = fichiers_.filePath("copie");
  EXPECT_TRUE(essais::attendre(appareil_->envoyerFichier(projet, QString::fromUtf8("Enquête.tessamuro"))));
  EXPECT_EQ(bureau_->filtres.last(), (FiltreFichiers{"Tessamuro", {"tessamuro"}, {}}));
  EXPECT_EQ(lire(fichiers_.filePath("copie.tessamuro")), "SQLite format 3");

  // The file itself, named directly or through another path: nothing copied.
  for (const QString& meme : {projet, fichiers_.path() + "/./Enquête.tessamuro"}) {
    // The second path differs as text but leads to the same file, so comparing strings is not
    // enough. Opening the target for writing would empty the project before it was read; hence the
    // content is checked after each turn, and the answer is still true.
    bureau_->emplacement = meme;
    EXPECT_TRUE(essais::attendre(appareil_->envoyerFichier(projet, "Enquête.tessamuro")));
    EXPECT_EQ(lire(projet), "SQLite format 3");
  }

  bureau_->emplacement.clear();
  EXPECT_FALSE(essais::attendre(appareil_->envoyerFichier(projet, "x.tessamuro")));
  // The target could be written this time and the source is what is missing; that is an error too,
  // not the false of a cancelled dialog.
  bureau_->emplacement = fichiers_.filePath("autre.tessamuro");
  EXPECT_THROW(essais::attendre(appareil_->envoyerFichier(fichiers_.filePath("absent.tessamuro"), "x.tessamuro")),
               ErreurAppareil);
}

// What is saved for the user may hold personal answers: the user's alone,
// also when it replaces a file readable by all.
TEST_F(Appareil_, CeQuiEstEnregistreNEstLisibleQueParLUtilisateur) {
  // With this mask a file created the ordinary way gets 0666 less 022, that is 0644. A result of
  // 0600 therefore comes from the device's code and not from a strict mask in the account running
  // the tests. The mask belongs to the process, so the old one is kept to be put back.
  const mode_t umaskAvant = ::umask(022);
  const QString projet = fichier("Enquête.tessamuro", "SQLite format 3");
  // The source is made readable by all so that a copy which took over its permissions would show
  // up as 0644.
  ASSERT_EQ(::chmod(QFile::encodeName(projet).constData(), 0644), 0);
  const QString existant = fichier("ancien.zip", "ancien");
  ASSERT_EQ(::chmod(QFile::encodeName(existant).constData(), 0644), 0);
  // Three ways a saved file comes about: created, written over an existing one, and copied from a
  // project. The calls are stored as functions because each must run after its own target has been
  // set in the loop.
  const struct {
    const char* nom;
    QString cible;
    std::function<bool()> enregistrer;
  } cas[] = {
      {"export", fichiers_.filePath("export.zip"), [&] { return essais::attendre(appareil_->enregistrer("PK", "export.zip")); }},
      {"replaced export", existant, [&] { return essais::attendre(appareil_->enregistrer("PK", "ancien.zip")); }},
      {"project copy", fichiers_.filePath("copie.tessamuro"),
       [&] { return essais::attendre(appareil_->envoyerFichier(projet, "Enquête.tessamuro")); }},
  };
  for (const auto& c : cas) {
    bureau_->emplacement = c.cible;
    EXPECT_TRUE(c.enregistrer()) << c.nom;
    struct stat etat{};
    ASSERT_EQ(::stat(QFile::encodeName(c.cible).constData(), &etat), 0) << c.nom;
    EXPECT_EQ(etat.st_mode & 07777, 0600u) << c.nom;
  }
  ::umask(umaskAvant);
}

// The bytes are not a complete PDF, yet they must reach the desktop unchanged: the device passes
// them on without parsing or rewriting them.
TEST_F(Appareil_, ImprimerPasseLeDocumentTelQuel) {
  EXPECT_TRUE(essais::attendre(appareil_->imprimer("%PDF-1.4 x", "Questionnaire")));
  ASSERT_EQ(bureau_->imprimes.size(), 1);
  EXPECT_EQ(bureau_->imprimes[0], std::pair(QByteArray("%PDF-1.4 x"), QString("Questionnaire")));
}

// --- Opened copies ---------------------------------------------------------

TEST_F(Appareil_, OuvrirFichierEcritUneCopiePriveeEtLaConfieAuBureau) {
  // The copy's name is built from both arguments: the spaces are dropped from the given name, and
  // .jpeg becomes .jpg for the type image/jpeg.
  EXPECT_TRUE(essais::attendre(appareil_->ouvrirFichier("jpeg!", "Photo de la maison.jpeg", "image/jpeg")));
  const QString copie = QDir(ouverts()).filePath("Photodelamaison.jpg");
  EXPECT_EQ(bureau_->fichiersOuverts, QStringList{copie});
  EXPECT_EQ(lire(copie), "jpeg!");
  // The file and both folders above it are checked separately, since a private file in an open
  // folder would still let others see its name.
  EXPECT_EQ(mode(copie), 0600u);
  EXPECT_EQ(mode(ouverts()), 0700u);
  EXPECT_EQ(mode(appareil_->dossierTemporaire()), 0700u);

  // The same attachment again: a new name, the first copy untouched.
  EXPECT_TRUE(essais::attendre(appareil_->ouvrirFichier("autre", "Photo de la maison.jpeg", "image/jpeg")));
  ASSERT_EQ(bureau_->fichiersOuverts.size(), 2);
  // A name already taken gets a hyphen and a run of at least 13 digits before the extension, so
  // the first copy, which a program may still have open, is not overwritten.
  EXPECT_TRUE(QRegularExpression("/Photodelamaison-\\d{13,}\\.jpg$").match(bureau_->fichiersOuverts[1]).hasMatch())
      << bureau_->fichiersOuverts[1].toStdString();
  EXPECT_EQ(lire(copie), "jpeg!");
  EXPECT_EQ(lire(bureau_->fichiersOuverts[1]), "autre");

  essais::attendre(appareil_->viderCopiesOuvertes());
  EXPECT_TRUE(QDir(ouverts()).isEmpty());
}

TEST_F(Appareil_, UnTypeQuiNeSOuvrePasNEcritRien) {
  // The type is checked before anything touches the disk: not only is the desktop left unasked,
  // even the folder of copies must not appear.
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirFichier("PK", "archive.zip", "application/zip")));
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirFichier("MZ", "setup.exe", "application/octet-stream")));
  EXPECT_TRUE(bureau_->fichiersOuverts.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(ouverts()));
}

TEST_F(Appareil_, UnDossierDeCopiesPlanteEstRefuse) {
  QTemporaryDir piege;
  // The parent folder has to exist first, otherwise the link below could not be created and the
  // test would check nothing.
  ASSERT_TRUE(QDir().mkpath(appareil_->dossierTemporaire()));
  ASSERT_TRUE(QFile::link(piege.path(), ouverts()));
  // A PDF would normally be opened, so the refusal comes from the folder being a symbolic link.
  // The two checks that follow make sure that nothing was written through the link and that the
  // desktop was not asked.
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirFichier("x", "a.pdf", "application/pdf")));
  EXPECT_TRUE(QDir(piege.path()).isEmpty());
  EXPECT_TRUE(bureau_->fichiersOuverts.isEmpty());
}

TEST_F(Appareil_, UnBureauQuiNOuvrePasRepondFaux) {
  // The result is the desktop's own answer; having prepared the copy is not enough for true.
  bureau_->reussite = false;
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirFichier("x", "notes.txt", "")));
}

// --- Web pages -------------------------------------------------------------

struct CasSite {
  const char* adresse;
  const char* ouverte;  // nullptr: refused, nothing opened
};

class OuvrirSite : public Appareil_, public ::testing::WithParamInterface<CasSite> {};

TEST_P(OuvrirSite, SeulesLesPagesHttpsDuSiteSOuvrent) {
  const bool resultat = essais::attendre(appareil_->ouvrirSite(QString::fromUtf8(GetParam().adresse)));
  if (GetParam().ouverte) {
    EXPECT_TRUE(resultat);
    ASSERT_EQ(bureau_->adresses.size(), 1);
    // Compared in fully encoded form, the text a browser would be given, so a difference in
    // escaping is not hidden by QUrl's readable form.
    EXPECT_EQ(bureau_->adresses[0].toString(QUrl::FullyEncoded), GetParam().ouverte);
  } else {
    EXPECT_FALSE(resultat);
    EXPECT_TRUE(bureau_->adresses.isEmpty());
  }
}

const CasSite casSites[] = {
    {"https://tessamuro.example/aide", "https://tessamuro.example/aide?app=1"},
    {"https://tessamuro.example/page?a=2", "https://tessamuro.example/page?a=2&app=1"},
    {"https://tessamuro.example/p?app=0&b=3", "https://tessamuro.example/p?b=3&app=1"},
    {"https://tessamuro.example/mentions-legales.html#application",
     "https://tessamuro.example/mentions-legales.html?app=1#application"},
    {"https://TESSAMURO.example/", "https://tessamuro.example/?app=1"},
    {"https://tessamuro.example/docs/guide.pdf", "https://tessamuro.example/docs/guide.pdf"},
    {"https://tessamuro.example/docs/guide.pdf?v=2", "https://tessamuro.example/docs/guide.pdf?v=2"},
    {"http://tessamuro.example/aide", nullptr},
    {"https://www.openstreetmap.org/copyright", nullptr},
    {"https://tessamuro.example.evil.org/", nullptr},
    {"https://evil.org/tessamuro.example", nullptr},
    {"https://tessamuro.example@evil.org/", nullptr},
    {"file:///etc/passwd", nullptr},
    {"javascript:alert(1)", nullptr},
    {"tessamuro.example/aide", nullptr},
    {"https://tes samuro.example/", nullptr},
    {"", nullptr},
    {"https://", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, OuvrirSite, ::testing::ValuesIn(casSites));

TEST_F(Appareil_, LaPageDAttributionDeLaCarteSOuvreTelleQuelle) {
  // Without an attribution page in the build, none opens.
  EXPECT_TRUE(adresseAttributionParDefaut().isEmpty());
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirSite("https://www.openstreetmap.org/copyright")));
  // Once set, this one address is accepted although its host is not the site's, and it is opened
  // as written, without app=1.
  appareil_->setAdresseAttribution("https://donnees.example/copyright");
  EXPECT_TRUE(essais::attendre(appareil_->ouvrirSite("https://donnees.example/copyright")));
  ASSERT_EQ(bureau_->adresses.size(), 1);
  EXPECT_EQ(bureau_->adresses[0].toString(QUrl::FullyEncoded), "https://donnees.example/copyright");
  // That page alone, exactly: not its neighbours, not another scheme.
  for (const char* autre : {"https://donnees.example/copyright/", "https://donnees.example/", "https://donnees.example/x",
                            "http://donnees.example/copyright"})
    EXPECT_FALSE(essais::attendre(appareil_->ouvrirSite(autre))) << autre;
  // An attribution setting that is not https opens nothing.
  appareil_->setAdresseAttribution("http://donnees.example/copyright");
  EXPECT_FALSE(essais::attendre(appareil_->ouvrirSite("http://donnees.example/copyright")));
  // Still one: the count covers the near misses and the http setting together, so none of them
  // reached the desktop.
  EXPECT_EQ(bureau_->adresses.size(), 1);
}

TEST(HoteSite, VientDuReglageDeConstruction) {
  EXPECT_EQ(hoteSiteParDefaut(), QUrl(TESSAMURO_SITE).host());
  // Needed beside the comparison above: with a setting that has no host, both sides would be empty
  // and equal.
  EXPECT_FALSE(hoteSiteParDefaut().isEmpty());
}

// --- PDF pages and printing ---------------------------------------------------

TEST_F(Appareil_, LesPagesDUnPdfA4SontDesImagesA150Ppp) {
  const QList<QByteArray> pages = essais::attendre(appareil_->pagesDuPdf(pdfA4(2)));
  ASSERT_EQ(pages.size(), 2);
  for (const QByteArray& png : pages) {
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    const QImage image = QImage::fromData(png, "PNG");
    // A4 is 210 × 297 mm; at 150 dots per inch that is 210 / 25.4 × 150 = 1240.2 by 297 / 25.4 ×
    // 150 = 1753.9, rounded to whole pixels.
    EXPECT_EQ(image.size(), QSize(1240, 1754));
  }
  // The page number drawn on each page shows in its picture.
  EXPECT_NE(QImage::fromData(pages[0], "PNG"), QImage::fromData(pages[1], "PNG"));
  QDir().mkpath(TM_SORTIES_TESTS);
  QFile sortie(TM_SORTIES_TESTS "/page-pdf-a4.png");
  // The picture is kept for looking at. Failing to write it is not a failure of the test, hence
  // the plain if.
  if (sortie.open(QIODevice::WriteOnly)) sortie.write(pages[1]);
  // The document's passage through the temporary folder left nothing behind.
  EXPECT_TRUE(QDir(appareil_->dossierTemporaire()).isEmpty());
}

TEST_F(Appareil_, UnePhotoEnPdfRendueA2400PixelsAuPlus) {
  // A phone photo put in a PDF at its own size: a page of 3000 × 4000 points
  // would be 6250 × 8333 pixels at 150 dpi; it comes out at 1800 × 2400.
  QTemporaryDir d;
  const QString chemin = d.filePath("photo.pdf");
  {
    QPdfWriter ecrivain(chemin);
    ecrivain.setPageSize(QPageSize(QSizeF(3000, 4000), QPageSize::Point));
    // Without margins the drawing starts at the corner of the page, and at 72 dots per inch one
    // unit is one point, so the rectangle of 1500 × 2000 covers exactly half the page each way.
    ecrivain.setPageMargins(QMarginsF(0, 0, 0, 0));
    ecrivain.setResolution(72);
    QPainter peintre(&ecrivain);
    peintre.fillRect(QRect(0, 0, 1500, 2000), Qt::black);
  }
  const QList<QByteArray> pages = essais::attendre(appareil_->pagesDuPdf(lire(chemin)));
  ASSERT_EQ(pages.size(), 1);
  const QImage image = QImage::fromData(pages[0], "PNG");
  EXPECT_EQ(image.size(), QSize(1800, 2400));
  // The whole page, scaled: its dark top-left quarter stays a quarter.
  EXPECT_LT(qGray(image.pixel(880, 1180)), 40);
  // At 1800 × 2400 the dark quarter ends at 900 × 1200. The two pixels lie 20 inside and 20
  // outside that corner, far enough from the edge for smoothing not to matter; a page cropped
  // instead of scaled would be dark at both.
  EXPECT_GT(qGray(image.pixel(920, 1220)), 215);
}

TEST_F(Appareil_, UnPdfIllisibleNeDonneAucunePage) {
  try {
    essais::attendre(appareil_->pagesDuPdf("ceci n'est pas un PDF"));
    FAIL() << "no error";
  } catch (const ErreurAppareil& e) {
    EXPECT_EQ(e.raison(), RaisonErreurAppareil::pdfIllisible);
  }
  // The temporary folder must be empty after a failure as well, so the cleaning cannot depend on
  // the document having loaded.
  EXPECT_TRUE(QDir(appareil_->dossierTemporaire()).isEmpty());
}

TEST(ImprimerPdfSur, ChaquePageDuDocumentSortSurLImprimante) {
  QTemporaryDir d;
  QPrinter imprimante(QPrinter::HighResolution);
  // A printer that writes a PDF needs no device, and its output can be loaded again to count the
  // pages. Its paper is Letter while the document is A4, so the count must not depend on the two
  // sizes agreeing.
  imprimante.setOutputFormat(QPrinter::PdfFormat);
  imprimante.setOutputFileName(d.filePath("sortie.pdf"));
  imprimante.setPageSize(QPageSize(QPageSize::Letter));
  ASSERT_TRUE(services_bureau::imprimerPdfSur(imprimante, pdfA4(3), d.filePath("tmp")));
  QPdfDocument sortie;
  ASSERT_EQ(sortie.load(d.filePath("sortie.pdf")), QPdfDocument::Error::None);
  EXPECT_EQ(sortie.pageCount(), 3);

  QPrinter autre(QPrinter::HighResolution);
  autre.setOutputFormat(QPrinter::PdfFormat);
  autre.setOutputFileName(d.filePath("rien.pdf"));
  // The document has to be loaded before painting on the printer begins: starting a painter on a
  // PDF printer creates its output file, and an unreadable document must leave none.
  EXPECT_FALSE(services_bureau::imprimerPdfSur(autre, "pas un PDF", d.filePath("tmp")));
  EXPECT_FALSE(QFileInfo::exists(d.filePath("rien.pdf")));
}

// --- The real dialogs ----------------------------------------------------------

TEST(ServicesBureauQt, LeFiltreOffreChaqueExtensionDansLesDeuxCasses) {
  EXPECT_EQ(services_bureau::filtreQt(filtreImage()), "Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)");
  EXPECT_EQ(services_bureau::filtreQt({"X", {"3gp"}, {}}), "X (*.3gp *.3GP)");
}

TEST(ServicesBureauQt, LeDialogueDOuvertureRendLeFichierChoisiOuRien) {
  QTemporaryDir d;
  ecrire(d.filePath("IMG.PNG"), "png");
  ServicesBureauQt bureau;
  for (const bool accepter : {true, false}) {
    // A QCoro task runs at once up to its first wait, so the dialog is already showing when the
    // call returns and can be looked for without running the event loop.
    auto tache = bureau.choisirFichiers(filtreImage(), false);
    QFileDialog* dialogue = nullptr;
    // The service gives no access to its dialog, so it is found among the application's windows;
    // the visibility test skips a closed one not yet deleted.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) dialogue = f;
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->nameFilters(), QStringList{"Images (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG)"});
    dialogue->setDirectory(d.path());
    dialogue->selectFile(d.filePath("IMG.PNG"));
    // accept() is public on QDialog and reaches the file dialog's own.
    if (accepter) static_cast<QDialog*>(dialogue)->accept(); else dialogue->reject();
    // Awaited only once the dialog has been answered: nobody else would close it, and waiting
    // earlier would not end. The task is moved because it cannot be copied.
    const QStringList choisis = essais::attendre(std::move(tache));
    EXPECT_EQ(choisis, accepter ? QStringList{d.filePath("IMG.PNG")} : QStringList()) << accepter;
    // A deferred deletion is otherwise left to the event loop. Forcing it here removes the closed
    // dialog before the next turn searches the windows again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The visible file dialog, or null.
QFileDialog* dialogueOuvert() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) return f;
  // Null lets the caller stop with ASSERT_NE before using the pointer. The search returns the
  // first match, so it is meant for one open dialog at a time.
  return nullptr;
}

// The text of the dialog's accept button ("&Open", "&Save", …).
QString boutonAccepter(QFileDialog& dialogue) {
  auto* boutons = dialogue.findChild<QDialogButtonBox*>();
  if (!boutons) return {};
  // Found by its role, since the text is what the tests compare and it changes with the language.
  // An empty string, which matches no expected label, means that no such button was found.
  for (QAbstractButton* b : boutons->buttons())
    if (boutons->buttonRole(b) == QDialogButtonBox::AcceptRole) return b->text();
  return {};
}

TEST(ServicesBureauQt, LesDialoguesPartentDesDocumentsPuisDuDernierDossierUtilise) {
  QTemporaryDir d;
  QDir().mkpath(d.filePath("Documents"));
  QDir().mkpath(d.filePath("recus"));
  ecrire(d.filePath("recus/enquete.tessamuro"), "x");
  ServicesBureauQt bureau({}, d.filePath("Documents"));
  // Cancelled: the folder stays; chosen: the next dialog starts in the chosen file's folder.
  auto ouvrir = bureau.choisirFichiers({"Projets", {"tessamuro"}, {}}, false);
  QFileDialog* dialogue = dialogueOuvert();
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->directory().absolutePath(), d.filePath("Documents"));
  dialogue->reject();
  EXPECT_TRUE(essais::attendre(std::move(ouvrir)).isEmpty());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // A cancelled dialog must not move the starting folder, even though a user may have browsed
  // elsewhere in it.
  EXPECT_EQ(bureau.dossier(), d.filePath("Documents"));

  ouvrir = bureau.choisirFichiers({"Projets", {"tessamuro"}, {}}, false);
  dialogue = dialogueOuvert();
  ASSERT_NE(dialogue, nullptr);
  dialogue->setDirectory(d.filePath("recus"));
  dialogue->selectFile(d.filePath("recus/enquete.tessamuro"));
  static_cast<QDialog*>(dialogue)->accept();
  // QFileDialog stays open when it does not accept the selection. Stopping here gives a clear
  // failure, where awaiting the task would hang on a dialog nobody answers.
  ASSERT_FALSE(dialogue->isVisible());
  EXPECT_EQ(essais::attendre(std::move(ouvrir)), QStringList{d.filePath("recus/enquete.tessamuro")});
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  auto enregistrer = bureau.choisirEmplacement({"PDF", {"pdf"}, {}}, "rapport.pdf");
  dialogue = dialogueOuvert();
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->directory().absolutePath(), d.filePath("recus"));
  // Nothing is selected by hand: accepting takes the proposed name in the current folder, which
  // gives recus/rapport.pdf. No such file exists there, so no question about replacing it comes
  // up.
  static_cast<QDialog*>(dialogue)->accept();
  ASSERT_FALSE(dialogue->isVisible());
  EXPECT_EQ(essais::attendre(std::move(enregistrer)), d.filePath("recus/rapport.pdf"));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // With no Documents folder, the home folder.
  qputenv("XDG_DOCUMENTS_DIR", d.filePath("absent").toUtf8());
  const QString depart = services_bureau::dossierDeDepart();
  qunsetenv("XDG_DOCUMENTS_DIR");
  EXPECT_TRUE(QFileInfo(depart).isDir()) << depart.toStdString();
}

TEST(ServicesBureauQt, LesDialoguesDuSystemeParlentLaLangueDeLInterface) {
  // The rows form a sequence, not independent cases: the installed translations carry over from
  // one to the next, so reordering them changes what is tested.
  struct Cas {
    QLocale::Language langue;
    const char* ouvrir;
    const char* enregistrer;
  } cas[] = {{QLocale::French, "&Ouvrir", "&Enregistrer"},
             {QLocale::English, "&Open", "&Save"},
             // Back to French, then French again: the catalogue kept, not lost.
             {QLocale::French, "&Ouvrir", "&Enregistrer"},
             {QLocale::French, "&Ouvrir", "&Enregistrer"},
             {QLocale::English, "&Open", "&Save"}};
  QTemporaryDir d;
  ServicesBureauQt bureau({}, d.path());
  for (const auto& c : cas) {
    // Installed before the dialog is created, because its buttons take their text when they are
    // built. The answer must be true even when the language is already the current one, as in the
    // second French row in a row.
    EXPECT_TRUE(traductions_qt::installer(QLocale(c.langue)));
    auto ouvrir = bureau.choisirFichiers({"Projets", {"tessamuro"}, {}}, false);
    QFileDialog* dialogue = dialogueOuvert();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(boutonAccepter(*dialogue), c.ouvrir);
    QDir().mkpath(TM_SORTIES_TESTS "/dialogues-systeme");
    dialogue->grab().save(QStringLiteral(TM_SORTIES_TESTS "/dialogues-systeme/ouvrir-%1.png")
                              .arg(QLocale::languageToCode(c.langue)));
    dialogue->reject();
    essais::attendre(std::move(ouvrir));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An empty filter is enough, as only the label of the button is looked at.
    auto enregistrer = bureau.choisirEmplacement({}, "a.pdf");
    dialogue = dialogueOuvert();
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(boutonAccepter(*dialogue), c.enregistrer);
    dialogue->reject();
    essais::attendre(std::move(enregistrer));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The English text is the source text itself, so getting it back shows that no French catalogue
  // is still answering after the last row.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Open");
}

// An opener that writes what it was given, then answers as told.
QString ouvreurFactice(const QTemporaryDir& d, const QString& nom, const QString& fin) {
  // Writes a small shell script that stands for the opener. It stores its first argument in a file
  // beside itself, its own path plus ".recu", then runs `fin`, which decides the exit status. Each
  // script needs its own name, or the records would overwrite one another.
  const QString chemin = d.filePath(nom);
  QFile f(chemin);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // printf with '%s' adds no line break, so the record can be compared exactly with what was
  // passed. QString's arg replaces only %1 and leaves that %s alone.
  f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.recu\"\n%1\n").arg(fin).toUtf8());
  // Closed before use: Linux refuses to run a file that is still open for writing, and the text
  // may still be in the buffer.
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return chemin;
}

// Whether a program took the document is what the opener says by its exit
// status, not that it could be started: xdg-open ends with 3 when no program
// is known for the type, 4 when the one tried failed; it waits for a viewer
// it started, so one still running when the patience ends has opened it.
TEST(ServicesBureauQt, OuvrirDitSiUnProgrammeAPrisLeDocument) {
  QTemporaryDir d;
  struct Cas {
    const char* nom;
    const char* fin;
    // How long the service waits for the opener to end. The first three rows allow a minute, ample
    // for a script that exits at once; the last allows none, so the opener is still running when
    // the wait is over and counts as having opened the document.
    int patienceMs;
    bool ouvert;
  } cas[] = {
      {"pris", "exit 0", 60000, true},
      {"aucun-programme", "exit 3", 60000, false},
      {"echec", "exit 4", 60000, false},
      {"visionneuse-ouverte", "exec sleep 600", 0, true},
  };
  for (const auto& c : cas) {
    const QString programme = ouvreurFactice(d, c.nom, c.fin);
    ServicesBureauQt bureau({programme, std::chrono::milliseconds(c.patienceMs)}, d.path());
    EXPECT_EQ(essais::attendre(bureau.ouvrirFichier(d.filePath("guide.pdf"))), c.ouvert) << c.nom;
    // With no patience the answer can come before the script has written its record, so that row
    // is not read back. The name is compared as a string_view, since == on `const char*` would
    // compare addresses.
    if (std::string_view(c.nom) != "visionneuse-ouverte") {
      QFile recu(programme + ".recu");
      ASSERT_TRUE(recu.open(QIODevice::ReadOnly)) << c.nom;
      EXPECT_EQ(QString::fromUtf8(recu.readAll()), d.filePath("guide.pdf"));
    }
  }
  const QString pris = ouvreurFactice(d, "adresse", "exit 0");
  ServicesBureauQt bureau({pris, std::chrono::seconds(60)}, d.path());
  EXPECT_TRUE(essais::attendre(bureau.ouvrirUrl(QUrl("https://tessamuro.fr/a b?x=1"))));
  QFile recu(pris + ".recu");
  ASSERT_TRUE(recu.open(QIODevice::ReadOnly));
  // The opener receives the encoded address: the space has become %20, so it arrives as a single
  // argument in a form a browser accepts.
  EXPECT_EQ(recu.readAll(), "https://tessamuro.fr/a%20b?x=1");
  // An opener that cannot be started opened nothing.
  ServicesBureauQt sans({d.filePath("absent"), std::chrono::seconds(60)}, d.path());
  EXPECT_FALSE(essais::attendre(sans.ouvrirFichier(d.filePath("guide.pdf"))));
}

}  // namespace
}  // namespace tessamuro

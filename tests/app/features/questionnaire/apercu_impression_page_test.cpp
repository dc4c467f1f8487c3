// The preview and print page: the copies field, the file names, the preview's
// pages painted by the layout that makes the PDF, the language selector, the
// header and logo, printing and saving each format through a fake device
// (files checked by qpdf and pdfinfo, Word and XLSForm read back), failures,
// and PNG renderings.
#include "features/questionnaire/apercu_impression_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/xlsform.h"
#include "l10n/app_localizations.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"
#include "questionnaire/modeles_prets.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Langue;

// Runs the event loop in a few passes, so that work queued by one pass, such as a rebuild or a
// layout, can run in the next. It handles what is pending and does not wait for a coroutine to
// finish; the tests use attendre for that.
void traiter() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Records what the page sends to the printer and the save dialog.
class FauxAppareil : public essais::AppareilMuet {
 public:
  // One output as the device received it. For a save, nom carries the extension ("Santé des
  // ménages.pdf"); for a print it is the bare title.
  struct Envoi {
    QByteArray octets;
    QString nom;
  };
  // Kept in call order: tests that save several formats find each by its position, so reordering
  // their calls means changing the indexes too.
  QList<Envoi> imprimes, enregistres;
  // Set to false, it plays a user who cancels the save dialog: enregistrer answers false and
  // records nothing. Printing does not consult it.
  bool accepter = true;
  // What the image picker will answer; empty stands for a cancelled choice.
  std::optional<FichierChoisi> image;

  QCoro::Task<std::optional<FichierChoisi>> choisirImage() override {
    // Returns a copy, so the member stays set and later calls give the same answer until a test
    // changes or resets it.
    std::optional<FichierChoisi> choisie = image;
    co_return choisie;
  }
  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override {
    if (!accepter) co_return false;
    enregistres.append({octets, nom});
    co_return true;
  }
  QCoro::Task<bool> imprimer(QByteArray pdf, QString nom) override {
    imprimes.append({pdf, nom});
    co_return true;
  }
};

CarteLangues fe(const QString& fr, const QString& en) { return {{"fr", fr}, {"en", en}}; }

// The questionnaire most tests start from. Its title is also the expected file name, and the
// XLSForm test relies on the order of the languages, on the order of the three questions and on
// the two answers of the first, so a change here reaches those expectations.
Questionnaire bilingue() {
  Questionnaire q;
  q.titre = fe("Santé des ménages", "Household health");
  q.langues = {"fr", "en"};
  q.sections = {Section{
      .id = "s1",
      .titre = fe("Profil", "Profile"),
      .questions = {Question{.id = "q-sexe",
                             .type = "choix_unique",
                             .texte = fe("Sexe", "Sex"),
                             .reponses = {ReponseProposee{.code = "1", .libelle = fe("Homme", "Man")},
                                          ReponseProposee{.code = "2", .libelle = fe("Femme", "Woman")}}},
                    Question{.id = "q-age", .type = "nombre", .texte = fe("Âge", "Age")},
                    Question{.id = "q-ville", .type = "texte_court", .texte = fe("Ville", "Town")}}}};
  return q;
}

// Encodes a real PNG in memory, because the logo test needs bytes that decode as an image, in
// contrast with the text it sends first.
QByteArray pngRouge() {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// Runs a program of the system on a file holding `octets`; its standard output.
QString executer(const QString& programme, QStringList arguments, const QByteArray& octets, int* code = nullptr) {
  // The directory and the file in it are deleted when the function returns, so nothing of the run
  // is left except the output and the exit code.
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath("f");
  QFile f(chemin);
  f.open(QIODevice::WriteOnly);
  f.write(octets);
  // Closing flushes what QFile still buffers; without it the program could read a truncated file.
  f.close();
  // The path goes last, after the options: {"--check"} becomes "--check <path>".
  arguments << chemin;
  QProcess p;
  p.start(programme, arguments);
  p.waitForFinished(60000);
  if (code) *code = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// qpdf prints the count followed by a newline, hence the trim. Output that is not a number gives
// 0, which fails a comparison with a real page count.
int pagesPdf(const QByteArray& pdf) { return executer("qpdf", {"--show-npages"}, pdf).trimmed().toInt(); }

// Holds what a page borrows: the state, the device and the attachments. A page from page() keeps
// pointers to them, so it must be destroyed before the fixture is, and before creerEtat replaces
// the state.
class Apercu : public ::testing::Test {
 protected:
  void SetUp() override { creerEtat(bilingue()); }

  // Replaces the current state with a new one for q. The old state is destroyed by the assignment,
  // once the new one is built, so no page may still be using it.
  void creerEtat(Questionnaire q) {
    EditeurEtat::Parametres p;
    p.questionnaire = std::move(q);
    p.version = 3;
    p.banque = BanqueQuestions(dossier_.path());
    // Saves land in a member instead of a project file, so most tests need no project on disk.
    p.enregistrer = [this](const Questionnaire& questionnaire) { enregistre_ = questionnaire; };
    etat_ = std::make_unique<EditeurEtat>(std::move(p));
  }

  // Builds a page on the current state and shows it at 1200 pixels, above the 1024 limit of the
  // compact layout. Events are processed before it is returned, so callers can look up its widgets
  // at once. With seul, the page is the one of a standalone questionnaire.
  std::unique_ptr<ApercuPage> page(bool seul = false) {
    ApercuPage::Parametres p;
    p.etat = etat_.get();
    p.idProjet = "3f2a9c1e-0000-4000-8000-000000000001";
    p.appareil = &appareil_;
    // Gives the page three different outcomes: an exception when the project file is unreadable,
    // nullopt for an unknown id, and the bytes otherwise.
    p.lireLogo = [this](const QString& id) -> std::optional<QByteArray> {
      if (panneLogo_) throw std::runtime_error("fichier de projet illisible");
      auto it = pieces_.find(id);
      return it == pieces_.end() ? std::nullopt : std::optional<QByteArray>(it->second);
    };
    p.enregistrerLogo = [this](const QString& nom, const QByteArray& octets) {
      // Ids count from 1, so the first logo stored is "piece-1". Nothing is ever removed from
      // pieces_, which keeps size + 1 from reusing an id.
      const QString id = "piece-" + QString::number(pieces_.size() + 1);
      pieces_[id] = octets;
      nomsPieces_ << nom;
      return id;
    };
    p.questionnaireSeul = seul;
    auto page = std::make_unique<ApercuPage>(std::move(p));
    page->resize(1200, 800);
    page->show();
    traiter();
    return page;
  }

  // Types into the copies field as the user does.
  static void taper(ApercuPage& page, const QString& texte) {
    auto* champ = page.findChild<TmChamp*>("exemplaires");
    auto* ligne = qobject_cast<QLineEdit*>(champ->editeur());
    // With everything selected, insert replaces the previous text instead of adding to it; an
    // empty texte clears the field.
    ligne->selectAll();
    ligne->insert(texte);
    traiter();
  }

  static QString erreurExemplaires(ApercuPage& page) {
    auto* champ = page.findChild<TmChamp*>("exemplaires");
    // Looks for the error by its exact French wording. Visibility is tested relative to the field,
    // so a text that exists but is hidden does not count as an error.
    for (auto* t : champ->findChildren<TmTexte*>())
      if (t->texte() == "Un nombre entier de 0 à 2000." && t->isVisibleTo(champ)) return t->texte();
    return {};
  }

  // Page count of a single copy, taken straight from the layout without a page widget. Tests
  // express their expectations as multiples of it, so they hold if the fixture grows to more
  // pages.
  int pagesUnExemplaire() {
    return apercu_page::documentDuQuestionnaire(AppLocalizations::of(), *etat_, {}, false, "id").nombrePages();
  }

  // Declared first, so French is in place before the other members are built and until they are
  // destroyed. The exact texts compared in the tests depend on it.
  Langue francais_{QLocale::French};
  // Declared before the state, hence destroyed after it: the question bank's directory exists as
  // long as the state does.
  QTemporaryDir dossier_;
  // Before the state: closing, the state saves into it one last time.
  std::optional<Questionnaire> enregistre_;
  std::unique_ptr<EditeurEtat> etat_;
  FauxAppareil appareil_;
  std::map<QString, QByteArray> pieces_;
  QStringList nomsPieces_;
  // Makes lireLogo throw, whatever the id asked for.
  bool panneLogo_ = false;
};

TEST(ApercuFonctions, NombreDExemplaires) {
  // The number and the error are separate answers. Blank text is 0 without error, and unreadable
  // or negative text is 0 with an error. Above the limit, the number is held at 2000 and the error
  // is still raised, as for "2001". The twenty-digit entry does not fit an int and counts as
  // unreadable, so it gives 0 and not 2000.
  const struct {
    const char* texte;
    int nombre;
    bool erreur;
  } cas[] = {
      {"", 0, false},      {"   ", 0, false},    {"0", 0, false},      {"12", 12, false},   {" 12 ", 12, false},
      {"2000", 2000, false}, {"2001", 2000, true}, {"5000", 2000, true}, {"-3", 0, true},     {"abc", 0, true},
      {"1.5", 0, true},    {"99999999999999999999", 0, true},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(apercu_page::nombreExemplaires(c.texte), c.nombre) << c.texte;
    EXPECT_EQ(apercu_page::exemplairesInvalides(c.texte), c.erreur) << c.texte;
  }
}

TEST(ApercuFonctions, NomDeFichier) {
  // Forbidden characters turn into spaces, runs of blanks shrink to one and the ends are trimmed.
  // In "Enquête 2026/2027 : \"école\"?" the slash, the colon, the quotes and the question mark
  // become spaces, which leaves "Enquête 2026 2027 école". When nothing remains, the name falls
  // back to "Questionnaire".
  const struct {
    const char* titre;
    const char* nom;
  } cas[] = {
      {"Santé des ménages", "Santé des ménages"},
      {"Enquête 2026/2027 : \"école\"?", "Enquête 2026 2027 école"},
      {"a<b>c|d*e\\f", "a b c d e f"},
      {"  Deux\t\tmots\n ", "Deux mots"},
      {"<>:\"/\\|?*", "Questionnaire"},
      {"   ", "Questionnaire"},
      {"", "Questionnaire"},
  };
  for (const auto& c : cas) EXPECT_EQ(apercu_page::nomFichier(QString::fromUtf8(c.titre)), QString::fromUtf8(c.nom));
  // Control characters are separators too, not only the printable ones in the table.
  EXPECT_EQ(apercu_page::nomFichier(QString("x") + QChar(0x1F) + "y"), "x y");
}

TEST_F(Apercu, EnteteEtPagesDeLApercuPeintesParLaMiseEnPageDuPdf) {
  auto p = page();
  EXPECT_EQ(p->barre()->titre()->texte(), "Aperçu du questionnaire");
  EXPECT_EQ(p->findChild<TmBoutonIcone*>("apercu-retour")->nom(), "Retour à l'éditeur");
  EXPECT_EQ(p->langue(), "fr");
  // Built with the same project id and language as the page, since the first image is compared in
  // full below.
  const auto document = apercu_page::documentDuQuestionnaire(AppLocalizations::of(), *etat_, {}, false,
                                                              "3f2a9c1e-0000-4000-8000-000000000001", "fr");
  // Guards the calls to first() and image(0, …), which need at least one page.
  ASSERT_GT(document.nombrePages(), 0);
  ASSERT_EQ(p->zone()->nombrePages(), document.nombrePages());
  EXPECT_EQ(p->zone()->pages().first(), document.image(0, 110));
  // The same pages as the PDF printed.
  EXPECT_EQ(pagesPdf(apercu_page::pdfDuQuestionnaire(AppLocalizations::of(), *etat_, {}, false, "x")),
            document.nombrePages());
  int retours = 0;
  // The page does not navigate by itself: its back button calls this callback and the owner
  // decides what follows.
  p->retour = [&] { ++retours; };
  p->findChild<TmBoutonIcone*>("apercu-retour")->click();
  EXPECT_EQ(retours, 1);
}

TEST_F(Apercu, ExemplairesApercuAuPlusDeuxImpressionJusquADeuxMille) {
  const int n = pagesUnExemplaire();
  // With n pages per copy, the preview stops at two copies while printing goes up to 2000. " 12 "
  // shows 2n pages and prints 12n; "5000" raises the error, shows 2n and prints 2000n. "abc" and
  // "-3" count as 0, which still gives one copy of n pages, like the empty field.
  const struct {
    const char* texte;
    bool erreur;
    int pagesApercu;
    int pagesImprimees;
  } cas[] = {
      {"", false, n, n},        {"abc", true, n, n},          {"-3", true, n, n},
      {" 12 ", false, 2 * n, 12 * n}, {"1", false, n, n},      {"5000", true, 2 * n, 2000 * n},
  };
  for (const auto& c : cas) {
    // A new page for each case, so that no text or error carries over from the previous one.
    auto p = page();
    const int compteur = p->compteur();
    taper(*p, c.texte);
    EXPECT_EQ(!erreurExemplaires(*p).isEmpty(), c.erreur) << c.texte;
    // Typing nothing into an empty field changes nothing, so a refresh is required only for the
    // other cases.
    if (*c.texte) {
      EXPECT_GT(p->compteur(), compteur) << c.texte;
    }
    EXPECT_EQ(p->zone()->nombrePages(), c.pagesApercu) << c.texte;
    // The device outlives the pages of this loop; clearing it makes entry 0 the print of the
    // current case.
    appareil_.imprimes.clear();
    attendre(p->imprimer());
    ASSERT_EQ(appareil_.imprimes.size(), 1) << c.texte;
    EXPECT_EQ(appareil_.imprimes[0].nom, "Santé des ménages");
    EXPECT_EQ(pagesPdf(appareil_.imprimes[0].octets), c.pagesImprimees) << c.texte;
    // A successful print leaves no message, unlike a successful save.
    EXPECT_TRUE(p->message().isEmpty());
  }
}

TEST_F(Apercu, CopiesNumeroteesPortentLeurNumeroDansLeCode) {
  auto p = page();
  taper(*p, "3");
  attendre(p->imprimer());
  int code = 0;
  const QString info = executer("pdfinfo", {}, appareil_.imprimes.at(0).octets, &code);
  EXPECT_EQ(code, 0);
  // pdfinfo aligns its values with a run of spaces, which the pattern accepts at any length.
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+" + QString::number(3 * pagesUnExemplaire()))));
  executer("qpdf", {"--check"}, appareil_.imprimes.at(0).octets, &code);
  EXPECT_EQ(code, 0);
}

TEST_F(Apercu, SelecteurDeLangueSeulementAvecDeuxLangues) {
  {
    auto p = page();
    auto* selecteur = p->findChild<TmSelecteur*>("apercu-langue");
    ASSERT_NE(selecteur, nullptr);
    // The key identifies what the preview shows. It ends with the language, so choosing another
    // one must change it.
    const QString cle = p->cleApercu();
    p->choisirLangue("en");
    EXPECT_EQ(p->langue(), "en");
    EXPECT_NE(p->cleApercu(), cle);
    EXPECT_TRUE(p->cleApercu().endsWith("-en"));
    // The chosen language also picks the title used as the name, for printing and for saving
    // alike.
    attendre(p->imprimer());
    EXPECT_EQ(appareil_.imprimes.last().nom, "Household health");
    attendre(p->enregistrerWord());
    EXPECT_EQ(appareil_.enregistres.last().nom, "Household health.docx");
  }
  // The block above has ended, so its page is destroyed before creerEtat replaces the state that
  // page pointed to.
  Questionnaire seul = bilingue();
  seul.langues = {"fr"};
  creerEtat(seul);
  auto p = page();
  EXPECT_EQ(p->findChild<TmSelecteur*>("apercu-langue"), nullptr);
  EXPECT_EQ(p->langue(), "fr");
}

TEST_F(Apercu, EnregistrementsDesTroisFormats) {
  auto p = page();
  attendre(p->enregistrerPdf());
  EXPECT_EQ(p->message(), "Le PDF est enregistré.");
  EXPECT_EQ(p->genreMessage(), TmGenreAlerte::information);
  attendre(p->enregistrerWord());
  EXPECT_EQ(p->message(), "Le fichier Word est enregistré.");
  attendre(p->enregistrerXlsform());
  EXPECT_EQ(p->message(), "Le fichier XLSForm est enregistré. Il s'ouvre dans KoboToolbox et ODK.");
  // Must stop the test on failure, because the entries are then read by index in the order PDF,
  // Word, XLSForm.
  ASSERT_EQ(appareil_.enregistres.size(), 3);
  EXPECT_EQ(appareil_.enregistres[0].nom, "Santé des ménages.pdf");
  EXPECT_EQ(appareil_.enregistres[1].nom, "Santé des ménages.docx");
  EXPECT_EQ(appareil_.enregistres[2].nom, "Santé des ménages.xlsx");

  // Starts at a failing value, so the 0 expected below has to come from qpdf.
  int code = 1;
  executer("qpdf", {"--check"}, appareil_.enregistres[0].octets, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pagesPdf(appareil_.enregistres[0].octets), pagesUnExemplaire());

  // The Word document holds the questionnaire's texts.
  QTemporaryDir d;
  QFile f(d.filePath("q.docx"));
  f.open(QIODevice::WriteOnly);
  f.write(appareil_.enregistres[1].octets);
  f.close();
  QProcess unzip;
  // A .docx is a zip archive; -p writes the named entry to standard output, so nothing is
  // extracted to disk.
  unzip.start("unzip", {"-p", d.filePath("q.docx"), "word/document.xml"});
  unzip.waitForFinished();
  const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
  EXPECT_TRUE(xml.contains("Santé des ménages"));
  EXPECT_TRUE(xml.contains("Âge"));

  // The XLSForm reads back to the same questions in both languages.
  const XlsformLu lu = xlsform::lireXlsform(appareil_.enregistres[2].octets, "sans titre");
  // The title comes from the file itself, not from the "sans titre" passed to the reader.
  EXPECT_EQ(lu.questionnaire.titre.texte("fr"), "Santé des ménages");
  EXPECT_EQ(lu.questionnaire.langues, (QStringList{"fr", "en"}));
  ASSERT_EQ(lu.questionnaire.sections.size(), 1);
  const auto& questions = lu.questionnaire.sections[0].questions;
  ASSERT_EQ(questions.size(), 3);
  EXPECT_EQ(questions[0].texte, fe("Sexe", "Sex"));
  EXPECT_EQ(questions[0].reponses.size(), 2);
  EXPECT_EQ(questions[1].type, "nombre");
  EXPECT_EQ(questions[2].texte.texte("en"), "Town");
}

TEST_F(Apercu, DialogueAnnuleRienAfficheEtEchecDitLErreur) {
  auto p = page();
  // A cancelled dialog is neither a success nor a failure, so no alert of either kind may appear.
  appareil_.accepter = false;
  attendre(p->enregistrerPdf());
  attendre(p->enregistrerXlsform());
  EXPECT_TRUE(p->message().isEmpty());
  EXPECT_EQ(p->findChild<TmAlerte*>("apercu-message"), nullptr);

  // A logo the project file cannot give: the output fails, nothing is sent.
  etat_->questionnaire.logo = "piece-9";
  panneLogo_ = true;
  // Compared after the print: a failed output must leave the questionnaire as it was.
  const Questionnaire avant = etat_->questionnaire;
  attendre(p->imprimer());
  EXPECT_TRUE(appareil_.imprimes.isEmpty());
  EXPECT_EQ(p->message(), "Le document n'a pas pu être produit. Réessayez.");
  EXPECT_EQ(p->genreMessage(), TmGenreAlerte::erreur);
  EXPECT_EQ(etat_->questionnaire, avant);
  auto* alerte = p->findChild<TmAlerte*>("apercu-message");
  ASSERT_NE(alerte, nullptr);
  // The preview shows its own failure; the controls stay.
  EXPECT_TRUE(p->zone()->enEchec());
  EXPECT_NE(p->findChild<TmBouton*>("apercu-pdf"), nullptr);
}

TEST_F(Apercu, LogoChoisiRetireEtSymboleDuQuestionnaireSeul) {
  // pdfimages -list prints two heading lines and then one line per image, hence the subtraction:
  // five non-empty lines mean three images.
  auto nombreImages = [](const QByteArray& pdf) {
    return executer("pdfimages", {"-list"}, pdf).split('\n', Qt::SkipEmptyParts).size() - 2;
  };
  {
    // Inside a project, without logo: no picture but the QR codes.
    auto p = page(false);
    attendre(p->enregistrerPdf());
    // Both pages share one state without a logo, so the extra image in the second PDF can come
    // only from the standalone flag.
    auto seul = page(true);
    attendre(seul->enregistrerPdf());
    EXPECT_GT(nombreImages(appareil_.enregistres[1].octets), nombreImages(appareil_.enregistres[0].octets));
  }
  auto p = page();
  EXPECT_EQ(p->findChild<TmTexte*>("apercu-logo")->texte(), "Logo de l'institution : aucun");
  // Not a picture: refused, the logo stays as it was.
  appareil_.image = FichierChoisi{"logo.png", "pas une image"};
  attendre(p->choisirLogo());
  EXPECT_EQ(p->message(), "Cette image n'a pas pu être lue. Choisissez un fichier PNG ou JPEG.");
  EXPECT_TRUE(etat_->questionnaire.logo.isEmpty());
  EXPECT_TRUE(pieces_.empty());

  appareil_.image = FichierChoisi{"logo.png", pngRouge()};
  const int compteur = p->compteur();
  attendre(p->choisirLogo());
  // The refused file stored nothing, so this is the first attachment and gets the number 1.
  EXPECT_EQ(etat_->questionnaire.logo, "piece-1");
  EXPECT_EQ(nomsPieces_, QStringList{"logo.png"});
  EXPECT_TRUE(etat_->aEnregistrer);
  EXPECT_GT(p->compteur(), compteur);
  EXPECT_EQ(p->findChild<TmTexte*>("apercu-logo")->texte(), "Logo de l'institution : ajouté");
  auto* retirer = p->findChild<TmBoutonIcone*>("apercu-retirer-logo");
  ASSERT_NE(retirer, nullptr);
  EXPECT_EQ(retirer->nom(), "Retirer le logo");
  // Removing the logo clears only its id in the questionnaire. Events are then processed so that
  // the page can drop the button before it is looked up again.
  retirer->click();
  traiter();
  EXPECT_TRUE(etat_->questionnaire.logo.isEmpty());
  EXPECT_EQ(pieces_.size(), 1u);  // the attachment stays in the project
  EXPECT_EQ(p->findChild<TmBoutonIcone*>("apercu-retirer-logo"), nullptr);

  // Cancelled: nothing happens.
  appareil_.image.reset();
  attendre(p->choisirLogo());
  EXPECT_TRUE(etat_->questionnaire.logo.isEmpty());
}

TEST_F(Apercu, TexteDEnTeteVaAuQuestionnaireSansRafraichir) {
  auto p = page();
  auto* entete = p->findChild<TmChampLibre*>("apercu-entete");
  ASSERT_NE(entete, nullptr);
  // Typing the header reaches the state at once but must not redraw the preview, so the counter
  // stays put until the update button is pressed, and then moves by exactly one. The copies field,
  // by contrast, refreshes as it is typed.
  const int compteur = p->compteur();
  qobject_cast<QLineEdit*>(entete->editeur())->insert("Université de Bouaké");
  traiter();
  EXPECT_EQ(etat_->questionnaire.entete, "Université de Bouaké");
  EXPECT_TRUE(etat_->aEnregistrer);
  EXPECT_EQ(p->compteur(), compteur);
  p->findChild<TmBouton*>("apercu-mettre-a-jour")->click();
  traiter();
  EXPECT_EQ(p->compteur(), compteur + 1);
}

TEST_F(Apercu, DispositionCompacteSous1024) {
  auto p = page();
  // One pixel under the limit: 1023 is still compact, and 1024 below is the first width with the
  // full layout.
  p->resize(1023, 800);
  p->show();
  traiter();
  EXPECT_TRUE(p->compact());
  EXPECT_EQ(p->findChild<TmChampLibre*>("apercu-entete"), nullptr);
  EXPECT_EQ(p->findChild<TmBouton*>("apercu-choisir-image"), nullptr);
  EXPECT_NE(p->findChild<QWidget*>("apercu-bas"), nullptr);
  // Typed while compact, then read in the full layout. The field is looked up again after the
  // resize, since a pointer from the earlier layout might no longer be valid.
  taper(*p, "7");
  p->resize(1024, 800);
  traiter();
  EXPECT_FALSE(p->compact());
  EXPECT_NE(p->findChild<TmChampLibre*>("apercu-entete"), nullptr);
  // The copies typed survive the change of layout.
  EXPECT_EQ(qobject_cast<QLineEdit*>(p->findChild<TmChamp*>("exemplaires")->editeur())->text(), "7");
}

TEST_F(Apercu, EnAnglais) {
  // Takes over from the fixture's French, and is declared before the page so that it is built in
  // English and destroyed before the language goes back.
  Langue anglais(QLocale::English);
  auto p = page();
  EXPECT_EQ(p->barre()->titre()->texte(), "Questionnaire preview");
  EXPECT_EQ(p->findChild<TmBouton*>("apercu-imprimer")->libelle(), "Print");
  attendre(p->enregistrerXlsform());
  EXPECT_EQ(p->message(), "The XLSForm file is saved. It opens in KoboToolbox and ODK.");
}

// From a template to a standalone questionnaire, one question edited, then
// saved as PDF and XLSForm; the XLSForm reads back to the stored questions.
TEST_F(Apercu, DuModeleALaFeuilleImprimee) {
  QTemporaryDir racine;
  DepotProjets questionnaires(racine.filePath("Questionnaires"));
  const ModelePret& modele = modeles_prets::modelesPrets().front();
  const ResumeProjet resume = questionnaires.creer("Mon enquête");
  {
    FichierProjet f = FichierProjet::ouvrir(resume.chemin);
    f.enregistrerQuestionnaire(modele.construire("Mon enquête"));
    f.fermer();
  }
  std::optional<Questionnaire> lu;
  {
    FichierProjet f = FichierProjet::ouvrir(resume.chemin);
    lu = f.questionnaire();
    f.fermer();
  }
  ASSERT_TRUE(lu.has_value());
  EditeurEtat::Parametres parametres;
  parametres.questionnaire = *lu;
  parametres.version = 1;
  parametres.banque = BanqueQuestions(racine.path());
  // Here saves go to the project file, so the end of the test can compare the export with the
  // stored questionnaire.
  parametres.enregistrer = [&](const Questionnaire& q) {
    FichierProjet f = FichierProjet::ouvrir(resume.chemin);
    f.enregistrerQuestionnaire(q);
    f.fermer();
  };
  etat_ = std::make_unique<EditeurEtat>(std::move(parametres));
  // A reference into the state itself: the edit is made in place, modifie() then tells the state
  // about it, and enregistrerMaintenant() writes it without waiting. All three must come before
  // the file is read back.
  Question& premiere = etat_->questionnaire.sections.front().questions.front();
  premiere.texte.definir(etat_->langue, "Quel est votre quartier ?");
  etat_->modifie();
  ASSERT_TRUE(etat_->enregistrerMaintenant());

  auto p = page(true);
  attendre(p->enregistrerPdf());
  attendre(p->enregistrerXlsform());
  ASSERT_EQ(appareil_.enregistres.size(), 2);
  EXPECT_EQ(appareil_.enregistres[0].nom, "Mon enquête.pdf");
  EXPECT_EQ(appareil_.enregistres[1].nom, "Mon enquête.xlsx");
  int code = 1;
  executer("qpdf", {"--check"}, appareil_.enregistres[0].octets, &code);
  EXPECT_EQ(code, 0);

  FichierProjet f = FichierProjet::ouvrir(resume.chemin);
  const Questionnaire stocke = *f.questionnaire();
  f.fermer();
  const XlsformLu relu = xlsform::lireXlsform(appareil_.enregistres[1].octets, "sans titre");
  EXPECT_EQ(relu.questionnaire.titre.texte("fr"), "Mon enquête");
  // The size checks here and in the loop stop the test before an index could run past the shorter
  // list.
  ASSERT_EQ(relu.questionnaire.sections.size(), stocke.sections.size());
  for (size_t s = 0; s < stocke.sections.size(); ++s) {
    const auto& attendues = stocke.sections[s].questions;
    const auto& relues = relu.questionnaire.sections[s].questions;
    ASSERT_EQ(relues.size(), attendues.size()) << s;
    for (size_t i = 0; i < attendues.size(); ++i) {
      EXPECT_EQ(relues[i].type, attendues[i].type) << s << " " << i;
      EXPECT_EQ(relues[i].texte.texte("fr"), attendues[i].texte.texte("fr")) << s << " " << i;
      EXPECT_EQ(relues[i].reponses.size(), attendues[i].reponses.size()) << s << " " << i;
    }
  }
  // The loop shows only that the export and the store agree; this line shows that they agree on
  // the edited text and not on the template's.
  EXPECT_EQ(relu.questionnaire.sections.front().questions.front().texte.texte("fr"), "Quel est votre quartier ?");
}

TEST_F(Apercu, RendusEnPng) {
  // TM_SORTIES_TESTS is a string literal joined to "/apercu" at compile time, so the build must
  // define it.
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/apercu");
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    bool sombre, compact;
    int largeur;
  } variantes[] = {{"clair", false, false, 1280}, {"sombre", true, false, 1280}, {"compact", false, true, 420}};
  for (const auto& v : variantes) {
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    // The mobile theme is derived from the light or dark one, so the two choices combine. The
    // compact layout itself comes from the width: 420 is under 1024.
    const TmTheme theme = v.compact ? TmTheme::mobile(base) : base;
    auto p = page();
    TmTheme::appliquer(p.get(), theme);
    p->resize(v.largeur, 860);
    p->show();
    traiter();
    // An invalid number and then a successful save put the field error and the confirmation
    // message in the same picture.
    taper(*p, "abc");
    attendre(p->enregistrerPdf());
    traiter();
    EXPECT_EQ(p->compact(), v.compact);
    ASSERT_TRUE(p->grab().toImage().save(dossier + QStringLiteral("/apercu-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro

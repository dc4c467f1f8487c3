// The XLSForm import flow: the picker cancelled or failing, refused files and
// their one sentence, the summary of what was read with the rows left out
// (real workbooks of other programs and one written by our own writer), the
// questionnaire handed back only on confirmation, a screen that goes away
// mid-flow, and PNG renderings.
#include "features/questionnaire/import_xlsform.h"

#include "appareil.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/export_classeur.h"
#include "l10n/app_localizations.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/rendu_dialogue.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessamuro {
namespace {

using essais::attendre;
using namespace xlsform_dialogues;
using essais::Langue;

// Three passes, because handling one event can post further ones, such as a show that posts a
// layout and then a paint. processEvents does not run deferred deletions, so they are flushed
// separately; without this, widgets released through deleteLater would still turn up in
// findChildren.
void traiter() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hands the flow the file it is given, or fails as a broken disk would.
class FauxAppareil : public essais::AppareilMuet {
 public:
  // The two failures take different paths: lecture throws ErreurAppareil, which the flow turns
  // into a refusal dialog, while programmation throws std::logic_error, which must pass through
  // the flow to its caller.
  enum class Panne { aucune, lecture, programmation };
  std::optional<FichierChoisi> fichier;
  Panne panne = Panne::aucune;
  // Runs inside the picker call, before any file is handed back, so a test can change the world
  // while the system picker would be open.
  std::function<void()> pendantLeChoix;
  int choix = 0;

  // Since this is a coroutine, a throw here does not leave the call itself: the task keeps the
  // exception and rethrows it where it is awaited. The call is counted first, so a failing pick
  // counts too.
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
    ++choix;
    if (pendantLeChoix) pendantLeChoix();
    if (panne == Panne::lecture) throw ErreurAppareil(RaisonErreurAppareil::lecture, "/media/cle/enquete.xlsx");
    if (panne == Panne::programmation) throw std::logic_error("appel hors du fil de l'interface");
    // A copy: QCoro moves from an lvalue given to co_return.
    co_return std::optional<FichierChoisi>(fichier);
  }
};

using Lignes = QList<QList<CelluleClasseur>>;

// A nullptr makes a truly empty cell (monostate), which is not the same as a cell holding an empty
// string. Rows may be shorter than the header.
QList<CelluleClasseur> L(std::initializer_list<const char*> cellules) {
  QList<CelluleClasseur> r;
  for (const char* c : cellules) {
    if (c) r.push_back(QString::fromUtf8(c));
    else r.push_back(std::monostate{});
  }
  return r;
}

// One row of each kind the model cannot hold, on the rows named in the
// sentences below (the header is row 1).
QByteArray classeurAvecPertes() {
  // The entry at index i lands on sheet row i + 1, so « age » at index 1 is row 2. Three questions
  // survive: « age » without its constraint, « ville » without its full condition, and « fume ». «
  // prenom » goes with its repeat group, and « region » goes because its list is missing. Adding
  // or moving a row shifts the numbers in phrasesPertes.
  const Lignes survey = {
      L({"type", "name", "label", "relevant", "constraint"}),
      L({"integer", "age", "Âge", nullptr, ". > 0"}),
      L({"calculate", "calc", nullptr}),
      L({"select_one region", "region", "Région"}),
      L({"begin_repeat", "membres", "Membres"}),
      L({"text", "prenom", "Prénom"}),
      L({"end_repeat"}),
      L({"note", "fin", "Merci"}),
      L({"text", "ville", "Ville", "${age} >= 18"}),
      L({"select_one yn", "fume", "Fumez-vous ?"}),
  };
  // There is deliberately no « region » list here: that is what makes row 4 unusable. « yn » is
  // present, so row 10 is kept without a remark.
  const Lignes choices = {L({"list_name", "name", "label"}), L({"yn", "1", "Oui"}), L({"yn", "2", "Non"})};
  return exportation::ecrireClasseur({{"survey", survey}, {"choices", choices}});
}

// In sheet order, as the dialog must list them. Row 6 has no sentence of its own, because the one
// for the repeat group on row 5 already covers the questions inside it.
const QStringList phrasesPertes = {
    "Ligne 2 : le contrôle de saisie de « age » n'est pas repris.",
    "Ligne 3 : le type « calculate » n'existe pas dans Tessamuro. La ligne n'est pas reprise.",
    "Ligne 4 : la liste de réponses de « region » est introuvable. La question n'est pas reprise.",
    "Ligne 5 : le groupe répété « membres » et ses questions ne sont pas repris.",
    "Ligne 8 : le texte d'information « fin » n'est pas repris.",
    "Ligne 9 : la condition d'affichage de « ville » est trop composée. Elle n'est pas reprise en entier : "
    "vérifiez quand la question est posée.",
};

// Gives empty bytes when the workbook cannot be opened, so the tests can run without the corpus:
// ClasseursReels skips itself and RendusEnPng falls back on made-up content.
QByteArray corpus(const QString& nom) {
  QFile f(QStringLiteral(TM_CORPUS "/xlsform/") + nom);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// What a summary dialog shows, read from its widgets.
struct Vu {
  QString nom, resume, alerte;
  TmGenreAlerte genre = TmGenreAlerte::information;
  QStringList lignes;
  bool gras = false;
};

// Finds the widgets by object name, so renaming one in the dialog breaks this helper. The name,
// summary and alert must exist, as they are used unchecked; the list of remarks may be absent, and
// then lignes stays empty.
Vu lireResume(const ResumeXlsformDialogue& d) {
  Vu v;
  auto* nom = d.findChild<TmTexte*>("nom-fichier");
  v.nom = nom->texte();
  // Bold is judged by weight, from 600 up, so that a semi-bold face counts as well.
  v.gras = nom->typo().graisse >= 600;
  v.resume = d.findChild<TmTexte*>("resume")->texte();
  auto* alerte = d.findChild<TmAlerte*>("alerte-import");
  v.alerte = alerte->texte();
  v.genre = alerte->genre();
  // Direct children only: a text nested inside another widget of the list would otherwise count as
  // an extra line. Children come back in the order they were added, which lets the tests compare
  // the order of the sentences.
  if (auto* liste = d.findChild<QWidget*>("remarques"))
    for (auto* t : liste->findChildren<TmTexte*>(QString(), Qt::FindDirectChildrenOnly)) v.lignes << t->texte();
  return v;
}

// Builds a reading result without any workbook, for exact counts. Questions are dealt to the
// sections in turn, so 12 questions over 3 sections give 4 each; sections must be at least 1 as
// soon as there is a question, because of the modulo. Remarks start at row 2, as row 1 is the
// header.
XlsformLu luFabrique(int questions, int sections, int remarques) {
  XlsformLu lu;
  for (int s = 0; s < sections; ++s) lu.questionnaire.sections.push_back(Section{});
  for (int i = 0; i < questions; ++i)
    lu.questionnaire.sections[i % sections].questions.push_back(Question{.type = "texte_court"});
  for (int i = 0; i < remarques; ++i)
    lu.remarques.push_back({GenreRemarque::typeIgnore, i + 2, QStringLiteral("calculate")});
  return lu;
}

class ImportXlsform : public ::testing::Test {
 protected:
  // Also called by hand in EcranFermePendantLeFlux, to get a new screen after the first one was
  // destroyed.
  void SetUp() override {
    ecran_ = std::make_unique<QWidget>();
    ecran_->resize(900, 640);
    ecran_->show();
    traiter();
  }

  // A QCoro task starts running at once, not when it is awaited. That is why a test can call this,
  // look for the dialog and click in it, and only then await the result. The title passed here is
  // the one expected when the form has none.
  QCoro::Task<std::optional<Questionnaire>> lancer() {
    return importerXlsform(ecran_.get(), appareil_, QStringLiteral("Projet sans titre"));
  }

  // The file stays in the fake device, so several flows in one test can pick it again without
  // another call.
  void choisir(const QString& nom, const QByteArray& octets) { appareil_.fichier = FichierChoisi{nom, octets}; }

  // The flow waits on its dialog; the dialog's own button ends it.
  template <typename D>
  D* dialogueOuvert() {
    // Lets a dialog just opened appear, and one just closed be deleted, before the search. The
    // search starts from the screen, so ecran_ must be alive.
    traiter();
    for (auto* d : ecran_->findChildren<D*>())
      if (d->isVisible()) return d;
    return nullptr;
  }

  // Runs a flow that must refuse the file: the message shown, and the flow's
  // end once the dialog is closed.
  QString refus() {
    // The order matters: start the flow, find its dialog, click, then await. Awaiting before the
    // click would wait for a user who never comes.
    auto tache = lancer();
    auto* d = dialogueOuvert<RefusXlsformDialogue>();
    if (!d) {
      // ADD_FAILURE and a return instead of an ASSERT: the ASSERT macros of GoogleTest only work
      // in functions returning void.
      ADD_FAILURE() << "pas de dialogue d'erreur";
      return {};
    }
    // Compared with the current language's title, not a literal, because this helper also runs
    // under English.
    EXPECT_EQ(d->titre()->texte(), AppLocalizations::of().xlsformImportTitre());
    auto* alerte = d->findChild<TmAlerte*>("message-refus");
    EXPECT_EQ(alerte->genre(), TmGenreAlerte::erreur);
    const QString message = alerte->texte();
    d->findChild<TmBouton*>("fermer")->click();
    EXPECT_FALSE(attendre(std::move(tache)).has_value());
    EXPECT_EQ(dialogueOuvert<RefusXlsformDialogue>(), nullptr);
    return message;
  }

  // Declared first, so French is set before SetUp builds the screen. The tests compare with
  // literal French sentences and depend on it.
  Langue francais_{QLocale::French};
  // Owned here so that a test can destroy the screen with reset(). The dialogs are children of it,
  // and Qt deletes them along with it.
  std::unique_ptr<QWidget> ecran_;
  FauxAppareil appareil_;
};

TEST_F(ImportXlsform, ChoixAnnuleNeMontreRien) {
  auto r = attendre(lancer());
  EXPECT_FALSE(r.has_value());
  // The flow asks once and does not reopen the picker after a cancel.
  EXPECT_EQ(appareil_.choix, 1);
  EXPECT_TRUE(ecran_->findChildren<TmDialogue*>().isEmpty());
}

TEST_F(ImportXlsform, SelecteurEnPanne) {
  // The whole sentence is compared, which also proves that the path carried by the exception is
  // not shown to the user.
  appareil_.panne = FauxAppareil::Panne::lecture;
  EXPECT_EQ(refus(), "Ce fichier n'a pas pu être lu. Enregistrez-le de nouveau au format Excel (.xlsx), puis "
                     "réessayez.");
  // A fault of the program is not a file the user can fix: it reaches the caller.
  appareil_.panne = FauxAppareil::Panne::programmation;
  EXPECT_THROW(attendre(lancer()), std::logic_error);
  EXPECT_EQ(dialogueOuvert<RefusXlsformDialogue>(), nullptr);
}

TEST_F(ImportXlsform, FichiersRefuses) {
  // A workbook that can be imported, so that its refusal below can only come from the file name.
  const QByteArray bon = classeurAvecPertes();
  // Each file fails at a different point: a zip signature followed by garbage, a wrong extension,
  // no « survey » sheet, a sheet whose only row is a note and so gives no question, and a size of
  // 104,857,601 bytes, one more than 100 × 1024 × 1024.
  struct Cas {
    const char* nom;
    QByteArray octets;
    RaisonXlsform raison;
  } cas[] = {
      {"enquete.xlsx", "PK\x03\x04 abimé", RaisonXlsform::illisible},
      // The extension decides before any reading: a good workbook named so is refused.
      {"donnees.csv", bon, RaisonXlsform::pasUnXlsform},
      {"form.xls", bon, RaisonXlsform::pasUnXlsform},
      {"tableau.xlsx", exportation::ecrireClasseur({{"Feuil1", {L({"type", "name"}), L({"text", "x"})}}}),
       RaisonXlsform::pasUnXlsform},
      {"notes.xlsx", exportation::ecrireClasseur({{"survey", {L({"type", "name", "label"}), L({"note", "n", "Note"})}}}),
       RaisonXlsform::vide},
      {"enorme.xlsx", QByteArray(104857601, 'x'), RaisonXlsform::tropGros},
  };
  for (const auto& c : cas) {
    choisir(c.nom, c.octets);
    // The expected text comes from messageRefus, so this checks which reason is chosen; the
    // wording itself is pinned in the next test.
    EXPECT_EQ(refus(), messageRefus(AppLocalizations::of(), c.raison)) << c.nom;
  }
}

TEST_F(ImportXlsform, MessagesDeRefusDansLesDeuxLangues) {
  struct Cas {
    RaisonXlsform raison;
    const char *fr, *en;
  } cas[] = {
      {RaisonXlsform::illisible,
       "Ce fichier n'a pas pu être lu. Enregistrez-le de nouveau au format Excel (.xlsx), puis réessayez.",
       "This file could not be read. Save it again in Excel format (.xlsx), then try again."},
      {RaisonXlsform::pasUnXlsform,
       "Ce fichier n'est pas un XLSForm : il lui faut une feuille « survey » avec les colonnes « type » et « name ».",
       "This file is not an XLSForm: it needs a \"survey\" sheet with the \"type\" and \"name\" columns."},
      {RaisonXlsform::vide, "Ce XLSForm ne contient aucune question que Tessamuro sait reprendre.",
       "This XLSForm contains no question that Tessamuro can import."},
      // The bound on answers in each language's digits: a narrow no-break
      // space groups French thousands.
      {RaisonXlsform::tropGros,
       "Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune partie ne "
       "dépasse 200 Mo une fois décompressée ; un questionnaire propose au plus 1\u202F000\u202F000 réponses en "
       "tout, chaque langue comptée à part. Réduisez-le ou découpez-le, puis réessayez.",
       "This file is too large: Tessamuro imports files of up to 100 MB, none of whose parts exceeds 200 MB once "
       "uncompressed; a questionnaire offers up to 1,000,000 answers in all, each language counted apart. Make it "
       "smaller or split it, then try again."},
  };
  // Looked up directly for each locale, so both languages are checked without changing the current
  // one.
  const auto& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const auto& en = app_localizations::lookupAppLocalizations(QLocale(QLocale::English));
  for (const auto& c : cas) {
    EXPECT_EQ(messageRefus(fr, c.raison), QString::fromUtf8(c.fr));
    EXPECT_EQ(messageRefus(en, c.raison), QString::fromUtf8(c.en));
  }
  // The English dialog speaks English.
  Langue anglais(QLocale::English);
  choisir("survey_no_name.xlsx", corpus("survey_no_name.xlsx"));
  // Without the corpus there is no file to refuse, and this last check is left out.
  if (!appareil_.fichier->octets.isEmpty()) {
    // Index 1 is the pasUnXlsform entry; keep its place if the table above is reordered.
    EXPECT_EQ(refus(), QString::fromUtf8(cas[1].en));
  }
}

TEST_F(ImportXlsform, PhrasesDesRemarques) {
  // Every case uses row 7 and the name « region », so the sentences differ by kind alone.
  struct Cas {
    GenreRemarque genre;
    const char *fr, *en;
  } cas[] = {
      {GenreRemarque::typeIgnore,
       "Ligne 7 : le type « region » n'existe pas dans Tessamuro. La ligne n'est pas reprise.",
       "Row 7: the type \"region\" does not exist in Tessamuro. The row is not imported."},
      {GenreRemarque::repetitionIgnoree,
       "Ligne 7 : le groupe répété « region » et ses questions ne sont pas repris.",
       "Row 7: the repeat group \"region\" and its questions are not imported."},
      {GenreRemarque::conditionIgnoree,
       "Ligne 7 : la condition d'affichage de « region » est trop composée. Elle n'est pas reprise en entier : "
       "vérifiez quand la question est posée.",
       "Row 7: the display condition of \"region\" is too complex. It is not fully imported: check when the "
       "question is asked."},
      {GenreRemarque::contrainteIgnoree, "Ligne 7 : le contrôle de saisie de « region » n'est pas repris.",
       "Row 7: the input check of \"region\" is not imported."},
      {GenreRemarque::noteIgnoree, "Ligne 7 : le texte d'information « region » n'est pas repris.",
       "Row 7: the information text \"region\" is not imported."},
      {GenreRemarque::listeIntrouvable,
       "Ligne 7 : la liste de réponses de « region » est introuvable. La question n'est pas reprise.",
       "Row 7: the answer list of \"region\" cannot be found. The question is not imported."},
  };
  const auto& fr = app_localizations::lookupAppLocalizations(QLocale(QLocale::French));
  const auto& en = app_localizations::lookupAppLocalizations(QLocale(QLocale::English));
  for (const auto& c : cas) {
    const RemarqueXlsform r{c.genre, 7, QStringLiteral("region")};
    EXPECT_EQ(texteRemarque(fr, r), QString::fromUtf8(c.fr));
    EXPECT_EQ(texteRemarque(en, r), QString::fromUtf8(c.en));
  }
  // An empty name is inserted as it is; a large row number has no grouping.
  EXPECT_EQ(texteRemarque(fr, {GenreRemarque::noteIgnoree, 12345, {}}),
            "Ligne 12345 : le texte d'information «  » n'est pas repris.");
}

TEST_F(ImportXlsform, ClasseurAvecPertesPuisConfirmation) {
  // The upper-case extension is accepted, and the name is shown exactly as picked.
  choisir("Enquete ménages.XLSX", classeurAvecPertes());
  auto tache = lancer();
  auto* d = dialogueOuvert<ResumeXlsformDialogue>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->titre()->texte(), "Importer un XLSForm");
  const Vu v = lireResume(*d);
  EXPECT_EQ(v.nom, "Enquete ménages.XLSX");
  EXPECT_TRUE(v.gras);
  // « age », « ville » and « fume »; see classeurAvecPertes.
  EXPECT_EQ(v.resume, "3 questions · 1 section");
  EXPECT_EQ(v.genre, TmGenreAlerte::avertissement);
  EXPECT_EQ(v.alerte, "6 éléments ne peuvent pas être repris. Vérifiez le questionnaire après l'import.");
  // Six remarks are below the limit of twelve, so all are listed and no closing line counts the
  // others.
  EXPECT_EQ(v.lignes, phrasesPertes);
  EXPECT_EQ(d->findChild<TmBouton*>("annuler")->libelle(), "Annuler");
  EXPECT_EQ(d->findChild<TmBouton*>("annuler")->genre(), TmGenreBouton::discret);
  EXPECT_EQ(d->findChild<TmBouton*>("importer")->libelle(), "Importer ce questionnaire");
  EXPECT_EQ(d->findChild<TmBouton*>("importer")->genre(), TmGenreBouton::principal);

  d->findChild<TmBouton*>("importer")->click();
  const auto q = attendre(std::move(tache));
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->nombreQuestions(), 3);
  // No form_title: the caller's title, under the questionnaire's language.
  EXPECT_EQ(q->titre, (CarteLangues{{"fr", "Projet sans titre"}}));
  EXPECT_EQ(dialogueOuvert<ResumeXlsformDialogue>(), nullptr);
}

TEST_F(ImportXlsform, AnnulerOuFermerNeRendRien) {
  choisir("enquete.xlsx", classeurAvecPertes());
  // The cancel button and closing the dialog must end the flow alike, with no questionnaire.
  for (bool bouton : {true, false}) {
    auto tache = lancer();
    auto* d = dialogueOuvert<ResumeXlsformDialogue>();
    ASSERT_NE(d, nullptr) << bouton;
    if (bouton) d->findChild<TmBouton*>("annuler")->click();
    else d->close();  // Escape, or the window's close box
    EXPECT_FALSE(attendre(std::move(tache)).has_value()) << bouton;
    EXPECT_EQ(dialogueOuvert<ResumeXlsformDialogue>(), nullptr);
  }
}

TEST_F(ImportXlsform, EcranFermePendantLeFlux) {
  choisir("enquete.xlsx", classeurAvecPertes());
  // Gone while the summary waits for the user.
  auto tache = lancer();
  // Makes sure the flow has reached its wait on the dialog; destroying the screen earlier would
  // test something else.
  ASSERT_NE(dialogueOuvert<ResumeXlsformDialogue>(), nullptr);
  // Takes the dialog with it while the flow is suspended. The flow must then finish with nothing,
  // neither waiting forever nor touching the deleted widgets.
  ecran_.reset();
  EXPECT_FALSE(attendre(std::move(tache)).has_value());

  // Gone while the system picker was open: nothing is read, nothing shown.
  SetUp();
  // The screen dies inside the picker call, and a file is still handed back afterwards. The flow
  // has to notice that its parent is gone before it uses the file.
  appareil_.pendantLeChoix = [this] { ecran_.reset(); };
  EXPECT_FALSE(attendre(lancer()).has_value());
  // dialogueOuvert cannot be used here, as it searches from the destroyed screen. A dialog opened
  // without a parent would be a top-level window, so those are checked instead.
  for (auto* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

TEST_F(ImportXlsform, ClasseursReels) {
  // A real form with repeats and selects from files, and one read whole.
  const QString nom = "UCL_Biomass_Plot_Form.xlsx";
  const QByteArray octets = corpus(nom);
  if (octets.isEmpty()) GTEST_SKIP() << "corpus absent";
  // The same bytes read directly give the expected values: the test checks that the dialog and the
  // flow pass on what the reader found, not the reader itself. The title « x » is not compared.
  const XlsformLu attendu = xlsform::lireXlsform(octets, "x");
  const auto n = static_cast<qsizetype>(attendu.remarques.size());
  // Also guards the call to first() on the lines further down, which needs a non-empty list.
  ASSERT_GT(n, 0);
  choisir(nom, octets);
  auto tache = lancer();
  auto* d = dialogueOuvert<ResumeXlsformDialogue>();
  ASSERT_NE(d, nullptr);
  const Vu v = lireResume(*d);
  EXPECT_EQ(v.nom, nom);
  EXPECT_EQ(v.resume, AppLocalizations::of().xlsformResume(attendu.questionnaire.nombreQuestions(),
                                                           attendu.questionnaire.sections.size()));
  EXPECT_EQ(v.genre, TmGenreAlerte::avertissement);
  EXPECT_EQ(v.alerte, AppLocalizations::of().xlsformNonRepris(n));
  QStringList phrases;
  // At most twelve sentences, then one line counting the rest: 15 remarks give 12 sentences and «
  // et 3 autres », 13 lines in all, while exactly 12 give no closing line.
  for (qsizetype i = 0; i < std::min<qsizetype>(n, 12); ++i)
    phrases << texteRemarque(AppLocalizations::of(), attendu.remarques[i]);
  if (n > 12) phrases << AppLocalizations::of().xlsformEtAutres(n - 12);
  EXPECT_EQ(v.lignes, phrases);
  EXPECT_TRUE(v.lignes.first().startsWith("Ligne ")) << v.lignes.first().toStdString();
  d->findChild<TmBouton*>("importer")->click();
  const auto q = attendre(std::move(tache));
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->nombreQuestions(), attendu.questionnaire.nombreQuestions());
  EXPECT_EQ(q->langues, attendu.questionnaire.langues);

  for (const char* autre : {"image-description_translated.xlsx", "or_other.xlsx"}) {
    const QByteArray o = corpus(autre);
    const XlsformLu lu = xlsform::lireXlsform(o, "x");
    // Guards the premise: these workbooks serve only if the reader leaves nothing out.
    ASSERT_TRUE(lu.remarques.empty()) << autre;
    choisir(autre, o);
    auto t = lancer();
    auto* r = dialogueOuvert<ResumeXlsformDialogue>();
    ASSERT_NE(r, nullptr);
    const Vu vu = lireResume(*r);
    EXPECT_EQ(vu.genre, TmGenreAlerte::information);
    EXPECT_EQ(vu.alerte, "Tout le questionnaire est repris.");
    EXPECT_TRUE(vu.lignes.isEmpty());
    // Ends the flow before the next workbook, whose search would otherwise find this dialog again.
    r->findChild<TmBouton*>("annuler")->click();
    EXPECT_FALSE(attendre(std::move(t)).has_value());
  }
}

TEST_F(ImportXlsform, CompteDesRemarquesEtTaille) {
  // lignes counts the closing line too: 12 remarks show 12 lines, 13 show 12 + 1 and 15 also 12 +
  // 1. finFr and finEn are null when no closing line is expected.
  struct Cas {
    int questions, sections, remarques;
    const char *resume, *alerteFr, *alerteEn;
    int lignes;
    const char *finFr, *finEn;
  } cas[] = {
      {1, 1, 0, "1 question · 1 section", "Tout le questionnaire est repris.", "The whole questionnaire is imported.",
       0, nullptr, nullptr},
      {12, 3, 1, "12 questions · 3 sections",
       "1 élément ne peut pas être repris. Vérifiez le questionnaire après l'import.",
       "1 item cannot be imported. Check the questionnaire after the import.", 1, nullptr, nullptr},
      {2, 1, 3, "2 questions · 1 section",
       "3 éléments ne peuvent pas être repris. Vérifiez le questionnaire après l'import.",
       "3 items cannot be imported. Check the questionnaire after the import.", 3, nullptr, nullptr},
      {2, 2, 12, "2 questions · 2 sections",
       "12 éléments ne peuvent pas être repris. Vérifiez le questionnaire après l'import.",
       "12 items cannot be imported. Check the questionnaire after the import.", 12, nullptr, nullptr},
      {2, 1, 13, "2 questions · 1 section",
       "13 éléments ne peuvent pas être repris. Vérifiez le questionnaire après l'import.",
       "13 items cannot be imported. Check the questionnaire after the import.", 13, "et 1 autre", "and 1 more"},
      {2, 1, 15, "2 questions · 1 section",
       "15 éléments ne peuvent pas être repris. Vérifiez le questionnaire après l'import.",
       "15 items cannot be imported. Check the questionnaire after the import.", 13, "et 3 autres", "and 3 more"},
  };
  for (bool francais : {true, false}) {
    // Set before the dialog is built, so that its texts come out in this language.
    Langue langue(francais ? QLocale::French : QLocale::English);
    for (const auto& c : cas) {
      const XlsformLu lu = luFabrique(c.questions, c.sections, c.remarques);
      // Built directly, without the flow and without being shown: its widgets can be read as soon
      // as it is constructed.
      ResumeXlsformDialogue d("f.xlsx", lu, ecran_.get());
      const Vu v = lireResume(d);
      // One expected text serves both languages, since « question » and « section » are spelled
      // alike in French and English.
      EXPECT_EQ(v.resume, QString::fromUtf8(c.resume));
      EXPECT_EQ(v.alerte, QString::fromUtf8(francais ? c.alerteFr : c.alerteEn)) << c.remarques;
      EXPECT_EQ(v.genre, c.remarques ? TmGenreAlerte::avertissement : TmGenreAlerte::information);
      ASSERT_EQ(v.lignes.size(), c.lignes) << c.remarques;
      // With no remark, first() and front() would be called on empty containers.
      if (c.remarques) {
        EXPECT_EQ(v.lignes.first(), texteRemarque(AppLocalizations::of(), lu.remarques.front()));
      }
      if (c.finFr) {
        EXPECT_EQ(v.lignes.last(), QString::fromUtf8(francais ? c.finFr : c.finEn));
      }
      // The boundary: at exactly twelve, the last line is still the twelfth remark's own sentence
      // and not a count.
      if (c.remarques == 12) {
        EXPECT_EQ(v.lignes.last(), texteRemarque(AppLocalizations::of(), lu.remarques[11]));
      }
      EXPECT_EQ(d.titre()->texte(), francais ? "Importer un XLSForm" : "Import an XLSForm");
      EXPECT_EQ(d.findChild<TmBouton*>("importer")->libelle(),
                francais ? "Importer ce questionnaire" : "Import this questionnaire");
      EXPECT_EQ(d.findChild<TmBouton*>("annuler")->libelle(), francais ? "Annuler" : "Cancel");
    }
  }
}

TEST_F(ImportXlsform, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/import_xlsform");
  // Succeeds as well when the folder is already there from an earlier run.
  QDir().mkpath(dossier);
  const XlsformLu pertes = xlsform::lireXlsform(classeurAvecPertes(), "Enquête ménages");
  // Real workbooks where the corpus is at hand, else made-up ones of the same shape.
  auto lu = [](const QString& nom, XlsformLu sinon) {
    // The name is kept even when the made-up content is used, so the dialog shows the same file
    // name either way.
    const QByteArray octets = corpus(nom);
    return std::pair(nom, octets.isEmpty() ? std::move(sinon) : xlsform::lireXlsform(octets, "x"));
  };
  const auto nombreuses = lu("UCL_Biomass_Plot_Form.xlsx", luFabrique(12, 3, 15));
  const auto complet = lu("image-description_translated.xlsx", luFabrique(2, 1, 0));
  // All four combinations of light or dark with wide or compact; the name becomes the end of each
  // image's file name.
  struct Variante {
    const char* nom;
    bool sombre, compact;
  } variantes[] = {{"clair", false, false}, {"sombre", true, false}, {"compact-clair", false, true},
                   {"compact-sombre", true, true}};
  for (const auto& v : variantes) {
    QWidget fenetre;
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    // Applied to the window before any dialog is created on it. The compact variants derive the
    // mobile theme from the light or dark one, so the colours still follow the variant.
    TmTheme::appliquer(&fenetre, v.compact ? TmTheme::mobile(base) : base);
    fenetre.resize(v.compact ? 400 : 1000, 720);
    fenetre.show();
    const QString nom = QString::fromLatin1(v.nom);
    {
      // Each dialog lives in its own block, so it is destroyed before the next one is built on the
      // same window.
      ResumeXlsformDialogue d("Enquête ménages 2026.xlsx", pertes, &fenetre);
      // Six sentences fit in these windows: none is hidden behind a scroll bar.
      EXPECT_FALSE(essais::rendreDialogue(d, fenetre, dossier + "/resume-" + nom + ".png")) << v.nom;
      // The width must follow the window's, so the 400 and 1000 pixel windows both test the rule.
      EXPECT_EQ(d.width(), TmDialogue::largeurPour(fenetre.width(), false));
    }
    {
      ResumeXlsformDialogue d(nombreuses.first, nombreuses.second, &fenetre);
      // The result is not checked here: a list this long is allowed to scroll.
      essais::rendreDialogue(d, fenetre, dossier + "/resume-long-" + nom + ".png");
    }
    {
      ResumeXlsformDialogue d(complet.first, complet.second, &fenetre);
      essais::rendreDialogue(d, fenetre, dossier + "/resume-complet-" + nom + ".png");
    }
    {
      RefusXlsformDialogue d(messageRefus(AppLocalizations::of(), RaisonXlsform::pasUnXlsform), &fenetre);
      essais::rendreDialogue(d, fenetre, dossier + "/refus-" + nom + ".png");
    }
    {
      // The longest sentence: the reader's bounds.
      RefusXlsformDialogue d(messageRefus(AppLocalizations::of(), RaisonXlsform::tropGros), &fenetre);
      essais::rendreDialogue(d, fenetre, dossier + "/refus-trop-gros-" + nom + ".png");
    }
  }
  // From here on the texts are English. The remarks in pertes hold a kind, a row and a name rather
  // than a sentence, so the result read earlier can be shown in another language without reading
  // the workbook again.
  Langue anglais(QLocale::English);
  QWidget fenetre;
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(1000, 720);
  fenetre.show();
  ResumeXlsformDialogue d("Household survey.xlsx", pertes, &fenetre);
  essais::rendreDialogue(d, fenetre, dossier + "/resume-anglais.png");
}

}  // namespace
}  // namespace tessamuro

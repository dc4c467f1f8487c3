// The bank screen over a real folder of projects: the lists and their empty
// states in both languages, opening, exporting and removing a standalone
// questionnaire, removing a saved question, importing from a project file
// and from an XLSForm with their refusals, a screen left while a picker is
// open, and PNG renderings.
#include "features/questionnaire/banque_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/export_classeur.h"
#include "donnees/xlsform.h"
#include "features/accueil/accueil_page.h"
#include "features/graphique/graphique_page.h"
#include "features/questionnaire/import_xlsform.h"
#include "l10n/app_localizations.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures.
void PrintTo(const QString& texte, std::ostream* flux) { *flux << texte.toStdString(); }

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Langue;

// Several passes, so that work posted by a handler during one pass gets its turn before the
// assertions read the widgets. It does not wait for timers that are not yet due or for work done
// outside the event loop.
void traiter() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// The pickers answer what the test sets; `pendant` runs while a picker is
// open (the user may leave the screen then).
class FauxAppareil : public essais::AppareilMuet {
 public:
  // One successful sending: the path of the file to copy and the name proposed for the copy.
  struct Envoi {
    QString chemin, nom;
  };
  // Stays in place after being answered, so two imports in a row pick the same file. No value
  // stands for a cancelled picker.
  std::optional<QString> fichierProjet;
  std::optional<FichierChoisi> donnees;
  // Run by the project picker only. The XLSForm path has its own hook, pendant_ in the fixture.
  std::function<void()> pendant;
  QList<Envoi> envois;
  bool echecEcriture = false;

  QCoro::Task<std::optional<QString>> choisirFichierProjet() override {
    // The hook comes before the answer, so a test can destroy the screen while its import still
    // waits for the file.
    if (pendant) pendant();
    std::optional<QString> choisi = fichierProjet;
    co_return choisi;
  }
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
    std::optional<FichierChoisi> choisi = donnees;
    co_return choisi;
  }
  QCoro::Task<bool> envoyerFichier(QString chemin, QString nom) override {
    // Thrown before the append, so a failed sending leaves `envois` as it was. As this is a
    // coroutine, the exception reaches whoever awaits the task, not the plain call.
    if (echecEcriture) throw ErreurAppareil(RaisonErreurAppareil::ecriture, "/lecture-seule/" + nom);
    envois.append({chemin, nom});
    co_return true;
  }
};

CarteLangues fr(const QString& texte) { return {{"fr", texte}}; }

// Answers are numbered from 1: `reponses` = 3 gives the codes "1", "2", "3" with the labels "R1",
// "R2", "R3". With 0 the question has no proposed answer.
Question question(const QString& id, const QString& type, CarteLangues texte, int reponses = 0) {
  Question q{.id = id, .type = type, .texte = std::move(texte)};
  for (int i = 1; i <= reponses; ++i)
    q.reponses.push_back(ReponseProposee{.code = QString::number(i), .libelle = fr("R" + QString::number(i))});
  return q;
}

// Everything goes into the first section, so Questionnaire::vide must supply at least one. Ids
// count from 0 and texts from 1: two questions are q0 "Question 1" and q1 "Question 2".
Questionnaire questionnaireDe(const QString& titre, int questions) {
  Questionnaire q = Questionnaire::vide(titre);
  for (int i = 0; i < questions; ++i)
    q.sections.front().questions.push_back(
        question("q" + QString::number(i), "texte_court", fr("Question " + QString::number(i + 1))));
  return q;
}

// Texts hidden within `racine` are left out, as the user would not see them. The order is that of
// findChildren, and the tests comparing a card's whole list depend on it.
QStringList textesDe(QWidget* racine) {
  QStringList t;
  for (auto* texte : racine->findChildren<TmTexte*>())
    if (texte->isVisibleTo(racine)) t << texte->texte();
  return t;
}

// Each test starts with fresh temporary folders. vue() builds the screen over them and points its
// callbacks at the fields below: some fields steer the answers, others record what the screen
// asked for. The callbacks hold the fixture, so a view must not outlive it.
class Banque : public ::testing::Test {
 protected:
  // Only names the folder. It comes into being when a questionnaire is filed; the test of the
  // empty screen checks that showing it creates nothing.
  QString dossierQuestionnaires() const { return racine_ + "/Questionnaires"; }

  std::unique_ptr<BanqueVue> vue(bool compact = false) {
    BanqueVue::Parametres p;
    p.banqueQuestions = BanqueQuestions(racine_);
    p.modeCompact = compact;
    p.depotQuestionnaires = DepotProjets(dossierQuestionnaires());
    p.servicesAppareil = &appareil_;
    // The hook runs last because it may destroy the view holding this callback; nothing is read
    // after it.
    p.ouvrirQuestionnaire = [this](const QString& chemin) {
      ouverts_ << chemin;
      if (pendantOuverture_) pendantOuverture_();
    };
    auto v = std::make_unique<BanqueVue>(std::move(p));
    // Replaces the default confirmation dialog, which would block the test. The recorded names
    // also let a test prove that no question was asked.
    v->confirmerRetrait = [this](const QString& nom) {
      confirmations_ << nom;
      return confirmer_;
    };
    // Stands in for the dialogs of the import but reads the workbook for real. No `classeur_`
    // means the user gave up and yields nothing; bytes that cannot be read fail inside the reader,
    // and the view has to deal with that.
    v->importXlsform = [this](QWidget*, Appareil&, QString titreParDefaut)
        -> QCoro::Task<std::optional<Questionnaire>> {
      titresParDefaut_ << titreParDefaut;
      if (pendant_) pendant_();
      if (!classeur_) co_return std::nullopt;
      co_return xlsform::lireXlsform(*classeur_, titreParDefaut).questionnaire;
    };
    v->resize(900, 1000);
    v->show();
    traiter();
    return v;
  }

  // A standalone questionnaire filed in the folder the screen lists.
  ResumeProjet seul(const QString& nom, int questions) {
    // The file is made by the store, then opened again to write the questionnaire, and closed
    // before any view lists it. The summary returned dates from before that writing, so rely on
    // its name and path, not on its number of questions.
    DepotProjets depot(dossierQuestionnaires());
    const ResumeProjet r = depot.creer(nom);
    FichierProjet f = FichierProjet::ouvrir(r.chemin);
    f.enregistrerQuestionnaire(questionnaireDe(nom, questions));
    f.fermer();
    return r;
  }

  // A project elsewhere on the disk, as the user picks it.
  QString projet(const QString& nom, const std::optional<Questionnaire>& questionnaire) {
    // The counter keeps file names distinct when names repeat, and makes them differ from the
    // project's name: a first call with "Ménages 2026" writes "Ménages 20261.tessamuro". A test
    // can thus tell which of the two an import used.
    const QString chemin = ailleurs_.filePath(nom + QString::number(++fichiers_) + ".tessamuro");
    FichierProjet f = FichierProjet::creer(chemin, nom);
    // Without a value the project is left with no questionnaire at all, which is one of the
    // refused imports.
    if (questionnaire) f.enregistrerQuestionnaire(*questionnaire);
    f.fermer();
    return chemin;
  }

  // Looks at the disk rather than asking the store or the screen, so it catches a file that
  // neither reports. A missing folder gives an empty list.
  QStringList fichiersSeuls() const {
    return QDir(dossierQuestionnaires()).entryList({"*.tessamuro"}, QDir::Files, QDir::Name);
  }

  // Finds cards by object name and keeps those visible in the view. Call it again after any action
  // that refreshes the screen instead of keeping earlier pointers.
  static QList<TmCarte*> cartes(BanqueVue& v, const char* nom) {
    QList<TmCarte*> r;
    for (auto* c : v.findChildren<TmCarte*>(QLatin1String(nom)))
      if (c->isVisibleTo(&v)) r << c;
    return r;
  }

  // Shows the view again, which makes it reread its data after a change made behind its back.
  static void afficher(BanqueVue& v) {
    v.afficher();
    traiter();
  }

  // French holds for the whole test. A test needing English declares its own Langue in an inner
  // scope, and French is back once that scope ends, as the last checks of ImporterUnXlsform
  // expect.
  Langue francais_{QLocale::French};
  // Must stay declared before racine_, whose initialiser reads its path: members are initialised
  // in declaration order.
  QTemporaryDir dossier_;
  // The folder of projects.
  QString racine_ = dossier_.path();
  // Separate from the folder of projects, so a file to import is never among those the screen
  // lists by itself.
  QTemporaryDir ailleurs_;
  int fichiers_ = 0;
  FauxAppareil appareil_;
  QStringList ouverts_;
  std::function<void()> pendantOuverture_;
  QStringList confirmations_;
  bool confirmer_ = true;
  std::optional<QByteArray> classeur_;
  QStringList titresParDefaut_;
  std::function<void()> pendant_;
};

// Each forbidden character becomes one space, the ends are trimmed, and "graphique" is used if
// nothing is left. In "Âge : moyenne / sexe?" the colon and its two neighbours make three spaces,
// while the space put for the question mark is trimmed off the end.
TEST(GraphiquePage, NomDeFichier) {
  const struct {
    const char* titre;
    const char* nom;
  } cas[] = {
      {"Santé des ménages", "Santé des ménages"},
      // Runs of spaces are left as they are; the save dialog cleans them.
      {"Âge : moyenne / sexe?", "Âge   moyenne   sexe"},
      {"a<b>c|d*e\\f\"g", "a b c d e f g"},
      {"un\ndeux\rtrois", "un deux trois"},
      {"  \t bord \t ", "bord"},
      {"<>:\"/\\|?*", "graphique"},
      {"", "graphique"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(graphique_page::nomDeFichier(QString::fromUtf8(c.titre)), QString::fromUtf8(c.nom)) << c.titre;
}

TEST_F(Banque, DossierEtBanqueVidesDansLesDeuxLangues) {
  const struct {
    QLocale::Language langue;
    const char* aucun;
    const char* titreVide;
    const char* titres[2];
  } cas[] = {
      {QLocale::French,
       "Aucun questionnaire seul. Créez-en un avec « Créer un questionnaire » sur l'accueil, ou importez-en un.",
       "La banque de questions est vide",
       {"Questionnaires", "Questions gardées"}},
      {QLocale::English,
       "No standalone questionnaire. Create one with “Create a questionnaire” on the home screen, or import one.",
       "The question bank is empty",
       {"Questionnaires", "Saved questions"}},
  };
  for (const auto& c : cas) {
    // Set before the view is built, so that its texts are made in this language.
    Langue langue(c.langue);
    auto v = vue();
    const QStringList t = textesDe(v.get());
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.aucun))) << t.join('|').toStdString();
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.titreVide)));
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.titres[0])));
    EXPECT_TRUE(t.contains(QString::fromUtf8(c.titres[1])));
    EXPECT_NE(v->findChild<TmEtatVide*>("banque-vide"), nullptr);
    // With an empty bank the count is absent altogether, not shown as zero.
    EXPECT_EQ(v->findChild<TmTexte*>("banque-compte"), nullptr);
    EXPECT_TRUE(cartes(*v, "banque-questionnaire").isEmpty());
    EXPECT_FALSE(v->messageAffiche());
  }
  // Showing the screen wrote nothing: no folder, no bank file.
  EXPECT_FALSE(QFileInfo::exists(dossierQuestionnaires()));
  EXPECT_FALSE(QFileInfo::exists(BanqueQuestions(racine_).chemin()));
}

TEST_F(Banque, QuestionnairesListesAvecLeurNombreDeQuestions) {
  seul("Sans question", 0);
  seul("Une question", 1);
  seul("Trois questions", 3);
  DepotProjets depot(dossierQuestionnaires());
  // The expected order is read from the store, so the test sets no sorting rule of its own; the
  // details are then looked up by name.
  const QList<ResumeProjet> ordre = depot.lister();
  const struct {
    QLocale::Language langue;
    QHash<QString, QString> details;
  } cas[] = {
      {QLocale::French,
       {{"Sans question", "Aucune question, brouillon"},
        {"Une question", "1 question, brouillon"},
        {"Trois questions", "3 questions, brouillon"}}},
      {QLocale::English,
       {{"Sans question", "No question, draft"},
        {"Une question", "1 question, draft"},
        {"Trois questions", "3 questions, draft"}}},
  };
  for (const auto& c : cas) {
    Langue langue(c.langue);
    auto v = vue();
    const auto liste = cartes(*v, "banque-questionnaire");
    ASSERT_EQ(liste.size(), 3);
    for (qsizetype i = 0; i < liste.size(); ++i) {
      // In the order of the store, the card named after the questionnaire.
      EXPECT_EQ(liste[i]->nomSemantique(), ordre[i].nom);
      const QStringList t = textesDe(liste[i]);
      // Compares the whole list, so an extra text on a card fails as well as a wrong one.
      EXPECT_EQ(t, (QStringList{ordre[i].nom, c.details.value(ordre[i].nom)}));
    }
    EXPECT_FALSE(textesDe(v.get()).contains(AppLocalizations::of().banqueAucunQuestionnaire()));
  }
}

TEST_F(Banque, QuestionsGardeesListeesPuisRetirees) {
  // This object and the view's own bank work on the same file. What the view removes shows here
  // through lire(), and what is changed here shows in the view once it is refreshed.
  BanqueQuestions banque(racine_);
  banque.ajouter(question("a", "texte_court", fr("Votre quartier ?")));
  banque.ajouter(question("b", "choix_unique", fr("Votre sexe ?"), 3));
  // Has two languages, to show that a card follows the question's own text and not the interface:
  // it appears in English on a French screen.
  banque.ajouter(question("c", "choix_multiple", {{"en", "Your languages?"}, {"fr", "Vos langues ?"}}, 1));
  banque.ajouter(question("d", "classement", {}, 0));
  auto v = vue();
  EXPECT_EQ(v->findChild<TmTexte*>("banque-compte")->texte(), "4 questions. Les questions gardées d'un projet à l'autre.");
  EXPECT_EQ(v->findChild<TmEtatVide*>("banque-vide"), nullptr);
  auto liste = cartes(*v, "banque-question");
  ASSERT_EQ(liste.size(), 4);
  // Newest first; each in the first language of its own text, "fr" without text.
  EXPECT_EQ(textesDe(liste[0]), (QStringList{"Question sans texte", "Classement · sans réponse proposée"}));
  // The number of answers follows the type for questions that take them: none, one in the
  // singular, several in the plural. A short text shows its type alone.
  EXPECT_EQ(textesDe(liste[1]), (QStringList{"Your languages?", "Choix multiple · 1 réponse proposée"}));
  EXPECT_EQ(textesDe(liste[2]), (QStringList{"Votre sexe ?", "Choix unique · 3 réponses proposées"}));
  EXPECT_EQ(textesDe(liste[3]), (QStringList{"Votre quartier ?", "Texte court"}));
  // Saved questions open nothing.
  EXPECT_FALSE(liste[0]->activable());

  // The delete button of the third card removes that entry and no other.
  liste[2]->findChild<TmBoutonIcone*>("banque-retirer-question")->click();
  traiter();
  // Newest first, the four were d, c, b, a. The third card was therefore b, and d, c, a must
  // remain in that order.
  const auto restantes = banque.lire();
  ASSERT_EQ(restantes.size(), 3);
  EXPECT_EQ(restantes[0].question.texte.texte("fr"), "");
  EXPECT_EQ(restantes[1].question.texte.texte("en"), "Your languages?");
  EXPECT_EQ(restantes[2].question.texte.texte("fr"), "Votre quartier ?");
  EXPECT_EQ(cartes(*v, "banque-question").size(), 3);
  EXPECT_EQ(v->findChild<TmTexte*>("banque-compte")->texte(), "3 questions. Les questions gardées d'un projet à l'autre.");
  // Unlike a questionnaire, a saved question goes without any confirmation.
  EXPECT_EQ(confirmations_, QStringList{});

  // The bank changed since it was shown: the shown position no longer holds
  // that question, so nothing is removed; past the end, nothing either.
  const QString idPremiere = restantes[0].question.id;
  // The new question goes in front, so the bank becomes e, d, c, a: position 0 now holds e while
  // idPremiere still names d. Removing by position alone would delete the wrong question.
  banque.ajouter(question("e", "nombre", fr("Votre âge ?")));
  v->retirerQuestion(0, idPremiere);
  v->retirerQuestion(9, idPremiere);
  traiter();
  EXPECT_EQ(banque.lire().size(), 4);
  EXPECT_FALSE(v->messageAffiche());

  Langue anglais(QLocale::English);
  // The id is read afresh each time, since every removal brings another question to position 0.
  // Three removals out of four leave only a, which gives the singular below.
  banque.retirer(0, banque.lire()[0].question.id);
  banque.retirer(0, banque.lire()[0].question.id);
  banque.retirer(0, banque.lire()[0].question.id);
  // The view was built in French; shown again, it rereads the bank and takes the new language too.
  afficher(*v);
  EXPECT_EQ(v->findChild<TmTexte*>("banque-compte")->texte(), "1 question. Questions kept from one project to another.");
}

TEST_F(Banque, FichierDeBanqueIlliblePresenteUneBanqueVideSansLaReecrire) {
  QFile f(BanqueQuestions(racine_).chemin());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{ pas du json");
  f.close();
  auto v = vue();
  EXPECT_NE(v->findChild<TmEtatVide*>("banque-vide"), nullptr);
  // Compared byte for byte: saving an empty bank over a damaged file would destroy whatever could
  // still be recovered from it.
  QFile relu(BanqueQuestions(racine_).chemin());
  ASSERT_TRUE(relu.open(QIODevice::ReadOnly));
  EXPECT_EQ(relu.readAll(), "{ pas du json");
}

TEST_F(Banque, OuvrirPuisMontrerDeNouveau) {
  const ResumeProjet r = seul("Enquête", 2);
  auto v = vue();
  // While the questionnaire is open, another one is made: the list shows it on return.
  pendantOuverture_ = [this] { seul("Nouveau", 0); };
  cartes(*v, "banque-questionnaire").first()->activer();
  traiter();
  EXPECT_EQ(ouverts_, QStringList{r.chemin});
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 2);

  // Leaving the screen from the opened questionnaire is no fault.
  pendantOuverture_ = [&v] { v.reset(); };
  // The callback destroys the view, and this card with it, in the middle of the call. The code
  // that resumes after the callback must touch neither, and the list must not be refreshed as it
  // was above.
  cartes(*v, "banque-questionnaire").first()->activer();
  traiter();
  EXPECT_EQ(ouverts_.size(), 2);
}

TEST_F(Banque, ExporterSousLeNomDuQuestionnaire) {
  const ResumeProjet r = seul("Santé : ménages/2026", 1);
  auto v = vue();
  cartes(*v, "banque-questionnaire").first()->findChild<TmBoutonIcone*>("banque-exporter")->click();
  traiter();
  ASSERT_EQ(appareil_.envois.size(), 1);
  EXPECT_EQ(appareil_.envois[0].chemin, r.chemin);
  // The colon and the slash each become a space, so "Santé : ménages/2026" has three spaces where
  // " : " stood. Only the name of the copy changes; the path sent is that of the stored file.
  EXPECT_EQ(appareil_.envois[0].nom, "Santé   ménages 2026.tessamuro");
  EXPECT_FALSE(v->messageAffiche());

  // A copy the device could not write is told, and the file stays listed.
  appareil_.echecEcriture = true;
  // Called directly so that the task can be awaited to its end, which a click does not allow.
  attendre(v->exporter(r));
  traiter();
  ASSERT_TRUE(v->messageAffiche());
  EXPECT_EQ(v->genreAlerte(), TmGenreAlerte::erreur);
  EXPECT_TRUE(v->messageAffiche()->contains("Santé   ménages 2026.tessamuro"));
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 1);
}

TEST_F(Banque, RetirerUnQuestionnaireApresConfirmation) {
  const ResumeProjet garde = seul("Gardé", 1);
  const ResumeProjet retire = seul("Retiré", 1);
  const ResumeProjet protege = seul("Protégé", 1);
  {
    FichierProjet f = FichierProjet::ouvrir(protege.chemin);
    // Set and closed before the view is built, so the screen meets a file that is already
    // protected.
    f.protegerSuppression(true);
    f.fermer();
  }
  auto v = vue();
  // Searches at each call, because a removal refreshes the list and an earlier pointer could be
  // stale. It gives null for a name that is not listed, so ask only for listed ones.
  auto boutonDe = [&](const QString& nom) {
    for (auto* c : cartes(*v, "banque-questionnaire"))
      if (c->nomSemantique() == nom) return c->findChild<TmBoutonIcone*>("banque-retirer");
    return static_cast<TmBoutonIcone*>(nullptr);
  };
  // Refused at the confirmation: the file stays.
  confirmer_ = false;
  boutonDe("Retiré")->click();
  traiter();
  EXPECT_EQ(confirmations_, QStringList{"Retiré"});
  EXPECT_TRUE(QFileInfo::exists(retire.chemin));
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 3);

  confirmer_ = true;
  boutonDe("Retiré")->click();
  traiter();
  EXPECT_FALSE(QFileInfo::exists(retire.chemin));
  EXPECT_TRUE(QFileInfo::exists(garde.chemin));
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 2);
  EXPECT_FALSE(v->messageAffiche());

  // Protected against deletion: refused, said, kept.
  boutonDe("Protégé")->click();
  traiter();
  EXPECT_TRUE(QFileInfo::exists(protege.chemin));
  EXPECT_EQ(v->messageAffiche(), "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.");
  EXPECT_EQ(v->genreAlerte(), TmGenreAlerte::erreur);
  auto* alerte = v->findChild<TmAlerte*>("banque-message");
  ASSERT_NE(alerte, nullptr);
  // Its close button clears the message.
  alerte->boutonFermer()->click();
  traiter();
  EXPECT_FALSE(v->messageAffiche());
  // findChild also finds hidden widgets, so this proves the alert is gone and not merely out of
  // sight.
  EXPECT_EQ(v->findChild<TmAlerte*>("banque-message"), nullptr);
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 2);
}

TEST_F(Banque, ConfirmationParDefautNommeLeQuestionnaire) {
  const ResumeProjet r = seul("Enquête", 1);
  BanqueVue::Parametres p;
  p.depotQuestionnaires = DepotProjets(dossierQuestionnaires());
  // Built without vue(), which would replace the default confirmation that this test is about.
  BanqueVue neuve(std::move(p));
  neuve.resize(600, 500);
  neuve.show();
  traiter();
  QString titre;
  // Armed before the call below because the dialog runs its own event loop and the call returns
  // only once it closes. Do not process events in between: the timer would fire before there is a
  // dialog to close.
  QTimer::singleShot(0, [&titre] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    if (!d) return;
    titre = d->titre()->texte();
    // Closing by reject() counts as a refusal, hence the file still there at the end.
    d->reject();
  });
  neuve.retirerQuestionnaire(r);
  traiter();
  EXPECT_EQ(titre, "Supprimer Enquête");
  EXPECT_TRUE(QFileInfo::exists(r.chemin));
}

TEST_F(Banque, ImporterUnFichierTessamuro) {
  Questionnaire q = questionnaireDe("Santé des ménages", 2);
  // Adds a question with proposed answers, so the comparison with the filed copy covers them too.
  // The total is 2 + 1 = 3 questions.
  q.sections.front().questions.push_back(question("x", "choix_unique", fr("Votre sexe ?"), 2));
  // The project's name differs from the questionnaire's title on purpose: the import files it
  // under the project's name.
  const QString source = projet("Ménages 2026", q);
  appareil_.fichierProjet = source;
  auto v = vue();
  v->findChild<TmBouton*>("banque-importer-tessamuro")->click();
  traiter();
  EXPECT_EQ(v->messageAffiche(), "« Ménages 2026 » est ajouté à la banque.");
  EXPECT_EQ(v->genreAlerte(), TmGenreAlerte::information);
  DepotProjets depot(dossierQuestionnaires());
  auto liste = depot.lister();
  ASSERT_EQ(liste.size(), 1);
  EXPECT_EQ(liste[0].nom, "Ménages 2026");
  EXPECT_EQ(liste[0].nombreQuestions, 3);
  {
    FichierProjet f = FichierProjet::ouvrir(liste[0].chemin);
    const auto range = f.questionnaire();
    // Closed before the assertions, since a failing ASSERT leaves the test at once.
    f.fermer();
    ASSERT_TRUE(range);
    // Equality covers the title as well: it stays "Santé des ménages" although the file is listed
    // as "Ménages 2026".
    EXPECT_EQ(*range, q);
  }
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 1);

  // The same file twice: a second questionnaire under a free file name.
  attendre(v->importerTessamuro());
  traiter();
  EXPECT_EQ(v->messageAffiche(), "« Ménages 2026 » est ajouté à la banque.");
  EXPECT_EQ(fichiersSeuls().size(), 2);
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 2);
  // The source is left as it was.
  FichierProjet f = FichierProjet::ouvrir(source);
  EXPECT_EQ(f.questionnaire(), q);
  f.fermer();

  // A project without a name is filed under its file's name.
  const QString sansNom = projet("x", questionnaireDe("t", 1));
  {
    FichierProjet g = FichierProjet::ouvrir(sansNom);
    // Blanks alone count as no name. This is the second file made by projet(), so it is
    // "x2.tessamuro" and the message must name "x2".
    g.definirInfo("nom", "  ");
    g.fermer();
  }
  appareil_.fichierProjet = sansNom;
  attendre(v->importerTessamuro());
  EXPECT_EQ(v->messageAffiche(), "« " + QFileInfo(sansNom).completeBaseName() + " » est ajouté à la banque.");

  // Cancelled picker: nothing.
  v->dire("avant");
  appareil_.fichierProjet.reset();
  attendre(v->importerTessamuro());
  // The earlier message is still there, so cancelling neither says anything nor clears what was
  // said.
  EXPECT_EQ(v->messageAffiche(), "avant");
  // Two copies of the first project and one of the unnamed one; the cancelled import added none.
  EXPECT_EQ(fichiersSeuls().size(), 3);
}

TEST_F(Banque, FichiersRefusesALImportSansRienCreer) {
  const QString protege = projet("Protégé", questionnaireDe("t", 1));
  {
    FichierProjet f = FichierProjet::ouvrir(protege);
    f.proteger("mot de passe long");
    f.fermer();
    // The password was set in this same process, so the file's key is dropped to meet it as a user
    // who has not given the password would.
    ClesProjets::oublier(protege);
  }
  const QString texte = ailleurs_.filePath("notes.tessamuro");
  {
    QFile f(texte);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Has the right extension but not the content, so the name alone must not be enough. The scope
    // closes the file, which puts the bytes on disk before the import reads them.
    f.write(QByteArray(2048, 'x'));
  }
  const QString sqlite = ailleurs_.filePath("autre.sqlite");
  {
    // A plain SQLite file without the tables of a project.
    QFile f(sqlite);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray page(4096, '\0');
    // The length is given because the header's sixteenth byte is a null, which a plain conversion
    // from the literal would drop. Replacing 16 bytes by 16 keeps the page at 4096.
    page.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    f.write(page);
  }
  const struct {
    const char* cas;
    QString chemin;
  } refus[] = {
      {"protected by a password", protege},
      {"not a project", texte},
      {"a SQLite file of another program", sqlite},
      {"no questionnaire", projet("Vide", std::nullopt)},
      {"missing", ailleurs_.filePath("absent.tessamuro")},
  };
  for (const auto& langue : {QLocale::French, QLocale::English}) {
    Langue l(langue);
    for (const auto& r : refus) {
      appareil_.fichierProjet = r.chemin;
      // A new view for each case, so a message left by the previous refusal cannot pass for this
      // one.
      auto v = vue();
      attendre(v->importerTessamuro());
      traiter();
      EXPECT_EQ(v->messageAffiche(), langue == QLocale::French
                                         ? "Ce fichier n'est pas un questionnaire Tessamuro ni un XLSForm."
                                         : "This file is neither a Tessamuro questionnaire nor an XLSForm.")
          << r.cas;
      EXPECT_EQ(v->genreAlerte(), TmGenreAlerte::erreur) << r.cas;
      EXPECT_NE(v->findChild<TmAlerte*>("banque-message"), nullptr) << r.cas;
      // The folder is never emptied between cases, so a file left by any earlier refusal would
      // show here too.
      EXPECT_TRUE(fichiersSeuls().isEmpty()) << r.cas;
    }
  }
  // The protected file still opens with its password: nothing was changed.
  FichierProjet f = FichierProjet::ouvrir(protege, QStringLiteral("mot de passe long"));
  EXPECT_TRUE(f.questionnaire());
  f.fermer();
}

TEST_F(Banque, DossierDesQuestionnairesImpossibleACreer) {
  // A file stands where the folder should be: it lists as empty, and filing
  // says the device refused, creates nothing and keeps the file.
  QFile bouchon(dossierQuestionnaires());
  ASSERT_TRUE(bouchon.open(QIODevice::WriteOnly));
  bouchon.write("x");
  bouchon.close();
  appareil_.fichierProjet = projet("Ménages", questionnaireDe("t", 1));
  auto v = vue();
  // The file in the way is no error when listing; only filing something reports it.
  EXPECT_NE(v->findChild<TmTexte*>("banque-aucun-questionnaire"), nullptr);
  attendre(v->importerTessamuro());
  traiter();
  // Not the message for a refused file: the source is a good questionnaire, and it is the writing
  // that fails.
  EXPECT_EQ(v->messageAffiche(),
            "Le changement n'a pas pu être enregistré sur cet appareil. Vérifiez l'espace libre, puis réessayez.");
  EXPECT_EQ(v->genreAlerte(), TmGenreAlerte::erreur);
  EXPECT_TRUE(QFileInfo(dossierQuestionnaires()).isFile());
}

// A workbook of two questions whose settings name no form title.
QByteArray classeurSansTitre() {
  // The first row holds the column headings and each following row one question, hence the 2
  // expected after import.
  const QList<QList<CelluleClasseur>> survey = {
      {QString("type"), QString("name"), QString("label")},
      {QString("text"), QString("quartier"), QString("Votre quartier ?")},
      {QString("integer"), QString("age"), QString("Votre âge ?")},
  };
  // Only the survey sheet is written. With no title to be found, the import falls back on the
  // default it is given.
  return exportation::ecrireClasseur({{"survey", survey}});
}

TEST_F(Banque, ImporterUnXlsform) {
  const QByteArray avecTitre = xlsform::questionnaireEnXlsform(questionnaireDe("Marché de Treichville", 3));
  const QByteArray sansTitre = classeurSansTitre();
  const struct {
    QLocale::Language langue;
    QByteArray classeur;
    int questions;
    const char* nom;
    const char* message;
  } cas[] = {
      {QLocale::French, avecTitre, 3, "Marché de Treichville", "« Marché de Treichville » est ajouté à la banque."},
      {QLocale::French, sansTitre, 2, "Créer un questionnaire", "« Créer un questionnaire » est ajouté à la banque."},
      {QLocale::English, sansTitre, 2, "Create a questionnaire", "“Create a questionnaire” is added to the bank."},
  };
  for (const auto& c : cas) {
    Langue langue(c.langue);
    // Emptied before the view is built, so each case starts from an empty list and must end with
    // exactly one questionnaire.
    QDir(dossierQuestionnaires()).removeRecursively();
    titresParDefaut_.clear();
    classeur_ = c.classeur;
    auto v = vue();
    v->findChild<TmBouton*>("banque-importer-xlsform")->click();
    traiter();
    // The default title is passed on every import, even when the workbook has its own, which then
    // wins.
    EXPECT_EQ(titresParDefaut_, QStringList{AppLocalizations::of().banqueNomParDefaut()});
    EXPECT_EQ(v->messageAffiche(), QString::fromUtf8(c.message));
    DepotProjets depot(dossierQuestionnaires());
    const auto liste = depot.lister();
    ASSERT_EQ(liste.size(), 1) << c.nom;
    EXPECT_EQ(liste[0].nom, QString::fromUtf8(c.nom));
    EXPECT_EQ(liste[0].nombreQuestions, c.questions);
    // Named and titled alike.
    FichierProjet f = FichierProjet::ouvrir(liste[0].chemin);
    EXPECT_EQ(modele::lireTexte(f.questionnaire()->titre, "fr"), QString::fromUtf8(c.nom));
    f.fermer();
    EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 1);
  }

  // The flow ends with nothing: nothing filed, nothing said.
  QDir(dossierQuestionnaires()).removeRecursively();
  // An abandoned import stays silent, whereas the unreadable workbook further down is reported:
  // the view must keep the two outcomes apart.
  classeur_.reset();
  auto v = vue();
  attendre(v->importerXlsform());
  EXPECT_FALSE(v->messageAffiche());
  EXPECT_TRUE(fichiersSeuls().isEmpty());

  // A flow that fails in a way it does not tell itself: said here.
  classeur_ = QByteArray("pas un classeur");
  attendre(v->importerXlsform());
  EXPECT_EQ(v->messageAffiche(), "Ce fichier n'est pas un questionnaire Tessamuro ni un XLSForm.");
  EXPECT_TRUE(fichiersSeuls().isEmpty());
}

TEST_F(Banque, ImportXlsformParLeParcoursDeLApplication) {
  // The extension is in capitals, so recognising the file must not depend on its case.
  appareil_.donnees =
      FichierChoisi{"Marche.XLSX", xlsform::questionnaireEnXlsform(questionnaireDe("Marché de Treichville", 2))};
  auto v = vue();
  v->importXlsform = &xlsform_dialogues::importerXlsform;
  v->findChild<TmBouton*>("banque-importer-xlsform")->click();
  traiter();
  // The import is now waiting on this summary, a descendant of the view. The click on its button
  // lets it go on to file the questionnaire.
  auto* resume = v->findChild<xlsform_dialogues::ResumeXlsformDialogue*>();
  ASSERT_NE(resume, nullptr);
  resume->findChild<TmBouton*>("importer")->click();
  traiter();
  EXPECT_EQ(v->messageAffiche(), "« Marché de Treichville » est ajouté à la banque.");
  DepotProjets depot(dossierQuestionnaires());
  const auto liste = depot.lister();
  ASSERT_EQ(liste.size(), 1);
  EXPECT_EQ(liste[0].nombreQuestions, 2);
  EXPECT_EQ(cartes(*v, "banque-questionnaire").size(), 1);
}

TEST_F(Banque, EcranQuittePendantLeChoixDuFichier) {
  // Both sources can be imported, so an empty folder at the end comes from the screen being gone
  // and not from a refusal.
  appareil_.fichierProjet = projet("Ménages", questionnaireDe("t", 1));
  classeur_ = xlsform::questionnaireEnXlsform(questionnaireDe("Titre", 1));
  {
    auto v = vue();
    appareil_.pendant = [&v] { v.reset(); };
    // The task is kept here, outside the view, so it can still be awaited to its end once the view
    // is destroyed. From then on the import must neither use the view nor file anything.
    auto tache = v->importerTessamuro();
    attendre(std::move(tache));
  }
  {
    auto v = vue();
    pendant_ = [&v] { v.reset(); };
    auto tache = v->importerXlsform();
    attendre(std::move(tache));
  }
  EXPECT_TRUE(fichiersSeuls().isEmpty());
}

TEST_F(Banque, DestinationDeLAccueil) {
  // The home screen's folder of projects is the folder of the bank file and
  // holds the folder of standalone questionnaires.
  const ResumeProjet r = seul("Enquête", 2);
  BanqueQuestions(racine_).ajouter(question("a", "texte_court", fr("Votre quartier ?")));
  DepotProjets projets(racine_);
  AccueilPage page(AccueilPage::Entrees{&projets, &appareil_});
  QList<EntreesProjetPage> ouvertes;
  // Records what the home screen would open and returns a bare widget, so no real project page is
  // built.
  page.pageProjet = [&ouvertes](const EntreesProjetPage& e, std::function<void()>) {
    ouvertes << e;
    return new QWidget;
  };
  page.resize(1280, 860);
  page.show();
  traiter();
  page.etat().setDestination(2);
  for (int i = 0; i < 3; ++i) traiter();
  auto* v = page.findChild<BanqueVue*>();
  ASSERT_NE(v, nullptr);
  // One question and one questionnaire prove that both the bank file and the folder were found
  // from the home screen's single folder.
  EXPECT_EQ(cartes(*v, "banque-question").size(), 1);
  ASSERT_EQ(cartes(*v, "banque-questionnaire").size(), 1);
  cartes(*v, "banque-questionnaire").first()->activer();
  traiter();
  ASSERT_EQ(ouvertes.size(), 1);
  EXPECT_EQ(ouvertes[0].chemin, r.chemin);
  // Opened as a standalone questionnaire, not as an ordinary project.
  EXPECT_TRUE(ouvertes[0].questionnaireSeul);
}

TEST_F(Banque, RendusEnPng) {
  // TM_SORTIES_TESTS has to be a string literal set by the build, since it is joined to the text
  // that follows.
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/questionnaire");
  QDir().mkpath(dossier);
  seul("Santé des ménages", 12);
  seul("Marché de Treichville", 1);
  seul("Brouillon", 0);
  BanqueQuestions banque(racine_);
  banque.ajouter(question("a", "texte_court", fr("Dans quel quartier habitez-vous ?")));
  banque.ajouter(question("b", "choix_unique", fr("Quel est votre sexe ?"), 2));
  banque.ajouter(question("c", "echelle", fr("Sur une échelle de 0 à 10, recommanderiez-vous ce service ?")));
  struct Variante {
    const char* nom;
    bool sombre, compact, vide;
    int largeur;
  } variantes[] = {
      {"clair", false, false, false, 900},  {"sombre", true, false, false, 900},
      {"compact", false, true, false, 400}, {"compact-sombre", true, true, false, 400},
      {"vide", false, false, true, 900},
  };
  for (const auto& v : variantes) {
    QTemporaryDir autreDossier;
    // Set before vue(), which reads it. The empty variant gets a folder of its own, so the filled
    // one stays intact for the others; autreDossier is declared before the view and therefore
    // outlives it.
    racine_ = v.vide ? autreDossier.path() : dossier_.path();
    const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
    const TmTheme theme = v.compact ? TmTheme::mobile(base) : base;
    auto vu = vue(v.compact);
    // Theme and size are applied to the view already shown, replacing the 900 by 1000 set by
    // vue(); events are then processed so the picture shows the final layout.
    TmTheme::appliquer(vu.get(), theme);
    vu->resize(v.largeur, v.vide ? 520 : 860);
    if (!v.vide) vu->dire("« Santé des ménages » est ajouté à la banque.");
    traiter();
    // Fails only if the picture cannot be made or written. Nothing compares it with a reference,
    // so the look has to be judged by eye.
    ASSERT_TRUE(vu->grab().toImage().save(dossier + QStringLiteral("/banque-%1.png").arg(v.nom)));
  }
}

}  // namespace
}  // namespace tessamuro

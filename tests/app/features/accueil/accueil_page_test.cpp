// The home screen: its list state, received files, opening a listed project
// behind its code and password, creating projects and questionnaires, and
// PNG renderings of the home in light, dark and compact.
#include "features/accueil/accueil_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/menus.h"
#include "features/accueil/carte_projet.h"
#include "features/accueil/code_ouverture.h"
#include "features/accueil/dialogue_nouveau_projet.h"
#include "features/accueil/essais.h"
#include "l10n/app_localizations.h"
#include "projet/base_sqlite.h"
#include "projet/memoire_projets.h"
#include "projet/protection_projet.h"
#include "questionnaire/modele.h"
#include "serveur/ia.h"
#include "systeme/fichiers_recus.h"

#include "qt/attendre.h"
#include "qt/disque_plein.h"
#include "qt/pool_retenu.h"
#include "qt/verrou_externe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace tessamuro {
namespace {

// The listing and received files run on workers: waited for.
using essais::tourner;

// Writes raw bytes and makes the parent folder if needed, for files that are not projects. The
// file is closed when f goes out of scope. A failed opening leaves this helper only, not the
// calling test.
void ecrire(const QString& chemin, const QByteArray& octets) {
  QDir().mkpath(QFileInfo(chemin).path());
  QFile f(chemin);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(octets);
}

// QLineEdit sends textEdited for a user's typing but not for setText, so the signal is sent by
// hand to reach the code that listens for it.
void taper(QWidget* editeur, const QString& texte) {
  auto* ligne = qobject_cast<QLineEdit*>(editeur);
  ligne->setText(texte);
  emit ligne->textEdited(texte);
}

// Keeps the order of the list, so a comparison checks the sorting as well as the content.
QStringList noms(const QList<ResumeProjet>& projets) {
  QStringList r;
  for (const auto& p : projets) r << p.nom;
  return r;
}

// Takes the texts that would be visible if w were shown, so a label hidden inside it does not
// count as something the user reads.
QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

// Protects a file with a password, then forgets it as a new run would.
void proteger(const QString& chemin, const QString& motDePasse) {
  FichierProjet f = FichierProjet::ouvrir(chemin);
  f.proteger(motDePasse);
  f.fermer();
  // Two memories are cleared: the password remembered for the path and the keys derived from it.
  // With either one left, the file might open without the password being asked for.
  ClesProjets::oublier(chemin);
  fichier_projet::oublierClesDerivees(chemin);
}

using essais::PoolRetenu;

// A try's answer, a refusal counting as a wrong password.
QCoro::Task<bool> reponse(QCoro::Task<bool> essai) {
  // Only the store's own error becomes false; any other exception goes through and fails the test
  // that was waiting.
  try {
    co_return co_await std::move(essai);
  } catch (const ErreurProjet&) {
    co_return false;
  }
}

// Runs the home screen on a temporary folder, without an account or a server. Project pages and
// password prompts are replaced by functions that record what they were given, so a test can check
// what would have opened without building the real pages.
class Accueil : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected sentences are French. The language is global to the process, so it is set
    // before each test, whatever the previous one left.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    dossier_ = racine_.filePath("projets");
    // The folder of projects is not made here: a test that creates nothing starts with the folder
    // missing, as on a first run.
    depot_ = std::make_unique<DepotProjets>(dossier_);
  }

  // Builds a new page on the same store and can be called several times in a test, as a restart of
  // the program would. It returns once the listing is in and, when files are named, once the
  // screen has said what became of them.
  void demarrer(const QStringList& arguments = {}, int largeur = 1280, const TmTheme& theme = TmTheme::clair()) {
    recus_ = std::make_unique<FichiersRecus>(arguments);
    AccueilPage::Entrees entrees{depot_.get(), nullptr, nullptr, recus_.get(), nullptr};
    // Read here, so a test that wants an AI client sets ia_ before calling demarrer.
    entrees.ia = ia_;
    page_ = std::make_unique<AccueilPage>(std::move(entrees));
    // Records each opening in order and keeps the closing callback of the latest one: calling
    // fermer_ closes the page that was opened last.
    page_->pageProjet = [this](const EntreesProjetPage& e, std::function<void()> fermer) {
      ouvertes_ << e;
      fermer_ = std::move(fermer);
      return new QWidget;
    };
    // Plays a user who tries the passwords of motsDePasse_ in order and stops at the first that
    // opens the file. An empty list, or one with no right password, amounts to cancelling.
    page_->demanderMotDePasse = [this](EssaiMotDePasseAilleurs essai, const QString& nom) -> std::optional<QString> {
      demandesMotDePasse_ << nom;
      for (const QString& m : motsDePasse_) {
        // With the thread pool held, a try made on a worker cannot finish yet. One that is ready
        // at this point therefore ran on the window's thread, and is counted in
        // essaisSurLaFenetre_.
        PoolRetenu pool;
        auto essaye = essai(m);
        // Answered while no worker could run, the window's thread having had
        // its turn: tried on that thread.
        QCoreApplication::processEvents();
        if (essaye.isReady()) ++essaisSurLaFenetre_;
        pool.relacher();
        // The pool is free again by now, so the worker can answer; waitFor keeps the event loop
        // turning meanwhile. A refused password reads as false and the loop goes on to the next.
        if (QCoro::waitFor(reponse(std::move(essaye)))) return m;
      }
      return std::nullopt;
    };
    TmTheme::appliquer(page_.get(), theme);
    page_->resize(largeur, 860);
    page_->show();
    tourner();
    // Files named on the command line are taken in on workers once the list
    // is in: until the screen says what came of them (a loaded machine may
    // leave the pool idle between two steps).
    if (!arguments.isEmpty()) {
      // Five seconds at most: a message that never comes ends in a failed expectation, not in a
      // test that hangs.
      QElapsedTimer montre;
      montre.start();
      while ((!etat().message() || page_->enReception()) && montre.elapsed() < 5000) tourner();
      tourner();
    }
  }

  // Makes a closed, valid project outside the listed folder, as a file received from someone else
  // would be.
  QString dehors(const QString& nom) {
    const QString chemin = racine_.filePath("ailleurs/" + nom + ".tessamuro");
    QDir().mkpath(racine_.filePath("ailleurs"));
    FichierProjet::creer(chemin, nom).fermer();
    return chemin;
  }

  AccueilEtat& etat() { return page_->etat(); }
  QString message() { return etat().message().value_or("<aucun>"); }

  // Holds both the folder of projects and the one for received files; it is removed with
  // everything in it at the end of the test.
  QTemporaryDir racine_;
  QString dossier_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<FichiersRecus> recus_;
  std::unique_ptr<AccueilPage> page_;
  QList<EntreesProjetPage> ouvertes_;
  ServiceIa* ia_ = nullptr;
  std::function<void()> fermer_;
  QStringList motsDePasse_;
  // Stays at 0 as long as passwords are tried on workers; more would mean that a slow try had
  // blocked the window.
  int essaisSurLaFenetre_ = 0;
  // One entry for each prompt shown, with the project's name, however many passwords were tried in
  // it.
  QStringList demandesMotDePasse_;
};

// Covers one folder with each kind of file at once: pinned, plain, protected, damaged, and one
// that does not have the expected extension.
TEST_F(Accueil, ListeEpinglesProtegesIllisiblesEtRecherche) {
  const ResumeProjet menages = depot_->creer("Enquête ménages");
  depot_->creer("Cantine");
  depot_->creer("Marché de Treichville");
  {
    FichierProjet f = FichierProjet::ouvrir(menages.chemin);
    // Pinned although it was created first: without the pin it would come last among the three
    // projects.
    f.epingler(true);
    f.fermer();
  }
  const QString secret = depot_->creer("Secret").chemin;
  // Its password is forgotten, so the listing cannot read the file and puts it with the protected
  // ones, neither among the projects nor among the damaged files.
  proteger(secret, "phrase secrète");
  ecrire(QDir(dossier_).filePath("abime.tessamuro"), "pas une base");
  // Extensions are compared with their case: this file is not even counted as unreadable, which is
  // why the count below is 1 and not 2.
  ecrire(QDir(dossier_).filePath("autre.TESSAMURO"), "ignoré : extension en capitales");

  demarrer();
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
  // The pinned project leads; the others follow with the latest created first, so Marché comes
  // before Cantine.
  EXPECT_EQ(noms(etat().projets()), (QStringList{"Enquête ménages", "Marché de Treichville", "Cantine"}));
  EXPECT_EQ(etat().proteges(), QStringList{secret});
  EXPECT_EQ(etat().illisibles(), 1);

  // The cards follow the list; the notices name the protected file and count the unreadable one.
  QStringList cartes;
  // A card is named "carte-" followed by its project's path; dropping those six characters gives
  // the path back. The comparison below then checks that the cards stand in the order of the list.
  for (auto* c : page_->findChildren<TmCarte*>())
    if (c->objectName().startsWith("carte-")) cartes << c->objectName().mid(6);
  QStringList chemins;
  for (const auto& p : etat().projets()) chemins << p.chemin;
  EXPECT_EQ(cartes, chemins);
  auto* protege = page_->findChild<TmAlerte*>("protege-" + secret);
  ASSERT_NE(protege, nullptr);
  EXPECT_TRUE(textes(*protege).contains("Secret"));
  EXPECT_EQ(page_->findChild<TmAlerte*>("illisibles")->texte(),
            "1 fichier du dossier des projets n'a pas pu être lu. Il est peut-être abîmé.");
  EXPECT_TRUE(textes(*page_).contains("3 projets"));

  // The search ignores spaces around it and the case, even of accented letters, but not the
  // accents: "ENQUÊTE" finds the project and "enquete" does not. A blank search shows everything.
  struct Cas {
    const char* recherche;
    QStringList attendus;
  } cas[] = {
      {"   ", {"Enquête ménages", "Marché de Treichville", "Cantine"}},
      {"  ENQUÊTE ", {"Enquête ménages"}},
      {"enquete", {}},  // no accent folding
      {"TREICH", {"Marché de Treichville"}},
  };
  for (const auto& c : cas) {
    etat().setRecherche(c.recherche);
    EXPECT_EQ(noms(etat().projetsAffiches()), c.attendus) << c.recherche;
  }
  // Goes through the real field this time. The sentence for no result quotes the search without
  // its outer spaces.
  taper(page_->findChild<TmChamp*>("recherche")->editeur(), " enquete ");
  tourner();
  auto* aucun = page_->findChild<TmTexte*>("aucun-resultat");
  ASSERT_NE(aucun, nullptr);
  EXPECT_EQ(aucun->texte(), "Aucun projet ne correspond à « enquete ».");
  EXPECT_EQ(etat().projets().size(), 3);  // the search filters the view only

  // Unlocking the protected file lists it.
  motsDePasse_ = {"faux", "phrase secrète"};
  page_->findChild<TmAlerte*>("protege-" + secret)->findChild<TmBouton*>()->click();
  tourner();
  EXPECT_TRUE(etat().proteges().isEmpty());
  // The three projects already listed and the one just unlocked.
  EXPECT_EQ(etat().projets().size(), 4);
}

// The folder is listed on a worker: while a project file is held by another
// program, the screen is up, paints its loading state and answers; the list
// comes once the summaries are in, and a later listing keeps the list shown
// until its own is in.
TEST_F(Accueil, LaListeSeLitSansRetenirLaFenetre) {
  const QString tenu = depot_->creer("Tenu ailleurs").chemin;
  depot_->creer("Libre");
  // The lock keeps the listing from reading this project's summary for as long as the test wants.
  essais::VerrouExterne verrou(tenu, "BEGIN EXCLUSIVE;");
  if (!verrou.tenu()) GTEST_SKIP() << "sqlite3 manquant";

  // The page is built by hand because demarrer waits for the listing, which cannot finish while
  // the lock is held.
  recus_ = std::make_unique<FichiersRecus>(QStringList{});
  page_ = std::make_unique<AccueilPage>(AccueilPage::Entrees{depot_.get(), nullptr, nullptr, recus_.get(), nullptr});
  page_->resize(1280, 860);
  page_->show();
  ASSERT_NE(page_->findChild<QWidget*>("chargement"), nullptr);
  // Paintings of the loading wheel, whichever rebuild made it.
  int peintures = 0;
  // Counts by object name and not by pointer, so a wheel replaced during a rebuild still counts.
  // Returning false lets each event go on to its widget.
  struct Compteur : QObject {
    int* n;
    explicit Compteur(int* c) : n(c) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("chargement")) ++*n;
      return false;
    }
  } compteur(&peintures);
  // Installed on the application, it sees the events of widgets that do not exist yet; it is
  // removed once the painting has been counted.
  qApp->installEventFilter(&compteur);
  int tics = 0;
  QTimer minuterie;
  QObject::connect(&minuterie, &QTimer::timeout, [&] { ++tics; });
  // A tick every 10 ms gives about 40 in the 400 ms below. More than 10 are asked for, which
  // leaves room for a slow machine but not for a window stuck on the lock.
  minuterie.start(10);
  QElapsedTimer chrono;
  chrono.start();
  while (chrono.elapsed() < 400) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Still loading after 400 ms: the lock really holds the listing back, so the ticks and paintings
  // were counted during the wait.
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::chargement);
  EXPECT_TRUE(etat().enLecture());
  EXPECT_GT(peintures, 0);
  EXPECT_GT(tics, 10);  // the window answers
  qApp->removeEventFilter(&compteur);

  // Once released, the worker can read the summary, and the wheel gives way to the list.
  verrou.lacher();
  tourner();
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
  EXPECT_EQ(noms(etat().projets()), (QStringList{"Libre", "Tenu ailleurs"}));
  EXPECT_EQ(page_->findChild<QWidget*>("chargement"), nullptr);

  // A reload: the list shown stays until the new one is in.
  essais::VerrouExterne encore(tenu, "BEGIN EXCLUSIVE;");
  // Fatal here rather than a skip: the first lock has already shown that the tool is present.
  ASSERT_TRUE(encore.tenu());
  // The folder now holds three projects while the screen knows two, so the size read below tells
  // the old list from the new one.
  depot_->creer("Troisième");
  etat().charger();
  chrono.restart();
  while (chrono.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // The state stays ready during a reload: the loading screen is for the first listing, when there
  // is nothing to show yet.
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
  EXPECT_EQ(etat().projets().size(), 2);
  encore.lacher();
  tourner();
  EXPECT_EQ(etat().projets().size(), 3);
}

// A missing folder counts as an empty list, while a folder that cannot be read is an error with a
// button to try again. The two must not be confused, or a user would believe the projects were
// gone.
TEST_F(Accueil, DossierAbsentPuisErreurPuisReessai) {
  demarrer();
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
  EXPECT_TRUE(etat().projets().isEmpty());
  EXPECT_NE(page_->findChild<TmEtatVide*>("liste-vide"), nullptr);
  EXPECT_EQ(page_->findChild<TmAlerte*>("illisibles"), nullptr);
  EXPECT_TRUE(textes(*page_).contains("Aucun projet"));

  // The listing function is replaced by one that throws what the file system would for a folder
  // without access rights.
  etat().lister = [](DepotProjets&) -> QList<ResumeProjet> {
    throw std::filesystem::filesystem_error("illisible", std::make_error_code(std::errc::permission_denied));
  };
  etat().charger();
  tourner();
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::erreur);
  ASSERT_NE(page_->findChild<TmEtatVide*>("erreur-liste"), nullptr);
  // The invitation to create a first project must not appear when the list is simply unknown.
  EXPECT_FALSE(textes(*page_).contains("Aucun projet"));

  depot_->creer("Retrouvé");
  // The listing works again before the button is pressed, and a project is there to be found, so
  // the retry must read the folder anew.
  etat().lister = [](DepotProjets& d) { return d.lister(); };
  page_->findChild<TmBouton*>("reessayer")->click();
  tourner();
  EXPECT_EQ(etat().etat(), AccueilEtat::Etat::pret);
  EXPECT_EQ(noms(etat().projets()), QStringList{"Retrouvé"});
}

// The screen holds one message at a time: a new one replaces the last, and closing the notice
// clears it from the state too, so a later rebuild does not bring it back.
TEST_F(Accueil, UnSeulMessageEtFichierAbime) {
  demarrer();
  etat().dire("Premier");
  etat().dire("Second", TmGenreAlerte::avertissement);
  tourner();
  auto alertes = page_->findChildren<TmAlerte*>("message");
  ASSERT_EQ(alertes.size(), 1);
  EXPECT_EQ(alertes[0]->texte(), "Second");
  alertes[0]->boutonFermer()->click();
  tourner();
  EXPECT_FALSE(etat().message());
  EXPECT_EQ(page_->findChild<TmAlerte*>("message"), nullptr);

  const QString abime = QDir(dossier_).filePath("abime.tessamuro");
  ecrire(abime, "pas une base");
  bool lance = false;
  // avec opens the file, runs the action and reports any failure as a message. When the opening
  // fails, the action is not run and false comes back.
  EXPECT_FALSE(etat().avec(ResumeProjet{.chemin = abime}, [&](FichierProjet&) { lance = true; }));
  EXPECT_FALSE(lance);
  EXPECT_EQ(message(), "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.");
  EXPECT_EQ(etat().genreMessage(), TmGenreAlerte::erreur);
  // An action that fails with the store's error is reported the same way.
  const QString bon = depot_->creer("Bon").chemin;
  // The next failure gives the same sentence, so the earlier message is cleared first; otherwise
  // the check could pass on the old one.
  etat().dire(std::nullopt);
  // A blank name is refused by the project with the store's error, thrown from inside the action
  // while the file itself is sound.
  EXPECT_FALSE(etat().avec(ResumeProjet{.chemin = bon}, [](FichierProjet& f) { f.renommer("   "); }));
  EXPECT_EQ(message(), "Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.");
}

// Follows one received file through its three outcomes: added when unknown, merged when its
// project is already listed, and opened when it is the listed file itself.
TEST_F(Accueil, FichierDeLaLigneDeCommandeAjoutePuisFusionne) {
  const QString recu = dehors("Reçu");
  // note.txt was never written and is no project: it must not disturb the file received beside it
  // or replace its message.
  demarrer({recu, racine_.filePath("note.txt")});
  ASSERT_EQ(noms(etat().projets()), QStringList{"Reçu"});
  // The project listed is a copy in the folder of projects; the file received stays where it was.
  EXPECT_TRUE(etat().projets()[0].chemin.startsWith(dossier_));
  EXPECT_TRUE(QFile::exists(recu));  // never opened in place, never moved
  EXPECT_EQ(message(), "Le projet « Reçu » a été ajouté à votre liste.");
  EXPECT_TRUE(ouvertes_.isEmpty());

  // The same file a second time is compared with the project already listed. With nothing new in
  // it, the list does not grow.
  essais::attendre(page_->recevoirFichier(recu));
  EXPECT_EQ(message(), "Ce fichier n'apporte aucun entretien nouveau au projet « Reçu ».");
  {
    FichierProjet f = FichierProjet::ouvrir(recu);
    // A finished interview is added to the outside file only, so the next reception has exactly
    // one to bring into the listed copy.
    f.terminerEntretien(f.ajouterRepondant("tel-1", "saisie").id);
    f.fermer();
  }
  essais::attendre(page_->recevoirFichier(recu));
  EXPECT_EQ(message(), "1 entretien ajouté au projet « Reçu ».");
  EXPECT_EQ(etat().projets().size(), 1);

  // The very file of a listed project opens it.
  essais::attendre(page_->recevoirFichier(QDir(dossier_).filePath("./" + QFileInfo(etat().projets()[0].chemin).fileName())));
  ASSERT_EQ(ouvertes_.size(), 1);
  EXPECT_EQ(ouvertes_[0].chemin, etat().projets()[0].chemin);
  EXPECT_FALSE(ouvertes_[0].questionnaireSeul);
  ASSERT_NE(page_->pageOuverte(), nullptr);
  fermer_();
  tourner();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
}

// A received file is checked twice in all, on workers: the probe of the file
// itself, and the private copy that becomes the project under its free name;
// the listing that follows and the next opening check nothing again.
TEST_F(Accueil, UnFichierRecuNEstControleQueDeuxFois) {
  // Checking a file takes time that grows with its size, so the number of checks is held fixed,
  // whatever later reads the project.
  const QString recu = dehors("Grand");
  demarrer();
  // The counter belongs to the process and goes up with other tests too, so only the difference
  // from here is compared.
  const quint64 avant = fichier_projet::controlesEffectues();
  essais::attendre(page_->recevoirFichier(recu));
  tourner();
  ASSERT_EQ(noms(etat().projets()), QStringList{"Grand"});
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 2);
  // avec really opens the project again, and the count below shows that this opening relied on the
  // check already made.
  EXPECT_TRUE(etat().avec(etat().projets()[0], [](FichierProjet&) {}));
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 2);
  EXPECT_FALSE(page_->enReception());
}

// The same reception in English: the language is installed before the page is built, so the titles
// and plural forms follow it as well as the messages.
TEST_F(Accueil, EnAnglais) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  const QString recu = dehors("Market");
  demarrer({recu});
  EXPECT_EQ(message(), "The project “Market” was added to your list.");
  EXPECT_TRUE(textes(*page_).contains("1 project"));
  EXPECT_TRUE(textes(*page_).contains("Your projects"));
  essais::attendre(page_->recevoirFichier(recu));
  EXPECT_EQ(message(), "This file brings no new interview to project “Market”.");
  essais::attendre(page_->recevoirFichier(racine_.filePath("ailleurs/absent.tessamuro")));
  EXPECT_EQ(message(), "This file cannot be found. Check that it has not been moved.");
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// A project file whose name is not UTF-8 (Latin-1 here) comes decoded with
// U+FFFD and cannot be opened: the screen says so, in both languages, after
// the files that could be received.
TEST_F(Accueil, UnFichierDeLaLigneDeCommandeAuNomIllisibleEstSignale) {
  QDir().mkpath(racine_.filePath("ailleurs"));
  // The byte EA is ê in Latin-1 but is not valid UTF-8 before a plain "t". The path is kept as raw
  // bytes because a QString could not hold this name and give it back.
  const QByteArray latin1 = QFile::encodeName(racine_.filePath("ailleurs")) + "/Enqu\xEAte.tessamuro";
  {
    // fopen takes the bytes as they are, so the file exists under the very name that the decoding
    // will spoil.
    std::FILE* f = std::fopen(latin1.constData(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
  }
  const QString recu = dehors("Reçu");
  struct Langue {
    QLocale::Language langue;
    const char* phrase;
  } langues[] = {{QLocale::French,
                  "Le fichier « Enqu\uFFFDte.tessamuro » n'a pas pu être ouvert : son nom n'est pas écrit en UTF-8. "
                  "Renommez-le, puis ouvrez-le depuis Tessamuro."},
                 {QLocale::English,
                  "The file “Enqu\uFFFDte.tessamuro” could not be opened: its name is not written in UTF-8. "
                  "Rename it, then open it from Tessamuro."}};
  for (const auto& l : langues) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(l.langue)));
    // The unreadable name comes first and a good file second. The message must still be about the
    // unreadable one, and the good file must be listed all the same.
    demarrer({QString::fromLocal8Bit(latin1), recu});
    EXPECT_EQ(message(), QString::fromUtf8(l.phrase));
    EXPECT_EQ(etat().genreMessage(), TmGenreAlerte::erreur);
    // On the second pass the project is already there, so the reception merges it and the list
    // keeps one entry.
    EXPECT_EQ(noms(etat().projets()), QStringList{"Reçu"});
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

TEST_F(Accueil, FichiersRecusRefuses) {
  demarrer();
  // The extension is right but the content is plain text, so the refusal must come from what the
  // file holds.
  ecrire(racine_.filePath("ailleurs/faux.tessamuro"), "SQLite? non");
  essais::attendre(page_->recevoirFichier(racine_.filePath("ailleurs/faux.tessamuro")));
  EXPECT_EQ(message(), "Ce fichier n'est pas un projet Tessamuro.");
  EXPECT_EQ(etat().genreMessage(), TmGenreAlerte::erreur);
  essais::attendre(page_->recevoirFichier(racine_.filePath("ailleurs/absent.tessamuro")));
  EXPECT_EQ(message(), "Ce fichier est introuvable. Vérifiez qu'il n'a pas été déplacé.");
  // Neither refusal may leave a copy behind in the folder of projects.
  EXPECT_TRUE(etat().projets().isEmpty());

  // Only the start of each sentence is compared. Some reasons share a sentence on purpose: a
  // protected file and a wrong password both speak of the password, and an invalid value reads
  // like a damaged file.
  struct Cas {
    RaisonErreurProjet raison;
    const char* debut;
  } cas[] = {
      {RaisonErreurProjet::elementInconnu, "Par prudence, ce fichier n'est pas ouvert"},
      {RaisonErreurProjet::versionPlusRecente, "Ce projet vient d'une version plus récente"},
      {RaisonErreurProjet::dejaPresent, "Ce projet est déjà dans votre liste."},
      {RaisonErreurProjet::protege, "Ce mot de passe n'ouvre pas ce projet."},
      {RaisonErreurProjet::motDePasseFaux, "Ce mot de passe n'ouvre pas ce projet."},
      {RaisonErreurProjet::abime, "Ce fichier projet n'a pas pu être ouvert."},
      {RaisonErreurProjet::valeurInvalide, "Ce fichier projet n'a pas pu être ouvert."},
      {RaisonErreurProjet::occupe, "Ce projet est ouvert dans un autre programme. Fermez-le, puis réessayez."},
  };
  for (const auto& c : cas) EXPECT_TRUE(texteRefusReception(c.raison).startsWith(c.debut)) << c.debut;
}

// A card's menu is made when it opens: a click on its button shows every
// action of that project, and the one chosen acts on it.
TEST_F(Accueil, MenuDUneCarteOuvertAuClic) {
  // Two projects, so that a menu acting on the wrong card would show in the message.
  depot_->creer("Cantine");
  depot_->creer("Marché");
  demarrer();
  QApplication::setActiveWindow(page_.get());
  CarteProjet* carte = nullptr;
  // The card is looked up by its project's name, not by its place in the page.
  for (auto* c : page_->findChildren<CarteProjet*>())
    if (c->projet().nom == "Marché") carte = c;
  ASSERT_NE(carte, nullptr);
  auto* menu = carte->findChild<TmMenu*>("menu-projet");
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(menu->bouton(), Qt::LeftButton);
  tourner();
  ASSERT_NE(menu->menuOuvert(), nullptr);
  // The order of the entries is checked too: the first is used just below to pin the project.
  QStringList entrees;
  for (auto* e : menu->menuOuvert()->elements()) entrees << e->text();
  EXPECT_EQ(entrees, (QStringList{"Épingler en haut", "Renommer", "Dupliquer", "Verrouiller par un code",
                                  "Protéger contre la suppression", "Marquer comme terminé",
                                  "Historique des modifications", "Supprimer définitivement"}));
  QTest::mouseClick(menu->menuOuvert()->elements().first(), Qt::LeftButton);
  // The action does not finish within the click, so its message is waited for, five seconds at
  // most.
  QElapsedTimer montre;
  montre.start();
  while (!etat().message() && montre.elapsed() < 5000) tourner();
  tourner();
  EXPECT_EQ(message(), "« Marché » est épinglé en haut de la liste.");
  ASSERT_FALSE(etat().projets().isEmpty());
  EXPECT_EQ(etat().projets()[0].nom, "Marché");
  // The pin itself is checked as well as the place, since the project created last already comes
  // first.
  EXPECT_TRUE(etat().projets()[0].epingle);
}

// Goes through a cancelled prompt, then one that succeeds, on the same received file.
TEST_F(Accueil, FichierRecuProtegeDemandeSonMotDePasse) {
  const QString recu = dehors("Confidentiel");
  proteger(recu, "mot de passe long");
  demarrer();
  // motsDePasse_ is still empty, so the prompt is cancelled at once and the reception must stop
  // without copying anything.
  essais::attendre(page_->recevoirFichier(recu));  // cancelled
  EXPECT_EQ(demandesMotDePasse_, QStringList{"Confidentiel"});
  EXPECT_TRUE(etat().projets().isEmpty());
  // The folder may not have been made at all; if it was, it must hold no project.
  EXPECT_FALSE(QDir(dossier_).exists() && !QDir(dossier_).entryList({"*.tessamuro"}).isEmpty());

  motsDePasse_ = {"faux", "mot de passe long"};
  essais::attendre(page_->recevoirFichier(recu));
  ASSERT_EQ(noms(etat().projets()), QStringList{"Confidentiel"});
  // The copy stays encrypted: giving the password to receive a file does not remove its
  // protection.
  EXPECT_TRUE(etat().projets()[0].chiffre);
  EXPECT_EQ(message(), "Le projet « Confidentiel » a été ajouté à votre liste.");
  // Both passwords were tried off the window's thread; the import that
  // follows asks for nothing more.
  EXPECT_EQ(essaisSurLaFenetre_, 0);
  // One prompt for each reception, the cancelled one and this one, although two passwords were
  // tried in the second.
  EXPECT_EQ(demandesMotDePasse_.size(), 2);
}

// Opening goes through two barriers in a fixed order, first the code and then the password; each
// is refused in turn before both are passed.
TEST_F(Accueil, OuvrirAvecCodeEtMotDePasse) {
  const ResumeProjet cree = depot_->creer("Verrouillé");
  {
    FichierProjet f = FichierProjet::ouvrir(cree.chemin);
    code_ouverture::poserVerrou(f, "123456", std::nullopt);
    // Unlike with the proteger helper, the password is not forgotten, so the listing can read this
    // project and it appears among the projects with both marks.
    f.proteger("mot de passe long");
    f.fermer();
  }
  demarrer();
  ASSERT_EQ(etat().projets().size(), 1);
  // A copy, because the page may read its list again while the test keeps opening the same
  // project.
  const ResumeProjet projet = etat().projets()[0];
  ASSERT_TRUE(projet.verrouille);
  ASSERT_TRUE(projet.chiffre);

  bool reponse = false;
  QList<bool> verifications;
  // Starts with a value the page would not give, so that finding nullopt later proves that the
  // prompt was called and received it.
  std::optional<QString> proprietaire = QString("?");
  // Tries a wrong code, then the right one with spaces around it, which must be accepted. It then
  // returns reponse, taken by reference, so the test decides separately whether the prompt is
  // passed.
  page_->demanderCode = [&](const QString& chemin, const QString& nom, std::function<bool(const QString&)> verifier,
                            std::optional<QString> p) {
    EXPECT_EQ(chemin, projet.chemin);
    EXPECT_EQ(nom, "Verrouillé");
    verifications << verifier("000000") << verifier(" 123456 ");
    proprietaire = p;
    return reponse;
  };
  page_->ouvrir(projet);
  EXPECT_EQ(verifications, (QList<bool>{false, true}));
  EXPECT_EQ(proprietaire, std::nullopt);
  EXPECT_TRUE(demandesMotDePasse_.isEmpty());  // no password asked after a refused code
  EXPECT_TRUE(ouvertes_.isEmpty());

  // The code is now accepted but no password is offered: the prompt for it appears once and is
  // cancelled.
  reponse = true;
  page_->ouvrir(projet);  // password prompt cancelled
  EXPECT_EQ(demandesMotDePasse_, QStringList{"Verrouillé"});
  EXPECT_TRUE(ouvertes_.isEmpty());

  // With the code accepted, the wrong password is followed by the right one and the page opens at
  // last.
  motsDePasse_ = {"faux", "mot de passe long"};
  page_->ouvrir(projet);
  ASSERT_EQ(ouvertes_.size(), 1);
  EXPECT_EQ(ouvertes_[0].chemin, projet.chemin);
  // Tried on a worker, remembered by the window's thread.
  EXPECT_EQ(ClesProjets::de(projet.chemin), "mot de passe long");
  EXPECT_EQ(essaisSurLaFenetre_, 0);

  // A wrong password at the prompt makes the run forget it: the next opening
  // reports a password, not a damaged file.
  motsDePasse_ = {"faux"};
  page_->ouvrir(projet);
  EXPECT_EQ(ClesProjets::de(projet.chemin), std::nullopt);
  verifications.clear();
  page_->ouvrir(projet);
  // Without its password the file cannot be read, so the opening stops before any code is asked
  // for.
  EXPECT_TRUE(verifications.isEmpty());
  EXPECT_EQ(message(), "Ce mot de passe n'ouvre pas ce projet.");
  // The count has not moved since the one successful opening.
  EXPECT_EQ(ouvertes_.size(), 1);
}

// A locked project changed since the listing checked it: the opening that
// reads its owner checks it again, on a worker, while a dialog says that the
// project is being opened and the window goes on. Cancelled, nothing is asked
// (what the worker learns still holds); waited for, the code is asked once
// the check is over, and the file is checked once.
TEST_F(Accueil, UnProjetVerrouilleChangeEstVerifieHorsDeLaFenetre) {
  // The lock needs the sqlite3 command, so the test is skipped where it is missing.
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  // Raises the time a connection waits for a lock to 60 seconds, so the worker is still waiting,
  // and has not given up, while the dialog is looked at.
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  {
    FichierProjet f = FichierProjet::ouvrir(depot_->creer("Verrouillé").chemin);
    code_ouverture::poserVerrou(f, "123456", std::nullopt);
    f.fermer();
  }
  demarrer();
  ASSERT_EQ(etat().projets().size(), 1);
  const ResumeProjet projet = etat().projets()[0];
  ASSERT_TRUE(projet.verrouille);
  int codes = 0;
  // Counts the prompts and passes them with the right code, so codes tells whether the opening got
  // as far as asking.
  page_->demanderCode = [&](const QString&, const QString&, std::function<bool(const QString&)> verifier,
                            std::optional<QString>) {
    ++codes;
    return verifier("123456");
  };
  // The cancelled pass comes first: its checks need a count of 0 and no opened page, which the
  // pass that waits would spoil.
  for (const bool annule : {true, false}) {
    SCOPED_TRACE(annule ? "cancelled" : "waited for");
    {
      QFile f(projet.chemin);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // Setting the modification time back 60 seconds makes the file look changed since its last
      // check, without touching its content. Each pass moves it again, since the check made in the
      // previous one settles the time it had then.
      ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(fichier_projet::controleAFaire(projet.chemin));
    const quint64 avant = fichier_projet::controlesEffectues();
    // Locked before the opening, so that the check cannot finish until the test lets go.
    essais::VerrouExterne verrou(projet.chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou.tenu());
    // Filled from inside the dialog's event loop while ouvrir is blocked, then examined once
    // ouvrir has returned.
    struct Vu {
      bool dialogue = false;
      QStringList textes;
      int tics = 0;
      quint64 controles = 0;
    } vu;
    // ouvrir does not return while its dialog is up, so a timer looks for the dialog every 10 ms
    // and acts from within.
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || d->objectName() != QLatin1String("attente-controle")) return;
      // Stopped before the wait below, which runs the event loop and would otherwise enter this
      // function again.
      guet.stop();
      vu.dialogue = true;
      vu.textes = textes(*d);
      QTimer tic;
      QObject::connect(&tic, &QTimer::timeout, [&] { ++vu.tics; });
      // Ticks every 10 ms for 300 ms, about 30 if the window stays free; the test asks for at
      // least 15.
      tic.start(10);
      QTest::qWait(300);
      tic.stop();
      // Read while the lock is still held: the count must not have moved, which shows that the
      // dialog covers a check still to come.
      vu.controles = fichier_projet::controlesEffectues();
      // The two ways out of the dialog: the user gives up, or the file is freed and the check ends
      // by itself.
      if (annule) QTest::mouseClick(d->findChild<TmBouton*>(QStringLiteral("annuler")), Qt::LeftButton);
      else verrou.lacher();
    });
    guet.start(10);
    // Blocks until the timer above has cancelled the dialog or released the file.
    page_->ouvrir(projet);
    guet.stop();
    EXPECT_TRUE(vu.dialogue);
    EXPECT_TRUE(vu.textes.contains(QStringLiteral("Ouverture du projet"))) << vu.textes.join(" | ").toStdString();
    EXPECT_GE(vu.tics, 15);
    EXPECT_EQ(vu.controles, avant);
    if (annule) {
      EXPECT_EQ(codes, 0);
      EXPECT_TRUE(ouvertes_.isEmpty());
      // The worker is still waiting on the lock after the cancel. Once freed it finishes its
      // check, and the file is no longer due for one, within 20 seconds at most.
      verrou.lacher();
      EXPECT_TRUE(QTest::qWaitFor([&] { return !fichier_projet::controleAFaire(projet.chemin); }, 20000));
    } else {
      EXPECT_EQ(codes, 1);
      ASSERT_EQ(ouvertes_.size(), 1);
      EXPECT_EQ(ouvertes_[0].chemin, projet.chemin);
    }
    // One check in both passes: a cancelled opening does not throw away the worker's result, and
    // one that waited does not check twice.
    EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  }
}

// The waiting dialog, written as PNG files to be looked at: French and
// English, light and dark.
TEST_F(Accueil, AttenteDuControleEnPng) {
  if (essais::VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  const essais::AttenteVerrou longue(std::chrono::seconds(60));
  // TM_SORTIES_TESTS is a string literal defined by the build and joined here to the folder's
  // name.
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  {
    FichierProjet f = FichierProjet::ouvrir(depot_->creer("Enquête nationale des ménages").chemin);
    code_ouverture::poserVerrou(f, "123456", std::nullopt);
    f.fermer();
  }
  const struct Variante {
    const char* nom;
    QLocale::Language langue;
    bool sombre;
  } variantes[] = {{"fr-clair", QLocale::French, false},
                   {"en-sombre", QLocale::English, true},
                   {"fr-sombre", QLocale::French, true},
                   {"en-clair", QLocale::English, false}};
  for (const Variante& v : variantes) {
    SCOPED_TRACE(v.nom);
    // Installed before demarrer, so the page and the dialog it opens are made in this language.
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(v.langue)));
    demarrer({}, 1280, v.sombre ? TmTheme::sombre() : TmTheme::clair());
    ASSERT_EQ(etat().projets().size(), 1);
    const ResumeProjet projet = etat().projets()[0];
    {
      QFile f(projet.chemin);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // Makes the file due for a check again, as a change made elsewhere would; without this no
      // waiting dialog would appear after the first picture.
      ASSERT_TRUE(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                QFileDevice::FileModificationTime));
    }
    essais::VerrouExterne verrou(projet.chemin, QStringLiteral("BEGIN EXCLUSIVE;"));
    ASSERT_TRUE(verrou.tenu());
    // Stays false when the dialog never shows up as well as when the picture cannot be saved, so
    // one check after ouvrir covers both.
    bool ecrit = false;
    QTimer guet;
    QObject::connect(&guet, &QTimer::timeout, [&] {
      QWidget* d = QApplication::activeModalWidget();
      if (!d || d->objectName() != QLatin1String("attente-controle")) return;
      guet.stop();
      // Gives the dialog 100 ms to be laid out and painted before its picture is taken.
      QTest::qWait(100);
      ecrit = d->grab().toImage().save(QStringLiteral("%1/attente-controle-%2.png").arg(sortie, v.nom));
      // Closes the dialog so that ouvrir can return; no code is asked for and nothing is opened.
      QTest::mouseClick(d->findChild<TmBouton*>(QStringLiteral("annuler")), Qt::LeftButton);
    });
    guet.start(10);
    page_->ouvrir(projet);
    EXPECT_TRUE(ecrit);
    verrou.lacher();
    // The next variant changes and locks the same file, so the worker must be done with it first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fichier_projet::controleAFaire(projet.chemin); }, 20000));
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// Creates projects and questionnaires through the page, with the name dialogs replaced by ready
// answers.
TEST_F(Accueil, NouveauProjetEtQuestionnaires) {
  demarrer();
  page_->demanderNomProjet = [](const QString& nom) -> std::optional<QString> {
    // A new project is offered no name: the field starts empty.
    EXPECT_EQ(nom, "");
    return "Enquête";
  };
  page_->nouveauProjet();
  // The page opened by the first creation is closed before the second is asked for.
  fermer_();
  page_->nouveauProjet();
  fermer_();
  tourner();
  ASSERT_EQ(ouvertes_.size(), 2);
  // Two projects may bear the same name: each gets its own file, and neither overwrites the other.
  EXPECT_NE(ouvertes_[0].chemin, ouvertes_[1].chemin);
  EXPECT_EQ(noms(etat().projets()), (QStringList{"Enquête", "Enquête"}));

  // nullopt is a cancelled dialog, which must create and open nothing.
  page_->demanderNomProjet = [](const QString&) { return std::nullopt; };
  page_->nouveauProjet();
  EXPECT_EQ(ouvertes_.size(), 2);

  // The name, then whether the questionnaire stands alone (true) or goes into a new project
  // (false). The lambda reads it by reference, so changing it below changes the next answer.
  std::pair<QString, bool> reponse{"Guide vendeuses", true};
  page_->demanderNomQuestionnaire = [&](const QString&) { return reponse; };
  page_->creerQuestionnaire();
  ASSERT_EQ(ouvertes_.size(), 3);
  EXPECT_TRUE(ouvertes_[2].questionnaireSeul);
  // A questionnaire on its own lives in a folder apart, with its own listing, and does not appear
  // among the projects.
  EXPECT_EQ(QFileInfo(ouvertes_[2].chemin).dir().dirName(), "Questionnaires");
  EXPECT_EQ(noms(etat().questionnaires().lister()), QStringList{"Guide vendeuses"});

  // Turned into a project: moved into the folder, the page closes.
  ASSERT_TRUE(ouvertes_[2].enFaireUnProjet);
  // Calls what the page's own button would call: the file moves from one folder to the other, so
  // both listings and the open page must follow.
  ouvertes_[2].enFaireUnProjet();
  tourner();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  EXPECT_FALSE(QFile::exists(ouvertes_[2].chemin));
  EXPECT_TRUE(etat().questionnaires().lister().isEmpty());
  EXPECT_TRUE(noms(etat().projets()).contains("Guide vendeuses"));
  EXPECT_EQ(message(), "« Guide vendeuses » est maintenant un projet.");

  reponse = {"Dans un projet", false};
  page_->creerQuestionnaire();
  ASSERT_EQ(ouvertes_.size(), 4);
  EXPECT_FALSE(ouvertes_[3].questionnaireSeul);
  // With false, the file goes directly into the folder of projects like any other project.
  EXPECT_EQ(QFileInfo(ouvertes_[3].chemin).path(), dossier_);
}

// An AI client that is never asked anything here.
class IaMuette : public ServiceIa {
 public:
  QCoro::Task<ReponseIa> demander(QList<MessageIa>, TacheIa, std::optional<QString>, std::optional<QString>) override {
    co_return ReponseIa{};
  }
};

TEST_F(Accueil, LeClientIaVaAuxPagesOuvertesSeulementSIlExiste) {
  IaMuette ia;
  // The casts give both elements the same type, which the list needs. The null pass checks that an
  // absent client reaches the pages as null, not as some default.
  for (ServiceIa* donne : {static_cast<ServiceIa*>(&ia), static_cast<ServiceIa*>(nullptr)}) {
    SCOPED_TRACE(donne != nullptr);
    // The fixture is the same for both passes, so the openings of the first are dropped before
    // indexes 0 and 1 are read again.
    ouvertes_.clear();
    ia_ = donne;
    demarrer();
    page_->demanderNomProjet = [](const QString&) -> std::optional<QString> { return "Enquête"; };
    page_->nouveauProjet();
    page_->demanderNomQuestionnaire = [](const QString&) { return std::pair<QString, bool>{"Guide", true}; };
    page_->creerQuestionnaire();
    ASSERT_EQ(ouvertes_.size(), 2);
    EXPECT_EQ(ouvertes_[0].ia, donne);
    EXPECT_EQ(ouvertes_[1].ia, donne);
  }
}

// A model goes through a preview and then the name dialog. Giving up at either step must create
// nothing.
TEST_F(Accueil, DepuisUnModele) {
  demarrer();
  std::function<void(bool)> apercu;
  // The preview is replaced by a blank page and its callback is kept: calling it with true uses
  // the model, with false leaves it.
  page_->pageApercu = [&](const ModelePret&, std::function<void(bool)> r) {
    apercu = std::move(r);
    return new QWidget;
  };
  QString initial;
  std::optional<std::pair<QString, bool>> reponse;
  // Notes the name proposed by the page, then returns the ready answer; while reponse is empty,
  // the dialog counts as cancelled.
  page_->demanderNomQuestionnaire = [&](const QString& nom) { return initial = nom, reponse; };

  // Cancelled at the preview, then at the dialog: nothing is created.
  page_->depuisModele(*modeles_prets::trouver("entretien"));
  ASSERT_NE(page_->pageOuverte(), nullptr);
  apercu(false);
  tourner();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  page_->depuisModele(*modeles_prets::trouver("entretien"));
  apercu(true);
  // The name proposed is the model's own title, offered for the user to change.
  EXPECT_EQ(initial, "Guide d'entretien");
  EXPECT_FALSE(QDir(dossier_).exists() && !QDir(dossier_).entryList({"*.tessamuro"}).isEmpty());

  // Set away from 0, so that finding 0 after the creation shows that the page went back there by
  // itself.
  etat().setDestination(1);
  reponse = std::pair{QString("Vendeuses de Treichville"), false};
  page_->depuisModele(*modeles_prets::trouver("entretien"));
  apercu(true);
  tourner();
  ASSERT_EQ(ouvertes_.size(), 1);
  EXPECT_EQ(etat().destination(), 0);
  {
    FichierProjet f = FichierProjet::ouvrir(ouvertes_[0].chemin);
    // The name comes from the dialog, not from the model, while the study kind and the sections
    // come from the model.
    EXPECT_EQ(f.nom(), "Vendeuses de Treichville");
    EXPECT_EQ(f.genreEtude(), "qualitatif");
    ASSERT_TRUE(f.questionnaire());
    EXPECT_FALSE(f.questionnaire()->sections.empty());
    f.fermer();
  }
  fermer_();
  reponse = std::pair{QString("Grille seule"), true};
  page_->depuisModele(*modeles_prets::trouver("marche"));
  apercu(true);
  ASSERT_EQ(ouvertes_.size(), 2);
  EXPECT_TRUE(ouvertes_[1].questionnaireSeul);
  FichierProjet f = FichierProjet::ouvrir(ouvertes_[1].chemin);
  // A questionnaire alone has no study, so the kind stays empty, unlike in the project made above.
  EXPECT_EQ(f.genreEtude(), "");
  EXPECT_TRUE(f.questionnaire());
  f.fermer();
}

TEST_F(Accueil, CreationImpossible) {
  // The folder of projects is a file: nothing can be created in it.
  ecrire(dossier_, "un fichier");
  demarrer();
  // The dialog gives a valid name, so the failure comes from the storage and not from what was
  // typed.
  page_->demanderNomProjet = [](const QString&) { return QString("Enquête"); };
  page_->nouveauProjet();
  EXPECT_EQ(message(), "Le projet n'a pas pu être créé. Vérifiez l'espace libre sur l'appareil, puis réessayez.");
  EXPECT_TRUE(ouvertes_.isEmpty());
}

// A full disk is told in one sentence that names it, in French and in
// English, for a new project, the sample projects and a received file, and
// nothing is left behind; the program goes on.
TEST_F(Accueil, DisquePleinNommeSansArreterLeProgramme) {
  // Mounts a small file system of its own, which needs rights that many machines do not give; the
  // test is skipped there.
  essais::DisquePlein disque;
  if (!disque.monte()) GTEST_SKIP() << "no right to mount a file system";
  // The store moves onto that disk, while racine_ and the received file stay on the ordinary one
  // and are not affected when it fills up.
  dossier_ = QDir(disque.chemin()).filePath("projets");
  depot_ = std::make_unique<DepotProjets>(dossier_);
  // Made while there is still room, so that what fails later is the writing of projects.
  QDir().mkpath(dossier_);
  const QString recu = dehors("Reçu");
  {
    FichierProjet f = FichierProjet::ouvrir(recu);
    // 1 << 20 is 1,048,576 characters, sixteen times the 64 * 1024 given to remplir before the
    // reception below, so the file cannot fit.
    f.definirInfo("remplissage", QString(1 << 20, QLatin1Char('r')));
    f.fermer();
  }
  struct Cas {
    QLocale::Language langue;
    const char* creation;
    const char* exemples;
    const char* reception;
  };
  const Cas cas[] = {
      {QLocale::French,
       "Le disque est plein : le projet n'a pas pu être créé. Libérez de la place sur l'appareil, puis réessayez.",
       "Le disque est plein : les projets d'exemple n'ont pas tous pu être ajoutés. Libérez de la place sur "
       "l'appareil, puis réessayez.",
       "Le disque est plein : le projet n'a pas pu être ajouté à votre liste. Libérez de la place sur l'appareil, "
       "puis réessayez."},
      {QLocale::English, "The disk is full: the project could not be created. Free some space on the device, then try again.",
       "The disk is full: not all the sample projects could be added. Free some space on the device, then try again.",
       "The disk is full: the project could not be added to your list. Free some space on the device, then try "
       "again."},
  };
  for (const Cas& c : cas) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(c.langue)));
    demarrer();
    // Emptied, then filled to the same level in each pass, after the page has listed the folder,
    // so both languages meet the same conditions.
    disque.vider();
    disque.remplir(8192);
    page_->demanderNomProjet = [](const QString&) { return QString("Enquête"); };
    // The button is used when it is on screen; otherwise its action is called directly, with the
    // same message expected.
    auto* nouveau = page_->findChild<TmBouton*>("nouveau-projet");
    if (nouveau && nouveau->isVisible()) QTest::mouseClick(nouveau, Qt::LeftButton);
    else page_->nouveauProjet();
    tourner();
    EXPECT_EQ(message(), c.creation);
    EXPECT_TRUE(ouvertes_.isEmpty());

    ASSERT_NE(page_->findChild<TmBouton*>("ajouter-essais"), nullptr);
    QTest::mouseClick(page_->findChild<TmBouton*>("ajouter-essais"), Qt::LeftButton);
    tourner();
    // The sentence says that not all samples were added, since some may have fitted before the
    // space ran out.
    EXPECT_EQ(message(), c.exemples);

    disque.vider();
    disque.remplir(64 * 1024);
    // Replaces the file picker with one that always gives the received file.
    page_->choisirFichierProjet = [&]() -> QCoro::Task<std::optional<QString>> { co_return recu; };
    page_->findChild<TmBouton*>("ouvrir-fichier")->click();
    QElapsedTimer montre;
    // Reception goes on after the click, on workers, so its end is waited for, ten seconds at
    // most.
    montre.start();
    while (page_->enReception() && montre.elapsed() < 10000) tourner();
    tourner();
    EXPECT_EQ(message(), c.reception);
    // Whatever came in before the disk filled is whole; nothing partial stays.
    for (const QString& nom : QDir(dossier_).entryList(QDir::Files | QDir::Hidden)) {
      EXPECT_TRUE(nom.endsWith(".tessamuro") && !nom.startsWith(".")) << nom.toStdString();
      // Opening is the proof that a file is whole: a project cut short would throw.
      if (nom.endsWith(".tessamuro")) EXPECT_NO_THROW(FichierProjet::ouvrir(QDir(dossier_).filePath(nom)).fermer());
    }
    // Clears what did fit, so the next language starts from an empty folder.
    for (const ResumeProjet& p : depot_->lister()) depot_->supprimer(p.chemin);
    page_.reset();
  }
}

// Adds the sample projects, then asks for them again after changing one, to show that a second
// request repairs and does not duplicate.
TEST_F(Accueil, ProjetsDExemple) {
  demarrer();
  ASSERT_NE(page_->findChild<TmBouton*>("ajouter-essais"), nullptr);
  page_->findChild<TmBouton*>("ajouter-essais")->click();
  tourner();
  EXPECT_EQ(page_->findChild<TmAlerte*>("avis")->texte(), "5 projets d'exemple ajoutés.");
  EXPECT_FALSE(etat().message());  // a notice of its own, not the message
  // The expected names come from the samples themselves, so the test follows them when they
  // change. Both sides are sorted because the list has an order of its own.
  QStringList attendus;
  for (const auto& e : essais::echantillons()) attendus << e.nom;
  QStringList listes = noms(etat().projets());
  listes.sort();
  attendus.sort();
  EXPECT_EQ(listes, attendus);
  // The fieldwork sample also holds its two checked paper sheets.
  for (const auto& p : etat().projets())
    EXPECT_EQ(p.nombreRepondants, p.nom.startsWith("Exemple 3") ? 26 : 24) << p.nom.toStdString();
  // The sample questionnaire goes to the questionnaires' folder and is not part of the five
  // projects announced.
  EXPECT_EQ(noms(etat().questionnaires().lister()), QStringList{essais::nomQuestionnaire()});

  // An old sample: its "Essai " name and its missing study kind are mended.
  const ResumeProjet menages = *std::find_if(etat().projets().begin(), etat().projets().end(),
                                             [](const ResumeProjet& p) { return p.nom.startsWith("Exemple 1"); });
  {
    FichierProjet f = FichierProjet::ouvrir(menages.chemin);
    // Gives the file the state of an old sample: the former style of name and no study kind.
    f.renommer("Essai 1 enquête ménages");
    f.definirInfo("genre_etude", "");
    f.fermer();
  }
  const QStringList fichiers = QDir(dossier_).entryList({"*.tessamuro"});
  // The result counts the projects added, not the ones mended, so it is 0 although one file
  // changes.
  EXPECT_EQ(page_->ajouterEssais(), 0);
  tourner();
  EXPECT_EQ(page_->findChild<TmAlerte*>("avis")->texte(), "Les projets d'exemple sont déjà sur cet appareil.");
  // The same file names as before: the mending is done in place and no second copy appears.
  EXPECT_EQ(QDir(dossier_).entryList({"*.tessamuro"}), fichiers);
  FichierProjet f = FichierProjet::ouvrir(menages.chemin);
  EXPECT_EQ(f.nom(), "Exemple 1 enquête ménages");
  EXPECT_EQ(f.genreEtude(), "quantitatif");
  f.fermer();
}

// The same button twice: the picker is first cancelled, which must stay silent, then gives a file,
// which is received like any other.
TEST_F(Accueil, OuvrirUnFichierChoisi) {
  const QString recu = dehors("Choisi");
  demarrer();
  std::optional<QString> choix;
  // choix is taken by reference, so giving it a value below changes what the next click picks.
  page_->choisirFichierProjet = [&]() -> QCoro::Task<std::optional<QString>> { co_return choix; };
  page_->findChild<TmBouton*>("ouvrir-fichier")->click();
  tourner();
  EXPECT_TRUE(etat().projets().isEmpty());
  EXPECT_FALSE(etat().message());
  choix = recu;
  page_->findChild<TmBouton*>("ouvrir-fichier")->click();
  tourner();
  EXPECT_EQ(noms(etat().projets()), QStringList{"Choisi"});
  EXPECT_EQ(message(), "Le projet « Choisi » a été ajouté à votre liste.");
}

// A file that ends with .tessamuro but holds no project is refused with a
// sentence that gives no advice on the name, in both languages, whether it
// is picked with "Open a file" or named on the command line; a missing path
// or a folder on the command line is dropped without a word.
TEST_F(Accueil, FichierEtrangerRefuseSansConseilSurLeNom) {
  // Bytes made by a formula, 13 then 151 and so on, each from 0 to 250: they look like noise but
  // are the same in every run, so a failure can be repeated.
  QByteArray hasard(1000, '\0');
  for (int i = 0; i < hasard.size(); ++i) hasard[i] = static_cast<char>((i * 7919 + 13) % 251);
  const QString etrangere = racine_.filePath("ailleurs/etrangere.tessamuro");
  QDir().mkpath(racine_.filePath("ailleurs"));
  {
    // A real database that holds no project: it passes as SQLite and must be refused for its
    // content. The block closes it before the page reads it.
    sqlite::Connexion base = sqlite::Connexion::ouvrir(etrangere, sqlite::ModeOuverture::creation);
    base.executer("CREATE TABLE t (x)");
  }
  ecrire(racine_.filePath("ailleurs/hasard.tessamuro"), hasard);
  // SQLite takes a file of zero bytes for an empty database, so opening it without an error does
  // not make it a project.
  ecrire(racine_.filePath("ailleurs/vide.tessamuro"), "");
  struct Langue {
    QLocale::Language langue;
    const char* phrase;
  } langues[] = {{QLocale::French, "Ce fichier n'est pas un projet Tessamuro."},
                 {QLocale::English, "This file is not a Tessamuro project."}};
  for (const auto& l : langues) {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(l.langue)));
    // Since nothing is ever said about these two paths, demarrer waits out its full five seconds
    // before going on.
    demarrer({racine_.filePath("ailleurs/absent.tessamuro"), racine_.filePath("ailleurs")});
    EXPECT_FALSE(etat().message()) << message().toStdString();
    QString choix;
    page_->choisirFichierProjet = [&]() -> QCoro::Task<std::optional<QString>> { co_return choix; };
    for (const char* nom : {"hasard", "vide", "etrangere"}) {
      // Set before each click, as the picker reads it by reference.
      choix = racine_.filePath(QStringLiteral("ailleurs/%1.tessamuro").arg(nom));
      auto* bouton = page_->findChild<TmBouton*>("ouvrir-fichier");
      QTest::mouseClick(bouton, Qt::LeftButton, {}, bouton->rect().center());
      tourner();
      EXPECT_EQ(message(), l.phrase) << nom;
      EXPECT_EQ(etat().genreMessage(), TmGenreAlerte::erreur) << nom;
    }
    // A new page with the foreign database on the command line: the sentence must be the same as
    // through the button.
    demarrer({etrangere});
    EXPECT_EQ(message(), l.phrase);
    EXPECT_TRUE(etat().projets().isEmpty());
  }
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
}

// The dialog alone, without the page or its fixture, which is why the language is installed here.
TEST(DialogueNouveauProjet, NomVideEntreeEtBoutons) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  auto editeur = [](DialogueNouveauProjet& d) { return qobject_cast<QLineEdit*>(d.champ()->editeur()); };
  {
    // The flag tells whether a questionnaire is being named: with false, the dialog speaks of a
    // project and its result is never a questionnaire alone.
    DialogueNouveauProjet d({}, false, nullptr);
    EXPECT_EQ(d.titre()->texte(), "Nouveau projet");
    // A name made of spaces counts as missing: the dialog shows the error and stays open.
    taper(editeur(d), "   ");
    d.findChild<TmBouton*>("creer")->click();
    EXPECT_TRUE(d.nomManquant());
    EXPECT_EQ(d.champ()->erreur(), "Donnez un nom à votre projet.");
    EXPECT_NE(d.result(), QDialog::Accepted);
    // The error goes away as soon as the field holds a usable name, before the button is pressed;
    // the name is returned without its leading spaces.
    taper(editeur(d), "  E");
    EXPECT_FALSE(d.nomManquant());
    EXPECT_EQ(d.champ()->erreur(), "");
    d.findChild<TmBouton*>("creer")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.nom(), "E");
    EXPECT_FALSE(d.seul());
  }
  {
    DialogueNouveauProjet d("Guide d'entretien", true, nullptr);
    EXPECT_EQ(editeur(d)->text(), "Guide d'entretien");
    // The Return key accepts the dialog like its main button, which for a questionnaire means one
    // that stands alone.
    QTest::keyClick(editeur(d), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.seul());
  }
  DialogueNouveauProjet d("Titre", true, nullptr);
  // The other button accepts the same name but puts the questionnaire into a new project.
  d.findChild<TmBouton*>("dans-un-projet")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.seul());
}

// The home as a user sees it: light and dark on the desktop, and compact.
TEST_F(Accueil, RendusEnPng) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  const char* noms[] = {"Enquête ménages Bouaké 2026", "Cantine universitaire", "Marché de Treichville",
                        "Satisfaction des usagers du centre de santé", "Sondage d'opinion municipal"};
  for (const char* nom : noms) depot_->creer(nom);
  {
    auto liste = depot_->lister();
    // The last of the list is pinned and marked as finished, so the pictures show both marks at
    // the top.
    FichierProjet f = FichierProjet::ouvrir(liste.back().chemin);
    f.epingler(true);
    f.marquerTermine(true);
    f.fermer();
  }
  // With the damaged file below, this brings up the two notices, so the pictures show them above
  // the cards.
  proteger(depot_->creer("Archives 2024").chemin, "mot de passe long");
  ecrire(QDir(dossier_).filePath("abime.tessamuro"), "pas une base");
  struct Variante {
    const char* nom;
    TmTheme theme;
    int largeur;
  } variantes[] = {{"clair", TmTheme::clair(), 1280},
                   {"sombre", TmTheme::sombre(), 1280},
                   {"compact", TmTheme::mobile(TmTheme::clair()), 420},
                   {"compact-sombre", TmTheme::mobile(TmTheme::sombre()), 420}};
  for (const auto& v : variantes) {
    demarrer({}, v.largeur, v.theme);
    etat().dire("Le projet « Cantine universitaire » a été ajouté à votre liste.");
    tourner();
    // The page turns compact below 1024 pixels: 420 is compact, 1280 is not.
    EXPECT_EQ(page_->compact(), v.largeur < 1024);
    const QImage image = page_->grab().toImage();
    ASSERT_TRUE(image.save(sortie + QStringLiteral("/accueil-%1.png").arg(v.nom)));
    // A point 3 pixels from the right edge, at mid-height, lies in the bare margin, so it must
    // have the theme's background colour; a page left in another theme would fail here.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() / 2), v.theme.fond()) << v.nom;
  }
  // The empty home.
  depot_ = std::make_unique<DepotProjets>(racine_.filePath("vide"));
  demarrer({}, 1280);
  ASSERT_TRUE(page_->grab().toImage().save(sortie + "/accueil-vide.png"));
}

}  // namespace
}  // namespace tessamuro

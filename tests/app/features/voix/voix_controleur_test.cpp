// The voice mode's controller: its states (listening, the 10 s limit,
// transcribing, downloading), the sentence of each failure, dictation into
// the chosen field, and the commands carried out on the real home screen.
// The device is a fake (no microphone or voice here) and time is the tests'
// fake clock.
#include "features/voix/voix_controleur.h"

#include "accessibilite/actions_vocales.h"
#include "appareil_vocal.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "qt/fausse_horloge.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::AppareilVocal;
using essais::tourner;
using essais::u;

// Drives VoixControleur directly, without a window or a bar. The fake device suspends only at a
// closed gate, so a press has done its work when ecouter() returns, and a test may check the state
// at once without tourner().
class Voix : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    // ActionsVocales is static and filled by the home screen: entries left by an earlier test
    // would change the answers here.
    ActionsVocales::vider();
    voix_ = std::make_unique<VoixControleur>(&appareil_, CleNavigation{});
  }
  void TearDown() override {
    // Waits that end now resume while what they use still exists.
    tourner();
    voix_.reset();
    ActionsVocales::vider();
  }
  // One button for both: the first call starts listening, the next one ends it and transcribes.
  void ecouter(bool dictee = false) { voix_->basculerEcoute("fr", dictee); }

  essais::FausseHorloge horloge_;
  AppareilVocal appareil_;
  std::unique_ptr<VoixControleur> voix_;
};

TEST_F(Voix, ParlerDeuxFoisFinitAussitot) {
  appareil_.transcriptions = {"aide"};
  ecouter();
  EXPECT_EQ(voix_->etat(), EtatVoix::ecouteCommande);
  EXPECT_EQ(voix_->message(), u("J'écoute. Dites votre commande, puis touchez Finir."));
  EXPECT_EQ(appareil_.demarrages, 1);
  // Any speech is stopped before the microphone listens.
  EXPECT_EQ(appareil_.arretsParole, 1);
  EXPECT_TRUE(appareil_.dits.isEmpty());
  ecouter();
  EXPECT_EQ(voix_->etat(), EtatVoix::repos);
  EXPECT_EQ(appareil_.languesTranscrites, QStringList{"fr"});
  EXPECT_TRUE(appareil_.dernier().startsWith(u("Vous pouvez dire : « lis l'écran »")));
  // The timer went with the listening.
  horloge_.avancer(20000);
  // 20 s is twice the limit: a timer left behind would have asked for a second transcription.
  EXPECT_EQ(appareil_.languesTranscrites.size(), 1);
}

// Walks up to the limit: one millisecond short of it the controller still listens, and the next
// one ends the listening as a second press would.
TEST_F(Voix, EcouteLimiteeADixSecondes) {
  appareil_.transcriptions = {"mes projets"};
  ecouter();
  horloge_.avancer(VoixControleur::dureeEcoute - 1);
  EXPECT_EQ(voix_->etat(), EtatVoix::ecouteCommande);
  horloge_.avancer(1);
  EXPECT_EQ(voix_->etat(), EtatVoix::repos);
  // SetUp() emptied ActionsVocales, so there is no list of projects and the answer is the one for
  // none.
  EXPECT_EQ(appareil_.dernier(),
            u("Il n'y a encore aucun projet sur cet appareil. Dites « nouveau projet » pour en créer un."));
}

// The closed gate holds the controller in EtatVoix::comprend after the second press. Two more
// presses and a download request must then do nothing: demarrages stays at 1.
TEST_F(Voix, AppuisIgnoresPendantLaTranscription) {
  appareil_.porteTranscription = Achevement::nouveau();
  appareil_.transcriptions = {"stop"};
  ecouter();
  ecouter();
  EXPECT_EQ(voix_->etat(), EtatVoix::comprend);
  EXPECT_EQ(voix_->message(), u("Je transcris, un instant…"));
  ecouter();
  ecouter(true);
  voix_->telechargerModele("fr");
  EXPECT_EQ(voix_->etat(), EtatVoix::comprend);
  EXPECT_EQ(appareil_.demarrages, 1);
  appareil_.porteTranscription->completer(true);
  tourner();
  // "stop": silence, rest and an empty message; nothing said.
  EXPECT_EQ(voix_->etat(), EtatVoix::repos);
  EXPECT_EQ(voix_->message(), "");
  EXPECT_TRUE(appareil_.dits.isEmpty());
}

TEST_F(Voix, SilenceNeChangePasLEtat) {
  ecouter();
  const int avant = appareil_.arretsParole;
  voix_->taire();
  EXPECT_EQ(appareil_.arretsParole, avant + 1);
  EXPECT_EQ(voix_->etat(), EtatVoix::ecouteCommande);
}

// Goes from the missing model to the first listening after the download. The gate keeps the
// download open so that its state and progress can be seen.
TEST_F(Voix, Telechargement) {
  appareil_.modele = false;
  ecouter();
  EXPECT_TRUE(voix_->modeleAProposer());
  EXPECT_EQ(appareil_.demarrages, 0);
  appareil_.porteTelechargement = Achevement::nouveau();
  std::vector<std::optional<double>> vues;
  // Keeps the progress as it stands at each signal, so that the steps can be checked in order: 0.0
  // at the start, then the device's 0.5.
  QObject::connect(voix_.get(), &VoixControleur::changed, [&] { vues.push_back(voix_->progression()); });
  voix_->telechargerModele("fr");
  EXPECT_EQ(voix_->etat(), EtatVoix::telecharge);
  EXPECT_EQ(voix_->message(), u("Téléchargement du modèle de reconnaissance de la voix…"));
  // Guards front() and back(), which are undefined on an empty vector. Only the two ends are
  // checked; extra signals in between are allowed.
  ASSERT_GE(vues.size(), 2u);
  EXPECT_EQ(vues.front(), std::optional<double>(0.0));
  EXPECT_EQ(vues.back(), std::optional<double>(0.5));
  // Listening waits for the download.
  ecouter();
  EXPECT_EQ(appareil_.demarrages, 0);
  appareil_.porteTelechargement->completer(true);
  tourner();
  EXPECT_EQ(voix_->etat(), EtatVoix::repos);
  EXPECT_EQ(voix_->progression(), std::nullopt);
  EXPECT_FALSE(voix_->modeleAProposer());
  EXPECT_EQ(appareil_.dernier(), u("La reconnaissance de la voix est prête, sans connexion."));
  ecouter();
  EXPECT_EQ(voix_->etat(), EtatVoix::ecouteCommande);
}

// Each failure ends in its sentence.
TEST_F(Voix, PhraseDeChaqueEchec) {
  struct Cas {
    const char* nom;
    std::function<void(AppareilVocal&)> regler;
    bool dictee;
    const char* phrase;
  };
  // The last three reach the same sentence by different ways: no transcription, no recording, and
  // a transcription of blanks alone.
  const std::vector<Cas> cas{
      {"sans reconnaissance", [](AppareilVocal& a) { a.possible = false; }, false,
       "Cet appareil ne sait pas reconnaître la voix sans connexion. La lecture de l'écran reste possible."},
      {"sans modèle", [](AppareilVocal& a) { a.modele = false; }, false,
       "Pour la voix sans connexion, téléchargez une fois la reconnaissance (75 Mo sur téléphone, 150 sur PC)."},
      {"sans champ", [](AppareilVocal&) {}, true, "Touchez d'abord le champ où écrire, puis Dicter."},
      {"sans micro", [](AppareilVocal& a) { a.micro = false; }, false,
       "Le micro est absent ou refusé. Autorisez-le dans les réglages du système."},
      {"rien transcrit", [](AppareilVocal&) {}, false,
       "Je n'ai rien entendu. Touchez Parler et parlez plus près du micro."},
      {"rien enregistré", [](AppareilVocal& a) { a.fichier = false; }, false,
       "Je n'ai rien entendu. Touchez Parler et parlez plus près du micro."},
      {"blancs seulement", [](AppareilVocal& a) { a.transcriptions = {"   "}; }, false,
       "Je n'ai rien entendu. Touchez Parler et parlez plus près du micro."},
  };
  for (const Cas& c : cas) {
    AppareilVocal appareil;
    c.regler(appareil);
    VoixControleur voix(&appareil, {});
    voix.basculerEcoute("fr", c.dictee);
    // The first four failures show on the first press and leave the controller at rest; pressing
    // again would start another attempt. The last three show only after recording, so the
    // listening has to be ended.
    if (voix.etat() != EtatVoix::repos) voix.basculerEcoute("fr", c.dictee);
    EXPECT_EQ(appareil.dernier(), u(c.phrase)) << c.nom;
    EXPECT_EQ(voix.etat(), EtatVoix::repos) << c.nom;
  }
  // A failed download keeps the offer.
  appareil_.modele = false;
  appareil_.telechargementOk = false;
  ecouter();
  // The sentence follows the language passed in, here "en", even though the installed language is
  // French.
  voix_->telechargerModele("en");
  EXPECT_EQ(appareil_.dernier(), "The download failed. Check the connection, then try again.");
  EXPECT_TRUE(voix_->modeleAProposer());
  // A voice that cannot speak leaves the text shown.
  appareil_.parleOk = false;
  voix_->executer({GenreCommande::inconnue, {}}, "hum", "fr");
  EXPECT_EQ(voix_->message(), u("Je n'ai pas compris « hum ». Dites « aide » pour la liste des commandes."));
}

TEST_F(Voix, AideDansLesDeuxLangues) {
  voix_->executer({GenreCommande::aide, {}}, "aide", "fr");
  EXPECT_EQ(appareil_.dernier(),
            u("Vous pouvez dire : « lis l'écran » ; « mes projets » ; « ouvre » suivi du nom d'un projet ; « nouveau "
              "projet » ; « va au guide », « aux modèles », « aux paramètres » ou « à l'assistance » ; « choisis » "
              "suivi du nom d'un bouton, ou seulement ce nom ; « retour » ; « écris » suivi d'un texte, qui va dans "
              "le champ choisi ; « stop » pour me faire taire. Le bouton Dicter écrit dans le champ choisi tout ce "
              "que vous dites."));
  voix_->executer({GenreCommande::aide, {}}, "help", "en");
  EXPECT_EQ(appareil_.dernier(),
            u("You can say: “read the screen”; “my projects”; “open” followed by a project name; “new project”; “go "
              "to the guide”, “templates”, “settings” or “assistance”; “select” followed by a button name, or just "
              "that name; “back”; “write” followed by text, which goes into the selected field; “stop” to make me "
              "quiet. The Dictate button writes everything you say into the selected field."));
}

// --- Dictation -------------------------------------------------------------------------------

class Dictee : public Voix {
 protected:
  // The base comes first: the controller must exist before a field takes the focus, as it learns
  // of the chosen field by following the focus.
  void SetUp() override {
    Voix::SetUp();
    fenetre_ = std::make_unique<QWidget>();
    auto* l = new QVBoxLayout(fenetre_.get());
    ligne_ = new QLineEdit;
    bloc_ = new QPlainTextEdit;
    l->addWidget(ligne_);
    l->addWidget(bloc_);
    // QLineEdit emits textEdited for a user's edits and not for setText(), so an entry here shows
    // that the dictation went in like typed text.
    QObject::connect(ligne_, &QLineEdit::textEdited, [this](const QString& t) { edites_ << t; });
    fenetre_->resize(600, 400);
    fenetre_->show();
    QApplication::setActiveWindow(fenetre_.get());
    tourner();
  }
  void TearDown() override {
    fenetre_.reset();
    Voix::TearDown();
  }
  std::unique_ptr<QWidget> fenetre_;
  QLineEdit* ligne_;
  QPlainTextEdit* bloc_;
  QStringList edites_;
};

TEST_F(Dictee, InsertionDansLeChamp) {
  struct Cas {
    const char* avant;
    int debut, fin;  // the selection; debut == fin: the cursor
    const char* dit;
    const char* apres;
    int curseur;
  };
  // A blank is added only before the text, and only if a character stands there that is not a
  // blank already. In the fifth case the selection from 8 to 16 goes, a blank precedes it, and the
  // five characters of "Awa !" put the cursor at 8 + 5 = 13.
  const Cas cas[] = {
      {"", 0, 0, "Bonjour", "Bonjour", 7},                        // empty field: no blank
      {"Salut", 5, 5, "Awa", "Salut Awa", 9},                     // one blank before
      {"Salut ", 6, 6, "Awa", "Salut Awa", 9},                    // already a blank
      {"abcdef", 3, 3, "X", "abc Xdef", 5},                       // in the middle
      {"Bonjour le monde", 8, 16, "Awa !", "Bonjour Awa !", 13},  // the selection replaced
      {"Bonjour le monde", 0, 7, "Salut", "Salut le monde", 5},   // nothing before
  };
  ligne_->setFocus();
  tourner();
  ASSERT_EQ(voix_->champRetenu(), ligne_);
  for (const Cas& c : cas) {
    ligne_->setText(u(c.avant));
    if (c.fin > c.debut) ligne_->setSelection(c.debut, c.fin - c.debut);
    else ligne_->setCursorPosition(c.debut);
    // Drops the entry of the case before, so that exactly one edit is expected below: replacing a
    // selection must not show as a removal and then an insertion.
    edites_.clear();
    voix_->executer({GenreCommande::ecrire, u(c.dit)}, u(c.dit), "fr");
    EXPECT_EQ(ligne_->text(), u(c.apres)) << c.avant;
    EXPECT_EQ(ligne_->cursorPosition(), c.curseur) << c.avant;
    // The field's own handler of user edits ran.
    EXPECT_EQ(edites_, QStringList{u(c.apres)}) << c.avant;
    EXPECT_EQ(appareil_.dernier(), u("J'ai écrit : ") + u(c.dit));
  }
}

TEST_F(Dictee, DicterPuisSautDeLigne) {
  bloc_->setFocus();
  tourner();
  bloc_->setPlainText("Ligne\n");
  bloc_->moveCursor(QTextCursor::End);
  // The blanks at both ends must be trimmed. The line break already in the field counts as a
  // blank, so none is added at the start of the new line.
  appareil_.transcriptions = {"  Deuxième ligne. "};
  ecouter(true);
  EXPECT_EQ(voix_->etat(), EtatVoix::ecouteDictee);
  EXPECT_EQ(voix_->message(), u("J'écoute. Dictez votre texte, puis touchez Finir."));
  ecouter(true);
  EXPECT_EQ(bloc_->toPlainText(), u("Ligne\nDeuxième ligne."));
  EXPECT_EQ(appareil_.dernier(), u("J'ai écrit : Deuxième ligne."));
  // A field no longer shown is not written.
  bloc_->hide();
  // The hidden field is still the last one chosen, yet the answer is the same as with no field,
  // and its text stays as it was.
  voix_->executer({GenreCommande::ecrire, "encore"}, "encore", "fr");
  EXPECT_EQ(appareil_.dernier(), u("Touchez d'abord le champ où écrire, puis Dicter."));
  EXPECT_EQ(bloc_->toPlainText(), u("Ligne\nDeuxième ligne."));
}

// --- Commands on the real home screen ------------------------------------------------------------

class SurAccueil : public Voix {
 protected:
  // Builds the real home screen on a folder with one project, then replaces the base's controller
  // by one that can navigate that screen.
  void SetUp() override {
    Voix::SetUp();
    const QString dossier = racine_.filePath("projets");
    QDir().mkpath(dossier);
    // The file name and the title differ, so a test can tell the path that is opened from the name
    // that is spoken.
    FichierProjet::creer(dossier + "/menages.tessamuro", u("Enquête ménages")).fermer();
    depot_ = std::make_unique<DepotProjets>(dossier);
    page_ = std::make_unique<AccueilPage>(AccueilPage::Entrees{depot_.get(), nullptr, nullptr, nullptr, nullptr});
    // Takes the place of the project page: opening a project only notes its path in ouverts_ and
    // shows an empty widget.
    page_->pageProjet = [this](const EntreesProjetPage& e, std::function<void()>) {
      ouverts_ << e.chemin;
      return new QWidget;
    };
    TmTheme::appliquer(page_.get(), TmTheme::clair());
    page_->resize(1280, 720);
    page_->show();
    tourner();
    AccueilPage* p = page_.get();
    voix_ = std::make_unique<VoixControleur>(
        &appareil_, CleNavigation{[p] { return p->peutRevenir(); }, [p] { p->revenir(); },
                                  [p] { p->revenirAuDebut(); }});
  }
  void TearDown() override {
    // The controller goes first, as its navigation callbacks hold a plain pointer to the page. The
    // base then resets an empty pointer, which does nothing.
    voix_.reset();
    page_.reset();
    tourner();
    Voix::TearDown();
  }
  // Skips the microphone and the transcription: the phrase is parsed and carried out at once. The
  // raw words go along because some answers quote them, as for « Va à l'assistance ».
  void dire(const char* phrase) {
    voix_->executer(commandes_vocales::comprendre(u(phrase)), u(phrase), "fr");
    tourner();
  }
  // The short pauses pass, then the announcement of the new screen.
  // Qt presses a push button as a short animated click, on its own timer.
  void attendre() {
    // Each round moves the fake clock by 600 ms and waits 150 ms of real time, as the work depends
    // on both. A wait that begins in one round can end in the next; in all, 1800 ms of fake time
    // pass.
    for (int i = 0; i < 3; ++i) {
      horloge_.avancer(600);
      QTest::qWait(150);
      tourner();
    }
  }
  int indexGuide() const { return int(AccueilPage::destinations(true).size()) - 1; }

  QTemporaryDir racine_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<AccueilPage> page_;
  QStringList ouverts_;
};

TEST_F(SurAccueil, LAccueilRemplitLesActionsVocales) {
  QStringList cles = ActionsVocales::aller.keys();
  cles.sort();
  // No account screen given, no assistant: neither is offered.
  EXPECT_EQ(cles, (QStringList{"accueil", "guide", "modeles", "nouveau-projet"}));
  ASSERT_TRUE(ActionsVocales::nomsDesProjets);
  EXPECT_EQ(ActionsVocales::nomsDesProjets(), QStringList{u("Enquête ménages")});
  // A newer home screen fills it before the older one goes: it stays filled.
  auto seconde = std::make_unique<AccueilPage>(AccueilPage::Entrees{depot_.get(), nullptr, nullptr, nullptr, nullptr});
  // The older page must leave the entries alone, as they now belong to the newer one; the second
  // reset, by their owner, empties them.
  page_.reset();
  EXPECT_FALSE(ActionsVocales::aller.isEmpty());
  seconde.reset();
  EXPECT_TRUE(ActionsVocales::aller.isEmpty());
  EXPECT_FALSE(ActionsVocales::nomsDesProjets);
}

TEST_F(SurAccueil, VaAuGuideDepuisUneAutrePage) {
  page_->ouvrirAPropos();
  tourner();
  // Without a page open on top, the nullptr check further down would prove nothing.
  ASSERT_NE(page_->pageOuverte(), nullptr);
  dire("Va au guide");
  attendre();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  EXPECT_EQ(page_->etat().destination(), indexGuide());
  EXPECT_FALSE(appareil_.dits.isEmpty());
}

TEST_F(SurAccueil, OuvreUnProjetQuiNEstPasALEcran) {
  page_->ouvrirAPropos();
  tourner();
  // One word of the title, without its accent, is enough to find the project.
  dire("ouvre menages");
  attendre();
  EXPECT_EQ(ouverts_, QStringList{racine_.filePath("projets/menages.tessamuro")});
  EXPECT_TRUE(appareil_.dernier().startsWith(u("Enquête ménages"))) << appareil_.dernier().toStdString();
}

TEST_F(SurAccueil, DestinationNonInscrite) {
  // The phrase is understood as a destination, but none was registered under it, as the page was
  // given no assistant.
  dire("Va à l'assistance");
  attendre();
  EXPECT_EQ(appareil_.dernier(), u("Je ne trouve pas « Va à l'assistance » sur cet écran. Dites « lis l'écran » pour "
                                   "entendre ce qu'il contient."));
}

TEST_F(SurAccueil, ChoisirUnControleALEcran) {
  // A name alone that is no destination chooses the control of that name.
  dire("Banque de questions");
  attendre();
  EXPECT_EQ(page_->etat().destination(), 2);
  EXPECT_TRUE(appareil_.dernier().startsWith(u("Banque de questions."))) << appareil_.dernier().toStdString();
  // An explicit request for a control that is absent gets "not found", while the bare name below,
  // which matches nothing, counts as not understood. The first answer quotes only the name, the
  // second the phrase as said.
  dire("appuie sur zorglub");
  EXPECT_EQ(appareil_.dernier(),
            u("Je ne trouve pas « zorglub » sur cet écran. Dites « lis l'écran » pour entendre ce qu'il contient."));
  dire("Zorglub !");
  EXPECT_EQ(appareil_.dernier(), u("Je n'ai pas compris « Zorglub ! ». Dites « aide » pour la liste des commandes."));
}

TEST_F(SurAccueil, RetourEtProjets) {
  // There is nothing to go back to on the home screen, so the answer is a sentence and no page
  // changes.
  dire("retour");
  EXPECT_EQ(appareil_.dernier(), u("Vous êtes déjà sur l'écran principal."));
  page_->ouvrirAPropos();
  tourner();
  dire("retour");
  attendre();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  dire("mes projets");
  EXPECT_EQ(appareil_.dernier(), u("Vos projets : Enquête ménages. Dites « ouvre » suivi du nom."));
  dire("lis l'écran");
  EXPECT_TRUE(appareil_.dernier().contains(u("Enquête ménages"))) << appareil_.dernier().toStdString();
}

}  // namespace
}  // namespace tessamuro

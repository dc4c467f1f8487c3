// The transcription and translation screen's frame on real project files:
// loading without storing, the language choice and the passages it makes,
// the model download, the whole-recording transcription, the AI block and
// where its text goes, and pouring into the corpus.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "appareil_reel.h"
#include "essai_audio.h"
#include "features/accueil/essais.h"
#include "features/audio/traduction_page.h"
#include "projet/audio_projet.h"
#include "questionnaire/modele.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;

// Each test gets a fresh project holding one one-second recording, a scripted device and a page
// that `ouvrir()` builds on them. Tests set up the project and the device first, then open the
// page, act on it through its methods or its widgets, and compare the state it holds with what the
// project file holds.
class Ecran : public ::testing::Test {
 protected:
  // Every test starts with the recording in the project but no transcription entry of its own,
  // which the checks on `stocke` rely on.
  void SetUp() override { audio_ = projet_.audio(wavTon(1), "entretien.wav"); }
  // Builds the page, shows it and returns once loading has ended. Device settings and project
  // changes that loading depends on must be made before this call. The new page is constructed
  // before the assignment destroys an earlier one, so tests that open several pages call
  // `page_.reset()` in between.
  TraductionPage& ouvrir(ServiceIa* ia = nullptr, int largeur = 1280) {
    page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{.chemin = projet_.chemin,
                                                                     .audioId = audio_,
                                                                     .titre = QStringLiteral("Entretien n° 3"),
                                                                     .appareil = &appareil_,
                                                                     .ia = ia});
    page_->resize(largeur, 720);
    page_->show();
    // Loading ends in one of two ways, and waiting for both lets a test on an unreadable project
    // return here too. A caller that needs the loaded state must not assume it after an error.
    attendreQue([&] { return page_->traduction().has_value() || page_->erreur(); });
    attendre();
    return *page_;
  }
  // Gives the project a questionnaire with this single language. Call it before `ouvrir()`, since
  // the page picks its starting language while loading.
  void langueProjet(const char* langue) {
    Questionnaire q = Questionnaire::vide(QStringLiteral("Q"));
    q.langues = {QString::fromUtf8(langue)};
    FichierProjet::avec(projet_.chemin, [&](FichierProjet& f) { f.enregistrerQuestionnaire(q); });
  }
  // Finds a widget by its object name in the current page, or gives null when there is none, which
  // tests use to check that a button is gone. Look it up again after a change of state instead of
  // keeping the pointer, because the screen may have been rebuilt.
  template <class W = QWidget>
  W* w(const QString& nom) {
    // Widgets added by a rebuild show once their events ran.
    attendre();
    return trouver<W>(*page_, nom);
  }
  // Dereferences the page's optional, so it needs a page that has loaded. It returns a reference
  // to the page's present state: a test that compares before and after takes a copy first.
  const TraductionAudio& t() { return *page_->traduction(); }

  // Expected sentences are in French unless a test puts another `Langue` in scope.
  Langue francais_{QLocale::French};
  ProjetAudio projet_;
  QString audio_;
  AppareilTranscripteur appareil_;
  // Declared last so that it is destroyed first, while the device and the project it was given
  // still exist.
  std::unique_ptr<TraductionPage> page_;
};

// Opening picks the language from the project and makes the passages in memory, leaving the file
// as it was. English gives a single passage over the whole recording, here 0 to 42,500 ms, even
// though it lasts more than 30 seconds.
TEST_F(Ecran, ProjetAnglaisOuvertEnAnglaisSansRienStocker) {
  langueProjet("en");
  appareil_.duree = 42'500ms;
  ouvrir();
  EXPECT_EQ(t().langue, "en");
  EXPECT_EQ(t().duree, 42'500);
  ASSERT_EQ(t().passages.size(), 1);
  EXPECT_EQ(t().passages[0].debut, 0);
  EXPECT_EQ(t().passages[0].fin, 42'500);
  // Merely looking at a recording must not create an entry for it in the project.
  EXPECT_FALSE(projet_.stocke(audio_));
  EXPECT_TRUE(page_->modeTranscription());
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · English");
  EXPECT_NE(w<TmBouton>("transcrire"), nullptr);
  EXPECT_NE(w<TmBouton>("ecrire"), nullptr);
  // 42,500 ms is shown to the nearest second with halves going up, hence 0:43 and not 0:42.
  EXPECT_EQ(w<TmTexte>("duree")->texte(), "0:43");
}

TEST_F(Ecran, BaouleEnTroisPassagesWolofLesRefaitJusquAUneVersion) {
  // 65 seconds make three passages in Baoulé, the last one starting at 60,000 ms and taking the 5
  // seconds left.
  appareil_.duree = 65'000ms;
  ouvrir();
  // This first change goes through the selector as a user's would; the later ones call the page
  // directly.
  choisir(w<TmSelecteur>("langue"), "Baoulé");
  attendre();
  ASSERT_EQ(t().passages.size(), 3);
  EXPECT_EQ(t().passages[2].debut, 60'000);
  EXPECT_EQ(t().passages[2].fin, 65'000);
  // Unlike opening, choosing a language stores at once: the file already holds what the page
  // shows.
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · Baoulé · 0 passages traduits sur 3");
  // While no passage has a version, each change of language makes the passages again: one for
  // French, three for Wolof.
  page_->choisirLangue(QStringLiteral("fr"));
  EXPECT_EQ(t().passages.size(), 1);
  page_->choisirLangue(QStringLiteral("wo"));
  EXPECT_EQ(t().passages.size(), 3);
  // Adds a version to the second passage. From here on the passages carry someone's work, so the
  // next change of language may alter the code but must keep them. Three passages alone would not
  // show this, since a fresh cut gives three too; the surviving version does.
  page_->ecrire(1, 0);
  page_->choisirLangue(QStringLiteral("dyu"));
  EXPECT_EQ(t().langue, "dyu");
  ASSERT_EQ(t().passages.size(), 3);
  EXPECT_EQ(t().passages[1].traductions.size(), 1);
  // The language change is in the method log.
  int journal = 0;
  FichierProjet::avec(projet_.chemin, [&](FichierProjet& f) {
    for (const ActionJournal& a : f.historique())
      if (a.action == "langue_audio") ++journal;
  });
  // One entry for each change made above: Baoulé, `fr`, `wo` and `dyu`.
  EXPECT_EQ(journal, 4);
}

TEST_F(Ecran, AutreLangueSansNomDevientPointDInterrogation) {
  // The page opens in French and English comes into scope afterwards, so finding "Other language"
  // in the list also shows that its labels followed the change.
  ouvrir();
  Langue en(QLocale::English);
  page_->choisirLangue(QStringLiteral("bm"));
  choisir(w<TmSelecteur>("langue"), "Other language");
  attendre();
  // The language is stored as "?" until it is named. The name field must then be empty and not
  // show the question mark as if it had been typed.
  EXPECT_EQ(t().langue, "?");
  EXPECT_EQ(w<TmSelecteur>("langue")->liste()->currentText(), "Other language");
  ASSERT_NE(w<TmChamp>("autre-langue"), nullptr);
  EXPECT_EQ(texteDe(w<TmChamp>("autre-langue")), "");
}

// Runs the same download in English and in French, because the size units and the space before the
// percent sign differ between the two.
TEST_F(Ecran, TelechargementDuModeleA37PourCent) {
  const struct {
    QLocale::Language langue;
    const char* offre;
    const char* bouton;
    const char* pendant;
  } cas[] = {{QLocale::English, "To transcribe offline, download the model once (75 MB on phone, 150 MB on PC).",
              "Download the model", "Downloading the model: 37%"},
             {QLocale::French,
              "Pour transcrire sans connexion, téléchargez une fois le modèle (75 Mo sur téléphone, 150 Mo sur PC).",
              "Télécharger le modèle", "Téléchargement du modèle : 37 %"}};
  for (const auto& c : cas) {
    Langue l(c.langue);
    // Set before `ouvrir()`, so that the page finds no model and offers the download.
    appareil_.present = false;
    // Two progress reports in a row: the screen must show the latest, 0.37, in both the sentence
    // and the bar.
    appareil_.fractions = {0.1, 0.37};
    // Holds the download open so that the screen can be examined halfway. A new one is needed for
    // each language, as the previous one has been completed.
    appareil_.porteTelechargement = Achevement::nouveau();
    ouvrir();
    ASSERT_NE(w<TmAlerte>("modele"), nullptr);
    EXPECT_EQ(w<TmAlerte>("modele")->texte(), QString::fromUtf8(c.offre));
    ASSERT_NE(w<TmBouton>("telecharger"), nullptr);
    EXPECT_EQ(w<TmBouton>("telecharger")->libelle(), QString::fromUtf8(c.bouton));
    // The task is kept, not awaited, because it cannot finish before the gate opens. The plain
    // `attendre()` that follows just lets the progress reach the screen.
    auto tache = page_->telecharger();
    attendre();
    EXPECT_EQ(w<TmAlerte>("modele")->texte(), QString::fromUtf8(c.pendant));
    // The button goes away while the download runs, so a second one cannot be started from it.
    EXPECT_EQ(w<TmBouton>("telecharger"), nullptr);
    EXPECT_DOUBLE_EQ(w<TmProgression>("progression")->valeur(), 0.37);
    // Opens the gate with a success, then waits for the task to end before the page is looked at
    // and destroyed.
    appareil_.porteTelechargement->completer(true);
    attendre(std::move(tache));
    EXPECT_TRUE(page_->modelePresent());
    EXPECT_EQ(w<TmAlerte>("modele"), nullptr);
    EXPECT_EQ(page_->message()->second, TmGenreAlerte::information);
    // The page goes before the next round changes the device's settings and the language under it.
    page_.reset();
  }
  // A failed download says so and can start again.
  appareil_.present = false;
  // With no gate the download runs straight to its end, this time reporting a failure.
  appareil_.porteTelechargement.reset();
  appareil_.telechargementReussi = false;
  ouvrir();
  attendre(page_->telecharger());
  EXPECT_EQ(page_->message()->second, TmGenreAlerte::erreur);
  EXPECT_NE(w<TmBouton>("telecharger"), nullptr);
}

TEST_F(Ecran, TranscriptionDeToutLEnregistrement) {
  appareil_.present = true;
  // The device's answers in order: nothing for the first request, then a text with spaces around
  // it and one timed phrase from 0 to 900 ms.
  appareil_.transcriptions = {std::nullopt, Transcription{" Il fait chaud. ", {{0, 900, "Il fait chaud."}}}};
  ouvrir();
  // An attempt that yields nothing shows a message but leaves no empty version behind in the
  // project.
  attendre(page_->transcrire());
  EXPECT_EQ(page_->message()->first, "La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.");
  EXPECT_FALSE(projet_.stocke(audio_));
  // The author is typed between the two attempts, and the version made by the second one carries
  // that name.
  taper(w<TmChamp>("auteur"), QStringLiteral("Awa"));
  attendre(page_->transcrire());
  // Both attempts reached the device, so an empty result does not prevent trying again.
  ASSERT_EQ(appareil_.demandes.size(), 2);
  EXPECT_EQ(appareil_.demandes[1].langue, "fr");
  // Read back from the file, not from the page. The text has lost its outer spaces, and the
  // version is marked automatic and not reviewed, which is what brings up the `a-relire` widget
  // below.
  const Traduction v = projet_.lire(audio_).passages[0].traductions[0];
  EXPECT_EQ(v.texte, "Il fait chaud.");
  EXPECT_EQ(v.auteur, "Awa");
  EXPECT_TRUE(v.automatique);
  EXPECT_FALSE(v.relue);
  EXPECT_EQ(v.phrases.size(), 1);
  EXPECT_EQ(texteDe(w<TmChamp>("texte")), "Il fait chaud.");
  EXPECT_NE(w<QWidget>("a-relire"), nullptr);
}

// Translation goes into French, so it is offered for a recording in `dyu` and withdrawn for one in
// French, where transcription by the AI remains.
TEST_F(Ecran, TraduireAvecLIaSelonLaLangue) {
  IaScriptee ia;
  ouvrir(&ia);
  page_->choisirLangue(QStringLiteral("dyu"));
  EXPECT_TRUE(page_->peutTraduire());
  // The passages stay closed behind their button while the AI is there.
  EXPECT_NE(w<TmBouton>("ouvrir-passages"), nullptr);
  EXPECT_NE(w<TmBouton>("ia-traduire"), nullptr);
  page_->choisirLangue(QStringLiteral("fr"));
  EXPECT_FALSE(page_->peutTraduire());
  EXPECT_EQ(w<TmBouton>("ia-traduire"), nullptr);
  EXPECT_NE(w<TmBouton>("ia-transcrire"), nullptr);
}

// The answer covers the whole recording and cannot be divided among three passages. As all three
// are still empty, they give way to a single one from 0 to 65,000 ms that holds the text, and the
// page moves to transcription mode.
TEST_F(Ecran, IaSurPassagesVidesPasseEnModeTranscription) {
  IaScriptee ia;
  ia.reponses = {QStringLiteral("Texte de l'IA.")};
  appareil_.duree = 65'000ms;
  ouvrir(&ia);
  page_->choisirLangue(QStringLiteral("bci"));
  EXPECT_FALSE(page_->modeTranscription());
  attendre(page_->demanderIa(TacheIa::traduction));
  ASSERT_EQ(ia.demandes.size(), 1);
  EXPECT_EQ(ia.demandes[0].tache, TacheIa::traduction);
  // Compares just the first line, the spoken language; what follows it depends on the project.
  EXPECT_EQ(ia.demandes[0].contexte.value_or(QString()).section('\n', 0, 0), "Langue parlée indiquée : bci");
  // Piece 0 of the message is the audio and piece 1 the instruction.
  EXPECT_EQ(ia.demandes[0].messages[0].pieces[1].texte, "Traduis fidèlement cet enregistrement en français.");
  ASSERT_EQ(t().passages.size(), 1);
  EXPECT_EQ(t().passages[0].fin, 65'000);
  EXPECT_EQ(t().passages[0].traductions[0].auteur, "Assistant Tessamuro");
  EXPECT_TRUE(page_->modeTranscription());
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(page_->message()->first, "Texte de l'IA placé ci-dessous : relisez-le.");
}

// Here the passages are not all empty, so they cannot be merged to make room for the answer.
// Nothing is changed and the text is kept aside for the user to copy.
TEST_F(Ecran, TexteIaSansPlaceACopier) {
  IaScriptee ia;
  ia.reponses = {QStringLiteral("Réponse de l'IA.")};
  appareil_.duree = 65'000ms;
  ouvrir(&ia);
  page_->choisirLangue(QStringLiteral("bci"));
  // One version in the second passage is enough to block the merge that the previous test saw.
  page_->ecrire(1, 0);
  const TraductionAudio avant = t();
  QString presse;
  // Replaces the page's copy action to capture the text, which also keeps the test off the system
  // clipboard.
  page_->copier = [&](const QString& s) { presse = s; };
  // From here on the button and the message are in English, while the text of the AI must come
  // through as received.
  Langue en(QLocale::English);
  attendre(page_->demanderIa(TacheIa::transcription));
  EXPECT_EQ(t(), avant);
  EXPECT_EQ(projet_.lire(audio_), avant);
  EXPECT_EQ(page_->texteNonPlace(), "Réponse de l'IA.");
  auto* copier = w<TmBouton>("copier");
  ASSERT_NE(copier, nullptr);
  EXPECT_EQ(copier->libelle(), "Copy the text");
  copier->click();
  attendre();
  EXPECT_EQ(presse, "Réponse de l'IA.");
  EXPECT_EQ(page_->message()->first, "Text copied.");
}

// An automatic, unreviewed text is replaced only after asking; a person's
// text is never hidden behind.
TEST_F(Ecran, TexteIaQuiRemplaceraitOuSeCacherait) {
  // Each row gives the version already in place, whether the user is asked, what they would answer
  // and whether the new text ends up stored. `accepte` matters just where the question is asked.
  // An empty automatic version is replaced without asking, and an automatic one that has been
  // reviewed is protected like a text written by hand.
  const struct {
    Traduction premiere;
    bool demande;
    bool accepte;
    bool place;
  } cas[] = {
      {version("Texte automatique", true, false), true, false, false},
      {version("Texte automatique", true, false), true, true, true},
      {version("", true, false), false, false, true},
      {version("Corrigé à la main", false, false), false, false, false},
      {version("Relu", true, true), false, false, false},
  };
  for (const auto& c : cas) {
    // Overwrites what the previous round stored, so each case starts from its own single version.
    // It comes before `ouvrir()` so that the page loads it.
    projet_.garder(TraductionAudio{.audio = audio_, .langue = "fr", .duree = 60'000,
                                   .passages = {PassageAudio{0, 60'000, {c.premiere}}}});
    IaScriptee ia;
    ia.reponses = {QStringLiteral("Texte de l'IA.")};
    ouvrir(&ia);
    bool demande = false;
    // The lambda refers to variables of this round, and the page keeps it, so the page must be
    // gone before they are.
    page_->confirmerRemplacement = [&]() -> QCoro::Task<bool> {
      demande = true;
      co_return c.accepte;
    };
    const TraductionAudio avant = t();
    attendre(page_->demanderIa(TacheIa::transcription));
    EXPECT_EQ(demande, c.demande) << c.premiere.texte.toStdString();
    if (c.place) {
      // Still one version: the new text takes the old one's place and is not added beside it.
      EXPECT_EQ(projet_.lire(audio_).passages[0].traductions.size(), 1);
      EXPECT_EQ(projet_.lire(audio_).texte(), "Texte de l'IA.");
      EXPECT_FALSE(page_->texteNonPlace());
    } else {
      // After a refusal or over a person's text, the file is unchanged and the answer remains
      // available through the copy button.
      EXPECT_EQ(projet_.lire(audio_), avant) << c.premiere.texte.toStdString();
      EXPECT_EQ(page_->texteNonPlace(), "Texte de l'IA.");
      EXPECT_NE(w<TmBouton>("copier"), nullptr);
    }
    // Destroys the page before `ia`, which it points to, goes out of scope at the end of the
    // round.
    page_.reset();
  }
}

TEST_F(Ecran, RefusDeLIaGardeLeTexteRecu) {
  IaScriptee ia;
  ia.reponses = {RefusIa::occupee};
  ouvrir(&ia);
  attendre(page_->demanderIa(TacheIa::transcription));
  // The expected sentence comes from the same function as the page's, so this checks which refusal
  // is shown and not how it is worded.
  EXPECT_EQ(page_->erreurIa(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::occupee));
  EXPECT_NE(w<TmAlerte>("erreur-ia"), nullptr);
  // A refusal must release the busy state as an answer does.
  EXPECT_FALSE(page_->iaOccupee());
  EXPECT_FALSE(projet_.stocke(audio_));
}

TEST_F(Ecran, BoutonVerserSelonLaLargeurEtSecondVersement) {
  const QString r = projet_.repondant();
  projet_.garder(TraductionAudio{.audio = audio_, .langue = "fr", .duree = 60'000,
                                 .passages = {PassageAudio{0, 60'000, {version("Texte")}}}});
  // Built by hand because `ouvrir()` passes no respondent, and the poured document must be linked
  // to one.
  page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{
      .chemin = projet_.chemin, .audioId = audio_, .titre = "Entretien n° 1", .repondantId = r, .appareil = &appareil_});
  // One page is resized across the limit: at 1000 the button sits outside the header, at 1024
  // inside it. The limit itself counts as wide.
  for (int largeur : {1000, 1024}) {
    page_->resize(largeur, 720);
    page_->show();
    attendreQue([&] { return page_->traduction().has_value(); });
    attendre();
    auto* bouton = w<TmBouton>("verser");
    ASSERT_NE(bouton, nullptr);
    EXPECT_EQ(page_->entete()->isAncestorOf(bouton), largeur >= 1024) << largeur;
    EXPECT_TRUE(bouton->isEnabled());
  }
  // The version has not been reviewed yet, so this first pour gives a draft.
  attendre(page_->verser());
  EXPECT_EQ(page_->message()->first,
            "Le texte est versé dans le corpus comme brouillon : des passages restent à relire.");
  // Marks the first version of the first passage as reviewed. Pouring again must then update the
  // existing document, which is why a single one is expected below, now with the status "relu".
  page_->relue(0, 0);
  attendre(page_->verser());
  EXPECT_EQ(page_->message()->first,
            "Le texte est versé dans le corpus, marqué relu, lié à l'audio et à la personne interrogée.");
  const QList<DocumentCorpus> docs = projet_.documents();
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].repondantId, r);
  EXPECT_EQ(docs[0].statut, "relu");
  EXPECT_NE(w<TmAlerte>("deja-verse"), nullptr);
  // Blank text: the button stays disabled.
  taper(w<TmChamp>("texte"), QString());
  EXPECT_FALSE(w<TmBouton>("verser")->isEnabled());
}

// The field sample's recording is poured and its document coded: the user
// who opens the recording and presses the pour button again, the text
// unchanged, finds one document still carrying every coded passage.
TEST(VersementDeLExemple, ReverserUnTexteInchangeGardeLeDocumentEtSesCodages) {
  Langue francais{QLocale::French};
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("essai-terrain.tessamuro"));
  for (const essais::Echantillon& e : essais::echantillons())
    if (e.fichier == "essai-terrain.tessamuro") {
      // Writes the sample to a temporary folder, as the test modifies it. The file object closes
      // at the end of this block, before the project is opened.
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(essais::octets(e));
    }
  // What must be identical before and after the second pour, apart from the audio's identifier,
  // which serves to find the recording.
  struct Etat {
    QString audio;
    std::optional<QString> versee;
    QList<DocumentCorpus> documents;
    QList<std::tuple<QString, qint64, qint64>> codages;
  };
  // Opens the project anew at each call, so both readings come from the file and not from the
  // page's memory. It uses the first recording and needs the project to have one.
  const auto lire = [&] {
    Etat e;
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      e.audio = f.audios().front().first.id;
      e.versee = traduction::lireTraduction(f, e.audio).versee;
      e.documents = f.documents();
      if (e.versee)
        for (const Passage& p : f.passages(*e.versee)) e.codages.append({p.codeId, p.debut, p.fin});
    });
    return e;
  };
  const Etat avant = lire();
  // Without a poured document and coded passages to begin with, the comparisons at the end would
  // hold for empty lists and show nothing.
  ASSERT_TRUE(avant.versee);
  ASSERT_FALSE(avant.codages.isEmpty());

  AppareilTranscripteur appareil;
  TraductionPage page(TraductionPage::Entrees{
      .chemin = chemin, .audioId = avant.audio, .titre = "Entretien enregistré n° 3", .appareil = &appareil});
  page.resize(1280, 720);
  page.show();
  attendreQue([&] { return page.traduction().has_value() || page.erreur(); });
  attendre();
  ASSERT_FALSE(page.erreur());
  ASSERT_NE(trouver<TmAlerte>(page, "deja-verse"), nullptr);
  TmBouton* verser = trouver<TmBouton>(page, "verser");
  ASSERT_NE(verser, nullptr);
  ASSERT_TRUE(verser->isEnabled());
  // Goes through a real mouse click, so the button's connection is tested along with the pour
  // itself.
  cliquerSouris(verser);
  attendre();

  const Etat apres = lire();
  EXPECT_FALSE(page.erreur());
  EXPECT_EQ(apres.documents.size(), avant.documents.size());
  // The identifier matters as much as the count: coded passages are read by document, so a
  // replacement under a new identifier would lose them.
  EXPECT_EQ(apres.versee, avant.versee);
  EXPECT_EQ(apres.codages, avant.codages);
  ASSERT_TRUE(page.message());
  EXPECT_EQ(page.message()->first,
            "Le texte est versé dans le corpus, marqué relu, lié à l'audio et à la personne interrogée.");
}

#ifdef TM_TRANSCRIPTION_REELLE
// The scripted device, its transcription done by the device services over
// the library built from whisper.cpp (or a path where there is none).
class AppareilWhisper : public AppareilTranscripteur {
 public:
  // Gives the real device services a transcriber made from the library path, the model folder and
  // the digest expected of the model file.
  AppareilWhisper(const QString& bibliotheque, const QString& modeles, const QString& empreinte)
      : reel_(modeles + QStringLiteral("/../tmp"), QStringLiteral("id")) {
    reel_.utiliserTranscripteur(std::make_unique<Transcripteur>(bibliotheque, modeles,
                                                                transcription::SourceModele{.empreinte = empreinte}));
  }
  // These three overrides pass the transcription calls to `reel_`. Everything else, such as the
  // duration and the download, stays with the scripted base class.
  bool transcriptionPossible() override { return reel_.transcriptionPossible(); }
  QCoro::Task<bool> modeleTranscriptionPresent() override { co_return co_await reel_.modeleTranscriptionPresent(); }
  QCoro::Task<std::optional<Transcription>> transcrireAudio(QByteArray octets, QString nom, QString langue) override {
    co_return co_await reel_.transcrireAudio(std::move(octets), std::move(nom), std::move(langue));
  }

 private:
  AppareilReel reel_;
};

// Without the library: no download offered. With it and no model: the
// download is offered. With whisper.cpp's test model in place of the base
// model: the recording decodes to its end, says nothing, and the screen says
// so with nothing stored.
TEST(EcranWhisper, SansBibliothequeSansModeleEtRienDonne) {
  Langue francais(QLocale::French);
  QTemporaryDir dossier;
  const QString modeles = dossier.filePath(QStringLiteral("support/whisper_models"));
  // The folder is created empty, so the library can be present while the model is not.
  QDir().mkpath(modeles);
  QFile source(QStringLiteral(TM_MODELE_ESSAI));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // The digest is computed from the test model itself, so that this file is the one expected when
  // it is placed in the model folder.
  const QString empreinte =
      QString::fromLatin1(QCryptographicHash::hash(source.readAll(), QCryptographicHash::Sha256).toHex());
  QFile jfk(QStringLiteral(TM_ECHANTILLON_ESSAI));
  ASSERT_TRUE(jfk.open(QIODevice::ReadOnly));
  ProjetAudio projet;
  const QString audio = projet.audio(jfk.readAll(), "jfk.wav");
  // Opens a page on the given device and returns it loaded or in error. The device is held by
  // address and must outlive the page.
  const auto ouvrir = [&](AppareilTranscripteur& appareil) {
    appareil.duree = 11'000ms;
    auto page = std::make_unique<TraductionPage>(
        TraductionPage::Entrees{.chemin = projet.chemin, .audioId = audio, .titre = QStringLiteral("JFK"), .appareil = &appareil});
    page->resize(1280, 720);
    page->show();
    attendreQue([&] { return page->traduction().has_value() || page->erreur(); });
    attendre();
    return page;
  };

  // Both devices outlive the page, which stops their playback as it goes.
  AppareilWhisper sans(dossier.filePath(QStringLiteral("libabsente.so")), modeles, empreinte);
  AppareilWhisper whisper(QStringLiteral(TM_TRANSCRIPTION_REELLE), modeles, empreinte);
  auto page = ouvrir(sans);
  EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("telecharger")), nullptr);
  EXPECT_EQ(trouver<TmAlerte>(*page, QStringLiteral("modele")), nullptr);
  page.reset();

  page = ouvrir(whisper);
  EXPECT_NE(trouver<TmBouton>(*page, QStringLiteral("telecharger")), nullptr);
  page.reset();

  // Done between two pages, so the next one finds the model when it opens. `QFile::copy` refuses
  // to overwrite, which is no obstacle in a folder that is still empty.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TM_MODELE_ESSAI), modeles + QStringLiteral("/ggml-base.bin")));
  page = ouvrir(whisper);
  EXPECT_EQ(trouver<TmBouton>(*page, QStringLiteral("telecharger")), nullptr);
  TmBouton* transcrire = trouver<TmBouton>(*page, QStringLiteral("transcrire"));
  ASSERT_NE(transcrire, nullptr);
  QTest::mouseClick(transcrire, Qt::LeftButton, {}, transcrire->rect().center());
  // Decoding takes seconds, more on a loaded machine.
  QElapsedTimer montre;
  // Gives up after 300 seconds. The loop also ends without a message in that case, so the
  // assertion after it must come before the message is read.
  montre.start();
  while (!page->message() && montre.elapsed() < 300'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(page->message().has_value());
  EXPECT_EQ(page->message()->first, "La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.");
  EXPECT_FALSE(projet.stocke(audio));
}
#endif

TEST_F(Ecran, FichierDisparuDonneLErreur) {
  // The file goes before the page opens, so loading itself fails and `ouvrir()` returns through
  // the error half of its wait.
  QFile::remove(projet_.chemin);
  ouvrir();
  EXPECT_TRUE(page_->erreur());
  EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "L'enregistrement n'a pas pu être lu dans le projet.");
}

}  // namespace
}  // namespace tessamuro

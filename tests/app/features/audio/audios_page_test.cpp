// The recordings screen on real project files: voice notes left out, titles
// in both languages, search and filters, the on-device bulk transcription
// whatever the filters, the AI bulk transcription with its confirmation, a
// refusal that stops it, the "(IA)" corpus document, and leaving mid-way.
#include "features/audio/audios_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/entete.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "essai_audio.h"
#include "features/audio/traduction_page.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tessamuro {
namespace {

using namespace essais;

// Each test fills a project file first and then opens the page on it. page_ is declared last so
// that it is destroyed before the project and the device it was given.
class Audios : public ::testing::Test {
 protected:
  AudiosPage& ouvrir(ServiceIa* ia = nullptr) {
    // The assignment builds the new page before destroying the old one, which is why tests that
    // open twice call page_.reset() in between.
    page_ = std::make_unique<AudiosPage>(AudiosPage::Entrees{.chemin = projet_.chemin, .appareil = &appareil_, .ia = ia});
    page_->resize(1280, 720);
    page_->show();
    attendre();
    return *page_;
  }
  QStringList titres(const QList<AudiosPage::Enregistrement>& liste) {
    QStringList r;
    for (const auto& e : liste) r << page_->titre(e);
    return r;
  }
  // isVisibleTo() asks whether a card would show if the page did, so a card hidden by a filter is
  // skipped whatever the state of the window.
  QStringList titresAffiches() {
    attendre();
    QStringList r;
    for (auto* carte : page_->findChildren<TmCarte*>(QRegularExpression("^audio-")))
      if (carte->isVisibleTo(page_.get())) r << carte->findChild<TmTexte*>("titre")->texte();
    return r;
  }
  // Gives null when the page has no such widget, which the tests use to check that a button or an
  // alert is absent.
  template <class W = QWidget>
  W* w(const QString& nom) {
    // Widgets added by a rebuild show once their events ran.
    attendre();
    return trouver<W>(*page_, nom);
  }
  // The duration is always 60'000, whatever the sound file holds, so passages given by the tests
  // run within 0 to 60'000.
  TraductionAudio record(const QString& id, const char* langue, QList<PassageAudio> passages = {}) {
    return TraductionAudio{.audio = id, .langue = QString::fromUtf8(langue), .duree = 60'000, .passages = passages};
  }

  Langue francais_{QLocale::French};
  ProjetAudio projet_;
  AppareilTranscripteur appareil_;
  std::unique_ptr<AudiosPage> page_;
};

TEST_F(Audios, NotesVocalesEcarteesEtTitresDansLesDeuxLangues) {
  // Eleven respondents come first so that the next one is number 12, the number expected in the
  // title.
  for (int i = 0; i < 11; ++i) projet_.repondant();
  const QString douze = projet_.repondant();
  const QString question = projet_.variable("quartier", "Parlez-nous de votre quartier");
  const QString entretien = projet_.audio(wavTon(1), "q1.wav", douze, question);
  const QString libre = projet_.audio(wavTon(1), "accueil.m4a");
  const QString note = projet_.audio(wavTon(1), "note_rec.wav", douze);
  Traduction v = version("Ma traduction");
  // Three sounds are stored but two are listed: this one is the note of a version belonging to
  // another recording.
  v.note = note;
  projet_.garder(record(libre, "bci", {PassageAudio{0, 30'000, {v}}}));
  ouvrir();
  ASSERT_EQ(page_->enregistrements().size(), 2);
  // The first title joins the respondent's number and the question's label; the second recording
  // has neither and falls back to its file name.
  EXPECT_EQ(titres(page_->enregistrements()),
            (QStringList{"Entretien n° 12 · Parlez-nous de votre quartier", "accueil.m4a"}));
  EXPECT_EQ(page_->entete()->findChildren<TmTexte*>().at(1)->texte(), "2 enregistrements");
  {
    // Titles are worked out at each call in the current language. Only the wording around the
    // number changes; the question stays as it was typed.
    Langue en(QLocale::English);
    EXPECT_EQ(page_->titre(page_->enregistrements().at(0)), "Interview no. 12 · Parlez-nous de votre quartier");
  }
  // States and sentences of the cards.
  EXPECT_EQ(page_->etat(page_->traductionDe(entretien)), "Langue à préciser");
  EXPECT_EQ(page_->etat(page_->traductionDe(libre)), "1 passages traduits sur 1");
}

TEST_F(Audios, RechercheSurTitreNumeroLangueEtTexte) {
  for (int i = 0; i < 11; ++i) projet_.repondant();
  const QString douze = projet_.repondant();
  const QString question = projet_.variable("quartier", "Parlez-nous de votre quartier");
  projet_.audio(wavTon(1), "q1.wav", douze, question);
  const QString ewe = projet_.audio(wavTon(1), "lome.wav");
  const QString texte = projet_.audio(wavTon(1), "marche.wav");
  projet_.garder(record(ewe, "ee"));
  projet_.garder(record(texte, "fr", {PassageAudio{0, 60'000, {version("Le prix du riz a doublé")}}}));
  ouvrir();
  // Words are matched separately, in any order and without regard to case: "RIZ prix" finds "Le
  // prix du riz". All must match the same recording, so "riz quart" finds nothing although each
  // word exists somewhere. "ewe" finds the language stored as ee, and a search with only
  // punctuation filters nothing.
  const struct {
    const char* recherche;
    QStringList attendus;
  } cas[] = {
      {"quart", {"Entretien n° 12 · Parlez-nous de votre quartier"}},
      {"12", {"Entretien n° 12 · Parlez-nous de votre quartier"}},
      {"ewe", {"lome.wav"}},
      {"RIZ prix", {"marche.wav"}},
      {"riz quart", {}},
      {"…!?", {"Entretien n° 12 · Parlez-nous de votre quartier", "lome.wav", "marche.wav"}},
  };
  for (const auto& c : cas) {
    taper(w<TmChamp>("recherche"), QString::fromUtf8(c.recherche));
    attendre();
    EXPECT_EQ(titresAffiches(), c.attendus) << c.recherche;
    // The count keeps the full total, down to "0 sur 3", and the alert shows only in that empty
    // case.
    EXPECT_EQ(w<TmTexte>("compte")->texte(), QStringLiteral("%1 sur 3").arg(c.attendus.size())) << c.recherche;
    EXPECT_EQ(w<TmAlerte>("aucun") != nullptr, c.attendus.isEmpty()) << c.recherche;
  }
}

TEST_F(Audios, FiltresLangueEtEtat) {
  const QString a = projet_.audio(wavTon(1), "a.wav");
  const QString b = projet_.audio(wavTon(1), "b.wav");
  const QString c = projet_.audio(wavTon(1), "c.wav");
  const QString d = projet_.audio(wavTon(1), "d.wav");
  // The four records differ in progress: a has one passage of two translated, b is cut into
  // passages without any version, c is marked as poured into the corpus, and d is in another
  // language.
  projet_.garder(record(a, "bci", {PassageAudio{0, 30'000, {version("Bonjour")}}, PassageAudio{30'000, 60'000, {}}}));
  projet_.garder(record(b, "bci", traduction::decouper(60'000)));
  TraductionAudio versee = record(c, "bci", {PassageAudio{0, 30'000, {version("Fini")}}});
  versee.versee = QStringLiteral("doc");
  projet_.garder(versee);
  projet_.garder(record(d, "dyu", {PassageAudio{0, 30'000, {version("Autre")}}}));
  ouvrir();
  ASSERT_NE(w<TmSelecteur>("filtre-langue"), nullptr);
  ASSERT_NE(w<TmSelecteur>("filtre-etat"), nullptr);
  // The choices come from the recordings present: Baoulé, used by three of them, is offered once.
  EXPECT_EQ(valeurs(w<TmSelecteur>("filtre-langue")), (QStringList{"Toutes", "Baoulé", "Dioula"}));
  EXPECT_EQ(valeurs(w<TmSelecteur>("filtre-etat")),
            (QStringList{"Tous", "Langue à préciser", "À traiter", "En cours", "Versé dans le corpus"}));
  // The two filters combine. Baoulé keeps a, b and c; "En cours" then leaves a alone, counted
  // against all four recordings.
  choisir(w<TmSelecteur>("filtre-langue"), "Baoulé");
  attendre();
  choisir(w<TmSelecteur>("filtre-etat"), "En cours");
  attendre();
  EXPECT_EQ(titresAffiches(), QStringList{"a.wav"});
  ASSERT_NE(w<TmTexte>("compte"), nullptr);
  EXPECT_EQ(w<TmTexte>("compte")->texte(), "1 sur 4");
  ASSERT_NE(w<TmCarte>("audio-" + a), nullptr);
  EXPECT_EQ(w<TmCarte>("audio-" + a)->statut(), TmStatut::enCours);
  {
    Langue en(QLocale::English);
    // Clearing the state leaves the language filter in place, so a, b and c come back: 3 of 4. The
    // count is rewritten while English is current.
    page_->filtrerEtat(std::nullopt);
    attendre();
    EXPECT_EQ(w<TmTexte>("compte")->texte(), "3 of 4");
  }
  page_->filtrerLangue(std::nullopt);
  page_->filtrerEtat(EtatAudio::verse);
  attendre();
  EXPECT_EQ(titresAffiches(), QStringList{"c.wav"});
  EXPECT_EQ(w<TmCarte>("audio-" + c)->statut(), TmStatut::fini);
}

TEST_F(Audios, AlerteDuModeleOuTranscriptionDeTousSansFiltres) {
  const QString fr = projet_.audio(wavTon(1), "fr.wav");
  const QString en = projet_.audio(wavTon(1), "en.wav");
  const QString bci = projet_.audio(wavTon(1), "bci.wav");
  const QString fait = projet_.audio(wavTon(1), "fait.wav");
  // Of these four, two qualify for the device: bci is in a language it is not asked to transcribe,
  // and fait already has its text.
  projet_.garder(record(fr, "fr"));
  projet_.garder(record(en, "en"));
  projet_.garder(record(bci, "bci"));
  projet_.garder(record(fait, "fr", {PassageAudio{0, 60'000, {version("Déjà écrit")}}}));
  appareil_.present = false;
  ouvrir();
  EXPECT_NE(w<TmAlerte>("alerte-modele"), nullptr);
  EXPECT_EQ(w<TmBouton>("transcrire-tout"), nullptr);
  page_.reset();

  appareil_.present = true;
  ouvrir();
  ASSERT_NE(w<TmBouton>("transcrire-tout"), nullptr);
  EXPECT_EQ(w<TmAlerte>("alerte-modele"), nullptr);
  // Filters do not limit the bulk action.
  page_->filtrerLangue(QStringLiteral("bci"));
  // Answers are used in order: the French recording gets a text, the English one gets nullopt, a
  // failure. The failure does not stop the run, and the notice counts 1 out of 2.
  appareil_.transcriptions = {Transcription{"Bonjour à tous.", {{0, 1500, "Bonjour à tous."}}}, std::nullopt};
  attendre(page_->transcrireTout());
  ASSERT_EQ(appareil_.demandes.size(), 2);
  EXPECT_EQ(appareil_.demandes[0].langue, "fr");
  EXPECT_EQ(appareil_.demandes[1].langue, "en");
  const TraductionAudio t = projet_.lire(fr);
  ASSERT_EQ(t.passages.size(), 1);
  EXPECT_EQ(t.passages[0].traductions[0].texte, "Bonjour à tous.");
  // The text is stored as an automatic version with its own author label, so it can be told apart
  // from one typed by a person.
  EXPECT_EQ(t.passages[0].traductions[0].auteur, "Transcription automatique");
  EXPECT_TRUE(t.passages[0].traductions[0].automatique);
  // A failed transcription leaves the stored record without passages, not with an empty one.
  EXPECT_EQ(projet_.lire(en).passages.size(), 0);
  auto* avis = page_->findChild<TmAlerte*>("avis");
  ASSERT_NE(avis, nullptr);
  EXPECT_EQ(avis->texte(), "1 audio transcrit sur 2, à relire.");
  EXPECT_FALSE(page_->progression());
}

TEST_F(Audios, BoutonIaSelonClientEtTextes) {
  const QString a = projet_.audio(wavTon(1), "a.wav");
  projet_.garder(record(a, "fr", {PassageAudio{0, 60'000, {version("Texte")}}}));
  IaScriptee ia;
  ouvrir(nullptr);
  EXPECT_EQ(w<TmBouton>("transcrire-tout-ia"), nullptr);
  page_.reset();
  // A client alone is not enough for the button: at least one recording must also lack a text.
  ouvrir(&ia);
  // Every recording already has a text.
  EXPECT_EQ(w<TmBouton>("transcrire-tout-ia"), nullptr);
  page_.reset();
  projet_.audio(wavTon(1), "b.wav");
  ouvrir(&ia);
  EXPECT_NE(w<TmBouton>("transcrire-tout-ia"), nullptr);
  // Refused confirmation: nothing is sent.
  int demande = 0;
  // The hook receives the number of recordings about to be sent: 1 here, since a.wav has its text
  // and b.wav does not.
  page_->confirmerIa = [&](int n) -> QCoro::Task<bool> {
    demande = n;
    co_return false;
  };
  attendre(page_->transcrireToutIa());
  EXPECT_EQ(demande, 1);
  EXPECT_TRUE(ia.demandes.isEmpty());
}

TEST_F(Audios, RefusSurLeSecondGardeLesPremiersEtArrete) {
  const QString un = projet_.audio(wavTon(2), "un.wav");
  const QString deux = projet_.audio(wavTon(400), "deux.wav");
  const QString trois = projet_.audio(wavTon(2), "trois.wav");
  IaScriptee ia;
  // The replies go to requests, not to recordings. The first serves un.wav; deux.wav is long
  // enough to need two requests, so it takes the second reply and then the refusal.
  ia.reponses = {QStringLiteral("Texte un."), QStringLiteral("Début de deux."), RefusIa::pleine};
  ouvrir(&ia);
  // Agrees only if all three recordings are announced; with another count nothing would be sent
  // and the checks below would fail.
  page_->confirmerIa = [](int n) -> QCoro::Task<bool> { co_return n == 3; };
  attendre(page_->transcrireToutIa());
  ASSERT_EQ(ia.demandes.size(), 3);
  EXPECT_EQ(ia.demandes[0].tache, TacheIa::transcription);
  EXPECT_EQ(projet_.lire(un).texte(), "Texte un.");
  // What came back before the refusal is kept, even though the recording is incomplete.
  EXPECT_EQ(projet_.lire(deux).texte(), "Début de deux.");
  EXPECT_EQ(projet_.lire(deux).passages[0].traductions[0].auteur, "Assistant Tessamuro");
  // The refusal ends the whole run: trois.wav is never sent and no record is written for it.
  EXPECT_FALSE(projet_.stocke(trois));
  auto* avis = page_->findChild<TmAlerte*>("avis");
  ASSERT_NE(avis, nullptr);
  EXPECT_EQ(avis->texte(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::pleine));
}

TEST_F(Audios, TexteIaSansPlaceDevientUnDocumentUneSeuleFois) {
  const QString r = projet_.repondant();
  const QString a = projet_.audio(wavTon(2), "a.wav", r);
  QList<PassageAudio> passages = traduction::decouper(60'000);
  // An empty version makes this a record without text whose passages already hold something, so
  // the AI's text cannot be placed there.
  passages[1].traductions = {version("")};
  const TraductionAudio avant = record(a, "bci", passages);
  projet_.garder(avant);
  IaScriptee ia;
  ia.reponses = {QStringLiteral("Texte de l'IA.")};
  ouvrir(&ia);
  page_->confirmerIa = [](int) -> QCoro::Task<bool> { co_return true; };
  attendre(page_->transcrireToutIa());
  // The existing record must stay exactly as it was; the text goes to a new corpus document
  // instead.
  EXPECT_EQ(projet_.lire(a), avant);
  const QList<DocumentCorpus> docs = projet_.documents();
  ASSERT_EQ(docs.size(), 1);
  // The title follows the recording's own, here a respondent without a question, with "(IA)"
  // added. The language and the respondent are carried over too.
  EXPECT_EQ(docs[0].titre, "Entretien n° 1 (IA)");
  EXPECT_EQ(docs[0].texte, "Texte de l'IA.");
  EXPECT_EQ(docs[0].genre, "transcription");
  EXPECT_EQ(docs[0].langue, "bci");
  EXPECT_EQ(docs[0].repondantId, r);
  // Its document made, the recording is not sent again, in either language.
  EXPECT_EQ(w<TmBouton>("transcrire-tout-ia"), nullptr);
  // In English the recording's title reads differently from the document's stored French one. The
  // document must still be recognised, or the recording would be sent and its document made a
  // second time.
  Langue en(QLocale::English);
  page_->filtrerEtat(std::nullopt);
  EXPECT_TRUE(page_->sansTexte().isEmpty());
  attendre(page_->transcrireToutIa());
  EXPECT_EQ(ia.demandes.size(), 1);
  EXPECT_EQ(projet_.documents().size(), 1);
}

TEST_F(Audios, QuitterPendantLaTranscriptionFinitLAudioEnCours) {
  const QString a = projet_.audio(wavTon(1), "a.wav");
  const QString b = projet_.audio(wavTon(1), "b.wav");
  projet_.garder(record(a, "fr"));
  projet_.garder(record(b, "fr"));
  appareil_.present = true;
  // Holds the device's transcription open until the test completes it, which leaves time to close
  // the page in the middle of the first recording.
  appareil_.porteTranscription = Achevement::nouveau();
  appareil_.transcriptions = {Transcription{"Premier.", {}}, Transcription{"Second.", {}}};
  ouvrir();
  // The task is kept in the test, so it can outlive the page and be awaited after the page is
  // gone.
  auto tache = page_->transcrireTout();
  attendre();
  ASSERT_EQ(appareil_.demandes.size(), 1);
  EXPECT_TRUE(page_->progression());
  // The page is destroyed while its task is suspended. Once released, the task must finish without
  // touching the page: it writes the first text to the project and does not start the second.
  page_.reset();
  appareil_.porteTranscription->completer(true);
  attendre(std::move(tache));
  EXPECT_EQ(appareil_.demandes.size(), 1);
  EXPECT_EQ(projet_.lire(a).texte(), "Premier.");
  // The record of b was stored before the run, so it can be read, but it has no text.
  EXPECT_EQ(projet_.lire(b).texte(), "");
}

TEST_F(Audios, OuvrirUnAudioPuisRevenirRelitLaListe) {
  const QString a = projet_.audio(wavTon(1), "a.wav");
  ouvrir();
  page_->ouvrir(page_->enregistrements().at(0));
  TraductionPage* t = page_->traductionOuverte();
  ASSERT_NE(t, nullptr);
  // The opened page loads its record asynchronously; a language is chosen only once that record is
  // there.
  attendreQue([&] { return t->traduction().has_value(); });
  t->choisirLangue(QStringLiteral("bci"));
  // The signal is emitted by hand to play the return to the list. The page must then drop the
  // translation view and read the records again, which is how the new language shows up.
  emit t->fermee(true);
  attendre();
  EXPECT_EQ(page_->traductionOuverte(), nullptr);
  EXPECT_EQ(page_->traductionDe(a).langue, "bci");
}

TEST_F(Audios, ProjetIlliblePuisVide) {
  ouvrir();
  EXPECT_NE(w<TmEtatVide>("vide"), nullptr);
  page_.reset();
  // The page is closed before its file is removed, so the next one opens on a missing project and
  // must show an error, not the empty state seen just above.
  QFile::remove(projet_.chemin);
  ouvrir();
  EXPECT_TRUE(page_->erreur());
  EXPECT_NE(w<TmAlerte>("erreur"), nullptr);
}

}  // namespace
}  // namespace tessamuro

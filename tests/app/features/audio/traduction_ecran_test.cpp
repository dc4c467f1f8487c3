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
#include "essai_audio.h"
#include "features/audio/traduction_page.h"
#include "questionnaire/modele.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;

class Ecran : public ::testing::Test {
 protected:
  void SetUp() override { audio_ = projet_.audio(wavTon(1), "entretien.wav"); }
  TraductionPage& ouvrir(ServiceIa* ia = nullptr, int largeur = 1280) {
    page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{.chemin = projet_.chemin,
                                                                     .audioId = audio_,
                                                                     .titre = QStringLiteral("Entretien n° 3"),
                                                                     .appareil = &appareil_,
                                                                     .ia = ia});
    page_->resize(largeur, 720);
    page_->show();
    attendreQue([&] { return page_->traduction().has_value() || page_->erreur(); });
    attendre();
    return *page_;
  }
  void langueProjet(const char* langue) {
    Questionnaire q = Questionnaire::vide(QStringLiteral("Q"));
    q.langues = {QString::fromUtf8(langue)};
    FichierProjet::avec(projet_.chemin, [&](FichierProjet& f) { f.enregistrerQuestionnaire(q); });
  }
  template <class W = QWidget>
  W* w(const QString& nom) {
    // Widgets added by a rebuild show once their events ran.
    attendre();
    return trouver<W>(*page_, nom);
  }
  const TraductionAudio& t() { return *page_->traduction(); }

  Langue francais_{QLocale::French};
  ProjetAudio projet_;
  QString audio_;
  AppareilTranscripteur appareil_;
  std::unique_ptr<TraductionPage> page_;
};

TEST_F(Ecran, ProjetAnglaisOuvertEnAnglaisSansRienStocker) {
  langueProjet("en");
  appareil_.duree = 42'500ms;
  ouvrir();
  EXPECT_EQ(t().langue, "en");
  EXPECT_EQ(t().duree, 42'500);
  ASSERT_EQ(t().passages.size(), 1);
  EXPECT_EQ(t().passages[0].debut, 0);
  EXPECT_EQ(t().passages[0].fin, 42'500);
  EXPECT_FALSE(projet_.stocke(audio_));
  EXPECT_TRUE(page_->modeTranscription());
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · English");
  EXPECT_NE(w<TmBouton>("transcrire"), nullptr);
  EXPECT_NE(w<TmBouton>("ecrire"), nullptr);
  EXPECT_EQ(w<TmTexte>("duree")->texte(), "0:43");
}

TEST_F(Ecran, BaouleEnTroisPassagesWolofLesRefaitJusquAUneVersion) {
  appareil_.duree = 65'000ms;
  ouvrir();
  choisir(w<TmSelecteur>("langue"), "Baoulé");
  attendre();
  ASSERT_EQ(t().passages.size(), 3);
  EXPECT_EQ(t().passages[2].debut, 60'000);
  EXPECT_EQ(t().passages[2].fin, 65'000);
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · Baoulé · 0 passages traduits sur 3");
  page_->choisirLangue(QStringLiteral("fr"));
  EXPECT_EQ(t().passages.size(), 1);
  page_->choisirLangue(QStringLiteral("wo"));
  EXPECT_EQ(t().passages.size(), 3);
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
  EXPECT_EQ(journal, 4);
}

TEST_F(Ecran, AutreLangueSansNomDevientPointDInterrogation) {
  ouvrir();
  Langue en(QLocale::English);
  page_->choisirLangue(QStringLiteral("bm"));
  choisir(w<TmSelecteur>("langue"), "Other language");
  attendre();
  EXPECT_EQ(t().langue, "?");
  EXPECT_EQ(w<TmSelecteur>("langue")->liste()->currentText(), "Other language");
  ASSERT_NE(w<TmChamp>("autre-langue"), nullptr);
  EXPECT_EQ(texteDe(w<TmChamp>("autre-langue")), "");
}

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
    appareil_.present = false;
    appareil_.fractions = {0.1, 0.37};
    appareil_.porteTelechargement = Achevement::nouveau();
    ouvrir();
    ASSERT_NE(w<TmAlerte>("modele"), nullptr);
    EXPECT_EQ(w<TmAlerte>("modele")->texte(), QString::fromUtf8(c.offre));
    ASSERT_NE(w<TmBouton>("telecharger"), nullptr);
    EXPECT_EQ(w<TmBouton>("telecharger")->libelle(), QString::fromUtf8(c.bouton));
    auto tache = page_->telecharger();
    attendre();
    EXPECT_EQ(w<TmAlerte>("modele")->texte(), QString::fromUtf8(c.pendant));
    EXPECT_EQ(w<TmBouton>("telecharger"), nullptr);
    EXPECT_DOUBLE_EQ(w<TmProgression>("progression")->valeur(), 0.37);
    appareil_.porteTelechargement->completer(true);
    attendre(std::move(tache));
    EXPECT_TRUE(page_->modelePresent());
    EXPECT_EQ(w<TmAlerte>("modele"), nullptr);
    EXPECT_EQ(page_->message()->second, TmGenreAlerte::information);
    page_.reset();
  }
  // A failed download says so and can start again.
  appareil_.present = false;
  appareil_.porteTelechargement.reset();
  appareil_.telechargementReussi = false;
  ouvrir();
  attendre(page_->telecharger());
  EXPECT_EQ(page_->message()->second, TmGenreAlerte::erreur);
  EXPECT_NE(w<TmBouton>("telecharger"), nullptr);
}

TEST_F(Ecran, TranscriptionDeToutLEnregistrement) {
  appareil_.present = true;
  appareil_.transcriptions = {std::nullopt, Transcription{" Il fait chaud. ", {{0, 900, "Il fait chaud."}}}};
  ouvrir();
  attendre(page_->transcrire());
  EXPECT_EQ(page_->message()->first, "La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.");
  EXPECT_FALSE(projet_.stocke(audio_));
  taper(w<TmChamp>("auteur"), QStringLiteral("Awa"));
  attendre(page_->transcrire());
  ASSERT_EQ(appareil_.demandes.size(), 2);
  EXPECT_EQ(appareil_.demandes[1].langue, "fr");
  const Traduction v = projet_.lire(audio_).passages[0].traductions[0];
  EXPECT_EQ(v.texte, "Il fait chaud.");
  EXPECT_EQ(v.auteur, "Awa");
  EXPECT_TRUE(v.automatique);
  EXPECT_FALSE(v.relue);
  EXPECT_EQ(v.phrases.size(), 1);
  EXPECT_EQ(texteDe(w<TmChamp>("texte")), "Il fait chaud.");
  EXPECT_NE(w<QWidget>("a-relire"), nullptr);
}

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
  EXPECT_EQ(ia.demandes[0].contexte.value_or(QString()).section('\n', 0, 0), "Langue parlée indiquée : bci");
  EXPECT_EQ(ia.demandes[0].messages[0].pieces[1].texte, "Traduis fidèlement cet enregistrement en français.");
  ASSERT_EQ(t().passages.size(), 1);
  EXPECT_EQ(t().passages[0].fin, 65'000);
  EXPECT_EQ(t().passages[0].traductions[0].auteur, "Assistant Tessamuro");
  EXPECT_TRUE(page_->modeTranscription());
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(page_->message()->first, "Texte de l'IA placé ci-dessous : relisez-le.");
}

TEST_F(Ecran, TexteIaSansPlaceACopier) {
  IaScriptee ia;
  ia.reponses = {QStringLiteral("Réponse de l'IA.")};
  appareil_.duree = 65'000ms;
  ouvrir(&ia);
  page_->choisirLangue(QStringLiteral("bci"));
  page_->ecrire(1, 0);
  const TraductionAudio avant = t();
  QString presse;
  page_->copier = [&](const QString& s) { presse = s; };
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
    projet_.garder(TraductionAudio{.audio = audio_, .langue = "fr", .duree = 60'000,
                                   .passages = {PassageAudio{0, 60'000, {c.premiere}}}});
    IaScriptee ia;
    ia.reponses = {QStringLiteral("Texte de l'IA.")};
    ouvrir(&ia);
    bool demande = false;
    page_->confirmerRemplacement = [&]() -> QCoro::Task<bool> {
      demande = true;
      co_return c.accepte;
    };
    const TraductionAudio avant = t();
    attendre(page_->demanderIa(TacheIa::transcription));
    EXPECT_EQ(demande, c.demande) << c.premiere.texte.toStdString();
    if (c.place) {
      EXPECT_EQ(projet_.lire(audio_).passages[0].traductions.size(), 1);
      EXPECT_EQ(projet_.lire(audio_).texte(), "Texte de l'IA.");
      EXPECT_FALSE(page_->texteNonPlace());
    } else {
      EXPECT_EQ(projet_.lire(audio_), avant) << c.premiere.texte.toStdString();
      EXPECT_EQ(page_->texteNonPlace(), "Texte de l'IA.");
      EXPECT_NE(w<TmBouton>("copier"), nullptr);
    }
    page_.reset();
  }
}

TEST_F(Ecran, RefusDeLIaGardeLeTexteRecu) {
  IaScriptee ia;
  ia.reponses = {RefusIa::occupee};
  ouvrir(&ia);
  attendre(page_->demanderIa(TacheIa::transcription));
  EXPECT_EQ(page_->erreurIa(), ia_commun::texteRefusIa(AppLocalizations::of(), RefusIa::occupee));
  EXPECT_NE(w<TmAlerte>("erreur-ia"), nullptr);
  EXPECT_FALSE(page_->iaOccupee());
  EXPECT_FALSE(projet_.stocke(audio_));
}

TEST_F(Ecran, BoutonVerserSelonLaLargeurEtSecondVersement) {
  const QString r = projet_.repondant();
  projet_.garder(TraductionAudio{.audio = audio_, .langue = "fr", .duree = 60'000,
                                 .passages = {PassageAudio{0, 60'000, {version("Texte")}}}});
  page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{
      .chemin = projet_.chemin, .audioId = audio_, .titre = "Entretien n° 1", .repondantId = r, .appareil = &appareil_});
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
  attendre(page_->verser());
  EXPECT_EQ(page_->message()->first,
            "Le texte est versé dans le corpus comme brouillon : des passages restent à relire.");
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

TEST_F(Ecran, FichierDisparuDonneLErreur) {
  QFile::remove(projet_.chemin);
  ouvrir();
  EXPECT_TRUE(page_->erreur());
  EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "L'enregistrement n'a pas pu être lu dans le projet.");
}

}  // namespace
}  // namespace tessamuro

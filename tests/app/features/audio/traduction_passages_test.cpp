// Passages, versions and voice notes of the transcription screen: headings
// and slice players, the buttons by number of versions, the discrepancy
// warning, edits stored at each keystroke, and a voice note recorded, kept
// (transcribed as French, stored as "note_<name>") or cancelled.
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/onde_sonore.h"
#include "design/texte.h"
#include "essai_audio.h"
#include "features/audio/traduction_page.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

namespace tessamuro {
namespace {

using namespace essais;
using namespace std::chrono_literals;

class Passages : public ::testing::Test {
 protected:
  void SetUp() override { audio_ = projet_.audio(wavTon(1), "entretien.wav"); }
  // A recording of 95 s in that language, its passages with these versions.
  void record(const char* langue, QList<QList<Traduction>> versions) {
    TraductionAudio t{.audio = audio_, .langue = QString::fromUtf8(langue), .duree = 95'000};
    t.passages = traduction::decouper(t.duree);
    for (int i = 0; i < versions.size(); ++i) t.passages[i].traductions = versions[i];
    projet_.garder(t);
  }
  TraductionPage& ouvrir() {
    page_ = std::make_unique<TraductionPage>(TraductionPage::Entrees{.chemin = projet_.chemin,
                                                                     .audioId = audio_,
                                                                     .titre = QStringLiteral("Entretien n° 3"),
                                                                     .appareil = &appareil_});
    page_->resize(1280, 720);
    page_->show();
    attendreQue([&] { return page_->traduction().has_value() || page_->erreur(); });
    attendre();
    return *page_;
  }
  // Widgets added by a rebuild show once their events ran.
  QWidget* passage(int i) {
    attendre();
    return trouver<QWidget>(*page_, QStringLiteral("passage-%1").arg(i));
  }
  template <class W = QWidget>
  W* dans(int i, const char* nom) {
    QWidget* p = passage(i);
    return p ? trouver<W>(*p, QString::fromUtf8(nom)) : nullptr;
  }
  const TraductionAudio& t() { return *page_->traduction(); }

  Langue francais_{QLocale::French};
  ProjetAudio projet_;
  QString audio_;
  AppareilTranscripteur appareil_;
  std::unique_ptr<TraductionPage> page_;
};

TEST_F(Passages, TitreEtLecteurDUnPassage) {
  record("bci", {});
  ouvrir();
  ASSERT_NE(passage(1), nullptr);
  EXPECT_EQ(dans<TmTexte>(1, "titre-passage")->texte(), "Passage 2 · 0:30 à 1:00");
  EXPECT_EQ(dans<TmEtiquette>(1, "etat-passage")->texte(), "À traduire");
  page_.reset();
  Langue en(QLocale::English);
  ouvrir();
  EXPECT_EQ(dans<TmTexte>(1, "titre-passage")->texte(), "Passage 2 · 0:30 to 1:00");
  auto* lecteur = dans<LecteurAudio>(1, "lecteur");
  ASSERT_NE(lecteur, nullptr);
  lecteur->jouer();
  attendre();
  ASSERT_EQ(appareil_.ecoutes.size(), 1);
  EXPECT_EQ(appareil_.ecoutes[0].depuis, 30'000ms);
  EXPECT_EQ(appareil_.ecoutes[0].jusqua, 60'000ms);
}

TEST_F(Passages, BoutonsSelonLeNombreDeVersions) {
  record("bci", {{}, {version("Une")}, {version("Une"), version("Deux")}});
  ouvrir();
  EXPECT_EQ(dans<TmBouton>(0, "enregistrer-note")->libelle(), "Enregistrer la traduction");
  EXPECT_EQ(dans<TmBouton>(0, "ecrire-note")->libelle(), "Écrire le texte");
  EXPECT_EQ(dans<TmBouton>(1, "enregistrer-note")->libelle(), "Seconde traduction par note");
  EXPECT_EQ(dans<TmBouton>(1, "ecrire-note")->libelle(), "Seconde traduction écrite");
  EXPECT_EQ(dans<TmBouton>(2, "enregistrer-note"), nullptr);
  EXPECT_EQ(dans<TmBouton>(2, "ecrire-note"), nullptr);
  EXPECT_TRUE(dans<TmTexte>(2, "auteur-version")->texte().startsWith("Par Awa, le "));
  EXPECT_TRUE(passage(2)->findChild<QWidget*>("version-2-1")->findChild<TmTexte*>("auteur-version")->texte().startsWith(
      "Seconde traduction, par Awa, le "));
  // A second written version goes after the first.
  dans<TmBouton>(1, "ecrire-note")->click();
  attendre();
  EXPECT_EQ(t().passages[1].traductions.size(), 2);
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(dans<TmBouton>(1, "ecrire-note"), nullptr);
}

TEST_F(Passages, AvertissementDEcartEtFrappes) {
  record("bci", {{version("Le marché ouvre à six heures du matin", false, true),
                  version("Les enfants vont à l'école du quartier")}});
  ouvrir();
  auto* ecart = dans<TmAlerte>(0, "ecart");
  ASSERT_NE(ecart, nullptr);
  auto* premier = passage(0)->findChild<QWidget*>("version-0-0");
  auto* relue = trouver<TmBouton>(*premier, "relue");
  EXPECT_EQ(relue->libelle(), "Relu");
  // The first keystroke clears the reviewed mark; the field keeps its focus.
  QPointer<TmChamp> champ = trouver<TmChamp>(*premier, "texte");
  champ->editeur()->setFocus();
  QTest::keyClick(champ->editeur(), Qt::Key_End);
  QTest::keyClicks(champ->editeur(), "s");
  attendre();
  EXPECT_EQ(t().passages[0].traductions[0].texte, "Le marché ouvre à six heures du matins");
  EXPECT_FALSE(t().passages[0].traductions[0].relue);
  EXPECT_EQ(projet_.lire(audio_), t());
  EXPECT_EQ(relue->libelle(), "Marquer comme relu");
  // No rebuild: the same field is still there.
  ASSERT_TRUE(champ);
  // Blanking one version removes the warning; "Mark as checked" is then disabled.
  taper(champ, QString());
  attendre();
  EXPECT_TRUE(ecart->isHidden());
  EXPECT_FALSE(relue->isEnabled());
  EXPECT_EQ(dans<TmEtiquette>(0, "etat-passage")->texte(), "Traduit");
  taper(trouver<TmChamp>(*passage(0)->findChild<QWidget*>("version-0-1"), "texte"), QString());
  attendre();
  EXPECT_EQ(dans<TmEtiquette>(0, "etat-passage")->texte(), "À traduire");
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · Baoulé · 0 passages traduits sur 4");
}

// A keystroke refreshes in place the passage it was typed in, with the
// header: that passage's warning follows, another's stays, and the header's
// pour button is the same control, enabled by the first text of a first version.
TEST_F(Passages, UneFrappeRafraichitSonPassageEtLEntete) {
  record("bci", {{version(""), version("Le marché ouvre à six heures du matin")},
                 {},
                 {version(""), version("Il pleut sur le champ de riz")}});
  ouvrir();
  QPointer<TmBouton> verser = trouver<TmBouton>(*page_->entete(), "verser");
  ASSERT_TRUE(verser);
  EXPECT_FALSE(verser->isEnabled());
  // Hidden warnings are there all the same, to be shown in place.
  QPointer<TmAlerte> ecart0 = passage(0)->findChild<TmAlerte*>("ecart");
  QPointer<TmAlerte> ecart2 = passage(2)->findChild<TmAlerte*>("ecart");
  ASSERT_TRUE(ecart0 && ecart2);
  EXPECT_TRUE(ecart0->isHidden());  // a blank version disagrees with nothing
  EXPECT_TRUE(ecart2->isHidden());

  taper(trouver<TmChamp>(*passage(2)->findChild<QWidget*>("version-2-0"), "texte"), "Les enfants dansent au marché");
  attendre();
  EXPECT_EQ(projet_.lire(audio_), t());
  ASSERT_TRUE(ecart0 && ecart2);
  EXPECT_FALSE(ecart2->isHidden());
  EXPECT_TRUE(ecart0->isHidden());
  ASSERT_TRUE(verser);
  EXPECT_TRUE(verser->isEnabled());

  // Made like its second version, passage 3 agrees again.
  taper(trouver<TmChamp>(*passage(2)->findChild<QWidget*>("version-2-0"), "texte"), "Il pleut sur le champ de riz");
  attendre();
  EXPECT_TRUE(ecart2->isHidden());
  EXPECT_EQ(dans<TmEtiquette>(1, "etat-passage")->texte(), "À traduire");
  EXPECT_EQ(page_->sousTitre(), "Entretien n° 3 · Baoulé · 2 passages traduits sur 4");
  // Blanked again, the pour button goes off.
  taper(trouver<TmChamp>(*passage(2)->findChild<QWidget*>("version-2-0"), "texte"), QString());
  attendre();
  ASSERT_TRUE(verser);
  EXPECT_FALSE(verser->isEnabled());
}

// Made again under the user's hands, the screen keeps their place: a
// version marked as checked by a click or a key keeps its button's focus at
// the same offset; the text typed while the model downloads keeps the
// keyboard and its caret when the download ends.
TEST_F(Passages, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  record("bci", {{version("Le marché")}, {}, {version("Il pleut"), version("Il pleut fort")}});
  appareil_.present = false;
  appareil_.porteTelechargement = Achevement::nouveau();
  ouvrir();
  page_->resize(1280, 420);
  montrerActive(*page_);
  attendre();
  const auto defilement = [&] { return trouver<QScrollArea>(*page_, QStringLiteral("defilement")); };
  const auto relue = [&] { return trouver<TmBouton>(*passage(2)->findChild<QWidget*>("version-2-0"), "relue"); };
  ASSERT_NE(defilement(), nullptr);
  defilement()->ensureWidgetVisible(relue(), 0, 100);
  attendre();
  const int haut = decalage(defilement());
  ASSERT_GT(haut, 0);

  cliquerSouris(relue());
  EXPECT_TRUE(t().passages[2].traductions[0].relue);
  EXPECT_EQ(decalage(defilement()), haut);
  EXPECT_EQ(QApplication::focusWidget(), relue());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_FALSE(t().passages[2].traductions[0].relue);
  EXPECT_EQ(decalage(defilement()), haut);
  EXPECT_EQ(QApplication::focusWidget(), relue());

  auto tache = page_->telecharger();
  attendre();
  const auto texte = [&] { return trouver<TmChamp>(*passage(0)->findChild<QWidget*>("version-0-0"), "texte"); };
  defilement()->ensureWidgetVisible(texte(), 0, 100);
  attendre();
  const int place = decalage(defilement());
  cliquerSouris(texte()->editeur());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  frapper(QStringLiteral("s"));
  appareil_.porteTelechargement->completer(true);
  attendre(std::move(tache));
  attendre();
  ASSERT_TRUE(page_->modelePresent());
  EXPECT_EQ(QApplication::focusWidget(), texte()->editeur());
  EXPECT_EQ(caret(), 10);
  EXPECT_EQ(decalage(defilement()), place);
  frapper(QStringLiteral("!"));
  EXPECT_EQ(t().passages[0].traductions[0].texte, QStringLiteral("Le marchés!"));
  EXPECT_EQ(projet_.lire(audio_), t());
}

TEST_F(Passages, NoteVocaleGardeeTranscriteEnFrancais) {
  record("bm", {});
  appareil_.enregistrement = FichierRecu{.nom = QStringLiteral("rec-1.wav"), .octets = wavTon(3),
                                         .type = QStringLiteral("audio/wav"), .onde = QList<double>{0.2, 0.5}};
  appareil_.transcriptions = {Transcription{"Le riz est cher. Le sucre aussi.",
                                            {{0, 1200, "Le riz est cher."}, {1200, 2600, "Le sucre aussi."}}}};
  ouvrir();
  Langue en(QLocale::English);
  attendre(page_->enregistrerNote(2));
  EXPECT_EQ(page_->passageEnregistre(), 2);
  EXPECT_NE(dans<OndeDirecte>(2, "niveau"), nullptr);
  // Only one note at a time.
  EXPECT_FALSE(dans<TmBouton>(0, "enregistrer-note")->isEnabled());
  attendre(page_->arreterNote());
  ASSERT_TRUE(page_->noteEnAttente());
  EXPECT_EQ(page_->noteEnAttente()->passage, 2);
  EXPECT_NE(dans<TmBouton>(2, "garder-note"), nullptr);
  EXPECT_NE(dans<LecteurAudio>(2, "lecteur"), nullptr);
  attendre(page_->garderNote());
  ASSERT_EQ(appareil_.demandes.size(), 1);
  EXPECT_EQ(appareil_.demandes[0].langue, "fr");
  const Traduction v = t().passages[2].traductions.at(0);
  EXPECT_EQ(v.texte, "Le riz est cher. Le sucre aussi.");
  EXPECT_TRUE(v.automatique);
  EXPECT_EQ(v.auteur, "Not specified");
  ASSERT_TRUE(v.note);
  const QList<PieceJointe> audios = projet_.audios();
  ASSERT_EQ(audios.size(), 2);
  EXPECT_EQ(audios[1].id, *v.note);
  EXPECT_EQ(audios[1].nomFichier, "note_rec-1.wav");
  EXPECT_EQ(projet_.lire(audio_), t());
  // Its player, its tag and its sentences, tappable in passage 3.
  auto* bloc = passage(2)->findChild<QWidget*>("version-2-0");
  EXPECT_TRUE(textesVisibles(*bloc).contains("Play the voice note"));
  EXPECT_NE(trouver<QWidget>(*bloc, "a-relire"), nullptr);
  const QList<TmPhraseHorodatee*> phrases = bloc->findChildren<TmPhraseHorodatee*>("phrase");
  ASSERT_EQ(phrases.size(), 2);
  appareil_.ecoutes.clear();
  phrases[1]->click();
  attendre();
  ASSERT_EQ(appareil_.ecoutes.size(), 1);
  EXPECT_EQ(appareil_.ecoutes[0].nom, "note.wav");
  EXPECT_EQ(appareil_.ecoutes[0].depuis, 1200ms);
}

TEST_F(Passages, NoteSansTranscriptionEtAnnulation) {
  record("bm", {});
  appareil_.enregistrement = FichierRecu{.nom = QStringLiteral("rec.wav"), .octets = wavTon(1),
                                         .type = QStringLiteral("audio/wav")};
  ouvrir();
  attendre(page_->enregistrerNote(0));
  attendre(page_->arreterNote());
  page_->oublierNote();
  EXPECT_FALSE(page_->noteEnAttente());
  EXPECT_EQ(projet_.audios().size(), 1);
  EXPECT_TRUE(projet_.lire(audio_).passages[0].traductions.isEmpty());
  // Record again, then keep: no transcription still makes the version.
  attendre(page_->enregistrerNote(0));
  attendre(page_->arreterNote());
  attendre(page_->enregistrerNote(0));
  attendre(page_->arreterNote());
  attendre(page_->garderNote());
  EXPECT_EQ(projet_.audios().size(), 2);
  const Traduction v = t().passages[0].traductions.at(0);
  EXPECT_TRUE(v.texte.isEmpty());
  EXPECT_FALSE(v.automatique);
  EXPECT_TRUE(v.note);
  EXPECT_EQ(page_->message()->first, "La transcription automatique n'a rien donné. Écrivez le texte, ou essayez l'IA.");
  // No microphone: an error, nothing changes.
  appareil_.micro = false;
  attendre(page_->enregistrerNote(1));
  EXPECT_FALSE(page_->passageEnregistre());
  EXPECT_EQ(page_->message()->first,
            "Le micro n'est pas disponible. Autorisez-le dans les réglages de l'appareil.");
  // Leaving while recording cancels it.
  appareil_.micro = true;
  attendre(page_->enregistrerNote(1));
  page_.reset();
  EXPECT_EQ(appareil_.annulations, 1);
}

TEST_F(Passages, EcrireLeTexteSansAuteur) {
  record("fr", {});
  for (auto [langue, debut] : {std::pair{QLocale::English, "By Not specified, on "},
                               std::pair{QLocale::French, "Par Non précisé, le "}}) {
    Langue l(langue);
    projet_.garder(TraductionAudio{.audio = audio_, .langue = "fr", .duree = 95'000,
                                   .passages = {PassageAudio{0, 95'000, {}}}});
    ouvrir();
    ASSERT_NE(trouver<TmBouton>(*page_, "ecrire"), nullptr);
    page_->ecrire(0, 0);
    attendre();
    auto* ligne = trouver<TmTexte>(*page_, "auteur-version");
    ASSERT_NE(ligne, nullptr);
    EXPECT_TRUE(ligne->texte().startsWith(QString::fromUtf8(debut))) << ligne->texte().toStdString();
    EXPECT_EQ(t().passages[0].traductions[0].auteur, QString::fromUtf8(debut).section(' ', 1, 2).chopped(1));
    page_.reset();
  }
}

}  // namespace
}  // namespace tessamuro

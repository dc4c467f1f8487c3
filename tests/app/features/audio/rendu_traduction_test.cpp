// Renders the recordings list, the transcription screen in both modes, a
// voice note waiting to be kept and the AI block with a text not placed, in
// the six looks and both languages, to PNG files under the build folder.
#include "design/theme.h"
#include "essai_audio.h"
#include "features/audio/audios_page.h"
#include "features/audio/traduction_page.h"
#include "qt/attendre.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace tessamuro {
namespace {

using namespace essais;

void enregistrer(const QImage& image, const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/audio");
  // Creates missing parent folders and succeeds when the folder already exists, so the tests can
  // run in any order.
  QDir().mkpath(dossier);
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".png");
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

QImage rendre(QWidget* page, const Variante& v, int hauteur) {
  // The theme and size are set before the wait, so that the pending layout work is done for them
  // when the image is grabbed. Calling this again on a visible page is fine; the AI block below
  // depends on it.
  TmTheme::appliquer(page, v.theme());
  page->resize(v.largeur, hauteur);
  page->show();
  essais::attendre();
  return page->grab().toImage();
}

Traduction avecPhrases(Traduction t) {
  // Times are in milliseconds. The second sentence starts where the first ends, and 6,100 is also
  // the end of the passage that `remplir` puts them in.
  t.phrases = {{0, 2'400, "Bonjour, je vends du riz au marché."}, {2'400, 6'100, "Les prix ont beaucoup augmenté."}};
  return t;
}

class RenduTraduction : public ::testing::TestWithParam<Variante> {
 protected:
  // Four recordings in four states, one with a discrepancy.
  void remplir() {
    // Three respondents come first so that the one holding the recordings is number 4, as in the
    // title given to the transcription screen.
    for (int i = 0; i < 3; ++i) projet_.repondant();
    const QString q = projet_.variable("quartier", "Parlez-nous de votre quartier");
    const QString r = projet_.repondant();
    fr_ = projet_.audio(wavTon(6), "q1.wav", r, q);
    bci_ = projet_.audio(wavTon(6), "q2.wav", r, q);
    const QString verse = projet_.audio(wavTon(2), "accueil.wav");
    projet_.audio(wavTon(2), "fin.m4a");
    Traduction auto_ = avecPhrases(version("Bonjour, je vends du riz au marché. Les prix ont beaucoup augmenté.", true));
    projet_.garder({.audio = fr_, .langue = "en", .duree = 6'100, .passages = {PassageAudio{0, 6'100, {auto_}}}});
    // The cut of 95 s must give at least two passages, since the first two are filled by index;
    // the others stay without a text.
    QList<PassageAudio> passages = traduction::decouper(95'000);
    // Two differing texts on one passage make the discrepancy; only the first is marked as reread.
    passages[0].traductions = {version("Le marché ouvre à six heures du matin", false, true),
                               version("Les enfants vont à l'école du quartier")};
    passages[1].traductions = {version("Elle parle du prix de l'huile.")};
    projet_.garder({.audio = bci_, .langue = "bci", .duree = 95'000, .passages = passages});
    TraductionAudio v{.audio = verse, .langue = "fr", .duree = 2'000,
                      .passages = {PassageAudio{0, 2'000, {version("Merci.", false, true)}}}};
    // This id only marks the transcription as added to the documents; no such document is created
    // in the project.
    v.versee = QStringLiteral("doc");
    projet_.garder(v);
  }
  // Returns only once the page has loaded its transcription, so callers can read its mode at once.
  // A null `ia` gives a page without AI. The height set here is replaced by `rendre`.
  std::unique_ptr<TraductionPage> traduction(const QString& id, ServiceIa* ia) {
    auto page = std::make_unique<TraductionPage>(TraductionPage::Entrees{
        .chemin = projet_.chemin, .audioId = id, .titre = "Entretien n° 4 · Parlez-nous de votre quartier",
        .appareil = &appareil_, .ia = ia});
    TmTheme::appliquer(page.get(), GetParam().theme());
    page->resize(GetParam().largeur, 1600);
    page->show();
    attendreQue([&] { return page->traduction().has_value(); });
    return page;
  }
  QString nom(const char* ecran, QLocale::Language l) {
    return QStringLiteral("%1-%2-%3").arg(ecran, GetParam().nom, l == QLocale::French ? "fr" : "en");
  }

  // Each look gets a new fixture, hence its own project folder, while both languages of a look
  // share it. The pages hold pointers to the device and the AI, so they must be gone before the
  // fixture is; the blocks in the test see to that.
  ProjetAudio projet_;
  AppareilTranscripteur appareil_;
  IaScriptee ia_;
  QString fr_, bci_;
};

TEST_P(RenduTraduction, EcransEnPng) {
  remplir();
  // The device returns a copy on each stop, so one scripted recording serves both languages.
  appareil_.enregistrement = FichierRecu{.nom = "rec.wav", .octets = wavTon(3), .type = "audio/wav",
                                         .onde = QList<double>{0.1, 0.4, 0.8, 0.5, 0.3, 0.6, 0.2}};
  for (const auto langue : {QLocale::French, QLocale::English}) {
    Langue l10n(langue);
    {
      AudiosPage liste({.chemin = projet_.chemin, .appareil = &appareil_, .ia = &ia_});
      enregistrer(rendre(&liste, GetParam(), 1100), nom("audios", langue));
      EXPECT_EQ(liste.visibles().size(), 4);
    }
    {
      auto page = traduction(fr_, &ia_);
      EXPECT_TRUE(page->modeTranscription());
      enregistrer(rendre(page.get(), GetParam(), 1500), nom("transcription", langue));
    }
    {
      auto page = traduction(bci_, nullptr);
      EXPECT_FALSE(page->modeTranscription());
      enregistrer(rendre(page.get(), GetParam(), 2300), nom("passages", langue));
      // Each task runs to its end before the next starts: the recording must have begun before it
      // is stopped, and stopping leaves the note waiting to be kept.
      essais::attendre(page->enregistrerNote(2));
      essais::attendre(page->arreterNote());
      enregistrer(rendre(page.get(), GetParam(), 2600), nom("note-en-attente", langue));
      // Done after the grab, because the image has to show the note still waiting.
      page->oublierNote();
    }
    {
      // Refilled for each language, since a request removes its answer from the queue and a
      // request on an empty queue throws.
      ia_.reponses = {QStringLiteral("Bonjour, je vends du riz.\n\nLes prix ont augmenté.")};
      auto page = traduction(bci_, &ia_);
      essais::attendre(page->demanderIa(TacheIa::transcription));
      EXPECT_TRUE(page->texteNonPlace());
      // Scrolled to its end, where the AI block stands below the passages.
      rendre(page.get(), GetParam(), 2300);
      auto* defilement = page->findChild<QScrollArea*>(QStringLiteral("defilement"));
      ASSERT_NE(defilement, nullptr);
      // The maximum is known only once the page is laid out at its final size, hence the first
      // rendering, whose image is dropped. The second uses the same size, so the scroll position
      // holds.
      defilement->verticalScrollBar()->setValue(defilement->verticalScrollBar()->maximum());
      enregistrer(rendre(page.get(), GetParam(), 2300), nom("bloc-ia", langue));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduTraduction, essais::variantesRendu(), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

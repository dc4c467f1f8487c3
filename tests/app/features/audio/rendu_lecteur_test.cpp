// Renders the audio player (idle, playing, failed, without a duration), timed
// sentences and the live level in the six looks to PNG files under the build
// folder, on the waveform of speech read by espeak-ng.
#include "audio/onde.h"
#include "design/onde_sonore.h"
#include "design/texte.h"
#include "features/audio/lecteur_audio.h"
#include "qt/appareil_sonore.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;
using essais::AppareilSonore;
using essais::Variante;

// About twenty seconds of French speech as 16 kHz mono WAV.
const QByteArray& parole() {
  // The static local runs the speech program once per process, and later calls share the same
  // bytes. An empty result is kept as well, so a failed synthesis is not tried again for the next
  // look.
  static const QByteArray octets = [] {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("parole.wav"));
    QProcess p;
    p.start(QStringLiteral("espeak-ng"),
            {"-v", "fr", "-s", "140", "-w", chemin,
             QStringLiteral("Bonjour. Je m'appelle Awa, je vends du riz au marché de Treichville depuis douze ans. "
                            "Le matin, j'arrive à six heures. Les prix ont beaucoup augmenté cette année, "
                            "surtout l'huile et le sucre. Mes enfants vont à l'école du quartier.")});
    // Waits at most 60 s. The outcome is not read here: if no file was written, the open below
    // fails and the result is empty, which the test checks first.
    p.waitForFinished(60000);
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    // The bytes are read in full before the lambda returns, because the temporary folder is
    // deleted with `dossier`.
    return onde::enWav16kMono(f.readAll()).value_or(QByteArray());
  }();
  return octets;
}

// The devices, declared first, outlive the page's players.
struct Page {
  // Members are destroyed in reverse order, so the widget and its players go while their devices
  // still exist. The unique_ptr keeps each device at a fixed address when the vector grows, which
  // the references handed to players rely on.
  std::vector<std::unique_ptr<AppareilSonore>> appareils;
  std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
  QVBoxLayout* colonne = new QVBoxLayout(widget.get());

  Page() {
    colonne->setContentsMargins(32, 28, 32, 32);
    colonne->setSpacing(12);
    colonne->addWidget(new TmTexte(QStringLiteral("Écoute et enregistrement"), TmTypo{28, 700}, TmCouleur::onSurface));
  }
  // A new device per call, so a position or a failure sent to one reaches a single player.
  AppareilSonore& appareil() { return *appareils.emplace_back(std::make_unique<AppareilSonore>()); }
  void section(const QString& t) {
    colonne->addSpacing(6);
    colonne->addWidget(new TmTexte(t, TmTypo{12, 600}, TmCouleur::onSurfaceVariant));
  }
};

// The order in which players are added matters: the test finds them by index.
std::unique_ptr<Page> pageLecteurs() {
  auto page = std::make_unique<Page>();
  const QByteArray& wav = parole();
  const std::optional<QList<double>> forme = onde::ondeDuWav(wav);

  page->section(QStringLiteral("ENREGISTREMENT ENTIER, AU REPOS"));
  page->colonne->addWidget(new LecteurAudio(page->appareil(), {.octets = wav, .onde = forme}));

  page->section(QStringLiteral("PASSAGE DE 4 À 12 S, EN LECTURE"));
  AppareilSonore& lecture = page->appareil();
  auto* enLecture = new LecteurAudio(lecture, {.octets = wav, .onde = forme, .debut = 4s, .fin = 12s});
  page->colonne->addWidget(enLecture);
  // The playback starts asynchronously, so the event loop runs before a position is reported to
  // it.
  enLecture->jouer();
  essais::attendre();
  // Positions count from the start of the file, not of the slice: 7,300 − 4,000 = 3,300 ms, shown
  // truncated as 0:03 of 0:08.
  lecture.position(7'300ms);

  page->section(QStringLiteral("LECTURE IMPOSSIBLE"));
  AppareilSonore& rate = page->appareil();
  auto* echec = new LecteurAudio(rate, {.octets = wav, .onde = forme});
  page->colonne->addWidget(echec);
  echec->jouer();
  essais::attendre();
  // Ends the playback as failed; the player handles it during the wait at the end of this
  // function.
  rate.finir(false);

  page->section(QStringLiteral("DURÉE INCONNUE, ONDE EN ATTENTE"));
  // These bytes are not a WAV and no waveform is given, so neither length nor bars are known.
  page->colonne->addWidget(new LecteurAudio(page->appareil(), {.octets = "ftypM4A", .nomFichier = "note.m4a"}));

  page->section(QStringLiteral("PHRASES HORODATÉES"));
  const std::pair<const char*, const char*> phrases[] = {
      {"0:00", "Bonjour. Je m'appelle Awa."},
      {"0:03", "Je vends du riz au marché de Treichville depuis douze ans."},
      {"1:02:05", "Les prix ont beaucoup augmenté cette année, surtout l'huile et le sucre, et les clients "
                  "achètent moins qu'avant."},
  };
  for (const auto& [temps, texte] : phrases)
    page->colonne->addWidget(new TmPhraseHorodatee({.horodatage = QString::fromUtf8(temps),
                                                    .texte = QString::fromUtf8(texte),
                                                    .libelle = QString::fromUtf8(texte),
                                                    .action = [] {}}));

  page->section(QStringLiteral("ENREGISTREMENT EN COURS"));
  AppareilSonore& micro = page->appareil();
  page->colonne->addWidget(new OndeDirecte(micro));
  // Levels stay between 0.15 and 0.95, and every seventh has its swing cut to a fifth: for i = 3,
  // 0.15 + 0.8 × 0.976 × 0.2 is about 0.31. With 40 levels for 60 bars, the first 20 bars stay at
  // zero.
  for (int i = 0; i < 40; ++i) micro.niveau(0.15 + 0.8 * std::abs(std::sin(i * 0.45)) * (i % 7 == 3 ? 0.2 : 1.0));
  page->colonne->addStretch();
  essais::attendre();
  return page;
}

void enregistrer(const QImage& image, const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/audio");
  QDir().mkpath(dossier);
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".png");
  // A fatal assertion leaves only this function, which must return void for it; the calling test
  // is marked failed but goes on.
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

class RenduLecteur : public ::testing::TestWithParam<Variante> {};

TEST_P(RenduLecteur, LecteursEnPng) {
  ASSERT_FALSE(parole().isEmpty());
  const Variante v = GetParam();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Set before the page is built, so that its texts are created in this language.
    essais::Langue l10n(langue);
    const std::unique_ptr<Page> page = pageLecteurs();
    const QImage image = essais::rendreVariante(page->widget.get(), v);
    enregistrer(image, QStringLiteral("lecteur-%1-%2")
                           .arg(QString::fromLatin1(v.nom), langue == QLocale::French ? "fr" : "en"));
    // This pixel lies inside the page margins, where only the background is painted, so it shows
    // whether the look's theme reached the page.
    EXPECT_EQ(image.pixelColor(2, 2), TmTheme::de(page->widget.get()).fond());
    // Children are found in the order they were added: whole recording, slice, failure, unknown
    // duration.
    const QList<LecteurAudio*> lecteurs = page->widget->findChildren<LecteurAudio*>();
    ASSERT_EQ(lecteurs.size(), 4);
    EXPECT_EQ(lecteurs[1]->texteTemps(), "0:03 / 0:08");
    EXPECT_TRUE(lecteurs[2]->echec());
    EXPECT_EQ(lecteurs[3]->texteTemps(), "0:00 / –");
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduLecteur, essais::variantesRendu(), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

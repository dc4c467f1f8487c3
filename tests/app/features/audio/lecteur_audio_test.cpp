// The audio player on a device without sound card: the slice it shows and
// plays, the positions it keeps or ignores, pause, seeking and playing from a
// time while a playback runs, a missing duration, the failure line, the
// slider as screen readers meet it, and the live level.
#include "audio/onde.h"
#include "design/accessibilite.h"
#include "design/bouton.h"
#include "design/onde_sonore.h"
#include "design/texte.h"
#include "features/audio/lecteur_audio.h"
#include "qt/appareil_sonore.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include <memory>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;
using Duree = std::chrono::milliseconds;
using essais::AppareilSonore;

// A silent 16 kHz mono WAV of that many seconds: its duration is read from
// its header, without asking the device.
QByteArray silence(int secondes) {
  const auto taille = static_cast<std::uint32_t>(secondes * 32000);
  return onde::enteteWav(1, 16000, taille) + QByteArray(qsizetype(taille), '\0');
}

QList<double> cent20Barres() {
  QList<double> b;
  for (int i = 0; i < 120; ++i) b << i / 119.0;
  return b;
}

void laisser() { essais::attendre(); }

TmOndeSonore* ondeDe(LecteurAudio& l) { return l.findChild<TmOndeSonore*>(); }

bool echecMontre(LecteurAudio& l) {
  const TmTexte* ligne = l.findChild<TmTexte*>(QStringLiteral("echec"));
  EXPECT_TRUE(ligne && (ligne->texte() == "L'enregistrement n'a pas pu être lu sur cet appareil." ||
                        ligne->texte() == "The recording could not be played on this device."));
  return ligne && ligne->isVisibleTo(&l);
}

TEST(DureeLisible, MinutesOrHoursTruncated) {
  const std::pair<Duree, const char*> cas[] = {
      {0ms, "0:00"},        {999ms, "0:00"},        {59'900ms, "0:59"},      {61'000ms, "1:01"},
      {247'000ms, "4:07"},  {3'599'999ms, "59:59"}, {3'600'000ms, "1:00:00"}, {3'725'000ms, "1:02:05"},
      {36'000'000ms, "10:00:00"}, {-5'000ms, "0:00"},
  };
  for (const auto& [duree, texte] : cas) EXPECT_EQ(lecteur_audio::dureeLisible(duree), texte) << duree.count();
}

TEST(TrancheOnde, BarsOfTheSlice) {
  const QList<double> b = cent20Barres();
  const auto tranche = [&](std::optional<Duree> total, std::optional<Duree> debut, std::optional<Duree> fin) {
    return lecteur_audio::trancheOnde(b, total, debut, fin);
  };
  EXPECT_EQ(tranche(60s, 10s, 20s), b.mid(20, 20));
  EXPECT_EQ(tranche(60s, std::nullopt, std::nullopt), b);
  EXPECT_EQ(tranche(std::nullopt, std::nullopt, std::nullopt), b);
  EXPECT_EQ(tranche(60s, 30s, std::nullopt), b.mid(60));
  EXPECT_EQ(tranche(60s, std::nullopt, 1ms), b.mid(0, 1));           // ends after the first bar at least
  EXPECT_EQ(tranche(60s, 70s, 80s), b.mid(119, 1));                    // never past the last bar
  EXPECT_EQ(tranche(60s, 10'100ms, 10'200ms), b.mid(20, 1));
  EXPECT_FALSE(tranche(std::nullopt, 10s, 20s));                       // unknown total: no bars
  EXPECT_FALSE(tranche(0ms, 10s, 20s));
  EXPECT_EQ(lecteur_audio::trancheOnde(QList<double>{}, 60s, 10s, 20s), QList<double>{});
  EXPECT_FALSE(lecteur_audio::trancheOnde(std::nullopt, 60s, 10s, 20s));
}

TEST(LecteurAudio, SliceShowsItsBarsAndPlaysItsRange) {
  AppareilSonore appareil;
  LecteurAudio l(appareil, {.octets = silence(60), .onde = cent20Barres(), .debut = 10s, .fin = 20s});
  laisser();
  EXPECT_EQ(appareil.demandesDuree, 0);  // read from the WAV header
  EXPECT_EQ(appareil.demandesOnde, 0);
  EXPECT_EQ(l.barres(), cent20Barres().mid(20, 20));
  EXPECT_EQ(l.longueur(), 10s);
  EXPECT_EQ(l.texteTemps(), "0:00 / 0:10");
  EXPECT_EQ(ondeDe(l)->parametres().barres, l.barres());

  l.jouer();
  laisser();
  ASSERT_EQ(appareil.ecoutes.size(), 1);
  EXPECT_EQ(appareil.ecoutes[0].depuis, 10s);
  EXPECT_EQ(appareil.ecoutes[0].jusqua, 20s);
  EXPECT_TRUE(l.enLecture());
  EXPECT_EQ(l.findChild<TmBoutonIcone*>("lecture")->icone(), "pause_rounded");

  appareil.position(14'500ms);
  EXPECT_EQ(l.position(), 4'500ms);
  EXPECT_EQ(l.texteTemps(), "0:04 / 0:10");
  EXPECT_DOUBLE_EQ(ondeDe(l)->position(), 0.45);
  appareil.position(9'000ms);  // before the slice start: ignored
  EXPECT_EQ(l.position(), 4'500ms);

  appareil.finir(true);
  laisser();
  EXPECT_FALSE(l.enLecture());
  EXPECT_EQ(l.position(), 0ms);
  EXPECT_FALSE(echecMontre(l));
  EXPECT_EQ(l.findChild<TmBoutonIcone*>("lecture")->icone(), "play_arrow_rounded");
  appareil.position(15'000ms);  // after the end: nothing moves
  EXPECT_EQ(l.position(), 0ms);
}

TEST(LecteurAudio, PauseKeepsThePositionAndTheNextPlayResumes) {
  AppareilSonore appareil;
  LecteurAudio l(appareil, {.octets = silence(60), .onde = cent20Barres()});
  laisser();
  l.jouer();
  laisser();
  EXPECT_FALSE(appareil.ecoutes[0].depuis);  // the start of the file is passed as none
  appareil.position(12'000ms);
  l.pause();
  laisser();
  EXPECT_EQ(appareil.arrets, 1);
  EXPECT_FALSE(l.enLecture());
  EXPECT_EQ(l.position(), 12s);  // the stop was the player's own: not an end
  l.jouer();
  laisser();
  ASSERT_EQ(appareil.ecoutes.size(), 2);
  EXPECT_EQ(appareil.ecoutes[1].depuis, 12s);
  EXPECT_FALSE(appareil.ecoutes[1].jusqua);
}

TEST(LecteurAudio, AFailedPlaybackShowsTheLineUntilTheNextPlay) {
  AppareilSonore appareil;
  LecteurAudio l(appareil, {.octets = silence(5), .onde = cent20Barres()});
  laisser();
  l.jouer();
  laisser();
  appareil.finir(false);
  laisser();
  EXPECT_TRUE(l.echec());
  EXPECT_TRUE(echecMontre(l));
  l.jouer();
  laisser();
  EXPECT_FALSE(echecMontre(l));
}

TEST(LecteurAudio, SeekingToTheEndThenPlayingRestartsTheRange) {
  AppareilSonore appareil;
  LecteurAudio l(appareil, {.octets = silence(60), .onde = cent20Barres(), .debut = 10s, .fin = 20s});
  laisser();
  l.aller(1.0);
  EXPECT_EQ(l.position(), 10s);
  EXPECT_EQ(l.texteTemps(), "0:10 / 0:10");
  l.jouer();
  laisser();
  EXPECT_EQ(appareil.ecoutes[0].depuis, 10s);
  EXPECT_EQ(l.position(), 0ms);

  // A seek while playing stops without a failure and plays on from there.
  l.aller(0.25);
  laisser();
  EXPECT_EQ(appareil.arrets, 1);
  ASSERT_EQ(appareil.ecoutes.size(), 2);
  EXPECT_EQ(appareil.ecoutes[1].depuis, 12'500ms);
  EXPECT_TRUE(l.enLecture());
  EXPECT_FALSE(l.echec());
  EXPECT_EQ(l.position(), 2'500ms);
  // Positions now follow the second playback.
  appareil.position(13'000ms);
  EXPECT_EQ(l.position(), 3s);
}

TEST(LecteurAudio, PlayingFromATimeWhilePlaying) {
  AppareilSonore appareil;
  ControleurLecteur controleur;
  auto l = std::make_unique<LecteurAudio>(
      appareil, LecteurAudio::Parametres{.octets = silence(60), .onde = cent20Barres(), .debut = 10s,
                                         .fin = 40s, .controleur = &controleur});
  laisser();
  EXPECT_TRUE(controleur.attache());
  l->jouer();
  laisser();
  appareil.position(11s);
  // A timed sentence tapped: the playback stops, no failure shows, and it restarts there.
  controleur.ecouterDepuis(25s);
  laisser();
  EXPECT_EQ(appareil.arrets, 1);
  ASSERT_EQ(appareil.ecoutes.size(), 2);
  EXPECT_EQ(appareil.ecoutes[1].depuis, 25s);
  EXPECT_EQ(appareil.ecoutes[1].jusqua, 40s);
  EXPECT_TRUE(l->enLecture());
  EXPECT_FALSE(echecMontre(*l));
  EXPECT_EQ(l->position(), 15s);
  // A time before the slice plays the slice from its start.
  controleur.ecouterDepuis(3s);
  laisser();
  EXPECT_EQ(appareil.ecoutes[2].depuis, 10s);

  // Gone, the player stops its playback and lets go of the controller.
  l.reset();
  laisser();
  EXPECT_FALSE(appareil.joue());
  EXPECT_FALSE(controleur.attache());
  controleur.ecouterDepuis(5s);
  EXPECT_EQ(appareil.ecoutes.size(), 3);
}

TEST(LecteurAudio, WithoutADurationTheTimeIsADashAndSeekingIsOff) {
  AppareilSonore appareil;
  ControleurLecteur controleur;
  LecteurAudio l(appareil, {.octets = "ftypM4A not a wav", .nomFichier = QStringLiteral("note.m4a"),
                            .controleur = &controleur});
  l.resize(600, 80);
  l.show();
  laisser();
  EXPECT_EQ(appareil.demandesDuree, 1);
  EXPECT_EQ(appareil.demandesOnde, 1);
  EXPECT_FALSE(l.longueur());
  EXPECT_FALSE(l.barres());  // placeholder bars
  EXPECT_EQ(l.texteTemps(), "0:00 / –");
  EXPECT_EQ(ondeDe(l)->position(), 0.0);

  l.aller(0.5);
  EXPECT_EQ(l.position(), 0ms);
  QTest::mouseClick(ondeDe(l), Qt::LeftButton, {}, QPoint(ondeDe(l)->width() / 2, 24));
  EXPECT_EQ(l.position(), 0ms);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ondeDe(l));
  EXPECT_FALSE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::increaseAction()));

  // Every play starts again from 0, unless started from a time.
  l.jouer();
  laisser();
  appareil.position(3s);
  EXPECT_EQ(l.position(), 3s);
  EXPECT_EQ(l.texteTemps(), "0:03 / –");
  l.pause();
  laisser();
  l.jouer();
  laisser();
  EXPECT_FALSE(appareil.ecoutes[1].depuis);
  EXPECT_EQ(appareil.ecoutes[1].nom, "note.m4a");
  controleur.ecouterDepuis(5s);
  laisser();
  EXPECT_EQ(appareil.ecoutes[2].depuis, 5s);
}

TEST(LecteurAudio, WaveformAskedWhenNotGivenAndKeptWhenItCannotBe) {
  AppareilSonore appareil;
  appareil.onde = cent20Barres();
  LecteurAudio l(appareil, {.octets = silence(60), .debut = 30s});
  laisser();
  EXPECT_EQ(l.barres(), cent20Barres().mid(60));
  EXPECT_EQ(l.longueur(), 30s);

  appareil.onde.reset();
  LecteurAudio sans(appareil, {.octets = silence(2)});
  laisser();
  EXPECT_FALSE(sans.barres());

  // Gone before the waveform came: nothing is touched.
  appareil.porteOnde = Achevement::nouveau();
  auto parti = std::make_unique<LecteurAudio>(appareil, LecteurAudio::Parametres{.octets = silence(2)});
  laisser();
  parti.reset();
  appareil.porteOnde->completer(true);
  laisser();
  EXPECT_EQ(appareil.demandesOnde, 3);
}

// Screen readers meet the waveform as a slider with the time as its value;
// its increase and decrease actions seek by a twentieth of the range.
TEST(LecteurAudio, TheWaveformIsASliderForScreenReaders) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    accessibilite::installer();
    AppareilSonore appareil;
    LecteurAudio l(appareil, {.octets = silence(60), .onde = cent20Barres()});
    l.resize(600, 80);
    l.show();
    laisser();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ondeDe(l));
    ASSERT_TRUE(a);
    const bool fr = langue == QLocale::French;
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), fr ? "Position dans l'enregistrement" : "Position in the recording");
    EXPECT_EQ(a->text(QAccessible::Value), "0:00 / 1:00");
    QAccessibleActionInterface* actions = a->actionInterface();
    ASSERT_TRUE(actions);
    const QString plus = QAccessibleActionInterface::increaseAction();
    const QString moins = QAccessibleActionInterface::decreaseAction();
    EXPECT_TRUE(actions->actionNames().contains(plus));
    EXPECT_EQ(actions->localizedActionDescription(plus), "0:03 / 1:00");
    EXPECT_EQ(actions->localizedActionDescription(moins), "0:00 / 1:00");
    actions->doAction(plus);
    actions->doAction(plus);
    EXPECT_EQ(l.position(), 6s);
    EXPECT_EQ(a->text(QAccessible::Value), "0:06 / 1:00");
    actions->doAction(moins);
    EXPECT_EQ(l.position(), 3s);
    EXPECT_EQ(l.findChild<TmBoutonIcone*>("lecture")->nom(), fr ? "Écouter" : "Play");
    l.jouer();
    laisser();
    EXPECT_EQ(l.findChild<TmBoutonIcone*>("lecture")->nom(), fr ? "Mettre en pause" : "Pause");
    // Taps, drags and arrow keys seek as well.
    TmOndeSonore* o = ondeDe(l);
    QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(o->width() / 4, 24));
    laisser();
    EXPECT_NEAR(double(l.position().count()), 15'000, 60'000.0 / o->width());
    QTest::keyClick(o, Qt::Key_Right);
    laisser();
    EXPECT_NEAR(double(l.position().count()), 18'000, 60'000.0 / o->width());
  }
}

TEST(OndeDirecte, KeepsTheLatestSixtyLevels) {
  AppareilSonore appareil;
  OndeDirecte onde(appareil);
  for (int i = 0; i < 10; ++i) appareil.niveau(0.1 * i);
  const auto* bande = onde.findChild<TmOndeDirecte*>();
  ASSERT_TRUE(bande);
  QList<double> attendu(50, 0.0);
  for (int i = 0; i < 10; ++i) attendu << 0.1 * i;
  EXPECT_EQ(bande->barres(), attendu);

  OndeDirecte pleine(appareil);
  QList<double> envoyes;
  for (int i = 0; i < 61; ++i) {
    envoyes << i / 60.0;
    appareil.niveau(i / 60.0);
  }
  EXPECT_EQ(pleine.niveaux(), envoyes.mid(1));
  EXPECT_EQ(pleine.findChild<TmOndeDirecte*>()->barres(), envoyes.mid(1));
}

}  // namespace
}  // namespace tessamuro

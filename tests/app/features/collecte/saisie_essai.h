// The fixture of the entry screen's tests: a real project file holding a
// published questionnaire, the screen opened on it with a fake clock for its
// delayed writes, and a device that hands out the photos and the recording
// the test prepared (or refuses the microphone).
#pragma once

#include "collecte/carnet.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "projet/audio_projet.h"
#include "features/collecte/saisie_dialogues.h"
#include "features/collecte/saisie_page.h"
#include "qt/appareil_muet.h"
#include "qt/fausse_horloge.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <deque>
#include <memory>

namespace tessamuro::essais {

// A small WAV file: 16 kHz mono, 0.2 s of a quiet tone.
inline QByteArray petitWav() {
  const int n = 3200;
  QByteArray donnees(n * 2, '\0');
  for (int i = 0; i < n; ++i) {
    const qint16 v = static_cast<qint16>(3000 * ((i / 20) % 2 ? 1 : -1));
    donnees[2 * i] = static_cast<char>(v & 0xff);
    donnees[2 * i + 1] = static_cast<char>((v >> 8) & 0xff);
  }
  QByteArray wav;
  auto u32 = [&](quint32 x) { for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((x >> (8 * i)) & 0xff)); };
  auto u16 = [&](quint16 x) { for (int i = 0; i < 2; ++i) wav.append(static_cast<char>((x >> (8 * i)) & 0xff)); };
  wav.append("RIFF");
  u32(36 + donnees.size());
  wav.append("WAVEfmt ");
  u32(16), u16(1), u16(1), u32(16000), u32(32000), u16(2), u16(16);
  wav.append("data");
  u32(donnees.size());
  wav.append(donnees);
  return wav;
}

// A PNG picture of one colour.
inline QByteArray image(QColor couleur, QSize taille = {64, 48}) {
  QImage i(taille, QImage::Format_RGB32);
  i.fill(couleur);
  QByteArray octets;
  QBuffer b(&octets);
  b.open(QIODevice::WriteOnly);
  i.save(&b, "PNG");
  return octets;
}

class AppareilSaisie : public AppareilMuet {
 public:
  std::deque<FichierRecu> photos;
  std::optional<Position> position;
  bool microAutorise = true;
  bool enregistre = false;
  int annulations = 0;
  std::optional<FichierRecu> enregistrement = FichierRecu{
      .nom = "audio-1.wav", .octets = petitWav(), .type = "audio/wav", .onde = QList<double>{0.1, 0.6, 0.3}};

  QCoro::Task<std::optional<FichierRecu>> prendrePhoto() override {
    if (photos.empty()) co_return std::nullopt;
    FichierRecu f = photos.front();
    photos.pop_front();
    co_return f;
  }
  QCoro::Task<std::optional<Position>> releverPosition() override {
    std::optional<Position> p = position;
    co_return p;
  }
  QCoro::Task<bool> demarrerAudio(bool) override {
    enregistre = microAutorise;
    co_return microAutorise;
  }
  QCoro::Task<std::optional<FichierRecu>> arreterAudio() override {
    const bool avait = std::exchange(enregistre, false);
    std::optional<FichierRecu> f = avait ? enregistrement : std::nullopt;
    co_return f;
  }
  QCoro::Task<> annulerAudio() override {
    enregistre = false;
    ++annulations;
    co_return;
  }
};

inline FichierRecu photo(QColor couleur, const char* nom = "photo.png") {
  return {.nom = nom, .octets = image(couleur), .type = "image/png"};
}

class SaisieEssai : public ::testing::Test {
 protected:
  void SetUp() override { chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro")); }

  // A project whose questionnaire is published, with an optional study kind.
  void projet(const Questionnaire& questionnaire, const QString& genre = {}) {
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
    f.enregistrerQuestionnaire(questionnaire);
    f.publierQuestionnaire();
    if (!genre.isEmpty()) f.definirGenreEtude(genre);
    f.fermer();
  }

  SaisiePage& ouvrir(const std::optional<QString>& repondant = std::nullopt) {
    page_ = std::make_unique<SaisiePage>(chemin_, appareil_, QStringLiteral("tablette-1"), repondant);
    page_->resize(1280, 720);
    attendre();
    return *page_;
  }
  void fermer() {
    page_.reset();
    attendre();
  }
  SaisiePage& page() { return *page_; }

  template <class W = QWidget>
  W* w(const QString& nom) {
    return trouver<W>(*page_, nom);
  }
  void cliquer(const QString& nom) {
    auto* b = w<QAbstractButton>(nom);
    ASSERT_NE(b, nullptr) << nom.toStdString();
    ASSERT_TRUE(b->isEnabled()) << nom.toStdString();
    b->click();
    attendre();
  }
  // A tap on a choice row, a card or a zone.
  void toucher(const QString& nom) {
    if (auto* carte = w<TmCarte>(nom)) {
      carte->activer();
      attendre();
      return;
    }
    cliquer(nom);
  }
  void suivant() { cliquer(QStringLiteral("suivant")); }
  QString sousTitre() {
    const QStringList t = textesVisibles(*w(QStringLiteral("entete")));
    return t.size() > 1 ? t[1] : QString();
  }
  QString questionMontree() { return page_->courante().value_or(QString()); }
  // The modal dialog shown now.
  static TmDialogue* dialogue() { return qobject_cast<TmDialogue*>(QApplication::activeModalWidget()); }
  static void repondreDialogue(const QString& bouton) {
    TmDialogue* d = dialogue();
    ASSERT_NE(d, nullptr);
    auto* b = d->findChild<TmBouton*>(bouton);
    ASSERT_NE(b, nullptr) << bouton.toStdString();
    b->click();
    attendre();
  }

  // The interview as the writer reads it back from the file.
  EntretienOuvert relire(const QString& repondant) {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    Carnet c(f, QStringLiteral("lecteur"));
    EntretienOuvert o = c.reprendre(repondant);
    f.fermer();
    return o;
  }
  QList<Repondant> repondants() {
    FichierProjet f = FichierProjet::ouvrir(chemin_);
    QList<Repondant> r = f.repondants();
    f.fermer();
    return r;
  }
  template <class F>
  auto avecFichier(F f) {
    FichierProjet p = FichierProjet::ouvrir(chemin_);
    auto r = f(p);
    p.fermer();
    return r;
  }
  QString repondantOuvert() { return page_->ouvert()->repondant.id; }
  // A statement run straight on the file: a trigger the project file would
  // refuse to open, while the screen already holds it open.
  void sql(const QString& requete) {
    sqlite::Connexion c = sqlite::Connexion::ouvrir(chemin_, sqlite::ModeOuverture::lectureEcriture);
    c.executer(requete);
  }

  Langue francais_{QLocale::French};
  FausseHorloge horloge_;
  QTemporaryDir dossier_;
  QString chemin_;
  AppareilSaisie appareil_;
  std::unique_ptr<SaisiePage> page_;
};

}  // namespace tessamuro::essais

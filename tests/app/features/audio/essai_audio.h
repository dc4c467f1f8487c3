// What the tests of the recordings and transcription screens share: a device
// that transcribes, downloads and records as the test scripts it, an AI that
// answers scripted texts or refusals, and a small project maker.
#pragma once

#include "audio/onde.h"
#include "projet/audio_projet.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_sonore.h"
#include "serveur/ia.h"
#include "systeme/achevement.h"

#include <QTemporaryDir>

#include <cmath>
#include <deque>
#include <memory>
#include <stdexcept>
#include <variant>

namespace tessamuro::essais {

// A 16-bit PCM WAV of `secondes` of a quiet tone at 16 kHz mono.
inline QByteArray wavTon(double secondes) {
  const qint64 n = qint64(secondes * 16000);
  QByteArray octets = onde::enteteWav(1, 16000, static_cast<std::uint32_t>(2 * n));
  octets.resize(44 + 2 * n);
  auto* s = reinterpret_cast<qint16*>(octets.data() + 44);
  for (qint64 i = 0; i < n; ++i) s[i] = qint16(3000 * std::sin(double(i) * 0.05));
  return octets;
}

class AppareilTranscripteur : public AppareilSonore {
 public:
  bool possible = true;
  bool present = false;
  // The fractions reported by a download, then its outcome; while `porteTelechargement`
  // is set and open, the download waits for it after the fractions.
  QList<double> fractions;
  bool telechargementReussi = true;
  std::shared_ptr<Achevement> porteTelechargement;
  // One scripted result per transcription; nothing once they run out.
  std::deque<std::optional<Transcription>> transcriptions;
  struct Demande {
    QByteArray octets;
    QString nom;
    QString langue;
  };
  QList<Demande> demandes;
  // While set and open, each transcription waits for it.
  std::shared_ptr<Achevement> porteTranscription;
  bool micro = true;
  int demarrages = 0;
  int annulations = 0;
  std::optional<FichierRecu> enregistrement;

  bool transcriptionPossible() override { return possible; }
  QCoro::Task<bool> modeleTranscriptionPresent() override {
    const bool p = possible && present;
    co_return p;
  }
  QCoro::Task<bool> telechargerModeleTranscription(std::function<void(double)> progression) override {
    for (double f : fractions) progression(f);
    if (const std::shared_ptr<Achevement> porte = porteTelechargement) co_await porte->attendre();
    present = telechargementReussi;
    const bool r = telechargementReussi;
    co_return r;
  }
  QCoro::Task<std::optional<Transcription>> transcrireAudio(QByteArray octets, QString nom, QString langue) override {
    demandes.append({octets, nom, langue});
    if (const std::shared_ptr<Achevement> porte = porteTranscription) co_await porte->attendre();
    std::optional<Transcription> r;
    if (!transcriptions.empty()) {
      r = transcriptions.front();
      transcriptions.pop_front();
    }
    co_return r;
  }
  QCoro::Task<bool> demarrerAudio(bool) override {
    ++demarrages;
    const bool m = micro;
    co_return m;
  }
  QCoro::Task<std::optional<FichierRecu>> arreterAudio() override {
    std::optional<FichierRecu> f = enregistrement;
    co_return f;
  }
  QCoro::Task<> annulerAudio() override {
    ++annulations;
    co_return;
  }
};

// Answers each request with the next scripted text or refusal; records them.
class IaScriptee : public ServiceIa {
 public:
  std::deque<std::variant<QString, RefusIa>> reponses;
  struct Demande {
    QList<MessageIa> messages;
    TacheIa tache;
    std::optional<QString> projet;
    std::optional<QString> contexte;
  };
  QList<Demande> demandes;
  QCoro::Task<ReponseIa> demander(QList<MessageIa> messages, TacheIa tache, std::optional<QString> projetId,
                                  std::optional<QString> contexte) override {
    demandes.append({messages, tache, projetId, contexte});
    if (reponses.empty()) throw std::logic_error("requête inattendue");
    const auto r = reponses.front();
    reponses.pop_front();
    if (const auto* refus = std::get_if<RefusIa>(&r)) throw ErreurIa(*refus);
    co_return ReponseIa{std::get<QString>(r)};
  }
};

// A project file in a temporary folder, with helpers to fill it.
struct ProjetAudio {
  QTemporaryDir dossier;
  QString chemin = dossier.filePath(QStringLiteral("enquete.tessamuro"));

  ProjetAudio() { FichierProjet::creer(chemin, QStringLiteral("Enquête au marché")).fermer(); }

  // A finished respondent; the n-th made is numbered n.
  QString repondant() {
    QString id;
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      id = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie")).id;
    });
    return id;
  }
  QString variable(const QString& nom, const QString& libelle) {
    QString id;
    FichierProjet::avec(chemin, [&](FichierProjet& f) { id = f.ajouterVariable(nom, "texte", libelle, {}).id; });
    return id;
  }
  QString audio(const QByteArray& octets, const QString& nom, const std::optional<QString>& repondant = std::nullopt,
                const std::optional<QString>& variable = std::nullopt) {
    QString id;
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      id = f.ajouterPieceJointe(octets, QStringLiteral("audio"), nom, repondant, QStringLiteral("audio/wav"), variable);
    });
    return id;
  }
  void garder(const TraductionAudio& t) {
    FichierProjet::avec(chemin, [&](FichierProjet& f) { traduction::enregistrerTraduction(f, t); });
  }
  TraductionAudio lire(const QString& audioId) {
    TraductionAudio t;
    FichierProjet::avec(chemin, [&](FichierProjet& f) { t = traduction::lireTraduction(f, audioId); });
    return t;
  }
  bool stocke(const QString& audioId) {
    bool r = false;
    FichierProjet::avec(chemin,
                        [&](FichierProjet& f) { r = f.element(traduction::idElement(audioId)).has_value(); });
    return r;
  }
  QList<DocumentCorpus> documents() {
    QList<DocumentCorpus> d;
    FichierProjet::avec(chemin, [&](FichierProjet& f) { d = f.documents(); });
    return d;
  }
  QList<PieceJointe> audios() {
    QList<PieceJointe> r;
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      for (const auto& a : f.audios()) r << a.first;
    });
    return r;
  }
};

inline Traduction version(const QString& texte, bool automatique = false, bool relue = false) {
  return Traduction{.auteur = QStringLiteral("Awa"), .date = 1'700'000'000'000'000, .texte = texte,
                    .automatique = automatique, .relue = relue};
}

}  // namespace tessamuro::essais

// The audio operations of the device services. Audio travels as bytes in
// memory; the recorder, the player and the host's converter work on files, so
// each operation goes through a private temporary file and removes it.
// Conversion and speech are the host's, asked over "tessamuro/audio" and
// "tessamuro/voix"; a host without them gives nothing and false.
#include "appareil_reel.h"

#include "systeme/achevement.h"
#include "audio/onde.h"
#include "systeme/canaux.h"
#include "systeme/dossier_temporaire.h"
#include "systeme/travailleurs.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <QtEndian>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <vector>

namespace tessamuro {

namespace appareil_reel {

QString extensionAudio(const QString& nom) {
  const QString fichier = QFileInfo(nom).fileName();
  const qsizetype point = fichier.lastIndexOf(QLatin1Char('.'));
  const QString extension = point < 0 ? QString() : fichier.mid(point).toLower();
  static const QRegularExpression permise(QStringLiteral("^\\.[a-z0-9]{1,5}$"));
  return permise.match(extension).hasMatch() ? extension : QStringLiteral(".m4a");
}

double niveauDeAmplitude(double decibels) { return std::clamp((decibels + 50) / 50, 0.0, 1.0); }

}  // namespace appareil_reel

namespace {

qint64 microsecondes() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 millisecondes() { return microsecondes() / 1000; }

void supprimer(const QString& chemin) {
  if (QFile::exists(chemin)) QFile::remove(chemin);
}

QByteArray lireTout(const QString& chemin) {
  QFile fichier(chemin);
  return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// The host's answer as a boolean: only a true value counts as true.
bool estVrai(const ReponseCanal& reponse) {
  return reponse.genre == ReponseCanal::Genre::valeur && reponse.valeur.typeId() == QMetaType::Bool &&
         reponse.valeur.toBool();
}

bool convertirParLHote(const QString& entree, const QString& sortie) {
  const QVariantMap arguments{{QStringLiteral("entree"), entree}, {QStringLiteral("sortie"), sortie}};
  return estVrai(CanalMethodes::nomme(QStringLiteral("tessamuro/audio")).appeler(QStringLiteral("versWav"), arguments));
}

// The host answers once its voice has begun, or given up: awaited, not waited for.
QCoro::Task<bool> parlerParLHote(QString texte, QString langue) {
  const QVariantMap arguments{
      {QStringLiteral("texte"), texte},
      {QStringLiteral("langue"), langue == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("fr")}};
  const ReponseCanal reponse =
      co_await CanalMethodes::nomme(QStringLiteral("tessamuro/voix")).demander(QStringLiteral("parler"), arguments);
  co_return estVrai(reponse);
}

void arreterParLHote() { CanalMethodes::nomme(QStringLiteral("tessamuro/voix")).appeler(QStringLiteral("arreter")); }

QFuture<std::optional<QList<double>>> ondeEnArrierePlan(const QByteArray& octets) {
  return QtConcurrent::run(travailleurs::pool(), [copie = octets] { return onde::ondeDuWav(copie); });
}

// 16 kHz mono, normalised, as reals in -1..1; nothing unless 16-bit PCM WAV
// that can be converted, or when memory runs out for it.
std::optional<std::vector<float>> echantillonsPourTranscrire(const QByteArray& wav) {
  try {
    const std::optional<QByteArray> mono = onde::enWav16kMono(wav);
    if (!mono) return std::nullopt;
    const QByteArray normalise = onde::normaliserWav(*mono);
    std::vector<float> reels;
    reels.reserve(static_cast<size_t>((normalise.size() - 44) / 2));
    for (qsizetype p = 44; p + 1 < normalise.size(); p += 2)
      reels.push_back(float(qFromLittleEndian<qint16>(normalise.constData() + p) / 32768.0));
    return reels;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A long recording takes a while to convert: a worker with its own copy, so
// that the window is never held by it.
QFuture<std::optional<std::vector<float>>> echantillonsEnArrierePlan(const QByteArray& wav) {
  return QtConcurrent::run(travailleurs::pool(), [copie = wav] { return echantillonsPourTranscrire(copie); });
}

QString nomConverti() { return QStringLiteral("converti.wav"); }

// Freed once the signal that ends its use has returned.
template <typename T>
void liberer(std::unique_ptr<T> objet) {
  if (objet) objet.release()->deleteLater();
}

}  // namespace

AppareilReel::~AppareilReel() {
  QObject::disconnect(abonnementNiveau_);
  if (lecteurCourant_) lecteurCourant_->arreter();
}

QString AppareilReel::cheminTemporaire(const QString& prefixe, const QByteArray& octets, const QString& nom) const {
  const QString extension = onde::estWav(octets) ? QStringLiteral(".wav") : appareil_reel::extensionAudio(nom);
  return dossierTemporaire_ + QLatin1Char('/') + prefixe + QString::number(microsecondes()) + extension;
}

// --- recording ---------------------------------------------------------------

QCoro::Task<bool> AppareilReel::demarrerAudio(bool) {
  if (!enregistreur_) enregistreur_ = materiel_.enregistreur();
  if (!enregistreur_ || !enregistreur_->microAutorise()) co_return false;
  if (!dossier_temporaire::preparerDossierPrive(dossierTemporaire_)) co_return false;
  const QString chemin =
      dossierTemporaire_ + QLatin1String("/audio-") + QString::number(millisecondes()) + QLatin1String(".wav");
  if (!enregistreur_->demarrer(chemin)) co_return false;
  cheminEnregistrement_ = chemin;
  suivreNiveau();
  co_return true;
}

void AppareilReel::suivreNiveau() {
  niveaux_.clear();
  QObject::disconnect(abonnementNiveau_);
  abonnementNiveau_ = QObject::connect(enregistreur_.get(), &Enregistreur::amplitude, &fluxAudio(), [this](double db) {
    const double niveau = appareil_reel::niveauDeAmplitude(db);
    niveaux_.append(niveau);
    emit fluxAudio().niveauMicro(niveau);
  });
}

QCoro::Task<std::optional<FichierRecu>> AppareilReel::arreterAudio() {
  if (!enregistreur_) co_return std::nullopt;
  QString chemin = enregistreur_->arreter();
  if (chemin.isEmpty()) chemin = cheminEnregistrement_.value_or(QString());
  cheminEnregistrement_.reset();
  QObject::disconnect(abonnementNiveau_);
  const std::optional<QList<double>> forme = onde::reduireOnde(niveaux_);
  niveaux_.clear();
  if (chemin.isEmpty() || !QFile::exists(chemin)) co_return std::nullopt;
  const QByteArray octets = lireTout(chemin);
  QFile::remove(chemin);
  if (octets.isEmpty()) co_return std::nullopt;
  co_return FichierRecu{QFileInfo(chemin).fileName(), onde::normaliserWav(octets),
                        chemin.endsWith(QLatin1String(".wav")) ? QLatin1String("audio/wav")
                                                                : QLatin1String("audio/mp4"),
                        forme};
}

QCoro::Task<> AppareilReel::annulerAudio() {
  if (enregistreur_) enregistreur_->annuler();
  QObject::disconnect(abonnementNiveau_);
  niveaux_.clear();
  cheminEnregistrement_.reset();
  co_return;
}

// --- playback ----------------------------------------------------------------

QCoro::Task<bool> AppareilReel::ecouterAudio(QByteArray octets, QString nom,
                                             std::optional<std::chrono::milliseconds> depuis,
                                             std::optional<std::chrono::milliseconds> jusqua) {
  co_await arreterEcoute();
  const std::shared_ptr<Achevement> achevement = Achevement::nouveau();
  achevementCourant_ = achevement;
  const QString chemin = cheminTemporaire(QLatin1String("ecoute-"), octets, nom);
  QList<QMetaObject::Connection> abonnements;
  std::unique_ptr<QTimer> minuterie;

  if (!dossier_temporaire::preparerDossierPrive(dossierTemporaire_) ||
      !dossier_temporaire::ecrireFichierPrive(chemin, onde::normaliserWav(octets))) {
    achevement->completer(false);
  } else {
    lecteurCourant_ = materiel_.lecteur();
    Lecteur* lecteur = lecteurCourant_.get();
    Achevement* a = achevement.get();
    abonnements << QObject::connect(lecteur, &Lecteur::finAtteinte, a, [a] { a->completer(true); });
    abonnements << QObject::connect(lecteur, &Lecteur::echec, a, [a] { a->completer(false); });
    abonnements << QObject::connect(lecteur, &Lecteur::position, &fluxAudio(), [this](std::chrono::milliseconds p) {
      emit fluxAudio().positionEcoute(p);
    });
    const std::chrono::milliseconds debut = depuis.value_or(std::chrono::milliseconds(0));
    lecteur->jouer(chemin, debut);
    if (jusqua) {
      minuterie = std::make_unique<QTimer>();
      minuterie->setSingleShot(true);
      QObject::connect(minuterie.get(), &QTimer::timeout, a, [lecteur, a] {
        lecteur->arreter();
        a->completer(true);
      });
      minuterie->start(std::max(*jusqua - debut, std::chrono::milliseconds(0)));
    }
  }

  const bool resultat = co_await achevement->attendre();
  if (minuterie) minuterie->stop();
  liberer(std::move(minuterie));
  for (const auto& abonnement : abonnements) QObject::disconnect(abonnement);
  if (achevementCourant_ == achevement) achevementCourant_.reset();
  lecteurFini(chemin);
  co_return resultat;
}

void AppareilReel::lecteurFini(const QString& chemin) {
  if (lecteurCourant_ && !achevementCourant_) liberer(std::move(lecteurCourant_));
  supprimer(chemin);
}

QCoro::Task<> AppareilReel::arreterEcoute() {
  if (achevementCourant_) {
    if (lecteurCourant_) lecteurCourant_->arreter();
    // The playing call resumes here and releases its own player and file.
    const std::shared_ptr<Achevement> courant = achevementCourant_;
    courant->completer(true);
  }
  co_return;
}

QCoro::Task<std::optional<std::chrono::milliseconds>> AppareilReel::dureeAudio(QByteArray octets, QString nom) {
  const QString chemin = cheminTemporaire(QLatin1String("duree-"), octets, nom);
  std::optional<std::chrono::milliseconds> duree;
  if (dossier_temporaire::preparerDossierPrive(dossierTemporaire_) &&
      dossier_temporaire::ecrireFichierPrive(chemin, octets)) {
    std::unique_ptr<Lecteur> lecteur = materiel_.lecteur();
    duree = co_await lecteur->duree(chemin);
    liberer(std::move(lecteur));
  }
  supprimer(chemin);
  co_return duree;
}

QCoro::Task<std::optional<QList<double>>> AppareilReel::ondeAudio(QByteArray octets, QString nom) {
  if (!onde::estWav(octets)) {
    std::optional<QByteArray> wav = co_await versWav(std::move(octets), std::move(nom));
    if (!wav) co_return std::nullopt;
    octets = std::move(*wav);
  }
  QFuture<std::optional<QList<double>>> travail = ondeEnArrierePlan(octets);
  co_return co_await travail;
}

// --- the host's conversion and voice -------------------------------------------

QCoro::Task<std::optional<QByteArray>> AppareilReel::versWav(QByteArray octets, QString nom) {
  const QString base = dossierTemporaire_ + QLatin1String("/decodage-") + QString::number(millisecondes());
  const QString entree = base + appareil_reel::extensionAudio(nom);
  const QString sortie = base + QLatin1String(".wav");
  const bool ecrit = dossier_temporaire::preparerDossierPrive(dossierTemporaire_) &&
                     dossier_temporaire::ecrireFichierPrive(entree, octets);
  if (!ecrit) {
    supprimer(entree);
    throw ErreurAppareil(RaisonErreurAppareil::ecriture, entree);
  }
  std::optional<QByteArray> resultat;
  if (convertirParLHote(entree, sortie) && QFile::exists(sortie)) resultat = lireTout(sortie);
  supprimer(entree);
  supprimer(sortie);
  co_return resultat;
}

QCoro::Task<bool> AppareilReel::parler(QString texte, QString langue) {
  if (texte.trimmed().isEmpty()) co_return false;
  const bool dit = co_await parlerParLHote(texte, langue);
  co_return dit;
}

QCoro::Task<> AppareilReel::arreterParole() {
  arreterParLHote();
  co_return;
}

// --- on-device transcription ----------------------------------------------------

bool AppareilReel::transcriptionPossible() { return transcripteur_ && transcripteur_->possible(); }

QCoro::Task<bool> AppareilReel::modeleTranscriptionPresent() {
  if (!transcriptionPossible()) co_return false;
  const std::optional<QString> modele = co_await transcripteur_->modele();
  co_return modele.has_value();
}

QCoro::Task<bool> AppareilReel::telechargerModeleTranscription(std::function<void(double)> progression) {
  if (!transcriptionPossible()) co_return false;
  co_return co_await transcripteur_->telecharger(std::move(progression));
}

QCoro::Task<std::optional<Transcription>> AppareilReel::transcrireAudio(QByteArray octets, QString nom, QString langue) {
  if (!transcriptionPossible()) co_return std::nullopt;
  if (!onde::estWav(octets)) {
    std::optional<QByteArray> wav = co_await versWav(std::move(octets), std::move(nom));
    if (!wav) co_return std::nullopt;
    const QString converti = nomConverti();
    co_return co_await transcrireAudio(std::move(*wav), converti, std::move(langue));
  }
  QFuture<std::optional<std::vector<float>>> conversion = echantillonsEnArrierePlan(octets);
  std::optional<std::vector<float>> echantillons = co_await conversion;
  if (!echantillons) co_return std::nullopt;
  co_return co_await transcripteur_->transcrire(std::move(*echantillons), std::move(langue));
}

}  // namespace tessamuro

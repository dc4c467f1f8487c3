/*
 * Plays a whole recording or a slice of it, and draws the microphone level while one is being
 * made. Building the player attaches it to its controller, then finds the length and the waveform,
 * asking the device services only for what the caller and the WAV bytes do not give. Play, pause,
 * seek and play-from-a-time are coroutines that change the state, call montrer() to refresh the
 * widgets, and wait for the device. They share position_, enLecture_, interrompu_ and lecture_; a
 * stop must set interrompu_ before it calls the device, because the waiting lancer() reads it when
 * it resumes.
 */
#include "features/audio/lecteur_audio.h"

#include "audio/onde.h"
#include "design/bouton.h"
#include "design/onde_sonore.h"
#include "design/texte.h"
#include "l10n/texte_iu.h"

#include <QBoxLayout>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace lecteur_audio {

QString dureeLisible(Duree duree) {
  // A negative duration shows as "0:00". 3,725,999 ms gives 3,725 s, hence "1:02:05": the division
  // drops the 999 ms.
  const qint64 secondes = std::max<qint64>(0, duree.count() / 1000);
  const qint64 heures = secondes / 3600;
  const QString ss = QStringLiteral("%1").arg(secondes % 60, 2, 10, QLatin1Char('0'));
  if (heures == 0) return QStringLiteral("%1:%2").arg(secondes / 60).arg(ss);
  return QStringLiteral("%1:%2:%3").arg(heures).arg((secondes / 60) % 60, 2, 10, QLatin1Char('0')).arg(ss);
}

std::optional<QList<double>> trancheOnde(const std::optional<QList<double>>& onde, std::optional<Duree> total,
                                         std::optional<Duree> debut, std::optional<Duree> fin) {
  if (!onde || onde->isEmpty() || (!debut && !fin)) return onde;
  if (!total || total->count() <= 0) return std::nullopt;
  const qint64 n = onde->size();
  const double t = double(total->count());
  // The start rounds down and the end rounds up, so a bar partly inside the slice is kept. With
  // 100 bars over 10,000 ms, a slice from 2,550 to 4,010 ms takes bars 25 to 40, which is 16 bars.
  // Capping the start at n - 1 keeps premiere + 1 within n, so the second clamp has valid bounds
  // even when the slice starts past the end.
  const qint64 premiere =
      std::clamp<qint64>(qint64(std::floor(double(debut.value_or(Duree(0)).count()) * double(n) / t)), 0, n - 1);
  const qint64 derniere =
      std::clamp<qint64>(qint64(std::ceil(double(n) * double(fin.value_or(*total).count()) / t)), premiere + 1, n);
  return onde->mid(premiere, derniere - premiere);
}

}  // namespace lecteur_audio

void ControleurLecteur::ecouterDepuis(lecteur_audio::Duree temps) {
  if (rappel_) rappel_(temps);
}

// --- the player ------------------------------------------------------------------------

LecteurAudio::LecteurAudio(Appareil& appareil, Parametres parametres, QWidget* parent)
    : QWidget(parent), appareil_(appareil), p_(std::move(parametres)) {
  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(TmEcart::serre);
  auto* rangee = new QHBoxLayout;
  rangee->setSpacing(TmEcart::petit);
  bouton_ = new TmBoutonIcone(QStringLiteral("play_arrow_rounded"), texteIu("Écouter", "Play"));
  bouton_->setObjectName(QStringLiteral("lecture"));
  bouton_->setCouleurIcone(TmCouleur::primary);
  onde_ = new TmOndeSonore({.libelle = texteIu("Position dans l'enregistrement", "Position in the recording")});
  temps_ = new TmTexte(QString(), TmTypo::legendeForte, TmCouleur::onSurfaceVariant);
  temps_->setLignesMax(1);
  rangee->addWidget(bouton_, 0, Qt::AlignVCenter);
  rangee->addWidget(onde_, 1, Qt::AlignVCenter);
  rangee->addWidget(temps_, 0, Qt::AlignVCenter);
  colonne->addLayout(rangee);
  ligneEchec_ = new TmTexte(texteIu("L'enregistrement n'a pas pu être lu sur cet appareil.",
                                    "The recording could not be played on this device."),
                            TmTypo::legende, TmCouleur::error);
  ligneEchec_->setObjectName(QStringLiteral("echec"));
  ligneEchec_->hide();
  colonne->addWidget(ligneEchec_);
  montrer();
  // Runs inside the constructor up to its first wait and may call montrer(), so the widgets must
  // all exist by now.
  preparer();
}

LecteurAudio::~LecteurAudio() {
  // A later player given the same controller has replaced the owner, and its callback must survive
  // the end of this one.
  if (p_.controleur && p_.controleur->proprietaire_ == this) {
    p_.controleur->rappel_ = nullptr;
    p_.controleur->proprietaire_ = nullptr;
  }
  QObject::disconnect(abonnement_);
  // The stopped playback may end at once, inside this call: it finds itself
  // interrupted and touches nothing.
  interrompu_ = true;
  if (enLecture_) appareil_.arreterEcoute();
}

QCoro::Task<> LecteurAudio::preparer() {
  QPointer<LecteurAudio> moi(this);
  if (p_.controleur) {
    p_.controleur->proprietaire_ = this;
    // The controller outlives the player, so the callback holds a guarded pointer rather than a
    // bare one.
    p_.controleur->rappel_ = [moi](Duree t) {
      if (moi) moi->ecouterDepuis(t);
    };
  }
  std::optional<Duree> total = p_.duree;
  if (!total)
    if (const auto wav = onde::dureeDuWav(p_.octets)) total = std::chrono::duration_cast<Duree>(*wav);
  if (!total) {
    total = co_await appareil_.dureeAudio(p_.octets, p_.nomFichier.value_or(QString()));
    if (!moi) co_return;
  }
  // A slice's length needs an end, either fin or the total; with neither it stays unknown and
  // seeking is off. A slice from 2,000 ms without fin in a 10,000 ms file is 8,000 ms long.
  if (!p_.debut && !p_.fin)
    longueur_ = total;
  else if (const std::optional<Duree> bout = p_.fin ? p_.fin : total)
    longueur_ = std::max(Duree(0), *bout - debutTranche());
  barres_ = lecteur_audio::trancheOnde(p_.onde, total, p_.debut, p_.fin);
  montrer();
  if (p_.onde) co_return;
  const std::optional<QList<double>> calculee =
      co_await appareil_.ondeAudio(p_.octets, p_.nomFichier.value_or(QString()));
  if (!moi) co_return;
  barres_ = lecteur_audio::trancheOnde(calculee, total, p_.debut, p_.fin);
  montrer();
}

void LecteurAudio::jouer() { lancer(false); }
void LecteurAudio::pause() { mettreEnPause(); }
void LecteurAudio::aller(double fraction) { allerA(fraction); }

QCoro::Task<> LecteurAudio::lancer(bool depuisDemande) {
  QPointer<LecteurAudio> moi(this);
  // The position is kept only inside a known length: of 10,000 ms, 4,000 resumes while 10,000
  // starts over. With an unknown length it is kept only for a requested time, so a plain play
  // starts from the beginning.
  const bool garde = position_.count() >= 1 && (longueur_ ? position_ < *longueur_ : depuisDemande);
  if (!garde) position_ = Duree(0);
  enLecture_ = true;
  echec_ = false;
  interrompu_ = false;
  const int numero = ++lecture_;
  QObject::disconnect(abonnement_);
  abonnement_ = connect(&appareil_.fluxAudio(), &FluxAudio::positionEcoute, this, [this, numero](Duree p) {
    // The device reports file time: with a slice starting at 30,000 ms, a report of 31,500 becomes
    // 1,500. Reports from before the slice are dropped.
    const Duree relative = p - debutTranche();
    if (!enLecture_ || numero != lecture_ || relative.count() < 0) return;
    position_ = relative;
    montrer();
  });
  montrer();
  // Converts back to file time for the device; a start at zero is passed as no start at all.
  std::optional<Duree> depuis = position_.count() == 0 ? p_.debut : std::optional(debutTranche() + position_);
  if (depuis && depuis->count() == 0) depuis.reset();
  const bool reussi =
      co_await appareil_.ecouterAudio(p_.octets, p_.nomFichier.value_or(QString()), depuis, p_.fin);
  // The number is needed besides the flag: if playback 1 is paused and playback 2 starts,
  // interrompu_ is false again when 1 ends late, and only 1 != 2 keeps it from resetting the new
  // playback.
  if (!moi || interrompu_ || numero != lecture_) co_return;
  enLecture_ = false;
  echec_ = !reussi;
  position_ = Duree(0);
  QObject::disconnect(abonnement_);
  montrer();
}

QCoro::Task<> LecteurAudio::mettreEnPause() {
  // Set before the stop, so that lancer() leaves the position alone and the next play can resume
  // from it. Nothing is touched after the wait, so no guard on the player is needed.
  interrompu_ = true;
  enLecture_ = false;
  montrer();
  co_await appareil_.arreterEcoute();
}

QCoro::Task<> LecteurAudio::allerA(double fraction) {
  if (!longueur_) co_return;
  QPointer<LecteurAudio> moi(this);
  position_ = Duree(std::llround(double(longueur_->count()) * fraction));
  montrer();
  // While stopped, a seek only moves the position, and the next play starts there. While playing,
  // the playback is stopped and launched again from the new position.
  if (!enLecture_) co_return;
  interrompu_ = true;
  // A late position of the playback being stopped would undo the seek.
  QObject::disconnect(abonnement_);
  co_await appareil_.arreterEcoute();
  if (moi) moi->lancer(false);
}

QCoro::Task<> LecteurAudio::ecouterDepuis(Duree temps) {
  QPointer<LecteurAudio> moi(this);
  const Duree relative = temps - debutTranche();
  if (enLecture_) {
    interrompu_ = true;
    QObject::disconnect(abonnement_);
    co_await appareil_.arreterEcoute();
    if (!moi) co_return;
  }
  // A time before the slice plays from the slice's start. The true passed below keeps the position
  // even when the length is unknown.
  position_ = std::max(relative, Duree(0));
  lancer(true);
}

QString LecteurAudio::texteA(Duree position) const {
  return lecteur_audio::dureeLisible(position) + QStringLiteral(" / ") +
         (longueur_ ? lecteur_audio::dureeLisible(*longueur_) : QStringLiteral("–"));
}

QString LecteurAudio::texteTemps() const { return texteA(position_); }

double LecteurAudio::fraction() const {
  if (!longueur_ || longueur_->count() == 0) return 0;
  return double(position_.count()) / double(longueur_->count());
}

// Brings the widgets in line with the state.
void LecteurAudio::montrer() {
  bouton_->setIcone(enLecture_ ? QStringLiteral("pause_rounded") : QStringLiteral("play_arrow_rounded"));
  bouton_->setNom(enLecture_ ? texteIu("Mettre en pause", "Pause") : texteIu("Écouter", "Play"));
  // Rebound at each refresh so that the button matches enLecture_. The explicit std::function
  // gives both branches one type, as two lambdas have none in common.
  bouton_->setAction(enLecture_ ? std::function<void()>([this] { pause(); }) : [this] { jouer(); });
  onde_->setBarres(barres_);
  onde_->setPosition(fraction());
  // Without a length there is nowhere to seek to.
  onde_->setAller(longueur_ ? std::function<void(double)>([this](double f) { aller(f); }) : nullptr);
  // The time text one step away from the position, held at the ends of the range; none without a
  // length.
  const auto apres = [this](double pas) -> std::optional<QString> {
    if (!longueur_) return std::nullopt;
    const double f = std::clamp(fraction() + pas, 0.0, 1.0);
    return texteA(Duree(std::llround(double(longueur_->count()) * f)));
  };
  onde_->setValeurs(texteTemps(), apres(onde_sonore::pasReglage), apres(-onde_sonore::pasReglage));
  temps_->setTexte(texteTemps());
  ligneEchec_->setVisible(echec_);
}

// --- the live level ----------------------------------------------------------------------

OndeDirecte::OndeDirecte(Appareil& appareil, QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  onde_ = new TmOndeDirecte({}, texteIu("Enregistrement en cours : l'onde suit la voix",
                                        "Recording: the wave follows the voice"));
  l->addWidget(onde_);
  // Passing this as the context ends the connection with the widget, so the lambda never runs on a
  // destroyed one.
  connect(&appareil.fluxAudio(), &FluxAudio::niveauMicro, this, [this](double niveau) {
    niveaux_.append(niveau);
    // One level leaves for each one added beyond the limit: the 61st pushes out the first.
    if (niveaux_.size() > niveauxGardes) niveaux_.removeFirst();
    onde_->setNiveaux(niveaux_);
  });
}

}  // namespace tessamuro

// The audio player of a recording, or of a slice of it between two times:
// a play/pause button, the waveform that shows and sets the position, and the
// elapsed and total times. `ControleurLecteur` lets the screen holding a
// player start it at a time (a tapped timed sentence); `OndeDirecte` shows
// the live microphone level while recording. Sound is played, measured and
// captured by the device services.
//
// Rules kept here:
// - positions are counted from the start of the slice; the device services
//   count from the start of the file;
// - every step that waited for the device services checks that the player
//   still exists and that the playback it waited for is still the current
//   one before it changes anything, so a stopped playback that ends late
//   never resets the one that replaced it;
// - a playback the player stopped itself (pause, seek, play from a time)
//   does not end as a natural end: the position stays and no failure shows.
#pragma once

#include "appareil.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tessamuro {

class TmBoutonIcone;
class TmOndeDirecte;
class TmOndeSonore;
class TmTexte;

namespace lecteur_audio {

using Duree = std::chrono::milliseconds;

// "4:07" below one hour, "1:02:05" from one hour; truncated, never rounded.
QString dureeLisible(Duree duree);

// The bars of the slice [debut, fin) of a waveform of a recording of
// `total`: the whole waveform without slice bounds; none without a positive
// total; at least one bar.
std::optional<QList<double>> trancheOnde(const std::optional<QList<double>>& onde, std::optional<Duree> total,
                                         std::optional<Duree> debut, std::optional<Duree> fin);

}  // namespace lecteur_audio

// Holds at most one player's play-from operation.
class ControleurLecteur {
 public:
  // Makes the attached player play from that time of the recording (counted
  // from the file's start); nothing when no player is attached.
  void ecouterDepuis(lecteur_audio::Duree temps);
  bool attache() const { return static_cast<bool>(rappel_); }

 private:
  friend class LecteurAudio;
  std::function<void(lecteur_audio::Duree)> rappel_;
  const QObject* proprietaire_ = nullptr;
};

class LecteurAudio : public QWidget {
  Q_OBJECT

 public:
  using Duree = lecteur_audio::Duree;

  struct Parametres {
    QByteArray octets;                   // the whole file: WAV or another format
    std::optional<QString> nomFichier;   // tells the kind of non-WAV audio
    std::optional<Duree> duree;          // the total when the holder knows it
    std::optional<QList<double>> onde;   // the whole file's waveform when known
    std::optional<Duree> debut;          // slice start; none: the file's start
    std::optional<Duree> fin;            // slice end; none: the file's end
    ControleurLecteur* controleur = nullptr;  // outlives the player
  };

  // `appareil` outlives the player.
  LecteurAudio(Appareil& appareil, Parametres parametres, QWidget* parent = nullptr);
  ~LecteurAudio() override;

  // The state, as shown.
  const std::optional<QList<double>>& barres() const { return barres_; }
  std::optional<Duree> longueur() const { return longueur_; }
  Duree position() const { return position_; }
  bool enLecture() const { return enLecture_; }
  bool echec() const { return echec_; }
  // "0:04 / 0:10", with "–" for an unknown length.
  QString texteTemps() const;
  // The position as a fraction of the range; 0 while its length is unknown or 0.
  double fraction() const;

  // The play/pause button's two actions, and seeking to a fraction of the range.
  void jouer();
  void pause();
  void aller(double fraction);

 private:
  QCoro::Task<> preparer();
  QCoro::Task<> lancer(bool depuisDemande);
  QCoro::Task<> mettreEnPause();
  QCoro::Task<> allerA(double fraction);
  QCoro::Task<> ecouterDepuis(Duree temps);
  void montrer();
  Duree debutTranche() const { return p_.debut.value_or(Duree(0)); }
  QString texteA(Duree position) const;

  Appareil& appareil_;
  Parametres p_;

  std::optional<QList<double>> barres_;
  std::optional<Duree> longueur_;
  Duree position_{0};
  bool enLecture_ = false;
  bool interrompu_ = false;
  bool echec_ = false;
  int lecture_ = 0;  // the number of the current playback
  QMetaObject::Connection abonnement_;

  TmBoutonIcone* bouton_;
  TmOndeSonore* onde_;
  TmTexte* temps_;
  TmTexte* ligneEchec_;
};

// The live level of the microphone while a recording runs: the latest 60
// levels the device services report.
class OndeDirecte : public QWidget {
  Q_OBJECT

 public:
  static constexpr qsizetype niveauxGardes = 60;

  explicit OndeDirecte(Appareil& appareil, QWidget* parent = nullptr);

  const QList<double>& niveaux() const { return niveaux_; }

 private:
  QList<double> niveaux_;
  TmOndeDirecte* onde_;
};

}  // namespace tessamuro

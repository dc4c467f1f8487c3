// The device services: every screen that needs something of the computer (a
// file chosen by the user, saving, printing, opening a file or a web page,
// and the audio operations) asks this one set of operations. AppareilReel is
// its implementation; screens and tests may be given another.
// Operations are asynchronous and show nothing themselves (besides the
// system's own dialogs); they report failure through their result, except
// the pickers and the two save operations, which raise file-system errors as
// ErreurAppareil for the calling screen to tell the user.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "audio/transcription.h"
#include "systeme/erreur_appareil.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tessamuro {

// A file picked, recorded or received, fully in memory.
struct FichierRecu {
  QString nom;    // without its folder
  QByteArray octets;
  QString type;   // MIME type, set by the operation that made the record
  std::optional<QList<double>> onde;  // levels 0..1 of a recording (at most 120)

  bool operator==(const FichierRecu&) const = default;
};

// A single file picked for an importer: its name (without folder) and bytes.
struct FichierChoisi {
  QString nom;
  QByteArray octets;

  bool operator==(const FichierChoisi&) const = default;
};

// A position on Earth; never given on the desktop.
struct Position {
  double latitude = 0;
  double longitude = 0;
  std::optional<double> precision;  // metres
};

// The live streams of the audio operations, delivered on the UI thread to
// every listener.
class FluxAudio : public QObject {
  Q_OBJECT
 signals:
  // Microphone level in 0..1, about every 100 ms while a recording runs.
  void niveauMicro(double niveau);
  // Position of the current playback from the start of the audio.
  void positionEcoute(std::chrono::milliseconds position);
};

class Appareil {
 public:
  virtual ~Appareil() = default;

  // File pickers. Single pickers give nothing when cancelled, multi-file
  // pickers an empty list. A picked file over 104857600 bytes is refused
  // before it is read, with ErreurTailleImport (file): each screen says so in
  // its own too-large sentence (texteFichierTropGros for those without one).
  virtual QCoro::Task<std::optional<QString>> choisirFichierProjet() = 0;
  virtual QCoro::Task<std::optional<FichierChoisi>> choisirImage() = 0;
  virtual QCoro::Task<std::optional<FichierChoisi>> choisirFichierTexte() = 0;
  virtual QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() = 0;
  virtual QCoro::Task<std::optional<FichierChoisi>> choisirFichierQda() = 0;
  virtual QCoro::Task<QList<FichierRecu>> choisirPiecesIa() = 0;
  virtual QCoro::Task<QList<FichierRecu>> choisirDocumentsRemplis() = 0;
  // The camera operations of a phone become file dialogs on the desktop.
  virtual QCoro::Task<std::optional<FichierRecu>> prendrePhoto() = 0;
  virtual QCoro::Task<std::optional<FichierRecu>> photographierDocument() = 0;
  virtual QCoro::Task<std::optional<FichierRecu>> filmerVideo() = 0;
  // No position sensor or text recogniser on the desktop: always nothing.
  virtual QCoro::Task<std::optional<Position>> releverPosition() = 0;
  virtual QCoro::Task<std::optional<QString>> reconnaitreTexte(QByteArray image, QString langue) = 0;

  // Saving, printing and opening.
  // Save dialog, then the bytes written there; false when cancelled.
  virtual QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) = 0;
  // Save dialog, then the file at `chemin` copied there; false when cancelled.
  virtual QCoro::Task<bool> envoyerFichier(QString chemin, QString nom) = 0;
  // The system print dialog for the PDF document; true when sent to a printer.
  virtual QCoro::Task<bool> imprimer(QByteArray pdf, QString nom) = 0;
  // Every page of the PDF as a PNG picture at 150 dots per inch, in order.
  virtual QCoro::Task<QList<QByteArray>> pagesDuPdf(QByteArray pdf) = 0;
  // Writes an opened copy and has the system open it; false when the type
  // may not be opened or anything fails.
  virtual QCoro::Task<bool> ouvrirFichier(QByteArray octets, QString nom, QString type) = 0;
  // Opens an https page of the maker's web site in the browser; false for
  // any other address.
  virtual QCoro::Task<bool> ouvrirSite(QString adresse) = 0;
  // Empties the folder of opened copies; done when it completes.
  virtual QCoro::Task<> viderCopiesOuvertes() = 0;

  // Audio. A device without audio answers false or nothing to each of them.
  // Recording: 16 kHz mono WAV; the argument is ignored on the desktop.
  virtual QCoro::Task<bool> demarrerAudio(bool avecNiveaux);
  // The recording as normalised WAV bytes with its waveform, or nothing.
  virtual QCoro::Task<std::optional<FichierRecu>> arreterAudio();
  virtual QCoro::Task<> annulerAudio();
  // Plays the bytes (`nom` gives the kind of non-WAV audio) from `depuis` up
  // to `jusqua`; true once the playback ended or was stopped, false when
  // playing failed. A newer playback stops this one.
  virtual QCoro::Task<bool> ecouterAudio(QByteArray octets, QString nom,
                                         std::optional<std::chrono::milliseconds> depuis = std::nullopt,
                                         std::optional<std::chrono::milliseconds> jusqua = std::nullopt);
  virtual QCoro::Task<> arreterEcoute();
  virtual QCoro::Task<std::optional<std::chrono::milliseconds>> dureeAudio(QByteArray octets, QString nom);
  // 120 levels in 0..1, or nothing.
  virtual QCoro::Task<std::optional<QList<double>>> ondeAudio(QByteArray octets, QString nom);
  // The same sound as 16-bit PCM WAV at the source's rate and channels.
  virtual QCoro::Task<std::optional<QByteArray>> versWav(QByteArray octets, QString nom);
  // Speaks with the system voice ("en" English, anything else French); true
  // when speaking began. The speech runs on after the answer.
  virtual QCoro::Task<bool> parler(QString texte, QString langue);
  virtual QCoro::Task<> arreterParole();

  // On-device transcription. Possible only when the speech-to-text library
  // is beside the program; the model must be present and valid.
  virtual bool transcriptionPossible();
  virtual QCoro::Task<bool> modeleTranscriptionPresent();
  // Progress is received / expected bytes; true when a valid model is present.
  virtual QCoro::Task<bool> telechargerModeleTranscription(std::function<void(double)> progression);
  virtual QCoro::Task<std::optional<Transcription>> transcrireAudio(QByteArray octets, QString nom, QString langue);

  FluxAudio& fluxAudio() { return flux_; }

 private:
  FluxAudio flux_;
};

}  // namespace tessamuro

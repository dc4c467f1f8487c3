// The device services of this computer. Made once at start-up with the
// application's temporary folder and the device identifier, both kept for the
// whole run; every temporary file of the services lives in that folder. The
// dialogs, the printer and the user's programs are reached through
// ServicesBureau, which tests replace.
#pragma once

#include "appareil.h"
#include "audio/materiel_audio.h"
#include "systeme/services_bureau.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace tessamuro {

namespace appareil_reel {

// The filter of each picker, in the order of the pickers' table.
FiltreFichiers filtreProjet();
FiltreFichiers filtreImage();
FiltreFichiers filtreTexte();
FiltreFichiers filtreDonnees();
FiltreFichiers filtreQda();
FiltreFichiers filtrePiecesIa();
FiltreFichiers filtreDocumentsRemplis();
FiltreFichiers filtreVideo();

// The MIME type of an attachment by its extension (case ignored);
// "application/octet-stream" for any other.
QString typePieceIa(const QString& nom);
// "application/pdf" for ".pdf", "image/png" for ".png", else "image/jpeg".
QString typeDocumentRempli(const QString& nom);
// "video/quicktime", "video/3gpp" or "video/webm" by extension, else "video/mp4".
QString typeVideo(const QString& nom);

// The address `adresse` opens with, or an invalid URL when it may not be
// opened: https only, on `hoteSite` exactly, with "app=1" added to the query
// (replacing any "app") unless its path ends with ".pdf"; besides, the page
// `attribution` itself, unchanged, when it is an https address and `adresse`
// is exactly it.
QUrl adresseDuSite(const QString& adresse, const QString& hoteSite, const QString& attribution = {});

// The host of the maker's web site, a setting of the build.
QString hoteSiteParDefaut();
// The map data's attribution page, a setting of the build; empty when none.
QString adresseAttributionParDefaut();

// The extension of a temporary copy of non-WAV audio named `nom`: its
// lower-case extension with the dot when that is 1 to 5 letters or digits,
// else ".m4a".
QString extensionAudio(const QString& nom);

// A microphone report in dB relative to full scale as a level in 0..1:
// -50 dB and below give 0, 0 dB and above give 1.
double niveauDeAmplitude(double decibels);

}  // namespace appareil_reel

class AppareilReel final : public Appareil {
 public:
  AppareilReel(QString dossierTemporaire, QString identifiant,
               std::unique_ptr<ServicesBureau> bureau = std::make_unique<ServicesBureauQt>(),
               QString hoteSite = appareil_reel::hoteSiteParDefaut(),
               MaterielAudio materiel = MaterielAudio::systeme());
  ~AppareilReel() override;

  const QString& dossierTemporaire() const { return dossierTemporaire_; }
  // The one page outside the maker's site that `ouvrirSite` opens (the map
  // data's attribution page); the build's setting unless replaced.
  void setAdresseAttribution(QString adresse) { adresseAttribution_ = std::move(adresse); }
  // The helper that renders PDF pages (pages_pdf): beside the program unless
  // replaced.
  void setProgrammePagesPdf(QString chemin) { programmePagesPdf_ = std::move(chemin); }
  // The device identifier, read by interview entry, synchronisation and
  // paper-form reading to mark what this computer produced.
  const QString& identifiant() const { return identifiant_; }

  QCoro::Task<std::optional<QString>> choisirFichierProjet() override;
  QCoro::Task<std::optional<FichierChoisi>> choisirImage() override;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierTexte() override;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierQda() override;
  QCoro::Task<QList<FichierRecu>> choisirPiecesIa() override;
  QCoro::Task<QList<FichierRecu>> choisirDocumentsRemplis() override;
  QCoro::Task<std::optional<FichierRecu>> prendrePhoto() override;
  QCoro::Task<std::optional<FichierRecu>> photographierDocument() override;
  QCoro::Task<std::optional<FichierRecu>> filmerVideo() override;
  QCoro::Task<std::optional<Position>> releverPosition() override;
  QCoro::Task<std::optional<QString>> reconnaitreTexte(QByteArray image, QString langue) override;

  QCoro::Task<bool> enregistrer(QByteArray octets, QString nom) override;
  QCoro::Task<bool> envoyerFichier(QString chemin, QString nom) override;
  QCoro::Task<bool> imprimer(QByteArray pdf, QString nom) override;
  QCoro::Task<QList<QByteArray>> pagesDuPdf(QByteArray pdf) override;
  QCoro::Task<bool> ouvrirFichier(QByteArray octets, QString nom, QString type) override;
  QCoro::Task<bool> ouvrirSite(QString adresse) override;
  QCoro::Task<> viderCopiesOuvertes() override;

  QCoro::Task<bool> demarrerAudio(bool avecNiveaux) override;
  QCoro::Task<std::optional<FichierRecu>> arreterAudio() override;
  QCoro::Task<> annulerAudio() override;
  QCoro::Task<bool> ecouterAudio(QByteArray octets, QString nom,
                                 std::optional<std::chrono::milliseconds> depuis = std::nullopt,
                                 std::optional<std::chrono::milliseconds> jusqua = std::nullopt) override;
  QCoro::Task<> arreterEcoute() override;
  QCoro::Task<std::optional<std::chrono::milliseconds>> dureeAudio(QByteArray octets, QString nom) override;
  QCoro::Task<std::optional<QList<double>>> ondeAudio(QByteArray octets, QString nom) override;
  QCoro::Task<std::optional<QByteArray>> versWav(QByteArray octets, QString nom) override;
  QCoro::Task<bool> parler(QString texte, QString langue) override;
  QCoro::Task<> arreterParole() override;

  bool transcriptionPossible() override;
  QCoro::Task<bool> modeleTranscriptionPresent() override;
  QCoro::Task<bool> telechargerModeleTranscription(std::function<void(double)> progression) override;
  QCoro::Task<std::optional<Transcription>> transcrireAudio(QByteArray octets, QString nom, QString langue) override;
  // The speech-to-text library and model folder of this run; without one,
  // transcription is not possible.
  void utiliserTranscripteur(std::unique_ptr<Transcripteur> transcripteur) { transcripteur_ = std::move(transcripteur); }

 private:
  QCoro::Task<std::optional<FichierChoisi>> choisirUn(FiltreFichiers filtre);
  // Every chosen file read whole, typed by `typeDe` of its name.
  QCoro::Task<QList<FichierRecu>> choisirPlusieurs(FiltreFichiers filtre, QString (*typeDe)(const QString&));

 public:
  // The save dialog alone: the path chosen for a file of that name (its
  // extension added when the user typed none), empty when cancelled.
  QCoro::Task<QString> emplacement(QString nom, bool projet);

 private:

  QString dossierTemporaire_;
  QString identifiant_;
  QString programmePagesPdf_;
  std::unique_ptr<ServicesBureau> bureau_;
  QString hoteSite_;
  QString adresseAttribution_ = appareil_reel::adresseAttributionParDefaut();

  // Audio: the recorder lives for the run once made; a player for one playback.
  QString cheminTemporaire(const QString& prefixe, const QByteArray& octets, const QString& nom) const;
  void suivreNiveau();
  void lecteurFini(const QString& chemin);
  MaterielAudio materiel_;
  std::unique_ptr<Enregistreur> enregistreur_;
  std::optional<QString> cheminEnregistrement_;
  QList<double> niveaux_;
  QMetaObject::Connection abonnementNiveau_;
  std::shared_ptr<class Achevement> achevementCourant_;
  std::unique_ptr<Lecteur> lecteurCourant_;
  std::unique_ptr<Transcripteur> transcripteur_;
};

}  // namespace tessamuro

// What the transcription and translation screen and the recordings screen
// send to the AI for one recording: the audio pieces (a small MP3 as it is,
// anything else as 16 kHz mono WAV cut at silences into pieces of at most
// 300 s), the context lines, and the requests, one piece after the other.
//
// Rules kept here:
// - a WAV above 1 MiB is converted and cut in a one-shot worker with its own
//   copy of the bytes, so the interface thread never waits on it;
// - each request carries the tail of the previous answer, so pieces are sent
//   strictly in order; the first refusal stops the loop and what was already
//   answered is kept;
// - a lost connection is tried once more after a pause, never twice.
#pragma once

#include "appareil.h"
#include "audio/traduction.h"
#include "design/genres.h"
#include "features/audio/lecteur_audio.h"
#include "serveur/ia.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>


namespace tessamuro {

class FichierProjet;

namespace traduction_page {

// Largest MP3 sent unconverted, and largest WAV sent whole when it cannot be cut.
inline constexpr qsizetype tailleMaxEnvoi = 14'000'000;
// Above this, a WAV is converted and cut off the interface thread.
inline constexpr qsizetype tailleDecoupeEnTache = 1'048'576;
// Characters of the previous answer given as context.
inline constexpr qsizetype longueurFinPrecedente = 300;
// Characters of the questionnaire's labels given as context.
inline constexpr qsizetype longueurQuestions = 3'000;

struct ResultatAudioIa {
  QString texte;
  std::optional<ErreurIa> erreur;
};

// The instruction used when the caller has none of its own.
QString consigneStandard(TacheIa tache);

// The media type of a file sent as it is, from its (any case) name's ending.
QString mediaDuNom(const QString& nom);

// 16 kHz mono, normalised, cut into pieces of at most 300 s; nothing when the
// WAV is not 16-bit linear PCM.
std::optional<QList<QByteArray>> morceauxPourIa(const QByteArray& wav);

// The audio pieces of one recording (never empty).
QCoro::Task<QList<PieceIa>> piecesAudioIa(Appareil& appareil, QByteArray octets, QString nom);

// Up to four lines: spoken language, project name, recorded question, the
// questionnaire's labels. Reading failures only leave a line out.
QString contexteAudioIa(FichierProjet& fichier, const QString& langue, const std::optional<QString>& question);

// The context of piece `index` of `nombre`, with the tail of the previous answer.
QString contexteMorceauIa(const QString& base, int index, int nombre, const QString& precedent);

// One request per piece, in order. Failures other than ErreurIa reach the caller.
QCoro::Task<ResultatAudioIa> demanderAudioIa(ServiceIa& ia, QString consigne, QString base, QList<PieceIa> pieces,
                                             std::optional<QString> projetId, TacheIa tache,
                                             std::chrono::milliseconds pauseHorsLigne = std::chrono::seconds(3));

// Milliseconds as m:ss, rounded to the nearest second (halves up): 90,500 → 1:31.
QString ecrireDuree(qint64 millisecondes);

// Runs the operation on the project file, opened and closed around it; false
// when it raised a project or file-system error. Any other error passes.
bool avecFichier(const QString& chemin, const std::function<void(FichierProjet&)>& operation);
// The same for a write, stored with its undo history in one commit.
bool avecEcriture(const QString& chemin, const std::function<void(FichierProjet&)>& operation);

// "Assistant Tessamuro" / "Tessamuro assistant": the author of AI versions.
QString auteurIa();

// A yes-or-no dialog over `contexte`: true only on the button `oui`.
QCoro::Task<bool> demander(QWidget* contexte, QString titre, QString message, QString oui);

}  // namespace traduction_page

class TmBarreHaute;
class TmBouton;
class TmChamp;
class TmControleurTexte;
class TmEtiquette;
class TmReconstruction;
class TmTexte;

// The transcription and translation screen of one recording: its player, its
// spoken language, the text of the whole recording (transcription mode) or
// its passages of 30 s with up to two French versions each (passage mode),
// the AI block, and the pouring of the text into the corpus.
//
// Rules kept here:
// - every change of the record is written at once, each keystroke included,
//   in its own opening of the project file; what is shown is what was stored;
// - a failed access to the project file replaces the content by one error
//   for the rest of the screen's life;
// - every step that awaited the device services or the AI checks that the
//   screen still exists before it touches its state;
// - a keystroke refreshes only what depends on the text, so the field keeps
//   its focus and a playing passage keeps playing; every other change builds
//   the body again through one TmReconstruction, which keeps the focus, the
//   caret, the scroll offset and the players (by key).
class TraductionPage : public QWidget {
  Q_OBJECT

 public:
  struct Entrees {
    QString chemin;
    QString audioId;
    QString titre;
    std::optional<QString> repondantId;
    Appareil* appareil = nullptr;  // outlives the screen
    ServiceIa* ia = nullptr;       // none hides the AI block
    std::optional<QString> projetId;
  };

  // A voice note recorded and not yet kept.
  struct NoteEnAttente {
    int passage = 0;
    int position = 0;
    FichierRecu fichier;
  };

  explicit TraductionPage(Entrees entrees, QWidget* parent = nullptr);
  // Stops playback and cancels a voice note being recorded.
  ~TraductionPage() override;

  // --- The state, as shown ---
  const std::optional<TraductionAudio>& traduction() const { return traduction_; }
  bool erreur() const { return erreur_; }
  bool large() const { return large_; }
  bool modelePresent() const { return modelePresent_; }
  std::optional<double> progression() const { return progression_; }
  const std::optional<QString>& occupe() const { return occupe_; }
  const std::optional<std::pair<QString, TmGenreAlerte>>& message() const { return message_; }
  bool iaOccupee() const { return iaOccupee_; }
  const std::optional<QString>& erreurIa() const { return erreurIa_; }
  const std::optional<QString>& texteNonPlace() const { return texteNonPlace_; }
  std::optional<int> passageEnregistre() const { return passageEnregistre_; }
  const std::optional<NoteEnAttente>& noteEnAttente() const { return attente_; }
  const QString& langueProjet() const { return langueProjet_; }
  // The header's second line.
  QString sousTitre() const;
  // Transcription mode: one text for the whole recording.
  bool modeTranscription() const;
  bool peutTraduire() const;
  TmBarreHaute* entete() const { return entete_; }

  // --- Actions of the controls ---
  void choisirLangue(const QString& code);
  QCoro::Task<> transcrire();
  QCoro::Task<> telecharger();
  QCoro::Task<> demanderIa(TacheIa tache);
  QCoro::Task<> verser();
  void ouvrirPassages();
  void texteChange(int passage, int version, const QString& texte);
  void francaisChange(int passage, int version, const QString& texte);
  void relue(int passage, int version);
  void ecrire(int passage, int position);
  QCoro::Task<> enregistrerNote(int passage);
  QCoro::Task<> arreterNote();
  QCoro::Task<> garderNote();
  void oublierNote();
  void fermerMessage();

  // --- Dialogs, replaceable in tests ---
  // Whether the AI text may replace the automatic text of the recording.
  std::function<QCoro::Task<bool>()> confirmerRemplacement;
  // Puts the text on the clipboard.
  std::function<void(const QString&)> copier;

 signals:
  // The user leaves the screen (the answer is always true).
  void fermee(bool reponse);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // The widgets a keystroke updates in place.
  struct VueVersion {
    QPointer<TmBouton> relue;
    QPointer<QWidget> aRelire;
  };
  struct VuePassage {
    QPointer<TmEtiquette> etiquette;
    QPointer<QWidget> ecart;
  };

  QCoro::Task<> charger();
  bool avecFichier(const std::function<void(FichierProjet&)>& operation);
  bool avecEcriture(const std::function<void(FichierProjet&)>& operation);
  // Stores the record and shows it: rebuilt, or, for a keystroke in passage
  // `enPlace`, refreshed in place where that passage shows.
  void garder(const TraductionAudio& t, std::optional<int> enPlace = std::nullopt);
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  QList<PassageAudio> decoupage(const TraductionAudio& t) const;
  QString nomAuteur() const;
  void remplacer(int passage, int version, const Traduction& t, bool reconstruire = true);
  void libererChamps();
  QCoro::Task<> placerIa(QString texte);
  std::function<void(double)> suiviTelechargement();
  QString contexteIa(const QString& code);
  static QString consigneIa(const QString& consigne, TacheIa tache);
  void placerTranscription(const QString& texte, const QList<PhraseTranscrite>& phrases);
  void placerNote(int passage, int position, const QString& id, const std::optional<Transcription>& transcrite);

  // Building the view: now, or at the release of the mouse button held on it.
  void reconstruire();
  QWidget* corps();
  void actualiser(int passage);
  void actualiserEntete();
  void actualiserVerser();
  QWidget* contenu();
  QWidget* carteEnregistrement();
  QWidget* alerteModele();
  QWidget* blocTranscription();
  QWidget* blocPassages();
  QWidget* carteDePassage(int index);
  QWidget* zoneNote(int index);
  QWidget* blocVersion(int passage, int version, const Traduction& t);
  QWidget* blocIa();
  TmBouton* boutonVerser();
  // The text controller of a version's field, made from the record when missing.
  TmControleurTexte* champ(int passage, int version, bool francais);
  LecteurAudio* lecteur(const QString& cle, const std::function<LecteurAudio*()>& creer);

  Entrees e_;
  Appareil& appareil_;
  std::optional<TraductionAudio> traduction_;
  std::optional<QByteArray> octets_;
  QString nomFichier_ = QStringLiteral("audio.m4a");
  std::optional<QString> questionId_;
  QString langueProjet_ = QStringLiteral("fr");
  std::optional<QList<double>> onde_;
  bool erreur_ = false;
  bool large_ = true;
  bool modelePresent_ = false;
  std::optional<double> progression_;
  std::optional<QString> occupe_;
  std::optional<std::pair<QString, TmGenreAlerte>> message_;
  TmControleurTexte* auteur_;
  TmControleurTexte* autreLangue_;
  TmControleurTexte* consigne_;
  bool iaOccupee_ = false;
  bool consigneVisible_ = false;
  std::optional<QString> erreurIa_;
  std::optional<QString> texteNonPlace_;
  bool passagesOuverts_ = false;
  ControleurLecteur lecteurPrincipal_;

  // Passages, versions and voice notes.
  QHash<QPair<int, int>, TmControleurTexte*> champs_;
  QHash<QPair<int, int>, TmControleurTexte*> champsFrancais_;
  QHash<QString, QByteArray> notes_;
  std::map<QString, std::unique_ptr<ControleurLecteur>> lecteursNotes_;
  std::optional<int> passageEnregistre_;
  std::optional<NoteEnAttente> attente_;

  int numeroNote_ = 0;
  QHash<QPair<int, int>, VueVersion> vuesVersions_;
  QHash<int, VuePassage> vuesPassages_;
  QPointer<TmBouton> verser_;

  TmBarreHaute* entete_;
  TmReconstruction* reconstruction_;
};

}  // namespace tessamuro

// The interview entry screen: an interviewer fills the published
// questionnaire here, one respondent at a time. It leads each interview
// through a before-screen (language, introduction, consent), the asked
// questions one at a time under the display conditions and checks, and an
// end view (finished or refused); an error view stands for an interview that
// cannot be opened. From the end view the next interview starts on the same
// screen.
//
// Rules kept here:
// - the project file is opened when the screen is made and closed when it
//   goes, after its pending text write has run;
// - every answer reaches the file through the interview writer: typed text
//   400 ms after the last keystroke (earlier on a move, the end or closing),
//   everything else at once; a failed write keeps the answer in memory and
//   says so, and the next write of the question carries it again;
// - a file kept as an answer is attached, written and its predecessor
//   deleted in one transaction: a failure leaves the previous answer and its
//   file, in the file and in memory;
// - each step that awaited a device service, a dialog or a page checks that
//   the screen still exists before it touches the state.
//
// The state and the flow are in saisie_page.cpp, the views in
// saisie_vues.cpp, the answer fields in saisie_champs.cpp and the
// recordings, attachments and notes in saisie_pieces.cpp.
#pragma once

#include "appareil.h"
#include "collecte/carnet.h"
#include "design/composants_collecte.h"
#include "projet/base_sqlite.h"
#include "projet/enregistrements.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QVBoxLayout;

namespace tessamuro {

class ListeQuestions;
class TmReconstruction;
class TmSelecteur;
struct SuiviQuota;

namespace saisie {

// The view shown; held in memory only.
enum class Phase { avant, questions, fin, refus, erreur };

// The purpose of the recording under way.
enum class ModeAudio { piece, reponse, oral };

// A number for display: a whole value without decimals, else its shortest
// form, with a decimal comma in French.
QString nombre(double valeur);
// Whole minutes, ":" and the seconds on two digits: 0:07, 2:30, 75:02.
QString duree(std::chrono::seconds d);
// A coordinate read as a real (0 when it does not read), with 5 decimals.
QString coordonnee(const QString& texte);
// A typed number: trimmed, "," read as ".", an integer or a finite real;
// none when it does not read.
std::optional<Json> lireNombre(const QString& texte);
// An error icon beside the text in the error colour, announced to screen
// readers when it shows.
QWidget* texteErreur(const QString& texte);

}  // namespace saisie

class SaisiePage : public QWidget {
  Q_OBJECT

 public:
  using Phase = saisie::Phase;
  using ModeAudio = saisie::ModeAudio;

  // `appareil` outlives the page; `identifiantAppareil` is written as each
  // respondent's device. Without `repondantId` a new interview starts.
  SaisiePage(const QString& chemin, Appareil& appareil, const QString& identifiantAppareil,
             const std::optional<QString>& repondantId = std::nullopt, QWidget* parent = nullptr);
  // Runs the pending text write, cancels a recording, closes the file.
  ~SaisiePage() override;

  // --- The state, as the views read it ---
  Phase phase() const { return phase_; }
  const std::optional<EntretienOuvert>& ouvert() const { return ouvert_; }
  const std::optional<QString>& courante() const { return courante_; }
  const std::optional<QString>& message() const { return message_; }
  bool montrerControle() const { return montrerControle_; }
  bool nombreIllisible() const { return nombreIllisible_; }
  bool rappelConsentement() const { return rappelConsentement_; }
  std::optional<bool> consentement() const { return consentement_; }
  const QString& langueAudio() const { return langueAudio_; }
  std::optional<ModeAudio> modeAudio() const { return mode_; }
  std::chrono::seconds tempsAudio() const { return temps_; }
  bool rechercheDePosition() const { return recherchePosition_; }
  bool positionEchouee() const { return positionEchouee_; }
  bool listeOuverte() const { return liste_ != nullptr; }
  ListeQuestions* liste() const { return liste_; }

  bool aAvant() const;
  bool aConsentement() const;
  QString langueActive() const;
  std::vector<QuestionPlacee> posees() const;
  const Question* questionCourante() const;
  // 0-based position of the current question among `liste`; 0 when absent.
  int rang(const std::vector<QuestionPlacee>& liste) const;
  // The check message of the current question, or none.
  std::optional<QString> messageControle() const;
  bool reponduALOral(const Question& question);

  // --- Actions of the controls ---
  void choisirLangue(const QString& langue);
  void choisirConsentement(bool oui);
  void appuiCommencer();
  QCoro::Task<> aller(int pas);
  QCoro::Task<> toutesLesQuestions();
  QCoro::Task<> quitter();
  void nouvelEntretien();
  QCoro::Task<> repondre(const Question& question, Json valeur);
  // Typed text: the interview changes now, the file 400 ms later.
  void taper(const Question& question, const QString& texte);
  void preciser(const Question& question, const QString& texte);
  void retirerReponseFichier(const Question& question);
  QCoro::Task<> releverPosition();
  void choisirOral(const Question& question, bool oral);
  void dessiner(const TmTraits& traits, QSizeF taille);
  void resigner();
  QCoro::Task<> photo(const Question& question, bool commeReponse);
  QCoro::Task<> demarrerAudio(ModeAudio mode);
  QCoro::Task<> arreterAudio();
  void ouvrirCarteEnregistrement(const std::optional<QString>& question);
  void choisirLangueAudio(const QString& code);
  QCoro::Task<> autreLangueAudio();
  QCoro::Task<> note(const Question& question);
  void retirerPiece(const QString& pieceId);
  QCoro::Task<> choisirDate(const Question& question);
  QCoro::Task<> choisirHeure(const Question& question);

  // The bytes of an attachment, read once; none when it is missing.
  std::optional<QByteArray> apercu(const QString& pieceId);

  // The quota dialog; true when the answer goes through.
  QCoro::Task<bool> confirmerQuota(const SuiviQuota& quota);

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // --- Flow (saisie_page.cpp) ---
  void ouvrir();
  void commencer();
  void entrerDansLesQuestions(bool reprise = false);
  void montrer(const QuestionPlacee& question, bool erreur = false);
  void terminer();
  void differer(const Question& question);
  // Runs writes; false, with the message, on a project-file error.
  bool ecrire(const std::function<void()>& bloc);
  template <class T>
  std::optional<T> sansErreur(const std::function<T()>& lecture);
  QCoro::Task<> quitterQuestion();
  // Attaches, writes and deletes the replaced file in one transaction.
  void garderPiece(const Question& question, const FichierRecu& fichier);
  void noterLangue(const QString& pieceId);
  const Question* questionParId(const QString& id) const;

  // --- Views (saisie_vues.cpp) ---
  // Rebuilds the view at the next turn of the event loop.
  void actualiser();
  // The view of the state, which takes the place of the last one.
  QWidget* construire();
  QWidget* vueAvant();
  QWidget* vueQuestions();
  QWidget* vueFin();
  QWidget* vueErreur();
  QWidget* entete(const QString& titre, const QString& sousTitre, const QList<QWidget*>& actions);
  QWidget* bandeau();
  QWidget* corps(QWidget* contenu, QWidget* barre);
  QString titreEntretien() const;

  // --- Answer fields (saisie_champs.cpp) ---
  QWidget* champ(const Question& question);
  QWidget* champChoixUnique(const Question& question);
  QWidget* champChoixMultiple(const Question& question);
  QWidget* champClassement(const Question& question);
  QWidget* champTableau(const Question& question);
  QWidget* champEchelle(const Question& question);
  QWidget* champNombre(const Question& question);
  QWidget* champTexte(const Question& question);
  QWidget* champTexteEcrit(const Question& question);
  QWidget* champOral(const Question& question);
  QWidget* champGps(const Question& question);
  QWidget* champPhoto(const Question& question);
  QWidget* champAudio(const Question& question);
  QWidget* champSignature(const Question& question);
  QWidget* champPrecision(const Question& question);
  QWidget* valeurChoisie(const Question& question, std::function<void()> action, const QString& libelle,
                         const QString& icone, const std::optional<QString>& valeur);
  QWidget* etatGarde(const Question& question, const QString& icone, const QString& texte);
  // The picture of an attachment (at most 180 high), or a 48 by 48
  // thumbnail; none when its bytes are missing or do not decode.
  QWidget* image(const QString& pieceId, const QString& nom, bool vignette = false);

  // --- Attachments (saisie_pieces.cpp) ---
  QWidget* pieces(const Question& question);
  QList<QWidget*> lecteurs(const Question& question);
  QWidget* lecteur(const QString& pieceId, const QString& nomFichier);
  QWidget* choixLangue();
  QList<QWidget*> pendantEnregistrement();
  QWidget* ligneEnregistrement(const QString& texte);

  // A widget kept across rebuilds under a key (a text field, a player);
  // none when it must be made.
  QWidget* repris(const QString& cle);
  QWidget* garder(const QString& cle, QWidget* widget);

  QString chemin_;
  Appareil& appareil_;
  QString identifiantAppareil_;
  std::optional<QString> repondantId_;

  std::optional<FichierProjet> projet_;
  std::optional<Carnet> carnet_;
  std::optional<EntretienOuvert> ouvert_;
  Phase phase_ = Phase::avant;
  std::optional<QString> langueChoisie_;
  std::optional<bool> consentement_;
  bool rappelConsentement_ = false;
  std::optional<QString> courante_;
  bool montrerControle_ = false;
  bool nombreIllisible_ = false;
  std::optional<QString> message_;
  QString genreEtude_;
  QString langueAudio_ = QStringLiteral("fr");
  EcritureDifferee differee_;

  bool recherchePosition_ = false;
  bool positionEchouee_ = false;
  QHash<QString, bool> choixOral_;
  std::optional<TmTraits> traits_;
  QSizeF taillePad_;
  bool resigner_ = false;

  std::optional<ModeAudio> mode_;
  std::chrono::seconds temps_{0};
  // The recording clock: one second at a time, re-armed at each tick.
  std::unique_ptr<Minuterie> horloge_;
  void battre();
  QSet<QString> oraux_;
  std::optional<QString> carteEnregistrement_;
  QHash<QString, std::optional<QByteArray>> apercus_;

  bool large_ = true;
  QVBoxLayout* racine_;
  QPointer<QWidget> ligneControle_;
  ListeQuestions* liste_ = nullptr;
  TmReconstruction* reconstruction_;
};

template <class T>
std::optional<T> SaisiePage::sansErreur(const std::function<T()>& lecture) {
  try {
    return lecture();
  } catch (const ErreurProjet&) {
  } catch (const sqlite::ErreurSqlite&) {
  }
  return std::nullopt;
}

}  // namespace tessamuro

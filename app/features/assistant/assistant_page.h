// The screen on which a signed-in user talks with the AI assistant about one
// project or standalone questionnaire: the conversations kept by the backend
// (history, reopening, deletion), the project and topic of the conversation,
// the request with its attachments and voice note, and the job that produces
// each answer, polled every 3 seconds until it is done or has failed.
// Rules kept: after every wait the screen checks that it still exists before
// it changes anything or opens a dialog, so a reply that arrives after the
// close is dropped; a poll reply is applied only to the job it asked about,
// never after a later reply or once that job has ended, so an answer is
// appended once however polls overlap; a refused send keeps the text and the
// pieces in the composer; an opening code and a password are each asked at
// most once per screen and project, the code first, and forgotten on close.
// Every answer can be copied, saved as PDF or Word, added to the project's
// report as a part marked AI, and, when it proposes questions, merged into
// the chosen questionnaire (created first when none is chosen); each of these
// writes the project once, at its end, so a failure before leaves it as it was.
#pragma once

#include "design/couche.h"
#include "features/projet/protection_dialogues.h"
#include "projet/resume_projet.h"
#include "serveur/assistant_supabase.h"
#include "serveur/ia.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class Appareil;
class CompteSupabase;
class DepotProjets;
class FichierProjet;
class Minuterie;
class TmBarreHaute;
class TmBouton;
class TmBoutonIcone;
class TmControleurTexte;

// What the home screen hands to the assistant screen.
struct EntreesAssistantPage {
  AssistantSupabase* assistant = nullptr;
  // Only handed to the AI documents screen; may be null.
  ServiceIa* ia = nullptr;
  Appareil* appareil = nullptr;
  DepotProjets* projets = nullptr;
  // The folder of standalone questionnaires.
  QString questionnaires;
  // Only handed to the opening-code dialog.
  CompteSupabase* compte = nullptr;
  std::optional<QString> chemin;
  std::optional<PartieIa> partie;
  // Sent by itself after the first frame when not blank.
  std::optional<QString> demande;
  // Opens a project (`seul` false) or a standalone questionnaire; given only
  // when no project path is given.
  std::function<void(const QString& chemin, bool seul)> ouvrir;
};

class AssistantPage : public QWidget {
  Q_OBJECT

 public:
  enum class Disposition { compacte, moyenne, large };
  static constexpr int largeurMoyenne = 600;
  static constexpr int largeurLarge = 1024;
  static constexpr int largeurHistorique = 320;
  static constexpr int intervalleSuivi = 3000;
  // A text attachment is cut to this many characters.
  static constexpr qsizetype texteJointMax = 200000;
  // A long conversation shows its last messages first; the earlier ones
  // follow, this many at a time, once the end is on screen.
  static constexpr qsizetype messagesDOuverture = 24;
  static constexpr qsizetype messagesParEtape = 16;

  // A piece waiting for the next request, and the name its chip shows (a
  // text piece carries no name of its own: its file's name).
  struct PieceEnAttente {
    PieceIa piece;
    QString nom;
  };

  explicit AssistantPage(EntreesAssistantPage entrees, QWidget* parent = nullptr);
  ~AssistantPage() override;

  // The topic labels of the selector and the history.
  static QString libellePartie(PartieIa partie);
  // The layout a width gives.
  static Disposition dispositionPour(int largeur);

  // --- Dialogs, replaceable in tests ----------------------------------------------------
  // The opening code: true when a code was accepted.
  std::function<bool(const QString& chemin, const QString& nom, std::function<bool(const QString&)> verifier,
                     std::optional<QString> proprietaire)>
      demanderCode;
  // The password: the accepted one, or none when dismissed. Each password is
  // tried on a worker (a key derivation, a first check of a large file).
  std::function<std::optional<QString>(EssaiMotDePasseAilleurs essai, const QString& nom)> demanderMotDePasse;
  // The new project dialog (in its questionnaire mode when `questionnaire`):
  // the name and, in that mode, whether the questionnaire stands alone.
  std::function<std::optional<std::pair<QString, std::optional<bool>>>(const QString& nom, bool questionnaire)>
      demanderNom;
  // The delete dialog of a conversation titled so: true for yes.
  std::function<QCoro::Task<bool>(QString titre)> confirmerSuppression;

  // --- State ----------------------------------------------------------------------
  Disposition disposition() const { return disposition_; }
  const std::optional<QString>& cheminChoisi() const { return chemin_; }
  PartieIa partie() const { return partie_; }
  const QList<ResumeProjet>& resumes() const { return resumes_; }
  const QSet<QString>& cheminsQuestionnaires() const { return cheminsQuestionnaires_; }
  const QList<Discussion>& discussions() const { return discussions_; }
  const std::optional<Discussion>& discussionOuverte() const { return ouverte_; }
  const QList<MessageAssistant>& messages() const { return messages_; }
  const std::optional<Travail>& travail() const { return travail_; }
  const QList<PieceEnAttente>& pieces() const { return pieces_; }
  bool envoiEnCours() const { return envoi_; }
  bool enregistrement() const { return enregistrement_; }
  const std::optional<QString>& avis() const { return avis_; }
  // Set by a merge that added questions: the notice then offers to open it.
  const std::optional<QString>& cheminAOuvrir() const { return aOuvrir_; }
  TmControleurTexte& demande() const { return *demande_; }
  // Sending, or a job waiting or under way.
  bool occupe() const;
  bool suiviActif() const;
  // Readings of the history and poll replies finished so far (refused ones included).
  int lecturesDiscussions() const { return lecturesDiscussions_; }
  quint64 relecturesRecues() const { return relecturesRecues_; }
  // The AI documents screen while it is open.
  QWidget* pageDocuments() const { return documents_; }

  // --- Operations -------------------------------------------------------------------
  // The summary at the chosen path, if any.
  std::optional<ResumeProjet> projet() const;
  void lireProjets();
  QCoro::Task<> lireDiscussions();
  QCoro::Task<> envoyer();
  // Runs `action` on the chosen project's file, asking its opening code and
  // its password first when this screen has not had them; false (nothing
  // run) without a chosen project or when a dialog was dismissed. Errors of
  // the opening and of the action pass.
  bool avecProjet(const std::function<void(FichierProjet&, const ResumeProjet&)>& action);
  void nouvelle();
  QCoro::Task<> ouvrirDiscussion(Discussion discussion);
  // What a reopened conversation shows: its messages and job, followed.
  void montrerConversation(ConversationIa conversation);
  QCoro::Task<> supprimerDiscussion(Discussion discussion);
  // Creates a project or a standalone questionnaire, chooses it and gives
  // its summary; none when dismissed or failed (the notice then says why).
  std::optional<ResumeProjet> creer(bool seul, const QString& nomPropose = {});
  QCoro::Task<> joindre();
  QCoro::Task<> vocal();
  void retirerPiece(int index);
  void choisirProjet(const QString& valeur);
  void choisirPartie(PartieIa partie);
  void setAvis(std::optional<QString> avis, std::optional<QString> aOuvrir = std::nullopt);
  void montrerHistorique();
  void ouvrirDocuments();

  // --- Actions on an answer (assistant_actions.cpp) -----------------------------------------
  // The note line saved answers carry.
  static QString mentionIa();
  // The answer as plain text in the clipboard, its tables as tab-separated lines.
  void copier(const MessageAssistant& reponse);
  QCoro::Task<> pdf(MessageAssistant reponse);
  QCoro::Task<> word(MessageAssistant reponse);
  void ajouterRapport(MessageAssistant reponse);
  void ajouterQuestionnaire(MessageAssistant reponse);
  // The answer's document's title, else its first heading, else the open
  // conversation's title, else "Assistance avec IA".
  QString titreDe(const MessageAssistant& reponse) const;
  // The name offered for a questionnaire made to receive the proposal.
  static QString titrePropose(const MessageAssistant& reponse);
  // Today's local date as dd/mm/yyyy.
  static QString aujourdhui();
  // The file name a saved answer is offered under.
  static QString nomDeFichier(const QString& titre, const QString& extension);
  // The history sheet while it is shown.
  TmCoucheModale* feuilleHistorique() const { return feuille_; }

 signals:
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void installerDialogues();
  // The delete dialog of a conversation (assistant_vue.cpp).
  static QCoro::Task<bool> dialogueSuppression(QWidget* contexte, QString titre);

  // --- Following a job ---
  void suivre();
  // One tick of the poll timer: the next one is set before the poll starts.
  void tic();
  void arreterSuivi();
  QCoro::Task<> relire();
  void versLeBas();

  // --- Views (assistant_vue.cpp) ---
  void reconstruire();
  void majEntete();
  void majChoix();
  void majMessages();
  void ajouterVueMessage(const MessageAssistant& m);
  void majTravail();
  void majAvis();
  void majComposeur();
  void majHistorique();
  QWidget* historique(std::function<void()> apres);
  // Closes the history sheet (what a choice made in it does first).
  std::function<void()> fermerFeuille();
  QWidget* discussionVue();
  // An answer's view is named after its place in the messages.
  QWidget* message(const MessageAssistant& m, qsizetype index);
  // The row of buttons under an answer (assistant_actions.cpp).
  QWidget* boutonsReponse(const MessageAssistant& m, qsizetype index);
  QCoro::Task<> enregistrerReponse(MessageAssistant reponse, bool enWord);
  // Builds the next earlier messages above the list, then again later.
  void construireAnterieurs(int generation);
  QWidget* etatTravail();
  QWidget* composeur();

  EntreesAssistantPage entrees_;
  std::unique_ptr<DepotProjets> depotQuestionnaires_;
  std::unique_ptr<Minuterie> minuterie_;

  std::optional<QString> chemin_;
  PartieIa partie_ = PartieIa::general;
  QList<ResumeProjet> resumes_;
  QSet<QString> cheminsQuestionnaires_;
  QList<Discussion> discussions_;
  std::optional<Discussion> ouverte_;
  QList<MessageAssistant> messages_;
  std::optional<Travail> travail_;
  QList<PieceEnAttente> pieces_;
  bool envoi_ = false;
  bool enregistrement_ = false;
  std::optional<QString> avis_;
  std::optional<QString> aOuvrir_;
  QSet<QString> codesDonnes_;
  QHash<QString, QString> motsDePasse_;
  // Polls asked and the last one applied: an older reply is dropped.
  quint64 relecturesDemandees_ = 0;
  quint64 relectureAppliquee_ = 0;
  quint64 relecturesRecues_ = 0;
  int lecturesDiscussions_ = 0;
  bool premiereDemande_ = false;

  Disposition disposition_ = Disposition::large;
  TmControleurTexte* demande_;
  QStackedLayout* pile_;
  QWidget* principal_;
  TmBarreHaute* barre_ = nullptr;
  QWidget* corps_ = nullptr;
  QVBoxLayout* coucheVue_ = nullptr;
  QWidget* choix_ = nullptr;
  QWidget* zoneMessages_ = nullptr;
  QScrollArea* liste_ = nullptr;
  QVBoxLayout* coucheListe_ = nullptr;
  QWidget* carteTravail_ = nullptr;
  QWidget* zoneAvis_ = nullptr;
  QWidget* composeur_ = nullptr;
  QWidget* vuePieces_ = nullptr;
  TmBoutonIcone* joindre_ = nullptr;
  TmBoutonIcone* vocal_ = nullptr;
  TmBouton* envoyer_ = nullptr;
  QWidget* panneauHistorique_ = nullptr;
  QPointer<TmCoucheModale> feuille_;
  QPointer<QWidget> documents_;
  // The first message built in the list, and the list's rebuilds.
  qsizetype premierConstruit_ = 0;
  int generationListe_ = 0;
  // How far the list is scrolled from its end, kept when its height changes.
  int depuisLaFin_ = 0;
};

}  // namespace tessamuro

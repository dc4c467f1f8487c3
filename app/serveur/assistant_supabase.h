// The client of the conversational assistant: conversations, their messages
// and the long jobs that produce the answers are kept by the backend and
// reached through its server function "assistant" (one JSON object per call,
// with an "action"); the reference documents the AI reads before answering are
// rows of the table "documents_ia". Rules kept: every failure of the backend
// reaches the caller as ErreurIa with its refusal; a project bundle is sent
// only when the backend does not hold its fingerprint under its key; the
// client keeps no state, so the screen decides what may run at once.
#pragma once

#include "serveur/compte_supabase.h"
#include "serveur/ia.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace tessamuro {

// The topic of a conversation, sent and read by its member name.
enum class PartieIa { general, questionnaire, donnees, qualite, redaction, transcriptions };

QString nomPartie(PartieIa partie);
// The member named `nom`; `general` when none is.
PartieIa partieDe(const QString& nom);

// A document written by the AI.
struct DocumentIa {
  QString titre;
};

struct MessageAssistant {
  bool personne = false;  // false: the assistant's answer
  QString texte;
  std::optional<Json> questionnaire;  // a questionnaire proposed by the AI
  std::optional<DocumentIa> document;
  QStringList pieces;  // the names of the attached pieces, in order

  static MessageAssistant deJson(const Json& objet);
};

struct Discussion {
  QString id;
  QString titre;
  PartieIa partie = PartieIa::general;
  QString projetCle;  // the key of the project bundle the conversation is about
  QString projetNom;

  static Discussion deJson(const Json& objet);
};

// `attente` also stands for any state the client does not know.
enum class EtatTravail { attente, enCours, fait, echec };

struct Travail {
  QString id;
  EtatTravail etat = EtatTravail::attente;
  QString progression;
  QString erreur;  // the reason of a failed job, as the backend wrote it
  std::optional<MessageAssistant> message;  // the answer, once the job is done
};

// A project handed to the assistant; `contenu` is its bundle, when sent.
struct ProjetIa {
  QString cle;  // "app-" followed by the project's identifier
  QString nom;
  std::optional<Json> contenu;
};

// A reference document (a row of "documents_ia"); its text is not kept.
struct DocumentIntelligence {
  QString id;
  QString titre;
  QString consigne;  // how the AI should use the document
  qint64 longueur = 0;
  bool pourTous = false;  // offered to every user
  bool aMoi = false;      // the signed-in user owns it and may remove it

  static DocumentIntelligence deJson(const Json& ligne, const QString& moi);
};

// A conversation as reopened: its messages, and the job still producing its
// answer, if any.
struct ConversationIa {
  Discussion discussion;
  QList<MessageAssistant> messages;
  std::optional<Travail> travail;
};

// A message sent: its conversation and the job that will produce the answer.
struct EnvoiIa {
  Discussion discussion;
  QString travail;
};

class AssistantSupabase {
 public:
  // The longest reference text stored, in characters.
  static constexpr qsizetype longueurDocumentMax = 400000;

  // `compte` outlives the client. `delai` bounds each call of the function.
  explicit AssistantSupabase(CompteSupabase& compte, std::chrono::milliseconds delai = std::chrono::seconds(60))
      : compte_(compte), delai_(delai) {}

  QCoro::Task<QList<Discussion>> discussions();
  QCoro::Task<ConversationIa> messages(QString conversation);
  // `conversation` none: a new conversation.
  QCoro::Task<EnvoiIa> envoyer(std::optional<QString> conversation, PartieIa partie, QList<PieceIa> pieces,
                               std::optional<ProjetIa> projet, QString texte);
  QCoro::Task<Travail> travail(QString id);
  QCoro::Task<void> supprimer(QString conversation);

  // The user's own documents outside any project and those offered to all,
  // newest first.
  QCoro::Task<QList<DocumentIntelligence>> documents();
  QCoro::Task<void> ajouterDocument(QString consigne, QString texte, QString titre);
  QCoro::Task<void> retirerDocument(QString id);

  // The refusal of a backend error, with this client's codes.
  static RefusIa refus(const ErreurServeur& erreur);
  // A job read from its object, keeping the id asked for when given.
  static Travail travailDe(const Json& objet, const QString& id);

 private:
  QCoro::Task<Json> appel(Json action);
  QCoro::Task<Json> donnees(QString methode, OptionsDonnees options);
  QString moi() const;

  CompteSupabase& compte_;
  std::chrono::milliseconds delai_;
};

}  // namespace tessamuro

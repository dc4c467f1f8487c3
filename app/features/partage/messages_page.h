// The thread of team messages of one project online: the messages as the
// server returns them (the first one received at the bottom, just above the
// message field), each with its author, role, time and who has read it, and
// a field to write a new one. The screen polls the server every refresh
// period; every reading first marks the thread as read by the user.
// Rules kept: a reading that started before a later one never replaces the
// later one's thread, so a message just sent never vanishes behind an older
// answer; a quiet refresh that fails leaves the screen exactly as it was;
// one message is sent at a time, and a failed sending keeps the text.
#pragma once

#include "serveur/partage.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace tessamuro {

class ErreurServeur;
class PartageSupabase;
class TmBouton;
class TmControleurTexte;

namespace messages_page {

// The read receipt of a message read by `lecteurs` people in a team of
// `membres` members (the author's own reading aside).
QString recu(qint64 lecteurs, qint64 membres);
// The sentence of a server failure.
QString texteErreur(const ErreurServeur& erreur);

}  // namespace messages_page

class MessagesPage : public QWidget {
  Q_OBJECT

 public:
  // `partage` outlives the screen.
  MessagesPage(PartageSupabase& partage, QString projetId, QString projetNom, std::chrono::milliseconds periode,
               QWidget* parent = nullptr);
  ~MessagesPage() override;

  const FilMessages& fil() const { return fil_; }
  bool charge() const { return charge_; }
  const std::optional<QString>& erreur() const { return erreur_; }
  bool envoiEnCours() const { return envoi_; }
  TmControleurTexte& champ() const { return *texte_; }
  std::chrono::milliseconds periode() const { return periode_; }

  // Marks the thread read, then reads it; quietly, a server failure changes nothing.
  QCoro::Task<> lire(bool discret = false);
  // Sends the field's trimmed text, when there is one and no message is being sent.
  QCoro::Task<> envoyer();

 signals:
  // The back button.
  void fermee();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void actualiser();
  QWidget* corps();
  QWidget* bulle(const MessageProjet& message, qint64 autres);

  PartageSupabase& partage_;
  QString projetId_;
  QString projetNom_;
  std::chrono::milliseconds periode_;
  FilMessages fil_;
  bool charge_ = false;
  std::optional<QString> erreur_;
  bool envoi_ = false;
  // Readings are numbered as they start; only a later one replaces the thread.
  quint64 lecturesLancees_ = 0;
  quint64 lectureAppliquee_ = 0;
  QTimer* minuterie_;
  TmControleurTexte* texte_;
  QVBoxLayout* couche_;
  QPointer<QWidget> alerte_;
  QPointer<QWidget> corps_;
  TmBouton* bouton_;
};

}  // namespace tessamuro

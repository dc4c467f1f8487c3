// The reference documents the AI reads before answering: the list (the
// user's own and the courses offered to all), a form to add one from a title,
// an optional instruction, a pasted text and a chosen file, and removal of
// one's own. Office and text files become text here; PDF, images and audio
// are read by the AI task client, when there is one.
// Rules kept: after every wait the page checks that it still exists; a failed
// addition keeps what the user typed and chose; the page is made again
// through one TmReconstruction, which keeps the focus, the caret and the
// scroll offset, and deletes the body a tap replaces later, never inside it.
#pragma once

#include "design/genres.h"
#include "serveur/assistant_supabase.h"
#include "serveur/ia.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>


namespace tessamuro {

class Appareil;
class TmControleurTexte;
class TmReconstruction;

class DocumentsIaPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int largeurLarge = 1024;

  struct Message {
    QString texte;
    TmGenreAlerte genre = TmGenreAlerte::information;
  };

  // `ia` may be null: PDF, images and audio are then refused.
  DocumentsIaPage(AssistantSupabase* assistant, Appareil* appareil, ServiceIa* ia, QWidget* parent = nullptr);
  ~DocumentsIaPage() override;

  TmControleurTexte& titre() const { return *titre_; }
  TmControleurTexte& consigne() const { return *consigne_; }
  TmControleurTexte& texte() const { return *texte_; }
  // None while the list loads.
  const std::optional<QList<DocumentIntelligence>>& documents() const { return documents_; }
  const std::optional<Message>& message() const { return message_; }
  const std::optional<QString>& erreurTitre() const { return erreurTitre_; }
  // The chosen file's name, if any.
  std::optional<QString> fichier() const { return fichier_; }
  bool lecture() const { return lecture_; }
  int marge() const;

  QCoro::Task<> charger();
  QCoro::Task<> choisirFichier();
  QCoro::Task<> ajouter();
  QCoro::Task<> retirerDocument(QString id);

 signals:
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // Builds the page again now, keeping the user's place.
  void reconstruire();
  QWidget* page();
  QWidget* contenu();
  QWidget* carteDocument(const DocumentIntelligence& d);
  QWidget* formulaire();
  void montrer(QString texte, TmGenreAlerte genre);

  AssistantSupabase* assistant_;
  Appareil* appareil_;
  ServiceIa* ia_;
  TmControleurTexte* titre_;
  TmControleurTexte* consigne_;
  TmControleurTexte* texte_;
  std::optional<QList<DocumentIntelligence>> documents_;
  std::optional<QString> fichier_;
  QString texteFichier_;
  std::optional<PieceIa> aLire_;
  bool lecture_ = false;
  std::optional<Message> message_;
  std::optional<QString> erreurTitre_;
  bool large_ = false;

  TmReconstruction* reconstruction_;
};

}  // namespace tessamuro

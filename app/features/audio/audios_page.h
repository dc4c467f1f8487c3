// The recordings of a project (the audio attachments, without the voice notes
// made in the transcription screen): where each one stands on the road from
// sound to corpus text, a search and two filters, the bulk transcription on
// the device and with the AI, and the transcription and translation screen
// opened over the list.
//
// Rules kept here:
// - the project file is opened for one read or write and closed on every
//   path; a failed read replaces the content by one error;
// - a bulk action works on the whole list, whatever the filters, one
//   recording after the other; it reads each record afresh before it stores
//   it, and stops before its next recording once the screen is gone;
// - a recording that already has its "(IA)" corpus document is never sent
//   to the AI again by the bulk action.
#pragma once

#include "appareil.h"
#include "audio/traduction.h"
#include "features/audio/traduction_page.h"
#include "projet/piece_jointe.h"
#include "serveur/ia.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;
class TmControleurTexte;

class AudiosPage : public QWidget {
  Q_OBJECT

 public:
  struct Entrees {
    QString chemin;
    Appareil* appareil = nullptr;  // outlives the screen
    ServiceIa* ia = nullptr;       // none hides the AI actions
    std::optional<QString> projetId;
  };
  // A recording and its respondent, in the order of the project file.
  using Enregistrement = QPair<PieceJointe, std::optional<QString>>;

  explicit AudiosPage(Entrees entrees, QWidget* parent = nullptr);
  ~AudiosPage() override;

  // "Langue à préciser", "À traiter", "En cours", "Versé dans le corpus".
  static QString nomEtat(EtatAudio etat);

  // --- The state, as shown ---
  const QList<Enregistrement>& enregistrements() const { return enregistrements_; }
  TraductionAudio traductionDe(const QString& audioId) const;
  bool erreur() const { return erreur_; }
  bool large() const { return large_; }
  bool modelePresent() const { return modelePresent_; }
  const std::optional<QString>& progression() const { return progression_; }
  QString titre(const Enregistrement& e) const;
  // The status sentence of a record.
  QString etat(const TraductionAudio& t) const;
  bool garde(const Enregistrement& e) const;
  QList<Enregistrement> visibles() const;
  // The recordings the AI bulk action would send.
  QList<Enregistrement> sansTexte() const;
  TraductionPage* traductionOuverte() const { return ouverte_; }
  TmBarreHaute* entete() const { return entete_; }

  // --- Actions of the controls ---
  void rechercher(const QString& texte);
  void filtrerLangue(const std::optional<QString>& code);
  void filtrerEtat(const std::optional<EtatAudio>& etat);
  void ouvrir(const Enregistrement& e);
  QCoro::Task<> transcrireTout();
  QCoro::Task<> transcrireToutIa();

  // The AI bulk confirmation, replaceable in tests: true to go on.
  std::function<QCoro::Task<bool>(int nombre)> confirmerIa;

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  // One recording of a bulk action, copied so that the action can finish it
  // after the screen has gone.
  struct Travail {
    PieceJointe piece;
    std::optional<QString> repondant;
    QString titre;
    QString langue;
  };
  QList<Travail> travailAppareil() const;
  QList<Travail> travailIa() const;
  static bool garderTexteIa(const QString& chemin, const Travail& w, const QString& texte, const QString& auteur);

  void lire();
  QString titreEn(const Enregistrement& e, bool francais) const;
  QCoro::Task<> verifierModele();
  void fermerTraduction();
  void reconstruire();
  void reconstruireListe();
  QWidget* carte(const Enregistrement& e);

  Entrees e_;
  Appareil& appareil_;
  QList<Enregistrement> enregistrements_;
  QHash<QString, TraductionAudio> traductions_;
  QHash<QString, qint64> numeros_;
  QHash<QString, QString> libelles_;
  // Titles of the corpus documents, to find the "(IA)" ones.
  QSet<QString> titresDocuments_;
  bool erreur_ = false;
  bool large_ = true;
  std::optional<QString> progression_;
  bool modelePresent_ = false;
  QString recherche_;
  std::optional<QString> langue_;
  std::optional<EtatAudio> etat_;

  TmControleurTexte* champRecherche_;
  QStackedLayout* pile_;
  QWidget* liste_;
  TmBarreHaute* entete_;
  QVBoxLayout* racine_;
  QPointer<QWidget> corps_;
  QPointer<QWidget> cartes_;
  QPointer<TraductionPage> ouverte_;
};

}  // namespace tessamuro

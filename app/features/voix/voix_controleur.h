// What runs the voice mode: it records the microphone, transcribes on the
// device, understands the phrase, acts on the screen through the
// accessibility tree or the home screen's registry, and answers aloud. Every
// failure ends in a spoken sentence, never in an error screen; a failure of
// the speech output leaves the sentence shown in the bar.
// Everything runs on the interface thread; the waits (recording,
// transcription, download, the short pauses that let a new screen be built)
// are asynchronous, and each step checks, when it resumes, that the
// controller still exists.
#pragma once

#include "accessibilite/commandes_vocales.h"
#include "projet/enregistrements.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tessamuro {

class Appareil;

enum class EtatVoix { repos, ecouteCommande, ecouteDictee, comprend, telecharge };

// The application's page stack as the voice mode reaches it; an empty
// function means that there is no navigator.
struct CleNavigation {
  std::function<bool()> peutRevenir;
  // Asks the current screen to go back; it may refuse.
  std::function<void()> revenir;
  // Back to the first screen.
  std::function<void()> revenirAuDebut;
};

class VoixControleur : public QObject {
  Q_OBJECT

 public:
  // How long a listening lasts when Done is not tapped.
  static constexpr int dureeEcoute = 10000;

  VoixControleur(Appareil* appareil, CleNavigation cleNavigation, QObject* parent = nullptr);
  ~VoixControleur() override;

  EtatVoix etat() const { return etat_; }
  QString message() const { return message_; }
  std::optional<double> progression() const { return progression_; }
  bool modeleAProposer() const { return modeleAProposer_; }
  QWidget* champRetenu() const { return champRetenu_; }
  // True while the remembered text field is still shown.
  bool champChoisi() const;

  // Shows and says a text in `langue` ("fr" or "en").
  QCoro::Task<> dire(QString texte, QString langue);
  QCoro::Task<> taire();
  QCoro::Task<> lireEcran(QString langue);
  // Speak or Dictate: starts listening at rest, finishes while listening.
  QCoro::Task<> basculerEcoute(QString langue, bool dictee = false);
  QCoro::Task<> executer(CommandeVocale commande, QString phrase, QString langue);
  QCoro::Task<> telechargerModele(QString langue);

 signals:
  void changed();

 private:
  void _suivreChamp(QWidget* nouveau);
  void _changer(EtatVoix etat, std::optional<QString> message = std::nullopt);
  QCoro::Task<> _finir(QString langue);
  QCoro::Task<> _ecrire(QString texte, QString langue);
  std::optional<QString> _projetNomme(const QString& argument) const;
  void _accueil();
  // Announces the new screen: the tapped element's text and the first heading.
  QCoro::Task<> _apres(QString langue, QString touche = {});

  Appareil* appareil_;
  CleNavigation cleNavigation_;
  EtatVoix etat_ = EtatVoix::repos;
  QString message_;
  std::optional<double> progression_;
  bool modeleAProposer_ = false;
  // A tap that is checking the device and the model before listening.
  bool enPreparation_ = false;
  std::unique_ptr<Minuterie> minuterie_;
  QPointer<QWidget> champRetenu_;
  QMetaObject::Connection focus_;
};

namespace voix_controleur {

// A pause on the interface's event loop (the timers of tests).
QCoro::Task<> pause(int millisecondes);
// The language of speech for the interface language: "fr" or "en".
QString langueCourante();

}  // namespace voix_controleur

}  // namespace tessamuro

/*
 * Places the application above a voice bar and links that bar to a VoixControleur. Each `changed`
 * signal from the controller runs actualiser, which rebuilds the whole set of bar values from the
 * current state; taps on the bar go back to the controller through the callbacks in that set. The
 * greeting is queued by showEvent and spoken by direAccueil, with two flags between them to keep
 * it from being repeated.
 */
#include "features/voix/mode_vocal.h"

#include "appareil.h"
#include "design/barre_vocale.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

ModeVocal::ModeVocal(Appareil* appareil, CleNavigation cleNavigation, QWidget* enfant, QWidget* parent)
    : QWidget(parent),
      appareil_(appareil),
      voix_(new VoixControleur(appareil, std::move(cleNavigation), this)),
      enfant_(enfant),
      barre_(new TmBarreVocale) {
  setObjectName(QStringLiteral("mode-vocal"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // The stretch of 1 gives the application all the height that the bar does not need.
  if (enfant) l->addWidget(enfant, 1);
  // No on-screen keyboard on the desktop: nothing is added below the bar.
  l->addWidget(barre_);
  connect(voix_, &VoixControleur::changed, this, &ModeVocal::actualiser);
  actualiser();
}

ModeVocal::~ModeVocal() {
  // The device is not owned here and may still be speaking when this widget goes.
  if (appareil_) appareil_->arreterParole();
}

QWidget* ModeVocal::rendreEnfant() {
  QWidget* enfant = enfant_;
  if (enfant) {
    layout()->removeWidget(enfant);
    // Without this the application would remain a child and be deleted along with this widget.
    enfant->setParent(nullptr);
  }
  enfant_ = nullptr;
  return enfant;
}

void ModeVocal::actualiser() {
  VoixControleur* v = voix_;
  const EtatVoix etat = v->etat();
  TmBarreVocale::Valeurs valeurs;
  valeurs.textes = TextesBarreVocale::courants();
  valeurs.message = v->message();
  valeurs.surParler = [v] { v->basculerEcoute(voix_controleur::langueCourante()); };
  // The callback is set only when there is a field to write in, or while dictating, because the
  // same button then ends the dictation.
  if (v->champChoisi() || etat == EtatVoix::ecouteDictee)
    valeurs.surDicter = [v] { v->basculerEcoute(voix_controleur::langueCourante(), true); };
  valeurs.surLire = [v] { v->lireEcran(voix_controleur::langueCourante()); };
  valeurs.surSilence = [v] { v->taire(); };
  if (v->modeleAProposer() && etat == EtatVoix::repos)
    valeurs.surTelecharger = [v] { v->telechargerModele(voix_controleur::langueCourante()); };
  valeurs.ecouteCommande = etat == EtatVoix::ecouteCommande;
  valeurs.ecouteDictee = etat == EtatVoix::ecouteDictee;
  valeurs.occupe = etat == EtatVoix::comprend || etat == EtatVoix::telecharge;
  valeurs.progression = v->progression();
  barre_->actualiser(std::move(valeurs));
}

void ModeVocal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The second flag covers a widget shown again before the timer has fired.
  if (accueilDit_ || accueilPrevu_) return;
  accueilPrevu_ = true;
  // After the first frame, and only if the voice mode is still shown.
  QTimer::singleShot(0, this, &ModeVocal::direAccueil);
}

void ModeVocal::direAccueil() {
  if (accueilDit_ || !isVisible()) {
    // Hidden in the meantime: clearing the flag lets the next showEvent queue the greeting again.
    accueilPrevu_ = false;
    return;
  }
  accueilDit_ = true;
  const QString langue = voix_controleur::langueCourante();
  voix_->dire(langue == QLatin1String("en")
                  ? QString::fromUtf8("Low-vision mode. At the bottom of the screen: Speak to give a command, Dictate "
                                      "to write, Read to hear the screen, Quiet to stop me. Say “help” for the list of "
                                      "commands.")
                  : QString::fromUtf8("Mode malvoyant. En bas de l'écran : Parler pour donner une commande, Dicter pour "
                                      "écrire, Lire pour entendre l'écran, Silence pour me faire taire. Dites « aide » "
                                      "pour la liste des commandes."),
              langue);
}

}  // namespace tessamuro

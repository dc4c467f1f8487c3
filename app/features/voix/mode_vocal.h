// The voice mode of the low-vision setting: the application above the voice
// bar, with the accessibility tree kept built for as long as it is shown. It
// greets the user once, the first time it is shown, and stops the voice when
// it goes away.
#pragma once

#include "accessibilite/lecteur_ecran.h"
#include "features/voix/voix_controleur.h"

#include <QPointer>
#include <QWidget>

namespace tessamuro {

class Appareil;
class TmBarreVocale;

class ModeVocal : public QWidget {
  Q_OBJECT

 public:
  ModeVocal(Appareil* appareil, CleNavigation cleNavigation, QWidget* enfant, QWidget* parent = nullptr);
  ~ModeVocal() override;

  VoixControleur& voix() { return *voix_; }
  TmBarreVocale* barre() const { return barre_; }
  QWidget* enfant() const { return enfant_; }
  // Gives the application back (the low-vision setting turned off); the
  // caller owns it from then on.
  QWidget* rendreEnfant();
  // Reads the bar's texts again (the language changed).
  void actualiser();
  bool accueilDit() const { return accueilDit_; }

 protected:
  void showEvent(QShowEvent*) override;

 private:
  void direAccueil();

  GardeAccessibilite garde_;
  Appareil* appareil_;
  VoixControleur* voix_;
  QPointer<QWidget> enfant_;
  TmBarreVocale* barre_;
  bool accueilDit_ = false;
  bool accueilPrevu_ = false;
};

}  // namespace tessamuro

// The voice bar of the low-vision mode: a band across the bottom of every
// screen with the last message said, the download of the voice recognition
// when it is offered, and four large buttons (Speak, Dictate, Read, Quiet),
// each an icon above a one-line label and one button for screen readers with
// its spoken name. The bar never takes the focus from a click, so that the
// text field being written keeps it.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"

#include <functional>
#include <optional>

namespace tessamuro {

class TmBouton;
class TmProgression;
class TmTexte;

// The twelve texts of the bar in the interface language.
struct TextesBarreVocale {
  QString nomBarre, parler, parlerAide, finir, finirAide, dicter, dicterAide, lire, lireAide, silence, silenceAide,
      telecharger;

  static TextesBarreVocale courants();
};

// One button of the bar: an icon above a label; drawn filled while active.
class TmBoutonVoix : public TmSuivi<QAbstractButton>, public TmSemantique {
  Q_OBJECT

 public:
  explicit TmBoutonVoix(QWidget* parent = nullptr);

  // `nom` is the spoken name; without an action the button is disabled.
  void definir(const QString& icone, const QString& libelle, const QString& nom, std::function<void()> action,
               bool actif);
  QString icone() const { return icone_; }
  QString libelle() const { return text(); }
  bool actif() const { return actif_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Button; }
  QString nomSemantique() const override { return nom_; }
  void etatSemantique(QAccessible::State& etat) const override { etat.pressed = actif_; }
  bool activable() const override { return true; }
  void activer() override { click(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_;
  QString nom_;
  std::function<void()> action_;
  bool actif_ = false;
};

class TmBarreVocale : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  struct Valeurs {
    TextesBarreVocale textes;
    QString message;
    std::function<void()> surParler;
    // None while no text field is chosen.
    std::function<void()> surDicter;
    std::function<void()> surLire;
    std::function<void()> surSilence;
    // None unless the download is offered.
    std::function<void()> surTelecharger;
    bool ecouteCommande = false;
    bool ecouteDictee = false;
    // Transcribing or downloading.
    bool occupe = false;
    // The download's progress, none when no download runs.
    std::optional<double> progression;
  };

  explicit TmBarreVocale(QWidget* parent = nullptr);

  void actualiser(Valeurs valeurs);
  const Valeurs& valeurs() const { return v_; }

  TmBoutonVoix* parler() const { return parler_; }
  TmBoutonVoix* dicter() const { return dicter_; }
  TmBoutonVoix* lire() const { return lire_; }
  TmBoutonVoix* silence() const { return silence_; }
  TmBouton* telecharger() const { return telecharger_; }
  TmTexte* message() const { return message_; }
  TmProgression* progression() const { return progression_; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Grouping; }
  QString nomSemantique() const override { return v_.textes.nomBarre; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Valeurs v_;
  TmTexte* message_;
  TmProgression* progression_;
  TmBouton* telecharger_;
  TmBoutonVoix* parler_;
  TmBoutonVoix* dicter_;
  TmBoutonVoix* lire_;
  TmBoutonVoix* silence_;
};

}  // namespace tessamuro

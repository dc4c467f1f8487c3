// The drop-down choice `TmSelecteur` over its options `TmOption`. Values are
// carried as QVariant and compared with their type's equality, so one class
// serves selectors over texts, flags, numbers and enumerations
// (`TmOption::de(Role::lecteur, "Lecteur")`).
//
// The field shows the caller's value when some option holds it, else nothing
// and the hint; a choice is reported with the option's value (never without
// one) and the field keeps showing it until the caller gives a new value.
#pragma once

#include "design/composant.h"

#include <QColor>
#include <QComboBox>
#include <QVariant>

#include <functional>

namespace tessamuro {

class TmTexte;

struct TmOption {
  QVariant valeur;
  QString nom;
  QString icone;

  bool operator==(const TmOption&) const = default;

  template <class T>
  static TmOption de(const T& valeur, const QString& nom, const QString& icone = {}) {
    return {QVariant::fromValue(valeur), nom, icone};
  }
};

class TmSelecteur : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmSelecteur(const QString& libelle, QWidget* parent = nullptr);

  void setLibelle(const QString& libelle);
  // The same options again keep the rows made for them.
  void setOptions(const QList<TmOption>& options);
  // An invalid QVariant, or a value no option holds, shows nothing selected.
  void setValeur(const QVariant& valeur);
  void setSurChangement(std::function<void(const QVariant&)> surChangement);
  void setLibelleAuDessus(bool dessus);
  void setAide(const QString& aide);
  // The width it asks for, whatever its options; a narrower column gets it
  // narrower (down to a few letters of its text), never wider.
  void setLargeurVoulue(int largeur);

  QSize sizeHint() const override;

  // The choice as the field shows it: its lines joined by line breaks when
  // the field is narrow, cut with an ellipsis only when three do not hold it.
  QString texteAffiche() const;
  // The width that shows the current choice on one line.
  int largeurDuChoix() const;
  // The index of the option shown, -1 when none.
  int indexAffiche() const;
  QComboBox* liste() const;

 signals:
  void choisi(const QVariant& valeur);

 protected:
  void actualiserTheme() override;

 private:
  class Liste;
  void remplir();

  QString libelle_;
  QList<TmOption> options_;
  QVariant valeur_;
  QString identite_;
  bool lignesAJour_ = false;
  QColor couleurLignes_;
  std::function<void(const QVariant&)> surChangement_;
  TmTexte* etiquette_;
  Liste* liste_;
  int largeurVoulue_ = 0;
};

}  // namespace tessamuro

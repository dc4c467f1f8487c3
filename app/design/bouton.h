// The text button `TmBouton` in its four kinds and the icon button
// `TmBoutonIcone`. Both are disabled exactly when they have no action: a
// button without action is shown greyed and ignores presses and keys.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/genres.h"

#include <functional>

namespace tessamuro {

class TmBouton : public TmSuivi<QAbstractButton> {
  Q_OBJECT

 public:
  TmBouton(const QString& libelle, TmGenreBouton genre, QWidget* parent = nullptr);

  QString libelle() const { return text(); }
  void setLibelle(const QString& libelle);
  TmGenreBouton genre() const { return genre_; }
  void setGenre(TmGenreBouton genre);
  // Called on press; without one the button is disabled.
  void setAction(std::function<void()> action);
  bool aUneAction() const { return static_cast<bool>(action_); }
  QString icone() const { return icone_; }
  void setIcone(const QString& icone);
  void setGrand(bool grand);
  void setIconeApres(bool apres);
  void setPleineLargeur(bool pleine);
  bool pleineLargeur() const { return pleineLargeur_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Narrower than its text, the button takes more lines (three at most)
  // rather than cut its words; only what they cannot hold ends in an ellipsis.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;

  // The text as drawn in the current width (cut with an ellipsis when too
  // long; its lines joined by line breaks when it takes more than one).
  QString texteAffiche() const;
  // Where the icon and the text are drawn, for the current width.
  QRect zoneIcone() const;
  QRect zoneTexte() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void actualiserTheme() override;

 private:
  struct Disposition {
    QRect icone, texte;
    QStringList lignes;
    QString texteAffiche;
  };
  Disposition disposer() const;
  TmTypo typo() const;
  int hauteurBase() const;
  // The lines of the text in a button that wide, at most `lignesMax`.
  QStringList lignes(int largeur, int lignesMax) const;

  TmGenreBouton genre_;
  std::function<void()> action_;
  QString icone_;
  bool grand_ = false;
  bool iconeApres_ = false;
  bool pleineLargeur_ = false;
  // The lines of the height last asked for, at the width the button then had.
  mutable int lignesDemandees_ = 1;
};

class TmBoutonIcone : public TmSuivi<QAbstractButton> {
  Q_OBJECT

 public:
  // `nom` is the tooltip and the accessible name.
  TmBoutonIcone(const QString& icone, const QString& nom, QWidget* parent = nullptr);

  QString icone() const { return icone_; }
  void setIcone(const QString& icone);
  QString nom() const { return accessibleName(); }
  void setNom(const QString& nom);
  void setAction(std::function<void()> action);
  // The role of the glyph's colour (`onSurfaceVariant` unless told).
  void setCouleurIcone(TmCouleur role);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString icone_;
  std::function<void()> action_;
  TmCouleur couleurIcone_ = TmCouleur::onSurfaceVariant;
};

// A button that shows whether it is the chosen one (a tab, a language, a
// destination): screen readers meet it with its role and selected state.
class TmBoutonChoix : public TmSuivi<QAbstractButton>, public TmSemantique {
  Q_OBJECT

 public:
  TmBoutonChoix(const QString& texte, QAccessible::Role role, QWidget* parent = nullptr);

  void setSelectionne(bool selectionne);
  bool selectionne() const { return selectionne_; }

  QAccessible::Role roleSemantique() const override { return role_; }
  void etatSemantique(QAccessible::State& etat) const override;
  bool activable() const override { return true; }
  void activer() override { click(); }

 protected:
  bool selectionne_ = false;

 private:
  QAccessible::Role role_;
};

}  // namespace tessamuro

// The inline message box `TmAlerte` and the empty-state panel `TmEtatVide`.
// An alert places its actions beside the message from a width of 640 on and
// under it below that width; it is announced to screen readers when shown and
// whenever its text changes.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/genres.h"

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace tessamuro {

class TmBoutonIcone;
class TmFlux;
class TmIcone;
class TmTexte;

class TmAlerte : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  static constexpr int largeurActionsALaSuite = 640;

  TmAlerte(const QString& texte, TmGenreAlerte genre, QWidget* parent = nullptr);

  void setTexte(const QString& texte);
  QString texte() const;
  void setTitre(const QString& titre);
  QString titre() const;
  void setActions(const QList<QWidget*>& actions);
  void setIcone(const QString& icone);
  void setGenre(TmGenreAlerte genre);
  TmGenreAlerte genre() const { return genre_; }
  void setLibelleFermer(const QString& libelle);
  // Shows a close button that calls it; without one the row ends with a gap.
  void setSurFermeture(std::function<void()> surFermeture);

  static QString iconeDe(TmGenreAlerte genre);
  static TmCouleur couleurDe(TmGenreAlerte genre);
  // Whether the actions stand under the message (narrow) or beside it.
  bool actionsSousLeMessage() const { return actionsDessous_; }
  TmBoutonIcone* boutonFermer() const { return fermer_; }
  QWidget* finDeRangee() const;
  QColor fond() const;

  QAccessible::Role roleSemantique() const override { return QAccessible::AlertMessage; }
  QString nomSemantique() const override;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  void placerActions();

  TmGenreAlerte genre_;
  QString icone_;
  QString libelleFermer_;
  QHBoxLayout* rangee_;
  QVBoxLayout* colonne_;
  TmIcone* glyphe_;
  TmTexte* titre_;
  TmTexte* message_;
  QWidget* actions_;
  TmFlux* flux_;
  TmBoutonIcone* fermer_;
  QWidget* espace_;
  bool actionsDessous_ = true;
  bool place_ = false;
  int hauteurDemandee_ = 0;
};

class TmEtatVide : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmEtatVide(const QString& icone, const QString& titre, QWidget* parent = nullptr);

  void setTexte(const QString& texte);
  // Usually a TmBouton; the panel takes ownership.
  void setAction(QWidget* action);

 private:
  class Pastille;
  QVBoxLayout* colonne_;
  Pastille* pastille_;
  TmTexte* titre_;
  TmTexte* texte_;
  QWidget* action_ = nullptr;
};

// A short notice floating at the bottom of `hote` for four seconds; a new
// one replaces the former. Named "avis".
TmAlerte* montrerAvis(QWidget* hote, const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);

}  // namespace tessamuro

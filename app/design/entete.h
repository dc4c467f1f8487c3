// The page header `TmBarreHaute` and the blocks of the side bar: the product
// mark `TmMarque`, the open project's card `TmCarteProjetActif` and the
// one-line storage or sync state `TmEtatSync`.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"

#include <functional>

namespace tessamuro {

class TmRangeeRepliable;
class TmTexte;

class TmBarreHaute : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  explicit TmBarreHaute(const QString& titre, QWidget* parent = nullptr);

  void setTitre(const QString& titre);
  void setSousTitre(const QString& sousTitre);
  // The leading element (back button, logo); the header takes ownership.
  void setDebut(QWidget* debut);
  void setActions(const QList<QWidget*>& actions);
  void setCompact(bool compact);

  TmTexte* titre() const { return titre_; }
  QWidget* colonneTitre() const { return colonne_; }
  // The page background without a border in the compact layout.
  bool fusionneAvecLaPage() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void actualiserTheme() override;

 private:
  void disposer();
  // Where the actions go under the title: when the title and subtitle
  // would no longer hold on their line beside them.
  void seuilRepli();

  bool compact_ = false;
  bool replie_ = false;
  TmRangeeRepliable* rangee_;
  QWidget* debut_ = nullptr;
  QWidget* espaceDebut_;
  QWidget* colonne_;
  TmTexte* titre_;
  TmTexte* sousTitre_;
  QList<QWidget*> actions_;
};

class TmMarque : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  // Every use passes "Tessamuro", "by Varnolie" and 36.
  TmMarque(const QString& nom, const QString& mention, int taille = 36, QWidget* parent = nullptr);

 private:
  class Logo;
};

class TmCarteProjetActif : public TmSuivi<QAbstractButton> {
  Q_OBJECT

 public:
  TmCarteProjetActif(const QString& surtitre, const QString& nom, const QString& infobulle,
                     std::function<void()> action, QWidget* parent = nullptr);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  TmTexte* surtitre_;
  TmTexte* nom_;
  std::function<void()> action_;
};

class TmEtatSync : public QWidget {
  Q_OBJECT

 public:
  TmEtatSync(const QString& icone, const QString& texte, QWidget* parent = nullptr);
};

}  // namespace tessamuro

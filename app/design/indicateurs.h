// Small read-only indicators: the label chip `TmEtiquette`, the progress bar
// `TmProgression` (its value is clamped to 0..1 and turns to the success
// colour when full), the five-segment step indicator `TmPas` and the turning
// wheel of a wait of unknown length `TmRoue`.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/genres.h"

#include <QFont>
#include <QString>

class QVBoxLayout;

namespace tessamuro {

class TmEtiquette : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmEtiquette(const QString& texte, TmGenreEtiquette genre, QWidget* parent = nullptr);

  QString texte() const { return texte_; }
  void setTexte(const QString& texte);
  QString icone() const { return icone_; }
  void setIcone(const QString& icone);
  TmGenreEtiquette genre() const { return genre_; }
  void setGenre(TmGenreEtiquette genre);

  // Background and text colours of a kind.
  static std::pair<TmCouleur, TmCouleur> couleursDe(TmGenreEtiquette genre);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Narrower than its text, the label takes a second line.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  // The text as drawn, its lines joined by line breaks; cut with an
  // ellipsis only when two lines cannot hold it.
  QString texteAffiche() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  int largeurNaturelle() const;
  QStringList lignes(int largeur, int lignesMax) const;
  void oublierMesures() const;

  QString texte_;
  QString icone_;
  TmGenreEtiquette genre_;
  int lignesDemandees_ = 1;
  // The lines of the last few widths asked: a label in a row is measured at
  // several widths before it is drawn.
  struct Coupe {
    int place = -1;
    int lignesMax = 0;
    QFont police;
    QStringList lignes;
  };
  static constexpr int coupesGardees = 4;
  mutable Coupe coupes_[coupesGardees];
  mutable int plusAncienneCoupe_ = 0;
};

class TmProgression : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  explicit TmProgression(double valeur = 0, QWidget* parent = nullptr);

  void setValeur(double valeur);
  // The clamped fraction that is drawn (a value that is not a number draws empty).
  double valeur() const { return valeur_; }
  // `succes` once full, else `primary`.
  TmCouleur couleurRemplie() const;

  QSize sizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::ProgressBar; }
  QString nomSemantique() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double valeur_ = 0;
};

class TmPas : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmPas(int faits, const QString& nom, QWidget* parent = nullptr);

  static constexpr int segments = 5;
  void setFaits(int faits);
  int faits() const { return faits_; }
  // Whether segment i (1 to 5) is filled.
  bool segmentRempli(int i) const { return faits_ >= i; }
  void setNom(const QString& nom);

  QSize sizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::ProgressBar; }
  QString nomSemantique() const override { return nom_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int faits_ = 0;
  QString nom_;
};

// A wheel that turns while something of unknown length is under way; 40 square.
class TmRoue : public QWidget {
 public:
  explicit TmRoue(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  double angle_ = 0;
};

// A reading under way, in the middle of the room it will fill: the wheel
// (named `nomRoue`) over its sentence.
void ajouterLecture(QVBoxLayout* couche, const QString& texte, const QString& nomRoue);

}  // namespace tessamuro

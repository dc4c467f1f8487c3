// Sound drawn as bars: the waveform of a recording with its played part and
// its position (`TmOndeSonore`, a slider that seeks by tap, drag, arrow keys
// and the screen readers' increase and decrease actions), the live level of
// the microphone (`TmOndeDirecte`), and a tappable timed sentence
// (`TmPhraseHorodatee`).
//
// Rules kept here:
// - bars are levels from 0 to 1, drawn in a band 48 high across the width;
//   no bars at all draws 60 placeholder bars, an empty list draws nothing;
// - a component repaints only when its bars, its position or its colour
//   changes, so a position reported many times a second costs nothing when
//   it does not move.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/zones.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro {

namespace onde_sonore {

inline constexpr int hauteurBande = 48;
// Bars drawn when a waveform is not known yet, and bars of the live level.
inline constexpr int barresAttente = 60;
// The step of the increase and decrease actions, as a fraction.
inline constexpr double pasReglage = 0.05;

// Paints bars in `bande`: each centred in its slot, played (in `jouee`) when
// the middle of its slot is at most `position` (0 to 1), then the position line.
void peindre(QPainter& p, const QRectF& bande, const std::optional<QList<double>>& barres, double position,
             const QColor& jouee, const QColor& nonJouee);

// The position under x in a band of that width, clamped to 0..1.
double fractionA(double x, double largeur);

}  // namespace onde_sonore

class TmOndeSonore : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  struct Parametres {
    std::optional<QList<double>> barres;
    double position = 0;                 // clamped to 0..1 when drawn
    std::function<void(double)> aller;   // receives a fraction 0..1; none: no seeking
    QString libelle;                     // spoken label
    QString valeur;                      // spoken value
    std::optional<QString> valeurAugmentee;  // spoken value after an increase; the value when none
    std::optional<QString> valeurDiminuee;
  };

  explicit TmOndeSonore(Parametres parametres, QWidget* parent = nullptr);

  const Parametres& parametres() const { return p_; }
  void setBarres(const std::optional<QList<double>>& barres);
  void setPosition(double position);
  void setAller(std::function<void(double)> aller);
  void setValeurs(const QString& valeur, const std::optional<QString>& augmentee,
                  const std::optional<QString>& diminuee);
  // The position as drawn.
  double position() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Slider; }
  QString nomSemantique() const override { return p_.libelle; }
  // Seeking needs `aller`; without it only the value is told.
  bool reglable() const override { return static_cast<bool>(p_.aller); }
  QString valeurSemantique() const override { return p_.valeur; }
  QString valeurApres(bool augmenter) const override;
  void regler(bool augmenter) override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void allerA(double fraction);

  Parametres p_;
};

class TmOndeDirecte : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmOndeDirecte(const QList<double>& niveaux, const QString& libelle, QWidget* parent = nullptr);

  void setNiveaux(const QList<double>& niveaux);
  // The 60 bars drawn: zeros for the missing levels, then the latest levels,
  // the newest on the right.
  QList<double> barres() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::Animation; }
  QString nomSemantique() const override { return libelle_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  QList<double> niveaux_;
  QString libelle_;
};

// A row at least 48 high: a play icon, the time stamp in a column 48 wide,
// then the sentence; one button for screen readers.
class TmPhraseHorodatee : public TmZoneTactile {
  Q_OBJECT

 public:
  struct Parametres {
    QString horodatage;
    QString texte;
    QString libelle;  // spoken label
    std::function<void()> action;
  };

  explicit TmPhraseHorodatee(Parametres parametres, QWidget* parent = nullptr);
};

}  // namespace tessamuro

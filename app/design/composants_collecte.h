// Components of data collection: an answer to choose (`TmChoix` with its
// mark `TmCoche`), the numbered buttons of a scale (`TmEchelle`), the pad on
// which a respondent signs (`TmSignature`), the entry screen's banner
// (`TmBandeau`), a key figure (`TmChiffre`) and the small column chart of the
// last days (`TmBarres`). `composants_collecte::imageDeSignature` turns the
// strokes of a signature into the PNG picture that is kept with the interview.
//
// None of them reads the compact-layout marker: the caller picks the denser
// variants through `compact`.
#pragma once

#include "design/zones.h"
#include "systeme/couleurs.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

class QPainter;

namespace tessamuro {

class TmBouton;
class TmTexte;
class TmIcone;

// A stroke: points in logical pixels from the drawing area's top-left corner,
// in the order they were drawn. A signature is a list of strokes.
using TmTrait = QList<QPointF>;
using TmTraits = QList<TmTrait>;

// The mark at the start of an answer.
class TmCoche : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  enum class Contenu { rien, rang, point, coche };

  TmCoche(bool choisi, bool rond, std::optional<int> rang, QWidget* parent = nullptr);

  static Contenu contenuPour(bool choisi, bool rond, std::optional<int> rang);
  Contenu contenu() const { return contenuPour(choisi_, rond_, rang_); }
  bool rond() const { return rond_; }
  TmCouleur fond() const;

  QSize sizeHint() const override { return {20, 20}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool choisi_;
  bool rond_;
  std::optional<int> rang_;
};

class TmChoix : public TmZoneTactile {
  Q_OBJECT

 public:
  struct Parametres {
    QString texte;
    bool choisi = false;
    std::function<void()> action;  // absent: the row is inert
    bool multiple = false;         // square mark rather than a circle
    std::optional<int> rang;       // given for every answer of a ranking (0: not ranked yet)
    bool compact = false;
  };

  explicit TmChoix(Parametres parametres, QWidget* parent = nullptr);

  QString nom() const { return p_.texte; }
  const Parametres& parametres() const { return p_; }
  TmCoche* coche() const { return coche_; }
  TmTexte* texte() const { return texte_; }
  // One of a mutually exclusive group: neither multiple nor ranked.
  bool exclusif() const { return !p_.multiple && !p_.rang; }

 private:
  Parametres p_;
  TmCoche* coche_;
  TmTexte* texte_;
};

class TmEchelle : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  static constexpr int boutonsMax = 101;

  struct Parametres {
    int minimum = 0;
    int maximum = 10;
    std::optional<int> valeur;
    // The new value, or nothing when the chosen value is tapped again.
    std::function<void(std::optional<int>)> surChoix;
    QString etiquetteMin;
    QString etiquetteMax;
  };

  explicit TmEchelle(Parametres parametres, QWidget* parent = nullptr);

  QList<TmZoneTactile*> boutons() const { return boutons_; }
  // The row of end labels; null when both are empty.
  QWidget* etiquettes() const { return etiquettes_; }

 private:
  Parametres p_;
  QList<TmZoneTactile*> boutons_;
  QWidget* etiquettes_ = nullptr;
};

class TmSignature : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  static constexpr int hauteurPad = 180;

  struct Parametres {
    QString consigne;        // shown in the empty pad; its spoken label
    QString libelleEffacer;  // label of the clear button
    std::function<void(const TmTraits&, QSizeF)> surChangement;
  };

  explicit TmSignature(Parametres parametres, QWidget* parent = nullptr);

  const TmTraits& traits() const { return traits_; }
  // Size of the drawing area (inside the frame) at the last layout.
  QSizeF tailleZone() const { return taille_; }
  int nombrePoints() const;
  QWidget* pad() const;
  TmBouton* boutonEffacer() const { return effacer_; }

 private:
  class Pad;
  friend class Pad;
  void commencer(QPointF point);
  void prolonger(QPointF point);
  void finir();
  void vider();
  void signaler();
  void actualiserBouton();

  Parametres p_;
  TmTraits traits_;
  QSizeF taille_;
  Pad* pad_;
  TmBouton* effacer_;
};

class TmBandeau : public TmBoite {
  Q_OBJECT

 public:
  struct Parametres {
    QString icone;
    QString texte;
    bool attention = false;  // leading icon in the warning colour
    QString iconeLieu;
    std::optional<QString> lieu;
  };

  explicit TmBandeau(Parametres parametres, QWidget* parent = nullptr);

  TmIcone* icone() const { return icone_; }

 private:
  TmIcone* icone_;
};

class TmChiffre : public TmBoite {
  Q_OBJECT

 public:
  struct Parametres {
    QString libelle;
    QString valeur;
    QString icone;
    std::optional<QString> unite;
    std::optional<QString> detail;
    bool compact = false;
  };

  explicit TmChiffre(Parametres parametres, QWidget* parent = nullptr);

  TmIcone* icone() const { return icone_; }    // null in the compact variant
  TmTexte* detail() const { return detail_; }  // null when not shown

 private:
  TmIcone* icone_ = nullptr;
  TmTexte* detail_ = nullptr;
};

class TmBarres : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  struct Parametres {
    QList<std::pair<QString, int>> barres;
    QString nom;  // read by screen readers instead of the chart
    int hauteur = 120;
  };

  explicit TmBarres(Parametres parametres, QWidget* parent = nullptr);

  QString nom() const { return p_.nom; }
  qreal hauteurBarre(qsizetype index) const;
  QColor couleurBarre(qsizetype index) const;
  QRectF rectangleBarre(qsizetype index) const;

  QSize sizeHint() const override { return {240, p_.hauteur}; }
  QSize minimumSizeHint() const override { return {48, p_.hauteur}; }

  QAccessible::Role roleSemantique() const override { return QAccessible::Graphic; }
  QString nomSemantique() const override { return p_.nom; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Parametres p_;
  int max_ = 0;
};

namespace composants_collecte {

// The ink of the saved picture, whatever the theme.
inline constexpr quint32 encreImage = couleurs::papier::encre;

// Draws the strokes: width 2.5, round caps and joins; a stroke of one point
// is a disc of radius 1.5.
void tracer(QPainter& p, const TmTraits& traits, const QColor& encre);

// The picture of a signature, white with dark ink, one pixel per logical
// pixel, each side rounded up and kept within 1 to 2000. Encoding failures
// are thrown as std::runtime_error.
QByteArray signatureEnPng(const TmTraits& traits, QSizeF taille);
QCoro::Task<QByteArray> imageDeSignature(TmTraits traits, QSizeF taille);

}  // namespace composants_collecte

}  // namespace tessamuro

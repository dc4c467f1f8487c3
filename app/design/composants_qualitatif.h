// The components of qualitative analysis: `TmTexteCode` shows a document
// with its coded passages highlighted in their codes' colours and the
// speakers' names in bold, and reports selections and taps; `TmNuage` is the
// word cloud of frequent words; `TmLigneChoix` is the selectable row of the
// lists of themes, codes and documents; `TmOccurrence` is the one line of a
// search hit, the hit in bold between its contexts.
//
// Rules kept here:
// - offsets count UTF-16 code units, as the coding screen stores passages;
// - a highlight beyond the text is cut at its end; where highlights overlap,
//   the chosen one shows first, else the first in the list.
#pragma once

#include "design/accessibilite.h"
#include "design/composant.h"
#include "design/composants_graphiques.h"
#include "design/texte_lecture.h"

#include <QHash>
#include <QList>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <vector>

class QTextLine;

namespace tessamuro {

struct TmSurlignage {
  int debut = 0;
  int fin = 0;
  int couleur = 1;
  bool enAvant = false;
  friend bool operator==(const TmSurlignage&, const TmSurlignage&) = default;
};

// The colour of a code's colour number (from 1) among the six series colours.
QColor couleurDeCode(const TmTheme& theme, int numero);

class TmTexteCode : public TmTexteLecture {
  Q_OBJECT

 public:
  // One run of the text as drawn.
  struct Segment {
    int debut = 0, fin = 0;
    bool locuteur = false;      // weight 600
    std::optional<int> code;    // colour number of the highlight that shows
    bool enAvant = false;
    int nombre = 0;             // highlights covering the run: 2 or more draw a double underline
    friend bool operator==(const Segment&, const Segment&) = default;
  };

  TmTexteCode(const QString& texte, std::vector<TmSurlignage> surlignages,
              std::function<void(int, int)> surSelection, std::function<void(int)> surToucher,
              QWidget* parent = nullptr);

  const std::vector<Segment>& segments() const { return segments_; }
  // New highlights over the same text: painted again, the text's layout
  // untouched (the selection and the scroll position stay).
  void setSurlignages(std::vector<TmSurlignage> surlignages);
  // The background of a run: the code colour over `surface` at 38 % or 16 %.
  QColor fondDe(const Segment& s) const;

  // The speaker ranges of a text: name, space, colon and space at a line's start.
  static std::vector<std::pair<int, int>> locuteurs(const QString& texte);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void actualiserTheme() override;
  // A selection is reported once made: when the mouse button that drags it
  // is released, or the Shift key that extends it; a screen that reacts to
  // it then moves nothing under a drag.
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;

 private:
  void decouper();
  // A highlighted run on one line, in the document's coordinates: where its
  // background and its underlines go.
  struct Trace {
    QRectF fond, souligne;
    const Segment* segment;
  };
  std::vector<Trace> traces(const QRectF& zone) const;
  qreal abscisse(const QTextLine& ligne, int debutBloc, int position, bool finDeLigne) const;
  static QColor fondDe(const Segment& s, const TmTheme& theme);
  void construire();
  QTextCharFormat formatDe(bool locuteur) const;
  // The theme colours the document was built with.
  QList<QRgb> couleursDuTheme() const;
  void selectionChangee();
  void signaler();

  QString texte_;
  std::vector<TmSurlignage> surlignages_;
  std::function<void(int, int)> surSelection_;
  std::function<void(int)> surToucher_;
  std::vector<std::pair<int, int>> locuteurs_;
  std::vector<Segment> segments_;
  QList<QRgb> couleursConstruites_;
  mutable QHash<qint64, qreal> abscisses_;
  std::pair<int, int> derniere_{-1, -1};
  bool appui_ = false;
  bool etendu_ = false;
};

class TmNuage : public TmSuivi<QWidget> {
  Q_OBJECT

 public:
  TmNuage(std::vector<std::pair<QString, int>> mots, std::function<QString(const QString&, int)> nom,
          std::function<void(const QString&)> surMot, QWidget* parent = nullptr);

  // The size class (0 to 4) of each word, in order.
  std::vector<int> classes() const;
  static TmTypo typoDeClasse(int classe);
  static TmCouleur couleurDeClasse(int classe);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  int disposer(int largeur, bool poser) const;

  std::vector<std::pair<QString, int>> mots_;
  std::vector<QWidget*> boutons_;
};

class TmLigneChoix : public TmAppuyable {
  Q_OBJECT

 public:
  struct Parametres {
    QString titre;
    QString sousTitre;
    QString iconeSousTitre;
    std::optional<int> couleur;
    QString icone;
    std::optional<int> nombre;
    bool choisie = false;
    bool gras = false;
    bool retrait = false;
    QString nom;
    std::function<void()> action;
  };

  explicit TmLigneChoix(Parametres parametres, QWidget* parent = nullptr);

  const Parametres& parametres() const { return p_; }
  QString nomSemantique() const override;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  // The height of a row of these parameters at a width, without making it.
  static int hauteurPour(const Parametres& parametres, int largeur);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  static bool titreSurDeuxLignes(const Parametres& parametres, int largeur);

  Parametres p_;
};

// One search hit on one line: the context before it, the hit in bold on the
// brand container colour, the context after it. When the line is too short,
// the context before is cut at its start (at a word when it can), keeping
// at most two thirds of the room left by the hit, so that the hit stays in
// sight; the context after takes the rest, cut at its end. A hit wider than
// the line is itself cut at its end.
class TmOccurrence : public TmSuivi<QWidget>, public TmSemantique {
  Q_OBJECT

 public:
  TmOccurrence(QString avant, QString extrait, QString apres, QWidget* parent = nullptr);

  struct Morceaux {
    QString avant, extrait, apres;
    friend bool operator==(const Morceaux&, const Morceaux&) = default;
  };
  // The three pieces as drawn in `largeur` (the current width by default).
  Morceaux morceaux(std::optional<qreal> largeur = std::nullopt) const;
  // Where the hit is drawn, in the widget's coordinates.
  QRectF zoneExtrait() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  QAccessible::Role roleSemantique() const override { return QAccessible::StaticText; }
  QString nomSemantique() const override { return avant_ + extrait_ + apres_; }

  // The padding of the hit's background on each side.
  static constexpr int marge = 2;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString avant_, extrait_, apres_;
};

}  // namespace tessamuro

// A list of rows of any length inside a scroll area, whose rows exist only
// near what the scroll area shows: a list of a hundred thousand codes or
// documents costs what a few screenfuls cost to build, lay out and paint.
//
// Rules kept here:
// - the list is as tall as all its rows, from heights known without making
//   them (asked once per width), so the scroll bar, the widgets below the
//   list and a kept scroll offset are those of the whole list;
// - the rows from a screen above what is shown to a screen below it are
//   made (synchronously, as the offset or the size changes, so that a
//   rebuild finds them before it gives the focus back); the others are let
//   go, except the first, the last and the one that holds the focus;
// - Tab and Shift+Tab go through every row in order, making the next one
//   and bringing it into view; entering the list by Tab reaches its first
//   row, by Shift+Tab its last, as when every row exists.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractScrollArea;

namespace tessamuro {

class TmListeLongue : public QWidget {
  Q_OBJECT

 public:
  struct Lignes {
    qsizetype nombre = 0;
    // The height of row i at a width. Asked for every row at each new
    // width: it must not lay text out.
    std::function<int(qsizetype i, int largeur)> hauteur;
    // Instead, the height of every row at a width, for rows all alike: the
    // list then places them without going over them.
    std::function<int(int largeur)> hauteurCommune;
    // Makes row i. A row keeps the key its maker gives it (object name or
    // TmReconstruction::nommer), so that a rebuild finds its successor.
    std::function<QWidget*(qsizetype i)> creer;
    // The row of a key, for a list that takes the place of another; none
    // when no row has it.
    std::function<std::optional<qsizetype>(const QString& cle)> indexDe;
  };

  explicit TmListeLongue(Lignes lignes, int espacement = 0, QWidget* parent = nullptr);

  qsizetype nombre() const { return lignes_.nombre; }
  // Row i, made now when it was not.
  QWidget* ligne(qsizetype i);
  // Row i when it is made, else none.
  QWidget* ligneFaite(qsizetype i) const;
  // The rows made, by index.
  std::vector<qsizetype> lignesFaites() const;
  // Row i made and brought into sight in the scroll area around the list.
  QWidget* montrer(qsizetype i);
  // The top of row i in the list, at its present width.
  int debutDe(qsizetype i) const;

  // The row that held the focus in `ancienne` (the list this one replaces
  // in a rebuild) is made in this one too, wherever it is scrolled, so that
  // it gets the focus back.
  void succeder(const TmListeLongue* ancienne);
  // The key of the row holding the focus, or that held it until a rebuild
  // took the focus away; empty when none.
  QString cleDuFocus() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;
  bool focusNextPrevChild(bool suivant) override;

 private:
  // The tops of every row (and past the last one) at a width.
  const std::vector<int>& debuts(int largeur) const;
  int debut(qsizetype i, int largeur) const;
  // The first row whose bottom passes y.
  qsizetype ligneA(int y, int largeur) const;
  // The band of the list the scroll area shows, in the list's coordinates.
  std::pair<int, int> bandeVue() const;
  void suivreLaZone();
  // Makes the rows near the band shown and lets the far ones go.
  void suivre();
  QWidget* faire(qsizetype i);
  void placer(qsizetype i, QWidget* w) const;
  void enchainer();
  qsizetype indexDuFocus() const;

  Lignes lignes_;
  int espacement_;
  // Placeholder first in the focus order: the rows are chained after it.
  QWidget* ancre_;
  std::map<qsizetype, QPointer<QWidget>> faites_;
  qsizetype focus_ = -1;
  qsizetype gardee_ = -1;
  QPointer<QAbstractScrollArea> zone_;
  mutable std::vector<std::pair<int, std::vector<int>>> debuts_;  // by width, the last few
  bool enSuivi_ = false;
};

}  // namespace tessamuro

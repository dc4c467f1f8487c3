// A list of rows of one height of which only those near the part that the
// enclosing scroll area shows exist: a list of 6,000 variables makes a few
// screenfuls of rows, and the others as the reader scrolls to them. The list
// is as tall as all its rows, so the scroll bar tells its true length.
//
// Rules kept:
// - rows are made by the caller's callback and owned by the list; a row made
//   once stays until it is far from what is shown (four screens), except the
//   row holding the keyboard focus, which stays while it has it;
// - Tab goes from row to row in their order, whatever order they were made
//   in; a focused row brought into view by its scroll area brings its
//   neighbours with it;
// - `definir` replaces every row at once with those of the part shown (for a
//   rebuild, so that the row of the same item is there to take the focus).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QScrollArea;

namespace tessamuro {

class TmListeFenetree : public QWidget {
  Q_OBJECT

 public:
  using Faire = std::function<QWidget*(int ligne)>;

  // `hauteurLigne`: the height of every row; `ecart`: the gap between two.
  explicit TmListeFenetree(int hauteurLigne, int ecart = 0, QWidget* parent = nullptr);

  // `nombre` rows, row i made by `faire(i)` when it comes near what is shown.
  void definir(int nombre, Faire faire);

  int nombre() const { return nombre_; }
  // The row i if it is made now, else null.
  QWidget* ligne(int i) const;
  // The rows made now, by index.
  const std::map<int, QPointer<QWidget>>& faites() const { return faites_; }
  // The part of the list shown by its scroll area, in its coordinates (a
  // window's height from its top without one).
  QRect partieMontree() const;
  // Brings row i into its scroll area's view, making it first.
  void montrer(int i);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void showEvent(QShowEvent*) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  void suivre();
  void attacher();
  QWidget* faire(int i);
  QRect place(int i) const;

  int hauteur_;
  int ecart_;
  int nombre_ = 0;
  Faire faire_;
  std::map<int, QPointer<QWidget>> faites_;
  QPointer<QScrollArea> zone_;
  bool enSuivi_ = false;
};

}  // namespace tessamuro

// Two layouts of rows that fold instead of spilling past their width.
//
// `TmFlux` lays its items in rows and wraps them onto a new row when the
// width runs out: the action groups of dialogs and alerts. Rows are aligned to
// the start or to the end; items keep their size hint, narrowed to the row
// when wider, and then as tall as their text needs.
//
// `TmRangeeRepliable` is a row of a start part that takes the free width and
// an end part at its own width (a field and its buttons, a title and its
// actions). When the start part would get less than its minimum, the end
// part moves under it, kept to the end of the row.
#pragma once

#include <QLayout>
#include <QList>

namespace tessamuro {

class TmFlux : public QLayout {
 public:
  explicit TmFlux(QWidget* parent = nullptr, int ecart = 8, int ecartLignes = 8);
  ~TmFlux() override;

  void setAuBout(bool auBout);  // rows aligned to the end
  // Deletes the widgets laid out and lays out `widgets` instead, in order.
  void remplacer(const QList<QWidget*>& widgets);

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int disposer(const QRect& rect, bool poser) const;

  QList<QLayoutItem*> elements_;
  int ecart_;
  int ecartLignes_;
  bool auBout_ = false;
};

class TmRangeeRepliable : public QLayout {
 public:
  explicit TmRangeeRepliable(QWidget* parent = nullptr, int largeurMinDebut = 160, int ecart = 8,
                             int ecartLignes = 8);
  ~TmRangeeRepliable() override;

  // The start part: widgets side by side; those given a stretch share the
  // width the others leave.
  void ajouterDebut(QWidget* w, int etirement = 0);
  // The end part: widgets side by side at their own width.
  void ajouterFin(QWidget* w);
  void setDebut(QWidget* debut) { ajouterDebut(debut, 1); }
  void setFin(QWidget* fin) { ajouterFin(fin); }
  // Forgets every item (the widgets stay with their parent).
  void vider();
  // The width below which the start part sends the end part under it (at
  // least the start part's minimum).
  void setLargeurMinDebut(int largeur);
  void setEcarts(int ecart, int ecartLignes);
  // Whether the end part stands under the start part at that width.
  bool replie(int largeur) const;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Element {
    QLayoutItem* item;
    bool fin;
    int etirement;
  };
  QList<const Element*> partie(bool fin) const;
  int largeurFin() const;
  // Lays the start part in a row `hauteur` high; answers the height it needs.
  int poserDebut(const QList<const Element*>& debut, int x, int y, int largeur, int hauteur, bool poser) const;
  int disposer(const QRect& rect, bool poser) const;

  QList<Element> elements_;
  int largeurMinDebut_;
  int ecart_;
  int ecartLignes_;
};

}  // namespace tessamuro

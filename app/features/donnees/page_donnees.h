// The frame of the data pages shown over the data step (the import page, the
// data history): a top bar with a back button, the title and a subtitle; the
// page's blocks in one column 12 apart, at most 720 wide, centred at the top
// and scrolling; and an optional bar fixed at the bottom on the surface
// colour. The page fills its own column: its blocks stay alive between
// redraws, so a field being typed in keeps its focus.
#pragma once


#include <functional>

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;

class PageDonnees : public QWidget {
  Q_OBJECT

 public:
  static constexpr int largeurMax = 720;

  explicit PageDonnees(const QString& titre, QWidget* parent = nullptr);

  void setSousTitre(const QString& sousTitre);
  // The column of the page's blocks (a stretch follows the last one).
  QVBoxLayout* contenu() const;
  void ajouter(QWidget* bloc);
  // Runs a change of many blocks (added, resized, shown or hidden) and lays
  // the column out once after it, instead of at each of them.
  void modifier(const std::function<void()>& changement);
  // The bottom bar's content, or nullptr for no bar; the former one is deleted.
  void setBarreBas(QWidget* contenu);
  QWidget* barreBas() const { return barreBas_; }
  TmBarreHaute* entete() const { return entete_; }
  QScrollArea* defilement() const { return defilement_; }

 signals:
  // The back button was pressed.
  void retour();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  class Colonne;
  TmBarreHaute* entete_;
  QScrollArea* defilement_;
  Colonne* contenu_;
  QWidget* barreBas_ = nullptr;
};

}  // namespace tessamuro

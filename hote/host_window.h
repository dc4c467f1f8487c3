// The program's one top-level window: it holds the application's root view.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QStringList>

#include <memory>

namespace tessamuro::hote {

inline constexpr int largeurInitiale = 1280;
inline constexpr int hauteurInitiale = 720;

// Where the window opens, as client area: 1280 by 720 at (10, 10) when the
// screen's available area holds it with its frame; otherwise moved inside
// that area, and shrunk to it only when it is smaller.
QRect placementInitial(const QRect& disponible, const QMargins& cadre);

// The command-line arguments without the program's own path; local "file:"
// URLs (as a Linux desktop may pass them) become paths.
QStringList commandLineArguments(const QStringList& argumentsDuProcessus);

class HostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit HostWindow(std::unique_ptr<QWidget> vue);

  // Restores a minimised window and brings it to the front.
  void amenerDevant();

 protected:
  void changeEvent(QEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  // The application decides on "tessamuro/fenetre": the window closes only
  // when it answers true to "fermeture" (or when nothing answers).
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void updateTheme();
  // Fits the window to its screen's available area, the frame counted.
  void placer();

  bool placee_ = false;
};

}  // namespace tessamuro::hote

#include "host_window.h"

#include "systeme/canaux.h"

#include <QCloseEvent>

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QSettings>
#include <dwmapi.h>
#endif

namespace tessamuro::hote {

QStringList commandLineArguments(const QStringList& argumentsDuProcessus) {
  QStringList arguments = argumentsDuProcessus.mid(1);
  // A Linux desktop may hand a file to the registered entry as a "file:" URL;
  // the application receives paths, as from Windows.
  for (QString& argument : arguments) {
    if (!argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) continue;
    const QUrl url(argument, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile() && url.host().isEmpty() && url.path().startsWith(QLatin1Char('/')))
      argument = url.toLocalFile();
  }
  return arguments;
}

QRect placementInitial(const QRect& disponible, const QMargins& cadre) {
  // The frame's corner at (10, 10), the client area 1280 by 720 inside it.
  const QRect voulue(QPoint(10, 10), QSize(largeurInitiale, hauteurInitiale).grownBy(cadre));
  if (disponible.isEmpty() || disponible.contains(voulue)) return voulue - cadre;
  // Inside the area: as large as asked when it fits, the area's size
  // otherwise; at (10, 10) when it fits there, as near as it can be.
  const QSize taille = voulue.size().boundedTo(disponible.size());
  const int x = qBound(disponible.left(), voulue.left(), disponible.right() + 1 - taille.width());
  const int y = qBound(disponible.top(), voulue.top(), disponible.bottom() + 1 - taille.height());
  return QRect(QPoint(x, y), taille) - cadre;
}

HostWindow::HostWindow(std::unique_ptr<QWidget> vue) {
  setWindowTitle(QStringLiteral("tessamuro"));
  // Logical pixels: Qt scales them to the monitor's DPI. The frame is not
  // known before the window manager draws it: the window is placed by its
  // frame's corner (the window manager puts the frame there, whatever its
  // size), then fitted again once the frame is known.
  const QRect place = placementInitial(screen()->availableGeometry(), {});
  resize(place.size());
  move(place.topLeft());
  setCentralWidget(vue.release());
  updateTheme();
}

void HostWindow::showEvent(QShowEvent* evenement) {
  QMainWindow::showEvent(evenement);
  if (placee_) return;
  placee_ = true;
  // The window manager frames the window some time after it is shown, and
  // says so by no event of its own: looked at for five seconds at most.
  auto* attente = new QTimer(this);
  attente->setInterval(20);
  QObject::connect(attente, &QTimer::timeout, this, [this, attente, essais = 0]() mutable {
    const bool encadree = frameGeometry() != geometry();
    if (encadree || ++essais >= 250) {
      attente->deleteLater();
      placer();
    }
  });
  attente->start();
}

void HostWindow::placer() {
  if (isMaximized() || isFullScreen() || isMinimized()) return;
  const QRect cadre = frameGeometry();
  const QRect client = geometry();
  const QMargins marges(client.left() - cadre.left(), client.top() - cadre.top(), cadre.right() - client.right(),
                        cadre.bottom() - client.bottom());
  const QRect place = placementInitial(screen()->availableGeometry(), marges);
  if (place == client) return;
  // Moved by the frame's corner, which is what was placed.
  resize(place.size());
  move(place.topLeft() - QPoint(marges.left(), marges.top()));
}

void HostWindow::amenerDevant() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void HostWindow::changeEvent(QEvent* evenement) {
  if (evenement->type() == QEvent::ThemeChange || evenement->type() == QEvent::PaletteChange)
    updateTheme();
  QMainWindow::changeEvent(evenement);
}

// On Linux the window manager draws the title bar in the desktop's own look;
// Windows needs to be told to draw it dark.
void HostWindow::updateTheme() {
#ifdef Q_OS_WIN
  QSettings personnalisation(
      QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
      QSettings::NativeFormat);
  const QVariant clair = personnalisation.value(QStringLiteral("AppsUseLightTheme"));
  if (!clair.isValid()) return;
  const BOOL sombre = clair.toInt() == 0;
  constexpr DWORD modeSombreImmersif = 20;
  DwmSetWindowAttribute(reinterpret_cast<HWND>(winId()), modeSombreImmersif, &sombre, sizeof sombre);
#endif
}

void HostWindow::closeEvent(QCloseEvent* evenement) {
  const ReponseCanal reponse =
      CanalMethodes::nomme(QStringLiteral("tessamuro/fenetre")).appeler(QStringLiteral("fermeture"));
  if (reponse.genre == ReponseCanal::Genre::valeur && !reponse.valeur.toBool()) {
    evenement->ignore();
    return;
  }
  evenement->accept();
}

}  // namespace tessamuro::hote

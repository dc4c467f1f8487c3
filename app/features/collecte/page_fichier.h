// What the screens over one project file share: the file opened for one
// operation and closed on every path, the error flag that a failed access
// sets for the rest of the screen's life, and the wide or narrow layout
// (wide from 1024 logical pixels), the view rebuilt when it changes.
#pragma once

#include "projet/fichier_projet.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tessamuro {

class PageFichier : public QWidget {
  Q_OBJECT

 public:
  bool erreur() const { return erreur_; }
  bool large() const { return large_; }

 protected:
  PageFichier(const QString& chemin, QWidget* parent);

  // Runs the operation on the project file, opened and closed around it;
  // false, with the error flag set, when it raised a project or file-system
  // error. Any other error passes.
  bool avecFichier(const std::function<void(FichierProjet&)>& operation);
  virtual void reconstruire() = 0;

  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

  QString chemin_;
  bool erreur_ = false;
  bool large_ = true;
  // The body the last rebuild made.
  QPointer<QWidget> corps_;
};

}  // namespace tessamuro

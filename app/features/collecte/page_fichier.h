// What the screens over one project file share: the file opened for one
// operation and closed on every path, the error flag that a failed access
// sets for the rest of the screen's life, the wide or narrow layout (wide
// from 1024 logical pixels) with the view rebuilt when it changes, the
// header with its back button, the closable alert of the transient message,
// and the body made again through one TmReconstruction, which keeps the
// user's place (focus, caret, scroll offsets, the widgets kept by key).
#pragma once

#include "design/genres.h"
#include "projet/fichier_projet.h"

#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace tessamuro {

class TmAlerte;
class TmBarreHaute;
class TmReconstruction;

class PageFichier : public QWidget {
  Q_OBJECT

 public:
  bool erreur() const { return erreur_; }
  bool large() const { return large_; }
  TmBarreHaute* entete() const { return entete_; }

 protected:
  PageFichier(const QString& chemin, QWidget* parent);

  // Runs the operation on the project file, opened and closed around it;
  // false, with the error flag set, when it raised a project or file-system
  // error. Any other error passes.
  bool avecFichier(const std::function<void(FichierProjet&)>& operation);
  // The same for an operation that opens and closes the file itself.
  bool sansErreurFichier(const std::function<void()>& operation);
  // Builds the body again now, or at the release of the mouse button held on
  // the page.
  void reconstruire();
  // The body of the state, put in the place of the last one; the header is
  // brought up to date here too.
  virtual QWidget* construireCorps() { return nullptr; }
  // The page's column, without margins, topped by a header of that title
  // whose back button calls `retour`, and the body's rebuild mechanism.
  void poserEntete(const QString& titre, std::function<void()> retour);
  // The transient message's alert, closed by "Close"; `fermer` clears it.
  static TmAlerte* alerteMessage(const QString& texte, TmGenreAlerte genre, std::function<void()> fermer);

  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

  QString chemin_;
  bool erreur_ = false;
  bool large_ = true;
  TmBarreHaute* entete_ = nullptr;
  QVBoxLayout* racine_ = nullptr;
  TmReconstruction* reconstruction_ = nullptr;
};

}  // namespace tessamuro

#include "features/collecte/page_fichier.h"

#include "design/theme.h"
#include "projet/erreur_projet.h"

#include <QPainter>

#include <filesystem>

namespace tessamuro {

PageFichier::PageFichier(const QString& chemin, QWidget* parent) : QWidget(parent), chemin_(chemin) {}

bool PageFichier::avecFichier(const std::function<void(FichierProjet&)>& operation) {
  try {
    FichierProjet::avec(chemin_, operation);
    return true;
  } catch (const ErreurProjet&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  erreur_ = true;
  return false;
}

void PageFichier::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  if (large == large_ && corps_) return;
  large_ = large;
  reconstruire();
}

void PageFichier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro

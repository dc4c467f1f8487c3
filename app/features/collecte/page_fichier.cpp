/*
 * Gives a page over one project file its guarded file access, its header and its rebuilt body. A
 * derived page calls poserEntete() first, which creates the column and the rebuild mechanism, and
 * then reconstruire() after each change of state. Failed access sets erreur_, which the derived
 * page can show when it builds its body.
 */
#include "features/collecte/page_fichier.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/entete.h"
#include "design/reconstruction.h"
#include "design/theme.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"

#include <QPainter>
#include <QVBoxLayout>

#include <filesystem>

namespace tessamuro {

PageFichier::PageFichier(const QString& chemin, QWidget* parent) : QWidget(parent), chemin_(chemin) {}

bool PageFichier::avecFichier(const std::function<void(FichierProjet&)>& operation) {
  return sansErreurFichier([&] { FichierProjet::avec(chemin_, operation); });
}

bool PageFichier::sansErreurFichier(const std::function<void()>& operation) {
  try {
    operation();
    return true;
  } catch (const ErreurProjet&) {
  } catch (const std::filesystem::filesystem_error&) {
  }
  // Reached by the two caught kinds only, whose handlers are empty on purpose. Nothing here resets
  // the flag, so a later success returns true but leaves it set.
  erreur_ = true;
  return false;
}

void PageFichier::poserEntete(const QString& titre, std::function<void()> retour) {
  racine_ = new QVBoxLayout(this);
  racine_->setContentsMargins(0, 0, 0, 0);
  racine_->setSpacing(0);
  entete_ = new TmBarreHaute(titre);
  entete_->setObjectName(QStringLiteral("entete"));
  auto* bouton = new TmBoutonIcone(QStringLiteral("arrow_back_rounded"), texteIu("Retour", "Back"));
  bouton->setObjectName(QStringLiteral("retour"));
  bouton->setAction(std::move(retour));
  entete_->setDebut(bouton);
  racine_->addWidget(entete_);
  reconstruction_ = new TmReconstruction(this, racine_, [this] { return construireCorps(); }, 1);
}

void PageFichier::reconstruire() { reconstruction_->reconstruire(); }

TmAlerte* PageFichier::alerteMessage(const QString& texte, TmGenreAlerte genre, std::function<void()> fermer) {
  auto* alerte = new TmAlerte(texte, genre);
  alerte->setObjectName(QStringLiteral("message"));
  alerte->setLibelleFermer(texteIu("Fermer", "Close"));
  alerte->setSurFermeture(std::move(fermer));
  return alerte;
}

void PageFichier::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= TmGabarit::largeurCompacte;
  // An unchanged layout is skipped only when a body exists, so a page without one gets it although
  // large_ starts as true.
  if (large == large_ && reconstruction_ && reconstruction_->contenu()) return;
  large_ = large;
  reconstruire();
}

void PageFichier::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro

// The sampling-plan banner the questionnaire step shows above the editor:
// the plan in one line or two, and the way to the sampling screen.
#include "features/projet/projet_page.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page_outils.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"

#include <QBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

namespace tessamuro {

using projet_page_outils::avecFichier;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

// Opens the project file for this one read and closes it again through `avecFichier`. A standard
// exception on opening, reading or closing ends up as `nullopt`, so a file that cannot be read
// shows a banner without a plan instead of stopping the page from being built.
std::optional<PlanEchantillon> ProjetPage::lirePlan() {
  try {
    return avecFichier(entrees_.chemin, [](FichierProjet& f) { return plan::lirePlan(f); });
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// `planResume_` is an optional inside an optional: the outer one empty means the file was not read
// yet, the inner one empty means it was read without giving a plan. A failed read is therefore
// kept too, and the file is not opened again until the outer optional is reset.
const std::optional<PlanEchantillon>& ProjetPage::planResume() {
  if (!planResume_) planResume_ = lirePlan();
  return *planResume_;
}

QWidget* ProjetPage::bandeauPlan(bool compact) {
  const std::optional<PlanEchantillon>& plan = planResume();
  // A plan saved without a technique still counts as undefined: its summary is shown, but the
  // button offers to define the plan.
  const bool defini = plan && plan->technique;
  const QString resume = etapes_projet::resumePlan(plan ? &*plan : nullptr);
  const QString libelle = defini ? texteIu("Ouvrir le plan", "Open the plan") : texteIu("Définir le plan", "Define the plan");
  // A band under the desktop header; on a phone, whose page and header share
  // one background, a card in the editor's margins.
  const TmDecor decor = compact ? TmDecor{.fond = TmCouleur::surface, .rayon = 12, .bordure = TmCouleur::outlineVariant}
                                : TmDecor{.fond = TmCouleur::surfaceContainer, .traitBas = TmCouleur::outlineVariant};
  auto* bandeau = new TmBoite(decor, Qt::Horizontal);
  bandeau->setObjectName(QStringLiteral("bandeau-plan"));
  bandeau->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QBoxLayout* l = bandeau->disposition();
  l->setContentsMargins(compact ? TmEcart::moyen : TmEcart::large, TmEcart::petit, TmEcart::serre, TmEcart::petit);
  l->setSpacing(TmEcart::moyen);
  if (!compact) l->addWidget(new TmIcone(QStringLiteral("group"), 20, TmCouleur::onSurfaceVariant), 0, Qt::AlignVCenter);
  auto* texte = new TmTexte(compact ? resume : texteIu("Plan d'échantillonnage : ", "Sampling plan: ") + resume,
                            TmTypo::legendeLarge, TmCouleur::onSurface);
  texte->setObjectName(QStringLiteral("bandeau-plan-resume"));
  texte->setLignesMax(2);
  // Ignoring the text's natural width lets a long summary shrink to the space left, so it cannot
  // push the button out of the banner.
  texte->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  l->addWidget(texte, 1, Qt::AlignVCenter);
  const auto ouvrir = [this] { ouvrirEchantillon(); };
  if (compact)
    l->addWidget(boutonIcone(QStringLiteral("group"), libelle, QStringLiteral("bandeau-plan-ouvrir"), ouvrir), 0,
                 Qt::AlignVCenter);
  else
    l->addWidget(bouton(libelle, TmGenreBouton::discret, {}, QStringLiteral("bandeau-plan-ouvrir"), ouvrir), 0,
                 Qt::AlignVCenter);
  // The compact card needs outer margins, so the widget returned there is a wrapper; the name
  // "bandeau-plan" stays on the card inside it.
  if (!compact) return bandeau;
  auto* marges = new QWidget;
  auto* m = new QVBoxLayout(marges);
  m->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, 0);
  m->addWidget(bandeau);
  return marges;
}

}  // namespace tessamuro

#include "features/accueil/modeles_vue.h"

#include "design/composant.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/questionnaire/modeles_textes.h"
#include "l10n/app_localizations.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

bool confirmer(QWidget* parent, const QString& titre, const QString& texte, const QString& action) {
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(titre, new TmTexte(texte, TmTypo::corps, TmCouleur::onSurfaceVariant), parent);
  auto* annuler = new TmBouton(m.galerieAnnuler(), TmGenreBouton::discret);
  auto* valider = new TmBouton(action, TmGenreBouton::danger);
  annuler->setAction([&] { dialogue.reject(); });
  valider->setAction([&] { dialogue.accept(); });
  dialogue.setActions({annuler, valider});
  return dialogue.exec() == QDialog::Accepted;
}

}  // namespace

ModelesVue::ModelesVue(bool compact, std::function<void(const ModelePret&)> surModele,
                       QuestionnairesSeuls questionnaires, std::function<void(const QString&)> ouvrirQuestionnaire,
                       ModelesRetires modelesRetires, QWidget* parent)
    : QWidget(parent),
      compact_(compact),
      surModele_(std::move(surModele)),
      questionnaires_(std::move(questionnaires)),
      ouvrirQuestionnaire_(std::move(ouvrirQuestionnaire)),
      modelesRetires_(std::move(modelesRetires)),
      retires_(modelesRetires_.lire()) {
  confirmerRetrait = [this](const QString& titre) {
    const AppLocalizations& m = AppLocalizations::of();
    return confirmer(this, m.retirerModeleTitre(titre), m.retirerModeleTexte(), m.galerieRetirer());
  };
  confirmerSuppression = [this](const QString& nom) {
    const AppLocalizations& m = AppLocalizations::of();
    return confirmer(this, m.galerieSupprimerNom(nom), m.supprimerQuestionnaireTexte(), m.galerieSupprimer());
  };
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  defilement_ = new QScrollArea;
  defilementTransparent(defilement_);
  l->addWidget(defilement_);
  reconstruire();
}

QWidget* ModelesVue::ligne(const QString& cle, const QString& icone, const QString& titre, const QString& sousTitre,
                           const QString& infoBouton, std::function<void()> action, std::function<void()> bouton) {
  auto* corps = new QWidget;
  auto* rangee = new QHBoxLayout(corps);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(TmEcart::moyen);
  rangee->addWidget(new TmIcone(icone, 24, TmCouleur::primary), 0, Qt::AlignTop);
  auto* blocTextes = new QWidget;
  auto* textes = new QVBoxLayout(blocTextes);
  textes->setContentsMargins(0, 0, 0, 0);
  textes->setSpacing(TmEcart::minime);
  textes->addWidget(new TmTexte(titre, TmTypo::titreCarte, TmCouleur::onSurface));
  if (!sousTitre.isEmpty()) {
    auto* sous = new TmTexte(sousTitre, TmTypo::legendeLarge, TmCouleur::onSurfaceVariant);
    textes->addWidget(sous);
  }
  rangee->addWidget(blocTextes, 1);
  auto* supprimer = new TmBoutonIcone(QStringLiteral("delete_outline"), infoBouton);
  supprimer->setToolTip(infoBouton);
  supprimer->setAction(std::move(bouton));
  rangee->addWidget(supprimer, 0, Qt::AlignTop);
  auto* carte = new TmCarte(corps);
  carte->setObjectName(cle);
  carte->setNom(titre);
  carte->setAction(std::move(action));
  return carte;
}

void ModelesVue::reconstruire() {
  const AppLocalizations& m = AppLocalizations::of();
  const bool gabaritCompact = TmGabarit::de(this);
  // A fresh page each time, the old one deleted at once by the scroll area;
  // rebuilds asked by a row's own button come through a zero timer, so no
  // row is deleted inside its own call.
  contenu_ = new QWidget;
  contenu_->setAutoFillBackground(false);
  colonne_ = colonneDeLecture(contenu_, compact_ ? TmEcart::normal : TmEcart::large, TmEcart::moyen);
  ajouterMesQuestionnaires(gabaritCompact);
  if (!gabaritCompact) {
    auto* titre = new TmTexte(m.modelesTitre(), TmTypo::titreSection, TmCouleur::onSurface);
    titre->setEntete(true);
    colonne_->addWidget(titre);
  }
  for (const auto& categorie : modeles_prets::categories()) ajouterCategorie(categorie);
  colonne_->addStretch(1);
  defilement_->setWidget(contenu_);
  // setWidget fills the page with the palette; the theme's background shows through.
  contenu_->setAutoFillBackground(false);
}

void ModelesVue::ajouterMesQuestionnaires(bool gabaritCompact) {
  const AppLocalizations& m = AppLocalizations::of();
  std::vector<ResumeProjet> mes;
  try {
    if (questionnaires_.lister) mes = questionnaires_.lister();
  } catch (...) {
    mes.clear();
  }
  // The compact layout leaves out an empty list, title and all.
  if (gabaritCompact && mes.empty()) return;
  auto* titre = new TmTexte(m.mesQuestionnaires(), TmTypo::titreSection, TmCouleur::onSurface);
  titre->setEntete(true);
  colonne_->addWidget(titre);
  if (mes.empty())
    colonne_->addWidget(new TmTexte(m.mesQuestionnairesVide(), TmTypo::corps, TmCouleur::onSurfaceVariant));
  for (const auto& r : mes)
    colonne_->addWidget(ligne(
        QStringLiteral("mon-questionnaire-") + r.chemin, QStringLiteral("edit_note"), r.nom,
        m.nombreQuestionsListe(r.nombreQuestions), m.galerieSupprimerNom(r.nom),
        [this, chemin = r.chemin] {
          QPointer<ModelesVue> vue(this);
          if (ouvrirQuestionnaire_) ouvrirQuestionnaire_(chemin);
          if (vue) QTimer::singleShot(0, vue, [vue] { vue->reconstruire(); });
        },
        [this, r] { supprimerQuestionnaire(r); }));
  colonne_->addSpacing(TmEcart::serre);
}

void ModelesVue::ajouterCategorie(const QString& categorie) {
  const AppLocalizations& m = AppLocalizations::of();
  std::vector<const ModelePret*> visibles;
  for (const auto& modele : modeles_prets::modelesPrets())
    if (modele.categorie == categorie && !retires_.contains(modele.id)) visibles.push_back(&modele);
  if (visibles.empty()) return;
  auto* nom =
      new TmTexte(modeles_textes::nomCategorieModele(m, categorie), TmTypo::legendeLargeGrasse, TmCouleur::primary);
  nom->setEntete(true);
  nom->setObjectName(QStringLiteral("categorie-") + categorie);
  colonne_->addWidget(nom);
  for (const auto* modele : visibles) {
    const auto [titre, description] = modeles_textes::nomModeleQuestionnaire(m, *modele, m.localeName());
    colonne_->addWidget(ligne(
        QStringLiteral("modele-") + modele->id, QStringLiteral("description"), titre, description,
        m.retirerModeleInfo(titre),
        [this, modele] {
          if (surModele_) surModele_(*modele);
        },
        [this, modele, titre = titre] { retirerModele(*modele, titre); }));
  }
}

void ModelesVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void ModelesVue::retirerModele(const ModelePret& modele, const QString& titre) {
  QPointer<ModelesVue> vue(this);
  const bool oui = confirmerRetrait && confirmerRetrait(titre);
  if (!oui || !vue) return;
  QStringList nouveaux = retires_;
  nouveaux << modele.id;
  retires_ = nouveaux;
  // Rebuilt once the button that asked is out of its own call.
  QTimer::singleShot(0, this, [this] { reconstruire(); });
  modelesRetires_.ecrire(retires_);
}

void ModelesVue::supprimerQuestionnaire(const ResumeProjet& resume) {
  QPointer<ModelesVue> vue(this);
  const bool oui = confirmerSuppression && confirmerSuppression(resume.nom);
  if (!oui || !vue) return;
  try {
    if (questionnaires_.supprimer) questionnaires_.supprimer(resume.chemin);
  } catch (...) {
    // A protected or unreadable questionnaire stays listed.
  }
  QTimer::singleShot(0, this, [this] { reconstruire(); });
}

}  // namespace tessamuro

#include "features/accueil/dialogue_nouveau_projet.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "features/accueil/accueil_etat.h"
#include "l10n/texte_iu.h"

namespace tessamuro {

DialogueNouveauProjet::DialogueNouveauProjet(const QString& nom, bool questionnaire, QWidget* parent)
    : TmDialogue(questionnaire ? texteIu("Créer un questionnaire", "Create a questionnaire")
                               : texteIu("Nouveau projet", "New project"),
                 nullptr, parent),
      questionnaire_(questionnaire),
      texte_(new TmControleurTexte(nom, this)) {
  setObjectName(QStringLiteral("nouveau-projet"));
  champ_ = new TmChamp(questionnaire ? texteIu("Titre du questionnaire", "Questionnaire title")
                                     : texteIu("Nom du projet", "Project name"),
                       texte_);
  champ_->setObjectName(QStringLiteral("nom"));
  champ_->setLibelleAuDessus(true);
  champ_->setLignes(1);
  champ_->setAutofocus(true);
  champ_->setAide(questionnaire
                      ? texteIu("Un questionnaire seul se rédige, s'imprime et s'exporte sans projet. Il est rangé "
                                "dans la banque de questions.",
                                "A standalone questionnaire is written, printed and exported without a project. "
                                "It is kept in the question bank.")
                      : texteIu("Exemple : Enquête ménages Bouaké 2026", "Example: Bouaké household survey 2026"));
  champ_->setSurValidation([this](const QString&) { valider(true); });
  champ_->setSurChangement([this](const QString&) {
    if (!nomManquant_) return;
    nomManquant_ = false;
    champ_->setErreur({});
  });
  setContenu(champ_);

  QList<QWidget*> actions;
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([this] { reject(); });
  actions << annuler;
  if (questionnaire) {
    auto* projet = new TmBouton(texteIu("Dans un nouveau projet", "In a new project"), TmGenreBouton::secondaire);
    projet->setObjectName(QStringLiteral("dans-un-projet"));
    projet->setAction([this] { valider(false); });
    auto* seul = new TmBouton(texteIu("Questionnaire seul", "Standalone questionnaire"), TmGenreBouton::principal);
    seul->setObjectName(QStringLiteral("creer"));
    seul->setAction([this] { valider(true); });
    actions << projet << seul;
  } else {
    auto* creer = new TmBouton(texteIu("Créer le projet", "Create the project"), TmGenreBouton::principal);
    creer->setObjectName(QStringLiteral("creer"));
    creer->setAction([this] { valider(true); });
    actions << creer;
  }
  setActions(actions);
}

void DialogueNouveauProjet::valider(bool seul) {
  const QString nom = texte_->texte().trimmed();
  if (nom.isEmpty()) {
    nomManquant_ = true;
    champ_->setErreur(texteIu("Donnez un nom à votre projet.", "Give your project a name."));
    return;
  }
  nom_ = nom;
  seul_ = questionnaire_ && seul;
  accept();
}

std::optional<QString> DialogueNouveauProjet::demanderProjet(QWidget* parent, const QString& nom) {
  DialogueNouveauProjet d(nom, false, parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return d.nom();
}

std::optional<std::pair<QString, bool>> DialogueNouveauProjet::demanderQuestionnaire(QWidget* parent,
                                                                                   const QString& nom) {
  DialogueNouveauProjet d(nom, true, parent);
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return std::pair{d.nom(), d.seul()};
}

}  // namespace tessamuro

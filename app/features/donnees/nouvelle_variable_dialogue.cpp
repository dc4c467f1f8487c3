/*
 * Builds the dialogue that either computes a new variable from a formula or picks a numeric
 * variable to cut into classes, and the coroutine that shows it. The body is rebuilt from the
 * members that hold the mode, the chosen variable and the error, so a handler changes those first
 * and then calls construire(). Validating a formula writes through donnees_dialogues::creer and
 * shows any refusal in the open dialogue. Validating a cut writes nothing: it stores the variable
 * and accepts, and ouvrirNouvelleVariable then passes it to ouvrirClasses once this dialogue has
 * ended.
 */
#include "features/donnees/nouvelle_variable_dialogue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "l10n/texte_iu.h"
#include "projet/noms_variables.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

QString DialogueNouvelle::texteSansNumerique() {
  return texteIu("Ce projet n'a pas encore de variable numérique.", "This project has no numeric variable yet.");
}

// Without a table the list is empty, which construire() treats like a table holding no numeric
// variable: only the message and a close button.
QList<Variable> DialogueNouvelle::numeriques(const DonneesEtat& etat) {
  QList<Variable> r;
  if (!etat.tableau()) return r;
  for (const Variable& v : etat.tableau()->variables())
    if (donnees_dialogues::numerique(v)) r.append(v);
  return r;
}

// The numeric variables are read once here, and every rebuild and validation works on that copy.
// The text controllers belong to the dialogue rather than to the body, which is why they outlive
// each rebuild.
DialogueNouvelle::DialogueNouvelle(DonneesEtat& etat, QWidget* parent)
    : TmDialogue(texteIu("Nouvelle variable", "New variable"), nullptr, parent),
      etat_(&etat),
      numeriques_(numeriques(etat)),
      nom_(new TmControleurTexte({}, this)),
      libelle_(new TmControleurTexte({}, this)),
      formule_(new TmControleurTexte({}, this)),
      unite_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-nouvelle"));
  construire();
}

// The body is made anew when the mode or the chosen variable changes; the
// fields' texts live in their controllers, so nothing typed is lost.
void DialogueNouvelle::construire() {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  // The previous alert goes away with the previous body, and the branch without numeric variables
  // makes no new one, so the pointer must not keep its old value.
  alerte_ = nullptr;

  if (numeriques_.isEmpty()) {
    auto* texte = new TmTexte(texteSansNumerique(), TmTypo::corps, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("sansNumerique"));
    l->addWidget(texte);
    auto* fermer = new TmBouton(texteIu("Fermer", "Close"), TmGenreBouton::principal);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setAction([this] { reject(); });
    setActions({fermer});
  } else {
    auto* mode = new TmSelecteur(texteIu("Nouvelle variable", "New variable"));
    mode->setObjectName(QStringLiteral("mode"));
    mode->setOptions({TmOption::de(int(Mode::formule), texteIu("Calculer avec une formule", "Compute with a formula"),
                                   QStringLiteral("calculate")),
                      TmOption::de(int(Mode::classes), texteIu("Découper un nombre en classes", "Cut a number into classes"),
                                   QStringLiteral("view_column"))});
    mode->setValeur(int(mode_));
    // Connected after setValeur, so filling in the current mode cannot call back into choisirMode
    // while the body is being built.
    mode->setSurChangement([this](const QVariant& v) { choisirMode(Mode(v.toInt())); });
    l->addWidget(mode);

    if (mode_ == Mode::classes) {
      auto* variable = new TmSelecteur(texteIu("Variable à découper", "Variable to cut"));
      variable->setObjectName(QStringLiteral("variable"));
      variable->setLibelleAuDessus(true);
      variable->setAide(texteIu("Choisissez une variable", "Choose a variable"));
      QList<TmOption> options;
      const NomsDeVariables noms(numeriques_);
      for (const Variable& v : std::as_const(numeriques_)) options.append(TmOption::de(v.id, noms.de(v)));
      variable->setOptions(options);
      // An invalid QVariant stands for no choice yet. A choice made earlier survives a change of
      // mode, since choisirMode leaves choisie_ alone.
      variable->setValeur(choisie_ ? QVariant(*choisie_) : QVariant());
      variable->setSurChangement([this](const QVariant& v) { choisirVariable(v.toString()); });
      l->addWidget(variable);
    } else {
      const auto champ = [l](const QString& nom, const QString& libelle, TmControleurTexte* c,
                             std::function<void(const QString&)> change) {
        TmChamp* f = donnees_dialogues::champ(nom, libelle, c, std::move(change));
        l->addWidget(f);
        return f;
      };
      // Given to the name and formula fields only: editing either hides the last refusal, while
      // editing the label or unit leaves it in view.
      const auto efface = [this](const QString&) { cacherErreur(); };
      champ(QStringLiteral("nom"), texteIu("Nom de la nouvelle variable", "Name of the new variable"), nom_, efface);
      champ(QStringLiteral("libelle"), texteIu("Libellé", "Label"), libelle_, {});
      champ(QStringLiteral("formule"), texteIu("Formule", "Formula"), formule_, efface);
      l->addWidget(donnees_dialogues::aide(
          texteIu("Utilisez les noms des variables numériques et les signes + - × / ( ). Exemple : depenses / taille",
                  "Use the names of numeric variables and the signs + - × / ( ). Example: spending / size")));
      QStringList noms;
      for (const Variable& v : std::as_const(numeriques_)) noms << v.nom;
      auto* liste = donnees_dialogues::aide(texteIu("Variables numériques du projet", "Numeric variables of the project") +
                                            QStringLiteral(" : ") + noms.join(QStringLiteral(", ")));
      liste->setObjectName(QStringLiteral("numeriques"));
      l->addWidget(liste);
      TmChamp* unite = champ(QStringLiteral("unite"), texteIu("Unité", "Unit"), unite_, {});
      unite->setAide(texteIu("Exemple : FCFA par mois", "Example: CFA francs per month"));
    }
    alerte_ = new TmAlerte(erreur_.value_or(QString()), TmGenreAlerte::erreur);
    alerte_->setObjectName(QStringLiteral("erreur"));
    alerte_->setVisible(erreur_.has_value());
    l->addWidget(alerte_);

    const bool classes = mode_ == Mode::classes;
    auto* principal = new TmBouton(classes ? texteIu("Découper en classes", "Cut into classes")
                                           : texteIu("Créer la variable", "Create the variable"),
                                   TmGenreBouton::principal);
    principal->setObjectName(QStringLiteral("valider"));
    principal->setIcone(QStringLiteral("check"));
    // In classes mode the button gets no action until a variable is chosen; choisirVariable then
    // rebuilds the body, and this test passes.
    if (!classes || choisie_) principal->setAction([this] { valider(); });
    setActions({donnees_dialogues::annuler(this), principal});
  }
  // takeWidget hands ownership of the old body back to the caller, so it has to be disposed of
  // here. The rebuild can be running inside the callback of a selector that sits in that same
  // body.
  if (QWidget* ancien = defilement()->takeWidget()) disposition::retirer(ancien);
  setContenu(corps);
}

void DialogueNouvelle::cacherErreur() {
  if (!erreur_) return;
  erreur_.reset();
  if (alerte_) alerte_->hide();
}

void DialogueNouvelle::choisirMode(Mode mode) {
  // Choosing the current mode again must not rebuild the body or drop the error shown.
  if (mode == mode_) return;
  mode_ = mode;
  erreur_.reset();
  construire();
}

void DialogueNouvelle::choisirVariable(const QString& id) {
  choisie_ = id;
  construire();
}

void DialogueNouvelle::valider() {
  if (mode_ == Mode::classes) {
    // The id is looked up again to get the whole variable, which is copied into aDecouper_ before
    // accept() so that the caller can read it once the dialogue has ended. With no choice or no
    // match, the dialogue stays open.
    for (const Variable& v : std::as_const(numeriques_)) {
      if (choisie_ && v.id == *choisie_) {
        aDecouper_ = v;
        accept();
        return;
      }
    }
    return;
  }
  if (!etat_) return;
  // The dialogue may be gone when creer returns, so garde is tested before any member is touched.
  // The texts are copied into locals beforehand, and the lambda refers to those instead of the
  // fields.
  QPointer<DialogueNouvelle> garde = this;
  const QString formule = formule_->texte(), libelle = libelle_->texte().trimmed(), nom = nom_->texte(),
                unite = unite_->texte().trimmed();
  const std::optional<QString> refus = donnees_dialogues::creer(
      this, *etat_, [&](Donnees& d) { return d.calculer(formule, nom, libelle, unite); });
  // No refusal means there is nothing to show; a refusal is dropped if the dialogue was destroyed
  // or hidden meanwhile.
  if (!refus || !garde || !isVisible()) return;
  // Set together with the alert because cacherErreur() does nothing while erreur_ is empty;
  // without it, the next edit would leave the message up.
  erreur_ = *refus;
  alerte_->setTexte(*refus);
  alerte_->show();
}

namespace donnees_dialogues {

// The screen, the state and the dialogue can each disappear while the coroutine is suspended, so
// all are held through QPointer and tested after the wait. The reference etat is used again only
// once etatGarde is known to be set.
QCoro::Task<> ouvrirNouvelleVariable(QWidget* ecran, DonneesEtat& etat) {
  QPointer<QWidget> garde = ecran;
  QPointer<DonneesEtat> etatGarde = &etat;
  QPointer<DialogueNouvelle> dialogue = new DialogueNouvelle(etat, ecran);
  co_await TmDialogue::attendre(dialogue.data());
  // Copied out before deleteLater, so the variable no longer depends on the dialogue. It is empty
  // if the dialogue was destroyed or no variable was validated for cutting, and then no second
  // dialogue opens.
  std::optional<Variable> aDecouper = dialogue ? dialogue->aDecouper() : std::nullopt;
  if (dialogue) dialogue->deleteLater();
  if (aDecouper && garde && garde->isVisible() && etatGarde) co_await ouvrirClasses(garde, etat, *aDecouper);
}

}  // namespace donnees_dialogues

}  // namespace tessamuro

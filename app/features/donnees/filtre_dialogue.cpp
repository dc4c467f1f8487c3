/*
 * Turns what the user picks in a dialog into a row filter and hands it to the data state. The
 * entries live in the dialog itself (variable id, category codes, missing-answers flag, three text
 * controllers); the widgets are a view that construire makes from them. Choosing a variable or
 * flipping the missing-answers switch rebuilds that view, while the other entries change in place.
 * appliquer asks filtre for the condition, then passes it on and closes, or shows the error.
 * construire and filtre test the variable's kind in the same order and must keep doing so, or the
 * fields shown would not be those read.
 */
#include "features/donnees/filtre_dialogue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "donnees/lecture_nombre.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "l10n/texte_iu.h"
#include "projet/noms_variables.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

bool estTexte(const Variable& v) { return v.type == QLatin1String("texte"); }

}  // namespace

QString DialogueFiltre::texteChoisirVariable() { return texteIu("Choisissez une variable", "Choose a variable"); }

QString DialogueFiltre::texteCompleter() {
  return texteIu("Complétez la condition du filtre.", "Complete the filter condition.");
}

// Empty while no table is loaded. The callers here use the pointers at once and keep only a
// variable's id, since a pointer would not outlive a change of table.
QList<const Variable*> DialogueFiltre::filtrables(const DonneesEtat& etat) {
  QList<const Variable*> r;
  if (!etat.tableau()) return r;
  const Tableau& t = *etat.tableau();
  for (const Variable& v : t.variables()) {
    const QString mesure = t.mesure(v);
    if (mesure != QLatin1String("gps") && mesure != QLatin1String("media")) r.append(&v);
  }
  return r;
}

// A choice variable without categories fails this test and goes on to the later kinds; there would
// be nothing to switch on for it.
bool DialogueFiltre::aModalites(const Variable& variable) {
  return !variable.modalites.isEmpty() &&
         (variable.type == QLatin1String("choix_unique") || variable.type == QLatin1String("choix_multiple"));
}

DialogueFiltre::DialogueFiltre(DonneesEtat& etat, QWidget* parent)
    : TmDialogue(texteIu("Ajouter un filtre", "Add a filter"), nullptr, parent),
      etat_(&etat),
      auMoins_(new TmControleurTexte({}, this)),
      auPlus_(new TmControleurTexte({}, this)),
      contient_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-filtre"));
  // The variable selected in the data step is proposed only if it can be filtered; for one whose
  // level is "gps" or "media", variable_ stays empty and the dialog opens with no choice made.
  if (const Variable* choisie = etat.variableChoisie())
    for (const Variable* v : filtrables(etat))
      if (v->id == choisie->id) variable_ = v->id;

  auto* appliquerBouton = new TmBouton(texteIu("Appliquer le filtre", "Apply the filter"), TmGenreBouton::principal);
  appliquerBouton->setObjectName(QStringLiteral("appliquer"));
  appliquerBouton->setIcone(QStringLiteral("filter_alt"));
  appliquerBouton->setAction([this] { appliquer(); });
  setActions({donnees_dialogues::annuler(this), appliquerBouton});
  construire();
}

// The body is made anew from the dialog's state; the old one goes once the
// event that asked for it (a switch's tap) is over.
void DialogueFiltre::construire() {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  // Points into the state's optional table, so it is good for this call only. The callbacks below
  // capture copies of ids and codes instead.
  const Tableau* t = etat_ && etat_->tableau() ? &*etat_->tableau() : nullptr;

  auto* selecteur = new TmSelecteur(QStringLiteral("Variable"));
  selecteur->setObjectName(QStringLiteral("variable"));
  selecteur->setLibelleAuDessus(true);
  selecteur->setAide(texteChoisirVariable());
  QList<TmOption> options;
  if (etat_) {
    const QList<const Variable*> listees = filtrables(*etat_);
    const NomsDeVariables noms(listees);
    // t can be null here, but filtrables then returned an empty list, so the loop that reads it
    // does not run.
    for (const Variable* v : listees)
      options.append(TmOption::de(v->id, noms.de(*v), donnees_textes::iconeMesure(t->mesure(*v))));
  }
  selecteur->setOptions(options);
  selecteur->setValeur(variable_ ? QVariant(*variable_) : QVariant());
  selecteur->setSurChangement([this](const QVariant& v) { choisirVariable(v.toString()); });
  l->addWidget(selecteur);

  // Looked up again by id at each rebuild. When the id no longer matches a variable, v is null and
  // both the condition and the missing-answers switch are left out.
  const Variable* v = t && variable_ ? t->variable(*variable_) : nullptr;
  // Hidden, not cleared: codes_ and the text controllers keep their content, so switching the
  // missing answers off brings the earlier condition back.
  if (v && !manquantes_) {
    if (aModalites(*v)) {
      for (const Modalite& mod : v->modalites) {
        auto* s = new TmInterrupteur(mod.libelle, codes_.contains(mod.code));
        s->setObjectName(QStringLiteral("code-") + mod.code);
        // No rebuild follows a category switch, so the callback sets the switch's own value after
        // recording the code.
        s->setSurChangement([this, s, code = mod.code](bool actif) {
          basculerCode(code, actif);
          s->setValeur(actif);
        });
        l->addWidget(s);
      }
    } else if (donnees_dialogues::numerique(*v)) {
      auto* rangee = new QHBoxLayout;
      rangee->setSpacing(TmEcart::moyen);
      // The controller comes from the constructor, with the dialog as parent rather than the body,
      // so the typed text outlives each rebuild of the field around it.
      const auto borne = [this, rangee](const QString& nom, const QString& libelle, TmControleurTexte* c) {
        auto* champ = new TmChamp(libelle, c);
        champ->setObjectName(nom);
        champ->setNombre(true);
        champ->setLibelleAuDessus(true);
        champ->setSurChangement([this](const QString&) { cacherErreur(); });
        rangee->addWidget(champ, 1);
      };
      borne(QStringLiteral("auMoins"), texteIu("Au moins", "At least"), auMoins_);
      borne(QStringLiteral("auPlus"), texteIu("Au plus", "At most"), auPlus_);
      l->addLayout(rangee);
    } else if (estTexte(*v)) {
      auto* champ = new TmChamp(texteIu("Contient", "Contains"), contient_);
      champ->setObjectName(QStringLiteral("contient"));
      champ->setLibelleAuDessus(true);
      champ->setSurChangement([this](const QString&) { cacherErreur(); });
      champ->setSurValidation([this](const QString&) { appliquer(); });
      l->addWidget(champ);
    } else {
      auto* aide = donnees_dialogues::aide(texteIu("Garder les personnes qui ont répondu", "Keep the people who answered"));
      aide->setObjectName(QStringLiteral("aide"));
      l->addWidget(aide);
    }
  }
  // Outside the condition block, so that the switch is still there to turn off once it has hidden
  // the condition.
  if (v) {
    auto* s = new TmInterrupteur(texteIu("Garder plutôt les réponses manquantes", "Keep the missing answers instead"),
                                 manquantes_);
    s->setObjectName(QStringLiteral("manquantes"));
    s->setSurChangement([this](bool actif) { basculerManquantes(actif); });
    l->addWidget(s);
  }
  // Made even when there is no error, because appliquer and cacherErreur reach it through alerte_,
  // which must point into the new body once the old one is retired.
  alerte_ = new TmAlerte(variable_ ? texteCompleter() : texteChoisirVariable(), TmGenreAlerte::erreur);
  alerte_->setObjectName(QStringLiteral("erreur"));
  alerte_->setVisible(erreur_);
  l->addWidget(alerte_);

  // takeWidget takes the old body out of the scroll area's ownership, so that replacing the
  // content cannot delete a switch whose callback is still running.
  if (QWidget* ancien = defilement()->takeWidget()) disposition::retirer(ancien);
  setContenu(corps);
}

void DialogueFiltre::cacherErreur() {
  if (!erreur_) return;
  erreur_ = false;
  alerte_->hide();
}

// Codes belong to one variable's categories, so they are dropped. The bounds, the text and the
// missing-answers flag stay as they were.
void DialogueFiltre::choisirVariable(const QString& id) {
  variable_ = id;
  codes_.clear();
  erreur_ = false;
  construire();
}

// Removing first keeps each code single and puts the last one switched on at the end: with codes
// 1, 2, switching 1 on again gives 2, 1.
void DialogueFiltre::basculerCode(const QString& code, bool actif) {
  codes_.removeAll(code);
  if (actif) codes_.append(code);
  cacherErreur();
}

void DialogueFiltre::basculerManquantes(bool actif) {
  manquantes_ = actif;
  erreur_ = false;
  construire();
}

// Null stands for every incomplete case: no state, no table, no known variable, or nothing usable
// entered. appliquer tells them apart for its message.
FiltrePtr DialogueFiltre::filtre() const {
  if (!etat_ || !etat_->tableau() || !variable_) return nullptr;
  const Variable* v = etat_->tableau()->variable(*variable_);
  if (!v) return nullptr;
  // The missing answers win over whatever else the dialog holds.
  if (manquantes_) return std::make_shared<FiltreRenseignee>(v->id, false);
  if (aModalites(*v)) {
    if (codes_.isEmpty()) return nullptr;
    return std::make_shared<FiltreModalites>(v->id, codes_);
  }
  if (donnees_dialogues::numerique(*v)) {
    std::optional<double> bornes[2];
    bool vide = true;
    const TmControleurTexte* champs[2] = {auMoins_, auPlus_};
    // A blank field leaves its bound open: "18" and blank give a filter from 18 with no upper
    // bound. Two blanks give no filter, and neither does one field that lireNombre cannot read,
    // even when the other is good.
    for (int i = 0; i < 2; ++i) {
      const QString texte = champs[i]->texte();
      if (texte.trimmed().isEmpty()) continue;
      vide = false;
      bornes[i] = importation::lireNombre(texte);
      if (!bornes[i]) return nullptr;
    }
    if (vide) return nullptr;
    return std::make_shared<FiltreNombre>(v->id, bornes[0], bornes[1]);
  }
  if (estTexte(*v)) {
    const QString texte = contient_->texte().trimmed();
    if (texte.isEmpty()) return nullptr;
    return std::make_shared<FiltreTexte>(v->id, texte);
  }
  return std::make_shared<FiltreRenseignee>(v->id, true);
}

void DialogueFiltre::appliquer() {
  FiltrePtr f = filtre();
  if (!f) {
    erreur_ = true;
    const bool connue = variable_ && etat_ && etat_->tableau() && etat_->tableau()->variable(*variable_);
    // An unknown variable asks for a choice; a known one means that its condition is what is
    // incomplete.
    alerte_->setTexte(connue ? texteCompleter() : texteChoisirVariable());
    alerte_->show();
    return;
  }
  // etat_ needs no test of its own: filtre returns null without it.
  etat_->ajouterFiltre(std::move(f));
  accept();
}

namespace donnees_dialogues {

// The filter is already added by the time the wait ends, so the result is not looked at. The
// screen is the dialog's parent and may destroy it during the wait, hence the QPointer tested
// before deleteLater.
QCoro::Task<> ouvrirFiltre(QWidget* ecran, DonneesEtat& etat) {
  QPointer<DialogueFiltre> dialogue = new DialogueFiltre(etat, ecran);
  co_await TmDialogue::attendre(dialogue.data());
  if (dialogue) dialogue->deleteLater();
}

}  // namespace donnees_dialogues

}  // namespace tessamuro

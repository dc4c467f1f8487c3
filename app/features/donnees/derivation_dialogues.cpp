/*
 * Derives a new variable from an existing one in three dialogs: recoding values, merging
 * categories and cutting numbers into classes. An opening function proposes a name, shows the
 * dialog and waits for its end. The shared base lays out the body and calls the `remplir` of the
 * concrete dialog for its own fields. On confirmation, `valider` turns the fields into categories
 * and wraps the table operation in a function, which goes through `creerPar` to
 * `donnees_dialogues::creer`. Success closes the dialog, while a refusal that has a wording comes
 * back as text and is shown under the fields.
 */
#include "features/donnees/derivation_dialogues.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "donnees/lecture_nombre.h"
#include "donnees/tableau.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "l10n/texte_iu.h"

#include <QHash>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tessamuro {

namespace {

QString cite(const QString& nom) { return donnees_textes::cite(AppLocalizations::of(), nom); }

}  // namespace

namespace donnees_dialogues {

// Empty pieces are skipped and repeats dropped, but one piece that is not a number rejects the
// whole text. "50 ; 25 ;; 25" gives 25, 50. The result is sorted and holds at least one cut point,
// which the class names and the cutting rely on.
std::optional<QList<double>> lireBornes(const QString& texte) {
  QList<double> bornes;
  for (const QString& morceau : texte.split(QLatin1Char(';'))) {
    const QString t = morceau.trimmed();
    if (t.isEmpty()) continue;
    const std::optional<double> x = importation::lireNombre(t);
    if (!x) return std::nullopt;
    if (!bornes.contains(*x)) bornes.append(*x);
  }
  if (bornes.isEmpty()) return std::nullopt;
  std::sort(bornes.begin(), bornes.end());
  return bornes;
}

// Expects cut points in ascending order, as `lireBornes` returns them, and gives one name more
// than there are points. In English, 25 and 35 give "Under 25", "25 to under 35" and "35 and
// over". No cut point gives no name.
QStringList nomsDesClasses(const AppLocalizations& m, const QList<double>& bornes) {
  QStringList noms;
  if (bornes.isEmpty()) return noms;
  const auto n = [&](double x) { return donnees_textes::ecrireNombre(m, x); };
  noms << m.texte(QStringLiteral("Moins de "), QStringLiteral("Under ")) + n(bornes.front());
  for (qsizetype i = 1; i < bornes.size(); ++i)
    noms << n(bornes.at(i - 1)) + m.texte(QStringLiteral(" à moins de "), QStringLiteral(" to under ")) + n(bornes.at(i));
  noms << n(bornes.back()) + m.texte(QStringLiteral(" et plus"), QStringLiteral(" and over"));
  return noms;
}

// A failure here must not keep the dialog from opening, so the name falls back to a plain join:
// `age` and `_r` give `age_r`, even if that name is taken.
QString proposerNom(DonneesEtat& etat, const Variable& variable, const QString& suffixe) {
  try {
    // Only read: the table is not read again for it.
    return etat.consulter([&](Donnees& d) { return d.proposerNom(variable.nom, suffixe); });
  } catch (const std::exception&) {
    // The creation checks the name anyway.
    return variable.nom + suffixe;
  }
}

// Returns nothing on success and the message to show on a refusal. The caller must not take an
// empty result for a failure.
std::optional<QString> creer(QDialog* dialogue, DonneesEtat& etat, const std::function<Variable(Donnees&)>& operation) {
  // Turns null if the dialog is destroyed while the operation runs, so that `accept` is not called
  // on a deleted object.
  QPointer<QDialog> garde = dialogue;
  try {
    const Variable v = etat.operer(operation);
    // Chosen and said once the table holds it (a large table is read again
    // on a worker); the dialog closes now.
    etat.ensuite([&etat, v] {
      // This may run after `creer` has returned and the dialog is gone, so it works on its own
      // copy of the variable and touches nothing of the dialog.
      etat.choisir(v.id);
      etat.dire(texteIu("La variable ", "The variable ") + cite(v.nom) + texteIu(" est ajoutée.", " has been added."));
    });
    if (garde) garde->accept();
    return std::nullopt;
  } catch (const std::exception& e) {
    // An error without a wording for the user is passed on to the caller instead of being shown as
    // a refusal.
    if (!donnees_textes::erreurDite(e)) throw;
    return donnees_textes::messageDonnees(AppLocalizations::of(), e);
  }
}

namespace {

// Opens one of the three dialogs over `ecran` with a name proposed for it.
template <class Dialogue>
QCoro::Task<> ouvrir(QWidget* ecran, DonneesEtat& etat, Variable source, const char* suffixe) {
  // The name has to be worked out first, because the next line moves `source` into the dialog.
  const QString nom = proposerNom(etat, source, QString::fromLatin1(suffixe));
  QPointer<Dialogue> dialogue = new Dialogue(etat, std::move(source), nom, ecran);
  co_await TmDialogue::attendre(dialogue.data());
  // The dialog is a child of `ecran` and may be destroyed with it during the wait, hence the test.
  // Otherwise its deletion is left to the event loop.
  if (dialogue) dialogue->deleteLater();
}

}  // namespace

// `source` is taken by value because the coroutine goes on after this call returns. The suffix is
// a literal, so its pointer stays valid throughout the wait.
QCoro::Task<> ouvrirRecodage(QWidget* ecran, DonneesEtat& etat, Variable source) {
  return ouvrir<DialogueRecodage>(ecran, etat, std::move(source), "_r");
}

QCoro::Task<> ouvrirRegroupement(QWidget* ecran, DonneesEtat& etat, Variable source) {
  return ouvrir<DialogueRegroupement>(ecran, etat, std::move(source), "_g");
}

QCoro::Task<> ouvrirClasses(QWidget* ecran, DonneesEtat& etat, Variable source) {
  return ouvrir<DialogueClasses>(ecran, etat, std::move(source), "_classes");
}

}  // namespace donnees_dialogues

// The body is not built here: `construire` calls `remplir`, which cannot reach a derived class
// while the base is being constructed. Each derived constructor calls it once its own fields
// exist.
DialogueDerive::DialogueDerive(const QString& titre, DonneesEtat& etat, Variable source, const QString& nomPropose,
                               QWidget* parent)
    : TmDialogue(titre, nullptr, parent),
      etat_(&etat),
      source_(std::move(source)),
      nom_(new TmControleurTexte(nomPropose, this)) {
  auto* creer = new TmBouton(texteIu("Créer la variable", "Create the variable"), TmGenreBouton::principal);
  creer->setObjectName(QStringLiteral("creer"));
  creer->setIcone(QStringLiteral("check"));
  creer->setAction([this] { valider(); });
  setActions({donnees_dialogues::annuler(this), creer});
}

// The dialog's own fields come first, then the name, then the hidden error. The texts live in
// controllers owned by the dialog, not by the body, so they outlast a body that is replaced.
void DialogueDerive::construire() {
  auto* corps = new QWidget;
  auto* l = new QVBoxLayout(corps);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  remplir(l);
  l->addWidget(donnees_dialogues::champ(QStringLiteral("nom"), texteIu("Nom de la nouvelle variable", "Name of the new variable"), nom_,
                     [this](const QString&) { cacherErreur(); }));
  alerte_ = new TmAlerte(QString(), TmGenreAlerte::erreur);
  alerte_->setObjectName(QStringLiteral("erreur"));
  alerte_->hide();
  l->addWidget(alerte_);
  // `takeWidget` gives up the scroll area's ownership of the previous body, which is then handed
  // to `disposition::retirer`. There is nothing to retire when no body was set.
  if (QWidget* ancien = defilement()->takeWidget()) disposition::retirer(ancien);
  setContenu(corps);
}

// The text is stored even when the body has no alert yet. `cacherErreur` relies on it to know
// whether an error is showing.
void DialogueDerive::montrerErreur(const QString& texte) {
  erreur_ = texte;
  if (!alerte_) return;
  alerte_->setTexte(texte);
  alerte_->show();
}

// Called at each edit of a field, so it returns at once when there is no error to clear.
void DialogueDerive::cacherErreur() {
  if (!erreur_) return;
  erreur_.reset();
  if (alerte_) alerte_->hide();
}

// The operations passed in capture locals of `valider` by reference, so they must have run before
// this returns.
void DialogueDerive::creerPar(const std::function<Variable(Donnees&)>& operation) {
  if (!etat_) return;
  QPointer<DialogueDerive> garde = this;
  const std::optional<QString> refus = donnees_dialogues::creer(this, *etat_, operation);
  // The guard is tested before `isVisible`, since the dialog may have been destroyed during the
  // call. A dialog closed meanwhile shows no message.
  if (refus && garde && isVisible()) montrerErreur(*refus);
}

// --- Recoding ----------------------------------------------------------------

QString DialogueRecodage::texteTropDeValeurs() {
  return texteIu("Cette variable a trop de valeurs différentes pour être recodée à la main.",
                 "This variable has too many different values to be recoded by hand.");
}

QString DialogueRecodage::texteGarderUne() { return texteIu("Gardez au moins une modalité.", "Keep at least one category."); }

// A variable that is not text already has its categories. For text, the distinct values are
// gathered in row order, compared exactly: "Oui", "oui" and "Oui " are three values. An empty list
// with the flag unset means that there is nothing to recode, for instance without a table; with
// the flag set, that there are too many values.
QList<Modalite> DialogueRecodage::origine(const DonneesEtat& etat, const Variable& source, bool* tropDeValeurs) {
  *tropDeValeurs = false;
  if (source.type != QLatin1String("texte")) return source.modalites;
  QList<Modalite> valeurs;
  if (!etat.tableau()) return valeurs;
  QSet<QString> vues;
  for (const Ligne& ligne : etat.tableau()->lignes()) {
    const ValeurDonnee& v = ligne.valeur(source.id);
    // Two texts are one value only when stored alike; blank ones are no value.
    if (!v.estTexte() || v.texte().trimmed().isEmpty() || vues.contains(v.texte())) continue;
    // Tested before adding, so exactly `valeursMax` different values are accepted and the next new
    // one gives up the whole list.
    if (valeurs.size() == valeursMax) {
      *tropDeValeurs = true;
      return {};
    }
    vues.insert(v.texte());
    // The stored text serves as code and as label, untrimmed, so that the correspondences start
    // from the value as the rows hold it.
    valeurs.append({v.texte(), v.texte(), false});
  }
  return valeurs;
}

DialogueRecodage::DialogueRecodage(DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent)
    : DialogueDerive(texteIu("Recoder ", "Recode ") + cite(source.nom), etat, source, nomPropose, parent) {
  setObjectName(QStringLiteral("dialogue-recodage"));
  // Must come before `construire`: `remplir` and `valider` walk this list together with
  // `valeurs_`.
  origine_ = origine(etat, source_, &tropDeValeurs_);
  if (tropDeValeurs_) {
    auto* corps = new QWidget;
    auto* l = new QVBoxLayout(corps);
    l->setContentsMargins(0, 0, 0, 0);
    auto* texte = new TmTexte(texteTropDeValeurs(), TmTypo::corps, TmCouleur::onSurface);
    texte->setObjectName(QStringLiteral("tropDeValeurs"));
    l->addWidget(texte);
    setContenu(corps);
    auto* fermer = new TmBouton(texteIu("Fermer", "Close"), TmGenreBouton::principal);
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setAction([this] { reject(); });
    setActions({fermer});
    // Leaves without `construire`, so this form has no name field, no value fields and no alert.
    return;
  }
  // One controller per original value, at the same index. Each starts with the current label, so a
  // field left untouched keeps its category.
  for (const Modalite& m : std::as_const(origine_)) valeurs_.append(new TmControleurTexte(m.libelle, this));
  construire();
}

void DialogueRecodage::remplir(QVBoxLayout* corps) {
  corps->addWidget(donnees_dialogues::aide(texteIu("Même libellé : modalités regroupées. Case vide : valeur manquante.",
                                                   "Same label: categories merged. Empty: missing value.")));
  for (qsizetype i = 0; i < origine_.size(); ++i)
    corps->addWidget(donnees_dialogues::champ(QStringLiteral("valeur-%1").arg(i),
                           texteIu("Nouveau libellé de ", "New label of ") + cite(origine_.at(i).libelle), valeurs_.at(i),
                           [this](const QString&) { cacherErreur(); }));
}

// Builds the new categories and the map from old codes to new ones in one pass. With codes 1, 2, 3
// and 99 relabelled "Low", "Low", "High" and empty, the categories are 1 "Low" and 3 "High", and
// the map is 1 to 1, 2 to 1, 3 to 3; 99 has no entry. With codes a, b, c and the same first three
// labels, the new codes are 1 and 2.
void DialogueRecodage::valider() {
  if (tropDeValeurs_) return;
  QList<Modalite> nouvelles;
  QList<QPair<QString, QString>> correspondances;
  QHash<QString, qsizetype> parLibelle;
  // Codes that are numbers (a 0-10 scale) stay those numbers: each new
  // category takes the code of its first value, so that dropping 99 keeps
  // 0 … 10 and the analyses read the same numbers. Other codes are 1, 2, …
  const bool decimaux = std::all_of(origine_.cbegin(), origine_.cend(),
                                    [](const Modalite& m) { return tableau::codeDecimal(m.code); });
  for (qsizetype i = 0; i < origine_.size(); ++i) {
    // Spaces around a label do not count, but case does: "Yes " joins "Yes", while "yes" makes
    // another category.
    const QString libelle = valeurs_.at(i)->texte().trimmed();
    if (libelle.isEmpty()) continue;  // missing in the new variable
    const Modalite& source = origine_.at(i);
    auto it = parLibelle.find(libelle);
    if (it == parLibelle.end()) {
      // The map keeps a position, not a pointer, because appending may move the elements of the
      // list. The size is read before the append, so it is the index of the category about to be
      // added.
      it = parLibelle.insert(libelle, nouvelles.size());
      nouvelles.append({decimaux ? source.code : QString::number(nouvelles.size() + 1), libelle, source.nonReponse});
    } else {
      // A non-response only when every value it gathers is one.
      nouvelles[*it].nonReponse = nouvelles.at(*it).nonReponse && source.nonReponse;
    }
    correspondances.append({source.code, nouvelles.at(*it).code});
  }
  // Reached when every field is blank, and also when the variable had no value to list.
  if (nouvelles.isEmpty()) {
    montrerErreur(texteGarderUne());
    return;
  }
  const QString nom = this->nom()->texte();
  creerPar([&](Donnees& d) {
    return d.recoder(source_, correspondances, nom, source_.libelle, nouvelles, false);
  });
}

// --- Merging categories --------------------------------------------------------

QString DialogueRegroupement::texteCocher() {
  return texteIu("Cochez au moins deux modalités et nommez le groupe.", "Tick at least two categories and name the group.");
}

DialogueRegroupement::DialogueRegroupement(DonneesEtat& etat, Variable source, const QString& nomPropose,
                                           QWidget* parent)
    : DialogueDerive(texteIu("Regrouper des modalités de ", "Merge categories of ") + cite(source.nom), etat, source,
                     nomPropose, parent),
      groupe_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-regroupement"));
  // `groupe_` has to exist by now, since `remplir` binds a field to it.
  construire();
}

void DialogueRegroupement::remplir(QVBoxLayout* corps) {
  corps->addWidget(donnees_dialogues::aide(
      texteIu("Cochez les modalités à réunir, puis nommez le groupe. Les autres modalités sont gardées.",
              "Tick the categories to merge, then name the group. The other categories are kept.")));
  for (const Modalite& m : std::as_const(source_.modalites)) {
    // The state is read from `coches_`, so the ticks are kept if the body is built again.
    auto* s = new TmInterrupteur(m.libelle, coches_.contains(m.code));
    s->setObjectName(QStringLiteral("code-") + m.code);
    // The code is copied into the callback, which outlives the loop and its reference `m`.
    s->setSurChangement([this, s, code = m.code](bool coche) {
      basculer(code, coche);
      s->setValeur(coche);
    });
    corps->addWidget(s);
  }
  corps->addWidget(donnees_dialogues::champ(QStringLiteral("groupe"), texteIu("Nom du groupe", "Group name"), groupe_,
                         [this](const QString&) { cacherErreur(); }));
}

// Ticks are held by code, so two categories with the same label stay distinct and ticking one
// twice counts once.
void DialogueRegroupement::basculer(const QString& code, bool coche) {
  if (coche) coches_.insert(code);
  else coches_.remove(code);
  cacherErreur();
}

// Keeps the source's order and puts the group at the place of its first member. With categories 1
// to 4, and 4 then 2 ticked, the new list is 1, 2 (under the group's name) and 3, and the map is 2
// to 2, 4 to 2. Unticked categories are copied whole and get no entry in the map.
void DialogueRegroupement::valider() {
  const QString groupe = groupe_->texte().trimmed();
  if (coches_.size() < 2 || groupe.isEmpty()) {
    montrerErreur(texteCocher());
    return;
  }
  // The first ticked category in the source's order stands for the group,
  // whatever the order of the ticks.
  QString representant;
  QList<Modalite> nouvelles;
  QList<QPair<QString, QString>> correspondances;
  for (const Modalite& m : std::as_const(source_.modalites)) {
    if (!coches_.contains(m.code)) {
      nouvelles.append(m);
      continue;
    }
    if (representant.isEmpty()) {
      representant = m.code;
      // The group is marked as an ordinary answer even if all its members are non-responses,
      // unlike in recoding.
      nouvelles.append({m.code, groupe, false});
    }
    // Also done for the representative, which maps to itself.
    correspondances.append({m.code, representant});
  }
  const QString nom = this->nom()->texte();
  creerPar([&](Donnees& d) {
    return d.recoder(source_, correspondances, nom, source_.libelle, nouvelles, true, true);
  });
}

// --- Classes -----------------------------------------------------------------

QString DialogueClasses::texteBornes() {
  return texteIu("Écrivez au moins une borne, en chiffres.", "Write at least one cut point, in digits.");
}

DialogueClasses::DialogueClasses(DonneesEtat& etat, Variable source, const QString& nomPropose, QWidget* parent)
    : DialogueDerive(texteIu("Découper ", "Cut ") + cite(source.nom) + texteIu(" en classes", " into classes"), etat,
                     source, nomPropose, parent),
      bornes_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("dialogue-classes"));
  // Comes after `bornes_` is created, because `remplir` ends by drawing the preview from its text.
  construire();
}

void DialogueClasses::remplir(QVBoxLayout* corps) {
  TmChamp* bornes = donnees_dialogues::champ(QStringLiteral("bornes"),
                          texteIu("Bornes, séparées par un point-virgule", "Cut points, separated by semicolons"), bornes_,
                          [this](const QString&) {
                            cacherErreur();
                            montrerApercu();
                          });
  bornes->setAutofocus(true);
  bornes->setSurValidation([this](const QString&) { valider(); });
  corps->addWidget(bornes);
  corps->addWidget(donnees_dialogues::aide(
      texteIu("Exemple : 25 ; 35 ; 50 donne quatre classes. Une borne appartient à la classe du dessus.",
              "Example: 25 ; 35 ; 50 gives four classes. A cut point belongs to the class above.")));
  auto* apercu = new QWidget;
  apercu->setObjectName(QStringLiteral("apercu"));
  apercu_ = new QVBoxLayout(apercu);
  apercu_->setContentsMargins(0, 0, 0, 0);
  apercu_->setSpacing(TmEcart::serre);
  corps->addWidget(apercu);
  // Sets the starting state: with no cut point typed, the preview is hidden.
  montrerApercu();
}

// Only the preview is made anew, so the field keeps its focus and cursor.
void DialogueClasses::montrerApercu() {
  // `takeAt` only detaches the item, so the widget and the item each have to be disposed of.
  while (QLayoutItem* item = apercu_->takeAt(0)) {
    if (QWidget* w = item->widget()) disposition::retirer(w);
    delete item;
  }
  const std::optional<QList<double>> bornes = donnees_dialogues::lireBornes(bornes_->texte());
  // Hides the heading along with the classes while the text cannot be read, for instance at "25 ;
  // x". The old lines are already removed by then.
  apercu_->parentWidget()->setVisible(bornes.has_value());
  if (!bornes) return;
  apercu_->addWidget(new TmTexte(texteIu("Classes obtenues", "Resulting classes"), TmTypo::corpsFort, TmCouleur::onSurface));
  for (const QString& nom : donnees_dialogues::nomsDesClasses(AppLocalizations::of(), *bornes)) {
    auto* ligne = new TmTexte(nom, TmTypo::corps, TmCouleur::onSurface);
    ligne->setObjectName(QStringLiteral("classe"));
    apercu_->addWidget(ligne);
  }
}

// Reads the text again with the same two functions as the preview, so the classes created bear the
// names shown there.
void DialogueClasses::valider() {
  const std::optional<QList<double>> bornes = donnees_dialogues::lireBornes(bornes_->texte());
  if (!bornes) {
    montrerErreur(texteBornes());
    return;
  }
  const QStringList noms = donnees_dialogues::nomsDesClasses(AppLocalizations::of(), *bornes);
  QList<Modalite> classes;
  // Codes follow the ascending order of the classes, from 1: the cut points 25, 35 and 50 give
  // codes 1 to 4, where 4 is "50 and over".
  for (qsizetype i = 0; i < noms.size(); ++i) classes.append({QString::number(i + 1), noms.at(i), false});
  const QString nom = this->nom()->texte();
  creerPar([&](Donnees& d) { return d.decouper(source_, *bornes, nom, source_.libelle, classes); });
}

}  // namespace tessamuro

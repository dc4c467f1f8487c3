/*
 * Shows one variable and lets its details be edited, with its counts, its categories and the
 * buttons that derive new variables below. The sheet keeps its own copy of the variable, compares
 * the fields with it to show or hide the save button, and writes through the data state's operer.
 * Each notification of the state leads to suivre, which goes on only when the table holds another
 * list of rows, then remakes the lower part alone, so that text being typed is not lost. On a
 * large table the counting goes to a worker, and a request number lets only the latest answer
 * through.
 */
#include "features/donnees/fiche_variable.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/disposition.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "systeme/travailleurs.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <QVBoxLayout>

#include <vector>

namespace tessamuro {

namespace {

TmTexte* note(const QString& texte) {
  auto* t = new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant);
  return t;
}

// "Nom : age", the word in bold.
QWidget* ligneFixe(const QString& mot, const QString& valeur) {
  auto* w = new QWidget;
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(new TmTexte(mot, TmTypo::corpsFort, TmCouleur::onSurface), 0, Qt::AlignTop);
  h->addWidget(new TmTexte(QStringLiteral(" : ") + valeur, TmTypo::corps, TmCouleur::onSurface), 1);
  return w;
}

// The first string is the object name, used to find the button; the second is the label the user
// reads.
TmBouton* boutonDerive(const QString& nom, const QString& libelle, const QString& icone, std::function<void()> action) {
  auto* b = new TmBouton(libelle, TmGenreBouton::secondaire);
  b->setObjectName(nom);
  b->setIcone(icone);
  b->setPleineLargeur(true);
  b->setAction(std::move(action));
  return b;
}

}  // namespace

// Two variables with the same key count as the same sheet. The id "v3", the name "age", the label
// "Âge" and the unit "ans" give "v3|age|Âge|ans"; editing one of these changes the key, while a
// new level of measurement or new categories do not.
QString FicheVariable::cle(const Variable& v) {
  return QStringList{v.id, v.nom, v.libelle, v.unite}.join(QLatin1Char('|'));
}

QString FicheVariable::texteEnregistree(const QString& nom) {
  return texteIu("La fiche de « ", "The details of “") + nom + texteIu(" » est enregistrée.", "” are saved.");
}

QString FicheVariable::texteComptes(qint64 renseignees, qint64 manquantes) {
  return texteIu("Renseignées : ", "Filled in: ") + QString::number(renseignees) +
         texteIu(" · Manquantes : ", " · Missing: ") + QString::number(manquantes);
}

// Looks up the recipe by the variable's id and tells its kind by dynamic_cast. The result is empty
// without a table, without a recipe or for a kind not listed here, and bas then leaves the line
// out. Recipes hold their sources by id, so the names come from the state.
QString FicheVariable::texteDerivation(const DonneesEtat& etat, const Variable& variable) {
  if (!etat.tableau()) return {};
  const RecettePtr recette = etat.tableau()->recettes().value(variable.id);
  if (!recette) return {};
  if (const auto* r = dynamic_cast<const Recodage*>(recette.get()))
    return texteIu("Recodage de « ", "Recoding of “") + etat.nomDe(r->source()) + texteIu(" »", "”");
  if (const auto* d = dynamic_cast<const Decoupage*>(recette.get()))
    return texteIu("Classes de « ", "Classes of “") + etat.nomDe(d->source()) + texteIu(" »", "”");
  if (const auto* c = dynamic_cast<const Calcul*>(recette.get()))
    return texteIu("Calcul : ", "Formula: ") + c->texte([&etat](const QString& id) { return etat.nomDe(id); });
  return {};
}

// The variable is copied because the table it comes from can be replaced while the sheet lives.
// The two calls at the end need what is built before them: suivre fills the selector and the lower
// column, and suivreChamps sets the save button's visibility.
FicheVariable::FicheVariable(DonneesEtat& etat, const Variable& variable, std::function<void()> fermer,
                             QWidget* parent)
    : QWidget(parent),
      etat_(&etat),
      variable_(variable),
      nom_(new TmControleurTexte(variable.nom, this)),
      libelle_(new TmControleurTexte(variable.libelle, this)),
      unite_(new TmControleurTexte(variable.unite, this)) {
  setObjectName(QStringLiteral("fiche"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);

  // Without a closing action there is no header: the compact layout's page has a top bar of its
  // own with the same title.
  if (fermer) {
    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(TmEcart::petit);
    auto* titre = new TmTexte(texteIu("Variable sélectionnée", "Selected variable"), TmTypo::corpsFort,
                              TmCouleur::onSurface);
    titre->setEntete(true);
    ligne->addWidget(titre, 1, Qt::AlignVCenter);
    auto* b = new TmBoutonIcone(QStringLiteral("close"), texteIu("Fermer le volet", "Close the panel"));
    b->setObjectName(QStringLiteral("fermer"));
    b->setAction(std::move(fermer));
    ligne->addWidget(b);
    l->addLayout(ligne);
  }

  mesure_ = new TmSelecteur(QStringLiteral("Type"));
  mesure_->setObjectName(QStringLiteral("mesure"));
  mesure_->setLibelleAuDessus(true);
  const AppLocalizations& m = AppLocalizations::of();
  QList<TmOption> options;
  // Only the levels possible for this variable are offered. Each option's value is the level's own
  // string, which comes back to choisirMesure when it is picked.
  for (const QString& mesure : tableau::mesuresPossibles(variable))
    options.append(TmOption::de(mesure, donnees_textes::nomMesure(m, mesure), donnees_textes::iconeMesure(mesure)));
  mesure_->setOptions(options);
  mesure_->setSurChangement([this](const QVariant& v) { choisirMesure(v.toString()); });

  const auto champ = [this](const QString& nom, const QString& libelle, TmControleurTexte* c) {
    auto* ch = new TmChamp(libelle, c);
    ch->setObjectName(nom);
    ch->setLibelleAuDessus(true);
    ch->setSurChangement([this](const QString&) { suivreChamps(); });
    return ch;
  };
  // For a questionnaire variable the name and label are plain text and champNom_ is not made, so
  // code outside the other branch must test it before use.
  if (duQuestionnaire()) {
    l->addWidget(ligneFixe(texteIu("Nom", "Name"), variable.nom));
    l->addWidget(ligneFixe(texteIu("Libellé", "Label"), variable.libelle));
    l->addWidget(mesure_);
  } else {
    champNom_ = champ(QStringLiteral("nom"), texteIu("Nom", "Name"), nom_);
    // Set after the handler that champ installed, so it has to call suivreChamps itself. It also
    // clears the error left by a refused save as soon as the name is edited.
    champNom_->setSurChangement([this](const QString&) {
      champNom_->setErreur({});
      suivreChamps();
    });
    l->addWidget(champNom_);
    l->addWidget(mesure_);
    l->addWidget(champ(QStringLiteral("libelle"), texteIu("Libellé", "Label"), libelle_));
  }
  TmChamp* unite = champ(QStringLiteral("unite"), texteIu("Unité", "Unit"), unite_);
  unite->setAide(texteIu("Exemple : FCFA par mois", "Example: CFA francs per month"));
  l->addWidget(unite);

  enregistrer_ = new TmBouton(texteIu("Enregistrer la fiche", "Save the details"), TmGenreBouton::principal);
  enregistrer_->setObjectName(QStringLiteral("enregistrer"));
  enregistrer_->setIcone(QStringLiteral("check"));
  enregistrer_->setAction([this] { enregistrer(); });
  l->addWidget(enregistrer_, 0, Qt::AlignLeft);

  if (duQuestionnaire()) {
    auto* n = note(texteIu("Cette variable vient du questionnaire. Son nom, son libellé et ses modalités se corrigent "
                           "dans le questionnaire.",
                           "This variable comes from the questionnaire. Its name, label and categories are edited in "
                           "the questionnaire."));
    n->setObjectName(QStringLiteral("noteQuestionnaire"));
    l->addWidget(n);
  }

  // A layout of its own for the part that is remade: montrerBas adds at the end, and in the outer
  // layout the new part would land below the closing note.
  colonneBas_ = new QVBoxLayout;
  colonneBas_->setContentsMargins(0, 0, 0, 0);
  l->addLayout(colonneBas_);
  auto* fin = note(texteIu("Le fichier d'origine reste intact. Chaque modification peut être annulée depuis "
                           "l'historique.",
                           "The original file stays intact. Every change can be undone from the history."));
  fin->setObjectName(QStringLiteral("noteFin"));
  l->addWidget(fin);

  connect(&etat, &DonneesEtat::changed, this, &FicheVariable::suivre);
  suivre();
  suivreChamps();
}

// Compares with variable_, which enregistrer brings up to date after a save. For a questionnaire
// variable only the unit can differ, since no field is attached to the other two controllers.
bool FicheVariable::modifiee() const {
  if (unite_->texte() != variable_.unite) return true;
  if (duQuestionnaire()) return false;
  return nom_->texte() != variable_.nom || libelle_->texte() != variable_.libelle;
}

void FicheVariable::suivreChamps() { enregistrer_->setVisible(modifiee()); }

// The level, the counts and the categories as the table holds them now.
void FicheVariable::suivre() {
  if (!etat_ || !etat_->tableau()) return;
  const Tableau& t = *etat_->tableau();
  const Variable* v = t.variable(variable_.id);
  if (!v) return;
  // The address of the row list tells one table from the next, so a notification that brings no
  // new table costs nothing here. This relies on copies of a table sharing their list; the copy in
  // lu_ also keeps that list alive, so a newer one cannot take the same address.
  if (lu_ && &lu_->lignes() == &t.lignes()) return;
  lu_ = t;
  mesure_->setValeur(t.mesure(*v));
  // Raised for small tables too, so that a count still running for an earlier large one is
  // dropped. If request 4 is running when a new table brings request 5, the end of 4 finds 4 != 5
  // and shows nothing.
  const quint64 demande = ++comptage_;
  if (!etat_->grand()) {
    montrerBas(compter(t, *v));
    return;
  }
  // Over a million rows the counts take a tenth of a second: on a worker,
  // on a copy of the table, the sheet shown at once with their places blank
  // (a new variable is chosen, and its sheet made, as the table is taken).
  montrerBas(std::nullopt);
  // The watcher is a child of the sheet and the connection has the sheet as its context: if the
  // sheet goes first, the worker finishes on its own copies and nobody is called.
  auto* veilleur = new QFutureWatcher<Comptes>(this);
  connect(veilleur, &QFutureWatcherBase::finished, this, [this, veilleur, demande] {
    veilleur->deleteLater();
    if (demande != comptage_) return;  // a newer table is being counted
    try {
      // result() rethrows on the window's thread what the worker threw, hence the try around it.
      montrerBas(veilleur->result());
    } catch (...) {
      // Out of memory on the worker: the places stay blank.
    }
  });
  // The future is set after the connection, so that a count finishing at once is not missed. The
  // variable is copied along with the table because v points into the table held by the state.
  veilleur->setFuture(QtConcurrent::run(travailleurs::pool(), [t, v = *v] { return compter(t, v); }));
}

// Runs on the window's thread or on a worker, so it touches nothing but its arguments. Without
// categories the counts by code stay empty.
FicheVariable::Comptes FicheVariable::compter(const Tableau& t, const Variable& v) {
  Comptes c;
  c.renseignees = t.renseignees(v);
  if (!v.modalites.isEmpty())
    for (const auto& [code, n] : t.effectifs(v)) c.effectifs.insert(code, n);
  return c;
}

// No counts means they are still being made: the part is laid out in full with the numbers blank,
// then remade once they arrive.
void FicheVariable::montrerBas(const std::optional<Comptes>& comptes) {
  if (bas_) disposition::retirer(bas_);
  bas_ = bas(comptes);
  colonneBas_->addWidget(bas_);
}

QWidget* FicheVariable::bas(const std::optional<Comptes>& lus) const {
  const Tableau& t = *etat_->tableau();
  // Looked up again by id, since the categories in the table can be newer than those in variable_,
  // copied when the sheet was made.
  const Variable& v = *t.variable(variable_.id);
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);

  if (const QString derivation = texteDerivation(*etat_, v); !derivation.isEmpty()) {
    auto* d = new TmTexte(derivation, TmTypo::corps, TmCouleur::onSurface);
    d->setObjectName(QStringLiteral("derivation"));
    l->addWidget(d);
  }

  // Over every row of the table: the filters and the search do not count.
  const qint64 total = qint64(t.lignes().size());
  // The missing are what is left of the total: 1000 rows with 940 filled in give 60.
  auto* comptes = new TmTexte(lus ? texteComptes(lus->renseignees, total - lus->renseignees) : QString(), TmTypo::corps,
                              TmCouleur::onSurfaceVariant);
  comptes->setObjectName(QStringLiteral("comptes"));
  l->addWidget(comptes);

  if (!v.modalites.isEmpty()) {
    auto* titre = new TmTexte(texteIu("Modalités", "Categories"), TmTypo::corpsFort, TmCouleur::onSurface);
    titre->setEntete(true);
    l->addWidget(titre);
    // A copy for the cell function to own: lus refers to the caller's value, which may be gone
    // when the table asks for its cells.
    const std::optional<QHash<QString, qint64>> effectifs =
        lus ? std::optional(lus->effectifs) : std::nullopt;
    TmParametresTableau p;
    p.colonnes = {{QStringLiteral("Code"), true, 72, {}},
                  {texteIu("Libellé", "Label"), false, 160, {}},
                  {texteIu("Effectif", "Count"), true, 120, {}}};
    p.nombreLignes = int(v.modalites.size());
    // A code without an entry in the counts reads 0, through the default of value(); a blank cell
    // means the counts are not there yet.
    p.cellules = [modalites = v.modalites, effectifs](int i) {
      const Modalite& m = modalites.at(i);
      return std::vector<TmCase>{{m.code},
                                 {m.libelle, false, m.nonReponse},
                                 {effectifs ? QString::number(effectifs->value(m.code)) : QString()}};
    };
    p.integre = true;
    auto* tableau = new TmTableau(std::move(p));
    tableau->setObjectName(QStringLiteral("modalites"));
    l->addWidget(tableau);
  }

  QPointer<DonneesEtat> etat = etat_;
  QPointer<const QWidget> ici = this;
  // Turns a dialog opener into a button action. The action captures guarded pointers and a copy of
  // the variable, because a click comes long after this method has returned, when the table v
  // refers to may have been replaced.
  const auto ouvrir = [etat, ici, v](auto dialogue) {
    return [etat, ici, v, dialogue] {
      if (etat && ici) dialogue(ici->window(), *etat, v);
    };
  };
  QList<TmBouton*> boutons;
  const QString recoder = texteIu("Recoder", "Recode");
  // The type decides what can be derived: recode and merge for choices, recode alone for text,
  // classes for numbers. For other types the list stays empty and no row is added.
  if (v.type == QLatin1String("choix_unique") || v.type == QLatin1String("choix_multiple")) {
    boutons = {boutonDerive(QStringLiteral("recoder"), recoder, QStringLiteral("swap_horiz"),
                            ouvrir(&donnees_dialogues::ouvrirRecodage)),
               boutonDerive(QStringLiteral("regrouper"), texteIu("Regrouper", "Merge"), QStringLiteral("merge"),
                            ouvrir(&donnees_dialogues::ouvrirRegroupement))};
  } else if (v.type == QLatin1String("texte")) {
    boutons = {boutonDerive(QStringLiteral("recoder"), recoder, QStringLiteral("swap_horiz"),
                            ouvrir(&donnees_dialogues::ouvrirRecodage))};
  } else if (donnees_dialogues::numerique(v)) {
    boutons = {boutonDerive(QStringLiteral("classes"), texteIu("Découper en classes", "Cut into classes"),
                            QStringLiteral("view_column"), ouvrir(&donnees_dialogues::ouvrirClasses))};
  }
  if (!boutons.isEmpty()) {
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(TmEcart::petit);
    for (TmBouton* b : boutons) rangee->addWidget(b, 1);
    l->addLayout(rangee);
  }
  return w;
}

void FicheVariable::enregistrer() {
  if (!etat_) return;
  // A questionnaire variable passes its own name and label back unchanged, so that only its unit
  // can be modified here.
  const QString nom = duQuestionnaire() ? variable_.nom : nom_->texte();
  const QString libelle = duQuestionnaire() ? variable_.libelle : libelle_->texte().trimmed();
  const QString unite = unite_->texte().trimmed();
  const Variable variable = variable_;
  try {
    etat_->operer([&](Donnees& d) { d.corriger(variable, nom, libelle, unite); });
  } catch (const ErreurDonnees& e) {
    // The return comes before variable_ is touched, so after a refusal the typed text still
    // differs from it and the save button stays.
    if (champNom_) champNom_->setErreur(donnees_textes::messageDonnees(AppLocalizations::of(), e));
    return;
  } catch (const ErreurProjet& e) {
    if (champNom_) champNom_->setErreur(donnees_textes::messageDonnees(AppLocalizations::of(), e));
    return;
  }
  // Until the reread is taken (on a worker for a large table) this sheet
  // holds what the file now holds, so that a second save compares with it.
  variable_.nom = nom.trimmed();
  variable_.libelle = libelle;
  variable_.unite = unite;
  suivreChamps();
  // Once taken, the reread has put a fresh sheet in place of this one when
  // the identity changed; this one goes at the next turn of the event loop.
  if (etat_) etat_->ensuite([e = etat_, texte = texteEnregistree(nom.trimmed())] {
      if (e) e->dire(texte);
    });
}

// Takes effect at once, without the save button. The selector is not set here: suivre gives it the
// level read from the new table.
void FicheVariable::choisirMesure(const QString& mesure) {
  if (!etat_) return;
  const Variable variable = variable_;
  try {
    etat_->operer([&](Donnees& d) { d.choisirMesure(variable, mesure); });
  } catch (const std::exception& e) {
    if (etat_) etat_->dire(donnees_textes::messageDonnees(AppLocalizations::of(), e), TmGenreAlerte::erreur);
  }
}

}  // namespace tessamuro

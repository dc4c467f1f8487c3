#include "features/analyse/analyse_choix.h"
#include "features/analyse/analyse_vue.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/composants_donnees.h"
#include "design/composants_simples.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/liste_fenetree.h"
#include "design/reconstruction.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/donnees_textes.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "projet/noms_variables.h"

#include <QVBoxLayout>

#include <array>
#include <memory>

namespace tessamuro {

namespace {

constexpr int largeurControle = 260;
constexpr int largeurGroupes = 160;

// The analyses of the tiles, each with the detail after its name.
struct Tuile {
  Analyse analyse;
  const char* fr;
  const char* en;
};
constexpr std::array<Tuile, 4> tuilesAvancees{{{Analyse::expliquer, "régression", "regression"},
                                               {Analyse::resumer, "ACP, AFC, ACM", "PCA, CA, MCA"},
                                               {Analyse::groupes, "classification", "clustering"},
                                               {Analyse::apparies, "mêmes personnes", "same people"}}};

// The groups of the guided question: its answers 0 to 2.
const QList<QList<Analyse>>& groupesGuides() {
  static const QList<QList<Analyse>> g{
      {Analyse::tri}, {Analyse::croise, Analyse::moyennes}, {Analyse::correlations, Analyse::fiabilite}};
  return g;
}

constexpr int questionAllerPlusLoin = 3;
constexpr int questionTexte = 4;

}  // namespace

// ---- Role pickers ---------------------------------------------------------

ChoixAnalyse::ChoixAnalyse(AnalyseEtat& etat, TmReconstruction* reconstruction, QWidget* parent)
    : QWidget(parent), etat_(&etat), reconstruction_(reconstruction) {
  setObjectName(QStringLiteral("choix"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(16);
  const auto deux = [&](QWidget* a, QWidget* b) {
    auto* rangee = new QWidget;
    auto* flux = new TmFlux(rangee, 16, 16);
    flux->addWidget(a);
    flux->addWidget(b);
    v->addWidget(rangee);
  };
  switch (etat.analyse()) {
    case Analyse::tri: v->addWidget(selecteur(QStringLiteral("variable"), QStringLiteral("Variable"))); break;
    case Analyse::croise:
      deux(selecteur(QStringLiteral("ligne"), texteIu("En ligne", "In rows")),
           selecteur(QStringLiteral("colonne"), texteIu("En colonne", "In columns")));
      break;
    case Analyse::moyennes:
      deux(selecteur(QStringLiteral("mesure"), texteIu("Variable numérique", "Numeric variable")),
           selecteur(QStringLiteral("groupe"), texteIu("Groupes", "Groups")));
      break;
    case Analyse::correlations: {
      v->addWidget(plusieurs(QStringLiteral("variables"), etat.variablesCorrelees(),
                             texteIu("Choisir les variables", "Choose variables")));
      auto* s = new TmSelecteur(QStringLiteral("Coefficient"));
      s->setObjectName(QStringLiteral("coefficient"));
      s->setLibelleAuDessus(true);
      s->setLargeurVoulue(largeurControle);
      QList<TmOption> options;
      for (const char* methode : {"pearson", "spearman", "kendall"})
        options.append(TmOption::de(QString::fromLatin1(methode),
                                    analyse_textes::nomCoefficient(AppLocalizations::of(), QString::fromLatin1(methode))));
      s->setOptions(options);
      s->setValeur(etat.methodeUtilisee());
      s->setSurChangement([e = etat_](const QVariant& x) {
        if (e) e->choisirMethode(x.toString());
      });
      v->addWidget(s, 0, Qt::AlignLeft);
      break;
    }
    case Analyse::fiabilite:
      v->addWidget(plusieurs(QStringLiteral("items"), etat.variablesItems(), texteIu("Choisir les items", "Choose items")));
      break;
    case Analyse::expliquer:
    case Analyse::resumer:
    case Analyse::groupes:
    case Analyse::apparies: {
      v->addWidget(tuiles());
      if (etat.analyse() == Analyse::expliquer)
        v->addWidget(selecteur(QStringLiteral("reponse"), texteIu("À expliquer", "To explain")), 0, Qt::AlignLeft);
      v->addWidget(plusieurs(QStringLiteral("avancees"), etat.variablesAvancees(),
                             etat.analyse() == Analyse::expliquer
                                 ? texteIu("Choisir les variables qui l'expliquent", "Choose the explaining variables")
                                 : texteIu("Choisir les variables", "Choose variables")));
      if (etat.analyse() == Analyse::groupes) {
        auto* s = new TmSelecteur(texteIu("Nombre de groupes", "Number of groups"));
        s->setObjectName(QStringLiteral("nombreGroupes"));
        s->setLibelleAuDessus(true);
        s->setLargeurVoulue(largeurGroupes);
        QList<TmOption> options;
        for (int k = 2; k <= 8; ++k) options.append(TmOption::de(k, QString::number(k)));
        s->setOptions(options);
        s->setValeur(etat.k());
        s->setSurChangement([e = etat_](const QVariant& x) {
          if (e) e->choisirGroupes(x.toInt());
        });
        v->addWidget(s, 0, Qt::AlignLeft);
      }
      break;
    }
  }
}

QWidget* ChoixAnalyse::selecteur(const QString& role, const QString& libelle) {
  const QString cle = QStringLiteral("selecteur-") + role;
  const auto creer = [&cle] {
    auto* nouveau = new TmSelecteur(QString());
    nouveau->setObjectName(cle);
    nouveau->setLibelleAuDessus(true);
    nouveau->setAide(texteIu("Choisir", "Choose"));
    nouveau->setLargeurVoulue(largeurControle);
    return nouveau;
  };
  auto* s = static_cast<TmSelecteur*>(reconstruction_ ? reconstruction_->garder(cle, creer) : creer());
  s->setLibelle(libelle);
  const Tableau& t = *etat_->etatDonnees().tableau();
  QList<TmOption> options;
  const QList<Variable> candidates = etat_->candidates(role);
  const NomsDeVariables noms(candidates);
  options.reserve(candidates.size());
  for (const Variable& x : candidates)
    options.append(TmOption::de(x.id, noms.de(x), donnees_textes::iconeMesure(t.mesure(x))));
  s->setOptions(options);
  const Variable* choisie = etat_->variable(role);
  s->setValeur(choisie ? QVariant(choisie->id) : QVariant());
  s->setSurChangement([e = etat_, role](const QVariant& x) {
    if (e) e->choisir(role, x.toString());
  });
  return s;
}

QWidget* ChoixAnalyse::plusieurs(const QString& role, const QList<Variable>& choisies, const QString& texteBouton) {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("liste-") + role);
  auto* flux = new TmFlux(rangee, 8, 8);
  auto* b = new TmBouton(texteBouton, TmGenreBouton::secondaire);
  b->setIcone(QStringLiteral("checklist"));
  b->setObjectName(QStringLiteral("choisirVariables"));
  b->setAction([this, role, texteBouton] {
    if (!etat_) return;
    // Each tick rebuilds these pickers: the dialog stands on the screen that
    // holds them, so that it stays open from one tick to the next.
    QWidget* hote = this;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (qobject_cast<AnalyseVue*>(w)) hote = w;
    auto* d = new DialogueVariables(*etat_, role, texteBouton, hote);
    d->setAttribute(Qt::WA_DeleteOnClose);
    dialogue_ = d;
    d->open();
  });
  flux->addWidget(b);
  // A chip reads as the row ticked in the dialog.
  const NomsDeVariables noms(etat_->candidates(role));
  for (const Variable& x : choisies) {
    const QString nom = noms.de(x);
    auto* puce = new TmFiltre(nom, texteIu("Retirer ", "Remove ") + nom, [e = etat_, role, id = x.id] {
      if (e) e->basculer(role, id);
    });
    puce->setObjectName(QStringLiteral("puce"));
    flux->addWidget(puce);
  }
  return rangee;
}

QWidget* ChoixAnalyse::tuiles() {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("tuiles"));
  auto* flux = new TmFlux(rangee, 8, 8);
  const AppLocalizations& m = AppLocalizations::of();
  for (const Tuile& t : tuilesAvancees) {
    TmChoix::Parametres p;
    p.texte = analyse_textes::nomAnalyse(m, t.analyse) + QStringLiteral(" · ") + texteIu(t.fr, t.en);
    p.choisi = etat_->analyse() == t.analyse;
    p.compact = true;
    p.action = [e = etat_, a = t.analyse] {
      if (e) e->montrer(a);
    };
    auto* choix = new TmChoix(std::move(p));
    choix->setFixedWidth(largeurControle);
    flux->addWidget(choix);
  }
  return rangee;
}

// ---- Guided choice --------------------------------------------------------

ChoixGuide::ChoixGuide(AnalyseEtat& etat, std::function<void()> ouvrirCodage, bool compact, QWidget* parent)
    : QWidget(parent), etat_(&etat), ouvrirCodage_(std::move(ouvrirCodage)) {
  setObjectName(QStringLiteral("choixGuide"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 16, 0, 8);
  v->setSpacing(12);
  const QString question = texteIu("Que voulez-vous savoir ?", "What do you want to know?");
  v->addWidget(new TmTexte(question, TmTypo::titre, TmCouleur::onSurface));
  const int courante = _question(etat.analyse());
  if (compact) {
    auto* s = new TmSelecteur(question);
    s->setObjectName(QStringLiteral("reponses"));
    s->setLibelleAuDessus(false);
    const QStringList icones{QStringLiteral("bar_chart"), QStringLiteral("compare_arrows"), QStringLiteral("timeline"),
                             QStringLiteral("explore"), QStringLiteral("notes")};
    QList<TmOption> options;
    const QStringList r = reponses();
    for (int i = 0; i < r.size(); ++i) options.append(TmOption::de(i, r.at(i), icones.at(i)));
    s->setOptions(options);
    s->setValeur(courante);
    s->setSurChangement([this](const QVariant& x) { choisir(x.toInt()); });
    v->addWidget(s);
  } else {
    auto* o = new TmOnglets(reponses());
    o->setObjectName(QStringLiteral("reponses"));
    o->setIndex(courante);
    o->setSurChoix([this](int i) { choisir(i); });
    v->addWidget(o);
  }
  if (courante >= 1 && courante < questionAllerPlusLoin) {
    const QList<Analyse>& groupe = groupesGuides().at(courante);
    QStringList noms;
    int choisie = 0;
    for (int i = 0; i < groupe.size(); ++i) {
      noms << analyse_textes::nomAnalyse(AppLocalizations::of(), groupe.at(i));
      if (groupe.at(i) == etat.analyse()) choisie = i;
    }
    auto* puces = new TmSegments(question, noms, choisie, [e = etat_, groupe](int i) {
      if (e && i >= 0 && i < groupe.size()) e->montrer(groupe.at(i));
    });
    puces->setObjectName(QStringLiteral("analysesDuGroupe"));
    v->addWidget(puces, 0, Qt::AlignLeft);
  }
}

int ChoixGuide::_question(Analyse analyse) {
  if (static_cast<int>(analyse) >= static_cast<int>(Analyse::expliquer)) return questionAllerPlusLoin;
  for (int i = 0; i < groupesGuides().size(); ++i)
    if (groupesGuides().at(i).contains(analyse)) return i;
  return 0;
}

QStringList ChoixGuide::reponses() {
  return {texteIu("Décrire une question", "Describe a question"), texteIu("Comparer des groupes", "Compare groups"),
          texteIu("Voir si deux choses sont liées", "See if two things are related"),
          texteIu("Aller plus loin", "Go further"), texteIu("Analyser des réponses en texte", "Analyse text answers")};
}

void ChoixGuide::choisir(int i) {
  if (!etat_) return;
  if (i >= 0 && i < questionAllerPlusLoin) {
    etat_->montrer(groupesGuides().at(i).first());
  } else if (i == questionAllerPlusLoin) {
    if (static_cast<int>(etat_->analyse()) < static_cast<int>(Analyse::expliquer)) etat_->montrer(Analyse::expliquer);
  } else if (i == questionTexte) {
    if (ouvrirCodage_) ouvrirCodage_();
  }
}

// ---- Variable dialog ------------------------------------------------------

DialogueVariables::DialogueVariables(AnalyseEtat& etat, const QString& role, const QString& titre, QWidget* parent)
    : TmDialogue(titre, nullptr, parent), etat_(&etat), role_(role) {
  setObjectName(QStringLiteral("dialogueVariables"));
  auto* termine = new TmBouton(texteIu("Terminé", "Done"), TmGenreBouton::principal);
  termine->setObjectName(QStringLiteral("termine"));
  termine->setAction([this] { accept(); });
  setActions({termine});
  // After the tick's own event (and the release of the button that gave
  // it): the row ticked is replaced, not deleted under the click.
  reconstruction_ = new TmReconstruction(this, [this] { remplir(); });
  connect(&etat, &AnalyseEtat::changed, reconstruction_, &TmReconstruction::prevoir);
  reconstruction_->reconstruire();
}

void DialogueVariables::remplir() {
  if (!etat_) return;
  const QList<Variable> candidates = etat_->candidates(role_);
  if (candidates.isEmpty()) {
    auto* aide = new TmTexte(analyse_textes::aideAnalyse(AppLocalizations::of(), etat_->analyse()), TmTypo::corps,
                             TmCouleur::onSurfaceVariant);
    aide->setObjectName(QStringLiteral("aide"));
    setContenu(aide);
    return;
  }
  // One list through the ticks, of which only the rows near what the dialog
  // shows are made (a role may offer thousands of variables). Each row is
  // one line, its whole text in its tooltip, so that every row has the
  // list's one height.
  if (!lignes_) {
    TmChoix::Parametres modele;
    modele.compact = true;
    modele.multiple = true;
    TmChoix mesure(modele);
    mesure.texte()->setLignesMax(1);
    lignes_ = new TmListeFenetree(std::max(mesure.minimumHeight(), mesure.sizeHint().height()), 8);
    setContenu(lignes_);
  }
  auto liste = std::make_shared<const QList<Variable>>(candidates);
  auto noms = std::make_shared<const NomsDeVariables>(*liste);
  lignes_->definir(int(liste->size()), [e = etat_, role = role_, liste, noms](int i) -> QWidget* {
    if (!e || i < 0 || i >= liste->size()) return nullptr;
    const Variable& x = liste->at(i);
    TmChoix::Parametres p;
    p.texte = noms->de(x);
    p.choisi = e->utilisee(x);
    p.multiple = true;
    p.compact = true;
    p.action = [e, role, id = x.id] {
      if (e) e->basculer(role, id);
    };
    auto* ligne = new TmChoix(std::move(p));
    ligne->texte()->setLignesMax(1);
    ligne->setToolTip(ligne->nom());
    // The row of the same variable takes the focus of the one it replaces.
    TmReconstruction::nommer(ligne, QStringLiteral("variable:") + x.id);
    return ligne;
  });
}

// ---- Variable list --------------------------------------------------------

VariablesAnalyse::VariablesAnalyse(AnalyseEtat& etat, QWidget* parent)
    : QWidget(parent), etat_(&etat), recherche_(new TmControleurTexte(etat.recherche(), this)) {
  setObjectName(QStringLiteral("listeVariables"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 16, 0, 8);
  v->setSpacing(12);
  auto* tete = new QWidget;
  auto* tv = new QVBoxLayout(tete);
  tv->setContentsMargins(16, 0, 16, 0);
  tv->setSpacing(12);
  tv->addWidget(new TmTexte(QStringLiteral("Variables"), TmTypo::titre, TmCouleur::onSurface));
  const QString libelle = texteIu("Rechercher une variable", "Search a variable");
  auto* champ = new TmChamp(libelle, recherche_);
  champ->setObjectName(QStringLiteral("recherche"));
  champ->setAide(libelle);
  champ->setIcone(QStringLiteral("search"));
  champ->setSurChangement([e = etat_](const QString& texte) {
    if (e) e->chercherVariable(texte);
  });
  tv->addWidget(champ);
  v->addWidget(tete);
  // The rows' list takes this place at the first build.
  auto* place = new QWidget;
  auto* lp = new QVBoxLayout(place);
  lp->setContentsMargins(0, 0, 0, 0);
  v->addWidget(place);
  v->addStretch(1);
  reconstruction_ = new TmReconstruction(this, lp, [this] { return liste(); });
  connect(&etat, &AnalyseEtat::changed, reconstruction_, &TmReconstruction::prevoir);
  connect(&etat, &AnalyseEtat::rechercheChangee, reconstruction_, &TmReconstruction::prevoir);
  reconstruction_->reconstruire();
}

QList<Variable> VariablesAnalyse::trouvees(const QList<Variable>& variables, const QString& recherche) {
  const QString q = recherche.trimmed().toLower();
  if (q.isEmpty()) return variables;
  QList<Variable> r;
  for (const Variable& x : variables)
    if (x.nom.toLower().contains(q) || x.libelle.toLower().contains(q)) r.append(x);
  return r;
}

QWidget* VariablesAnalyse::liste() {
  if (!etat_ || !etat_->etatDonnees().tableau()) return reconstruction_->contenu();
  // One list through the builds, of which only the rows near what the panel
  // shows are made: 6,000 variables make a few screenfuls of rows at each
  // keystroke of the search. A row is made with what the state says when it
  // comes into view; any change of the state defines the rows again.
  auto* lignes = qobject_cast<TmListeFenetree*>(reconstruction_->contenu());
  if (!lignes) lignes = new TmListeFenetree(TmLigneVariable({}, {}, {}, false).sizeHint().height());
  const Tableau t = *etat_->etatDonnees().tableau();
  auto montrees = std::make_shared<const QList<Variable>>(trouvees(t.variables(), etat_->recherche()));
  auto noms = std::make_shared<const NomsDeVariables>(*montrees);
  lignes->definir(int(montrees->size()), [e = etat_, t, montrees, noms](int i) -> QWidget* {
    if (!e || i < 0 || i >= montrees->size()) return nullptr;
    const Variable& x = montrees->at(i);
    const QString mesure = t.mesure(x);
    std::function<void()> action;
    if (e->roleLibre(x)) action = [e, x] {
      if (e) e->toucher(x);
    };
    auto* ligne = new TmLigneVariable(donnees_textes::iconeMesure(mesure), noms->de(x),
                                      donnees_textes::nomMesure(AppLocalizations::of(), mesure), e->utilisee(x),
                                      std::move(action));
    TmReconstruction::nommer(ligne, QStringLiteral("variable:") + x.id);
    return ligne;
  });
  return lignes;
}

}  // namespace tessamuro

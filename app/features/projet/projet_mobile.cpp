// The mobile layout of the project page: the compact header, the results
// switch, the destination's content under its floating action, the bottom
// navigation over the survey's destinations, the summary and the options
// sheet.
#include "features/projet/projet_simple.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/menus.h"
#include "design/theme.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page.h"
#include "features/projet/projet_page_outils.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_page.h"
#include "l10n/texte_iu.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace ep = etapes_projet;
using namespace projet_simple;
using disposition::colonne;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

namespace {

// Room left under a scrolling content for the floating button.
constexpr int margeFlottant = 96;

}  // namespace

// Builds the mobile picture from top to bottom: header, results switch, content with its floating
// button, navigation. Each part except the content is given as a builder closure rather than a
// finished widget, so it can be drawn again alone from the state of that moment; builders may
// return null when their part has no place in the current state.
QWidget* ProjetSimple::compactSimple() {
  mobile_ = true;
  // The former picture's bar and action updaters are forgotten first: this layout has no
  // TmBarreHaute, and ProjetPage tests barre_ before writing to it.
  page_.barre_ = nullptr;
  page_.majActions_.clear();
  autour_.clear();
  auto* vue = colonne(0);
  vue->setObjectName(QStringLiteral("projet-mobile"));
  auto* l = disposition::couche(vue);
  l->addWidget(entete_ = emplacement([this] { return enteteMobile(); }));
  l->addWidget(emplacement([this] { return basculeResultats(); }));
  auto* superposition = new Superposition(contenuMobile(), nullptr);
  // The floating button over the content is drawn again alone.
  autour_ << rebatir(superposition, nullptr, [this, superposition] {
    superposition->setFlottant(boutonFlottant());
    return nullptr;
  });
  // The stretch of 1 gives all the spare height to the content; the header, the switch and the
  // navigation keep their own.
  l->addWidget(superposition, 1);
  l->addWidget(navigation_ = emplacement([this] { return navigationMobile(); }));
  onglets_ = nullptr;
  return vue;
}

// Chooses between three headers from one snapshot of the state: an open sub-view with its own
// return button, the overview or a standalone questionnaire under the project's name with a sync
// line, or a plain step with the project's name as subtitle.
QWidget* ProjetSimple::enteteMobile() {
  const EtatSimple e = etat();
  ProjetPage* p = &page_;
  TmEnteteMobile::Parametres pe;
  // The overview wins over a sub-view left open: with the analysis step, a sub-view set and
  // vueEnsemble true, this is false and the project's name is shown.
  const bool sousVue = e.etape == ep::analyse && e.sousVue != SousVue::aucune && !e.vueEnsemble;
  const TitreOnglet t = titreOnglet();
  const EtatEntete statut = etatEntete(e);
  if (sousVue) {
    pe.titre = t.titre;
    pe.sousTitre = t.sousTitre;
    // The cast is unchecked: retourSousVue() must keep returning a TmBoutonIcone here.
    pe.retour = static_cast<TmBoutonIcone*>(page_.retourSousVue());
  } else {
    if (e.vueEnsemble || e.questionnaireSeul) {
      pe.titre = nomProjet();
      pe.lignesTitre = 2;
      pe.synchro = new TmLigneSynchro(statut.texte, statut.genre);
      pe.synchro->setObjectName(QStringLiteral("ligne-synchro"));
    } else {
      // Data and analysis share the title "Results", since the switch under the header already
      // tells them apart.
      pe.titre = e.etape == ep::donnees || e.etape == ep::analyse ? texteIu("Résultats", "Results") : t.titre;
      pe.sousTitre = nomProjet();
    }
    pe.retour = boutonIcone(QStringLiteral("arrow_back"),
                            e.questionnaireSeul ? texteIu("Retour", "Back")
                                                : texteIu("Revenir à mes enquêtes", "Back to my surveys"),
                            QStringLiteral("retour"), [p] { p->retour(); });
  }
  if (e.synchronisable && !e.questionnaireSeul) {
    TmBoutonIcone* synchro = nullptr;
    // While an exchange runs the button gets an empty action, so pressing it does not call
    // synchroniser() a second time. It keeps the same object name in both states.
    if (e.synchroEnCours) {
      synchro = boutonIcone(QStringLiteral("sync"), texteIu("Synchronisation en cours", "Synchronising"),
                            QStringLiteral("enquete-synchro"), {});
    } else {
      synchro = boutonIcone(statut.genre == TmGenreSynchro::aJour ? QStringLiteral("cloud_done_outlined")
                                                                  : QStringLiteral("cloud_sync_outlined"),
                            texteIu("Synchroniser", "Synchronise") + QStringLiteral(" · ") + statut.texte,
                            QStringLiteral("enquete-synchro"), [p] { p->synchroniser(); });
    }
    pe.actions << synchro;
  }
  auto* options = new TmBoutonOptions(QStringLiteral("Options"), QStringLiteral("tune"), [this] {
    ouvrirOptionsMobile();
  });
  options->setObjectName(QStringLiteral("enquete-options"));
  pe.actions << options;
  auto* entete = new TmEnteteMobile(std::move(pe));
  entete->setObjectName(QStringLiteral("entete-mobile"));
  return entete;
}

// Returns null when the state calls for no switch. The call is qualified with projet_simple::
// because this method has the same name and would otherwise be found first.
QWidget* ProjetSimple::basculeResultats() {
  const std::optional<Bascule> b = projet_simple::basculeResultats(etat());
  if (!b) return nullptr;
  QStringList libelles, icones;
  // The two lists are filled in the order of b->etapes, so one position means the same step in all
  // three. Any step other than analysis is labelled as the table.
  for (int etape : b->etapes) {
    libelles << (etape == ep::analyse ? QStringLiteral("Analyses") : texteIu("Tableau", "Table"));
    icones << (etape == ep::analyse ? QStringLiteral("insights") : QStringLiteral("table_rows"));
  }
  // Copied for the closure, which outlives `b`. With the steps {donnees, analyse}, a press on
  // position 1 goes to analyse; a position outside the list is ignored.
  const QList<int> etapes = b->etapes;
  auto* bascule = new TmBascule({texteIu("Vues des résultats", "Results views"), libelles, icones, b->index,
                                 [this, etapes](int i) {
                                   if (i >= 0 && i < etapes.size()) allerEtape(etapes[i]);
                                 }});
  bascule->setObjectName(QStringLiteral("bascule-resultats"));
  auto* cadre = colonne(0, {TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit});
  cadre->layout()->addWidget(bascule);
  return cadre;
}

// The reminder needs every condition at once: the questionnaire step, not the overview, a
// questionnaire changed since it was published, a real project and a role allowed to modify.
// Otherwise it returns null and the slot stays empty.
QWidget* ProjetSimple::alertePublier() {
  const EtatSimple e = etat();
  if (e.vueEnsemble || e.etape != ep::questionnaire || !questionnaireModifie(e) || e.questionnaireSeul ||
      !ep::modifie(e.role))
    return nullptr;
  ProjetPage* p = &page_;
  auto* alerte = new TmAlerte(texteIu("Publiez-le pour que la collecte utilise cette version.",
                                      "Publish it so data collection uses this version."),
                              TmGenreAlerte::information);
  alerte->setObjectName(QStringLiteral("a-publier"));
  alerte->setTitre(texteIu("Questionnaire modifié", "Questionnaire changed"));
  alerte->setIcone(QStringLiteral("publish"));
  alerte->setActions({bouton(texteIu("Publier le questionnaire", "Publish the questionnaire"),
                             TmGenreBouton::secondaire, QStringLiteral("send"), QStringLiteral("publier"),
                             [p] { p->publier(); })});
  auto* cadre = colonne(0, {TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit});
  cadre->layout()->addWidget(alerte);
  return cadre;
}

// An action that exists but is not active still gives a button, with an empty function in place of
// the command; only the absence of an action gives no button.
QWidget* ProjetSimple::boutonFlottant() {
  const std::optional<projet_simple::Action> a = actionMobile(etat());
  if (!a) return nullptr;
  std::function<void()> faire;
  // The command is copied into the closure because `a` dies when this method returns.
  if (a->active) faire = [this, c = a->commande] { executer(c); };
  auto* b = new TmBoutonFlottant(a->libelle, a->icone, std::move(faire));
  b->setObjectName(QStringLiteral("action-principale"));
  return b;
}

// With fewer than two destinations there is nothing to switch between, so no bar is made.
QWidget* ProjetSimple::navigationMobile() {
  const EtatSimple e = etat();
  const QList<DestMobile> dests = destsMobile(e);
  if (dests.size() < 2) return nullptr;
  QList<TmDestination> items;
  for (DestMobile d : dests) items << destinationMobile(d);
  // indexOf() gives -1 if the active destination is not among those shown. The closure keeps its
  // own copy of the list, so positions match the bar as drawn.
  auto* nav = new TmNavigationMobile({items, int(dests.indexOf(destActive(e))), [this, dests](int i) {
                                        if (i >= 0 && i < dests.size()) allerDest(dests[i]);
                                      }});
  nav->setObjectName(QStringLiteral("navigation-enquete"));
  return nav;
}

// Reads the page's fields directly. The overview is tested first, so it covers whatever step is
// set beneath it; a questionnaire step without an editor falls through to contenuSimple().
QWidget* ProjetSimple::contenuMobile() {
  ProjetPage& p = page_;
  if (p.vueEnsemble_) return resumeMobile();
  if (p.etape_ == ep::questionnaire && p.editeur_) {
    auto* vue = colonne(0);
    auto* l = disposition::couche(vue);
    l->addWidget(emplacement([this] { return alertePublier(); }));
    // The floating "Ajouter une question" takes the place of the editor's own bar.
    EditeurCompact::Parametres ps;
    // `p` is the page itself, taken by reference, so these closures must not be called after the
    // page is gone.
    ps.avecBarre = false;
    ps.apercu = [&p] { p.apercu(); };
    ps.imprimer = [&p] { p.imprimerQuestionnaire(); };
    ps.ouvrirQuestion = [&p](const QString& id) { p.ouvrirQuestion(id); };
    ps.ouvrirPoints = [&p] { p.ouvrirPoints(); };
    l->addWidget(new EditeurCompact(*p.editeur_, std::move(ps)), 1);
    return vue;
  }
  return contenuSimple(true);
}

// Stacks the next step, shortcuts, tasks and survey route, all computed from the same snapshot so
// that they agree with each other. Empty shortcut and task lists leave out their whole section,
// title included; the next step and the route are always drawn.
QWidget* ProjetSimple::resumeMobile() {
  const EtatSimple e = etat();
  // The bottom margin lets the last item scroll clear of the floating button.
  auto* c = colonne(TmEcart::normal, {TmEcart::normal, TmEcart::petit, TmEcart::normal, margeFlottant});
  c->setObjectName(QStringLiteral("resume-mobile"));
  auto* l = disposition::couche(c);
  const Suggestion s = prochaineEtape(e);
  auto* carte = new TmCarteProchaineEtape(
      {texteIu("Prochaine étape", "Next step"), s.titre, s.detail, s.bouton, [this, etape = s.etape] {
         allerEtape(etape);
       }});
  carte->setObjectName(QStringLiteral("prochaine-etape"));
  l->addWidget(carte);
  const QList<Raccourci> tous = raccourcis(e);
  if (!tous.isEmpty()) {
    l->addWidget(new TmTitreSection(texteIu("Raccourcis", "Shortcuts")));
    QList<TmRaccourci*> tuiles;
    // At most the first four shortcuts are shown: out of six the last two are dropped, and mid()
    // simply returns all of a list of three. The order given by raccourcis() therefore decides
    // which ones appear.
    for (const Raccourci& r : tous.mid(0, 4)) {
      auto* tuile = new TmRaccourci(r.icone, r.libelle, [this, cmd = r.commande] { executer(cmd); });
      if (r.commande == Commande::collecteEnLigne) tuile->setObjectName(QStringLiteral("raccourci-en-ligne"));
      tuiles << tuile;
    }
    auto* rangee = new TmRangeeRaccourcis(tuiles);
    rangee->setObjectName(QStringLiteral("raccourcis"));
    l->addWidget(rangee);
  }
  QList<TmTache> liste;
  for (const Tache& t : taches(e))
    liste << TmTache{t.texte, t.detail, t.genre, [this, cmd = t.commande] { executer(cmd); }};
  if (!liste.isEmpty()) {
    auto* aFaire = new TmListeAFaire(texteIu("À faire", "To do"), liste);
    aFaire->setObjectName(QStringLiteral("a-faire"));
    l->addWidget(aFaire);
  }
  QList<TmEtapeParcours> route;
  for (const EtapeRoute& r : parcours(e))
    route << TmEtapeParcours{r.titre, r.icone, r.etat, r.detail, r.mention, [this, d = r.destination] {
                               allerDest(d);
                             }};
  auto* parcoursVue = new TmParcours(texteIu("Les étapes de l'enquête", "Survey steps"), route);
  parcoursVue->setObjectName(QStringLiteral("parcours"));
  l->addWidget(parcoursVue);
  // boutonIa() can return null, in which case the route is the last item.
  if (QWidget* ia = boutonIa(true)) l->addWidget(ia);
  // Takes up the height left on a tall screen, so the sections stay packed at the top.
  l->addStretch(1);
  return disposition::defilement(c);
}

// --- Options sheet --------------------------------------------------------------------------------

QList<std::pair<QString, QList<Entree>>> ProjetSimple::groupesOptions() const {
  // Puts the step's own options first, then the general ones passed through sansRepetition()
  // against them so an option is not offered twice. A step without options yields a single group,
  // and a standalone questionnaire leaves the general group untitled.
  const EtatSimple e = etat();
  const QList<Entree> etape = optionsEtape(e);
  QList<std::pair<QString, QList<Entree>>> groupes;
  if (!etape.isEmpty()) groupes << std::pair{titreOnglet().titre, etape};
  groupes << std::pair{e.questionnaireSeul ? QString() : texteIu("Toute l'enquête", "Whole survey"),
                       sansRepetition(etape, entreesPlus(e))};
  return groupes;
}

// Works in two passes: the first turns the entries into menu items that run a command, the second
// wraps each action in a guard on the page. The page owns this object through simple_, so the
// guard on the page covers the captured `this` too.
QCoro::Task<> ProjetSimple::ouvrirOptionsMobile() {
  QList<TmGroupeOptions> groupes;
  for (const auto& [titre, entrees] : groupesOptions()) {
    TmGroupeOptions g{titre, {}};
    for (const Entree& x : entrees)
      g.entrees << TmEntreeMenu{x.icone, x.libelle, [this, c = x.commande] { executer(c); }, x.detail, false,
                                x.separe};
    groupes << g;
  }
  // The page outlives the sheet only when it is still shown: the entry runs
  // once the sheet has gone, through the page's guard.
  QPointer<ProjetPage> page(&page_);
  // The old action is moved into the wrapper before the wrapper takes its place, so nothing calls
  // itself. Both loops need references: on copies the guards would be lost.
  for (TmGroupeOptions& g : groupes)
    for (TmEntreeMenu& x : g.entrees)
      x.action = [page, action = std::move(x.action)] {
        if (page) action();
      };
  // `groupes` lives in the coroutine's frame and so stays valid while the sheet is open.
  co_await tmOuvrirOptions(&page_, groupes, QStringLiteral("Options"), nomProjet());
}

}  // namespace tessamuro

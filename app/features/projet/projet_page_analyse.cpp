// The analysis step of the project page: its view, its two sub-views (the
// chart of the current result and qualitative coding), their header and
// actions, and keeping a result for the report.
#include "features/projet/projet_page.h"

#include "appareil.h"
#include "design/entete.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/codage/codage_etat.h"
#include "features/codage/codage_vue.h"
#include "features/donnees/donnees_etat.h"
#include "features/graphique/graphique_etat.h"
#include "features/graphique/graphique_page.h"
#include "features/graphique/graphique_vue.h"
#include "features/indicateurs/indicateurs_page.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_page_outils.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "resultats/graphique_textes.h"
#include "resultats/rapport.h"
#include "resultats/recette.h"

#include <QTimer>

#include <filesystem>

namespace tessamuro {

namespace ep = etapes_projet;
using projet_page_outils::avecFichier;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

// Decides in actionsAnalyse whether the analysis offers its chart and keep buttons at all: it
// takes a loaded state, an engine and a table with at least one row. A table with columns but no
// rows counts as not possible.
bool ProjetPage::analysePossible() const {
  if (!analyse_ || !analyse_->moteur()) return false;
  const std::optional<Tableau>& tableau = analyse_->etatDonnees().tableau();
  return tableau && !tableau->lignes().empty();
}

// Stricter than having a result: recette::typesPour must also give at least one chart type for it.
// Otherwise the Chart button stays visible but disabled, while the result can still be kept for
// the report.
bool ProjetPage::peutDessiner() const {
  return analyse_ && analyse_->resultat() && !recette::typesPour(*analyse_->resultat()).empty();
}

// A second call while coding is open does nothing, so the state already being worked on is never
// replaced.
void ProjetPage::ouvrirCodage() {
  if (codage_) return;
  if (analyse_) analyse_->fermerMessage();
  codage_ = std::make_unique<CodageEtat>(entrees_.chemin, CodageEtat::SurUnTravailleur{});
  // Changes inside coding only start the header's timer, not the one for the whole page. Calling
  // start() on a running QTimer restarts it, so a burst of changes does not pile up timeouts.
  // qOverload picks the form without an interval argument.
  connect(codage_.get(), &CodageEtat::changed, minuterieEntete_, qOverload<>(&QTimer::start));
  minuterie_->start();
}

// A closed sub-view's state outlives the view over it, which goes with the
// next picture.
void ProjetPage::fermerCodage() {
  if (!codage_) return;
  // The state goes on living in fermes_, so it is cut off here; otherwise a late change in it
  // would still restart the header's timer.
  codage_->disconnect(minuterieEntete_);
  // The move leaves codage_ null, so the title, the actions and vueAnalyse stop seeing the
  // sub-view at once, while the CodageVue still on screen keeps a valid raw pointer to the state.
  fermes_.push_back(std::move(codage_));
  minuterie_->start();
}

void ProjetPage::ouvrirGraphique() {
  // The chart state is built over *analyse_, so that must exist. Whether the result can be drawn
  // is not tested here: peutDessiner() governs the button.
  if (!analyse_ || graphique_) return;
  analyse_->fermerMessage();
  graphique_ = std::make_unique<GraphiqueEtat>(*analyse_);
  connect(graphique_.get(), &GraphiqueEtat::changed, minuterieEntete_, qOverload<>(&QTimer::start));
  minuterie_->start();
}

void ProjetPage::fermerGraphique() {
  if (!graphique_) return;
  // Unlike the coding state, the chart state is disposed before it is parked in fermes_. It must
  // not be destroyed here, because GraphiqueVue was built over a reference to it.
  graphique_->dispose();
  graphique_->disconnect(minuterieEntete_);
  fermes_.push_back(std::move(graphique_));
  minuterie_->start();
}

// Shared by the keep buttons of the chart and of the plain analysis. Without a state, a table or a
// result it returns silently.
void ProjetPage::garder() {
  if (!analyse_) return;
  const std::optional<Tableau>& tableau = analyse_->etatDonnees().tableau();
  if (!tableau || !analyse_->resultat()) return;
  // Chart settings go with the result only when the chart is open; from the plain analysis view
  // rapport::garder receives nullopt.
  const std::optional<Reglages> reglages =
      graphique_ ? std::optional<Reglages>(graphique_->reglagesGardes()) : std::nullopt;
  // The message goes to the state of the view in front, since the analysis view is not the one
  // shown while the chart is open.
  const auto dire = [this](const QString& texte, TmGenreAlerte genre) {
    if (graphique_) graphique_->dire(texte, genre);
    else analyse_->dire(texte, genre);
  };
  try {
    const Recette recette = analyse_->recette();
    // A chart title wins only if it holds more than white space: "   " falls back to the title
    // made from the table and the recipe. Trimming serves the test alone, so " Ages " is kept with
    // its spaces.
    const QString nom = reglages && reglages->titre && !reglages->titre->trimmed().isEmpty()
                            ? *reglages->titre
                            : graphique_textes::titreResultat(AppLocalizations::of(), *tableau, recette);
    const int filtres = int(analyse_->etatDonnees().filtres().size());
    avecFichier(entrees_.chemin,
                [&](FichierProjet& f) { rapport::garder(f, filtres, nom, recette, reglages); });
  } catch (const std::exception&) {
    dire(texteIu("Les données n'ont pas pu être lues. Réessayez.", "The data could not be read. Try again."),
         TmGenreAlerte::erreur);
    // Without this return the success message below would follow the error.
    return;
  }
  dire(texteIu("Ajouté aux résultats disponibles pour le rapport.", "Added to the results available for the report."),
       TmGenreAlerte::information);
}

// The chart is tested before coding here, in etatDeLaSousVue, retourSousVue, vueAnalyse and
// actionsAnalyse. Keep the same order in all five, or the header could describe one sub-view above
// the content of the other.
std::optional<QString> ProjetPage::titreSousVue() const {
  if (etape_ != ep::analyse) return std::nullopt;
  if (graphique_) return texteIu("Graphique", "Chart");
  if (codage_) return texteIu("Codage qualitatif", "Qualitative coding");
  return std::nullopt;
}

// nullopt means that no sub-view is open; an empty string means that one is open but has nothing
// to show yet, such as a chart without a table or coding still loading.
std::optional<QString> ProjetPage::etatDeLaSousVue() const {
  if (etape_ != ep::analyse) return std::nullopt;
  if (graphique_) {
    const Reglages& r = graphique_->reglages();
    if (r.titre && !r.titre->trimmed().isEmpty()) return *r.titre;
    const Tableau* tableau = graphique_->tableau();
    if (!tableau) return QString();
    return graphique_textes::titreResultat(AppLocalizations::of(), *tableau, analyse_->recette());
  }
  if (codage_) {
    if (codage_->chargement()) return QString();
    return ep::etatDuCodage(codage_->documents().size(), codage_->passages().size());
  }
  return std::nullopt;
}

QWidget* ProjetPage::retourSousVue() {
  return boutonIcone(QStringLiteral("arrow_back"), texteIu("Revenir à l'analyse", "Back to analysis"),
                     QStringLiteral("retour-analyse"), [this] {
                       // Chosen at the click, not when the button is built. If both states exist,
                       // the chart closes first and coding comes back into view.
                       if (graphique_) fermerGraphique();
                       else fermerCodage();
                     });
}

QWidget* ProjetPage::vueAnalyse(bool compact, bool simple) {
  const QString nom = resume_ ? resume_->nom : QString();
  // Open sub-views come before the data-reading test, so reading the data again does not push them
  // off the screen. The final branch dereferences analyse_, which must exist by then.
  if (graphique_) return new GraphiqueVue(*graphique_, compact, nom, [this] { fermerGraphique(); });
  if (codage_) {
    CodageVue::Parametres p;
    p.etat = codage_.get();
    p.compact = compact;
    p.appareil = entrees_.appareil;
    p.ia = entrees_.ia;
    // The online identifier goes to the AI only where the project can be shared.
    if (partageable() && resume_) p.projetIa = resume_->id;
    p.nomProjet = nom;
    // The table is copied, so the view keeps its own whatever later happens to donnees_.
    if (donnees_ && donnees_->tableau()) p.tableau = std::make_shared<const Tableau>(*donnees_->tableau());
    return new CodageVue(std::move(p));
  }
  if (donneesEnLecture()) return vueLectureDonnees();
  AnalyseVue::Actions a;
  a.voirDonnees = [this] { montrerEtape(ep::donnees); };
  a.ouvrirCodage = [this] { ouvrirCodage(); };
  a.ouvrirIndicateurs = [this] { montrer(new IndicateursPage(*analyse_, [this] { fermerPageOuverte(); })); };
  return new AnalyseVue(*analyse_, simple, compact, std::move(a));
}

QList<QWidget*> ProjetPage::actionsAnalyse(bool compact) {
  QList<QWidget*> actions;
  // A control whose state follows the step's states: `maj` sets it now and
  // at every change of the header.
  auto action = [&](const QString& libelle, TmGenreBouton genre, const QString& icone, const QString& cle,
                    std::function<void()> faire, std::function<void(QWidget*)> maj) {
    // The cast gives both branches one pointer type. Only the chosen branch runs, so `faire` is
    // moved once.
    QWidget* w = compact ? static_cast<QWidget*>(boutonIcone(icone, libelle, cle, std::move(faire)))
                         : bouton(libelle, genre, icone, cle, std::move(faire));
    // Must run before the next line, which moves `maj` away.
    maj(w);
    majActions_.emplace_back(w, std::move(maj));
    actions << w;
  };
  const QString ajouter = texteIu("Ajouter au rapport", "Add to report");
  if (graphique_) {
    // Reads graphique_ at each call, so it stays valid after the chart closes and then simply
    // disables the control.
    const auto avecDonnees = [this](QWidget* w) { w->setEnabled(graphique_ && graphique_->donnees().has_value()); };
    // Without the role or the device the export button is left out, not disabled.
    if (ep::peutExporter(monRole_) && entrees_.appareil)
      action(texteIu("Exporter", "Export"), TmGenreBouton::secondaire, QStringLiteral("download"),
             QStringLiteral("graphique-exporter"),
             [this] {
               // Tested again at the click, since the chart may have closed after the button was
               // built.
               if (graphique_ && entrees_.appareil)
                 graphique_page::exporterGraphique(this, *graphique_, *entrees_.appareil,
                                                   resume_ ? resume_->nom : QString());
             },
             avecDonnees);
    action(ajouter, TmGenreBouton::principal, QStringLiteral("post_add"), QStringLiteral("graphique-garder"),
           [this] { garder(); }, avecDonnees);
  } else if (codage_) {
    // Coding actions are hidden, not disabled, until the corpus has a document.
    const auto avecDocument = [this](QWidget* w) { w->setVisible(codage_ && !codage_->documents().isEmpty()); };
    action(texteIu("Rechercher dans le corpus", "Search the corpus"), TmGenreBouton::secondaire,
           QStringLiteral("search"), QStringLiteral("codage-rechercher"),
           [this] {
             if (codage_) codage_page::rechercherDansLeCorpus(this, *codage_);
           },
           avecDocument);
    action(texteIu("Coder le passage", "Code the passage"), TmGenreBouton::principal, QStringLiteral("sell"),
           QStringLiteral("codage-coder"),
           [this] {
             if (codage_) codage_page::coderLePassage(this, *codage_);
           },
           avecDocument);
  } else if (analysePossible()) {
    action(texteIu("Graphique", "Chart"), TmGenreBouton::secondaire, QStringLiteral("bar_chart"),
           QStringLiteral("analyse-graphique"), [this] { ouvrirGraphique(); },
           [this](QWidget* w) { w->setEnabled(peutDessiner()); });
    action(ajouter, TmGenreBouton::principal, QStringLiteral("post_add"), QStringLiteral("analyse-garder"),
           [this] { garder(); }, [this](QWidget* w) { w->setEnabled(analyse_ && analyse_->resultat().has_value()); });
  }
  return actions;
}

}  // namespace tessamuro

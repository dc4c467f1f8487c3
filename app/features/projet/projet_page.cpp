/*
 * Runs the page of one project file: it reads the file into a summary, a role and version numbers,
 * makes an editor state for the questionnaire and draws the page from these. The constructor leads
 * to demarrer(), directly or after a check on a worker, then to lire() and reconstruire();
 * construireVue() picks the view. An empty resume_ means that nothing readable is at hand, and
 * leads to the error view. Changes made later go through zero-delay timers, which merge requests.
 * Editor states must outlive the widgets that show them, which governs how they are replaced and
 * destroyed.
 */
#include "features/projet/projet_page.h"

#include "appareil.h"
#include "collecte/synchro.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composant.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/indicateurs.h"
#include "design/menus.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/analyse/analyse_etat.h"
#include "features/codage/codage_etat.h"
#include "features/donnees/donnees_etat.h"
#include "features/graphique/graphique_etat.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/projet_dialogues.h"
#include "features/projet/projet_page_outils.h"
#include "features/projet/projet_simple.h"
#include "features/projet/protection_dialogues.h"
#include "features/projet/renommer_dialogue.h"
#include "features/rapport/rapport_etat.h"
#include "features/questionnaire/editeur_espace.h"
#include "features/questionnaire/editeur_etat.h"
#include "features/questionnaire/editeur_page.h"
#include "features/questionnaire/import_xlsform.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "projet/memoire_projets.h"
#include "questionnaire/genres.h"
#include "systeme/travailleurs.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <filesystem>
#include <type_traits>

namespace tessamuro {

namespace {

using disposition::colonne;

using projet_page_outils::avecFichier;
using projet_page_outils::bouton;
using projet_page_outils::boutonIcone;

}  // namespace

// --- Set-up and reading --------------------------------------------------------------------

ProjetPage::ProjetPage(EntreesProjetPage entrees, std::function<void()> fermer, QWidget* parent)
    : QWidget(parent), entrees_(std::move(entrees)), fermer_(std::move(fermer)) {
  // The questions put to the user are held as function members filled with the real dialogs, so
  // they can be replaced after construction without touching the code that asks.
  setObjectName(QStringLiteral("page-projet"));
  demanderNouveauNom = [this](const QString& nom) { return dialogue_nouveau::demanderNouveauNom(this, nom); };
  demanderPublierSeul = [this] {
    // Whether the dialog offers the conversion depends only on the caller having supplied
    // enFaireUnProjet; it is looked up at the time of asking.
    return projet_dialogues::confirmerPublierSeul(this, static_cast<bool>(entrees_.enFaireUnProjet));
  };
  demanderModele = [this] { return projet_dialogues::choisirUnModele(this); };
  demanderPublication = [this](int version, int points) {
    return projet_dialogues::confirmerPublication(this, version, points);
  };
  direAucuneQuestion = [this] { projet_dialogues::direAucuneQuestion(this); };
  // Copies the native engine into the result, or gives an empty one when there is none. The lookup
  // happens at each call, not once here.
  moteur = [] { return Moteur::natif() ? std::optional(*Moteur::natif()) : std::nullopt; };
  demanderProtection = [this] { return protection_dialogues::ouvrirProtection(this, entrees_.chemin); };
  demanderAbandon = [this](qint64 numero) { return projet_page::confirmerAbandon(this, numero); };
  // The picture of the step under the pages opened over it.
  pile_ = new QStackedLayout(this);
  // construireVue() is only called through this object, which places the new picture in pile_, so
  // both must exist before the first reconstruire().
  reconstruction_ = new TmReconstruction(this, pile_, [this] { return construireVue(); });
  // The keyboard stays where the user is: a control the new picture no
  // longer has gives it to the current tab, not to the first control.
  reconstruction_->setRepliFocus([this] {
    if (simple_ && resume_ && !pageOuverte()) simple_->placerFocus();
  });
  // Interval 0 and single shot: several start() calls in one turn of the event loop give one
  // rebuild. It also runs after the current handler returns, so a button is not replaced in the
  // middle of its own click.
  minuterie_ = new QTimer(this);
  minuterie_->setSingleShot(true);
  minuterie_->setInterval(0);
  connect(minuterie_, &QTimer::timeout, reconstruction_, &TmReconstruction::reconstruire);
  // A second timer for the lighter work: a change in the editor refreshes the controls around it
  // without rebuilding the whole page.
  minuterieEntete_ = new QTimer(this);
  minuterieEntete_->setSingleShot(true);
  minuterieEntete_->setInterval(0);
  connect(minuterieEntete_, &QTimer::timeout, this, &ProjetPage::actualiserEntete);
  // The width here is only that of a widget not yet laid out; resizeEvent() corrects the choice
  // when the real width falls on the other side of the threshold.
  compact_ = width() < TmGabarit::largeurCompacte;
  vueEnsemble_ = entrees_.nouveauDesign && !entrees_.questionnaireSeul;
  // Whether simple_ exists selects the family of layouts for the life of the page, so it is
  // decided before the first picture.
  if (entrees_.nouveauDesign) simple_ = std::make_unique<ProjetSimple>(*this);
  // The first opening of a file in the run checks the whole file: on a
  // worker, the page waiting meanwhile. Later openings skip the check.
  if (fichier_projet::controleAFaire(entrees_.chemin)) {
    // Set before reconstruire(), which then draws the waiting view. The method returns without
    // reading the file: ouvrirAilleurs() calls demarrer() itself once the check has passed.
    enOuverture_ = true;
    reconstruire();
    ouvrirAilleurs();
    return;
  }
  demarrer();
}

// Reads the file, then draws. It is reached once per page, from the constructor or after the
// worker's check, and draws the error view when lire() leaves resume_ empty.
void ProjetPage::demarrer() {
  lire();
  if (vueEnsemble_ && resume_) lireCollecte();
  // The first picture is built on the questionnaire step; a role without it
  // moves to its own step once that picture is on screen.
  if (etape_ != etapes_projet::questionnaire) {
    // The real step is set aside in etapeDifferee_ while etape_ takes the questionnaire's value,
    // so anything run before the move sees the questionnaire step.
    etapeDifferee_ = etape_;
    etape_ = etapes_projet::questionnaire;
  }
  reconstruire();
}

namespace {

// What the file's first opening found on the worker, and what the worker's
// copy of the memory of project files learnt (the file's fingerprint, a
// password found wrong).
struct OuvertureAilleurs {
  // Filled only for an ErreurProjet, whose reason can be put into words; other exceptions just set
  // `echec`. With neither, the file opened and closed normally.
  std::optional<RaisonErreurProjet> refus;
  bool echec = false;
  MemoireProjets memoire;
};

// Runs on the worker with its own copy of the memory and touches no widget. Failures come back as
// fields instead of exceptions, so the caller still receives what the memory learnt when the
// opening fails.
OuvertureAilleurs ouvrirEtFermer(const QString& chemin, MemoireProjets memoire) {
  OuvertureAilleurs o;
  {
    // The inner block ends this scope object before `memoire`, on which it is built, is moved into
    // the result below.
    const MemoireProjets::Portee portee(memoire);
    try {
      FichierProjet::ouvrir(chemin).fermer();
    } catch (const ErreurProjet& e) {
      // The specific handler stands before the general one so that the reason is kept.
      o.refus = e.raison();
    } catch (const std::exception&) {
      o.echec = true;
    }
  }
  o.memoire = std::move(memoire);
  return o;
}

}  // namespace

// Waits for the worker's verdict without blocking the page. Nothing of the file itself is brought
// back: on success demarrer() opens it again on this thread.
QCoro::Task<> ProjetPage::ouvrirAilleurs() {
  QPointer<ProjetPage> moi(this);
  // QtConcurrent::run copies its arguments, so the worker uses its own path and memory even if the
  // page is destroyed meanwhile.
  const OuvertureAilleurs o =
      co_await QtConcurrent::run(travailleurs::pool(), &ouvrirEtFermer, entrees_.chemin, MemoireProjets::copie());
  // What the worker learnt of the file holds even when the page is gone.
  MemoireProjets::courante().reprendre(o.memoire);
  // The user may have left during the wait. From the await down to this test only `o` and `moi`
  // may be used, no member.
  if (!moi) co_return;
  // Lowered before either outcome draws: construireVue() tests this flag first and would otherwise
  // show the waiting view again.
  enOuverture_ = false;
  if (o.refus || o.echec) {
    // As a failed reading: the error view, without a second check here.
    resume_.reset();
    // Stays empty when only `echec` is set; erreur() then uses its general text.
    refus_ = o.refus;
    reconstruire();
    co_return;
  }
  demarrer();
  if (isVisible()) montrerEtapeDifferee();
}

// Takes the page apart in a set order: the editor is told to end, then the widgets go, then the
// states they were showing. editeur_ itself is freed with the members, after this body, hence
// after its views.
ProjetPage::~ProjetPage() {
  if (editeur_) editeur_->dispose();
  // The views follow the editor states: they go before them, those of the
  // pictures replaced but not deleted yet too.
  delete reconstruction_;
  qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
  simple_.reset();
  // The report and the chart need dispose() before they are released; the other states are just
  // released. Doing it here, not leaving it to the members' own destruction, keeps the order
  // independent of how they are declared.
  if (rapport_) rapport_->dispose();
  rapport_.reset();
  if (graphique_) graphique_->dispose();
  graphique_.reset();
  codage_.reset();
  fermes_.clear();
  analyse_.reset();
  donnees_.reset();
}

// Takes everything the page needs in one opening of the file. If any reading throws, resume_ is
// emptied even if it had been filled a moment before, so a half-read project shows as an error and
// not as a page with gaps.
void ProjetPage::lire() {
  std::optional<Questionnaire> questionnaire;
  int version = 0;
  try {
    avecFichier(entrees_.chemin, [&](FichierProjet& f) {
      resume_ = f.resume();
      monRole_ = f.info(QStringLiteral("mon_role")).value_or(QString());
      // Comes after the role, because a step the role does not allow must be replaced by one it
      // does.
      etape_ = etapes_projet::etapeAdmise(etape_, etapesPermises());
      versionPubliee_ = f.versionPubliee();
      const std::optional<EtatSynchro> echange = synchro::etatSynchro(f);
      // Left empty for a project without any exchange recorded.
      derniereSynchro_ = echange ? echange->dernier : std::nullopt;
      questionnaire = f.questionnaire();
      if (questionnaire) version = f.versionDuQuestionnaire();
    });
    // Done after avecFichier() has returned, from values carried out of the closure, and still
    // inside the try so a failure here counts as a failed reading. Without a questionnaire no
    // editor is made, and the step shows debut().
    if (questionnaire) creerEditeur(std::move(*questionnaire), version);
  } catch (const ErreurProjet& e) {
    resume_.reset();
    refus_ = e.raison();
  } catch (const std::exception&) {
    resume_.reset();
  }
}

// Gathers what the editor needs and puts the new state in place of the old one. For a standalone
// file /P/Questionnaires/q, the first absolutePath() gives /P/Questionnaires and the second /P,
// which becomes the folder of the bank.
void ProjetPage::creerEditeur(Questionnaire questionnaire, int version) {
  QPointer<ProjetPage> moi(this);
  espace_editeur::Source source{entrees_.chemin, std::move(questionnaire), version};
  source.ia = entrees_.ia;
  // The AI knows the project by its online identifier only where it can be
  // shared (never a standalone questionnaire).
  if (partageable() && resume_) source.projetId = resume_->id;
  source.appareil = entrees_.appareil;
  // A standalone questionnaire lies in the sub-folder "Questionnaires": its
  // bank is the one of the folder of projects above it, as the home screen's.
  if (entrees_.questionnaireSeul)
    source.dossierBanque = QFileInfo(QFileInfo(entrees_.chemin).absolutePath()).absolutePath();
  // Guarded because the editor may report a publication after the page has gone. It only records
  // the number; the refresh of the buttons comes from elsewhere.
  source.versionPubliee = [moi](int v) {
    if (moi) moi->versionPubliee_ = v;
  };
  std::unique_ptr<EditeurEtat> ancien = std::move(editeur_);
  editeur_ = espace_editeur::creerEditeur(std::move(source));
  // Each change merely starts the timer, so a burst of typing costs one refresh of the header.
  editeur_->ecouter([this] { minuterieEntete_->start(); });
  // Replaced only once the new one is in place; its disposal saves what it still holds.
  if (ancien) remplacer(std::move(ancien));
}

// Ends the old state at once but keeps the object: the widgets of the picture still on screen
// refer to it until they are replaced.
void ProjetPage::remplacer(std::unique_ptr<EditeurEtat> ancien) {
  ancien->dispose();
  remplaces_.push_back(std::move(ancien));
}

// Compares the top of the stack with the current picture; null means that nothing covers the step.
QWidget* ProjetPage::pageOuverte() const {
  QWidget* dessus = pile_->currentWidget();
  return dessus != reconstruction_->contenu() ? dessus : nullptr;
}

// The position in this list is the step's number: bureau() and barreLaterale() look steps up in it
// by etape_, so it must not be filtered by role here.
QList<TmDestination> ProjetPage::etapes() const {
  QList<TmDestination> destinations;
  for (const etapes_projet::Etape& e : etapes_projet::etapes(entrees_.questionnaireSeul))
    destinations << e.destination;
  return destinations;
}

QString ProjetPage::etatDuQuestionnaire() const {
  return editeur_ ? espace_editeur::etatDuQuestionnaire(*editeur_, versionPubliee_) : QString();
}

// --- Layouts ---------------------------------------------------------------------------------

void ProjetPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only crossing the threshold asks for a rebuild; resizing within one layout is left to Qt. The
  // timer keeps the rebuild out of the resize event.
  const bool compact = width() < TmGabarit::largeurCompacte;
  if (compact != compact_) {
    compact_ = compact;
    minuterie_->start();
  }
}

void ProjetPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void ProjetPage::reconstruire() { reconstruction_->reconstruire(); }

// Chooses the picture for the present state; it is called by reconstruction_ while the old picture
// still exists.
QWidget* ProjetPage::construireVue() {
  // The states of the sub-views closed since the last picture go with the
  // picture that shows them, after its widgets.
  QWidget* ancienne = reconstruction_->contenu();
  // Each state passes from its unique_ptr to the old picture as a QObject child and is deleted
  // with it. Without an old picture nothing is released, and clear() deletes the states directly.
  for (auto& ferme : fermes_)
    if (ancienne) ferme.release()->setParent(ancienne);
  fermes_.clear();
  QWidget* vue = nullptr;
  // The order of the tests matters: during the worker's check resume_ is empty too, and testing it
  // first would show an error. Past the second test the layouts may use resume_ without checking
  // it.
  if (enOuverture_) vue = attenteOuverture();
  else if (!resume_) vue = erreur();
  else if (simple_) vue = compact_ ? simple_->compactSimple() : simple_->bureauSimple();
  else vue = compact_ ? compactVue() : bureau();
  // The simple layouts are drawn whole here; the classic ones set the
  // controls that follow the step's states.
  if (!simple_) actualiserEntete();
  return vue;
}

// Updates the controls that depend on the editor without rebuilding. The simple layouts do their
// own refresh; the rest of this method serves the classic ones, and copes with pictures that have
// no bar.
void ProjetPage::actualiserEntete() {
  if (simple_ && resume_) {
    simple_->actualiser();
    return;
  }
  // An entry whose button has gone reads as null and is skipped.
  for (auto& [action, maj] : majActions_)
    if (action) maj(action);
  if (barre_) barre_->setSousTitre(etatDeLEtape());
  // The export actions stand while the report exists.
  if (barre_ && etape_ == etapes_projet::rapport)
    barre_->setActions(compact_ ? actionsEquipe() + actionsEtape(true) : actionsEtape(false));
  if (!barre_ || !editeur_ || etape_ != etapes_projet::questionnaire) return;
  // With the editor at version 5 and version 4 published, Publish appears and Preview steps back
  // to secondary; with both at 4, Publish is hidden and Preview is the main button again. Either
  // button may be null, as the compact layout sets no boutonApercu_.
  const bool aPublier = editeur_->version > versionPubliee_;
  if (boutonApercu_) boutonApercu_->setGenre(aPublier ? TmGenreBouton::secondaire : TmGenreBouton::principal);
  if (boutonPublier_) boutonPublier_->setVisible(aPublier);
}

QWidget* ProjetPage::attenteOuverture() {
  // Laid out as the error view that may follow it, the wheel in place of
  // the icon.
  auto* vue = new QWidget;
  vue->setObjectName(QStringLiteral("projet-ouverture"));
  auto* exterieur = new QHBoxLayout(vue);
  auto* panneau = new QWidget;
  // Keeps the text in a narrow centred column on wide screens, with the wrapping unaffected by the
  // window's full width.
  panneau->setMaximumWidth(420);
  exterieur->addWidget(panneau, 0, Qt::AlignCenter);
  auto* l = new QVBoxLayout(panneau);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  auto* roue = new TmRoue;
  roue->setObjectName(QStringLiteral("ouverture-roue"));
  auto* titre = new TmTexte(texteIu("Ouverture du projet", "Opening the project"), TmTypo::titre,
                            TmCouleur::onSurface);
  titre->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  titre->setEntete(true);
  auto* texte = new TmTexte(texteIu("Tessamuro vérifie le fichier avant de l'ouvrir. Pour un grand projet, cela peut "
                                    "prendre quelques minutes.",
                                    "Tessamuro checks the file before opening it. For a large project, this can take "
                                    "a few minutes."),
                            TmTypo::corps, TmCouleur::onSurfaceVariant);
  texte->setAlignement(Qt::AlignHCenter | Qt::AlignTop);
  const AppLocalizations& m = AppLocalizations::of();
  // The user can leave during the check: retour() copes with the absence of an editor, and the
  // worker's result is then handled without the page.
  auto* retourner = bouton(m.projetRevenirAVosProjets(), TmGenreBouton::secondaire, QStringLiteral("arrow_back"),
                           QStringLiteral("ouverture-retour"), [this] { retour(); });
  l->addWidget(roue, 0, Qt::AlignHCenter);
  l->addWidget(titre);
  l->addWidget(texte);
  l->addWidget(retourner, 0, Qt::AlignHCenter);
  // The bar belonged to the former picture; actualiserEntete() would otherwise write to it right
  // after this view is built.
  barre_ = nullptr;
  return vue;
}

QWidget* ProjetPage::erreur() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* vide = new TmEtatVide(QStringLiteral("error_outline"), m.projetErreurTitre());
  vide->setObjectName(QStringLiteral("projet-erreur"));
  // A known reason gets its own sentence, with the general one passed along as the fallback; a
  // failure without a reason uses the general one alone.
  vide->setTexte(refus_ ? texteErreurProjet(m, *refus_, m.projetErreurTexte()) : m.projetErreurTexte());
  vide->setAction(bouton(m.projetRevenirAVosProjets(), TmGenreBouton::secondaire, QStringLiteral("arrow_back"),
                         QStringLiteral("erreur-retour"), [this] { retour(); }));
  barre_ = nullptr;
  return vide;
}

// Builds the desktop side bar: the project card, the steps the role allows, and a footer whose
// buttons depend on the kind of file and the role. It reads resume_ unchecked, so it is only for
// pictures of a project that was read.
QWidget* ProjetPage::barreLaterale() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* laterale = new TmBarreLaterale(new TmMarque(QStringLiteral("Tessamuro"), QStringLiteral("by Varnolie"), 36));
  auto* entete = colonne(TmEcart::normal);
  auto* carte = new TmCarteProjetActif(m.projetCarteProjet(), resume_->nom, m.projetRevenirAVosProjets(),
                                       [this] { retour(); });
  carte->setObjectName(QStringLiteral("carte-projet-actif"));
  entete->layout()->addWidget(carte);
  auto* parcours = colonne(0, {TmEcart::moyen, 0, 0, 0});
  parcours->layout()->addWidget(
      new TmTexte(m.projetParcours().toUpper(), TmTypo::legendeForte, TmCouleur::onSurfaceVariant));
  entete->layout()->addWidget(parcours);
  laterale->setEntete(entete);
  const QList<TmDestination> toutes = etapes();
  // The bar counts positions among the allowed steps, not step numbers. With steps {0, 2, 3}
  // allowed, step 2 stands at position 1, which is why the index is converted here and the choice
  // is handed to choisirEtape() as a position.
  const QList<int> permises = etapesPermises();
  QList<TmDestination> destinations;
  for (int e : permises) destinations << toutes.value(e);
  laterale->setDestinations(destinations);
  laterale->setNumeros(true);
  laterale->setIndex(etapes_projet::positionDe(etape_, permises));
  laterale->setSurChoix([this](int position) { choisirEtape(position); });

  auto* pied = colonne(TmEcart::petit);
  auto* lp = static_cast<QVBoxLayout*>(pied->layout());
  if (entrees_.questionnaireSeul) {
    auto* renommer = bouton(m.projetRenommer(), TmGenreBouton::discret, QStringLiteral("drive_file_rename_outline"),
                            QStringLiteral("seul-renommer"), [this] { this->renommer(); });
    renommer->setPleineLargeur(true);
    lp->addWidget(renommer);
  }
  // The conversion needs both a standalone questionnaire and a callback from the caller; renaming
  // above needs only the first.
  if (entrees_.questionnaireSeul && entrees_.enFaireUnProjet) {
    auto* projet = bouton(m.projetEnFaireUnProjet(), TmGenreBouton::secondaire, QStringLiteral("create_new_folder"),
                          QStringLiteral("seul-en-faire-un-projet"), entrees_.enFaireUnProjet);
    projet->setPleineLargeur(true);
    lp->addWidget(projet);
  }
  ajouterPiedSynchro(lp);
  if (!entrees_.questionnaireSeul && etapes_projet::proprietaire(monRole_)) {
    // The icon tells the present state, a closed lock when the file is encrypted, while the label
    // stays the same.
    auto* proteger = bouton(texteIu("Protéger par mot de passe", "Protect with a password"), TmGenreBouton::discret,
                            resume_->chiffre ? QStringLiteral("lock") : QStringLiteral("lock_open"),
                            QStringLiteral("projet-proteger"), [this] { this->proteger(); });
    proteger->setPleineLargeur(true);
    lp->addWidget(proteger);
  }
  if (!entrees_.questionnaireSeul && etapes_projet::prepareCollecte(monRole_)) {
    auto* echantillon = bouton(texteIu("Plan d'échantillonnage", "Sampling plan"), TmGenreBouton::discret,
                               QStringLiteral("pie_chart"), QStringLiteral("projet-echantillon"),
                               [this] { ouvrirEchantillon(); });
    echantillon->setPleineLargeur(true);
    lp->addWidget(echantillon);
  }
  ajouterPiedEquipe(lp);
  laterale->setPied(pied);
  return laterale;
}

// Lays out the side bar beside the step. The steps other than the questionnaire take their actions
// and view from actionsEtape() and vueEtape() and return early; the questionnaire step builds its
// own buttons below.
QWidget* ProjetPage::bureau() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("projet-bureau"));
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(barreLaterale());

  auto* principale = colonne(0);
  const QString titre = etape_ == etapes_projet::collecte ? texteIu("Suivi de la collecte", "Collection tracking")
                                                          : etapes().value(etape_).nom;
  // An open sub-view lends its title to the bar; otherwise the step's name is used, except for the
  // collection, which has a longer one.
  auto* barre = new TmBarreHaute(titreSousVue().value_or(titre));
  barre->setObjectName(QStringLiteral("barre-projet"));
  barre_ = barre;
  // Cleared before the early return: the other steps do not set these, and they would still point
  // to buttons of the former picture. majActions_ is emptied likewise before the new actions are
  // made.
  boutonApercu_ = nullptr;
  boutonPublier_ = nullptr;
  majActions_.clear();
  if (etape_ != etapes_projet::questionnaire) {
    if (titreSousVue()) barre->setDebut(retourSousVue());
    barre->setActions(actionsEtape(false));
    principale->layout()->addWidget(barre);
    principale->layout()->addWidget(vueEtape(false));
    h->addWidget(principale, 1);
    return rangee;
  }
  // Without an editor the bar has no actions, since contenu() then shows the starting choices and
  // there is nothing to preview, print or publish.
  if (editeur_) {
    boutonApercu_ = bouton(m.projetApercu(), TmGenreBouton::principal, QStringLiteral("visibility"),
                           QStringLiteral("editeur-apercu"), [this] { apercu(); });
    auto* pdf = bouton(m.projetPdfAImprimer(), TmGenreBouton::secondaire, QStringLiteral("picture_as_pdf"),
                       QStringLiteral("editeur-pdf"), [this] { imprimerQuestionnaire(); });
    // Always made here; actualiserEntete(), called at the end of construireVue(), decides whether
    // it is visible.
    boutonPublier_ = bouton(m.projetPublierQuestionnaire(), TmGenreBouton::principal, QStringLiteral("send"),
                            QStringLiteral("editeur-publier"), [this] { publier(); });
    QList<QWidget*> actions;
    if (entrees_.assistantIa)
      actions << boutonIcone(QStringLiteral("auto_awesome"), m.projetQuestionnaireAvecIa(),
                             QStringLiteral("editeur-ia"), [this] { assistance(); });
    actions << boutonApercu_ << pdf << boutonPublier_;
    barre->setActions(actions);
  }
  principale->layout()->addWidget(barre);
  principale->layout()->addWidget(contenu(false));
  h->addWidget(principale, 1);
  return rangee;
}

// The narrow counterpart of bureau(): the project's name as title, icon buttons in place of
// labelled ones and the steps in a bottom bar, added only when barreBasse() returns one. The
// button pointers are reset for the same reason as there.
QWidget* ProjetPage::compactVue() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* vue = colonne(0);
  vue->setObjectName(QStringLiteral("projet-compact"));
  auto* barre = new TmBarreHaute(titreSousVue().value_or(resume_->nom));
  barre->setObjectName(QStringLiteral("barre-projet"));
  barre->setCompact(true);
  // Inside a sub-view the first button goes back to the step; elsewhere it leaves the project.
  if (etape_ != etapes_projet::questionnaire && titreSousVue())
    barre->setDebut(retourSousVue());
  else
    barre->setDebut(boutonIcone(QStringLiteral("arrow_back"), m.projetRetour(), QStringLiteral("retour"),
                                [this] { retour(); }));
  barre_ = barre;
  boutonApercu_ = nullptr;
  boutonPublier_ = nullptr;
  majActions_.clear();
  if (etape_ != etapes_projet::questionnaire) {
    barre->setActions(actionsEquipe() + actionsEtape(true));
    vue->layout()->addWidget(barre);
    vue->layout()->addWidget(vueEtape(true));
    if (QWidget* bas = barreBasse()) vue->layout()->addWidget(bas);
    return vue;
  }
  if (editeur_) {
    QList<QWidget*> actions = actionsEquipe();
    if (entrees_.assistantIa)
      actions << boutonIcone(QStringLiteral("auto_awesome"), m.projetQuestionnaireAvecIa(),
                             QStringLiteral("editeur-ia"), [this] { assistance(); });
    actions << boutonIcone(QStringLiteral("visibility"), m.projetApercu(), QStringLiteral("editeur-apercu"),
                           [this] { apercu(); })
            << boutonIcone(QStringLiteral("picture_as_pdf"), m.projetPdfAImprimer(), QStringLiteral("editeur-pdf"),
                           [this] { imprimerQuestionnaire(); });
    // A standalone questionnaire has no side bar here to hold its rename and conversion buttons,
    // so a menu carries them and takes the place of Publish. boutonPublier_ then stays null.
    if (entrees_.questionnaireSeul) {
      QList<TmEntreeMenu> options{
          {QStringLiteral("drive_file_rename_outline"), m.projetRenommer(), [this] { renommer(); }}};
      if (entrees_.enFaireUnProjet)
        options << TmEntreeMenu{QStringLiteral("create_new_folder"), m.projetEnFaireUnProjet(),
                                entrees_.enFaireUnProjet};
      auto* menu = new TmMenu(m.projetOptions(), options);
      menu->setObjectName(QStringLiteral("menu-seul"));
      actions << menu;
    } else {
      // Shown while the editor's version is newer than the published one.
      boutonPublier_ = boutonIcone(QStringLiteral("send"), m.projetPublierQuestionnaire(),
                                   QStringLiteral("editeur-publier"), [this] { publier(); });
      actions << boutonPublier_;
    }
    barre->setActions(actions);
  }
  vue->layout()->addWidget(barre);
  vue->layout()->addWidget(contenu(true));
  if (QWidget* bas = barreBasse()) vue->layout()->addWidget(bas);
  return vue;
}

// Shows the editor, or the starting choices when there is no questionnaire. Both forms work on the
// same editor state, so switching between narrow and wide keeps the content.
QWidget* ProjetPage::contenu(bool compact) {
  if (!editeur_) return debut();
  QWidget* editeur = nullptr;
  if (compact) {
    EditeurCompact::Parametres p;
    p.avecBarre = true;
    p.apercu = [this] { apercu(); };
    p.imprimer = [this] { imprimerQuestionnaire(); };
    p.ouvrirQuestion = [this](const QString& id) { ouvrirQuestion(id); };
    p.ouvrirPoints = [this] { ouvrirPoints(); };
    editeur = new EditeurCompact(*editeur_, std::move(p));
  } else {
    EditeurBureau::Parametres p;
    p.apercu = [this] { apercu(); };
    p.imprimer = [this] { imprimerQuestionnaire(); };
    p.avecPoints = true;
    editeur = new EditeurBureau(*editeur_, std::move(p));
  }
  // A standalone questionnaire has no sampling plan: the editor fills the step.
  if (entrees_.questionnaireSeul) return editeur;
  auto* zone = colonne(0);
  auto* l = static_cast<QVBoxLayout*>(zone->layout());
  // The plan's band keeps its own height and the editor, with a stretch of 1, takes the rest.
  l->addWidget(bandeauPlan(compact));
  l->addWidget(editeur, 1);
  return zone;
}

// Offers three ways to begin, empty, from a template or from an imported form. All three end in
// commencer(), the one place that writes the new questionnaire.
QWidget* ProjetPage::debut() {
  const AppLocalizations& m = AppLocalizations::of();
  auto* vide = new TmEtatVide(QStringLiteral("edit_note"), m.projetDebutTitre());
  vide->setObjectName(QStringLiteral("projet-debut"));
  vide->setTexte(m.projetDebutTexte());
  auto* boutons = colonne(TmEcart::petit);
  boutons->layout()->addWidget(bouton(m.projetCommencer(), TmGenreBouton::principal, QStringLiteral("add"),
                                      QStringLiteral("debut-commencer"), [this] { commencer(std::nullopt); }));
  boutons->layout()->addWidget(bouton(m.projetPartirDUnModele(), TmGenreBouton::secondaire,
                                      QStringLiteral("dashboard_customize"), QStringLiteral("debut-modele"),
                                      [this] { choisirModele(); }));
  boutons->layout()->addWidget(bouton(m.projetImporterXlsform(), TmGenreBouton::discret, QStringLiteral("upload_file"),
                                      QStringLiteral("debut-xlsform"), [this] { importerXlsform(); }));
  vide->setAction(boutons);
  return disposition::defilement(vide);
}

// --- Pages stacked over the project -----------------------------------------------------------

void ProjetPage::montrer(QWidget* page) {
  // The page must be in the stack before it can be made current. Pages pile up, so one opened from
  // another covers it without closing it.
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
}

void ProjetPage::fermerPageOuverte() {
  QWidget* page = pageOuverte();
  // Nothing to close when the step's own picture is on top; this keeps the picture from being
  // removed by a second call.
  if (!page) return;
  pile_->removeWidget(page);
  page->hide();
  // Deleted later because the request to close usually comes from a control of this very page,
  // whose handler is still running.
  page->deleteLater();
  // The page under it shows again: a record opened from the map returns to the map.
  pile_->setCurrentIndex(pile_->count() - 1);
}

// --- Actions of the questionnaire step ----------------------------------------------------------

void ProjetPage::commencer(const std::optional<ModelePret>& modele, std::optional<Questionnaire> questionnaire) {
  // An existing editor means that the project already has a questionnaire, which this must not
  // overwrite.
  if (!resume_ || editeur_) return;
  const QString nom = resume_->nom;
  // An imported questionnaire comes first, then a template, then an empty one. The last two are
  // named after the project.
  Questionnaire q = questionnaire ? std::move(*questionnaire)
                    : modele      ? modele->construire(nom)
                                  : Questionnaire::vide(nom);
  try {
    // Saved before the editor is made, so the editor starts from the version number the file has
    // given. The kind of study is recorded in the same opening, and only for a template.
    const int version = avecFichier(entrees_.chemin, [&](FichierProjet& f) {
      f.enregistrerQuestionnaire(q);
      if (modele) f.definirGenreEtude(genres::genreDuModele(modele->id));
      return f.versionDuQuestionnaire();
    });
    creerEditeur(std::move(q), version);
  } catch (const ErreurProjet& e) {
    // As in lire(), a failure empties the summary, and the rebuild asked for below then shows the
    // error view.
    resume_.reset();
    refus_ = e.raison();
  } catch (const std::exception&) {
    resume_.reset();
  }
  // Deferred, since the rebuild removes the starting buttons, one of which may have led here.
  minuterie_->start();
}

void ProjetPage::choisirModele() {
  // The dialog runs its own event loop, during which the page may be destroyed; the result is used
  // only if it is still there.
  QPointer<ProjetPage> moi(this);
  const std::optional<ModelePret> modele = demanderModele();
  if (modele && moi) commencer(modele);
}

QCoro::Task<> ProjetPage::importerXlsform() {
  if (!resume_ || !entrees_.appareil) co_return;
  QPointer<ProjetPage> moi(this);
  const QString titre = resume_->nom;
  std::optional<Questionnaire> questionnaire = co_await xlsform_dialogues::importerXlsform(this, *entrees_.appareil,
                                                                                           titre);
  // An empty result, from a cancelled or failed import, leaves the project as it was.
  if (questionnaire && moi) moi->commencer(std::nullopt, std::move(questionnaire));
}

void ProjetPage::apercu() {
  if (!editeur_ || !resume_) return;
  ApercuPage::Parametres p;
  p.idProjet = resume_->id;
  p.appareil = entrees_.appareil;
  // The logo is reached through two functions made from the file's path, so the preview page needs
  // no access to this one.
  p.lireLogo = espace_editeur::lecteurLogo(entrees_.chemin);
  p.enregistrerLogo = espace_editeur::enregistreurLogo(entrees_.chemin);
  p.questionnaireSeul = entrees_.questionnaireSeul;
  espace_editeur::apercu(*editeur_, std::move(p), [this](QWidget* page) { montrer(page); },
                         [this] { fermerPageOuverte(); });
}

QCoro::Task<> ProjetPage::imprimerQuestionnaire() {
  if (!editeur_ || !resume_ || !entrees_.appareil) co_return;
  // The name and identifier are copied into the coroutine's frame, where they last until the
  // printing ends even if resume_ is replaced meanwhile.
  const QString nom = resume_->nom;
  const QString id = resume_->id;
  co_await espace_editeur::imprimerQuestionnaire(this, *editeur_, *entrees_.appareil,
                                                 espace_editeur::lecteurLogo(entrees_.chemin), nom, id,
                                                 entrees_.questionnaireSeul);
}

void ProjetPage::ouvrirQuestion(const QString& questionId) {
  if (!editeur_) return;
  espace_editeur::ouvrirQuestion(
      this, *editeur_, questionId, [this](QWidget* page) { montrer(page); }, [this] { fermerPageOuverte(); });
}

// A question opened from a finding is stacked over the list of findings, so closing it returns to
// the list.
void ProjetPage::ouvrirPoints() {
  if (!editeur_) return;
  espace_editeur::ouvrirPoints(
      *editeur_, [this](QWidget* page) { montrer(page); }, [this] { fermerPageOuverte(); },
      [this](const QString& id) { ouvrirQuestion(id); });
}

void ProjetPage::renommer() {
  if (!resume_) return;
  QPointer<ProjetPage> moi(this);
  const std::optional<QString> nom = demanderNouveauNom(resume_->nom);
  if (!nom || !moi) return;
  bool echec = false;
  try {
    // The summary is read back in the same opening and assigned only if everything succeeded: on
    // failure resume_ keeps the old name and the page stays usable.
    resume_ = avecFichier(entrees_.chemin, [&](FichierProjet& f) {
      f.renommer(*nom);
      return f.resume();
    });
  } catch (const std::exception&) {
    echec = true;
  }
  if (echec) {
    // A failed renaming does not make the project unreadable, so it is told by a notice and not by
    // the error view.
    montrerAvis(this,
                texteIu("Le projet n'a pas pu être renommé. Réessayez.", "The project could not be renamed. Try again."),
                TmGenreAlerte::erreur);
    return;
  }
  minuterie_->start();
}

QCoro::Task<> ProjetPage::assistance() {
  if (!entrees_.assistantIa) co_return;
  // The assistant is given the path and works from the file, so pending edits must be written
  // before it starts.
  if (editeur_) editeur_->enregistrerMaintenant();
  QPointer<ProjetPage> moi(this);
  const QString chemin = entrees_.chemin;
  QCoro::Task<> assistant = entrees_.assistantIa(chemin, std::nullopt, std::nullopt);
  co_await std::move(assistant);
  if (!moi) co_return;
  // The assistant may have written a newer version: the editor is made again from the file.
  std::unique_ptr<EditeurEtat> ancien = std::move(moi->editeur_);
  // The old editor was taken out first, so creerEditeur() finds editeur_ empty and does not end
  // the old state before its `depliees` has been copied below. If the reading fails, no editor is
  // left and the error view follows.
  moi->lire();
  if (ancien) {
    if (moi->editeur_) moi->editeur_->depliees = ancien->depliees;
    moi->remplacer(std::move(ancien));
  }
  // Drawn at once, without the timer, so the views of the old editor are replaced before control
  // returns to the event loop.
  moi->reconstruire();
}

void ProjetPage::retour() {
  // Saved before the home screen reads its lists again.
  if (editeur_) editeur_->enregistrerMaintenant();
  // Kept as the last statement: the callback may bring the page to its end, so no member should be
  // used after it.
  if (fermer_) fermer_();
}

}  // namespace tessamuro

// The layouts of the home screen: the choice between the four layouts, the
// classic design's desktop and compact layouts, the views of their other
// destinations, and the body of the project list (notices, search result,
// empty states, card grid) that every layout shares.
// Rules kept: the layouts keep no state of their own; they are rebuilt from
// the home state at each change, and a switch between the desktop and the
// compact layout keeps the search text and the selected destination, each
// layout clamping that index to its own destinations.
#include "features/accueil/accueil_page.h"

#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composant.h"
#include "design/composants_compte.h"
#include "design/composants_ia.h"
#include "design/carte.h"
#include "design/composants_projet.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_elements.h"
#include "features/accueil/accueil_simple.h"
#include "features/accueil/carte_projet.h"
#include "features/accueil/carte_recensement.h"
#include "features/accueil/menu_principal.h"
#include "features/accueil/modeles_vue.h"
#include "features/compte/compte_page.h"
#include "features/guide/guide_page.h"
#include "features/questionnaire/banque_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"

#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace accueil_page {

int colonnesGrille(int largeur) { return largeur >= 900 ? 3 : largeur >= 560 ? 2 : 1; }

// The gaps of 16 between the columns come off first, then whole division shares the rest: at 900,
// (900 - 32) / 3 gives 289; at 600, (600 - 16) / 2 gives 292. The lower bound of 0 covers a
// negative width, which would otherwise pass through the one-column case unchanged.
int largeurCarte(int largeur) {
  const int n = colonnesGrille(largeur);
  return std::max(0, (largeur - (n - 1) * 16) / n);
}

}  // namespace accueil_page

namespace {

using disposition::colonne;

// The circular progress indicator of a list being read.
QString titreProjets() { return texteIu("Vos projets", "Your projects"); }

// Runs `suite` on the turn after `grille` is first shown, then goes.
class ApresAffichage : public QObject {
 public:
  // As a child of the grid, the filter is destroyed with it: when a rebuild drops a grid that was
  // never shown, its continuation never runs.
  ApresAffichage(QWidget* grille, std::function<void()> suite) : QObject(grille), suite_(std::move(suite)) {
    grille->installEventFilter(this);
  }

  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::Show && objet == parent()) {
      // The filter comes off before anything else, because this object lives on until deleteLater
      // takes effect and a second show in between would run a continuation that has already been
      // moved out.
      objet->removeEventFilter(this);
      // The grid is the timer's context, so deleting the grid before the next turn cancels the
      // call.
      QTimer::singleShot(0, objet, std::move(suite_));
      deleteLater();
    }
    // The event is only observed: returning false lets the grid handle its own show as usual.
    return false;
  }

 private:
  std::function<void()> suite_;
};

}  // namespace

// --- Choosing the layout ------------------------------------------------------------------

AccueilPage::Disposition AccueilPage::disposition() const {
  // The answer follows the width at the moment of the call, whereas compact_ keeps the width class
  // of the last rebuild. The two agree while a view is being built, because reconstruire sets
  // compact_ just before it calls this.
  const bool large = width() >= TmGabarit::largeurCompacte;
  if (simple()) return large ? Disposition::simple : Disposition::mobile;
  return large ? Disposition::bureau : Disposition::compact;
}

// Projects comes first in both lists, so index 0 means the project list in either layout, and the
// code that tests for 0 depends on it. The question bank sits at 2 on a wide window and is left
// out on a narrow one, where the guide moves up from 3 to 2.
QList<TmDestination> AccueilPage::destinations(bool large) {
  QList<TmDestination> r{{QStringLiteral("folder_open"), texteIu("Projets", "Projects")},
                         {QStringLiteral("dashboard"), texteIu("Modèles", "Templates")}};
  if (large) r << TmDestination{QStringLiteral("quiz"), texteIu("Banque de questions", "Question bank")};
  r << TmDestination{QStringLiteral("book"), QStringLiteral("Guide")};
  return r;
}

// The index in the state is left untouched and clamped only for display. An index of 3, the guide
// on a wide window, shows as 2 on a narrow one, still the guide, and is 3 again when the window
// widens.
int AccueilPage::destinationAffichee() const {
  const int n = int(destinations(!compact_).size());
  return std::clamp(etat_->destination(), 0, n - 1);
}

void AccueilPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is looked up at each paint, so a repaint is enough to follow a change of theme.
  p.fillRect(rect(), TmTheme::de(this).fond());
}

void AccueilPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only crossing the threshold asks for a rebuild, not each change of size. It waits for the next
  // turn because it replaces the whole view, which should not happen while the resize is still
  // being handled. It reads the width anew, so the size in force when it runs decides.
  if ((width() < TmGabarit::largeurCompacte) != compact_) QTimer::singleShot(0, this, &AccueilPage::reconstruire);
}

void AccueilPage::reconstruire() {
  // Set before anything is built: the destination list, the clamped index, the margins and the
  // cards all read it.
  compact_ = width() < TmGabarit::largeurCompacte;
  auto* l = accueil_->layout();
  while (QLayoutItem* item = l->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // deleteLater keeps the old view alive until control returns to the event loop, which
      // matters when one of its own buttons led here. Hiding it keeps it from showing beside the
      // new view in the meantime.
      w->hide();
      w->deleteLater();
    }
    // takeAt passes the layout item to the caller, and deleting the item does not delete the
    // widget it held, hence the two separate deletions.
    delete item;
  }
  // The old scroll area is on its way out, so the pointer must not outlive it. It stays null
  // unless the view built below sets it, and reconstruireCorps then has nothing to fill.
  defilement_ = nullptr;
  QWidget* vue = nullptr;
  switch (disposition()) {
    case Disposition::simple: vue = vueSimple(true); break;
    case Disposition::mobile: vue = vueSimple(false); break;
    case Disposition::bureau:
      // The desktop page's floating button; the compact layout places its own.
      vue = new Superposition(bureau(), boutonAssistant());
      break;
    case Disposition::compact: vue = compactVue(); break;
  }
  l->addWidget(vue);
  // Comes last because it fills the scroll area that the new view has just created.
  reconstruireCorps();
}

QWidget* AccueilPage::vueSimple(bool large) { return large ? simple_->bureauSimple() : simple_->compactSimple(); }

// --- Classic layouts ----------------------------------------------------------------------

QWidget* AccueilPage::bureau() {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("accueil-bureau"));
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  const auto liste = destinations(true);
  const int index = destinationAffichee();
  auto* laterale = new TmBarreLaterale(new TmMarque(QStringLiteral("Tessamuro"), QStringLiteral("by Varnolie"), 36));
  laterale->setDestinations(liste);
  laterale->setIndex(index);
  laterale->setSurChoix([this](int i) { etat_->setDestination(i); });
  auto* pied = colonne(TmEcart::petit);
  pied->layout()->addWidget(
      new TmEtatSync(QStringLiteral("computer"), texteIu("Enregistré sur cet appareil", "Saved on this device")));
  auto* apropos = new TmBouton(texteIu("À propos", "About"), TmGenreBouton::discret);
  apropos->setObjectName(QStringLiteral("menu-apropos"));
  apropos->setIcone(QStringLiteral("info_outline"));
  apropos->setAction([this] { ouvrirAPropos(); });
  // The cast gives access to addWidget with an alignment, which QLayout does not offer. It relies
  // on colonne building its widget with a QVBoxLayout.
  static_cast<QVBoxLayout*>(pied->layout())->addWidget(apropos, 0, Qt::AlignLeft);
  static_cast<QVBoxLayout*>(pied->layout())->addWidget(choixLangue(), 0, Qt::AlignLeft);
  // Null when there is no account screen; the footer then ends with the language choice.
  if (QWidget* compte = ligneCompte()) pied->layout()->addWidget(compte);
  laterale->setPied(pied);
  h->addWidget(laterale);

  auto* principale = colonne(0);
  const bool projets = index == 0;
  auto* barre = new TmBarreHaute(projets ? titreProjets() : liste[index].nom);
  barre->setObjectName(QStringLiteral("barre-accueil"));
  if (projets) {
    // The number of projects appears only once the list has been read; while loading or after an
    // error the title stands alone.
    if (etat_->etat() == AccueilEtat::Etat::pret)
      barre->setSousTitre(AppLocalizations::of().accueilNombreProjets(etat_->projets().size()));
    auto* ouvrirUn = new TmBouton(texteIu("Ouvrir un fichier", "Open a file"), TmGenreBouton::secondaire);
    ouvrirUn->setObjectName(QStringLiteral("ouvrir-fichier"));
    ouvrirUn->setIcone(QStringLiteral("upload_file"));
    ouvrirUn->setAction([this] { ouvrirFichier(); });
    auto* nouveau = new TmBouton(texteIu("Nouveau projet", "New project"), TmGenreBouton::principal);
    nouveau->setObjectName(QStringLiteral("nouveau-projet"));
    nouveau->setIcone(QStringLiteral("add"));
    nouveau->setAction([this] { nouveauProjet(); });
    barre->setActions({champRecherche(false), ouvrirUn, nouveau, boutonMenu()});
  } else {
    barre->setActions({boutonMenu()});
  }
  principale->layout()->addWidget(barre);
  if (projets) {
    // Left empty here: reconstruireCorps puts the project list in it, and can later replace that
    // list alone without rebuilding the sidebar and the top bar.
    defilement_ = new QScrollArea;
    defilement_->setObjectName(QStringLiteral("corps"));
    defilementTransparent(defilement_);
    principale->layout()->addWidget(defilement_);
  } else {
    // This branch creates no scroll area, so defilement_ stays null and a later refresh of the
    // body leaves this view alone.
    principale->layout()->addWidget(autre(liste[index]));
  }
  h->addWidget(principale, 1);
  return rangee;
}

QWidget* AccueilPage::compactVue() {
  auto* vue = colonne(0);
  vue->setObjectName(QStringLiteral("accueil-compact"));
  auto* l = static_cast<QVBoxLayout*>(vue->layout());
  const auto liste = destinations(false);
  const int index = destinationAffichee();
  const bool projets = index == 0;
  auto* barre = new TmBarreHaute(projets ? titreProjets() : liste[index].nom);
  barre->setObjectName(QStringLiteral("barre-accueil"));
  barre->setCompact(true);
  barre->setDebut(symboleMarque());
  barre->setActions({boutonMenu()});
  l->addWidget(barre);
  QWidget* zone = nullptr;
  if (projets) {
    auto* bande = colonne(0, {TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit});
    bande->layout()->addWidget(champRecherche(true));
    l->addWidget(bande);
    defilement_ = new QScrollArea;
    defilement_->setObjectName(QStringLiteral("corps"));
    defilementTransparent(defilement_);
    zone = defilement_;
  } else {
    zone = autre(liste[index]);
  }
  // The floating button covers the content zone alone, not the bars above and below it. Outside
  // the project list boutonAssistant returns null and the zone is passed without a button. The
  // stretch factor gives this zone the height that the bars leave.
  l->addWidget(new Superposition(zone, boutonAssistant()), 1);
  // The bottom button needs a list that has been read: during loading and after an error the
  // compact layout offers no new project here.
  if (projets && etat_->etat() == AccueilEtat::Etat::pret) {
    auto* bas = new QWidget;
    bas->setObjectName(QStringLiteral("barre-nouveau-projet"));
    auto* rangee = new QHBoxLayout(bas);
    rangee->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
    auto* nouveau = new TmBouton(texteIu("Nouveau projet", "New project"), TmGenreBouton::principal);
    nouveau->setObjectName(QStringLiteral("nouveau-projet"));
    nouveau->setIcone(QStringLiteral("add"));
    nouveau->setPleineLargeur(true);
    nouveau->setMaximumWidth(600);
    nouveau->setAction([this] { nouveauProjet(); });
    // Full width up to 600, centred beyond.
    rangee->addStretch(1);
    // The factors 1, 1000 and 1 leave almost nothing to the sides while the button can still grow:
    // in a row of 500, each side's share is about half a pixel. Once the button meets its maximum
    // of 600, the surplus goes equally to both sides.
    rangee->addWidget(nouveau, 1000);
    rangee->addStretch(1);
    l->addWidget(bas);
  }
  auto* basse = new TmBarreBasse(liste);
  basse->setIndex(index);
  basse->setSurChoix([this](int i) { etat_->setDestination(i); });
  l->addWidget(basse);
  return vue;
}

// The view is chosen by the name on display, so the texts compared here must match those of
// destinations word for word in both languages. A renamed destination that is not changed here too
// falls through to the placeholder of aVenir.
QWidget* AccueilPage::autre(const TmDestination& destination) {
  // The callbacks given to the views test this pointer, so one that runs after the page is gone
  // does nothing.
  QPointer<AccueilPage> moi(this);
  if (destination.nom == QLatin1String("Guide")) return new GuideVue(entrees_.appareil, compact_);
  if (destination.nom == texteIu("Modèles", "Templates")) {
    // Both callbacks below hold this pointer, so the store outlives this function and lasts as
    // long as the view keeps either of them.
    auto questionnaires = std::make_shared<DepotProjets>(etat_->questionnaires());
    QuestionnairesSeuls seuls{[questionnaires] {
                                // Held in a local so that both iterators come from one and the
                                // same list; two calls to lister would give iterators of two
                                // different lists.
                                const auto liste = questionnaires->lister();
                                return std::vector<ResumeProjet>(liste.begin(), liste.end());
                              },
                              [questionnaires](const QString& chemin) { questionnaires->supprimer(chemin); }};
    return new ModelesVue(
        compact_, [moi](const ModelePret& m) { if (moi) moi->depuisModele(m); }, seuls,
        [moi](const QString& chemin) { if (moi) moi->ouvrirQuestionnaireSeul(chemin); },
        ModelesRetires(etat_->depot().dossier()));
  }
  if (destination.nom == texteIu("Banque de questions", "Question bank")) return banque(compact_);
  return aVenir(destination);
}

QWidget* AccueilPage::banque(bool compact) {
  QPointer<AccueilPage> moi(this);
  // The bank works from the folder of the project store, the same one that the templates view
  // receives for its ModelesRetires.
  return new BanqueVue({BanqueQuestions(etat_->depot().dossier()), compact, etat_->questionnaires(),
                        entrees_.appareil, [moi](const QString& c) { if (moi) moi->ouvrirQuestionnaireSeul(c); }});
}

QWidget* AccueilPage::aVenir(const TmDestination& destination) {
  auto* cadre = colonne(0, {TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large});
  cadre->setObjectName(QStringLiteral("a-venir"));
  auto* vide = new TmEtatVide(destination.icone, destination.nom);
  vide->setTexte(texteIu("Cette partie arrive dans une prochaine version de Tessamuro.",
                         "This part arrives in a later version of Tessamuro."));
  cadre->layout()->addWidget(vide);
  // The stretch takes the free height, which keeps the message at the top of the zone.
  static_cast<QVBoxLayout*>(cadre->layout())->addStretch(1);
  return cadre;
}

// --- Shared parts -------------------------------------------------------------------------

QWidget* AccueilPage::champRecherche(bool pleineLargeur) {
  // The namespace is spelled out because the bare name would find this method instead of the free
  // function. std::exchange reads saisieEnCours_ and resets it in one step, so only the first
  // field built after the flag was set receives true; later rebuilds get false.
  return tessamuro::champRecherche(texteIu("Rechercher un projet", "Search for a project"), recherche_, pleineLargeur,
                                   std::exchange(saisieEnCours_, false));
}

TmChoixLangue* AccueilPage::choixLangue() { return compte_page::choixLangue(entrees_.langue); }

QWidget* AccueilPage::ligneCompte() {
  // It leads to the account screen: none while there is no such screen.
  if (!entrees_.comptePage) return nullptr;
  QPointer<AccueilPage> moi(this);
  auto ouvrir = [moi] {
    if (moi) moi->ouvrirCompte();
  };
  const QString indice = texteIu("Ouvrir votre compte", "Open your account");
  TmLigneCompte* ligne = nullptr;
  if (connecte()) {
    // The session is dereferenced without a test of its own: this relies on connecte() being true
    // only while a session is held.
    const Session& s = *entrees_.compte->session();
    // A name made only of spaces counts as missing. The e-mail address then serves as the name, as
    // the second line and as the source of the initials.
    const QString nom = s.nom.trimmed().isEmpty() ? s.email : s.nom;
    ligne = new TmLigneCompte(nom, s.email, indice, ouvrir, TmAvatar::initialesDe(nom));
  } else {
    ligne = new TmLigneCompte(texteIu("Se connecter", "Sign in"), texteIu("Sans compte", "No account"), indice, ouvrir);
  }
  ligne->setObjectName(QStringLiteral("ligne-compte"));
  return ligne;
}

TmBoutonAssistant* AccueilPage::boutonAssistant() {
  // The assistant belongs to the project list alone, at index 0, and only while iaVisible() holds.
  // Callers must expect null.
  if (!iaVisible() || destinationAffichee() != 0) return nullptr;
  QPointer<AccueilPage> moi(this);
  auto* bouton = new TmBoutonAssistant(
      texteIu("Assistance avec IA", "AI assistance"), etat_->assistantDeplie(),
      [moi] {
        if (moi) moi->ouvrirAssistant();
      },
      QStringLiteral("assets/brand/symbole.png"));
  bouton->setObjectName(QStringLiteral("bouton-assistant"));
  return bouton;
}

QWidget* AccueilPage::grandBouton() {
  auto* bouton =
      new TmGrandBouton(QStringLiteral("edit_note"), texteIu("Créer un questionnaire", "Create a questionnaire"),
                        [this] { creerQuestionnaire(); });
  bouton->setObjectName(QStringLiteral("nouvelle-enquete"));
  return bouton;
}

QWidget* AccueilPage::boutonEssais() {
  auto* bloc = colonne(TmEcart::serre);
  auto* bouton =
      new TmBouton(texteIu("Ajouter les projets d'exemple", "Add the sample projects"), TmGenreBouton::discret);
  bouton->setObjectName(QStringLiteral("ajouter-essais"));
  bouton->setIcone(QStringLiteral("science"));
  bouton->setAction([this] { ajouterEssais(); });
  static_cast<QVBoxLayout*>(bloc->layout())->addWidget(bouton, 0, Qt::AlignHCenter);
  auto* texte = new TmTexte(texteIu("Quatre projets aux données inventées, pour découvrir chaque écran.",
                                    "Four projects with made-up data, to discover each screen."),
                            TmTypo::legende, TmCouleur::onSurfaceVariant);
  texte->setAlignement(Qt::AlignCenter);
  bloc->layout()->addWidget(texte);
  return bloc;
}

// --- Body of the project list -------------------------------------------------------------

void AccueilPage::reconstruireCorps() {
  // Without a scroll area the destination on screen shows no project list, so there is nothing to
  // refresh.
  if (!defilement_) return;
  // takeWidget gives ownership back, so the old body must be deleted here. Right after a rebuild
  // the area is still empty and the call returns null, which delete accepts. Deleting the old grid
  // also cancels the batches of cards still waiting for it.
  delete defilement_->takeWidget();
  // QScrollArea::setWidget turns autoFillBackground on, so the property has to be switched off
  // after this call; the false already set in corps does not last through it.
  defilement_->setWidget(corps());
  // The scroll area paints its widget's background; the page paints its own.
  defilement_->widget()->setAutoFillBackground(false);
}

QWidget* AccueilPage::vueChargement() {
  auto* c = colonne(0);
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  auto* roue = new TmRoue;
  roue->setObjectName(QStringLiteral("chargement"));
  auto* t = new TmTexte(texteIu("Lecture de vos projets", "Reading your projects"), TmTypo::corps,
                        TmCouleur::onSurfaceVariant);
  t->setAlignement(Qt::AlignCenter);
  // This stretch and the one at the end share the free height equally and centre the wheel. That
  // works only if the view is given the height to share, as corps does with its stretch factor of
  // 1.
  l->addStretch();
  l->addWidget(roue, 0, Qt::AlignHCenter);
  l->addWidget(t);
  l->addStretch();
  return c;
}

QWidget* AccueilPage::panneauErreur() {
  auto* erreur = new TmEtatVide(QStringLiteral("error_outline"),
                                texteIu("Vos projets n'ont pas pu être lus", "Your projects could not be read"));
  erreur->setObjectName(QStringLiteral("erreur-liste"));
  erreur->setTexte(
      texteIu("Le dossier des projets est inaccessible sur cet appareil. Vérifiez l'espace "
              "libre, puis réessayez.",
              "The projects folder cannot be reached on this device. Check the free space, "
              "then try again."));
  auto* reessayer = new TmBouton(texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire);
  reessayer->setObjectName(QStringLiteral("reessayer"));
  reessayer->setIcone(QStringLiteral("refresh"));
  // The button only starts the load again. The panel goes away when the state has left erreur and
  // the body is rebuilt from it.
  reessayer->setAction([this] { etat_->charger(); });
  erreur->setAction(reessayer);
  return erreur;
}

QWidget* AccueilPage::corps() {
  const int m = compact_ ? TmEcart::normal : TmEcart::tresLarge;
  const int v = compact_ ? TmEcart::normal : TmEcart::large;
  // This looks at the whole project list, not at the search result. A search without a match
  // therefore takes the list branch below, where ajouterProjets reports it, and not the invitation
  // to create a first project.
  const bool vide = etat_->projets().isEmpty();
  auto* c = colonne(vide || !compact_ ? TmEcart::large : TmEcart::normal, {m, v, m, v});
  c->setObjectName(QStringLiteral("liste"));
  c->setAutoFillBackground(false);
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  // The loading and error states return early with their own panel alone, so messages, invitations
  // and protected files show only once the list has been read.
  switch (etat_->etat()) {
    case AccueilEtat::Etat::chargement:
      l->addWidget(vueChargement(), 1);
      return c;
    case AccueilEtat::Etat::erreur:
      l->addWidget(panneauErreur());
      l->addStretch();
      return c;
    case AccueilEtat::Etat::pret:
      break;
  }
  l->addWidget(notices());
  l->addWidget(grandBouton());
  if (vide) {
    l->addSpacing(TmEcart::large);
    l->addWidget(panneauSansProjet());
  } else {
    ajouterProjets(l);
  }
  l->addWidget(boutonEssais());
  l->addStretch();
  return c;
}

QWidget* AccueilPage::panneauSansProjet() {
  auto* panneau = new TmEtatVide(QStringLiteral("folder_open"),
                                 texteIu("Vous n'avez pas encore de projet", "You have no project yet"));
  panneau->setObjectName(QStringLiteral("liste-vide"));
  panneau->setTexte(texteIu("Créez votre premier projet, ou ouvrez un fichier projet reçu d'un collègue.",
                            "Create your first project, or open a project file received from a colleague."));
  // The compact layout has this button in its bottom bar instead.
  if (!compact_) {
    auto* nouveau = new TmBouton(texteIu("Nouveau projet", "New project"), TmGenreBouton::secondaire);
    nouveau->setIcone(QStringLiteral("add"));
    nouveau->setAction([this] { nouveauProjet(); });
    panneau->setAction(nouveau);
  }
  return panneau;
}

void AccueilPage::ajouterProjets(QVBoxLayout* l) {
  // The list after the search, unlike the one corps tests for emptiness: here an empty list means
  // that nothing matched.
  const auto affiches = etat_->projetsAffiches();
  if (affiches.isEmpty()) {
    auto* t = new TmTexte(
        texteIu("Aucun projet ne correspond à « %1 ».", "No project matches “%1”.").arg(etat_->recherche().trimmed()),
        TmTypo::corps, TmCouleur::onSurfaceVariant);
    t->setObjectName(QStringLiteral("aucun-resultat"));
    t->setAlignement(Qt::AlignCenter);
    l->addWidget(t);
  } else {
    l->addWidget(grille(affiches));
  }
  // The help and the census map are for the wide layout, and they stay below the list even when
  // the search finds nothing.
  if (compact_) return;
  auto* aide = new TmAlerte(texteIu("Créez un projet, rédigez votre questionnaire, puis suivez les cinq étapes "
                                    "jusqu'au rapport. Le guide explique chaque analyse.",
                                    "Create a project, write your questionnaire, then follow the five steps "
                                    "to the report. The guide explains every analysis."),
                            TmGenreAlerte::information);
  aide->setObjectName(QStringLiteral("par-ou-commencer"));
  aide->setTitre(texteIu("Par où commencer ?", "Where do I start?"));
  aide->setIcone(QStringLiteral("menu_book"));
  l->addWidget(aide);
  if (QWidget* carte = carteRecensement()) l->addWidget(carte);
}

QWidget* AccueilPage::carteRecensement() {
  // Null while the state holds no census, in which case the caller leaves the card out.
  const auto& recensement = etat_->recensement();
  return recensement ? new CarteRecensement(*recensement) : nullptr;
}

QWidget* AccueilPage::notices() {
  auto* c = colonne(compact_ ? TmEcart::normal : TmEcart::large);
  c->setObjectName(QStringLiteral("notices"));
  if (const auto& message = etat_->message()) {
    auto* a = new TmAlerte(*message, etat_->genreMessage());
    a->setObjectName(QStringLiteral("message"));
    a->setLibelleFermer(texteIu("Fermer", "Close"));
    // Closing clears the message in the state rather than just hiding the alert, which the next
    // rebuild would otherwise bring back.
    a->setSurFermeture([this] { etat_->dire(std::nullopt); });
    c->layout()->addWidget(a);
  }
  // Two of the four layouts are narrow, the classic compact one and the simple mobile one, and the
  // invitations take their compact form in both.
  const Disposition d = disposition();
  for (const Invitation& invitation : invitations_)
    c->layout()->addWidget(alerteInvitation(invitation, d == Disposition::compact || d == Disposition::mobile));
  for (const ProjetEnLigne& projet : projetsEnLigne_) {
    // Already on this device, whatever the name of its file: nothing to get.
    bool present = false;
    for (const ResumeProjet& local : etat_->projets()) present = present || local.id == projet.id;
    if (!present) c->layout()->addWidget(alerteAObtenir(projet));
  }
  for (const QString& chemin : etat_->proteges()) {
    auto* a =
        new TmAlerte(texteIu("Ce projet est protégé par un mot de passe.", "This project is protected by a password."),
                     TmGenreAlerte::information);
    a->setObjectName(QStringLiteral("protege-") + chemin);
    a->setIcone(QStringLiteral("lock_outline"));
    // The state gives only the path of a protected project, so the file name serves as title. Only
    // the last suffix is cut: a file named a.b.c would show as a.b.
    a->setTitre(QFileInfo(chemin).completeBaseName());
    auto* bouton = new TmBouton(texteIu("Déverrouiller", "Unlock"), TmGenreBouton::secondaire);
    // The path is captured by copy, because the list being walked here may have been replaced by
    // the time the button is pressed.
    bouton->setAction([this, chemin] { deverrouiller(chemin); });
    a->setActions({bouton});
    c->layout()->addWidget(a);
  }
  if (etat_->illisibles() > 0) {
    auto* a = new TmAlerte(AppLocalizations::of().accueilIllisibles(etat_->illisibles()), TmGenreAlerte::avertissement);
    a->setObjectName(QStringLiteral("illisibles"));
    c->layout()->addWidget(a);
  }
  // Hidden when it holds nothing, because an empty but visible column would still cost the body
  // one extra spacing above the large button.
  c->setVisible(c->layout()->count() > 0);
  return c;
}

QWidget* AccueilPage::grille(const QList<ResumeProjet>& projets) {
  auto* g = new QWidget;
  g->setObjectName(QStringLiteral("grille"));
  // The grid grows downwards as cards are added: what is already shown stays
  // as it was and is not painted again.
  g->setAttribute(Qt::WA_StaticContents);
  // The layout installs itself on the widget passed as its parent, so the pointer need not be
  // kept; ajouterCartes gets it back through layout().
  new GrilleProjets(g);
  ajouterCartes(g, projets, 0);
  return g;
}

// Adds one batch of cards from index `debut`, then queues itself for the rest. With 60 projects
// the calls start at 0, 24 and 48 and add 24, 24 and 12 cards; the third reaches the end and
// queues nothing. The list travels by value from call to call, so the batches stay consistent even
// if the state's list changes meanwhile.
void AccueilPage::ajouterCartes(QWidget* grille, QList<ResumeProjet> projets, qsizetype debut) {
  // What the window shows first is made and laid out first; the other cards
  // follow a screenful at a time, each on a later turn of the event loop, so
  // that a long list never holds the window for long.
  constexpr qsizetype parTour = 24;
  // The cast requires a widget whose layout is a GrilleProjets, which the method grille sets up
  // before its first call.
  auto* l = static_cast<GrilleProjets*>(grille->layout());
  QPointer<AccueilPage> moi(this);
  const qsizetype fin = std::min(projets.size(), debut + parTour);
  for (qsizetype i = debut; i < fin; ++i) {
    // The callbacks below copy this project rather than keep the reference, since the list it
    // points into is moved to the next batch or destroyed when this call ends.
    const ResumeProjet& p = projets[i];
    // The menu is made when opened: a long list makes none that nobody opens.
    auto menu = [moi, p] { return moi ? moi->actions_->menu(p) : QList<TmEntreeMenu>{}; };
    auto* carte = new CarteProjet(p, compact_, [moi, p] { if (moi) moi->ouvrir(p); }, menu);
    // Found by the same key whether one looks for the card or its surface.
    carte->carte()->setObjectName(carte->objectName());
    l->addWidget(carte);
  }
  // This exit ends the chain, and also covers an empty list.
  if (fin >= projets.size()) return;
  // A rebuild in between replaces the grid: its rest is dropped with it.
  auto suite = [moi, grille, projets = std::move(projets), fin]() mutable {
    // The list is moved out again, so the continuation serves only once. The plain grid pointer is
    // valid here because both ways of scheduling below tie the call to the grid: once the grid is
    // deleted, the call no longer happens.
    if (moi) moi->ajouterCartes(grille, std::move(projets), fin);
  };
  // A grid not shown yet (a rebuild, or a screen under another) gets its next
  // cards once it is shown: made before, they would come out with the first
  // ones, in one long turn.
  if (grille->isVisible()) QTimer::singleShot(0, grille, std::move(suite));
  else new ApresAffichage(grille, std::move(suite));
}

}  // namespace tessamuro

/*
 * Builds the simplified home screen as fresh widget trees, one for the wide layout and one for the
 * compact layout. The builders read the home state and return new widgets, while taps write back
 * to that state or run an action from `acces_`. Nothing here updates a widget in place, so a
 * change shows once the layout is built again. A new-survey choice can come from a dialog or from
 * a sheet, and both paths end in `executer`. The home state is dereferenced without a null test,
 * so it must be set and must outlive the widgets; most of the actions may be empty.
 */
#include "features/accueil/accueil_simple.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/composants_mobile.h"
#include "design/composants_simples.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_elements.h"
#include "features/accueil/carte_projet.h"
#include "features/accueil/menu_principal.h"
#include "features/accueil/modeles_vue.h"
#include "features/accueil/plus_simple.h"
#include "features/apropos/apropos_page.h"
#include "features/guide/guide_page.h"
#include "features/questionnaire/banque_page.h"
#include "appareil.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

namespace accueil_simple {

// The order gives each tab its index in both navigations and in `choisirSimple`. "Plus" is
// therefore index 2 without the assistant and index 3 with it, so keep indexes only together with
// the list they came from.
QList<OngletSimple> ongletsSimples(bool assistant) {
  QList<OngletSimple> r{OngletSimple::enquetes, OngletSimple::bibliotheque};
  if (assistant) r << OngletSimple::assistant;
  r << OngletSimple::plus;
  return r;
}

// A tab that is not shown gives way to the first one, the surveys. This happens for the assistant
// tab when `assistant` is false.
OngletSimple ongletOuvert(OngletSimple onglet, bool assistant) {
  const auto montres = ongletsSimples(assistant);
  return montres.contains(onglet) ? onglet : montres.first();
}

TmDestination destinationSimple(OngletSimple onglet) {
  switch (onglet) {
    case OngletSimple::enquetes:
      return {QStringLiteral("folder_open"), texteIu("Mes enquêtes", "My surveys")};
    case OngletSimple::bibliotheque:
      return {QStringLiteral("auto_stories"), texteIu("Bibliothèque", "Library")};
    case OngletSimple::assistant:
      return {QStringLiteral("auto_awesome"), texteIu("Assistant IA", "AI assistant")};
    // Leaves the switch for the final return, so the function yields an entry even for a value no
    // case handles.
    case OngletSimple::plus:
      break;
  }
  return {QStringLiteral("menu"), texteIu("Plus", "More")};
}

// Only the library differs here: its label is shorter, with the same icon. `enteteMobile` takes
// its title from this label too.
TmDestination destinationMobile(OngletSimple onglet) {
  if (onglet == OngletSimple::bibliotheque) return {QStringLiteral("auto_stories"), texteIu("Modèles", "Templates")};
  return destinationSimple(onglet);
}

QString prenom(const QString& nom) {
  // Skipping empty parts makes repeated spaces harmless: "  Awa   K. " gives "Awa". A blank name
  // leaves an empty list, on which `first()` must not be called.
  const QStringList mots = nom.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return mots.isEmpty() ? QString() : mots.first();
}

QString sousTitreEnquetes(qsizetype nombre, const std::optional<Session>& session) {
  const AppLocalizations& m = AppLocalizations::of();
  // No session and a session with a blank name both give an empty first name, and so the plain
  // count without a greeting.
  const QString p = session ? prenom(session->nom) : QString();
  return p.isEmpty() ? m.accueilNombreEnquetes(nombre) : m.accueilBonjourEnquetes(p, nombre);
}

}  // namespace accueil_simple

namespace {

using disposition::colonne;
using disposition::defilement;

// A page of its own over the home screen, on the page background.
class PageFond : public QWidget {
 protected:
  // The theme is looked up from this widget at each paint, so a page given a theme of its own, as
  // in `plusV2`, is filled with that theme's background.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), TmTheme::de(this).fond());
  }
};

// The guide page: its back button, Escape, the Back key and the mouse's back
// button close it.
class PageGuide : public PageFond {
 public:
  // Set by `ouvrirGuide` after construction. While it is empty, the handlers below pass their
  // events to the base class.
  std::function<void()> fermer;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Returns straight after closing: `fermer` may take the page away, so no later statement
    // should use this widget.
    if ((e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) && fermer) return fermer();
    PageFond::keyPressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::BackButton && fermer) return fermer();
    PageFond::mouseReleaseEvent(e);
  }
};

}  // namespace

// --- Tabs ---------------------------------------------------------------------------------

AccueilSimple::AccueilSimple(AccesAccueilSimple acces, QObject* parent) : QObject(parent), acces_(std::move(acces)) {
  // Every letter typed rebuilds the screen: the next search field built takes the keyboard back.
  if (acces_.recherche)
    connect(acces_.recherche, &TmControleurTexte::texteChange, this, [this] { saisieEnCours_ = true; });
  // Maps the dialog's result code back to a choice number. Codes start at `premierChoix` (10),
  // clear of Qt's 0 for rejected and 1 for accepted: 12 gives 12 - 10 = 2, `questionnaireSeul`,
  // while 0 gives no choice.
  demanderNouvelleEnquete = [this]() -> std::optional<int> {
    TmDialogue* d = accueil_simple::dialogueNouvelleEnquete(acces_.ecran);
    const int r = d->exec();
    delete d;
    if (r >= accueil_simple::premierChoix) return r - accueil_simple::premierChoix;
    return std::nullopt;
  };
}

QList<OngletSimple> AccueilSimple::ongletsSimples() const { return accueil_simple::ongletsSimples(assistant()); }

OngletSimple AccueilSimple::ongletOuvert() const {
  return accueil_simple::ongletOuvert(acces_.etat->onglet(), assistant());
}

void AccueilSimple::choisirSimple(int index) {
  const auto montres = ongletsSimples();
  // Indexes come from widgets built earlier, so one that no longer fits the shown tabs is ignored.
  if (index < 0 || index >= montres.size()) return;
  // Returns before `setOnglet`, so the tab that was open stays open behind the assistant. The call
  // needs no test for an empty function: this tab is listed only when `ouvrirAssistant` is set.
  if (montres[index] == OngletSimple::assistant) {
    acces_.ouvrirAssistant();
    return;
  }
  acces_.etat->setOnglet(montres[index]);
}

// False once the home screen is gone, which sends `nouvelleEnqueteSelonGabarit` to
// `nouvelleEnquete`, where the missing screen is tested again.
bool AccueilSimple::compactEnForce() const { return acces_.ecran && TmGabarit::de(acces_.ecran); }

// --- Desktop layout --------------------------------------------------------------------------

QWidget* AccueilSimple::bureauSimple() {
  auto* rangee = new QWidget;
  rangee->setObjectName(QStringLiteral("accueil-simple"));
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(barreLaterale());

  auto* principale = colonne(0);
  const OngletSimple ouvert = ongletOuvert();
  auto* barre = new TmBarreHaute(accueil_simple::destinationSimple(ouvert).nom);
  barre->setObjectName(QStringLiteral("entete"));
  if (ouvert == OngletSimple::enquetes) {
    // The count waits for the list to be read; while loading or after an error the bar has no
    // subtitle, rather than a misleading zero. It counts the whole list, not only the projects the
    // search keeps.
    if (acces_.etat->etat() == AccueilEtat::Etat::pret)
      barre->setSousTitre(AppLocalizations::of().accueilNombreEnquetes(acces_.etat->projets().size()));
    barre->setActions({rechercheSimple(false), boutonNouvelleEnquete()});
  }
  principale->layout()->addWidget(barre);
  principale->layout()->addWidget(contenuOnglet());
  // Item 1 is the tab's content, added after the bar. It takes the spare height and the bar keeps
  // its own, so the order of the two `addWidget` calls matters.
  static_cast<QVBoxLayout*>(principale->layout())->setStretch(1, 1);
  h->addWidget(principale, 1);
  return rangee;
}

QWidget* AccueilSimple::barreLaterale() {
  auto* laterale = new TmBarreLaterale(new TmMarque(QStringLiteral("Tessamuro"), QStringLiteral("by Varnolie"), 36));
  laterale->setObjectName(QStringLiteral("barre-onglets"));
  QList<TmDestination> entrees;
  const auto montres = ongletsSimples();
  for (OngletSimple o : montres) entrees << accueil_simple::destinationSimple(o);
  laterale->setDestinations(entrees);
  // `ongletOuvert` answers with a tab from this same list, so `indexOf` finds it and never gives
  // -1.
  laterale->setIndex(int(montres.indexOf(ongletOuvert())));
  laterale->setSurChoix([this](int i) { choisirSimple(i); });
  if (acces_.ligneCompte) laterale->setPied(acces_.ligneCompte());
  return laterale;
}

QWidget* AccueilSimple::contenuOnglet() {
  switch (ongletOuvert()) {
    case OngletSimple::enquetes:
      return enquetesSimple();
    case OngletSimple::bibliotheque:
      return bibliothequeSimple();
    // `choisirSimple` does not store the assistant as the open tab, but the home state could still
    // hold it. In that case "Plus" is shown, so the function still returns a widget.
    case OngletSimple::assistant:
    case OngletSimple::plus:
      break;
  }
  return plusSimple(false);
}

QWidget* AccueilSimple::rechercheSimple(bool pleineLargeur) {
  // Reads the typing flag and clears it in one step. Only the first field built after a change of
  // text asks for the keyboard; a rebuild for another reason does not take the focus from where
  // the user has put it.
  return champRecherche(texteIu("Rechercher une enquête", "Search for a survey"), acces_.recherche, pleineLargeur,
                        std::exchange(saisieEnCours_, false));
}

QWidget* AccueilSimple::boutonNouvelleEnquete() {
  auto* bouton = new TmBouton(texteIu("Nouvelle enquête", "New survey"), TmGenreBouton::principal);
  bouton->setObjectName(QStringLiteral("nouvelle-enquete"));
  bouton->setIcone(QStringLiteral("add"));
  QPointer<TmBouton> lieu(bouton);
  // The button may be destroyed by a rebuild, hence the guarded pointer. When it has become null,
  // `nouvelleEnqueteSelonGabarit` reads the theme from the home screen instead.
  bouton->setAction([this, lieu] { nouvelleEnqueteSelonGabarit(lieu); });
  return bouton;
}

// --- Surveys -----------------------------------------------------------------------------------

QWidget* AccueilSimple::erreur(QMargins marges) {
  auto* c = colonne(0, marges);
  // Without a panel action the page is simply blank. The stretch below keeps the panel at the top
  // instead of letting it spread over the height.
  if (acces_.panneauErreur) c->layout()->addWidget(acces_.panneauErreur());
  static_cast<QVBoxLayout*>(c->layout())->addStretch();
  return c;
}

QWidget* AccueilSimple::videEnquetes(bool compact) {
  auto* vide = new TmEtatVide(QStringLiteral("folder_open"),
                              texteIu("Vous n'avez pas encore d'enquête", "You don't have any surveys yet"));
  vide->setObjectName(QStringLiteral("liste-vide"));
  vide->setTexte(texteIu("Créez votre première enquête, ou ouvrez un fichier projet reçu d'un collègue.",
                         "Create your first survey, or open a project file from a colleague."));
  // The wide layout stops at one button because `enquetesSimple` adds the sample projects block
  // under this view. The compact list has no such block, so the samples are offered below as a
  // second button.
  if (!compact) {
    vide->setAction(boutonNouvelleEnquete());
    return vide;
  }
  auto* actions = colonne(TmEcart::petit);
  actions->layout()->addWidget(boutonNouvelleEnquete());
  auto* exemples = new TmBouton(texteIu("Voir des enquêtes d'exemple", "See example surveys"), TmGenreBouton::discret);
  exemples->setObjectName(QStringLiteral("voir-exemples"));
  exemples->setIcone(QStringLiteral("science_outlined"));
  // Captures a copy of the action rather than `this`, so the button does not depend on this object
  // still existing when it is pressed.
  exemples->setAction([f = acces_.ajouterEssais] {
    if (f) f();
  });
  actions->layout()->addWidget(exemples);
  vide->setAction(actions);
  return vide;
}

QWidget* AccueilSimple::aucunResultat() {
  auto* t = new TmTexte(texteIu("Aucun projet ne correspond à « %1 ».", "No project matches “%1”.")
                            .arg(acces_.etat->recherche().trimmed()),
                        TmTypo::corps, TmCouleur::onSurfaceVariant);
  t->setObjectName(QStringLiteral("aucun-resultat"));
  t->setAlignement(Qt::AlignCenter);
  return t;
}

QWidget* AccueilSimple::enquetesSimple() {
  switch (acces_.etat->etat()) {
    case AccueilEtat::Etat::chargement:
      // An empty action still gives a blank widget, because the caller adds the result to a layout
      // without testing it.
      return acces_.vueChargement ? acces_.vueChargement() : new QWidget;
    case AccueilEtat::Etat::erreur:
      return erreur({32, 24, 32, 24});
    case AccueilEtat::Etat::pret:
      break;
  }
  auto* c = colonne(TmEcart::large, {TmEcart::tresLarge, TmEcart::large, TmEcart::tresLarge, TmEcart::large});
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  if (acces_.notices) l->addWidget(acces_.notices());
  // Two kinds of empty list are kept apart: no project at all leads to the invitation to create
  // one, while projects that the search has all filtered out lead to the "no match" text.
  if (acces_.etat->projets().isEmpty()) {
    l->addWidget(videEnquetes(false));
    if (acces_.blocEssais) l->addWidget(acces_.blocEssais());
  } else {
    const auto affiches = acces_.etat->projetsAffiches();
    if (affiches.isEmpty()) {
      l->addWidget(aucunResultat());
    } else {
      if (acces_.grille) l->addWidget(acces_.grille(affiches));
    }
  }
  l->addStretch();
  // Grows with the grid below what is shown (see the grid).
  c->setAttribute(Qt::WA_StaticContents);
  auto* d = defilement(c);
  d->setObjectName(QStringLiteral("corps"));
  return d;
}

// --- New survey ----------------------------------------------------------------------------------

namespace {

struct ChoixEnquete {
  const char* icone;
  const char* titreFr;
  const char* titreEn;
  const char* detailFr;
  const char* detailEn;
};

// Row numbers are the values of `AccueilSimple::Choix`: the loops below cast the index to that
// type, and `detailOuvrirFichier` reads row 3 directly. Adding, removing or moving a row means
// changing the enum, both loop bounds of 4 and that index as well.
constexpr ChoixEnquete choixEnquete[] = {
    {"add", "Enquête vide", "Blank survey", "Un projet complet : questionnaire, collecte, analyse et rapport",
     "A full project: questionnaire, data collection, analysis and report"},
    {"dashboard_customize", "Partir d'un modèle", "Start from a template", "Des questionnaires prêts à adapter",
     "Ready-made questionnaires to adapt"},
    {"edit_note", "Questionnaire seul", "Questionnaire only",
     "Rédiger un questionnaire sans collecte, pour le réutiliser",
     "Write a questionnaire without data collection, to reuse it"},
    {"upload_file", "Ouvrir un fichier", "Open a file",
     "Un projet .tessamuro reçu ou copié", "A .tessamuro project received or copied"},
};

}  // namespace

QString accueil_simple::detailOuvrirFichier() { return texteIu(choixEnquete[3].detailFr, choixEnquete[3].detailEn); }

TmDialogue* accueil_simple::dialogueNouvelleEnquete(QWidget* parent) {
  auto* lignes = colonne(0);
  auto* d = new TmDialogue(texteIu("Nouvelle enquête", "New survey"), lignes, parent);
  d->setObjectName(QStringLiteral("dialogue-nouvelle-enquete"));
  for (int i = 0; i < 4; ++i) {
    const ChoixEnquete& c = choixEnquete[i];
    // A guarded pointer, so that a row's action does nothing if the dialog is already gone.
    QPointer<TmDialogue> garde(d);
    auto* ligne = new TmLigneReglage({.titre = texteIu(c.titreFr, c.titreEn),
                                      .detail = texteIu(c.detailFr, c.detailEn),
                                      .icone = QString::fromLatin1(c.icone),
                                      .action = [garde, i] {
                                        if (garde) garde->done(premierChoix + i);
                                      }});
    ligne->setObjectName(QStringLiteral("nouvelle-%1").arg(i));
    lignes->layout()->addWidget(ligne);
  }
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([d] { d->reject(); });
  d->setActions({annuler});
  return d;
}

// Offers the same four rows as the dialog, but as sheet entries. No result code is involved: each
// entry calls `executer` itself with its row number.
QList<TmEntreeMenu> AccueilSimple::choixNouvelleEnquete() {
  QList<TmEntreeMenu> r;
  QPointer<AccueilSimple> moi(this);
  for (int i = 0; i < 4; ++i) {
    const ChoixEnquete& c = choixEnquete[i];
    r << TmEntreeMenu{.icone = QString::fromLatin1(c.icone),
                      .libelle = texteIu(c.titreFr, c.titreEn),
                      .action =
                          [moi, i] {
                            // `moi` is tested first because `acces_` belongs to the object it
                            // guards; the reverse order would read a destroyed object.
                            if (moi && moi->acces_.ecran) moi->executer(Choix(i));
                          },
                      .detail = texteIu(c.detailFr, c.detailEn)};
  }
  return r;
}

void AccueilSimple::nouvelleEnqueteSelonGabarit(const QWidget* lieu) {
  // The theme is read at the button when there is one, so the choice between sheet and dialog
  // follows the place where the user pressed.
  if (lieu ? TmGabarit::de(lieu) : compactEnForce())
    nouvelleEnqueteMobile();
  else
    nouvelleEnquete();
}

void AccueilSimple::nouvelleEnquete() {
  QPointer<AccueilSimple> moi(this);
  const auto choix = demanderNouvelleEnquete();
  // The dialog runs its own event loop, during which this object or the home screen can be
  // destroyed. `moi` must therefore be tested before `acces_` is read, and nothing may run before
  // these tests.
  if (!choix || !moi || !acces_.ecran) return;
  executer(Choix(*choix));
}

void AccueilSimple::nouvelleEnqueteMobile() {
  if (!acces_.ecran) return;
  tmOuvrirOptions(acces_.ecran, {TmGroupeOptions{{}, choixNouvelleEnquete()}},
                  texteIu("Nouvelle enquête", "New survey"),
                  texteIu("Comment voulez-vous commencer ?", "How would you like to start?"));
}

void AccueilSimple::executer(Choix choix) {
  auto lancer = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (choix) {
    case vide:
      return lancer(acces_.nouveauProjet);
    case modele:
      // Starting from a template creates nothing yet: it opens the library tab, where the user
      // picks one. The library section is not set here.
      return acces_.etat->setOnglet(OngletSimple::bibliotheque);
    case questionnaireSeul:
      return lancer(acces_.creerQuestionnaire);
    case fichier:
      return lancer(acces_.ouvrirFichier);
  }
}

// --- Library ---------------------------------------------------------------------------------

QWidget* AccueilSimple::modeles(bool compact) {
  // Both callbacks below share this one store through the shared pointer, which keeps it alive as
  // long as either of them exists, well after this function has returned.
  auto questionnaires = std::make_shared<DepotProjets>(acces_.etat->questionnaires());
  QuestionnairesSeuls seuls{[questionnaires] {
                              const auto liste = questionnaires->lister();
                              return std::vector<ResumeProjet>(liste.begin(), liste.end());
                            },
                            [questionnaires](const QString& chemin) { questionnaires->supprimer(chemin); }};
  return new ModelesVue(
      compact,
      [f = acces_.depuisModele](const ModelePret& m) {
        if (f) f(m);
      },
      seuls,
      [f = acces_.ouvrirQuestionnaireSeul](const QString& chemin) {
        if (f) f(chemin);
      },
      ModelesRetires(acces_.etat->depot().dossier()));
}

// Section numbers are 0 for templates, 1 for the question bank and 2 for the census. Section 2
// with no census, or with a null card, falls through to the question bank, since any number other
// than 0 leads there.
QWidget* AccueilSimple::contenuBibliotheque(bool compact) {
  const int partie = acces_.etat->partieBibliotheque();
  if (partie == 2 && recensementPresent()) {
    if (QWidget* carte = acces_.carteRecensement()) {
      const int m = compact ? TmEcart::normal : TmEcart::tresLarge;
      auto* c = colonne(0, {m, m, m, m});
      c->layout()->addWidget(carte);
      static_cast<QVBoxLayout*>(c->layout())->addStretch();
      return defilement(c);
    }
  }
  if (partie != 0) {
    BanqueVue::Parametres p;
    p.banqueQuestions = BanqueQuestions(acces_.etat->depot().dossier());
    p.modeCompact = compact;
    p.depotQuestionnaires = acces_.etat->questionnaires();
    p.servicesAppareil = acces_.appareil;
    p.ouvrirQuestionnaire = [f = acces_.ouvrirQuestionnaireSeul](const QString& chemin) {
      if (f) f(chemin);
    };
    auto* banque = new BanqueVue(std::move(p));
    banque->setObjectName(QStringLiteral("banque"));
    return banque;
  }
  return modeles(compact);
}

QWidget* AccueilSimple::bibliothequeSimple() {
  auto* c = colonne(0);
  // The position of each label is the section number `contenuBibliotheque` expects, which is why
  // the optional census comes last: its absence does not shift the other two.
  QStringList parties{texteIu("Modèles", "Templates"), texteIu("Banque de questions", "Question bank")};
  if (recensementPresent()) parties << texteIu("La Côte d'Ivoire en chiffres", "Côte d'Ivoire in figures");
  auto* onglets = new TmOnglets(parties);
  onglets->setObjectName(QStringLiteral("bibliotheque-onglets"));
  onglets->setIndex(acces_.etat->partieBibliotheque());
  AccueilEtat* etat = acces_.etat;
  // Holds the home state rather than `this`, so a tap works without this object but needs the
  // state to be alive.
  onglets->setSurChoix([etat](int i) { etat->setPartieBibliotheque(i); });
  auto* bande = colonne(0, {TmEcart::tresLarge, 0, TmEcart::tresLarge, 0});
  bande->layout()->addWidget(onglets);
  c->layout()->addWidget(bande);
  c->layout()->addWidget(contenuBibliotheque(false));
  static_cast<QVBoxLayout*>(c->layout())->setStretch(1, 1);
  return c;
}

// --- "More" ---------------------------------------------------------------------------------

QWidget* AccueilSimple::plusSimple(bool compact) {
  QPointer<AccueilSimple> moi(this);
  // The guide is passed separately because `acces_` has no action for it; the guard makes the
  // entry do nothing once this object is gone.
  return plus_simple::ongletPlus(acces_, compact, [moi] {
    if (moi) moi->ouvrirGuide();
  });
}

// --- Guide --------------------------------------------------------------------------------

void AccueilSimple::ouvrirGuide() {
  // Tested before anything is created: the page has no parent until `pousser` receives it, so
  // without that action nothing would own it.
  if (!acces_.ecran || !acces_.pousser) return;
  // Compactness is measured here from the window's width, not read from the theme as in
  // `compactEnForce`. A window exactly `largeurCompacte` wide is not compact.
  const bool compact = acces_.ecran->window()->width() < TmGabarit::largeurCompacte;
  auto* page = new PageGuide;
  page->setObjectName(QStringLiteral("page-guide"));
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* barre = new TmBarreHaute(texteIu("Guide et documentation", "Guide and documentation"));
  barre->setCompact(compact);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("retour"));
  QPointer<QWidget> garde(page);
  // Must be assigned before it is handed to the back button below, which would otherwise receive
  // an empty function. The guard makes a second request to close do nothing once the page is
  // destroyed.
  page->fermer = [garde, f = acces_.retirer] {
    if (garde && f) f(garde);
  };
  retour->setAction(page->fermer);
  barre->setDebut(retour);
  l->addWidget(barre);
  l->addWidget(new GuideVue(acces_.appareil, compact), 1);
  acces_.pousser(page);
}

// --- Mobile layout ---------------------------------------------------------------------------

QWidget* AccueilSimple::compactSimple() {
  auto* vue = colonne(0);
  vue->setObjectName(QStringLiteral("accueil-mobile"));
  auto* l = static_cast<QVBoxLayout*>(vue->layout());
  const OngletSimple ouvert = ongletOuvert();
  // "Plus" brings its own top bar, so only the other tabs get the large header.
  if (ouvert == OngletSimple::plus) {
    l->addWidget(plusV2(), 1);
  } else {
    l->addWidget(enteteMobile(ouvert));
    if (ouvert == OngletSimple::enquetes) {
      QWidget* flottant = nullptr;
      // The floating button appears only over a list that has been read and holds projects. An
      // empty list shows its own "new survey" button with the same object name, so the two are
      // never present together.
      if (acces_.etat->etat() == AccueilEtat::Etat::pret && !acces_.etat->projets().isEmpty()) {
        QPointer<AccueilSimple> moi(this);
        flottant = new TmBoutonFlottant(texteIu("Nouvelle enquête", "New survey"), QStringLiteral("add"), [moi] {
          if (moi) moi->nouvelleEnqueteMobile();
        });
        flottant->setObjectName(QStringLiteral("nouvelle-enquete"));
      }
      l->addWidget(new Superposition(enquetesMobile(), flottant), 1);
    } else {
      l->addWidget(bibliothequeMobile(), 1);
    }
  }
  QList<TmDestination> entrees;
  const auto montres = ongletsSimples();
  for (OngletSimple o : montres) entrees << accueil_simple::destinationMobile(o);
  auto* navigation = new TmNavigationMobile(
      {.destinations = entrees, .indexChoisi = int(montres.indexOf(ouvert)), .surChoix = [this](int i) {
         choisirSimple(i);
       }});
  navigation->setObjectName(QStringLiteral("navigation"));
  l->addWidget(navigation);
  return vue;
}

QWidget* AccueilSimple::enteteMobile(OngletSimple onglet) {
  TmEnteteMobile::Parametres p;
  p.grand = true;
  p.titre = accueil_simple::destinationMobile(onglet).nom;
  if (onglet == OngletSimple::enquetes) {
    p.titre = accueil_simple::destinationSimple(onglet).nom;
    if (acces_.etat->etat() == AccueilEtat::Etat::pret)
      p.sousTitre = accueil_simple::sousTitreEnquetes(acces_.etat->projets().size(),
                                                      acces_.compte ? acces_.compte->session() : std::nullopt);
    if (!acces_.etat->projets().isEmpty()) {
      const bool ouverte = acces_.etat->rechercheOuverte();
      auto* bascule = new TmBoutonIcone(ouverte ? QStringLiteral("close") : QStringLiteral("search"),
                                        ouverte ? texteIu("Fermer la recherche", "Close search")
                                                : texteIu("Rechercher une enquête", "Search for a survey"));
      bascule->setObjectName(QStringLiteral("ouvrir-recherche"));
      AccueilEtat* etat = acces_.etat;
      TmControleurTexte* recherche = acces_.recherche;
      bascule->setAction([etat, recherche] {
        // The flag is read again at the tap, not taken from `ouverte`, which only describes the
        // moment the button was built.
        const bool ouvrir = !etat->rechercheOuverte();
        // Closing the search empties it: no hidden filter stays behind.
        if (!ouvrir) {
          if (recherche) recherche->setTexte({});
          etat->setRecherche({});
        }
        etat->setRechercheOuverte(ouvrir);
      });
      p.actions << bascule;
    }
  } else {
    p.sousTitre = texteIu("Partez d'un questionnaire tout prêt, puis adaptez-le.",
                          "Start from a ready-made questionnaire, then adapt it.");
  }
  auto* entete = new TmEnteteMobile(p);
  entete->setObjectName(QStringLiteral("entete"));
  return entete;
}

QWidget* AccueilSimple::enquetesMobile() {
  switch (acces_.etat->etat()) {
    case AccueilEtat::Etat::erreur:
      return erreur({16, 8, 16, 96});
    case AccueilEtat::Etat::chargement: {
      auto* c = colonne(0, {TmEcart::normal, TmEcart::petit, TmEcart::normal, 96});
      c->layout()->addWidget(new TmSquelette(texteIu("Lecture de vos projets", "Reading your projects"), 3));
      static_cast<QVBoxLayout*>(c->layout())->addStretch();
      return defilement(c);
    }
    case AccueilEtat::Etat::pret:
      break;
  }
  const bool vide = acces_.etat->projets().isEmpty();
  auto* c = colonne(vide ? TmEcart::large : TmEcart::normal, {TmEcart::normal, TmEcart::petit, TmEcart::normal, 96});
  auto* l = static_cast<QVBoxLayout*>(c->layout());
  if (vide) {
    if (acces_.notices) l->addWidget(acces_.notices());
    l->addSpacing(TmEcart::large);
    // Notices come first here as well, so a message about a file stays visible even when no
    // project could be listed.
    l->addWidget(videEnquetes(true));
  } else {
    // The field is added before the matches are looked at, so a search without result can still be
    // corrected.
    if (acces_.etat->rechercheOuverte()) l->addWidget(rechercheSimple(true));
    if (acces_.notices) l->addWidget(acces_.notices());
    const auto affiches = acces_.etat->projetsAffiches();
    if (affiches.isEmpty()) l->addWidget(aucunResultat());
    for (const ResumeProjet& p : affiches) l->addWidget(carteMobile(p));
  }
  l->addStretch();
  // Grows with the grid below what is shown (see the grid).
  c->setAttribute(Qt::WA_StaticContents);
  auto* d = defilement(c);
  d->setObjectName(QStringLiteral("corps"));
  return d;
}

QWidget* AccueilSimple::carteMobile(const ResumeProjet& projet) {
  TmCarteEnquete::Parametres p;
  p.nom = projet.nom;
  p.verrouille = projet.chiffre || projet.verrouille;
  // Stage numbers start at 1 and the list of names at 0: stage 1 reads entry 0. `numeroEtape` must
  // stay between 1 and the number of names, because `at` does not accept an index outside the
  // list.
  p.detail = carte_projet::nomsEtapes().at(carte_projet::numeroEtape(projet) - 1) + QStringLiteral(" · ") +
             carte_projet::ligneChiffres(projet);
  // Needs at least one expected answer, which also rules out a division by zero; otherwise the
  // progress is left unset. The cast keeps the fraction: 30 respondents out of 120 give 0.25,
  // where whole numbers would give 0.
  if (projet.reponsesAttendues >= 1) p.progression = double(projet.nombreRepondants) / projet.reponsesAttendues;
  if (!projet.monRole.isEmpty()) {
    p.texteSynchro = carte_projet::etiquetteRole(projet.monRole).nom;
    p.genreSynchro = TmGenreSynchro::aJour;
  } else {
    p.texteSynchro = texteIu("Sur cet appareil", "On this device");
    p.genreSynchro = TmGenreSynchro::local;
  }
  p.date = carte_projet::dateLisible(projet.modifieLe);
  p.menu = new TmMenu(texteIu("Options du projet", "Project options"),
                      acces_.menu ? acces_.menu(projet) : QList<TmEntreeMenu>{});
  // The project is captured by value: the reference points into a list local to `enquetesMobile`,
  // gone long before the card is tapped.
  p.action = [f = acces_.ouvrir, projet] {
    if (f) f(projet);
  };
  auto* carte = new TmCarteEnquete(p);
  // The path tells the cards apart, since two projects can have the same name.
  carte->setObjectName(QStringLiteral("carte-") + projet.chemin);
  return carte;
}

QWidget* AccueilSimple::bibliothequeMobile() {
  auto* c = colonne(0);
  // Shorter labels than the wide layout, in the same order, because both layouts store the same
  // section number.
  QStringList parties{QStringLiteral("Questionnaires"), QStringLiteral("Questions")};
  if (recensementPresent()) parties << QString::fromUtf8("Côte d'Ivoire");
  AccueilEtat* etat = acces_.etat;
  auto* bascule = new TmBascule({.libelleSemantique = texteIu("Parties de la bibliothèque", "Library sections"),
                                 .libelles = parties,
                                 .indexChoisi = etat->partieBibliotheque(),
                                 .surChoix = [etat](int i) { etat->setPartieBibliotheque(i); }});
  bascule->setObjectName(QStringLiteral("bibliotheque-onglets"));
  auto* bande = colonne(0, {TmEcart::normal, 0, TmEcart::normal, TmEcart::petit});
  bande->layout()->addWidget(bascule);
  c->layout()->addWidget(bande);
  c->layout()->addWidget(contenuBibliotheque(true));
  static_cast<QVBoxLayout*>(c->layout())->setStretch(1, 1);
  return c;
}

QWidget* AccueilSimple::plusV2() {
  auto* page = new PageFond;
  page->setObjectName(QStringLiteral("plus-mobile"));
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* barre = new TmBarreHaute(texteIu("Plus", "More"));
  barre->setCompact(true);
  barre->setDebut(symboleMarque());
  l->addWidget(barre);
  l->addWidget(plusSimple(true), 1);
  // The rows keep their desktop form: the theme the compact one was derived from.
  if (acces_.ecran) TmTheme::appliquer(page, TmGabarit::sansMobile(acces_.ecran));
  return page;
}

}  // namespace tessamuro

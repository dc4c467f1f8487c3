/*
 * Builds the root widget: a close guard in a vertical layout, holding the home screen and, under
 * low vision, wrapped in the voice mode. A change to any of the four settings makes a whole new
 * home screen, while a change of system appearance, or a resize across the compact limit, only
 * reapplies the theme. The home screen receives raw pointers to services that objets_ owns, and
 * factories with which to make other pages. A null service leaves the factories that need it
 * unset.
 */
#include "app.h"

#include "design/theme.h"
#include "donnees/export_complet.h"
#include "echantillon/recensement.h"
#include "features/accueil/accueil_page.h"
#include "features/assistant/assistant_page.h"
#include "features/collecte/en_ligne_page.h"
#include "features/compte/compte_page.h"
#include "features/compte/entree_page.h"
#include "features/fermeture/gardien_fermeture.h"
#include "features/papier/papier_page.h"
#include "features/partage/partage_page.h"
#include "features/voix/mode_vocal.h"
#include "l10n/app_localizations.h"
#include "l10n/traductions_qt.h"
#include "systeme/apparence_systeme.h"
#include "systeme/copies_ouvertes.h"

#include <QGuiApplication>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tessamuro {

namespace {

// The online collection screen of a project.
QWidget* ouvrirEnLigne(const EntreesEnLigne& e, std::function<void()> fermer) {
  auto* page = new EnLignePage(e);
  // With the page as context object, the connection ends when the page is destroyed.
  QObject::connect(page, &EnLignePage::fermee, page, std::move(fermer));
  return page;
}

}  // namespace

TmTheme TessamuroApp::themePour(bool malvoyant, Apparence apparence, bool systemeSombre, bool nouveauDesign,
                                int largeur) {
  // The system's appearance counts only when the setting defers to the device; an explicit light
  // or dark choice overrides it.
  const bool sombre = apparence == Apparence::sombre || (apparence == Apparence::appareil && systemeSombre);
  const TmTheme base = malvoyant ? (sombre ? TmTheme::contrasteSombre() : TmTheme::contraste())
                                 : (sombre ? TmTheme::sombre() : TmTheme::clair());
  // The limit is strict: a window exactly largeurCompacte wide keeps the base theme. The mobile
  // theme is derived from the base, so low vision in a narrow window still starts from the
  // contrast theme.
  return nouveauDesign && largeur < TmGabarit::largeurCompacte ? TmTheme::mobile(base) : base;
}

double TessamuroApp::echelleTexte(double echelleSysteme, bool malvoyant) {
  if (!malvoyant) return echelleSysteme;
  // std::max would return its first argument here, because every comparison with NaN is false, so
  // NaN has to be caught beforehand.
  if (std::isnan(echelleSysteme)) return 1.3;
  // A system factor of 1.0 becomes 1.3, while 1.5 stays 1.5.
  return std::max(echelleSysteme, 1.3);
}

TessamuroApp::TessamuroApp(ObjetsDuLancement objets, QWidget* parent)
    : QWidget(parent), objets_(std::move(objets)), apparenceSysteme_(new ApparenceSysteme(this)) {
  // Both clients are built over the account object. They are declared after objets_, so they are
  // destroyed before it; keep that member order.
  if (objets_.compte && objets_.compte->config().estComplete()) {
    ia_ = std::make_unique<ServiceIaSupabase>(*objets_.compte);
    assistant_ = std::make_unique<AssistantSupabase>(*objets_.compte);
  }
  setObjectName(QStringLiteral("racine"));
  // Screens are built apart before they join the window: they read its theme.
  TmTheme::setRacinePrincipale(this);
  setWindowTitle(QStringLiteral("Tessamuro"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // The path is copied into the callback, which then needs no device object. Without a device it
  // is empty and the callback does nothing.
  const QString temporaire = objets_.appareil ? objets_.appareil->dossierTemporaire() : QString();
  gardien_ = new GardienFermeture(nullptr, [temporaire] {
    if (!temporaire.isEmpty()) copies_ouvertes::viderCopiesOuvertes(temporaire);
  });
  l->addWidget(gardien_);
  // Each setting may be absent. Those present lead to a full rebuild, since language and layout
  // are read while screens are being built.
  for (Reglage* r : std::initializer_list<Reglage*>{objets_.langue.get(), objets_.malvoyant.get(),
                                                   objets_.design.get(), objets_.apparence.get()})
    if (r) connect(r, &Reglage::changed, this, &TessamuroApp::reconstruire);
  connect(apparenceSysteme_, &ApparenceSysteme::changed, this, &TessamuroApp::appliquerTheme);
  reconstruire();
}

// Qt deletes child widgets in the QWidget destructor, after the members are gone, which would be
// too late for the voice mode. Searching the direct children also finds one that modeVocal_ no
// longer points to.
TessamuroApp::~TessamuroApp() {
  // Before the objects of the start-up go: the voice mode stops the voice
  // through the device services when it goes (one turned off may still
  // wait for its deletion).
  qDeleteAll(findChildren<ModeVocal*>(Qt::FindDirectChildrenOnly));
}

void TessamuroApp::reconstruire() {
  // The language first: every screen built below reads its messages.
  QLocale locale;
  // Without a chosen language, the system's preferred languages decide.
  if (objets_.langue && objets_.langue->valeur())
    locale = QLocale(*objets_.langue->valeur() == Langue::francais ? QLocale::French : QLocale::English);
  else
    locale = app_localizations::localeDesLanguesPreferees(QLocale::system().uiLanguages());
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(locale));
  // The system's file, print and message dialogs speak it too.
  traductions_qt::installer(locale);
  // accueil() runs before setEnfant, so the previous home screen is still inside the guard and its
  // place can be copied to the new one.
  gardien_->setEnfant(accueil());
  appliquerModeVocal();
  // Comes last, so that the theme is applied with the new screens and the voice mode already in
  // place.
  appliquerTheme();
}

void TessamuroApp::appliquerModeVocal() {
  const bool malvoyant = objets_.malvoyant && objets_.malvoyant->valeur();
  // Three cases do work: low vision just turned on wraps the guard, just turned off unwraps it,
  // and still on refreshes the existing voice mode after a rebuild.
  if (malvoyant && !modeVocal_) {
    // The navigator is the home screen's page stack, found afresh at each
    // command: the home screen is replaced at every rebuild.
    GardienFermeture* gardien = gardien_;
    // Captures the guard and not the page, because a stored page pointer would dangle after the
    // next rebuild. Each use below copes with no page being found.
    auto accueil = [gardien] { return gardien->findChild<AccueilPage*>(); };
    CleNavigation cle{
        .peutRevenir = [accueil] { return accueil() && accueil()->peutRevenir(); },
        .revenir = [accueil] { if (auto* a = accueil()) a->revenir(); },
        .revenirAuDebut = [accueil] { if (auto* a = accueil()) a->revenirAuDebut(); },
    };
    // The guard leaves this layout before the voice mode receives it, and the voice mode then
    // takes its place.
    layout()->removeWidget(gardien_);
    modeVocal_ = new ModeVocal(objets_.appareil.get(), std::move(cle), gardien_);
    layout()->addWidget(modeVocal_);
  } else if (!malvoyant && modeVocal_) {
    // The wrapped widget is taken back before the deletion below, because Qt deletes a widget's
    // remaining children along with it.
    layout()->addWidget(modeVocal_->rendreEnfant());
    // Qt hides a widget when its parent changes, so it must be shown again.
    gardien_->show();
    // Later: the change may come from a control that the voice mode is still running.
    modeVocal_->hide();
    modeVocal_->deleteLater();
    // Cleared at once, although the object lives until the event loop deletes it: turning low
    // vision back on in the meantime must build a new one.
    modeVocal_ = nullptr;
  } else if (modeVocal_) {
    modeVocal_->actualiser();
  }
}

void TessamuroApp::appliquerTheme() {
  const bool malvoyant = objets_.malvoyant && objets_.malvoyant->valeur();
  // An absent setting has a fixed default: light appearance here, the new design on the next line,
  // and no low vision above.
  const Apparence apparence = objets_.apparence ? objets_.apparence->valeur() : Apparence::clair;
  const bool design = !objets_.design || objets_.design->valeur();
  const int largeur = window() ? window()->width() : width();
  // Remembers which side of the limit was applied, for resizeEvent to compare with. This must stay
  // the same test as the one in themePour.
  compactApplique_ = design && largeur < TmGabarit::largeurCompacte;
  // No desktop here gives a text scale of its own: 1.
  TmTypo::definirLecture(echelleTexte(1.0, malvoyant), malvoyant);
  TmTheme::appliquer(this, themePour(malvoyant, apparence, apparenceSysteme_->sombre(), design, largeur));
}

void TessamuroApp::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool design = !objets_.design || objets_.design->valeur();
  // Reapplies only when the limit is crossed: with a limit of L, going from L+10 to L+5 does
  // nothing, and going on to L-1 applies the theme once.
  if ((design && window()->width() < TmGabarit::largeurCompacte) != compactApplique_) appliquerTheme();
}

QWidget* TessamuroApp::accueil() {
  // These values are positional, so their order must follow the fields of Entrees. The pointers
  // are borrowed and may be null.
  AccueilPage::Entrees e{objets_.depot.get(), objets_.appareil.get(), objets_.compte.get(),
                         objets_.recus.get(), objets_.design.get(),   objets_.langue.get(),
                         objets_.malvoyant.get(), objets_.apparence.get()};
  if (objets_.appareil) e.identifiantAppareil = objets_.appareil->identifiant();
  // "Settings" opens the account screen in every build; the sign-in screen
  // exists only with a backend.
  e.comptePage = [](const EntreesCompte& entrees, std::function<void()> fermer) -> QWidget* {
    auto* page = new ComptePage({entrees.compte, entrees.langue, entrees.malvoyant, entrees.design, entrees.apparence});
    QObject::connect(page, &ComptePage::fermee, page, std::move(fermer));
    return page;
  };
  if (objets_.compte && objets_.compte->config().estComplete())
    e.entree = [](const EntreesEntree& entrees, std::function<void()> fermer) -> QWidget* {
      // No account means no page, so the caller has to accept a null result.
      if (!entrees.compte) return nullptr;
      auto* page = new EntreePage(*entrees.compte, entrees.creation, entrees.raison);
      // The signal carries a bool that the closing callback does not take, so the lambda drops it.
      QObject::connect(page, &EntreePage::fermee, page, [fermer = std::move(fermer)](bool) { fermer(); });
      return page;
    };
  e.recensement = &recensement::chargerRecensement;
  if (objets_.partage)
    e.partage = [compte = objets_.compte.get(), partage = objets_.partage.get()](
                    const QString& id, const QString& nom, std::function<void()> fermer) -> QWidget* {
      auto* page = new PartagePage({compte, partage, id, nom});
      QObject::connect(page, &PartagePage::fermee, page, std::move(fermer));
      return page;
    };
  if (objets_.appareil) e.papier = PapierPage::fabrique(*objets_.appareil, objets_.appareil->identifiant());
  // Online collection needs both the sharing client and the collection client.
  if (objets_.partage && objets_.collecteEnLigne) e.enLigne = &ouvrirEnLigne;
  e.clientPartage = objets_.partage.get();
  e.collecteEnLigne = objets_.collecteEnLigne.get();
  e.entretiens = objets_.entretiens.get();
  e.ia = ia_.get();
  e.clientAssistant = assistant_.get();
  if (assistant_)
    e.assistant = [](const EntreesAssistant& entrees, std::function<void()> fermer) -> QWidget* {
      EntreesAssistantPage a;
      a.assistant = entrees.assistant;
      a.ia = entrees.ia;
      a.appareil = entrees.appareil;
      a.projets = entrees.projets;
      a.questionnaires = entrees.questionnaires;
      a.compte = entrees.compte;
      a.chemin = entrees.chemin;
      // The section is optional and is converted only when one was given; otherwise the page keeps
      // its own default.
      if (entrees.partie) a.partie = partieDe(*entrees.partie);
      a.demande = entrees.demande;
      a.ouvrir = entrees.ouvrir;
      auto* page = new AssistantPage(std::move(a));
      QObject::connect(page, &AssistantPage::fermee, page, std::move(fermer));
      return page;
    };
  e.exporteur = &export_complet::exporter;
  // The name is a by-value parameter, so it lives in the coroutine frame. The captured pointer is
  // read only before the await, because the closure may be gone when the coroutine resumes.
  if (AppareilReel* appareil = objets_.appareil.get())
    e.emplacement = [appareil](QString nom) -> QCoro::Task<std::optional<QString>> {
      const QString chemin = co_await appareil->emplacement(std::move(nom), false);
      // An empty path becomes "no value" for the home screen.
      co_return chemin.isEmpty() ? std::nullopt : std::optional(chemin);
    };
  auto* page = new AccueilPage(std::move(e));
  // Null on the first build, when there is no place to restore.
  auto* ancienne = gardien_->findChild<AccueilPage*>();
  if (!ancienne) return page;
  // A setting changed on the home screen (its "More" tab) or on the account
  // screen: the new screens open where the user was.
  page->etat().reprendrePlace(ancienne->etat());
  // The cast gives null when no account screen is open, and then nothing is reopened.
  if (auto* compte = qobject_cast<ComptePage*>(ancienne->pageCompte())) {
    const ComptePage::Place place = compte->place();
    // The account screen must be opened on the new page first, since the place is handed to the
    // page this creates.
    page->ouvrirCompte();
    if (auto* nouvelle = qobject_cast<ComptePage*>(page->pageCompte())) nouvelle->reprendrePlace(place);
  }
  return page;
}

}  // namespace tessamuro

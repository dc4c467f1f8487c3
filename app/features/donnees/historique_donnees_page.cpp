/*
 * Lists the changes recorded for the project's data and lets the user undo them one at a time.
 * relire fetches the entries from the data state, and redessiner makes a whole new body from two
 * members, the entries and the last outcome message. An undo button starts annulerAction, a
 * coroutine that may first wait for a confirmation, runs the undo through the state, sets the
 * message and ends with relire, so that both are drawn together. ouvrirHistorique lays the page
 * over the window and waits until it is left or destroyed.
 */
#include "features/donnees/historique_donnees_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "donnees/donnees_textes.h"
#include "features/donnees/donnees_dialogues.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "systeme/achevement.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

QString texteAnnulation() { return texteIu("L'action est annulée.", "The action has been undone."); }

}  // namespace

HistoriqueDonneesPage::HistoriqueDonneesPage(DonneesEtat& etat, QWidget* parent)
    : PageDonnees(texteIu("Historique des données", "Data history"), parent), etat_(&etat) {
  setObjectName(QStringLiteral("pageHistorique"));
  relire();
}

QString HistoriqueDonneesPage::texteAnnulee() { return texteIu("Annulée", "Undone"); }

QString HistoriqueDonneesPage::texteVariableDisparue() {
  return texteIu("Cette variable n'existe plus : rien n'a été annulé.",
                 "This variable no longer exists: nothing was undone.");
}

// A state that is gone gives the same empty optional as a failed read, so the page then shows the
// unreadable panel, not an empty history.
void HistoriqueDonneesPage::relire() {
  entrees_ = etat_ ? etat_->historique() : std::nullopt;
  redessiner();
}

void HistoriqueDonneesPage::redessiner() {
  // The old body may hold the button whose undo asked for this redraw.
  if (corps_) disposition::retirer(corps_);
  corps_ = new QWidget;
  auto* l = new QVBoxLayout(corps_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);

  if (message_) {
    auto* alerte = new TmAlerte(message_->texte, message_->genre);
    alerte->setObjectName(QStringLiteral("message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    // Closing the message redraws from the entries already held; nothing is read again.
    alerte->setSurFermeture([this] {
      message_.reset();
      redessiner();
    });
    l->addWidget(alerte);
  }
  if (!entrees_) {
    // A failure to read is not "no change": say it, and offer to read again.
    TmEtatVide* illisible = donnees_dialogues::panneauIllisible([this] { relire(); });
    illisible->setObjectName(QStringLiteral("illisible"));
    l->addWidget(illisible);
  } else if (entrees_->isEmpty()) {
    auto* vide = new TmEtatVide(QStringLiteral("history"), texteIu("Aucune modification pour l'instant.", "No change so far."));
    vide->setObjectName(QStringLiteral("vide"));
    l->addWidget(vide);
  } else {
    auto* aide = donnees_dialogues::aide(texteIu(
        "Le fichier d'origine reste intact. Chaque modification peut être annulée depuis l'historique.",
        "The original file stays intact. Every change can be undone from the history."));
    aide->setObjectName(QStringLiteral("aide"));
    l->addWidget(aide);
    // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
    for (const EntreeHistorique& e : std::as_const(*entrees_)) l->addWidget(carte(e));
  }
  ajouter(corps_);
}

QWidget* HistoriqueDonneesPage::carte(const EntreeHistorique& entree) {
  const AppLocalizations& m = AppLocalizations::of();
  // The name lookup holds a QPointer copy and falls back to the raw id when the state is gone.
  const QString phrase = donnees_textes::phraseHistorique(m, entree.action, [e = etat_](const QString& id) {
    return e ? e->nomDe(id) : id;
  });
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  auto* textes = new QVBoxLayout;
  textes->setSpacing(TmEcart::minime);
  auto* titre = new TmTexte(phrase, TmTypo::corpsFort, TmCouleur::onSurface);
  titre->setObjectName(QStringLiteral("phrase"));
  textes->addWidget(titre);
  auto* date = new TmTexte(donnees_textes::dateHeure(m, entree.action.date), TmTypo::legende, TmCouleur::onSurfaceVariant);
  date->setObjectName(QStringLiteral("date"));
  textes->addWidget(date);
  h->addLayout(textes, 1);
  // An entry already undone gets a label in place of the button, so it cannot be undone a second
  // time from here.
  if (entree.annulee) {
    auto* etiquette = new TmEtiquette(texteAnnulee(), TmGenreEtiquette::neutre);
    etiquette->setObjectName(QStringLiteral("annulee"));
    h->addWidget(etiquette, 0, Qt::AlignVCenter);
  } else {
    auto* bouton = new TmBouton(texteIu("Annuler", "Undo"), TmGenreBouton::secondaire);
    bouton->setObjectName(QStringLiteral("annuler"));
    bouton->setIcone(QStringLiteral("undo"));
    // Every button reads "Undo"; adding the sentence lets a screen reader tell which change each
    // one is about.
    bouton->setAccessibleName(texteIu("Annuler : ", "Undo: ") + phrase);
    // The action is copied into the callback because relire replaces entrees_, and a reference
    // into the list would not survive it.
    bouton->setAction([this, a = entree.action] { annulerAction(a); });
    h->addWidget(bouton, 0, Qt::AlignVCenter);
  }
  auto* c = new TmCarte(rangee);
  c->setObjectName(QStringLiteral("entree"));
  return c;
}

// True only when the dialog was accepted. The reference stays good across the wait because the
// entry lives in annulerAction's own frame, which is suspended on this call. The row count shown
// comes from the journal entry's detail, or is 0 when the entry has none.
QCoro::Task<bool> HistoriqueDonneesPage::confirmerImport(const ActionJournal& entree) {
  auto* texte = new TmTexte(AppLocalizations::of().donneesAnnulerImport(json_souple::entier(entree.detail, "lignes", 0)),
                            TmTypo::corps, TmCouleur::onSurface);
  texte->setLignesMax(0);
  QPointer<TmDialogue> dialogue = new TmDialogue(texteIu("Annuler l'import", "Undo the import"), texte, this);
  dialogue->setObjectName(QStringLiteral("confirmerImport"));
  auto* confirmer = new TmBouton(texteIu("Annuler l'import", "Undo the import"), TmGenreBouton::principal);
  confirmer->setObjectName(QStringLiteral("confirmer"));
  confirmer->setIcone(QStringLiteral("undo"));
  confirmer->setAction([d = dialogue.data()] { d->accept(); });
  dialogue->setActions({donnees_dialogues::annuler(dialogue), confirmer});
  const bool oui = co_await TmDialogue::attendre(dialogue.data());
  // The dialog is a child of the page and goes with it if the page is destroyed during the wait.
  // From here on the code touches no member of the page, only the QPointer.
  if (dialogue) dialogue->deleteLater();
  co_return oui;
}

// Takes the entry by value: the coroutine outlives the click that started it, and the card it came
// from is retired by the redraw at the end. Changes other than an import are undone without
// asking.
QCoro::Task<> HistoriqueDonneesPage::annulerAction(ActionJournal entree) {
  QPointer<HistoriqueDonneesPage> garde = this;
  if (entree.action == QLatin1String(Donnees::motImport)) {
    const bool oui = co_await confirmerImport(entree);
    // garde must be tested before any member is read: if the page was destroyed while the question
    // was open, `this` no longer points to anything.
    if (!garde || !oui) co_return;
  }
  if (!etat_) co_return;
  try {
    const bool annulee = etat_->operer([&](Donnees& d) { return d.annuler(entree); });
    // What the data step said of a change ("variable added") no longer holds
    // once a change is undone.
    if (annulee)
      etat_->ensuite([e = etat_] {
        if (e && e->message()) e->fermerMessage();
      });
    // Only a correction of a variable removed since is left undone.
    message_ = annulee ? MessageDonnees{texteAnnulation(), TmGenreAlerte::information}
                       : MessageDonnees{texteVariableDisparue(), TmGenreAlerte::erreur};
  } catch (const std::exception& e) {
    // Errors that erreurDite recognises become the page's message. Others are thrown on, and the
    // entries are then not read again.
    if (!donnees_textes::erreurDite(e)) throw;
    message_ = MessageDonnees{donnees_textes::messageDonnees(AppLocalizations::of(), e), TmGenreAlerte::erreur};
  }
  // Comes after message_ is set, since relire also redraws; it runs after a failed undo too, so
  // the list matches what is stored.
  relire();
}

namespace donnees_dialogues {

// The wait ends in two ways: retour when the user leaves, or destroyed when the window takes the
// page, its child, with it. In the second case the QPointer is already null and the closing steps
// are skipped.
QCoro::Task<> ouvrirHistorique(QWidget* ecran, DonneesEtat& etat) {
  QWidget* fenetre = ecran->window();
  QPointer<HistoriqueDonneesPage> page = new HistoriqueDonneesPage(etat, fenetre);
  recouvrir(page, fenetre);
  auto fin = Achevement::nouveau();
  // fin is also the context object of both connections, so they end with it and the raw pointer
  // they capture is never used after it is gone.
  QObject::connect(page, &PageDonnees::retour, fin.get(), [f = fin.get()] { f->completer(true); });
  QObject::connect(page, &QObject::destroyed, fin.get(), [f = fin.get()] { f->completer(false); });
  // A child added to a window already on screen stays hidden until shown; it is then put above its
  // siblings and given the keyboard focus.
  page->show();
  page->raise();
  page->setFocus();
  co_await fin->attendre();
  if (page) {
    page->hide();
    page->deleteLater();
  }
}

}  // namespace donnees_dialogues

}  // namespace tessamuro

/*
 * Decides whether the window may close, and flushes pending writes before it does. The constructor
 * answers the host's channel through demandeFermeture, which on a visible guard goes through the
 * import check, the confirmation, the flush and avantFermeture in that order. Leaving the
 * foreground flushes as well, without a dialog. The default dialogs run nested event loops, so a
 * second request or the guard's own destruction can arrive while one is open; dialogueOuvert_ and
 * a QPointer cover these two cases.
 */
#include "features/fermeture/gardien_fermeture.h"

#include "design/bouton.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "projet/enregistrements.h"
#include "systeme/canaux.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

const QString nomCanal = QStringLiteral("tessamuro/fenetre");

}  // namespace

// Blocks in exec until the dialog ends, which keeps the by-reference captures valid. Ending it in
// any way other than accepting counts as staying.
bool dialogueFermeture(QWidget* parent, bool enAttente) {
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(m.fermetureTitre(),
                      new TmTexte(enAttente ? m.fermetureEnCours() : m.fermetureToutEnregistre(), TmTypo::corps,
                                  TmCouleur::onSurfaceVariant),
                      parent);
  auto* rester = new TmBouton(m.fermetureRester(), TmGenreBouton::discret);
  auto* fermer = new TmBouton(m.fermetureEnregistrerEtFermer(), TmGenreBouton::principal);
  rester->setAction([&] { dialogue.reject(); });
  fermer->setAction([&] { dialogue.accept(); });
  dialogue.setActions({rester, fermer});
  return dialogue.exec() == QDialog::Accepted;
}

void dialogueEchecFermeture(QWidget* parent) {
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(m.fermetureEchecTitre(),
                      new TmTexte(m.fermetureEchecTexte(), TmTypo::corps, TmCouleur::onSurfaceVariant), parent);
  auto* compris = new TmBouton(m.fermetureCompris(), TmGenreBouton::principal);
  compris->setAction([&] { dialogue.accept(); });
  dialogue.setActions({compris});
  dialogue.exec();
}

void dialogueTravailEnCours(QWidget* parent) {
  const AppLocalizations& m = AppLocalizations::of();
  TmDialogue dialogue(texteIu("Import en cours", "Import under way"),
                      new TmTexte(texteIu("Un import est en cours. La fenêtre pourra être fermée une fois qu'il sera "
                                          "terminé ; rien de ce qu'il a lu n'est perdu.",
                                          "An import is under way. The window can be closed once it is done; nothing "
                                          "it has read is lost."),
                                  TmTypo::corps, TmCouleur::onSurfaceVariant),
                      parent);
  auto* compris = new TmBouton(m.fermetureCompris(), TmGenreBouton::principal);
  compris->setAction([&] { dialogue.accept(); });
  dialogue.setActions({compris});
  dialogue.exec();
}

GardienFermeture::GardienFermeture(QWidget* enfant, std::function<void()> avantFermeture, QWidget* parent)
    : QWidget(parent), disposition_(new QVBoxLayout(this)), avantFermeture_(std::move(avantFermeture)) {
  disposition_->setContentsMargins(0, 0, 0, 0);
  setEnfant(enfant);
  // These defaults look up window() at each call, because the guard may be put into its window
  // after construction.
  confirmer = [this](bool enAttente) { return dialogueFermeture(window(), enAttente); };
  signalerEchec = [this] { dialogueEchecFermeture(window()); };
  signalerTravail = [this] { dialogueTravailEnCours(window()); };
  // The handler holds a QPointer, so a call that arrives once the guard is gone gets an empty
  // answer instead of reaching a dead object.
  CanalMethodes::nomme(nomCanal).installer(
      [guard = QPointer<GardienFermeture>(this)](const QString& methode, const QVariant&) -> std::optional<QVariant> {
        if (methode != u"fermeture" || !guard) return std::nullopt;
        return guard->demandeFermeture();
      });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &GardienFermeture::quitterPremierPlan);
}

GardienFermeture::~GardienFermeture() { CanalMethodes::nomme(nomCanal).retirer(); }

void GardienFermeture::setEnfant(QWidget* enfant) {
  // Deferred deletion lets the old screen finish when this call comes from its own code. The new
  // widget must not be the current one; null leaves the guard empty.
  if (enfant_) enfant_->deleteLater();
  enfant_ = enfant;
  if (enfant_) disposition_->addWidget(enfant_);
}

void GardienFermeture::quitterPremierPlan(Qt::ApplicationState etat) {
  // Every state but active flushes, so merely losing the focus is enough.
  if (etat != Qt::ApplicationActive) Enregistrements::toutEnregistrer();
}

bool GardienFermeture::demandeFermeture() {
  // Before the first screen is shown there is nothing to ask over.
  if (!isVisible()) {
    Enregistrements::toutEnregistrer();
    if (avantFermeture_) avantFermeture_();
    return true;
  }
  if (dialogueOuvert_) return false;
  dialogueOuvert_ = true;
  QPointer<GardienFermeture> moi(this);
  // Clears the flag on each return path below. It goes through moi, which is declared first and so
  // outlives it, because the guard may be destroyed during a dialog.
  struct Fin {
    QPointer<GardienFermeture>& g;
    ~Fin() {
      if (g) g->dialogueOuvert_ = false;
    }
  } fin{moi};
  // Its worker goes on writing the file: told, and asked again later.
  if (Enregistrements::travauxEnCours() > 0) {
    signalerTravail();
    return false;
  }
  // Read before the question and used only for its wording; the flush below runs either way.
  const bool enAttente = Enregistrements::modificationsEnAttente();
  // The order matters: moi is tested after the dialog has run and before a member is touched
  // again.
  if (!confirmer(enAttente) || !moi) return false;
  if (Enregistrements::toutEnregistrer()) {
    if (avantFermeture_) avantFermeture_();
    return true;
  }
  // The failure notice needs a live, visible guard to stand over; without one the close is still
  // refused.
  if (!moi || !isVisible()) return false;
  signalerEchec();
  return false;
}

}  // namespace tessamuro

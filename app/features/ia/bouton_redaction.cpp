/*
 * Runs one AI writing at a time and shows its outcome below the button. ecrire() takes the field's
 * text, asks if it would be replaced, awaits the writer, then either reports the refusal or hands
 * the result on and calls montrerResultat(). effacer() clears the last outcome before each new
 * writing, so a result row and an alert do not stand together.
 */
#include "features/ia/bouton_redaction.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_ia.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/ia/redaction_ia.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "serveur/ia.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tessamuro {

BoutonRedaction::BoutonRedaction(const QString& identifiant, std::function<QString()> texteActuel, Redacteur rediger,
                                 std::function<void(const QString&)> recevoir, QWidget* parent)
    : QWidget(parent),
      texteActuel_(std::move(texteActuel)),
      rediger_(std::move(rediger)),
      recevoir_(std::move(recevoir)) {
  setObjectName(identifiant);
  couche_ = new QVBoxLayout(this);
  couche_->setContentsMargins(0, 0, 0, 0);
  couche_->setSpacing(TmEcart::petit);
  bouton_ = new TmBoutonIa(texteIu("Écrire avec l'IA", "Write with AI"), texteIu("L'IA écrit…", "AI is writing…"),
                           false, [this] { ecrire(); });
  rangee_ = new QHBoxLayout;
  rangee_->setSpacing(TmEcart::moyen);
  rangee_->addWidget(bouton_);
  rangee_->addStretch(1);
  couche_->addLayout(rangee_);
}

// Inserts before the trailing stretch: with the button and the stretch the count is 2, so the
// first widget goes to index 1, the next to 2, in call order.
void BoutonRedaction::ajouterDansLaRangee(QWidget* w) { rangee_->insertWidget(rangee_->count() - 1, w, 0, Qt::AlignVCenter); }

QString BoutonRedaction::message() const { return alerte_ ? alerte_->texte() : QString(); }

bool BoutonRedaction::enCours() const { return bouton_->enCours(); }

void BoutonRedaction::effacer() {
  for (QWidget* w : {suite_, static_cast<QWidget*>(alerte_)})
    if (w) {
      // Deletion waits for the event loop because the call can come from a click on a button
      // inside suite_; hiding makes the row vanish at once.
      w->hide();
      w->deleteLater();
    }
  suite_ = nullptr;
  alerte_ = nullptr;
}

QCoro::Task<> BoutonRedaction::ecrire() {
  if (!rediger_ || bouton_->enCours()) co_return;
  QPointer<BoutonRedaction> garde(this);
  const QString avant = texteActuel_ ? texteActuel_() : QString();
  // garde is tested after the question, since this widget may go while it is open. A field holding
  // only spaces is replaced without asking.
  if (options_.confirmer && !avant.trimmed().isEmpty() && (!redaction_ia::remplacerTexte(this) || !garde))
    co_return;
  effacer();
  bouton_->setEnCours(true);
  // The writer is copied: a rebuild may give this button another one meanwhile.
  const Redacteur rediger = rediger_;
  std::optional<QString> ecrit;
  std::optional<RefusIa> refus;
  try {
    ecrit = co_await rediger(avant);
  } catch (const ErreurIa& e) {
    refus = e.refus();
  } catch (...) {
    // Any other failure must not leave the button busy for good.
    refus = RefusIa::autre;
  }
  if (!garde) co_return;
  bouton_->setEnCours(false);
  if (refus && options_.refus) {
    options_.refus(*refus);
    co_return;
  }
  if (refus) {
    alerte_ = new TmAlerte(ia_commun::texteRefusIa(AppLocalizations::of(), *refus), TmGenreAlerte::erreur);
    couche_->addWidget(alerte_);
    co_return;
  }
  if (recevoir_) recevoir_(*ecrit);
  // recevoir_ may rebuild the screen and destroy this widget, so garde is read before any member.
  if (garde && options_.suite) montrerResultat(avant);
}

void BoutonRedaction::montrerResultat(const QString& avant) {
  suite_ = new QWidget;
  auto* l = new QHBoxLayout(suite_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  auto* relire = new TmTexte(texteIu("Rédigé par l'IA, à relire", "Written by AI, to be reviewed"), TmTypo::legende,
                             TmCouleur::onSurfaceVariant);
  relire->setObjectName(QStringLiteral("redige-par-ia"));
  l->addWidget(relire, 0, Qt::AlignVCenter);
  // Blank but not empty text, such as two spaces, still gets the way back. After A is rewritten to
  // B and B to C, the button returns B.
  if (!avant.isEmpty()) {
    auto* revenir = new TmBouton(texteIu("Revenir au texte d'avant", "Back to the previous text"),
                                 TmGenreBouton::discret);
    revenir->setObjectName(QStringLiteral("revenir"));
    revenir->setIcone(QStringLiteral("undo"));
    revenir->setAction([this, avant] {
      QPointer<BoutonRedaction> garde(this);
      recevoir_(avant);
      if (garde) effacer();
    });
    l->addWidget(revenir, 0, Qt::AlignVCenter);
  }
  l->addStretch(1);
  couche_->addWidget(suite_);
}

}  // namespace tessamuro

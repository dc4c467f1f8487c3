#include "features/ia/bouton_redaction.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_ia.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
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
  auto* rangee = new QHBoxLayout;
  rangee->addWidget(bouton_);
  rangee->addStretch(1);
  couche_->addLayout(rangee);
}

QString BoutonRedaction::message() const { return alerte_ ? alerte_->texte() : QString(); }

bool BoutonRedaction::enCours() const { return bouton_->enCours(); }

void BoutonRedaction::effacer() {
  for (QWidget* w : {suite_, static_cast<QWidget*>(alerte_)})
    if (w) {
      w->hide();
      w->deleteLater();
    }
  suite_ = nullptr;
  alerte_ = nullptr;
}

bool BoutonRedaction::confirmerRemplacement() {
  auto* texte = new TmTexte(texteIu("L'IA part de votre texte comme brouillon et le remplace par sa version. Vous "
                                    "pourrez revenir au texte d'avant.",
                                    "The AI starts from your text as a draft and replaces it with its version. You "
                                    "can go back to the previous text."),
                            TmTypo::corps, TmCouleur::onSurfaceVariant);
  TmDialogue dialogue(texteIu("Remplacer le texte ?", "Replace the text?"), texte, this);
  dialogue.setObjectName(QStringLiteral("dialogue-remplacer"));
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("annuler"));
  annuler->setAction([&dialogue] { dialogue.reject(); });
  auto* remplacer = new TmBouton(texteIu("Remplacer", "Replace"), TmGenreBouton::principal);
  remplacer->setObjectName(QStringLiteral("remplacer"));
  remplacer->setAction([&dialogue] { dialogue.accept(); });
  dialogue.setActions({annuler, remplacer});
  return dialogue.exec() == QDialog::Accepted;
}

QCoro::Task<> BoutonRedaction::ecrire() {
  if (!rediger_ || bouton_->enCours()) co_return;
  QPointer<BoutonRedaction> garde(this);
  const QString avant = texteActuel_ ? texteActuel_() : QString();
  if (!avant.trimmed().isEmpty() && (!confirmerRemplacement() || !garde)) co_return;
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
  if (refus) {
    alerte_ = new TmAlerte(ia_commun::texteRefusIa(AppLocalizations::of(), *refus), TmGenreAlerte::erreur);
    couche_->addWidget(alerte_);
    co_return;
  }
  recevoir_(*ecrit);
  if (garde) montrerResultat(avant);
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

/*
 * Builds the invitation form in two shapes, a card and a page, over one PartageEtat that holds
 * what is typed and chosen. Both take the address field from champAdresses, the roles on offer
 * from partage_droits::donnables and the closing note from noteApparition. User input goes back to
 * the state, and the sending itself is left to the callbacks given by the caller. Errors, the busy
 * flag and the selected role are read while building, so a change in the state shows once the form
 * is built again: reconstruire does this for the page, a new call to carte for the card.
 */
#include "features/partage/inviter_partage.h"

#include "design/barres.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/partage/partage_etat.h"
#include "features/partage/partage_page.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace {

using disposition::aGauche;
using disposition::colonne;
using disposition::couche;

// Shared by the card's heading and the page's top bar, so that both shapes carry the same title.
QString titreInviter() { return texteIu("Inviter une personne", "Invite someone"); }

TmTexte* noteApparition() {
  auto* t = new TmTexte(texteIu("L'invitation s'affiche dès que la personne se connecte avec cette adresse.",
                                "The invitation appears as soon as the person signs in with this address."),
                        TmTypo::legende, TmCouleur::onSurfaceVariant);
  t->setObjectName(QStringLiteral("inviter-note"));
  return t;
}

// The address field over the state's text; several addresses may be typed.
TmChamp* champAdresses(PartageEtat& etat, const QString& erreur) {
  // The field receives a pointer to the state's own text object instead of a copy. This is why a
  // rebuilt form shows again what was typed, and why the state must outlive the field.
  auto* champ = new TmChamp(texteIu("Adresse e-mail", "Email address"), &etat.adresses());
  champ->setObjectName(QStringLiteral("inviter-adresses"));
  champ->setLibelleAuDessus(true);
  champ->setAide(texteIu("prenom.nom@exemple.fr", "firstname.lastname@example.com"));
  champ->setIcone(QStringLiteral("mail_outline"));
  champ->setCourriel(true);
  champ->setErreur(erreur);
  return champ;
}

}  // namespace

namespace inviter_partage {

// Returns a card without a parent: the caller must place it in a layout or give it an owner.
TmCarte* carte(PartageEtat& etat, std::function<void()> inviter) {
  QWidget* contenu = colonne(TmEcart::moyen);
  auto* titre = new TmTexte(titreInviter(), TmTypo::titreCarte, TmCouleur::onSurface);
  titre->setEntete(true);
  couche(contenu)->addWidget(titre);

  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  TmChamp* champ = champAdresses(etat, etat.erreurAdresse().value_or(QString()));
  // The validated text is ignored because the field already writes into the state. The callback is
  // captured by copy, since the parameter is gone once this function returns.
  champ->setSurValidation([inviter](const QString&) { inviter(); });
  h->addWidget(champ, 1, Qt::AlignTop);
  auto* selecteur = new TmSelecteur(texteIu("Rôle", "Role"));
  selecteur->setObjectName(QStringLiteral("inviter-role"));
  selecteur->setLibelleAuDessus(true);
  selecteur->setFixedWidth(240);
  QList<TmOption> options;
  // The options are limited to the roles that the user's own role allows them to give. Each role
  // travels as its integer value and is cast back to Role in the change handler, so both
  // conversions must stay in step.
  for (Role r : partage_droits::donnables(etat.monRole()))
    options << TmOption::de(int(r), partage_page::nomRole(r), partage_page::iconeRole(r));
  selecteur->setOptions(options);
  // The value is set before the change handler is installed, so filling the selector cannot be
  // taken for a choice by the user and written back to the state.
  selecteur->setValeur(int(etat.roleChoisi()));
  // The handler is kept by the selector and may run later, so it follows the state through a
  // QPointer and does nothing once the state is destroyed.
  QPointer<PartageEtat> suivi(&etat);
  selecteur->setSurChangement([suivi](const QVariant& v) {
    if (suivi) suivi->choisirRole(Role(v.toInt()));
  });
  h->addWidget(selecteur, 0, Qt::AlignTop);
  couche(contenu)->addWidget(rangee);

  auto* bouton = new TmBouton(texteIu("Inviter", "Invite"), TmGenreBouton::principal);
  bouton->setObjectName(QStringLiteral("inviter-envoyer"));
  bouton->setIcone(QStringLiteral("person_add"));
  // While the state is busy the button gets an empty action. The flag is read here once, so the
  // card has to be built again when sending ends.
  bouton->setAction(etat.occupe() ? std::function<void()>() : inviter);
  couche(contenu)->addWidget(aGauche(bouton));
  couche(contenu)->addWidget(noteApparition());
  auto* c = new TmCarte(contenu);
  c->setObjectName(QStringLiteral("inviter-carte"));
  return c;
}

// Adding enfant to the layout makes it a child of the bar, which then owns it. The bar itself
// comes back without a parent, for the caller to place.
QWidget* barreBasse(QWidget* enfant) {
  auto* barre = new TmFondBarre;
  auto* l = new QVBoxLayout(barre);
  l->setContentsMargins(TmEcart::normal, TmEcart::moyen, TmEcart::normal, TmEcart::moyen);
  l->addWidget(enfant);
  return barre;
}

}  // namespace inviter_partage

// The state is held by reference and must outlive the page. The layout is created once here and
// reconstruire only changes its content, so it must exist before that call.
InviterPage::InviterPage(PartageEtat& etat, std::function<void()> envoyer, std::function<void()> fermer,
                         QWidget* parent)
    : QWidget(parent), etat_(etat), envoyer_(std::move(envoyer)), fermer_(std::move(fermer)) {
  setObjectName(QStringLiteral("inviter-page"));
  couche_ = new QVBoxLayout(this);
  couche_->setContentsMargins(0, 0, 0, 0);
  couche_->setSpacing(0);
  reconstruire();
}

void InviterPage::reconstruire() {
  // The control tapped may belong to what is replaced: the old content goes later.
  while (QLayoutItem* item = couche_->takeAt(0)) {
    // takeAt hands over the layout item but not the widget it wraps, so the two are disposed of
    // separately: the widget through retirer, the item by the delete below.
    if (QWidget* w = item->widget()) disposition::retirer(w);
    delete item;
  }
  auto* barre = new TmBarreHaute(titreInviter());
  barre->setSousTitre(etat_.projetNom());
  barre->setCompact(true);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("inviter-retour"));
  retour->setAction(fermer_);
  barre->setDebut(retour);
  couche_->addWidget(barre);

  QWidget* col = colonne(TmEcart::moyen, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal));
  // Under the field: the address error, else a server error met while sending.
  QString erreur = etat_.erreurAdresse().value_or(QString());
  // The address error comes first. The state's message is used only when there is none and its
  // kind is erreur, so a message of another kind never appears as a fault of the field.
  if (erreur.isEmpty() && etat_.message() && etat_.message()->genre == TmGenreAlerte::erreur)
    erreur = etat_.message()->texte;
  couche(col)->addWidget(champAdresses(etat_, erreur));
  auto* titreRole = new TmTexte(texteIu("Rôle", "Role"), TmTypo::sousTitre, TmCouleur::onSurface);
  titreRole->setEntete(true);
  couche(col)->addWidget(titreRole);
  // The choices keep their handlers beyond this call, so they hold a guarded pointer and stop
  // acting once the page is gone.
  QPointer<InviterPage> moi(this);
  for (Role r : partage_droits::donnables(etat_.monRole())) {
    QWidget* bloc = colonne(TmEcart::minime);
    auto* choix = new TmChoix({.texte = partage_page::nomRole(r),
                               .choisi = etat_.roleChoisi() == r,
                               .action =
                                   [moi, r] {
                                     if (moi) moi->etat_.choisirRole(r);
                                   },
                               .compact = true});
    choix->setObjectName(QStringLiteral("inviter-role-") + role::nom(r));
    couche(bloc)->addWidget(choix);
    auto* description =
        new TmTexte(partage_page::descriptionRole(r), TmTypo::legende, TmCouleur::onSurfaceVariant);
    description->setContentsMargins(TmEcart::large + TmEcart::petit, 0, 0, 0);
    couche(bloc)->addWidget(description);
    couche(col)->addWidget(bloc);
  }
  couche(col)->addWidget(noteApparition());
  couche(col)->addStretch(1);
  // The scroll area has the only stretch in the page's layout, so it absorbs the free height and
  // keeps the send bar at the bottom.
  couche_->addWidget(disposition::defilement(col), 1);

  auto* envoyer = new TmBouton(texteIu("Envoyer l'invitation", "Send the invitation"), TmGenreBouton::principal);
  envoyer->setObjectName(QStringLiteral("inviter-envoyer"));
  envoyer->setIcone(QStringLiteral("send"));
  envoyer->setPleineLargeur(true);
  // As on the card, a busy state leaves the button without an action until the page is rebuilt.
  envoyer->setAction(etat_.occupe() ? std::function<void()>() : envoyer_);
  couche_->addWidget(inviter_partage::barreBasse(envoyer));
}

void InviterPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

}  // namespace tessamuro

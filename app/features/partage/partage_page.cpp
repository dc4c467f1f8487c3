/*
 * Builds the sharing screen and turns clicks into calls on the PartageEtat it creates. Each
 * changed signal of the state leads to reconstruire(), which discards the bar, the body and the
 * bottom bar and builds them again from the state. The body follows the loading stage, then the
 * width: from largeurLarge up, the invitation form, the list and the role guide stand together;
 * below it, the form opens as a page of its own. A stacked layout holds the main page and the
 * sign-in or invitation page shown over it. Role changes and removals ask through a dialog before
 * the state sends anything.
 */
#include "features/partage/partage_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/composants_collecte.h"
#include "design/composants_compte.h"
#include "design/dialogue.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/compte/dialogue_mot_de_passe.h"
#include "features/compte/entree_page.h"
#include "features/partage/inviter_partage.h"
#include "l10n/app_localizations.h"
#include "l10n/elision.h"
#include "l10n/texte_iu.h"
#include "serveur/compte_supabase.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

namespace partage_page {

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a role is added. The viewer leaves the switch and shares the final return, which also gives
// any unexpected value a text. The next two functions are built the same way.
QString nomRole(Role r) {
  switch (r) {
    case Role::proprietaire: return texteIu("Propriétaire", "Owner");
    case Role::analyste: return texteIu("Analyste", "Analyst");
    case Role::gestionnaire: return texteIu("Gestionnaire", "Manager");
    case Role::enqueteur: return texteIu("Enquêteur", "Interviewer");
    case Role::lecteur: break;
  }
  return texteIu("Lecteur", "Viewer");
}

QString iconeRole(Role r) {
  switch (r) {
    case Role::proprietaire: return QStringLiteral("shield_outlined");
    case Role::analyste: return QStringLiteral("query_stats");
    case Role::gestionnaire: return QStringLiteral("groups");
    case Role::enqueteur: return QStringLiteral("sensors");
    case Role::lecteur: break;
  }
  return QStringLiteral("visibility_outlined");
}

QString descriptionRole(Role r) {
  switch (r) {
    case Role::proprietaire:
      return texteIu("Tout faire, y compris partager le projet et le supprimer.",
                     "Everything, including sharing and deleting the project.");
    case Role::analyste:
      return texteIu("Modifier le questionnaire, les données, les analyses et le rapport.",
                     "Edit the questionnaire, the data, the analyses and the report.");
    case Role::gestionnaire:
      // Only an owner may remove or change a member: a manager invites.
      return texteIu("Gérer l'équipe (inviter des enquêteurs et des lecteurs), suivre les enquêteurs, régler le lien "
                     "en ligne et lire les réponses, sans les corriger.",
                     "Manage the team (invite interviewers and viewers), follow interviewers, set the online link "
                     "and read the answers, without correcting them.");
    case Role::enqueteur:
      return texteIu("Mener des entretiens. Ne voit que ses propres entretiens.",
                     "Conduct interviews. Sees only their own interviews.");
    case Role::lecteur: break;
  }
  return texteIu("Consulter les données et les résultats, sans rien modifier.",
                 "View the data and the results, without changing anything.");
}

QString noteRetrait() {
  // One wording for three places: the note under the narrow list, the role guide and the
  // confirmation of a removal.
  return texteIu("Retirer une personne lui ferme l'accès en ligne. Ce qu'elle a déjà recueilli reste dans le projet.",
                 "Removing someone closes their online access. What they have already collected stays in the "
                 "project.");
}

}  // namespace partage_page

namespace {

using disposition::aGauche;
using disposition::colonne;
using disposition::couche;
using partage_page::nomRole;

// Accepts a null pointer, as on the first build or when there was no bottom bar. Setting it to
// null matters for bas_: when barreBasse() returns nothing, no new widget overwrites the old
// pointer.
void remplacer(QPointer<QWidget>& ancien) {
  if (ancien) disposition::retirer(ancien);
  ancien = nullptr;
}

// Falls back to the email address when the name is empty, so that rows, initials and dialog titles
// have something to show.
QString nomAffiche(const Membre& m) { return m.nom.isEmpty() ? m.email : m.nom; }

// French needs the preposition to fit the name that follows, which elision::de supplies together
// with the name. A fixed pattern with a placeholder could not do this, hence the two separate
// constructions.
QString changerRoleDe(const QString& nom) {
  return AppLocalizations::of().francais() ? QStringLiteral("Changer le rôle ") + elision::de(nom)
                                           : QStringLiteral("Change the role of ") + nom;
}
QString retirerDuProjet(const QString& nom) { return texteIu("Retirer %1 du projet", "Remove %1 from the project").arg(nom); }

// "14 mars" / "March 14": the month in full and the day, in the current language.
QString jourEtMois(const QDateTime& instant) {
  // Any language other than English gets the French form. The locale is chosen here rather than
  // taken from the system, so the month name matches the language of the interface.
  const bool anglais = AppLocalizations::of().localeName() == QLatin1String("en");
  const QLocale locale(anglais ? QLocale::English : QLocale::French);
  // The day is the local one: an instant at 23:30 UTC on March 14 is shown as March 15 on a device
  // two hours ahead of UTC.
  return locale.toString(instant.toLocalTime().date(), anglais ? QStringLiteral("MMMM d") : QStringLiteral("d MMMM"));
}

// Shared by the three stages without a team to show: no account, project not online, loading
// failed. The caller adds the button, if there is one.
TmEtatVide* panneau(const QString& cle, const QString& icone, const QString& titre, const QString& texte) {
  auto* p = new TmEtatVide(icone, titre);
  p->setObjectName(cle);
  p->setTexte(texte);
  return p;
}

}  // namespace

PartagePage::PartagePage(Entrees entrees, QWidget* parent)
    : QWidget(parent), e_(std::move(entrees)), etat_(new PartageEtat(e_.compte, e_.partage, e_.projetId, e_.projetNom, this)) {
  // The initialiser of etat_ reads e_, so e_ has to be declared before etat_ in the class: members
  // are initialised in the order of their declaration, not in that of the list.
  setObjectName(QStringLiteral("partage-page"));
  // changerRole() and retirer() ask the user through these two functions. The defaults set here
  // open the modal dialogs.
  demanderRole = [this](const Membre& m, bool avecRetrait) { return dialogueRole(m, avecRetrait); };
  confirmerRetrait = [this](const QString& titre) { return dialogueRetrait(titre); };
  pile_ = new QStackedLayout(this);
  page_ = colonne(0);
  couche_ = couche(page_);
  pile_->addWidget(page_);
  // Connected before charger() is called, because its first signal is sent during that call and a
  // later connection would miss it.
  connect(etat_, &PartageEtat::changed, this, &PartagePage::reconstruire);
  // Set before the first build, since the bar and the body read it to choose their layout.
  large_ = width() >= largeurLarge;
  // Loading tells its first state at once, which builds the page.
  etat_->charger();
}

PartagePage::~PartagePage() = default;

EntreePage* PartagePage::entree() const { return entree_; }
InviterPage* PartagePage::pageInvitation() const { return invitation_; }

// Before the team is ready the project name stands here. Afterwards people and invitations are
// added up: three members and two invitations give "5 people · your role: owner". A role that may
// not see invitations has an empty list of them, so only members count.
QString PartagePage::sousTitre() const {
  if (etat_->etat() != EtatPartage::pret) return e_.projetNom;
  const qsizetype n = etat_->membres().size() + etat_->invitations().size();
  const QString personnes =
      n == 1 ? texteIu("1 personne", "1 person") : texteIu("%1 personnes", "%1 people").arg(n);
  return personnes + QStringLiteral(" · ") +
         texteIu("vous êtes %1", "your role: %1").arg(nomRole(etat_->monRole()).toLower());
}

void PartagePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= largeurLarge;
  // Rebuilding happens only when the width crosses the limit. Otherwise each step of a window
  // being dragged would recreate all the widgets.
  if (large == large_) return;
  large_ = large;
  // The invite page belongs to the narrow layout; what it holds is the state's.
  if (large_) fermerInvitation();
  reconstruire();
}

void PartagePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// --- Layout -------------------------------------------------------------------------------------

void PartagePage::reconstruire() {
  // The old parts are all removed before the new ones are added, so the layout keeps the order
  // bar, body, bottom bar. No code should hold on to a widget made by these builders, as the next
  // change of the state replaces it.
  remplacer(barre_);
  remplacer(corps_);
  remplacer(bas_);
  barre_ = barre();
  couche_->addWidget(barre_);
  corps_ = corps();
  couche_->addWidget(corps_, 1);
  // A null result means that no bottom bar belongs here, and the body takes the whole height.
  if (QWidget* bas = barreBasse()) {
    bas_ = bas;
    couche_->addWidget(bas);
  }
  // The invitation page lies in the stack, outside the three parts above, so it has to be told
  // separately.
  if (invitation_) invitation_->reconstruire();
}

TmBarreHaute* PartagePage::barre() {
  auto* barre = new TmBarreHaute(texteIu("Partager le projet", "Share the project"));
  barre->setObjectName(QStringLiteral("partage-barre"));
  barre->setSousTitre(sousTitre());
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), texteIu("Retour", "Back"));
  retour->setObjectName(QStringLiteral("partage-retour"));
  retour->setAction([this] { emit fermee(); });
  barre->setDebut(retour);
  barre->setCompact(!large_);
  return barre;
}

QWidget* PartagePage::corps() {
  // One branch for each loading stage. The empty widget after the switch keeps the result
  // non-null, as reconstruire() adds it to the layout without a test.
  switch (etat_->etat()) {
    case EtatPartage::chargement: {
      QWidget* c = colonne(TmEcart::moyen);
      c->setObjectName(QStringLiteral("partage-chargement"));
      couche(c)->addStretch(1);
      couche(c)->addWidget(new TmRoue, 0, Qt::AlignHCenter);
      auto* t = new TmTexte(texteIu("Lecture du partage", "Loading sharing"), TmTypo::corps, TmCouleur::onSurfaceVariant);
      t->setAlignement(Qt::AlignCenter);
      couche(c)->addWidget(t);
      couche(c)->addStretch(1);
      return c;
    }
    case EtatPartage::sansCompte: {
      // This stage covers two situations. With a configured server the panel offers to sign in;
      // without one signing in would lead nowhere, so the text says why and no button is made.
      const bool relie = etat_->relie();
      TmEtatVide* p = panneau(
          QStringLiteral("partage-sans-compte"), QStringLiteral("group"),
          texteIu("Connectez-vous pour partager ce projet", "Sign in to share this project"),
          relie ? texteIu("Le partage passe par le serveur Tessamuro. Vos projets restent aussi sur cet appareil.",
                          "Sharing goes through the Tessamuro server. Your projects also stay on this device.")
                : texteIu("Cette version de Tessamuro n'est pas reliée au serveur. Vos projets restent sur cet "
                          "appareil.",
                          "This version of Tessamuro is not connected to the server. Your projects stay on this "
                          "device."));
      if (relie) {
        auto* b = new TmBouton(texteIu("Se connecter", "Sign in"), TmGenreBouton::principal);
        b->setObjectName(QStringLiteral("partage-connecter"));
        b->setAction([this] { seConnecter(); });
        p->setAction(b);
      }
      return disposition::defilement(p);
    }
    case EtatPartage::horsServeur: {
      QWidget* c = colonne(TmEcart::normal, QMargins(TmEcart::large, TmEcart::large, TmEcart::large, TmEcart::large));
      // When putting the project online fails, the stage stays horsServeur and the reason is in
      // the message, so it has to appear on this panel too.
      if (etat_->message()) {
        auto* alerte = new TmAlerte(etat_->message()->texte, etat_->message()->genre);
        alerte->setObjectName(QStringLiteral("partage-message"));
        couche(c)->addWidget(alerte);
      }
      TmEtatVide* p = panneau(
          QStringLiteral("partage-hors-serveur"), QStringLiteral("cloud_upload"),
          texteIu("Vous êtes seul sur ce projet", "You are alone on this project"),
          texteIu("Ce projet est seulement sur cet appareil. Le partager l'envoie sur le serveur Tessamuro.",
                  "This project is only on this device. Sharing it sends it to the Tessamuro server."));
      auto* b = new TmBouton(texteIu("Mettre en ligne et partager", "Put online and share"), TmGenreBouton::principal);
      b->setObjectName(QStringLiteral("partage-mettre-en-ligne"));
      b->setIcone(QStringLiteral("cloud_upload"));
      // While a change runs the button gets no action. The signal sent at the end of the change
      // rebuilds the page, and the button then has one again.
      if (!etat_->occupe()) b->setAction([this] { etat_->mettreEnLigne(); });
      p->setAction(b);
      couche(c)->addWidget(p);
      couche(c)->addStretch(1);
      return disposition::defilement(c);
    }
    case EtatPartage::pret: return corpsPret();
    case EtatPartage::erreur: {
      // charger() stores the sentence for the error in the message before it announces this stage,
      // so the panel uses it as its text.
      TmEtatVide* p = panneau(QStringLiteral("partage-erreur"), QStringLiteral("cloud_off"),
                              texteIu("Le partage n'a pas pu être lu", "Sharing could not be loaded"),
                              etat_->message() ? etat_->message()->texte : QString());
      auto* b = new TmBouton(texteIu("Réessayer", "Try again"), TmGenreBouton::secondaire);
      b->setObjectName(QStringLiteral("partage-reessayer"));
      b->setAction([this] { etat_->charger(); });
      p->setAction(b);
      return disposition::defilement(p);
    }
  }
  return new QWidget;
}

QWidget* PartagePage::corpsPret() {
  // Lays out the loaded team. The wide form puts the invitation form above a single card with all
  // rows and the role guide at the side; the narrow form gives each row its own card and leaves
  // inviting to the bottom bar.
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  QWidget* col = colonne(TmEcart::normal, QMargins(marge, marge, marge, marge));
  col->setObjectName(QStringLiteral("partage-equipe"));
  if (etat_->message()) {
    auto* alerte = new TmAlerte(etat_->message()->texte, etat_->message()->genre);
    alerte->setObjectName(QStringLiteral("partage-message"));
    alerte->setLibelleFermer(texteIu("Fermer", "Close"));
    alerte->setSurFermeture([this] { etat_->fermerMessage(); });
    couche(col)->addWidget(alerte);
  }
  // The task returned by inviter() is not waited for: its outcome, an address error or a message,
  // comes back through the changed signal.
  if (large_ && etat_->gere()) couche(col)->addWidget(inviter_partage::carte(*etat_, [this] { etat_->inviter(); }));
  const QList<QWidget*> rangees = lignes();
  if (large_) {
    QWidget* liste = colonne(0);
    for (QWidget* r : rangees) couche(liste)->addWidget(r);
    auto* carte = new TmCarte(liste);
    carte->setObjectName(QStringLiteral("partage-liste"));
    couche(col)->addWidget(carte);
  } else {
    for (QWidget* r : rangees) couche(col)->addWidget(new TmCarte(r));
    // Only an owner is offered removals, so only he gets the note about them here. In the wide
    // layout the role guide carries the same note for everyone.
    if (etat_->monRole() == Role::proprietaire) {
      auto* note = new TmAlerte(partage_page::noteRetrait(), TmGenreAlerte::information);
      note->setObjectName(QStringLiteral("partage-note-retrait"));
      couche(col)->addWidget(note);
    }
  }
  couche(col)->addStretch(1);
  QWidget* defile = disposition::defilement(col);
  // The narrow page is the scrolling column alone. In the wide one the list scrolls by itself
  // beside the role guide.
  if (!large_) return defile;
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(defile, 1);
  auto* volet = new TmVolet(guideRoles(), 320, false);
  volet->setObjectName(QStringLiteral("partage-roles"));
  h->addWidget(volet);
  return rangee;
}

QWidget* PartagePage::guideRoles() {
  QWidget* col = colonne(TmEcart::normal, QMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, TmEcart::normal));
  auto* titre = new TmTexte(texteIu("Ce que permet chaque rôle", "What each role can do"), TmTypo::titreCarte,
                            TmCouleur::onSurface);
  titre->setEntete(true);
  couche(col)->addWidget(titre);
  // Name, icon and description come from the same three functions as the rest of the page, so a
  // change of wording there reaches the guide as well.
  for (Role r : role::tous) {
    auto* rangee = new QWidget;
    auto* h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(TmEcart::moyen);
    h->addWidget(new TmIcone(partage_page::iconeRole(r), 20, TmCouleur::primary), 0, Qt::AlignTop);
    QWidget* textes = colonne(TmEcart::minime);
    couche(textes)->addWidget(new TmTexte(nomRole(r), TmTypo::corpsFort, TmCouleur::onSurface));
    couche(textes)->addWidget(new TmTexte(partage_page::descriptionRole(r), TmTypo::legende, TmCouleur::onSurfaceVariant));
    h->addWidget(textes, 1);
    couche(col)->addWidget(rangee);
  }
  couche(col)->addWidget(new TmAlerte(partage_page::noteRetrait(), TmGenreAlerte::information));
  couche(col)->addStretch(1);
  return col;
}

QList<QWidget*> PartagePage::lignes() {
  QList<QWidget*> r;
  // Read once for the whole list. While a change runs the rows keep their buttons and look, but
  // these get no action.
  const bool occupe = etat_->occupe();
  const QString moi = etat_->monId();
  for (const Membre& m : etat_->membres()) {
    const QString nom = nomAffiche(m);
    TmLigneMembre::Parametres p{
        .libelle = m.utilisateurId == moi ? nom + texteIu(" (vous)", " (you)") : nom,
        .detail = m.email,
        .initiales = TmAvatar::initialesDe(nom),
        .role = nomRole(m.role),
        .roleMarque = m.role == Role::proprietaire,
        .etat = texteIu("Actif", "Active"),
        .iconeEtat = QStringLiteral("check_circle"),
    };
    // The state decides which rows can be changed. The wide layout gives such a row two buttons;
    // the narrow one makes the whole row open the role dialog, which then also offers the removal.
    if (etat_->peutModifier(m)) {
      if (large_) {
        auto* actions = new QWidget;
        auto* h = new QHBoxLayout(actions);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(TmEcart::serre);
        auto* changer = new TmBoutonIcone(QStringLiteral("manage_accounts"), changerRoleDe(nom));
        changer->setObjectName(QStringLiteral("changer-") + m.utilisateurId);
        auto* retirer = new TmBoutonIcone(QStringLiteral("person_remove"), retirerDuProjet(nom));
        retirer->setObjectName(QStringLiteral("retirer-") + m.utilisateurId);
        if (!occupe) {
          // The member is captured by value: the state replaces its list after each reread, and a
          // reference into it would dangle.
          changer->setAction([this, m] { changerRole(m, false); });
          // The explicit this is needed because the local button named retirer hides the method.
          retirer->setAction([this, m] { this->retirer(m); });
        }
        h->addWidget(changer);
        h->addWidget(retirer);
        p.actions = actions;
      } else {
        p.libelleSemantique = changerRoleDe(nom);
        if (!occupe) p.action = [this, m] { changerRole(m, true); };
      }
    }
    auto* ligne = new TmLigneMembre(p);
    ligne->setObjectName(QStringLiteral("membre-") + m.utilisateurId);
    r << ligne;
  }
  // No right is tested here, because lire() fetches invitations only for a role that may see them.
  // Declined ones can be withdrawn like pending ones.
  for (const Invitation& i : etat_->invitations()) {
    const bool refusee = i.etat == EtatInvitation::refusee;
    auto* retirer = new TmBoutonIcone(
        QStringLiteral("cancel"),
        AppLocalizations::of().francais() ? QStringLiteral("Retirer l'invitation ") + elision::de(i.email)
                                          : QStringLiteral("Withdraw the invitation of ") + i.email);
    retirer->setObjectName(QStringLiteral("retirer-invitation-") + i.id);
    if (!occupe) retirer->setAction([this, i] { etat_->retirerInvitation(i); });
    auto* ligne = new TmLigneMembre({
        .libelle = i.email,
        .initiales = TmAvatar::initialesDe(i.email),
        .role = nomRole(i.role),
        .etat = refusee ? texteIu("Invitation refusée", "Invitation declined")
                        : texteIu("Invitée le %1", "Invited on %1").arg(jourEtMois(i.creeLe)),
        .iconeEtat = refusee ? QStringLiteral("block") : QStringLiteral("schedule"),
        .etatAttention = true,
        .actions = retirer,
    });
    ligne->setObjectName(QStringLiteral("invitation-") + i.id);
    r << ligne;
  }
  return r;
}

QWidget* PartagePage::barreBasse() {
  // The button exists only where it has a use: in the wide layout the form is already on the page,
  // and before the team is ready the role is not known.
  if (large_ || etat_->etat() != EtatPartage::pret || !etat_->gere()) return nullptr;
  auto* b = new TmBouton(texteIu("Inviter une personne", "Invite someone"), TmGenreBouton::principal);
  b->setObjectName(QStringLiteral("partage-ouvrir-invitation"));
  b->setIcone(QStringLiteral("person_add"));
  b->setPleineLargeur(true);
  if (!etat_->occupe()) b->setAction([this] { ouvrirInvitation(); });
  return inviter_partage::barreBasse(b);
}

// --- Actions ------------------------------------------------------------------------------------

QCoro::Task<> PartagePage::changerRole(Membre membre, bool avecRetrait) {
  // Asks for the new role, then hands over to the state. With avecRetrait the same dialog can
  // answer with a removal, which goes on to retirer() and its own confirmation.
  if (etat_->occupe()) co_return;
  QPointer<PartagePage> moi(this);
  const std::optional<ChoixRole> choix = demanderRole(membre, avecRetrait);
  // The dialog runs its own event loop, during which this page may be destroyed, so the pointer is
  // tested before any member is used. An empty choice means the user cancelled.
  if (!moi || !choix) co_return;
  if (choix->retirer) {
    co_await retirer(membre);
  } else if (choix->role && *choix->role != membre.role) {
    co_await etat_->changerRole(membre, *choix->role);
  }
}

QCoro::Task<> PartagePage::retirer(Membre membre) {
  // Avoids opening a dialog whose answer could not be carried out. If a change starts while the
  // dialog is open, the state tests its busy flag again and drops the request.
  if (etat_->occupe()) co_return;
  QPointer<PartagePage> moi(this);
  const bool confirme = confirmerRetrait(retirerDuProjet(nomAffiche(membre)));
  if (!moi || !confirme) co_return;
  co_await etat_->retirer(membre);
}

void PartagePage::seConnecter() {
  // One sign-in page at a time, and none without an account object, which is dereferenced on the
  // next line.
  if (entree_ || !e_.compte) return;
  auto* entree = new EntreePage(*e_.compte, false, entree_page::raisonCompteDemande());
  entree_ = entree;
  // The result of the sign-in is ignored: charger() looks at the session itself, and if there is
  // still none the sign-in panel comes back.
  connect(entree, &EntreePage::fermee, this, [this, entree](bool) {
    pile_->removeWidget(entree);
    entree->hide();
    // Deletion is put off to the event loop, because this runs inside a signal sent by that very
    // page.
    entree->deleteLater();
    etat_->charger();
  });
  pile_->addWidget(entree);
  pile_->setCurrentWidget(entree);
}

void PartagePage::ouvrirInvitation() {
  if (invitation_ || !etat_->gere()) return;
  // Clears what an earlier attempt left before the page is built, so it opens without an old error
  // or message. The typed addresses and the chosen role stay.
  etat_->effacerPourInvitation();
  auto* page = new InviterPage(*etat_, [this] { envoyerDepuisPage(); }, [this] { fermerInvitation(); });
  invitation_ = page;
  pile_->addWidget(page);
  pile_->setCurrentWidget(page);
}

void PartagePage::fermerInvitation() {
  if (!invitation_) return;
  InviterPage* page = invitation_;
  // Forgotten first, so that the rebuild which resizeEvent() makes right after this call no longer
  // reaches a page about to go.
  invitation_ = nullptr;
  pile_->removeWidget(page);
  page->hide();
  // The page's own callbacks can lead here, so it must survive until they have returned.
  page->deleteLater();
  pile_->setCurrentWidget(page_);
}

QCoro::Task<> PartagePage::envoyerDepuisPage() {
  QPointer<PartagePage> moi(this);
  if (invitation_) invitation_->reconstruire();
  const bool fait = co_await etat_->inviter();
  if (!moi) co_return;
  // On success the page closes and the message shows above the team. On failure it stays open with
  // the error. The window may have become wide during the wait, which closes the page, hence the
  // test of invitation_.
  if (fait)
    fermerInvitation();
  else if (invitation_)
    invitation_->reconstruire();
}

// --- Dialogs ------------------------------------------------------------------------------------

std::optional<PartagePage::ChoixRole> PartagePage::dialogueRole(const Membre& membre, bool avecRetrait) {
  // Shows the dialog and waits for the answer. Being a child of the page, the dialog is destroyed
  // with it; the guarded pointer makes that visible after exec().
  QPointer<TmDialogue> dialogue(new TmDialogue(changerRoleDe(nomAffiche(membre)), nullptr, this));
  dialogue->setObjectName(QStringLiteral("dialogue-role"));
  TmDialogue* d = dialogue.data();
  // Shared between the button actions and this function. It stays empty unless a role or the
  // removal is chosen, so cancelling returns no choice.
  auto reponse = std::make_shared<std::optional<ChoixRole>>();
  QWidget* col = colonne(TmEcart::petit);
  // Offers the roles the user may give and marks the member's present one. Choosing that one again
  // closes the dialog, and changerRole() then sends nothing.
  for (Role r : partage_droits::donnables(etat_->monRole())) {
    auto* choix = new TmChoix({.texte = nomRole(r),
                               .choisi = membre.role == r,
                               .action =
                                   [d, reponse, r] {
                                     *reponse = ChoixRole{.role = r};
                                     d->accept();
                                   },
                               .compact = true});
    choix->setObjectName(QStringLiteral("dialogue-role-") + role::nom(r));
    couche(col)->addWidget(choix);
    couche(col)->addWidget(new TmTexte(partage_page::descriptionRole(r), TmTypo::legende, TmCouleur::onSurfaceVariant));
  }
  d->setContenu(col);
  auto* annuler = new TmBouton(texteIu("Annuler", "Cancel"), TmGenreBouton::discret);
  annuler->setObjectName(QStringLiteral("dialogue-annuler"));
  annuler->setAction([d] { d->reject(); });
  QList<QWidget*> actions{annuler};
  if (avecRetrait) {
    auto* retirer = new TmBouton(texteIu("Retirer", "Remove"), TmGenreBouton::secondaire);
    retirer->setObjectName(QStringLiteral("dialogue-retirer"));
    retirer->setIcone(QStringLiteral("person_remove"));
    retirer->setAction([d, reponse] {
      *reponse = ChoixRole{.retirer = true};
      d->accept();
    });
    actions << retirer;
  }
  d->setActions(actions);
  d->exec();
  // If the page went away during exec(), the dialog went with it, and deleting it again would free
  // it twice. Otherwise it is deleted here, as closing a dialog does not delete it by default.
  if (!dialogue) return std::nullopt;
  delete dialogue.data();
  return *reponse;
}

bool PartagePage::dialogueRetrait(const QString& titre) {
  return dialogue_mot_de_passe::confirmer(this, titre, partage_page::noteRetrait(), texteIu("Retirer", "Remove"),
                                          QStringLiteral("dialogue-retrait"));
}

}  // namespace tessamuro

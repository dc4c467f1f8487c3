/*
 * Draws the account screen for whichever step its EntreeEtat is at, and sends the user's actions
 * back to it. On changed(), a new step rebuilds the whole frame and an unchanged one refreshes
 * messages and buttons through actualiser(). reconstruire() builds a top bar and a scrolling
 * column; remplir() picks the step's method, which assembles shared blocks such as champAdresse()
 * or bouton(). Those blocks record their widgets in members, and actualiser() then fills them from
 * the state, so it has to run after each rebuild. Typed text lives in the state's controllers,
 * which is why a rebuild does not lose it.
 */
#include "features/compte/entree_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composant.h"
#include "design/composants_compte.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/compte/textes_compte.h"
#include "l10n/texte_iu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

namespace {

using Mode = EntreeEtat::Mode;
using disposition::aGauche;

// The widest the column of a step may be.
constexpr int largeurColonne = 400;

// The icon follows what TmGabarit::de() answers for the widget, so it has to be computed again
// when that answer can change; event() does this.
QString iconeSansCompte(const QWidget* w) {
  return TmGabarit::de(w) ? QStringLiteral("smartphone") : QStringLiteral("computer");
}

}  // namespace

QString entree_page::raisonCompteDemande() {
  return texteIu("Cette option demande un compte Tessamuro. Connectez-vous, ou créez votre compte si vous n'en avez "
                 "pas.",
                 "This option needs a Tessamuro account. Sign in, or create your account if you don't have one.");
}

// modeConstruit_ reads the state, so etat_ must come before it among the members. The state is a
// child of the page and ends with it.
EntreePage::EntreePage(CompteSupabase& compte, bool creation, QString raison, QWidget* parent)
    : QWidget(parent),
      etat_(new EntreeEtat(compte, creation, this)),
      raison_(std::move(raison)),
      modeConstruit_(etat_->mode()) {
  setObjectName(QStringLiteral("entree-page"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // The first build is called directly, since the state has sent no signal yet.
  reconstruire();
  connect(etat_, &EntreeEtat::changed, this, [this] {
    // Rebuilding on each signal would replace the field being typed in; the same step keeps its
    // widgets.
    if (etat_->mode() != modeConstruit_)
      reconstruire();
    else
      actualiser();
  });
  connect(etat_, &EntreeEtat::fermer, this, &EntreePage::fermee);
}

EntreePage::~EntreePage() = default;

// --- Frame --------------------------------------------------------------------------------------

void EntreePage::reconstruire() {
  if (cadre_) disposition::retirer(cadre_);
  // bouton() and boutonTexte() append to this list while the step is built; entries left from the
  // former step would be driven along with the new ones.
  boutons_.clear();
  // Recorded so that the next changed() compares with what is now on screen.
  modeConstruit_ = etat_->mode();
  cadre_ = new QWidget(this);
  auto* l = new QVBoxLayout(cadre_);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(haut());
  l->addWidget(corps(), 1);
  layout()->addWidget(cadre_);
  // At once, not at the layout's next pass: no frame without a body.
  if (isVisible()) cadre_->show();
  // New buttons have no action yet and new alerts no text: both arrive here.
  actualiser();
}

QWidget* EntreePage::haut() {
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), textes_compte::retour());
  retour->setObjectName(QStringLiteral("entree-retour"));
  // This button is not in boutons_, so it keeps its action during a request; the state checks that
  // the step is still the same when the answer comes.
  retour->setAction([this] { etat_->retour(); });
  // A narrow page gets the compact bar; a wide one gets a row with the back button and the mark,
  // held to the left by the stretch.
  if (!large_) {
    auto* barre = new TmBarreHaute(QStringLiteral("Tessamuro"));
    barre->setDebut(retour);
    barre->setCompact(true);
    return barre;
  }
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(TmEcart::normal, TmEcart::normal, TmEcart::normal, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(retour, 0, Qt::AlignVCenter);
  h->addWidget(new TmMarque(QStringLiteral("Tessamuro"), QStringLiteral("by Varnolie"), 36), 0, Qt::AlignVCenter);
  h->addStretch(1);
  return rangee;
}

QWidget* EntreePage::corps() {
  auto* defilement = new QScrollArea;
  defilementTransparent(defilement);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = new QWidget;
  auto* centrage = new QHBoxLayout(contenu);
  const int marge = large_ ? TmEcart::tresLarge : TmEcart::normal;
  centrage->setContentsMargins(TmEcart::normal, marge, TmEcart::normal, marge);
  auto* colonne = new QWidget;
  colonne->setMaximumWidth(largeurColonne);
  auto* l = new QVBoxLayout(colonne);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::large);
  remplir(l);
  l->addStretch(1);
  // Centred; an aligned item would lose the height its wrapped texts ask for.
  centrage->addStretch(1);
  // The large factor gives the column nearly all the width until its maximum of 400; the two
  // spacers share the rest. With 900 pixels to divide, the column takes 400 and each spacer 250.
  centrage->addWidget(colonne, 1000);
  centrage->addStretch(1);
  defilement->setWidget(contenu);
  // Comes after setWidget(), which turns the background filling on: done earlier it would be
  // undone, and the page's own background hidden.
  contenu->setAutoFillBackground(false);
  return defilement;
}

void EntreePage::remplir(QVBoxLayout* l) {
  // Every mode has its case; a mode added without one would give an empty column.
  switch (etat_->mode()) {
    case Mode::connexion: connexion(l); break;
    case Mode::creation: creation(l); break;
    case Mode::code: code(l); break;
    case Mode::oubli: oubli(l); break;
    case Mode::nouveau: nouveau(l); break;
    case Mode::choisir: choisir(l); break;
  }
}

void EntreePage::actualiser() {
  const EntreeEtat::Messages& m = etat_->messages();
  // Generic because the fields are of two types, TmChamp and TmChampSecret. A null pointer, for a
  // field the step does not have, is passed over; no error becomes an empty text, so that an
  // earlier message does not stay.
  const auto montrer = [](auto* champ, const std::optional<QString>& erreur) {
    if (champ) champ->setErreur(erreur.value_or(QString()));
  };
  montrer(nom_.data(), m.nom);
  montrer(adresse_.data(), m.adresse);
  montrer(code_.data(), m.code);
  montrer(motDePasse_.data(), m.motDePasse);
  montrer(confirmation_.data(), m.confirmation);
  for (const auto& [alerte, texte] : {std::pair{erreur_.data(), m.erreur}, std::pair{information_.data(), m.information}}) {
    if (!alerte) continue;
    alerte->setTexte(texte.value_or(QString()));
    alerte->setVisible(texte.has_value());
  }
  // Without a message the block takes no room between its neighbours.
  if (messages_) messages_->setVisible(m.erreur || m.information);
  const bool occupe = etat_->occupe();
  for (const BoutonLie& b : boutons_) {
    if (!b.bouton) continue;
    // During a sign-in request, "Se connecter" loses its action and reads "Connexion en cours",
    // "Créer un compte" loses its action but keeps its label, and "Continuer sans compte" keeps
    // both. Once the request ends, the stored action and label are put back.
    const bool actif = b.toujours || !occupe;
    b.bouton->setAction(actif ? b.action : std::function<void()>());
    b.bouton->setLibelle(occupe && !b.libelleOccupe.isEmpty() ? b.libelleOccupe : b.libelle);
  }
}

void EntreePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const bool large = width() >= largeurLarge;
  // Rebuilds when the width crosses the threshold, not on each resize; the typed text stays, as
  // the controllers are in the state.
  if (large == large_) return;
  large_ = large;
  reconstruire();
}

bool EntreePage::event(QEvent* e) {
  const auto type = e->type();
  // A theme change, a new parent or the first polish can each change which icon is right. The note
  // may not exist on the current step, hence the pointer test.
  if ((type == TmTheme::evenementChangement() || type == QEvent::ParentChange || type == QEvent::Polish) &&
      alerteSansCompte_)
    alerteSansCompte_->setIcone(iconeSansCompte(this));
  return QWidget::event(e);
}

void EntreePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// --- Blocks -------------------------------------------------------------------------------------

QWidget* EntreePage::titre(const QString& titre, const QString& sousTitre) {
  const Mode mode = etat_->mode();
  // The large type is for a wide page at sign-in, sign-up or the forgotten password; the code and
  // new password steps keep the ordinary title at any width.
  const bool grand = large_ && (mode == Mode::connexion || mode == Mode::creation || mode == Mode::oubli);
  auto* bloc = new QWidget;
  auto* l = new QVBoxLayout(bloc);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::petit);
  auto* t = new TmTexte(titre, grand ? TmTypo::affichage : TmTypo::titrePage, TmCouleur::onSurface);
  t->setObjectName(QStringLiteral("entree-titre"));
  t->setEntete(true);
  l->addWidget(t);
  auto* s = new TmTexte(sousTitre, TmTypo::corpsLarge, TmCouleur::onSurfaceVariant);
  s->setObjectName(QStringLiteral("entree-sous-titre"));
  l->addWidget(s);
  return bloc;
}

QWidget* EntreePage::messages() {
  auto* bloc = new QWidget;
  // The pointers are members so that actualiser() can reach them. Each step calls this once, and a
  // second call would leave the first block without updates.
  messages_ = bloc;
  auto* l = new QVBoxLayout(bloc);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  erreur_ = new TmAlerte({}, TmGenreAlerte::erreur);
  erreur_->setObjectName(QStringLiteral("entree-erreur"));
  information_ = new TmAlerte({}, TmGenreAlerte::information);
  information_->setObjectName(QStringLiteral("entree-information"));
  l->addWidget(erreur_);
  l->addWidget(information_);
  return bloc;
}

QWidget* EntreePage::groupe(const QList<QWidget*>& membres) {
  auto* bloc = new QWidget;
  auto* l = new QVBoxLayout(bloc);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(TmEcart::moyen);
  for (QWidget* w : membres) l->addWidget(w);
  return bloc;
}

QWidget* EntreePage::legende(const QString& icone, const QString& texte) {
  auto* bloc = new QWidget;
  auto* h = new QHBoxLayout(bloc);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::petit);
  // The icon stays level with the first line of the text, which takes the remaining width through
  // its stretch.
  h->addWidget(new TmIcone(icone, 16, TmCouleur::onSurfaceVariant), 0, Qt::AlignTop);
  h->addWidget(new TmTexte(texte, TmTypo::legende, TmCouleur::onSurfaceVariant), 1);
  return bloc;
}

// Registers the button without setting its action: actualiser() does that, so a button made
// outside a rebuild would do nothing until the next changed(). An empty `libelleOccupe` keeps the
// label during a request, and `toujours` keeps the action.
TmBouton* EntreePage::bouton(const QString& cle, const QString& libelle, TmGenreBouton genre,
                             std::function<void()> action, QString libelleOccupe, bool toujours) {
  auto* b = new TmBouton(libelle, genre);
  b->setObjectName(cle);
  b->setPleineLargeur(true);
  boutons_.append({b, std::move(action), libelle, std::move(libelleOccupe), toujours});
  return b;
}

TmBouton* EntreePage::boutonTexte(const QString& cle, const QString& libelle, std::function<void()> action,
                                  bool toujours) {
  auto* b = new TmBouton(libelle, TmGenreBouton::discret);
  b->setObjectName(cle);
  boutons_.append({b, std::move(action), libelle, {}, toujours});
  return b;
}

TmChamp* EntreePage::champNom() {
  // Bound to the state's controller, as the other fields are: the widget can be replaced and the
  // text remains.
  auto* champ = new TmChamp(textes_compte::nomComplet(), &etat_->nom());
  champ->setObjectName(QStringLiteral("entree-nom"));
  champ->setLibelleAuDessus(true);
  champ->setAutofocus(true);
  nom_ = champ;
  return champ;
}

// Enter in this field sends the code request on the forgotten password step, where it is the sole
// field; elsewhere the flag is false, and the password field submits.
TmChamp* EntreePage::champAdresse(bool validerParEntree) {
  auto* champ = new TmChamp(texteIu("Adresse e-mail", "Email address"), &etat_->adresse());
  champ->setObjectName(QStringLiteral("entree-adresse"));
  champ->setLibelleAuDessus(true);
  champ->setCourriel(true);
  if (validerParEntree) champ->setSurValidation([this](const QString&) { etat_->demanderCode(); });
  adresse_ = champ;
  return champ;
}

TmChampSecret* EntreePage::champMotDePasse(const QString& libelle, bool aide, std::function<void()> valider) {
  auto* champ = new TmChampSecret(libelle, &etat_->motDePasse(), textes_compte::afficherMotDePasse(),
                                  textes_compte::masquerMotDePasse());
  champ->setObjectName(QStringLiteral("entree-mot-de-passe"));
  if (aide) champ->setAide(textes_compte::aideMotDePasse());
  // Moved into the field's callback, since it is called long after this method returns.
  champ->setSurValidation([valider = std::move(valider)](const QString&) { valider(); });
  // The first field of the step takes the focus, not this one.
  champ->champ()->setAutofocus(etat_->mode() == Mode::choisir);
  motDePasse_ = champ;
  return champ;
}

// Serves both code steps, sign-up and recovery; the caller's `valider` makes the difference.
TmChamp* EntreePage::champCode(const QString& libelle, std::function<void()> valider) {
  auto* champ = new TmChamp(libelle, &etat_->code());
  champ->setObjectName(QStringLiteral("entree-code"));
  champ->setLibelleAuDessus(true);
  champ->setNombre(true);
  champ->setAutofocus(true);
  champ->setSurValidation([valider = std::move(valider)](const QString&) { valider(); });
  code_ = champ;
  return champ;
}

// --- Steps --------------------------------------------------------------------------------------

void EntreePage::connexion(QVBoxLayout* l) {
  // The callbacks capture the state rather than the page; it is the page's child and outlives a
  // rebuild of the frame.
  EntreeEtat* e = etat_;
  l->addWidget(titre(texteIu("Connexion", "Sign in"),
                     texteIu("Retrouvez vos projets sur tous vos appareils.", "Find your projects on all your devices.")));
  // The reason for opening the screen shows on this step alone, and comes back whenever the step
  // is rebuilt.
  if (!raison_.isEmpty()) {
    auto* raison = new TmAlerte(raison_, TmGenreAlerte::information);
    raison->setObjectName(QStringLiteral("entree-raison"));
    raison->setIcone(QStringLiteral("lock"));
    l->addWidget(raison);
  }
  l->addWidget(messages());
  // Enter in the password field and the button below call the same action; the state's busy test
  // drops the second of two quick calls.
  l->addWidget(groupe({champAdresse(false),
                       champMotDePasse(texteIu("Mot de passe", "Password"), false, [e] { e->connecter(); }),
                       aGauche(boutonTexte(QStringLiteral("entree-oubli"),
                                           texteIu("Mot de passe oublié ?", "Forgot your password?"),
                                           [e] { e->aller(Mode::oubli); }))}));
  l->addWidget(groupe({bouton(QStringLiteral("entree-connecter"), texteIu("Se connecter", "Sign in"),
                              TmGenreBouton::principal, [e] { e->connecter(); },
                              texteIu("Connexion en cours", "Signing in")),
                       bouton(QStringLiteral("entree-vers-creation"), texteIu("Créer un compte", "Create an account"),
                              TmGenreBouton::secondaire, [e] { e->aller(Mode::creation); })}));
  auto* sansCompte = new TmAlerte(texteIu("Sans compte, vos projets restent sur cet appareil. Le compte sert à "
                                          "synchroniser et à partager.",
                                          "Without an account, your projects stay on this device. An account lets "
                                          "you sync and share."),
                                  TmGenreAlerte::information);
  sansCompte->setObjectName(QStringLiteral("entree-sans-compte-note"));
  sansCompte->setTitre(texteIu("Rien ne vous oblige à créer un compte", "You do not need an account"));
  sansCompte->setIcone(iconeSansCompte(this));
  alerteSansCompte_ = sansCompte;
  l->addWidget(sansCompte);
  // The final true leaves this way out open during a request; quitter() then closes the state,
  // which leaves a late answer without effect on the screen.
  l->addWidget(aGauche(boutonTexte(QStringLiteral("entree-sans-compte"),
                                   texteIu("Continuer sans compte", "Continue without an account"),
                                   [e] { e->quitter(); }, true)));
}

void EntreePage::creation(QVBoxLayout* l) {
  EntreeEtat* e = etat_;
  l->addWidget(titre(texteIu("Créer votre compte", "Create your account"),
                     texteIu("Gratuit. Une adresse e-mail suffit.", "Free. All you need is an email address.")));
  l->addWidget(messages());
  // The name comes first and takes the focus. The password shows its length hint, unlike at
  // sign-in, where an existing one is typed.
  l->addWidget(groupe({champNom(), champAdresse(false),
                       champMotDePasse(texteIu("Mot de passe", "Password"), true, [e] { e->creer(); })}));
  l->addWidget(legende(QStringLiteral("lock"), texteIu("Vos données ne sont ni revendues ni exploitées.",
                                                       "Your data is never sold or exploited.")));
  auto* deja = new QWidget;
  auto* h = new QHBoxLayout(deja);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::serre);
  h->addStretch(1);
  h->addWidget(new TmTexte(texteIu("Vous avez déjà un compte ?", "Already have an account?"), TmTypo::corps,
                           TmCouleur::onSurfaceVariant),
               0, Qt::AlignVCenter);
  // Registered like the others, so changing step this way waits for a running request; the back
  // arrow does not.
  h->addWidget(boutonTexte(QStringLiteral("entree-vers-connexion"), texteIu("Se connecter", "Sign in"),
                           [e] { e->aller(Mode::connexion); }));
  h->addStretch(1);
  l->addWidget(groupe({bouton(QStringLiteral("entree-creer"), texteIu("Créer mon compte", "Create my account"),
                              TmGenreBouton::principal, [e] { e->creer(); },
                              texteIu("Création du compte en cours", "Creating your account")),
                       deja}));
}

// Shared end of both code steps. The resend needs no parameter, because renvoyerCode() chooses the
// kind of code from the current mode.
void EntreePage::finEtapeCode(QVBoxLayout* l, std::function<void()> valider) {
  EntreeEtat* e = etat_;
  l->addWidget(groupe({bouton(QStringLiteral("entree-valider-code"), texteIu("Valider le code", "Confirm the code"),
                              TmGenreBouton::principal, std::move(valider)),
                       bouton(QStringLiteral("entree-renvoyer"), texteIu("Renvoyer le code", "Send the code again"),
                              TmGenreBouton::discret, [e] { e->renvoyerCode(); })}));
  l->addWidget(legende(QStringLiteral("schedule"),
                       texteIu("Le code est valable une heure. S'il n'arrive pas, regardez dans les courriers "
                               "indésirables.",
                               "The code is valid for one hour. If it does not arrive, check your spam folder.")));
}

void EntreePage::code(QVBoxLayout* l) {
  EntreeEtat* e = etat_;
  // Trimmed so that no blank stands before the full stop. The address is read once, at the build;
  // this step has no field that could change it.
  const QString adresse = e->adresse().texte().trimmed();
  l->addWidget(titre(texteIu("Saisissez le code reçu", "Enter the code you received"),
                     texteIu("Nous avons envoyé un code à 6 chiffres à ", "We sent a 6-digit code to ") + adresse +
                         QLatin1Char('.')));
  l->addWidget(messages());
  l->addWidget(champCode(texteIu("Code à 6 chiffres", "6-digit code"), [e] { e->validerCode(); }));
  finEtapeCode(l, [e] { e->validerCode(); });
}

void EntreePage::oubli(QVBoxLayout* l) {
  EntreeEtat* e = etat_;
  l->addWidget(titre(texteIu("Mot de passe oublié", "Forgotten password"),
                     texteIu("Indiquez votre adresse e-mail. Vous recevrez un code qui vous permettra de choisir "
                             "vous-même un nouveau mot de passe.",
                             "Enter your email address. You will receive a code that lets you choose a new password "
                             "yourself.")));
  l->addWidget(messages());
  l->addWidget(champAdresse(true));
  l->addWidget(groupe({bouton(QStringLiteral("entree-envoyer-code"), texteIu("Envoyer le code", "Send the code"),
                              TmGenreBouton::principal, [e] { e->demanderCode(); }),
                       bouton(QStringLiteral("entree-retour-connexion"),
                              texteIu("Retour à la connexion", "Back to sign in"), TmGenreBouton::discret,
                              [e] { e->aller(Mode::connexion); })}));
  l->addWidget(legende(QStringLiteral("computer"), texteIu("Les projets gardés sur cet appareil ne sont pas touchés.",
                                                           "Projects kept on this device are not affected.")));
}

void EntreePage::nouveau(QVBoxLayout* l) {
  EntreeEtat* e = etat_;
  const QString adresse = e->adresse().texte().trimmed();
  l->addWidget(titre(texteIu("Saisissez le code reçu", "Enter the code you received"),
                     texteIu("Un code à 6 chiffres est parti à ", "A 6-digit code was sent to ") + adresse +
                         texteIu(". Saisissez-le ici : vous choisirez ensuite votre nouveau mot de passe.",
                                 ". Enter it here: you will then choose your new password.")));
  l->addWidget(messages());
  // Same code field as the sign-up step, but the action checks the form first and leads to the new
  // password instead of closing.
  l->addWidget(
      groupe({champCode(texteIu("Code reçu par e-mail", "Code received by email"), [e] { e->validerCodeOubli(); })}));
  finEtapeCode(l, [e] { e->validerCodeOubli(); });
}

void EntreePage::choisir(QVBoxLayout* l) {
  EntreeEtat* e = etat_;
  l->addWidget(titre(texteIu("Choisissez votre nouveau mot de passe", "Choose your new password"),
                     texteIu("Le code est validé. Choisissez maintenant le mot de passe que vous retiendrez : c'est "
                             "lui qui vous servira à vous connecter, sans nouveau code.",
                             "The code is accepted. Now choose a password you will remember: you will use it to sign "
                             "in, with no new code.")));
  l->addWidget(messages());
  // Built first but shown second: the order in groupe() decides. champMotDePasse() takes the focus
  // on this step, so it is refused here.
  auto* confirmation = new TmChampSecret(texteIu("Confirmez le nouveau mot de passe", "Confirm the new password"),
                                         &e->confirmation(), textes_compte::afficherMotDePasse(),
                                         textes_compte::masquerMotDePasse());
  confirmation->setObjectName(QStringLiteral("oubli-confirmation"));
  confirmation->champ()->setAutofocus(false);
  // Enter in either field saves, like the button; the state then compares the two.
  confirmation->setSurValidation([e](const QString&) { e->enregistrerMotDePasse(); });
  confirmation_ = confirmation;
  l->addWidget(groupe({champMotDePasse(texteIu("Votre nouveau mot de passe", "Your new password"), true,
                                       [e] { e->enregistrerMotDePasse(); }),
                       confirmation}));
  l->addWidget(groupe({bouton(QStringLiteral("entree-enregistrer"),
                              texteIu("Enregistrer le mot de passe", "Save the password"), TmGenreBouton::principal,
                              [e] { e->enregistrerMotDePasse(); })}));
}

}  // namespace tessamuro

/*
 * Builds the settings screen as a tree of widgets that can be thrown away and made again, and runs
 * the account actions started from it. What must outlive one tree (the typed name, the message,
 * the busy flag, the width class) sits in ComptePage. page() makes a body from that state, and
 * actualiser() puts the message, the name error and the busy state into the current body.
 * changer() chooses between the two by comparing signature() with the one stored at the last
 * build. Saving the name, changing the password and deleting the account run through demander();
 * the sign-in screen is stacked over the body.
 */
#include "features/compte/compte_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/composant.h"
#include "design/composants_compte.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/entete.h"
#include "design/flux.h"
#include "design/formulaire.h"
#include "design/reconstruction.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/compte/dialogue_mot_de_passe.h"
#include "features/compte/entree_page.h"
#include "features/compte/textes_compte.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace tessamuro {

namespace compte_page {

TmSegments* choixApparence(ReglageApparence* reglage) {
  QPointer<ReglageApparence> apparence(reglage);
  // The order must match the three labels below, since the index is used both ways: picking
  // segment 1, "Dark", chooses valeurs[1], which is sombre. Being static, the list can be read by
  // the closure without a capture.
  static const QList<Apparence> valeurs{Apparence::clair, Apparence::sombre, Apparence::appareil};
  // Without a setting the index is -1, which stands for no entry of the list.
  const int index = apparence ? int(valeurs.indexOf(apparence->valeur())) : -1;
  auto* choix = new TmSegments(
      texteIu("Apparence", "Appearance"),
      {texteIu("Clair", "Light"), texteIu("Sombre", "Dark"), texteIu("Comme l'appareil", "Like the device")}, index,
      [apparence](int i) {
        // The closure lives in the widget and may run after the setting is gone, so the pointer is
        // tested at each choice, and the index is checked before it reads the list.
        if (apparence && i >= 0 && i < valeurs.size()) apparence->choisir(valeurs[i]);
      });
  choix->setObjectName(QStringLiteral("choix-apparence"));
  return choix;
}

TmChoixLangue* choixLangue(ReglageLangue* langue, std::function<void()> avant) {
  // The position comes from the language the texts are in now, not from the setting, so the
  // chooser is right even when `langue` is null.
  const int index = AppLocalizations::of().localeName() == QLatin1String("en") ? 1 : 0;
  auto* choix = new TmChoixLangue({QStringLiteral("FR"), QStringLiteral("EN")},
                                  {QStringLiteral("Français"), QStringLiteral("English")}, index);
  choix->setObjectName(QStringLiteral("choix-langue"));
  choix->setLibelleSemantique(texteIu("Langue de l'application", "Application language"));
  QPointer<ReglageLangue> reglage(langue);
  // The setting is tested after `avant` has run, so one destroyed by that call is noticed. With no
  // setting, `avant` still runs and the language stays as it is.
  choix->setSurChoix([reglage, avant = std::move(avant)](int i) {
    if (avant) avant();
    if (reglage) reglage->choisir(i == 1 ? Langue::anglais : Langue::francais);
  });
  return choix;
}

}  // namespace compte_page

namespace {

using disposition::aGauche;
using disposition::colonne;
using disposition::couche;

// A card without action whose members stack 12 apart.
TmCarte* carte(const QString& cle, const QList<QWidget*>& membres) {
  QWidget* contenu = colonne(TmEcart::moyen);
  for (QWidget* m : membres) couche(contenu)->addWidget(m);
  auto* c = new TmCarte(contenu);
  c->setObjectName(cle);
  return c;
}

TmTexte* titreCarte(const QString& titre) {
  auto* t = new TmTexte(titre, TmTypo::corpsFort, TmCouleur::onSurface);
  t->setEntete(true);
  return t;
}

// A large avatar beside a heading and a line under it.
QWidget* rangeeIdentite(TmAvatar* avatar, const QString& titre, const QString& detail, const QString& cle) {
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(avatar, 0, Qt::AlignVCenter);
  QWidget* textes = colonne(TmEcart::minime);
  auto* t = new TmTexte(titre, TmTypo::titre, TmCouleur::onSurface);
  // The two texts get names derived from `cle`: "compte-identite" gives "compte-identite-titre"
  // and "compte-identite-detail".
  t->setObjectName(cle + QStringLiteral("-titre"));
  t->setEntete(true);
  auto* d = new TmTexte(detail, TmTypo::corps, TmCouleur::onSurfaceVariant);
  d->setObjectName(cle + QStringLiteral("-detail"));
  couche(textes)->addWidget(t);
  couche(textes)->addWidget(d);
  h->addWidget(textes, 1, Qt::AlignVCenter);
  return rangee;
}

// A switch of the display card with its explanation under it.
QWidget* interrupteur(const QString& cle, const QString& libelle, const QString& explication, bool valeur,
                      std::function<void(bool)> changer) {
  QWidget* bloc = colonne(TmEcart::serre);
  auto* i = new TmInterrupteur(libelle, valeur);
  i->setObjectName(cle);
  i->setSurChangement(std::move(changer));
  couche(bloc)->addWidget(i);
  couche(bloc)->addWidget(new TmTexte(explication, TmTypo::legende, TmCouleur::onSurfaceVariant));
  return bloc;
}

// The icon is aligned to the top so that it stays beside the first line when the text wraps; the
// text takes all the width left by the icon.
QWidget* avantage(const QString& icone, const QString& texte) {
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(new TmIcone(icone, 24, TmCouleur::primary), 0, Qt::AlignTop);
  h->addWidget(new TmTexte(texte, TmTypo::corps, TmCouleur::onSurface), 1, Qt::AlignVCenter);
  return rangee;
}

// Shared by the deletion card and the password dialog, so that both announce the same
// consequences; the dialog adds its own sentence after it.
QString texteSuppression() {
  return texteIu("Vos projets et vos réponses sont effacés du serveur. Les fichiers projet gardés sur vos appareils "
                 "restent.",
                 "Your projects and responses are erased from the server. Project files kept on your devices "
                 "remain.");
}

}  // namespace

ComptePage::ComptePage(Entrees entrees, QWidget* parent)
    : QWidget(parent), e_(entrees), nom_(new TmControleurTexte({}, this)) {
  setObjectName(QStringLiteral("compte-page"));
  // The field is filled from the session here and not in page(): a rebuild would otherwise
  // overwrite a name being typed.
  if (e_.compte && e_.compte->session()) nom_->setTexte(e_.compte->session()->nom);
  // The page under the sign-in screen opened over it.
  pile_ = new QStackedLayout(this);
  // Needs `pile_`, so the stack is created first. The callback runs page() whenever the body is
  // made again.
  reconstruction_ = new TmReconstruction(this, pile_, [this] { return page(); });
  // A changed setting rebuilds directly instead of going through changer(): signature() holds none
  // of the settings, so changer() would see no difference and keep the old body. Each of the four
  // may be null.
  for (Reglage* r : std::initializer_list<Reglage*>{e_.langue, e_.malvoyant, e_.design, e_.apparence})
    if (r) connect(r, &Reglage::changed, this, &ComptePage::reconstruire);
  reconstruire();
}

ComptePage::~ComptePage() = default;

// Defined here because QPointer can give back an EntreePage only where that class is complete, and
// the header merely declares it.
EntreePage* ComptePage::entree() const { return entree_; }

// --- State --------------------------------------------------------------------------------------

QScrollArea* ComptePage::defilement() const {
  // Looked up in the current body each time, since every rebuild creates another scroll area and a
  // stored pointer would go stale. Gives null when there is no body, which the callers test.
  QWidget* page = reconstruction_->contenu();
  return page ? page->findChild<QScrollArea*>(QStringLiteral("compte-defilement")) : nullptr;
}

ComptePage::Place ComptePage::place() const {
  QScrollArea* zone = defilement();
  return {nom_->texte(), message_, zone ? zone->verticalScrollBar()->value() : 0};
}

// The counterpart of place(), for a page made to replace another. The name, the message and the
// wanted offset are set before the rebuild because page() reads them while building. The direct
// setValue() at the end is enough only if the body already has its height; otherwise the bar cuts
// the value to its range and the handler set in page() finishes the move.
void ComptePage::reprendrePlace(const Place& place) {
  nom_->setTexte(place.nom);
  message_ = place.message;
  defilementVoulu_ = place.defilement;
  reconstruire();
  if (QScrollArea* zone = defilement()) zone->verticalScrollBar()->setValue(place.defilement);
}

// Sums up what actualiser() cannot correct in place: the width class and the identity. A narrow
// page gives "etroit" without a session and "etroit|email|name" with one, so signing in, signing
// out or a new name each lead to a different text.
QString ComptePage::signature() const {
  QString s = large_ ? QStringLiteral("large") : QStringLiteral("etroit");
  if (e_.compte && e_.compte->session()) s += QLatin1Char('|') + e_.compte->session()->email + QLatin1Char('|') +
                                               e_.compte->session()->nom;
  return s;
}

// Callers set the fields first, then call this. Both branches refresh the message and the busy
// state, because page() itself ends with actualiser().
void ComptePage::changer() {
  if (signature() != construite_)
    reconstruire();
  else
    actualiser();
}

void ComptePage::reconstruire() { reconstruction_->reconstruire(); }

QWidget* ComptePage::page() {
  // Emptied before barre() and contenu(), which both add buttons to it; clearing it later would
  // lose the sign-out button of the bar.
  boutons_.clear();
  auto* page = colonne(0);
  couche(page)->addWidget(barre());
  auto* defilement = new QScrollArea;
  defilement->setObjectName(QStringLiteral("compte-defilement"));
  defilementTransparent(defilement);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  defilement->setWidget(contenu());
  couche(page)->addWidget(defilement, 1);
  // The place of the page this one replaced comes back once the body is
  // tall enough; the rebuilds of this page keep theirs themselves.
  if (defilementVoulu_) {
    QScrollBar* barre = defilement->verticalScrollBar();
    // A new body grows in steps as it is laid out, so the offset is tried again at each change of
    // range. With 900 wanted and a maximum of 400, the bar goes to 400 and the wish is kept; when
    // the maximum reaches 1300, the bar goes to 900 and the wish is dropped, so that later changes
    // of height no longer move the page.
    connect(barre, &QScrollBar::rangeChanged, this, [this, barre](int, int max) {
      if (!defilementVoulu_) return;
      barre->setValue(std::min(*defilementVoulu_, max));
      if (max >= *defilementVoulu_) defilementVoulu_.reset();
    });
    // Qt emits actionTriggered for moves of the slider made by the user, not for setValue(). A
    // user who scrolls therefore ends the restoring, while the restoring does not end itself.
    connect(barre, &QScrollBar::actionTriggered, this, [this] { defilementVoulu_.reset(); });
  }
  // Stored with each body, whatever caused the rebuild, so that changer() compares against what is
  // really on screen.
  construite_ = signature();
  // Must come after contenu() and barre(): the new alert has no text and the new server buttons
  // have no action until this call.
  actualiser();
  return page;
}

// Works only through QPointers, as widgets of a replaced body may already be deleted and the name
// field exists only with a session.
void ComptePage::actualiser() {
  if (alerte_) {
    // The cast holds because contenu() is the only place that sets `alerte_`, and it stores a
    // TmAlerte there. The pointer is kept as a QWidget because the header does not know the class.
    auto* alerte = static_cast<TmAlerte*>(alerte_.data());
    alerte->setVisible(message_.has_value());
    if (message_) {
      alerte->setGenre(message_->genre);
      alerte->setTexte(message_->texte);
    }
  }
  if (champNom_) champNom_->setErreur(erreurNom_.value_or(QString()));
  for (const auto& [bouton, action] : boutons_)
    if (bouton) bouton->setAction(occupe_ ? std::function<void()>() : action);
}

void ComptePage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // 1023 pixels is narrow, 1024 is wide. The body is rebuilt only when this limit is crossed, not
  // at each step of a resize. `large_` starts as false, so a page first shown wide is rebuilt
  // once.
  const bool large = width() >= largeurLarge;
  if (large == large_) return;
  // Set before the rebuild, since barre(), contenu() and signature() read it.
  large_ = large;
  reconstruire();
}

void ComptePage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), TmTheme::de(this).fond());
}

// --- Frame --------------------------------------------------------------------------------------

TmBarreHaute* ComptePage::barre() {
  auto* barre = new TmBarreHaute(texteIu("Paramètres", "Settings"));
  barre->setObjectName(QStringLiteral("compte-barre"));
  const bool connecte = e_.compte && e_.compte->session();
  if (connecte) barre->setSousTitre(e_.compte->session()->email);
  auto* retour = new TmBoutonIcone(QStringLiteral("arrow_back"), textes_compte::retour());
  retour->setObjectName(QStringLiteral("compte-retour"));
  // The page does not close itself: it only tells whoever listens.
  retour->setAction([this] { emit fermee(); });
  barre->setDebut(retour);
  barre->setCompact(!large_);
  // Signing out sits here on a wide page and at the end of avecCompte() on a narrow one. The two
  // conditions exclude each other, so a body has a single "compte-deconnecter" button.
  if (connecte && large_) barre->setActions({boutonDeconnexion(false)});
  return barre;
}

QWidget* ComptePage::contenu() {
  auto* contenu = new QWidget;
  auto* centrage = new QHBoxLayout(contenu);
  const int marge = large_ ? TmEcart::large : TmEcart::normal;
  centrage->setContentsMargins(marge, marge, marge, TmEcart::tresLarge);
  QWidget* col = colonne(TmEcart::normal);
  col->setMaximumWidth(640);
  QVBoxLayout* l = couche(col);
  auto* alerte = new TmAlerte({}, TmGenreAlerte::information);
  alerte->setObjectName(QStringLiteral("compte-message"));
  // Kept so that actualiser() can fill, show or hide the alert without a rebuild.
  alerte_ = alerte;
  l->addWidget(alerte);
  // avecCompte() places the display card itself, between identity and security; without a session
  // that card comes first, which is why it is added here.
  if (e_.compte && e_.compte->session()) {
    avecCompte(l);
  } else {
    l->addWidget(carteAffichage());
    sansCompte(l);
  }
  l->addStretch(1);
  // Centred; an aligned item would lose the height its wrapped texts ask for.
  centrage->addStretch(1);
  // With stretches of 1, 1000 and 1 the column takes nearly all the width until it meets its
  // maximum of 640, and the sides share the rest. With 1000 pixels inside the margins, the column
  // gets 640 and each side 180; with 400, the column gets about 399.
  centrage->addWidget(col, 1000);
  centrage->addStretch(1);
  contenu->setAutoFillBackground(false);
  return contenu;
}

TmBouton* ComptePage::boutonServeur(const QString& cle, const QString& libelle, const QString& icone,
                                    std::function<void()> action) {
  auto* b = new TmBouton(libelle, TmGenreBouton::secondaire);
  b->setObjectName(cle);
  if (!icone.isEmpty()) b->setIcone(icone);
  // The action is only recorded here; actualiser() is what sets it on the button. A server button
  // created after page() has finished would do nothing until the next actualiser().
  boutons_.append({b, std::move(action)});
  return b;
}

TmBouton* ComptePage::boutonDeconnexion(bool pleineLargeur) {
  TmBouton* b = boutonServeur(QStringLiteral("compte-deconnecter"), texteIu("Se déconnecter", "Sign out"),
                              QStringLiteral("logout"), [this] { deconnecter(); });
  b->setPleineLargeur(pleineLargeur);
  return b;
}

void ComptePage::avecCompte(QVBoxLayout* l) {
  // Needs an account with a session, which contenu() has tested. The reference is used only during
  // this build, with no wait in between.
  const Session& s = *e_.compte->session();
  // Without a name, the email serves both as the heading and as the source of the initials.
  const QString affiche = s.nom.isEmpty() ? s.email : s.nom;
  // The field edits `nom_`, which belongs to the page and not to the body, so the typed text
  // passes from one body to the next.
  auto* champ = new TmChamp(textes_compte::nomComplet(), nom_);
  champ->setObjectName(QStringLiteral("compte-nom"));
  champ->setLibelleAuDessus(true);
  champNom_ = champ;
  l->addWidget(carte(QStringLiteral("compte-identite"),
                     {rangeeIdentite(new TmAvatar(TmAvatar::initialesDe(affiche), {}, true), affiche, s.email,
                                     QStringLiteral("compte-identite")),
                      champ,
                      aGauche(boutonServeur(QStringLiteral("compte-enregistrer"), texteIu("Enregistrer", "Save"), {},
                                            [this] { enregistrer(); }))}));
  l->addWidget(carteAffichage());
  l->addWidget(carte(QStringLiteral("compte-securite"),
                     {titreCarte(texteIu("Sécurité", "Security")),
                      aGauche(boutonServeur(QStringLiteral("compte-mot-de-passe"),
                                            texteIu("Changer le mot de passe", "Change password"),
                                            QStringLiteral("password"), [this] { changerMotDePasse(); }))}));
  l->addWidget(carte(QStringLiteral("compte-suppression"),
                     {titreCarte(texteIu("Supprimer mon compte", "Delete my account")),
                      new TmTexte(texteSuppression(), TmTypo::corps, TmCouleur::onSurfaceVariant),
                      aGauche(boutonServeur(QStringLiteral("compte-supprimer"),
                                            texteIu("Supprimer mon compte", "Delete my account"),
                                            QStringLiteral("delete"), [this] { supprimer(); }))}));
  if (!large_) l->addWidget(boutonDeconnexion(true));
}

void ComptePage::sansCompte(QVBoxLayout* l) {
  l->addWidget(carte(QStringLiteral("compte-appareil"),
                     {rangeeIdentite(new TmAvatar({}, QStringLiteral("computer"), true),
                                     texteIu("Vous travaillez sans compte", "You are working without an account"),
                                     texteIu("Vos projets sont sur cet appareil.", "Your projects are on this device."),
                                     QStringLiteral("compte-appareil"))}));
  // Without a complete server configuration no account can be used, so the notice replaces the
  // advantages and both buttons.
  if (!e_.compte || !e_.compte->config().estComplete()) {
    auto* alerte = new TmAlerte(AppLocalizations::of().serveurNonConfigure(), TmGenreAlerte::information);
    alerte->setObjectName(QStringLiteral("compte-non-relie"));
    l->addWidget(alerte);
    return;
  }
  l->addWidget(titreCarte(texteIu("Avec un compte", "With an account")));
  l->addWidget(avantage(QStringLiteral("sync"), texteIu("Vos projets se retrouvent sur votre téléphone et votre PC.",
                                                        "Your projects follow you on your phone and your PC.")));
  l->addWidget(avantage(QStringLiteral("group"),
                        texteIu("Vous partagez un projet avec un directeur, un analyste ou des enquêteurs.",
                                "You share a project with a supervisor, an analyst or interviewers.")));
  l->addWidget(avantage(QStringLiteral("qr_code"),
                        texteIu("Vous recueillez des réponses en ligne par un lien ou un code QR.",
                                "You collect responses online through a link or a QR code.")));
  l->addSpacing(TmEcart::petit);
  auto* creer = new TmBouton(texteIu("Créer un compte", "Create an account"), TmGenreBouton::principal);
  creer->setObjectName(QStringLiteral("compte-creer"));
  creer->setPleineLargeur(true);
  // This action and the one of "Sign in" are set directly, not through boutonServeur(): they only
  // open a screen, so they are not withdrawn while a request runs.
  creer->setAction([this] { entrer(true); });
  l->addWidget(creer);
  auto* connecter = new TmBouton(texteIu("Se connecter", "Sign in"), TmGenreBouton::secondaire);
  connecter->setObjectName(QStringLiteral("compte-connecter"));
  connecter->setPleineLargeur(true);
  connecter->setAction([this] { entrer(false); });
  l->addWidget(connecter);
}

QWidget* ComptePage::carteAffichage() {
  auto* langue = new QWidget;
  auto* h = new QHBoxLayout(langue);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(TmEcart::moyen);
  h->addWidget(new TmTexte(texteIu("Langue de l'application", "Application language"), TmTypo::corps,
                           TmCouleur::onSurface),
               1, Qt::AlignVCenter);
  h->addWidget(compte_page::choixLangue(e_.langue), 0, Qt::AlignVCenter);

  auto* apparence = new QWidget;
  auto* flux = new TmFlux(apparence, TmEcart::moyen, TmEcart::petit);
  flux->setContentsMargins(0, 0, 0, 0);
  flux->addWidget(new TmTexte(texteIu("Apparence", "Appearance"), TmTypo::corps, TmCouleur::onSurface));
  flux->addWidget(compte_page::choixApparence(e_.apparence));
  QSizePolicy politique(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Declares that the height of this row depends on its width, so that the layout around it can
  // ask for the height that fits a given width.
  politique.setHeightForWidth(true);
  apparence->setSizePolicy(politique);

  // The switches keep these pointers in their closures, so a setting destroyed before the page is
  // seen as null. With a null setting the switch starts off and changes no setting.
  QPointer<ReglageMalvoyant> malvoyant(e_.malvoyant);
  QPointer<ReglageDesign> design(e_.design);
  return carte(
      QStringLiteral("compte-affichage"),
      {titreCarte(texteIu("Affichage et accessibilité", "Display and accessibility")), langue, apparence,
       interrupteur(QStringLiteral("reglage-malvoyant"), texteIu("Mode malvoyant", "Low-vision mode"),
                    texteIu("Texte plus grand et en gras, contrastes renforcés, sur tous les écrans. À couper si vous "
                            "voyez bien.",
                            "Larger, bold text and stronger contrast on every screen. Turn it off if you see well."),
                    malvoyant && malvoyant->valeur(),
                    [malvoyant](bool v) {
                      if (malvoyant) malvoyant->choisir(v);
                    }),
       interrupteur(QStringLiteral("reglage-design"), texteIu("Nouveau design simplifié", "New simplified design"),
                    texteIu("Coupez-le pour revenir à l'ancien design de Tessamuro. Vous pouvez le rallumer à tout "
                            "moment.",
                            "Turn it off to go back to the previous Tessamuro design. You can turn it back on at any "
                            "time."),
                    design && design->valeur(), [design](bool v) {
                      if (design) design->choisir(v);
                    })});
}

// --- Actions ------------------------------------------------------------------------------------

QCoro::Task<bool> ComptePage::demander(std::function<QCoro::Task<>()> action, QString succes) {
  // Lives in the coroutine and not in the page, so it can still be read after the wait, when
  // `this` may be gone.
  QPointer<ComptePage> moi(this);
  // Set before the first wait: an action started meanwhile finds `occupe_` true and returns. The
  // message of the previous action is removed at the same time.
  occupe_ = true;
  message_.reset();
  changer();
  std::optional<ErreurServeur> echec;
  try {
    // `action` was taken by value, so the closure and what it captured stay alive until the
    // request ends. A coroutine lambda reads its captures from the closure, so a reference to a
    // caller's temporary would not do.
    co_await action();
  } catch (const ErreurServeur& e) {
    echec = e;
  } catch (...) {
    // For any other exception the busy flag is lowered before rethrowing; left up, it would make
    // the page refuse every later server action.
    if (moi) {
      moi->occupe_ = false;
      moi->changer();
    }
    throw;
  }
  // With the page gone there is nothing to show, but the caller still learns whether the request
  // succeeded.
  if (!moi) co_return !echec;
  message_ = echec ? Message{serveur::texteErreur(AppLocalizations::of(), echec->genre()), TmGenreAlerte::erreur}
                   : Message{succes, TmGenreAlerte::information};
  // Lowered before changer(), which then gives the buttons their actions back.
  occupe_ = false;
  changer();
  co_return !echec;
}

QCoro::Task<> ComptePage::enregistrer() {
  if (occupe_ || !e_.compte || !e_.compte->session()) co_return;
  // A name made only of spaces counts as empty. The error goes under the field and no request
  // starts, so actualiser() is enough.
  if (nom_->texte().trimmed().isEmpty()) {
    erreurNom_ = textes_compte::nomVide();
    actualiser();
    co_return;
  }
  // The old error leaves the screen when demander() calls changer().
  erreurNom_.reset();
  CompteSupabase* compte = e_.compte;
  // The page edits only the name, but modifierProfil() takes both values, so `metier` is passed on
  // as the session has it. Both are copies, and the request captures the account and not the page:
  // it can finish after the page is closed, provided the account object lives on.
  const QString metier = compte->session()->metier, nom = nom_->texte();
  std::function<QCoro::Task<>()> requete =
      [compte, metier, nom]() -> QCoro::Task<> { co_await compte->modifierProfil(metier, nom); };
  QString texte = texteIu("Profil enregistré.", "Profile saved.");
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> ComptePage::changerMotDePasse() {
  if (occupe_ || !e_.compte) co_return;
  QPointer<ComptePage> moi(this);
  const std::optional<QString> motDePasse =
      DialogueMotDePasse::demander(this, {.titre = texteIu("Changer le mot de passe", "Change password"),
                                          .libelle = texteIu("Nouveau mot de passe", "New password"),
                                          .action = texteIu("Enregistrer le mot de passe", "Save the password"),
                                          .minimum = textes_compte::minimumMotDePasse});
  // Covers a dialog left without an answer and a page destroyed while the dialog was open; `e_`
  // must not be read before this test.
  if (!motDePasse || !moi) co_return;
  CompteSupabase* compte = e_.compte;
  std::function<QCoro::Task<>()> requete =
      [compte, m = *motDePasse]() -> QCoro::Task<> { co_await compte->changerMotDePasse(m); };
  QString texte = texteIu("Mot de passe enregistré.", "Password saved.");
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> ComptePage::supprimer() {
  if (occupe_ || !e_.compte) co_return;
  QPointer<ComptePage> moi(this);
  // The minimum is 1 here, not the one for new passwords, because the user enters the password the
  // account already has.
  const std::optional<QString> motDePasse = DialogueMotDePasse::demander(
      this, {.titre = texteIu("Supprimer mon compte", "Delete my account"),
             .texte = texteSuppression() + QLatin1Char(' ') +
                      texteIu("Saisissez votre mot de passe pour confirmer. Cette suppression ne se rattrape pas.",
                              "Enter your password to confirm. This deletion cannot be undone."),
             .libelle = texteIu("Mot de passe", "Password"),
             .action = texteIu("Supprimer mon compte", "Delete my account"),
             .minimum = 1});
  if (!motDePasse || !moi) co_return;
  CompteSupabase* compte = e_.compte;
  // Signs in again with this password first: a wrong one leaves the account as it was.
  std::function<QCoro::Task<>()> requete =
      [compte, m = *motDePasse]() -> QCoro::Task<> { co_await compte->supprimerCompte(m); };
  QString texte = texteIu("Votre compte est supprimé.", "Your account has been deleted.");
  co_await demander(std::move(requete), std::move(texte));
}

QCoro::Task<> ComptePage::deconnecter() {
  if (occupe_ || !e_.compte) co_return;
  QPointer<ComptePage> moi(this);
  // The order matters: `moi` is tested after the dialog has closed, since the page may disappear
  // while it is open.
  if (!dialogue_mot_de_passe::confirmerDeconnexion(this) || !moi) co_return;
  // The session is forgotten on this device at once; the server is told after.
  QCoro::Task<> fin = e_.compte->deconnecter();
  message_.reset();
  // Called between starting the task and waiting for it. The session is already forgotten, so the
  // signature differs and the page shows its state without an account without waiting for the
  // server.
  changer();
  // Nothing of the page is used after this wait, so `moi` needs no second test.
  co_await fin;
}

void ComptePage::entrer(bool creation) {
  // One sign-in screen at a time: a second call does nothing while the first screen exists.
  if (entree_ || !e_.compte) return;
  auto* entree = new EntreePage(*e_.compte, creation);
  entree_ = entree;
  connect(entree, &EntreePage::fermee, this, [this, entree](bool) {
    // Taking the current widget out makes the stack show the one that remains, the settings body.
    // The screen is deleted with deleteLater() because this code runs inside its own signal;
    // deleting it at once would destroy an object still in use. `entree_` becomes null by itself
    // when the deletion happens.
    pile_->removeWidget(entree);
    entree->hide();
    entree->deleteLater();
    // Who is signed in may have changed: the name comes from the session again.
    const auto& session = e_.compte->session();
    nom_->setTexte(session ? session->nom : QString());
    // After a sign-in the signature has gained the email and the name, so the body is rebuilt; if
    // nobody signed in, it is only refreshed.
    changer();
  });
  pile_->addWidget(entree);
  // Comes after addWidget(), as a stacked layout can show only a widget it already holds.
  pile_->setCurrentWidget(entree);
}

}  // namespace tessamuro

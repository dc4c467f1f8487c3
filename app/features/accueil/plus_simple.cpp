#include "features/accueil/plus_simple.h"

#include "appareil.h"
#include "design/composant.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/theme.h"
#include "features/accueil/accueil_etat.h"
#include "features/accueil/menu_principal.h"
#include "features/compte/compte_page.h"
#include "features/apropos/apropos_page.h"
#include "l10n/texte_iu.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace plus_simple {

using disposition::defilement;

namespace {

// An action that does nothing when the home screen gave none.
std::function<void()> lanceur(std::function<void()> f) {
  return [f = std::move(f)] {
    if (f) f();
  };
}

// The invitation to create an account or sign in when the backend is set and
// no one is signed in; the signed-in account otherwise; nothing offline.
QWidget* groupeCompte(const AccesAccueilSimple& acces) {
  const CompteSupabase* compte = acces.compte;
  if (compte && compte->config().estComplete() && !compte->session() && acces.entrer) {
    auto entrer = acces.entrer;
    return new TmInvitationCompte(
        texteIu("Créer un compte Tessamuro", "Create a Tessamuro account"),
        texteIu("J'ai déjà un compte : se connecter", "I already have an account: sign in"),
        [entrer] {
          if (entrer) entrer(true);
        },
        [entrer] {
          if (entrer) entrer(false);
        });
  }
  if (!compte || !compte->session() || !acces.ouvrirCompte) return nullptr;
  const Session& s = *compte->session();
  auto* ligne = new TmLigneReglage({.titre = s.nom.trimmed().isEmpty() ? s.email : s.nom,
                                    .detail = s.email,
                                    .icone = QStringLiteral("account_circle"),
                                    .action = lanceur(acces.ouvrirCompte)});
  ligne->setObjectName(QStringLiteral("plus-compte"));
  return new TmGroupeReglages(texteIu("Mon compte", "My account"), {ligne});
}

// The appearance row: the account screen's three segments under its title.
QWidget* ligneApparence(ReglageApparence* reglage) {
  TmSegments* choix = compte_page::choixApparence(reglage);
  // Under a one-line title the row would lend it less than one line of segments.
  const QMargins marges = choix->contentsMargins() + choix->layout()->contentsMargins();
  choix->setMinimumHeight(choix->segments().first()->minimumHeight() + marges.top() + marges.bottom());
  auto* ligne =
      new TmLigneReglage({.titre = texteIu("Apparence", "Appearance"), .accessoire = choix, .accessoireDessous = true});
  ligne->setObjectName(QStringLiteral("plus-apparence"));
  return ligne;
}

// A switch row: moving the switch sets the value, a tap on the row inverts it.
template <typename Reglage>
QWidget* ligneInterrupteur(const QString& titre, const QString& detail, const QString& cle, Reglage* reglage) {
  QPointer<Reglage> reglageGarde(reglage);
  auto* interrupteur = new TmInterrupteur(titre, reglage && reglage->valeur());
  // The row shows the title: the switch keeps it for screen readers only.
  interrupteur->setFixedSize(interrupteur->zoneInterrupteur().width(), interrupteur->minimumSizeHint().height());
  interrupteur->setSurChangement([reglageGarde](bool v) {
    if (reglageGarde) reglageGarde->choisir(v);
  });
  auto* ligne =
      new TmLigneReglage({.titre = titre, .detail = detail, .accessoire = interrupteur, .action = [reglageGarde] {
                            if (reglageGarde) reglageGarde->choisir(!reglageGarde->valeur());
                          }});
  ligne->setObjectName(cle);
  return ligne;
}

// The way to the account screen's settings; none while there is no account screen.
QWidget* ligneParametres(const AccesAccueilSimple& acces) {
  if (!acces.ouvrirCompte) return nullptr;
  auto* ligne = new TmLigneReglage({.titre = texteIu("Paramètres", "Settings"),
                                    .detail = texteIu("Compte, mot de passe, langue et mode malvoyant",
                                                      "Account, password, language and low-vision mode"),
                                    .icone = QStringLiteral("settings"),
                                    .action = lanceur(acces.ouvrirCompte)});
  ligne->setObjectName(QStringLiteral("plus-parametres"));
  return ligne;
}

// Language, appearance, low vision, design, and the way to the settings.
QWidget* groupeReglages(const AccesAccueilSimple& acces) {
  return new TmGroupeReglages(
      texteIu("Réglages", "Settings"),
      {new TmLigneReglage({.titre = texteIu("Langue de l'application", "Application language"),
                           .accessoire = compte_page::choixLangue(acces.langue)}),
       ligneApparence(acces.apparence),
       ligneInterrupteur(texteIu("Mode malvoyant", "Low-vision mode"),
                         texteIu("Texte plus grand et en gras, contrastes renforcés, sur tous les écrans. "
                                 "À couper si vous voyez bien.",
                                 "Larger, bold text and stronger contrast on every screen. Turn it off "
                                 "if you see well."),
                         QStringLiteral("plus-malvoyant"), acces.malvoyant),
       ligneInterrupteur(texteIu("Nouveau design simplifié", "New simplified design"),
                         texteIu("Coupez-le pour revenir à l'ancien design de Tessamuro. Vous pouvez le "
                                 "rallumer à tout moment.",
                                 "Turn it off to go back to the previous Tessamuro design. You can turn "
                                 "it back on at any time."),
                         QStringLiteral("plus-design"), acces.design),
       ligneParametres(acces)});
}

QWidget* ligneAide(const QString& cle, const QString& icone, const QString& titre, std::optional<QString> detail,
                   std::function<void()> action) {
  auto* ligne =
      new TmLigneReglage({.titre = titre, .detail = std::move(detail), .icone = icone, .action = std::move(action)});
  ligne->setObjectName(cle);
  return ligne;
}

// The privacy page in the user's browser; when no program takes it, the
// address is given so that it can be typed elsewhere.
QCoro::Task<> ouvrirConfidentialite(Appareil* appareil, QPointer<AccueilEtat> etat) {
  const QString adresse = accueil_simple::adresseConfidentialite();
  if (co_await appareil->ouvrirSite(adresse) || !etat) co_return;
  etat->dire(texteIu("Cette page ne peut pas être ouverte sur cet appareil : %1",
                     "This page cannot be opened on this device: %1")
                 .arg(adresse),
             TmGenreAlerte::erreur);
}

// The guide, opening a file, the sample projects, privacy and about.
QWidget* groupeAide(const AccesAccueilSimple& acces, std::function<void()> ouvrirGuide) {
  Appareil* appareil = acces.appareil;
  return new TmGroupeReglages(
      texteIu("Aide et fichiers", "Help and files"),
      {ligneAide(QStringLiteral("plus-guide"), QStringLiteral("menu_book"),
                 texteIu("Guide et documentation", "Guide and documentation"), std::nullopt,
                 lanceur(std::move(ouvrirGuide))),
       ligneAide(QStringLiteral("plus-fichier"), QStringLiteral("upload_file"),
                 texteIu("Ouvrir un fichier", "Open a file"), accueil_simple::detailOuvrirFichier(),
                 lanceur(acces.ouvrirFichier)),
       ligneAide(QStringLiteral("plus-exemples"), QStringLiteral("science_outlined"),
                 texteIu("Ajouter les projets d'exemple", "Add the sample projects"),
                 texteIu("Quatre projets aux données inventées, pour découvrir chaque écran.",
                         "Four projects with made-up data, to discover each screen."),
                 lanceur(acces.ajouterEssais)),
       ligneAide(QStringLiteral("plus-confidentialite"), QStringLiteral("privacy_tip_outlined"),
                 texteIu("Confidentialité et suppression du compte", "Privacy and account deletion"), std::nullopt,
                 [appareil, etat = QPointer<AccueilEtat>(acces.etat)] {
                   if (appareil) ouvrirConfidentialite(appareil, etat);
                 }),
       ligneAide(QStringLiteral("menu-apropos"), QStringLiteral("info_outline"), texteIu("À propos", "About"),
                 std::nullopt, lanceur(acces.ouvrirAPropos))});
}

}  // namespace

QWidget* ongletPlus(const AccesAccueilSimple& acces, bool compact, std::function<void()> ouvrirGuide) {
  const int mh = compact ? TmEcart::normal : TmEcart::tresLarge;
  const int mv = compact ? TmEcart::normal : TmEcart::large;
  auto* cadre = new QWidget;
  QVBoxLayout* l = colonneDeLecture(cadre, {mh, mv, mh, mv}, TmEcart::large, 640);
  // What an action of this tab answers ("Open a file", the privacy page) shows here, where it was asked.
  if (acces.notices) l->addWidget(acces.notices());
  if (QWidget* compte = groupeCompte(acces)) l->addWidget(compte);
  l->addWidget(groupeReglages(acces));
  l->addWidget(groupeAide(acces, std::move(ouvrirGuide)));
  l->addStretch();
  auto* d = defilement(cadre);
  d->setObjectName(QStringLiteral("plus"));
  return d;
}

}  // namespace plus_simple

QString accueil_simple::adresseConfidentialite() {
  return apropos_page::siteEditeur() + QStringLiteral("/mentions-legales.html#application");
}

}  // namespace tessamuro

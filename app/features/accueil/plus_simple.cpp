#include "features/accueil/plus_simple.h"

#include "appareil.h"
#include "design/composants_simples.h"
#include "design/disposition.h"
#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/theme.h"
#include "features/accueil/menu_principal.h"
#include "features/apropos/apropos_page.h"
#include "l10n/texte_iu.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessamuro {

namespace plus_simple {

using disposition::colonne;
using disposition::defilement;

QWidget* ongletPlus(const AccesAccueilSimple& acces, bool compact, std::function<void()> ouvrirGuide) {
  auto* groupes = colonne(TmEcart::large);
  groupes->setMaximumWidth(640);
  auto* l = static_cast<QVBoxLayout*>(groupes->layout());
  const CompteSupabase* compte = acces.compte;
  const bool serveur = compte && compte->config().estComplete();
  auto entrer = acces.entrer;
  auto lancer = [](std::function<void()> f) {
    return [f = std::move(f)] {
      if (f) f();
    };
  };

  // Account.
  if (serveur && !compte->session()) {
    l->addWidget(new TmInvitationCompte(
        texteIu("Créer un compte Tessamuro", "Create a Tessamuro account"),
        texteIu("J'ai déjà un compte : se connecter", "I already have an account: sign in"),
        [entrer] {
          if (entrer) entrer(true);
        },
        [entrer] {
          if (entrer) entrer(false);
        }));
  } else if (compte && compte->session()) {
    const Session& s = *compte->session();
    auto* ligne = new TmLigneReglage({.titre = s.nom.trimmed().isEmpty() ? s.email : s.nom,
                                      .detail = s.email,
                                      .icone = QStringLiteral("account_circle"),
                                      .action = lancer(acces.ouvrirCompte)});
    ligne->setObjectName(QStringLiteral("plus-compte"));
    l->addWidget(new TmGroupeReglages(texteIu("Mon compte", "My account"), {ligne}));
  }

  // Settings.
  QList<QWidget*> reglages;
  reglages << new TmLigneReglage(
      {.titre = texteIu("Langue de l'application", "Application language"), .accessoire = choixLangue(acces.langue)});
  {
    QPointer<ReglageApparence> apparence(acces.apparence);
    const QList<Apparence> valeurs{Apparence::clair, Apparence::sombre, Apparence::appareil};
    const int index = apparence ? int(valeurs.indexOf(apparence->valeur())) : -1;
    auto* choix = new TmSegments(
        texteIu("Apparence", "Appearance"),
        {texteIu("Clair", "Light"), texteIu("Sombre", "Dark"), texteIu("Comme l'appareil", "Like the device")}, index,
        [apparence, valeurs](int i) {
          if (apparence && i >= 0 && i < valeurs.size()) apparence->choisir(valeurs[i]);
        });
    choix->setObjectName(QStringLiteral("choix-apparence"));
    // Under a one-line title the row would lend it less than one line of segments.
    const QMargins marges = choix->contentsMargins() + choix->layout()->contentsMargins();
    choix->setMinimumHeight(choix->segments().first()->minimumHeight() + marges.top() + marges.bottom());
    auto* ligne = new TmLigneReglage(
        {.titre = texteIu("Apparence", "Appearance"), .accessoire = choix, .accessoireDessous = true});
    ligne->setObjectName(QStringLiteral("plus-apparence"));
    reglages << ligne;
  }
  // A switch row: moving the switch sets the value, a tap on the row inverts it.
  auto ligneInterrupteur = [](const QString& titre, const QString& detail, const QString& cle, auto* reglage) {
    QPointer reglageGarde(reglage);
    auto* interrupteur = new TmInterrupteur(titre, reglage && reglage->valeur());
    // The row shows the title: the switch keeps it for screen readers only.
    interrupteur->setFixedSize(interrupteur->zoneInterrupteur().width(), interrupteur->minimumSizeHint().height());
    interrupteur->setSurChangement([reglageGarde](bool v) {
      if (reglageGarde) reglageGarde->choisir(v);
    });
    auto* ligne = new TmLigneReglage({.titre = titre,
                                      .detail = detail,
                                      .accessoire = interrupteur,
                                      .action = [reglageGarde] {
                                        if (reglageGarde) reglageGarde->choisir(!reglageGarde->valeur());
                                      }});
    ligne->setObjectName(cle);
    return ligne;
  };
  reglages << ligneInterrupteur(texteIu("Mode malvoyant", "Low-vision mode"),
                                texteIu("Texte plus grand et en gras, contrastes renforcés, sur tous les écrans. "
                                        "À couper si vous voyez bien.",
                                        "Larger, bold text and stronger contrast on every screen. Turn it off "
                                        "if you see well."),
                                QStringLiteral("plus-malvoyant"), acces.malvoyant);
  reglages << ligneInterrupteur(texteIu("Nouveau design simplifié", "New simplified design"),
                                texteIu("Coupez-le pour revenir à l'ancien design de Tessamuro. Vous pouvez le "
                                        "rallumer à tout moment.",
                                        "Turn it off to go back to the previous Tessamuro design. You can turn "
                                        "it back on at any time."),
                                QStringLiteral("plus-design"), acces.design);
  {
    auto* ligne = new TmLigneReglage({.titre = texteIu("Paramètres", "Settings"),
                                      .detail = texteIu("Compte, mot de passe, langue et mode malvoyant",
                                                        "Account, password, language and low-vision mode"),
                                      .icone = QStringLiteral("settings"),
                                      .action = lancer(acces.ouvrirCompte)});
    ligne->setObjectName(QStringLiteral("plus-parametres"));
    reglages << ligne;
  }
  l->addWidget(new TmGroupeReglages(texteIu("Réglages", "Settings"), reglages));

  // Help and files.
  auto ligneAide = [](const QString& cle, const QString& icone, const QString& titre, std::optional<QString> detail,
                      std::function<void()> action) {
    auto* ligne = new TmLigneReglage({.titre = titre, .detail = std::move(detail), .icone = icone,
                                      .action = std::move(action)});
    ligne->setObjectName(cle);
    return static_cast<QWidget*>(ligne);
  };
  Appareil* appareil = acces.appareil;
  l->addWidget(new TmGroupeReglages(
      texteIu("Aide et fichiers", "Help and files"),
      {ligneAide(QStringLiteral("plus-guide"), QStringLiteral("menu_book"),
                 texteIu("Guide et documentation", "Guide and documentation"), std::nullopt,
                 lancer(std::move(ouvrirGuide))),
       ligneAide(QStringLiteral("plus-fichier"), QStringLiteral("upload_file"),
                 texteIu("Ouvrir un fichier", "Open a file"), accueil_simple::detailOuvrirFichier(),
                 lancer(acces.ouvrirFichier)),
       ligneAide(QStringLiteral("plus-exemples"), QStringLiteral("science_outlined"),
                 texteIu("Ajouter les projets d'exemple", "Add the sample projects"),
                 texteIu("Quatre projets aux données inventées, pour découvrir chaque écran.",
                         "Four projects with made-up data, to discover each screen."),
                 lancer(acces.ajouterEssais)),
       ligneAide(QStringLiteral("plus-confidentialite"), QStringLiteral("privacy_tip_outlined"),
                 texteIu("Confidentialité et suppression du compte", "Privacy and account deletion"), std::nullopt,
                 [appareil] {
                   if (appareil)
                     appareil->ouvrirSite(accueil_simple::adresseConfidentialite());
                 }),
       ligneAide(QStringLiteral("menu-apropos"), QStringLiteral("info_outline"), texteIu("À propos", "About"),
                 std::nullopt, lancer(acces.ouvrirAPropos))}));

  const int mh = compact ? 16 : 32;
  const int mv = compact ? 16 : 24;
  auto* cadre = colonne(0, {mh, mv, mh, mv});
  static_cast<QVBoxLayout*>(cadre->layout())->addWidget(groupes, 0, Qt::AlignTop | Qt::AlignLeading);
  static_cast<QVBoxLayout*>(cadre->layout())->addStretch();
  auto* d = defilement(cadre);
  d->setObjectName(QStringLiteral("plus"));
  return d;
}

}  // namespace plus_simple

QString accueil_simple::adresseConfidentialite() {
  return apropos_page::siteEditeur() + QStringLiteral("/mentions-legales.html#application");
}

}  // namespace tessamuro

/*
 * Builds the rows of the main menu from a set of optional actions and opens the menu with them.
 * The top of the list depends on the account, the rest on which actions were supplied. Rows hold
 * copies of their actions and a guarded pointer to the menu, because they run long after the
 * building function has returned.
 */
#include "features/accueil/menu_principal.h"

#include "design/formulaire.h"
#include "design/menu_application.h"
#include "design/theme.h"
#include "features/accueil/accueil_etat.h"
#include "features/compte/compte_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"

#include <QHBoxLayout>
#include <QPointer>

namespace tessamuro {

namespace {

// A row that closes the menu, then runs its action (if any).
TmLigneMenu* ligne(TmMenuApplication& menu, const QString& icone, const QString& libelle,
                   std::function<void()> action) {
  // Becomes null if the menu is destroyed first, so a late click does not touch a dead object.
  QPointer<TmMenuApplication> m(&menu);
  return new TmLigneMenu(icone, libelle, [m, action = std::move(action)] {
    if (m) m->fermer();
    if (action) action();
  });
}

}  // namespace

QList<QWidget*> lignesMenuPrincipal(TmMenuApplication& menu, const ActionsMenuPrincipal& a) {
  QList<QWidget*> r;
  const CompteSupabase* compte = a.compte;
  const bool serveur = compte && compte->config().estComplete();
  // An invitation needs a configured server, no open session and a way to enter; an open session
  // shows the account row instead. In other cases the menu starts directly with the projects.
  if (serveur && !compte->session() && a.entrer) {
    QPointer<TmMenuApplication> m(&menu);
    auto entrer = a.entrer;
    r << new TmInvitationCompte(
        texteIu("Créer un compte Tessamuro", "Create a Tessamuro account"),
        texteIu("J'ai déjà un compte : se connecter", "I already have an account: sign in"),
        [m, entrer] {
          if (m) m->fermer();
          if (entrer) entrer(true);
        },
        [m, entrer] {
          if (m) m->fermer();
          if (entrer) entrer(false);
        });
  } else if (compte && compte->session() && a.ouvrirCompte) {
    const auto& s = *compte->session();
    // A name that is empty or only spaces gives way to the e-mail address, so the row is never
    // blank for want of a name.
    auto* l = ligne(menu, QStringLiteral("account_circle"), s.nom.trimmed().isEmpty() ? s.email : s.nom,
                    a.ouvrirCompte);
    l->setObjectName(QStringLiteral("menu-compte"));
    r << l;
  }

  r << new TmGroupeMenu(texteIu("Projets et questionnaires", "Projects and questionnaires"));
  r << ligne(menu, QStringLiteral("add"), texteIu("Nouveau projet", "New project"), a.nouveauProjet);
  r << ligne(menu, QStringLiteral("note"), texteIu("Créer un questionnaire", "Create a questionnaire"),
             a.creerQuestionnaire);
  // Copied out of the structure, since the lambdas below outlive the reference to it.
  auto allerA = a.allerA;
  r << ligne(menu, QStringLiteral("dashboard"), texteIu("Modèles", "Templates"), [allerA] {
    // The title is passed as a function, so it can be worked out again in the language of the
    // moment.
    if (allerA) allerA([] { return texteIu("Modèles", "Templates"); });
  });
  r << ligne(menu, QStringLiteral("upload_file"), texteIu("Ouvrir un fichier", "Open a file"), a.ouvrirFichier);
  if (a.ouvrirAssistant)
    r << ligne(menu, QStringLiteral("auto_awesome"), texteIu("Assistance avec IA", "AI assistance"), a.ouvrirAssistant);

  r << new TmGroupeMenu(texteIu("Réglages et aide", "Settings and help"));
  // Leads to the same place as the account row and, unlike it, needs no session.
  if (a.ouvrirCompte) r << ligne(menu, QStringLiteral("settings"), texteIu("Paramètres", "Settings"), a.ouvrirCompte);
  r << ligne(menu, QStringLiteral("book"), texteIu("Guide et documentation", "Guide and documentation"), [allerA] {
    if (allerA) allerA([] { return QStringLiteral("Guide"); });
  });
  auto* apropos = ligne(menu, QStringLiteral("info"), texteIu("À propos", "About"), a.ouvrirAPropos);
  apropos->setObjectName(QStringLiteral("menu-apropos"));
  r << apropos;

  // The chooser sits at the start of its own line.
  auto* rangee = new QWidget;
  auto* h = new QHBoxLayout(rangee);
  h->setContentsMargins(TmEcart::normal, TmEcart::petit, TmEcart::normal, TmEcart::petit);
  QPointer<TmMenuApplication> m(&menu);
  // The callback closes the menu, whose labels were built in the earlier language.
  h->addWidget(compte_page::choixLangue(a.langue, [m] {
    if (m) m->fermer();
  }));
  // The stretch takes the spare width and keeps the chooser at the start.
  h->addStretch(1);
  r << rangee;
  return r;
}

// The actions are taken by value and moved into the builder, which therefore owns them however
// late it is called.
QCoro::Task<> menuPrincipal(QWidget* contexte, ActionsMenuPrincipal actions) {
  // Not a coroutine of its own: the caller may drop the task while the menu is open.
  return tmOuvrirMenu(contexte, [actions = std::move(actions)](TmMenuApplication& menu) {
    return lignesMenuPrincipal(menu, actions);
  });
}

}  // namespace tessamuro

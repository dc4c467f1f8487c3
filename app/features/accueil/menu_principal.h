// The home screen's application menu: the account block, the project and
// questionnaire commands, settings and help, and the interface language.
// The rows are built when the menu opens, so they show the state of that
// moment; every row closes the menu before it acts.
#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tessamuro {

class CompteSupabase;
class ReglageLangue;
class TmMenuApplication;

// What the menu's rows do; an empty action only closes the menu.
struct ActionsMenuPrincipal {
  // The account object; the account block needs it and a configured backend.
  CompteSupabase* compte = nullptr;
  ReglageLangue* langue = nullptr;
  std::function<void()> nouveauProjet;
  std::function<void()> creerQuestionnaire;
  // Shows the destination whose label the function gives in the current language.
  std::function<void(std::function<QString()> libelle)> allerA;
  std::function<void()> ouvrirFichier;
  // Absent when there is no assistant: the row is left out.
  std::function<void()> ouvrirAssistant;
  // Absent while there is no account screen: its rows are left out.
  std::function<void()> ouvrirCompte;
  // Opens the sign-in screen, on account creation when true; absent while
  // there is no sign-in screen (no invitation then).
  std::function<void(bool creation)> entrer;
  std::function<void()> ouvrirAPropos;
};

QList<QWidget*> lignesMenuPrincipal(TmMenuApplication& menu, const ActionsMenuPrincipal& actions);

// Opens the menu over the window of `contexte`; completes once it has closed.
QCoro::Task<> menuPrincipal(QWidget* contexte, ActionsMenuPrincipal actions);

}  // namespace tessamuro

// The screens that the home screen shows but other parts of the application
// make: the sign-in screen, the account screen and the AI assistant screen.
// The home screen receives one factory per screen; a build that lacks a
// screen passes none, and the home screen then offers nothing that leads to
// it (without the assistant's factory there is no assistant at all).
// Rule kept: a screen made by a factory calls `fermer` when the user leaves
// it; the home screen then removes it and resumes the flow that waited for it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <coroutine>
#include <functional>
#include <optional>

namespace tessamuro {

class Appareil;
class AssistantSupabase;
class CompteSupabase;
class DepotProjets;
class ReglageApparence;
class ReglageDesign;
class ReglageLangue;
class ReglageMalvoyant;
class ServiceIa;

// The sign-in screen, opened on sign-in or on account creation, with an
// optional sentence shown on top that says why it is asked.
struct EntreesEntree {
  CompteSupabase* compte = nullptr;
  bool creation = false;
  QString raison;
};

// The account and settings screen.
struct EntreesCompte {
  CompteSupabase* compte = nullptr;
  Appareil* appareil = nullptr;
  ReglageLangue* langue = nullptr;
  ReglageMalvoyant* malvoyant = nullptr;
  ReglageDesign* design = nullptr;
  ReglageApparence* apparence = nullptr;
};

// The AI assistant screen, opened from the home screen (no path) or for one
// project (its path).
struct EntreesAssistant {
  Appareil* appareil = nullptr;
  DepotProjets* projets = nullptr;
  CompteSupabase* compte = nullptr;
  AssistantSupabase* assistant = nullptr;
  // The AI task client, handed on to the AI documents screen; may be none.
  ServiceIa* ia = nullptr;
  // The folder of standalone questionnaires; a store is made over it at each use.
  QString questionnaires;
  std::optional<QString> chemin;
  // The subject the assistant starts on ("questionnaire" for a project).
  std::optional<QString> partie;
  // The first request, sent at once.
  std::optional<QString> demande;
  // Opens what the assistant created: a standalone questionnaire when `seul`,
  // else a project of the folder. Given only when no path is given.
  std::function<void(const QString& chemin, bool seul)> ouvrir;
};

template <typename E>
using FabriqueEcran = std::function<QWidget*(const E& entrees, std::function<void()> fermer)>;

// Awaits the destruction of a widget; the waiting flow resumes from the event
// loop, never inside the destruction, so that a flow resumed while its screen
// is being torn down sees that screen gone.
struct AttenteFermeture {
  QPointer<QObject> objet;

  bool await_ready() const noexcept { return !objet; }
  void await_suspend(std::coroutine_handle<> suite);
  void await_resume() const noexcept {}
};

}  // namespace tessamuro

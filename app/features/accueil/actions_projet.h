// The actions of a project card's menu, run on the project file without
// opening the project page: pin, rename, duplicate, lock with a code or
// remove it, protect against deletion, mark completed, the change history,
// the full export (ZIP or PDF) and deletion with its proof. The home screen
// owns one `ActionsProjet` and gives it what the actions need of it; every
// action checks after each wait that the home screen still exists.
#pragma once

#include "design/genres.h"
#include "design/menus.h"
#include "donnees/export_complet.h"
#include "features/accueil/suppression_projet.h"
#include "features/projet/renommer_dialogue.h"
#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class Appareil;

// The words of the full export in the current language.
MotsExportComplet motsExportCourants();

struct ContexteActions {
  // The home screen: once it is gone, an action stops where it is.
  QPointer<QWidget> ecran;
  DepotProjets* projets = nullptr;
  Appareil* appareil = nullptr;
  CompteSuppression compte;
  // The home screen's one message (none removes it).
  std::function<void(const std::optional<QString>&, TmGenreAlerte)> dire;
  // Reloads the project list.
  std::function<void()> charger;
  // One open-run-close of the project's file; false (and the damaged-file
  // message shown) when it did not run to its end. Required.
  std::function<bool(const ResumeProjet&, const std::function<void(FichierProjet&)>&)> avec;
  // The opening code, asked when the project has one; true once given.
  std::function<bool(const ResumeProjet&)> codeDonne;
  // One code check of the deletion proof, counted with the opening's tries.
  std::function<ReponseCode(const ResumeProjet&, const QString&)> verifierCode;
  // Stores a new opening code (the home screen may record who set it).
  std::function<void(FichierProjet&, const QString&)> poserVerrou;
  // Shows a page over the home screen, and takes it away.
  std::function<void(QWidget*)> montrer;
  std::function<void(QWidget*)> retirer;
  // The save dialog (suggested name): the path chosen, none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>(QString)> emplacement;
  // The full export; when absent, the menu offers no export (and an export
  // asked all the same reports that it failed). It runs on a worker.
  ExporteurComplet exporteur;
  // The dialogs, replaceable in tests.
  std::function<std::optional<QString>(const QString& nom)> demanderNouveauNom;
  std::function<std::optional<QString>()> demanderNouveauCode;
  std::function<bool(const ResumeProjet&, PreuveSuppression)> confirmerSuppression;
  std::function<void(const QString& titre, const QString& texte)> informer;
};

// Held by the home screen and destroyed with it: its menu entries and the
// export that waits for the save dialog point to it.
class ActionsProjet {
 public:
  explicit ActionsProjet(ContexteActions contexte);
  // The menu entries and dialogs keep a pointer to it.
  ActionsProjet(const ActionsProjet&) = delete;
  ActionsProjet& operator=(const ActionsProjet&) = delete;

  // The entries of a project's menu, in order: ten, or eight without an exporter.
  QList<TmEntreeMenu> menu(const ResumeProjet& projet);

  void epingler(const ResumeProjet& projet);
  void renommer(const ResumeProjet& projet);
  void dupliquer(const ResumeProjet& projet);
  void poserCode(const ResumeProjet& projet);
  void retirerCode(const ResumeProjet& projet);
  void protegerSuppression(const ResumeProjet& projet);
  void marquerTermine(const ResumeProjet& projet);
  // Shows the history page; the list is reloaded when the user leaves it.
  void historique(const ResumeProjet& projet);
  // Asks where to save first, then writes the export on a worker while the
  // window goes on; the file appears only once complete.
  QCoro::Task<> exporter(ResumeProjet projet, bool zip);
  void supprimer(const ResumeProjet& projet);

  // Shows the message, when there is one, then reloads the list.
  void apres(const std::optional<QString>& message);

  ContexteActions& contexte() { return c_; }

 private:
  bool present() const { return !c_.ecran.isNull(); }
  QString abime() const;

  ContexteActions c_;
};

namespace options_projet {
// A new six-digit code typed twice, or none when cancelled.
std::optional<QString> demanderNouveauCode(QWidget* parent);
}  // namespace options_projet

class PoserCodeDialogue : public TmDialogue {
  Q_OBJECT
 public:
  explicit PoserCodeDialogue(QWidget* parent);
  void valider();
  TmControleurTexte* premier() const { return premier_; }
  TmControleurTexte* second() const { return second_; }
  TmChamp* champSecond() const { return champSecond_; }
  const std::optional<QString>& resultat() const { return resultat_; }

 private:
  TmControleurTexte* premier_;
  TmControleurTexte* second_;
  TmChamp* champSecond_;
  std::optional<QString> resultat_;
};

}  // namespace tessamuro

// The screen of one open project file. The page never keeps the file open:
// each read or write opens it, does one thing and closes it again, also on
// failure. It reads the project when it starts, owns the questionnaire
// editor state it makes and disposes of it (which saves pending changes)
// when it closes; a file that cannot be read shows the error view instead
// of any layout.
//
// Only the questionnaire-only mode is drawn here: a standalone questionnaire
// shows its questionnaire step alone, in a desktop layout from 1024 logical
// pixels and a compact one below; the design setting's simple layouts show
// the same page.
//
// Pages opened from the project (preview, one question, the findings) are
// stacked over it and closed by their own back button.
#pragma once

#include "design/barres.h"
#include "features/partage/partage_page.h"
#include "projet/erreur_projet.h"
#include "projet/resume_projet.h"
#include "questionnaire/modele.h"
#include "questionnaire/modeles_prets.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;
class QTimer;

namespace tessamuro {

class Appareil;
class EditeurEtat;
class ServiceIa;
class TmBarreHaute;
class TmBouton;

// What the project page is given.
struct EntreesProjetPage {
  QString chemin;
  bool questionnaireSeul = false;
  bool nouveauDesign = false;
  // For a standalone questionnaire: moves it into the folder of projects.
  std::function<void()> enFaireUnProjet;
  // Opens the AI assistant for a project (its path, a first request, a
  // subject) and completes when it is closed; absent when there is no assistant.
  std::function<QCoro::Task<>(const QString& chemin, std::optional<QString> demande, std::optional<QString> partie)>
      assistantIa;
  // The project team's sharing screen; absent without a backend. The
  // questionnaire-only mode drawn here offers no way to it.
  PartagePage::Fabrique partage;
  // Pickers and printing; without them nothing is picked or printed.
  Appareil* appareil = nullptr;
  ServiceIa* ia = nullptr;
};

class ProjetPage : public QWidget {
  Q_OBJECT

 public:
  // `fermer` closes the page and gives the screen back to whoever opened it.
  ProjetPage(EntreesProjetPage entrees, std::function<void()> fermer, QWidget* parent = nullptr);
  ~ProjetPage() override;

  // Absent when the project could not be read: the error view is shown.
  const std::optional<ResumeProjet>& resume() const { return resume_; }
  EditeurEtat* editeur() const { return editeur_.get(); }
  int versionPubliee() const { return versionPubliee_; }
  bool compact() const { return compact_; }
  // The page stacked over the project (preview, question, findings), if any.
  QWidget* pageOuverte() const;

  // The steps of the page's mode, as navigation destinations.
  QList<TmDestination> etapes() const;
  // The status line of the questionnaire step.
  QString etatDuQuestionnaire() const;

  // --- Actions of the questionnaire step ---------------------------------------------
  // Makes the first questionnaire: the one given, else a template's, else a blank one.
  void commencer(const std::optional<ModelePret>& modele, std::optional<Questionnaire> questionnaire = std::nullopt);
  void choisirModele();
  QCoro::Task<> importerXlsform();
  void apercu();
  QCoro::Task<> imprimerQuestionnaire();
  void ouvrirQuestion(const QString& questionId);
  void ouvrirPoints();
  void renommer();
  void publier();
  // Saves, opens the AI assistant on the file, then reads the questionnaire
  // it may have changed; the unfolded sections stay unfolded.
  QCoro::Task<> assistance();
  // Saves pending changes and closes the page.
  void retour();

  // --- Dialogs, replaceable in tests --------------------------------------------------
  // The trimmed new name; none when cancelled, blank or unchanged.
  std::function<std::optional<QString>(const QString& nom)> demanderNouveauNom;
  // True: turn the standalone questionnaire into a project.
  std::function<bool()> demanderPublierSeul;
  std::function<std::optional<ModelePret>()> demanderModele;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void lire();
  void creerEditeur(Questionnaire questionnaire, int version);
  void remplacer(std::unique_ptr<EditeurEtat> ancien);
  void reconstruire();
  // The status line and the actions that follow the editor state.
  void actualiserEntete();
  QWidget* erreur();
  QWidget* bureau();
  QWidget* compactVue();
  QWidget* barreLaterale();
  QWidget* debut();
  QWidget* contenu(bool compact);
  void montrer(QWidget* page);
  void fermerPageOuverte();

  EntreesProjetPage entrees_;
  std::function<void()> fermer_;
  std::optional<ResumeProjet> resume_;
  // Why the file could not be read, when it could not.
  std::optional<RaisonErreurProjet> refus_;
  std::unique_ptr<EditeurEtat> editeur_;
  // Editor states replaced while the page lives: disposed at once, freed
  // with the page, as views being deleted may still stop listening to them.
  std::vector<std::unique_ptr<EditeurEtat>> remplaces_;
  int versionPubliee_ = 0;
  bool compact_ = false;
  QStackedLayout* pile_;
  QWidget* vue_ = nullptr;
  // Rebuilds after the event that asked for it: the control pressed may be
  // part of what the rebuild replaces.
  QTimer* minuterie_;
  QTimer* minuterieEntete_;
  QPointer<TmBarreHaute> barre_;
  QPointer<TmBouton> boutonApercu_;
  QPointer<TmBouton> boutonPublier_;
};

}  // namespace tessamuro

// The root of the interface. It turns the four settings into the theme, the
// language and the layout of every screen, and rebuilds at once when one of
// them changes; the home screen sits inside the close guard for the whole run.
#pragma once

#include "appareil_reel.h"
#include "projet/depot_projets.h"
#include "reglages.h"
#include "serveur/compte_supabase.h"
#include "serveur/assistant_supabase.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/entretiens_supabase.h"
#include "serveur/ia_supabase.h"
#include "serveur/partage_supabase.h"
#include "systeme/fichiers_recus.h"

#include <QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace tessamuro {

class ApparenceSysteme;
class ModeVocal;
class GardienFermeture;
class TmTheme;

// Everything the start-up made, owned by the application object.
struct ObjetsDuLancement {
  std::unique_ptr<DepotProjets> depot;
  QString dossierProjets;
  std::unique_ptr<AppareilReel> appareil;
  std::unique_ptr<CoffreSysteme> coffre;
  std::unique_ptr<CompteSupabase> compte;
  // Team sharing; only with a backend.
  std::unique_ptr<PartageSupabase> partage;
  // Online collection and the questionnaire exchange; only with a backend.
  std::unique_ptr<CollecteEnLigneSupabase> collecteEnLigne;
  // The interviews exchanged by synchronisation; only with a backend.
  std::unique_ptr<EntretiensSupabase> entretiens;
  std::unique_ptr<ReglageLangue> langue;
  std::unique_ptr<ReglageMalvoyant> malvoyant;
  std::unique_ptr<ReglageDesign> design;
  std::unique_ptr<ReglageApparence> apparence;
  std::unique_ptr<FichiersRecus> recus;
  std::unique_ptr<LanceurProcessus> lanceur;
  // The registrations started and not awaited; kept alive until they end.
  std::vector<QCoro::Task<>> enArrierePlan;
};

class TessamuroApp : public QWidget {
  Q_OBJECT

 public:
  explicit TessamuroApp(ObjetsDuLancement objets, QWidget* parent = nullptr);
  ~TessamuroApp() override;

  // The theme in force for these settings and this window width.
  static TmTheme themePour(bool malvoyant, Apparence apparence, bool systemeSombre, bool nouveauDesign, int largeur);
  // Low vision enlarges text to at least 1.3 times; an unknown factor gives 1.3.
  static double echelleTexte(double echelleSysteme, bool malvoyant);

  GardienFermeture* gardien() const { return gardien_; }
  // The voice mode around every screen while low vision is on, else none.
  ModeVocal* modeVocal() const { return modeVocal_; }
  // The AI task client, made only over a complete backend configuration.
  ServiceIa* ia() const { return ia_.get(); }
  // The assistant client, made under the same condition.
  AssistantSupabase* assistant() const { return assistant_.get(); }
  ObjetsDuLancement& objets() { return objets_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void reconstruire();
  void appliquerTheme();
  // Wraps the screens in the voice mode, or takes them out of it, as the
  // low-vision setting says; the voice mode lives as long as the setting.
  void appliquerModeVocal();
  QWidget* accueil();

  ObjetsDuLancement objets_;
  std::unique_ptr<ServiceIaSupabase> ia_;
  std::unique_ptr<AssistantSupabase> assistant_;
  ApparenceSysteme* apparenceSysteme_;
  GardienFermeture* gardien_;
  ModeVocal* modeVocal_ = nullptr;
  bool compactApplique_ = false;
};

}  // namespace tessamuro

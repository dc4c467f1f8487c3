// The sampling screen: the project's sampling plan written on five tabs
// (technique, size, strata and draw, quotas, weighting), saved at every
// change.
//
// Rules kept here:
// - the project file is opened for one operation (reading at opening, each
//   save, each recruitment, logging a draw) and closed on every path; a
//   project or file-system error sets the error flag, which stays for the
//   screen's life, and the plan on screen stays the last one saved;
// - the data table and the recruitment chain are read once, at opening (the
//   chain again after each recruitment): interviews finished meanwhile are
//   seen at the next opening;
// - the engine is asked synchronously each time a tab that needs it is
//   built, and nothing is cached; without the engine library the inputs stay
//   usable and the computed parts are left out;
// - a typed number is read by `indicateurs_page::lireNombre`: trimmed,
//   ordinary spaces removed, a decimal comma accepted; anything else, a
//   no-break space, infinity and not-a-number included, is no number;
// - a keystroke rebuilds only what depends on the typed fields, so typing
//   keeps its field and its focus.
#pragma once

#include "echantillon/boule.h"
#include "echantillon/echantillon_textes.h"
#include "echantillon/plan.h"
#include "systeme/json_souple.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QVBoxLayout;

namespace tessamuro {

class MoteurNatif;
class ServiceIa;
class Tableau;
class TmBarreHaute;
class TmControleurTexte;
class TmOnglets;
struct Recensement;
struct Variable;

// The tabs, in their order.
enum class OngletEchantillon { technique, taille, tirage, quotas, ponderation };

namespace echantillon_page {

// "Aléatoire simple" / "Simple random", …: one name of a technique for every
// screen (the sampling screen, the collection dashboard, the analysis).
using echantillon_textes::nomTechnique;
// What a technique implies, in one sentence.
QString effetTechnique(Technique technique);

// A field's text: empty for none, else the value with exactly that many
// decimals, the point written as a comma whatever the language.
QString ecrire(std::optional<double> valeur, int decimales = 0);
// A percentage typed in a field, as a fraction, when it reads as a number
// from `minimum` to `maximum` (both included); else none.
std::optional<double> pourcent(const QString& texte, double maximum, double minimum = 0);

// The texts of the six size fields.
struct ChampsTaille {
  QString marge, population, proportion, nonReponse, tailleGrappe, rho;
};
// The plan with the size fields read into it: a value out of its range keeps
// the plan's (the population and the cluster size are cleared instead).
PlanEchantillon lireChampsTaille(const PlanEchantillon& plan, const ChampsTaille& champs);
// The fields as the plan fills them at opening: "5,0", "", "50", "0", "", "0,05".
ChampsTaille champsTaille(const PlanEchantillon& plan);

// The number of answers received: rows of kept interviews (not drafts, no
// refused consent); 0 without a table.
qint64 reponsesRecues(const Tableau* tableau);
// The engine requests of the size tab, their keys in the engine's order. The
// margin request only for at least one answer.
std::string requeteTaille(const PlanEchantillon& plan);
std::optional<std::string> requeteMarge(const PlanEchantillon& plan, qint64 recues);
// The allocation of the plan's target between its strata.
std::string requeteRepartition(const PlanEchantillon& plan);

// The target of each usable category typed as a number above 0, rounded half
// away from zero, in category order.
QList<QPair<QString, qint64>> ciblesTapees(const QList<QPair<QString, QString>>& textes);
// The share of each usable category typed as a number above 0, as typed.
QList<QPair<QString, double>> partsTapees(const QList<QPair<QString, QString>>& textes);
// The cap typed, kept only from 1 on.
std::optional<double> plafondTape(const QString& texte);

// One row of the saturation benchmarks.
struct RepereSaturation {
  QString situation;
  QString entretiens;
  QString reference;
};
QList<RepereSaturation> reperesSaturation();
// The distinct references in row order, joined by " ; ".
QString lignesReferences();

// The most numbers one draw gives on screen.
inline constexpr qint64 tirageMax = 100000;

// "1 200,5" for a stratum of 1200.5, "1 200" for 1200.
QString tailleStrate(double taille);

}  // namespace echantillon_page

class EchantillonPage : public QWidget {
  Q_OBJECT

 public:
  struct Entrees {
    QString chemin;
    // The AI writing of the justification; none without a backend.
    ServiceIa* ia = nullptr;
    // The project's identifier when it is shared, else none.
    std::optional<QString> projetId;
    QString projetNom;
    // The engine; the process-wide binding when not given.
    std::function<const MoteurNatif*()> moteur;
    // Whether to ask for the census figures at opening (tests give them).
    bool chargerRecensement = true;
  };

  explicit EchantillonPage(Entrees entrees, QWidget* parent = nullptr);
  ~EchantillonPage() override;

  OngletEchantillon onglet() const { return onglet_; }
  const PlanEchantillon& plan() const { return plan_; }
  bool erreur() const { return erreur_; }
  bool large() const { return large_; }
  const std::optional<QString>& message() const { return message_; }
  const Tableau* tableau() const { return tableau_.get(); }
  const boule::Chaine& chaine() const { return chaine_; }
  const QList<qint64>& tires() const { return tires_; }
  const std::optional<QString>& erreurTirage() const { return erreurTirage_; }
  // The engine requests sent by the last build of the tab, in order.
  const QList<std::string>& requetes() const { return requetes_; }
  TmBarreHaute* barre() const { return barre_; }

  // The census figures, when they arrive.
  void setRecensement(std::shared_ptr<const Recensement> recensement);

  // What the controls do.
  void choisirOnglet(OngletEchantillon onglet);
  void choisirTechnique(const QString& nom);
  void choisirNiveau(double niveau);
  // Keeps the computed size as the project's target.
  void retenir(qint64 taille);
  void ajouterStrate();
  void retirerStrate(qsizetype index);
  // "regions", "sexe" or "milieu".
  void strates(const QString& genre);
  void tirer(qint64 population);
  void choisirVariableQuotas(const QString& id);
  void choisirVariablePonderation(const QString& id);
  // Records who recruited a person; none makes it a seed.
  void choisirRecruteur(const QString& repondant, const std::optional<QString>& recruteur);
  // Closes the screen (the back button and the system's back action).
  void fermer();

 signals:
  void fermee();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  // Opening and saving.
  void _lire();
  void remplirChamps();
  bool avecFichier(const std::function<void(FichierProjet&)>& operation);
  // Saves the plan; on success it becomes the screen's plan and the message
  // is the one given (none clears it). The header and the alerts follow.
  bool _garder(const PlanEchantillon& plan, std::optional<QString> message = std::nullopt);
  void _remplir(QHash<QString, TmControleurTexte*>& champs, const QList<QPair<QString, QString>>& textes);
  TmControleurTexte* champCategorie(QHash<QString, TmControleurTexte*>& champs, const QString& code);
  const MoteurNatif* moteur();
  Json demander(const std::string& requete);

  // Building.
  void reconstruire();
  QWidget* contenu();
  // The subtitle and the alerts over the tab, after a save.
  void actualiserEntete();
  QList<QWidget*> alertes();
  void remplirZone(QPointer<QWidget>& zone, const std::function<QList<QWidget*>()>& blocs);

  // The technique and size tabs (echantillon_technique.cpp).
  QList<QWidget*> _technique();
  QWidget* _recrutement();
  QList<QWidget*> _taille();
  QList<QWidget*> resultatsTaille();
  void _tailleChangee();
  QWidget* _saturation(bool large);

  // The strata and draw tab (echantillon_strates.cpp).
  QList<QWidget*> _tirage(bool large);
  QList<QWidget*> repartition(bool large);

  // The quotas and weighting tabs (echantillon_quotas.cpp).
  QList<const Variable*> _qualitatives() const;
  // One row per usable category: its label, then its field.
  QList<QWidget*> lignesCategories(const Variable& variable, QHash<QString, TmControleurTexte*>& champs,
                                   const QString& libelle, const QString& prefixe, const std::function<void()>& change);
  QList<QWidget*> _quotas();
  QList<QWidget*> avancement();
  void _quotasChanges(const QString& variable);
  QList<QWidget*> _ponderation();
  QList<QWidget*> resultatPonderation();
  void _ponderationChangee(const QString& variable);

  Entrees entrees_;
  OngletEchantillon onglet_ = OngletEchantillon::technique;
  PlanEchantillon plan_;
  std::unique_ptr<Tableau> tableau_;
  bool erreur_ = false;
  boule::Chaine chaine_;
  std::optional<QString> message_;
  // The twelve fields.
  TmControleurTexte *population_, *marge_, *proportion_, *nonReponse_, *tailleGrappe_, *rho_, *justification_;
  TmControleurTexte *source_, *plafond_;
  TmControleurTexte *nomStrate_, *tailleStrate_, *aTirer_;
  QHash<QString, TmControleurTexte*> champsQuotas_;
  QHash<QString, TmControleurTexte*> champsParts_;
  QList<qint64> tires_;
  std::optional<QString> erreurTirage_;
  std::shared_ptr<const Recensement> recensement_;
  std::optional<const MoteurNatif*> moteur_;
  QList<std::string> requetes_;
  bool large_ = true;
  // Set while the fields are filled from the plan: their changes are no edits.
  bool remplissage_ = false;

  TmBarreHaute* barre_;
  TmOnglets* onglets_;
  QVBoxLayout* colonne_;
  QPointer<QWidget> contenu_;
  // The parts a keystroke refreshes.
  QPointer<QWidget> zoneAlertes_, zoneTaille_, zoneQuotas_, zonePonderation_;
};

}  // namespace tessamuro

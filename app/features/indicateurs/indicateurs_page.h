// The indicators screen: the Net Promoter Score, a satisfaction rate, a
// customer-effort rate and a prevalence, each with its confidence interval and
// an optional breakdown; the importance-satisfaction matrix; the achievement
// rate of a logical framework.
//
// Rules kept:
// - it reads the analysis state's workshop (so the data filters apply) and
//   changes nothing in the project: every choice lives as long as the page;
// - the engine is asked again at each build, synchronously and uncached;
// - a threshold or framework value that does not read as a finite number is
//   no error: nothing is asked until it does;
// - editing a field rebuilds only what depends on it, so typing keeps its
//   field and its focus.
#pragma once

#include "features/analyse/analyse_etat.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace tessamuro {

class AppLocalizations;
class TmControleurTexte;
class TmOnglets;
class TmBarreHaute;

enum class OngletIndicateurs { nps, satisfaction, effort, prevalence, matrice, cadre };

// One criterion of the matrix: its importance and satisfaction variables.
struct Critere {
  std::optional<QString> importance;
  std::optional<QString> satisfaction;
};

namespace indicateurs_page {

// A number typed by a person: trimmed, spaces removed, "," read as ".";
// none for anything else and for a value that is not finite ("1e999").
std::optional<double> lireNombre(const QString& texte);
// An NPS score or bound with no decimal, "+" in front from +1 up (rounded
// halves away from zero): 35.4 → "+35", 0.4 → "0", −12.6 → "−13".
QString ecrireScore(const AppLocalizations& m, double score);

QString nomOnglet(OngletIndicateurs onglet);
Indicateur indicateurDe(OngletIndicateurs onglet);
// The help line shown above a tab's content.
QString aide(OngletIndicateurs onglet);
// The name of a zone of the matrix.
QString nomZone(const QString& zone);

}  // namespace indicateurs_page

class IndicateursPage : public QWidget {
  Q_OBJECT

 public:
  IndicateursPage(AnalyseEtat& etat, std::function<void()> retour, QWidget* parent = nullptr);
  ~IndicateursPage() override;

  OngletIndicateurs onglet() const { return onglet_; }
  bool large() const { return large_; }
  const QMap<OngletIndicateurs, QString>& etudiees() const { return etudiees_; }
  const std::optional<QString>& detail() const { return detail_; }
  const std::optional<QString>& cas() const { return cas_; }
  const QList<Critere>& criteres() const { return criteres_; }
  TmControleurTexte& seuilSatisfaction() const { return *seuilSatisfaction_; }
  TmControleurTexte& seuilEffort() const { return *seuilEffort_; }
  TmControleurTexte& reference() const { return *reference_; }
  TmControleurTexte& cible() const { return *cible_; }
  TmControleurTexte& atteinte() const { return *atteinte_; }

  // What the controls do; each rebuilds the page.
  void choisirOnglet(OngletIndicateurs onglet);
  void choisirEtudiee(const QString& id);
  void choisirDetail(const std::optional<QString>& id);
  void choisirCas(const QString& code);
  void choisirCritere(qsizetype i, bool importance, const QString& id);
  void ajouterCritere();
  void retirerCritere(qsizetype i);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void reconstruire();
  // Refills what depends on the typed fields only.
  void remplirResultat();
  // The place of that part, filled.
  QWidget* zoneResultat();
  QWidget* contenu();
  QWidget* _simple(const Atelier& atelier);
  QList<QWidget*> resultatSimple(const Atelier& atelier);
  QWidget* _matrice(const Atelier& atelier);
  QWidget* _cadre();
  QList<QWidget*> resultatCadre();

  QPointer<AnalyseEtat> etat_;
  std::function<void()> retour_;

  OngletIndicateurs onglet_ = OngletIndicateurs::nps;
  QMap<OngletIndicateurs, QString> etudiees_;
  std::optional<QString> detail_;
  std::optional<QString> cas_;
  QList<Critere> criteres_{Critere{}, Critere{}};
  TmControleurTexte* seuilSatisfaction_;
  TmControleurTexte* seuilEffort_;
  TmControleurTexte* reference_;
  TmControleurTexte* cible_;
  TmControleurTexte* atteinte_;

  bool large_ = false;
  bool remplissage_ = false;
  TmBarreHaute* barre_;
  TmOnglets* onglets_;
  QVBoxLayout* colonne_;
  QWidget* contenu_ = nullptr;
  QPointer<QWidget> zoneResultat_;
};

}  // namespace tessamuro

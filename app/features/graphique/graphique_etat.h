// The live state of the chart screen: the settings the user chose and a
// message, over the current result of the analysis step. It follows the
// analysis state and passes each of its notifications on, so the preview is
// redrawn whenever the result changes; the settings outlive the results (a
// typed title stays), while the type falls back to the new result's first
// allowed type whenever the chosen one is not allowed, and comes back when it
// is allowed again.
//
// The analysis screen sits above the chart screen in the screens' order (the
// chart's file-name rule serves screens below it), so the state reads the
// analysis state through the four readers it takes (`Suivi`); the template
// constructor builds them from the analysis state where the caller has it.
#pragma once

#include "design/genres.h"
#include "donnees/tableau.h"
#include "moteur/atelier.h"
#include "moteur/resultat.h"
#include "resultats/graphique.h"
#include "resultats/recette.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

namespace tessamuro {

// A transient message of the chart screen, shown in an alert of its kind.
struct MessageGraphique {
  QString texte;
  TmGenreAlerte genre = TmGenreAlerte::information;
  bool operator==(const MessageGraphique&) const = default;
};

class GraphiqueEtat : public QObject {
  Q_OBJECT

 public:
  // What the chart reads of the analysis step, at each call: its data table,
  // its current result (none while there is none), its recipe and a workshop
  // over the rows shown (none without engine or table).
  struct Suivi {
    std::function<const Tableau*()> tableau;
    std::function<const Resultat*()> resultat;
    std::function<Recette()> recette;
    std::function<std::optional<Atelier>()> atelier;
  };

  // Follows `analyse` (an AnalyseEtat) until disposed or destroyed.
  template <class Analyse>
    requires std::derived_from<Analyse, QObject>
  explicit GraphiqueEtat(Analyse& analyse, QObject* parent = nullptr) : GraphiqueEtat(suiviDe(analyse), parent) {
    abonnement_ = connect(&analyse, &Analyse::changed, this, &GraphiqueEtat::suivre);
  }
  // Reads through `suivi`; the caller reports each change with `suivre`.
  explicit GraphiqueEtat(Suivi suivi, QObject* parent = nullptr) : QObject(parent), suivi_(std::move(suivi)) {}

  const Reglages& reglages() const { return reglages_; }
  const std::optional<MessageGraphique>& message() const { return message_; }

  // The chart types the current result allows, the proposed one first.
  std::vector<TypeGraphique> types() const;
  // The settings' type when allowed, else the first allowed one.
  std::optional<TypeGraphique> type() const;
  Recette recette() const;
  const Tableau* tableau() const;
  const Resultat* resultat() const;
  // The chart data of the current result and type; none when something is
  // missing or the engine refused a box summary. Kept until the next
  // notification of the analysis step, so the engine is asked once.
  std::optional<DonneesGraphique> donnees() const;
  // The settings with the type actually shown, for a chart kept for the report.
  Reglages reglagesGardes() const;

  void regler(const Reglages& reglages);
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void fermerMessage();
  // Stops following the analysis step.
  void dispose();
  // A notification of the analysis step: the chart data are read again and
  // the listeners told.
  void suivre();

 signals:
  void changed();

 private:
  template <class Analyse>
  static Suivi suiviDe(Analyse& analyse) {
    QPointer<Analyse> a(&analyse);
    return Suivi{
        [a]() -> const Tableau* { return a && a->etatDonnees().tableau() ? &*a->etatDonnees().tableau() : nullptr; },
        [a]() -> const Resultat* { return a && a->resultat() ? &*a->resultat() : nullptr; },
        [a] { return a ? a->recette() : Recette{}; },
        [a] { return a ? a->atelier() : std::nullopt; },
    };
  }

  Suivi suivi_;
  QMetaObject::Connection abonnement_;
  Reglages reglages_;
  std::optional<MessageGraphique> message_;
  // The chart data computed for a type since the last notification.
  mutable std::optional<std::pair<TypeGraphique, std::optional<DonneesGraphique>>> donnees_;
};

}  // namespace tessamuro

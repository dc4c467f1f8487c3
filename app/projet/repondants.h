// The section of the store for respondents and answers. A respondent is
// deleted softly; every change to its row or answers stamps its modifie_le,
// which the synchronisation compares: the present, but always at least one
// microsecond after the time before, whatever the clock says. Times received
// from elsewhere (fixerDatesRepondant) are stored as given. Answers of one respondent to one
// variable are written as a whole, one row per value, each value checked
// before anything is deleted. Times from elsewhere are brought to the
// fixed-width form before they are stored or compared, so that an older
// version never passes for a newer one.
#pragma once

#include "projet/repondant.h"
#include "projet/section_projet.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <initializer_list>
#include <optional>

namespace tessamuro {

class Repondants : public SectionProjet {
 public:
  explicit Repondants(FichierProjet& fichier) : SectionProjet(fichier) {}

  // Live respondents, drafts included, by number.
  QList<Repondant> repondants();
  std::optional<Repondant> repondant(const QString& id);
  Repondant ajouterRepondant(const QString& appareil, const QString& origine);
  void terminerEntretien(const QString& id);
  void definirConsentement(const QString& id, bool consentement);
  void supprimerRepondant(const QString& id);
  // Sets the given columns ("statut = ?, fin = ?") and modifie_le of one
  // respondent in one transaction. The assignments are the caller's own SQL
  // text, never built from input; values are bound.
  void modifierRepondant(const QString& id, const QString& affectations,
                         std::initializer_list<sqlite::Valeur> valeurs);
  // Replaces the answers of one respondent to one variable. Each value is a
  // text, an integer or a finite real; several need `rangs`.
  void definirReponses(const QString& repondantId, const QString& variableId,
                       const QList<Json>& valeurs, const QString& appareil = {},
                       bool rangs = false);
  // Variable id to values in rank order, whatever the states.
  QMap<QString, QList<Json>> reponsesDe(const QString& repondantId);
  // Complete, live respondents only: respondent id to (variable id to values).
  QHash<QString, QHash<QString, QList<Json>>> toutesLesReponses();
  void definirNote(const QString& repondantId, const QString& questionId, const QString& note);
  QMap<QString, QString> notesDe(const QString& repondantId);
  // Complete, non-imported respondents changed after `depuis` (all when
  // none), deleted ones included, oldest change first.
  QList<RepondantASynchroniser> repondantsASynchroniser(const std::optional<QString>& depuis);
  void recevoirRepondant(const RepondantRecu& recu);
  std::optional<DatesRepondant> datesRepondant(const QString& id);
  void fixerDatesRepondant(const QString& id, const QString& modifieLe,
                           const std::optional<QString>& supprimeLe);
};

}  // namespace tessamuro

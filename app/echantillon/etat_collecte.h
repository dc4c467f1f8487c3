// What the collection dashboard shows of a project, read at one moment: the
// collection figures, the sampling plan, the progress of each quota group and
// the questionnaire's version numbers. Rebuilt at every reading, never stored.
#pragma once

#include "collecte/suivi.h"
#include "echantillon/plan.h"
#include "projet/fichier_projet.h"

#include <QList>
#include <QString>

namespace tessamuro {

struct EtatCollecte {
  Suivi suivi;
  PlanEchantillon planEchantillon;
  QList<SuiviQuota> lignesQuota;  // empty when the plan has no quotas
  int versionQuestionnaire = 0;   // newest version, 0 when never saved
  int versionPubliee = 0;         // newest published version, 0 when none

  // Reads the state from an open project file; its errors pass. The data
  // table is read only when the plan has quotas.
  static EtatCollecte lire(FichierProjet& projet);
  // The same in one opening of the file at `chemin`, closed on every path.
  static EtatCollecte lire(const QString& chemin);
  // The cells (respondents times variables) of the data table that lire()
  // reads for the quota groups, counted without reading it; 0 when the plan
  // has no quotas. Its errors pass.
  static qint64 cellulesDesQuotas(FichierProjet& projet);
};

}  // namespace tessamuro

/*
 * Gathers the dashboard's figures from a single project file, with the quota table, the costly
 * part, read on condition; cellulesDesQuotas tests the same condition to size that reading
 * beforehand.
 */
#include "echantillon/etat_collecte.h"

#include "donnees/tableau.h"
#include "systeme/temps.h"

#include <QDateTime>

namespace tessamuro {

EtatCollecte EtatCollecte::lire(FichierProjet& projet) {
  EtatCollecte e;
  const QList<Repondant> repondants = projet.repondants();
  // The division by 1000 brings the clock's value to the milliseconds that fromMSecsSinceEpoch
  // expects.
  e.suivi = Suivi::calculer(repondants, QDateTime::fromMSecsSinceEpoch(temps::instant() / 1000), projet.reponsesAttendues());
  e.versionQuestionnaire = projet.versionDuQuestionnaire();
  e.versionPubliee = projet.versionPubliee();
  e.planEchantillon = plan::lirePlan(projet);
  if (e.planEchantillon.quotas) e.lignesQuota = plan::suivreQuotas(Tableau::lire(projet), *e.planEchantillon.quotas);
  return e;
}

qint64 EtatCollecte::cellulesDesQuotas(FichierProjet& projet) {
  if (!plan::lirePlan(projet).quotas) return 0;
  auto& base = projet.base();
  const qint64 repondants = base.valeur(QStringLiteral("SELECT COUNT(*) FROM repondant")).entier();
  const qint64 variables = base.valeur(QStringLiteral("SELECT COUNT(*) FROM variable")).entier();
  return repondants * variables;
}

EtatCollecte EtatCollecte::lire(const QString& chemin) {
  EtatCollecte e;
  // The argument is an open project, so this picks the overload above.
  FichierProjet::avec(chemin, [&](FichierProjet& f) { e = lire(f); });
  return e;
}

}  // namespace tessamuro

// The summary of a project and the rule of its five finished steps; both only
// read the open file.
#include "projet/fichier_projet.h"
#include "projet/format.h"

namespace tessamuro {

qint64 FichierProjet::reponsesAttendues() {
  const std::optional<QString> texte = info(QStringLiteral("reponses_attendues"));
  if (!texte) return 0;
  bool ok = false;
  const qint64 n = texte->trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

std::array<bool, 5> FichierProjet::etapesFinies() {
  const qint64 r = base_.valeur(QStringLiteral("SELECT count(*) FROM repondant WHERE supprime_le IS NULL")).entier();
  const qint64 v = base_.valeur(QStringLiteral("SELECT count(*) FROM variable WHERE supprime_le IS NULL")).entier();
  const qint64 e = reponsesAttendues();
  const int p = versionPubliee();
  QSet<QString> j;
  {
    auto requete = base_.preparer(QStringLiteral(
        "SELECT DISTINCT action FROM journal WHERE action IN ('resultat_garde', 'rapport_exporte', "
        "'variable_ajoutee', 'variable_corrigee', 'mesure_choisie', 'ponderation', 'import', "
        "'reponses_importees')"));
    while (requete.suivante()) j.insert(requete.texte(0));
  }
  const bool questionnaire = p > 0 || (v > 0 && r > 0);
  const bool collecte = e >= 1 ? r >= e : r > 0;
  QSet<QString> travailDonnees = j;
  travailDonnees.remove(QStringLiteral("rapport_exporte"));
  const bool donnees = collecte && v > 0 && !travailDonnees.isEmpty();
  return {questionnaire, collecte, donnees, j.contains(QStringLiteral("resultat_garde")),
          j.contains(QStringLiteral("rapport_exporte"))};
}

ResumeProjet FichierProjet::resume() {
  // A dozen reads: under one lock.
  sqlite::LectureGroupee lecture(base_);
  ResumeProjet resume;
  const auto id = info(QStringLiteral("id"));
  const auto nomProjet = info(QStringLiteral("nom"));
  const auto modifie = info(QStringLiteral("modifie_le"));
  if (!id || !nomProjet || !modifie) {
    throw ErreurProjet(RaisonErreurProjet::abime,
                       QStringLiteral("Le projet n'a pas d'identifiant, de nom ou de date de modification : ") + chemin_);
  }
  resume.id = *id;
  resume.nom = *nomProjet;
  resume.chemin = chemin_;
  resume.modifieLe = fichier_projet::lireTemps(*modifie);
  bool ok = false;
  resume.nombreQuestions = info(QStringLiteral("nombre_questions")).value_or(QString()).trimmed().toLongLong(&ok);
  if (!ok) {
    resume.nombreQuestions =
        base_.valeur(QStringLiteral("SELECT count(*) FROM variable WHERE supprime_le IS NULL")).entier();
  }
  resume.nombreRepondants =
      base_.valeur(QStringLiteral("SELECT count(*) FROM repondant WHERE ") + QLatin1String(format::repondantCompte))
          .entier();
  resume.reponsesAttendues = reponsesAttendues();
  resume.chiffre = chiffre_;
  resume.etapes = etapesFinies();
  resume.termine = termine();
  resume.verrouille = verrouille();
  resume.protegeSuppression = protegeSuppression();
  resume.epingle = epingle();
  resume.monRole = monRole();
  lecture.terminer();
  return resume;
}

}  // namespace tessamuro

#include "main.h"

#include "app.h"
#include "design/theme.h"
#include "projet/fichier_projet.h"
#include "serveur/coffre_systeme.h"
#include "systeme/copies_ouvertes.h"
#include "systeme/dossier_temporaire.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

namespace tessamuro::main {

Environnement Environnement::duSysteme() {
  Environnement e;
  if (qEnvironmentVariableIsSet("TESSAMURO_DOSSIER")) e.variableDossier = qEnvironmentVariable("TESSAMURO_DOSSIER");
  e.documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  e.support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  e.temporaireSysteme = QDir::tempPath();
  e.lanceur = std::make_unique<LanceurQProcess>();
  return e;
}

QString dossierProjets(const std::optional<QString>& variable, const QString& documents) {
  if (variable && !variable->isEmpty()) return *variable;
  return QDir(documents).filePath(QStringLiteral("Tessamuro"));
}

QString _identifiantAppareil(const QString& dossierSupport) {
  const QString chemin = QDir(dossierSupport).filePath(QStringLiteral("appareil.txt"));
  QFile f(chemin);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly)) return fichier_projet::nouvelIdentifiant();
    const QString lu = QString::fromUtf8(f.readAll()).trimmed();
    if (!lu.isEmpty()) return lu;
    f.close();
  }
  const QString nouveau = fichier_projet::nouvelIdentifiant();
  if (!QDir().mkpath(dossierSupport)) return nouveau;
  QSaveFile ecriture(chemin);
  if (!ecriture.open(QIODevice::WriteOnly)) return nouveau;
  ecriture.write(nouveau.toUtf8());
  ecriture.commit();
  return nouveau;
}

std::unique_ptr<TessamuroApp> demarrer(const QStringList& arguments, Environnement e) {
  TmTheme::initialiser();
  ObjetsDuLancement o;
  o.recus = std::make_unique<FichiersRecus>(arguments);
  o.lanceur = std::move(e.lanceur);
  // Started, not awaited: the home shows while they run.
  o.enArrierePlan.push_back(fichiers_recus::inscrireAssociation(*o.lanceur));
  o.enArrierePlan.push_back(fichiers_recus::inscrireProtocole(*o.lanceur));
  o.dossierProjets = dossierProjets(e.variableDossier, e.documents);
  o.depot = std::make_unique<DepotProjets>(o.dossierProjets);
  const QString temporaire = dossier_temporaire::dossierApplication(e.temporaireSysteme);
  copies_ouvertes::nettoyerTemporaires(temporaire);
  o.coffre = coffre_systeme::coffreDuSysteme(e.support);
  o.compte = std::make_unique<CompteSupabase>(*o.coffre);
  // The previous session comes back from the store, without any network call.
  QCoro::waitFor(o.compte->reprendre());
  if (o.compte->config().estComplete()) {
    o.partage = std::make_unique<PartageSupabase>(*o.compte);
    o.collecteEnLigne = std::make_unique<CollecteEnLigneSupabase>(*o.compte);
    o.entretiens = std::make_unique<EntretiensSupabase>(*o.compte);
  }
  o.langue = ReglageLangue::lire(e.support);
  o.malvoyant = ReglageMalvoyant::lire(e.support);
  o.design = ReglageDesign::lire(e.support);
  o.apparence = ReglageApparence::lire(e.support);
  o.appareil = std::make_unique<AppareilReel>(temporaire, _identifiantAppareil(e.support));
  o.appareil->utiliserTranscripteur(std::make_unique<Transcripteur>(
      QDir(QCoreApplication::applicationDirPath()).filePath(transcription::nomBibliotheque()),
      QDir(e.support).filePath(QStringLiteral("whisper_models"))));
  return std::make_unique<TessamuroApp>(std::move(o));
}

std::unique_ptr<QWidget> main(const QStringList& arguments) {
  return demarrer(arguments, Environnement::duSysteme());
}

}  // namespace tessamuro::main

#include "features/accueil/accueil_etat.h"

#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include "projet/memoire_projets.h"
#include "systeme/travailleurs.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>

#include <filesystem>

namespace tessamuro {

AccueilEtat::AccueilEtat(DepotProjets& projets, QObject* parent) : QObject(parent), projets_depot_(projets) {}

DepotProjets AccueilEtat::questionnaires() const {
  return DepotProjets(QDir(projets_depot_.dossier()).filePath(QStringLiteral("Questionnaires")));
}

QList<ResumeProjet> AccueilEtat::projetsAffiches() const {
  const QString requete = recherche_.trimmed().toLower();
  if (requete.isEmpty()) return projets_;
  QList<ResumeProjet> r;
  for (const auto& p : projets_)
    if (p.nom.toLower().contains(requete)) r << p;
  return r;
}

std::optional<ResumeProjet> AccueilEtat::projetAuChemin(const QString& chemin) const {
  const QString cle = ClesProjets::cle(chemin);
  for (const auto& p : projets_)
    if (ClesProjets::cle(p.chemin) == cle) return p;
  return std::nullopt;
}

// What a listing gives back to the home screen's thread.
struct AccueilEtat::Listage {
  QList<ResumeProjet> projets;
  QStringList proteges;
  QStringList illisibles;
  bool erreur = false;
  MemoireProjets memoire;
};

namespace {

// On the worker: a folder object of its own, the caller's memory of project
// files as a copy.
AccueilEtat::Listage listerAilleurs(const QString& dossier,
                                    const std::function<QList<ResumeProjet>(DepotProjets&)>& lister,
                                    MemoireProjets memoire);

}  // namespace

QFutureWatcherBase* AccueilEtat::lancerLecture() {
  const quint64 numero = ++lecturesLancees_;
  // Owned by the state: a state destroyed during the listing never hears of it.
  auto* veilleur = new QFutureWatcher<Listage>(this);
  connect(veilleur, &QFutureWatcherBase::finished, this, [this, veilleur, numero] {
    veilleur->deleteLater();
    ++lecturesFinies_;
    appliquer(numero, veilleur->result());
    emit lectureFinie(numero);
  });
  veilleur->setFuture(QtConcurrent::run(travailleurs::pool(), &listerAilleurs, projets_depot_.dossier(), lister,
                                        MemoireProjets::copie()));
  return veilleur;
}

void AccueilEtat::charger(std::function<void()> fini) {
  QFutureWatcherBase* veilleur = lancerLecture();
  // Connected after the application of the list: runs once it is applied.
  if (fini) connect(veilleur, &QFutureWatcherBase::finished, this, std::move(fini));
}

QCoro::Task<> AccueilEtat::recharger() {
  lancerLecture();
  const quint64 numero = lecturesLancees_;
  // Heard on the state itself: the watcher is let go as soon as it reports.
  for (quint64 finie = 0; finie < numero;) finie = co_await qCoro(this, &AccueilEtat::lectureFinie);
}

void AccueilEtat::chargerMaintenant() {
  const quint64 numero = ++lecturesLancees_;
  ++lecturesFinies_;
  appliquer(numero, listerAilleurs(projets_depot_.dossier(), lister, MemoireProjets::copie()));
}

void AccueilEtat::appliquer(quint64 numero, Listage lu) {
  // What the worker learnt of the files holds even when its list is stale.
  MemoireProjets::courante().reprendre(lu.memoire);
  if (numero < lectureAppliquee_) return;
  lectureAppliquee_ = numero;
  if (lu.erreur) {
    etat_ = Etat::erreur;
  } else {
    projets_ = std::move(lu.projets);
    illisibles_ = int(lu.illisibles.size());
    proteges_ = std::move(lu.proteges);
    etat_ = Etat::pret;
  }
  emit changed();
  if (etat_ == Etat::pret) emit charge();
}

namespace {

AccueilEtat::Listage listerAilleurs(const QString& dossier,
                                    const std::function<QList<ResumeProjet>(DepotProjets&)>& lister,
                                    MemoireProjets memoire) {
  AccueilEtat::Listage lu;
  {
    const MemoireProjets::Portee portee(memoire);
    DepotProjets depot(dossier);
    try {
      lu.projets = lister(depot);
      lu.proteges = depot.proteges();
      lu.illisibles = depot.illisibles();
    } catch (const std::filesystem::filesystem_error&) {
      lu.erreur = true;
    }
  }
  lu.memoire = std::move(memoire);
  return lu;
}

}  // namespace

void AccueilEtat::dire(const std::optional<QString>& texte, TmGenreAlerte genre) {
  message_ = texte;
  genreMessage_ = genre;
  emit changed();
}

// A message says what just happened where the user was: going elsewhere
// ends it ("the project is deleted" does not follow to the templates).
void AccueilEtat::setDestination(int destination) {
  if (destination == destination_) return;
  destination_ = destination;
  message_.reset();
  emit changed();
}

void AccueilEtat::setRecherche(const QString& texte) {
  if (texte == recherche_) return;
  recherche_ = texte;
  emit changed();
}

void AccueilEtat::setOnglet(OngletSimple onglet) {
  if (onglet == onglet_) return;
  onglet_ = onglet;
  message_.reset();
  emit changed();
}

void AccueilEtat::setPartieBibliotheque(int partie) {
  if (partie == partieBibliotheque_) return;
  partieBibliotheque_ = partie;
  emit changed();
}

void AccueilEtat::setRechercheOuverte(bool ouverte) {
  if (ouverte == rechercheOuverte_) return;
  rechercheOuverte_ = ouverte;
  emit changed();
}

void AccueilEtat::setRecensement(std::shared_ptr<const Recensement> recensement) {
  if (recensement == recensement_) return;
  recensement_ = std::move(recensement);
  emit changed();
}

void AccueilEtat::reprendrePlace(const AccueilEtat& autre) {
  if (!recensement_) recensement_ = autre.recensement_;
  destination_ = autre.destination_;
  onglet_ = autre.onglet_;
  partieBibliotheque_ = autre.partieBibliotheque_;
  rechercheOuverte_ = autre.rechercheOuverte_;
  emit changed();
}

QString AccueilEtat::texteAbime() {
  return texteIu("Ce fichier projet n'a pas pu être ouvert. Il est peut-être abîmé.",
                 "This project file could not be opened. It may be damaged.");
}

bool AccueilEtat::avec(const ResumeProjet& projet, const std::function<void(FichierProjet&)>& action) {
  try {
    FichierProjet fichier = FichierProjet::ouvrir(projet.chemin);
    try {
      action(fichier);
    } catch (...) {
      fichier.fermer();
      throw;
    }
    fichier.fermer();
    return true;
  } catch (const ErreurProjet& e) {
    direRefus(e.raison());
    return false;
  }
}

void AccueilEtat::direRefus(RaisonErreurProjet raison) {
  // A password the run no longer knows is not a damaged file.
  const bool motDePasse = raison == RaisonErreurProjet::protege || raison == RaisonErreurProjet::motDePasseFaux;
  dire(motDePasse ? texteIu("Ce mot de passe n'ouvre pas ce projet.", "This password does not open this project.")
                  : texteErreurProjet(AppLocalizations::of(), raison, texteAbime()),
       TmGenreAlerte::erreur);
}

}  // namespace tessamuro

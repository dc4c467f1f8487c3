#include "features/accueil/accueil_etat.h"

#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"

#include <QDir>
#include <QTimer>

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

void AccueilEtat::charger(std::function<void()> fini) {
  QTimer::singleShot(0, this, [this, fini = std::move(fini)] {
    chargerMaintenant();
    if (fini) fini();
  });
}

void AccueilEtat::chargerMaintenant() {
  try {
    auto liste = lister(projets_depot_);
    projets_ = std::move(liste);
    illisibles_ = int(projets_depot_.illisibles().size());
    proteges_ = projets_depot_.proteges();
    etat_ = Etat::pret;
  } catch (const std::filesystem::filesystem_error&) {
    etat_ = Etat::erreur;
  }
  emit changed();
  if (etat_ == Etat::pret) emit charge();
}

void AccueilEtat::dire(const std::optional<QString>& texte, TmGenreAlerte genre) {
  message_ = texte;
  genreMessage_ = genre;
  emit changed();
}

void AccueilEtat::setDestination(int destination) {
  if (destination == destination_) return;
  destination_ = destination;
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
    // A password the run no longer knows is not a damaged file.
    const bool motDePasse =
        e.raison() == RaisonErreurProjet::protege || e.raison() == RaisonErreurProjet::motDePasseFaux;
    dire(motDePasse ? texteIu("Ce mot de passe n'ouvre pas ce projet.", "This password does not open this project.")
                    : texteErreurProjet(AppLocalizations::of(), e.raison(), texteAbime()),
         TmGenreAlerte::erreur);
    return false;
  }
}

}  // namespace tessamuro

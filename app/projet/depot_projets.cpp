// The folder of projects. A project file is a file directly inside the folder
// whose extension is exactly ".tessamuro". Copies that fail halfway are
// removed; the file a user picks elsewhere is never written to.
#include "projet/depot_projets.h"

#include "projet/memoire_projets.h"
#include "projet/protection_projet.h"
#include "systeme/parallele.h"
#include "systeme/disque.h"
#include "questionnaire/modele.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

namespace tessamuro {

namespace {

const QString extension = QStringLiteral(".tessamuro");

std::filesystem::path chemin(const QString& texte) { return std::filesystem::path(texte.toStdU16String()); }

// Copies byte for byte, never over an existing file; the copy is the user's
// alone from its first byte whatever the source's mode, and carries the
// source's remembered password. A copy that fails halfway (a full disk) is
// removed, and the error says why.
void copierProjet(const QString& source, const QString& cible) {
  if (!disque::copierFichierPrive(source, cible))
    throw std::filesystem::filesystem_error("copie du projet", chemin(source), chemin(cible),
                                            std::error_code(errno, std::generic_category()));
  if (const auto mdp = ClesProjets::de(source)) ClesProjets::retenir(cible, *mdp);
}

// Renames, never over an existing file; the check made of the file and its
// remembered password follow it.
void deplacerProjet(const QString& source, const QString& cible) {
  if (!QFile::rename(source, cible)) {
    throw std::filesystem::filesystem_error("déplacement du projet", chemin(source), chemin(cible),
                                            std::make_error_code(std::errc::file_exists));
  }
  fichier_projet::suivreDeplacement(source, cible);
}

void supprimerFichier(const QString& c) {
  std::error_code ignoree;
  std::filesystem::remove(chemin(c), ignoree);
}

// The private copies this folder makes under a temporary name, and their
// journals: a project being protected ("Enquête.tessamuro.<uuid>") and a
// file being received (".import-<uuid>").
const QRegularExpression& copieTemporaire() {
  static const QRegularExpression motif(
      QStringLiteral("^(?:.+\\.tessamuro\\.|\\.import-)"
                     "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}(-journal)?$"),
      QRegularExpression::CaseInsensitiveOption);
  return motif;
}

// Removes the temporary copies that a killed process left behind (each as
// large as its project). A copy that this process is writing, or that
// another process holds locked, is still in use and stays; a journal goes
// with its copy. This process's own copies are never probed for locks:
// closing a descriptor of a file that SQLite holds here would drop its locks.
void retirerRestes(const QStringList& restes) {
  for (const QString& reste : restes) {
    const QString copie =
        reste.endsWith(QLatin1String("-journal")) ? reste.chopped(int(sizeof("-journal")) - 1) : reste;
    if (disque::estEnCours(copie) || disque::verrouilleAilleurs(copie)) continue;
    supprimerFichier(reste);
  }
}

// Closes and removes a file made by this folder that could not be finished.
void retirerCreation(std::optional<FichierProjet>& projet, const QString& cible) {
  if (projet) {
    try {
      projet->fermer();
    } catch (...) {
    }
    projet.reset();
  }
  supprimerFichier(cible + QStringLiteral("-journal"));
  supprimerFichier(cible);
}

template <class F>
auto avecProjet(const QString& c, F&& f, const std::optional<QString>& motDePasse = std::nullopt) {
  FichierProjet projet = FichierProjet::ouvrir(c, motDePasse);
  auto resultat = f(projet);
  projet.fermer();
  return resultat;
}

ResumeProjet resumeDe(const QString& c) {
  return avecProjet(c, [](FichierProjet& p) { return p.resume(); });
}

[[noreturn]] void dejaPresent(const QString& nom) {
  throw ErreurProjet(RaisonErreurProjet::dejaPresent,
                     QStringLiteral("Le projet « ") + nom + QStringLiteral(" » est déjà dans la liste."));
}

}  // namespace

DepotProjets::DepotProjets(const QString& dossier) : dossier_(dossier) {}

void DepotProjets::creerDossier() const { std::filesystem::create_directories(chemin(dossier_)); }

QString DepotProjets::cheminLibre(const QString& nom) const {
  QString base = nom.trimmed();
  for (QChar& c : base) {
    if (c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c)) c = QLatin1Char(' ');
  }
  base = base.simplified();
  if (base.size() > 60) base = base.left(60).trimmed();
  if (base.isEmpty() || base.startsWith(QLatin1Char('.'))) base = QStringLiteral("Projet");
  const QDir d(dossier_);
  QString c = d.filePath(base + extension);
  for (int n = 2; QFileInfo::exists(c) || QFileInfo(c).isSymLink(); ++n)
    c = d.filePath(QStringLiteral("%1 (%2)").arg(base).arg(n) + extension);
  return c;
}

QList<ResumeProjet> DepotProjets::lister() {
  proteges_.clear();
  illisibles_.clear();
  QList<ResumeProjet> resumes;
  if (!QFileInfo(dossier_).isDir()) return resumes;
  QStringList fichiers, restes;
  for (const auto& entree : std::filesystem::directory_iterator(chemin(dossier_))) {
    if (!entree.is_regular_file()) continue;
    const QString nom = QString::fromStdU16String(entree.path().filename().u16string());
    const QString c = QDir(dossier_).filePath(nom);
    if (c.endsWith(extension, Qt::CaseSensitive)) fichiers << c;
    else if (copieTemporaire().match(nom).hasMatch()) restes << c;
  }
  retirerRestes(restes);

  // Opening a file is mostly waiting for the disk and SQLite's checks: the
  // files are opened on a few threads at once, each on a copy of the memory
  // of project files that is merged back below, in the folder's order.
  enum class Issue { lu, protege, illisible };
  struct Lu {
    MemoireProjets memoire;
    std::optional<ResumeProjet> resume;
    Issue issue = Issue::illisible;
  };
  std::vector<Lu> lus(size_t(fichiers.size()), Lu{MemoireProjets::copie(), std::nullopt, Issue::illisible});
  parallele::enParallele(
      lus.size(),
      [&](std::size_t i) {
        Lu& lu = lus[i];
        const MemoireProjets::Portee portee(lu.memoire);
        try {
          lu.resume = resumeDe(fichiers[qsizetype(i)]);
          lu.issue = Issue::lu;
        } catch (const ErreurProjet& e) {
          lu.issue = e.raison() == RaisonErreurProjet::protege ? Issue::protege : Issue::illisible;
        } catch (const sqlite::ErreurSqlite&) {
          // A file that opens but lacks a table the summary reads: one bad file
          // must not hide the others.
          lu.issue = Issue::illisible;
        }
      },
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8));
  for (std::size_t i = 0; i < lus.size(); ++i) {
    MemoireProjets::courante().reprendre(lus[i].memoire);
    switch (lus[i].issue) {
      case Issue::lu: resumes.append(std::move(*lus[i].resume)); break;
      case Issue::protege: proteges_.append(fichiers[qsizetype(i)]); break;
      case Issue::illisible: illisibles_.append(fichiers[qsizetype(i)]); break;
    }
  }
  std::stable_sort(resumes.begin(), resumes.end(), [](const ResumeProjet& a, const ResumeProjet& b) {
    if (a.epingle != b.epingle) return a.epingle;
    return a.modifieLe > b.modifieLe;
  });
  return resumes;
}

ResumeProjet DepotProjets::creer(const QString& nom) {
  creerDossier();
  const QString cible = cheminLibre(nom);
  std::optional<FichierProjet> projet;
  try {
    projet.emplace(FichierProjet::creer(cible, nom));
    const ResumeProjet resume = projet->resume();
    projet->fermer();
    return resume;
  } catch (const ErreurProjet& e) {
    if (e.raison() == RaisonErreurProjet::dejaPresent) throw;  // another's file, left alone
    retirerCreation(projet, cible);
    throw;
  } catch (...) {
    // A file made halfway (its log line refused by a full disk) is no project.
    retirerCreation(projet, cible);
    throw;
  }
}

std::pair<ResumeProjet, std::optional<Reception>> DepotProjets::importer(const QString& source) {
  // Opening may bring a file to the current format or repair its triggers,
  // and closing files its pending undo rows: all of it happens on a private
  // copy inside the folder, never on the file the user picked.
  creerDossier();
  const QString copie =
      QDir(dossier_).filePath(QStringLiteral(".import-") + fichier_projet::nouvelIdentifiant());
  const auto nettoyer = [&] {
    supprimerFichier(copie + QStringLiteral("-journal"));
    supprimerFichier(copie);
    ClesProjets::oublier(copie);
    fichier_projet::oublierClesDerivees(copie);
  };
  const disque::FichierEnCours enCours(copie);
  try {
    copierProjet(source, copie);
    std::optional<FichierProjet> importe;
    importe.emplace(FichierProjet::ouvrir(copie));
    const ResumeProjet resume = importe->resume();

    std::optional<QString> present;
    for (const ResumeProjet& r : lister()) {
      if (r.id == resume.id) {
        present = r.chemin;
        break;
      }
    }
    if (!present) {
      importe->fermer();
      // The checked copy itself becomes the project: renamed, never copied
      // again, so that its check holds at its new name.
      const QString cible = cheminLibre(resume.nom);
      deplacerProjet(copie, cible);
      nettoyer();
      return {resumeDe(cible), std::nullopt};
    }
    const QFileInfo ici(*present), la(source);
    if (ClesProjets::cle(*present) == ClesProjets::cle(source) ||
        (ici.exists() && ici.canonicalFilePath() == la.canonicalFilePath()))
      dejaPresent(resume.nom);
    FichierProjet liste = FichierProjet::ouvrir(*present);
    const Reception reception = liste.recevoir(*importe);
    const ResumeProjet apres = liste.resume();
    liste.fermer();
    importe->fermer();
    nettoyer();
    return {apres, reception};
  } catch (...) {
    nettoyer();
    throw;
  }
}

ResumeProjet DepotProjets::accueillir(const QString& source) {
  const QString nom = avecProjet(source, [](FichierProjet& p) { return p.nom(); });
  creerDossier();
  const QString cible = cheminLibre(nom);
  copierProjet(source, cible);
  std::optional<ResumeProjet> resume;
  std::exception_ptr erreur;
  {
    // When the copy itself does not open, the source stays where it was and
    // the copy goes.
    std::optional<FichierProjet> ouvert;
    try {
      ouvert.emplace(FichierProjet::ouvrir(cible));
    } catch (...) {
      supprimerFichier(cible);
      ClesProjets::oublier(cible);
      throw;
    }
    FichierProjet& projet = *ouvert;
    try {
      resume = projet.resume();
    } catch (...) {
      erreur = std::current_exception();
    }
    projet.fermer();
  }
  supprimerFichier(source);
  ClesProjets::oublier(source);
  if (erreur) std::rethrow_exception(erreur);
  return *resume;
}

bool DepotProjets::ajouterCopie(const QByteArray& octets, const QString& nom) {
  creerDossier();
  const QString cible = cheminLibre(nom);
  if (!disque::ecrireFichierPrive(cible, octets)) {
    throw std::filesystem::filesystem_error("copie du projet", chemin(cible),
                                            std::error_code(errno, std::generic_category()));
  }
  fichier_projet::synchroniserFichier(cible);
  QString id;
  try {
    id = avecProjet(cible, [](FichierProjet& p) { return p.id(); });
  } catch (...) {
    supprimerFichier(cible + QStringLiteral("-journal"));
    supprimerFichier(cible);
    throw;
  }
  const QList<ResumeProjet> liste = lister();
  if (std::count_if(liste.cbegin(), liste.cend(), [&](const ResumeProjet& r) { return r.id == id; }) > 1) {
    supprimerFichier(cible);
    return false;
  }
  return true;
}

ResumeProjet DepotProjets::recevoirDuServeur(const QString& id, const QString& role, const QString& nom,
                                             const QHash<int, QHash<QString, int>>& numerotation,
                                             const QList<std::pair<int, Questionnaire>>& versions) {
  for (const ResumeProjet& r : lister()) {
    if (r.id == id) dejaPresent(nom);
  }
  creerDossier();
  const QString cible = cheminLibre(nom);
  FichierProjet projet = FichierProjet::creer(cible, nom, id);
  try {
    if (!role.isEmpty()) projet.definirMonRole(role);
    for (const auto& [numero, questionnaire] : versions)
      projet.recevoirVersionPubliee(numero, questionnaire, numerotation.value(numero));
    const ResumeProjet resume = projet.resume();
    projet.fermer();
    return resume;
  } catch (...) {
    projet.fermer();
    supprimerFichier(cible + QStringLiteral("-journal"));
    supprimerFichier(cible);
    throw;
  }
}

ResumeProjet DepotProjets::dupliquer(const QString& source, const QString& nom) {
  FichierProjet::ouvrir(source).fermer();
  creerDossier();
  const QString cible = cheminLibre(nom);
  copierProjet(source, cible);
  try {
    FichierProjet copie = FichierProjet::ouvrir(cible);
    copie.devenirCopie(nom);
    const ResumeProjet resume = copie.resume();
    copie.fermer();
    return resume;
  } catch (...) {
    supprimerFichier(cible + QStringLiteral("-journal"));
    supprimerFichier(cible);
    ClesProjets::oublier(cible);
    throw;
  }
}

ResumeProjet DepotProjets::deverrouiller(const QString& c, const QString& motDePasse) {
  return avecProjet(c, [](FichierProjet& p) { return p.resume(); }, motDePasse);
}

void DepotProjets::supprimer(const QString& c) {
  const bool protege = avecProjet(c, [](FichierProjet& p) { return p.protegeSuppression(); });
  if (protege) {
    throw ErreurProjet(RaisonErreurProjet::valeurInvalide,
                       QStringLiteral("Ce projet est protégé contre la suppression."));
  }
  std::filesystem::remove(chemin(c));
  ClesProjets::oublier(c);
  fichier_projet::oublierClesDerivees(c);
  for (const char* suffixe : {"-journal", "-wal", "-shm"}) supprimerFichier(c + QLatin1String(suffixe));
}

}  // namespace tessamuro

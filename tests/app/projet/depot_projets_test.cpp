// The folder of projects: free file names, the listing and its order, the
// files it leaves out, copies, duplicates, projects received from the server,
// unlocking and deletion with their refusals.
#include "outils_projet.h"

#include "projet/depot_projets.h"
#include "projet/historique.h"
#include "projet/memoire_projets.h"
#include "projet/protection_projet.h"
#include "questionnaire/modele.h"
#include "projet/erreur_fichier.h"
#include "systeme/disque.h"

#include "qt/disque_plein.h"
#include "qt/verrou_externe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessamuro::essais {
namespace {

class Depot : public DossierProjets {
 protected:
  QString nomDe(const QString& c) const { return QFileInfo(c).fileName(); }
  QStringList fichiers() const {
    return QDir(depot_.dossier()).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name);
  }
  QByteArray octetsDe(const QString& c) {
    QFile f(c);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A project outside the folder.
  QString ailleurs(const QString& nom) {
    QDir(dossier_.path()).mkpath(QStringLiteral("ailleurs"));
    const QString c = chemin(QStringLiteral("ailleurs/") + nom + QStringLiteral(".tessamuro"));
    FichierProjet::creer(c, nom).fermer();
    return c;
  }

  DepotProjets depot_{chemin(QStringLiteral("Projets"))};
};

TEST_F(Depot, CheminsLibres) {
  const struct {
    QString nom;
    QString fichier;
  } cas[] = {
      {"Enquête: ménages/2024?", "Enquête ménages 2024.tessamuro"},
      {".cache", "Projet.tessamuro"},
      {"  \t ", "Projet.tessamuro"},
      {QString(80, QLatin1Char('a')), QString(60, QLatin1Char('a')) + ".tessamuro"},
      {"a<b>c|d*e\"f\\g\x01h", "a b c d e f g h.tessamuro"},
  };
  for (const auto& c : cas) EXPECT_EQ(nomDe(depot_.cheminLibre(c.nom)), c.fichier) << c.nom.toStdString();
}

TEST_F(Depot, CreerSousDesNomsLibres) {
  EXPECT_TRUE(depot_.lister().isEmpty());  // the folder does not exist yet
  const ResumeProjet a = depot_.creer(QStringLiteral("Test"));
  const ResumeProjet b = depot_.creer(QStringLiteral("Test"));
  const ResumeProjet c = depot_.creer(QStringLiteral("Test"));
  EXPECT_EQ(nomDe(a.chemin), QStringLiteral("Test.tessamuro"));
  EXPECT_EQ(nomDe(b.chemin), QStringLiteral("Test (2).tessamuro"));
  EXPECT_EQ(nomDe(c.chemin), QStringLiteral("Test (3).tessamuro"));
  EXPECT_EQ(a.nom, QStringLiteral("Test"));
  depot_.supprimer(b.chemin);
  EXPECT_EQ(nomDe(depot_.creer(QStringLiteral("Test")).chemin), QStringLiteral("Test (2).tessamuro"));
  EXPECT_EQ(erreurDe([&] { depot_.creer(QStringLiteral(" ")); }).raison(), RaisonErreurProjet::valeurInvalide);
}

TEST_F(Depot, ListeOrdreEtFichiersLaissesDeCote) {
  const auto changer = [&](const QString& nom, bool epingle, const QString& heure) {
    const ResumeProjet r = depot_.creer(nom);
    FichierProjet f = FichierProjet::ouvrir(r.chemin);
    f.epingler(epingle);
    f.definirInfo(QStringLiteral("modifie_le"), QStringLiteral("2025-03-01T%1:00:00.000000Z").arg(heure));
  };
  changer(QStringLiteral("dix"), true, QStringLiteral("10"));
  changer(QStringLiteral("midi"), false, QStringLiteral("12"));
  changer(QStringLiteral("onze"), true, QStringLiteral("11"));

  const QDir d(depot_.dossier());
  FichierProjet::creer(d.filePath(QStringLiteral("x.TESSAMURO")), QStringLiteral("casse")).fermer();
  d.mkpath(QStringLiteral("sous"));
  FichierProjet::creer(d.filePath(QStringLiteral("sous/y.tessamuro")), QStringLiteral("sous")).fermer();
  QFile texte(d.filePath(QStringLiteral("x.tessamuro")));
  ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
  texte.write("pas un projet");
  texte.close();
  const QString chiffre = d.filePath(QStringLiteral("secret.tessamuro"));
  chiffrerCopie(nouveauProjet(QStringLiteral("secret")), chiffre, QStringLiteral("mot de passe"));

  // Opens, but a table the summary reads is gone.
  const QString sansTable = d.filePath(QStringLiteral("sans table.tessamuro"));
  FichierProjet::creer(sansTable, QStringLiteral("sans table")).fermer();
  {
    auto base = brut(sansTable);
    for (const QString& nom : historique::nomsDeclencheurs())
      if (nom.startsWith(QLatin1String("historique_repondant_")))
        base.executer(QStringLiteral("DROP TRIGGER IF EXISTS ") + nom);
    base.executer(QStringLiteral("DROP TABLE repondant"));
  }

  QStringList noms;
  for (const ResumeProjet& r : depot_.lister()) noms << r.nom;
  EXPECT_EQ(noms, (QStringList{"onze", "dix", "midi"}));
  QStringList illisibles = depot_.illisibles();
  illisibles.sort();
  EXPECT_EQ(illisibles, (QStringList{sansTable, d.filePath(QStringLiteral("x.tessamuro"))}));
  EXPECT_EQ(depot_.proteges(), QStringList{chiffre});

  // Unlocked: remembered, listed from then on.
  EXPECT_EQ(erreurDe([&] { depot_.deverrouiller(chiffre, QStringLiteral("faux mot de passe")); }).raison(),
            RaisonErreurProjet::motDePasseFaux);
  EXPECT_EQ(depot_.deverrouiller(chiffre, QStringLiteral("mot de passe")).nom, QStringLiteral("secret"));
  EXPECT_EQ(depot_.lister().size(), 4);
  EXPECT_EQ(depot_.illisibles().size(), 2);
  EXPECT_TRUE(depot_.proteges().isEmpty());
}

TEST_F(Depot, AjouterUneCopieUneSeuleFois) {
  const QByteArray octets = octetsDe(ailleurs(QStringLiteral("Exemple")));
  EXPECT_TRUE(depot_.ajouterCopie(octets, QStringLiteral("Exemple")));
  EXPECT_FALSE(depot_.ajouterCopie(octets, QStringLiteral("Exemple")));
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("Exemple.tessamuro")});
  // Bytes that are no project: refused, nothing left.
  EXPECT_EQ(erreurDe([&] { depot_.ajouterCopie(QByteArray(4096, 'z'), QStringLiteral("Faux")); }).raison(),
            RaisonErreurProjet::protege);
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("Exemple.tessamuro")});
}

TEST_F(Depot, SupprimerRespecteLaProtection) {
  const ResumeProjet r = depot_.creer(QStringLiteral("Gardé"));
  FichierProjet::ouvrir(r.chemin).protegerSuppression(true);
  const ErreurProjet e = erreurDe([&] { depot_.supprimer(r.chemin); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(e.message(), QStringLiteral("Ce projet est protégé contre la suppression."));
  EXPECT_TRUE(QFileInfo::exists(r.chemin));

  const ResumeProjet libre = depot_.creer(QStringLiteral("Libre"));
  QFile journal(libre.chemin + QStringLiteral("-journal"));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  journal.close();
  depot_.supprimer(libre.chemin);
  EXPECT_FALSE(QFileInfo::exists(libre.chemin));
  EXPECT_FALSE(QFileInfo::exists(libre.chemin + QStringLiteral("-journal")));
}

TEST_F(Depot, DupliquerUnProjetProtege) {
  const ResumeProjet source = depot_.creer(QStringLiteral("Source"));
  {
    FichierProjet f = FichierProjet::ouvrir(source.chemin);
    f.epingler(true);
    f.proteger(QStringLiteral("mot de passe"));
  }
  const ResumeProjet copie = depot_.dupliquer(source.chemin, QStringLiteral("Copie"));
  EXPECT_EQ(nomDe(copie.chemin), QStringLiteral("Copie.tessamuro"));
  EXPECT_NE(copie.id, source.id);
  EXPECT_TRUE(copie.chiffre);
  EXPECT_FALSE(copie.epingle);
  EXPECT_EQ(ClesProjets::de(copie.chemin), QStringLiteral("mot de passe"));
  EXPECT_EQ(FichierProjet::ouvrir(copie.chemin).nom(), QStringLiteral("Copie"));
  // A copy whose name is refused leaves no file.
  const QStringList avant = fichiers();
  EXPECT_EQ(erreurDe([&] { depot_.dupliquer(source.chemin, QStringLiteral(" ")); }).raison(),
            RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(fichiers(), avant);
}

TEST_F(Depot, RecevoirDuServeur) {
  const QString id = fichier_projet::nouvelIdentifiant();
  Questionnaire q = Questionnaire::vide(QStringLiteral("Partagé"));
  q.sections[0].questions.push_back(Question{.id = "age", .type = "nombre", .texte = {{"fr", "Âge"}}});
  const ResumeProjet r = depot_.recevoirDuServeur(id, QStringLiteral("enqueteur"), QStringLiteral("Partagé"),
                                                  {{2, {{"age", 4}}}}, {{2, q}});
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.monRole, QStringLiteral("enqueteur"));
  {
    FichierProjet f = FichierProjet::ouvrir(r.chemin);
    EXPECT_EQ(f.versionPubliee(), 2);
    EXPECT_EQ(f.variables().first().nom, QStringLiteral("q4"));
  }
  const ErreurProjet e = erreurDe([&] { depot_.recevoirDuServeur(id, {}, QStringLiteral("Partagé"), {}, {}); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::dejaPresent);
  EXPECT_EQ(e.message(), QStringLiteral("Le projet « Partagé » est déjà dans la liste."));
  // A failure halfway removes the new file.
  const QStringList avant = fichiers();
  EXPECT_EQ(erreurDe([&] { depot_.recevoirDuServeur(QStringLiteral("pas-un-id"), {}, QStringLiteral("X"), {}, {}); })
                .raison(),
            RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(fichiers(), avant);
}

TEST_F(Depot, ImporterCopieFusionneOuRefuse) {
  // A format-1 file from elsewhere: copied in and brought up to date, while
  // the picked file stays byte for byte as it was.
  QDir(dossier_.path()).mkpath(QStringLiteral("ailleurs"));
  const QString ancien = chemin(QStringLiteral("ailleurs/ancien.tessamuro"));
  creerFormat1(ancien, QStringLiteral("Ancien"));
  const QByteArray avant = octetsDe(ancien);
  const auto [resume, reception] = depot_.importer(ancien);
  EXPECT_FALSE(reception.has_value());
  EXPECT_EQ(nomDe(resume.chemin), QStringLiteral("Ancien.tessamuro"));
  EXPECT_EQ(octetsDe(ancien), avant);
  EXPECT_EQ(brut(resume.chemin).valeur(QStringLiteral("PRAGMA user_version")).entier(), 2);
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("Ancien.tessamuro")});

  // The listed file itself.
  const ErreurProjet e = erreurDe([&] { depot_.importer(resume.chemin); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::dejaPresent);
  EXPECT_EQ(e.message(), QStringLiteral("Le projet « Ancien » est déjà dans la liste."));

  // Another copy of the listed project, with one more interview: merged.
  const QString autre = chemin(QStringLiteral("ailleurs/copie.tessamuro"));
  QFile::copy(resume.chemin, autre);
  {
    FichierProjet f = FichierProjet::ouvrir(autre);
    f.terminerEntretien(f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("mobile")).id);
  }
  const auto [fusionne, recue] = depot_.importer(autre);
  ASSERT_TRUE(recue.has_value());
  EXPECT_EQ(recue->ajoutes, 1);
  EXPECT_EQ(fusionne.chemin, resume.chemin);
  EXPECT_EQ(fusionne.nombreRepondants, 1);
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("Ancien.tessamuro")});
  EXPECT_TRUE(QFileInfo::exists(autre));
}

// A file taken in is checked once, as the private copy it is opened from,
// which then becomes the project under its free name: neither the listing
// nor the next opening checks it again.
TEST_F(Depot, ImporterNeControleQueLaCopie) {
  const QString source = ailleurs(QStringLiteral("Grand"));
  depot_.creer(QStringLiteral("Déjà là"));
  depot_.lister();
  const quint64 avant = fichier_projet::controlesEffectues();
  const auto [resume, reception] = depot_.importer(source);
  EXPECT_FALSE(reception.has_value());
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  FichierProjet::ouvrir(resume.chemin).fermer();
  depot_.lister();
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  EXPECT_EQ(fichiers(), (QStringList{QStringLiteral("Déjà là.tessamuro"), QStringLiteral("Grand.tessamuro")}));
  EXPECT_EQ(QFileInfo(resume.chemin).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// The listing opens files on several threads: the order, the side lists and
// what it learnt of each file are those of one listing on this thread.
TEST_F(Depot, ListerSurPlusieursFilsGardeOrdreEtMemoire) {
  QStringList noms;
  for (int i = 0; i < 40; ++i) noms << depot_.creer(QStringLiteral("Projet %1").arg(i, 2, 10, QLatin1Char('0'))).nom;
  const QString protege = depot_.creer(QStringLiteral("Protégé")).chemin;
  FichierProjet::ouvrir(protege).proteger(QStringLiteral("mot de passe long"));
  ClesProjets::oublier(protege);
  fichier_projet::oublierClesDerivees(protege);
  QFile abime(chemin(QStringLiteral("Projets/abîmé.tessamuro")));
  ASSERT_TRUE(abime.open(QIODevice::WriteOnly));
  abime.write(QByteArray(100, 'x'));
  abime.close();
  for (const QString& c : QDir(depot_.dossier()).entryList({QStringLiteral("*.tessamuro")}))
    MemoireProjets::courante().retirerControle(QDir(depot_.dossier()).absoluteFilePath(c));

  const quint64 avant = fichier_projet::controlesEffectues();
  QStringList listes;
  for (const ResumeProjet& r : depot_.lister()) listes << r.nom;
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 40);
  std::reverse(noms.begin(), noms.end());  // newest first
  EXPECT_EQ(listes, noms);
  EXPECT_EQ(depot_.proteges(), QStringList{protege});
  EXPECT_EQ(depot_.illisibles(), QStringList{abime.fileName()});
  depot_.lister();
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 40);
}

TEST_F(Depot, AccueillirDeplaceLeFichier) {
  const QString source = ailleurs(QStringLiteral("Questionnaire seul"));
  const ResumeProjet r = depot_.accueillir(source);
  EXPECT_EQ(nomDe(r.chemin), QStringLiteral("Questionnaire seul.tessamuro"));
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_EQ(depot_.lister().size(), 1);
}


// A received project is the user's alone from its first byte, whatever the
// mode of the file it comes from: looked at while it is being copied, from a
// pipe that the test feeds by halves.
TEST_F(Depot, UnProjetRecuEstPriveDesLeDebutDeSaCopie) {
  const QString projet = ailleurs(QStringLiteral("Ouvert à tous"));
  const QByteArray octets = octetsDe(projet);
  const QString tube = chemin(QStringLiteral("ailleurs/tube.tessamuro"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0666), 0);
  const mode_t masque = ::umask(0);
  std::exception_ptr erreur;
  // Received on a worker, as the program does: on a copy of the memory of
  // project files.
  MemoireProjets copie = MemoireProjets::copie();
  std::thread reception([&] {
    const MemoireProjets::Portee portee(copie);
    try {
      depot_.importer(tube);
    } catch (...) {
      erreur = std::current_exception();
    }
  });
  // Opened without waiting, so that a copy that never reads fails the test
  // instead of hanging it.
  int ecriture = -1;
  for (int i = 0; i < 500 && ecriture < 0; ++i) {
    ecriture = ::open(QFile::encodeName(tube).constData(), O_WRONLY | O_NONBLOCK);
    if (ecriture < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int mode = -1;
  if (ecriture >= 0) {
    ::fcntl(ecriture, F_SETFL, 0);
    const auto ecrire = [&](QByteArrayView morceau) {
      for (qsizetype fait = 0; fait < morceau.size();) {
        const ssize_t n = ::write(ecriture, morceau.data() + fait, size_t(morceau.size() - fait));
        if (n <= 0) return;
        fait += n;
      }
    };
    ecrire(QByteArrayView(octets).first(octets.size() / 2));
    // The copy exists once its first half is written.
    for (int i = 0; i < 500 && mode < 0; ++i) {
      const QStringList enCopie =
          QDir(depot_.dossier()).entryList({QStringLiteral(".import-*")}, QDir::Files | QDir::Hidden);
      struct stat etat {};
      if (!enCopie.isEmpty() &&
          ::stat(QFile::encodeName(QDir(depot_.dossier()).filePath(enCopie.first())).constData(), &etat) == 0)
        mode = int(etat.st_mode & 0777);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ecrire(QByteArrayView(octets).sliced(octets.size() / 2));
    ::close(ecriture);
  }
  reception.join();
  ::umask(masque);
  ASSERT_GE(ecriture, 0) << "the pipe was never read";
  ASSERT_FALSE(erreur) << "the pipe's project is refused";
  EXPECT_EQ(mode, 0600) << "mode 0" << std::oct << mode;
  EXPECT_EQ(fichiers(), QStringList{QStringLiteral("Ouvert à tous.tessamuro")});
}

// On a full disk a received project is refused as such, and the partial
// copy is gone; creating a project fails the same way and leaves no file,
// however little room is left.
TEST_F(Depot, UnDisquePleinNeLaisseAucuneCopieEtSeNomme) {
  DisquePlein disque;
  if (!disque.monte()) GTEST_SKIP() << "no right to mount a file system";
  DepotProjets depot(QDir(disque.chemin()).filePath(QStringLiteral("Projets")));
  QDir().mkpath(depot.dossier());
  const QString source = ailleurs(QStringLiteral("Grand"));
  {
    FichierProjet f = FichierProjet::ouvrir(source);
    f.definirInfo(QStringLiteral("remplissage"), QString(1 << 20, QLatin1Char('r')));
    f.fermer();
  }
  disque.remplir(64 * 1024);
  try {
    depot.importer(source);
    ADD_FAILURE() << "received onto a full disk";
  } catch (const std::exception& e) {
    EXPECT_TRUE(disquePlein(e)) << e.what();
  }
  EXPECT_EQ(QDir(depot.dossier()).entryList(QDir::Files | QDir::Hidden), QStringList());

  for (const std::int64_t laisser : {0, 4096, 16384, 65536, 262144}) {
    disque.vider();
    disque.remplir(laisser);
    try {
      const ResumeProjet cree = depot.creer(QStringLiteral("Nouveau"));
      FichierProjet::ouvrir(cree.chemin).fermer();  // made whole
      depot.supprimer(cree.chemin);
    } catch (const std::exception& e) {
      EXPECT_TRUE(disquePlein(e)) << laisser << " bytes left: " << e.what();
    }
    EXPECT_EQ(QDir(depot.dossier()).entryList(QDir::Files | QDir::Hidden), QStringList()) << laisser << " bytes left";
  }
}

// The copies a killed process leaves behind (a project being protected, a
// file being received, and their journals) go at the next listing; the ones
// still in use here or in another program stay, and so does any other file.
TEST_F(Depot, LesCopiesLaisseesParUnArretPartentALaListe) {
  depot_.creer(QStringLiteral("Enquête"));
  const QString uuid = QStringLiteral("0f8e3c2a-4b6d-4e1f-9a7b-2c5d8e1f3a4b");
  const QString autre = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");
  const QString tenu = QStringLiteral("11111111-2222-4333-8444-555555555555");
  const QStringList restes = {"Enquête.tessamuro." + uuid, "Enquête.tessamuro." + uuid + "-journal",
                              ".import-" + autre,          ".import-" + autre + "-journal",
                              "Disparu.tessamuro." + autre + "-journal"};
  const QStringList gardes = {"Enquête.tessamuro.bak", "notes.txt", ".import-pas-un-identifiant"};
  for (const QString& nom : restes + gardes) {
    QFile f(QDir(depot_.dossier()).filePath(nom));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
  }
  const QString enCours = QDir(depot_.dossier()).filePath("Enquête.tessamuro." + tenu.left(35) + "6");
  QFile(enCours).open(QIODevice::WriteOnly);
  const disque::FichierEnCours ici(enCours);
  // Another program writing its copy holds it locked.
  const QString ailleursEnCours = QDir(depot_.dossier()).filePath(".import-" + tenu);
  brut(ailleursEnCours).executer(QStringLiteral("CREATE TABLE t (x)"));
  VerrouExterne verrou(ailleursEnCours, QStringLiteral("BEGIN EXCLUSIVE;"));

  EXPECT_EQ(depot_.lister().size(), 1);
  QStringList attendus = gardes;
  attendus << QStringLiteral("Enquête.tessamuro") << QFileInfo(enCours).fileName();
  if (verrou.tenu()) attendus << QFileInfo(ailleursEnCours).fileName();
  attendus.sort();
  QStringList presents = QDir(depot_.dossier()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  presents.sort();
  EXPECT_EQ(presents, attendus);
  if (!verrou.tenu()) GTEST_SKIP() << "sqlite3 missing: the copy locked elsewhere was not tried";
  verrou.lacher();
  depot_.lister();
  EXPECT_FALSE(QFileInfo::exists(ailleursEnCours));
}

}  // namespace
}  // namespace tessamuro::essais

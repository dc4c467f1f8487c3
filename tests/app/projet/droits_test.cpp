// Project files hold personal answers: whatever the process's umask, every
// project file the store makes (a new file, its journal, the file protected or
// unprotected in place, the copies the folder of projects takes in) is
// readable and writable by its owner alone.
#include "outils_projet.h"

#include "projet/depot_projets.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace tessamuro::essais {
namespace {

mode_t mode(const QString& chemin) {
  struct stat etat{};
  if (::stat(QFile::encodeName(chemin).constData(), &etat) != 0) return 0;
  return etat.st_mode & 07777;
}

class Droits : public DossierProjets {
 protected:
  // The usual umask of a desktop session: new files readable by everyone.
  void SetUp() override { ancien_ = ::umask(022); }
  void TearDown() override { ::umask(ancien_); }
  mode_t ancien_ = 0;
};

TEST_F(Droits, ChaqueFichierDeProjetEstAuSeulUtilisateur) {
  const QString c = chemin(QStringLiteral("prive.tessamuro"));
  FichierProjet f = FichierProjet::creer(c, QStringLiteral("Privé"));
  EXPECT_EQ(mode(c), 0600u) << "created";
  // The rollback journal lives only inside a write transaction.
  f.transaction([&] {
    f.renommer(QStringLiteral("Privé encore"));
    ASSERT_TRUE(QFile::exists(c + QStringLiteral("-journal")));
    EXPECT_EQ(mode(c + QStringLiteral("-journal")), 0600u) << "journal";
  });
  f.proteger(QStringLiteral("mot de passe"));
  EXPECT_EQ(mode(c), 0600u) << "protected";
  f.proteger(QStringLiteral("autre mot de passe"));
  EXPECT_EQ(mode(c), 0600u) << "password changed";
  f.retirerProtection();
  EXPECT_EQ(mode(c), 0600u) << "unprotected";
  f.fermer();

  // Copies the folder of projects makes, from a source readable by all.
  ASSERT_EQ(::chmod(QFile::encodeName(c).constData(), 0644), 0);
  DepotProjets depot(chemin(QStringLiteral("Projets")));
  QFile source(c);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QByteArray octets = source.readAll();
  const QString dossier = chemin(QStringLiteral("Projets"));
  const struct {
    const char* nom;
    std::function<QString()> copier;
  } cas[] = {
      {"new project", [&] { return depot.creer(QStringLiteral("Neuf")).chemin; }},
      {"imported", [&] { return depot.importer(c).first.chemin; }},
      {"duplicated", [&] { return depot.dupliquer(c, QStringLiteral("Double")).chemin; }},
      {"added copy", [&] {
         FichierProjet autre = FichierProjet::creer(chemin(QStringLiteral("autre.tessamuro")), QStringLiteral("Autre"));
         autre.fermer();
         QFile a(chemin(QStringLiteral("autre.tessamuro")));
         a.open(QIODevice::ReadOnly);
         EXPECT_TRUE(depot.ajouterCopie(a.readAll(), QStringLiteral("Reçu")));
         return QDir(dossier).filePath(QStringLiteral("Reçu.tessamuro"));
       }},
  };
  for (const auto& e : cas) {
    const QString copie = e.copier();
    EXPECT_EQ(mode(copie), 0600u) << e.nom;
  }
}

}  // namespace
}  // namespace tessamuro::essais

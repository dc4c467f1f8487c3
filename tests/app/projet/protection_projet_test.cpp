// Whole-file password: a plain project encrypted, reopened in another process
// with and without the password, its password changed, the protection removed
// and the plain file read by the system's sqlite3; the SQLite header and the
// project identity checked after each step.
#include "outils_projet.h"

#include "projet/format.h"
#include "projet/protection_projet.h"
#include "qt/disque_plein.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tessamuro::essais {
namespace {

bool enteteClair(const QString& c) {
  QFile f(c);
  return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

// application_id and user_version read around the store.
std::pair<qint64, qint64> identite(const QString& c, const QString& motDePasse = {}) {
  auto base = brut(c, motDePasse);
  return {base.valeur(QStringLiteral("PRAGMA application_id")).entier(),
          base.valeur(QStringLiteral("PRAGMA user_version")).entier()};
}

void verifierIdentite(const QString& c, const QString& motDePasse = {}) {
  const auto [application, version] = identite(c, motDePasse);
  EXPECT_EQ(application, 1413829459);
  EXPECT_EQ(version, 2);
}

// Opens the file in a new run of this test program (nothing remembered
// there): "ouvert" when it opens, else the reason's name.
QString ouvrirAilleurs(const QString& c, const QString& motDePasse = {}) {
  QProcess enfant;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TM_ENFANT_CHEMIN"), c);
  if (!motDePasse.isNull()) env.insert(QStringLiteral("TM_ENFANT_MDP"), motDePasse);
  const QString sortie = QFileInfo(c).absolutePath() + QStringLiteral("/resultat-enfant.txt");
  QFile::remove(sortie);
  env.insert(QStringLiteral("TM_ENFANT_SORTIE"), sortie);
  enfant.setProcessEnvironment(env);
  enfant.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=ProcessusEnfant.Ouvre")});
  if (!enfant.waitForFinished(60000)) return QStringLiteral("pas fini");
  QFile f(sortie);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("pas de résultat");
  return QString::fromUtf8(f.readAll());
}

TEST(ProcessusEnfant, Ouvre) {
  const QString c = qEnvironmentVariable("TM_ENFANT_CHEMIN");
  if (c.isEmpty()) GTEST_SKIP() << "run by the protection tests only";
  std::optional<QString> mdp;
  if (qEnvironmentVariableIsSet("TM_ENFANT_MDP")) mdp = qEnvironmentVariable("TM_ENFANT_MDP");
  QString resultat;
  try {
    FichierProjet f = FichierProjet::ouvrir(c, mdp);
    resultat = QStringLiteral("ouvert:") + f.nom();
  } catch (const ErreurProjet& e) {
    resultat = nomRaison(e.raison());
  }
  QFile sortie(qEnvironmentVariable("TM_ENFANT_SORTIE"));
  ASSERT_TRUE(sortie.open(QIODevice::WriteOnly));
  sortie.write(resultat.toUtf8());
}

class Protection : public DossierProjets {
 protected:
  QStringList actions(FichierProjet& f) {
    QStringList a;
    for (const auto& entree : f.historique()) a << entree.action;
    return a;
  }
};

TEST_F(Protection, CycleCompletEnDehorsDuProcessus) {
  const QString c = nouveauProjet(QStringLiteral("Ménages"));
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), QStringLiteral("Âge"), {});
    f.proteger(QStringLiteral("premier'secret"));
    EXPECT_TRUE(f.chiffre());
    // The handle goes on working on the encrypted file.
    f.renommer(QStringLiteral("Ménages chiffrés"));
    EXPECT_EQ(f.variables().size(), 1);
  }
  EXPECT_FALSE(enteteClair(c));
  verifierIdentite(c, QStringLiteral("premier'secret"));
  EXPECT_EQ(ClesProjets::de(c), QStringLiteral("premier'secret"));
  EXPECT_EQ(ouvrirAilleurs(c), QStringLiteral("protege"));
  EXPECT_EQ(ouvrirAilleurs(c, QStringLiteral("mauvais mot")), QStringLiteral("motDePasseFaux"));
  EXPECT_EQ(ouvrirAilleurs(c, QStringLiteral("premier'secret")), QStringLiteral("ouvert:Ménages chiffrés"));

  {
    FichierProjet f = FichierProjet::ouvrir(c);  // remembered in this process
    f.proteger(QStringLiteral("second secret"));
    EXPECT_TRUE(f.chiffre());
  }
  EXPECT_FALSE(enteteClair(c));
  verifierIdentite(c, QStringLiteral("second secret"));
  EXPECT_EQ(ouvrirAilleurs(c, QStringLiteral("premier'secret")), QStringLiteral("motDePasseFaux"));
  // In this process too, the key derived from the old password no longer opens it.
  ClesProjets::oublier(c);
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c, QStringLiteral("premier'secret")); }).raison(),
            RaisonErreurProjet::motDePasseFaux);
  FichierProjet::ouvrir(c, QStringLiteral("second secret")).fermer();
  EXPECT_EQ(ouvrirAilleurs(c, QStringLiteral("second secret")), QStringLiteral("ouvert:Ménages chiffrés"));

  {
    FichierProjet f = FichierProjet::ouvrir(c);
    f.retirerProtection();
    EXPECT_FALSE(f.chiffre());
    EXPECT_EQ(f.variables().size(), 1);
    EXPECT_EQ(actions(f).mid(0, 4),
              (QStringList{"protection_retiree", "mot_de_passe_change", "projet_renomme", "projet_protege"}));
  }
  EXPECT_TRUE(enteteClair(c));
  verifierIdentite(c);
  EXPECT_FALSE(ClesProjets::de(c).has_value());
  EXPECT_EQ(ouvrirAilleurs(c), QStringLiteral("ouvert:Ménages chiffrés"));

  const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (sqlite3.isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
  QProcess p;
  p.start(sqlite3, {c, QStringLiteral("SELECT valeur FROM projet WHERE cle = 'nom'; PRAGMA application_id; "
                                      "PRAGMA user_version; PRAGMA integrity_check;")});
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()),
            QStringLiteral("Ménages chiffrés\n1413829459\n2\nok\n"));
  // No temporary export is left next to the file.
  EXPECT_EQ(QDir(dossier_.path()).entryList(QDir::Files).filter(QStringLiteral(".tessamuro")),
            QStringList{QStringLiteral("Ménages.tessamuro")});
}

TEST_F(Protection, MotDePasseTropCourtRefuseSansRienEcrire) {
  const QString c = nouveauProjet();
  FichierProjet f = FichierProjet::ouvrir(c);
  const qint64 avant = f.historique().size();
  const ErreurProjet e = erreurDe([&] { f.proteger(QStringLiteral("7 signs")); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
  EXPECT_EQ(e.message(), QStringLiteral("Le mot de passe doit compter au moins huit caractères."));
  EXPECT_FALSE(f.chiffre());
  EXPECT_EQ(f.historique().size(), avant);
  // Eight spaces are eight characters: not trimmed.
  f.proteger(QStringLiteral("        "));
  EXPECT_TRUE(f.chiffre());
  f.fermer();
  EXPECT_EQ(ClesProjets::de(c), QStringLiteral("        "));
}

// A NUL would end the SQL text inside the key's literal, and SQLite's message
// would quote the password's start: such a password is refused before any
// SQL, and no message of the store ever holds a password.
TEST_F(Protection, UnMotDePasseAvecUnNulEstRefuseSansEtreCite) {
  const QString secret = QStringLiteral("SECRET") + QChar(0) + QStringLiteral("suite du mot");
  const QString c = nouveauProjet();
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    const ErreurProjet e = erreurDe([&] { f.proteger(secret); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::valeurInvalide);
    EXPECT_EQ(e.message(), QStringLiteral("Le mot de passe ne peut pas contenir le caractère nul."));
    EXPECT_FALSE(f.chiffre());
    f.proteger(QStringLiteral("premier'secret"));
    // Changing the password of the encrypted file: refused the same way.
    const ErreurProjet changement = erreurDe([&] { f.proteger(secret); });
    EXPECT_EQ(changement.raison(), RaisonErreurProjet::valeurInvalide);
    EXPECT_FALSE(changement.texte().contains(QStringLiteral("SECRET")));
  }
  ClesProjets::oublier(c);
  const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(c, secret); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::motDePasseFaux);
  EXPECT_EQ(e.message(), "Ce mot de passe n'ouvre pas le projet : " + c);
  EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("SECRET")));
  // The right password still opens it.
  EXPECT_EQ(FichierProjet::ouvrir(c, QStringLiteral("premier'secret")).nom(), "Enquête");
}

TEST_F(Protection, RetirerLaProtectionDUnProjetEnClairNeFaitRien) {
  const QString c = nouveauProjet();
  FichierProjet f = FichierProjet::ouvrir(c);
  const qint64 avant = f.historique().size();
  f.retirerProtection();
  EXPECT_EQ(f.historique().size(), avant);
  EXPECT_TRUE(enteteClair(c));
}

TEST_F(Protection, UneModificationEnAttenteSurvitALaProtection) {
  const QString c = nouveauProjet();
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    f.ajouterVariable(QStringLiteral("poids"), QStringLiteral("nombre"), {}, {});
    f.proteger(QStringLiteral("mot de passe"));
  }
  FichierProjet f = FichierProjet::ouvrir(c);
  const auto actions = f.modifications();
  ASSERT_FALSE(actions.isEmpty());
  f.revenirAvant(actions.last().id);
  EXPECT_TRUE(f.variables().isEmpty());
}

TEST_F(Protection, LaCleDeriveeEstGardeeParFichierEtMotDePasse) {
  const QString c = chemin(QStringLiteral("chiffre.tessamuro"));
  chiffrerCopie(nouveauProjet(QStringLiteral("source")), c, QStringLiteral("bon mot de passe"));
  // Once opened, the raw key is reused: a wrong password is still refused.
  FichierProjet::ouvrir(c, QStringLiteral("bon mot de passe")).fermer();
  FichierProjet::ouvrir(c, QStringLiteral("bon mot de passe")).fermer();
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c, QStringLiteral("autre mot de passe")); }).raison(),
            RaisonErreurProjet::motDePasseFaux);
  // A file replaced by another with a new salt is opened with its own key.
  QFile::remove(c);
  chiffrerCopie(nouveauProjet(QStringLiteral("autre")), c, QStringLiteral("bon mot de passe"));
  EXPECT_EQ(FichierProjet::ouvrir(c, QStringLiteral("bon mot de passe")).nom(), QStringLiteral("autre"));
}

// On a full disk, protecting a project, changing its password or removing
// the protection fails as "damaged" with the full disk named, however little
// room is left, and the project stays as it was: it opens elsewhere with the
// password it had, which this process still remembers.
TEST_F(Protection, UnDisquePleinEstNommeEtLeProjetResteEntier) {
  DisquePlein disque;
  if (!disque.monte()) GTEST_SKIP() << "no right to mount a file system";
  const QString c = QDir(disque.chemin()).filePath(QStringLiteral("Plein.tessamuro"));
  FichierProjet::creer(c, QStringLiteral("Plein")).fermer();
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    f.definirInfo(QStringLiteral("remplissage"), QString(1 << 20, QLatin1Char('r')));
  }
  const auto essayer = [&](const char* quoi, auto&& operation, const std::optional<QString>& motDePasse) {
    for (const std::int64_t laisser : {0, 4096, 65536, 262144}) {
      disque.vider();
      disque.remplir(laisser);
      FichierProjet f = FichierProjet::ouvrir(c);
      const qint64 entrees = f.historique().size();
      try {
        operation(f);
        ADD_FAILURE() << quoi << " done with " << laisser << " bytes left";
        return;
      } catch (const ErreurProjet& e) {
        EXPECT_EQ(e.raison(), RaisonErreurProjet::abime) << quoi << ", " << laisser << " bytes left";
        EXPECT_TRUE(e.disquePlein()) << quoi << ", " << laisser << " bytes left: " << e.what();
      }
      EXPECT_EQ(f.chiffre(), motDePasse.has_value()) << quoi;
      EXPECT_EQ(f.historique().size(), entrees) << quoi;
      f.fermer();
      disque.vider();
      EXPECT_EQ(ClesProjets::de(c), motDePasse) << quoi;
      EXPECT_EQ(ouvrirAilleurs(c, motDePasse.value_or(QString())), QStringLiteral("ouvert:Plein")) << quoi;
      EXPECT_EQ(FichierProjet::ouvrir(c).info(QStringLiteral("remplissage"))->size(), 1 << 20) << quoi;
      EXPECT_EQ(QDir(disque.chemin()).entryList(QDir::Files).filter(QStringLiteral(".tessamuro")),
                QStringList{QStringLiteral("Plein.tessamuro")})
          << quoi;
    }
  };
  essayer("protecting", [](FichierProjet& f) { f.proteger(QStringLiteral("premier secret")); }, std::nullopt);
  disque.vider();
  FichierProjet::ouvrir(c).proteger(QStringLiteral("premier secret"));
  essayer("changing the password", [](FichierProjet& f) { f.proteger(QStringLiteral("second secret")); },
          QStringLiteral("premier secret"));
  essayer("removing the protection", [](FichierProjet& f) { f.retirerProtection(); },
          QStringLiteral("premier secret"));
}

}  // namespace
}  // namespace tessamuro::essais

// A project file held by another program (the system's sqlite3 command):
// opening and changing it wait for the lock, and a lock kept longer is
// reported as a file in use, never as a damaged file; nothing changes then.
#include "outils_projet.h"

#include "l10n/app_localizations.h"
#include "qt/verrou_externe.h"

namespace tessamuro::essais {
namespace {

class Verrous : public DossierProjets {
 protected:
  void SetUp() override {
    if (VerrouExterne::commande().isEmpty()) GTEST_SKIP() << "sqlite3 not installed";
    c_ = nouveauProjet(QStringLiteral("Avant"));
  }
  QString nom() {
    FichierProjet f = FichierProjet::ouvrir(c_);
    return f.nom();
  }
  QString c_;
};

TEST_F(Verrous, UnVerrouGardeParUnAutreProgrammeSeDitOccupe) {
  const AttenteVerrou courte(std::chrono::milliseconds(200));
  const struct {
    const char* nom;
    const char* prise;
    bool ouvre;  // reading is still possible
  } cas[] = {
      {"exclusive", "BEGIN EXCLUSIVE;", false},
      {"write", "BEGIN IMMEDIATE;", true},
      {"read", "BEGIN; SELECT count(*) FROM projet;", true},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    VerrouExterne verrou(c_, QString::fromLatin1(c.prise));
    ASSERT_TRUE(verrou.tenu());
    if (c.ouvre) {
      FichierProjet f = FichierProjet::ouvrir(c_);
      EXPECT_EQ(f.nom(), "Avant");
      const ErreurProjet e = erreurDe([&] { f.renommer(QStringLiteral("Après")); });
      EXPECT_EQ(e.raison(), RaisonErreurProjet::occupe);
      EXPECT_EQ(e.message(), "Le fichier est verrouillé par un autre programme : " + c_);
      const ErreurProjet t = erreurDe([&] {
        f.transaction([&] { f.definirMonRole(QStringLiteral("lecteur")); });
      });
      EXPECT_EQ(t.raison(), RaisonErreurProjet::occupe);
      f.fermer();  // its filing fails the same way, silently
    } else {
      const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(c_); });
      EXPECT_EQ(e.raison(), RaisonErreurProjet::occupe);
    }
    verrou.lacher();
    EXPECT_EQ(nom(), "Avant");
    FichierProjet f = FichierProjet::ouvrir(c_);
    EXPECT_EQ(f.monRole(), "");
    EXPECT_EQ(f.base().valeur(QStringLiteral("PRAGMA integrity_check")).texte(), "ok");
  }
}

// A protected file held the same way (by a connection that knows its key, as
// the system's sqlite3 cannot) is in use, not a wrong password: the
// remembered password stays.
TEST_F(Verrous, UnProjetProtegeTenuNePerdPasSonMotDePasse) {
  const AttenteVerrou courte(std::chrono::milliseconds(200));
  const QString chiffre = chemin(QStringLiteral("chiffre.tessamuro"));
  chiffrerCopie(c_, chiffre, QStringLiteral("mot de passe"));
  FichierProjet::ouvrir(chiffre, QStringLiteral("mot de passe")).fermer();
  {
    auto autre = brut(chiffre, QStringLiteral("mot de passe"));
    autre.executer(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(chiffre); }).raison(), RaisonErreurProjet::occupe);
    autre.executer(QStringLiteral("ROLLBACK"));
  }
  EXPECT_EQ(ClesProjets::de(chiffre), QStringLiteral("mot de passe"));
  EXPECT_EQ(FichierProjet::ouvrir(chiffre).nom(), "Avant");
}

// A lock let go while the store waits: the change goes through. The command
// holds its lock for the time of a computation, then commits on its own.
TEST_F(Verrous, UnVerrouLacheAvantLaFinDeLAttenteLaisseFaire) {
  // A wait far longer than the computation, however loaded the machine.
  const AttenteVerrou longue(std::chrono::seconds(120));
  VerrouExterne verrou(c_, QStringLiteral(
      "BEGIN EXCLUSIVE; SELECT 'pret';\n"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 2000000) SELECT count(*) FROM n;\n"
      "COMMIT;"));
  ASSERT_TRUE(verrou.tenu());
  FichierProjet f = FichierProjet::ouvrir(c_);
  f.renommer(QStringLiteral("Après"));
  f.fermer();
  EXPECT_EQ(nom(), "Après");
}

TEST(PhraseOccupe, ChaqueLangueDitQueLeProjetEstOuvertAilleurs) {
  const struct {
    QLocale::Language langue;
    const char* phrase;
  } cas[] = {
      {QLocale::French, "Ce projet est ouvert dans un autre programme. Fermez-le, puis réessayez."},
      {QLocale::English, "This project is open in another program. Close it, then try again."},
  };
  for (const auto& c : cas) {
    const AppLocalizations& messages = app_localizations::lookupAppLocalizations(QLocale(c.langue));
    EXPECT_EQ(texteErreurProjet(messages, RaisonErreurProjet::occupe, QStringLiteral("autre")), c.phrase);
    EXPECT_EQ(texteErreurProjet(messages, RaisonErreurProjet::abime, QStringLiteral("autre")), "autre");
  }
}

}  // namespace
}  // namespace tessamuro::essais

// The engine binding over a stand-in library: every shape of reply, the reply
// handed back exactly once (and never when none came), libraries that are
// refused, and the process-wide binding that loads only the library in the
// program's folder.
#include "moteur/moteur_natif.h"

#include "moteur/requete.h"
#include "factice.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::Factice;

std::string requeteDe(const char* analyse) { return Requete(analyse).finir(); }

struct CasEnveloppe {
  const char* analyse;
  const char* resultat;  // the result map as compact JSON, or nullptr for a failure
  const char* code;
  const char* message;
};

TEST(MoteurNatif, EnvelopeOfEveryReply) {
  const CasEnveloppe cas[] = {
      {"succes", R"({"total":3})", nullptr, nullptr},
      {"resultat_nombre", nullptr, "interne", ""},
      {"ok_texte", nullptr, "interne", ""},
      {"ok_absent", nullptr, "interne", ""},
      {"erreur_interne", nullptr, "interne", "le calcul a échoué"},
      {"erreur_sans_message", nullptr, "donnees_vides", "null"},
      {"erreur_code_nombre", nullptr, "7", "sept"},
      {"erreur_sans_code", nullptr, "null", "2.5"},
      {"erreur_texte", nullptr, "interne", ""},
      {"succes_et_erreur", R"({"a":1})", nullptr, nullptr},
      {"utf8_invalide", nullptr, "interne", ""},
      {"utf8_invalide_erreur", nullptr, "interne", ""},
      {"pas_json", nullptr, "interne", ""},
      {"json_tronque", nullptr, "interne", ""},
      {"tableau", nullptr, "interne", ""},
      {"vide", nullptr, "interne", ""},
      {"nul", nullptr, "interne", ""},
  };
  Factice f;
  for (const CasEnveloppe& c : cas) {
    SCOPED_TRACE(c.analyse);
    const int appels = f.appels();
    const int liberations = f.liberations();
    if (c.resultat) {
      EXPECT_EQ(json_souple::versTexte(f.moteur().analyser(requeteDe(c.analyse))), QString::fromUtf8(c.resultat));
    } else {
      try {
        f.moteur().analyser(requeteDe(c.analyse));
        ADD_FAILURE() << "no ErreurMoteur";
      } catch (const ErreurMoteur& e) {
        EXPECT_EQ(e.code(), QString::fromUtf8(c.code));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
      }
    }
    EXPECT_EQ(f.appels(), appels + 1);
    EXPECT_EQ(f.derniereRequete(), requeteDe(c.analyse));
    // A null reply is nothing to release; every other one goes back once.
    EXPECT_EQ(f.liberations(), liberations + (std::string_view(c.analyse) == "nul" ? 0 : 1));
    EXPECT_EQ(f.enCours(), 0);
    EXPECT_EQ(f.etrangeres(), 0);
  }
}

TEST(ErreurMoteur, TextForm) {
  const ErreurMoteur e(QStringLiteral("donnees_vides"), QStringLiteral("aucune valeur"));
  EXPECT_EQ(e.texte(), QStringLiteral("ErreurMoteur(donnees_vides) : aucune valeur"));
  EXPECT_STREQ(e.what(), "ErreurMoteur(donnees_vides) : aucune valeur");
  EXPECT_EQ(ErreurMoteur(QStringLiteral("interne"), QString()).texte(), QStringLiteral("ErreurMoteur(interne) : "));
}

TEST(MoteurNatif, RefusedLibraries) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString pasUneBibliotheque = dossier.filePath(QStringLiteral("libtessamuro_zezo.so"));
  QFile fichier(pasUneBibliotheque);
  ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
  fichier.write("ceci n'est pas une bibliotheque");
  fichier.close();
  const std::pair<QString, const char*> cas[] = {
      {QStringLiteral(TM_MOTEUR_FACTICE_SANS_LIBERER), "lacks tessamuro_liberer"},
      {QFileInfo(QStringLiteral(TM_MOTEUR_FACTICE)).fileName(), "a bare name"},
      {QStringLiteral("./") + QFileInfo(QStringLiteral(TM_MOTEUR_FACTICE)).fileName(), "a relative path"},
      {dossier.filePath(QStringLiteral("absente.so")), "no such file"},
      {pasUneBibliotheque, "not a library"},
      {QString(), "an empty path"},
  };
  const QString ici = QDir::currentPath();
  // A relative name would find the stand-in from here if it were looked for.
  ASSERT_TRUE(QDir::setCurrent(QFileInfo(QStringLiteral(TM_MOTEUR_FACTICE)).absolutePath()));
  for (const auto& [chemin, pourquoi] : cas) EXPECT_FALSE(MoteurNatif::ouvrir(chemin)) << pourquoi;
  QDir::setCurrent(ici);
  EXPECT_TRUE(MoteurNatif::ouvrir(QStringLiteral(TM_MOTEUR_FACTICE)));
}

bool bibliothequeChargee(const QString& chemin) {
  QFile cartes(QStringLiteral("/proc/self/maps"));
  if (!cartes.open(QIODevice::ReadOnly)) return false;
  return cartes.readAll().contains(QFile::encodeName(chemin));
}

// The process-wide binding opens the library beside the program; a library of
// the same name in the working folder is never loaded, whenever the first
// read happens.
TEST(Moteur, LoadsOnlyTheLibraryInTheProgramFolder) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString plantee = dossier.filePath(moteur::nomBibliotheque());
  ASSERT_TRUE(QFile::copy(QStringLiteral(TM_MOTEUR_FACTICE), plantee));
  const QString ici = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dossier.path()));
  const MoteurNatif* natif = Moteur::natif();
  EXPECT_FALSE(MoteurNatif::ouvrir(moteur::nomBibliotheque()));
  QDir::setCurrent(ici);

  EXPECT_EQ(moteur::cheminBibliotheque(),
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtessamuro_zezo.so")));
  ASSERT_NE(natif, nullptr);
  EXPECT_EQ(Moteur::natif(), natif);
  // The real engine answers, not the stand-in (whose default reply is empty).
  EXPECT_EQ(json_souple::versTexte(natif->analyser(requeteDe("version"))), QStringLiteral(R"({"moteur":"0.1.0"})"));
  EXPECT_TRUE(bibliothequeChargee(moteur::cheminBibliotheque()));
  EXPECT_FALSE(bibliothequeChargee(plantee));
}

// Run by the next test only, from a copy of this program in a folder without
// the engine.
TEST(MoteurAbsent, DISABLED_NoneStaysNone) {
  EXPECT_EQ(Moteur::natif(), nullptr);
  // A library that appears afterwards is not looked for.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TM_MOTEUR_FACTICE), moteur::cheminBibliotheque()));
  EXPECT_EQ(Moteur::natif(), nullptr);
  EXPECT_FALSE(bibliothequeChargee(moteur::cheminBibliotheque()));
}

TEST(Moteur, WithoutLibraryNoneForTheWholeRun) {
  QTemporaryDir dossier;
  ASSERT_TRUE(dossier.isValid());
  const QString programme = dossier.filePath(QStringLiteral("programme"));
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), programme));
  QProcess processus;
  processus.setProcessChannelMode(QProcess::MergedChannels);
  processus.start(programme, {QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=MoteurAbsent.*")});
  ASSERT_TRUE(processus.waitForFinished(120000));
  const QByteArray sortie = processus.readAll();
  EXPECT_EQ(processus.exitCode(), 0) << sortie.constData();
  EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.constData();
}

}  // namespace
}  // namespace tessamuro

// The seeded draw of units 1..N: against the independent Python model beside
// this file (tirage_reference.py, whose output tirage_attendu.txt is), its
// edge cases and refusals, and a logged draw redone from its seed.
#include "echantillon/plan.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "systeme/json_souple.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <limits>

namespace tessamuro {
namespace {

// Both ends are included; the list is empty when premier is greater than dernier.
QList<qint64> suite(qint64 premier, qint64 dernier) {
  QList<qint64> s;
  for (qint64 k = premier; k <= dernier; ++k) s.append(k);
  return s;
}

TEST(Tirage, CommeLeModeleIndependant) {
  // TM_SOURCES is joined to the path at compile time, so the file is found whatever the working
  // directory.
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/echantillon/tirage_attendu.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "run tirage_reference.py beside this test";
  int lignes = 0;
  // Skipping empty parts matters for a final newline: an empty line would have no tete[1] to read.
  for (const QString& ligne : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    SCOPED_TRACE(ligne.toStdString());
    // Before " : " come a first word that is not used, then the seed, the population, 1 for a
    // systematic draw, and the size. The expected numbers follow, separated by spaces.
    const QStringList tete = ligne.section(QStringLiteral(" : "), 0, 0).split(QLatin1Char(' '));
    QList<qint64> attendu;
    for (const QString& n : ligne.section(QStringLiteral(" : "), 1).split(QLatin1Char(' '))) attendu.append(n.toLongLong());
    EXPECT_EQ(plan::tirer(tete[1].toLongLong(), tete[2].toLongLong(), tete[3] == QLatin1String("1"), tete[4].toLongLong()),
              attendu);
    ++lignes;
  }
  // Without this count, an empty or shortened file would pass, as the loop would compare little or
  // nothing.
  EXPECT_EQ(lignes, 14);
  // The two draws written out where the draw is described.
  EXPECT_EQ(plan::tirer(12345, 100, false, 5), (QList<qint64>{3, 32, 41, 59, 91}));
  EXPECT_EQ(plan::tirer(12345, 10, true, 3), (QList<qint64>{4, 7, 10}));
}

TEST(Tirage, CasLimites) {
  for (qint64 graine : {qint64(0), qint64(1), qint64(77), qint64(2147483647)}) {
    SCOPED_TRACE(graine);
    // Drawing everyone must give 1..37 whatever the seed.
    EXPECT_EQ(plan::tirer(graine, 37, false, 37), suite(1, 37));
    EXPECT_EQ(plan::tirer(graine, 1, false, 1), (QList<qint64>{1}));
    EXPECT_EQ(plan::tirer(graine, 1, true, 1), (QList<qint64>{1}));
    const QList<qint64> s = plan::tirer(graine, 10, true, 3);
    ASSERT_EQ(s.size(), 3);
    // The step is 10 / 3, about 3.33, so neighbours in whole numbers are 3 or 4 apart, as in 4, 7,
    // 10.
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(s[i] - s[i - 1] == 3 || s[i] - s[i - 1] == 4) << s[i];
  }
  // Every number within 1..N, all different, in increasing order.
  const struct { qint64 population, taille; } tailles[] = {{10, 3}, {1000, 999}, {7, 2}, {100000, 1}, {4294967296, 3}};
  for (const auto& t : tailles)
    for (bool systematique : {false, true})
      for (qint64 graine = 0; graine < 40; ++graine) {
        const QList<qint64> s = plan::tirer(graine, t.population, systematique, t.taille);
        // Stops before front() and back() are called on a list that might be empty.
        ASSERT_EQ(s.size(), t.taille);
        EXPECT_GE(s.front(), 1);
        EXPECT_LE(s.back(), t.population);
        for (qsizetype i = 1; i < s.size(); ++i) EXPECT_LT(s[i - 1], s[i]);
      }
}

TEST(Tirage, Refus) {
  using R = ErreurTirage::Raison;
  // 4294967297 is 2^32 + 1, the first population refused as too large; 2^32 itself is drawn from
  // in the test above. The reason must be the same for both kinds of draw.
  const struct { qint64 population, taille; R raison; } cas[] = {
      {0, 1, R::impossible},  {5, 0, R::impossible},  {5, 6, R::impossible},
      {-3, -1, R::impossible}, {4294967297, 5, R::populationTropGrande},
      {std::numeric_limits<qint64>::max(), 1, R::populationTropGrande},
  };
  for (const auto& c : cas)
    for (bool systematique : {false, true}) {
      // EXPECT_THROW would check the type only; catching the exception gives access to its reason.
      try {
        plan::tirer(1, c.population, systematique, c.taille);
        ADD_FAILURE() << c.population << " " << c.taille;
      } catch (const ErreurTirage& e) {
        EXPECT_EQ(e.raison(), c.raison) << c.population << " " << c.taille;
        if (c.raison == R::impossible) {
          EXPECT_STREQ(e.what(), "tirage impossible");
        }
      }
    }
  const ErreurTirage tropGrande(R::populationTropGrande);
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  // The same error object is asked twice, with another language installed in between, so the text
  // must be looked up when message() is called and not when the error is built.
  EXPECT_EQ(tropGrande.message(), QStringLiteral("La population est trop grande pour un tirage au hasard."));
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::English)));
  EXPECT_EQ(tropGrande.message(), QStringLiteral("The population is too large for a random draw."));
}

TEST(Tirage, TirageNoteEtRefait) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("p.tessamuro"));
  // Closed at once, since the draws below receive the path and open the project themselves.
  FichierProjet::creer(chemin, QStringLiteral("Tirage")).fermer();
  // Only the systematic technique gives a systematic draw; quotas and no technique at all fall
  // back to the simple one.
  const struct { std::optional<Technique> technique; bool systematique; } cas[] = {
      {Technique::systematique, true}, {Technique::aleatoireSimple, false}, {Technique::quotas, false}, {std::nullopt, false},
  };
  QSet<qint64> graines;
  for (const auto& c : cas) {
    const Tirage t = plan::lancerTirage(chemin, c.technique, 500, 12);
    EXPECT_EQ(t.systematique, c.systematique);
    graines.insert(t.graine);
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      // The newest entry comes first, so front() is the draw just made, even though the cases
      // share one file.
      const ActionJournal entree = f.historique().front();
      ASSERT_EQ(entree.action, QStringLiteral("tirage"));
      // Comparing the text also pins the order of the keys and that the numbers are not stored as
      // strings.
      EXPECT_EQ(json_souple::versTexte(entree.detail),
                QStringLiteral(R"({"population":500,"taille":12,"graine":%1,"systematique":%2})")
                    .arg(t.graine)
                    .arg(c.systematique ? QStringLiteral("true") : QStringLiteral("false")));
      // The logged inputs redo the same list.
      EXPECT_EQ(plan::tirer(entree.detail["graine"].get<qint64>(), entree.detail["population"].get<qint64>(),
                            entree.detail["systematique"].get<bool>(), entree.detail["taille"].get<qint64>()),
                t.numeros);
    });
    EXPECT_GE(t.graine, 0);
    EXPECT_LT(t.graine, qint64(1) << 31);
  }
  // Asks only that the four seeds are not all the same, because two random ones may coincide.
  EXPECT_GT(graines.size(), 1);
  // A file that cannot be opened loses the log entry, not the draw.
  const Tirage sansJournal = plan::lancerTirage(dossier.filePath(QStringLiteral("absent.tessamuro")), {}, 20, 20);
  // Drawing 20 out of 20 makes the result known without knowing the seed.
  EXPECT_EQ(sansJournal.numeros, suite(1, 20));
  // Here the file exists, but 21 out of 20 is still refused: only the failure to log is tolerated.
  EXPECT_THROW(plan::lancerTirage(chemin, {}, 20, 21), ErreurTirage);
}

}  // namespace
}  // namespace tessamuro

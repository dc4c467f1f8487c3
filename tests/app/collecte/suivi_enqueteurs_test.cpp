// Interviewers' days over respondents built in memory: what counts, the local
// day of an interview under a time zone set for the process, durations and
// their mean, the grouping of names and the order of the rows.
#include "collecte/suivi_enqueteurs.h"

#include "qt/fuseau_horaire.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::FuseauHoraire;
namespace se = suivi_enqueteurs;

QDateTime utc(const char* texte) { return QDateTime::fromString(QString::fromLatin1(texte), Qt::ISODateWithMs); }

struct Entree {
  QString enqueteur;
  QDateTime debut = {};
  qint64 dureeMs = -1;  // end = start + duration; none below 0
  QDateTime creeLe = {};
  bool brouillon = false;
  std::optional<bool> consentement = {};
  std::optional<double> latitude = {};
};

QList<Repondant> repondants(const QList<Entree>& entrees) {
  QList<Repondant> liste;
  for (const Entree& e : entrees) {
    Repondant r;
    r.numero = liste.size() + 1;
    r.id = QStringLiteral("r%1").arg(r.numero);
    r.enqueteur = e.enqueteur;
    r.debut = e.debut;
    if (e.dureeMs >= 0) r.fin = e.debut.addMSecs(e.dureeMs);
    r.creeLe = e.creeLe;
    r.statut = e.brouillon ? QStringLiteral("brouillon") : QStringLiteral("complet");
    r.consentement = e.consentement;
    r.latitude = e.latitude;
    if (e.latitude) r.longitude = -4.0;
    liste << r;
  }
  return liste;
}

TEST(SuiviEnqueteurs, UnJourEstLaDateLocale) {
  FuseauHoraire fuseau("UTC-2");  // POSIX: two hours ahead of UTC
  const auto r = repondants({{"Awa", utc("2026-03-01T23:30:00Z"), 600000}});
  EXPECT_EQ(se::jourDe(r[0].debut), QDate(2026, 3, 2));
  const auto jours = se::joursDeCollecte(r);
  ASSERT_EQ(jours.size(), 1);
  EXPECT_EQ(jours[0], std::pair(QDate(2026, 3, 2), qint64(1)));
  EXPECT_EQ(se::suiviDesEnqueteurs(r, QDate(2026, 3, 2)).size(), 1);
  EXPECT_TRUE(se::suiviDesEnqueteurs(r, QDate(2026, 3, 1)).isEmpty());
}

TEST(SuiviEnqueteurs, SeulsLesEntretiensGardesComptent) {
  FuseauHoraire fuseau("UTC");
  const auto r = repondants({
      {"Awa", utc("2026-03-02T08:00:00Z"), 600000},
      {"Awa", utc("2026-03-02T09:00:00Z"), 600000, {}, true},           // draft
      {"Awa", utc("2026-03-02T10:00:00Z"), 600000, {}, false, false},   // refused
      {"Awa", {}, -1, utc("2026-03-01T10:00:00Z")},                     // creation time only
      {"Awa", {}, -1, {}},                                              // no time at all
  });
  const auto jours = se::joursDeCollecte(r);
  ASSERT_EQ(jours.size(), 2);
  EXPECT_EQ(jours[0], std::pair(QDate(2026, 3, 2), qint64(1)));  // newest first
  EXPECT_EQ(jours[1], std::pair(QDate(2026, 3, 1), qint64(1)));
  const auto veille = se::suiviDesEnqueteurs(r, QDate(2026, 3, 1));
  ASSERT_EQ(veille.size(), 1);
  EXPECT_EQ(veille[0].premier.heure, utc("2026-03-01T10:00:00Z"));
  EXPECT_FALSE(veille[0].moyenne);
}

TEST(SuiviEnqueteurs, DureesValidesEtMoyenneEnSecondesEntieres) {
  FuseauHoraire fuseau("UTC");
  const QDateTime h = utc("2026-03-02T08:00:00Z");
  const auto r = repondants({
      {"Awa", h, 659900},                    // 10 min 59.9 s: 659 whole seconds
      {"Awa", h.addSecs(3600), 1200000},     // 20 min
      {"Awa", h.addSecs(7200), 0},           // zero: not a duration
      {"Awa", h.addSecs(7300), -1},          // no end
      {"Awa", h.addSecs(7400), 86400000},    // 24 hours: not a duration
  });
  const auto lignes = se::suiviDesEnqueteurs(r, QDate(2026, 3, 2));
  ASSERT_EQ(lignes.size(), 1);
  EXPECT_EQ(lignes[0].entretiens, 5);
  EXPECT_EQ(lignes[0].plusCourte, 659);
  EXPECT_EQ(lignes[0].plusLongue, 1200);
  EXPECT_EQ(lignes[0].moyenne, 929);
  EXPECT_EQ(lignes[0].identifiants, (QStringList{"r1", "r2", "r3", "r4", "r5"}));

  // Started at 23:50, ended after midnight: its start day, its duration counted.
  const auto tard = repondants({{"Awa", utc("2026-03-02T23:50:00Z"), 1800000}});
  const auto l = se::suiviDesEnqueteurs(tard, QDate(2026, 3, 2));
  ASSERT_EQ(l.size(), 1);
  EXPECT_EQ(l[0].moyenne, 1800);
}

TEST(SuiviEnqueteurs, LesNomsSontRognesMaisGardentLeurCasse) {
  FuseauHoraire fuseau("UTC");
  const QDateTime h = utc("2026-03-02T08:00:00Z");
  const auto r = repondants({
      {"nord", h.addSecs(600), 60000},
      {" Nord", h.addSecs(300), 60000, {}, false, {}, 5.3},
      {"", h.addSecs(100), 60000},
      {"Nord", h, 60000},
      {"", h.addSecs(50), 60000},
      {"Sud", h.addSecs(900), 60000},
  });
  const auto lignes = se::suiviDesEnqueteurs(r, QDate(2026, 3, 2));
  ASSERT_EQ(lignes.size(), 4);
  // Most interviews first; equal counts in the order their groups began.
  EXPECT_EQ(lignes[0].nom, QStringLiteral("Nord"));
  EXPECT_EQ(lignes[0].entretiens, 2);
  EXPECT_EQ(lignes[1].nom, QString());
  EXPECT_EQ(lignes[2].nom, QStringLiteral("nord"));
  EXPECT_EQ(lignes[3].nom, QStringLiteral("Sud"));
  // In time order: "Nord" at 08:00 first, " Nord" at 08:05 (with a position) last.
  EXPECT_EQ(lignes[0].identifiants, (QStringList{"r4", "r2"}));
  EXPECT_EQ(lignes[0].premier.heure, h);
  EXPECT_FALSE(lignes[0].premier.latitude);
  EXPECT_EQ(lignes[0].dernier.latitude, 5.3);
  EXPECT_EQ(lignes[1].identifiants, (QStringList{"r5", "r3"}));
}

TEST(SuiviEnqueteurs, VingtJoursDeCollecte) {
  FuseauHoraire fuseau("UTC");
  QList<Entree> entrees;
  for (int i = 0; i < 20; ++i) entrees.append({"Awa", utc("2026-03-01T08:00:00Z").addDays(i), 60000});
  const auto jours = se::joursDeCollecte(repondants(entrees));
  ASSERT_EQ(jours.size(), 20);
  EXPECT_EQ(jours.front().first, QDate(2026, 3, 20));
  EXPECT_EQ(jours.back().first, QDate(2026, 3, 1));
}

}  // namespace
}  // namespace tessamuro

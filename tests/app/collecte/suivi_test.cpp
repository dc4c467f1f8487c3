// Collection figures over respondents built in memory: what is kept, refused
// or a draft, the seven local days and today's origins, durations and the
// atypical ones, phone interviews without a position; local days under time
// zones set for this process (Abidjan, and Paris on both daylight-saving
// nights).
#include "collecte/suivi.h"

#include "qt/fuseau_horaire.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace tessamuro {
namespace {

using namespace std::chrono_literals;

using essais::FuseauHoraire;

struct Entree {
  QString origine = QStringLiteral("saisie");
  QDateTime fin = {};
  std::optional<Duree> duree = {};  // start = end - duration
  std::optional<bool> consentement = {};
  bool brouillon = false;
  QDateTime creeLe = {};
  std::optional<double> latitude = {};
};

QList<Repondant> repondants(const QList<Entree>& entrees) {
  QList<Repondant> r;
  for (const Entree& e : entrees) {
    Repondant x;
    x.numero = r.size() + 1;
    x.id = QStringLiteral("r%1").arg(x.numero);
    x.origine = e.origine;
    x.statut = e.brouillon ? QStringLiteral("brouillon") : QStringLiteral("complet");
    x.consentement = e.consentement;
    x.fin = e.fin;
    x.creeLe = e.creeLe;
    if (e.duree) x.debut = e.fin.addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(*e.duree).count());
    x.latitude = e.latitude;
    r.append(x);
  }
  return r;
}

QList<qint64> comptes(const Suivi& s) {
  QList<qint64> c;
  for (const auto& [jour, n] : s.septJours) c << n;
  return c;
}

TEST(Suivi, SansRepondant) {
  FuseauHoraire fuseau("Africa/Abidjan");
  const Suivi s = Suivi::calculer({}, QDateTime(QDate(2024, 3, 2), QTime(9, 0)), 0);
  EXPECT_EQ(s.recues, 0);
  EXPECT_EQ(s.nombreRefus, 0);
  EXPECT_EQ(s.aujourdhui, 0);
  EXPECT_EQ(s.dureesAtypiques, 0);
  EXPECT_EQ(s.mobilesSansPosition, 0);
  EXPECT_FALSE(s.dureeMediane || s.dureeMin || s.dureeMax);
  EXPECT_TRUE(s.aujourdhuiParOrigine.isEmpty());
  EXPECT_TRUE(s.brouillons.isEmpty());
  // Month boundaries (and a leap day) roll over as the calendar does.
  ASSERT_EQ(s.septJours.size(), 7);
  EXPECT_EQ(s.septJours.first().first, QDate(2024, 2, 25));
  EXPECT_EQ(s.septJours[4].first, QDate(2024, 2, 29));
  EXPECT_EQ(s.septJours.last().first, QDate(2024, 3, 2));
  EXPECT_EQ(comptes(s), QList<qint64>(7, 0));
}

TEST(Suivi, CompteParJourOrigineEtStatut) {
  FuseauHoraire fuseau("Africa/Abidjan");
  const QDateTime maintenant(QDate(2024, 5, 10), QTime(15, 0), Qt::UTC);
  const auto jour = [&](int decalage, QTime heure = QTime(10, 0)) {
    return QDateTime(QDate(2024, 5, 10).addDays(decalage), heure, Qt::UTC);
  };
  const QList<Repondant> r = repondants({
      {QStringLiteral("mobile"), jour(0), {}, {}, false, {}, 5.3},  // kept, today
      {QStringLiteral("saisie"), jour(0), {}, true},                // consent given
      {QStringLiteral("mobile"), jour(0)},                          // no position
      {QStringLiteral("en_ligne"), jour(-1)},
      {QStringLiteral("mobile"), jour(-6), {}, {}, false, {}, std::nullopt},
      {QStringLiteral("papier"), {}, {}, {}, false, jour(-3)},  // no end: its creation day
      {QStringLiteral("import")},                               // no day at all
      {QStringLiteral("saisie"), jour(-7)},                     // before the window
      {QStringLiteral("saisie"), jour(1)},                      // after today
      {QStringLiteral("saisie"), jour(0), {}, false},           // a refusal
      {QStringLiteral("saisie"), jour(0), {}, false, true},     // a refusal still in draft
      {QStringLiteral("mobile"), jour(0), {}, {}, true},        // a draft
  });
  const Suivi s = Suivi::calculer(r, maintenant, 250);
  EXPECT_EQ(s.attendues, 250);
  EXPECT_EQ(s.recues, 9);
  EXPECT_EQ(s.nombreRefus, 1);
  EXPECT_EQ(s.aujourdhui, 3);
  EXPECT_EQ(s.aujourdhuiParOrigine,
            (QList<std::pair<QString, qint64>>{{QStringLiteral("mobile"), 2}, {QStringLiteral("saisie"), 1}}));
  EXPECT_EQ(comptes(s), (QList<qint64>{1, 0, 0, 1, 0, 1, 3}));
  EXPECT_EQ(s.mobilesSansPosition, 2);
  ASSERT_EQ(s.brouillons.size(), 2);
  EXPECT_EQ(s.brouillons[0].numero, 11);
  EXPECT_EQ(s.brouillons[1].numero, 12);
}

TEST(Suivi, Durees) {
  FuseauHoraire fuseau("Africa/Abidjan");
  const QDateTime fin(QDate(2024, 5, 10), QTime(10, 0), Qt::UTC);
  struct Cas {
    const char* nom;
    std::vector<Duree> durees;
    std::optional<Duree> mediane, min, max;
    qint64 atypiques;
  };
  const Cas cas[] = {
      {"none", {}, std::nullopt, std::nullopt, std::nullopt, 0},
      {"four durations", {10min, 10min, 10min, 100min}, 10min, 10min, 100min, 0},
      {"a fifth", {10min, 100min, 10min, 10min, 10min}, 10min, 10min, 100min, 1},
      {"two", {11min, 10min}, 10min + 30s, 10min, 11min, 0},
      {"exactly a third and three times", {20min, 20min, 60min, 20min, 400s}, 20min, 400s, 60min, 0},
      {"just beyond both", {20min, 20min, 60min + 1ms, 20min, 400s - 1ms}, 20min, 400s - 1ms, 60min + 1ms, 2},
      {"a negative one is dropped", {-5min, 10min}, 10min, 10min, 10min, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QList<Entree> entrees;
    for (Duree d : c.durees) entrees.append({QStringLiteral("saisie"), fin, d});
    entrees.append({QStringLiteral("saisie"), fin});  // no start: no duration
    const Suivi s = Suivi::calculer(repondants(entrees), fin, 0);
    EXPECT_EQ(s.recues, qint64(c.durees.size()) + 1);
    EXPECT_EQ(s.dureeMediane, c.mediane);
    EXPECT_EQ(s.dureeMin, c.min);
    EXPECT_EQ(s.dureeMax, c.max);
    EXPECT_EQ(s.dureesAtypiques, c.atypiques);
  }
}

TEST(Suivi, JoursLocaux) {
  struct Cas {
    const char* fuseau;
    QDate jour;  // the local day of the two interviews
  };
  // Both nights Paris changes its clocks, and a day in Abidjan (UTC all year).
  const Cas cas[] = {
      {"Europe/Paris", QDate(2024, 3, 30)},
      {"Europe/Paris", QDate(2024, 3, 31)},
      {"Europe/Paris", QDate(2024, 10, 26)},
      {"Europe/Paris", QDate(2024, 10, 27)},
      {"Africa/Abidjan", QDate(2024, 3, 31)},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.fuseau) + " " + c.jour.toString(Qt::ISODate).toStdString());
    FuseauHoraire fuseau(c.fuseau);
    const QTimeZone zone(c.fuseau);
    // The process's zone is the one set: local 23:30 reads back as 23:30.
    ASSERT_EQ(QDateTime(c.jour, QTime(23, 30), zone).toUTC().toLocalTime().time(), QTime(23, 30));
    // Ended at 23:30 local (UTC may be the next date) and at 00:30 local the
    // day after (UTC may be the date before).
    const QDateTime tard = QDateTime(c.jour, QTime(23, 30), zone).toUTC();
    const QDateTime tot = QDateTime(c.jour.addDays(1), QTime(0, 30), zone).toUTC();
    const QDateTime maintenant = QDateTime(c.jour.addDays(1), QTime(12, 0), zone).toUTC();
    const Suivi s = Suivi::calculer(repondants({{QStringLiteral("saisie"), tard}, {QStringLiteral("saisie"), tot}}),
                                    maintenant, 0);
    EXPECT_EQ(s.septJours.last().first, c.jour.addDays(1));
    EXPECT_EQ(s.septJours[5].first, c.jour);
    EXPECT_EQ(comptes(s), (QList<qint64>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(s.aujourdhui, 1);
  }
}

}  // namespace
}  // namespace tessamuro

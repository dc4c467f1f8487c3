// The clock of stored times: a test sets it, and the system's comes back.
#include "systeme/temps.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

TEST(Temps, HorlogeReglableEtRendue) {
  constexpr qint64 fixe = 1'700'000'000'123'456;
  temps::Horloge precedente = temps::reglerHorloge([] { return fixe; });
  EXPECT_EQ(temps::instant(), fixe);
  EXPECT_EQ(temps::maintenant(), "2023-11-14T22:13:20.123456Z");
  // Setting another gives back the one it replaces.
  const temps::Horloge remplacee = temps::reglerHorloge(std::move(precedente));
  ASSERT_TRUE(remplacee);
  EXPECT_EQ(remplacee(), fixe);
  // An empty clock is the system's: later than the fixed moment, and moving on.
  temps::reglerHorloge({});
  EXPECT_GT(temps::instant(), fixe);
}

TEST(Temps, MillisecondesOuMicrosecondes) {
  const struct {
    qint64 us;
    const char* texte;
  } cas[] = {
      {1'700'000'000'123'000, "2023-11-14T22:13:20.123Z"},
      {1'700'000'000'123'456, "2023-11-14T22:13:20.123456Z"},
      {1'700'000'000'000'000, "2023-11-14T22:13:20.000Z"},
      {1'700'000'000'000'001, "2023-11-14T22:13:20.000001Z"},
      {-1'000, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(temps::texteTempsMillisecondes(c.us), QString::fromLatin1(c.texte)) << c.us;
    EXPECT_EQ(temps::microsecondes(QString::fromLatin1(c.texte)), c.us) << c.texte;
  }
}

TEST(Temps, TexteFixeDesDatesDeTousLesSiecles) {
  const struct {
    qint64 us;
    const char* texte;
  } cas[] = {
      {0, "1970-01-01T00:00:00.000000Z"},
      {-1, "1969-12-31T23:59:59.999999Z"},
      {951'782'400'000'000, "2000-02-29T00:00:00.000000Z"},
      {4'107'542'399'999'999, "2100-02-28T23:59:59.999999Z"},
      {4'107'542'400'000'000, "2100-03-01T00:00:00.000000Z"},
      {-2'208'988'800'000'000, "1900-01-01T00:00:00.000000Z"},
      {-62'135'596'800'000'000, "0001-01-01T00:00:00.000000Z"},
      {253'402'300'799'999'999, "9999-12-31T23:59:59.999999Z"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(temps::texteTemps(c.us), QString::fromLatin1(c.texte)) << c.us;
    EXPECT_EQ(temps::microsecondes(QString::fromLatin1(c.texte)), c.us) << c.texte;
  }
  // Over four centuries, every few days and at any hour: the calendar's own
  // form, to the second.
  for (qint64 s = -2'208'988'800; s < 10'413'792'000; s += 3 * 86400 + 3607) {
    const QString attendu = QDateTime::fromSecsSinceEpoch(s, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    ASSERT_EQ(temps::texteTemps(s * 1'000'000 + 42), attendu + QStringLiteral(".000042Z")) << s;
  }
}

}  // namespace
}  // namespace tessamuro

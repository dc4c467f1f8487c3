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

}  // namespace
}  // namespace tessamuro

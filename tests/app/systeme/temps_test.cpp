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

}  // namespace
}  // namespace tessamuro

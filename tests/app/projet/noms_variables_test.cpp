// The texts of variables listed for a choice: a name follows a label only
// where two listed variables would read the same.
#include "projet/noms_variables.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

Variable variable(const char* nom, const char* libelle) {
  return {.id = QStringLiteral("id-") + QString::fromUtf8(nom), .nom = QString::fromUtf8(nom),
          .libelle = QString::fromUtf8(libelle), .type = QStringLiteral("choix_unique")};
}

TEST(NomsDeVariables, LeNomSeulementOuDeuxSeLisentPareil) {
  const struct {
    const char* cas;
    QList<Variable> listees;
    QStringList attendus;
  } cas[] = {
      {"no namesake", {variable("zone", "Zone"), variable("age", "Âge")}, {"Zone", "Âge"}},
      {"a recoded variable",
       {variable("zone", "Zone"), variable("age", "Âge"), variable("zone_r", "Zone")},
       {"Zone (zone)", "Âge", "Zone (zone_r)"}},
      {"a blank label reads as the name",
       {variable("zone", "  "), variable("zone_r", "zone"), variable("ville", "")},
       {"zone (zone)", "zone (zone_r)", "ville"}},
      {"spaces at the ends", {variable("a", "Zone "), variable("b", "Zone")}, {"Zone (a)", "Zone (b)"}},
      {"case tells apart", {variable("a", "zone"), variable("b", "Zone")}, {"zone", "Zone"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const NomsDeVariables noms(c.listees);
    QStringList lus;
    for (const Variable& v : c.listees) lus << noms.de(v);
    EXPECT_EQ(lus, c.attendus);
  }
}

// What counts is the list shown: the same variable reads alone in a list
// that leaves its namesake out.
TEST(NomsDeVariables, SelonLaListeMontree) {
  const Variable zone = variable("zone", "Zone"), recodee = variable("zone_r", "Zone");
  EXPECT_EQ(NomsDeVariables(QList<const Variable*>{&zone}).de(zone), "Zone");
  EXPECT_EQ(NomsDeVariables(QList<const Variable*>{&zone, &recodee}).de(zone), "Zone (zone)");
}

}  // namespace
}  // namespace tessamuro

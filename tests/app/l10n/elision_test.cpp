// "de" before a place or a name, as French writes it.
#include "l10n/elision.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

struct Cas {
  const char* mot;
  const char* attendu;
};

class Elision : public ::testing::TestWithParam<Cas> {};

TEST_P(Elision, DevantLeMot) {
  EXPECT_EQ(elision::de(QString::fromUtf8(GetParam().mot)), QString::fromUtf8(GetParam().attendu));
}

// The first letter alone does not decide: Hélène and Hiré elide but Hollande and Hameau do not,
// and Yves elides but Yamoussoukro and Yopougon do not. Accented capitals, the ligature and a
// lower-case file name count as vowels; a digit, a guillemet, a bracket or an empty word keeps "de
// " with its space.
INSTANTIATE_TEST_SUITE_P(
    Mots, Elision,
    ::testing::Values(Cas{"Abidjan", "d'Abidjan"}, Cas{"Écoles", "d'Écoles"}, Cas{"Île de Boulay", "d'Île de Boulay"},
                      Cas{"Odienné", "d'Odienné"}, Cas{"Awa", "d'Awa"}, Cas{"enquete.csv", "d'enquete.csv"},
                      Cas{"Œuvre", "d'Œuvre"}, Cas{"Hélène", "d'Hélène"}, Cas{"Hiré", "d'Hiré"},
                      Cas{"Yves", "d'Yves"}, Cas{"Korhogo", "de Korhogo"}, Cas{"Yamoussoukro", "de Yamoussoukro"},
                      Cas{"Yopougon", "de Yopougon"}, Cas{"Hollande", "de Hollande"},
                      Cas{"Hameau Kouassi", "de Hameau Kouassi"}, Cas{"12 pages", "de 12 pages"},
                      Cas{"« âge »", "de « âge »"}, Cas{"(sans nom)", "de (sans nom)"}, Cas{"", "de "}));

}  // namespace
}  // namespace tessamuro

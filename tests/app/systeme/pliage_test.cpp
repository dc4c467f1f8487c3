// The text folding every accent-insensitive search shares.
#include "systeme/pliage.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

TEST(Pliage, Plier) {
  const struct { const char* texte; const char* plie; } cas[] = {
      {"", ""},
      {"école primaire", "ecole primaire"},
      {"ÉCOLE", "ecole"},
      {"àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ", "aaaaaaceeeeiiiinooooouuuuyyoa"},
      {"ÀÂÄÁÃÅÇÉÈÊËÍÌÎÏÑÓÒÔÖÕÚÙÛÜÝŸŒÆ", "aaaaaaceeeeiiiinooooouuuuyyoa"},
      {"Œuf", "ouf"},
      {"Ça marche, 12 €", "ca marche, 12 €"},
      {"øłş ß", "øłş ß"},           // other marks stay
      {"ΣΟΦΙΑ", "σοφια"},           // lower case beyond Latin
      {"Привет", "привет"},
      {"a😀b\n", "a😀b\n"},          // a pair and a line feed pass whole
      {"×÷", "×÷"},
      {"İ", "i̇"},                   // full lower-casing: two units
      {"KELVIN \u212A", "kelvin k"},
  };
  for (const auto& c : cas) {
    // The literals are UTF-8 bytes, so both columns are decoded before comparing; what is compared
    // is UTF-16 text.
    const QString plie = pliage::plier(QString::fromUtf8(c.texte));
    EXPECT_EQ(plie, QString::fromUtf8(c.plie)) << c.texte;
    EXPECT_EQ(pliage::plier(plie), plie) << c.texte;  // idempotent
  }
}

// The right-hand side folds the whole text and searches it, so the two routes must agree whether
// or not there is a match. The second argument is used as given: "école" is not found, because the
// folded text holds only "ecole".
TEST(Pliage, ContientPlieCommePlierPuisChercher) {
  // The 300 plain letters put the only accented one at index 300. A match for "xecole" starts at
  // 299, across the join, while "ecole " would need one character past the end.
  const QString long_ = QString(300, QLatin1Char('x')) + QStringLiteral("ÉCOLE");
  const struct { QString texte; const char* plie; } cas[] = {
      {QStringLiteral("Près de l'École"), "ecole"},
      {QStringLiteral("Près de l'École"), "école"},
      {QStringLiteral("Près de l'École"), "pres de"},
      {QStringLiteral("Près de l'École"), ""},
      {QStringLiteral(""), "a"},
      {QStringLiteral("İstanbul"), "i̇stanbul"},
      {QStringLiteral("İstanbul"), "istanbul"},
      {QStringLiteral("ΣΟΦΙΑ"), "σοφ"},
      {long_, "xecole"},
      {long_, "ecole "},
  };
  for (const auto& c : cas) {
    const QString plie = QString::fromUtf8(c.plie);
    EXPECT_EQ(pliage::contientPlie(c.texte, plie), pliage::plier(c.texte).contains(plie))
        << c.texte.toStdString() << " / " << c.plie;
  }
  // Agreement alone would also hold if both routes missed the match, so this one is stated
  // outright.
  EXPECT_TRUE(pliage::contientPlie(long_, QStringLiteral("xecole")));
}

}  // namespace
}  // namespace tessamuro

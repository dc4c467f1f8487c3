// Ranges of a text widened to whole characters as a reader sees them.
#include "systeme/textes.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

TEST(Graphemes, EtendreAuxCaracteresEntiers) {
  const struct {
    const char* cas;
    QString texte;
    qsizetype debut, fin;
    std::pair<qsizetype, qsizetype> attendu;
  } cas[] = {
      {"latin", QStringLiteral("abc déf"), 1, 5, {1, 5}},
      {"accent décomposé", QStringLiteral("Zoe\u0308!"), 0, 3, {0, 4}},
      {"deux accents", QStringLiteral("ae\u0301\u0302b"), 2, 3, {1, 4}},
      {"paire de substitution", QStringLiteral("a\U0001F600b"), 2, 3, {1, 3}},
      {"teinte de peau", QStringLiteral("\U0001F44D\U0001F3FD"), 0, 2, {0, 4}},
      {"famille jointe", QStringLiteral("\U0001F469\u200D\U0001F467 x"), 3, 3, {0, 5}},
      {"drapeau", QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7"), 2, 6, {0, 8}},
      {"CR LF", QStringLiteral("a\r\nb"), 2, 2, {1, 3}},
      {"bords", QStringLiteral("e\u0301"), 0, 2, {0, 2}},
  };
  for (const auto& c : cas) {
    textes::Graphemes g(c.texte);
    EXPECT_EQ(g.etendre(c.debut, c.fin), c.attendu) << c.cas;
  }
  // Three units make two characters, so the limits are 0, 2 and 3, the end included. Offsets
  // outside the text, 4 and -1, are not limits.
  textes::Graphemes g(QStringLiteral("e\u0301x"));
  EXPECT_TRUE(g.estLimite(0));
  EXPECT_FALSE(g.estLimite(1));
  EXPECT_TRUE(g.estLimite(2));
  EXPECT_TRUE(g.estLimite(3));
  EXPECT_FALSE(g.estLimite(4));
  EXPECT_FALSE(g.estLimite(-1));
}

}  // namespace
}  // namespace tessamuro

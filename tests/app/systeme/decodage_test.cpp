// Texts of uncertain encoding: the Windows-1252 table, the UTF-8 check, and
// texts cut in the middle of a character.
#include "systeme/decodage.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

TEST(Decodage, Windows1252) {
  // Every byte of 0x80 to 0x9F, against the code page's published table; the
  // unassigned five stay the control characters of the same value.
  const char16_t attendus[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021, 0x2C6, 0x2030, 0x160,
                                 0x2039, 0x152, 0x8D, 0x17D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
  for (int o = 0; o < 256; ++o) {
    const QString texte = decodage::windows1252(QByteArray(1, char(o)));
    ASSERT_EQ(texte.size(), 1);
    const char16_t attendu = (o >= 0x80 && o <= 0x9F) ? attendus[o - 0x80] : char16_t(o);
    EXPECT_EQ(texte.at(0).unicode(), attendu) << o;
  }
}

TEST(Decodage, Utf8OuWindows1252) {
  const struct { QByteArray octets; const char* attendu; } cas[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "café"},
      {"caf\xe9", "café"},                              // a lone final lead byte: Windows-1252
      {"l\x92\xe9t\xe9", "l’été"},
      {"\xe0\xb0\xac\xe0\xb1", "బ"},                    // UTF-8 cut after two bytes of a character
      {"\xc3\xa9t\xe9", "ét"},                          // UTF-8 elsewhere: the cut lead byte goes
      {"\xc0\xaf", "À¯"},                                // overlong form: not UTF-8
      {"\xed\xa0\x80", "í\u00a0€"},                      // a surrogate: not UTF-8
      {"\xf4\x90\x80\x80", "ô\u0090€€"},                 // above U+10FFFF: not UTF-8
      {"\xf0\x9f\x98\x80", "😀"},
      {"", ""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(decodage::utf8OuWindows1252(c.octets), QString::fromUtf8(c.attendu)) << c.octets.toHex().toStdString();
  EXPECT_TRUE(decodage::estUtf8("\xf0\x9f\x98\x80"));
  EXPECT_FALSE(decodage::estUtf8("\xf0\x9f\x98"));
  EXPECT_EQ(decodage::utf8Remplace("a\xff" "b\xe0\xb0"), QString::fromUtf8("a\uFFFDb"));
}

}  // namespace
}  // namespace tessamuro

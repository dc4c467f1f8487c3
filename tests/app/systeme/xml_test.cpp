#include "systeme/xml.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

TEST(Xml, Echappement) {
  EXPECT_EQ(xml::echapper(R"(A & B <c> "d" l'e &amp;)"), R"(A &amp; B &lt;c&gt; &quot;d&quot; l'e &amp;amp;)");
  // Characters XML forbids are dropped; tab, line feed and pairs stay.
  const QString controles = QString("a") + QChar(0x01) + "b" + QChar(0x0B) + "c" + QChar(0x1F) + "\t\n" +
                            QChar(0xFFFE) + QChar(0xD800) + "d" + QString::fromUtf8("😀");
  EXPECT_EQ(xml::echapper(controles), QString("abc\t\nd") + QString::fromUtf8("😀"));
}

}  // namespace
}  // namespace tessamuro

/*
 * Checks the reading of numbers typed by people against a table of texts, where nullopt marks a
 * refused text.
 */
#include "donnees/lecture_nombre.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessamuro {
namespace {

TEST(LectureNombre, Formes) {
  // With both marks present the last is the decimal one, so "1.234,5" and "1,234.5" give 1234.5; a
  // percent sign is dropped without dividing.
  const struct { const char* texte; std::optional<double> attendu; } cas[] = {
      {"42", 42}, {" -7 ", -7}, {"+3", 3}, {"2,5", 2.5}, {"2.5", 2.5}, {"1 234,5", 1234.5},
      {"1\u00a0234", 1234}, {"1\u202f234,75", 1234.75}, {"1,234.5", 1234.5}, {"1.234,5", 1234.5},
      {"45%", 45}, {"12,5 %", 12.5}, {"1e3", 1000}, {"-1.5E-2", -0.015}, {".5", 0.5}, {"5.", 5},
      {"", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"1.2.3", std::nullopt},
      {"1e999", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"--1", std::nullopt}, {"%", std::nullopt}};
  for (const auto& c : cas) EXPECT_EQ(importation::lireNombre(QString::fromUtf8(c.texte)), c.attendu) << c.texte;
  // -0.0 == 0.0 holds, so only the sign bit can show a negative zero.
  EXPECT_FALSE(std::signbit(*importation::lireNombre(QStringLiteral("-0"))));
}

}  // namespace
}  // namespace tessamuro

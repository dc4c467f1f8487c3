// What the statistical readers write into cells: dates by the day count, the
// fifteen digits of spreadsheet numbers, and texts shared between cells.
#include "donnees/dates_import.h"
#include "donnees/import_classeur.h"
#include "donnees/plan_export.h"
#include "donnees/textes_partages.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace tessamuro {
namespace {

TEST(TextesLecteurs, JoursContreLeCalendrierDeQt) {
  // The day arithmetic against QDate, from year 1 to 9999 and past both ends.
  const QDate origine(1960, 1, 1);
  for (qint64 jours = -716000; jours <= 2937000; jours += 997) {
    const QDate d = origine.addDays(jours);
    const auto texte = importation::dateApres(origine, static_cast<double>(jours));
    if (d.year() < 1 || d.year() > 9999) {
      EXPECT_FALSE(texte) << jours;
    } else {
      ASSERT_TRUE(texte) << jours;
      EXPECT_EQ(*texte, d.toString(QStringLiteral("yyyy-MM-dd"))) << jours;
    }
  }
  const struct { double jours; const char* attendu; } bords[] = {
      {-715510, nullptr}, {-715509, "0001-01-01"}, {2936549, "9999-12-31"}, {2936550, nullptr},
      {-0.49, "1960-01-01"}, {-0.5, "1959-12-31"}, {NAN, nullptr}, {INFINITY, nullptr}, {1e300, nullptr}};
  for (const auto& b : bords) {
    const auto texte = importation::dateApres(origine, b.jours);
    if (b.attendu) {
      EXPECT_EQ(texte, QString::fromLatin1(b.attendu)) << b.jours;
    } else {
      EXPECT_FALSE(texte) << b.jours;
    }
  }
  EXPECT_EQ(importation::jourOuNombre(21915, true), "2020-01-01");
  EXPECT_EQ(importation::jourOuNombre(21915, false), "21915");
  EXPECT_EQ(importation::jourOuNombre(1e9, true), "1000000000");
}

TEST(TextesLecteurs, QuinzeChiffres) {
  // Against the rule written plainly: rounded to 15 significant digits by the
  // C library, then written as exportation::ecrireNombre writes.
  const auto regle = [](double x) {
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return exportation::ecrireNombre(x);
    char t[40];
    std::snprintf(t, sizeof t, "%.14e", x);
    return exportation::ecrireNombre(std::strtod(t, nullptr));
  };
  std::mt19937_64 alea(52);
  std::uniform_real_distribution<double> mantisse(-10, 10);
  std::uniform_int_distribution<int> exposant(-12, 20);
  for (int i = 0; i < 100000; ++i) {
    const double x = mantisse(alea) * std::pow(10.0, exposant(alea));
    ASSERT_EQ(importation::nombreExcel(x), regle(x)) << x;
    const double arrondi = std::round(x * 100) / 100;
    ASSERT_EQ(importation::nombreExcel(arrondi), regle(arrondi)) << arrondi;
  }
  const struct { double x; const char* attendu; } cas[] = {
      {0.1 + 0.2, "0.3"}, {1.0 / 3, "0.333333333333333"}, {1234.56, "1234.56"}, {-1e-6, "-0.000001"},
      {1e-7, "1e-7"}, {123456789012.345, "123456789012.345"}, {1234567890.1234567, "1234567890.12346"},
      {999999999999999.9, "1000000000000000.0"}, {INFINITY, "Infinity"}};
  for (const auto& c : cas) EXPECT_EQ(importation::nombreExcel(c.x), QString::fromLatin1(c.attendu)) << c.x;
}

TEST(TextesLecteurs, TextesPartages) {
  // Few distinct values: every cell gets the right text, and equal cells one string.
  TextesParNombre peu;
  int faits = 0;
  QList<QString> textes;
  for (int i = 0; i < 10000; ++i) {
    const auto cle = static_cast<std::uint64_t>(i % 7);
    textes.append(peu.texte(cle, [&] { return ++faits, QString::number(cle); }));
    ASSERT_EQ(textes.back(), QString::number(i % 7));
  }
  EXPECT_EQ(faits, 7);
  EXPECT_EQ(textes[0].constData(), textes[7].constData());

  // Distinct values, colliding in the table, and a table shared by many
  // columns: still the right text for each, whatever the key.
  for (const std::size_t colonnes : {std::size_t{1}, std::size_t{5000}}) {
    TextesParOctets beaucoup(colonnes);
    std::mt19937 alea(7);
    for (int i = 0; i < 50000; ++i) {
      const std::string cle = "v" + std::to_string(alea() % 20000);
      ASSERT_EQ(beaucoup.texte(cle, [&] { return QString::fromStdString(cle); }), QString::fromStdString(cle));
    }
  }
  // Long texts are not kept.
  TextesParOctets longs;
  const std::string long_(100, 'x');
  int fois = 0;
  for (int i = 0; i < 3; ++i) longs.texte(long_, [&] { return ++fois, QString(); });
  EXPECT_EQ(fois, 3);
}

}  // namespace
}  // namespace tessamuro

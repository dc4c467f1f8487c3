// The compact column of a reading: numbers kept as numbers and written back
// exactly as read, texts kept once, empty cells that cost nothing, and every
// cell read back, at random or in order, as it was given.
#include "donnees/colonne_valeurs.h"
#include "donnees/plan_export.h"

#include <QString>

#include <random>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using Genre = ColonneValeurs::Genre;

QString u(const char* t) { return QString::fromUtf8(t); }

TEST(ColonneValeurs, FormeSimple) {
  const struct { const char* texte; std::optional<double> nombre; bool virgule = false; } cas[] = {
      {"0", 0.0},         {"12", 12.0},       {"-12", -12.0},       {"2.5", 2.5},
      {"-0.25", -0.25},   {"0,25", 0.25, true}, {"0.000001", 1e-6},  {"123456789012345", 123456789012345.0},
      {"12345678901234.5", 12345678901234.5},
      // Not the text ecrireNombre gives back: kept as texts.
      {"-0", {}},         {"007", {}},        {"1.50", {}},         {".5", {}},
      {"5.", {}},         {"1e5", {}},        {"0.0000001", {}},    {"1234567890123456", {}},
      {"1234567890123.456", {}}, {"1 000", {}}, {"+1", {}},         {"", {}},
      {"-", {}},          {"1.2.3", {}},      {"1,5,2", {}},        {"١٢", {}},
      {"2.0", {}},        {"0x10", {}},
  };
  for (const auto& c : cas) {
    bool virgule = false;
    const auto x = ColonneValeurs::formeSimple(u(c.texte), virgule);
    EXPECT_EQ(x, c.nombre) << c.texte;
    if (x) EXPECT_EQ(virgule, c.virgule) << c.texte;
  }
}

// Both ways, over many numbers: the plain form of a number gives it back, and
// a number given back writes the same text.
TEST(ColonneValeurs, FormeSimpleRendLeTexteLu) {
  std::mt19937_64 hasard(114);
  int simples = 0;
  for (int i = 0; i < 300'000; ++i) {
    QString t = hasard() % 3 == 0 ? u("-") : QString();
    const int avant = static_cast<int>(hasard() % 16);
    const int apres = static_cast<int>(hasard() % 12);
    for (int k = 0; k < std::max(avant, 1); ++k) t += QChar(u'0' + static_cast<char16_t>(hasard() % 10));
    if (apres > 0) {
      t += u'.';
      for (int k = 0; k < apres; ++k) t += QChar(u'0' + static_cast<char16_t>(hasard() % 10));
    }
    bool virgule = false;
    if (const auto x = ColonneValeurs::formeSimple(t, virgule)) {
      ++simples;
      ASSERT_EQ(exportation::ecrireNombre(*x), t) << t.toStdString();
      ASSERT_EQ(*x, t.toDouble()) << t.toStdString();
    } else if (avant + apres <= 15) {
      // A text of 15 digits or fewer that is not taken is not the text
      // ecrireNombre writes for its value.
      bool ok = false;
      const double y = t.toDouble(&ok);
      if (ok && std::isfinite(y) && std::fabs(y) >= 1e-6)
        ASSERT_NE(exportation::ecrireNombre(y), t) << t.toStdString();
    }
  }
  EXPECT_GT(simples, 50'000);
  // Doubles as the statistical readers give them, written then read.
  for (int i = 0; i < 100'000; ++i) {
    const double x = std::ldexp(static_cast<double>(hasard() % (std::uint64_t{1} << 40)), -static_cast<int>(hasard() % 40));
    const QString t = exportation::ecrireNombre(x);
    bool virgule = false;
    if (const auto y = ColonneValeurs::formeSimple(t, virgule)) ASSERT_EQ(*y, x) << t.toStdString();
  }
}

// One column built from cells at chosen rows, read back both ways.
TEST(ColonneValeurs, CellulesRelues) {
  const struct { const char* cas; QList<std::pair<qsizetype, const char*>> cellules; } cas[] = {
      {"pleine", {{0, "1"}, {1, "b"}, {2, "2.5"}, {3, "b"}}},
      {"vide au début et à la fin", {{5, "x"}, {6, "7"}}},
      {"trous", {{0, "a"}, {3, "b"}, {64, "c"}, {65, "-4"}, {200, "d"}, {1000, "a"}}},
      {"une seule", {{123456, "seule"}}},
      {"aucune", {}},
  };
  for (const auto& c : cas) {
    ColonneValeurs col;
    for (const auto& [ligne, texte] : c.cellules) col.ajouterCellule(ligne, u(texte));
    col.finir();
    QMap<qsizetype, QString> attendu;
    for (const auto& [ligne, texte] : c.cellules) attendu.insert(ligne, u(texte));
    const qsizetype fin = c.cellules.isEmpty() ? 0 : c.cellules.back().first + 1;
    EXPECT_EQ(col.fin(), fin) << c.cas;
    EXPECT_EQ(col.presentes(), c.cellules.size()) << c.cas;
    for (qsizetype i = 0; i < fin + 70; ++i) {
      const auto cellule = col.cellule(i);
      if (attendu.contains(i)) EXPECT_EQ(cellule, attendu.value(i)) << c.cas << " " << i;
      else EXPECT_FALSE(cellule) << c.cas << " " << i;
    }
    QMap<qsizetype, QString> parcourues;
    col.parcourir([&](qsizetype i, const ColonneValeurs::Valeur& v) { parcourues.insert(i, col.texteDe(v)); });
    EXPECT_EQ(parcourues, attendu) << c.cas;
  }
}

TEST(ColonneValeurs, GenresEtNotation) {
  ColonneValeurs col;
  col.ajouterCellule(0, u("12"));
  col.ajouterCellule(1, u("2,5"));
  col.ajouterCellule(2, u("3.5"));  // the column writes commas: this one stays the text read
  col.ajouterCellule(3, u("007"));
  col.ajouterNombre(4, -0.0);
  col.ajouterNombre(5, 1e300);
  col.ajouterEntier(6, 9'007'199'254'740'993);
  col.ajouterEntier(7, 42);
  col.ajouterListe(8, {u("1"), u("3"), u("")});
  col.ajouterTexte(9, u("12"));
  col.finir();
  EXPECT_EQ(col.valeur(0).genre, Genre::nombre);
  EXPECT_EQ(col.valeur(1).genre, Genre::nombre);
  EXPECT_EQ(col.valeur(1).nombre, 2.5);
  EXPECT_EQ(col.valeur(2).genre, Genre::texte);
  EXPECT_EQ(col.valeur(3).genre, Genre::texte);
  EXPECT_EQ(col.valeur(6).genre, Genre::entier);
  EXPECT_EQ(col.valeur(6).entier, 9'007'199'254'740'993);
  EXPECT_EQ(col.valeur(7).genre, Genre::nombre);
  EXPECT_EQ(col.valeur(8).genre, Genre::liste);
  EXPECT_EQ(col.elements(col.valeur(8)), (QList<QStringView>{u"1", u"3", u""}));
  EXPECT_EQ(col.valeur(9).genre, Genre::texte);  // a code stays a text
  const QStringList textes = {"12", "2,5", "3.5", "007", "0", "1e+300", "9007199254740993", "42", "1;3;", "12"};
  for (qsizetype i = 0; i < textes.size(); ++i) EXPECT_EQ(col.cellule(i), textes[i]) << i;
  EXPECT_EQ(col.valeur(10).genre, Genre::vide);
}

TEST(ColonneValeurs, TextesPartagesEtCopies) {
  ColonneValeurs col;
  col.ajouterCellule(0, u("Abidjan"));
  const qint64 premier = col.octets();
  qint64 pris = 0;
  for (qsizetype i = 1; i < 1000; ++i) pris += col.ajouterCellule(i, u(i % 2 ? "Bouaké" : "Abidjan"));
  // A text met again costs its reference only.
  EXPECT_LT(pris, 999 * 8 + 64);
  EXPECT_GT(col.octets(), premier);
  // A copy shares the store; adding to it leaves the first alone.
  ColonneValeurs copie = col;
  EXPECT_TRUE(copie.partage(col));
  copie.ajouterCellule(5000, u("Korhogo"));
  EXPECT_FALSE(copie.partage(col));
  EXPECT_EQ(col.fin(), 1000);
  EXPECT_EQ(copie.cellule(5000), u("Korhogo"));
  EXPECT_EQ(copie.cellule(999), u("Bouaké"));
  EXPECT_THROW(copie.ajouterCellule(10, u("avant")), std::logic_error);
}

// A million cells: about 8 bytes each (and the spare room of a growing
// store, at most an eighth), whether numbers, repeated texts or sparse.
TEST(ColonneValeurs, PlaceTenue) {
  constexpr qsizetype n = 1'000'000;
  ColonneValeurs nombres, textes, creuse;
  for (qsizetype i = 0; i < n; ++i) {
    nombres.ajouterCellule(i, QString::number(i * 7 % 100'000) + QStringLiteral(".5"));
    textes.ajouterCellule(i, u(i % 3 ? "oui" : "non"));
    if (i % 10 == 0) creuse.ajouterCellule(i, u("1"));
  }
  for (ColonneValeurs* c : {&nombres, &textes, &creuse}) c->finir();
  EXPECT_LE(nombres.octets(), n * 9);
  EXPECT_LE(textes.octets(), n * 9);
  EXPECT_LE(creuse.octets(), n / 10 * 9 + n / 8 * 2);
  EXPECT_EQ(creuse.cellule(999'990), u("1"));
  EXPECT_FALSE(creuse.cellule(999'991));
  EXPECT_EQ(nombres.cellule(123), u("861.5"));
}

}  // namespace
}  // namespace tessamuro

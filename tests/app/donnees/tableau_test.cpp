// The data table: normalised values, categories, missing values, shown
// texts, measurement levels, and reading a project file (counted
// respondents, derived variables, damaged elements, a large file read by
// ranges at once).
#include "donnees/tableau.h"
#include "projet_essai.h"
#include "projet/valeur_reponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

using essais::modalites;
using essais::ProjetEssai;

// The name is the id with "nom_" in front, so id "choix" is named "nom_choix": a lookup that used
// the name where the id is due would find nothing. The default id "v" is enough where a variable
// is used without a table; variables that share a table each pass their own.
Variable variableDe(const char* type, const QList<Modalite>& m = {}, const char* id = "v") {
  return Variable{QString::fromUtf8(id), QStringLiteral("nom_") + QString::fromUtf8(id), {}, QString::fromUtf8(type), {}, {}, m};
}

// Used in failure messages, where the kind matters as much as the text: 25 and 25.0 print as
// "integer 25" and "real 25.0". The quotes around a text make outer spaces visible and tell an
// empty text from none. Text is what remains once the other four kinds are ruled out, so a new
// kind would need its own line above the last return.
std::string montrer(const ValeurDonnee& v) {
  if (v.estAucune()) return "none";
  if (v.estEntier()) return "integer " + v.texteBrut().toStdString();
  if (v.estReel()) return "real " + v.texteBrut().toStdString();
  if (v.estListe()) return "list [" + v.liste().join(QLatin1Char('|')).toStdString() + "]";
  return "text '" + v.texte().toStdString() + "'";
}

TEST(Tableau, NormalisationParType) {
  // Each row gives the stored answers and the value expected, written with its kind. A text that
  // reads as a number is trimmed and may use a decimal comma, so " 3,5 " gives 3.5. Twenty nines
  // exceed a 64-bit integer and come back as the real 1e20, while 1e400 exceeds a double and stays
  // text. Single-valued types take the first answer, even a null. For a multiple choice, no answer
  // gives none, but a lone null gives an empty list.
  const struct { const char* type; QList<Json> stockees; ValeurDonnee attendu; } cas[] = {
      {"nombre", {}, {}},
      {"nombre", {nullptr}, {}},
      {"nombre", {" 3,5 "}, 3.5},
      {"nombre", {"12"}, qint64(12)},
      {"nombre", {" +12 "}, qint64(12)},
      {"nombre", {"-0"}, qint64(0)},
      {"nombre", {"1e3"}, 1000.0},
      {"nombre", {"5."}, 5.0},
      {"nombre", {".5"}, 0.5},
      {"nombre", {"99999999999999999999"}, 1e20},
      {"nombre", {"douze"}, QStringLiteral("douze")},
      {"nombre", {"  douze "}, QStringLiteral("  douze ")},  // kept as stored
      {"nombre", {"NaN"}, QStringLiteral("NaN")},
      {"nombre", {"Infinity"}, QStringLiteral("Infinity")},
      {"nombre", {"0x1F"}, QStringLiteral("0x1F")},
      {"nombre", {"1e400"}, QStringLiteral("1e400")},
      {"nombre", {"1 000"}, QStringLiteral("1 000")},
      {"nombre", {""}, QStringLiteral("")},
      {"nombre", {4.0}, 4.0},
      {"nombre", {7}, qint64(7)},
      {"nombre", {7, 8}, qint64(7)},
      {"echelle", {"4"}, qint64(4)},
      {"echelle", {2.5}, 2.5},
      {"choix_unique", {2.0}, QStringLiteral("2")},
      {"choix_unique", {2.5}, QStringLiteral("2.5")},
      {"choix_unique", {3}, QStringLiteral("3")},
      {"choix_unique", {-0.0}, QStringLiteral("0")},
      {"choix_unique", {1e20}, QStringLiteral("100000000000000000000")},
      {"choix_unique", {"b"}, QStringLiteral("b")},
      {"choix_unique", {nullptr, "a"}, {}},
      {"choix_multiple", {1.0, nullptr, "b"}, QStringList{"1", "b"}},
      {"choix_multiple", {2.5, 3}, QStringList{"2.5", "3"}},
      {"choix_multiple", {}, {}},
      {"choix_multiple", {nullptr}, QStringList{}},
      {"classement", {"c", "a", "b"}, QStringList{"c", "a", "b"}},
      {"texte", {"x"}, QStringLiteral("x")},
      {"texte", {4.0}, QStringLiteral("4.0")},
      {"texte", {12}, QStringLiteral("12")},
      {"texte", {nullptr}, {}},
      {"date", {"2024-05-01"}, QStringLiteral("2024-05-01")},
      {"gps", {"5.3, -4.0"}, QStringLiteral("5.3, -4.0")},
      {"image", {"photo.jpg"}, QStringLiteral("photo.jpg")},
  };
  for (const auto& c : cas) {
    const ValeurDonnee v = tableau::normaliser(variableDe(c.type), c.stockees);
    // The stored answers are printed as JSON because many rows share a type, so the type alone
    // would not say which row failed.
    EXPECT_EQ(v, c.attendu) << c.type << " " << Json(c.stockees).dump() << " gave " << montrer(v);
  }
}

TEST(Tableau, TexteBrutEtCode) {
  // The two texts part on whole reals: 25.0 shows as "25.0" but has the code "25", and 1e21 shows
  // as "1e+21" but has its code written out in digits. Reals with a fraction read the same both
  // ways. The text "3.0" keeps its decimals in its code, since just real values are reduced.
  const struct { ValeurDonnee v; const char* brut; const char* code; } cas[] = {
      {ValeurDonnee(), "", ""},
      {2.5, "2.5", "2.5"},
      {qint64(25), "25", "25"},
      {25.0, "25.0", "25"},
      {-0.0, "-0.0", "0"},
      {1e21, "1e+21", "1000000000000000000000"},
      {1.5e21, "1.5e+21", "1500000000000000000000"},
      {1e20, "100000000000000000000.0", "100000000000000000000"},
      {1e-7, "1e-7", "1e-7"},
      {0.000001, "0.000001", "0.000001"},
      {QStringLiteral("3.0"), "3.0", "3.0"},
      {QStringList{"1", "b"}, "1, b", "1, b"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.v.texteBrut(), c.brut) << montrer(c.v);
    EXPECT_EQ(c.v.code(), c.code) << montrer(c.v);
    // The free function and the member must agree, so that callers can use either one to match a
    // value with a category code.
    EXPECT_EQ(tableau::code(c.v), c.code);
  }
}

// A table without file: a single choice with a non-response, a scale with
// categories, a multiple choice and a number.
class TableauDonne : public ::testing::Test {
 protected:
  // The second argument of modalites gives the non-response codes, here "9" and "99"; the other
  // variables have none. The table has no rows, because modalite, manquante and texte are asked
  // about a variable and a value passed in, not about a cell.
  TableauDonne()
      : choix_(variableDe("choix_unique", modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"}), "choix")),
        echelle_(variableDe("echelle", modalites({{"1", "Pas du tout"}, {"5", "Tout à fait"}}, {"99"}), "echelle")),
        multiple_(variableDe("choix_multiple", modalites({{"1", "Oui"}}), "multiple")),
        nombre_(variableDe("nombre", {}, "nombre")),
        t_({choix_, echelle_, multiple_, nombre_}, {}) {}

  Variable choix_, echelle_, multiple_, nombre_;
  // Must stay declared after the four variables: C++ initialises members in declaration order, and
  // the table is built from them.
  Tableau t_;
};

TEST_F(TableauDonne, ModaliteManquanteTexte) {
  // Has a category for "1" but is not among the table's variables. The table is expected to find
  // no category and show the plain "1", so categories come from the table's own variables and not
  // from the one passed in.
  const Variable absente = variableDe("choix_unique", modalites({{"1", "Oui"}}), "absente");
  // A null modalite means that no category is expected. The shown text is then the raw text, so
  // 3.0 on the scale gives "3.0". A list has no single category, but each item is labelled where
  // it can be: "1" and "7" give "Oui, 7". None, an empty list and a non-response code are missing;
  // an empty text and an unknown code are not.
  const struct { const Variable* v; ValeurDonnee valeur; const char* modalite; bool manquante; const char* texte; } cas[] = {
      {&choix_, ValeurDonnee(), nullptr, true, ""},
      {&choix_, QStringLiteral("1"), "Oui", false, "Oui"},
      {&choix_, QStringLiteral("9"), "Ne sait pas", true, "Ne sait pas"},
      {&choix_, QStringLiteral("7"), nullptr, false, "7"},
      {&choix_, QStringLiteral(""), nullptr, false, ""},
      {&choix_, 1.0, "Oui", false, "Oui"},  // a stored 1.0 finds its category "1"
      {&choix_, qint64(2), "Non", false, "Non"},
      {&echelle_, 99.0, "Ne sait pas", true, "Ne sait pas"},
      {&echelle_, 5.0, "Tout à fait", false, "Tout à fait"},
      {&echelle_, 3.0, nullptr, false, "3.0"},
      {&echelle_, 2.5, nullptr, false, "2.5"},
      {&multiple_, QStringList{"1", "7"}, nullptr, false, "Oui, 7"},
      {&multiple_, QStringList{}, nullptr, true, ""},
      {&nombre_, 25.0, nullptr, false, "25.0"},
      {&nombre_, qint64(25), nullptr, false, "25"},
      {&nombre_, QStringLiteral("douze"), nullptr, false, "douze"},
      {&absente, QStringLiteral("1"), nullptr, false, "1"},
  };
  for (const auto& c : cas) {
    const Modalite* m = t_.modalite(*c.v, c.valeur);
    const std::string quoi = c.v->id.toStdString() + " " + montrer(c.valeur);
    if (c.modalite) {
      // Stops here on null, because the next line reads through the pointer.
      ASSERT_NE(m, nullptr) << quoi;
      EXPECT_EQ(m->libelle, QString::fromUtf8(c.modalite)) << quoi;
    } else {
      EXPECT_EQ(m, nullptr) << quoi;
    }
    EXPECT_EQ(t_.manquante(*c.v, c.valeur), c.manquante) << quoi;
    EXPECT_EQ(t_.texte(*c.v, c.valeur), QString::fromUtf8(c.texte)) << quoi;
  }
  // Compares addresses, not contents: the pointer returned leads into the table's own list of
  // variables, so it is good only as long as that table lives.
  EXPECT_EQ(t_.variable(QStringLiteral("echelle")), &t_.variables().at(1));
  EXPECT_EQ(t_.variable(QStringLiteral("absente")), nullptr);
  // Non-response codes come after the ordinary categories: "1" is at 0, "5" at 1 and "99" at 2.
  EXPECT_EQ(t_.positionModalite(echelle_, QStringLiteral("99")), 2);
}

// The filled-in count of a range of rows says what manquante says of each
// cell, whatever the kind of the stored value: a whole number or a real
// whose code is a non-response code, a text that only looks like one.
TEST_F(TableauDonne, RenseigneesCommeManquante) {
  // Values are placed without regard to the declared type, such as lists in a single choice or a
  // text in a multiple choice, so the count cannot rely on a column holding one kind.
  const struct { const Variable* v; QList<ValeurDonnee> valeurs; } cas[] = {
      {&choix_,
       {ValeurDonnee(), QStringLiteral("1"), QStringLiteral("9"), qint64(9), 9.0, QStringLiteral("09"),
        QStringLiteral(" 9"), QStringLiteral(""), qint64(2), 1.0, qint64(7), QStringList{}, QStringList{"9"}}},
      {&echelle_, {99.0, qint64(99), QStringLiteral("99"), QStringLiteral("99.0"), 99.5, qint64(5), ValeurDonnee()}},
      {&multiple_, {QStringList{}, QStringList{"1"}, QStringList{"1", "7"}, ValeurDonnee(), QStringLiteral("1")}},
      {&nombre_, {25.0, qint64(25), QStringLiteral("douze"), ValeurDonnee(), qint64(9)}},
  };
  for (const auto& c : cas) {
    QList<Tableau::LigneDonnee> lignes;
    for (qsizetype i = 0; i < c.valeurs.size(); ++i) {
      Repondant r;
      r.id = QStringLiteral("r%1").arg(i);
      r.numero = i + 1;
      // Just the variable under test gets a value; the other three columns stay at none in each
      // row.
      lignes.append({r, {{c.v->id, c.valeurs.at(i)}}});
    }
    const Tableau t({choix_, echelle_, multiple_, nombre_}, lignes);
    const Variable& v = *t.variable(c.v->id);
    const std::size_t n = std::size_t(c.valeurs.size());
    // Every range, the empty ones and one running past the last row among them.
    for (std::size_t debut = 0; debut <= n; ++debut)
      for (std::size_t fin = debut; fin <= n + 1; ++fin) {
        qint64 attendu = 0;
        // The range end goes up to n + 1, one past the last row, so the expected count stops at n.
        // With the 13 values of the single choice, fin reaches 14, and renseignees must cut it
        // back in the same way.
        for (std::size_t i = debut; i < std::min(fin, n); ++i)
          if (!t.manquante(v, t.lignes().at(i).valeur(v.id))) ++attendu;
        EXPECT_EQ(t.renseignees(v, debut, fin), attendu) << v.id.toStdString() << " " << debut << "–" << fin;
      }
  }
  // The figures themselves, so that both cannot be wrong alike.
  QList<Tableau::LigneDonnee> lignes;
  const QList<ValeurDonnee> choix = {QStringLiteral("9"), qint64(9), 9.0, QStringLiteral("09"), qint64(1), {}};
  for (qsizetype i = 0; i < choix.size(); ++i) {
    Repondant r;
    r.id = QStringLiteral("r%1").arg(i);
    r.numero = i + 1;
    lignes.append({r, {{choix_.id, choix.at(i)}}});
  }
  const Tableau t({choix_, echelle_, multiple_, nombre_}, lignes);
  EXPECT_EQ(t.renseignees(choix_, 0, 6), 2);  // "09" and 1
  // The rows carry no value for this variable, so nothing is filled in. A variable the table does
  // not know, on the next line, also gives 0 rather than an error.
  EXPECT_EQ(t.renseignees(nombre_, 0, 6), 0);
  EXPECT_EQ(t.renseignees(variableDe("choix_unique", {}, "absente"), 0, 6), 0);
  // Over every row, and for every variable at once.
  EXPECT_EQ(t.renseignees(choix_), 2);
  EXPECT_EQ(t.renseignees(variableDe("choix_unique", {}, "absente")), 0);
  // One count per variable, in the order the table was given them: the single choice has 2, the
  // three others were left without values. A table without variables gives an empty vector.
  EXPECT_EQ(t.renseigneesParVariable(), (std::vector<qint64>{2, 0, 0, 0}));
  EXPECT_TRUE(Tableau().renseigneesParVariable().empty());
}

// The counts of a column say, in the order first met, what a count of each
// cell's plain text says, whatever the kind of the stored values and however
// far apart in the rows a key is met: whole numbers, reals and texts with the
// same plain text are one key, a real's text is not its code, a list counts
// each of its items, none and an empty list count under the empty text.
TEST_F(TableauDonne, EffectifsCommeLeTexteDeChaqueCase) {
  // Several values are meant to fall on one key: the integer 3 and the text "3" under "3", the
  // real 3.0 and the text "3.0" under "3.0". The list holding "b" twice adds two to "b", so the
  // counts may sum to more than the number of rows.
  const QList<ValeurDonnee> courantes = {
      QStringLiteral("1"), qint64(2),   ValeurDonnee(), QStringList{},        3.0,
      qint64(3),           QStringLiteral("3"), 2.5,    QStringList{"b", "3"}, QStringList{"b", "b"},
      QStringLiteral(""),  -0.0,        0.0,            qint64(0),            QStringLiteral("3.0"),
      1e21,                1e-7,        QStringLiteral("b"), qint64(-12)};
  // Keys met once, far into the rows (other blocks of rows than the first).
  const QHash<qsizetype, ValeurDonnee> rares = {{20011, qint64(-7)},
                                                {39998, QStringList{"z", "-7"}},
                                                {33333, 1.5},
                                                {17000, QStringLiteral("1.5")},
                                                {39999, qint64(424242)}};
  constexpr qsizetype kLignes = 40000;
  QList<Tableau::LigneDonnee> lignes;
  lignes.reserve(kLignes);
  for (qsizetype i = 0; i < kLignes; ++i) {
    Repondant r;
    r.id = QStringLiteral("r%1").arg(i);
    r.numero = i + 1;
    // Each value first met at a place of its own: the kinds drift apart.
    const ValeurDonnee v = rares.contains(i) ? rares.value(i) : courantes.at((i * i / 7 + i / 5000) % courantes.size());
    // The same mixed values go under two variables of different types, while the scale gets none.
    // Its expected result is therefore a single pair, the empty text with 40000.
    lignes.append({r, {{choix_.id, v}, {multiple_.id, v}}});
  }
  const Tableau t({choix_, echelle_, multiple_, nombre_}, lignes);
  for (const Variable* v : {&choix_, &multiple_, &echelle_}) {
    QList<QPair<QString, qint64>> attendu;
    QHash<QString, qsizetype> places;
    // Keeps the order of first meeting: places remembers where each key stands in attendu, so a
    // key met again raises its count without moving.
    const auto compter = [&](const QString& cle) {
      if (!places.contains(cle)) {
        places.insert(cle, attendu.size());
        attendu.append({cle, 0});
      }
      ++attendu[places.value(cle)].second;
    };
    for (const Ligne& ligne : t.lignes()) {
      const ValeurDonnee& valeur = ligne.valeur(v->id);
      // None and an empty list are counted under a null QString. Qt compares it equal to an empty
      // string, so they join the cells that hold an empty text.
      if (valeur.estAucune() || (valeur.estListe() && valeur.liste().isEmpty())) compter(QString());
      else if (valeur.estListe())
        for (const QString& element : valeur.liste()) compter(element);
      else compter(valeur.texteBrut());
    }
    EXPECT_EQ(t.effectifs(*v), attendu) << v->id.toStdString();
  }
  // The figures themselves for a few keys, so that both cannot be wrong alike.
  const QList<QPair<QString, qint64>> comptes = t.effectifs(choix_);
  const auto compte = [&](const char* cle) {
    for (const auto& [k, n] : comptes)
      if (k == QString::fromUtf8(cle)) return n;
    // -1 cannot be a real count, so a key that was not found shows up plainly. The cast is needed
    // because both returns of the lambda must deduce the same type.
    return qint64(-1);
  };
  // One comes from the integer -7 in row 20011, the other from the item "-7" of the list in row
  // 39998. Likewise "1.5" is met as a text in row 17000 and as a real in row 33333.
  EXPECT_EQ(compte("-7"), 2);
  EXPECT_EQ(compte("z"), 1);
  EXPECT_EQ(compte("1.5"), 2);
  EXPECT_EQ(compte("424242"), 1);
  // Row 0 computes index 0 in courantes, the text "1", so that key leads. The value 424242 stands
  // in the last row alone, so its key closes the list.
  EXPECT_EQ(comptes.first().first, QStringLiteral("1"));
  EXPECT_EQ(comptes.last().first, QStringLiteral("424242"));
  // A variable not in the table: every row counts as missing.
  EXPECT_EQ(t.effectifs(variableDe("choix_unique", {}, "absente")), (QList<QPair<QString, qint64>>{{QString(), kLignes}}));
  // Without rows there is not even an entry for the empty text, unlike the unknown variable above,
  // which has one covering its 40000 rows.
  EXPECT_TRUE(Tableau().effectifs(choix_).isEmpty());
}

TEST(Tableau, MesuresParDefautEtPossibles) {
  const auto deux = modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"});
  const auto trois = modalites({{"1", "a"}, {"2", "b"}, {"3", "c"}});
  // A single choice is binary by default when it has exactly two categories, not counting
  // non-responses: deux holds "1", "2" and the non-response "9" and is still "binaire", while
  // three categories or none give "nominale". An unknown type is treated as text.
  const struct { const char* type; QList<Modalite> m; const char* defaut; QStringList possibles; } cas[] = {
      {"nombre", {}, "numerique", {"numerique"}},
      {"echelle", {}, "ordinale", {"ordinale", "numerique"}},
      {"choix_unique", deux, "binaire", {"nominale", "binaire", "ordinale"}},
      {"choix_unique", trois, "nominale", {"nominale", "binaire", "ordinale"}},
      {"choix_unique", {}, "nominale", {"nominale", "binaire", "ordinale"}},
      {"choix_multiple", {}, "choix_multiple", {"choix_multiple"}},
      {"classement", {}, "choix_multiple", {"choix_multiple"}},
      {"date", {}, "date", {"date"}},
      {"heure", {}, "date", {"date"}},
      {"gps", {}, "gps", {"gps"}},
      {"audio", {}, "media", {"media"}},
      {"image", {}, "media", {"media"}},
      {"signature", {}, "media", {"media"}},
      {"texte", {}, "texte", {"texte"}},
      {"inconnu", {}, "texte", {"texte"}},
  };
  for (const auto& c : cas) {
    const Variable v = variableDe(c.type, c.m);
    EXPECT_EQ(tableau::mesureParDefaut(v), c.defaut) << c.type;
    EXPECT_EQ(tableau::mesuresPossibles(v), c.possibles) << c.type;
  }
}

TEST(Tableau, MesureStockeeSeulementPermise) {
  const Variable nombre = variableDe("nombre", {}, "n");
  const Variable choix = variableDe("choix_unique", modalites({{"1", "a"}, {"2", "b"}, {"3", "c"}}), "c");
  const Variable echelle = variableDe("echelle", {}, "e");
  const Variable texte = variableDe("texte", {}, "t");
  // A stored measure holds only if mesuresPossibles allows it for the type. "ordinale" is not
  // allowed for a number, nor is the invented measure for a text, so both fall back to their
  // default; "numerique" is allowed for a scale and replaces its default "ordinale".
  const Tableau t({nombre, choix, echelle, texte}, {},
                  {{"n", "ordinale"}, {"c", "binaire"}, {"e", "numerique"}, {"t", "n'importe quoi"}});
  EXPECT_EQ(t.mesure(nombre), "numerique");
  EXPECT_EQ(t.mesure(choix), "binaire");  // whatever the number of categories
  EXPECT_EQ(t.mesure(echelle), "numerique");
  EXPECT_EQ(t.mesure(texte), "texte");
  EXPECT_EQ(t.mesures().value(QStringLiteral("n")), "ordinale");  // kept as stored
}

// --- Reading a project file --------------------------------------------------

class LectureTableau : public ProjetEssai {};

TEST_F(LectureTableau, DesVariablesSansRepondant) {
  variable(QStringLiteral("a"), QStringLiteral("texte"));
  variable(QStringLiteral("b"), QStringLiteral("nombre"));
  // The third argument set to false leaves the interview a draft. The table must then have its
  // variables but no rows, and nothing reported as ignored.
  entretien({}, {}, false);  // a draft
  const Tableau t = Tableau::lire(f());
  ASSERT_EQ(t.variables().size(), 2);
  EXPECT_EQ(t.variables().at(1).nom, "b");
  EXPECT_TRUE(t.lignes().empty());
  EXPECT_TRUE(t.ignores().isEmpty());
}

TEST_F(LectureTableau, LesRepondantsQuiComptent) {
  const QString a = variable(QStringLiteral("a"), QStringLiteral("nombre"));
  const QString c = variable(QStringLiteral("c"), QStringLiteral("choix_unique"), modalites({{"1", "Oui"}, {"2", "Non"}}));
  const Repondant un = entretien({{a, {"3,5"}}, {c, {2.0}}});
  entretien({{a, {1}}}, false);                             // consent refused
  entretien({{a, {2}}}, {}, false);                         // a draft
  const Repondant quatre = entretien({{a, {4}}}, true);
  const Repondant supprime = entretien({{a, {5}}});
  f().supprimerRepondant(supprime.id);
  const Repondant sansReponse = entretien({});

  const Tableau t = Tableau::lire(f());
  // Of the six interviews three count: the first, with no consent recorded, the fourth, with
  // consent given, and the last, with no answers at all. The refusal, the draft and the deleted
  // one are left out, so having no answers is no reason to drop a respondent.
  ASSERT_EQ(t.lignes().size(), 3u);
  EXPECT_EQ(t.lignes()[0].repondant(), un);
  EXPECT_EQ(t.lignes()[1].repondant().numero, quatre.numero);
  EXPECT_EQ(t.lignes()[2].repondant().id, sansReponse.id);
  EXPECT_EQ(t.lignes()[0].valeur(a), 3.5);
  EXPECT_EQ(t.lignes()[0].valeur(c), QStringLiteral("2"));
  EXPECT_EQ(t.lignes()[1].valeur(a), qint64(4));
  EXPECT_TRUE(t.lignes()[2].valeur(a).estAucune());
  EXPECT_TRUE(t.lignes()[2].valeur(c).estAucune());
  EXPECT_TRUE(t.lignes()[0].valeur(QStringLiteral("pas une variable")).estAucune());
  // The position is the index among the rows kept, not the respondent's number, which leaves gaps
  // where interviews were left out.
  for (std::size_t i = 0; i < t.lignes().size(); ++i) EXPECT_EQ(t.lignes()[i].position(), qsizetype(i));
}

TEST_F(LectureTableau, VariablesDeriveesDansLOrdre) {
  // Placed before its source: it reads the source as none in every row.
  const QString avant = variable(QStringLiteral("avant"), QStringLiteral("nombre"));
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  const QString choix = variable(QStringLiteral("choix"), QStringLiteral("choix_unique"), modalites({{"1", "a"}, {"2", "b"}}));
  // The cuts 18 and 30 make three classes coded from "1": the age 17.5 falls in "1" and 40 in "3".
  const QString classes = derivee(QStringLiteral("classes"), QStringLiteral("choix_unique"), Decoupage(age, {18, 30}).versJson());
  const QString double_ = derivee(QStringLiteral("double"), QStringLiteral("nombre"),
                                  Json{{"genre", "calcul"}, {"formule", json_souple::utf8(QStringLiteral("[%1] * 2").arg(age))}});
  const QString regroupe = derivee(QStringLiteral("regroupe"), QStringLiteral("choix_unique"),
                                   Recodage(choix, {{"1", "x"}, {"2", "x"}}, false).versJson());
  const QString typologie = derivee(QStringLiteral("typologie"), QStringLiteral("choix_unique"), Json{{"genre", "typologie"}});
  // A recipe of the first variable, reading the one after it.
  f().enregistrerElement(Json{{"genre", "calcul"}, {"formule", json_souple::utf8(QStringLiteral("[%1] + 1").arg(age))}},
                         QStringLiteral("recette"), recettes::idRecette(avant));
  entretien({{age, {"17,5"}}, {choix, {"2"}}, {typologie, {"3"}}});
  entretien({{age, {40}}, {choix, {"9"}}});

  const Tableau t = Tableau::lire(f());
  ASSERT_EQ(t.lignes().size(), 2u);
  const Ligne& l1 = t.lignes()[0];
  const Ligne& l2 = t.lignes()[1];
  // Had the recipe seen the age, the first row would hold 18.5. A derived variable reads just what
  // stands before it in the order of the variables.
  EXPECT_TRUE(l1.valeur(avant).estAucune());
  EXPECT_TRUE(l2.valeur(avant).estAucune());
  EXPECT_EQ(l1.valeur(classes), QStringLiteral("1"));
  EXPECT_EQ(l2.valeur(classes), QStringLiteral("3"));
  // 17.5 times 2 is 35, expected as an integer although the source is a real.
  EXPECT_EQ(l1.valeur(double_), qint64(35));
  EXPECT_EQ(l2.valeur(double_), qint64(80));
  EXPECT_EQ(l1.valeur(regroupe), QStringLiteral("x"));
  // The stored "9" has no rule in the recoding, and with the last argument of Recodage false such
  // a code becomes none.
  EXPECT_TRUE(l2.valeur(regroupe).estAucune());
  // A recipe of another genre leaves an ordinary variable.
  EXPECT_EQ(l1.valeur(typologie), QStringLiteral("3"));
  // The four are classes, double, regroupe and the one attached afterwards to avant. The typology
  // is not computed from a recipe, so its stored answer "3" is shown as it is.
  EXPECT_EQ(t.recettes().size(), 4);
  EXPECT_FALSE(t.recettes().contains(typologie));
}

TEST_F(LectureTableau, UnElementAbimeLaisseLeReste) {
  const QString age = variable(QStringLiteral("age"), QStringLiteral("nombre"));
  const QString casse = derivee(QStringLiteral("casse"), QStringLiteral("nombre"), Json{{"genre", "calcul"}, {"formule", "[x] +"}});
  const QString brute = variable(QStringLiteral("brute"), QStringLiteral("nombre"));
  // Written raw so that the element is valid JSON but not an object, a different damage from the
  // formula of casse, which is an object whose formula is incomplete.
  contenuBrut(recettes::idRecette(brute), QStringLiteral("recette"), QStringLiteral("[1, 2]"));
  const QString bonne = derivee(QStringLiteral("bonne"), QStringLiteral("nombre"),
                                Json{{"genre", "calcul"}, {"formule", json_souple::utf8(QStringLiteral("[%1] + 1").arg(age))}});
  // Answers stored under a variable whose recipe is damaged are not shown either.
  entretien({{age, {20}}, {casse, {7}}, {brute, {8}}});

  // Two damaged recipes are always reported; the measures add a third entry when they are not JSON
  // or are an array instead of an object. The first row is well formed and must add nothing.
  const struct { QString mesures; int ignores; } cas[] = {
      {QStringLiteral(R"({"%1":"ordinale"})").arg(age), 2},
      {QStringLiteral("pas du JSON"), 3},
      {QStringLiteral("[\"numerique\"]"), 3},
  };
  for (const auto& c : cas) {
    contenuBrut(QStringLiteral("mesures"), QStringLiteral("mesures"), c.mesures);
    const Tableau t = Tableau::lire(f());
    ASSERT_EQ(t.lignes().size(), 1u);
    EXPECT_EQ(t.lignes()[0].valeur(age), qint64(20));
    EXPECT_TRUE(t.lignes()[0].valeur(casse).estAucune());
    EXPECT_TRUE(t.lignes()[0].valeur(brute).estAucune());
    // The good recipe comes after both damaged ones and still gives 20 + 1: a failure costs its
    // own variable alone.
    EXPECT_EQ(t.lignes()[0].valeur(bonne), qint64(21));
    ASSERT_EQ(t.ignores().size(), c.ignores) << c.mesures.toStdString();
    // Ignored elements are listed with the recipes first, casse before brute, and the measures
    // last.
    EXPECT_EQ(t.ignores().at(0).element, recettes::idRecette(casse));
    EXPECT_EQ(t.ignores().at(1).element, recettes::idRecette(brute));
    if (c.ignores == 3) {
      EXPECT_EQ(t.ignores().at(2).element, "mesures");
      EXPECT_TRUE(t.mesures().isEmpty());
    } else {
      EXPECT_EQ(t.mesures().value(age), "ordinale");
    }
  }
}

TEST_F(LectureTableau, MesuresStockeesQuiSontDesTextes) {
  const QString a = variable(QStringLiteral("a"), QStringLiteral("echelle"));
  const QString b = variable(QStringLiteral("b"), QStringLiteral("echelle"));
  f().enregistrerElement(Json{{json_souple::utf8(a), "numerique"}, {json_souple::utf8(b), 3}}, QStringLiteral("mesures"),
                         QStringLiteral("mesures"));
  const Tableau t = Tableau::lire(f());
  // The number 3 stored for b is dropped on its own: the entry of a survives, and b falls back to
  // the default of a scale.
  EXPECT_EQ(t.mesures(), (QHash<QString, QString>{{a, "numerique"}}));
  EXPECT_EQ(t.mesure(*t.variable(a)), "numerique");
  EXPECT_EQ(t.mesure(*t.variable(b)), "ordinale");
}

TEST_F(LectureTableau, DeuxLecturesDonnentLeMemeTableau) {
  const QString a = variable(QStringLiteral("a"), QStringLiteral("choix_multiple"), modalites({{"1", "x"}}));
  // With true as the last argument, Recodage keeps codes that have no rule instead of dropping
  // them.
  const QString b = derivee(QStringLiteral("b"), QStringLiteral("choix_multiple"), Recodage(a, {{"1", "un"}}, true).versJson());
  for (int i = 0; i < 5; ++i) entretien({{a, {i, "1"}}});
  const Tableau premier = Tableau::lire(f());
  const Tableau second = Tableau::lire(f());
  EXPECT_TRUE(premier == second);
  // The fourth interview stored 3 and "1": 3 has no rule and is kept as "3", and "1" becomes "un",
  // in the order of the answers.
  EXPECT_EQ(second.lignes()[3].valeur(b), (QStringList{"3", "un"}));
  const Tableau copie = premier;  // copies share their rows
  // Equal addresses show that the copy did not duplicate the rows, which equal contents alone
  // would not prove.
  EXPECT_EQ(&copie.lignes()[0], &premier.lignes()[0]);
  entretien({{a, {"1"}}});
  EXPECT_FALSE(Tableau::lire(f()) == premier);
}

TEST_F(LectureTableau, UneTransactionOuverteEstLue) {
  const QString a = variable(QStringLiteral("a"), QStringLiteral("nombre"));
  const Repondant r = entretien({{a, {1}}});
  f().transaction([&] {
    f().definirReponses(r.id, a, {2});
    // The read happens inside the transaction, through the same project object, and must see the 2
    // just written rather than the 1 stored before it.
    EXPECT_EQ(Tableau::lire(f()).lignes()[0].valeur(a), qint64(2));
  });
}

// A large project read by ranges at once gives what the single query of
// every answer and the rules of normalisation give.
class GrandeLecture : public ProjetEssai {
 protected:
  // Builds a project whose cells go through many branches of normalisation, then sets some
  // respondents aside. The order of the columns matters, because the derived sum picks its sources
  // by index: 1 is the number and 4 the scale.
  void remplir(int n) {
    QList<ColonneImportee> colonnes = {
        {std::nullopt, QStringLiteral("choix"), QStringLiteral("choix_unique"), {}, modalites({{"1", "a"}, {"2", "b"}}, {"9"})},
        {std::nullopt, QStringLiteral("nombre"), QStringLiteral("nombre"), {}, {}},
        {std::nullopt, QStringLiteral("texte"), QStringLiteral("texte"), {}, {}},
        {std::nullopt, QStringLiteral("multiple"), QStringLiteral("choix_multiple"), {}, modalites({{"1", "x"}, {"2", "y"}})},
        {std::nullopt, QStringLiteral("echelle"), QStringLiteral("echelle"), {}, {}}};
    QList<QList<Json>> lignes;
    for (int r = 0; r < n; ++r) {
      // Row 1 gives the choice "2", the number 1, the list "2", 1, 2.0 and the scale "1,5". Row 3
      // stores its choice as the real 1.0, row 7 has a null choice, row 11 holds "douze" as its
      // number and row 5 an empty list.
      lignes.append(QList<Json>{r % 7 == 0 ? Json(nullptr) : (r % 3 ? Json(std::to_string(1 + r % 2)) : Json(double(r % 3 + 1))),
                     r % 11 == 0 ? Json("douze") : (r % 2 ? Json(r) : Json(r * 0.5)),
                     Json("réponse n° " + std::to_string(r)),
                     r % 5 == 0 ? Json::array() : Json::array({std::to_string(1 + r % 2), r % 4, 2.0}),
                     Json(std::to_string(r % 10) + ",5")});
    }
    f().importerDonnees(colonnes, QByteArray("source"), lignes, QStringLiteral("grand.csv"));
    const QList<Variable> vs = f().variables();
    derivee(QStringLiteral("somme"), QStringLiteral("nombre"),
            Json{{"genre", "calcul"}, {"formule", json_souple::utf8(QStringLiteral("[%1] + [%2]").arg(vs[1].id, vs[4].id))}});
    // Drafts, refusals and deletions scattered among them.
    const QList<Repondant> tous = f().repondants();
    // The indexes refer to the list taken once above, so deleting respondents in the next loop
    // does not shift the ones still to be handled.
    for (int i = 0; i < tous.size(); i += 97) f().definirConsentement(tous[i].id, false);
    for (int i = 5; i < tous.size(); i += 89) f().supprimerRepondant(tous[i].id);
    for (int i = 0; i < 3; ++i) entretien({{vs[1].id, {i}}}, {}, false);
  }

  // The table by the plain algorithm: all answers at once, then each row.
  Tableau attendu() {
    const QList<Variable> variables = f().variables();
    QHash<QString, RecettePtr> recettes;
    // The first eight characters of the element's id are cut off; what is left must be the
    // variable's id, since the recipes are looked up by it below. An element that gives no recipe
    // is skipped, and its variable is then read as an ordinary one.
    for (const auto& [id, contenu] : f().elements(QStringLiteral("recette")))
      if (RecettePtr r = RecetteVariable::lire(contenu)) recettes.insert(id.mid(8), r);
    const auto toutes = f().toutesLesReponses();
    QList<Tableau::LigneDonnee> lignes;
    for (const Repondant& r : f().repondants()) {
      // Just an explicit refusal drops a respondent; one whose consent was not recorded stays in
      // the table.
      if (r.brouillon() || r.consentement == false) continue;
      Tableau::LigneDonnee l{r, {}};
      for (const Variable& v : variables) {
        // The variables are walked in project order and a recipe looks up its sources in
        // l.valeurs, which holds only those already done. The fallback is static because the
        // lambda returns a reference, which must outlive the call.
        if (const RecettePtr recette = recettes.value(v.id)) {
          l.valeurs.insert(v.id, recette->calculer([&](const QString& id) -> const ValeurDonnee& {
            static const ValeurDonnee aucune;
            const auto trouve = l.valeurs.constFind(id);
            return trouve == l.valeurs.cend() ? aucune : *trouve;
          }));
        } else {
          // A respondent or variable without answers yields an empty list from value(), which
          // normaliser turns into none.
          l.valeurs.insert(v.id, tableau::normaliser(v, toutes.value(r.id).value(v.id)));
        }
      }
      lignes.append(l);
    }
    return Tableau(variables, lignes, {}, recettes);
  }
};

TEST_F(GrandeLecture, ParPlagesCommeEnUneFois) {
  remplir(9000);
  const Tableau lu = Tableau::lire(f());
  // From 9000 respondents, at most 93 are refused and 102 deleted, so at least 8805 remain. The
  // bound makes sure that the comparison below runs on a large table and not on two nearly empty
  // ones.
  EXPECT_GT(lu.lignes().size(), 8700u);
  const Tableau plain = attendu();
  EXPECT_TRUE(lu == plain);
  // The counts over every row, which walk the read table's columns in the
  // order of its places, say what the rows say.
  std::vector<qint64> parLigne;
  // Counted through the range form over all rows, as a reference for the two forms that take no
  // range.
  for (const Variable& v : lu.variables()) parLigne.push_back(lu.renseignees(v, 0, lu.lignes().size()));
  EXPECT_EQ(lu.renseigneesParVariable(), parLigne);
  EXPECT_EQ(lu.renseigneesParVariable(), plain.renseigneesParVariable());
  for (const Variable& v : lu.variables()) {
    // colonne gives the variable's place in the table, which is also its index in the vector of
    // counts.
    EXPECT_EQ(lu.renseignees(v), parLigne.at(std::size_t(lu.colonne(v.id))));
    // The read codes share their category's characters, the plain table's do not.
    EXPECT_EQ(lu.effectifs(v), plain.effectifs(v)) << v.nom.toStdString();
  }
}

TEST_F(GrandeLecture, UnProjetProtegeSeLitAvecLeMotDePasseRetenu) {
  remplir(4500);
  f().proteger(QStringLiteral("mot de passe sûr"));
  // The reference is computed while the project is still open, before the file is closed and
  // opened again.
  const Tableau attenduClair = attendu();
  f().fermer();
  // Only the path is passed, no password. The reopened project must still report itself as
  // encrypted and give the same table as before it was closed.
  FichierProjet ouvert = FichierProjet::ouvrir(chemin());
  EXPECT_TRUE(ouvert.chiffre());
  EXPECT_TRUE(Tableau::lire(ouvert) == attenduClair);
  ouvert.fermer();
}

}  // namespace
}  // namespace tessamuro

// The export plan: column names unique without regard to case, one column per
// category for multiple choices and rankings, the numeric or text decision of
// single choices, dates read or kept as typed, the rows given, and the plain
// names of the statistical formats; read from a real project file.
#include "donnees/export.h"
#include "donnees/scripts.h"
#include "projet_essai.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::modalites;
using essais::ProjetEssai;
using exportation::planifierExport;

// A default value holds std::monostate, the absent value, which montrer prints as "absent".
const ValeurExport rien{};
ValeurExport I(qint64 n) { return n; }
ValeurExport T(const char* t) { return QString::fromUtf8(t); }

// Comparisons are made on this text rather than on the values, so the type counts and a failure is
// readable: the integer 1, the real 1 and the text 1 give three different strings. The last line
// takes whatever is left as a QString; a new alternative in ValeurExport needs its own branch
// before it, or std::get throws.
std::string montrer(const ValeurExport& v) {
  if (std::holds_alternative<std::monostate>(v)) return "absent";
  if (auto* n = std::get_if<qint64>(&v)) return "integer " + std::to_string(*n);
  if (auto* x = std::get_if<double>(&v)) return "real " + exportation::ecrireNombre(*x).toStdString();
  if (auto* d = std::get_if<QDate>(&v)) return "date " + d->toString(Qt::ISODate).toStdString();
  return "text '" + std::get<QString>(v).toStdString() + "'";
}

std::vector<std::string> montrer(const QList<ValeurExport>& valeurs) {
  std::vector<std::string> r;
  for (const auto& v : valeurs) r.push_back(montrer(v));
  return r;
}

// Lets expected values be written in braces. Wrapping them in a QList selects the overload above;
// passing the list on as it is would call this function again without end.
std::vector<std::string> montrer(std::initializer_list<ValeurExport> valeurs) { return montrer(QList(valeurs)); }

// Keeps the labels in the column's order, so the tests check their order as well as their content.
std::vector<std::string> libelles(const ColonneExport& c) {
  std::vector<std::string> r;
  for (const auto& l : c.libelles) r.push_back(montrer(l.code) + " → " + l.libelle.toStdString());
  return r;
}

// The name must match exactly, case included. The pointer leads into the plan, so the plan has to
// outlive it. The callers below dereference it at once and must ask for a column that exists;
// nullptr is the answer for an unknown name.
const ColonneExport* colonne(const PlanExport& plan, const QString& nom) {
  for (const auto& c : plan.colonnes)
    if (c.nom == nom) return &c;
  return nullptr;
}

QStringList noms(const PlanExport& plan) {
  QStringList r;
  for (const auto& c : plan.colonnes) r << c.nom;
  return r;
}

// The id is "id_" plus the name, and the rows below use it as the key of an answer: q5 is answered
// under "id_q5". The label stays empty, and the export then falls back on the name.
Variable variable(const QString& nom, const char* type, const QList<Modalite>& m = {}) {
  return Variable{QStringLiteral("id_") + nom, nom, {}, QString::fromUtf8(type), {}, {}, m};
}

// Makes a complete respondent whose id and number come from the same figure. A variable that has
// no key in valeurs counts as unanswered.
Tableau::LigneDonnee ligne(qint64 numero, QHash<QString, ValeurDonnee> valeurs) {
  Repondant r;
  r.id = QStringLiteral("r%1").arg(numero);
  r.numero = numero;
  r.statut = QStringLiteral("complet");
  return {r, std::move(valeurs)};
}

TEST(PlanExport, SansVariablesNiLignes) {
  // Even an empty table gives the respondent number column, so the variables of a plan start at
  // index 1.
  const PlanExport plan = planifierExport(Tableau(), MotsExport::anglais());
  ASSERT_EQ(plan.colonnes.size(), 1);
  const ColonneExport& n = plan.colonnes[0];
  EXPECT_EQ(n.nom, "numero");
  EXPECT_EQ(n.libelle, "Number");
  EXPECT_EQ(n.genre, GenreColonne::nombre);
  EXPECT_EQ(n.mesure, 3);
  EXPECT_TRUE(n.valeurs.isEmpty());
  EXPECT_EQ(plan.nombreLignes, 0);

  // Variables without rows: every column has an empty list.
  const Tableau t({variable("q5", "choix_multiple", modalites({{"1", "a"}})), variable("age", "nombre")}, {});
  // The columns of a multiple choice come from its categories, not from the answers, so q5_1
  // exists without any row.
  const PlanExport p = planifierExport(t, MotsExport::francais());
  EXPECT_EQ(noms(p), (QStringList{"numero", "q5_1", "age"}));
  for (const auto& c : p.colonnes) EXPECT_TRUE(c.valeurs.isEmpty()) << c.nom.toStdString();
}

TEST(PlanExport, NomsUniquesSansRegarderLaCasse) {
  const QString quarante(40, QLatin1Char('x'));
  const QString longAccentue = QString(28, QChar(u'é')) + QStringLiteral("abcdef");  // 62 bytes
  const Tableau t({variable("Age", "texte"), variable("age", "texte"), variable("AGE", "texte"),
                   variable("NUMERO", "texte"), variable("2e choix", "texte"), variable(" ", "texte"),
                   variable(longAccentue, "texte"), variable("Âge-répondant", "texte")},
                  {});
  // "age" meets "Age" and becomes age_2, then "AGE" becomes AGE_3: the case is kept but ignored
  // when comparing. NUMERO gives way to the built-in numero. The long name is cut between whole
  // letters, 28 × 2 + 2 = 58 bytes, and a name that is blank or starts with a digit gets "v_" in
  // front.
  EXPECT_EQ(noms(planifierExport(t, MotsExport::francais())),
            (QStringList{"numero", "Age", "age_2", "AGE_3", "NUMERO_2", "v_2e_choix", "v_",
                         QString(28, QChar(u'é')) + QStringLiteral("ab"), "Âge_répondant"}));
}

TEST(PlanExport, NomPropre) {
  // Outer spaces go first, then each refused character becomes one underscore, while the point is
  // kept. The emoji counts as one character although it takes two UTF-16 units: "😀a" gives "_a",
  // and since a name may not start with an underscore, "v__a".
  const struct { QString propose, attendu; } cas[] = {
      {"  Âge répondant ", "Âge_répondant"}, {"", "v_"},         {"   ", "v_"},
      {"2e choix", "v_2e_choix"},            {"a-b", "a_b"},     {"x.y", "x.y"},
      {"_x", "v__x"},                        {"😀a", "v__a"},    {"q1 (oui/non)", "q1__oui_non_"},
  };
  for (const auto& c : cas) EXPECT_EQ(exportation::nomPropre(c.propose), c.attendu) << c.propose.toStdString();
}

TEST(PlanExport, NombresDecimauxSeulement) {
  // Digits with an optional sign give an integer, and a point or an exponent gives a real, so "1."
  // is 1.0 and not 1. Twenty nines do not fit in qint64 and fall back to the real 1e20, while
  // 1e400 overflows a double and is refused. Decimal commas, hexadecimal, NaN, infinities and
  // full-width digits are no numbers here.
  const struct { const char* texte; ValeurExport attendu; } cas[] = {
      {"12", I(12)},
      {" -3.5 ", -3.5},
      {"+4", I(4)},
      {"1e3", 1000.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"-0", I(0)},
      {"99999999999999999999", 1e20},
      {"1,5", rien},
      {"0x1A", rien},
      {"NaN", rien},
      {"Infinity", rien},
      {"-inf", rien},
      {"1e400", rien},
      {".", rien},
      {"1e", rien},
      {"+-1", rien},
      {"", rien},
      {"１２", rien},  // full-width digits
  };
  for (const auto& c : cas) {
    // A refused text comes back empty and is compared as rien.
    const auto lu = exportation::lireNombre(QString::fromUtf8(c.texte));
    EXPECT_EQ(montrer(lu ? *lu : rien), montrer(c.attendu)) << c.texte;
  }
}

TEST(PlanExport, ChoixMultiplesEtClassements) {
  const QString q5 = "id_q5", rang = "id_rang";
  Variable choix = variable("q5", "choix_multiple", modalites({{"1", "Eau"}, {"2", "Gaz"}, {"99", "Autre"}}));
  // The spaces around the label must be gone in "Sources : Gaz" below. The ranking has no label,
  // so its columns start with its name.
  choix.libelle = "  Sources  ";
  // The four rows are an unanswered one, an ordinary one, one with empty lists, and one whose
  // ranking names the same category twice.
  const Tableau t({choix, variable("rang", "classement", modalites({{"1", "A"}, {"2", "B"}, {"3", "C"}}))},
                  {ligne(1, {}),
                   ligne(2, {{q5, QStringList{"2"}}, {rang, QStringList{"3", "1"}}}),
                   ligne(3, {{q5, QStringList{}}, {rang, QStringList{}}}),
                   ligne(4, {{q5, QStringList{"99", "1"}}, {rang, QStringList{"2", "2"}}})});
  const PlanExport plan = planifierExport(t, MotsExport::francais());
  EXPECT_EQ(noms(plan), (QStringList{"numero", "q5_1", "q5_2", "q5_99", "rang_1", "rang_2", "rang_3"}));
  EXPECT_EQ(montrer(plan.colonnes[0].valeurs), montrer({I(1), I(2), I(3), I(4)}));
  // An unanswered question is absent in each of its columns, and an empty list counts as
  // unanswered; 0 means that the respondent answered without choosing this category. Row 2 chose
  // "2" alone, hence 0, 1 and 0 across the three columns.
  EXPECT_EQ(montrer(colonne(plan, "q5_1")->valeurs), montrer({rien, I(0), rien, I(1)}));
  EXPECT_EQ(montrer(colonne(plan, "q5_2")->valeurs), montrer({rien, I(1), rien, I(0)}));
  EXPECT_EQ(montrer(colonne(plan, "q5_99")->valeurs), montrer({rien, I(0), rien, I(1)}));
  // A ranking column holds the place given to its category, starting at 1. Row 2 answered 3 then
  // 1, so rang_3 is 1, rang_1 is 2 and rang_2 is absent. Row 4 gave 2 twice, and the first place,
  // 1, is kept.
  EXPECT_EQ(montrer(colonne(plan, "rang_1")->valeurs), montrer({rien, I(2), rien, rien}));
  EXPECT_EQ(montrer(colonne(plan, "rang_2")->valeurs), montrer({rien, rien, rien, I(1)}));
  EXPECT_EQ(montrer(colonne(plan, "rang_3")->valeurs), montrer({rien, I(1), rien, rien}));
  const ColonneExport& c = *colonne(plan, "q5_2");
  EXPECT_EQ(c.libelle, "Sources : Gaz");
  EXPECT_EQ(libelles(c), (std::vector<std::string>{"integer 0 → Non", "integer 1 → Oui"}));
  EXPECT_EQ(c.mesure, 1);
  const ColonneExport& r = *colonne(plan, "rang_3");
  EXPECT_EQ(r.libelle, "rang : C (rang)");
  EXPECT_TRUE(r.libelles.isEmpty());
  EXPECT_EQ(r.mesure, 2);
  EXPECT_EQ(r.genre, GenreColonne::nombre);
}

TEST(PlanExport, ChoixUniqueNumeriqueOuTexte) {
  // The column is numeric when its codes, non-responses included, and its answers all read as
  // numbers. One word among the codes, or one answer outside them such as "peut-être", turns the
  // whole column to text, labels and missing codes included. In the last case "1" and "01" are the
  // same number: a single label remains, in the first one's place but with the later text,
  // "Premier".
  const struct {
    const char* nom;
    QList<Modalite> modalites;
    QList<ValeurDonnee> reponses;
    GenreColonne genre;
    std::vector<std::string> valeurs, libelles, manquantes;
  } cas[] = {
      {"codes chiffres",
       modalites({{"1", "Oui"}, {"2", "Non"}}, {"9"}),
       {QString("1"), QString("9"), {}, QString("2")},
       GenreColonne::nombre,
       {"integer 1", "integer 9", "absent", "integer 2"},
       {"integer 1 → Oui", "integer 2 → Non", "integer 9 → Ne sait pas"},
       {"integer 9"}},
      {"un code en mots",
       modalites({{"1", "Oui"}, {"autre", "Autre"}}, {"9"}),
       {QString("1"), QString("autre"), {}, QString("9")},
       GenreColonne::texte,
       {"text '1'", "text 'autre'", "absent", "text '9'"},
       {"text '1' → Oui", "text 'autre' → Autre", "text '9' → Ne sait pas"},
       {"text '9'"}},
      {"une réponse hors des codes",
       modalites({{"1", "Oui"}}),
       {QString("1"), QString("peut-être")},
       GenreColonne::texte,
       {"text '1'", "text 'peut-être'"},
       {"text '1' → Oui"},
       {}},
      {"virgule décimale",
       modalites({{"1,5", "Un et demi"}, {"2", "Deux"}}),
       {QString("1,5")},
       GenreColonne::texte,
       {"text '1,5'"},
       {"text '1,5' → Un et demi", "text '2' → Deux"},
       {}},
      {"point décimal",
       modalites({{"1.5", "Un et demi"}, {"2", "Deux"}}),
       {QString("1.5"), QString("2")},
       GenreColonne::nombre,
       {"real 1.5", "integer 2"},
       {"real 1.5 → Un et demi", "integer 2 → Deux"},
       {}},
      {"hexadécimal",
       modalites({{"0x1A", "Vingt-six"}, {"2", "Deux"}}),
       {QString("0x1A")},
       GenreColonne::texte,
       {"text '0x1A'"},
       {"text '0x1A' → Vingt-six", "text '2' → Deux"},
       {}},
      {"deux codes, un même nombre",
       modalites({{"1", "Un"}, {"2", "Deux"}, {"01", "Premier"}}),
       {QString("01")},
       GenreColonne::nombre,
       {"integer 1"},
       {"integer 1 → Premier", "integer 2 → Deux"},
       {}},
  };
  for (const auto& c : cas) {
    QList<Tableau::LigneDonnee> lignes;
    // An empty answer is left out of the row's map, which is how a table shows an unanswered
    // question.
    for (qsizetype i = 0; i < c.reponses.size(); ++i)
      lignes.push_back(ligne(i + 1, c.reponses[i].estAucune() ? QHash<QString, ValeurDonnee>{}
                                                               : QHash<QString, ValeurDonnee>{{"id_q", c.reponses[i]}}));
    const PlanExport plan = planifierExport(Tableau({variable("q", "choix_unique", c.modalites)}, lignes),
                                            MotsExport::francais());
    // Index 0 is the respondent number, so the only variable is at 1.
    const ColonneExport& q = plan.colonnes[1];
    EXPECT_EQ(q.genre, c.genre) << c.nom;
    EXPECT_EQ(montrer(q.valeurs), c.valeurs) << c.nom;
    EXPECT_EQ(libelles(q), c.libelles) << c.nom;
    EXPECT_EQ(montrer(q.manquantes), c.manquantes) << c.nom;
  }
}

TEST(PlanExport, NombresEtNiveauxDeMesure) {
  // The last argument of Tableau sets the measurement level of some variables by id; the others
  // get a default from their type.
  const Tableau t({variable("age", "nombre"), variable("note", "echelle"),
                   variable("sexe", "choix_unique", modalites({{"1", "F"}, {"2", "H"}}, {"9"})),
                   variable("region", "choix_unique", modalites({{"1", "N"}, {"2", "S"}, {"3", "E"}})),
                   variable("niveau", "choix_unique", modalites({{"1", "Bas"}, {"2", "Haut"}, {"3", "Très haut"}})),
                   variable("notes", "texte"), variable("lieu", "gps")},
                  {ligne(1, {{"id_age", qint64(31)}, {"id_note", 2.5}, {"id_notes", QStringList{"a", "b"}},
                             {"id_lieu", QString("5.3 -4.0")}}),
                   ligne(2, {{"id_age", QString("trente")}, {"id_note", QStringList{"1"}}})},
                  {{"id_niveau", "ordinale"}, {"id_note", "numerique"}});
  const PlanExport plan = planifierExport(t, MotsExport::francais());
  // In a number column an answer that is no number, here "trente", becomes absent and the column
  // stays numeric. This differs from a single choice, where one such answer turns the column to
  // text.
  EXPECT_EQ(montrer(colonne(plan, "age")->valeurs), montrer({I(31), rien}));
  EXPECT_EQ(montrer(colonne(plan, "note")->valeurs), montrer({2.5, rien}));
  // A list found in a text column is joined with a comma and a space, whereas the list in the note
  // column above gives no value.
  EXPECT_EQ(montrer(colonne(plan, "notes")->valeurs), montrer({T("a, b"), rien}));
  EXPECT_EQ(montrer(colonne(plan, "lieu")->valeurs), montrer({T("5.3 -4.0"), rien}));
  // The levels are 0 for text, 1 for choices without order, 2 for ordered ones and 3 for numbers.
  // "region" and "niveau" have the same shape; just the declared "ordinale" moves the second one
  // to 2.
  const struct { const char* nom; int mesure; } niveaux[] = {
      {"numero", 3}, {"age", 3}, {"note", 3}, {"sexe", 1}, {"region", 1}, {"niveau", 2}, {"notes", 0}, {"lieu", 0}};
  for (const auto& n : niveaux) EXPECT_EQ(colonne(plan, n.nom)->mesure, n.mesure) << n.nom;
  EXPECT_EQ(colonne(plan, "notes")->genre, GenreColonne::texte);
}

TEST(PlanExport, DatesLuesOuGardeesCommeTapees) {
  // Builds a table with one date variable and adds an unanswered last row, so each expected list
  // ends with rien. The column is returned by value because the plan it comes from is a temporary.
  auto plan = [](QList<ValeurDonnee> reponses) {
    QList<Tableau::LigneDonnee> lignes;
    for (qsizetype i = 0; i < reponses.size(); ++i) lignes.push_back(ligne(i + 1, {{"id_d", reponses[i]}}));
    lignes.push_back(ligne(99, {}));
    return planifierExport(Tableau({variable("d", "date")}, lignes), MotsExport::francais()).colonnes[1];
  };
  // Day first with slashes and year first with dashes are both read, with outer spaces and single
  // digits allowed: 05/03/2024 is 5 March.
  const ColonneExport dates = plan({QString("05/03/2024"), QString(" 2024-3-7 ")});
  EXPECT_EQ(dates.genre, GenreColonne::date);
  EXPECT_EQ(montrer(dates.valeurs), montrer({QDate(2024, 3, 5), QDate(2024, 3, 7), rien}));
  // The 31st of February does not exist, and one unreadable answer is enough to make the column
  // text. Every answer then stays as typed, so the spaces around 2024-3-7 are kept.
  const ColonneExport textes = plan({QString("05/03/2024"), QString(" 2024-3-7 "), QString("31/02/2024")});
  EXPECT_EQ(textes.genre, GenreColonne::texte);
  EXPECT_EQ(montrer(textes.valeurs), montrer({T("05/03/2024"), T(" 2024-3-7 "), T("31/02/2024"), rien}));
  EXPECT_EQ(textes.mesure, 0);
  EXPECT_TRUE(textes.libelles.isEmpty());
}

// Non-responses read from statistical files: a number's ".a" stays its code
// beside the numbers, a date's codes are its code or its date; any other
// text is no value.
TEST(PlanExport, NonReponsesAuxCodesLus) {
  // The third field of a category marks it as a non-response, and these codes come back in
  // manquantes.
  const Tableau t({variable("age", "nombre", {{".a", "Refus", true}, {"99", "Ne sait pas", true}}),
                   variable("jour", "date", {{".a", "Refus", true}, {"2099-01-01", "Ne sait pas", true}})},
                  {ligne(1, {{"id_age", QString(".a")}, {"id_jour", QString(".a")}}),
                   ligne(2, {{"id_age", QString(".b")}, {"id_jour", QString("2099-01-01")}}),
                   ligne(3, {{"id_age", qint64(99)}, {"id_jour", QString("05/03/2024")}})});
  const PlanExport plan = planifierExport(t, MotsExport::francais());
  const ColonneExport& age = *colonne(plan, "age");
  EXPECT_EQ(age.genre, GenreColonne::nombre);
  // A numeric column may thus hold a text value, but just a declared code: ".a" is kept, while
  // ".b", which no category declares, is absent. The integer 99 matches the code written "99".
  EXPECT_EQ(montrer(age.valeurs), montrer({T(".a"), rien, I(99)}));
  EXPECT_EQ(libelles(age), (std::vector<std::string>{"text '.a' → Refus", "integer 99 → Ne sait pas"}));
  EXPECT_EQ(montrer(age.manquantes), montrer({T(".a"), I(99)}));
  const ColonneExport& jour = *colonne(plan, "jour");
  EXPECT_EQ(jour.genre, GenreColonne::date);
  // The code "2099-01-01" reads as a date and is stored as one, in the values and in manquantes
  // alike; ".a" does not and stays text.
  EXPECT_EQ(montrer(jour.valeurs), montrer({T(".a"), QDate(2099, 1, 1), QDate(2024, 3, 5)}));
  EXPECT_EQ(montrer(jour.manquantes), montrer({T(".a"), QDate(2099, 1, 1)}));
}

TEST(PlanExport, LignesDonnees) {
  const Tableau t({variable("age", "nombre")},
                  {ligne(1, {{"id_age", qint64(20)}}), ligne(2, {{"id_age", qint64(30)}}), ligne(3, {{"id_age", qint64(40)}})});
  const auto& l = t.lignes();
  // The rows are exported in the order of the pointers, here 3 then 1, not in table order. The
  // pointers lead into the rows of t, which must stay alive during the call.
  const PlanExport choisies = planifierExport(t, MotsExport::francais(), QList<const Ligne*>{&l[2], &l[0]});
  EXPECT_EQ(choisies.nombreLignes, 2);
  EXPECT_EQ(montrer(choisies.colonnes[0].valeurs), montrer({I(3), I(1)}));
  EXPECT_EQ(montrer(choisies.colonnes[1].valeurs), montrer({I(40), I(20)}));
  // An empty list means no rows, while leaving the argument out, as in the last check, means all
  // of them. The two must not be confused when a filter keeps nobody.
  const PlanExport aucune = planifierExport(t, MotsExport::francais(), QList<const Ligne*>{});
  EXPECT_EQ(aucune.nombreLignes, 0);
  for (const auto& c : aucune.colonnes) EXPECT_TRUE(c.valeurs.isEmpty());
  EXPECT_EQ(planifierExport(t, MotsExport::francais()).nombreLignes, 3);
}

TEST(PlanExport, NomsSimples) {
  // These names are ASCII: accents are dropped, "œ" becomes o and "Æ" becomes A, other characters
  // become one underscore each, and the length stops at 32.
  const struct { QString nom, attendu; } cas[] = {
      {"Âge_répondant", "Age_repondant"}, {"2024", "v_2024"},     {"a-b", "a_b"},
      {"œuf Æ", "ouf_A"},                 {"", "v_"},             {"x😀y", "x_y"},
      {QString(40, 'a'), QString(32, 'a')},
  };
  for (const auto& c : cas) EXPECT_EQ(scripts::nomSimple(c.nom), c.attendu) << c.nom.toStdString();

  PlanExport plan;
  // Names may clash once simplified, so the number is added after the cut and must fit in the 32
  // characters: 30 letters plus "_2". The third long name differs by case alone and gets "_3". In
  // the same way "Âge" and "age" meet as Age and age_2, and "x-y" takes x_y before the real x_y
  // comes.
  for (const QString& nom : {QString("numero"), QString(40, 'a'), QString(40, 'a') + "b", QString("A") + QString(39, 'a'),
                             QString("Âge"), QString("age"), QString("x-y"), QString("x_y")})
    plan.colonnes.push_back(ColonneExport{nom});
  EXPECT_EQ(scripts::noms(plan), (QStringList{"numero", QString(32, 'a'), QString(30, 'a') + "_2",
                                              QString("A") + QString(29, 'a') + "_3", "Age", "age_2", "x_y", "x_y_2"}));
}

// The same rules over a table read from a real project file.
class PlanExportProjet : public ProjetEssai {};

TEST_F(PlanExportProjet, DepuisLeFichier) {
  // Inside the fixture this name finds the inherited method, which adds the variable to the
  // project and returns its id; it hides the free function of the same name above.
  const QString q5 = variable("q5", "choix_multiple", modalites({{"1", "Eau"}, {"2", "Gaz"}, {"99", "Autre"}}));
  const QString rang = variable("rang", "classement", modalites({{"1", "A"}, {"2", "B"}, {"3", "C"}}));
  const QString sexe = variable("sexe", "choix_unique", modalites({{"1", "F"}, {"2", "H"}}, {"9"}));
  const QString d = variable("naissance", "date");
  const QString age = variable("age", "nombre");
  // Answers are given as lists of texts, even for one number or date, so the checks below also
  // cover the reading of "31" as an integer and of "05/03/2024" as a date.
  entretien({{q5, {"2"}}, {rang, {"3", "1"}}, {sexe, {"9"}}, {d, {"05/03/2024"}}, {age, {"31"}}});
  entretien({{d, {"2024-3-7"}}, {age, {"trente"}}});
  entretien({{sexe, {"1"}}}, false);  // consent refused: not exported
  const PlanExport plan = planifierExport(Tableau::lire(f()), MotsExport::francais());
  EXPECT_EQ(noms(plan), (QStringList{"numero", "q5_1", "q5_2", "q5_99", "rang_1", "rang_2", "rang_3", "sexe",
                                     "naissance", "age"}));
  // Two of the three interviews remain. The one left out answered sexe with "1", which would show
  // as a third value in that column.
  EXPECT_EQ(plan.nombreLignes, 2);
  EXPECT_EQ(montrer(colonne(plan, "q5_2")->valeurs), montrer({I(1), rien}));
  EXPECT_EQ(montrer(colonne(plan, "rang_1")->valeurs), montrer({I(2), rien}));
  // A non-response stays among the values as its code, 9, and is listed in manquantes; it is not
  // turned into an absent value, unlike the unanswered question of the second interview.
  EXPECT_EQ(montrer(colonne(plan, "sexe")->valeurs), montrer({I(9), rien}));
  EXPECT_EQ(montrer(colonne(plan, "sexe")->manquantes), montrer({I(9)}));
  EXPECT_EQ(montrer(colonne(plan, "naissance")->valeurs), montrer({QDate(2024, 3, 5), QDate(2024, 3, 7)}));
  EXPECT_EQ(montrer(colonne(plan, "age")->valeurs), montrer({I(31), rien}));
}

}  // namespace
}  // namespace tessamuro

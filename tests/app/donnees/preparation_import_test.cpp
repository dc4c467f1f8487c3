// The import made ready: each kind's conversion and refusals, the categories
// of new variables (one per answer whatever its case or spaces) and the
// lookup of a completed variable's, columns switched off, the order of the
// refusals, and columns prepared one by one then put together.
#include "donnees/preparation_import.h"

#include "aides_lecture.h"

#include <gtest/gtest.h>

#include <functional>

namespace tessamuro {
namespace {

using essais::rien;
using essais::t;
using importation::ChoixColonne;
using importation::preparerImport;

QString u(const char* texte) { return QString::fromUtf8(texte); }

FichierLu uneColonne(QList<Cellule> cellules) {
  QList<LigneLue> lignes;
  for (const Cellule& c : cellules) lignes.append({c});
  FichierLu lu = FichierLu::depuisLignes({"x"}, lignes);
  // Rows of nothing are rows still: the cleaning of a statistical file keeps them.
  lu.nombreLignes = cellules.size();
  return lu;
}

ChoixColonne nouvelle(const char* type) { return {true, u("x"), u(type), u("X"), std::nullopt}; }

QList<Json> valeurs(const ImportPrepare& p, qsizetype colonne = 0) {
  QList<Json> r;
  for (qsizetype i = 0; i < p.nombreLignes; ++i) r.append(p.valeur(i, colonne));
  return r;
}

QList<ValeurRefusee> refus(const FichierLu& lu, const ImportPrepare& p, qsizetype colonne = 0) {
  for (const RefusColonne& r : p.refusees)
    if (r.colonne == colonne) return importation::valeursRefusees(lu, colonne, r.lignes);
  return {};
}

Json liste(std::initializer_list<const char*> codes) {
  Json l = Json::array();
  for (const char* c : codes) l.push_back(c);
  return l;
}

TEST(PreparationImport, Conversions) {
  const Variable sexe{u("v1"), u("sexe"), u("Sexe"), u("choix_unique"), {}, {},
                      {{u("1"), u("Homme"), false}, {u("2"), u("Femme"), false}}};
  const Variable choix{u("v2"), u("sports"), u("Sports"), u("choix_multiple"), {}, {},
                       {{u("1"), u("Foot"), false}, {u("2"), u("Rugby"), false}, {u("3"), u("Tennis"), false}}};
  const struct {
    const char* nom;
    QList<Cellule> cellules;
    ChoixColonne choix;
    QList<Json> attendu;
    QList<ValeurRefusee> refusees;
  } cas[] = {
      {"nombre", {t("12"), t("1 234,5"), t("n/a"), rien}, nouvelle("nombre"),
       {Json(12), Json(1234.5), Json(), Json()}, {{4, u("n/a")}}},
      {"echelle", {t("3"), t("9007199254740993")}, nouvelle("echelle"),
       {Json(3), Json(std::int64_t{9007199254740993})}, {}},
      {"date", {t("31/01/2024"), t("31/02/2024"), t("2024-2-5")}, nouvelle("date"),
       {Json("2024-01-31"), Json(), Json("2024-02-05")}, {{3, u("31/02/2024")}}},
      {"texte", {t("n/a"), t(" a "), rien}, nouvelle("texte"), {Json("n/a"), Json(" a "), Json()}, {}},
      {"autre genre", {t("x")}, nouvelle("gps"), {Json("x")}, {}},
      {"completee", {t("femme"), t("2"), t("2,0"), t("F"), t(" HOMME ")}, {true, {}, {}, {}, sexe},
       {Json("2"), Json("2"), Json("2"), Json(), Json("1")}, {{5, u("F")}}},
      {"multiple", {t("1; 3|2"), t("1,9"), t(" ;, |"), t("foot, TENNIS")}, {true, {}, {}, {}, choix},
       {liste({"1", "3", "2"}), Json(), liste({}), liste({"1", "3"})}, {{3, u("1,9")}}},
      {"classement sans modalites", {t("a")}, nouvelle("classement"), {liste({"1"})}, {}},
  };
  for (const auto& c : cas) {
    const FichierLu lu = uneColonne(c.cellules);
    const ImportPrepare p = preparerImport(lu, {c.choix});
    EXPECT_EQ(valeurs(p), c.attendu) << c.nom;
    EXPECT_EQ(refus(lu, p), c.refusees) << c.nom;
    if (c.refusees.isEmpty()) {
      EXPECT_TRUE(p.refusees.isEmpty()) << c.nom;
    }
  }
}

TEST(PreparationImport, ModalitesNouvelles) {
  // Oui/Non/Oui; then cells that differ only by case or spaces make one
  // category labelled with the first spelling, and keep their answers.
  const struct {
    const char* nom;
    QList<Cellule> cellules;
    QList<Modalite> modalites;
    QList<Json> attendu;
  } cas[] = {
      {"oui non", {t("Oui"), t("Non"), t("Oui"), t("oui")},
       {{u("1"), u("Oui"), false}, {u("2"), u("Non"), false}}, {Json("1"), Json("2"), Json("1"), Json("1")}},
      {"casse", {t("Oui"), t("oui")}, {{u("1"), u("Oui"), false}}, {Json("1"), Json("1")}},
      {"espaces", {t(" non  "), t("Oui"), t("NON")}, {{u("1"), u("non"), false}, {u("2"), u("Oui"), false}},
       {Json("1"), Json("2"), Json("1")}},
      // Not every cell a number: texts in the order met, coded 1, 2, …
      {"textes distincts", {t("10"), t("2"), t("dix")},
       {{u("1"), u("10"), false}, {u("2"), u("2"), false}, {u("3"), u("dix"), false}},
       {Json("1"), Json("2"), Json("3")}},
      // Every cell a number: one category per number, coded by it, in
      // increasing order, labelled with its first cell.
      {"nombres", {t("10"), t("2"), t("10,0"), t(" 7 ")},
       {{u("2"), u("2"), false}, {u("7"), u("7"), false}, {u("10"), u("10"), false}},
       {Json("10"), Json("2"), Json("10"), Json("7")}},
      {"reels", {t("2.5"), t("-1"), t("0,5"), t("1e-7"), t("-1.0")},
       {{u("-1"), u("-1"), false}, {u("0.0000001"), u("1e-7"), false}, {u("0.5"), u("0,5"), false},
        {u("2.5"), u("2.5"), false}},
       {Json("2.5"), Json("-1"), Json("0.5"), Json("0.0000001"), Json("-1")}},
  };
  for (const auto& c : cas) {
    const ImportPrepare p = preparerImport(uneColonne(c.cellules), {nouvelle("choix_unique")});
    ASSERT_EQ(p.colonnes.size(), 1);
    EXPECT_EQ(p.colonnes[0].modalites, c.modalites) << c.nom;
    EXPECT_EQ(valeurs(p), c.attendu) << c.nom;
    EXPECT_TRUE(p.refusees.isEmpty()) << c.nom;
  }
  // Value labels of the file become the categories; the cells are looked up in them.
  FichierLu lu = uneColonne({t("1"), t("Non"), t("7")});
  lu.modalites = QList<std::optional<QList<Modalite>>>{QList<Modalite>{{u("1"), u("Oui"), false}, {u("2"), u("Non"), false}}};
  const ImportPrepare p = preparerImport(lu, {nouvelle("choix_unique")});
  EXPECT_EQ(p.colonnes[0].modalites, lu.modalites->at(0));
  EXPECT_EQ(valeurs(p), (QList<Json>{Json("1"), Json("2"), Json()}));
  EXPECT_EQ(refus(lu, p), (QList<ValeurRefusee>{{4, u("7")}}));
}

// A column whose file gives only non-response categories (the missing
// codes of a statistical file): every kind keeps them and their cells; as a
// single choice its valid values are categories of their own too, after the
// non-responses, in the order met, coded and labelled by their own text.
TEST(PreparationImport, NonReponsesDuFichier) {
  const QList<Modalite> refus999 = {{u("999"), u("Refus"), true}};
  const QList<Modalite> codesDate = {{u(".a"), u("Refus"), true}, {u("2099-01-01"), u("Ne sait pas"), true}};
  const QList<Modalite> na = {{u("NA"), u("Non applicable"), true}};
  const struct {
    const char* nom;
    QList<Cellule> cellules;
    QList<Modalite> duFichier;
    const char* type;
    QList<Modalite> modalites;
    QList<Json> attendu;
  } cas[] = {
      {"nombre", {t("34"), t("999"), t("100")}, refus999, "nombre", refus999, {Json(34), Json(999), Json(100)}},
      {"choix d'un nombre", {t("34"), t("999"), t("100"), t("96"), t("34"), t(" 100 ")}, refus999, "choix_unique",
       refus999 + QList<Modalite>{{u("34"), u("34"), false}, {u("100"), u("100"), false}, {u("96"), u("96"), false}},
       {Json("34"), Json("999"), Json("100"), Json("96"), Json("34"), Json("100")}},
      {"date", {t("2024-03-05"), t(".a"), t("2099-01-01"), rien}, codesDate, "date", codesDate,
       {Json("2024-03-05"), Json(".a"), Json("2099-01-01"), Json()}},
      {"texte", {t("Abidjan"), t("NA"), t("Man")}, na, "texte", na, {Json("Abidjan"), Json("NA"), Json("Man")}},
      {"choix d'un texte", {t("Abidjan"), t("NA"), t("abidjan"), t("Man")}, na, "choix_unique",
       na + QList<Modalite>{{u("Abidjan"), u("Abidjan"), false}, {u("Man"), u("Man"), false}},
       {Json("Abidjan"), Json("NA"), Json("Abidjan"), Json("Man")}},
  };
  for (const auto& c : cas) {
    FichierLu lu = uneColonne(c.cellules);
    lu.modalites = QList<std::optional<QList<Modalite>>>{c.duFichier};
    const ImportPrepare p = preparerImport(lu, {nouvelle(c.type)});
    ASSERT_EQ(p.colonnes.size(), 1);
    EXPECT_EQ(p.colonnes[0].modalites, c.modalites) << c.nom;
    EXPECT_EQ(valeurs(p), c.attendu) << c.nom;
    EXPECT_TRUE(p.refusees.isEmpty()) << c.nom;
  }
}

TEST(PreparationImport, ColonnesEtOrdreDesRefus) {
  const FichierLu lu = FichierLu::depuisLignes({"a", "b", "c", "d"}, {{t("1"), t("x"), t("k"), t("2024-01-01")},
                                                                       {t("z"), t("y"), t("2"), t("hier")},
                                                                       {t("w"), t("3"), t("4"), t("demain")}});
  const Variable existante{u("v9"), u("d"), u("D"), u("date"), {}, {}, {}};
  const QList<ChoixColonne> choix = {
      {true, u("a"), u("nombre"), u("A"), std::nullopt},
      {false, u("b"), u("nombre"), u("B"), std::nullopt},
      {true, u("c"), u("nombre"), u("C"), std::nullopt},
      {true, {}, {}, {}, existante},
      {true, u("e"), u("texte"), u("E"), std::nullopt},  // past the file's columns: ignored
  };
  const ImportPrepare p = preparerImport(lu, choix);
  ASSERT_EQ(p.colonnes.size(), 3);
  EXPECT_EQ(p.colonnes[0].nom, u("a"));
  EXPECT_EQ(p.colonnes[0].libelle, u("A"));
  EXPECT_EQ(p.colonnes[0].type, u("nombre"));
  EXPECT_FALSE(p.colonnes[0].variableId);
  EXPECT_EQ(p.colonnes[1].nom, u("c"));
  EXPECT_EQ(p.colonnes[2].variableId, u("v9"));
  EXPECT_EQ(p.colonnes[2].nom, u(""));
  EXPECT_EQ(p.colonnes[2].type, u("texte"));
  ASSERT_EQ(p.nombreLignes, 3);
  EXPECT_EQ(p.lignesJson()[1], (QList<Json>{Json(), Json(2), Json()}));
  // Column c refuses first (row 1), then d and a on row 2.
  ASSERT_EQ(p.refusees.size(), 3);
  EXPECT_EQ(p.refusees[0].colonne, 2);
  EXPECT_EQ(p.refusees[1].colonne, 0);
  EXPECT_EQ(p.refusees[2].colonne, 3);
  EXPECT_EQ(importation::valeursRefusees(lu, 0, p.refusees[1].lignes), (QList<ValeurRefusee>{{3, u("z")}, {4, u("w")}}));
  // Nothing imported: no column, one empty row per data row.
  QList<ChoixColonne> aucune = choix;
  for (auto& c : aucune) c.importer = false;
  const ImportPrepare vide = preparerImport(lu, aucune);
  EXPECT_TRUE(vide.colonnes.isEmpty());
  EXPECT_EQ(vide.nombreLignes, 3);
  EXPECT_TRUE(vide.refusees.isEmpty());
}

bool memes(const ImportPrepare& a, const ImportPrepare& b) {
  if (a.colonnes.size() != b.colonnes.size()) return false;
  for (qsizetype j = 0; j < a.colonnes.size(); ++j)
    if (a.colonnes[j].nom != b.colonnes[j].nom || a.colonnes[j].type != b.colonnes[j].type ||
        a.colonnes[j].variableId != b.colonnes[j].variableId || a.colonnes[j].modalites != b.colonnes[j].modalites)
      return false;
  return a.lignesJson() == b.lignesJson() && a.refusees == b.refusees && a.titre == b.titre;
}

// The page prepares each column on its own and, after a change, only that
// one again: put together, it is the import of the whole file, refusals in
// the order they are met.
TEST(PreparationImport, ColonnesPrepareesUneAUne) {
  FichierLu lu = FichierLu::depuisLignes({"a", "b", "c", "d"}, {{t("1"), t("x"), t("k"), t("2024-01-01")},
                                                                 {t("z"), t("y"), t("2"), t("hier")},
                                                                 {t("w"), rien, t("4"), t("demain")},
                                                                 {t("5")}});
  lu.titre = u("Enquête");
  QList<ChoixColonne> choix = {
      {true, u("a"), u("nombre"), u("A"), std::nullopt},
      {true, u("b"), u("choix_unique"), u("B"), std::nullopt},
      {true, u("c"), u("nombre"), u("C"), std::nullopt},
      {true, u("d"), u("date"), u("D"), std::nullopt},
  };
  QList<importation::ColonnePreparee> colonnes;
  for (qsizetype j = 0; j < choix.size(); ++j) colonnes.append(importation::preparerColonne(lu, j, choix[j]));
  EXPECT_TRUE(memes(importation::assembler(lu, colonnes), preparerImport(lu, choix)));
  EXPECT_EQ(importation::ordreDesRefus(colonnes), (QList<qsizetype>{2, 0, 3}));

  // One change at a time, each column prepared again alone.
  const auto changer = [&](qsizetype j, const std::function<void(ChoixColonne&)>& f) {
    f(choix[j]);
    colonnes[j] = importation::preparerColonne(lu, j, choix[j]);
    const ImportPrepare entier = preparerImport(lu, choix);
    EXPECT_TRUE(memes(importation::assembler(lu, colonnes), entier)) << "colonne " << j;
    QList<qsizetype> ordre;
    for (const RefusColonne& r : entier.refusees) ordre.append(r.colonne);
    EXPECT_EQ(importation::ordreDesRefus(colonnes), ordre);
  };
  changer(2, [](ChoixColonne& c) { c.type = u("texte"); });
  changer(1, [](ChoixColonne& c) { c.type = u("nombre"); });
  changer(0, [](ChoixColonne& c) { c.importer = false; });
  changer(3, [](ChoixColonne& c) { c.type = u("choix_unique"); });
  changer(0, [](ChoixColonne& c) { c.importer = true; });
  EXPECT_EQ(importation::ordreDesRefus(colonnes), (QList<qsizetype>{1, 0}));
}

}  // namespace
}  // namespace tessamuro

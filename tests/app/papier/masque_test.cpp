// The box template: the boxes a questionnaire expects, the linking by reading
// order, the reading of a filled page against a blank one, and the JSON forms
// with their lenient and strict parts.
#include "papier/masque.h"
#include "projet/erreur_projet.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// Hand-built questionnaires, box lists and a blank page stand in for real scans here, so a failing
// row points at the rules of the masque functions rather than at image detection. The tests follow
// the data's own path: a questionnaire becomes an ordered list of expected boxes, that list is
// paired with the boxes of the pages, a filled page is then read as proposals, and masks and
// proposals go to JSON and back. The helpers build fresh values and keep no state, so the tests do
// not depend on their order.
CarteLangues fr(const QString& texte) { return {{QStringLiteral("fr"), texte}}; }

ReponseProposee reponse(const QString& code, const QString& libelle) { return ReponseProposee{.code = code, .libelle = fr(libelle)}; }

// The consent is stored under "en" while the labels use "fr", so a consent row also shows that the
// language does not matter. An empty string leaves the consent map unset, whereas "   " is stored
// and leaves it to casesAttendues to treat blank text as no consent.
Questionnaire avecQuestions(std::vector<Question> questions, const QString& consentement = {}) {
  Questionnaire q;
  q.sections = {Section{.questions = std::move(questions)}};
  if (!consentement.isEmpty()) q.consentement = {{QStringLiteral("en"), consentement}};
  return q;
}

// The bounds are optional so that a scale without any can be tested too; the id is always "e",
// which the expected lists rely on.
Question echelle(std::optional<double> min, std::optional<double> max) {
  return Question{.id = "e", .type = "echelle", .minimum = min, .maximum = max};
}

TEST(Masque, CasesAttendues) {
  // The codes jump from 2 to 9, so a box numbered by its position instead of its answer's code
  // would be noticed.
  const Question choix{.id = "q1", .type = "choix_unique", .reponses = {reponse("1", "Oui"), reponse("2", "Non"), reponse("9", "Refus")}};
  const Question grille{.id = "g",
                        .type = "tableau",
                        .texte = fr("Services"),
                        .reponses = {reponse("1", "Bon"), reponse("2", "Moyen"), reponse("3", "Mauvais")},
                        .lignes = {reponse("a", "Santé"), reponse("b", "École")}};
  struct Cas {
    const char* nom;
    Questionnaire questionnaire;
    QStringList cibles;
    QStringList codes;
  };
  // The scale rows fix the edge cases: 0 to 20 stops after eleven boxes, at 10; missing bounds
  // give 1 to 5; 1.6 and 3.4 round to 2 and 3; a minimum above the maximum gives no box. A grid
  // goes row by row, all the columns of "a" before those of "b", and number or ranking questions
  // add nothing.
  const Cas cas[] = {
      {"un choix", avecQuestions({choix}), {"q1", "q1", "q1"}, {"1", "2", "9"}},
      // A consent text in any language counts; its two boxes come first.
      {"consentement", avecQuestions({choix}, "Do you agree?"),
       {"@consentement", "@consentement", "q1", "q1", "q1"}, {"1", "0", "1", "2", "9"}},
      {"consentement blanc", avecQuestions({choix}, "   "), {"q1", "q1", "q1"}, {"1", "2", "9"}},
      {"échelle 0-20", avecQuestions({echelle(0, 20)}), QStringList(11, "e"),
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
      {"échelle sans bornes", avecQuestions({echelle({}, {})}), QStringList(5, "e"), {"1", "2", "3", "4", "5"}},
      {"échelle arrondie", avecQuestions({echelle(1.6, 3.4)}), QStringList(2, "e"), {"2", "3"}},
      {"échelle inversée", avecQuestions({echelle(5, 2)}), {}, {}},
      {"grille 2 × 3", avecQuestions({grille}), {"g#a", "g#a", "g#a", "g#b", "g#b", "g#b"},
       {"1", "2", "3", "1", "2", "3"}},
      {"sans case", avecQuestions({Question{.id = "n", .type = "nombre"}, Question{.id = "t", .type = "classement"}}), {}, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::vector<CaseAttendue> attendues = masque::casesAttendues(c.questionnaire, "Oui", "Non");
    QStringList cibles, codes;
    for (const CaseAttendue& a : attendues) {
      cibles << a.cible;
      codes << a.code;
    }
    // Whole lists are compared, so a missing box, an extra one or a changed order fails. The order
    // matters because linking pairs boxes by rank.
    EXPECT_EQ(cibles, c.cibles);
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(Masque, LibellesDesCasesAttendues) {
  const Question choix{.id = "q1", .type = "choix_multiple", .reponses = {reponse("1", "Radio")}};
  const Question grille{.id = "g", .type = "tableau", .reponses = {reponse("1", "Bon")}, .lignes = {reponse("a", "Santé")}};
  // The numbering runs on across sections and counts questions without boxes: the short text "t"
  // takes number 4, so "u" is labelled Q5. The consent boxes carry no number.
  Questionnaire q = avecQuestions({choix, echelle(3, 3), grille}, "Acceptez-vous ?");
  q.sections.push_back(Section{.questions = {Question{.id = "t", .type = "texte_court"},
                                             Question{.id = "u", .type = "choix_unique", .reponses = {reponse("x", "Ici")}}}});
  const std::vector<CaseAttendue> attendues = masque::casesAttendues(q, "Oui", "Non");
  // The last field is a number for the scale's box only. The choice coded "1" has none, although
  // its code would read as one.
  const std::vector<CaseAttendue> voulues = {
      {"@consentement", "1", "Oui", std::nullopt},
      {"@consentement", "0", "Non", std::nullopt},
      {"q1", "1", "Q1 \u00B7 Radio", std::nullopt},
      {"e", "3", "Q2 \u00B7 3", 3},
      {"g#a", "1", "Q3 \u00B7 Santé : Bon", std::nullopt},
      {"u", "x", "Q5 \u00B7 Ici", std::nullopt},
  };
  EXPECT_EQ(attendues, voulues);
}

// Each box gets its own place and ink (box 4 is at x = 130 with 0.04), so boxes swapped or altered
// during linking show up in the comparisons.
std::vector<ZoneCase> boites(int n) {
  std::vector<ZoneCase> cases;
  for (int i = 0; i < n; ++i) cases.push_back(ZoneCase{Cadre{50.0 + 20 * i, 100, 9, 9}, 0.01 * i, std::nullopt, std::nullopt});
  return cases;
}

// Three codes per target: index 7 gives "q2" and code "2", index 11 gives "q3" and code "3".
std::vector<CaseAttendue> attendues(int n) {
  std::vector<CaseAttendue> a;
  for (int i = 0; i < n; ++i) a.push_back({QStringLiteral("q%1").arg(i / 3), QString::number(i % 3 + 1), {}, std::nullopt});
  return a;
}

TEST(Masque, LiaisonAutomatique) {
  // The pages hold 7 and 5 boxes, so the page break falls inside the three boxes of "q2" and the
  // count has to carry on from one page to the next.
  const std::vector<PageMasque> pages = {PageMasque{"img1", boites(7), {ZoneTexte{Cadre{1, 2, 3, 4}, "nom"}}, true},
                                         PageMasque{"img2", boites(5), {}, false}};
  const auto [reliees, ok] = masque::relierAutomatiquement(pages, attendues(12));
  ASSERT_TRUE(ok);
  ASSERT_EQ(reliees.size(), 2u);
  // Box 1 of page 2 takes expected box 8: "q2", code "2".
  EXPECT_EQ(reliees[1].cases[0].cible, "q2");
  EXPECT_EQ(reliees[1].cases[0].code, "2");
  EXPECT_EQ(reliees[1].cases[4].cible, "q3");
  EXPECT_EQ(reliees[1].cases[4].code, "3");
  // Linking may fill in only the target and the code. The frame and the blank page's ink must
  // survive, since later readings are measured against them.
  for (size_t p = 0; p < 2; ++p)
    for (size_t i = 0; i < reliees[p].cases.size(); ++i) {
      EXPECT_EQ(reliees[p].cases[i].cadre, pages[p].cases[i].cadre);
      EXPECT_EQ(reliees[p].cases[i].encre, pages[p].cases[i].encre);
    }
  EXPECT_EQ(reliees[0].zonesTexte, pages[0].zonesTexte);
  EXPECT_EQ(reliees[1].image, "img2");
  EXPECT_FALSE(reliees[1].reperes);
  EXPECT_EQ(Masque{reliees}.reliees(), 12);

  // With one expected box too few or too many, nothing is linked at all: the pages come back as
  // they were, not linked up to the mismatch.
  for (const int n : {11, 13}) {
    const auto [inchangees, relie] = masque::relierAutomatiquement(pages, attendues(n));
    EXPECT_FALSE(relie) << n;
    EXPECT_EQ(inchangees, pages) << n;
  }
  // Zero boxes against zero expected ones is an equal count, yet it is not reported as a
  // successful link.
  const std::vector<PageMasque> sansCase = {PageMasque{"img", {}, {}, true}};
  EXPECT_FALSE(masque::relierAutomatiquement(sansCase, {}).second);
}

TEST(Masque, EtatDUneCase) {
  struct Cas {
    double lue;
    double vierge;
    EtatCase etat;
  };
  // With a blank ink of 0.10, a gain of 0.22 is ticked, 0.21 and 0.08 are doubtful and 0.07 is
  // empty, so shifting either bound by more than 0.01 breaks a row. Less ink than on the blank
  // page counts as empty.
  const Cas cas[] = {
      {0.31, 0.10, EtatCase::douteuse}, {0.32, 0.10, EtatCase::cochee}, {0.18, 0.10, EtatCase::douteuse},
      {0.17, 0.10, EtatCase::vide},     {0.05, 0.40, EtatCase::vide},   {1.00, 0.00, EtatCase::cochee},
      {0.00, 0.00, EtatCase::vide},
  };
  for (const Cas& c : cas) EXPECT_EQ(masque::etatCase(c.lue, c.vierge), c.etat) << c.lue << " / " << c.vierge;
}

// A white straightened page; `noircir` draws a plus sign, 4 pixels thick,
// across a box: 0.64 of its central half in ink, far from filling it.
ImageGris pageBlanche() { return ImageGris(grille::largeur, grille::hauteur); }

// Frames are in points and the page has 2 pixels per point. Doubling the distances keeps the
// centre a whole number: for a 20 pixel side, |2k + 1 - 20| <= 4 keeps k = 8 to 11, the four
// middle columns. Nothing checks the page's bounds, so the frame must lie inside it.
void noircir(ImageGris& page, const Cadre& c) {
  const int x0 = int(c.x * 2), y0 = int(c.y * 2), l = int(c.l * 2), h = int(c.h * 2);
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + l; ++x)
      if (std::abs(2 * (x - x0) + 1 - l) <= 4 || std::abs(2 * (y - y0) + 1 - h) <= 4)
        page.donneesModifiables()[size_t(y) * size_t(page.largeur()) + size_t(x)] = 0;
}

ZoneCase caseEn(double x, double y, std::optional<QString> cible, std::optional<QString> code, double encre = 0) {
  return ZoneCase{Cadre{x, y, 10, 10}, encre, std::move(cible), std::move(code)};
}

TEST(Masque, LectureDUnePage) {
  const PageMasque modele{
      "img",
      {
          caseEn(100, 100, "m", "1"), caseEn(130, 100, "m", "2"), caseEn(160, 100, "m", "3"),  // multiple choice
          caseEn(100, 200, "u", "1"), caseEn(130, 200, "u", "2"),                              // single choice
          caseEn(100, 300, std::nullopt, std::nullopt),                                        // unlinked
          caseEn(130, 300, "x", std::nullopt),                                                 // half linked
          caseEn(100, 400, "d", "1", 0.5), caseEn(130, 400, "d", "2"),                         // doubtful
          caseEn(100, 500, "s", "1", 0.6), caseEn(130, 500, "s", "2"),                         // dark blank page
          caseEn(100, 600, "m", "4"),  // a later box of the first target keeps its place
      },
      {ZoneTexte{Cadre{100, 700, 300, 40}, "nom"}, ZoneTexte{Cadre{100, 760, 300, 40}, "avis"}},
      true};
  // Box 7 gains 0.64 - 0.50 = 0.14 and is doubtful. Box 9, the dark one, is left undrawn and must
  // read as empty. Boxes 5 and 6 are inked but lack a full link, so they must yield nothing.
  ImageGris page = pageBlanche();
  for (const size_t i : {0, 2, 3, 4, 5, 6, 7, 11}) noircir(page, modele.cases[i].cadre);
  const std::vector<Proposition> lues = masque::lirePage(modele, page, {"m"});
  // One proposal per target, in order of first appearance, with the text zones last and without
  // values. Two ticks on the single choice "u" are both kept but need confirming, and a doubtful
  // box asks for confirmation without adding its value.
  const std::vector<Proposition> voulues = {
      {"m", {"1", "3", "4"}, false, false},
      {"u", {"1", "2"}, true, false},
      {"d", {}, true, false},
      {"s", {}, false, false},
      {"nom", {}, false, true},
      {"avis", {}, false, true},
  };
  EXPECT_EQ(lues, voulues);
  // The same ticks on a single-choice target must be confirmed.
  EXPECT_TRUE(masque::lirePage(modele, page, {})[0].aConfirmer);
}

TEST(Masque, JsonEcrit) {
  const Masque m{{PageMasque{"pj-1",
                             {ZoneCase{Cadre{10.126, 20.5, 9.004, 9}, 0.123456, "q1", "2"},
                              ZoneCase{Cadre{1, 2, 3, 4}, 0, std::nullopt, std::nullopt}},
                             {ZoneTexte{Cadre{5, 6, 7, 8}, "nom"}},
                             false}},
                 3};
  // Comparing the text fixes the key order, the explicit nulls and the rounding: frames to two
  // decimals (10.126 becomes 10.13), ink to three.
  EXPECT_EQ(json_souple::versTexte(m.versJson()),
            "{\"version\":3,\"pages\":[{\"image\":\"pj-1\",\"reperes\":false,\"cases\":["
            "{\"cadre\":{\"x\":10.13,\"y\":20.5,\"l\":9,\"h\":9},\"encre\":0.123,\"cible\":\"q1\",\"code\":\"2\"},"
            "{\"cadre\":{\"x\":1,\"y\":2,\"l\":3,\"h\":4},\"encre\":0,\"cible\":null,\"code\":null}],"
            "\"zones_texte\":[{\"cadre\":{\"x\":5,\"y\":6,\"l\":7,\"h\":8},\"cible\":\"nom\"}]}]}");
  const Masque relu = Masque::lire(m.versJson());
  EXPECT_EQ(relu.version, 3);
  ASSERT_EQ(relu.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(relu.pages[0].cases[0].encre, 0.123);
  // This box can be compared whole because rounding leaves its numbers unchanged; the first one
  // comes back altered, so only its ink is checked.
  EXPECT_EQ(relu.pages[0].cases[1], m.pages[0].cases[1]);
  EXPECT_EQ(relu.pages[0].zonesTexte, m.pages[0].zonesTexte);
  EXPECT_FALSE(relu.pages[0].reperes);
  EXPECT_EQ(relu.cases(), 2);
  EXPECT_EQ(relu.reliees(), 1);
  EXPECT_EQ(relu.zonesTexte(), 1);
  // One linked box out of two is enough here: being ready does not require every box to be linked.
  EXPECT_TRUE(relu.pret());
  EXPECT_FALSE(Masque{}.pret());
  EXPECT_TRUE(Masque{}.vide());

  const Proposition p{"q1", {"1", "2"}, true, false};
  EXPECT_EQ(json_souple::versTexte(p.versJson()), "{\"cible\":\"q1\",\"valeurs\":[\"1\",\"2\"],\"a_confirmer\":true,\"texte\":false}");
  EXPECT_EQ(Proposition::lire(p.versJson()), p);
}

Json json(const char* texte) { return Json::parse(texte); }

TEST(Masque, JsonLuAvecIndulgence) {
  struct Cas {
    const char* nom;
    const char* json;
    int version;
    int pages;
    int cases;
    int zones;
    bool reperes;  // of the first page
  };
  // A missing or null value takes its default, and a real version is cut down to 4, not rounded to
  // 5. An element without its essential part is skipped alone: a page without a text image, a box
  // without a complete frame, a text zone without a target.
  const Cas cas[] = {
      {"vide", "{}", 0, 0, 0, 0, true},
      {"version nulle, réelle", "{\"version\":4.7,\"pages\":[]}", 4, 0, 0, 0, true},
      {"reperes absent", "{\"version\":null,\"pages\":[{\"image\":\"a\"}]}", 0, 1, 0, 0, true},
      {"reperes pas un booléen", "{\"pages\":[{\"image\":\"a\",\"reperes\":\"non\"}]}", 0, 1, 0, 0, true},
      {"page sans image sautée", "{\"pages\":[{\"cases\":[]},{\"image\":7},{\"image\":\"b\",\"reperes\":false}]}", 0, 1, 0, 0, false},
      {"case sans cadre sautée, encre absente",
       "{\"pages\":[{\"image\":\"a\",\"cases\":[{\"encre\":0.2},{\"cadre\":{\"x\":1,\"y\":1,\"l\":9}},"
       "{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9},\"encre\":null}],\"zones_texte\":"
       "[{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9}},{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9},\"cible\":\"n\"}]}]}",
       0, 1, 1, 1, true},
      {"listes d'un autre type", "{\"pages\":[{\"image\":\"a\",\"cases\":{},\"zones_texte\":3}]}", 0, 1, 0, 0, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Masque m = Masque::lire(json(c.json));
    EXPECT_EQ(m.version, c.version);
    // A fatal check, because pages[0] is read below; the rows without pages skip that read.
    ASSERT_EQ(int(m.pages.size()), c.pages);
    EXPECT_EQ(m.cases(), c.cases);
    EXPECT_EQ(m.zonesTexte(), c.zones);
    if (c.pages) EXPECT_EQ(m.pages[0].reperes, c.reperes);
  }
}

TEST(Masque, TypeFauxArreteLaLecture) {
  // Null passes, but a version, ink, target or code of another type makes the whole reading throw
  // instead of being skipped or converted.
  const char* abimes[] = {
      "{\"version\":\"3\"}",
      "{\"pages\":[{\"image\":\"a\",\"cases\":[{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9},\"encre\":\"0.1\"}]}]}",
      "{\"pages\":[{\"image\":\"a\",\"cases\":[{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9},\"cible\":3}]}]}",
      "{\"pages\":[{\"image\":\"a\",\"cases\":[{\"cadre\":{\"x\":1,\"y\":1,\"l\":9,\"h\":9},\"code\":true}]}]}",
  };
  for (const char* texte : abimes) {
    SCOPED_TRACE(texte);
    try {
      Masque::lire(json(texte));
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining texts are
      // still tried.
      ADD_FAILURE() << "lu";
    } catch (const ErreurProjet& e) {
      EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
    }
  }
}

TEST(Masque, PropositionLue) {
  struct Cas {
    const char* json;
    std::optional<Proposition> lue;
  };
  // Values that are not text are written out as text, null included, while a "valeurs" that is no
  // list gives none. The flags accept real booleans only: "true" and 1 both read as false. Without
  // a text target there is no proposal, and no exception either.
  const Cas cas[] = {
      {"{\"cible\":\"q\",\"valeurs\":[\"1\",2,2.5,null],\"a_confirmer\":true,\"texte\":true}",
       Proposition{"q", {"1", "2", "2.5", "null"}, true, true}},
      {"{\"cible\":\"q\",\"valeurs\":\"1\",\"a_confirmer\":\"true\",\"texte\":1}", Proposition{"q", {}, false, false}},
      {"{\"valeurs\":[]}", std::nullopt},
      {"{\"cible\":5}", std::nullopt},
      {"[]", std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(Proposition::lire(json(c.json)), c.lue) << c.json;
}

TEST(Masque, CopiesEtLiens) {
  const ZoneCase c{Cadre{1, 2, 3, 4}, 0.2, "q", "1"};
  // Clearing the target keeps the code, and a box with only one of the two does not count as
  // linked.
  EXPECT_EQ(c.relier(std::nullopt, "1"), (ZoneCase{Cadre{1, 2, 3, 4}, 0.2, std::nullopt, "1"}));
  EXPECT_FALSE(c.relier(std::nullopt, "1").reliee());
  EXPECT_EQ(c.relier("r", "2"), (ZoneCase{Cadre{1, 2, 3, 4}, 0.2, "r", "2"}));
  const PageMasque p{"img", {c}, {ZoneTexte{Cadre{}, "n"}}, false};
  // An empty list and nullopt differ: the first replaces the boxes with none, the second, in the
  // next check, keeps them.
  EXPECT_EQ(p.copier(std::vector<ZoneCase>{}), (PageMasque{"img", {}, {ZoneTexte{Cadre{}, "n"}}, false}));
  EXPECT_EQ(p.copier(std::nullopt, std::vector<ZoneTexte>{}), (PageMasque{"img", {c}, {}, false}));
  const Masque m{{p}, 7};
  EXPECT_EQ(m.copier({}), (Masque{{}, 7}));
}

}  // namespace
}  // namespace tessamuro

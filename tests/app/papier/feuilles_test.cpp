// Paper forms in a project file: the template's pages added and removed with
// their pictures and links, read sheets saved as paper respondents with their
// pictures, reading and log entry (all or nothing), the readings listed, the
// verified answers written, and typed values read.
#include "papier/papier.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "projet/piece_jointe.h"
#include "questionnaire/modele.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace tessamuro {
namespace {

CarteLangues fr(const QString& texte) { return {{QStringLiteral("fr"), texte}}; }

// The label is derived from the code: code "1" gets the French label "R1", so a box can be told by
// its code alone in the expected values.
ReponseProposee reponse(const QString& code) { return ReponseProposee{.code = code, .libelle = fr("R" + code)}; }

// Four single-choice questions of 3 answers: 12 boxes.
Questionnaire douzeCases() {
  Questionnaire q;
  Section s;
  // Questions q1 to q4 each carry codes 1 to 3, so the box at index i, counted from 0 over the
  // whole template, belongs to question i / 3 + 1 and code i % 3 + 1. The link checks below rest
  // on this order.
  for (int i = 1; i <= 4; ++i)
    s.questions.push_back(Question{.id = QStringLiteral("q%1").arg(i), .type = "choix_unique",
                                   .reponses = {reponse("1"), reponse("2"), reponse("3")}});
  q.sections = {s};
  return q;
}

// One row of `n` unlinked boxes at height `y`: 9 wide and 20 apart, so they do not overlap, with a
// printed ink of 0.02. The two empty fields are the link, which ajouterPageVierge or relier fills
// in.
std::vector<ZoneCase> boites(int n, double y) {
  std::vector<ZoneCase> cases;
  for (int i = 0; i < n; ++i) cases.push_back(ZoneCase{Cadre{50.0 + 20 * i, y, 9, 9}, 0.02, std::nullopt, std::nullopt});
  return cases;
}

// A new project file in its own temporary folder for each test, since googletest builds a new
// fixture object every time. Counts, names and log entries therefore start from an empty project.
class Feuilles : public ::testing::Test {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(dossier_.filePath("p.tessamuro"), QStringLiteral("P"))); }
  FichierProjet& f() { return *f_; }

  // File name of the attachment with this id, or an empty string when the project has none.
  QString nomPiece(const QString& id) {
    for (const PieceJointeListee& p : f().toutesLesPiecesJointes())
      if (p.piece.id == id) return p.piece.nomFichier;
    return {};
  }
  int nombre(const char* table) {
    // A table name cannot be a bound SQL parameter, so it is put into the text; callers pass
    // literals.
    auto r = f().base().preparer(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    r.suivante();
    return int(r.entier(0));
  }
  // A read page whose bytes depend on `n`, so pictures swapped between pages or between source and
  // straightened copy show up. Its one proposal answers question q`n` with code "1"; the
  // proposal's third field is true for page 2 alone, which goes with the counts to confirm
  // expected below: 1 for pages 1 and 2, 0 for page 1.
  PageRemplie page(int n, bool floue = false, bool reperes = true) {
    return PageRemplie{.octets = QByteArray("jpeg ") + QByteArray::number(n),
                       .nomFichier = QStringLiteral("photo_%1.jpg").arg(n),
                       .typeMime = "image/jpeg",
                       .png = QByteArray("png ") + QByteArray::number(n),
                       .propositions = {Proposition{QStringLiteral("q%1").arg(n), {"1"}, n == 2, false}},
                       .floue = floue,
                       .avecReperes = reperes};
  }

 private:
  // Declared before the project: members are destroyed in reverse order, so the file is closed
  // before its folder is deleted.
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
};

TEST_F(Feuilles, PagesViergesRelieesQuandLeCompteEstJuste) {
  // 4 questions of 3 answers make 12 expected boxes. Pages are linked when the boxes of the whole
  // template reach exactly that count, not page by page.
  const auto attendues = masque::casesAttendues(douzeCases(), "Oui", "Non");
  auto [m1, relie1] = papier::ajouterPageVierge(f(), attendues, boites(4, 100), "png1", true, 2);
  // 4 boxes of 12: the page is stored, but without links.
  EXPECT_FALSE(relie1);
  ASSERT_EQ(m1.pages.size(), 1u);
  EXPECT_EQ(nomPiece(m1.pages[0].image), "masque_page_1.png");
  EXPECT_EQ(f().pieceJointe(m1.pages[0].image), QByteArray("png1"));
  EXPECT_EQ(m1.reliees(), 0);
  EXPECT_EQ(m1.version, 2);
  EXPECT_EQ(masque::lireMasque(f()), m1);

  // 4 + 5 = 9 boxes, still short. This page is added without marks, a flag checked again once the
  // links are made.
  auto [m2, relie2] = papier::ajouterPageVierge(f(), attendues, boites(5, 200), "png2", false, 2);
  EXPECT_FALSE(relie2);
  EXPECT_EQ(nomPiece(m2.pages[1].image), "masque_page_2.png");
  // A link made by hand on page 1, then a page that does not complete the
  // count: the hand link stays, the new page is unlinked.
  std::vector<ZoneCase> cases = m2.pages[0].cases;
  // q4, code 3 is not what linking in order gives the first box (q1, code 1), so the checks can
  // tell a hand link kept from one replaced.
  cases[0] = cases[0].relier("q4", "3");
  masque::enregistrerMasque(f(), m2.copier({m2.pages[0].copier(cases), m2.pages[1]}));
  auto [m3, relie3] = papier::ajouterPageVierge(f(), attendues, boites(2, 300), "png3", true, 2);
  // 4 + 5 + 2 = 11, one short of 12: no link is touched, and the hand link remains the only one.
  EXPECT_FALSE(relie3);
  EXPECT_EQ(m3.pages[0].cases[0].cible, "q4");
  EXPECT_EQ(m3.reliees(), 1);
  // Removing it and adding the right page links every page anew, in order,
  // the hand link replaced.
  const Masque m4 = papier::retirerPage(f(), 2);
  // The picture goes with its page. Its id is taken from `m3`, as the template returned by the
  // removal no longer holds that page.
  EXPECT_FALSE(f().pieceJointe(m3.pages[2].image));
  auto [m5, relie5] = papier::ajouterPageVierge(f(), attendues, boites(3, 300), "png3", true, 3);
  // 4 + 5 + 3 = 12: the count is reached, and all three pages are linked in one go, the earlier
  // two included.
  EXPECT_TRUE(relie5);
  EXPECT_EQ(nomPiece(m5.pages[2].image), "masque_page_3.png");
  EXPECT_EQ(m5.reliees(), 12);
  EXPECT_EQ(m5.version, 3);
  EXPECT_EQ(m5.pages[0].cases[0].cible, "q1");
  EXPECT_EQ(m5.pages[0].cases[0].code, "1");
  // The first box of page 2 follows the 4 of page 1, so its index is 4: question 4 / 3 + 1 = 2,
  // code 4 % 3 + 1 = 2. A question may thus run over from one page to the next.
  EXPECT_EQ(m5.pages[1].cases[0].cible, "q2");
  EXPECT_EQ(m5.pages[1].cases[0].code, "2");
  EXPECT_FALSE(m5.pages[1].reperes);
  EXPECT_EQ(masque::lireMasque(f()), m5);
  for (const PieceJointeListee& p : f().toutesLesPiecesJointes()) {
    EXPECT_EQ(p.piece.genre, "image");
    EXPECT_EQ(p.typeMime, "image/png");
    // Template pictures belong to no respondent, unlike those of a saved sheet.
    EXPECT_FALSE(p.repondantId);
  }
}

TEST_F(Feuilles, PageRetireeLesAutresGardentLeursLiens) {
  const auto attendues = masque::casesAttendues(douzeCases(), "Oui", "Non");
  papier::ajouterPageVierge(f(), attendues, boites(4, 100), "a", true, 1);
  papier::ajouterPageVierge(f(), attendues, boites(5, 200), "b", true, 1);
  const Masque complet = papier::ajouterPageVierge(f(), attendues, boites(3, 300), "c", true, 1).first;
  ASSERT_EQ(complet.reliees(), 12);
  // Removing the first page leaves 8 boxes of 12, yet the remaining pages are compared whole,
  // links included: a removal does not link anew or unlink.
  const Masque m = papier::retirerPage(f(), 0);
  ASSERT_EQ(m.pages.size(), 2u);
  EXPECT_EQ(m.pages[0], complet.pages[1]);
  EXPECT_EQ(m.pages[1], complet.pages[2]);
  EXPECT_EQ(m.version, 1);
  EXPECT_FALSE(f().pieceJointe(complet.pages[0].image));
  EXPECT_EQ(masque::lireMasque(f()), m);
  // An index outside the template changes nothing.
  EXPECT_EQ(papier::retirerPage(f(), 5), m);
  const Masque suivant = papier::ajouterPageVierge(f(), attendues, boites(1, 100), "d", true, 1).first;
  // The number in the name comes from the page's place, not from a running count: two pages were
  // left, so the fourth page ever added is number 3.
  EXPECT_EQ(nomPiece(suivant.pages[2].image), "masque_page_3.png");
}

TEST_F(Feuilles, FeuilleEnregistreeCommeRepondantPapier) {
  const LecturePapier l = papier::enregistrerFeuille(f(), "tablette-7", std::nullopt, {page(1), page(2, true)});
  const auto r = f().repondant(l.repondant);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->origine, "papier");
  // A saved sheet stays a draft until validerFeuille turns it to "complet".
  EXPECT_EQ(r->statut, "brouillon");
  EXPECT_EQ(r->appareil, "tablette-7");
  // Source 1, straightened 1, source 2, straightened 2, all the respondent's.
  const QList<PieceJointeListee> pieces = f().toutesLesPiecesJointes();
  ASSERT_EQ(pieces.size(), 4);
  const QStringList noms = {"photo_1.jpg", "page_1_redressee.png", "photo_2.jpg", "page_2_redressee.png"};
  const QStringList types = {"image/jpeg", "image/png", "image/jpeg", "image/png"};
  // The reading holds two parallel lists: originaux[i] and pages[i] are the source and the
  // straightened picture of the same sheet page.
  const QStringList ids = {l.originaux[0], l.pages[0], l.originaux[1], l.pages[1]};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces[i].piece.id, ids[i]);
    EXPECT_EQ(pieces[i].piece.nomFichier, noms[i]);
    EXPECT_EQ(pieces[i].piece.genre, "image");
    EXPECT_EQ(pieces[i].typeMime, types[i]);
    EXPECT_EQ(pieces[i].repondantId, l.repondant);
  }
  EXPECT_EQ(f().pieceJointe(l.pages[1]), QByteArray("png 2"));
  EXPECT_EQ(f().pieceJointe(l.originaux[0]), QByteArray("jpeg 1"));

  // The reading is an element of its own, found through the respondent's id behind a fixed prefix.
  const auto element = f().element("lecture_" + l.repondant);
  ASSERT_TRUE(element);
  // The comparison is made on text, so the keys are set here in the order they are stored. There
  // is no "exemplaire" key, as the sheet was saved without a copy number.
  Json voulu = Json::object();
  voulu["repondant"] = json_souple::utf8(l.repondant);
  voulu["pages"] = {json_souple::utf8(l.pages[0]), json_souple::utf8(l.pages[1])};
  voulu["originaux"] = {json_souple::utf8(l.originaux[0]), json_souple::utf8(l.originaux[1])};
  voulu["propositions"] = {page(1).propositions[0].versJson(), page(2).propositions[0].versJson()};
  // One blurred page is enough to flag the whole sheet: here page 2 is blurred and page 1 is not.
  voulu["floue"] = true;
  voulu["sans_reperes"] = false;
  voulu["verifiee"] = false;
  EXPECT_EQ(json_souple::versTexte(*element), json_souple::versTexte(voulu));
  EXPECT_EQ(f().elements("lecture_papier").size(), 1);
  EXPECT_EQ(papier::lecture(f(), l.repondant), l);
  EXPECT_EQ(l.aConfirmer(), 1);
  // Proposals are not answers: nothing is written for the respondent before a person has verified
  // the sheet.
  EXPECT_TRUE(f().reponsesDe(l.repondant).isEmpty());

  // The log lists the newest entry first, so this is the one written by the save above.
  const ActionJournal entree = f().historique().first();
  EXPECT_EQ(entree.action, "papier_numerise");
  EXPECT_EQ(json_souple::versTexte(entree.detail),
            "{\"repondant\":\"" + l.repondant + "\",\"pages\":2,\"a_confirmer\":1}");

  // A numbered copy straightened from its edges.
  const LecturePapier n = papier::enregistrerFeuille(f(), "", 3, {page(1, false, false)});
  EXPECT_EQ(n.exemplaire, 3);
  // Set because its page came with `avecReperes` false.
  EXPECT_TRUE(n.sansReperes);
  EXPECT_FALSE(n.floue);
  // The default of 0 differs from the expected 3, so a missing key fails the check.
  EXPECT_EQ(json_souple::entier(*f().element(papier::_idLecture(n.repondant)), "exemplaire", 0), 3);
  // The copy number is added to the log entry when there is one; the entry of the unnumbered sheet
  // above has no such key.
  EXPECT_EQ(json_souple::versTexte(f().historique().first().detail),
            "{\"repondant\":\"" + n.repondant + "\",\"pages\":1,\"a_confirmer\":0,\"exemplaire\":3}");
}

TEST_F(Feuilles, EchecDEcritureNeLaisseRien) {
  // A first save that succeeds, so that the counts start above zero and a rollback that took too
  // much would show as well.
  papier::enregistrerFeuille(f(), "", std::nullopt, {page(1)});
  const int repondants = nombre("repondant"), pieces = nombre("piece_jointe"), elements = nombre("element"),
            journal = nombre("journal");
  // The last write of a save (the log entry) fails, as on a full disk.
  f().base().executer(
      "CREATE TEMP TRIGGER plein BEFORE INSERT ON main.journal BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
  // Without the failure this save would add one respondent, four attachments (source and
  // straightened for two pages), one element and one log entry. Unchanged counts show that these
  // writes stand or fall together.
  EXPECT_THROW(papier::enregistrerFeuille(f(), "", 2, {page(1), page(2)}), ErreurProjet);
  EXPECT_EQ(nombre("repondant"), repondants);
  EXPECT_EQ(nombre("piece_jointe"), pieces);
  EXPECT_EQ(nombre("element"), elements);
  EXPECT_EQ(nombre("journal"), journal);
  EXPECT_EQ(papier::lectures(f()).size(), 1);
}

TEST_F(Feuilles, LecturesDesRepondantsVivants) {
  const LecturePapier a = papier::enregistrerFeuille(f(), "", std::nullopt, {page(1)});
  const LecturePapier b = papier::enregistrerFeuille(f(), "", 4, {page(1)});
  const LecturePapier c = papier::enregistrerFeuille(f(), "", std::nullopt, {page(2)});
  // An older element of a later respondent is listed by number.
  f().enregistrerElement(b.versJson(), "lecture_papier", papier::_idLecture(b.repondant));
  // An element without a respondent cannot be read as a sheet; the list skips it instead of
  // failing.
  f().enregistrerElement(Json{{"pages", Json::array()}}, "lecture_papier", "lecture_x");
  f().supprimerRepondant(c.repondant);
  const QList<LecturePapier> liste = papier::lectures(f());
  ASSERT_EQ(liste.size(), 2);
  EXPECT_EQ(liste[0], a);
  EXPECT_EQ(liste[1], b);
  EXPECT_TRUE(papier::lecture(f(), c.repondant));  // kept, only not listed
  EXPECT_FALSE(papier::lecture(f(), "inconnu"));
}

TEST(LecturePapierJson, LueAvecIndulgence) {
  struct Cas {
    const char* json;
    bool lue;
    std::optional<qint64> exemplaire;
    QStringList pages;
    int propositions;
    bool floue;
  };
  // Only a textual "repondant" is required. A copy number must be a whole JSON number ("3" and 3.5
  // give none) and a flag a real boolean. A list of another type reads as empty, the number 2
  // among the pages becomes "2", and a proposal without "cible" is dropped, which leaves 1 of 2.
  const Cas cas[] = {
      {"{\"repondant\":\"r\",\"exemplaire\":3,\"floue\":true}", true, 3, {}, 0, true},
      {"{\"repondant\":\"r\",\"exemplaire\":\"3\",\"floue\":\"true\"}", true, std::nullopt, {}, 0, false},
      {"{\"repondant\":\"r\",\"exemplaire\":3.5,\"pages\":[\"a\",2],\"propositions\":[{\"cible\":\"q\"},{\"x\":1}]}",
       true, std::nullopt, {"a", "2"}, 1, false},
      {"{\"repondant\":\"r\",\"pages\":\"a\",\"propositions\":{}}", true, std::nullopt, {}, 0, false},
      {"{\"repondant\":7}", false, std::nullopt, {}, 0, false},
      {"[]", false, std::nullopt, {}, 0, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.json);
    const auto l = LecturePapier::lire(Json::parse(c.json));
    ASSERT_EQ(l.has_value(), c.lue);
    // The refused cases end here, as there is no value to look into.
    if (!l) continue;
    EXPECT_EQ(l->exemplaire, c.exemplaire);
    EXPECT_EQ(l->pages, c.pages);
    EXPECT_EQ(int(l->propositions.size()), c.propositions);
    EXPECT_EQ(l->floue, c.floue);
  }
  LecturePapier sans{.repondant = "r"};
  EXPECT_FALSE(sans.versJson().contains("exemplaire"));
}

// A questionnaire with consent, a single and a multiple choice, a scale and a
// grid, stored so that its variables exist.
Questionnaire questionnaireComplet() {
  // One question of each kind a sheet can hold. Answers are keyed by question id, by "g#a" and
  // "g#b" for the rows of the grid, and by "@consentement" for consent.
  Questionnaire q;
  q.consentement = fr("Acceptez-vous ?");
  q.sections = {Section{.questions = {
                            Question{.id = "u", .type = "choix_unique", .texte = fr("U"), .reponses = {reponse("1"), reponse("2")}},
                            Question{.id = "m", .type = "choix_multiple", .texte = fr("M"),
                                     .reponses = {reponse("1"), reponse("2"), reponse("3")}},
                            Question{.id = "e", .type = "echelle", .texte = fr("E"), .minimum = 0, .maximum = 4},
                            Question{.id = "g", .type = "tableau", .texte = fr("G"), .reponses = {reponse("1"), reponse("2")},
                                     .lignes = {reponse("a"), reponse("b")}},
                        }}};
  return q;
}

TEST_F(Feuilles, ReponsesVerifieesEcrites) {
  const Questionnaire q = questionnaireComplet();
  // Stored first, because the variables looked up on the next line come from the saved
  // questionnaire.
  f().enregistrerQuestionnaire(q);
  const QHash<QString, QString> variables = f().variablesParQuestion();
  const LecturePapier l = papier::enregistrerFeuille(f(), "", std::nullopt, {page(1)});
  f().definirReponses(l.repondant, variables.value("g#b"), {Json("2")});  // typed earlier, not cleared
  // The second argument names the targets a person corrected. They are given here out of order,
  // and the log entry checked at the end holds them sorted: "@consentement", "e", "m".
  papier::validerFeuille(f(), {"m", "e", "@consentement"}, q, l.repondant,
                         {{"@consentement", {Json("1")}},
                          {"u", {Json("2")}},
                          {"m", {Json("3"), Json("1")}},
                          {"e", {Json(4)}},
                          {"g#a", {Json("1")}},
                          {"g#b", {}},
                          {"question-retiree", {Json("1")}}});
  const auto reponses = f().reponsesDe(l.repondant);
  EXPECT_EQ(reponses.value(variables.value("u")), QList<Json>{Json("2")});
  EXPECT_EQ(reponses.value(variables.value("m")), (QList<Json>{Json("3"), Json("1")}));
  EXPECT_EQ(reponses.value(variables.value("e")), QList<Json>{Json(4)});
  EXPECT_EQ(reponses.value(variables.value("g#a")), QList<Json>{Json("1")});
  EXPECT_EQ(reponses.value(variables.value("g#b")), QList<Json>{Json("2")});
  // Five variables: u, m, e and the two grid rows. Consent goes to the respondent's own field, and
  // the target that is no longer in the questionnaire is passed over without an error.
  EXPECT_EQ(reponses.size(), 5);
  // Ranks 1, 2 for the multiple choice, in the screen's order.
  auto rangs = f().base().preparer("SELECT rang FROM reponse WHERE repondant_id = ? AND variable_id = ? ORDER BY rang");
  rangs.lierTout({l.repondant, variables.value("m")});
  QList<qint64> lus;
  while (rangs.suivante()) lus << rangs.entier(0);
  EXPECT_EQ(lus, (QList<qint64>{1, 2}));

  const auto r = f().repondant(l.repondant);
  EXPECT_EQ(r->statut, "complet");
  EXPECT_TRUE(r->fin.isValid());
  EXPECT_EQ(r->consentement, true);
  // The stored reading must differ from the saved one by this flag alone: the proposals stay as
  // they were read, even where the answers were corrected.
  LecturePapier verifiee = l;
  verifiee.verifiee = true;
  EXPECT_EQ(papier::lecture(f(), l.repondant), verifiee);
  const ActionJournal entree = f().historique().first();
  EXPECT_EQ(entree.action, "papier_verifie");
  EXPECT_EQ(json_souple::versTexte(entree.detail),
            "{\"repondant\":\"" + l.repondant + "\",\"corrigees\":[\"@consentement\",\"e\",\"m\"]}");
}

TEST_F(Feuilles, ConsentementLu) {
  const Questionnaire q = questionnaireComplet();
  f().enregistrerQuestionnaire(q);
  // Consent is given by the code 1, as text or as a number; any other value tried here, even
  // "oui", counts as a refusal.
  const struct {
    Json valeur;
    bool consentement;
  } cas[] = {{Json("1"), true}, {Json(1), true}, {Json("0"), false}, {Json("oui"), false}};
  for (const auto& c : cas) {
    // This respondent has no saved sheet, so validation must work without a reading to mark as
    // verified.
    const Repondant r = f().ajouterRepondant("", "papier");
    papier::validerFeuille(f(), {}, q, r.id, {{"@consentement", {c.valeur}}});
    EXPECT_EQ(f().repondant(r.id)->consentement, c.consentement) << c.valeur.dump();
  }
  // No reading: the answers are still written, nothing else is made up.
  const Repondant r = f().ajouterRepondant("", "papier");
  papier::validerFeuille(f(), {}, q, r.id, {{"@consentement", {}}});
  EXPECT_FALSE(f().repondant(r.id)->consentement);
  EXPECT_FALSE(papier::lecture(f(), r.id));
}

TEST_F(Feuilles, ValidationEnEchecNeLaisseRien) {
  const Questionnaire q = questionnaireComplet();
  f().enregistrerQuestionnaire(q);
  const LecturePapier l = papier::enregistrerFeuille(f(), "", std::nullopt, {page(1)});
  // Two values for a single choice are refused: nothing of the validation stays.
  EXPECT_THROW(papier::validerFeuille(f(), {}, q, l.repondant,
                                      {{"@consentement", {Json("1")}}, {"m", {Json("1")}}, {"u", {Json("1"), Json("2")}}}),
               ErreurProjet);
  // Consent and the multiple choice are valid on their own, but they are not kept either: the
  // refusal of one answer undoes the whole validation, including status, flag and log entry.
  EXPECT_TRUE(f().reponsesDe(l.repondant).isEmpty());
  const auto r = f().repondant(l.repondant);
  EXPECT_EQ(r->statut, "brouillon");
  EXPECT_FALSE(r->consentement);
  EXPECT_FALSE(papier::lecture(f(), l.repondant)->verifiee);
  EXPECT_EQ(f().historique().first().action, "papier_numerise");
}

TEST(Papier, CiblesMultiples) {
  // The scale, the single choice and the grid are left out, although a grid too has several boxes:
  // each of its rows takes one answer.
  EXPECT_EQ(papier::ciblesMultiples(questionnaireComplet()), QSet<QString>{"m"});
}

TEST(Papier, ValeurLue) {
  struct Cas {
    const char* texte;
    const char* langue;
    Json valeur;
  };
  // Spaces, the no-break ones included, are dropped between digits. In "en" a comma before groups
  // of three digits separates thousands ("1,234" is 1234), otherwise it is a decimal mark ("1,23"
  // is 1.23); in "fr" it is a decimal mark in both cases. What gives no finite number, such as
  // "1e400", which overflows a double, or "inf", stays text, trimmed at both ends.
  const Cas cas[] = {
      {" 1 234 ", "fr", Json(1234)},
      {"3,5", "fr", Json(3.5)},
      {"3,5", "en", Json(3.5)},
      {"1 234,5", "fr", Json(1234.5)},
      {"1\u00A0234,5", "fr", Json(1234.5)},
      {"1\u202F234", "fr", Json(1234)},
      {"-12", "fr", Json(-12)},
      {"1,234", "en", Json(1234)},
      {"12,345.5", "en", Json(12345.5)},
      {"1,234,567", "en", Json(1234567)},
      {"1,234", "fr", Json(1.234)},
      {"1,23", "en", Json(1.23)},
      {"1e400", "fr", Json("1e400")},
      {"inf", "fr", Json("inf")},
      {"  bien reçu  ", "fr", Json("bien reçu")},
      {"", "fr", Json("")},
  };
  for (const Cas& c : cas) {
    const Json lue = papier::valeurLue(QString::fromUtf8(c.texte), c.langue);
    EXPECT_EQ(lue, c.valeur) << c.texte << " (" << c.langue << ") → " << lue.dump();
    // Checked apart from the value, because the JSON library holds 1234 and 1234.0 equal: a whole
    // number must be stored as an integer.
    EXPECT_EQ(lue.type(), c.valeur.type()) << c.texte;
  }
}

}  // namespace
}  // namespace tessamuro

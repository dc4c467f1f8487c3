// The interview in memory: display conditions (against a plain recursive
// reading of the rule on random questionnaires too), recording answers and
// "other" texts, the shuffled order of proposed answers, the checks and the
// resume point.
#include "collecte/entretien.h"

#include <gtest/gtest.h>

#include <random>

namespace tessamuro {
namespace {

// The two flags matter to the shuffle: answers marked autre or nonReponse are kept out of it and
// placed last.
ReponseProposee rep(const char* code, bool autre = false, bool nonReponse = false) {
  return {.code = QString::fromUtf8(code), .autre = autre, .nonReponse = nonReponse};
}

// Both choice types receive the codes "1", "2" and "9", the last one being the "other" answer.
// Other types have no proposed answers.
Question question(const char* id, const char* type, std::optional<Condition> condition = std::nullopt) {
  Question q{.id = QString::fromUtf8(id), .type = QString::fromUtf8(type), .condition = std::move(condition)};
  if (q.type == QLatin1String("choix_unique") || q.type == QLatin1String("choix_multiple"))
    q.reponses = {rep("1"), rep("2"), rep("9", true)};
  return q;
}

// With egal true the question is shown when the source holds the code. With false it is shown in
// the opposite case, which includes a source with no answer.
Condition si(const char* source, const char* code, bool egal = true) {
  return {.question = QString::fromUtf8(source), .code = QString::fromUtf8(code), .egal = egal};
}

// A -> B -> C is a chain; M a multiple choice; L, S and U name a later
// question, themselves and an unknown one; N and H test "different" on an
// asked and on a hidden source; E tests a number source.
Questionnaire filtres() {
  // The order of the questions is part of the data, because a condition only looks backwards: B
  // may depend on A, but L cannot depend on Z. Sections are no barrier: N and H, in the second,
  // read A and B in the first.
  return {.sections = {Section{.questions = {question("A", "choix_unique"), question("B", "choix_unique", si("A", "1")),
                                             question("C", "texte_court", si("B", "1")),
                                             question("M", "choix_multiple"),
                                             question("D", "texte_court", si("M", "2"))}},
                       Section{.questions = {question("L", "texte_court", si("Z", "1")),
                                             question("S", "texte_court", si("S", "1")),
                                             question("U", "texte_court", si("inconnu", "1")),
                                             question("N", "texte_court", si("A", "1", false)),
                                             question("H", "texte_court", si("B", "1", false)),
                                             question("Num", "nombre"), question("E", "texte_court", si("Num", "3")),
                                             question("Z", "choix_unique")}}}};
}

// The result is a reference, so the questionnaire passed in must outlive it. The tests pass the
// interview's own copy for that reason.
const Question& trouver(const Questionnaire& q, const QString& id) {
  for (const QuestionPlacee& p : q.questionsPlacees())
    if (p.question->id == id) return *p.question;
  throw std::logic_error("no such question");
}

// Keeps the order of the list, so comparing the result checks the sequence as well as the content.
QStringList ids(const std::vector<QuestionPlacee>& placees) {
  QStringList l;
  for (const QuestionPlacee& p : placees) l << p.question->id;
  return l;
}

TEST(Entretien, ConditionsDAffichage) {
  struct Cas {
    const char* nom;
    Entretien::Reponses reponses;
    const char* question;
    bool posee;
  };
  // A condition whose source is unknown, later or the question itself is ignored, and the question
  // is asked. A hidden source counts as unanswered even if it keeps a value: with A at "2" and B
  // still at "1", C stays hidden while H, which tests "different", is shown. Numbers are compared
  // as text, so 3.0 matches "3" and 3.5 does not.
  const Cas cas[] = {
      {"source plus loin", {{"Z", "2"}}, "L", true},
      {"source elle-même", {{"S", "2"}}, "S", true},
      {"source inconnue", {}, "U", true},
      {"egal, source sans réponse", {}, "B", false},
      {"egal, source qui répond le code", {{"A", "1"}}, "B", true},
      {"different, source sans réponse", {}, "N", true},
      {"different, source qui répond le code", {{"A", "1"}}, "N", false},
      {"different, source cachée qui garde une réponse", {{"A", "2"}, {"B", "1"}}, "H", true},
      {"chaîne : B caché garde sa réponse, C caché", {{"A", "2"}, {"B", "1"}}, "C", false},
      {"chaîne ouverte", {{"A", "1"}, {"B", "1"}}, "C", true},
      {"egal sur un choix multiple qui contient le code", {{"M", Json{"1", "2", "9"}}}, "D", true},
      {"egal sur un choix multiple sans le code", {{"M", Json{"1", "9"}}}, "D", false},
      {"nombre réel entier comparé au code", {{"Num", 3.0}}, "E", true},
      {"nombre réel non entier", {{"Num", 3.5}}, "E", false},
  };
  for (const Cas& c : cas) {
    const Entretien e(filtres(), std::nullopt, c.reponses);
    const QString id = QString::fromUtf8(c.question);
    // The single test and the full list must agree, so each case goes through both.
    EXPECT_EQ(e.estPosee(trouver(e.questionnaire(), id)), c.posee) << c.nom;
    EXPECT_EQ(ids(e.questionsPosees()).contains(id), c.posee) << c.nom;
  }
}

// The rule as written, recursion and all: the reference the one-pass walk
// must agree with.
bool poseeSelonLaRegle(const Entretien& e, const Question& q) {
  if (!q.condition) return true;
  const Question* source = nullptr;
  // The walk stops at the first question bearing this identifier, before looking at it as a
  // source, which rules out the question itself and later ones. It also ends the recursion, since
  // each source stands earlier than the question that names it. If an identifier occurs twice
  // before that point, the later occurrence is the source.
  for (const QuestionPlacee& p : e.questionnaire().questionsPlacees()) {
    if (p.question->id == q.id) break;
    if (p.question->id == q.condition->question) source = p.question;
  }
  // A condition that points at nothing usable does not hide the question.
  if (!source) return true;
  bool test = false;
  // When the source is hidden its stored answer is not even read, and test stays false.
  if (poseeSelonLaRegle(e, *source)) {
    const Json v = e.valeur(*source);
    if (v.is_array()) {
      // One matching item is enough in a list.
      for (const Json& x : v) test = test || entretien::enTexte(x) == q.condition->code;
    } else if (!v.is_null()) {
      test = entretien::enTexte(v) == q.condition->code;
    }
  }
  // For "different" the result is reversed, so a hidden or unanswered source makes the question
  // appear.
  return q.condition->egal ? test : !test;
}

TEST(Entretien, ConditionsCommeLaRegleRecursive) {
  // A fixed seed lets a failing round be replayed with the same standard library.
  std::mt19937 alea(20240611);
  // Draws a whole number from 0 to n - 1, so tirer(8) == 0 is true about one time in eight.
  const auto tirer = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(alea); };
  for (int tour = 0; tour < 300; ++tour) {
    // Gives 2 to 26 questions.
    const int n = 2 + tirer(25);
    Section section;
    for (int i = 0; i < n; ++i) {
      // Now and then an identifier met twice, as a damaged file may hold.
      const QString id = QStringLiteral("q%1").arg(tirer(8) == 0 ? tirer(i + 1) : i);
      // The type must be passed here because question() uses it to fill in the answers; the
      // identifier is set just after.
      Question q = question("", tirer(3) == 0 ? "choix_multiple" : "choix_unique");
      q.id = id;
      // About one question in four has no condition. The source is drawn from q0 to q(n+1), while
      // identifiers stop at q(n-1), so it may be earlier, later, the question itself or one that
      // does not exist.
      if (tirer(4) != 0)
        q.condition = Condition{.question = QStringLiteral("q%1").arg(tirer(n + 2)),
                                .code = QString::number(1 + tirer(2)),
                                .egal = tirer(3) != 0};
      section.questions.push_back(q);
    }
    Entretien::Reponses reponses;
    for (int i = 0; i < n; ++i) {
      // Draws 0 and 3 leave the question unanswered, about half the time. Draw 1 gives a single
      // code and draw 2 a list that contains both codes a condition can ask for. The question's
      // type is not consulted, so a single choice may hold a list.
      const int r = tirer(4);
      if (r == 1) reponses.insert(QStringLiteral("q%1").arg(i), QString::number(1 + tirer(2)).toStdString());
      if (r == 2) reponses.insert(QStringLiteral("q%1").arg(i), Json{"2", "1"});
    }
    const Entretien e(Questionnaire{.sections = {section}}, std::nullopt, reponses);
    QStringList attendues;
    for (const QuestionPlacee& p : e.questionnaire().questionsPlacees()) {
      const bool posee = poseeSelonLaRegle(e, *p.question);
      // Stops at the first disagreement and names the round and the question, which is enough to
      // find the case again.
      ASSERT_EQ(e.estPosee(*p.question), posee) << "tour " << tour << ", " << p.question->id.toStdString();
      if (posee) attendues << p.question->id;
    }
    ASSERT_EQ(ids(e.questionsPosees()), attendues) << "tour " << tour;
  }
}

TEST(Entretien, RepondreEtPreciser) {
  Questionnaire q{.sections = {Section{.questions = {question("u", "choix_unique"), question("m", "choix_multiple"),
                                                      question("t", "texte_court")}}}};
  Entretien e(q);
  // These references point into the interview's own questionnaire, which stays in place while the
  // answers change.
  const Question& u = trouver(e.questionnaire(), "u");
  const Question& m = trouver(e.questionnaire(), "m");
  const Question& t = trouver(e.questionnaire(), "t");

  e.repondre(t, "  un mot ");
  EXPECT_EQ(e.valeur(t), "  un mot ");  // stored as typed
  // A blank text removes the key instead of storing the spaces, so an emptied field counts as
  // unanswered.
  e.repondre(t, "   ");
  EXPECT_FALSE(e.reponses().contains("t"));
  EXPECT_FALSE(e.aReponse(t));

  // The choice comes before its text, because repondre drops the text when the new answer does not
  // include "other".
  e.repondre(u, "9");
  e.preciser(u, "Moto");
  EXPECT_TRUE(e.autreChoisi(u));
  EXPECT_EQ(e.precision(u), "Moto");
  e.repondre(u, "1");  // another answer drops the words of "other"
  EXPECT_FALSE(e.reponses().contains("u@autre"));
  EXPECT_EQ(e.precision(u), "");
  e.preciser(u, "Sans autre choisi");  // kept: preciser does not require "other"
  EXPECT_EQ(e.precision(u), "Sans autre choisi");
  e.preciser(u, " ");
  EXPECT_FALSE(e.reponses().contains("u@autre"));

  e.repondre(m, Json{"1", "9"});
  e.preciser(m, "Vélo");
  // For a list the test is whether "9" is still in it, not whether the list changed: going from
  // "1", "9" to "9" keeps the text, and going on to "2" drops it.
  e.repondre(m, Json{"9"});
  EXPECT_EQ(e.precision(m), "Vélo");  // "other" still in the list
  e.repondre(m, Json{"2"});
  EXPECT_EQ(e.precision(m), "");
  e.repondre(m, Json::array());
  EXPECT_FALSE(e.reponses().contains("m"));
  // An empty object, an empty list and null all clear an answer, so no key is left at the end.
  e.repondre(m, Json::object());
  e.repondre(u, nullptr);
  EXPECT_TRUE(e.reponses().isEmpty());
}

TEST(Entretien, OrdreAleatoireDesReponses) {
  Question q{.id = QStringLiteral("transport"), .type = QStringLiteral("choix_unique"), .ordreAleatoire = true};
  // The answers that must not be shuffled are scattered among the others, so finding them at the
  // end shows that they were moved there.
  q.reponses = {rep("a"), rep("nsp", false, true), rep("b"), rep("autre", true), rep("c"), rep("d"),
                rep("refus", false, true), rep("e"), rep("f")};
  Question r = q;
  // Only the identifier differs between the two questions, so a different order can come from
  // nothing else.
  r.id = QStringLiteral("logement");
  const Questionnaire questionnaire{.sections = {Section{.questions = {q, r}}}};
  const auto codes = [](const std::vector<ReponseProposee>& l) {
    QStringList c;
    for (const ReponseProposee& x : l) c << x.code;
    return c;
  };
  const Entretien e(questionnaire, std::nullopt, std::nullopt, 777);
  const QStringList ordre = codes(e.reponsesProposees(q));
  // Six ordinary answers fill places 0 to 5. The two non-answers and "other" follow, in the order
  // the questionnaire gives them.
  EXPECT_EQ(ordre.mid(6), (QStringList{"nsp", "autre", "refus"}));
  QStringList melangees = ordre.mid(0, 6);
  // Holds for this seed, not for any seed: six answers have 720 orders, one of which is the
  // original. A change to the shuffle can therefore break this line, or the two comparisons of
  // different orders below, by mere coincidence.
  EXPECT_NE(melangees, (QStringList{"a", "b", "c", "d", "e", "f"}));
  // Sorted, the six must be the original codes, which shows that none was lost or repeated.
  melangees.sort();
  EXPECT_EQ(melangees, (QStringList{"a", "b", "c", "d", "e", "f"}));
  // Same seed and question: same order, in this interview and in a reopened one.
  EXPECT_EQ(codes(e.reponsesProposees(q)), ordre);
  // The order is not saved anywhere in the test: it is worked out again from the seed and the
  // question, which is what lets a reopened interview show the same one.
  EXPECT_EQ(codes(Entretien(questionnaire, std::nullopt, std::nullopt, 777).reponsesProposees(q)), ordre);
  // Another question or another seed: another order.
  EXPECT_NE(codes(e.reponsesProposees(r)), ordre);
  EXPECT_NE(codes(Entretien(questionnaire, std::nullopt, std::nullopt, 778).reponsesProposees(q)), ordre);
  // Without the flag, the questionnaire's order.
  q.ordreAleatoire = false;
  // The flag is read from the question passed in. The interview's own copy still has it set, and e
  // was not rebuilt.
  EXPECT_EQ(codes(e.reponsesProposees(q)),
            (QStringList{"a", "nsp", "b", "autre", "c", "d", "refus", "e", "f"}));
}

TEST(Entretien, Controles) {
  // All the questions below share the identifier "n", so the loop can store any case's answer
  // under one key.
  Question nombre{.id = QStringLiteral("n"), .type = QStringLiteral("nombre"), .minimum = 18, .maximum = 99};
  Question requis = nombre;
  requis.obligatoire = true;
  Question texte{.id = QStringLiteral("n"), .type = QStringLiteral("texte_court"), .obligatoire = true};
  Question echelle{.id = QStringLiteral("n"), .type = QStringLiteral("echelle"), .minimum = 1, .maximum = 5};
  Question grille{.id = QStringLiteral("n"),
                  .type = QStringLiteral("tableau"),
                  .reponses = {rep("1"), rep("2")},
                  .lignes = {rep("a"), rep("b"), rep("c")},
                  .obligatoire = true};
  Question multiple{.id = QStringLiteral("n"), .type = QStringLiteral("choix_multiple"), .obligatoire = true};
  const std::optional<ErreurSaisie> aucune;
  struct Cas {
    const char* nom;
    // A reference to one of the questions declared above, which must outlive the table.
    const Question& question;
    Json valeur;  // null: no answer
    std::optional<ErreurSaisie> erreur;
  };
  // Both bounds are included: 18 and 99 pass, 17.99 does not. They apply to numeric answers of
  // "nombre" questions, so the text "5" and a 9 on a scale of 1 to 5 give no error. A required
  // grid needs each of its own rows: a, c and x make three entries, but b is still missing.
  const Cas cas[] = {
      {"borne basse incluse", nombre, 18, aucune},
      {"borne haute incluse", nombre, 99.0, aucune},
      {"sous le minimum", nombre, 17.99, ErreurSaisie::tropPetit},
      {"au-dessus du maximum", nombre, 100, ErreurSaisie::tropGrand},
      {"facultatif sans réponse", nombre, nullptr, aucune},
      {"un texte n'est pas comparé aux bornes", nombre, "5", aucune},
      {"trop petit avant obligatoire", requis, 3, ErreurSaisie::tropPetit},
      {"obligatoire sans réponse", requis, nullptr, ErreurSaisie::obligatoire},
      {"obligatoire et blanc", texte, "  ", ErreurSaisie::obligatoire},
      {"obligatoire rempli", texte, "oui", aucune},
      {"échelle hors bornes non contrôlée", echelle, 9, aucune},
      {"grille obligatoire, une ligne manque", grille, Json{{"a", "1"}, {"c", "2"}}, ErreurSaisie::obligatoire},
      {"grille obligatoire, trois lignes mais une inconnue", grille, Json{{"a", "1"}, {"c", "2"}, {"x", "1"}},
       ErreurSaisie::obligatoire},
      {"grille obligatoire complète", grille, Json{{"a", "1"}, {"b", "2"}, {"c", "2"}}, aucune},
      {"choix multiple obligatoire vide", multiple, Json::array(), ErreurSaisie::obligatoire},
  };
  for (const Cas& c : cas) {
    Entretien::Reponses reponses;
    // Null in the table means that the key is absent, not that a null is stored.
    if (!c.valeur.is_null()) reponses.insert(QStringLiteral("n"), c.valeur);
    const Entretien e(Questionnaire{.sections = {Section{.questions = {c.question}}}}, std::nullopt, reponses);
    EXPECT_EQ(e.controler(c.question), c.erreur) << c.nom;
  }
}

TEST(Entretien, PremiereErreurParmiLesQuestionsPosees) {
  Question a = question("A", "choix_unique");
  Question b = question("B", "texte_court", si("A", "1"));
  b.obligatoire = true;
  Question n{.id = QStringLiteral("N"), .type = QStringLiteral("nombre"), .maximum = 10};
  // A at "2" hides B, which is required and empty. N is over its maximum of 10 and is the only
  // error left to find.
  Entretien e(Questionnaire{.sections = {Section{.questions = {a, b, n}}}}, std::nullopt,
              Entretien::Reponses{{"A", "2"}, {"N", 11}});
  ASSERT_TRUE(e.premiereErreur().has_value());
  EXPECT_EQ(e.premiereErreur()->question->id, "N");  // B is hidden, so never tested
  // The number is the place in the whole questionnaire, counted from 1. B is second and counts
  // although it is hidden, so N is 3 and not 2.
  EXPECT_EQ(e.premiereErreur()->numero, 3);
  e.repondre(trouver(e.questionnaire(), "A"), "1");
  // With A at "1", B is asked and lacks its required answer. It now comes ahead of N, whose 11 is
  // still wrong.
  EXPECT_EQ(e.premiereErreur()->question->id, "B");
  e.repondre(trouver(e.questionnaire(), "B"), "ok");
  // Equal to the maximum, hence accepted.
  e.repondre(trouver(e.questionnaire(), "N"), 10);
  EXPECT_FALSE(e.premiereErreur().has_value());
}

TEST(Entretien, RangDeReprise) {
  const Questionnaire q{.sections = {Section{.questions = {question("A", "choix_unique"),
                                                           question("B", "texte_court", si("A", "1")),
                                                           question("C", "texte_court")}}}};
  struct Cas {
    const char* nom;
    Entretien::Reponses reponses;
    int rang;
  };
  // The rank counts from 0 among the questions asked, not among all of them. It is the place after
  // the last answered question, held at the last one. With C alone answered, A and C are asked: C
  // is at 1, the next place would be 2, and the result stays 1 although A is still empty.
  const Cas cas[] = {
      {"entretien neuf", {}, 0},
      {"première répondue", {{"A", "1"}}, 1},
      {"B cachée : C suit A", {{"A", "2"}}, 1},
      {"seule la dernière répondue", {{"C", "x"}}, 1},  // B hidden: asked are A, C
      {"tout répondu : la dernière, pas au-delà", {{"A", "1"}, {"B", "b"}, {"C", "c"}}, 2},
      {"une réponse blanche ne compte pas", {{"A", "1"}, {"B", "  "}}, 1},
  };
  for (const Cas& c : cas) EXPECT_EQ(Entretien(q, std::nullopt, c.reponses).rangDeReprise(), c.rang) << c.nom;
  EXPECT_EQ(Entretien(Questionnaire::vide(QStringLiteral("Vide"))).rangDeReprise(), 0);
}

TEST(Entretien, RetirerLesReponsesHorsFiltre) {
  // Every condition in the chain is met, so the call must return nothing and leave the answers as
  // they were.
  Entretien tout(filtres(), std::nullopt,
                 Entretien::Reponses{{"A", "1"}, {"B", "1"}, {"C", "c"}, {"M", Json{"2"}}, {"D", "d"}});
  const Entretien::Reponses avant = tout.reponses();
  EXPECT_TRUE(tout.retirerReponsesHorsFiltre().empty());
  EXPECT_EQ(tout.reponses(), avant);

  // A at "2" hides B, and C with it, even though C's own source is B. D is hidden because M has no
  // answer; its sole entry is an "other" text, which must go too. Z has no condition and stays.
  Entretien e(filtres(), std::nullopt,
              Entretien::Reponses{{"A", "2"}, {"B", "9"}, {"B@autre", "x"}, {"C", "c"}, {"D@autre", "seul"}, {"Z", "1"}});
  QStringList retirees;
  // Questions come back in questionnaire order and once each: B appears a single time although
  // both its answer and its "other" text were removed.
  for (const Question* q : e.retirerReponsesHorsFiltre()) retirees << q->id;
  EXPECT_EQ(retirees, (QStringList{"B", "C", "D"}));
  EXPECT_EQ(e.reponses(), (Entretien::Reponses{{"A", "2"}, {"Z", "1"}}));
}

TEST(Entretien, LangueParDefaut) {
  Questionnaire q = filtres();
  // English is put first to show that the default is the first language listed and not French as
  // such.
  q.langues = {QStringLiteral("en"), QStringLiteral("fr")};
  EXPECT_EQ(Entretien(q).langue(), "en");
  EXPECT_EQ(Entretien(q, QStringLiteral("fr")).langue(), "fr");
  // An interview created without a seed has 0, the same value a reopened one gets when its stored
  // seed cannot be used.
  EXPECT_EQ(Entretien(q).graine(), 0);
}

}  // namespace
}  // namespace tessamuro

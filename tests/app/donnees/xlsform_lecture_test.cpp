// Reading XLSForm workbooks: each construct of the form standard, the remarks
// on what is left out, and workbooks made by other programs.
#include "donnees/xlsform.h"

#include "donnees/export_classeur.h"
#include "qt/echec_allocation.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using Lignes = QList<QList<CelluleClasseur>>;

// A null pointer gives a truly empty cell, not a text cell of length zero.
QList<CelluleClasseur> L(std::initializer_list<const char*> cellules) {
  QList<CelluleClasseur> r;
  for (const char* c : cellules) {
    if (c) r.push_back(QString::fromUtf8(c));
    else r.push_back(std::monostate{});
  }
  return r;
}

// The choices and settings sheets are written only when they have rows, so a form without them is
// really read without them.
QByteArray classeur(const Lignes& survey, const Lignes& choices = {}, const Lignes& settings = {}) {
  QList<FeuilleClasseur> f{{"survey", survey}};
  if (!choices.isEmpty()) f.push_back({"choices", choices});
  if (!settings.isEmpty()) f.push_back({"settings", settings});
  return exportation::ecrireClasseur(f);
}

// The second argument is the title the reader falls back on when the settings give none.
XlsformLu lire(const Lignes& survey, const Lignes& choices = {}, const Lignes& settings = {}) {
  return xlsform::lireXlsform(classeur(survey, choices, settings), "Titre par défaut");
}

// Flattens the sections into one list in form order. The pointers lead into the questionnaire
// passed in, which must outlive them and not change meanwhile.
std::vector<const Question*> questions(const Questionnaire& q) {
  std::vector<const Question*> r;
  for (const auto& s : q.sections)
    for (const auto& x : s.questions) r.push_back(&x);
  return r;
}

// Each remark as text: its kind, the row of the sheet counted from 1 with the header included, and
// the name or type concerned.
QStringList remarques(const XlsformLu& lu) {
  QStringList r;
  for (const auto& x : lu.remarques) r << x.versTexte();
  return r;
}

// Gives the reason for which the reading is refused. If it is not refused, the failure is recorded
// here, so the value returned at the end, needed only to return something, cannot make a check on
// illisible pass.
RaisonXlsform echec(const QByteArray& octets) {
  try {
    xlsform::lireXlsform(octets, {});
  } catch (const ErreurXlsform& e) {
    return e.raison();
  }
  ADD_FAILURE() << "aucune erreur";
  return RaisonXlsform::illisible;
}

const Lignes oui_non = {L({"list_name", "name", "label"}), L({"yn", "1", "Oui"}), L({"yn", "2", "Non"})};

TEST(LectureXlsform, CodesDeLangues) {
  // A code in closing parentheses wins and is lowered, as en-GB becomes en-gb. Failing that, the
  // French and English names of known languages give their code, with or without accents. Other
  // text is kept whole in lower case: "x (a)" stays as it is, one letter being no code. An empty
  // text means fr.
  const std::pair<const char*, const char*> cas[] = {
      {"Français (fr)", "fr"}, {"Wolof (wo)", "wo"}, {"English (en-GB)  ", "en-gb"},
      {"english", "en"}, {"Anglais", "en"}, {"FRANCAIS", "fr"}, {"French", "fr"},
      {"", "fr"}, {"Wolof", "wolof"}, {"chinese", "chinese"}, {"x (a)", "x (a)"}};
  for (const auto& [t, c] : cas) EXPECT_EQ(xlsform::codeLangue(QString::fromUtf8(t)), c) << t;
}

TEST(LectureXlsform, EntetesEtLangues) {
  // Header on the third stored row, whatever its case and spaces.
  const auto lu = lire({L({}), L({nullptr}), L({" TYPE ", "Name", "Label::Français (fr)", "label::English (en)"}),
                        L({"text", "nom", "Votre nom", "Your name"}), L({"calculate", "c"})});
  EXPECT_EQ(lu.questionnaire.langues, (QStringList{"fr", "en"}));
  EXPECT_EQ(questions(lu.questionnaire)[0]->texte, (CarteLangues{{"fr", "Votre nom"}, {"en", "Your name"}}));
  // Row 5 counts the two blank rows above the header, so the remark points to the row a user sees
  // in the sheet.
  EXPECT_EQ(remarques(lu), QStringList{"GenreRemarque.typeIgnore ligne 5 : calculate"});
  EXPECT_EQ(lu.questionnaire.titre, (CarteLangues{{"fr", "Titre par défaut"}}));

  // The default language is English although its column comes second.
  const Lignes reglages = {L({"form_title", "default_language"}), L({"Enquête", "English (en)"})};
  const auto en = lire({L({"type", "name", "label::Français (fr)", "label::English (en)"}), L({"text", "n", "a", "b"})}, {}, reglages);
  // The default language moves to the front of the list, and the title from the settings is filed
  // under it.
  EXPECT_EQ(en.questionnaire.langues, (QStringList{"en", "fr"}));
  EXPECT_EQ(en.questionnaire.titre, (CarteLangues{{"en", "Enquête"}}));

  const auto seul = lire({L({"type", "name", "label"}), L({"text", "n", "a"})}, {}, reglages);
  // A bare "label" column takes the default language of the settings, or French when there are
  // none, as the check after next shows.
  EXPECT_EQ(seul.questionnaire.langues, QStringList{"en"});
  EXPECT_EQ(questions(seul.questionnaire)[0]->texte, (CarteLangues{{"en", "a"}}));
  EXPECT_EQ(lire({L({"type", "name", "label"}), L({"text", "n", "a"})}).questionnaire.langues, QStringList{"fr"});
  // Without a default language, the languages follow the order of the columns.
  EXPECT_EQ(lire({L({"type", "name", "label::Wolof", "label::anglais"}), L({"text", "n", "a", "b"})}).questionnaire.langues,
            (QStringList{"wolof", "en"}));
  // Even without any label column the questionnaire has one language, so callers may take the
  // first of the list.
  EXPECT_EQ(lire({L({"type", "name"}), L({"text", "n"})}).questionnaire.langues, QStringList{"fr"});
}

TEST(LectureXlsform, ChoixAutreEtEchelles) {
  // Three lists with a purpose each: yesno has a non-response mark, accord has codes 1 to 3
  // without a gap and labels that repeat the number with various separators, and trou jumps from 2
  // to 4.
  const Lignes choix = {L({"list_name", "name", "label::Français (fr)", "label::English (en)", "tessamuro_non_reponse"}),
                        L({"yesno", "y", "Oui", "Yes", nullptr}), L({"yesno", "n", "Non", "No", "oui"}),
                        L({"accord", "1", "1 - Pas du tout", "1: Not at all", nullptr}),
                        L({"accord", "2", "2", "2", nullptr}),
                        L({"accord", "3", "3 – Tout à fait", "3. Fully", nullptr}),
                        L({"trou", "1", "a", "a", nullptr}), L({"trou", "2", "b", "b", nullptr}), L({"trou", "4", "c", "c", nullptr})};
  const auto lu = lire({L({"type", "name", "label::Français (fr)", "label::English (en)", "appearance", "parameters"}),
                        L({"select_one yesno or_other", "q1", "Q1", "Q1", nullptr, "randomize=true"}),
                        L({"select one accord", "q2", "Q2", "Q2", "likert", nullptr}),
                        L({"select_one trou", "q3", "Q3", "Q3", "likert", nullptr}),
                        L({"select_multiple yesno", "q4", "Q4", "Q4", nullptr, nullptr}),
                        L({"rank yesno", "q5", "Q5", "Q5", nullptr, nullptr}),
                        L({"select_one pays", "q6", "Q6", "Q6", nullptr, nullptr}),
                        L({"select_one", "q7", "Q7", "Q7", nullptr, nullptr})},
                       choix);
  // Five of the seven questions remain: q6 names a list that does not exist and q7 names none, so
  // both are left out with a remark.
  const auto q = questions(lu.questionnaire);
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0]->type, "choix_unique");
  ASSERT_EQ(q[0]->reponses.size(), 3u);
  EXPECT_TRUE(q[0]->reponses[1].nonReponse);
  // or_other adds a last answer with code "other", already marked as the free answer and labelled
  // in each language of the form.
  EXPECT_EQ(q[0]->reponses[2], (ReponseProposee{"other", {{"fr", "Autre"}, {"en", "Other"}}, true, false}));
  EXPECT_TRUE(q[0]->ordreAleatoire);
  // The likert appearance and consecutive whole codes together make a scale. Its bounds come from
  // the first and last codes, its end labels from their labels without the number: "1: Not at all"
  // gives "Not at all".
  EXPECT_EQ(q[1]->type, "echelle");
  EXPECT_EQ(q[1]->minimum, 1);
  EXPECT_EQ(q[1]->maximum, 3);
  EXPECT_EQ(q[1]->etiquetteMin, (CarteLangues{{"fr", "Pas du tout"}, {"en", "Not at all"}}));
  EXPECT_EQ(q[1]->etiquetteMax, (CarteLangues{{"fr", "Tout à fait"}, {"en", "Fully"}}));
  // The bounds are enough to describe a scale, so the list is not kept as answers.
  EXPECT_TRUE(q[1]->reponses.empty());
  // Same likert appearance, but the codes 1, 2, 4 have a gap that a minimum and maximum cannot
  // express: it remains a single choice and loses no answer.
  EXPECT_EQ(q[2]->type, "choix_unique");
  EXPECT_EQ(q[3]->type, "choix_multiple");
  EXPECT_EQ(q[4]->type, "classement");
  // Every question has its own copy of a list.
  EXPECT_EQ(q[3]->reponses.size(), 2u);
  EXPECT_EQ(remarques(lu), (QStringList{"GenreRemarque.listeIntrouvable ligne 7 : q6",
                                        "GenreRemarque.listeIntrouvable ligne 8 : q7"}));
}

TEST(LectureXlsform, NombresEtIntervalles) {
  const auto lu = lire({L({"type", "name", "label", "constraint", "parameters"}),
                        L({"integer", "age", "Âge", ". >= 18 and . <= 99", nullptr}),
                        L({"decimal", "poids", "Poids", ". > 0", nullptr}),
                        L({"integer", "n", "N", ".>=-2.5 AND . <= 3 and . >= 1", nullptr}),
                        L({"decimal", "m", "M", ". <= 7", nullptr}),
                        L({"text", "code", "Code", "regex(., '[0-9]+')", nullptr}),
                        L({"range", "r1", "R1", nullptr, "start=0 end=10"}),
                        L({"range", "r2", "R2", nullptr, "start=0 end=1 step=0.5"}),
                        L({"range", "r3", "R3", nullptr, "start = 10 end=1"}),
                        L({"range", "r4", "R4", nullptr, nullptr})});
  const auto q = questions(lu.questionnaire);
  ASSERT_EQ(q.size(), 9u);
  EXPECT_EQ(q[0]->type, "nombre");
  EXPECT_EQ(q[0]->minimum, 18);
  EXPECT_EQ(q[0]->maximum, 99);
  // A strict bound cannot be held as a minimum, so "> 0" is dropped and reported rather than read
  // as ">= 0".
  EXPECT_FALSE(q[1]->minimum || q[1]->maximum);
  // Two lower bounds in one constraint: none of it is kept, not even the upper bound 3, and one
  // remark covers the whole.
  EXPECT_FALSE(q[2]->minimum || q[2]->maximum);
  EXPECT_FALSE(q[3]->minimum);
  EXPECT_EQ(q[3]->maximum, 7);
  // The regex on a text question leaves no remark: the list at the end names only poids and n.
  EXPECT_EQ(q[4]->type, "texte_court");
  // Whole steps from 0 to 10 give a scale; a step of 0.5 gives a number between 0 and 1; a start
  // above its end gives a number with the bounds put back in order, 1 to 10; without parameters
  // the range is a scale from 1 to 10.
  const struct { const char* type; double min, max; } intervalles[] = {
      {"echelle", 0, 10}, {"nombre", 0, 1}, {"nombre", 1, 10}, {"echelle", 1, 10}};
  // The ranges follow the five questions checked above, hence 5 + i.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q[5 + i]->type, intervalles[i].type) << i;
    EXPECT_EQ(q[5 + i]->minimum, intervalles[i].min) << i;
    EXPECT_EQ(q[5 + i]->maximum, intervalles[i].max) << i;
  }
  EXPECT_EQ(remarques(lu), (QStringList{"GenreRemarque.contrainteIgnoree ligne 3 : poids",
                                        "GenreRemarque.contrainteIgnoree ligne 4 : n"}));
}

TEST(LectureXlsform, Conditions) {
  // The single choice s is for conditions by equality, the multiple choice l for those written
  // with selected().
  const Lignes choix = {L({"list_name", "name", "label"}), L({"s", "1", "H"}), L({"s", "2", "F"}),
                        L({"l", "sport", "Sport"}), L({"l", "lecture", "Lecture"})};
  const auto lu = lire({L({"type", "name", "label", "relevant"}),
                        L({"select_one s", "sexe", "Sexe", nullptr}),
                        L({"select_multiple l", "loisirs", "Loisirs", nullptr}),
                        L({"integer", "age", "Âge", nullptr}),
                        L({"text", "a", "A", "${sexe} = '2'"}),
                        L({"text", "b", "B", "not( selected( ${loisirs} , 'sport' ) )"}),
                        L({"text", "c", "C", "${age} >= 18"}),
                        L({"text", "d", "D", "${ age } != 3"}),
                        L({"text", "e", "E", "selected(${plus_tard}, \"x\")"}),
                        L({"begin group", "g", "G", "${sexe} = 1"}),
                        L({"text", "f", "F", "${age} = 20"}),
                        L({"text", "h", "H", nullptr}),
                        L({"end group", nullptr, nullptr, nullptr}),
                        L({"begin_group", "g2", "G2", "${age} > 1"}),
                        L({"text", "i", "I", nullptr}),
                        L({"text", "j", "J", nullptr}),
                        L({"end_group", nullptr, nullptr, nullptr}),
                        L({"text", "plus_tard", "P", nullptr})},
                       choix);
  const auto q = questions(lu.questionnaire);
  // Dropping a condition does not drop its question: all thirteen are there, and groups count for
  // none.
  ASSERT_EQ(q.size(), 13u);
  // Conditions hold the ids given at reading, not the names of the sheet, so the expected ones are
  // built from the questions read.
  const QString sexe = q[0]->id, loisirs = q[1]->id, age = q[2]->id;
  EXPECT_EQ(q[3]->condition, (Condition{sexe, "2", true}));
  // not(selected(…)) becomes the same condition with its last field false; the spaces inside the
  // expression do not matter.
  EXPECT_EQ(q[4]->condition, (Condition{loisirs, "sport", false}));
  // A condition here can only say equal or not equal, so ">= 18" cannot be kept and the question
  // is shown without condition.
  EXPECT_FALSE(q[5]->condition);
  EXPECT_EQ(q[6]->condition, (Condition{age, "3", false}));
  // The question named by this condition comes later in the form, and a condition is kept only on
  // one already read.
  EXPECT_FALSE(q[7]->condition);
  // Its own condition wins and the group's is reported.
  EXPECT_EQ(q[8]->condition, (Condition{age, "20", true}));
  // This question has no condition of its own and takes its group's; the unquoted 1 of the sheet
  // becomes the code "1".
  EXPECT_EQ(q[9]->condition, (Condition{sexe, "1", true}));
  // The group's condition cannot be kept. It is reported on each question that would have taken
  // it, rows 15 and 16, not on the group's own row 14.
  EXPECT_FALSE(q[10]->condition);
  EXPECT_EQ(remarques(lu), (QStringList{"GenreRemarque.conditionIgnoree ligne 7 : c",
                                        "GenreRemarque.conditionIgnoree ligne 9 : e",
                                        "GenreRemarque.conditionIgnoree ligne 11 : f",
                                        "GenreRemarque.conditionIgnoree ligne 15 : i",
                                        "GenreRemarque.conditionIgnoree ligne 16 : j"}));
  // Sections: one untitled, one per top-level group, one untitled after them.
  ASSERT_EQ(lu.questionnaire.sections.size(), 4u);
  // The three questions before the first group form section 0, so group g is section 1.
  EXPECT_EQ(lu.questionnaire.sections[1].titre, (CarteLangues{{"fr", "G"}}));
  EXPECT_TRUE(lu.questionnaire.sections[3].titre.estVide());
}

TEST(LectureXlsform, Grilles) {
  const Lignes choix = {L({"list_name", "name", "label"}), L({"freq", "1", "Jamais"}), L({"freq", "2", "Souvent"})};
  // Two field-list groups that differ in their content: t has only select_one rows on one list and
  // becomes a grid, while u also holds an integer and must remain an ordinary group.
  const auto lu = lire({L({"type", "name", "label", "appearance", "required", "hint"}),
                        L({"begin_group", "t", "Fréquences", "field-list", nullptr, nullptr}),
                        L({"select_one freq", "t_entete", nullptr, "label", nullptr, "Une par ligne"}),
                        L({"select_one freq", "t_a", "Sport", "list-nolabel", nullptr, nullptr}),
                        L({"select_one freq", "t_b", "Lecture", "list-nolabel", "yes", nullptr}),
                        L({"select_one freq", "autre", "Cinéma", nullptr, nullptr, nullptr}),
                        L({"end_group", nullptr, nullptr, nullptr, nullptr, nullptr}),
                        L({"begin_group", "u", "Ordinaire", "field-list", nullptr, nullptr}),
                        L({"select_one freq", "u_a", "A", nullptr, nullptr, nullptr}),
                        L({"integer", "u_n", "N", nullptr, nullptr, nullptr}),
                        L({"end_group", nullptr, nullptr, nullptr, nullptr, nullptr}),
                        L({"text", "x", "X", nullptr, nullptr, nullptr})},
                       choix);
  const auto q = questions(lu.questionnaire);
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0]->type, "tableau");
  EXPECT_EQ(q[0]->texte, (CarteLangues{{"fr", "Fréquences"}}));
  // The header row adds no row to the grid, but its hint becomes the instruction of the whole
  // grid.
  EXPECT_EQ(q[0]->consigne, (CarteLangues{{"fr", "Une par ligne"}}));
  // Only the second row is marked required in the sheet; that is enough for the grid, which has a
  // single mark for all its rows.
  EXPECT_TRUE(q[0]->obligatoire);
  ASSERT_EQ(q[0]->lignes.size(), 3u);
  // The group's name and an underscore are taken off the front: t_a gives a. A name without that
  // prefix, such as autre, is kept whole.
  EXPECT_EQ(q[0]->lignes[0].code, "a");
  EXPECT_EQ(q[0]->lignes[1].code, "b");
  EXPECT_EQ(q[0]->lignes[2].code, "autre");
  EXPECT_EQ(q[0]->reponses.size(), 2u);
  EXPECT_EQ(q[1]->type, "choix_unique");
  EXPECT_EQ(q[2]->type, "nombre");
  // The grid took the whole group: the next question opens an untitled section.
  EXPECT_EQ(lu.questionnaire.sections.size(), 3u);
  EXPECT_TRUE(lu.remarques.empty());
}

TEST(LectureXlsform, IntroductionConsentementEtAutres) {
  // Neither answer is marked "other" in the list itself; the mark on code 96 can come only from
  // the q3_autre row below.
  const Lignes choix = {L({"list_name", "name", "label"}), L({"c", "1", "A"}), L({"c", "96", "Autre"})};
  const auto lu = lire({L({"type", "name", "label", "relevant", "appearance"}),
                        L({"start", "start", nullptr, nullptr, nullptr}),
                        L({"note", "vide", nullptr, nullptr, nullptr}),
                        L({"note", "bienvenue", "Bonjour", nullptr, nullptr}),
                        L({"acknowledge", "ok", "J'accepte", nullptr, nullptr}),
                        L({"acknowledge", "ok2", "Encore", nullptr, nullptr}),
                        L({"begin_repeat", "membres", "Membres", nullptr, nullptr}),
                        L({"text", "prenom", "Prénom", nullptr, nullptr}),
                        L({"end_repeat", nullptr, nullptr, nullptr, nullptr}),
                        L({"select_one c", "q3", "Q3", nullptr, nullptr}),
                        L({"text", "q3_autre", "Précisez", "${q3} = '96'", nullptr}),
                        L({"note", "fin", "Merci", nullptr, nullptr}),
                        L({"text", "q4", "Q4", nullptr, "multiline"}),
                        L({"image", "sig", "Signez", nullptr, "signature"}),
                        L({"image", "photo", "Photo", nullptr, nullptr}),
                        L({"geopoint", "gps", "Où", nullptr, nullptr}),
                        L({"time", "h", "Heure", nullptr, nullptr}),
                        L({"datetime", "d", "Date", nullptr, nullptr}),
                        L({"audio", "a", "Son", nullptr, nullptr}),
                        L({"begin repeat", "r", nullptr, nullptr, nullptr}),
                        L({"text", "perdu", "Perdu", nullptr, nullptr})},
                       choix);
  // The first note is empty and is passed over without a remark, so the next one, with a text,
  // becomes the introduction. The note "fin", once there are questions, is reported instead.
  EXPECT_EQ(lu.questionnaire.introduction, (CarteLangues{{"fr", "Bonjour"}}));
  // Only the first acknowledge row is the consent; the second is reported by its type, not its
  // name.
  EXPECT_EQ(lu.questionnaire.consentement, (CarteLangues{{"fr", "J'accepte"}}));
  const auto q = questions(lu.questionnaire);
  QStringList types;
  for (const auto* x : q) types << x->type;
  // No trace of start, of prenom inside the repeat, or of q3_autre, which belongs to q3. A
  // datetime keeps only its date, and image splits into signature or photo by its appearance.
  EXPECT_EQ(types, (QStringList{"choix_unique", "texte_long", "signature", "photo", "gps", "heure", "date", "audio"}));
  // The condition "${q3} = '96'" on the extra text row tells which answer is the free one.
  EXPECT_TRUE(q[0]->reponses[1].autre);
  EXPECT_FALSE(q[0]->reponses[0].autre);
  // A repeat is left out whole with one remark on its begin row, however many questions it holds.
  // The last one is never closed and takes the question after it.
  EXPECT_EQ(remarques(lu), (QStringList{"GenreRemarque.typeIgnore ligne 6 : acknowledge",
                                        "GenreRemarque.repetitionIgnoree ligne 7 : membres",
                                        "GenreRemarque.noteIgnoree ligne 12 : fin",
                                        "GenreRemarque.repetitionIgnoree ligne 20 : r"}));
  // A second "_autre" row for a question whose "other" is already marked yields nothing.
  const auto deux = lire({L({"type", "name", "label", "relevant"}), L({"select_one c or_other", "q", "Q", nullptr}),
                          L({"text", "q_autre", "Précisez", nullptr})},
                         {L({"list_name", "name", "label"}), L({"c", "1", "A"})});
  EXPECT_EQ(questions(deux.questionnaire).size(), 1u);
}

TEST(LectureXlsform, NoteDansUnGroupe) {
  const auto dans = lire({L({"type", "name", "label"}), L({"begin_group", "g", "G"}),
                          L({"note", "bienvenue", "Bonjour"}), L({"text", "t", "T"}), L({"end_group"})});
  // Inside a group, a note before the first question is not taken as the introduction.
  EXPECT_TRUE(dans.questionnaire.introduction.estVide());
  // The name "introduction" makes the difference: the same note in the same place is now accepted,
  // which lets a form that puts it in a group keep it.
  const auto nommee = lire({L({"type", "name", "label"}), L({"begin_group", "g", "G"}),
                            L({"note", "introduction", "Bonjour"}), L({"text", "t", "T"}), L({"end_group"})});
  EXPECT_EQ(nommee.questionnaire.introduction, (CarteLangues{{"fr", "Bonjour"}}));
}

TEST(LectureXlsform, NomsEnDouble) {
  const auto lu = lire({L({"type", "name", "label", "relevant"}), L({"integer", "age", "A1", nullptr}),
                        L({"integer", "age", "A2", nullptr}), L({"text", "t", "T", "${age} = 3"})});
  const auto q = questions(lu.questionnaire);
  // With two questions of the same name, the condition goes to the latest one read before it, A2
  // here, not to the first.
  EXPECT_EQ(q[2]->condition->question, q[1]->id);
}

TEST(LectureXlsform, Refus) {
  EXPECT_EQ(echec("pas un classeur"), RaisonXlsform::illisible);
  // A readable workbook without a survey sheet is a different refusal from bytes that are no
  // workbook at all.
  EXPECT_EQ(echec(exportation::ecrireClasseur({{"feuille", {L({"type", "name"})}}})), RaisonXlsform::pasUnXlsform);
  // A survey sheet must have both a type and a name column in its header; here name is absent.
  EXPECT_EQ(echec(classeur({L({"type", "label"}), L({"text", "x"})})), RaisonXlsform::pasUnXlsform);
  // The only question is left out for want of its list, and a form with no question left is
  // refused as empty.
  EXPECT_EQ(echec(classeur({L({"type", "name", "label"}), L({"select_one pays", "p", "Pays"})})), RaisonXlsform::vide);
  EXPECT_EQ(echec(classeur({L({"type", "name", "label"}), L({"note", "n", "Note"}), L({"begin_group", "g", "G"}),
                            L({"end_group"})})),
            RaisonXlsform::vide);
  EXPECT_EQ(ErreurXlsform(RaisonXlsform::vide).texte(), "ErreurXlsform(RaisonXlsform.vide)");
  // One byte more than 100 * 1024 * 1024. These bytes are no workbook either, yet the reason is
  // the size, so the size is checked before any attempt to read the content.
  EXPECT_EQ(echec(QByteArray(104857601, 'x')), RaisonXlsform::tropGros);
}

// A file that cannot be opened gives empty bytes, which the caller must tell apart from a form
// that is refused.
QByteArray corpus(const char* nom) {
  QFile f(QStringLiteral(TM_CORPUS "/xlsform/") + QLatin1String(nom));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

TEST(LectureXlsform, FormulairesReels) {
  const QByteArray socio = corpus("socio-economic-survey-v20240515.xlsx");
  // The first file stands for the whole folder: without it the test is skipped, and with it the
  // others are expected to be there too.
  if (socio.isEmpty()) GTEST_SKIP() << "corpus absent";
  const auto lu = xlsform::lireXlsform(socio, "x");
  EXPECT_TRUE(lu.questionnaire.langues.contains("en"));
  EXPECT_TRUE(lu.questionnaire.langues.contains("fr"));
  EXPECT_GT(lu.questionnaire.nombreQuestions(), 5);

  const auto ucl = xlsform::lireXlsform(corpus("UCL_Biomass_Plot_Form.xlsx"), "x");
  // front() is the language that titles and texts fall back on first, so its place matters and not
  // only its presence.
  EXPECT_EQ(ucl.questionnaire.langues.front(), "sw");
  bool repetition = false;
  for (const auto& r : ucl.remarques) repetition = repetition || r.genre == GenreRemarque::repetitionIgnoree;
  EXPECT_TRUE(repetition);

  EXPECT_EQ(echec(corpus("survey_no_name.xlsx")), RaisonXlsform::pasUnXlsform);
  const auto spec = xlsform::lireXlsform(corpus("xlsform_spec_test.xlsx"), "x");
  // The title comes from the workbook's settings, not from the "x" passed as default.
  EXPECT_EQ(spec.questionnaire.titre.texte(spec.questionnaire.langues.front()), "Spec test");
  // Everything in geo.xlsx is inside a repeat; specify_other.xlsx uses the
  // legacy "select one from" form, whose list is not found.
  EXPECT_EQ(echec(corpus("geo.xlsx")), RaisonXlsform::vide);
  EXPECT_EQ(echec(corpus("specify_other.xlsx")), RaisonXlsform::vide);
  for (const char* nom : {"all-question-types-v2024091201-3.xlsx", "choice_filter_test.xlsx",
                          "or_other.xlsx", "case_insensitivity.xlsx",
                          "philsa-disaster-incidence-v20240917.xlsx", "image-description_translated.xlsx"})
    EXPECT_GT(xlsform::lireXlsform(corpus(nom), "x").questionnaire.nombreQuestions(), 0) << nom;
}

// The text of each question, in order, in the questionnaire's first language.
QStringList textes(const Questionnaire& q) {
  QStringList r;
  // front() needs at least one language, which the reader gives even to a form without a label
  // column.
  for (const auto* x : questions(q)) r << x->texte.texte(q.langues.front());
  return r;
}

// The end of a group or repeat is the row where the depth counted from its
// begin row comes back to it, even when the counting goes below zero; never
// closed, it is the last row.
TEST(LectureXlsform, FinsDesGroupesEtDesRepetitions) {
  // Builds a survey sheet from pairs of type and name, with the name used as label too, so the
  // texts read back are the names given here. A null name leaves both cells empty, as for an end
  // row.
  const auto lignes = [](std::initializer_list<std::pair<const char*, const char*>> types) {
    Lignes r{L({"type", "name", "label", "appearance"})};
    for (const auto& [type, nom] : types) r.push_back(L({type, nom, nom, nullptr}));
    return r;
  };
  // In the nested case the depth goes 1, 2, 1, 0, so the first end row closes only r2, "b" is
  // still inside r1, and "c" alone is read. An end row with nothing open is passed over and does
  // not close the repeat that follows it.
  const struct {
    const char* cas;
    Lignes survey;
    QStringList attendues;
  } cas[] = {
      {"répétition jamais fermée", lignes({{"text", "a"}, {"begin_repeat", "r"}, {"text", "b"}}), {"a"}},
      {"répétitions imbriquées",
       lignes({{"begin_repeat", "r1"}, {"text", "a"}, {"begin repeat", "r2"}, {"end_repeat", nullptr},
               {"text", "b"}, {"end repeat", nullptr}, {"text", "c"}}),
       {"c"}},
      // A begin row with one word more is not counted as a begin: the depth
      // starts at zero and never comes back to one.
      {"début suivi d'un mot",
       lignes({{"text", "z"}, {"begin repeat x", "r"}, {"text", "a"}, {"end_repeat", nullptr}, {"text", "b"},
               {"end_repeat", nullptr}, {"text", "c"}}),
       {"z"}},
      {"fin isolée avant", lignes({{"end_repeat", nullptr}, {"begin_repeat", "r"}, {"text", "a"},
                                   {"end_repeat", nullptr}, {"text", "b"}}),
       {"b"}},
      {"groupes ouverts par milliers", [&] {
         // Each of these groups runs to the last row. Looking for every end by walking from its
         // begin row would visit about 16,000 * 16,000 / 2 = 128 million rows, so the ends need to
         // be found in fewer passes for this case to stay quick.
         Lignes r = lignes({});
         for (int i = 0; i < 16000; ++i) r.push_back(L({"begin group", "g", "G", nullptr}));
         r.push_back(L({"text", "q", "q", nullptr}));
         return r;
       }(), {"q"}},
  };
  for (const auto& c : cas) EXPECT_EQ(textes(lire(c.survey).questionnaire), c.attendues) << c.cas;

  // A grid group never closed ends on the last row, which it swallows.
  const Lignes choix = {L({"list_name", "name", "label"}), L({"f", "1", "Un"})};
  const auto grille = lire({L({"type", "name", "label", "appearance"}), L({"begin group", "t", "T", "field-list"}),
                            L({"select_one f", "t_a", "A", nullptr}), L({"select_one f", "t_b", "B", nullptr})},
                           choix);
  const auto q = questions(grille.questionnaire);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0]->type, "tableau");
  // The last row is taken for the end of the group, so t_b is not read as a grid row and only t_a
  // remains.
  EXPECT_EQ(q[0]->lignes.size(), 1u);
}

// The "_autre" rows of one question find its answers by code: a code that
// matches none marks nothing, the first that matches marks every answer of
// that code, and later rows add nothing.
TEST(LectureXlsform, TexteDUneReponseAutre) {
  // Code b appears twice, so a mark made by code must reach two answers.
  const Lignes choix = {L({"list_name", "name", "label"}), L({"l", "a", "A"}), L({"l", "b", "B"}),
                        L({"l", "b", "B bis"}), L({"l", "c", "C"})};
  const auto lu = lire({L({"type", "name", "label", "relevant"}), L({"select_one l", "q", "Q", nullptr}),
                        L({"text", "q_autre", "Précisez", "${q} = 'z'"}),
                        L({"text", "q_autre", "Précisez", "${q} = 'b'"}),
                        L({"text", "q_autre", "Précisez", "${q} = 'c'"}),
                        L({"text", "q_autre", "Précisez", nullptr})},
                       choix);
  const auto q = questions(lu.questionnaire);
  // None of the four q_autre rows becomes a question, not even the one whose code z matches no
  // answer.
  ASSERT_EQ(q.size(), 1u);
  std::vector<bool> autres;
  for (const auto& r : q[0]->reponses) autres.push_back(r.autre);
  // 'z' marks nothing and leaves the way open; 'b' marks both answers of that code; after that
  // neither 'c' nor the row without a condition changes anything.
  EXPECT_EQ(autres, (std::vector<bool>{false, true, true, false}));
}

// Every question keeps its own copy of its list: the answers proposed over all
// questions, each counted once per language of its label, are bounded.
TEST(LectureXlsform, LesReponsesProposeesSontBornees) {
  // Builds a form in which every question uses the same list of tailleListe answers. With
  // lignesDeGrille at 0 each question is one row of the given type and appearance; otherwise each
  // is a grid of that many rows, and type and appearance are not used.
  const auto formulaire = [](int tailleListe, bool deuxLangues, int questions, const char* type,
                             const char* apparence, int lignesDeGrille = 0) {
    Lignes choix{deuxLangues ? L({"list_name", "name", "label::fr", "label::en"}) : L({"list_name", "name", "label"})};
    for (int i = 1; i <= tailleListe; ++i) {
      const QByteArray code = QByteArray::number(i);
      // With one language the fourth cell has no header above it, so "A" counts as a label only
      // when deuxLangues is set. L copies the text, so the bytes of the code need to live only for
      // the call.
      choix.push_back(L({"l", code.constData(), "R", "A"}));
    }
    Lignes survey{L({"type", "name", "label", "appearance"})};
    for (int i = 0; i < questions; ++i) {
      if (lignesDeGrille == 0) {
        survey.push_back(L({type, "q", "Q", apparence}));
        continue;
      }
      survey.push_back(L({"begin group", "g", "G", "field-list"}));
      for (int k = 0; k < lignesDeGrille; ++k) survey.push_back(L({"select_one l", "g_a", "A", nullptr}));
      survey.push_back(L({"end group", nullptr, nullptr, nullptr}));
    }
    return classeur(survey, choix);
  };
  // The bound is 1,000,000, itself accepted. Each refusal passes it only through what its case
  // names: 500 * 1001 = 500,500 doubles to 1,001,000 with two languages; 999 * 1001 = 999,999
  // becomes 1,001,000 with the added answer; 999 * 1000 = 999,000 doubles to 1,998,000 with two
  // grid rows.
  const struct {
    const char* cas;
    QByteArray classeur;
    qint64 reponses;  // proposed in all, or -1 for a refusal
  } cas[] = {
      {"à la borne", formulaire(1000, false, 1000, "select_one l", nullptr), 1'000'000},
      {"une question de plus", formulaire(1000, false, 1001, "select_one l", nullptr), -1},
      {"deux langues comptent deux fois", formulaire(500, true, 1001, "select_multiple l", nullptr), -1},
      {"la réponse « autre » compte", formulaire(999, false, 1001, "select_one l or_other", nullptr), -1},
      {"les lignes d'une grille comptent", formulaire(999, false, 1000, nullptr, nullptr, 2), -1},
      {"une échelle ne propose rien", formulaire(1000, false, 1001, "select_one l", "likert"), 0},
  };
  for (const auto& c : cas) {
    try {
      const auto lu = xlsform::lireXlsform(c.classeur, "x");
      qint64 n = 0;
      for (const auto* q : questions(lu.questionnaire)) n += static_cast<qint64>(q->reponses.size());
      // A refusal that does not happen fails here, since no count equals -1; an accepted form that
      // is refused fails in the handler.
      EXPECT_EQ(n, c.reponses) << c.cas;
    } catch (const ErreurXlsform& e) {
      EXPECT_EQ(c.reponses, -1) << c.cas;
      EXPECT_EQ(e.raison(), RaisonXlsform::tropGros) << c.cas;
    }
  }
}

// Memory that runs out anywhere in the reading gives tropGros, never an
// exception the screens do not expect.
TEST(LectureXlsform, LaMemoireQuiManqueDonneTropGros) {
  const Lignes choix = {L({"list_name", "name", "label::fr", "label::en"}), L({"l", "1", "Un", "One"}),
                        L({"l", "2", "Deux", "Two"})};
  // A small form that still goes through many paths: a group with a condition, an added "other"
  // answer and its text row, a grid, a plain number, two languages and a title in the settings.
  const QByteArray octets = classeur(
      {L({"type", "name", "label::fr", "label::en", "relevant", "appearance"}),
       L({"begin group", "g", "G", "G", "${a} = '1'", nullptr}), L({"select_one l or_other", "a", "A", "A", nullptr, nullptr}),
       L({"text", "a_autre", "Autre", "Other", "${a} = 'other'", nullptr}), L({"end group"}),
       L({"begin group", "t", "T", "T", nullptr, "field-list"}), L({"select_one l", "t_x", "X", "X", nullptr, nullptr}),
       L({"end group"}), L({"integer", "n", "N", "N", nullptr, nullptr})},
      choix, {L({"form_title"}), L({"Enquête"})});
  // A first complete reading counts its allocations; the loop below then needs one reading for
  // each of them. This relies on the same bytes leading to the same allocations every time.
  const long avant = essais::allocationsComptees();
  xlsform::lireXlsform(octets, "x");
  const long total = essais::allocationsComptees() - avant;
  // Guards against a counter that does not count: with a total near zero the loop would check
  // almost nothing and still pass.
  ASSERT_GT(total, 100);
  for (long n = 1; n <= total; ++n) {
    // Makes the n-th allocation of this reading fail, for one turn of the loop only. Inside the
    // loop this name hides the helper echec() above.
    essais::EchecAllocation echec(n);
    try {
      xlsform::lireXlsform(octets, "x");
      // A reading that ends normally is accepted only if no allocation failed; otherwise the
      // failure was swallowed and the questionnaire may lack a part. An exception other than
      // ErreurXlsform is not caught here and fails the test.
      EXPECT_FALSE(echec.survenu()) << n;
    } catch (const ErreurXlsform& e) {
      EXPECT_EQ(e.raison(), RaisonXlsform::tropGros) << n;
    }
  }
}

}  // namespace
}  // namespace tessamuro

// Questions proposed by the AI assistant: a set of sections and questions in
// the questionnaire's JSON form, read leniently, and merged into a
// questionnaire as one new section.
//
// Rules kept:
// - a proposal is never refused: a list that is not a list counts as empty,
//   an entry that is not an object is passed over, a bound that reads as no
//   number is left out, a text given bare is put in the reference language;
// - a proposed question whose text (trimmed, in any case) the questionnaire
//   already asks, or an earlier proposed question asks, is not added, and
//   what depended on it depends on that question;
// - the questionnaire given is never changed; its own sections, questions
//   and identifiers come back as they were, the new section last;
// - every identifier added is free in the questionnaire, so a display
//   condition kept points to a question it holds.
#pragma once

#include "questionnaire/modele.h"
#include "systeme/json_souple.h"

#include <QString>

#include <utility>

namespace tessamuro::questions_ia {

// The text of a value in a language: for an object, its entry for `langue`,
// else its entry "fr", else its first value, "" when empty; "" for null; any
// other value as text.
QString texteIa(const Json& valeur, const QString& langue);

// The questions a proposal shows: the object entries of the "questions" lists
// of the object entries of its "sections" list.
int nombreQuestions(const Json& proposition);

// A bound as written under a proposed question: a number as is, a text that
// reads as a finite number as that number; 2.0 as "2", 2.5 as "2.5". "" for
// anything else.
QString nombre(const Json& valeur);

// The questionnaire with the proposal's new questions in a last section
// titled `titreSection` in the reference language, and how many were added;
// the questionnaire itself and 0 when none is.
std::pair<Questionnaire, int> fusionnerQuestionsIa(const Questionnaire& questionnaire, const Json& proposition,
                                                   const QString& titreSection);

}  // namespace tessamuro::questions_ia

// Names in the user's language of what a questionnaire is made of: the
// fourteen question kinds (with their icons), the study kinds, the languages a
// questionnaire can be written in, the fixed words printed on paper forms and
// the texts of the quality points.
//
// The table of question kinds is the one place that lists them: the model,
// the editor, the template preview and the printed forms all read it.
//
// Every function takes the interface messages in force and answers in French
// exactly when they are the French messages. Language names do not depend on
// the interface: each is written in its own language.
#pragma once

#include "l10n/app_localizations.h"
#include "questionnaire/controles.h"

#include <QMap>
#include <QString>

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace tessamuro {

// One question kind. `icone` is the name of its Material icon; `aDesReponses`
// marks the kinds that carry proposed answers, `estChoix` the single and
// multiple choices, the only kinds an "other" answer and a filter can use.
struct TypeQuestion {
  const char* code;
  QString (AppLocalizations::*nom)() const;
  const char* icone;
  bool aDesReponses;
  bool estChoix;
};

// The fixed words of a printed questionnaire, in the interface language (not
// the questionnaire's): a form printed in Wolof from a French interface still
// reads "Consigne" and "Page 1 sur 2".
struct LibellesSortie {
  QString oui;
  QString non;
  QString realiseAvec;
  QString consigne;
  QString precisez;
  QString rang;
  QString obligatoire;
  QString aRelever;
  QString signature;
  // (questionnaire code, version) → "Questionnaire TM-3F2A · version 4".
  std::function<QString(const QString&, qint64)> pied;
  // (page, page count) → "Page 1 sur 2".
  std::function<QString(qint64, qint64)> page;
  // Copy number, padded to three digits and never cut: "Exemplaire n° 007".
  std::function<QString(qint64)> exemplaire;
  // (question reference, answer label, egal) → "Si Q3 ≠ Non".
  std::function<QString(const QString&, const QString&, bool)> filtre;
  // Names of the kinds that cannot be answered on paper: gps, photo, audio.
  QMap<QString, QString> nomsTypes;
};

// A language a questionnaire can be written in, named in its own language.
struct LangueQuestionnaire {
  QString code;
  QString nom;
};

namespace types {

// The fourteen kinds, in their fixed order (the order the editor offers them).
std::span<const TypeQuestion> typesQuestion();
// The kind of a code; none for a code outside the fourteen.
const TypeQuestion* typeQuestion(const QString& code);
// The kind's name; a code outside the fourteen is named by itself.
QString nomType(const AppLocalizations& messages, const QString& code);
// The name of the kind's Material icon; a question mark in a circle for a code
// outside the fourteen.
QString iconeType(const QString& code);
// Whether the kind carries proposed answers; false outside the fourteen.
bool aDesReponses(const QString& code);
// Whether the kind is a single or multiple choice; false outside the fourteen.
bool estChoix(const QString& code);
// The study kind's name; "" and any unknown value are "not specified".
QString nomGenre(const AppLocalizations& messages, const QString& genre);

// The seventeen languages, in the order the editor offers them.
const std::vector<LangueQuestionnaire>& languesQuestionnaire();
// The language's own name, or the code itself for a language outside the table.
QString nomLangue(const QString& code);

LibellesSortie libellesSortie(const AppLocalizations& messages);

// The title ("Q" and the number first) and the advice of a quality point.
std::pair<QString, QString> textesDuPoint(const AppLocalizations& messages, const PointQualite& point);

}  // namespace types

}  // namespace tessamuro

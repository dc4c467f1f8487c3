// Writing a text with the AI: the instructions of the questionnaire's
// introduction and consent, the summary of a questionnaire given as context,
// and the request that turns an instruction, a draft and a context into a
// written text.
#pragma once

#include "serveur/ia.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

struct Questionnaire;

namespace redaction_ia {

// Longest context sent, in characters; a longer one is cut and ends with "…".
inline constexpr int longueurContexte = 60000;

QString consignePresentation(const QString& langue);
QString consigneConsentement(const QString& langue);

// The number of questions, the title, the section titles and the texts of
// the first 120 questions, one per line, read in `langue`.
QString resumeQuestionnaire(const Questionnaire& questionnaire, const QString& langue);

// The context of a coded passage's memo, in French: project, code (and its
// theme), the code's definition, document, the passage, then at most 12 other
// passages of the same code.
QString contexteMemo(const QStringList& autresPassages, const QString& code, const QString& definition,
                     const QString& document, const QString& passage, const QString& projet,
                     const QString& theme);

// Asks for a writing task; the draft, when not blank, goes with the
// instruction. Gives the answer as plain paragraphs; an empty answer fails
// with the refusal `indisponible`.
QCoro::Task<QString> redigerAvecIa(ServiceIa& ia, QString texteActuel, QString consigne, QString contexte,
                                   std::optional<QString> projetId, bool tableaux = false);

}  // namespace redaction_ia
}  // namespace tessamuro

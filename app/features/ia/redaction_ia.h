// Writing a text with the AI: the instructions of the questionnaire's
// introduction and consent, the summary of a questionnaire given as context,
// and the request that turns an instruction, a draft and a context into a
// written text.
#pragma once

#include "serveur/ia.h"
#include "systeme/document.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace tessamuro {

class FichierProjet;
struct Questionnaire;

namespace redaction_ia {

// Longest context sent, in characters; a longer one is cut and ends with "…".
inline constexpr int longueurContexte = 60000;

QString consignePresentation(const QString& langue);
QString consigneConsentement(const QString& langue);

// The number of questions, the title, the section titles and the texts of
// the first 120 questions, one per line, read in `langue`.
QString resumeQuestionnaire(const Questionnaire& questionnaire, const QString& langue);

// The instruction for one part of a report, in French: the kind of document
// from the template, and what the part holds from keywords of its id and title.
QString consignePartieRapport(const QString& id, const QString& modele, bool citeResultats, const QString& titre);

// Composed blocks as plain text for the AI: headings (a blank line before
// each but the first), paragraphs without the notes, tables cell by cell,
// figures by their caption.
QString texteDesBlocs(const std::vector<Bloc>& blocs);

// What the AI is told of a project, in French: its name, the kind of study,
// the questionnaire's outline (at most 120 lines), the sampling plan and the
// interviews received. The file is open and stays so.
QString faitsDuProjet(FichierProjet& fichier, const QString& nomProjet);

// Asks whether the AI may replace a text that is not blank; true only when
// the user chooses "Remplacer".
bool remplacerTexte(QWidget* parent);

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

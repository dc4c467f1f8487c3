// The full export of a project, for someone without the program: one ZIP
// archive (a read-me, the data as a workbook and CSV, the blank
// questionnaire, the method log, the sampling plan, one PDF sheet per
// interview and every attachment) or one PDF (a cover and the same sheets).
//
// The export only reads the project. What is made to be passed on keeps out
// what the data table keeps out: a respondent who refused consent gets a
// sheet with no answers, and its attachments are left out.
#pragma once

#include "donnees/plan_export.h"
#include "projet/fichier_projet.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro {

// The words the export writes, in the caller's language.
struct MotsExportComplet {
  QString entretienNumero, enqueteur, debut, fin, positionGps, origine, aucuneReponse, brouillon,
      consentementRefuse, entretiens, variables, exporteLe, journal, plan, aucunPlan, lisezMoi;
  MotsExport donnees;
};

// The blank questionnaire's files for the archive; an empty one is left out.
struct DocumentsQuestionnaire {
  QByteArray pdf, docx, xlsform;
};

// The export of an open project into a file: (file, words, bold font,
// regular font, the questionnaire's files for the archive or none for the
// PDF, the file to write). It runs on a worker, on a handle opened there.
// The application gives it to the home screen.
using ExporteurComplet =
    std::function<void(FichierProjet&, const MotsExportComplet&, const QByteArray& grasse, const QByteArray& normale,
                       const std::optional<DocumentsQuestionnaire>& documents, const QString& cible)>;

namespace export_complet {

// A name safe as a file or folder name on every system: the characters
// < > : / \ | ? *, the double quote and controls become spaces, runs of white
// space one space, trimmed; cut to 60 UTF-16 units (59 rather than split a
// surrogate pair), then trailing dots and spaces removed; `parDefaut` when
// nothing is left or the name begins with ".".
QString nomSur(const QString& texte, const QString& parDefaut = QStringLiteral("Projet"));

// A time in local time as "2024-03-05 14:30".
QString date(const QDateTime& moment);

// The ZIP archive. Throws what reading the project or writing a file throws
// (ErreurProjet, mise_en_page::ErreurMiseEnPage); nothing is written anywhere.
// The sheets' PDFs are made on every core.
QByteArray exporterProjetComplet(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                                 const QByteArray& normale, const DocumentsQuestionnaire& documents);
// The same archive streamed into a temporary file beside `cible`, renamed to
// `cible` once complete, so that memory does not grow with the project; a
// failure (std::filesystem::filesystem_error for the file itself) leaves
// neither file.
void ecrireProjetComplet(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                         const QByteArray& normale, const DocumentsQuestionnaire& documents, const QString& cible);

// The PDF: a cover, then one sheet per interview, each from a new page.
QByteArray exporterProjetPdf(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                             const QByteArray& normale);
// The same written to `cible` as the archive is.
void ecrireProjetPdf(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                     const QByteArray& normale, const QString& cible);

// Both as one ExporteurComplet: the archive when documents are given.
void exporter(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse, const QByteArray& normale,
              const std::optional<DocumentsQuestionnaire>& documents, const QString& cible);

}  // namespace export_complet

}  // namespace tessamuro

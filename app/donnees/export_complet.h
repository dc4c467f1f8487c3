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

// The export of an open project: (file, words, bold font, regular font, the
// questionnaire's files for the archive or none for the PDF) to the bytes
// of the ZIP or of the PDF. The application gives it to the home screen.
using ExporteurComplet = std::function<QByteArray(FichierProjet&, const MotsExportComplet&, const QByteArray& grasse,
                                                  const QByteArray& normale,
                                                  const std::optional<DocumentsQuestionnaire>& documents)>;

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
QByteArray exporterProjetComplet(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                                 const QByteArray& normale, const DocumentsQuestionnaire& documents);

// The PDF: a cover, then one sheet per interview, each from a new page.
QByteArray exporterProjetPdf(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                             const QByteArray& normale);

// Both as one ExporteurComplet: the archive when documents are given.
QByteArray exporter(FichierProjet& fichier, const MotsExportComplet& mots, const QByteArray& grasse,
                    const QByteArray& normale, const std::optional<DocumentsQuestionnaire>& documents);

}  // namespace export_complet

}  // namespace tessamuro

// The project workspace's side of the questionnaire editor: the editor state
// made over a project file (each write opens the file, writes and closes it
// again, also on failure), the logo readers of the preview, the status line
// of the questionnaire, and the actions the workspace hands to the layouts
// (opening a question or the findings on their own page, preview, print).
//
// Pages are shown and closed through the two functions the workspace gives:
// `montrer` takes a new page, `fermer` closes the page on top.
#pragma once

#include "appareil.h"
#include "features/questionnaire/apercu_impression_page.h"
#include "features/questionnaire/editeur_etat.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessamuro {

class ServiceIa;

namespace espace_editeur {

struct Source {
  QString chemin;  // the project file
  Questionnaire questionnaire;
  int version = 0;
  ServiceIa* ia = nullptr;
  // Only when the workspace shares the project through the backend.
  std::optional<QString> projetId;
  Appareil* appareil = nullptr;
  // Told the published version after each save.
  std::function<void(int)> versionPubliee;
  // The folder whose question bank the editor uses; empty: the one holding the file.
  QString dossierBanque;
};

// Reads the study kind and the locked sections (one short opening each) and
// makes the editor state over the bank of `dossierBanque`.
// Throws ErreurProjet when the file cannot be opened.
std::unique_ptr<EditeurEtat> creerEditeur(Source source);

// The logo attachment of the project file, opened for that one read.
LecteurLogo lecteurLogo(const QString& chemin);
// Stores a chosen image as an "image" attachment of the project file.
EnregistreurLogo enregistreurLogo(const QString& chemin);

// "Version 3, publiée · enregistré à 14:05 · 12 questions".
QString etatDuQuestionnaire(const EditeurEtat& etat, int versionPubliee);

using Montrer = std::function<void(QWidget* page)>;

// A question of a locked section gets the locked-section message; any
// other is opened and edited on its own page.
void ouvrirQuestion(QWidget* contexte, EditeurEtat& etat, const QString& questionId, const Montrer& montrer,
                    const std::function<void()>& fermer);
// A question of a locked section gets the locked-section message; any
// other becomes the editor's selected question, shown in place (true).
bool selectionnerQuestion(QWidget* contexte, EditeurEtat& etat, const QString& questionId);
// The findings page; its "view the question" closes it, then opens the question.
void ouvrirPoints(EditeurEtat& etat, const Montrer& montrer, const std::function<void()>& fermer,
                  std::function<void(const QString&)> ouvrirQuestion);
// Saves pending changes, then shows the preview page.
void apercu(EditeurEtat& etat, ApercuPage::Parametres parametres, const Montrer& montrer,
            const std::function<void()>& fermer);

// The name given to the printer: the title in `langue` without the
// characters file names cannot hold, else the project's name.
QString nomDocument(const Questionnaire& questionnaire, const QString& langue, const QString& nomProjet);
// Saves pending changes, makes the questionnaire's PDF and hands it to the
// device's print service; a failure is told in one sentence.
QCoro::Task<> imprimerQuestionnaire(QWidget* contexte, EditeurEtat& etat, Appareil& appareil, LecteurLogo lireLogo,
                                    QString nomProjet, QString idProjet, bool questionnaireSeul);

}  // namespace espace_editeur

}  // namespace tessamuro

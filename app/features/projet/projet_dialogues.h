// The dialogs of the project page's questionnaire and collection actions,
// each modal over the page and answered in the language in force.
#pragma once

#include "questionnaire/modeles_prets.h"

#include <optional>

class QWidget;

namespace tessamuro::projet_dialogues {

// The ready-made templates by category; none when cancelled.
std::optional<ModelePret> choisirUnModele(QWidget* parent);
// A standalone questionnaire is published only once in a project: true to
// turn it into one (offered only when `projetPossible`).
bool confirmerPublierSeul(QWidget* parent, bool projetPossible);
// True to publish `version`, with `points` findings still open.
bool confirmerPublication(QWidget* parent, int version, int points);
// Says that a questionnaire without questions cannot be published.
void direAucuneQuestion(QWidget* parent);

}  // namespace tessamuro::projet_dialogues

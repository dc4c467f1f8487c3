// The dialog that corrects one answer of a filled questionnaire: a drop-down,
// tick rows or a text field by the question's kind, preselected from the
// stored value (never by matching readable labels, which depend on the
// interview's language and may have changed since), and the validation that
// turns the user's choice into the new stored value.
#pragma once

#include "questionnaire/modele.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

class QWidget;

namespace tessamuro {

namespace correction {

// The kinds whose answer the dialog corrects.
bool corrigeable(const QString& genre);

// The state of the dialog's control: the selected value (a code or a scale
// point as text), the ticked codes in stored order and the field's text.
struct Saisie {
  std::optional<QString> choix;
  QStringList coches;
  QString champ;
};

// The starting state: from the stored value for the choices and the scale,
// the readable answer in the field for the kinds typed as text.
Saisie depart(const Question& question, const QString& reponse, const Json& valeur);

// The points a scale without proposed answers offers, as texts.
QStringList pointsEchelle(const Question& question);

// The new stored value (null removes the answer), or the error text that
// keeps the dialog open.
std::expected<Json, QString> valider(const Question& question, const Saisie& saisie);

// Opens the dialog and completes with the new value, or none when it is
// cancelled or closed another way.
QCoro::Task<std::optional<Json>> demander(QWidget* parent, Question question, int numero, QString reponse,
                                          Json valeur);

}  // namespace correction

}  // namespace tessamuro

// The questions an assistant's answer proposes, shown read-only inside the
// answer: a count, the section headings when there are several sections,
// and one numbered card per question with its kind, whether it depends on
// an earlier answer, its text, rows, answers, bounds, instruction and note,
// all in the interface language. It holds no state and offers no action:
// the answer's buttons add the questions.
#pragma once

#include "systeme/json_souple.h"

#include <QWidget>

namespace tessamuro {

class QuestionsProposees : public QWidget {
  Q_OBJECT

 public:
  explicit QuestionsProposees(const Json& proposition, QWidget* parent = nullptr);
};

}  // namespace tessamuro

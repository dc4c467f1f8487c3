// The section of the store for the questionnaire's saved states as numbered
// versions, and the project's questionnaire variables kept in step with it
// in the same transaction. Before the first publication variable names
// follow the current numbering of the questions; from then on a question
// keeps the number its variables carry, so that data already collected keeps
// its column names.
#pragma once

#include "projet/section_projet.h"
#include "questionnaire/modele.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace tessamuro {

class VersionsQuestionnaire : public SectionProjet {
 public:
  explicit VersionsQuestionnaire(FichierProjet& fichier) : SectionProjet(fichier) {}

  // Stores the questionnaire as the newest version and keeps the questionnaire
  // variables in step, in one transaction.
  void enregistrerQuestionnaire(const Questionnaire& questionnaire,
                                const QHash<QString, int>& numeros = {});
  int versionDuQuestionnaire();
  int versionPubliee();
  bool aPublier();
  // Throw ErreurProjet (abime) when the stored text is not a questionnaire.
  std::optional<Questionnaire> questionnaire();
  std::optional<Questionnaire> questionnairePublie();
  // Throws ErreurProjet (valeurInvalide) when there is no version.
  // With `attendu`, refuses (valeurInvalide) when the newest version is not
  // that questionnaire: a save that failed must not let an older text go out.
  int publierQuestionnaire(const Questionnaire* attendu = nullptr);
  bool recevoirVersionPubliee(int version, const Questionnaire& questionnaire,
                              const QHash<QString, int>& numeros = {});
  QHash<QString, int> numerosDesQuestions();
  QHash<QString, QString> variablesParQuestion();
  QDateTime questionnaireModifieLe();
};

}  // namespace tessamuro

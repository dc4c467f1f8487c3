// The dialog that renames a project, from its card on the home screen or from
// the project page: the name field and its check, then Rename or Cancel.
#pragma once

#include "design/dialogue.h"

#include <QString>

#include <optional>

namespace tessamuro {

class TmChamp;
class TmControleurTexte;

class RenommerDialogue : public TmDialogue {
  Q_OBJECT
 public:
  RenommerDialogue(const QString& nom, QWidget* parent);
  void valider();
  TmChamp* champ() const { return champ_; }
  TmControleurTexte* saisie() const { return saisie_; }
  const std::optional<QString>& resultat() const { return resultat_; }

 private:
  TmControleurTexte* saisie_;
  TmChamp* champ_;
  std::optional<QString> resultat_;
};

namespace dialogue_nouveau {
// The new name, trimmed; none when cancelled, blank or unchanged.
std::optional<QString> demanderNouveauNom(QWidget* parent, const QString& nom);
}  // namespace dialogue_nouveau

}  // namespace tessamuro

#include "projet/section_projet.h"

#include "projet/fichier_projet.h"

namespace tessamuro {

SectionProjet::SectionProjet(FichierProjet& fichier) : fichier_(fichier), base_(fichier.base()) {}

void SectionProjet::refuser(const QString& message) {
  throw ErreurProjet(RaisonErreurProjet::valeurInvalide, message);
}

void SectionProjet::transaction(const std::function<void()>& action) { fichier_.transaction(action); }

void SectionProjet::marquerModifie() { fichier_.marquerModifie(); }

void SectionProjet::inscrireAuJournal(const QString& action, const Json& detail) {
  fichier_.inscrireAuJournal(action, detail);
}

void SectionProjet::inscrireAuJournal(std::optional<sqlite::Requete>& instruction, const QString& action,
                                      const Json& detail) {
  fichier_.inscrireAuJournal(instruction, action, detail);
}

}  // namespace tessamuro

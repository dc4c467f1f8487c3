/*
 * Gives refusals of the project store their wording: nomRaison supplies the name that texte joins
 * to the message, while texteErreurProjet chooses the sentence a screen shows.
 */
#include "projet/erreur_projet.h"

#include "l10n/app_localizations.h"

namespace tessamuro {

QString nomRaison(RaisonErreurProjet raison) {
  switch (raison) {
    case RaisonErreurProjet::introuvable: return QStringLiteral("introuvable");
    case RaisonErreurProjet::pasUnProjet: return QStringLiteral("pasUnProjet");
    case RaisonErreurProjet::protege: return QStringLiteral("protege");
    case RaisonErreurProjet::motDePasseFaux: return QStringLiteral("motDePasseFaux");
    case RaisonErreurProjet::versionPlusRecente: return QStringLiteral("versionPlusRecente");
    case RaisonErreurProjet::abime: return QStringLiteral("abime");
    case RaisonErreurProjet::elementInconnu: return QStringLiteral("elementInconnu");
    case RaisonErreurProjet::dejaPresent: return QStringLiteral("dejaPresent");
    case RaisonErreurProjet::valeurInvalide: return QStringLiteral("valeurInvalide");
    case RaisonErreurProjet::occupe: return QStringLiteral("occupe");
  }
  // Reached only by a value outside the enumeration; with no default case, a compiler that checks
  // switches can report a reason left out above.
  return {};
}

QString texteErreurProjet(const AppLocalizations& messages, RaisonErreurProjet raison, const QString& sinon) {
  return raison == RaisonErreurProjet::occupe ? messages.projetOuvertAilleurs() : sinon;
}

// quoi_ is built last because texte() reads raison_ and message_, which the class declares before
// it; what() can then return a pointer that lives as long as the error.
ErreurProjet::ErreurProjet(RaisonErreurProjet raison, const QString& message, bool disquePlein)
    : raison_(raison), message_(message), disquePlein_(disquePlein), quoi_(texte().toStdString()) {}

QString ErreurProjet::texte() const {
  return QStringLiteral("ErreurProjet(%1) : %2").arg(nomRaison(raison_), message_);
}

}  // namespace tessamuro

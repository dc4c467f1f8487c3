/*
 * Gives each text in its French or English form, chosen by `texteIu` at the time of the call.
 */
#include "features/compte/textes_compte.h"

#include "l10n/texte_iu.h"

namespace tessamuro::textes_compte {

QString longueurMotDePasse() {
  // The 10 is written out in both languages and not taken from `minimumMotDePasse`: a new value
  // there must be carried here and into `aideMotDePasse`.
  return texteIu("Le mot de passe doit compter au moins 10 caractères.",
                 "The password must be at least 10 characters long.");
}

QString aideMotDePasse() { return texteIu("Au moins 10 caractères.", "At least 10 characters."); }

QString afficherMotDePasse() { return texteIu("Afficher le mot de passe", "Show password"); }

QString masquerMotDePasse() { return texteIu("Masquer le mot de passe", "Hide password"); }

QString nomVide() { return texteIu("Indiquez votre nom.", "Enter your name."); }

QString nomComplet() { return texteIu("Nom complet", "Full name"); }

QString retour() { return texteIu("Retour", "Back"); }

}  // namespace tessamuro::textes_compte

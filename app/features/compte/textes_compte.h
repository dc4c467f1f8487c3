// The sentences that the sign-in screen and the account screen share, in the
// language in force.
#pragma once

#include <QString>

namespace tessamuro::textes_compte {

// The fewest characters (UTF-16 code units) a new password may have.
inline constexpr int minimumMotDePasse = 10;

QString longueurMotDePasse();  // the error of a password too short
QString aideMotDePasse();      // the help line under a new password
QString afficherMotDePasse();  // the tooltips of the show/hide button
QString masquerMotDePasse();
QString nomVide();             // the error of a blank name
QString nomComplet();          // the label of the name field
QString retour();              // the tooltip of the back arrow

}  // namespace tessamuro::textes_compte

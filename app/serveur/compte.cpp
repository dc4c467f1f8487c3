/*
 * Gives the backend's settings as set in the build and turns the kinds of failure into text: a
 * member name for the error's fixed text form, and a sentence in the user's language for the
 * screens. An error builds its full text once, when it is constructed, from its kind and message.
 * The two sentence functions share some sentences but differ in the kinds they single out.
 */
#include "serveur/compte.h"

#include "l10n/app_localizations.h"
#include "systeme/construction.h"

#include <utility>

namespace tessamuro {

bool ConfigServeur::estComplete() const {
  return adresse.startsWith(QLatin1String("https://"));
}

ConfigServeur ConfigServeur::duBuild() {
  return {.adresse = QStringLiteral(TESSAMURO_SERVEUR_ADRESSE),
          .cle = QStringLiteral(TESSAMURO_SERVEUR_CLE)};
}

// The switch has no default, so a compiler can warn when a new kind is added without a name; the
// return after it serves values outside the enumeration.
QString nomGenre(GenreErreur genre) {
  switch (genre) {
    case GenreErreur::horsLigne: return QStringLiteral("horsLigne");
    case GenreErreur::identifiants: return QStringLiteral("identifiants");
    case GenreErreur::nonConfirme: return QStringLiteral("nonConfirme");
    case GenreErreur::tropEssais: return QStringLiteral("tropEssais");
    case GenreErreur::dejaUtilisee: return QStringLiteral("dejaUtilisee");
    case GenreErreur::codeFaux: return QStringLiteral("codeFaux");
    case GenreErreur::motDePasseFaible: return QStringLiteral("motDePasseFaible");
    case GenreErreur::nonConfigure: return QStringLiteral("nonConfigure");
    case GenreErreur::introuvable: return QStringLiteral("introuvable");
    case GenreErreur::refuse: return QStringLiteral("refuse");
    case GenreErreur::sessionFinie: return QStringLiteral("sessionFinie");
    case GenreErreur::autre: return QStringLiteral("autre");
  }
  return QStringLiteral("autre");
}

// `quoi_` comes last because texte() reads the kind and the message, which must be set by then.
// Building it here lets what() return a pointer without allocating.
ErreurServeur::ErreurServeur(GenreErreur genre, QString message, int statut, QString code)
    : genre_(genre),
      message_(std::move(message)),
      statut_(statut),
      code_(std::move(code)),
      quoi_(texte().toStdString()) {}

QString ErreurServeur::texte() const {
  return QStringLiteral("ErreurServeur(") + nomGenre(genre_) + QStringLiteral(", ") + message_ +
         QLatin1Char(')');
}

namespace serveur {

// Kinds without a sentence here, such as dejaUtilisee or refuse, get the general one.
QString texteErreur(const AppLocalizations& messages, GenreErreur genre) {
  switch (genre) {
    case GenreErreur::horsLigne: return messages.serveurHorsLigne();
    case GenreErreur::identifiants: return messages.serveurIdentifiants();
    case GenreErreur::tropEssais: return messages.serveurTropEssais();
    case GenreErreur::motDePasseFaible: return messages.serveurMotDePasseFaible();
    case GenreErreur::sessionFinie: return messages.serveurSessionFinie();
    case GenreErreur::nonConfigure: return messages.serveurNonConfigure();
    default: return messages.serveurAutre();
  }
}

// Unlike texteErreur this one has a sentence for refuse, while tropEssais or nonConfigure fall to
// the general one.
QString texteErreurEquipe(const AppLocalizations& messages, GenreErreur genre) {
  switch (genre) {
    case GenreErreur::horsLigne: return messages.serveurHorsLigne();
    case GenreErreur::sessionFinie: return messages.serveurSessionFinie();
    case GenreErreur::refuse: return messages.serveurRefuse();
    default: return messages.serveurAutre();
  }
}

}  // namespace serveur

}  // namespace tessamuro

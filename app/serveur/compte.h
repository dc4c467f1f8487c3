// The values that every backend client and account screen shares: the backend
// settings of the build, the signed-in user, and the one error of every backend
// call with its kind and its sentence.
// Rules kept: backend clients exist only for an address that begins with
// "https://" (a bearer token never travels in clear); an error's text form
// carries the server's code and text but never a token or a password.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tessamuro {

class AppLocalizations;

// The hosted backend this build talks to. Both values are settings of the
// build (TESSAMURO_SERVEUR_ADRESSE and TESSAMURO_SERVEUR_CLE), empty by default.
struct ConfigServeur {
  // The base address: "https://", a host, no path and no trailing slash;
  // request paths beginning with "/" are appended to it.
  QString adresse;
  // The publishable key, sent with every request. Not a secret, but not
  // written to logs either.
  QString cle;

  // True when the address begins with "https://"; otherwise no request is sent.
  bool estComplete() const;

  // The values given to the build.
  static ConfigServeur duBuild();
  // Whether this build has a backend: the test every screen makes before
  // saying that this version is not connected.
  static bool complete() { return duBuild().estComplete(); }
};

// The signed-in user, as the backend describes him. Fields the backend does
// not give are empty.
struct Session {
  QString id;
  QString email;
  QString nom;
  QString metier;

  friend bool operator==(const Session&, const Session&) = default;
};

// Why a backend call failed. Never stored or sent: only its member name
// travels, in the error's text form.
enum class GenreErreur {
  horsLigne,         // unreachable: no connection, time-out, TLS, 5xx without an application code
  identifiants,      // wrong e-mail address or password
  nonConfirme,       // e-mail address not confirmed yet
  tropEssais,        // too many requests
  dejaUtilisee,      // already exists (address registered, duplicate row)
  codeFaux,          // e-mailed code wrong or expired
  motDePasseFaible,  // password refused
  nonConfigure,      // this build has no backend
  introuvable,       // what was asked for does not exist (any more)
  refuse,            // the server refused the action (rights)
  sessionFinie,      // nobody signed in, or the session ended on the server
  autre,
};

// The member name of a kind ("horsLigne").
QString nomGenre(GenreErreur genre);

// The exception of every backend call. `message()` is the HTTP status, the
// server's code and its text separated by single blanks for a refused reply;
// the transport's message, or "délai dépassé", for a transport failure; empty
// for the failures the client raises itself.
class ErreurServeur : public std::exception {
 public:
  ErreurServeur(GenreErreur genre, QString message, int statut = 0, QString code = {});

  GenreErreur genre() const { return genre_; }
  const QString& message() const { return message_; }
  // The HTTP status of a refused reply, 0 for any other failure.
  int statut() const { return statut_; }
  // The server's error code of a refused reply ("PGRST303", "bad_jwt"), or empty.
  const QString& code() const { return code_; }

  // "ErreurServeur(" + the kind's member name + ", " + the message + ")";
  // clients search it for server codes, so its form is fixed.
  QString texte() const;
  const char* what() const noexcept override { return quoi_.c_str(); }

 private:
  GenreErreur genre_;
  QString message_;
  int statut_;
  QString code_;
  std::string quoi_;
};

namespace serveur {

// The one sentence of a failed server action in the language of `messages`,
// as the account screens show it; screens with a sentence of their own for a
// kind (a duplicate member, a refused right) test that kind first.
QString texteErreur(const AppLocalizations& messages, GenreErreur genre);
// The sentence of a failed team action (a message, an invitation answered, a
// shared project fetched): no connection, an ended session, a refused right,
// else the general failure.
QString texteErreurEquipe(const AppLocalizations& messages, GenreErreur genre);

}  // namespace serveur

}  // namespace tessamuro

// The one error of the project store: a reason, compared and shown by its name,
// and a French message. Screens map reasons to their own sentences.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace tessamuro {

class AppLocalizations;

enum class RaisonErreurProjet {
  introuvable,         // the file, or a row, no longer exists
  pasUnProjet,         // the file is not a project file
  protege,             // the file is encrypted and no password is known
  motDePasseFaux,      // the password does not open the file
  versionPlusRecente,  // the file's format is newer than this program reads
  abime,               // the file is damaged, or SQLite fails while opening or re-keying it
  elementInconnu,      // the file carries a view, trigger or index the program does not create
  dejaPresent,         // the file or project is already there
  valeurInvalide,      // a value is refused, or SQLite refuses a change inside a transaction
  occupe,              // another program keeps the file locked longer than the store waits
};

// The member's name: "introuvable", "pasUnProjet", ...
QString nomRaison(RaisonErreurProjet raison);

// A screen's sentence for a refusal: the one every screen says alike for a
// file another program holds (occupe), else `sinon`, the screen's own
// sentence for what it was doing.
QString texteErreurProjet(const AppLocalizations& messages, RaisonErreurProjet raison, const QString& sinon);

class ErreurProjet : public std::exception {
 public:
  ErreurProjet(RaisonErreurProjet raison, const QString& message, bool disquePlein = false);
  RaisonErreurProjet raison() const { return raison_; }
  // Whether the change was refused because the disk is full: screens name
  // that cause rather than their own sentence.
  bool disquePlein() const { return disquePlein_; }
  const QString& message() const { return message_; }
  // "ErreurProjet(" reason ") : " message.
  QString texte() const;
  const char* what() const noexcept override { return quoi_.c_str(); }

 private:
  RaisonErreurProjet raison_;
  QString message_;
  bool disquePlein_;
  std::string quoi_;
};

}  // namespace tessamuro

// Reading the stored answers of many respondents at once, for the data table.
// One scan of a large answer table is most of the time of reading a project,
// so the respondents are split into ranges of identifiers, each read by its own
// read-only connection in its own thread (an encrypted file is opened with the
// password remembered for it). Inside an open transaction, whose changes only
// the file's own connection sees, everything is read on that connection.
#pragma once

#include <QStringList>

#include <functional>
#include <span>
#include <string_view>

namespace tessamuro {

class FichierProjet;

namespace lecture_reponses {

// One stored answer as SQLite holds it, valid during the call only.
struct ValeurBrute {
  enum class Genre { nul, entier, reel, texte };
  Genre genre = Genre::nul;
  qint64 entier = 0;
  double reel = 0;
  std::string_view utf8;  // a text (bytes, which no writer stores, as text)
};

// Called once for each respondent and variable with at least one answer, with
// the answers in rank order; `repondant` and `variable` are indexes in the
// lists given to lire.
using Lecteur = std::function<void(qsizetype repondant, qsizetype variable, std::span<const ValeurBrute> valeurs)>;

// The identifiers of the respondents that count (live, complete, consent not
// refused), in the order the file compares them: the order their answers
// are read in.
QStringList repondantsComptes(FichierProjet& fichier);

// Reads the answers of `repondants` to `variables` (identifiers; other rows
// are skipped) in at most `parties` ranges at once. `lecteur` is called from
// several threads, all calls for one respondent from the same one. Meanwhile
// `pendant`, when given, runs on the calling thread and may use the file.
// The first error is thrown once every range has stopped.
void lire(FichierProjet& fichier, const QStringList& repondants, const QStringList& variables, int parties,
          const Lecteur& lecteur, const std::function<void()>& pendant = {});

}  // namespace lecture_reponses

}  // namespace tessamuro

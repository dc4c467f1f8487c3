// Rows added by the thousand in the followed tables, with the undo
// history's triggers off while they are written (see projet/historique.h).
#pragma once

#include "projet/base_sqlite.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tessamuro::historique {

// Rows added by the thousand (an import) with the undo triggers off: at
// `terminer` the undo statements of every row added meanwhile to `tables`
// are written in one statement per table, each with the very text its insert
// trigger writes (a trigger run per row costs seconds at a hundred thousand
// rows), filed at once, with the statements pending before them, into the
// action a filing would put them in (see rangerAction). They follow the
// table's rowids, so the rows of one table come together rather than
// interleaved with those of the others; a return
// replays them in reverse all the same. Any other change of a followed table
// in between goes through `avecDeclencheurs`. Inside the caller's
// transaction: a failure before `terminer` rolls back the triggers' state too.
// When the triggers are off already, or a table's rowids have reached the
// end of their range, nothing is grouped and the triggers write as usual.
class AjoutsGroupes {
 public:
  AjoutsGroupes(sqlite::Connexion& base, const QStringList& tables);
  AjoutsGroupes(const AjoutsGroupes&) = delete;
  AjoutsGroupes& operator=(const AjoutsGroupes&) = delete;

  template <class F>
  void avecDeclencheurs(F&& changement) {
    reprendreDeclencheurs(true);
    changement();
    reprendreDeclencheurs(false);
  }
  void terminer();

 private:
  void reprendreDeclencheurs(bool actifs);

  sqlite::Connexion& base_;
  std::vector<std::pair<QString, qint64>> depuis_;  // table, its last rowid before
  std::vector<std::pair<QString, QString>> retires_;  // insert triggers taken out meanwhile: name, text
  bool groupes_ = false;
};

}  // namespace tessamuro::historique

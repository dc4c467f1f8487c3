// The undo history kept inside the project file. Triggers on the followed
// tables make SQLite itself write, in the same statement and transaction, the
// statement that reverses each row change; the program never computes an
// inverse. Pending statements are filed into actions; a return replays the
// stored statements newest first in one transaction. Because a project file
// may come from elsewhere, a replayed statement may only change the followed
// tables, may not change the keys of `projet` the triggers never record, and
// may do only a bounded amount of work: anything else makes the file count as
// damaged and nothing changes.
#pragma once

#include "projet/base_sqlite.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessamuro {

// One undoable action, as the history page lists it.
struct ActionHistorique {
  qint64 id = 0;
  QDateTime date;
  // Table name to (operation "insert", "update" or "delete" to row count).
  QMap<QString, QMap<QString, qint64>> resume;
};

}  // namespace tessamuro

namespace tessamuro::historique {

// Where the file stood at a moment, for telling afterwards whether the
// respondents or their answers may have changed since: the highest number a
// reversing statement was given, the newest statement about table repondant
// or reponse, and the time of the last change. Every change of a followed
// table while the history is on adds a statement under a number never used
// before, and an undo removes the newest statements: the numbers say what
// happened in between.
struct Repere {
  qint64 dernier = 0;           // 0: no statement ever
  qint64 dernierReponses = 0;   // 0: none about respondents or answers
  QString modifieLe;
  // The newest action then and the updates of respondents and answers its
  // summary counted: what was filed into it since. Not compared: filing
  // the pending statements, as a closing does, changes them and no data.
  qint64 actionRecente = 0;
  qint64 misesAJourReponses = 0;

  friend bool operator==(const Repere& a, const Repere& b) {
    return a.dernier == b.dernier && a.dernierReponses == b.dernierReponses && a.modifieLe == b.modifieLe;
  }
};

// The twelve tables whose changes can be undone, in order.
const QStringList& tablesSuivies();
// The five statements that bring format 1 to format 2, in order.
const QStringList& schemaHistorique();
// The 36 trigger names: for each followed table, insert, update, delete.
const QStringList& nomsDeclencheurs();

// Trigger name to trigger text, for the followed tables that exist in the
// file, in the order of nomsDeclencheurs. Throws ErreurProjet (abime) when a
// followed table has a column whose name is not a plain word: such a name
// would be written into the trigger's SQL.
QList<QPair<QString, QString>> declencheursAttendus(sqlite::Connexion& base);
// Drops and recreates every expected trigger.
void installerDeclencheurs(sqlite::Connexion& base);

// Files the pending statements into one action, merged with the newest one
// when it touched exactly the same tables less than 60 seconds before
// `maintenant`; keeps the newest 100 actions. Opens no transaction.
void rangerAction(sqlite::Connexion& base, const QString& maintenant);
// Every action, newest first.
QList<ActionHistorique> listerActions(sqlite::Connexion& base);
// Undoes action `action`, every later one and every pending statement, in one
// transaction; returns the number of actions undone. A stored statement that
// would do anything but change a followed table, that changes an unrecorded
// key of `projet`, or that runs far longer than any undo raises ErreurProjet
// (abime);
// another SQLite failure is passed on as ErreurSqlite. Either way nothing
// changes.
int historiqueRevenir(sqlite::Connexion& base, qint64 action);

// Where the file stands now (reads only).
Repere reperer(sqlite::Connexion& base);
// Whether the respondents or their answers may have changed since `avant`
// was taken on this file: a statement about them was added since (or the
// history is off, so that changes go unrecorded), or the newest one of
// `avant` is gone (undone, or the history trimmed or cleared), or one
// numbered since is gone (a second restoration of a row dropped at filing,
// or undone) while updates of respondents or answers were filed since into
// the action holding the newest one numbered before it, some of them not
// standing. False means that tables repondant and reponse hold what they
// held then. Reads only.
bool reponsesChangeesDepuis(sqlite::Connexion& base, const Repere& avant);

// Where the numbering of the reversing statements stood at a moment: the
// highest number ever given and the newest statement then standing. Taken
// before a read of the variables, for telling afterwards which ones may have
// changed since (variablesTouchees).
struct Numeros {
  qint64 dernier = 0;  // as Repere::dernier
  qint64 present = 0;  // 0: no statement stood

  friend bool operator==(const Numeros&, const Numeros&) = default;
};

// Where the numbering stands now (one query; reads only).
Numeros numeros(sqlite::Connexion& base);
// The identifiers of the variables whose row of table variable or whose
// categories may have changed since `avant` was taken on this file, among
// other texts: every quoted text of the statements about those tables
// numbered since (and, when one of those is gone, of the action that held
// the newest statement then). None when that cannot be told: the history
// off or one of the triggers of tables variable and modalite missing, the
// newest statement that stood then gone (an undo, a trimming, a clearing),
// or more than `plafond` statements to read. Reads only.
std::optional<QSet<QString>> variablesTouchees(sqlite::Connexion& base, const Numeros& avant, qint64 plafond = 10'000);

}  // namespace tessamuro::historique

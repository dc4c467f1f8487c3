// A small RAII layer over the SQLite C API of SQLCipher: a connection, a
// prepared statement with bound values, and a transaction guard. Rules kept:
// values only ever reach SQL through bound "?" parameters; every failure of
// SQLite is thrown as ErreurSqlite carrying SQLite's own message; a connection
// and a statement are released by their destructor on every path; a
// transaction guard that is not committed rolls back when it goes away.
// Another program may hold the file (a backup tool, a second program reading
// it): every connection waits for its locks a few seconds, and a lock still
// held then is ErreurProjet (occupe), never a raw SQLite error, so that the
// screens say so instead of calling the file damaged.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace tessamuro::sqlite {

// An error reported by SQLite: its extended result code and its message.
class ErreurSqlite : public std::runtime_error {
 public:
  ErreurSqlite(int code, const QString& message);
  int code() const { return code_; }
  const QString& message() const { return message_; }
  // Whether SQLite stopped because the disk is full ("database or disk is full").
  bool plein() const;

 private:
  int code_;
  QString message_;
};

// One SQL value: NULL, an integer, a real, a text or bytes.
class Valeur {
 public:
  Valeur() = default;
  Valeur(std::nullptr_t) {}
  Valeur(int v) : v_(qint64{v}) {}
  Valeur(qint64 v) : v_(v) {}
  Valeur(double v) : v_(v) {}
  Valeur(const QString& v) : v_(v) {}
  Valeur(const char* v) : v_(QString::fromUtf8(v)) {}
  Valeur(const QByteArray& v) : v_(v) {}

  bool estNul() const { return std::holds_alternative<std::monostate>(v_); }
  bool estEntier() const { return std::holds_alternative<qint64>(v_); }
  bool estReel() const { return std::holds_alternative<double>(v_); }
  bool estTexte() const { return std::holds_alternative<QString>(v_); }
  bool estOctets() const { return std::holds_alternative<QByteArray>(v_); }

  // Conversions as SQLite would make them for a column of that affinity:
  // NULL gives 0 or an empty text.
  qint64 entier() const;
  double reel() const;
  QString texte() const;
  QByteArray octets() const { return estOctets() ? std::get<QByteArray>(v_) : QByteArray(); }

  friend bool operator==(const Valeur&, const Valeur&) = default;

 private:
  std::variant<std::monostate, qint64, double, QString, QByteArray> v_;
};

// How long a connection waits for a lock held by another program before
// giving up; set for the connections opened afterwards. Five seconds by
// default; tests shorten it.
std::chrono::milliseconds attenteVerrou();
void reglerAttenteVerrou(std::chrono::milliseconds attente);

// A text, or NULL for none.
inline Valeur ouNul(const std::optional<QString>& texte) { return texte ? Valeur(*texte) : Valeur(); }

class Connexion;

// A prepared statement. Bind with lier (1-based), step with suivante, read
// the current row's columns (0-based), reset with reinitialiser to run it again.
class Requete {
 public:
  Requete(Connexion& connexion, const QString& sql);
  Requete(Requete&& autre) noexcept;
  Requete& operator=(Requete&&) = delete;
  Requete(const Requete&) = delete;
  ~Requete();

  Requete& lier(int position, const Valeur& valeur);
  // Binds UTF-8 text as it is, with no trip through QString; SQLite copies it.
  Requete& lierUtf8(int position, std::string_view utf8);
  // The same, read in place: for writers of many rows, whose bytes stay put
  // until the statement is finalised or the position bound again.
  Requete& lierUtf8EnPlace(int position, std::string_view utf8);
  Requete& lierTout(std::initializer_list<Valeur> valeurs);
  // Steps once: true when a row is there, false when the statement is done.
  bool suivante();
  // Steps to the end, ignoring rows.
  void executer();
  // Resets to run again; bindings stay until rebound.
  void reinitialiser();

  int nombreColonnes() const;
  QString nomColonne(int colonne) const;
  Valeur colonne(int colonne) const;
  bool estNul(int colonne) const;
  QString texte(int colonne) const;
  // A text column's UTF-8 bytes, valid until the next step or reset.
  std::string_view utf8(int colonne) const;
  qint64 entier(int colonne) const;
  double reel(int colonne) const;
  QByteArray octets(int colonne) const;

  sqlite3_stmt* brut() const { return instruction_; }

 private:
  [[noreturn]] void echec(int code) const;

  Connexion* connexion_;
  sqlite3_stmt* instruction_ = nullptr;
};

enum class ModeOuverture { lectureEcriture, creation, lecture };

class Connexion {
 public:
  // Opens the database at `chemin`; lectureEcriture never creates the file.
  static Connexion ouvrir(const QString& chemin, ModeOuverture mode);

  Connexion() = default;
  Connexion(Connexion&& autre) noexcept;
  Connexion& operator=(Connexion&& autre) noexcept;
  Connexion(const Connexion&) = delete;
  ~Connexion();

  bool ouverte() const { return base_ != nullptr; }
  // Closes now; later calls do nothing. Statements still alive are finalised
  // by SQLite when they go (sqlite3_close_v2).
  void fermer();

  // Runs one statement with its bound values, to its end.
  void executer(const QString& sql, std::initializer_list<Valeur> valeurs = {});
  Requete preparer(const QString& sql) { return Requete(*this, sql); }
  // The first column of the first row; NULL when there is no row.
  Valeur valeur(const QString& sql, std::initializer_list<Valeur> valeurs = {});

  // True while a transaction is open (SQLite's autocommit mode is off).
  bool dansTransaction() const;
  qint64 dernierIdInsere() const;
  qint64 lignesModifiees() const;

  sqlite3* brut() const { return base_; }
  // The error SQLite reports now on this connection.
  ErreurSqlite erreur(int code) const;
  // Throws that error, or ErreurProjet (occupe) when the file stayed locked
  // by another connection for the whole wait.
  [[noreturn]] void echouer(int code) const;

 private:
  explicit Connexion(sqlite3* base) : base_(base) {}
  sqlite3* base_ = nullptr;
};

// BEGIN IMMEDIATE at construction; COMMIT by valider(); ROLLBACK when
// destroyed without a commit, so that every exit that is not a commit leaves
// the file as it was.
class GardeTransaction {
 public:
  explicit GardeTransaction(Connexion& connexion);
  GardeTransaction(const GardeTransaction&) = delete;
  ~GardeTransaction();
  void valider();

 private:
  Connexion& connexion_;
  bool finie_ = false;
};

// Holds one read lock over a run of reads. Outside a transaction each
// statement takes SQLite's lock and drops it again, looking each time for a
// journal left by a crash and rereading the file's header: a few system
// calls per statement, which dominate opening a small file. Inside a
// transaction it does nothing. Ended by terminer() (or when destroyed), so
// that what follows may write or set connection options.
class LectureGroupee {
 public:
  explicit LectureGroupee(Connexion& connexion);
  LectureGroupee(const LectureGroupee&) = delete;
  ~LectureGroupee();
  void terminer();

 private:
  Connexion& connexion_;
  bool ouverte_ = false;
};

}  // namespace tessamuro::sqlite

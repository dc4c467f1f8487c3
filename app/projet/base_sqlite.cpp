/*
 * Wraps SQLite connections, statements, values and transactions in objects that release what they
 * hold and turn SQLite failures into exceptions. A Connexion owns the database handle; a Requete
 * prepares one statement on it, takes its bound values, is stepped row by row and finalizes the
 * statement when destroyed. Failures from preparing, binding or stepping end in
 * Connexion::echouer, which reads the connection's last error and throws. GardeTransaction and
 * LectureGroupee sit on top: each begins a transaction when built and rolls back on destruction
 * unless it was ended before.
 */
#include "projet/base_sqlite.h"

#include "projet/erreur_projet.h"

#include <sqlite3.h>

#include <atomic>
#include <utility>

namespace tessamuro::sqlite {

namespace {

// Lock wait in milliseconds shared by the whole process. Atomic, so one thread may change it while
// another opens a connection; being local to the function, it is ready at its first use whatever
// the initialisation order.
std::atomic<int>& attenteMs() {
  static std::atomic<int> ms{5000};
  return ms;
}

}  // namespace

std::chrono::milliseconds attenteVerrou() { return std::chrono::milliseconds(attenteMs().load()); }

// Takes effect for connections opened afterwards: ouvrir reads the wait once and hands it to
// SQLite.
void reglerAttenteVerrou(std::chrono::milliseconds attente) { attenteMs() = int(attente.count()); }

ErreurSqlite::ErreurSqlite(int code, const QString& message)
    : std::runtime_error(message.toStdString()), code_(code), message_(message) {}

// An SQL function that writes (sqlcipher_export) reports what stopped it as a
// plain SQLITE_ERROR carrying that failure's own text.
bool ErreurSqlite::plein() const {
  // The low byte is the primary code; the bits above it hold the extended detail, so masking
  // accepts every variant of a full disk.
  return (code_ & 0xff) == SQLITE_FULL ||
         ((code_ & 0xff) == SQLITE_ERROR && message_ == QLatin1String(sqlite3_errstr(SQLITE_FULL)));
}

// Converts leniently: 2.9 gives 2 and -2.9 gives -2, the text "12" gives 12, while text that is
// not a whole number ("2.5", "12a"), bytes and null give 0.
qint64 Valeur::entier() const {
  if (estEntier()) return std::get<qint64>(v_);
  if (estReel()) return static_cast<qint64>(std::get<double>(v_));
  if (estTexte()) return std::get<QString>(v_).toLongLong();
  return 0;
}

double Valeur::reel() const {
  if (estReel()) return std::get<double>(v_);
  if (estEntier()) return static_cast<double>(std::get<qint64>(v_));
  if (estTexte()) return std::get<QString>(v_).toDouble();
  return 0;
}

QString Valeur::texte() const {
  if (estTexte()) return std::get<QString>(v_);
  if (estEntier()) return QString::number(std::get<qint64>(v_));
  // Seventeen significant digits bring any double back exactly when parsed again, at the price of
  // longer text: 0.1 becomes 0.10000000000000001.
  if (estReel()) return QString::number(std::get<double>(v_), 'g', 17);
  if (estOctets()) return QString::fromUtf8(std::get<QByteArray>(v_));
  return {};
}

// --- Requete ---------------------------------------------------------------

Requete::Requete(Connexion& connexion, const QString& sql) : connexion_(&connexion) {
  if (!connexion.ouverte()) throw ErreurSqlite(SQLITE_MISUSE, QStringLiteral("connexion fermée"));
  const QByteArray texte = sql.toUtf8();
  const char* reste = nullptr;
  const int code = sqlite3_prepare_v2(connexion.brut(), texte.constData(), int(texte.size()),
                                      &instruction_, &reste);
  if (code != SQLITE_OK) {
    // The destructor does not run when a constructor throws, so each failing path here that holds
    // a statement finalizes it itself.
    sqlite3_finalize(instruction_);
    instruction_ = nullptr;
    connexion.echouer(code);
  }
  // One statement per request: a tail would be silently ignored otherwise.
  for (; reste && *reste; ++reste) {
    // SQLite leaves `reste` just after the first statement. "SELECT 1; " passes, "SELECT 1; SELECT
    // 2" stops at the second S, and a comment after the semicolon is refused too.
    if (*reste != ' ' && *reste != '\n' && *reste != '\t' && *reste != '\r' && *reste != ';') {
      sqlite3_finalize(instruction_);
      instruction_ = nullptr;
      throw ErreurSqlite(SQLITE_MISUSE, QStringLiteral("une seule instruction est attendue"));
    }
  }
  // Text holding only blanks or comments prepares without error but yields no statement.
  if (!instruction_) throw ErreurSqlite(SQLITE_MISUSE, QStringLiteral("instruction vide"));
}

// The source is left with a null statement, which sqlite3_finalize ignores, so the statement is
// finalized once.
Requete::Requete(Requete&& autre) noexcept
    : connexion_(autre.connexion_), instruction_(std::exchange(autre.instruction_, nullptr)) {}

Requete::~Requete() { sqlite3_finalize(instruction_); }

void Requete::echec(int code) const { connexion_->echouer(code); }

// Positions count from 1, as SQLite numbers parameters. A statement already stepped must go
// through reinitialiser before it is bound again, or SQLite refuses the binding.
Requete& Requete::lier(int position, const Valeur& valeur) {
  int code = SQLITE_OK;
  if (valeur.estNul()) {
    code = sqlite3_bind_null(instruction_, position);
  } else if (valeur.estEntier()) {
    code = sqlite3_bind_int64(instruction_, position, valeur.entier());
  } else if (valeur.estReel()) {
    code = sqlite3_bind_double(instruction_, position, valeur.reel());
  } else if (valeur.estTexte()) {
    const QByteArray utf8 = valeur.texte().toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, needed because `utf8` dies at the end
    // of this block.
    code = sqlite3_bind_text64(instruction_, position, utf8.constData(), utf8.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    const QByteArray octets = valeur.octets();
    // A zero-length BLOB stays a BLOB, not NULL.
    code = sqlite3_bind_blob64(instruction_, position, octets.isEmpty() ? "" : octets.constData(),
                               octets.size(), SQLITE_TRANSIENT);
  }
  if (code != SQLITE_OK) echec(code);
  return *this;
}

Requete& Requete::lierUtf8(int position, std::string_view utf8) {
  // A null data pointer would bind NULL; the "" keeps an empty view an empty text.
  const int code = sqlite3_bind_text64(instruction_, position, utf8.data() ? utf8.data() : "", utf8.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) echec(code);
  return *this;
}

// Binds without copying: the caller's bytes must stay alive and unchanged until the parameter is
// bound again or the statement is finalized.
Requete& Requete::lierUtf8EnPlace(int position, std::string_view utf8) {
  const int code = sqlite3_bind_text64(instruction_, position, utf8.data() ? utf8.data() : "", utf8.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (code != SQLITE_OK) echec(code);
  return *this;
}

Requete& Requete::lierTout(std::initializer_list<Valeur> valeurs) {
  int position = 1;
  for (const Valeur& v : valeurs) lier(position++, v);
  return *this;
}

// True while a row is ready to read, false at the end. There is no return after the failure path
// because echec always throws.
bool Requete::suivante() {
  const int code = sqlite3_step(instruction_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  // The statement's own error code is in the connection after a failed step.
  sqlite3_reset(instruction_);
  echec(code);
}

// Steps to the end, discarding rows, so a statement that returns some still runs completely.
void Requete::executer() {
  while (suivante()) {
  }
}

// Makes the statement runnable again; bound values survive a reset, so parameters not bound anew
// keep their former value.
void Requete::reinitialiser() { sqlite3_reset(instruction_); }

int Requete::nombreColonnes() const { return sqlite3_column_count(instruction_); }

QString Requete::nomColonne(int colonne) const {
  return QString::fromUtf8(sqlite3_column_name(instruction_, colonne));
}

Valeur Requete::colonne(int colonne) const {
  switch (sqlite3_column_type(instruction_, colonne)) {
    case SQLITE_INTEGER: return Valeur(qint64{sqlite3_column_int64(instruction_, colonne)});
    case SQLITE_FLOAT: return Valeur(sqlite3_column_double(instruction_, colonne));
    case SQLITE_TEXT: return Valeur(texte(colonne));
    case SQLITE_BLOB: return Valeur(octets(colonne));
    default: return Valeur();
  }
}

// Ask before reading the column as another type: SQLite leaves the reported type undefined after a
// conversion.
bool Requete::estNul(int colonne) const {
  return sqlite3_column_type(instruction_, colonne) == SQLITE_NULL;
}

QString Requete::texte(int colonne) const {
  // The text is fetched before its length, since fetching may convert the value to UTF-8 and
  // change its byte count.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(instruction_, colonne));
  return QString::fromUtf8(t, sqlite3_column_bytes(instruction_, colonne));
}

// The view points into SQLite's own memory: it ends with the next step, reset or finalize, or a
// conversion of the same column. Copy it to keep it longer.
std::string_view Requete::utf8(int colonne) const {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(instruction_, colonne));
  return {t ? t : "", std::size_t(sqlite3_column_bytes(instruction_, colonne))};
}

qint64 Requete::entier(int colonne) const { return sqlite3_column_int64(instruction_, colonne); }

double Requete::reel(int colonne) const { return sqlite3_column_double(instruction_, colonne); }

QByteArray Requete::octets(int colonne) const {
  const auto* o = static_cast<const char*>(sqlite3_column_blob(instruction_, colonne));
  return QByteArray(o, sqlite3_column_bytes(instruction_, colonne));
}

// --- Connexion -------------------------------------------------------------

Connexion Connexion::ouvrir(const QString& chemin, ModeOuverture mode) {
  int drapeaux = SQLITE_OPEN_READWRITE;
  // Creation adds to the read-write flags, whereas reading replaces them altogether.
  if (mode == ModeOuverture::creation) drapeaux |= SQLITE_OPEN_CREATE;
  // A read-only connection serves one thread: SQLite need not lock it.
  if (mode == ModeOuverture::lecture) drapeaux = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  drapeaux |= SQLITE_OPEN_EXRESCODE;
  // SQLite's count of its own memory serves no one here and costs a lock on
  // every allocation; it can only be turned off before SQLite's first use
  // (later, the call is refused and changes nothing).
  static const bool sansComptage = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
  (void)sansComptage;
  sqlite3* base = nullptr;
  const int code = sqlite3_open_v2(chemin.toUtf8().constData(), &base, drapeaux, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; its message is copied before the
    // handle is closed.
    const QString message = base ? QString::fromUtf8(sqlite3_errmsg(base))
                                 : QString::fromUtf8(sqlite3_errstr(code));
    sqlite3_close_v2(base);
    throw ErreurSqlite(code, message);
  }
  sqlite3_busy_timeout(base, int(attenteVerrou().count()));
  return Connexion(base);
}

Connexion::Connexion(Connexion&& autre) noexcept : base_(std::exchange(autre.base_, nullptr)) {}

Connexion& Connexion::operator=(Connexion&& autre) noexcept {
  if (this != &autre) {
    fermer();
    base_ = std::exchange(autre.base_, nullptr);
  }
  return *this;
}

Connexion::~Connexion() { fermer(); }

void Connexion::fermer() {
  // With statements still unfinalized, sqlite3_close_v2 defers the real closing until the last one
  // is finalized.
  if (base_) sqlite3_close_v2(std::exchange(base_, nullptr));
}

void Connexion::executer(const QString& sql, std::initializer_list<Valeur> valeurs) {
  Requete requete(*this, sql);
  requete.lierTout(valeurs);
  requete.executer();
}

Valeur Connexion::valeur(const QString& sql, std::initializer_list<Valeur> valeurs) {
  Requete requete(*this, sql);
  requete.lierTout(valeurs);
  // First column of the first row. No row and a NULL in that column give the same null value.
  return requete.suivante() ? requete.colonne(0) : Valeur();
}

// SQLite turns autocommit off while an explicit transaction is open, and on again when it ends,
// even by SQLite's own rollback.
bool Connexion::dansTransaction() const { return base_ && sqlite3_get_autocommit(base_) == 0; }

qint64 Connexion::dernierIdInsere() const { return sqlite3_last_insert_rowid(base_); }

qint64 Connexion::lignesModifiees() const { return sqlite3_changes64(base_); }

ErreurSqlite Connexion::erreur(int code) const {
  const int etendu = base_ ? sqlite3_extended_errcode(base_) : code;
  const QString message = base_ ? QString::fromUtf8(sqlite3_errmsg(base_))
                                : QString::fromUtf8(sqlite3_errstr(code));
  return ErreurSqlite(etendu, message);
}

void Connexion::echouer(int code) const {
  ErreurSqlite e = erreur(code);
  // Extended busy codes count as well: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY. They
  // become an ErreurProjet, so a handler for ErreurSqlite alone must not expect to see a locked
  // file.
  if ((e.code() & 0xff) == SQLITE_BUSY) {
    const char* fichier = base_ ? sqlite3_db_filename(base_, "main") : nullptr;
    throw ErreurProjet(RaisonErreurProjet::occupe,
                       QStringLiteral("Le fichier est verrouillé par un autre programme : ") +
                           QString::fromUtf8(fichier ? fichier : ""));
  }
  throw e;
}

// --- GardeTransaction ------------------------------------------------------

GardeTransaction::GardeTransaction(Connexion& connexion) : connexion_(connexion) {
  // Every guarded transaction writes: taking the write lock first makes it
  // wait for another writer, where a read lock upgraded later would be
  // refused at once to avoid a deadlock.
  connexion_.executer(QStringLiteral("BEGIN IMMEDIATE"));
}

GardeTransaction::~GardeTransaction() {
  // Some errors (a full disk, an interrupted statement) already ended the
  // transaction inside SQLite; a second ROLLBACK would only fail.
  if (!finie_ && connexion_.dansTransaction()) {
    // An exception leaving a destructor would terminate the program, notably while another one is
    // already unwinding.
    try {
      connexion_.executer(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
  }
}

void GardeTransaction::valider() {
  connexion_.executer(QStringLiteral("COMMIT"));
  // Set only once COMMIT has succeeded: if it throws, the destructor still rolls back.
  finie_ = true;
}

// --- LectureGroupee ---------------------------------------------------------

LectureGroupee::LectureGroupee(Connexion& connexion) : connexion_(connexion) {
  // Inside an open transaction the reads simply join it, and ending it stays with whoever began
  // it.
  if (connexion_.dansTransaction()) return;
  connexion_.executer(QStringLiteral("BEGIN"));
  ouverte_ = true;
}

LectureGroupee::~LectureGroupee() {
  // Only reads ran: ending it either way leaves the file as it was.
  if (ouverte_ && connexion_.dansTransaction()) {
    try {
      connexion_.executer(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
  }
}

void LectureGroupee::terminer() {
  // Clearing the flag makes a second call, and the destructor afterwards, do nothing.
  if (!std::exchange(ouverte_, false)) return;
  // An error inside SQLite (an I/O error) may already have ended it.
  if (connexion_.dansTransaction()) connexion_.executer(QStringLiteral("COMMIT"));
}

}  // namespace tessamuro::sqlite

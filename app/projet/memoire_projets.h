// What the project store remembers for the life of the process, never on
// disk: the passwords that opened encrypted files, the fingerprint (size and
// modification time) of each file whose integrity was checked, and the keys
// derived from passwords.
//
// Rules kept: the process's memory belongs to one thread, the one that runs
// the window and opens project files for every screen; no lock guards it. A
// worker that opens project files (a listing of the folder, an import, an
// export) works inside a `Portee` on a copy taken by the owner, which records
// what the worker learns; the owner applies the record when the work is
// back (`reprendre`). So a file checked by a worker is not checked again,
// and a password a worker found wrong is forgotten, without two threads ever
// touching one map.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <variant>
#include <vector>

namespace tessamuro {

class MemoireProjets {
 public:
  // The memory the calling thread works on: the copy of its Portee, else
  // the process's own.
  static MemoireProjets& courante();
  // A copy of the calling thread's memory that records its changes, to be
  // handed to a worker.
  static MemoireProjets copie();

  // Inside a Portee, the thread works on `copie` (which must outlive it).
  class Portee {
   public:
    explicit Portee(MemoireProjets& copie);
    ~Portee();
    Portee(const Portee&) = delete;
    Portee& operator=(const Portee&) = delete;

   private:
    MemoireProjets* avant_;
  };

  // Applies, in order, the changes recorded by a copy.
  void reprendre(const MemoireProjets& travail);

  // Passwords, by ClesProjets::cle of the path.
  const QHash<QString, QString>& cles() const { return cles_; }
  void retenirCle(const QString& cle, const QString& motDePasse);
  void oublierCle(const QString& cle);
  // Fingerprints of checked files, by absolute path (case kept).
  const QHash<QString, QString>& controles() const { return controles_; }
  void poserControle(const QString& chemin, const QString& empreinte);
  void retirerControle(const QString& chemin);
  // Derived keys, by (file, salt, password).
  const QHash<QString, QByteArray>& derivees() const { return derivees_; }
  void poserDerivee(const QString& entree, const QByteArray& cle);
  void retirerDerivee(const QString& entree);

 private:
  enum class Table { cles, controles, derivees };
  struct Changement {
    Table table;
    QString cle;
    // Nothing: the entry is removed.
    std::variant<std::monostate, QString, QByteArray> valeur;
  };
  void noter(Table table, const QString& cle, std::variant<std::monostate, QString, QByteArray> valeur);

  QHash<QString, QString> cles_;
  QHash<QString, QString> controles_;
  QHash<QString, QByteArray> derivees_;
  bool noterChangements_ = false;
  std::vector<Changement> changements_;
};

namespace fichier_projet {

// A file renamed within the process keeps its content, size and time: what
// the calling thread's memory knows of it (its check, its password) moves
// to the new path, provided its fingerprint is unchanged.
void suivreDeplacement(const QString& ancien, const QString& nouveau);

// How many integrity checks this process has run, on every thread.
quint64 controlesEffectues();

// True when an opening of the file now would run SQLite's integrity check:
// the calling thread's memory has no fingerprint of it, or another one than
// the file's. False for a file whose size and time cannot be read.
bool controleAFaire(const QString& chemin);

}  // namespace fichier_projet

}  // namespace tessamuro

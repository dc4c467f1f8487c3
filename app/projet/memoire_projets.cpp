/*
 * Gives each thread the memory it should work on and carries a worker's changes back to the owner.
 * `courante` returns the copy installed by a Portee, else the process's single instance. Every
 * change goes through a method that updates its map and calls `noter`, which records it in copies
 * only; `reprendre` then replays that record on the receiving memory.
 */
#include "projet/memoire_projets.h"

#include <QtGlobal>

#include <atomic>
#include <thread>

namespace tessamuro {

namespace {

thread_local MemoireProjets* surcharge = nullptr;

MemoireProjets& processus() {
  static MemoireProjets m;
#ifndef QT_NO_DEBUG
  // The first thread to reach the process's memory owns it.
  static std::atomic<std::thread::id> proprietaire{};
  // The exchange succeeds only while no thread is stored, so the first caller is kept as owner and
  // later calls leave it in place.
  std::thread::id personne{};
  proprietaire.compare_exchange_strong(personne, std::this_thread::get_id());
  Q_ASSERT_X(proprietaire.load() == std::this_thread::get_id(), "MemoireProjets",
             "the process's memory of project files is touched outside its thread: use a Portee");
#endif
  return m;
}

}  // namespace

MemoireProjets& MemoireProjets::courante() { return surcharge ? *surcharge : processus(); }

MemoireProjets MemoireProjets::copie() {
  const MemoireProjets& source = courante();
  MemoireProjets c;
  // Implicitly shared: the worker detaches its own maps at its first change.
  c.cles_ = source.cles_;
  c.controles_ = source.controles_;
  c.derivees_ = source.derivees_;
  // changements_ is left empty, even when the source is itself a recording copy: the record holds
  // only what happens after this point.
  c.noterChangements_ = true;
  return c;
}

MemoireProjets::Portee::Portee(MemoireProjets& copie) : avant_(surcharge) { surcharge = &copie; }

// Restoring the previous pointer lets Portees nest, provided they end in reverse order on the
// thread that made them.
MemoireProjets::Portee::~Portee() { surcharge = avant_; }

// Replays through the ordinary methods, so a receiver that is itself a copy records the changes
// for its own owner. A replayed entry overwrites what the receiver holds under that key.
void MemoireProjets::reprendre(const MemoireProjets& travail) {
  for (const Changement& c : travail.changements_) {
    const bool retrait = std::holds_alternative<std::monostate>(c.valeur);
    switch (c.table) {
      case Table::cles:
        retrait ? oublierCle(c.cle) : retenirCle(c.cle, std::get<QString>(c.valeur));
        break;
      case Table::controles:
        retrait ? retirerControle(c.cle) : poserControle(c.cle, std::get<QString>(c.valeur));
        break;
      case Table::derivees:
        retrait ? retirerDerivee(c.cle) : poserDerivee(c.cle, std::get<QByteArray>(c.valeur));
        break;
    }
  }
}

void MemoireProjets::noter(Table table, const QString& cle,
                           std::variant<std::monostate, QString, QByteArray> valeur) {
  if (noterChangements_) changements_.push_back({table, cle, std::move(valeur)});
}

void MemoireProjets::retenirCle(const QString& cle, const QString& motDePasse) {
  cles_.insert(cle, motDePasse);
  noter(Table::cles, cle, motDePasse);
}

void MemoireProjets::oublierCle(const QString& cle) {
  cles_.remove(cle);
  // Noted even when this map had no such entry, as the receiver may have one.
  noter(Table::cles, cle, std::monostate{});
}

void MemoireProjets::poserControle(const QString& chemin, const QString& empreinte) {
  controles_.insert(chemin, empreinte);
  noter(Table::controles, chemin, empreinte);
}

void MemoireProjets::retirerControle(const QString& chemin) {
  controles_.remove(chemin);
  noter(Table::controles, chemin, std::monostate{});
}

void MemoireProjets::poserDerivee(const QString& entree, const QByteArray& cle) {
  derivees_.insert(entree, cle);
  noter(Table::derivees, entree, cle);
}

void MemoireProjets::retirerDerivee(const QString& entree) {
  derivees_.remove(entree);
  noter(Table::derivees, entree, std::monostate{});
}

}  // namespace tessamuro

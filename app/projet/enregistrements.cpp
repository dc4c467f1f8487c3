#include "projet/enregistrements.h"

#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"
#include "questionnaire/modele.h"

#include <QStringList>
#include <QTimer>

#include <filesystem>

namespace tessamuro {

namespace {

class MinuterieQt : public Minuterie {
 public:
  MinuterieQt() {
    minuterie_.setSingleShot(true);
    QObject::connect(&minuterie_, &QTimer::timeout, [this] {
      // Copied first: the callback may restart or destroy this timer.
      const auto rappel = rappel_;
      if (rappel) rappel();
    });
  }
  void demarrer(int ms, std::function<void()> rappel) override {
    rappel_ = std::move(rappel);
    minuterie_.start(ms);
  }
  void arreter() override { minuterie_.stop(); }
  bool active() const override { return minuterie_.isActive(); }

 private:
  QTimer minuterie_;
  std::function<void()> rappel_;
};

struct Attente {
  const void* proprietaire;
  std::function<bool()> enAttente;
  std::function<void()> enregistrer;
};

std::vector<Attente>& inscrits() {
  static std::vector<Attente> liste;
  return liste;
}

}  // namespace

FabriqueMinuterie& fabriqueMinuteries() {
  static FabriqueMinuterie fabrique = [] { return std::unique_ptr<Minuterie>(new MinuterieQt); };
  return fabrique;
}

std::unique_ptr<Minuterie> nouvelleMinuterie() { return fabriqueMinuteries()(); }

// --- Enregistrements ---------------------------------------------------------

void Enregistrements::inscrire(const void* proprietaire, std::function<bool()> enAttente,
                               std::function<void()> enregistrer) {
  for (Attente& a : inscrits()) {
    if (a.proprietaire == proprietaire) {
      a.enAttente = std::move(enAttente);
      a.enregistrer = std::move(enregistrer);
      return;
    }
  }
  inscrits().push_back({proprietaire, std::move(enAttente), std::move(enregistrer)});
}

void Enregistrements::retirer(const void* proprietaire) {
  std::erase_if(inscrits(), [&](const Attente& a) { return a.proprietaire == proprietaire; });
}

bool Enregistrements::modificationsEnAttente() {
  const std::vector<Attente> copie = inscrits();
  for (const Attente& a : copie)
    if (a.enAttente()) return true;
  return false;
}

namespace {

int& nombreTravaux() {
  static int n = 0;
  return n;
}

}  // namespace

int Enregistrements::travauxEnCours() { return nombreTravaux(); }

TravailEnCours::TravailEnCours() { ++nombreTravaux(); }
TravailEnCours::~TravailEnCours() { --nombreTravaux(); }

bool Enregistrements::estErreurRapportee(const std::exception_ptr& erreur) {
  try {
    std::rethrow_exception(erreur);
  } catch (const ErreurProjet&) {
    return true;
  } catch (const sqlite::ErreurSqlite&) {
    return true;
  } catch (const std::filesystem::filesystem_error&) {
    return true;
  } catch (const ErreurQuestionnaire&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool Enregistrements::toutEnregistrer() {
  // Owners registered during the flush are not visited.
  const std::vector<Attente> copie = inscrits();
  bool echec = false;
  for (const Attente& a : copie) {
    if (!a.enAttente()) continue;
    try {
      a.enregistrer();
    } catch (...) {
      if (!estErreurRapportee(std::current_exception())) throw;
      echec = true;
    }
  }
  return !echec && !modificationsEnAttente();
}

// --- EcritureDifferee ----------------------------------------------------------

EcritureDifferee::EcritureDifferee() : minuterie_(nouvelleMinuterie()) {
  Enregistrements::inscrire(this, [this] { return enAttente(); }, [this] { maintenant(); });
}

EcritureDifferee::~EcritureDifferee() {
  try {
    maintenant();
  } catch (...) {
    // Nothing more can be done for a write whose owner is gone.
  }
  Enregistrements::retirer(this);
}

bool EcritureDifferee::enAttente() const { return ecriture_ != nullptr || !echouees_.empty(); }

QStringList EcritureDifferee::enEchec() const {
  QStringList cles;
  for (const auto& [cle, ecriture] : echouees_) cles << cle;
  return cles;
}

std::exception_ptr EcritureDifferee::executer(const QString& cle, const std::function<void()>& ecriture) {
  try {
    ecriture();
    return nullptr;
  } catch (...) {
    auto erreur = std::current_exception();
    if (!Enregistrements::estErreurRapportee(erreur)) throw;
    const bool remplacee = cle_ == cle && ecriture_ != nullptr;
    if (!remplacee) {
      std::erase_if(echouees_, [&](const auto& e) { return e.first == cle; });
      echouees_.emplace_back(cle, ecriture);
    }
    return erreur;
  }
}

void EcritureDifferee::differer(const QString& cle, std::function<void()> ecriture) {
  // A newer write of a key that failed replaces the failed one.
  std::erase_if(echouees_, [&](const auto& e) { return e.first == cle; });
  if (ecriture_ && cle_ != cle) {
    auto ancienne = std::exchange(ecriture_, nullptr);
    const QString ancienneCle = *std::exchange(cle_, std::nullopt);
    minuterie_->arreter();
    executer(ancienneCle, ancienne);  // a failure stays pending
  }
  cle_ = cle;
  ecriture_ = std::move(ecriture);
  minuterie_->demarrer(delai, [this] { expirer(); });
}

void EcritureDifferee::expirer() {
  // On the event loop nobody can take an exception: a failure stays pending
  // and the registry reports it.
  if (!ecriture_) return;
  auto ecriture = std::exchange(ecriture_, nullptr);
  const QString cle = *std::exchange(cle_, std::nullopt);
  executer(cle, ecriture);
}

void EcritureDifferee::maintenant() {
  minuterie_->arreter();
  std::exception_ptr premiere;
  auto echouees = std::exchange(echouees_, {});
  for (const auto& [cle, ecriture] : echouees) {
    if (auto e = executer(cle, ecriture); e && !premiere) premiere = e;
  }
  if (ecriture_) {
    auto ecriture = std::exchange(ecriture_, nullptr);
    const QString cle = *std::exchange(cle_, std::nullopt);
    if (auto e = executer(cle, ecriture); e && !premiere) premiere = e;
  }
  if (premiere) std::rethrow_exception(premiere);
}

void EcritureDifferee::fermer() {
  try {
    maintenant();
  } catch (...) {
    Enregistrements::retirer(this);
    throw;
  }
  Enregistrements::retirer(this);
}

}  // namespace tessamuro

// The stand-in engine library of the tests, opened by its absolute path, with
// its counters: calls, replies handed back, replies still out, and releases
// of a pointer that was no outstanding reply.
#pragma once

#include "moteur/moteur_natif.h"

#include <QLibrary>

#include <string>

namespace tessamuro::essais {

class Factice {
 public:
  Factice() : bibliotheque_(QStringLiteral(TM_MOTEUR_FACTICE)), moteur_(*MoteurNatif::ouvrir(bibliotheque_.fileName())) {}

  const MoteurNatif& moteur() const { return moteur_; }
  int appels() { return compteur("factice_appels"); }
  int liberations() { return compteur("factice_liberations"); }
  int enCours() { return compteur("factice_en_cours"); }
  int etrangeres() { return compteur("factice_etrangeres"); }
  // Holds every call back until `relacher`; `retenus` counts those waiting.
  void retenir() { fonction<void (*)()>("factice_retenir")(); }
  void relacher() { fonction<void (*)()>("factice_relacher")(); }
  int retenus() { return compteur("factice_retenus"); }
  std::string derniereRequete() {
    return reinterpret_cast<const char* (*)()>(bibliotheque_.resolve("factice_derniere_requete"))();
  }

 private:
  template <typename F>
  F fonction(const char* nom) {
    return reinterpret_cast<F>(bibliotheque_.resolve(nom));
  }
  int compteur(const char* nom) { return reinterpret_cast<int (*)()>(bibliotheque_.resolve(nom))(); }

  QLibrary bibliotheque_;
  MoteurNatif moteur_;
};

}  // namespace tessamuro::essais

// Rows of the hostile-input table (bench_app_lecteurs_hostiles) kept in files
// of their own under bench/app/hostiles/: each file registers its cases at
// start with a static `InscriptionCas`, and the table runs them after its
// own, in the order of registration, each in a child process.
#pragma once

#include <QByteArray>

#include <functional>
#include <string>
#include <vector>

namespace tessamuro::hostiles {

struct CasHostile {
  const char* nom;
  const char* lecteur;                     // the reader's column of the table
  std::function<QByteArray()> fichier;     // the generated input; empty: case left out
  // Runs the reader in the child and says what came out: "lu : …" or
  // "refus …" (the sentence the user is given, or what the caller gets).
  std::function<std::string(const QByteArray&)> lire;
};

std::vector<CasHostile>& casInscrits();

struct InscriptionCas {
  explicit InscriptionCas(std::vector<CasHostile> cas) {
    for (auto& c : cas) casInscrits().push_back(std::move(c));
  }
};

}  // namespace tessamuro::hostiles

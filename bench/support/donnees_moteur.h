// The data sets of the engine's benchmarks, made once here for every
// benchmark that sends them and for R, which reads the very same numbers
// (scripts/bench/comparer_r.R): each set is a request text, the columns it
// was written from, and the sign in the reply that the analysis took the
// route the benchmark names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace donnees_moteur {

// One column of a request; NaN marks a missing entry (null in the request).
struct Colonne {
  std::string nom;
  std::vector<double> valeurs;
};

struct Jeu {
  std::string nom;
  std::string requete;
  std::vector<Colonne> colonnes;
  std::string route;  // a text the successful reply holds only on the named route
};

Jeu resume();                // "resume" of 1,000,000 reals
Jeu tri_a_plat();            // "tri_a_plat" of 1,000,000 codes in 12 categories
Jeu tableau_croise();        // "tableau_croise" of 1,000,000 pairs, 5 × 4
Jeu moyennes_anova();        // "moyennes": 5 normal groups of 200,000, analysis of variance and Tukey
Jeu moyennes_kruskal();      // "moyennes": 5 skewed groups and one of 20, Kruskal-Wallis and Dunn
Jeu regression_lineaire();   // "regression_lineaire": 100,000 rows, 20 explanatory variables
Jeu acp();                   // "acp": 100,000 persons, 30 variables
Jeu classification_cah();    // "classification" by Ward's hierarchy: 20,000 persons, 5 variables
Jeu classification_k_moyennes();
// The dense analyses at 100,000 and 1,000,000 rows, for R's side too.
Jeu resume_100000();
Jeu regression_lineaire_1000000();
Jeu acp_1000000();
Jeu fiabilite();             // "fiabilite": 100,000 persons, 20 items scored 1 to 5
Jeu fiabilite_1000000();

// Every set by its name, in the order above, made on demand.
struct Fabrique {
  const char* nom;
  Jeu (*fabriquer)();
};
std::span<const Fabrique> fabriques();

// The reply holds the route's sign; its first 200 bytes otherwise.
bool route_prise(const Jeu& jeu, std::string_view reponse);

// Writes <nom>.json (the request) and, for R, <nom>.<colonne>.f64 (the
// column as little-endian doubles, NaN for a missing entry) into dossier.
void exporter(const Jeu& jeu, const std::filesystem::path& dossier);

}  // namespace donnees_moteur

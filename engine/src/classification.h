// Grouping of individuals described by numeric variables: standardisation,
// k-means from deterministic farthest-point starts, and Ward's agglomerative
// hierarchy by the nearest-neighbour chain, with its cut into groups. Every
// tie rule is fixed, so the same data always gives the same groups.
#pragma once

#include <cstdint>
#include <vector>

#include "algebre.h"
#include "erreur_calcul.h"

namespace zezo::classification {

inline constexpr std::string_view texte_nombre_de_variables =
    "les individus n'ont pas tous le même nombre de variables";
inline constexpr std::string_view texte_constante = "une variable est constante";
inline constexpr std::string_view texte_groupes_k_moyennes =
    "le nombre de groupes doit être entre 2 et le nombre d'individus";
inline constexpr std::string_view texte_centre_initial = "un centre initial n'a pas le bon nombre de variables";
inline constexpr std::string_view texte_groupe_vide = "un groupe s'est vidé : essayez d'autres centres de départ";
inline constexpr std::string_view texte_instable = "les k-moyennes ne se stabilisent pas";
inline constexpr std::string_view texte_cah_limitee = "la CAH est limitée à 20 000 individus ; utilisez les k-moyennes";
inline constexpr std::string_view texte_cah_memoire =
    "la mémoire manque pour la CAH de ces individus ; utilisez les k-moyennes";
inline constexpr std::string_view texte_groupes_arbre =
    "le nombre de groupes doit être entre 1 et le nombre d'individus";

// The hierarchy keeps one triangle of squared distances: 20 000 individuals
// need 1.6 GB, the most this analysis may take.
inline constexpr std::size_t individus_max_cah = 20000;

// Each pass of the k-means costs individuals × groups distances, ten starts
// of up to a hundred passes each: beyond this many groups a request of a few
// thousand persons would run for minutes. A survey's typology has a handful.
inline constexpr std::uint64_t groupes_max_k_moyennes = 100;
inline constexpr std::string_view texte_k_moyennes_limitees = "les k-moyennes sont limitées à 100 groupes";

struct PartitionKMoyennes {
  std::vector<std::uint64_t> groupes;
  std::vector<std::uint64_t> effectifs;
  Matrice centres;
  std::vector<double> intra;
  double totale = 0;
  double inter = 0;
  std::uint64_t passes = 0;
};

struct Fusion {
  std::uint64_t premier = 0;
  std::uint64_t second = 0;
  double hauteur = 0;
  friend bool operator==(const Fusion&, const Fusion&) = default;
};

struct ArbreCah {
  std::vector<Fusion> fusions;
  std::uint64_t n = 0;
};

Resultat<Matrice> standardiser(const Matrice& individus);
Resultat<PartitionKMoyennes> k_moyennes_depuis(const Matrice& individus, const Matrice& centres,
                                               std::uint64_t passes_max);
Resultat<PartitionKMoyennes> k_moyennes(const Matrice& individus, std::uint64_t k);
Resultat<ArbreCah> cah(const Matrice& individus);
Resultat<std::vector<std::uint64_t>> couper_arbre(const ArbreCah& arbre, std::uint64_t k);
std::vector<double> hauteurs(const ArbreCah& arbre);

}  // namespace zezo::classification

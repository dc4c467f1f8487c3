// Bounds of the engine: every request below 100 KB is answered or refused
// within 5 s and 500 MB. Each request of the table below is answered once in
// a child process of its own, so that the peak memory printed is that
// request's alone; a child is stopped after a minute and its allocations fail
// beyond 4 GB, so that a case out of bounds cannot take the machine down.
// The processor time is printed beside the elapsed time: a loaded machine
// stretches the second, much less the first.
//
// Usage: bench_bornes_moteur [--bibliotheque chemin/libtessamuro_zezo.so] [part of a case name]...
// With --bibliotheque, the requests go to that build of the engine (an older
// one, say) instead of this one. Prints one line per case (request size,
// elapsed and processor time, peak memory, outcome) and exits with 1 when a
// case is out of bounds.
#include "classification.h"
#include "processus_enfant.h"
#include "tessamuro_zezo.h"
#include "tris.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The request's own length without the ending zero, checked like the two limits below: a case
// built too large is flagged as well, so a new one has to fit in 102,400 bytes. Reaching a limit
// exactly still passes.
constexpr std::size_t octets_max = 100 * 1024;
constexpr double secondes_max = 5.0;
constexpr double megaoctets_max = 500.0;
// Well above the 5 s bound, so that a case that is merely too slow still prints its real time.
constexpr unsigned delai_enfant = 60;
// 4 × 2^30 = 4,294,967,296 bytes. The shift is done in rlim_t because the same shift on a plain
// int would overflow.
constexpr rlim_t memoire_enfant = rlim_t{4} << 30;

using Analyser = char* (*)(const char*);
using Liberer = void (*)(char*);
// This build's engine by default. main replaces both pointers together, before the first case
// runs: a reply has to be released by the library that allocated it.
Analyser analyser = &tessamuro_analyser;
Liberer liberer = &tessamuro_liberer;

// "[f(0),f(1),…,f(n−1)]"
std::string liste(std::size_t n, const std::function<std::string(std::size_t)>& f) {
  // f is called once per index, in ascending order, and n = 0 gives "[]". A list of n one-digit
  // values takes 2n + 1 bytes, which is handy for sizing a case.
  std::string texte = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) texte += ',';
    texte += f(i);
  }
  return texte + ']';
}

std::string entier(std::uint64_t x) { return std::to_string(x); }

// n values of `chiffres` random digits, the first two different: a variable
// that is never constant, in as few bytes as possible.
std::string variable(std::size_t n, std::uint64_t graine, int chiffres = 1) {
  // A fixed seed gives the same digits at each run, so the request and the work it asks for stay
  // comparable between builds.
  std::mt19937_64 alea(graine);
  std::uint64_t plafond = 1;
  // 10 to the power `chiffres`: values run from 0 to 9 for 1, from 0 to 999 for 3, with no
  // padding, so 7 stays "7". From 20 digits on, the product would overflow 64 bits.
  for (int i = 0; i < chiffres; ++i) plafond *= 10;
  std::vector<std::uint64_t> v(n);
  for (auto& x : v) x = alea() % plafond;
  // The modulo keeps the changed value in range: 9 and 9 become 9 and 0, not 9 and 10. This needs
  // `chiffres` ≥ 1, and a single value is left as it is.
  if (n > 1 && v[0] == v[1]) v[1] = (v[0] + 1) % plafond;
  return liste(n, [&](std::size_t i) { return entier(v[i]); });
}

// Column j takes seed j + 1, so columns are drawn separately and a given column is the same in
// each request with the same n and `chiffres`. Size example: 10,000 variables x 3 are 10,000 lists
// of 7 bytes, 80,001 bytes with commas and brackets.
std::string variables(std::size_t nombre, std::size_t n, int chiffres = 1) {
  return liste(nombre, [&](std::size_t j) { return variable(n, j + 1, chiffres); });
}

// A random order of 1 … n: ranks without ties.
std::string permutation(std::size_t n, std::uint64_t graine) {
  std::vector<std::uint64_t> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = i + 1;
  // The standard does not fix how std::shuffle draws from its generator: the orders repeat from
  // run to run, but may differ under another standard library.
  std::shuffle(p.begin(), p.end(), std::mt19937_64(graine));
  return liste(n, [&](std::size_t i) { return entier(p[i]); });
}

// Groups of `taille` values around their group's own mean; with `ecarts`,
// every other group ten times as spread and each group's spread its own, so
// that every pair has its own degrees of freedom (Welch, then Games-Howell).
std::string moyennes(std::size_t groupes, std::size_t taille, bool ecarts) {
  // Five fixed offsets, reused in turn by larger groups, so that no group of five or more is
  // constant.
  const double z[] = {-1.2, -0.5, 0.1, 0.6, 1.1};
  std::string valeurs = liste(groupes * taille, [&](std::size_t i) {
    const std::size_t g = i / taille;
    // With `ecarts`, group 2 gets 1 × (1 + 2/8) = 1.25 and group 3 gets 10 × (1 + 3/8) = 13.75. Up
    // to 21 groups, even ones stay at 3.5 or less and odd ones start at 11.25, so no two spreads
    // are equal.
    const double etalement = ecarts ? (g % 2 ? 10.0 : 1.0) * (1 + static_cast<double>(g) / 8) : 1.0;
    // With groups of 200 and `ecarts`, i = 407 falls in group 2 at place 7, offset z[2] = 0.1,
    // hence 4 + 0.1 × 1.25 = 4.125, written "4.125000". The six decimals count in the request's
    // size.
    return std::to_string(static_cast<double>(g) * 2 + z[i % taille % 5] * etalement);
  });
  // The group codes use the same i / taille as the values above; the two lists must stay aligned.
  return R"({"analyse":"moyennes","modalites":)" + entier(groupes) + R"(,"valeurs":)" + valeurs +
         R"(,"groupes":)" + liste(groupes * taille, [&](std::size_t i) { return entier(i / taille); }) + "}";
}

// `requete` builds the text on demand, so a case left out by the filters costs nothing. `nom` is
// both what is printed and what the filters search.
struct Cas {
  std::string nom;
  std::function<std::string()> requete;
};

// Read from the header this bench is compiled with: with --bibliotheque, the cap is still this
// build's, not the loaded library's.
std::string plafond() { return entier(zezo::tris::cases_max); }
// For tables of two rows: 2 × half the cap brings the cell count to the cap.
std::string moitie() { return entier(zezo::tris::cases_max / 2); }

// Many cases declare a huge size in a few bytes, others fill the request with data; both ways of
// costing much are covered. Filters match parts of names, so "moyennes" also selects the
// k_moyennes and moyennes_ponderees cases.
std::vector<Cas> cas() {
  return {
      {"tri_a_plat, 4 194 304 modalites",
       [] { return R"({"analyse":"tri_a_plat","codes":[0,1],"modalites":4194304})"; }},
      {"tri_a_plat au plafond",
       [] { return R"({"analyse":"tri_a_plat","codes":[0,1],"modalites":)" + plafond() + "}"; }},
      {"choix_multiple au plafond",
       [] { return R"({"analyse":"choix_multiple","reponses":[[0],[1]],"modalites":)" + plafond() + "}"; }},
      {"tableau_croise au plafond",
       [] {
         return R"({"analyse":"tableau_croise","lignes":[0,1],"colonnes":[0,1],"modalites_lignes":2,"modalites_colonnes":)" +
                moitie() + "}";
       }},
      {"tableau_croise 512 x 512, 12 000 personnes",
       [] {
         // 7i mod 512 depends only on i mod 512, so each row meets a single column: 512 cells out
         // of 262,144 are filled, with 23 or 24 people each.
         return R"({"analyse":"tableau_croise","lignes":)" + liste(12000, [](std::size_t i) { return entier(i % 512); }) +
                R"(,"colonnes":)" + liste(12000, [](std::size_t i) { return entier(i * 7 % 512); }) +
                R"(,"modalites_lignes":512,"modalites_colonnes":512})";
       }},
      {"moyennes, 4 194 304 groupes vides",
       [] { return R"({"analyse":"moyennes","valeurs":[],"groupes":[],"modalites":4194304})"; }},
      {"moyennes au plafond, groupes vides",
       [] { return R"({"analyse":"moyennes","valeurs":[],"groupes":[],"modalites":)" + plafond() + "}"; }},
      {"moyennes, Tukey, 10 groupes", [] { return moyennes(10, 5, false); }},
      {"moyennes, Tukey, 20 groupes", [] { return moyennes(20, 5, false); }},
      {"moyennes, Tukey, 21 groupes", [] { return moyennes(21, 5, false); }},
      {"moyennes, Games-Howell, 5 groupes", [] { return moyennes(5, 5, true); }},
      {"moyennes, Games-Howell, 6 groupes", [] { return moyennes(6, 5, true); }},
      {"moyennes, Games-Howell, 10 groupes", [] { return moyennes(10, 5, true); }},
      {"moyennes, Games-Howell, 20 groupes", [] { return moyennes(20, 5, true); }},
      {"moyennes, Games-Howell, 20 groupes de 200", [] { return moyennes(20, 200, true); }},
      {"moyennes, Games-Howell, 21 groupes", [] { return moyennes(21, 5, true); }},
      {"moyennes, Dunn, 500 groupes de 2",
       [] {
         return R"({"analyse":"moyennes","modalites":500,"valeurs":)" +
                liste(1000, [](std::size_t i) { return entier(i % 7); }) + R"(,"groupes":)" +
                liste(1000, [](std::size_t i) { return entier(i / 2); }) + "}";
       }},
      {"moyennes, 7 000 groupes de 2",
       [] {
         // Group g holds g % 7 and that plus one (group 9: 2 and 3), so no group is constant.
         // Values stay on one digit: the two lists already take about 95,800 bytes of the 102,400
         // allowed.
         return R"({"analyse":"moyennes","modalites":7000,"valeurs":)" +
                liste(14000, [](std::size_t i) { return entier(i % 2 + i / 2 % 7); }) + R"(,"groupes":)" +
                liste(14000, [](std::size_t i) { return entier(i / 2); }) + "}";
       }},
      {"resume, 40 000 valeurs", [] { return R"({"analyse":"resume","valeurs":)" + variable(40000, 3) + "}"; }},
      {"resume, somme qui deborde", [] { return R"({"analyse":"resume","valeurs":[1e308,1e308,1e308]})"; }},
      {"correlations pearson, 500 variables x 20",
       [] { return R"({"analyse":"correlations","methode":"pearson","variables":)" + variables(500, 20) + "}"; }},
      {"correlations pearson, 10 000 variables x 3",
       [] { return R"({"analyse":"correlations","methode":"pearson","variables":)" + variables(10000, 3) + "}"; }},
      {"correlations spearman, 200 variables x 9",
       [] {
         return R"({"analyse":"correlations","methode":"spearman","variables":)" +
                liste(200, [](std::size_t j) { return permutation(9, j); }) + "}";
       }},
      {"correlations spearman, 500 variables x 9",
       [] {
         return R"({"analyse":"correlations","methode":"spearman","variables":)" +
                liste(500, [](std::size_t j) { return permutation(9, j); }) + "}";
       }},
      {"correlations kendall, 500 variables x 49",
       [] {
         return R"({"analyse":"correlations","methode":"kendall","variables":)" +
                liste(500, [](std::size_t j) { return permutation(49, j); }) + "}";
       }},
      {"fiabilite, 10 000 items x 3", [] { return R"({"analyse":"fiabilite","items":)" + variables(10000, 3) + "}"; }},
      {"acp, 1 000 variables x 5", [] { return R"({"analyse":"acp","variables":)" + variables(1000, 5) + "}"; }},
      {"acp, 500 variables x 5", [] { return R"({"analyse":"acp","variables":)" + variables(500, 5) + "}"; }},
      {"acp, 200 variables x 240", [] { return R"({"analyse":"acp","variables":)" + variables(200, 240) + "}"; }},
      {"acm, 1 000 questions x 5", [] { return R"({"analyse":"acm","questions":)" + variables(1000, 5) + "}"; }},
      {"acm, 100 questions x 5 (environ 450 modalites)",
       [] { return R"({"analyse":"acm","questions":)" + variables(100, 5) + "}"; }},
      {"acm, 2 questions x 8 000 codes distincts",
       [] {
         // The first question gives each person a code of their own, the second splits them into
         // two halves of 4,000.
         return R"({"analyse":"acm","questions":[)" + liste(8000, [](std::size_t i) { return entier(i); }) + "," +
                liste(8000, [](std::size_t i) { return entier(i % 2); }) + "]}";
       }},
      {"afc, 2 x 8 000 colonnes",
       [] {
         // 8,000 is even, so persons i and i + 8,000 share both row and column: the first 1,000
         // columns hold two people, the others one, and each column is filled in one row only.
         return R"({"analyse":"afc","lignes":)" + liste(9000, [](std::size_t i) { return entier(i % 2); }) +
                R"(,"colonnes":)" + liste(9000, [](std::size_t i) { return entier(i % 8000); }) +
                R"(,"modalites_lignes":2,"modalites_colonnes":8000})";
       }},
      {"afc, 500 x 500",
       [] {
         return R"({"analyse":"afc","lignes":)" + liste(10000, [](std::size_t i) { return entier(i % 500); }) +
                R"(,"colonnes":)" + liste(10000, [](std::size_t i) { return entier(i * 7 % 500); }) +
                R"(,"modalites_lignes":500,"modalites_colonnes":500})";
       }},
      {"afc au plafond, sans donnees",
       [] {
         return R"({"analyse":"afc","lignes":[0,1],"colonnes":[0,1],"modalites_lignes":2,"modalites_colonnes":)" +
                moitie() + "}";
       }},
      {"classification cah, 20 000 x 2",
       [] {
         // The number of people follows the engine's constant while the case name is fixed text:
         // changing one calls for changing the other. At about 4 bytes a person, the request would
         // pass 100 KB beyond some 25,500 people.
         return R"({"analyse":"classification","groupes":4,"variables":)" +
                variables(2, zezo::classification::individus_max_cah) + "}";
       }},
      {"classification cah, 11 000 x 3",
       [] { return R"({"analyse":"classification","groupes":4,"variables":)" + variables(3, 11000) + "}"; }},
      {"classification k_moyennes, 12 000 x 2, 6 000 groupes",
       [] {
         // Three digits give up to a million distinct points. With one digit there would be 100 at
         // most, far fewer than the 6,000 groups asked for.
         return R"({"analyse":"classification","methode":"k_moyennes","groupes":6000,"variables":)" +
                variables(2, 12000, 3) + "}";
       }},
      {"classification k_moyennes, 12 000 x 2, 100 groupes",
       [] {
         return R"({"analyse":"classification","methode":"k_moyennes","groupes":100,"variables":)" +
                variables(2, 12000, 3) + "}";
       }},
      {"apparies friedman, 1 000 mesures x 20",
       [] { return R"({"analyse":"apparies","mesures":)" + variables(1000, 20) + "}"; }},
      {"apparies cochran, 5 000 mesures x 5",
       [] {
         // Zeros and ones alternate both along each measure and from one measure to the next, so
         // no measure and no person is constant.
         return R"({"analyse":"apparies","mesures":)" +
                liste(5000, [](std::size_t j) { return liste(5, [j](std::size_t i) { return entier((i + j) % 2); }); }) +
                "}";
       }},
      {"regression_lineaire, 150 variables x 300",
       [] {
         return R"({"analyse":"regression_lineaire","reponse":)" + variable(300, 99) + R"(,"explicatives":)" +
                variables(150, 300) + "}";
       }},
      {"regression_logistique, 150 variables x 300",
       [] {
         return R"({"analyse":"regression_logistique","reponse":)" +
                liste(300, [](std::size_t i) { return entier(i % 2); }) + R"(,"explicatives":)" + variables(150, 300) +
                "}";
       }},
      {"tri_pondere au plafond",
       [] { return R"({"analyse":"tri_pondere","codes":[0,1],"poids":[1,1],"modalites":)" + plafond() + "}"; }},
      {"croise_pondere au plafond",
       [] {
         return R"({"analyse":"croise_pondere","lignes":[0,1],"colonnes":[0,1],"poids":[1,1],"modalites_lignes":2,"modalites_colonnes":)" +
                moitie() + "}";
       }},
      {"moyennes_ponderees au plafond",
       [] {
         return R"({"analyse":"moyennes_ponderees","valeurs":[1,2],"groupes":[0,1],"poids":[1,1],"modalites":)" +
                plafond() + "}";
       }},
      {"indicateur par groupe au plafond",
       [] {
         return R"({"analyse":"indicateur","genre":"nps","valeurs":[9,10,3],"groupes":[0,1,2],"modalites_groupes":)" +
                plafond() + "}";
       }},
      {"post_stratification, 30 000 strates",
       [] {
         // Here each stratum is written out, at two bytes apiece, so the request's size limits
         // their number rather than the cap.
         return R"({"analyse":"post_stratification","codes":[0,1],"modalites":30000,"parts":)" +
                liste(30000, [](std::size_t) { return std::string("1"); }) + "}";
       }},
      {"repartition, 30 000 strates",
       [] {
         return R"({"analyse":"repartition","echantillon":1000,"tailles":)" +
                liste(30000, [](std::size_t) { return std::string("9"); }) + "}";
       }},
  };
}

struct Mesure {
  std::string issue;  // "ok", the error code and message, or how the child ended
  std::size_t octets = 0;
  double secondes = 0;
  // Printed for comparison; the bounds are checked on elapsed time.
  double processeur = 0;
  double megaoctets = 0;
};

// "ok", or the error's code and message, of a reply.
std::string issue_de(std::string_view reponse) {
  // The reply is compared as text, not parsed: an error is recognised by these exact first bytes,
  // without spaces and with the code first.
  constexpr std::string_view avant_code = R"({"erreur":{"code":")", avant_message = R"("message":")";
  if (!reponse.starts_with(avant_code)) return "ok";
  reponse.remove_prefix(avant_code.size());
  std::string issue(reponse.substr(0, reponse.find('"')));
  if (const auto m = reponse.find(avant_message); m != std::string_view::npos) {
    const auto d = m + avant_message.size();
    // A code X with message Y gives "X « Y »". The message is cut at its first quotation mark,
    // even an escaped one.
    issue += " « " + std::string(reponse.substr(d, reponse.find('"', d) - d)) + " »";
  }
  return issue;
}

// The request is built here; the child answers it and writes "time outcome".
Mesure mesurer(const Cas& c) {
  // Built before the child starts, so that making the text does not count in the time measured.
  const std::string requete = c.requete();
  const auto execution = processus_enfant::executer(
      [&] {
        const auto debut = std::chrono::steady_clock::now();
        char* reponse = analyser(requete.c_str());
        const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        // The outcome is copied into `ligne` before the reply is released. The time holds no
        // space, so the first space of the line separates it from an outcome that may hold
        // several.
        std::string ligne = std::to_string(secondes) + ' ' + issue_de(reponse);
        liberer(reponse);
        return ligne;
      },
      delai_enfant, memoire_enfant);
  Mesure m;
  m.octets = requete.size();
  m.processeur = execution.processeur;
  // From KiB to MiB: the 500 limit is reached at 512,000 KiB.
  m.megaoctets = static_cast<double>(execution.pic_ko) / 1024.0;
  // A child ended by a signal has no line to read back, so this returns before the parsing below,
  // where std::stod would throw on an empty text.
  if (execution.signal != 0) {
    const bool delai = execution.signal == SIGALRM;
    m.issue = delai ? "arrêté après " + std::to_string(delai_enfant) + " s" : "signal " + std::to_string(execution.signal);
    // A child stopped by the alarm is given the full 60 s, which puts it over the 5 s bound.
    m.secondes = delai ? delai_enfant : 0;
    return m;
  }
  const auto espace = execution.texte.find(' ');
  m.secondes = std::stod(execution.texte.substr(0, espace));
  m.issue = execution.texte.substr(espace + 1);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> filtres;
  for (int a = 1; a < argc; ++a) {
    // Given last, without a path, the option is taken as a filter like any other word.
    if (std::string_view(argv[a]) == "--bibliotheque" && a + 1 < argc) {
      // RTLD_NOW resolves the library's functions at once, so a missing one shows up here and not
      // in the middle of a case. The handle is kept open because the two pointers taken from it
      // serve until the end.
      void* bibliotheque = dlopen(argv[++a], RTLD_NOW | RTLD_LOCAL);
      if (bibliotheque == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
      }
      analyser = reinterpret_cast<Analyser>(dlsym(bibliotheque, "tessamuro_analyser"));
      liberer = reinterpret_cast<Liberer>(dlsym(bibliotheque, "tessamuro_liberer"));
      // 2 means the library could not be used, as opposed to 1 for a case out of bounds.
      if (analyser == nullptr || liberer == nullptr) return 2;
      continue;
    }
    filtres.emplace_back(argv[a]);
  }
  bool hors_bornes = false;
  std::printf("%-52s %8s %9s %9s %9s  %s\n", "cas", "Ko", "s", "s proc.", "Mo", "issue");
  for (const Cas& c : cas()) {
    // A case runs when at least one filter appears in its name, capitals and spaces included;
    // without filters, they all run.
    const auto choisi = [&](std::string_view f) { return c.nom.find(f) != std::string::npos; };
    if (!filtres.empty() && std::none_of(filtres.begin(), filtres.end(), choisi)) continue;
    const Mesure m = mesurer(c);
    const bool dehors = m.octets > octets_max || m.secondes > secondes_max || m.megaoctets > megaoctets_max;
    // One case out of bounds does not stop the run: the remaining ones are still measured and the
    // exit code remembers it.
    hors_bornes = hors_bornes || dehors;
    std::printf("%-52s %8.1f %9.3f %9.3f %9.1f  %s%s\n", c.nom.c_str(), static_cast<double>(m.octets) / 1024.0,
                m.secondes, m.processeur, m.megaoctets, m.issue.c_str(), dehors ? "  [HORS BORNES]" : "");
    // Shows each result as soon as it is known, even when the output goes to a file or a pipe.
    std::fflush(stdout);
  }
  return hors_bornes ? 1 : 0;
}

// The engine called as an outside program calls it: for each call a fresh
// process (appel_zezo) loads libtessamuro_zezo.so by its absolute path,
// reads the request from a file, calls the C functions and checks that the
// reply took the route the data set names. The time is the process's whole
// life: start, loading, reading the file, the call, exit.
//
// With --exporter=DIR the program writes every data set instead, as request
// files and as columns for R, and exits: scripts/bench/comparer_r.R then
// times R's usual calls on the same numbers, paired with this engine's.
#include "donnees_moteur.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A folder of our own for the request files (mode 0700), removed at exit.
class Dossier {
 public:
  Dossier() {
    std::string modele = (fs::temp_directory_path() / "banc_zezo_XXXXXX").string();
    if (mkdtemp(modele.data()) == nullptr) throw std::runtime_error("no temporary folder");
    chemin_ = modele;
  }
  ~Dossier() {
    std::error_code ignore;
    fs::remove_all(chemin_, ignore);
  }
  const fs::path& chemin() const { return chemin_; }

 private:
  fs::path chemin_;
};

// Runs appel_zezo on the request file; its exit status (0: the reply took the route).
int appeler(const std::string& fichier, const std::string& route) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string appel = TM_APPEL_ZEZO, bibliotheque = TM_BIBLIOTHEQUE_ZEZO;
  std::string f = fichier, r = route;
  char* arguments[] = {appel.data(), bibliotheque.data(), f.data(), r.data(), nullptr};
  pid_t pid = 0;
  const int erreur = posix_spawn(&pid, appel.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (erreur != 0) return -1;
  int statut = 0;
  if (waitpid(pid, &statut, 0) != pid || !WIFEXITED(statut)) return -1;
  return WEXITSTATUS(statut);
}

void en_processus(benchmark::State& etat, const std::function<donnees_moteur::Jeu()>& fabrique, const Dossier& dossier) {
  const donnees_moteur::Jeu jeu = fabrique();
  donnees_moteur::exporter(donnees_moteur::Jeu{jeu.nom, jeu.requete, {}, jeu.route}, dossier.chemin());
  const std::string fichier = (dossier.chemin() / (jeu.nom + ".json")).string();
  for (auto _ : etat) {
    if (const int statut = appeler(fichier, jeu.route); statut != 0) {
      etat.SkipWithError(statut == 3 ? "the reply did not take the named route" : "appel_zezo failed");
      break;
    }
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * jeu.requete.size()));
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with("--exporter=")) continue;
    const fs::path cible(argument.substr(11));
    for (const auto& fabrique : donnees_moteur::fabriques()) {
      donnees_moteur::exporter(fabrique.fabriquer(), cible);
      std::cout << fabrique.nom << '\n';
    }
    return 0;
  }
  const Dossier dossier;
  for (const auto& fabrique : donnees_moteur::fabriques())
    benchmark::RegisterBenchmark((std::string("BM_ProgrammeExterne/") + fabrique.nom).c_str(), en_processus,
                                 std::function<donnees_moteur::Jeu()>(fabrique.fabriquer), std::cref(dossier))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

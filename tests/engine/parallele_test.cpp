// Work shared among the threads of a team kept for one call.
#include "parallele.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

namespace parallele = zezo::parallele;

// Every run done once, whichever thread takes it, over many pieces of work
// in a row, and no more threads than the largest piece asked for.
TEST(Equipe, ChaqueRunUneFoisSurLesMemesFils) {
  const parallele::Equipe equipe;
  std::mutex verrou;
  std::set<std::thread::id> fils;
  for (std::size_t runs = 1; runs <= 8; ++runs)
    for (int tour = 0; tour < 50; ++tour) {
      std::vector<std::atomic<int>> faits(runs);
      parallele::executer(runs, [&](std::size_t r) {
        ++faits[r];
        const std::lock_guard v(verrou);
        fils.insert(std::this_thread::get_id());
      });
      for (std::size_t r = 0; r < runs; ++r) ASSERT_EQ(faits[r].load(), 1) << runs << " runs, run " << r;
    }
  EXPECT_LE(fils.size(), 8u);
}

// A run that throws on any thread: the first by run order reaches the
// caller once all runs are done, and the team takes the next piece.
TEST(Equipe, ExceptionDUnRunRenduALAppelant) {
  const parallele::Equipe equipe;
  std::atomic<int> faits{0};
  try {
    parallele::executer(6, [&](std::size_t r) {
      ++faits;
      if (r == 2 || r == 4) throw std::runtime_error(r == 2 ? "deux" : "quatre");
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "deux");
  }
  EXPECT_EQ(faits.load(), 6);
  std::atomic<int> suivants{0};
  parallele::pour_chaque(100, std::size_t{1} << 30, [&](std::size_t) { ++suivants; });
  EXPECT_EQ(suivants.load(), 100);
}

// Work shared inside a run stays on that run's thread; work asked for by
// hand inside a run of the caller's own thread still gets every run done.
TEST(Equipe, TravailImbrique) {
  const parallele::Equipe equipe;
  std::atomic<int> interieurs{0};
  parallele::executer(4, [&](std::size_t) {
    EXPECT_EQ(parallele::fils_pour(std::size_t{1} << 30, 8), 1u);
    parallele::executer(3, [&](std::size_t) { ++interieurs; });
  });
  EXPECT_EQ(interieurs.load(), 12);
}

// Teams nest with the calls that make them: the inner one serves while it
// lives, then the outer one again.
TEST(Equipe, EquipesSuccessives) {
  const parallele::Equipe exterieure;
  std::atomic<int> faits{0};
  {
    const parallele::Equipe interieure;
    parallele::executer(5, [&](std::size_t) { ++faits; });
  }
  parallele::executer(5, [&](std::size_t) { ++faits; });
  EXPECT_EQ(faits.load(), 10);
}

}  // namespace

namespace {

// The idle processors bound the panels of step-locked work; a Limite fixes
// them, so that the tests comparing thread counts reach every count
// whatever the machine runs beside them.
TEST(Equipe, ProcesseursLibres) {
  const std::size_t libres = zezo::parallele::processeurs_libres();
  EXPECT_GE(libres, 1u);
  EXPECT_LE(libres, std::max(1u, std::thread::hardware_concurrency()));
  for (const std::size_t fils : {1u, 3u, 8u}) {
    const zezo::parallele::Limite limite(fils);
    EXPECT_EQ(zezo::parallele::processeurs_libres(), fils);
  }
}

}  // namespace

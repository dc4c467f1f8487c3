// Requests large enough for the dense analyses to share their work among
// threads. Their replies must not depend on how many threads there are, and
// they are the replies the engine gave before the work was shared: each
// fingerprint below was taken from the single-threaded engine. The
// regression's is that of its design reduced by blocks of rows (40 000 rows
// are many blocks), whose figures differ from those of one pass of
// reflections over all rows in their last digits.
#include "lib.h"
#include "parallele.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// SplitMix64: the same numbers on every platform and standard library.
class Alea {
 public:
  explicit Alea(std::uint64_t graine) : etat_(graine) {}
  std::uint64_t suivant() {
    std::uint64_t z = (etat_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform on [0, 1) with 53 random bits.
  double uniforme() { return static_cast<double>(suivant() >> 11) * 0x1.0p-53; }
  // Sum of four uniforms, centred: a bell of variance 1/3.
  double cloche() { return uniforme() + uniforme() + uniforme() + uniforme() - 2.0; }

 private:
  std::uint64_t etat_;
};

// A list written as the application writes it: reals in their shortest form,
// missing values as null.
void ecrire_liste(std::string& texte, const std::vector<double>& valeurs, const std::vector<bool>& manquants) {
  texte += '[';
  char tampon[32];
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    if (i > 0) texte += ',';
    if (!manquants.empty() && manquants[i]) {
      texte += "null";
      continue;
    }
    const auto fin = std::to_chars(tampon, tampon + sizeof tampon, valeurs[i]).ptr;
    texte.append(tampon, fin);
  }
  texte += ']';
}

std::string ecrire_listes(const std::vector<std::vector<double>>& colonnes, const std::vector<bool>& manquants) {
  std::string texte = "[";
  for (std::size_t j = 0; j < colonnes.size(); ++j) {
    if (j > 0) texte += ',';
    ecrire_liste(texte, colonnes[j], j == 0 ? manquants : std::vector<bool>{});
  }
  return texte + ']';
}

// Variables sharing a common part, the first one missing every 97th person.
std::vector<std::vector<double>> variables_liees(Alea& alea, std::size_t n, std::size_t k, bool entieres) {
  std::vector<std::vector<double>> colonnes(k, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const double commun = alea.cloche();
    for (std::size_t j = 0; j < k; ++j) {
      const double x = commun * (0.3 + 0.05 * static_cast<double>(j)) + alea.cloche() + static_cast<double>(i % 3);
      colonnes[j][i] = entieres ? std::round(x * 2.0 + 3.0) : x;
    }
  }
  return colonnes;
}

std::vector<bool> un_sur(std::size_t n, std::size_t pas) {
  std::vector<bool> m(n);
  for (std::size_t i = 0; i < n; i += pas) m[i] = true;
  return m;
}

std::string regression_lineaire() {
  Alea alea(11);
  constexpr std::size_t n = 40'000, k = 20;
  const auto x = variables_liees(alea, n, k, false);
  std::vector<double> y(n);
  for (std::size_t i = 0; i < n; ++i) {
    y[i] = alea.cloche();
    for (std::size_t j = 0; j < k; ++j) y[i] += 0.1 * static_cast<double>(j + 1) * x[j][i];
  }
  std::string texte = R"({"analyse":"regression_lineaire","reponse":)";
  ecrire_liste(texte, y, un_sur(n, 89));
  texte += R"(,"explicatives":)" + ecrire_listes(x, un_sur(n, 97)) + '}';
  return texte;
}

std::string acp() {
  Alea alea(12);
  const auto v = variables_liees(alea, 30'000, 12, false);
  return R"({"analyse":"acp","variables":)" + ecrire_listes(v, un_sur(v.front().size(), 97)) + '}';
}

std::string fiabilite() {
  Alea alea(13);
  const auto items = variables_liees(alea, 40'000, 10, true);
  return R"({"analyse":"fiabilite","items":)" + ecrire_listes(items, un_sur(items.front().size(), 97)) + '}';
}

std::string correlations() {
  Alea alea(14);
  const auto v = variables_liees(alea, 30'000, 8, false);
  return R"({"analyse":"correlations","methode":"pearson","variables":)" +
         ecrire_listes(v, un_sur(v.front().size(), 97)) + '}';
}

std::string resume() {
  Alea alea(15);
  constexpr std::size_t n = 100'000;
  std::vector<double> x(n);
  for (auto& v : x) v = 50.0 + 12.0 * alea.cloche();
  std::string texte = R"({"analyse":"resume","valeurs":)";
  ecrire_liste(texte, x, un_sur(n, 101));
  return texte + '}';
}

// FNV-1a over the reply text.
std::uint64_t empreinte(const std::string& texte) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : texte) h = (h ^ c) * 0x100000001b3ULL;
  return h;
}

struct Cas {
  const char* nom;
  std::function<std::string()> demande;
  std::uint64_t attendue;
};

void PrintTo(const Cas& cas, std::ostream* os) { *os << cas.nom; }

class GrandesDemandes : public testing::TestWithParam<Cas> {};

TEST_P(GrandesDemandes, MemeReponseQuelQueSoitLeNombreDeFils) {
  const auto& cas = GetParam();
  const std::string demande = cas.demande();
  std::vector<std::uint64_t> empreintes;
  for (const std::size_t fils : {1u, 2u, 3u, 8u}) {
    zezo::parallele::Limite limite(fils);
    const std::string reponse = zezo::lib::repondre(demande);
    ASSERT_TRUE(reponse.starts_with(R"({"ok":true)")) << reponse.substr(0, 200);
    empreintes.push_back(empreinte(reponse));
    EXPECT_EQ(empreintes.back(), cas.attendue) << cas.nom << " with " << fils << " threads: 0x" << std::hex
                                               << empreintes.back();
  }
}

INSTANTIATE_TEST_SUITE_P(Analyses, GrandesDemandes,
                         testing::Values(Cas{"regression_lineaire", regression_lineaire, 0x59cf5bb9745a06cdULL},
                                         Cas{"acp", acp, 0x0beed7d7a645ad95ULL},
                                         Cas{"fiabilite", fiabilite, 0xbf08bd6ca93f0907ULL},
                                         Cas{"correlations", correlations, 0xec0cdbf5fe950492ULL},
                                         Cas{"resume", resume, 0x720c02a53ee3e1edULL}),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace

#include "avancees_apparies.h"

#include "avancees_variables.h"
#include "comparaisons.h"
#include "echelles.h"
#include "lignes.h"
#include "qualitatif.h"
#include "rangs.h"

namespace zezo::avancees {

namespace {

constexpr double niveau = 0.95;
constexpr double seuil_normalite = 0.05;
constexpr std::size_t grand_effectif = 30;
// Below this many discordant pairs McNemar's p is the exact binomial one.
constexpr std::uint64_t mcnemar_exact_limite = 25;

Json effet(std::string_view nom, double valeur) { return Json::objet({{"nom", nom}, {"valeur", valeur}}); }

ResultatZezo<Json> mcnemar(const std::vector<std::vector<double>>& colonnes) {
  std::uint64_t b = 0, c = 0;
  for (std::size_t p = 0; p < colonnes[0].size(); ++p) {
    if (colonnes[0][p] == 1.0 && colonnes[1][p] == 0.0) ++b;
    if (colonnes[0][p] == 0.0 && colonnes[1][p] == 1.0) ++c;
  }
  const auto t = qualitatif::mcnemar(b, c);
  if (!t) return std::unexpected(ErreurZezo(t.error()));
  const bool exacte = b + c < mcnemar_exact_limite;
  return Json::objet({{"methode", "mcnemar"},
                      {"statistique", t->statistique_corrigee},
                      {"ddl", 1},
                      {"p", exacte ? t->p_exact : t->p_corrige},
                      {"exacte", exacte},
                      {"discordantes", Json::entiers(std::vector<std::uint64_t>{b, c})},
                      {"effet", effet("rapport_discordances", t->rapport)}});
}

ResultatZezo<Json> cochran(const std::vector<std::vector<double>>& colonnes) {
  std::vector<std::vector<bool>> lignes;
  for (std::size_t p = 0; p < colonnes[0].size(); ++p) lignes.push_back(ligne_binaire(colonnes, p));
  const auto t = qualitatif::cochran(lignes);
  if (!t) return std::unexpected(ErreurZezo(t.error()));
  return Json::objet({{"methode", "cochran"}, {"statistique", t->q}, {"ddl", t->ddl}, {"p", t->p}, {"effet", Json()}});
}

// The paired t test when the differences look normal (always from 30
// persons on), Wilcoxon's signed ranks otherwise; a normality test that cannot
// run counts as not normal.
ResultatZezo<Json> deux_mesures(const std::vector<double>& premiere, const std::vector<double>& seconde) {
  bool normal = true;
  if (premiere.size() < grand_effectif) {
    std::vector<double> differences(premiere.size());
    for (std::size_t p = 0; p < premiere.size(); ++p) differences[p] = premiere[p] - seconde[p];
    const auto sw = echelles::shapiro_wilk(differences);
    normal = sw && sw->p >= seuil_normalite;
  }
  if (normal) {
    const auto t = comparaisons::t_apparie(premiere, seconde, niveau);
    if (!t) return std::unexpected(ErreurZezo(t.error()));
    return Json::objet({{"methode", "t_apparie"},
                        {"statistique", t->statistique},
                        {"ddl", t->ddl},
                        {"p", t->p},
                        {"difference", t->difference},
                        {"intervalle", bornes(t->intervalle.first, t->intervalle.second)},
                        {"effet", effet("d_cohen", t->d_cohen)}});
  }
  const auto w = rangs::wilcoxon_signe(premiere, seconde);
  if (!w) return std::unexpected(ErreurZezo(w.error()));
  return Json::objet({{"methode", "wilcoxon_signe"},
                      {"statistique", w->w},
                      {"p", w->p},
                      {"exacte", w->exacte},
                      {"effet", effet("correlation_rangs", w->r)}});
}

ResultatZezo<Json> friedman(const std::vector<std::vector<double>>& colonnes) {
  std::vector<std::vector<double>> lignes;
  for (std::size_t p = 0; p < colonnes[0].size(); ++p) lignes.push_back(ligne_reelle(colonnes, p));
  const auto f = rangs::friedman(lignes);
  if (!f) return std::unexpected(ErreurZezo(f.error()));
  return Json::objet({{"methode", "friedman"},
                      {"statistique", f->q},
                      {"ddl", f->ddl},
                      {"p", f->p},
                      {"rangs_moyens", Json::reels(f->rangs_moyens)},
                      {"effet", effet("w_kendall", f->w_kendall)}});
}

}  // namespace

Reponse apparies(Requete requete) {
  auto mesures = variables_numeriques(requete, "mesures");
  if (!mesures) return std::unexpected(mesures.error());
  const std::size_t k = mesures->size();
  if (k < 2) return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(rangs::texte_deux_mesures)));

  const auto lignes = lignes_completes(std::span<const VariableNumerique>(*mesures));
  const std::uint64_t n = lignes.size();
  std::vector<std::vector<double>> colonnes;
  for (const auto& mesure : *mesures) colonnes.push_back(colonne_retenue(mesure, lignes));

  std::vector<double> moyennes;
  bool binaires = true;
  for (const auto& colonne : colonnes) {
    double somme = 0.0;
    for (double v : colonne) {
      somme += v;
      if (v != 0.0 && v != 1.0) binaires = false;
    }
    moyennes.push_back(somme / static_cast<double>(n));
  }

  ResultatZezo<Json> test = binaires ? (k == 2 ? mcnemar(colonnes) : cochran(colonnes))
                                     : (k == 2 ? deux_mesures(colonnes[0], colonnes[1]) : friedman(colonnes));
  if (!test) return std::unexpected(test.error());
  return Json::objet({{"effectif", n},
                      {"manquants", mesures->front().size() - n},
                      {"binaires", binaires},
                      {"moyennes", Json::reels(moyennes)},
                      {"test", std::move(*test)}});
}

}  // namespace zezo::avancees

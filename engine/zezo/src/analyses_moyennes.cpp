#include "analyses_moyennes.h"

#include "comparaisons.h"
#include "descriptif.h"
#include "echelles.h"
#include "lignes.h"
#include "rangs.h"
#include "tris.h"

namespace zezo::analyses {

namespace {

constexpr double niveau_par_defaut = 0.95;
constexpr std::size_t grand_effectif = 30;

// The pairwise comparisons are computed whatever the global test says. Each
// pair of Tukey or Games-Howell integrates the studentized range once for its
// p-value, about ten milliseconds (Games-Howell's own quantiles cost a
// fraction of that once the table of the range is built): beyond these
// numbers of groups a request of a few hundred bytes would run for minutes.
// Dunn's pairs only weigh on the reply: a thousand groups already take 400 MB.
struct LimitePaires {
  std::size_t groupes;
  std::string_view texte;
};
constexpr LimitePaires limite_tukey{20, "la comparaison de Tukey est limitée à 20 groupes"};
constexpr LimitePaires limite_games_howell{20, "la comparaison de Games-Howell est limitée à 20 groupes"};
constexpr LimitePaires limite_dunn{500, "la comparaison de Dunn est limitée à 500 groupes"};

// The limit of the comparisons that go with the global test chosen for these
// groups; two groups have none.
ResultatZezo<void> verifier_paires(std::size_t groupes, bool normalite, bool variances_egales) {
  if (groupes < 3) return {};
  const LimitePaires& limite = !normalite ? limite_dunn : variances_egales ? limite_tukey : limite_games_howell;
  if (groupes > limite.groupes) return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(limite.texte)));
  return {};
}

Json ou_nul(const Resultat<double>& valeur) { return valeur ? Json(*valeur) : Json(); }

Json effet(std::string_view nom, double valeur) { return Json::objet({{"nom", nom}, {"valeur", valeur}}); }

Json description(const std::vector<double>& valeurs, double niveau) {
  const auto intervalle = descriptif::intervalle_moyenne(valeurs, niveau);
  return Json::objet({{"effectif", valeurs.size()},
                      {"moyenne", ou_nul(descriptif::moyenne(valeurs))},
                      {"ecart_type", ou_nul(descriptif::ecart_type(valeurs))},
                      {"mediane", ou_nul(descriptif::mediane(valeurs))},
                      {"intervalle", intervalle ? bornes(intervalle->bas, intervalle->haut) : Json()}});
}

Json test_t_json(std::string_view methode, const comparaisons::TestT& t) {
  return Json::objet({{"methode", methode},
                      {"statistique", t.statistique},
                      {"ddl", t.ddl},
                      {"p", t.p},
                      {"difference", t.difference},
                      {"intervalle", bornes(t.intervalle.first, t.intervalle.second)},
                      {"effet", effet("d_cohen", t.d_cohen)}});
}

Json paires_json(std::string_view methode, std::span<const std::uint64_t> codes,
                 const std::vector<comparaisons::ComparaisonPaire>& paires) {
  Json liste = Json::liste();
  for (const auto& c : paires)
    liste.ajouter(comparaison_en_json(codes, c.premier, c.second, c.difference, c.p, c.intervalle));
  return Json::objet({{"methode", methode}, {"comparaisons", std::move(liste)}});
}

// The global test, its p-value and the comparisons that go with it.
struct Choix {
  Json test;
  double p = 1.0;
  Json paires;
};

ResultatZezo<Choix> choisir(const std::vector<std::vector<double>>& groupes, std::span<const std::uint64_t> codes,
                            bool normalite, bool variances_egales, double niveau) {
  const auto refus = [](const ErreurCalcul& e) { return std::unexpected(ErreurZezo(e)); };
  Choix choix;
  if (groupes.size() == 2) {
    if (normalite) {
      auto t = variances_egales ? comparaisons::student(groupes[0], groupes[1], niveau)
                                : comparaisons::welch(groupes[0], groupes[1], niveau);
      if (!t) return refus(t.error());
      choix.test = test_t_json(variances_egales ? "student" : "welch", *t);
      choix.p = t->p;
    } else {
      auto u = rangs::mann_whitney(groupes[0], groupes[1]);
      if (!u) return refus(u.error());
      choix.test = Json::objet({{"methode", "mann_whitney"},
                                {"statistique", u->u},
                                {"p", u->p},
                                {"exacte", u->exacte},
                                {"effet", effet("correlation_rangs", u->r)}});
      choix.p = u->p;
    }
    return choix;
  }
  if (normalite) {
    auto a = comparaisons::anova(groupes);
    if (!a) return refus(a.error());
    double f = a->f, ddl1 = a->ddl1, ddl2 = a->ddl2, p = a->p;
    if (!variances_egales) {
      auto w = comparaisons::anova_welch(groupes);
      if (!w) return refus(w.error());
      f = w->f, ddl1 = w->ddl1, ddl2 = w->ddl2, p = w->p;
    }
    choix.test = Json::objet({{"methode", variances_egales ? "anova" : "anova_welch"},
                              {"statistique", f},
                              {"ddl", ddl1},
                              {"ddl2", ddl2},
                              {"p", p},
                              {"effet", effet("eta_carre", a->eta_carre)}});
    choix.p = p;
    auto paires = variances_egales ? comparaisons::tukey(groupes, niveau) : comparaisons::games_howell(groupes, niveau);
    if (!paires) return refus(paires.error());
    choix.paires = paires_json(variances_egales ? "tukey" : "games_howell", codes, *paires);
    return choix;
  }
  // Kruskal-Wallis and Dunn rank the same pooled values: ranked once here.
  const auto classement = rangs::rangs_groupes(groupes);
  if (!classement) return refus(classement.error());
  const auto h = rangs::kruskal_wallis(groupes, *classement);
  choix.test = Json::objet({{"methode", "kruskal_wallis"},
                            {"statistique", h.h},
                            {"ddl", h.ddl},
                            {"p", h.p},
                            {"effet", effet("epsilon_carre", h.epsilon_carre)}});
  choix.p = h.p;
  const auto dunn = rangs::dunn(groupes, *classement, rangs::MethodeAjustement::Holm);
  Json liste = Json::liste();
  for (const auto& c : dunn) liste.ajouter(comparaison_en_json(codes, c.premier, c.second, c.difference, c.p, std::nullopt));
  choix.paires = Json::objet({{"methode", "dunn_holm"}, {"comparaisons", std::move(liste)}});
  return choix;
}

}  // namespace

Reponse moyennes(Requete requete) {
  auto valeurs = champ_nombres(requete, "valeurs");
  if (!valeurs) return std::unexpected(valeurs.error());
  auto codes = champ_codes(requete, "groupes");
  if (!codes) return std::unexpected(codes.error());
  if (auto meme = meme_longueur(valeurs->size(), codes->size()); !meme) return std::unexpected(meme.error());
  auto modalites = entier_naturel(requete, "modalites");
  if (!modalites) return std::unexpected(modalites.error());
  auto niveau = nombre_ou_defaut(requete, "niveau", niveau_par_defaut);
  if (!niveau) return std::unexpected(niveau.error());
  // Every group is made before any observation is read: refuse a count that
  // no grouping variable has and no memory holds.
  if (*modalites > tris::cases_max)
    return std::unexpected(ErreurZezo(ErreurCalcul::parametreInvalide(tris::texte_trop_de_modalites)));

  std::vector<std::vector<double>> groupes(*modalites);
  std::uint64_t manquants = 0;
  for (std::size_t i = 0; i < valeurs->size(); ++i) {
    const auto& v = (*valeurs)[i];
    const auto& c = (*codes)[i];
    if (!v || !c) {
      ++manquants;
      continue;
    }
    if (*c >= *modalites) return std::unexpected(ErreurZezo::champ("groupes"));
    groupes[*c].push_back(*v);
  }

  Json descriptions = Json::liste();
  for (const auto& g : groupes) descriptions.ajouter(description(g, *niveau));
  std::vector<std::uint64_t> retenus;
  std::size_t effectif = 0;
  for (std::size_t c = 0; c < groupes.size(); ++c)
    if (groupes[c].size() >= 2) {
      retenus.push_back(c);
      effectif += groupes[c].size();
    }

  Json conditions, test, paires;
  if (retenus.size() >= 2) {
    const double alpha = 1.0 - *niveau;
    const std::vector<std::size_t> positions(retenus.begin(), retenus.end());
    const auto tests = copier_groupes(groupes, positions);
    bool normalite = true;
    Json par_groupe = Json::liste();
    for (std::size_t i = 0; i < tests.size(); ++i) {
      const bool grand = tests[i].size() >= grand_effectif;
      Json p;
      if (!grand) {
        const auto sw = echelles::shapiro_wilk(tests[i]);
        if (!sw || sw->p < alpha) normalite = false;
        if (sw) p = sw->p;
      }
      par_groupe.ajouter(Json::objet({{"groupe", retenus[i]}, {"grand_effectif", grand}, {"p", std::move(p)}}));
    }
    const auto levene = comparaisons::levene(tests);
    const bool variances_egales = !levene || levene->p >= alpha;
    conditions = Json::objet(
        {{"normalite", normalite},
         {"normalite_par_groupe", std::move(par_groupe)},
         {"variances_egales", variances_egales},
         {"levene", levene ? Json::objet({{"f", levene->f}, {"ddl1", levene->ddl1}, {"ddl2", levene->ddl2}, {"p", levene->p}})
                           : Json()}});
    if (auto paires_permises = verifier_paires(tests.size(), normalite, variances_egales); !paires_permises)
      return std::unexpected(paires_permises.error());
    auto choix = choisir(tests, retenus, normalite, variances_egales, *niveau);
    if (!choix) return std::unexpected(choix.error());
    test = std::move(choix->test);
    if (choix->p < alpha) paires = std::move(choix->paires);
  }

  return Json::objet({{"groupes", std::move(descriptions)},
                      {"effectif", effectif},
                      {"manquants", manquants},
                      {"retenus", Json::entiers(retenus)},
                      {"niveau", *niveau},
                      {"conditions", std::move(conditions)},
                      {"test", std::move(test)},
                      {"paires", std::move(paires)}});
}

}  // namespace zezo::analyses

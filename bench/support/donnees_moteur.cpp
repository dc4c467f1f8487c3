/*
 * Builds reproducible benchmark inputs from generators with fixed seeds and writes them out as
 * JSON requests. A builder fills columns of doubles, has the request text written from them, then
 * keeps those same columns in the set, so the text and the exported numbers agree. It also records
 * the text by which a reply is recognised as having taken the expected route. The order of the
 * random draws is part of the data: adding, removing or moving a draw changes the values after it.
 */
#include "donnees_moteur.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>

namespace donnees_moteur {

namespace {

constexpr std::size_t million = 1'000'000;
constexpr double manque = std::numeric_limits<double>::quiet_NaN();

// Reals in their shortest round-trip form, as the application writes them;
// codes as integers; null for a missing entry.
void ecrire_liste(std::string& t, const std::vector<double>& valeurs, bool codes) {
  t += '[';
  // Wide enough for the longest results, 24 characters for a shortest-form double and 20 digits
  // for a 64-bit integer, so the end pointer is used without testing for an error.
  char tampon[32];
  for (std::size_t i = 0; i < valeurs.size(); ++i) {
    if (i > 0) t += ',';
    const double x = valeurs[i];
    // Tested before the conversion to an integer, which is undefined for NaN; JSON has no notation
    // for NaN either.
    if (std::isnan(x))
      t += "null";
    else if (codes)
      t.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, static_cast<std::uint64_t>(x)).ptr);
    else
      t.append(tampon, std::to_chars(tampon, tampon + sizeof tampon, x).ptr);
  }
  t += ']';
}

// A request written field after field: {"analyse":"…", then each field.
class Requete {
 public:
  explicit Requete(std::string_view analyse) : texte_(R"({"analyse":")" + std::string(analyse) + '"') {}
  Requete& liste(std::string_view nom, const std::vector<double>& valeurs, bool codes = false) {
    cle(nom);
    ecrire_liste(texte_, valeurs, codes);
    return *this;
  }
  Requete& listes(std::string_view nom, const std::vector<Colonne>& colonnes) {
    cle(nom);
    texte_ += '[';
    for (std::size_t k = 0; k < colonnes.size(); ++k) {
      if (k > 0) texte_ += ',';
      ecrire_liste(texte_, colonnes[k].valeurs, false);
    }
    texte_ += ']';
    return *this;
  }
  // A field written as it is, such as "modalites":12.
  Requete& champ(std::string_view nom, std::string_view valeur) {
    cle(nom);
    texte_ += valeur;
    return *this;
  }
  // Returns a closed copy; texte_ itself stays open.
  std::string fin() { return texte_ + '}'; }

 private:
  // The leading comma suits the first field too, because the constructor has already written
  // "analyse". Names go in without escaping, so they must not need it.
  void cle(std::string_view nom) {
    texte_ += ",\"";
    texte_ += nom;
    texte_ += "\":";
  }
  std::string texte_;
};

// Marks indices 99, 199, 299 and so on: n / 100 entries out of n, hence 10,000 of a million, which
// the totals expected in the replies rely on.
bool manquant(std::size_t i) { return i % 100 == 99; }

Jeu moyennes(bool asymetriques) {
  std::mt19937_64 graine(11);
  std::normal_distribution<double> loi;
  Colonne valeurs{"valeurs", {}}, groupes{"groupes", {}};
  for (std::size_t i = 0; i < million; ++i) {
    const double g = static_cast<double>(i % 5);
    // Neighbouring group means lie 0.01 apart, small against the spread of 1 but over four times
    // the standard error of a mean of 200,000 values, about 0.0022.
    const double x = loi(graine) + 0.01 * g;
    valeurs.valeurs.push_back(asymetriques ? std::exp(x) : x);
    groupes.valeurs.push_back(g);
  }
  std::size_t modalites = 5;
  if (asymetriques) {
    // Groups of 30 values or more count as normal whatever their shape: a
    // small skewed group, which Shapiro-Wilk refuses, takes the analysis to
    // the rank tests.
    for (int i = 0; i < 20; ++i) {
      valeurs.valeurs.push_back(std::exp(2.0 * loi(graine)));
      groupes.valeurs.push_back(5.0);
    }
    // Must follow the codes written: the small group adds code 5 to codes 0 to 4.
    modalites = 6;
  }
  Jeu jeu;
  jeu.nom = asymetriques ? "moyennes_kruskal" : "moyennes_anova";
  jeu.requete = Requete("moyennes")
                    .liste("valeurs", valeurs.valeurs)
                    .liste("groupes", groupes.valeurs, true)
                    .champ("modalites", std::to_string(modalites))
                    .fin();
  jeu.route = asymetriques ? R"("methode":"kruskal_wallis")" : R"("methode":"anova",")";
  // The columns are moved away only now, once the request has been written from them.
  jeu.colonnes = {std::move(valeurs), std::move(groupes)};
  return jeu;
}

// Variables sharing one common factor, with a shift by thirds of the persons.
std::vector<Colonne> variables_liees(std::size_t personnes, std::size_t nombre) {
  std::mt19937_64 graine(7);
  std::normal_distribution<double> loi;
  std::vector<double> commun(personnes);
  for (auto& x : commun) x = loi(graine);
  std::vector<Colonne> variables;
  for (std::size_t v = 0; v < nombre; ++v) {
    Colonne c{"v" + std::to_string(v + 1), std::vector<double>(personnes)};
    // Two variables share 0.25 of variance from the common factor and about 0.67 from the shift of
    // 0, 1 or 2. With the noise each has about 1.92, so they correlate at roughly 0.48.
    for (std::size_t i = 0; i < personnes; ++i)
      c.valeurs[i] = commun[i] * 0.5 + loi(graine) + static_cast<double>(i % 3);
    variables.push_back(std::move(c));
  }
  return variables;
}

Jeu classification(bool k_moyennes) {
  Jeu jeu;
  jeu.nom = k_moyennes ? "classification_k_moyennes" : "classification_cah";
  jeu.colonnes = variables_liees(20'000, 5);
  jeu.requete = Requete("classification")
                    .champ("methode", k_moyennes ? R"("k_moyennes")" : R"("cah")")
                    .listes("variables", jeu.colonnes)
                    .champ("groupes", "4")
                    .fin();
  jeu.route = k_moyennes ? R"("part_inter":)" : R"("hauteurs":[)";
  return jeu;
}

Jeu resume_de(const char* nom, std::size_t n) {
  std::mt19937_64 alea(42);
  std::normal_distribution<double> loi(50.0, 12.0);
  Colonne valeurs{"valeurs", std::vector<double>(n)};
  // A missing entry draws nothing, so the generator advances only for the values kept.
  for (std::size_t i = 0; i < n; ++i) valeurs.valeurs[i] = manquant(i) ? manque : loi(alea);
  // The sign holds the exact count of present values, 99,000 for n = 100,000. Its closing comma
  // keeps that from matching the start of 990000.
  Jeu jeu{nom, Requete("resume").liste("valeurs", valeurs.valeurs).fin(), {},
          R"("effectif":)" + std::to_string(n - n / 100) + ","};
  jeu.colonnes.push_back(std::move(valeurs));
  return jeu;
}

}  // namespace

Jeu tri_a_plat() {
  std::mt19937_64 alea(42);
  std::uniform_int_distribution<int> loi(0, 11);
  Colonne codes{"codes", std::vector<double>(million)};
  for (std::size_t i = 0; i < million; ++i) codes.valeurs[i] = manquant(i) ? manque : loi(alea);
  Jeu jeu;
  jeu.nom = "tri_a_plat";
  jeu.requete = Requete("tri_a_plat").liste("codes", codes.valeurs, true).champ("modalites", "12").fin();
  jeu.route = R"("total":990000)";
  jeu.colonnes.push_back(std::move(codes));
  return jeu;
}

Jeu tableau_croise() {
  // Two related questions, with a missing answer every hundred persons.
  std::mt19937_64 alea(42);
  std::uniform_int_distribution<int> ligne(0, 4);
  std::uniform_int_distribution<int> ecart(0, 2);
  Colonne lignes{"lignes", std::vector<double>(million)}, colonnes{"colonnes", std::vector<double>(million)};
  for (std::size_t i = 0; i < million; ++i) {
    // Drawn even when the row's answer will be missing, so the column answer still has a value to
    // depend on.
    const int l = ligne(alea);
    lignes.valeurs[i] = manquant(i) ? manque : l;
    // Row l reaches columns l, l + 1 and l + 2 modulo 4, which ties the two questions together:
    // row 0 leaves column 3 empty, row 3 gives 3, 0 or 1, and row 4 behaves like row 0.
    colonnes.valeurs[i] = (l + ecart(alea)) % 4;
  }
  Jeu jeu;
  jeu.nom = "tableau_croise";
  jeu.requete = Requete("tableau_croise")
                    .liste("lignes", lignes.valeurs, true)
                    .liste("colonnes", colonnes.valeurs, true)
                    .champ("modalites_lignes", "5")
                    .champ("modalites_colonnes", "4")
                    .fin();
  jeu.route = R"("methode":"khi2")";
  jeu.colonnes = {std::move(lignes), std::move(colonnes)};
  return jeu;
}

Jeu moyennes_anova() { return moyennes(false); }
Jeu moyennes_kruskal() { return moyennes(true); }

namespace {

Jeu regression_lineaire_de(const char* nom, std::size_t lignes) {
  constexpr std::size_t variables = 20;
  std::mt19937_64 graine(42);
  std::normal_distribution<double> loi;
  Colonne reponse{"reponse", std::vector<double>(lignes)};
  std::vector<Colonne> x;
  for (std::size_t j = 0; j < variables; ++j) x.push_back({"x" + std::to_string(j + 1), std::vector<double>(lignes)});
  for (std::size_t i = 0; i < lignes; ++i) {
    double y = loi(graine);
    // Must run upwards, since each variable takes 0.3 of the one before it in the same row;
    // neighbours therefore correlate at about 0.3. The coefficients grow from 0.1 for x1 to 2.0
    // for x20, on top of a noise of variance 1 already in y.
    for (std::size_t j = 0; j < variables; ++j) {
      x[j].valeurs[i] = loi(graine) + 0.3 * (j > 0 ? x[j - 1].valeurs[i] : 0.0);
      y += 0.1 * static_cast<double>(j + 1) * x[j].valeurs[i];
    }
    reponse.valeurs[i] = y;
  }
  Jeu jeu;
  jeu.nom = nom;
  jeu.requete = Requete("regression_lineaire").liste("reponse", reponse.valeurs).listes("explicatives", x).fin();
  jeu.route = R"("vif":[)";
  // The response comes first among the columns, followed by the explanatory variables in their
  // order.
  jeu.colonnes.push_back(std::move(reponse));
  for (auto& c : x) jeu.colonnes.push_back(std::move(c));
  return jeu;
}

Jeu acp_de(const char* nom, std::size_t personnes) {
  Jeu jeu;
  jeu.nom = nom;
  jeu.colonnes = variables_liees(personnes, 30);
  jeu.requete = Requete("acp").listes("variables", jeu.colonnes).fin();
  jeu.route = R"("adequation":{)";
  return jeu;
}

// Twenty items scored 1 to 5 around one trait, a missing score every
// hundred persons in the first item.
Jeu fiabilite_de(const char* nom, std::size_t personnes) {
  std::mt19937_64 graine(42);
  std::normal_distribution<double> loi;
  std::vector<double> trait(personnes);
  for (auto& t : trait) t = loi(graine);
  Jeu jeu;
  jeu.nom = nom;
  for (std::size_t j = 0; j < 20; ++j) {
    Colonne c{"i" + std::to_string(j + 1), std::vector<double>(personnes)};
    // A person's trait is common to all the items, which makes them agree. With a trait of 1.5 and
    // a noise of 1.2, the score 5.7 rounds to 6 and is brought back to 5.
    for (std::size_t i = 0; i < personnes; ++i)
      c.valeurs[i] = j == 0 && manquant(i) ? manque : std::clamp(std::round(3.0 + trait[i] + loi(graine)), 1.0, 5.0);
    jeu.colonnes.push_back(std::move(c));
  }
  jeu.requete = Requete("fiabilite").listes("items", jeu.colonnes).fin();
  jeu.route = R"("alpha_sans_item":[)";
  return jeu;
}

}  // namespace

Jeu resume() { return resume_de("resume", million); }
Jeu resume_100000() { return resume_de("resume_100000", 100'000); }
Jeu regression_lineaire() { return regression_lineaire_de("regression_lineaire", 100'000); }
Jeu regression_lineaire_1000000() { return regression_lineaire_de("regression_lineaire_1000000", million); }
Jeu acp() { return acp_de("acp", 100'000); }
Jeu acp_1000000() { return acp_de("acp_1000000", million); }
Jeu fiabilite() { return fiabilite_de("fiabilite", 100'000); }
Jeu fiabilite_1000000() { return fiabilite_de("fiabilite_1000000", million); }
Jeu classification_cah() { return classification(false); }
Jeu classification_k_moyennes() { return classification(true); }

std::span<const Fabrique> fabriques() {
  // Static, so the returned span stays valid after the call. The table holds function pointers
  // only: no data is generated until a caller invokes one.
  static constexpr Fabrique toutes[] = {
      {"resume", resume},
      {"tri_a_plat", tri_a_plat},
      {"tableau_croise", tableau_croise},
      {"moyennes_anova", moyennes_anova},
      {"moyennes_kruskal", moyennes_kruskal},
      {"regression_lineaire", regression_lineaire},
      {"acp", acp},
      {"classification_cah", classification_cah},
      {"classification_k_moyennes", classification_k_moyennes},
      {"resume_100000", resume_100000},
      {"regression_lineaire_1000000", regression_lineaire_1000000},
      {"acp_1000000", acp_1000000},
      {"fiabilite", fiabilite},
      {"fiabilite_1000000", fiabilite_1000000},
  };
  return toutes;
}

bool route_prise(const Jeu& jeu, std::string_view reponse) {
  // Both conditions count: a refusal that happens to quote the sign is not accepted. An empty
  // route would be found in any reply, so a set must fill it in.
  return reponse.starts_with(R"({"ok":true)") && reponse.find(jeu.route) != std::string_view::npos;
}

void exporter(const Jeu& jeu, const std::filesystem::path& dossier) {
  std::filesystem::create_directories(dossier);
  std::ofstream(dossier / (jeu.nom + ".json"), std::ios::binary) << jeu.requete;
  for (const auto& c : jeu.colonnes) {
    std::ofstream flux(dossier / (jeu.nom + "." + c.nom + ".f64"), std::ios::binary);
    // The doubles are written as they lie in memory, so the byte order is the machine's. A file
    // that could not be opened leaves the stream failed, and the check after the write catches
    // that too.
    flux.write(reinterpret_cast<const char*>(c.valeurs.data()),
               static_cast<std::streamsize>(c.valeurs.size() * sizeof(double)));
    if (!flux) throw std::runtime_error("écriture impossible dans " + dossier.string());
  }
}

}  // namespace donnees_moteur

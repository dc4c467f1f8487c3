/*
 * Converts the sampling plan to and from its stored JSON, follows its quotas and draws
 * respondents' numbers. Reading is tolerant: PlanEchantillon::lire replaces an unusable field by
 * its default or leaves it out, and lirePlan gives a default plan when none is stored.
 * enregistrerPlan compares the new plan with the stored one to decide which log entries to write.
 * The quota functions start from the plan and count the data table afresh at each call. A draw
 * goes through lancerTirage, which picks a seed, lets tirer compute the numbers and then logs the
 * parameters.
 */
#include "echantillon/plan.h"

#include "collecte/generateur.h"
#include "donnees/tableau.h"
#include "l10n/texte_iu.h"
#include "projet/fichier_projet.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessamuro {

namespace {

// Read in both directions, by nomStocke and techniqueStockee. These texts are what project files
// contain: after changing one, plans saved with the old text would read back without a technique.
constexpr std::array<std::pair<Technique, const char*>, 11> kTechniques{{
    {Technique::aleatoireSimple, "aleatoireSimple"},
    {Technique::systematique, "systematique"},
    {Technique::stratifie, "stratifie"},
    {Technique::grappes, "grappes"},
    {Technique::plusieursDegres, "plusieursDegres"},
    {Technique::quotas, "quotas"},
    {Technique::bouleDeNeige, "bouleDeNeige"},
    {Technique::convenance, "convenance"},
    {Technique::choixRaisonne, "choixRaisonne"},
    {Technique::volontaires, "volontaires"},
    {Technique::itineraires, "itineraires"},
}};

// The number under `cle`; none when absent, null or of another type.
std::optional<double> nombre(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// A number truncated toward zero; none beyond what an integer holds.
std::optional<qint64> tronque(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  // Unsigned values are checked before the cast, since the upper half of their range does not fit
  // a qint64.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
  }
  if (v.is_number_integer()) return v.get<qint64>();
  const double x = std::trunc(v.get<double>());
  // The negated comparison also rejects NaN, for which every ordering is false. The bound lies
  // just under 2^63, about 9.223e18, so the cast below stays defined; 120.7 gives 120 and -2.9
  // gives -2.
  if (!(std::fabs(x) < 9.2e18)) return std::nullopt;
  return static_cast<qint64>(x);
}

QString texteDe(const Json& v) { return json_souple::depuisUtf8(v.get_ref<const std::string&>()); }

// An object holding "variable" as a text and `carte` as an object.
const Json* carteDe(const Json& objet, std::string_view cle, std::string_view carte) {
  // Returns the outer object, not the map, once both members are verified; PlanEchantillon::lire
  // relies on this when it calls at() on the map.
  const Json* o = json_souple::valeur(objet, cle);
  if (!o || !o->is_object()) return nullptr;
  const Json* variable = json_souple::valeur(*o, "variable");
  const Json* c = json_souple::valeur(*o, carte);
  if (!variable || !variable->is_string() || !c || !c->is_object()) return nullptr;
  return o;
}

// A real always written with its fractional part: nlohmann writes a double
// as 1500.0 and an integer as 1500.
Json reel(double x) { return Json(x); }
template <class T>
Json ouNul(const std::optional<T>& v) {
  // The value keeps its own type: the plan's size is written as an integer, a ceiling as a real.
  return v ? Json(*v) : Json(nullptr);
}

Json texteJson(const QString& t) { return Json(t.toStdString()); }

Json techniqueJson(const std::optional<Technique>& t) {
  return t ? texteJson(plan::nomStocke(*t)) : Json(nullptr);
}

Json ciblesJson(const Quotas& q) {
  Json cibles = Json::object();
  // Assignment by key: if a code is listed twice, its last target is the one written.
  for (const auto& [code, cible] : q.cibles) cibles[code.toStdString()] = cible;
  return cibles;
}

Json partsJson(const Ponderation& w) {
  Json parts = Json::object();
  for (const auto& [code, part] : w.parts) parts[code.toStdString()] = reel(part);
  return parts;
}

const QString elementPlan = QStringLiteral("plan_echantillon");

}  // namespace

// The base class receives a fixed text for what(); message() words the same reason in the language
// in force.
ErreurTirage::ErreurTirage(Raison raison)
    : std::invalid_argument(raison == Raison::impossible ? "tirage impossible" : "population trop grande"),
      raison_(raison) {}

QString ErreurTirage::message() const {
  if (raison_ == Raison::populationTropGrande)
    return texteIu("La population est trop grande pour un tirage au hasard.",
                   "The population is too large for a random draw.");
  return texteIu("Le nombre à tirer doit aller de 1 à la taille de la population.",
                 "The number to draw must be from 1 to the population size.");
}

PlanEchantillon PlanEchantillon::lire(const Json& objet) {
  PlanEchantillon p;
  p.technique = plan::techniqueStockee(json_souple::texte(objet, "technique"));
  p.population = nombre(objet, "population");
  // The fallback is the value the new plan already holds, so the defaults stay defined in one
  // place, the type itself.
  p.niveau = nombre(objet, "niveau").value_or(p.niveau);
  p.marge = nombre(objet, "marge").value_or(p.marge);
  p.proportion = nombre(objet, "proportion").value_or(p.proportion);
  p.nonReponse = nombre(objet, "non_reponse").value_or(p.nonReponse);
  p.tailleGrappe = nombre(objet, "taille_grappe");
  p.rho = nombre(objet, "rho").value_or(p.rho);
  if (const Json* t = json_souple::valeur(objet, "taille")) p.taille = tronque(*t);
  for (const Json& s : json_souple::tableau(objet, "strates")) {
    const Json* nom = json_souple::valeur(s, "nom");
    const auto taille = nombre(s, "taille");
    // A stratum lacking a text name or a numeric size is left out, and the others are kept.
    if (nom && nom->is_string() && taille) p.strates.append({texteDe(*nom), *taille});
  }
  if (const Json* q = carteDe(objet, "quotas", "cibles")) {
    // The quotas exist as soon as the variable and the map are well formed, even if no target in
    // the map is a usable number.
    Quotas quotas{json_souple::texte(*q, "variable"), {}};
    for (const auto& [code, cible] : q->at("cibles").items())
      if (const auto n = tronque(cible)) quotas.cibles.append({json_souple::depuisUtf8(code), *n});
    p.quotas = std::move(quotas);
  }
  if (const Json* w = carteDe(objet, "ponderation", "parts")) {
    Ponderation ponderation{json_souple::texte(*w, "variable"), {}, json_souple::texte(*w, "source"), nombre(*w, "plafond")};
    for (const auto& [code, part] : w->at("parts").items())
      if (part.is_number()) ponderation.parts.append({json_souple::depuisUtf8(code), part.get<double>()});
    p.ponderation = std::move(ponderation);
  }
  p.justification = json_souple::texte(objet, "justification");
  return p;
}

// Absent quotas or weighting leave out their key, whereas an absent population, cluster size or
// size is written as null. PlanEchantillon::lire takes either form as absent.
Json PlanEchantillon::versJson() const {
  Json o = Json::object();
  o["technique"] = techniqueJson(technique);
  o["population"] = population ? reel(*population) : Json(nullptr);
  o["niveau"] = reel(niveau);
  o["marge"] = reel(marge);
  o["proportion"] = reel(proportion);
  o["non_reponse"] = reel(nonReponse);
  o["taille_grappe"] = tailleGrappe ? reel(*tailleGrappe) : Json(nullptr);
  o["rho"] = reel(rho);
  o["taille"] = ouNul(taille);
  Json s = Json::array();
  for (const Strate& strate : strates) s.push_back(Json{{"nom", texteJson(strate.nom)}, {"taille", reel(strate.taille)}});
  o["strates"] = std::move(s);
  if (quotas) o["quotas"] = Json{{"variable", texteJson(quotas->variable)}, {"cibles", ciblesJson(*quotas)}};
  if (ponderation)
    o["ponderation"] = Json{{"variable", texteJson(ponderation->variable)},
                            {"parts", partsJson(*ponderation)},
                            {"source", texteJson(ponderation->source)},
                            {"plafond", ouNul(ponderation->plafond)}};
  o["justification"] = texteJson(justification);
  return o;
}

// Works on a copy: fields without a value in the change keep those of this plan, which is itself
// untouched.
PlanEchantillon PlanEchantillon::copier(const ChangementPlan& c) const {
  PlanEchantillon p = *this;
  if (c.technique) p.technique = *c.technique;
  if (c.population) p.population = *c.population;
  if (c.niveau) p.niveau = *c.niveau;
  if (c.marge) p.marge = *c.marge;
  if (c.proportion) p.proportion = *c.proportion;
  if (c.nonReponse) p.nonReponse = *c.nonReponse;
  if (c.tailleGrappe) p.tailleGrappe = *c.tailleGrappe;
  if (c.rho) p.rho = *c.rho;
  if (c.taille) p.taille = *c.taille;
  if (c.strates) p.strates = *c.strates;
  if (c.quotas) p.quotas = *c.quotas;
  if (c.ponderation) p.ponderation = *c.ponderation;
  if (c.justification) p.justification = *c.justification;
  return p;
}

namespace plan {

void enregistrerPlan(FichierProjet& f, const PlanEchantillon& nouveau) {
  // Read before the element is overwritten, because the comparisons below need the former plan.
  const PlanEchantillon ancien = lirePlan(f);
  f.transaction([&] {
    f.enregistrerElement(nouveau.versJson(), elementPlan, elementPlan);
    // The plan is stored at every call, but a log entry is added only for a part that differs.
    if (nouveau.technique != ancien.technique)
      f.inscrireAction(QStringLiteral("technique_echantillonnage"),
                       Json{{"avant", techniqueJson(ancien.technique)}, {"apres", techniqueJson(nouveau.technique)}});
    // Two absent quotas are equal; the same targets in another order are a change.
    if (nouveau.quotas != ancien.quotas) {
      const auto& q = nouveau.quotas;
      f.inscrireAction(QStringLiteral("quotas"), Json{{"variable", q ? texteJson(q->variable) : Json(nullptr)},
                                                      {"cibles", q ? ciblesJson(*q) : Json(nullptr)}});
    }
    if (nouveau.ponderation != ancien.ponderation) {
      const auto& w = nouveau.ponderation;
      f.inscrireAction(QStringLiteral("ponderation"),
                       Json{{"variable", w ? texteJson(w->variable) : Json(nullptr)},
                            {"parts", w ? partsJson(*w) : Json(nullptr)},
                            {"source", w ? texteJson(w->source) : Json(nullptr)},
                            {"plafond", w ? ouNul(w->plafond) : Json(nullptr)}});
    }
    // A plan without a size leaves the expected number of answers as it was.
    if (nouveau.taille) f.definirInfo(QStringLiteral("reponses_attendues"), QString::number(*nouveau.taille));
  });
}

QList<Modalite> modalitesUtiles(const Variable& variable) {
  QList<Modalite> utiles;
  for (const Modalite& m : variable.modalites)
    if (!m.nonReponse) utiles.append(m);
  return utiles;
}

// Counts the whole table once by code, then pairs the counts with the targets. An unknown variable
// gives an empty list.
QList<SuiviQuota> suivreQuotas(const Tableau& tableau, const Quotas& quotas) {
  const Variable* variable = tableau.variable(quotas.variable);
  if (!variable) return {};
  const qsizetype colonne = tableau.colonne(quotas.variable);
  QHash<QString, qint64> comptes;
  for (const Ligne& ligne : tableau.lignes()) {
    const Repondant& r = ligne.repondant();
    // Drafts and respondents who refused consent do not fill a quota.
    if (r.statut == QLatin1String("brouillon") || r.consentement == false) continue;
    const ValeurDonnee& v = ligne.valeur(colonne);
    // A missing value or a list has no single code to count under.
    if (v.estAucune() || v.estListe()) continue;
    ++comptes[v.code()];
  }
  QList<SuiviQuota> suivi;
  // Rows follow the variable's order, not that of the targets. With categories F and M and targets
  // for F and X, only F gets a row. The break keeps the first target of a repeated code, and a
  // code nobody chose counts 0.
  for (const Modalite& m : modalitesUtiles(*variable))
    for (const auto& [code, cible] : quotas.cibles)
      if (code == m.code) {
        suivi.append({m.code, m.libelle, cible, comptes.value(m.code)});
        break;
      }
  return suivi;
}

QString cle(const Json& reponse) {
  // The same key as a table value's code, so an answer meets what is counted.
  if (reponse.is_number_float()) return valeur_donnee::codeReel(reponse.get<double>());
  return json_souple::enTexte(reponse);
}

std::optional<SuiviQuota> quotaAtteint(FichierProjet& f, const QString& question, const Json& reponse) {
  // The tests run from cheap to costly: the data table is read only once the answer is known to
  // concern the quota variable.
  const PlanEchantillon p = lirePlan(f);
  if (!p.quotas) return std::nullopt;
  // Mirrors suivreQuotas, which counts neither missing values nor lists.
  if (reponse.is_null() || reponse.is_array()) return std::nullopt;
  if (f.variablesParQuestion().value(question) != p.quotas->variable) return std::nullopt;
  const QString code = cle(reponse);
  for (const SuiviQuota& groupe : suivreQuotas(Tableau::lire(f), *p.quotas))
    if (groupe.code == code && groupe.atteint()) return groupe;
  return std::nullopt;
}

QList<qint64> tirer(qint64 graine, qint64 population, bool systematique, qint64 taille) {
  // Checked first, so the division by the size below cannot be by zero and the step is at least 1.
  if (population < 1 || taille < 1 || taille > population) throw ErreurTirage(ErreurTirage::Raison::impossible);
  if (population > populationMax) throw ErreurTirage(ErreurTirage::Raison::populationTropGrande);
  if (systematique) {
    QList<qint64> numeros;
    numeros.reserve(taille);
    // One random number places the whole series; the rest follows from the step.
    const double r = GenerateurGraine(graine).reel();
    // For 4 out of 10 the step is 2.5; with r at 0.5 the sums 1.25, 3.75, 6.25 and 8.75 give the
    // numbers 2, 4, 7 and 9.
    const double pas = double(population) / double(taille);
    for (qint64 i = 0; i < taille; ++i) {
      // A start within rounding distance of 1 can make the last sum reach
      // the next multiple of the step: the number stays within 1..N.
      const auto k = static_cast<qint64>(std::floor(double(i) * pas + r * pas)) + 1;
      numeros.append(std::min(k, population));
    }
    return numeros;
  }
  QList<qint64> numeros = generateur::melangePartiel(graine, population, taille);
  // Puts the shuffled numbers in ascending order, as the systematic branch already yields them.
  std::sort(numeros.begin(), numeros.end());
  return numeros;
}

Tirage lancerTirage(const QString& chemin, std::optional<Technique> technique, qint64 population, qint64 taille) {
  Tirage t;
  t.graine = generateur::graineFraiche();
  // No technique, or one other than systematic, leads to the simple random draw.
  t.systematique = technique == Technique::systematique;
  // Stays outside the try block: an ErreurTirage must reach the caller, and nothing is logged for
  // a refused draw.
  t.numeros = tirer(t.graine, population, t.systematique, taille);
  try {
    FichierProjet::avec(chemin, [&](FichierProjet& f) {
      // The entry holds the four arguments given to tirer, including the seed the numbers depend
      // on.
      f.inscrireAction(QStringLiteral("tirage"), Json{{"population", population},
                                                      {"taille", taille},
                                                      {"graine", t.graine},
                                                      {"systematique", t.systematique}});
    });
  } catch (const std::exception&) {
    // The draw stands without its log entry: a locked or vanished file must
    // not hide the numbers.
  }
  return t;
}

PlanEchantillon lirePlan(FichierProjet& f) {
  const std::optional<Json> element = f.element(elementPlan);
  return element ? PlanEchantillon::lire(*element) : PlanEchantillon{};
}

bool probabiliste(Technique technique) {
  switch (technique) {
    case Technique::aleatoireSimple:
    case Technique::systematique:
    case Technique::stratifie:
    case Technique::grappes:
    case Technique::plusieursDegres: return true;
    // A technique not listed above counts as non-probability, so a new probability technique has
    // to be added to the cases.
    default: return false;
  }
}

QString nomStocke(Technique technique) {
  for (const auto& [t, nom] : kTechniques)
    if (t == technique) return QString::fromLatin1(nom);
  // A technique missing from the table gives an empty text, which techniqueStockee would not
  // recognise on reading.
  return {};
}

// The match is exact, including case. An unknown name gives none instead of an error, so the rest
// of the plan can still be read.
std::optional<Technique> techniqueStockee(const QString& nom) {
  for (const auto& [t, n] : kTechniques)
    if (nom == QLatin1String(n)) return t;
  return std::nullopt;
}

}  // namespace plan

}  // namespace tessamuro

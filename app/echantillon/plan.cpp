#include "echantillon/plan.h"

#include "projet/fichier_projet.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessamuro {

namespace {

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
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
  }
  if (v.is_number_integer()) return v.get<qint64>();
  const double x = std::trunc(v.get<double>());
  if (!(std::fabs(x) < 9.2e18)) return std::nullopt;
  return static_cast<qint64>(x);
}

QString texteDe(const Json& v) { return json_souple::depuisUtf8(v.get_ref<const std::string&>()); }

// An object holding "variable" as a text and `carte` as an object.
const Json* carteDe(const Json& objet, std::string_view cle, std::string_view carte) {
  const Json* o = json_souple::valeur(objet, cle);
  if (!o || !o->is_object()) return nullptr;
  const Json* variable = json_souple::valeur(*o, "variable");
  const Json* c = json_souple::valeur(*o, carte);
  if (!variable || !variable->is_string() || !c || !c->is_object()) return nullptr;
  return o;
}

}  // namespace

PlanEchantillon PlanEchantillon::lire(const Json& objet) {
  PlanEchantillon p;
  p.technique = plan::techniqueStockee(json_souple::texte(objet, "technique"));
  p.population = nombre(objet, "population");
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
    if (nom && nom->is_string() && taille) p.strates.append({texteDe(*nom), *taille});
  }
  if (const Json* q = carteDe(objet, "quotas", "cibles")) {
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

namespace plan {

PlanEchantillon lirePlan(FichierProjet& f) {
  const std::optional<Json> element = f.element(QStringLiteral("plan_echantillon"));
  return element ? PlanEchantillon::lire(*element) : PlanEchantillon{};
}

bool probabiliste(Technique technique) {
  switch (technique) {
    case Technique::aleatoireSimple:
    case Technique::systematique:
    case Technique::stratifie:
    case Technique::grappes:
    case Technique::plusieursDegres: return true;
    default: return false;
  }
}

QString nomStocke(Technique technique) {
  for (const auto& [t, nom] : kTechniques)
    if (t == technique) return QString::fromLatin1(nom);
  return {};
}

std::optional<Technique> techniqueStockee(const QString& nom) {
  for (const auto& [t, n] : kTechniques)
    if (nom == QLatin1String(n)) return t;
  return std::nullopt;
}

}  // namespace plan

}  // namespace tessamuro

/*
 * Reads and writes recipes as JSON, and runs them on a workshop's current data. The role map, the
 * variable list and the method are kept as given; one function picks from them the identifiers
 * that the analysis uses. Both the signature and the lookup of variables rely on that choice, so
 * leftover roles of another analysis affect neither.
 */
#include "resultats/recette.h"

#include <array>

namespace tessamuro {

namespace {

// Indexed by the value of Analyse, so the order must follow the enumeration. The names are also
// what stored recipes contain: changing one makes older recipes unreadable.
constexpr std::array<const char*, 9> nomsAnalyses = {"tri",    "croise",    "moyennes", "correlations", "fiabilite",
                                                     "expliquer", "resumer", "groupes",  "apparies"};

QString role(const QMap<QString, QString>& roles, const char* nom) { return roles.value(QString::fromLatin1(nom)); }

}  // namespace

namespace recette {

QString nomAnalyse(Analyse analyse) { return QString::fromLatin1(nomsAnalyses.at(std::size_t(analyse))); }

// The comparison is exact, case included: "Tri" is not found.
std::optional<Analyse> analyseNommee(const QString& nom) {
  for (std::size_t i = 0; i < nomsAnalyses.size(); ++i)
    if (nom == QLatin1String(nomsAnalyses[i])) return Analyse(i);
  return std::nullopt;
}

std::optional<Resultat> calculer(const Atelier& atelier, const Recette& recette) {
  const std::optional<QList<Variable>> variables = recette._variables(atelier);
  if (!variables) return std::nullopt;
  return atelier.lancer(recette.analyse, *variables, recette.methode, recette.groupes());
}

}  // namespace recette

std::optional<Recette> Recette::deJson(const Json& valeur) {
  if (!valeur.is_object()) return std::nullopt;
  const Json* nom = json_souple::valeur(valeur, "analyse");
  if (nom == nullptr || !nom->is_string()) return std::nullopt;
  const std::optional<Analyse> analyse = recette::analyseNommee(json_souple::depuisUtf8(nom->get<std::string>()));
  if (!analyse) return std::nullopt;
  Recette r;
  r.analyse = *analyse;
  // Roles whose value is not text are dropped. This includes "k" stored as a JSON number: groupes
  // then falls back to 3.
  if (const Json* roles = json_souple::valeur(valeur, "roles"); roles != nullptr && roles->is_object())
    for (const auto& [cle, v] : roles->items())
      if (v.is_string()) r.roles.insert(json_souple::depuisUtf8(cle), json_souple::depuisUtf8(v.get<std::string>()));
  for (const Json& id : json_souple::tableau(valeur, "variables"))
    if (id.is_string()) r.variables.append(json_souple::depuisUtf8(id.get<std::string>()));
  // A method of another type reads as none: it only ever chooses a correlation.
  if (const Json* m = json_souple::valeur(valeur, "methode"); m != nullptr && m->is_string())
    r.methode = json_souple::depuisUtf8(m->get<std::string>());
  return r;
}

Json Recette::enJson() const {
  Json j = Json::object();
  j["analyse"] = json_souple::utf8(recette::nomAnalyse(analyse));
  Json r = Json::object();
  for (auto it = roles.cbegin(); it != roles.cend(); ++it) r[json_souple::utf8(it.key())] = json_souple::utf8(it.value());
  j["roles"] = std::move(r);
  Json v = Json::array();
  for (const QString& id : variables) v.push_back(json_souple::utf8(id));
  j["variables"] = std::move(v);
  // The key is left out when there is no method, so that reading the recipe back gives none again.
  if (methode) j["methode"] = json_souple::utf8(*methode);
  return j;
}

// A role-based analysis gives a list of fixed length even when roles are missing; _variables turns
// down the empty texts. For expliquer the response comes first, before the explanatory variables.
QStringList Recette::_utiles() const {
  switch (analyse) {
    case Analyse::tri: return {role(roles, "variable")};
    case Analyse::croise: return {role(roles, "ligne"), role(roles, "colonne")};
    case Analyse::moyennes: return {role(roles, "mesure"), role(roles, "groupe")};
    case Analyse::expliquer: return QStringList{role(roles, "reponse")} + variables;
    default: return variables;
  }
}

// "4" gives 4, while "3.5" or an empty text gives 3. The range is not checked here: "0" gives 0.
int Recette::groupes() const {
  bool ok = false;
  const int k = role(roles, "k").toInt(&ok, 10);
  return ok ? k : 3;
}

// The method counts for correlations alone, and an absent one signs like an empty one. Grouping a
// and b into 4 gives "groupes|a,b|4".
QString Recette::signature() const {
  QString fin;
  if (analyse == Analyse::correlations) fin = methode.value_or(QString());
  if (analyse == Analyse::groupes) fin = QString::number(groupes());
  return recette::nomAnalyse(analyse) + QLatin1Char('|') + _utiles().join(QLatin1Char(',')) + QLatin1Char('|') + fin;
}

std::optional<QList<Variable>> Recette::_variables(const Atelier& atelier) const {
  const QStringList utiles = _utiles();
  // For expliquer the minimum of 2 means the response and at least one other variable.
  if (utiles.size() < (analyse == Analyse::tri ? 1 : 2)) return std::nullopt;
  QList<Variable> trouvees;
  // One identifier that is empty or not in the table rejects the whole recipe, so an analysis
  // never runs on part of its variables.
  for (const QString& id : utiles) {
    const Variable* v = id.isEmpty() ? nullptr : atelier.tableau().variable(id);
    if (v == nullptr) return std::nullopt;
    trouvees.append(*v);
  }
  return trouvees;
}

}  // namespace tessamuro

/*
 * Reads the stored JSON of a derived variable into a recipe object and computes that variable's
 * value one row at a time. RecetteVariable::lire picks a reader by genre; the readers check the
 * keys they need and report damage through abimee before any recipe is built. A recipe then
 * fetches its source values through the lookup given to calculer and returns an empty value when
 * it has no result. Recipes are not changed once built, so what the constructors prepare, the
 * recoding index and the sorted cut points, serves every later row.
 */
#include "donnees/recettes.h"

#include "projet/erreur_projet.h"

#include <algorithm>
#include <cmath>

namespace tessamuro {

namespace {

// Being noreturn, it lets the readers dereference a pointer right after the check that calls it.
[[noreturn]] void abimee(const QString& pourquoi) {
  throw ErreurProjet(RaisonErreurProjet::abime, QStringLiteral("Recette illisible : ") + pourquoi);
}

QString texteRequis(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_string()) abimee(QStringLiteral("« %1 » n'est pas un texte").arg(QString::fromUtf8(cle.data(), qsizetype(cle.size()))));
  return json_souple::depuisUtf8(v->get_ref<const std::string&>());
}

RecettePtr lireRecodage(const Json& objet) {
  const QString source = texteRequis(objet, "source");
  const Json* c = json_souple::valeur(objet, "correspondances");
  if (!c || !c->is_object()) abimee(QStringLiteral("« correspondances » n'est pas un objet"));
  QList<QPair<QString, QString>> correspondances;
  for (const auto& [ancien, nouveau] : c->items()) {
    if (!nouveau.is_string()) abimee(QStringLiteral("une correspondance n'est pas un texte"));
    correspondances.append({json_souple::depuisUtf8(ancien), json_souple::depuisUtf8(nouveau.get_ref<const std::string&>())});
  }
  // False only when stored as exactly false.
  const Json* garder = json_souple::valeur(objet, "garder_autres");
  const bool garderAutres = !(garder && garder->is_boolean() && !garder->get<bool>());
  return std::make_shared<Recodage>(source, correspondances, garderAutres);
}

RecettePtr lireDecoupage(const Json& objet) {
  const QString source = texteRequis(objet, "source");
  const Json* b = json_souple::valeur(objet, "bornes");
  if (!b || !b->is_array()) abimee(QStringLiteral("« bornes » n'est pas une liste"));
  QList<double> bornes;
  for (const Json& borne : *b) {
    if (!borne.is_number()) abimee(QStringLiteral("une borne n'est pas un nombre"));
    bornes.append(borne.get<double>());
  }
  return std::make_shared<Decoupage>(source, std::move(bornes));
}

RecettePtr lireCalcul(const Json& objet) {
  const QString formule = texteRequis(objet, "formule");
  // The parser has its own error type; it is converted here so that a stored formula that does not
  // read reaches the callers of lire as the same ErreurProjet as other damage. No name table is
  // passed, as stored formulas hold identifiers.
  try {
    return std::make_shared<Calcul>(formule, formule::analyser(formule));
  } catch (const ErreurFormule& e) {
    abimee(e.texte());
  }
}

}  // namespace

RecettePtr RecetteVariable::lire(const Json& objet) {
  const QString genre = json_souple::texte(objet, "genre");
  if (genre == QLatin1String("recodage")) return lireRecodage(objet);
  if (genre == QLatin1String("classes")) return lireDecoupage(objet);
  if (genre == QLatin1String("calcul")) return lireCalcul(objet);
  return nullptr;
}

Recodage::Recodage(const QString& source, const QList<QPair<QString, QString>>& correspondances, bool garderAutres)
    : source_(source), correspondances_(correspondances), garderAutres_(garderAutres) {
  // A code given twice keeps its first correspondence, as a stored object
  // cannot hold it twice.
  for (const auto& [ancien, nouveau] : correspondances_)
    if (!index_.contains(ancien)) index_.insert(ancien, nouveau);
}

// A single value is recoded through its text code, a list element by element. With a to x and b to
// x, the list a, b, c gives x, c when other codes are kept, and x alone when they are dropped.
ValeurDonnee Recodage::calculer(const RechercheValeur& recherche) const {
  const ValeurDonnee& v = recherche(source_);
  if (v.estAucune()) return {};
  if (v.estListe()) {
    QStringList codes;
    for (const QString& element : v.liste()) {
      const auto trouve = index_.constFind(element);
      if (trouve == index_.cend() && !garderAutres_) continue;
      const QString& code = trouve != index_.cend() ? *trouve : element;
      // Merging can send two elements to the same code; it is kept once, at the place of the
      // first.
      if (!codes.contains(code)) codes.append(code);
    }
    return codes;
  }
  const QString code = v.code();
  const auto trouve = index_.constFind(code);
  if (trouve != index_.cend()) return *trouve;
  if (garderAutres_) return code;
  return {};
}

Json Recodage::versJson() const {
  Json correspondances = Json::object();
  for (const auto& [ancien, nouveau] : correspondances_)
    correspondances[json_souple::utf8(ancien)] = json_souple::utf8(nouveau);
  return Json{{"genre", "recodage"},
              {"source", json_souple::utf8(source_)},
              {"correspondances", std::move(correspondances)},
              {"garder_autres", garderAutres_}};
}

QStringList Recodage::sources() const { return {source_}; }

// Sorted so that bornes() and the stored list are ascending; calculer only counts, so it does not
// depend on the order.
Decoupage::Decoupage(const QString& source, QList<double> bornes) : source_(source), bornes_(std::move(bornes)) {
  std::sort(bornes_.begin(), bornes_.end());
}

ValeurDonnee Decoupage::calculer(const RechercheValeur& recherche) const {
  const ValeurDonnee& v = recherche(source_);
  // NaN is refused here because it compares false with every cut point and would otherwise fall
  // into class "1".
  if (!v.estNombre() || std::isnan(v.nombre())) return {};
  const double x = v.nombre();
  // The class is one more than the number of cut points at or below the value: with 18 and 30, 17
  // gives "1", 18 gives "2" and 30 gives "3". Without cut points every number is in class "1".
  const auto dessous = std::count_if(bornes_.cbegin(), bornes_.cend(), [x](double c) { return c <= x; });
  return QString::number(1 + dessous);
}

Json Decoupage::versJson() const {
  Json bornes = Json::array();
  for (double c : bornes_) bornes.push_back(json_souple::nombre(c));
  return Json{{"genre", "classes"}, {"source", json_souple::utf8(source_)}, {"bornes", std::move(bornes)}};
}

Calcul::Calcul(const QString& formule, NoeudPtr arbre) : formule_(formule), arbre_(std::move(arbre)) {}

Calcul Calcul::depuisTexte(const QString& texte, const QHash<QString, QString>& noms) {
  // Names are resolved once, here; the text kept is written again from the tree, not copied from
  // what was typed.
  NoeudPtr arbre = formule::analyser(texte, &noms);
  return Calcul(arbre->ecrire(), arbre);
}

QStringList Decoupage::sources() const { return {source_}; }

QStringList Calcul::sources() const {
  QStringList ids;
  arbre_->variables(ids);
  return ids;
}

QString Calcul::texte(const NomDeVariable& nom) const { return arbre_->ecrire(nom); }

ValeurDonnee Calcul::calculer(const RechercheValeur& recherche) const {
  const auto r = arbre_->valeur(recherche);
  // The finite test comes first, and the bound below keeps the cast to qint64 in range and exact:
  // 6.0 gives the integer 6, while 2.5 and 1e15 stay reals.
  if (!r || !std::isfinite(*r)) return {};
  if (*r != std::trunc(*r) || std::fabs(*r) >= 1e15) return *r;
  return static_cast<qint64>(*r);
}

Json Calcul::versJson() const {
  return Json{{"genre", "calcul"}, {"formule", json_souple::utf8(formule_)}};
}

namespace recettes {

QString idRecette(const QString& variableId) { return QStringLiteral("recette:") + variableId; }

}  // namespace recettes

}  // namespace tessamuro

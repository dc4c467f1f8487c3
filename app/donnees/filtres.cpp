/*
 * Reads, applies and stores the filters that select rows of a data table. Filtre::lire picks the
 * class from the stored "genre", accepte then tests one row at a time, and versJson writes back
 * the keys that lire expects, so the two must change together. An object without a text variable
 * or of an unknown kind gives no filter, while a known kind with damaged content throws
 * ErreurProjet. In lireFiltres that error costs only the filter concerned.
 */
#include "donnees/filtres.h"

#include "systeme/pliage.h"
#include "projet/fichier_projet.h"

#include <algorithm>

namespace tessamuro {

namespace {

const QString kFiltres = QStringLiteral("filtres");

// Never returns, which is why callers use the checked pointer right after the test that calls it.
[[noreturn]] void abime(const QString& pourquoi) {
  throw ErreurProjet(RaisonErreurProjet::abime, QStringLiteral("Filtre illisible : ") + pourquoi);
}

// A bound: absent or null is none, a number is itself, anything else is damage.
std::optional<double> borne(const Json& objet, std::string_view cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) abime(QStringLiteral("une borne n'est pas un nombre"));
  return v->get<double>();
}

// A missing bound is written as null, which borne reads back as no bound.
Json enJson(const std::optional<double>& x) { return x ? json_souple::nombre(*x) : Json(nullptr); }

Json debut(const char* genre, const QString& variable) {
  return Json{{"genre", genre}, {"variable", json_souple::utf8(variable)}};
}

}  // namespace

FiltrePtr Filtre::lire(const Json& objet) {
  const Json* variable = json_souple::valeur(objet, "variable");
  if (!variable || !variable->is_string()) return nullptr;
  const QString id = json_souple::depuisUtf8(variable->get_ref<const std::string&>());
  const QString genre = json_souple::texte(objet, "genre");
  if (genre == QLatin1String("modalites")) {
    const Json* codes = json_souple::valeur(objet, "codes");
    if (!codes || !codes->is_array()) abime(QStringLiteral("« codes » n'est pas une liste"));
    QStringList liste;
    for (const Json& c : *codes) {
      // A stored 1.0 is the code "1", as everywhere a value meets a code.
      if (c.is_number()) liste.append(c.is_number_float() ? ValeurDonnee(c.get<double>()).code() : json_souple::enTexte(c));
      else liste.append(json_souple::enTexte(c));
    }
    // The list may be empty or hold duplicates here; the constructor sorts out the latter.
    return std::make_shared<FiltreModalites>(id, liste);
  }
  if (genre == QLatin1String("nombre"))
    return std::make_shared<FiltreNombre>(id, borne(objet, "minimum"), borne(objet, "maximum"));
  if (genre == QLatin1String("texte")) {
    const Json* contient = json_souple::valeur(objet, "contient");
    if (!contient || !contient->is_string()) abime(QStringLiteral("« contient » n'est pas un texte"));
    return std::make_shared<FiltreTexte>(id, json_souple::depuisUtf8(contient->get_ref<const std::string&>()));
  }
  if (genre == QLatin1String("renseignee")) {
    // False only when stored as exactly false.
    const Json* r = json_souple::valeur(objet, "renseignee");
    // An absent key, a 0 or the text "false" therefore all read as true.
    return std::make_shared<FiltreRenseignee>(id, !(r && r->is_boolean() && !r->get<bool>()));
  }
  return nullptr;
}

// The set serves the lookups and the list keeps the order of first appearance for versJson: the
// codes 2, 1, 2 are stored as 2, 1.
FiltreModalites::FiltreModalites(const QString& variable, const QStringList& codes) : Filtre(variable) {
  for (const QString& c : codes) {
    if (ensemble_.contains(c)) continue;
    ensemble_.insert(c);
    codes_.append(c);
  }
}

bool FiltreModalites::accepte(const Tableau&, const Ligne& ligne) const {
  const ValeurDonnee& v = ligne.valeur(variable());
  if (v.estAucune()) return false;
  // One code in common is enough for a list: an answer of 1 and 3 passes a filter on 3 and 4. With
  // no codes chosen, no row passes.
  if (v.estListe())
    return std::any_of(v.liste().cbegin(), v.liste().cend(), [this](const QString& c) { return ensemble_.contains(c); });
  // A text is its own code: no copy of it, whose shared count the threads
  // of a view would fight over.
  return ensemble_.contains(v.estTexte() ? v.texte() : v.code());
}

Json FiltreModalites::versJson() const {
  Json j = debut("modalites", variable());
  Json codes = Json::array();
  for (const QString& c : codes_) codes.push_back(json_souple::utf8(c));
  j["codes"] = std::move(codes);
  return j;
}

FiltreNombre::FiltreNombre(const QString& variable, std::optional<double> minimum, std::optional<double> maximum)
    : Filtre(variable), minimum_(minimum), maximum_(maximum) {}

bool FiltreNombre::accepte(const Tableau&, const Ligne& ligne) const {
  const ValeurDonnee& v = ligne.valeur(variable());
  // A value that is not a number is refused even when neither bound is set. The bounds themselves
  // are included: from 18 to 30 keeps 18 and 30 and refuses 30.5.
  if (!v.estNombre()) return false;
  const double x = v.nombre();
  return (!minimum_ || x >= *minimum_) && (!maximum_ || x <= *maximum_);
}

Json FiltreNombre::versJson() const {
  Json j = debut("nombre", variable());
  j["minimum"] = enJson(minimum_);
  j["maximum"] = enJson(maximum_);
  return j;
}

// The searched text is trimmed and folded once here rather than for each row, while contient_
// stays as typed so that saving does not alter it.
FiltreTexte::FiltreTexte(const QString& variable, const QString& contient)
    : Filtre(variable), contient_(contient), cherche_(pliage::plier(contient.trimmed())) {}

// The search runs on the text the table gives for the value, not on the stored value, hence the
// need for the variable's definition. A row is refused when the variable is no longer in the table
// or the value is none, even if the searched text is empty.
bool FiltreTexte::accepte(const Tableau& tableau, const Ligne& ligne) const {
  const Variable* v = tableau.variable(variable());
  if (!v) return false;
  const ValeurDonnee& valeur = ligne.valeur(variable());
  if (valeur.estAucune()) return false;
  return pliage::contientPlie(tableau.texte(*v, valeur), cherche_);
}

Json FiltreTexte::versJson() const {
  Json j = debut("texte", variable());
  j["contient"] = json_souple::utf8(contient_);
  return j;
}

FiltreRenseignee::FiltreRenseignee(const QString& variable, bool renseignee)
    : Filtre(variable), renseignee_(renseignee) {}

bool FiltreRenseignee::accepte(const Tableau& tableau, const Ligne& ligne) const {
  const Variable* v = tableau.variable(variable());
  // The comparison covers both directions: with renseignee_ true a row passes when its value is
  // not missing, with false when it is. A variable the table does not know refuses the row in both
  // cases.
  return v && tableau.manquante(*v, ligne.valeur(variable())) != renseignee_;
}

Json FiltreRenseignee::versJson() const {
  Json j = debut("renseignee", variable());
  j["renseignee"] = renseignee_;
  return j;
}

namespace tableau {

// An ErreurProjet does not leave this function: if the element cannot be read the result is empty,
// and if one filter is damaged the others are kept in their order. Each such error is added to
// `ignores`, which may be null. An absent element, or one without a list, gives no filters and no
// report.
QList<FiltrePtr> lireFiltres(FichierProjet& f, QList<ElementIgnore>* ignores) {
  const auto ignorer = [&](const ErreurProjet& e) {
    if (ignores) ignores->append({kFiltres, e.message()});
  };
  std::optional<Json> element;
  try {
    element = f.element(kFiltres);
  } catch (const ErreurProjet& e) {
    ignorer(e);
    return {};
  }
  QList<FiltrePtr> filtres;
  if (!element) return filtres;
  const Json* liste = json_souple::valeur(*element, "filtres");
  if (!liste || !liste->is_array()) return filtres;
  for (const Json& objet : *liste) {
    if (!objet.is_object()) continue;
    try {
      // A null result is dropped here, so the returned list holds no null pointer.
      if (FiltrePtr filtre = Filtre::lire(objet)) filtres.append(std::move(filtre));
    } catch (const ErreurProjet& e) {
      ignorer(e);
    }
  }
  return filtres;
}

// Every pointer must be non-null, as those from lireFiltres are. An empty list is still saved, as
// an empty array.
void ecrireFiltres(FichierProjet& f, const QList<FiltrePtr>& filtres) {
  Json liste = Json::array();
  for (const FiltrePtr& filtre : filtres) liste.push_back(filtre->versJson());
  f.enregistrerElement(Json{{"filtres", std::move(liste)}}, kFiltres, kFiltres);
}

}  // namespace tableau

}  // namespace tessamuro

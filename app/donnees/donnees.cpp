/*
 * Creates, corrects and undoes the variables of a project file, pairing each change made here with
 * a log entry in one transaction. Recodings, classes and formulas become a recipe passed to one
 * common path that stores variable, recipe, level and entry; a typology stores its classes as
 * answers and has no recipe. Undoing reads the entry's detail, checks that no remaining recipe
 * needs what goes, reverses the change and logs the undo, which the history then uses to mark the
 * entry as undone. Chosen levels share a single JSON object keyed by variable id.
 */
#include "donnees/donnees.h"

#include "donnees/recettes.h"
#include "donnees/tableau.h"
#include "projet/fichier_projet.h"

#include <QSet>

#include <algorithm>

namespace tessamuro {

namespace {

// Both words are stored in the project: kMesures is the kind and also the id of the one element
// holding the levels, kRecette the kind of an element kept per derived variable. With other words,
// the levels and recipes already saved would no longer be found.
const QString kMesures = QStringLiteral("mesures");
const QString kRecette = QStringLiteral("recette");

Json texteJson(const QString& t) { return json_souple::utf8(t); }

[[noreturn]] void inadaptee(const Variable& v) { throw ErreurDonnees(RaisonDonnees::sourceInadaptee, v.nom); }

bool dansLaListe(const QString& type, std::initializer_list<const char*> types) {
  return std::any_of(types.begin(), types.end(), [&](const char* t) { return type == QLatin1String(t); });
}

}  // namespace

// There is no default case, so a compiler can point out a reason added to the enum and forgotten
// here; a value outside the enum gives an empty string.
QString nomRaisonDonnees(RaisonDonnees raison) {
  switch (raison) {
    case RaisonDonnees::nomVide: return QStringLiteral("nomVide");
    case RaisonDonnees::nomReserve: return QStringLiteral("nomReserve");
    case RaisonDonnees::nomPris: return QStringLiteral("nomPris");
    case RaisonDonnees::sourceInadaptee: return QStringLiteral("sourceInadaptee");
    case RaisonDonnees::utilisee: return QStringLiteral("utilisee");
  }
  return {};
}

// texte() reads raison_ and nom_, so the class must declare both before quoi_: members are
// initialised in the order of their declaration, not of this list.
ErreurDonnees::ErreurDonnees(RaisonDonnees raison, const QString& nom)
    : raison_(raison), nom_(nom), quoi_(texte().toUtf8()) {}

QString ErreurDonnees::texte() const {
  // The two arguments are substituted in one pass, so a variable named "%1" is shown as it is.
  return QStringLiteral("ErreurDonnees(RaisonDonnees.%1, %2)").arg(nomRaisonDonnees(raison_), nom_);
}

// --- Names ----------------------------------------------------------------------

QString Donnees::nomLibre(const QString& nom) {
  // The trimmed name is the one tested and returned, so callers store the result and not their
  // argument: " Age " gives "Age". The first rule broken, in the order empty, reserved, taken,
  // decides the reason thrown.
  const QString n = nom.trimmed();
  if (n.isEmpty()) throw ErreurDonnees(RaisonDonnees::nomVide, QString());
  if (FichierProjet::nomReserve(n)) throw ErreurDonnees(RaisonDonnees::nomReserve, n);
  if (f_.nomDeVariablePris(n)) throw ErreurDonnees(RaisonDonnees::nomPris, n);
  return n;
}

QString Donnees::proposerNom(const QString& debut, const QString& fin) {
  QString base = debut + fin;
  if (FichierProjet::nomReserve(base)) base.prepend(QStringLiteral("v_"));
  QString candidat = base;
  // Numbering starts at 2, the bare name counting as the first: with "age" and "age2" taken, the
  // proposal is "age3". Nothing is reserved, so the name is tested again when the variable is
  // added.
  for (int n = 2; f_.nomDeVariablePris(candidat); ++n) candidat = base + QString::number(n);
  return candidat;
}

// --- Derived variables ----------------------------------------------------------

Variable Donnees::ajouter(const Ajout& a) {
  // Tested before the transaction opens: a refused name leaves nothing to roll back.
  const QString nom = nomLibre(a.nom);
  Variable v;
  // The variable, its recipe, its level and its log entry stand or fall
  // together: a variable without its recipe would hold no value, one without
  // its entry could never be undone.
  f_.transaction([&] {
    // The variable goes first because the ids of its recipe and of its level come from the id it
    // receives here.
    v = f_.ajouterVariable(nom, a.type, a.libelle, a.modalites, a.unite);
    f_.enregistrerElement(a.recette, kRecette, recettes::idRecette(v.id), v.nom);
    // Without a level nothing is stored, and the variable follows the default level of its type.
    if (a.mesure) ecrireMesure(v.id, *a.mesure);
    f_.inscrireAction(QLatin1String(motAjout), Json{{"variable", texteJson(v.id)},
                                                    {"nom", texteJson(v.nom)},
                                                    {"genre", texteJson(a.genre)},
                                                    {"recette", a.recette}});
  });
  return v;
}

Variable Donnees::recoder(const Variable& source, const QList<QPair<QString, QString>>& correspondances,
                          const QString& nom, const QString& libelle, const QList<Modalite>& modalites,
                          bool garderAutres, bool regroupement) {
  // A multiple choice stays one after recoding; a single choice or a text gives a single choice.
  // `regroupement` changes only the kind written in the log, not the recipe.
  if (!dansLaListe(source.type, {"choix_unique", "choix_multiple", "texte"})) inadaptee(source);
  const bool multiple = source.type == QLatin1String("choix_multiple");
  return ajouter({.genre = regroupement ? QStringLiteral("regroupement") : QStringLiteral("recodage"),
                  .libelle = libelle,
                  .nom = nom,
                  .recette = Recodage(source.id, correspondances, garderAutres).versJson(),
                  .type = multiple ? QStringLiteral("choix_multiple") : QStringLiteral("choix_unique"),
                  .mesure = std::nullopt,
                  .modalites = modalites,
                  .unite = {}});
}

Variable Donnees::decouper(const Variable& source, QList<double> bornes, const QString& nom, const QString& libelle,
                           const QList<Modalite>& modalites) {
  // n bounds make n + 1 classes: 18 and 65 need three categories. A wrong count is refused with
  // the same reason as a wrong type.
  if (!dansLaListe(source.type, {"nombre", "echelle"}) || bornes.isEmpty() ||
      modalites.size() != bornes.size() + 1)
    inadaptee(source);
  // Only the bounds are sorted, in this method's own copy: given 65 and 18 they become 18 and 65,
  // while the categories keep the caller's order and so must already follow the ascending classes.
  std::sort(bornes.begin(), bornes.end());
  return ajouter({.genre = QStringLiteral("classes"),
                  .libelle = libelle,
                  .nom = nom,
                  .recette = Decoupage(source.id, bornes).versJson(),
                  .type = QStringLiteral("choix_unique"),
                  .mesure = QStringLiteral("ordinale"),
                  .modalites = modalites,
                  .unite = {}});
}

Variable Donnees::calculer(const QString& formule, const QString& nom, const QString& libelle, const QString& unite) {
  // The formula is typed with names but recipes refer to ids, hence this map. Numbers and scales
  // alone enter it, so a formula cannot refer to a text or a choice.
  QHash<QString, QString> noms;
  for (const Variable& v : f_.variables())
    if (dansLaListe(v.type, {"nombre", "echelle"})) noms.insert(v.nom, v.id);
  const Calcul calcul = Calcul::depuisTexte(formule, noms);
  return ajouter({.genre = QStringLiteral("calcul"),
                  .libelle = libelle,
                  .nom = nom,
                  .recette = calcul.versJson(),
                  .type = QStringLiteral("nombre"),
                  .mesure = std::nullopt,
                  .modalites = {},
                  .unite = unite});
}

Variable Donnees::ajouterTypologie(const QHash<QString, int>& classes, const QString& libelle, const Json& detail,
                                   const QString& nom, const QStringList& nomsClasses) {
  Variable v;
  // Classes count from 0 and category codes from 1: class 0 is stored as the answer "1", labelled
  // by the first of `nomsClasses`. Each class must therefore be below the number of names.
  f_.transaction([&] {
    const QString n = nomLibre(nom);
    QList<Modalite> modalites;
    for (qsizetype i = 0; i < nomsClasses.size(); ++i)
      modalites.append({QString::number(i + 1), nomsClasses.at(i), false});
    v = f_.ajouterVariable(n, QStringLiteral("choix_unique"), libelle, modalites);
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
      f_.definirReponses(it.key(), v.id, {Json(std::to_string(it.value() + 1))});
    ecrireMesure(v.id, QStringLiteral("nominale"));
    Json d{{"variable", texteJson(v.id)}, {"nom", texteJson(v.nom)}, {"genre", "typologie"}};
    // The caller's keys are copied last and replace those of the same name. `detail` must not
    // carry "variable", which the undo reads to know what to remove.
    if (detail.is_object())
      for (const auto& [cle, valeur] : detail.items()) d[cle] = valeur;
    f_.inscrireAction(QLatin1String(motAjout), d);
  });
  return v;
}

// --- Corrections and levels -----------------------------------------------------

void Donnees::corriger(const Variable& variable, const QString& nom, const QString& libelle, const QString& unite) {
  // For a variable tied to a question, the name and label passed in are ignored and only the unit
  // can change.
  const bool duQuestionnaire = !variable.question.isEmpty();
  std::optional<QString> nouveauNom, nouveauLibelle, nouvelleUnite;
  // The name is tested only when it differs: the variable's present name is already taken, by
  // itself, and would be refused.
  if (!duQuestionnaire && nom.trimmed() != variable.nom) nouveauNom = nomLibre(nom);
  if (!duQuestionnaire && libelle != variable.libelle) nouveauLibelle = libelle;
  if (unite != variable.unite) nouvelleUnite = unite;
  if (!nouveauNom && !nouveauLibelle && !nouvelleUnite) return;
  f_.transaction([&] {
    if (nouveauNom) f_.renommerVariable(variable.id, *nouveauNom);
    f_.modifierVariable(variable.id, nouveauLibelle, std::nullopt, nouvelleUnite);
    // Read again so that "apres" records what the file now holds, not what was asked for.
    const std::optional<Variable> relue = f_.variable(variable.id);
    // A removed variable is not corrected: the entry could not be undone.
    if (!relue) throw ErreurProjet(RaisonErreurProjet::introuvable, QStringLiteral("Variable retirée : ") + variable.nom);
    // "avant" is made from the caller's copy, which must be up to date: it is the state that an
    // undo puts back.
    f_.inscrireAction(QLatin1String(motCorrection), Json{{"variable", texteJson(variable.id)},
                                                         {"avant", donnees::fiche(variable)},
                                                         {"apres", donnees::fiche(*relue)}});
  });
}

// None means that no level was chosen, whether the shared object, the variable's key or a text
// value is absent; the default level then applies.
std::optional<QString> Donnees::mesureStockee(const QString& id) {
  const std::optional<Json> mesures = f_.element(kMesures);
  if (!mesures) return std::nullopt;
  const Json* m = json_souple::valeur(*mesures, json_souple::utf8(id));
  if (!m || !m->is_string()) return std::nullopt;
  return json_souple::depuisUtf8(m->get_ref<const std::string&>());
}

void Donnees::ecrireMesure(const QString& id, const std::optional<QString>& mesure) {
  // The whole object is read, changed and written back, so the other variables' levels are kept;
  // the first level chosen creates it.
  Json mesures = f_.element(kMesures).value_or(Json::object());
  // No level erases the key instead of storing a null, which returns the variable to its default.
  if (mesure) mesures[json_souple::utf8(id)] = texteJson(*mesure);
  else mesures.erase(json_souple::utf8(id));
  f_.enregistrerElement(mesures, kMesures, kMesures);
}

void Donnees::choisirMesure(const Variable& variable, const QString& mesure) {
  if (!tableau::mesuresPossibles(variable).contains(mesure)) inadaptee(variable);
  // Kept as an optional: "avant" is null in the log when nothing was stored, so that undoing
  // erases the choice instead of fixing the default as a chosen level.
  const std::optional<QString> avant = mesureStockee(variable.id);
  // Compared with the level in force: choosing the default when none is stored writes nothing and
  // logs nothing.
  if (avant.value_or(tableau::mesureParDefaut(variable)) == mesure) return;
  f_.transaction([&] {
    ecrireMesure(variable.id, mesure);
    f_.inscrireAction(QLatin1String(motMesure), Json{{"variable", texteJson(variable.id)},
                                                     {"nom", texteJson(variable.nom)},
                                                     {"avant", avant ? texteJson(*avant) : Json(nullptr)},
                                                     {"apres", texteJson(mesure)}});
  });
}

// --- Import ---------------------------------------------------------------------

qint64 Donnees::importer(const QByteArray& source, const QString& nomFichier, const ImportPrepare& prepare) {
  // Written from the prepared columns, cell by cell: the import is never
  // made into rows.
  return f_.importerDonnees(prepare.colonnes, source, ValeursPreparees(prepare), nomFichier, prepare.titre);
}

// --- History and undo -----------------------------------------------------------

void Donnees::verifierLibre(const QStringList& ids) {
  // Throws if a variable that stays has a recipe reading one of `ids`. It must run before the
  // removal, while those recipes can still be refused their loss.
  if (ids.isEmpty()) return;
  const QSet<QString> retires(ids.cbegin(), ids.cend());
  QHash<QString, Json> elements;
  // The recipes are loaded once and found by id, instead of being queried for each variable.
  for (auto& [id, contenu] : f_.elements(kRecette))
    if (!elements.contains(id)) elements.insert(id, std::move(contenu));
  for (const Variable& v : f_.variables()) {
    // Variables removed together may depend on one another: only those that stay can be left
    // without a source.
    if (retires.contains(v.id)) continue;
    const auto trouve = elements.constFind(recettes::idRecette(v.id));
    if (trouve == elements.cend()) continue;
    RecettePtr recette;
    try {
      recette = RecetteVariable::lire(*trouve);
    } catch (const ErreurProjet&) {
      // A damaged recipe computes nothing, as in the table: it depends on nothing.
      continue;
    }
    if (!recette) continue;
    // The name thrown is that of the dependent variable, the one to remove first, not that of its
    // source.
    for (const QString& source : recette->sources())
      if (retires.contains(source)) throw ErreurDonnees(RaisonDonnees::utilisee, v.nom);
  }
}

// Runs inside the transaction of annuler(), which writes the log entry. False means that the
// variable no longer exists.
bool Donnees::annulerCorrection(const Json& detail) {
  const QString id = json_souple::texte(detail, "variable");
  const std::optional<Variable> v = f_.variable(id);
  if (!v) return false;
  const Json& fiche = json_souple::objet(detail, "avant");
  const bool duQuestionnaire = !v->question.isEmpty();
  const QString ancienNom = json_souple::texte(fiche, "nom");
  // The old name may have been given to another variable since: nomLibre then throws and the whole
  // undo is abandoned.
  if (!duQuestionnaire && v->nom != ancienNom) f_.renommerVariable(id, nomLibre(ancienNom));
  std::optional<QList<Modalite>> modalites;
  if (!duQuestionnaire) {
    // An empty list is not the same as none: it restores a variable that had no categories,
    // whereas none is passed for a variable tied to a question.
    modalites.emplace();
    for (const Json& m : json_souple::tableau(fiche, "modalites"))
      modalites->append({json_souple::texte(m, "code"), json_souple::texte(m, "libelle"), json_souple::vrai(m, "non_reponse")});
  }
  // The full earlier state returns, whatever came after: with a unit corrected from "g" to "kg",
  // then to "t", undoing the first correction gives "g".
  f_.modifierVariable(id, json_souple::texte(fiche, "libelle"), modalites, json_souple::texte(fiche, "unite"));
  return true;
}

bool Donnees::annuler(const ActionJournal& entree) {
  const QString& mot = entree.action;
  const Json& detail = entree.detail;
  // An undo entry is not among these words, so an undo cannot itself be undone.
  const bool connu = mot == QLatin1String(motAjout) || mot == QLatin1String(motImport) ||
                     mot == QLatin1String(motMesure) || mot == QLatin1String(motCorrection);
  if (!connu) return false;
  // A correction of a variable removed since has nothing left to undo.
  if (mot == QLatin1String(motCorrection) && !f_.variable(json_souple::texte(detail, "variable"))) return false;
  // The undo and its entry are one change: the history never shows an undo
  // that did not happen, nor misses one that did.
  f_.transaction([&] {
    if (mot == QLatin1String(motAjout)) {
      const QString id = json_souple::texte(detail, "variable");
      verifierLibre({id});
      f_.retirerVariable(id);
    } else if (mot == QLatin1String(motImport)) {
      // Only the variables the import created are checked for dependents before it is withdrawn.
      QStringList ids;
      for (const Json& id : json_souple::tableau(detail, "variables_creees"))
        if (id.is_string()) ids.append(json_souple::depuisUtf8(id.get_ref<const std::string&>()));
      verifierLibre(ids);
      f_.retirerImport(detail);
    } else if (mot == QLatin1String(motMesure)) {
      const Json* avant = json_souple::valeur(detail, "avant");
      ecrireMesure(json_souple::texte(detail, "variable"),
                   avant && avant->is_string() ? std::optional(json_souple::depuisUtf8(avant->get_ref<const std::string&>()))
                                               : std::nullopt);
    } else {
      annulerCorrection(detail);
    }
    // "action" holds the id of the undone entry, the link by which historique() marks it.
    f_.inscrireAction(QLatin1String(motAnnulation), Json{{"action", entree.id}, {"de", texteJson(mot)}});
  });
  return true;
}

QList<EntreeHistorique> Donnees::historique() {
  // A first pass gathers the ids undone, so marking does not depend on whether an undo comes
  // before or after its action in the journal. Undo entries only mark others and are not listed
  // themselves.
  const QList<ActionJournal> journal = f_.historique();
  QSet<qint64> annulees;
  for (const ActionJournal& a : journal)
    if (a.action == QLatin1String(motAnnulation)) annulees.insert(json_souple::entier(a.detail, "action", -1));
  QList<EntreeHistorique> entrees;
  for (const ActionJournal& a : journal) {
    if (a.action == QLatin1String(motImport) || a.action == QLatin1String(motAjout) ||
        a.action == QLatin1String(motCorrection) || a.action == QLatin1String(motMesure))
      entrees.append({a, annulees.contains(a.id)});
  }
  return entrees;
}

namespace donnees {

// The state kept on both sides of a correction. annulerCorrection() reads these same keys back,
// also from entries already saved, so a key renamed here must remain readable there.
Json fiche(const Variable& v) {
  Json modalites = Json::array();
  for (const Modalite& m : v.modalites)
    modalites.push_back(Json{{"code", texteJson(m.code)}, {"libelle", texteJson(m.libelle)}, {"non_reponse", m.nonReponse}});
  return Json{{"nom", texteJson(v.nom)},
              {"libelle", texteJson(v.libelle)},
              {"unite", texteJson(v.unite)},
              {"modalites", std::move(modalites)}};
}

}  // namespace donnees

}  // namespace tessamuro

// The quotas tab (a target per category of one qualitative variable, with the
// progress of each group) and the weighting tab (the population share of each
// category, the engine's post-stratification weights and their warnings).
#include "features/echantillon/echantillon_page.h"

#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/disposition.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/tableau.h"
#include "features/echantillon/echantillon_commun.h"
#include "features/echantillon/ligne_quota.h"
#include "features/indicateurs/indicateurs_commun.h"
#include "features/indicateurs/indicateurs_page.h"
#include "l10n/app_localizations.h"
#include "l10n/texte_iu.h"
#include "moteur/analyse_textes.h"
#include "moteur/atelier.h"
#include "projet/noms_variables.h"

#include <cmath>
#include <vector>

namespace tessamuro {

using namespace echantillon_commun;

namespace {

const AppLocalizations& m() { return AppLocalizations::of(); }

// Beyond this a typed target is no count (and would not fit one).
constexpr double cibleMax = 1e15;

// Shared by both tabs: each shows it in place of its selector and fields when `_qualitatives()`
// finds nothing to choose from.
QString sansQuestionAChoix() {
  return texteIu("Ce projet n'a pas encore de question à choix unique. Rédigez le questionnaire ou importez des "
                 "données d'abord.",
                 "This project has no single-choice question yet. Write the questionnaire or import data first.");
}

// The variable's usable categories, with the text of each one's field.
QList<QPair<QString, QString>> textesDesChamps(const Variable& variable,
                                               const QHash<QString, TmControleurTexte*>& champs) {
  // One entry per usable category, in category order, even when its field doesn't exist yet: the
  // text is then empty, which reads as no number, so the parsers below drop that category instead
  // of shifting the others.
  QList<QPair<QString, QString>> textes;
  for (const Modalite& k : plan::modalitesUtiles(variable)) {
    const TmControleurTexte* c = champs.value(k.code);
    textes.append({k.code, c ? c->texte() : QString()});
  }
  return textes;
}

// The choosable variable of that identifier, or none.
const Variable* choisie(const QList<const Variable*>& choix, const QString& id) {
  // Null covers both "nothing chosen" and "the plan names a variable that is no longer choosable";
  // callers treat the two alike. The result points into the table's variables and is not a copy,
  // so handlers that run later keep the identifier and look the variable up again.
  for (const Variable* v : choix)
    if (v->id == id) return v;
  return nullptr;
}

// The selector of a variable among the choosable ones, the empty choice first.
QWidget* selecteurVariable(const QString& libelle, const QString& aucune, const QList<const Variable*>& choix,
                           const Variable* variable, const QString& nom, std::function<void(const QString&)> choisir) {
  // The first option carries an empty identifier, which the two `choisirVariable…` methods read as
  // "remove this part of the plan". It is also the value selected when `variable` is null.
  QList<TmOption> options{TmOption::de(QString(), aucune)};
  const NomsDeVariables noms(choix);
  for (const Variable* v : choix) options << TmOption::de(v->id, noms.de(*v));
  return indicateurs_commun::selecteur(libelle, options, QVariant(variable ? variable->id : QString()), nom,
                                       [choisir = std::move(choisir)](const QVariant& v) { choisir(v.toString()); });
}

}  // namespace

namespace echantillon_page {

// Both bounds are tested before rounding. "12,5" gives 13, "-3" and an empty text give no entry,
// and "0,4" passes the test but rounds to a kept target of 0.
QList<QPair<QString, qint64>> ciblesTapees(const QList<QPair<QString, QString>>& textes) {
  QList<QPair<QString, qint64>> cibles;
  for (const auto& [code, texte] : textes) {
    const std::optional<double> x = indicateurs_page::lireNombre(texte);
    // The upper bound must be checked before the conversion: turning a double that `qint64` can't
    // hold into an integer is undefined behaviour.
    if (x && *x > 0 && *x <= cibleMax) cibles.append({code, qint64(std::round(*x))});
  }
  return cibles;
}

// Shares are not scaled to a total here, so percentages (48 and 52) and head counts (4800 and
// 5200) both go through unchanged. A category without a positive number is left out, which
// `resultatPonderation()` later notices by counting.
QList<QPair<QString, double>> partsTapees(const QList<QPair<QString, QString>>& textes) {
  QList<QPair<QString, double>> parts;
  for (const auto& [code, texte] : textes) {
    const std::optional<double> x = indicateurs_page::lireNombre(texte);
    if (x && *x > 0) parts.append({code, *x});
  }
  return parts;
}

// A number below 1 gives the same result as an empty field, no cap: "0,8" gives none, "1" gives 1
// and "2,5" gives 2.5.
std::optional<double> plafondTape(const QString& texte) {
  const std::optional<double> x = indicateurs_page::lireNombre(texte);
  return x && *x >= 1 ? x : std::nullopt;
}

}  // namespace echantillon_page

// Fields are tied to their categories by code: the controller sits in `champs` under `k.code`, the
// key `textesDesChamps()` uses to read the text back. The object name is the prefix followed by
// the same code, for example "quota-" and then the code.
QList<QWidget*> EchantillonPage::lignesCategories(const Variable& variable, QHash<QString, TmControleurTexte*>& champs,
                                                  const QString& libelle, const QString& prefixe,
                                                  const std::function<void()>& change) {
  QList<QWidget*> lignes;
  for (const Modalite& k : plan::modalitesUtiles(variable)) {
    auto* champ = new TmChamp(libelle + k.libelle, champCategorie(champs, k.code));
    champ->setObjectName(prefixe + k.code);
    champ->setNombre(true);
    // `change` is captured by value because the field calls it long after this function, and the
    // reference it received, are gone.
    champ->setSurChangement([change](const QString&) { change(); });
    lignes << _LigneSaisie(k.libelle, champ);
  }
  return lignes;
}

// Without a table the list is empty, and the tabs then show their information alert. The pointers
// refer to the table's own variables, so they must not be kept longer than the table.
QList<const Variable*> EchantillonPage::_qualitatives() const {
  QList<const Variable*> v;
  if (!tableau_) return v;
  for (const Variable& x : tableau_->variables())
    if (atelier::_qualitative(tableau_->mesure(x)) && !plan::modalitesUtiles(x).isEmpty()) v << &x;
  return v;
}

// --- Quotas --------------------------------------------------------------------------------------

QList<QWidget*> EchantillonPage::_quotas() {
  QList<QWidget*> blocs;
  blocs << _aide(texteIu("Un quota fixe le nombre de personnes à interroger dans chaque groupe. Le suivi de la "
                         "collecte montre où en est chaque quota.",
                         "A quota sets the number of people to interview in each group. Fieldwork monitoring shows "
                         "where each quota stands."),
                 QStringLiteral("quotas-aide"));
  const QList<const Variable*> choix = _qualitatives();
  if (choix.isEmpty()) {
    blocs << alerte(sansQuestionAChoix(), TmGenreAlerte::information, QStringLiteral("quotas-sans-variable"));
    return blocs;
  }
  // If the plan's variable can't be chosen any more, `variable` is null: the selector shows the
  // empty choice and no field is built, but the plan itself is not touched by building the tab.
  const Variable* variable = choisie(choix, plan_.quotas ? plan_.quotas->variable : QString());
  QList<QWidget*> enfants{selecteurVariable(texteIu("Variable des quotas", "Quota variable"),
                                            texteIu("Pas de quotas", "No quotas"), choix, variable,
                                            QStringLiteral("quotas-variable"),
                                            [this](const QString& id) { choisirVariableQuotas(id); })};
  // The handler captures the identifier, not the pointer, and `_quotasChanges()` finds the
  // variable again at each keystroke.
  if (variable)
    enfants << lignesCategories(*variable, champsQuotas_, texteIu("Nombre visé : ", "Target number: "),
                                QStringLiteral("quota-"), [this, id = variable->id] { _quotasChanges(id); });
  blocs << carte(enfants, QStringLiteral("quotas-carte"));
  // The progress has its own container, outside the card that holds the fields, so refilling it on
  // a keystroke doesn't destroy the field being typed in.
  zoneQuotas_ = disposition::colonne(TmEcart::normal);
  blocs << zoneQuotas_;
  remplirZone(zoneQuotas_, [this] { return avancement(); });
  return blocs;
}

// Works from `plan_`, not from the texts of the fields: after a save that fails, the progress
// still shows the targets of the last saved plan. An empty list leaves the zone blank.
QList<QWidget*> EchantillonPage::avancement() {
  if (!plan_.quotas || !tableau_) return {};
  if (!choisie(_qualitatives(), plan_.quotas->variable)) return {};
  const QList<SuiviQuota> suivi = plan::suivreQuotas(*tableau_, *plan_.quotas);
  if (suivi.isEmpty()) return {};
  QList<QWidget*> enfants{_titre(texteIu("Avancement", "Progress"))};
  qint64 total = 0;
  for (const SuiviQuota& q : suivi) {
    enfants << new LigneQuota(q);
    total += q.cible;
  }
  // Zero has its own sentence because the counting helper is only given a singular and a plural.
  // The sum can be 0 although targets exist, when what was typed rounds down, as "0,4" does.
  const QString phrase =
      total == 0 ? texteIu("Aucune personne visée.", "No one targeted.")
                 : texteCompteIu(total, "1 personne visée au total.", " personnes visées au total.",
                                 "1 person targeted in all.", " people targeted in all.");
  enfants << _aide(phrase, QStringLiteral("quotas-total"));
  return {carte(enfants, QStringLiteral("quotas-avancement"))};
}

// The fields are emptied first because `champsQuotas_` is keyed by category code alone. Two
// variables may both have a category "1", and the old target would otherwise reappear under the
// new variable.
void EchantillonPage::choisirVariableQuotas(const QString& id) {
  _remplir(champsQuotas_, {});
  ChangementPlan c;
  // A newly chosen variable starts with no targets. Calling this with the variable already in the
  // plan therefore drops its targets too.
  c.quotas = id.isEmpty() ? std::optional<Quotas>() : std::optional<Quotas>(Quotas{id, {}});
  _garder(plan_.copier(c));
  // A full rebuild is needed here, unlike after a keystroke, since the set of fields depends on
  // the variable.
  reconstruire();
}

// The `remplissage_` test matters: while the fields are being filled one by one, a change would
// read the ones not filled yet as empty and save a plan without their targets.
void EchantillonPage::_quotasChanges(const QString& id) {
  if (remplissage_ || !tableau_) return;
  const Variable* variable = tableau_->variable(id);
  if (!variable) return;
  ChangementPlan c;
  // The whole list is rebuilt from all the fields, not only the edited one, so emptying a field
  // removes its target: "30" and "" leave a single entry.
  c.quotas = Quotas{id, echantillon_page::ciblesTapees(textesDesChamps(*variable, champsQuotas_))};
  _garder(plan_.copier(c));
  // Must come after the save, as `avancement()` reads the plan that `_garder()` has just replaced.
  remplirZone(zoneQuotas_, [this] { return avancement(); });
}

// --- Weighting -----------------------------------------------------------------------------------

QList<QWidget*> EchantillonPage::_ponderation() {
  QList<QWidget*> blocs;
  blocs << _aide(texteIu("Un poids par personne, pour retrouver la répartition connue de la population.",
                         "A weight per person, to match the known population distribution."),
                 QStringLiteral("ponderation-aide"));
  const QList<const Variable*> choix = _qualitatives();
  if (choix.isEmpty()) {
    blocs << alerte(sansQuestionAChoix(), TmGenreAlerte::information, QStringLiteral("ponderation-sans-variable"));
    return blocs;
  }
  const Variable* variable = choisie(choix, plan_.ponderation ? plan_.ponderation->variable : QString());
  QList<QWidget*> enfants{selecteurVariable(texteIu("Variable de redressement", "Weighting variable"),
                                            texteIu("Pas de pondération", "No weighting"), choix, variable,
                                            QStringLiteral("ponderation-variable"),
                                            [this](const QString& id) { choisirVariablePonderation(id); })};
  if (variable) {
    // One handler serves the shares, the source and the cap. It takes a text it ignores to fit the
    // fields' callback; `lignesCategories()` wants a callback without argument, hence the small
    // wrapper around it below.
    const auto change = [this, id = variable->id](const QString&) { _ponderationChangee(id); };
    enfants << _aide(texteIu("Part de chaque groupe dans la population, en pourcentage ou en nombre de personnes.",
                             "Share of each group in the population, as a percentage or a number of people."))
            << lignesCategories(*variable, champsParts_,
                                texteIu("Part dans la population : ", "Share in the population: "),
                                QStringLiteral("part-"), [change] { change({}); });
    auto* source = new TmChamp(texteIu("Source de ces chiffres", "Source of these figures"), source_);
    source->setObjectName(QStringLiteral("ponderation-source"));
    source->setLibelleAuDessus(true);
    source->setAide(texteIu("Recensement, fichier administratif. Inscrite au journal de méthode.",
                            "Census, administrative file. Written to the method log."));
    source->setSurChangement(change);
    enfants << source
            << _champ(texteIu("Poids maximal", "Maximum weight"), plafond_, QStringLiteral("ponderation-plafond"),
                      texteIu("Laisser vide pour ne pas borner.", "Leave empty for no cap."), {}, change);
  }
  blocs << carte(enfants, QStringLiteral("ponderation-carte"));
  // As on the quotas tab, the results are kept apart from the fields so that they can be refilled
  // while the user types.
  zonePonderation_ = disposition::colonne(TmEcart::normal);
  blocs << zonePonderation_;
  remplirZone(zonePonderation_, [this] { return resultatPonderation(); });
  return blocs;
}

// Returns nothing when the weights can't be asked for yet (no engine, no table, no variable,
// incomplete shares), so the inputs above stay usable on their own. Otherwise it gives either an
// error alert or the results.
QList<QWidget*> EchantillonPage::resultatPonderation() {
  if (!plan_.ponderation || !tableau_ || !moteur()) return {};
  const Ponderation& pond = *plan_.ponderation;
  const Variable* variable = choisie(_qualitatives(), pond.variable);
  if (!variable) return {};
  const QList<Modalite> categories = plan::modalitesUtiles(*variable);
  // The engine receives bare numbers, so their position is what ties them to a category. They are
  // put in category order by looking up each code; the `break` takes one share at most per
  // category.
  std::vector<double> parts;
  for (const Modalite& k : categories)
    for (const auto& [code, part] : pond.parts)
      if (code == k.code) {
        parts.push_back(part);
        break;
      }
  // A partly filled form sends no request and shows no error: with three categories and only "48"
  // and "52" typed, there are 2 shares for 3 categories and the zone stays blank until the third
  // is given.
  if (categories.isEmpty() || parts.size() != std::size_t(categories.size())) return {};

  QString erreur;
  std::optional<Json> reponse;
  const Atelier atelier(*moteur(), *tableau_);
  // The engine's categories must match the usable ones in number, or the shares would fall on the
  // wrong groups. If the list has 3 categories and the data bring a fourth, 4 differs from 3 and
  // the message below replaces the request.
  if (atelier.modalites(*variable).size() == categories.size()) {
    try {
      reponse = atelier.ponderer(*variable, parts, pond.plafond);
    } catch (const ErreurMoteur& e) {
      // This code gets its own sentence because it has causes the user can act on; other engine
      // errors go through the common messages.
      erreur = e.code() == QLatin1String("calcul_impossible")
                   ? texteIu("Un groupe présent dans la population n'a aucun répondant, ou le poids maximal est "
                             "inférieur à 1 : le redressement est impossible.",
                             "A group present in the population has no respondent, or the maximum weight is below 1: "
                             "weighting is impossible.")
                   : analyse_textes::messageMoteur(m(), e.code());
    }
  } else {
    erreur = texteIu("Cette variable contient des réponses qui ne sont pas dans sa liste de modalités. Corrigez-les "
                     "dans les données avant de pondérer.",
                     "This variable holds answers that are not in its list of categories. Fix them in the data "
                     "before weighting.");
  }
  QList<QWidget*> blocs;
  if (!erreur.isEmpty()) blocs << alerte(erreur, TmGenreAlerte::erreur, QStringLiteral("ponderation-erreur"));
  if (!reponse) return blocs;

  // The alert suggests setting a cap, so it is left out once there is one. The limit is strict: a
  // largest weight of exactly 3 raises nothing. The table uses the same limit to accent a weight,
  // cap or not, so with a cap of 5 a weight of 4 is accented without an alert.
  const std::optional<double> maximum = nombreDe(*reponse, "maximum");
  if (maximum && *maximum > 3 && !pond.plafond)
    blocs << alerte(texteIu("Le poids le plus fort est de ", "The largest weight is ") +
                        analyse_textes::nb(m(), maximum, 1) +
                        texteIu(" : quelques personnes pèsent beaucoup dans les résultats. Vous pouvez fixer un poids "
                                "maximal.",
                                ": a few people weigh heavily in the results. You can set a maximum weight."),
                    TmGenreAlerte::avertissement, QStringLiteral("ponderation-extremes"),
                    texteIu("Poids extrêmes", "Extreme weights"));

  TmParametresTableau p;
  // Fitted to the card's width, its rows as tall as their wrapped texts.
  p.integre = true;
  p.colonnes = {{texteIu("Groupe", "Group"), false, 200},
                {texteIu("Effectif brut", "Raw count"), true, 130},
                {texteIu("Effectif pondéré", "Weighted count"), true, 150},
                {texteIu("Poids", "Weight"), true, 110}};
  p.nombreLignes = int(categories.size());
  // The categories and the response are copied into the closure, which the table keeps after this
  // function returns. Row `i` reads element `i` of the engine's arrays, which relies on the
  // category order kept when the shares were gathered.
  p.cellules = [categories, r = *reponse](int i) {
    const std::optional<double> brut = nombreA(r, "effectifs", std::size_t(i));
    const std::optional<double> poids = nombreA(r, "poids_par_groupe", std::size_t(i));
    // Computed here from the two engine values: 40 people at a weight of 1.25 count for 50. If
    // either is absent the result is none, not 0.
    const std::optional<double> pondere = brut && poids ? std::optional<double>(*brut * *poids) : std::nullopt;
    return std::vector<TmCase>{{.texte = categories[i].libelle},
                               {.texte = analyse_textes::entier(m(), brut)},
                               {.texte = analyse_textes::nb(m(), pondere, 1)},
                               {.texte = analyse_textes::nb(m(), poids, 2), .accent = poids && *poids > 3, .gras = true}};
  };
  auto* tableau = new TmTableau(std::move(p));
  tableau->setObjectName(QStringLiteral("ponderation-tableau"));
  // Counts every row of the table, including people who didn't answer the variable, since they
  // stay in the results with a weight of 1.
  const auto personnes = qint64(tableau_->lignes().size());
  QList<QWidget*> enfants{tableau};
  enfants << _aide(texteIu("Effectif efficace : ", "Effective sample size: ") +
                       analyse_textes::nb(m(), nombreDe(*reponse, "effectif_efficace"), 1) + texteIu(" pour ", " for ") +
                       texteCompteIu(personnes, "1 personne", " personnes", "1 person", " people") +
                       texteIu(". Plus les poids sont inégaux, plus il baisse.",
                               ". The more unequal the weights, the lower it gets."),
                   QStringLiteral("ponderation-efficace"));
  // An absent value counts as 0, and the sentence is then left out.
  const auto manquants = qint64(nombreDe(*reponse, "manquants").value_or(0));
  if (manquants > 0)
    enfants << _aide(manquants == 1
                         ? texteIu("1 personne sans réponse à cette variable garde un poids de 1.",
                                   "1 person with no answer to this variable keeps a weight of 1.")
                         : QString::number(manquants) +
                               texteIu(" personnes sans réponse à cette variable gardent un poids de 1.",
                                       " people with no answer to this variable keep a weight of 1."),
                     QStringLiteral("ponderation-manquants"));
  enfants << _aide(texteIu("La pondération s'applique au tri à plat ; les autres analyses restent brutes.",
                           "Weighting applies to frequency tables; other analyses stay unweighted."));
  blocs << carte(enfants, QStringLiteral("ponderation-resultat"));
  return blocs;
}

// The shares belong to the old variable's categories and are dropped, for the same reason as the
// quota targets; the source typed is carried over to the new variable.
void EchantillonPage::choisirVariablePonderation(const QString& id) {
  _remplir(champsParts_, {});
  ChangementPlan c;
  c.ponderation = id.isEmpty() ? std::optional<Ponderation>()
                               : std::optional<Ponderation>(Ponderation{id, {}, source_->texte().trimmed(), {}});
  _garder(plan_.copier(c));
  reconstruire();
}

// Source, shares and cap are all read again whichever field changed, so the saved weighting
// matches the whole form. The guard on `remplissage_` prevents half-filled fields from being
// saved, as for the quotas.
void EchantillonPage::_ponderationChangee(const QString& id) {
  if (remplissage_ || !tableau_) return;
  const Variable* variable = tableau_->variable(id);
  if (!variable) return;
  ChangementPlan c;
  c.ponderation = Ponderation{id, echantillon_page::partsTapees(textesDesChamps(*variable, champsParts_)),
                              source_->texte().trimmed(), echantillon_page::plafondTape(plafond_->texte())};
  _garder(plan_.copier(c));
  // Cleared before the results are rebuilt, so that requests from an earlier build don't pile up
  // in the list; the save comes first because the results are computed from the plan.
  requetes_.clear();
  remplirZone(zonePonderation_, [this] { return resultatPonderation(); });
}

}  // namespace tessamuro

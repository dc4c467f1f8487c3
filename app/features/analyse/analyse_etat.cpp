#include "features/analyse/analyse_etat.h"

#include "donnees/donnees.h"
#include "projet/base_sqlite.h"
#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "systeme/travailleurs.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <filesystem>

namespace tessamuro {

namespace {

const QString roleVariable = QStringLiteral("variable");
const QString roleLigne = QStringLiteral("ligne");
const QString roleColonne = QStringLiteral("colonne");
const QString roleMesure = QStringLiteral("mesure");
const QString roleGroupe = QStringLiteral("groupe");
const QString roleReponse = QStringLiteral("reponse");
const QString roleVariables = QStringLiteral("variables");
const QString roleItems = QStringLiteral("items");
const QString roleAvancees = QStringLiteral("avancees");

bool avancee(Analyse a) { return static_cast<int>(a) > static_cast<int>(Analyse::fiabilite); }

const Variable* dansTableau(const Tableau& tableau, const QMap<QString, QString>& roles, const QString& role) {
  const QString id = roles.value(role);
  return id.isEmpty() ? nullptr : tableau.variable(id);
}

QList<Variable> trouvees(const std::optional<Tableau>& tableau, const QStringList& ids) {
  QList<Variable> v;
  if (!tableau) return v;
  for (const QString& id : ids)
    if (const Variable* x = tableau->variable(id)) v.append(*x);
  return v;
}

// The weighted companion due for the recipe's result, computed with the
// weights; none when none is due.
void accompagner(const DemandeAnalyse& d, CalculAnalyse& c) {
  const Recette& r = d.recette;
  const Tableau& t = d.tableau;
  const Variable* a = nullptr;
  const Variable* b = nullptr;
  switch (r.analyse) {
    case Analyse::tri:
      if (c.resultat->genre != GenreResultat::tri) return;
      a = dansTableau(t, r.roles, roleVariable);
      break;
    case Analyse::croise:
      a = dansTableau(t, r.roles, roleLigne);
      b = dansTableau(t, r.roles, roleColonne);
      if (b == nullptr) return;
      break;
    case Analyse::moyennes:
      a = dansTableau(t, r.roles, roleMesure);
      b = dansTableau(t, r.roles, roleGroupe);
      if (b == nullptr) return;
      break;
    default: return;
  }
  if (a == nullptr || !d.ponderation || t.variable(d.ponderation->variable) == nullptr) return;
  // From here a weighting applies: failing to have it is told, not hidden.
  c.ponderationEchouee = true;
  try {
    const std::optional<std::vector<double>> poids = analyse_etat::_poids(d.moteur, t, d.lignes, *d.ponderation);
    if (!poids) return;
    const Atelier atelier(d.moteur, t, d.lignes);
    if (r.analyse == Analyse::tri) c.triPondere = atelier.triPondere(*a, *poids);
    if (r.analyse == Analyse::croise) c.croisePondere = atelier.croisePondere(*a, *b, *poids);
    if (r.analyse == Analyse::moyennes) c.moyennesPonderees = atelier.moyennesPonderees(*a, *b, *poids);
    c.ponderationEchouee = false;
  } catch (const ErreurMoteur&) {
  }
}

}  // namespace

namespace analyse_etat {

std::optional<Analyse> analyseDuRole(const QString& role) {
  if (role == roleVariable) return Analyse::tri;
  if (role == roleLigne || role == roleColonne) return Analyse::croise;
  if (role == roleMesure || role == roleGroupe) return Analyse::moyennes;
  if (role == roleReponse) return Analyse::expliquer;
  return std::nullopt;
}

std::optional<std::vector<double>> _poids(const MoteurNatif& moteur, const Tableau& tableau, const Lignes& lignes,
                                          const Ponderation& ponderation) {
  const Variable* variable = tableau.variable(ponderation.variable);
  if (variable == nullptr) return std::nullopt;
  const Atelier tous(moteur, tableau);
  const QList<Categorie> categories = tous.modalites(*variable);
  if (categories.isEmpty()) return std::nullopt;
  std::vector<double> parts;
  for (const Categorie& c : categories) {
    const auto part = std::find_if(ponderation.parts.cbegin(), ponderation.parts.cend(),
                                   [&](const QPair<QString, double>& p) { return p.first == c.code; });
    if (part == ponderation.parts.cend()) return std::nullopt;
    parts.push_back(part->second);
  }
  const Json reponse = tous.ponderer(*variable, parts, ponderation.plafond);
  // One weight per row of the table, in table order, paired by respondent.
  QHash<QString, double> parRepondant;
  const Json& liste = json_souple::tableau(reponse, "poids");
  const std::vector<Ligne>& rangs = tableau.lignes();
  for (std::size_t i = 0; i < rangs.size() && i < liste.size(); ++i)
    if (liste[i].is_number()) parRepondant.insert(rangs[i].repondant().id, liste[i].get<double>());
  std::vector<double> poids;
  poids.reserve(std::size_t(lignes.size()));
  for (const Ligne* l : lignes) poids.push_back(parRepondant.value(l->repondant().id, 1.0));
  return poids;
}

CalculAnalyse calculer(const DemandeAnalyse& d) {
  CalculAnalyse c;
  c.tableau = d.tableau;
  c.lignes = d.lignes;
  try {
    c.resultat = recette::calculer(Atelier(d.moteur, d.tableau, d.lignes), d.recette);
  } catch (const ErreurMoteur& e) {
    c.erreur = e.code();
    return c;
  }
  if (c.resultat) accompagner(d, c);
  return c;
}

}  // namespace analyse_etat

AnalyseEtat::AnalyseEtat(DonneesEtat& donnees, QObject* parent)
    : AnalyseEtat(donnees, Moteur::natif() ? std::optional(*Moteur::natif()) : std::nullopt, parent) {}

AnalyseEtat::AnalyseEtat(DonneesEtat& donnees, std::optional<MoteurNatif> moteur, QObject* parent)
    : QObject(parent), donnees_(&donnees), moteur_(std::move(moteur)) {
  connect(&donnees, &DonneesEtat::changed, this, [this] {
    // "Variable added" no longer holds once that variable is gone.
    if (message_ && !variableAnnoncee_.isEmpty() && donnees_->tableau()) {
      const QList<Variable>& variables = donnees_->tableau()->variables();
      if (std::none_of(variables.cbegin(), variables.cend(),
                       [&](const Variable& x) { return x.nom == variableAnnoncee_; })) {
        message_.reset();
        variableAnnoncee_.clear();
      }
    }
    // The rows kept of a table read before let it go.
    if (lignesGardees_ && (!donnees_->tableau() || &lignesGardees_->tableau.lignes() != &donnees_->tableau()->lignes()))
      lignesGardees_.reset();
    // Results belong to the data they came from.
    ++epoque_;
    gardes_.clear();
    const bool demandees = !demandes_.isEmpty();
    demandes_.clear();
    preparerEtNotifier();
    if (demandees) emit resultatGarde();
  });
  preparer();
}

// A computation still running finishes on its own copies; its result has
// nowhere to go.
AnalyseEtat::~AnalyseEtat() = default;

Lignes AnalyseEtat::lignes() const {
  if (!donnees_ || !donnees_->tableau()) return {};
  const Tableau& t = *donnees_->tableau();
  const QList<FiltrePtr>& filtres = donnees_->filtres();
  // Filters never change once made: the same objects filter alike.
  const bool memes = lignesGardees_ && &lignesGardees_->tableau.lignes() == &t.lignes() &&
                     lignesGardees_->filtres.size() == filtres.size() &&
                     std::equal(filtres.cbegin(), filtres.cend(), lignesGardees_->filtres.cbegin(),
                                [](const FiltrePtr& a, const FiltrePtr& b) { return a.get() == b.get(); });
  if (!memes) lignesGardees_ = LignesGardees{t, filtres, t.vue(filtres)};
  return lignesGardees_->lignes;
}

std::optional<Atelier> AnalyseEtat::atelier() const {
  if (!moteur_ || !donnees_ || !donnees_->tableau()) return std::nullopt;
  return Atelier(*moteur_, *donnees_->tableau(), lignes());
}

Recette AnalyseEtat::recette() const {
  Recette r;
  r.analyse = analyse_;
  r.roles = roles_;
  if (analyse_ == Analyse::groupes) r.roles.insert(QStringLiteral("k"), QString::number(k_));
  r.variables = analyse_ == Analyse::fiabilite ? items_ : !avancee(analyse_) ? correlees_ : avancees_;
  r.methode = methode_;
  return r;
}

const Variable* AnalyseEtat::variable(const QString& role) const {
  if (!donnees_ || !donnees_->tableau()) return nullptr;
  return dansTableau(*donnees_->tableau(), roles_, role);
}

QList<Variable> AnalyseEtat::candidates(const QString& role) const {
  QList<Variable> v;
  if (!donnees_ || !donnees_->tableau()) return v;
  const Tableau& t = *donnees_->tableau();
  for (const Variable& x : t.variables())
    if (atelier::convient(t, x, analyse_, role)) v.append(x);
  return v;
}

QList<Variable> AnalyseEtat::variablesCorrelees() const { return trouvees(donnees_->tableau(), correlees_); }
QList<Variable> AnalyseEtat::variablesItems() const { return trouvees(donnees_->tableau(), items_); }
QList<Variable> AnalyseEtat::variablesAvancees() const { return trouvees(donnees_->tableau(), avancees_); }

QString AnalyseEtat::methodeUtilisee() const {
  if (methode_) return *methode_;
  const std::optional<Atelier> a = atelier();
  if (!a) return QStringLiteral("pearson");
  return a->methodeProposee(variablesCorrelees());
}

std::optional<QString> AnalyseEtat::roleLibre(const Variable& v) const {
  if (!donnees_ || !donnees_->tableau()) return std::nullopt;
  const Tableau& t = *donnees_->tableau();
  const auto si = [&](const QString& role) -> std::optional<QString> {
    if (atelier::convient(t, v, analyse_, role)) return role;
    return std::nullopt;
  };
  switch (analyse_) {
    case Analyse::tri: return si(roleVariable);
    case Analyse::croise: {
      if (!atelier::convient(t, v, analyse_, roleLigne)) return std::nullopt;
      const QString ligne = roles_.value(roleLigne);
      return ligne.isEmpty() || ligne == v.id ? roleLigne : roleColonne;
    }
    case Analyse::moyennes:
      if (auto r = si(roleMesure)) return r;
      return si(roleGroupe);
    case Analyse::correlations: return si(roleVariables);
    case Analyse::fiabilite: return si(roleItems);
    case Analyse::expliquer: {
      const QString reponse = roles_.value(roleReponse);
      if (!reponse.isEmpty() && reponse != v.id)
        return atelier::convient(t, v, analyse_, roleVariables) ? std::optional(roleAvancees) : std::nullopt;
      return si(roleReponse);
    }
    case Analyse::resumer:
    case Analyse::groupes:
    case Analyse::apparies:
      return atelier::convient(t, v, analyse_, roleVariables) ? std::optional(roleAvancees) : std::nullopt;
  }
  return std::nullopt;
}

bool AnalyseEtat::utilisee(const Variable& v) const {
  const auto est = [&](const QString& role) { return roles_.value(role) == v.id; };
  switch (analyse_) {
    case Analyse::tri: return est(roleVariable);
    case Analyse::croise: return est(roleLigne) || est(roleColonne);
    case Analyse::moyennes: return est(roleMesure) || est(roleGroupe);
    case Analyse::correlations: return correlees_.contains(v.id);
    case Analyse::fiabilite: return items_.contains(v.id);
    case Analyse::expliquer: return est(roleReponse) || avancees_.contains(v.id);
    default: return avancees_.contains(v.id);
  }
}

const CalculAnalyse* AnalyseEtat::garde(const Recette& r) const {
  const auto trouve = gardes_.constFind(r.signature());
  return trouve == gardes_.cend() ? nullptr : &*trouve;
}

AnalyseEtat::Demande AnalyseEtat::demander(const Recette& r) {
  if (const CalculAnalyse* g = garde(r)) return {g, false};
  if (!moteur_ || !donnees_ || !donnees_->tableau()) return {};
  const Tableau& t = *donnees_->tableau();
  if (!r._variables(Atelier(*moteur_, t, {}))) return {};
  const QString signature = r.signature();
  const bool demandee = std::any_of(demandes_.cbegin(), demandes_.cend(), [&](const auto& d) { return d.second == signature; });
  if (!demandee) {
    demandes_.append({DemandeAnalyse{*moteur_, t, lignes(), r, donnees_->plan().ponderation}, signature});
    if (!enCours_) lancerSuivante();
  }
  return {nullptr, true};
}

void AnalyseEtat::toucher(const Variable& v) {
  const std::optional<QString> role = roleLibre(v);
  if (!role) return;
  if (*role == roleVariables || *role == roleItems || *role == roleAvancees)
    basculer(*role, v.id);
  else
    choisir(*role, v.id);
}

void AnalyseEtat::choisir(const QString& role, const QString& id) {
  roles_.insert(role, id);
  preparerEtNotifier();
}

void AnalyseEtat::basculer(const QString& role, const QString& id) {
  QStringList& liste = role == roleItems ? items_ : role == roleAvancees ? avancees_ : correlees_;
  if (liste.contains(id))
    liste.removeAll(id);
  else
    liste.append(id);
  if (role == roleAvancees && roles_.value(roleReponse) == id) roles_.remove(roleReponse);
  preparerEtNotifier();
}

void AnalyseEtat::montrer(Analyse analyse) {
  if (analyse == analyse_) return;
  analyse_ = analyse;
  message_.reset();
  variableAnnoncee_.clear();
  preparerEtNotifier();
}

void AnalyseEtat::croiser() {
  if (const Variable* v = variable(roleVariable);
      v != nullptr && atelier::convient(*donnees_->tableau(), *v, Analyse::croise, roleLigne)) {
    roles_.insert(roleLigne, v->id);
    if (roles_.value(roleColonne) == v->id) roles_.remove(roleColonne);
  }
  analyse_ = Analyse::croise;
  preparerEtNotifier();
}

void AnalyseEtat::choisirGroupes(int k) {
  k_ = k;
  preparerEtNotifier();
}

void AnalyseEtat::choisirMethode(const QString& methode) {
  methode_ = methode;
  preparerEtNotifier();
}

void AnalyseEtat::chercherVariable(const QString& texte) {
  if (texte == recherche_) return;
  recherche_ = texte;
  emit rechercheChangee();
}

void AnalyseEtat::basculerVue(VueCroise vue) {
  QSet<VueCroise> v = vues_;
  if (v.contains(vue))
    v.remove(vue);
  else
    v.insert(vue);
  if (v.isEmpty()) return;
  vues_ = v;
  emit changed();
}

void AnalyseEtat::dire(const QString& texte, TmGenreAlerte genre, const QString& variable) {
  message_ = MessageDonnees{texte, genre};
  variableAnnoncee_ = variable;
  emit changed();
}

void AnalyseEtat::fermerMessage() {
  message_.reset();
  variableAnnoncee_.clear();
  emit changed();
}

std::optional<QString> AnalyseEtat::ajouterTypologie(const QString& libelle, const QStringList& groupes) {
  if (!donnees_ || !calcul_.resultat || calcul_.resultat->genre != GenreResultat::classification) return std::nullopt;
  QHash<QString, int> classes;
  const Json& liste = calcul_.resultat->liste("groupes");
  for (qsizetype i = 0; i < calcul_.lignes.size() && std::size_t(i) < liste.size(); ++i)
    if (liste[std::size_t(i)].is_number())
      classes.insert(calcul_.lignes[i]->repondant().id, static_cast<int>(liste[std::size_t(i)].get<double>()));
  Json sources = Json::array();
  for (const QString& id : avancees_) sources.push_back(json_souple::utf8(id));
  Json detail = Json::object();
  const Json* methode = json_souple::valeur(calcul_.resultat->contenu, "methode");
  detail["methode"] = methode != nullptr ? *methode : Json();
  detail["groupes"] = groupes.size();
  detail["sources"] = std::move(sources);
  std::optional<QString> nom;
  try {
    // Through the data state, which reads the table again (on a worker for a
    // large one) once written.
    nom = donnees_->operer([&](Donnees& d) {
      const QString propose = d.proposerNom(QStringLiteral("groupe"), QString());
      return d.ajouterTypologie(classes, libelle, detail, propose, groupes).nom;
    });
  } catch (const ErreurProjet&) {
    return std::nullopt;
  } catch (const ErreurDonnees&) {
    return std::nullopt;
  } catch (const sqlite::ErreurSqlite&) {
    return std::nullopt;
  } catch (const std::filesystem::filesystem_error&) {
    return std::nullopt;
  }
  return nom;
}

bool AnalyseEtat::passe(const Tableau& tableau, const QString& id, Analyse analyse, const QString& role) const {
  const Variable* v = tableau.variable(id);
  return v != nullptr && atelier::convient(tableau, *v, analyse, role);
}

void AnalyseEtat::nettoyer(const Tableau& t) {
  for (auto it = roles_.begin(); it != roles_.end();) {
    const std::optional<Analyse> a = analyse_etat::analyseDuRole(it.key());
    if (a && passe(t, it.value(), *a, it.key()))
      ++it;
    else
      it = roles_.erase(it);
  }
  correlees_.removeIf([&](const QString& id) { return !passe(t, id, Analyse::correlations, roleVariables); });
  items_.removeIf([&](const QString& id) { return !passe(t, id, Analyse::fiabilite, roleItems); });
  if (avancee(analyse_)) {
    avancees_.removeIf([&](const QString& id) { return !passe(t, id, analyse_, roleVariables); });
    if (analyse_ == Analyse::expliquer) avancees_.removeAll(roles_.value(roleReponse));
  }
}

void AnalyseEtat::preparer() {
  ++generation_;
  attendu_ = false;
  enAttente_.reset();  // a computation still waiting is for superseded choices
  calcul_ = CalculAnalyse{};
  if (!donnees_ || !donnees_->tableau()) return;
  const Tableau& t = *donnees_->tableau();
  nettoyer(t);
  if (analyse_ == Analyse::tri && !roles_.contains(roleVariable)) {
    const QList<Variable> c = candidates(roleVariable);
    if (!c.isEmpty()) roles_.insert(roleVariable, c.first().id);
  }
  if (!moteur_) return;
  DemandeAnalyse demande{*moteur_, t, lignes(), recette(), donnees_->plan().ponderation};
  // Incomplete choices need no engine, and a result of these data is kept.
  if (!demande.recette._variables(Atelier(*moteur_, t, {}))) return;
  const QString signature = demande.recette.signature();
  if (const CalculAnalyse* g = garde(demande.recette)) {
    calcul_ = *g;
    return;
  }
  attendu_ = true;
  if (enCours_)
    enAttente_.emplace(std::move(demande), generation_, epoque_, signature);
  else
    lancer(std::move(demande), generation_, epoque_, signature);
}

void AnalyseEtat::lancer(DemandeAnalyse demande, quint64 generation, quint64 epoque, const QString& signature) {
  enCours_ = true;
  auto* veilleur = new QFutureWatcher<CalculAnalyse>(this);
  connect(veilleur, &QFutureWatcherBase::finished, this, [this, veilleur, generation, epoque, signature] {
    veilleur->deleteLater();
    termine(veilleur->result(), generation, epoque, signature);
  });
  veilleur->setFuture(QtConcurrent::run(travailleurs::pool(), &analyse_etat::calculer, std::move(demande)));
}

void AnalyseEtat::termine(CalculAnalyse calcul, quint64 generation, quint64 epoque, const QString& signature) {
  enCours_ = false;
  // Kept when still of the current data, shown when still of the current choices.
  if (epoque == epoque_) gardes_.insert(signature, calcul);
  const bool actuel = generation == generation_;
  if (actuel) {
    calcul_ = std::move(calcul);
    attendu_ = false;
  }
  lancerSuivante();
  if (actuel) emit changed();
  // Generation 0 is never the current choices': a computation the report asked for.
  if (generation == 0) emit resultatGarde();
}

// The current choices first, then what the report asked, in order.
void AnalyseEtat::lancerSuivante() {
  if (enAttente_) {
    auto [demande, g, e, s] = std::move(*enAttente_);
    enAttente_.reset();
    lancer(std::move(demande), g, e, s);
  } else if (!demandes_.isEmpty()) {
    auto [demande, s] = demandes_.takeFirst();
    lancer(std::move(demande), 0, epoque_, s);
  }
}

void AnalyseEtat::preparerEtNotifier() {
  preparer();
  emit changed();
}

}  // namespace tessamuro

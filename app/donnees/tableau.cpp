/*
 * Keeps a table of answers as one column of typed values per variable, with light rows that point
 * into those columns by place. Building a content indexes variables by id and categories by code;
 * rows are then placed, answers written, and derived columns computed from the columns before
 * them. Columns are shared between tables and copied before a write, which lets a new table take
 * over derived columns and counts from an earlier one. The counts run over blocks on several
 * threads, each with its own tally, and are joined afterwards. The last part chooses measurement
 * levels and turns stored answers into typed values according to the variable's type.
 */
#include "donnees/tableau.h"

#include "donnees/tableau_contenu.h"
#include "projet/valeur_reponse.h"
#include "systeme/travailleurs.h"

#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace tessamuro {

namespace {

// From this many values, a table is freed by a worker.
constexpr std::size_t kCellulesLiberees = 200000;

// One empty value that outlives every table, so that lookups returning a reference have something
// to refer to when there is no column to read.
const ValeurDonnee& aucune() {
  static const ValeurDonnee v;
  return v;
}

const QString kNominale = QStringLiteral("nominale");
const QString kBinaire = QStringLiteral("binaire");
const QString kOrdinale = QStringLiteral("ordinale");
const QString kNumerique = QStringLiteral("numerique");

// A stored text of a numeric variable read as a number: every "," read as
// "."; then a plain decimal (valeur_donnee::lireDecimal).
std::optional<ValeurDonnee> nombreDuTexte(const QString& stocke) {
  QString t = stocke;
  // The comma is read as a decimal sign and not as a thousands separator: "3,5" gives 3.5 and
  // "1,234" becomes "1.234".
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  return valeur_donnee::lireDecimal(t);
}

}  // namespace

// --- Content ---------------------------------------------------------------

ColonneValeurs::ColonneValeurs(std::vector<ValeurDonnee> valeurs)
    : valeurs_(std::make_shared<std::vector<ValeurDonnee>>(std::move(valeurs))) {}

// A null pointer stands for an empty column, so a column that was never filled costs no
// allocation; the static vector gives callers a reference in that case too.
const std::vector<ValeurDonnee>& ColonneValeurs::vecteur() const {
  static const std::vector<ValeurDonnee> vide;
  return valeurs_ ? *valeurs_ : vide;
}

// Copy on write: a column another table still holds is duplicated first, so the change is seen in
// this one alone. Don't keep the returned reference across a copy of the column: a write through
// it would then reach both holders.
std::vector<ValeurDonnee>& ColonneValeurs::modifier() {
  if (!valeurs_) valeurs_ = std::make_shared<std::vector<ValeurDonnee>>();
  else if (valeurs_.use_count() > 1) valeurs_ = std::make_shared<std::vector<ValeurDonnee>>(*valeurs_);
  return *valeurs_;
}

// Only ever lengthens, the new places holding the empty value. A column that is already long
// enough is not touched, and so stays shared instead of being copied.
void ColonneValeurs::allonger(std::size_t taille) {
  if (size() < taille) modifier().resize(taille);
}

// The earlier content `avant` only saves work: its indexes are taken over where they would come
// out the same. No values are taken from it here; the columns start empty, one per variable, and
// get their length in ajouterLignes.
ContenuTableau::ContenuTableau(QList<Variable> vs, QHash<QString, QString> ms, QHash<QString, RecettePtr> rs,
                               const ContenuTableau* avant)
    : variables(std::move(vs)), recettes(std::move(rs)), mesures(std::move(ms)) {
  valeurs.resize(std::size_t(variables.size()));
  lues.resize(std::size_t(variables.size()));
  codes.resize(std::size_t(variables.size()));
  // The same identifiers in the same order: the same columns.
  bool memesColonnes = avant && avant->variables.size() == variables.size();
  // This compares where the texts are held, not their characters. Equal identifiers stored
  // separately count as different, which merely has the index built again.
  for (qsizetype c = 0; memesColonnes && c < variables.size(); ++c)
    memesColonnes = variables.at(c).id.isSharedWith(avant->variables.at(c).id);
  if (memesColonnes) colonnes = avant->colonnes;
  for (qsizetype c = 0; c < variables.size(); ++c) {
    const Variable& v = variables.at(c);
    // With a repeated identifier the first column keeps it: "a", "b", "a" gives a = 0 and b = 1,
    // and the third column can be reached by its index but not by its identifier.
    if (!memesColonnes && !colonnes.contains(v.id)) colonnes.insert(v.id, c);
    if (v.modalites.isEmpty()) continue;
    const qsizetype k = avant ? avant->colonnes.value(v.id, -1) : -1;
    // Categories still sharing their list with the earlier table have the same codes at the same
    // positions, so the index is taken over even if the variable has moved to another column.
    if (k >= 0 && v.modalites.isSharedWith(avant->variables.at(k).modalites)) {
      codes[std::size_t(c)] = avant->codes[std::size_t(k)];
      continue;
    }
    // The first category with a code wins: codes "1", "2", "1" give "1" = 0 and "2" = 1. Lookups
    // of a category by code rely on this rule, the counts of non-responses included.
    for (qsizetype m = 0; m < v.modalites.size(); ++m)
      if (!codes[std::size_t(c)].contains(v.modalites.at(m).code)) codes[std::size_t(c)].insert(v.modalites.at(m).code, m);
  }
}

ContenuTableau::~ContenuTableau() {
  // Freeing millions of values takes a while: a worker does it, off the
  // thread that let the table go (nothing else reaches them any more; the
  // columns another table shares only lose a holder).
  std::size_t cellules = 0;
  for (const auto& colonne : valeurs) cellules += colonne.size();
  QThreadPool* pool = travailleurs::pool();  // none once the program is ending
  // A small table, or one let go when there is no pool, is freed right here by the members' own
  // destructors.
  if (cellules < kCellulesLiberees || !pool) return;
  // The pool takes a copyable function, hence the shared pointers around what is moved out. The
  // rows still hold the address of this content, which may be gone when the worker runs: the task
  // may clear them but must not read through them.
  auto colonnes = std::make_shared<std::vector<ColonneValeurs>>(std::move(valeurs));
  auto rangees = std::make_shared<std::vector<Ligne>>(std::move(lignes));
  auto fiches = std::make_shared<std::shared_ptr<const std::vector<Repondant>>>(std::move(repondants));
  pool->start([colonnes, rangees, fiches] {
    colonnes->clear();
    rangees->clear();
    fiches->reset();
  });
}

void ContenuTableau::ajouterLignes(QList<Repondant> liste, const std::vector<qsizetype>& places) {
  auto fiches = std::make_shared<std::vector<Repondant>>();
  fiches->reserve(std::size_t(liste.size()));
  // The loop detaches a list the caller still shares, so moving the records out leaves the
  // caller's own list whole.
  for (Repondant& r : liste) fiches->push_back(std::move(r));
  ajouterLignes(std::move(fiches), places);
}

// Replaces all the rows. `places[i]` is the index of row i in every column; an empty `places`
// means row i is at place i, otherwise it needs one entry per record, none negative. Rows keep
// pointers to the records and to this content, so neither may move in memory while they are in
// use.
void ContenuTableau::ajouterLignes(std::shared_ptr<const std::vector<Repondant>> fiches,
                                   const std::vector<qsizetype>& places, bool derivees) {
  repondants = std::move(fiches);
  lignes.clear();
  lignes.reserve(repondants->size());
  std::size_t taille = 0;
  // The length is the longest column or the highest place plus one, whichever is greater: two rows
  // at places 4 and 0 over empty columns give 5 places. There can thus be more places than rows.
  for (const auto& colonne : valeurs) taille = std::max(taille, colonne.size());
  for (std::size_t i = 0; i < repondants->size(); ++i) {
    const qsizetype place = places.empty() ? qsizetype(i) : places[i];
    taille = std::max(taille, std::size_t(place) + 1);
    lignes.push_back(Ligne(&(*repondants)[i], this, qsizetype(i), place));
  }
  this->taille = taille;
  // Unless `derivees` is set, columns with a recipe keep their length: deriver replaces them
  // whole, so filling them with empty values first would be wasted.
  for (std::size_t c = 0; c < valeurs.size(); ++c)
    if (derivees || !recettes.contains(variables.at(qsizetype(c)).id)) valeurs[c].allonger(taille);
}

std::size_t ContenuTableau::places() const { return taille; }

namespace {

// Whether the derived column `k` of `apres` computes what the column of the
// same variable in `avant` holds (see ContenuTableau::deriver).
bool deriveeGardee(const ContenuTableau& apres, qsizetype k, const RecetteVariable& recette,
                   const ContenuTableau& avant) {
  const QString& id = apres.variables.at(k).id;
  const qsizetype j = avant.colonnes.value(id, -1);
  // A column of another length cannot be kept: places were added or dropped, and the recipe has to
  // run for the new set.
  if (j < 0 || avant.valeurs[std::size_t(j)].size() != apres.places()) return false;
  const RecettePtr ancienne = avant.recettes.value(id);
  // Recipes are compared by their JSON, since the same recipe may be held by two different
  // objects.
  if (!ancienne || ancienne->versJson() != recette.versJson()) return false;
  for (const QString& source : recette.sources()) {
    const qsizetype c = apres.colonnes.value(source, -1), d = avant.colonnes.value(source, -1);
    // A source counts as read only when it stands before the derived column, as deriver gives the
    // empty value for the others. Moving a source from before to after therefore changes the
    // result and forces a new computation.
    const bool lue = c >= 0 && c < k, luAvant = d >= 0 && d < j;
    if (lue != luAvant) return false;
    // Deriver goes through the variables from first to last, so a source that is itself derived
    // has already been kept or recomputed when it is compared here.
    if (lue && !apres.valeurs[std::size_t(c)].memes(avant.valeurs[std::size_t(d)])) return false;
  }
  return true;
}

}  // namespace

// Rows must be placed and the answers written first: the length comes from places() and the
// recipes read the finished columns. Since variables are taken in order, a recipe can use an
// earlier derived column; if it names itself or a later one, it gets the empty value.
void ContenuTableau::deriver(const ContenuTableau* avant) {
  constexpr std::size_t kBloc = 8192;
  const std::size_t n = places();
  // Rounded up so that the last, partial block is counted: 20,000 places give 3 blocks, the third
  // covering 16,384 to 19,999.
  const std::size_t blocs = (n + kBloc - 1) / kBloc;
  for (qsizetype k = 0; k < variables.size(); ++k) {
    const RecettePtr recette = recettes.value(variables.at(k).id);
    if (!recette) continue;
    if (avant && deriveeGardee(*this, k, *recette, *avant)) {
      // This takes a share in the earlier table's column; its values are not computed again.
      valeurs[std::size_t(k)] = avant->valeurs[std::size_t(avant->colonnes.value(variables.at(k).id))];
      continue;
    }
    // Each thread writes its own places of this separate vector and only reads the earlier
    // columns, so no lock is needed. The column is put in place once all its blocks are done.
    std::vector<ValeurDonnee> colonne(n);
    // Rows are independent: blocks of rows are computed at once.
    tableau::enParallele(blocs, [&](std::size_t b) {
      for (std::size_t r = b * kBloc; r < std::min(n, (b + 1) * kBloc); ++r) {
        // Only the columns before this one are placed in the row.
        const RechercheValeur recherche = [&, r](const QString& id) -> const ValeurDonnee& {
          const qsizetype c = colonnes.value(id, -1);
          return c >= 0 && c < k ? valeurs[std::size_t(c)][r] : aucune();
        };
        colonne[r] = recette->calculer(recherche);
      }
    });
    valeurs[std::size_t(k)] = ColonneValeurs(std::move(colonne));
  }
}

// --- Rows ------------------------------------------------------------------

const ValeurDonnee& Ligne::valeur(const QString& variableId) const {
  return valeur(contenu_->colonnes.value(variableId, -1));
}

const ValeurDonnee& Ligne::valeur(qsizetype colonne) const {
  // An unknown identifier arrives here as -1 and gives the empty value, like an index past the
  // last column. The column is then read at the row's place, which can differ from the row's
  // number.
  if (colonne < 0 || std::size_t(colonne) >= contenu_->valeurs.size()) return aucune();
  return contenu_->valeurs[std::size_t(colonne)][std::size_t(place_)];
}

// --- Table -----------------------------------------------------------------

Tableau::Tableau() : contenu_(std::make_shared<ContenuTableau>(QList<Variable>{}, QHash<QString, QString>{},
                                                              QHash<QString, RecettePtr>{})) {}

Tableau::Tableau(QList<Variable> variables, const QList<LigneDonnee>& lignes, QHash<QString, QString> mesures,
                 QHash<QString, RecettePtr> recettes) {
  auto contenu = std::make_shared<ContenuTableau>(std::move(variables), std::move(mesures), std::move(recettes));
  QList<Repondant> repondants;
  repondants.reserve(lignes.size());
  for (const LigneDonnee& l : lignes) repondants.append(l.repondant);
  contenu->ajouterLignes(std::move(repondants));
  for (qsizetype r = 0; r < lignes.size(); ++r) {
    for (auto it = lignes.at(r).valeurs.cbegin(); it != lignes.at(r).valeurs.cend(); ++it) {
      const qsizetype c = contenu->colonnes.value(it.key(), -1);
      // Without explicit places, row r is at place r, so r indexes the column directly. Answers
      // whose identifier matches no variable are dropped.
      if (c >= 0) contenu->valeurs[std::size_t(c)].modifier()[std::size_t(r)] = it.value();
    }
  }
  contenu_ = std::move(contenu);
}

const QList<Variable>& Tableau::variables() const { return contenu_->variables; }
const std::vector<Ligne>& Tableau::lignes() const { return contenu_->lignes; }
const QHash<QString, RecettePtr>& Tableau::recettes() const { return contenu_->recettes; }
const QHash<QString, QString>& Tableau::mesures() const { return contenu_->mesures; }
const QList<ElementIgnore>& Tableau::ignores() const { return contenu_->ignores; }

// The pointer goes into this table's content: it is null for an unknown identifier and must not
// outlive that content.
const Variable* Tableau::variable(const QString& id) const {
  const qsizetype c = colonne(id);
  return c < 0 ? nullptr : &contenu_->variables.at(c);
}

qsizetype Tableau::colonne(const QString& id) const { return contenu_->colonnes.value(id, -1); }

// Only the variable's identifier is used: the position refers to the category list held by this
// table, which may differ from the list in the `variable` passed in.
std::optional<qsizetype> Tableau::positionModalite(const Variable& variable, const QString& code) const {
  const qsizetype c = colonne(variable.id);
  if (c < 0) return std::nullopt;
  const auto& codes = contenu_->codes[std::size_t(c)];
  const auto trouve = codes.constFind(code);
  if (trouve == codes.cend()) return std::nullopt;
  return *trouve;
}

// A list has no single category, so it gives null just as the empty value does. The position is
// applied to the table's own variable, because that is the list it was found in.
const Modalite* Tableau::modalite(const Variable& variable, const ValeurDonnee& valeur) const {
  if (valeur.estAucune() || valeur.estListe()) return nullptr;
  const auto position = positionModalite(variable, valeur.code());
  if (!position) return nullptr;
  return &contenu_->variables.at(colonne(variable.id)).modalites.at(*position);
}

bool Tableau::manquante(const Variable& variable, const ValeurDonnee& valeur) const {
  if (valeur.estAucune()) return true;
  // A list is missing only when it is empty; one that contains a non-response code still counts as
  // an answer. renseigneesDans keeps the same rule, and the two must agree.
  if (valeur.estListe()) return valeur.liste().isEmpty();
  // Without a non-response category there is nothing to look up (the
  // dictionary asks this of every cell of the table).
  if (std::none_of(variable.modalites.cbegin(), variable.modalites.cend(),
                   [](const Modalite& m) { return m.nonReponse; }))
    return false;
  const Modalite* m = modalite(variable, valeur);
  return m && m->nonReponse;
}

namespace {

// Whether every place of the columns is a row's: the rows then are the
// columns' places in another order, and what counts over every row can walk
// the columns straight, without the rows (a row record is some 200 bytes,
// a value a few dozen: the dictionary walked 4 GB to count 20 columns of a
// million rows).
// (The rows' places are distinct: one per respondent counted.)
bool placesToutesDesLignes(const ContenuTableau& c) { return c.places() == c.lignes.size(); }

}  // namespace

qint64 Tableau::renseignees(const Variable& variable) const {
  const qsizetype c = colonne(variable.id);
  // This check has to come first, as the count by column uses the index without testing it.
  if (c < 0) return 0;
  return renseigneesParColonne({std::size_t(c)}).front();
}

std::vector<qint64> Tableau::renseigneesParVariable() const {
  std::vector<std::size_t> colonnes(std::size_t(contenu_->variables.size()));
  std::iota(colonnes.begin(), colonnes.end(), std::size_t{0});
  return renseigneesParColonne(colonnes);
}

namespace {

// Labels are left out because they don't affect which values count as answered. The order does
// matter here: reordered categories are simply counted again.
bool memesCodes(const Variable& a, const Variable& b) {
  return std::equal(a.modalites.cbegin(), a.modalites.cend(), b.modalites.cbegin(), b.modalites.cend(),
                    [](const Modalite& x, const Modalite& y) { return x.code == y.code && x.nonReponse == y.nonReponse; });
}

}  // namespace

std::vector<qint64> Tableau::renseigneesParVariable(const Tableau& avant,
                                                    const std::vector<qint64>& comptesAvant) const {
  const ContenuTableau& ancien = *avant.contenu_;
  // The old counts are usable only if there is one per old variable and both tables have the same
  // rows; otherwise every column is counted again.
  const bool places = comptesAvant.size() == std::size_t(ancien.variables.size()) && memesLignes(avant);
  std::vector<qint64> comptes(std::size_t(contenu_->variables.size()), -1);
  std::vector<std::size_t> aCompter;
  for (qsizetype c = 0; c < contenu_->variables.size(); ++c) {
    const Variable& v = contenu_->variables.at(c);
    const qsizetype k = places ? ancien.colonnes.value(v.id, -1) : -1;
    // The count of a variable is made on the first column with its identifier. A later column with
    // the same identifier fails `colonne(v.id) == c` and goes through the normal count, so it
    // never takes over a number on the strength of its own values.
    if (k >= 0 && colonne(v.id) == c && contenu_->valeurs[std::size_t(c)].memes(ancien.valeurs[std::size_t(k)]) &&
        memesCodes(v, ancien.variables.at(k)))
      comptes[std::size_t(c)] = comptesAvant[std::size_t(k)];
    else
      aCompter.push_back(std::size_t(c));
  }
  const std::vector<qint64> comptees = renseigneesParColonne(aCompter);
  for (std::size_t i = 0; i < aCompter.size(); ++i) comptes[aCompter[i]] = comptees[i];
  return comptes;
}

std::vector<qint64> Tableau::renseigneesParColonne(const std::vector<std::size_t>& colonnes) const {
  // By column and block on the threads: 6,000 variables of 10,000 rows, or
  // 20 of a million, are tens of millions of cells.
  constexpr std::size_t kBlocComptes = 65536;
  const std::size_t n = contenu_->lignes.size();
  const std::size_t blocs = std::max<std::size_t>(1, (n + kBlocComptes - 1) / kBlocComptes);
  const bool auxPlaces = placesToutesDesLignes(*contenu_);
  std::vector<qint64> parTache(colonnes.size() * blocs, 0);
  tableau::enParallele(parTache.size(), [&](std::size_t tache) {
    // A task number holds both column and block: with 2 blocks per column, task 5 is block 1 of
    // column 2. Each task writes its own slot, and the slots are added up per column afterwards.
    const std::size_t k = tache / blocs, b = tache % blocs;
    parTache[tache] = renseigneesDans(contenu_->variables.at(qsizetype(colonnes[k])), b * kBlocComptes,
                                      (b + 1) * kBlocComptes, auxPlaces);
  });
  std::vector<qint64> comptes(colonnes.size(), 0);
  for (std::size_t tache = 0; tache < parTache.size(); ++tache) comptes[tache / blocs] += parTache[tache];
  return comptes;
}

qint64 Tableau::renseignees(const Variable& variable, std::size_t debut, std::size_t fin) const {
  // The bounds given here are row numbers. Walking the columns by place would count other rows
  // when the two orders differ, hence `false`.
  return renseigneesDans(variable, debut, fin, false);
}

// Whether an entry is a non-response is read through the code index, so a repeated code follows
// its first category: "9" as an ordinary answer, then "9" as a non-response, gives two ordinary
// entries.
std::vector<Tableau::CodePartage> Tableau::codesPartages(qsizetype c) const {
  std::vector<CodePartage> partages;
  const QList<Modalite>& modalites = contenu_->variables.at(c).modalites;
  const auto& codes = contenu_->codes[std::size_t(c)];
  for (const Modalite& m : modalites)
    if (!m.code.isEmpty()) partages.push_back({m.code.constData(), m.code, modalites.at(codes.value(m.code)).nonReponse});
  return partages;
}

// `debut` and `fin` are places when `auxPlaces` is set and row numbers otherwise. Walking places
// is right only if each place belongs to a row and the range sought covers whole columns once all
// blocks are added.
qint64 Tableau::renseigneesDans(const Variable& variable, std::size_t debut, std::size_t fin, bool auxPlaces) const {
  const qsizetype c = colonne(variable.id);
  if (c < 0) return 0;
  // The codes whose category, as modalite finds it, is a non-response: by
  // their text, and the whole numbers whose text they are.
  QSet<QString> textes;
  QSet<qint64> entiers;
  if (std::any_of(variable.modalites.cbegin(), variable.modalites.cend(),
                  [](const Modalite& m) { return m.nonReponse; })) {
    const QList<Modalite>& modalites = contenu_->variables.at(c).modalites;
    for (const Modalite& m : modalites) {
      const auto position = positionModalite(variable, m.code);
      if (!position || !modalites.at(*position).nonReponse) continue;
      textes.insert(m.code);
      bool entier = false;
      const qint64 n = m.code.toLongLong(&entier);
      // The number must give back the same text: "98" also excludes the whole number 98, whereas
      // "098" excludes only the text, as 98 is written "98".
      if (entier && QString::number(n) == m.code) entiers.insert(n);
    }
  }
  // A text read as a code shares its characters with the category's code:
  // its pointer says the category without hashing the text.
  const std::vector<CodePartage> partages = codesPartages(c);
  const std::vector<Ligne>& toutes = contenu_->lignes;
  const std::vector<ValeurDonnee>& colonne = contenu_->valeurs[std::size_t(c)];
  // The last block usually reaches past the end, so its bound is cut here.
  fin = std::min(fin, auxPlaces ? colonne.size() : toutes.size());
  qint64 n = 0;
  for (std::size_t i = debut; i < fin; ++i) {
    const ValeurDonnee& v = auxPlaces ? colonne[i] : toutes[i].valeur(c);
    if (v.estAucune()) continue;
    if (v.estListe()) {
      n += v.liste().isEmpty() ? 0 : 1;
    } else if (textes.isEmpty()) {
      ++n;
    } else if (v.estEntier()) {
      n += entiers.contains(v.entier()) ? 0 : 1;
    } else if (v.estTexte()) {
      const QChar* d = v.texte().constData();
      // A match on the pointer settles the category at once. A text with characters of its own is
      // not found this way and is looked up by content, so the pointer affects speed and not the
      // result.
      const auto p = std::find_if(partages.cbegin(), partages.cend(), [d](const auto& x) { return x.donnees == d; });
      if (p != partages.cend()) n += p->nonReponse ? 0 : 1;
      else n += textes.contains(v.texte()) ? 0 : 1;
    } else {
      n += textes.contains(v.code()) ? 0 : 1;
    }
  }
  return n;
}

QString Tableau::texte(const Variable& variable, const ValeurDonnee& valeur) const {
  if (valeur.estAucune()) return {};
  if (valeur.estListe()) {
    QStringList textes;
    textes.reserve(valeur.liste().size());
    for (const QString& element : valeur.liste()) {
      // A code without a category is shown as it is: with "1" labelled "Oui" and no category "7",
      // the list "1", "7" reads "Oui, 7".
      const Modalite* m = modalite(variable, element);
      textes.append(m ? m->libelle : element);
    }
    return textes.join(QStringLiteral(", "));
  }
  const Modalite* m = modalite(variable, valeur);
  return m ? m->libelle : valeur.texteBrut();
}

QString Tableau::mesure(const Variable& variable) const {
  const QString stockee = contenu_->mesures.value(variable.id);
  // A stored level the variable's type does not allow is ignored: "numerique" kept for a
  // "choix_unique" falls back to the default.
  if (!stockee.isEmpty() && tableau::mesuresPossibles(variable).contains(stockee)) return stockee;
  return tableau::mesureParDefaut(variable);
}

// Returns each distinct code with its count, in the order first met in the rows. Every item of a
// list counts once, so the counts can add up to more than the number of rows. Empty values and
// empty lists go under the empty key, and so do all rows when the variable is not in the table.
QList<QPair<QString, qint64>> Tableau::effectifs(const Variable& variable) const {
  const std::vector<Ligne>& toutes = contenu_->lignes;
  const qsizetype c = colonne(variable.id);
  if (c < 0) {
    if (toutes.empty()) return {};
    return {{QString(), qint64(toutes.size())}};
  }
  // Each key with where it was first met (row, then item of a list) and how
  // often. A block of rows counts whole numbers and reals as such and names
  // them once at the end: a code text made for each of a million cells is
  // what the count used to cost.
  struct Compte {
    std::pair<std::size_t, qsizetype> premier;
    qint64 n = 0;
  };
  const auto ajouter = [](Compte& compte, std::pair<std::size_t, qsizetype> ou, qint64 n) {
    // A zero count marks a new entry. Keeping the smallest position makes the result independent
    // of the order in which hashes and blocks are gone through.
    if (compte.n == 0 || ou < compte.premier) compte.premier = ou;
    compte.n += n;
  };
  // Texts read as codes share the category code's characters: counted by
  // that pointer, without hashing a text per cell.
  const std::vector<CodePartage> partages = codesPartages(c);
  struct Bloc {
    std::vector<Compte> parCode;  // by entry of `partages`
    QHash<QString, Compte> textes;
    QHash<qint64, Compte> entiers;
    QHash<quint64, Compte> reels;  // by the real's bits
  };
  constexpr std::size_t kBlocEffectifs = 16384;
  const std::size_t blocs = (toutes.size() + kBlocEffectifs - 1) / kBlocEffectifs;
  std::vector<Bloc> parBloc(blocs);
  tableau::enParallele(blocs, [&](std::size_t b) {
    Bloc& bloc = parBloc[b];
    bloc.parCode.resize(partages.size());
    for (std::size_t i = b * kBlocEffectifs; i < std::min(toutes.size(), (b + 1) * kBlocEffectifs); ++i) {
      const ValeurDonnee& v = toutes[i].valeur(c);
      if (v.estEntier()) {
        ajouter(bloc.entiers[v.entier()], {i, 0}, 1);
      } else if (v.estTexte()) {
        const QChar* d = v.texte().constData();
        const auto p = std::find_if(partages.cbegin(), partages.cend(), [d](const auto& x) { return x.donnees == d; });
        // The same code may be counted in both places, by pointer and by text; the two tallies
        // meet under one key when the blocks are joined.
        ajouter(p != partages.cend() ? bloc.parCode[std::size_t(p - partages.cbegin())] : bloc.textes[v.texte()], {i, 0},
                1);
      } else if (v.estReel()) {
        // Keyed by bits, two reals count together only if they are identical; different ones that
        // are written the same are added up at the joining stage.
        ajouter(bloc.reels[std::bit_cast<quint64>(v.reel())], {i, 0}, 1);
      } else if (v.estListe() && !v.liste().isEmpty()) {
        for (qsizetype j = 0; j < v.liste().size(); ++j) ajouter(bloc.textes[v.liste().at(j)], {i, j}, 1);
      } else {
        ajouter(bloc.textes[QString()], {i, 0}, 1);
      }
    }
  });
  // Blocks joined by the plain text each key is shown under.
  QHash<QString, Compte> tous;
  for (const Bloc& bloc : parBloc) {
    for (std::size_t k = 0; k < bloc.parCode.size(); ++k)
      if (bloc.parCode[k].n > 0) ajouter(tous[partages[k].code], bloc.parCode[k].premier, bloc.parCode[k].n);
    for (auto it = bloc.textes.cbegin(); it != bloc.textes.cend(); ++it) ajouter(tous[it.key()], it->premier, it->n);
    // Whole numbers get their text only here, so the number 2 and the text "2" end up in one
    // count.
    for (auto it = bloc.entiers.cbegin(); it != bloc.entiers.cend(); ++it)
      ajouter(tous[QString::number(it.key())], it->premier, it->n);
    for (auto it = bloc.reels.cbegin(); it != bloc.reels.cend(); ++it)
      ajouter(tous[valeur_donnee::texteReel(std::bit_cast<double>(it.key()))], it->premier, it->n);
  }
  std::vector<std::pair<std::pair<std::size_t, qsizetype>, QString>> ordre;
  ordre.reserve(std::size_t(tous.size()));
  for (auto it = tous.cbegin(); it != tous.cend(); ++it) ordre.emplace_back(it->premier, it.key());
  // A hash has no order of its own. Each position (row, item) adds exactly one key, so no two keys
  // share a first position and the order is the same on every run.
  std::sort(ordre.begin(), ordre.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QList<QPair<QString, qint64>> comptes;
  comptes.reserve(qsizetype(ordre.size()));
  for (const auto& [premier, cle] : ordre) comptes.append({cle, tous.value(cle).n});
  return comptes;
}

// Rows are compared in row order through their places, so two tables may lay out their columns
// differently and still be equal. The ignored elements play no part.
bool operator==(const Tableau& a, const Tableau& b) {
  const ContenuTableau& x = *a.contenu_;
  const ContenuTableau& y = *b.contenu_;
  if (&x == &y) return true;
  if (x.variables != y.variables || x.mesures != y.mesures || x.lignes.size() != y.lignes.size() ||
      x.recettes.size() != y.recettes.size())
    return false;
  // The numbers of recipes are already equal, so finding each of x's in y is enough to show that y
  // has no others.
  for (auto it = x.recettes.cbegin(); it != x.recettes.cend(); ++it) {
    const RecettePtr autre = y.recettes.value(it.key());
    if (!autre || it.value()->versJson() != autre->versJson()) return false;
  }
  for (std::size_t i = 0; i < x.lignes.size(); ++i) {
    const Ligne& l = x.lignes[i];
    const Ligne& m = y.lignes[i];
    if (!(l.repondant() == m.repondant())) return false;
    for (qsizetype k = 0; k < x.variables.size(); ++k)
      if (!(l.valeur(k) == m.valeur(k))) return false;
  }
  return true;
}

// --- Levels and normalisation ----------------------------------------------

namespace tableau {

QString mesureParDefaut(const Variable& v) {
  const QString& t = v.type;
  if (t == QLatin1String("nombre")) return kNumerique;
  if (t == QLatin1String("echelle")) return kOrdinale;
  if (t == QLatin1String("choix_unique")) {
    const auto ordinaires = std::count_if(v.modalites.cbegin(), v.modalites.cend(),
                                          [](const Modalite& m) { return !m.nonReponse; });
    // Non-responses are not counted: "Oui", "Non" and a non-response "Refus" make a binary
    // variable, while a third ordinary category makes it nominal.
    return ordinaires == 2 ? kBinaire : kNominale;
  }
  if (t == QLatin1String("choix_multiple") || t == QLatin1String("classement")) return QStringLiteral("choix_multiple");
  if (t == QLatin1String("date") || t == QLatin1String("heure")) return QStringLiteral("date");
  if (t == QLatin1String("gps")) return QStringLiteral("gps");
  if (t == QLatin1String("audio") || t == QLatin1String("image") || t == QLatin1String("signature"))
    return QStringLiteral("media");
  return QStringLiteral("texte");
}

// The levels that mesure accepts from storage. Other types have just their default, so a different
// stored level has no effect on them.
QStringList mesuresPossibles(const Variable& v) {
  if (v.type == QLatin1String("echelle")) return {kOrdinale, kNumerique};
  if (v.type == QLatin1String("choix_unique")) return {kNominale, kBinaire, kOrdinale};
  return {mesureParDefaut(v)};
}

// Accepts an optional minus, ASCII digits, and optionally a point followed by more digits: "-3.5"
// and "007" pass, while "", "+3", ".5" and "3." do not.
bool codeDecimal(const QString& code) {
  qsizetype i = code.startsWith(QLatin1Char('-')) ? 1 : 0;
  const auto chiffres = [&] {
    const qsizetype debut = i;
    while (i < code.size() && code.at(i).isDigit() && code.at(i).unicode() < 0x80) ++i;
    return i > debut;
  };
  if (!chiffres()) return false;
  if (i < code.size() && code.at(i) == QLatin1Char('.')) {
    ++i;
    if (!chiffres()) return false;
  }
  // Something left over after the number, as in "3a" or "1.2.3", makes the code non-decimal.
  return i == code.size();
}

Normalisation normalisationDe(const QString& type) {
  if (type == QLatin1String("choix_multiple") || type == QLatin1String("classement")) return Normalisation::liste;
  if (type == QLatin1String("nombre") || type == QLatin1String("echelle")) return Normalisation::nombre;
  if (type == QLatin1String("choix_unique")) return Normalisation::code;
  return Normalisation::texte;
}

namespace {

// The plain text of a stored answer.
QString texteStocke(const sqlite::Valeur& v) {
  if (v.estEntier()) return QString::number(v.entier());
  if (v.estReel()) return valeur_donnee::texteReel(v.reel());
  return v.texte();  // bytes, which no writer stores, read as text
}

}  // namespace

ValeurDonnee depuisPremiere(Normalisation genre, const sqlite::Valeur& v) {
  if (v.estNul()) return {};
  switch (genre) {
    case Normalisation::nombre:
      if (v.estEntier()) return v.entier();
      if (v.estReel()) return v.reel();
      // A text that is not a number is kept as text, so the answer is not lost: "3,5" becomes the
      // number 3.5, "environ 3" stays as it was written.
      if (auto n = nombreDuTexte(v.texte())) return *n;
      return v.texte();
    case Normalisation::code:
      // Reals take the form used for codes, as in elementDeListe, so that single and multiple
      // choices are matched to categories in the same way.
      if (v.estReel()) return valeur_donnee::codeReel(v.reel());
      return texteStocke(v);
    case Normalisation::texte:
    case Normalisation::liste:
      break;
  }
  return texteStocke(v);
}

// Nothing is returned for a null, which normaliser then leaves out of the list; an empty text is
// an element and is kept.
std::optional<QString> elementDeListe(const sqlite::Valeur& v) {
  if (v.estNul()) return std::nullopt;
  if (v.estReel()) return valeur_donnee::codeReel(v.reel());
  return texteStocke(v);
}

// Types other than lists read the first answer and ignore the rest. A list keeps the order of its
// answers; if all of them are null it comes out empty, which manquante treats as missing.
ValeurDonnee normaliser(const Variable& variable, const QList<Json>& valeurs) {
  if (valeurs.isEmpty()) return {};
  const Normalisation genre = normalisationDe(variable.type);
  if (genre != Normalisation::liste) return depuisPremiere(genre, valeur_reponse::versSql(valeurs.first()));
  QStringList liste;
  for (const Json& v : valeurs)
    if (auto element = elementDeListe(valeur_reponse::versSql(v))) liste.append(*element);
  return liste;
}

QString code(const ValeurDonnee& valeur) { return valeur.code(); }

}  // namespace tableau

}  // namespace tessamuro

#include "projet/lecture_reponses.h"

#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "projet/protection_projet.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessamuro::lecture_reponses {

namespace {

// Below this many respondents per range, opening connections costs more than
// it saves.
constexpr qsizetype kRepondantsParPlageMin = 2000;

// An identifier as SQLite compares it (bytes of its UTF-8 form) and its index
// in the caller's list.
struct Cle {
  std::string utf8;
  qsizetype index;
};

std::vector<Cle> trier(const QStringList& ids) {
  std::vector<Cle> cles;
  cles.reserve(std::size_t(ids.size()));
  for (qsizetype i = 0; i < ids.size(); ++i) cles.push_back({ids.at(i).toStdString(), i});
  const auto avant = [](const Cle& a, const Cle& b) { return a.utf8 < b.utf8; };
  if (!std::is_sorted(cles.begin(), cles.end(), avant)) std::sort(cles.begin(), cles.end(), avant);
  return cles;
}

std::string_view colonneTexte(sqlite3_stmt* s, int colonne) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, colonne));
  return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(s, colonne))) : std::string_view();
}

// The respondents of one range of identifiers, from `debut` (from the first
// when none) to the last of `repondants`.
struct Plage {
  std::optional<std::string> debut;
  std::span<const Cle> repondants;
};

// The answers of one respondent to one variable, gathered until the next pair.
class Groupe {
 public:
  void ajouter(sqlite3_stmt* s, int colonne) {
    ValeurBrute v;
    switch (sqlite3_column_type(s, colonne)) {
      case SQLITE_INTEGER: v.genre = ValeurBrute::Genre::entier; v.entier = sqlite3_column_int64(s, colonne); break;
      case SQLITE_FLOAT: v.genre = ValeurBrute::Genre::reel; v.reel = sqlite3_column_double(s, colonne); break;
      case SQLITE_NULL: break;
      default: {
        v.genre = ValeurBrute::Genre::texte;
        if (textes_.size() <= valeurs_.size()) textes_.resize(valeurs_.size() + 1);
        textes_[valeurs_.size()].assign(colonneTexte(s, colonne));
      }
    }
    valeurs_.push_back(v);
  }

  void rendre(qsizetype repondant, qsizetype variable, const Lecteur& lecteur) {
    if (valeurs_.empty()) return;
    // The views are made last: the texts may have moved while the group grew.
    for (std::size_t i = 0; i < valeurs_.size(); ++i)
      if (valeurs_[i].genre == ValeurBrute::Genre::texte) valeurs_[i].utf8 = textes_[i];
    lecteur(repondant, variable, valeurs_);
    valeurs_.clear();
  }

 private:
  std::vector<ValeurBrute> valeurs_;
  std::vector<std::string> textes_;  // by value, kept to reuse their memory
};

// Walks the answer rows of one range in key order beside the sorted
// respondents and variables, as a merge: no lookup per row.
void lirePlage(sqlite::Connexion& base, const Plage& plage, const std::vector<Cle>& variables,
               const Lecteur& lecteur) {
  // No upper bound in the query: the walk stops after the range's last
  // respondent, which spares SQLite a comparison per row.
  QString sql = QStringLiteral("SELECT repondant_id, variable_id, valeur FROM reponse");
  if (plage.debut) sql += QStringLiteral(" WHERE repondant_id >= ?1");
  sql += QStringLiteral(" ORDER BY repondant_id, variable_id, rang");
  sqlite::Requete requete = base.preparer(sql);
  if (plage.debut) requete.lier(1, QString::fromStdString(*plage.debut));
  sqlite3_stmt* s = requete.brut();

  std::size_t j = 0, k = 0;
  qsizetype repondant = -1, variable = -1;
  Groupe groupe;
  while (requete.suivante()) {
    const std::string_view rid = colonneTexte(s, 0);
    if (repondant < 0 || rid != plage.repondants[j].utf8) {
      groupe.rendre(repondant, variable, lecteur);
      repondant = variable = -1;
      while (j < plage.repondants.size() && plage.repondants[j].utf8 < rid) ++j;
      if (j == plage.repondants.size()) break;
      if (plage.repondants[j].utf8 != rid) continue;
      repondant = plage.repondants[j].index;
      k = 0;
    }
    const std::string_view vid = colonneTexte(s, 1);
    if (variable < 0 || vid != variables[k].utf8) {
      groupe.rendre(repondant, variable, lecteur);
      variable = -1;
      while (k < variables.size() && variables[k].utf8 < vid) ++k;
      if (k == variables.size() || variables[k].utf8 != vid) continue;
      variable = variables[k].index;
    }
    groupe.ajouter(s, 2);
  }
  groupe.rendre(repondant, variable, lecteur);
}

}  // namespace

QStringList repondantsComptes(FichierProjet& fichier) {
  // Read in the table's own order and sorted here: ordered by identifier,
  // SQLite would fetch each row through the index, far slower.
  std::vector<std::pair<std::string, QString>> cles;
  auto r = fichier.base().preparer(QStringLiteral("SELECT id FROM repondant WHERE ") +
                                   QLatin1String(format::repondantCompte));
  while (r.suivante()) {
    const QString id = r.texte(0);
    cles.emplace_back(id.toStdString(), id);
  }
  std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList ids;
  ids.reserve(qsizetype(cles.size()));
  for (auto& [utf8, id] : cles) ids.append(std::move(id));
  return ids;
}

void lire(FichierProjet& fichier, const QStringList& repondants, const QStringList& variables, int parties,
          const Lecteur& lecteur, const std::function<void()>& pendant) {
  const std::vector<Cle> cles = trier(repondants);
  const std::vector<Cle> colonnes = trier(variables);

  qsizetype voulues = std::clamp<qsizetype>(repondants.size() / kRepondantsParPlageMin, 1, std::max(parties, 1));
  // Changes not yet committed are seen by the file's own connection only;
  // a library built without threads cannot share the work.
  bool seul = fichier.base().dansTransaction() || sqlite3_threadsafe() == 0 || colonnes.empty() || cles.empty();
  const std::optional<QString> motDePasse = fichier.chiffre() ? ClesProjets::de(fichier.chemin()) : std::nullopt;
  if (fichier.chiffre() && !motDePasse) seul = true;

  // Opened here, on the caller's thread: setting a key uses the process's
  // memory of derived keys.
  std::vector<sqlite::Connexion> connexions;
  for (qsizetype p = 0; p < voulues && !seul; ++p) {
    try {
      auto c = sqlite::Connexion::ouvrir(fichier.chemin(), sqlite::ModeOuverture::lecture);
      if (motDePasse) fichier_projet::appliquerCle(c, fichier.chemin(), *motDePasse);
      connexions.push_back(std::move(c));
    } catch (const sqlite::ErreurSqlite&) {
      break;  // fewer ranges, same rows
    }
  }
  if (connexions.empty()) {
    if (pendant) pendant();
    if (!cles.empty() && !colonnes.empty()) lirePlage(fichier.base(), {std::nullopt, cles}, colonnes, lecteur);
    return;
  }

  const std::size_t n = cles.size();
  const std::size_t nombre = connexions.size();
  std::vector<Plage> plages(nombre);
  for (std::size_t p = 0; p < nombre; ++p) {
    const std::size_t debut = n * p / nombre, fin = n * (p + 1) / nombre;
    if (p > 0) plages[p].debut = cles[debut].utf8;
    plages[p].repondants = std::span<const Cle>(cles).subspan(debut, fin - debut);
  }

  std::vector<std::exception_ptr> erreurs(nombre + 1);
  std::vector<std::thread> fils;
  for (std::size_t p = 0; p < nombre; ++p) {
    fils.emplace_back([&, p] {
      try {
        lirePlage(connexions[p], plages[p], colonnes, lecteur);
      } catch (...) {
        erreurs[p] = std::current_exception();
      }
    });
  }
  try {
    if (pendant) pendant();
  } catch (...) {
    erreurs[nombre] = std::current_exception();
  }
  for (std::thread& f : fils) f.join();
  for (const std::exception_ptr& e : erreurs)
    if (e) std::rethrow_exception(e);
}

}  // namespace tessamuro::lecture_reponses

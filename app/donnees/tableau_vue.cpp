// The rows shown: the rows that pass the filters and the search, in table
// order or stably sorted by one column. Recomputed from the whole table after
// every change of filters, search or sort; the table itself never changes.
// A search looks at every value of every row: what can be decided once per
// column (which category labels hold it, whether a number's digits can) is
// decided before the rows are walked, free texts are scanned in the folded
// copy the table keeps of them, and the rest is walked in blocks at once.
#include "donnees/tableau.h"

#include "systeme/pliage.h"
#include "donnees/filtres.h"
#include "donnees/tableau_contenu.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace tessamuro {

namespace {

constexpr std::size_t kBloc = 16384;
// Columns searched by one task at least, and groups of them at most.
constexpr std::size_t kColonnesParGroupe = 64;
constexpr std::size_t kGroupesMax = 16;

bool estCode(const ContenuTableau& c, std::size_t k, const ValeurDonnee& v) {
  return v.estTexte() && c.codes[k].contains(v.texte());
}

// A search prepared for one table.
class Recherche {
 public:
  Recherche(const Tableau& tableau, const QString& plie) : tableau_(tableau), plie_(plie) {
    // The plain text of a number held by the table (always finite) has only
    // these characters.
    static const QString chiffres = QStringLiteral("0123456789.-+e");
    nombres_ = std::all_of(plie.cbegin(), plie.cend(), [](QChar c) { return chiffres.contains(c); });
    // A respondent number matches when its decimal text is the search itself.
    bool ok = false;
    const qint64 n = plie.toLongLong(&ok);
    if (ok && QString::number(n) == plie) numero_ = n;
    const QList<Variable>& variables = tableau.variables();
    colonnes_.resize(std::size_t(variables.size()));
    // Each column's categories on their own: 6,000 variables are 36,000
    // labels to fold at each letter typed.
    tableau::enParallele(colonnes_.size(), [&](std::size_t k) {
      const Variable& v = variables.at(qsizetype(k));
      Colonne& c = colonnes_[k];
      c.variable = &v;
      for (const Modalite& m : v.modalites) {
        if (c.codes.contains(m.code)) continue;
        c.codes.insert(m.code, pliage::contientPlie(m.libelle, plie));
        c.donnees.append(m.code.constData());
      }
    });
  }

  const std::optional<qint64>& numero() const { return numero_; }

  bool contient(const Ligne& ligne) const {
    if (numero_ && ligne.repondant().numero == *numero_) return true;
    for (std::size_t k = 0; k < colonnes_.size(); ++k) {
      const ValeurDonnee& v = ligne.valeur(qsizetype(k));
      if (v.estListe() || (v.estTexte() && !colonnes_[k].codes.contains(v.texte()))) {
        if (pliage::contientPlie(tableau_.texte(*colonnes_[k].variable, v), plie_)) return true;
      } else if (contientCodeOuNombre(colonnes_[k], v)) {
        return true;
      }
    }
    return false;
  }

  // Marks the places whose free texts or lists hold the search, in the
  // table's folded copy of the columns' texts `debut` to `fin`.
  void marquerTextes(const ContenuTableau& contenu, std::size_t debut, std::size_t fin,
                     std::vector<char>& trouve) const {
    const qsizetype m = plie_.size();
    for (std::size_t k = debut; k < fin; ++k) {
      const auto& textes = contenu.textes[k];
      qsizetype depart = 0;
      while (true) {
        const qsizetype p = textes.plie.indexOf(plie_, depart);
        if (p < 0) break;
        const auto suivant = std::upper_bound(textes.debuts.cbegin(), textes.debuts.cend(), p);
        const std::size_t e = std::size_t(suivant - textes.debuts.cbegin()) - 1;
        const qsizetype fin = suivant == textes.debuts.cend() ? textes.plie.size() : *suivant;
        if (p + m <= fin) {
          trouve[std::size_t(textes.places[e])] = true;
          depart = fin;  // the next row's text
        } else {
          depart = p + 1;  // across two rows' texts: not a match
        }
      }
    }
  }

  // Marks the places [debut, fin) whose code, number or other value matches
  // in the columns [premiere, derniere), column after column so that each
  // column is read from front to back; `trouve` is indexed from `debut`.
  void marquer(const ContenuTableau& contenu, std::size_t debut, std::size_t fin, std::size_t premiere,
               std::size_t derniere, std::vector<char>& trouve) const {
    for (std::size_t k = premiere; k < derniere; ++k) {
      const std::vector<ValeurDonnee>& valeurs = contenu.valeurs[k];
      for (std::size_t r = debut; r < fin; ++r) {
        const ValeurDonnee& v = valeurs[r];
        if (trouve[r - debut] || v.estListe() || (v.estTexte() && !estCode(contenu, k, v))) continue;
        if (contientCodeOuNombre(colonnes_[k], v)) trouve[r - debut] = true;
      }
    }
  }

  std::size_t nombreDeColonnes() const { return colonnes_.size(); }

 private:
  struct Colonne {
    const Variable* variable;
    QHash<QString, bool> codes;  // category code: whether its folded label holds the search
    QList<const QChar*> donnees;  // the codes' characters, shared by the values read as codes
  };

  // For a category code or a number; false for none.
  bool contientCodeOuNombre(const Colonne& c, const ValeurDonnee& v) const {
    if (v.estTexte()) {
      // A value read as a code shares its characters with the category's code.
      const qsizetype i = c.donnees.indexOf(v.texte().constData());
      if (i >= 0) return c.codes.value(c.variable->modalites.at(i).code);
      return c.codes.value(v.texte());
    }
    if (!v.estNombre()) return false;
    if (!c.codes.isEmpty()) {
      const auto trouve = c.codes.constFind(v.code());
      if (trouve != c.codes.cend()) return *trouve;
    }
    return nombres_ && v.texteBrut().contains(plie_);
  }

  const Tableau& tableau_;
  QString plie_;
  bool nombres_ = false;
  std::optional<qint64> numero_;
  std::vector<Colonne> colonnes_;
};

// The sort key of a row: none, a number (an integer kept exact) or a folded text.
struct Cle {
  enum class Genre { aucune, entier, reel, texte };
  Genre genre = Genre::aucune;
  qint64 entier = 0;
  double reel = 0;
  QString texte;

  bool estNombre() const { return genre == Genre::entier || genre == Genre::reel; }
  double nombre() const { return genre == Genre::entier ? double(entier) : reel; }
};

Cle cleDe(const Tableau& t, const Variable& variable, const ValeurDonnee& v) {
  Cle c;
  if (v.estAucune() || (v.estListe() && v.liste().isEmpty())) return c;
  if (v.estEntier()) {
    c.genre = Cle::Genre::entier;
    c.entier = v.entier();
  } else if (v.estReel()) {
    c.genre = Cle::Genre::reel;
    c.reel = v.reel();
  } else if (v.estListe()) {
    c.genre = Cle::Genre::texte;
    c.texte = pliage::plier(t.texte(variable, v));
  } else if (const auto position = t.positionModalite(variable, v.texte())) {
    // A category code sorts by the category's place, not by its text.
    c.genre = Cle::Genre::entier;
    c.entier = *position;
  } else {
    c.genre = Cle::Genre::texte;
    c.texte = pliage::plier(v.texte());
  }
  return c;
}

// Numbers by value before texts, texts by UTF-16 code units.
int comparerCles(const Cle& a, const Cle& b) {
  if (a.estNombre() && b.estNombre()) {
    if (a.genre == Cle::Genre::entier && b.genre == Cle::Genre::entier)
      return a.entier < b.entier ? -1 : (a.entier > b.entier ? 1 : 0);
    return a.nombre() < b.nombre() ? -1 : (a.nombre() > b.nombre() ? 1 : 0);
  }
  if (a.estNombre()) return -1;
  if (b.estNombre()) return 1;
  return QString::compare(a.texte, b.texte, Qt::CaseSensitive);
}

// A stable sort spread over the threads: runs sorted apart, then merged two
// by two, the left run first among equals (std::merge), so that equal
// elements keep their order. A million rows sorted on one thread held the
// window for a sixth of a second.
template <class T, class Moins>
void trierStable(std::vector<T>& v, Moins moins) {
  constexpr std::size_t kParMorceau = 32768;
  const std::size_t n = v.size();
  const std::size_t morceaux = std::clamp<std::size_t>(n / kParMorceau, 1, parallele::filsMateriels());
  if (morceaux == 1) {
    std::stable_sort(v.begin(), v.end(), moins);
    return;
  }
  std::vector<std::size_t> bornes(morceaux + 1);
  for (std::size_t i = 0; i <= morceaux; ++i) bornes[i] = n * i / morceaux;
  const auto a = [&](std::vector<T>& w, std::size_t i) { return w.begin() + std::ptrdiff_t(i); };
  tableau::enParallele(morceaux, [&](std::size_t i) { std::stable_sort(a(v, bornes[i]), a(v, bornes[i + 1]), moins); });
  std::vector<T> tampon(n);
  while (bornes.size() > 2) {
    const std::size_t runs = bornes.size() - 1;
    tableau::enParallele((runs + 1) / 2, [&](std::size_t p) {
      const std::size_t debut = bornes[2 * p], milieu = bornes[std::min(2 * p + 1, runs)],
                        fin = bornes[std::min(2 * p + 2, runs)];
      std::merge(a(v, debut), a(v, milieu), a(v, milieu), a(v, fin), a(tampon, debut), moins);
    });
    v.swap(tampon);
    std::vector<std::size_t> suivantes;
    for (std::size_t i = 0; i < bornes.size(); i += 2) suivantes.push_back(bornes[i]);
    if (suivantes.back() != n) suivantes.push_back(n);
    bornes = std::move(suivantes);
  }
}

}  // namespace

void Tableau::preparerTextes() const {
  const ContenuTableau& c = *contenu_;
  std::call_once(c.textesFaits, [&] {
    c.textes.resize(c.valeurs.size());
    tableau::enParallele(c.valeurs.size(), [&](std::size_t k) {
      ContenuTableau::TextesPlies& t = c.textes[k];
      const std::vector<ValeurDonnee>& valeurs = c.valeurs[k];
      for (std::size_t r = 0; r < valeurs.size(); ++r) {
        const ValeurDonnee& v = valeurs[r];
        if (!v.estListe() && !(v.estTexte() && !estCode(c, k, v))) continue;
        t.debuts.push_back(t.plie.size());
        t.places.push_back(qsizetype(r));
        t.plie += pliage::plier(texte(c.variables.at(qsizetype(k)), v));
      }
      t.plie.squeeze();
    });
  });
}

bool Tableau::contient(const Ligne& ligne, const QString& recherchePliee) const {
  return Recherche(*this, recherchePliee).contient(ligne);
}

QList<const Ligne*> Tableau::vue(const QList<FiltrePtr>& filtres, const OptionsVue& options) const {
  QList<const Filtre*> applicables;
  for (const FiltrePtr& f : filtres)
    if (f && variable(f->variable())) applicables.append(f.get());
  const QString plie = pliage::plier(options.recherche.trimmed());
  std::optional<Recherche> recherche;
  const std::vector<Ligne>& toutes = contenu_->lignes;
  std::vector<char> trouve;  // by place in the columns
  if (!plie.isEmpty()) {
    recherche.emplace(*this, plie);
    preparerTextes();
    const std::size_t places = contenu_->places();
    trouve.assign(places, false);
    // Groups of columns, each task marking apart and the marks joined after:
    // a table of 6,000 columns and 10,000 rows is a single block of rows,
    // whose columns are shared among the threads.
    const std::size_t colonnes = recherche->nombreDeColonnes();
    const std::size_t blocs = std::max<std::size_t>(1, (places + kBloc - 1) / kBloc);
    const std::size_t groupes = std::clamp<std::size_t>(colonnes / kColonnesParGroupe, 1, kGroupesMax);
    const auto premiere = [&](std::size_t g) { return colonnes * g / groupes; };
    // The free texts of each group, over every place.
    std::vector<std::vector<char>> textes(groupes);
    tableau::enParallele(groupes, [&](std::size_t g) {
      textes[g].assign(places, false);
      recherche->marquerTextes(*contenu_, premiere(g), premiere(g + 1), textes[g]);
    });
    // The codes, numbers and other values, by block of rows and group.
    std::vector<std::vector<char>> marques(blocs * groupes);
    tableau::enParallele(marques.size(), [&](std::size_t t) {
      const std::size_t b = t / groupes, g = t % groupes;
      const std::size_t debut = b * kBloc, fin = std::min(places, (b + 1) * kBloc);
      marques[t].assign(fin - debut, false);
      recherche->marquer(*contenu_, debut, fin, premiere(g), premiere(g + 1), marques[t]);
    });
    // Joined by block of places, on the threads too.
    tableau::enParallele(blocs, [&](std::size_t b) {
      const std::size_t debut = b * kBloc, fin = std::min(places, (b + 1) * kBloc);
      for (const std::vector<char>& m : textes)
        for (std::size_t r = debut; r < fin; ++r) trouve[r] = trouve[r] || m[r];
      for (std::size_t g = 0; g < groupes; ++g) {
        const std::vector<char>& m = marques[b * groupes + g];
        for (std::size_t r = debut; r < fin; ++r) trouve[r] = trouve[r] || m[r - debut];
      }
    });
    if (const auto numero = recherche->numero()) {
      for (const Ligne& l : toutes)
        if (l.repondant().numero == *numero) trouve[place(l)] = true;
    }
  }

  const std::size_t blocs = (toutes.size() + kBloc - 1) / kBloc;
  std::vector<std::vector<const Ligne*>> gardees(blocs);
  tableau::enParallele(blocs, [&](std::size_t b) {
    for (std::size_t i = b * kBloc; i < std::min(toutes.size(), (b + 1) * kBloc); ++i) {
      const Ligne& l = toutes[i];
      if (recherche && !trouve[place(l)]) continue;
      if (std::all_of(applicables.cbegin(), applicables.cend(), [&](const Filtre* f) { return f->accepte(*this, l); }))
        gardees[b].push_back(&l);
    }
  });
  // Joined on the threads too, each block at its offset.
  std::vector<std::size_t> decalages(blocs + 1, 0);
  for (std::size_t b = 0; b < blocs; ++b) decalages[b + 1] = decalages[b] + gardees[b].size();
  QList<const Ligne*> lignes;
  lignes.resize(qsizetype(decalages[blocs]));
  const Ligne** dans = lignes.data();
  tableau::enParallele(blocs, [&](std::size_t b) { std::copy(gardees[b].cbegin(), gardees[b].cend(), dans + decalages[b]); });

  const Variable* tri = options.trierPar ? variable(*options.trierPar) : nullptr;
  if (!tri) return lignes;
  const qsizetype k = colonne(tri->id);
  std::vector<Cle> cles(std::size_t(lignes.size()));
  tableau::enParallele((cles.size() + kBloc - 1) / kBloc, [&](std::size_t b) {
    for (std::size_t i = b * kBloc; i < std::min(cles.size(), (b + 1) * kBloc); ++i)
      cles[i] = cleDe(*this, *tri, lignes.at(qsizetype(i))->valeur(k));
  });
  std::vector<qsizetype> ordre(std::size_t(lignes.size()));
  std::iota(ordre.begin(), ordre.end(), 0);
  const bool croissant = options.croissant;
  // Rows without a key go last in both directions; equal rows keep their
  // order (a stable sort over the filtered rows).
  const auto sansCle = std::stable_partition(
      ordre.begin(), ordre.end(), [&](qsizetype i) { return cles[std::size_t(i)].genre != Cle::Genre::aucune; });
  const bool entiers = std::all_of(ordre.begin(), sansCle,
                                   [&](qsizetype i) { return cles[std::size_t(i)].genre == Cle::Genre::entier; });
  if (entiers) {
    // Codes and whole numbers (the usual sort of a million rows): their
    // integers sorted beside the rows' places, in one pass of memory.
    std::vector<std::pair<qint64, qsizetype>> paires;
    paires.reserve(std::size_t(sansCle - ordre.begin()));
    for (auto it = ordre.begin(); it != sansCle; ++it) paires.emplace_back(cles[std::size_t(*it)].entier, *it);
    trierStable(paires, [croissant](const auto& a, const auto& b) {
      return croissant ? a.first < b.first : a.first > b.first;
    });
    for (std::size_t i = 0; i < paires.size(); ++i) ordre[i] = paires[i].second;
  } else {
    std::vector<qsizetype> avecCle(ordre.begin(), sansCle);
    trierStable(avecCle, [&](qsizetype i, qsizetype j) {
      const int c = comparerCles(cles[std::size_t(i)], cles[std::size_t(j)]);
      return croissant ? c < 0 : c > 0;
    });
    std::copy(avecCle.cbegin(), avecCle.cend(), ordre.begin());
  }
  QList<const Ligne*> triees(lignes.size());
  const Ligne** vers = triees.data();
  tableau::enParallele((ordre.size() + kBloc - 1) / kBloc, [&](std::size_t b) {
    for (std::size_t i = b * kBloc; i < std::min(ordre.size(), (b + 1) * kBloc); ++i) vers[i] = lignes.at(ordre[i]);
  });
  return triees;
}

bool Tableau::memesLignes(const Tableau& autre) const {
  const std::vector<Ligne>& a = contenu_->lignes;
  const std::vector<Ligne>& b = autre.contenu_->lignes;
  return contenu_->places() == autre.contenu_->places() &&
         std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const Ligne& x, const Ligne& y) {
           return x.repondant_ == y.repondant_ && x.place_ == y.place_;
         });
}

bool Tableau::tenueDeMeme(const Tableau& autre, const QString& id) const {
  const qsizetype c = colonne(id), d = autre.colonne(id);
  if (c < 0 || d < 0) return c < 0 && d < 0;
  const Variable& v = contenu_->variables.at(c);
  return contenu_->valeurs[std::size_t(c)].memes(autre.contenu_->valeurs[std::size_t(d)]) &&
         v == autre.contenu_->variables.at(d) && mesure(v) == autre.mesure(v);
}

std::optional<QList<const Ligne*>> Tableau::vueReprise(const Tableau& avant, const QList<const Ligne*>& rangsAvant,
                                                       const QList<FiltrePtr>& filtresAvant,
                                                       const OptionsVue& optionsAvant,
                                                       const QList<FiltrePtr>& filtres,
                                                       const OptionsVue& options) const {
  if (options != optionsAvant || !options.recherche.trimmed().isEmpty() || filtres.size() != filtresAvant.size())
    return std::nullopt;
  for (qsizetype i = 0; i < filtres.size(); ++i) {
    const Filtre* f = filtres.at(i).get();
    const Filtre* g = filtresAvant.at(i).get();
    if (!f || !g) {
      if (f || g) return std::nullopt;
      continue;
    }
    if (f->versJson() != g->versJson() || !tenueDeMeme(avant, f->variable())) return std::nullopt;
  }
  if (options.trierPar && !tenueDeMeme(avant, *options.trierPar)) return std::nullopt;
  if (!memesLignes(avant)) return std::nullopt;
  // Each row by its place in the rows before, told by its address alone: a
  // sorted million rows read through their pointers miss the cache at each.
  QList<const Ligne*> lignes(rangsAvant.size());
  const std::vector<Ligne>& toutes = contenu_->lignes;
  const auto debut = reinterpret_cast<std::uintptr_t>(avant.contenu_->lignes.data());
  for (qsizetype i = 0; i < rangsAvant.size(); ++i) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(rangsAvant.at(i));
    const std::size_t position = (adresse - debut) / sizeof(Ligne);
    if (adresse < debut || position >= toutes.size() || (adresse - debut) % sizeof(Ligne) != 0) return std::nullopt;
    lignes[i] = &toutes[position];
  }
  return lignes;
}

}  // namespace tessamuro

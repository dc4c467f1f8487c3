// From the SPSS record to the import's table: the rules that turn value labels
// into categories, declared missing values into non-responses or empty cells,
// and SPSS dates into ISO dates.
#include "donnees/dates_import.h"
#include "donnees/erreur_import.h"
#include "donnees/import_classeur.h"
#include "donnees/lecture_spss.h"
#include "systeme/limites_import.h"

#include <QHash>

#include <bit>
#include <stdexcept>

namespace tessamuro::importation {

namespace {

// SPSS dates count seconds from the start of the Gregorian calendar.
const QDate origineSpss(1582, 10, 14);

// DATE, DATETIME, ADATE, JDATE, MOYR, QYR, WKYR, EDATE, SDATE.
bool formatDeDate(const VariableSpss& v) {
  if (v.largeur >= 1) return false;
  switch (v.format) {
    case 20: case 22: case 23: case 24: case 28: case 29: case 30: case 38: case 39: return true;
    default: return false;
  }
}

// Labels found by value in constant time; -0 and 0 are one value.
class IndexLibelles {
 public:
  explicit IndexLibelles(const VariableSpss& v) {
    for (const auto& l : v.libelles) {
      if (const double* x = std::get_if<double>(&l.valeur))
        nombres_.insert(cle(*x), &l.libelle);
      else
        textes_.insert(std::get<QString>(l.valeur), &l.libelle);
    }
  }
  const QString* trouver(const CelluleSpss& c) const {
    if (const double* x = std::get_if<double>(&c)) return nombres_.value(cle(*x), nullptr);
    if (const QString* t = std::get_if<QString>(&c)) return textes_.value(*t, nullptr);
    return nullptr;
  }
  bool vide() const { return nombres_.isEmpty() && textes_.isEmpty(); }

 private:
  static quint64 cle(double x) { return std::bit_cast<quint64>(x == 0 ? 0.0 : x); }
  QHash<quint64, const QString*> nombres_;
  QHash<QString, const QString*> textes_;
};

// Whether every value of the variable that is not missing has a label, and
// there is at least one.
bool couvertParLibelles(const FichierSpss& f, qsizetype colonne, const IndexLibelles& index) {
  const VariableSpss& v = f.variables[colonne];
  if (index.vide()) return false;
  bool une = false;
  for (const auto& ligne : f.lignes) {
    const CelluleSpss& c = ligne[colonne];
    if (std::holds_alternative<std::monostate>(c) || v.manquante(c)) continue;
    if (!index.trouver(c)) return false;
    une = true;
  }
  return une;
}

QString texteValeur(const ValeurSpss& valeur) {
  if (const double* x = std::get_if<double>(&valeur)) return nombreExcel(*x);
  return std::get<QString>(valeur);
}

QList<Modalite> modalites(const VariableSpss& v) {
  QList<Modalite> r;
  for (const auto& l : v.libelles) {
    const QString code = texteValeur(l.valeur);
    const CelluleSpss cellule = std::visit([](const auto& x) { return CelluleSpss(x); }, l.valeur);
    r.append({code, l.libelle.trimmed().isEmpty() ? code : l.libelle, v.manquante(cellule)});
  }
  return r;
}

struct Regle {
  bool date = false;
  bool libellee = false;
  IndexLibelles index;
};

Cellule texteCellule(const VariableSpss& v, const Regle& r, CelluleSpss& c) {
  if (std::holds_alternative<std::monostate>(c)) return std::nullopt;
  // A declared missing value is a non-response where a category says so, and
  // an empty cell everywhere else, so that no missing code counts as an answer.
  if (v.manquante(c) && !(r.libellee && r.index.trouver(c))) return std::nullopt;
  if (QString* t = std::get_if<QString>(&c)) return std::move(*t);
  const double x = std::get<double>(c);
  if (r.date) {
    if (auto d = dateHeureApres(origineSpss, x)) return d;
  }
  return nombreExcel(x);
}

}  // namespace

FichierLu versFichierLu(FichierSpss spss) {
  const qsizetype n = spss.variables.size();
  std::vector<Regle> regles;
  regles.reserve(n);
  FichierLu lu;
  lu.libelles.emplace();
  lu.modalites.emplace();
  for (qsizetype i = 0; i < n; ++i) {
    const VariableSpss& v = spss.variables[i];
    Regle r{formatDeDate(v), false, IndexLibelles(v)};
    r.libellee = !r.date && couvertParLibelles(spss, i, r.index);
    lu.entetes.append(v.nom);
    lu.libelles->append(v.libelle);
    lu.modalites->append(r.libellee ? std::optional(modalites(v)) : std::nullopt);
    regles.push_back(std::move(r));
  }
  lu.lignes.reserve(spss.lignes.size());
  for (auto& ligne : spss.lignes) {
    LigneLue sortie;
    sortie.reserve(n);
    for (qsizetype i = 0; i < n; ++i) sortie.append(texteCellule(spss.variables[i], regles[i], ligne[i]));
    lu.lignes.append(std::move(sortie));
    ligne = {};  // the record's row is no longer needed: free it as we go
  }
  return lu;
}

FichierLu lireSpss(QByteArrayView octets) {
  FichierSpss spss;
  try {
    spss = spss::lireSav(octets);
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const ErreurSpss&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const ErreurArchive&) {
    throw ErreurImport(RaisonImport::illisible);
  } catch (const std::out_of_range&) {
    throw ErreurImport(RaisonImport::illisible);
  }
  return versFichierLu(std::move(spss));
}

}  // namespace tessamuro::importation

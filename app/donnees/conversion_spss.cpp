// From SPSS cases to the import's table: value labels become categories when
// they cover the answers, declared missing values become non-responses or
// empty cells, and SPSS dates ISO dates.
#include "donnees/conversion_spss.h"

#include "donnees/dates_import.h"
#include "donnees/import_classeur.h"
#include "donnees/lecture_spss.h"
#include "donnees/textes_partages.h"

#include <QHash>

#include <bit>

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
  bool trouve(const CelluleSpss& c) const {
    if (const double* x = std::get_if<double>(&c)) return nombres_.contains(cle(*x));
    if (const QString* t = std::get_if<QString>(&c)) return textes_.contains(*t);
    return false;
  }
  bool vide() const { return nombres_.isEmpty() && textes_.isEmpty(); }

 private:
  static quint64 cle(double x) { return std::bit_cast<quint64>(x == 0 ? 0.0 : x); }
  QHash<quint64, const QString*> nombres_;
  QHash<QString, const QString*> textes_;
};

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

}  // namespace

struct ConversionSpss::Colonne {
  const VariableSpss* variable;
  bool date;
  bool manquantes;  // declares missing values
  IndexLibelles index;
  TextesParNombre textes;
  bool valide = false;    // a cell holds a value that is not missing
  bool couverte = true;   // every such value has a label

  bool libellee() const { return !date && valide && couverte && !index.vide(); }

  QString texte(CelluleSpss& c) {
    if (QString* t = std::get_if<QString>(&c)) return std::move(*t);
    const double x = std::get<double>(c);
    return textes.texte(std::bit_cast<std::uint64_t>(x), [&] {
      if (date) {
        if (auto d = dateHeureApres(origineSpss, x)) return *d;
      }
      return nombreExcel(x);
    });
  }
};

// A declared missing value with a label: a non-response if its column ends
// up with categories, else an empty cell.
struct ConversionSpss::Reporte {
  qsizetype ligne;
  qsizetype colonne;
  QString texte;
};

ConversionSpss::ConversionSpss(QList<VariableSpss> variables) : variables_(std::move(variables)) {
  colonnes_.reserve(static_cast<std::size_t>(variables_.size()));
  for (const VariableSpss& v : variables_)
    colonnes_.push_back({&v, formatDeDate(v), !v.manquantes.isEmpty() || v.plage.has_value(), IndexLibelles(v),
                         TextesParNombre(static_cast<std::size_t>(variables_.size()))});
}

ConversionSpss::~ConversionSpss() = default;

void ConversionSpss::reserver(qsizetype lignes) { lignes_.reserve(lignes); }

void ConversionSpss::ajouter(std::vector<CelluleSpss>& ligne) {
  LigneLue sortie;
  sortie.reserve(static_cast<qsizetype>(colonnes_.size()));
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    Colonne& c = colonnes_[i];
    CelluleSpss& cellule = ligne[i];
    if (std::holds_alternative<std::monostate>(cellule)) {
      sortie.append(std::nullopt);
    } else if (c.manquantes && c.variable->manquante(cellule)) {
      // Settled in finir(): only a category keeps a missing value.
      if (c.index.trouve(cellule))
        reportes_.push_back({lignes_.size(), static_cast<qsizetype>(i), c.texte(cellule)});
      sortie.append(std::nullopt);
    } else {
      c.valide = true;
      if (c.couverte && !c.index.vide() && !c.index.trouve(cellule)) c.couverte = false;
      sortie.append(c.texte(cellule));
    }
  }
  lignes_.append(std::move(sortie));
}

FichierLu ConversionSpss::finir() {
  for (Reporte& r : reportes_)
    if (colonnes_[static_cast<std::size_t>(r.colonne)].libellee()) lignes_[r.ligne][r.colonne] = std::move(r.texte);
  FichierLu lu;
  lu.libelles.emplace();
  lu.modalites.emplace();
  for (std::size_t i = 0; i < colonnes_.size(); ++i) {
    const VariableSpss& v = variables_[static_cast<qsizetype>(i)];
    lu.entetes.append(v.nom);
    lu.libelles->append(v.libelle);
    lu.modalites->append(colonnes_[i].libellee() ? std::optional(modalites(v)) : std::nullopt);
  }
  lu.lignes = std::move(lignes_);
  return lu;
}

FichierLu versFichierLu(FichierSpss spss) {
  ConversionSpss conversion(spss.variables);
  conversion.reserver(spss.lignes.size());
  std::vector<CelluleSpss> ligne;
  for (auto& cas : spss.lignes) {
    ligne.assign(std::make_move_iterator(cas.begin()), std::make_move_iterator(cas.end()));
    ligne.resize(static_cast<std::size_t>(spss.variables.size()));
    cas = {};  // the record's row is no longer needed: free it as we go
    conversion.ajouter(ligne);
  }
  return conversion.finir();
}

}  // namespace tessamuro::importation

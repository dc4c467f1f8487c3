#include "donnees/preparation_import.h"

#include "donnees/dates_import.h"
#include "donnees/lecture_csv.h"
#include "donnees/lecture_nombre.h"
#include "systeme/json_souple.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace tessamuro::importation {

namespace {

enum class Conversion { nombre, date, choix, liste, texte };

Conversion conversionDe(const QString& type) {
  if (type == u"nombre" || type == u"echelle") return Conversion::nombre;
  if (type == u"date") return Conversion::date;
  if (type == u"choix_unique") return Conversion::choix;
  if (type == u"choix_multiple" || type == u"classement") return Conversion::liste;
  return Conversion::texte;
}

// A number as a category code: an integer in decimal digits (a whole real
// too, as far as 64 bits hold it), any other real in its shortest plain
// decimal form, never with an exponent, so that the analyses read the code
// as the number it is.
QString codeDecimal(const NombreLu& n) {
  if (const qint64* i = std::get_if<qint64>(&n)) return QString::number(*i);
  const double x = std::get<double>(n);
  if (x == std::trunc(x) && std::fabs(x) < 0x1p63) return QString::number(static_cast<qint64>(x));
  char tampon[400];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed).ptr;
  return QString::fromLatin1(tampon, fin - tampon);
}

// Category lookup of one column: a key (trimmed, lower-cased) to a code.
class Codes {
 public:
  // Codes then labels of known categories: a code wins over a label.
  explicit Codes(const QList<Modalite>& modalites) {
    for (const Modalite& m : modalites) cles_.insert(m.code.toLower(), m.code);
    for (const Modalite& m : modalites) {
      const QString cle = rogner(m.libelle).toLower();
      if (!cles_.contains(cle)) cles_.insert(cle, m.code);
    }
  }
  // New categories from the cells. When every cell is a number: one category
  // per number, its code the number itself, in increasing order, labelled
  // with its first cell. Otherwise in the order first met: cells that differ
  // only by case or surrounding spaces are one category, labelled with the
  // first spelling trimmed, coded 1, 2, …
  static Codes depuisCellules(const FichierLu& lu, qsizetype colonne, QList<Modalite>& modalites) {
    if (auto nombres = depuisNombres(lu, colonne)) {
      modalites = std::move(*nombres);
      return Codes(modalites);
    }
    Codes c({});
    for (const LigneLue& l : lu.lignes) {
      if (colonne >= l.size()) continue;
      const Cellule& v = l.at(colonne);
      if (!v) continue;
      const QString libelle = rogner(*v);
      const QString cle = libelle.toLower();
      if (cle.isEmpty() || c.cles_.contains(cle)) continue;
      const QString code = QString::number(modalites.size() + 1);
      modalites.append({code, libelle, false});
      c.cles_.insert(cle, code);
    }
    return c;
  }

  // The file's non-response categories, then each valid cell of the column
  // (one that names none of them) as a category of its own, in the order
  // met, its text trimmed as code and label.
  static Codes avecValides(const FichierLu& lu, qsizetype colonne, const QList<Modalite>& nonReponses,
                           QList<Modalite>& modalites) {
    modalites = nonReponses;
    Codes c(nonReponses);
    for (const LigneLue& l : lu.lignes) {
      if (colonne >= l.size()) continue;
      const Cellule& v = l.at(colonne);
      if (!v || blanc(*v) || c.code(*v)) continue;
      const QString texte = rogner(*v);
      modalites.append({texte, texte, false});
      c.cles_.insert(texte.toLower(), texte);
    }
    return c;
  }

  std::optional<QString> code(const QString& cellule) const {
    if (const auto i = cles_.constFind(rogner(cellule).toLower()); i != cles_.cend()) return *i;
    const auto n = lireNombreExact(cellule);
    if (!n) return std::nullopt;
    if (const auto i = cles_.constFind(codeDecimal(*n)); i != cles_.cend()) return *i;
    return std::nullopt;
  }

 private:
  // The categories of a column of numbers only, or none.
  static std::optional<QList<Modalite>> depuisNombres(const FichierLu& lu, qsizetype colonne) {
    struct Nombre {
      NombreLu valeur;
      QString code, libelle;
    };
    QHash<QString, qsizetype> parTexte;  // a cell's text to its number's place
    QHash<QString, qsizetype> parCode;
    std::vector<Nombre> nombres;
    for (const LigneLue& l : lu.lignes) {
      // A row ends at its last value: the cells past it are empty.
      if (colonne >= l.size()) continue;
      const Cellule& v = l.at(colonne);
      if (!v || blanc(*v) || parTexte.contains(*v)) continue;
      const auto n = lireNombreExact(*v);
      if (!n) return std::nullopt;
      QString code = codeDecimal(*n);
      auto place = parCode.constFind(code);
      if (place == parCode.cend()) {
        place = parCode.insert(code, qsizetype(nombres.size()));
        nombres.push_back({*n, std::move(code), rogner(*v)});
      }
      parTexte.insert(*v, *place);
    }
    if (nombres.empty()) return std::nullopt;
    // Integers compare exactly; a real against anything by its value.
    std::sort(nombres.begin(), nombres.end(), [](const Nombre& a, const Nombre& b) {
      const qint64* i = std::get_if<qint64>(&a.valeur);
      const qint64* j = std::get_if<qint64>(&b.valeur);
      if (i && j) return *i < *j;
      return enReel(a.valeur) < enReel(b.valeur);
    });
    QList<Modalite> modalites;
    modalites.reserve(qsizetype(nombres.size()));
    for (Nombre& n : nombres) modalites.append({std::move(n.code), std::move(n.libelle), false});
    return modalites;
  }

  QHash<QString, QString> cles_;
};

struct Colonne {
  qsizetype index;
  Conversion conversion;
  std::optional<Codes> codes;
  // Categories and dates repeat: each distinct cell is converted once.
  mutable QHash<QString, std::optional<Json>> dejaVues;
};

std::optional<Json> liste(const Codes& codes, const QString& cellule) {
  Json codesCellule = Json::array();
  qsizetype debut = 0;
  for (qsizetype i = 0; i <= cellule.size(); ++i) {
    if (i < cellule.size() && cellule[i] != u';' && cellule[i] != u',' && cellule[i] != u'|') continue;
    const QStringView morceau = QStringView(cellule).sliced(debut, i - debut);
    debut = i + 1;
    if (blanc(morceau)) continue;
    const auto code = codes.code(morceau.toString());
    if (!code) return std::nullopt;
    codesCellule.push_back(json_souple::utf8(*code));
  }
  return codesCellule;
}

std::optional<Json> convertir(const Colonne& c, const QString& cellule) {
  switch (c.conversion) {
    case Conversion::nombre: {
      const auto n = lireNombreExact(cellule);
      if (!n) {
        // A code of a non-response category (".a" of Stata) goes in as it is.
        if (const auto code = c.codes ? c.codes->code(cellule) : std::nullopt) return json_souple::utf8(*code);
        return std::nullopt;
      }
      return std::holds_alternative<qint64>(*n) ? Json(std::get<qint64>(*n)) : Json(std::get<double>(*n));
    }
    case Conversion::date: {
      const auto d = lireDate(cellule);
      if (!d) {
        if (const auto code = c.codes ? c.codes->code(cellule) : std::nullopt) return json_souple::utf8(*code);
        return std::nullopt;
      }
      return json_souple::utf8(*d);
    }
    case Conversion::choix: {
      const auto code = c.codes->code(cellule);
      if (!code) return std::nullopt;
      return json_souple::utf8(*code);
    }
    case Conversion::liste: return liste(*c.codes, cellule);
    case Conversion::texte: return json_souple::utf8(cellule);
  }
  return std::nullopt;
}

}  // namespace

ColonnePreparee preparerColonne(const FichierLu& lu, qsizetype j, const ChoixColonne& ch) {
  ColonnePreparee r;
  if (!ch.importer || j < 0 || j >= lu.entetes.size()) return r;
  r.importee = true;
  Colonne c{j, conversionDe(ch.existante ? ch.existante->type : ch.type), std::nullopt, {}};
  ColonneImportee& importee = r.colonne;
  if (ch.existante) {
    importee.variableId = ch.existante->id;
    importee.type = QStringLiteral("texte");
  } else {
    importee.nom = ch.nom;
    importee.type = ch.type;
    importee.libelle = ch.libelle;
  }
  const auto* duFichier = lu.modalites && j < lu.modalites->size() ? &lu.modalites->at(j) : nullptr;
  // A file whose only categories are non-responses (missing codes of a
  // statistical file) says nothing of the valid values.
  const bool nonReponsesSeules = duFichier && *duFichier && !(*duFichier)->isEmpty() &&
                                 std::all_of((*duFichier)->cbegin(), (*duFichier)->cend(),
                                             [](const Modalite& m) { return m.nonReponse; });
  if (c.conversion == Conversion::nombre || c.conversion == Conversion::date || c.conversion == Conversion::texte) {
    // A number, a date or a text keeps the non-response categories of its
    // file or of the variable it completes: a cell holding one of their
    // codes is let in.
    QList<Modalite> nonReponses;
    if (ch.existante) {
      for (const Modalite& m : ch.existante->modalites)
        if (m.nonReponse) nonReponses.append(m);
    } else if (duFichier && *duFichier) {
      for (const Modalite& m : **duFichier)
        if (m.nonReponse) nonReponses.append(m);
      importee.modalites = nonReponses;
    }
    if (!nonReponses.isEmpty()) c.codes.emplace(nonReponses);
  }
  if (c.conversion == Conversion::choix || c.conversion == Conversion::liste) {
    if (ch.existante) {
      c.codes.emplace(ch.existante->modalites);
    } else if (nonReponsesSeules && c.conversion == Conversion::choix) {
      c.codes = Codes::avecValides(lu, j, **duFichier, importee.modalites);
    } else if (duFichier && *duFichier) {
      c.codes.emplace(**duFichier);
      importee.modalites = **duFichier;
    } else {
      c.codes = Codes::depuisCellules(lu, j, importee.modalites);
    }
  }

  r.valeurs.reserve(lu.lignes.size());
  for (qsizetype i = 0; i < lu.lignes.size(); ++i) {
    const LigneLue& ligne = lu.lignes[i];
    const Cellule* cellule = j < ligne.size() ? &ligne[j] : nullptr;
    if (!cellule || !*cellule) {
      r.valeurs.append(Json());
      continue;
    }
    std::optional<Json> v;
    if (c.conversion == Conversion::choix || c.conversion == Conversion::date) {
      auto vue = c.dejaVues.constFind(**cellule);
      if (vue == c.dejaVues.cend()) vue = c.dejaVues.insert(**cellule, convertir(c, **cellule));
      v = *vue;
    } else {
      v = convertir(c, **cellule);
    }
    if (!v) {
      r.refus.append({static_cast<int>(i + 2), **cellule});
      r.valeurs.append(Json());
      continue;
    }
    r.valeurs.append(std::move(*v));
  }
  return r;
}

QList<qsizetype> ordreDesRefus(const QList<ColonnePreparee>& colonnes) {
  QList<qsizetype> ordre;
  for (qsizetype j = 0; j < colonnes.size(); ++j)
    if (colonnes[j].importee && !colonnes[j].refus.isEmpty()) ordre.append(j);
  // By the row of the first refusal, then left to right on that row.
  std::stable_sort(ordre.begin(), ordre.end(), [&colonnes](qsizetype a, qsizetype b) {
    return colonnes[a].refus.front().ligne < colonnes[b].refus.front().ligne;
  });
  return ordre;
}

ImportPrepare assembler(const FichierLu& lu, const QList<ColonnePreparee>& colonnes) {
  ImportPrepare p;
  p.titre = lu.titre;
  QList<const ColonnePreparee*> importees;
  for (const ColonnePreparee& c : colonnes) {
    if (!c.importee) continue;
    importees.append(&c);
    p.colonnes.append(c.colonne);
  }
  p.lignes.reserve(lu.lignes.size());
  for (qsizetype i = 0; i < lu.lignes.size(); ++i) {
    QList<Json> valeurs;
    valeurs.reserve(importees.size());
    for (const ColonnePreparee* c : importees) valeurs.append(c->valeurs.value(i));
    p.lignes.append(std::move(valeurs));
  }
  for (const qsizetype j : ordreDesRefus(colonnes)) p.refusees.append(RefusColonne{j, colonnes[j].refus});
  return p;
}

ImportPrepare preparerImport(const FichierLu& lu, const QList<ChoixColonne>& choix) {
  QList<ColonnePreparee> colonnes;
  const qsizetype n = std::min(choix.size(), lu.entetes.size());
  colonnes.reserve(n);
  for (qsizetype j = 0; j < n; ++j) colonnes.append(preparerColonne(lu, j, choix[j]));
  return assembler(lu, colonnes);
}

}  // namespace tessamuro::importation

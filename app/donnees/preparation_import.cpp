#include "donnees/preparation_import.h"

#include "donnees/dates_import.h"
#include "donnees/lecture_csv.h"
#include "donnees/lecture_nombre.h"
#include "donnees/plan_export.h"
#include "systeme/json_souple.h"

#include <QHash>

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
  // New categories from the cells, in the order first met: cells that differ
  // only by case or surrounding spaces are one category, labelled with the
  // first spelling trimmed.
  static Codes depuisCellules(const FichierLu& lu, qsizetype colonne, QList<Modalite>& modalites) {
    Codes c({});
    for (const LigneLue& l : lu.lignes) {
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

  std::optional<QString> code(const QString& cellule) const {
    if (const auto i = cles_.constFind(rogner(cellule).toLower()); i != cles_.cend()) return *i;
    const auto n = lireNombreExact(cellule);
    if (!n) return std::nullopt;
    const QString texte = std::holds_alternative<qint64>(*n) ? QString::number(std::get<qint64>(*n))
                                                             : exportation::ecrireNombre(std::get<double>(*n));
    if (const auto i = cles_.constFind(texte); i != cles_.cend()) return *i;
    return std::nullopt;
  }

 private:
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
      if (!n) return std::nullopt;
      return std::holds_alternative<qint64>(*n) ? Json(std::get<qint64>(*n)) : Json(std::get<double>(*n));
    }
    case Conversion::date: {
      const auto d = lireDate(cellule);
      if (!d) return std::nullopt;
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

ImportPrepare preparerImport(const FichierLu& lu, const QList<ChoixColonne>& choix) {
  ImportPrepare p;
  QList<Colonne> colonnes;
  const qsizetype n = std::min(choix.size(), lu.entetes.size());
  for (qsizetype j = 0; j < n; ++j) {
    const ChoixColonne& ch = choix[j];
    if (!ch.importer) continue;
    Colonne c{j, conversionDe(ch.existante ? ch.existante->type : ch.type), std::nullopt, {}};
    ColonneImportee importee;
    if (ch.existante) {
      importee.variableId = ch.existante->id;
      importee.type = QStringLiteral("texte");
    } else {
      importee.nom = ch.nom;
      importee.type = ch.type;
      importee.libelle = ch.libelle;
    }
    if (c.conversion == Conversion::choix || c.conversion == Conversion::liste) {
      if (ch.existante) {
        c.codes.emplace(ch.existante->modalites);
      } else if (const auto* m = lu.modalites && j < lu.modalites->size() ? &lu.modalites->at(j) : nullptr; m && *m) {
        c.codes.emplace(**m);
        importee.modalites = **m;
      } else {
        c.codes = Codes::depuisCellules(lu, j, importee.modalites);
      }
    }
    colonnes.append(std::move(c));
    p.colonnes.append(std::move(importee));
  }

  QHash<qsizetype, qsizetype> refus;  // file column to its place in p.refusees
  p.lignes.reserve(lu.lignes.size());
  for (qsizetype i = 0; i < lu.lignes.size(); ++i) {
    const LigneLue& ligne = lu.lignes[i];
    QList<Json> valeurs;
    valeurs.reserve(colonnes.size());
    for (const Colonne& c : colonnes) {
      const Cellule* cellule = c.index < ligne.size() ? &ligne[c.index] : nullptr;
      if (!cellule || !*cellule) {
        valeurs.append(Json());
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
        auto place = refus.constFind(c.index);
        if (place == refus.cend()) {
          place = refus.insert(c.index, p.refusees.size());
          p.refusees.append(RefusColonne{c.index, {}});
        }
        p.refusees[*place].valeurs.append({static_cast<int>(i + 2), **cellule});
        valeurs.append(Json());
        continue;
      }
      valeurs.append(std::move(*v));
    }
    p.lignes.append(std::move(valeurs));
  }
  return p;
}

}  // namespace tessamuro::importation

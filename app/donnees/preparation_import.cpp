#include "donnees/preparation_import.h"

#include "donnees/dates_import.h"
#include "donnees/lecture_csv.h"
#include "donnees/lecture_nombre.h"
#include "systeme/json_souple.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <vector>

namespace tessamuro::importation {

namespace {

enum class Genre_ { nombre, date, choix, liste, texte };

Genre_ conversionDe(const QString& type) {
  if (type == u"nombre" || type == u"echelle") return Genre_::nombre;
  if (type == u"date") return Genre_::date;
  if (type == u"choix_unique") return Genre_::choix;
  if (type == u"choix_multiple" || type == u"classement") return Genre_::liste;
  return Genre_::texte;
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
  static Codes depuisCellules(const ColonneValeurs& cellules, QList<Modalite>& modalites) {
    if (auto nombres = depuisNombres(cellules)) {
      modalites = std::move(*nombres);
      return Codes(modalites);
    }
    Codes c({});
    cellules.parcourir([&](qsizetype, const ColonneValeurs::Valeur& v) {
      const QString libelle = rogner(cellules.texteDe(v));
      const QString cle = libelle.toLower();
      if (cle.isEmpty() || c.cles_.contains(cle)) return;
      const QString code = QString::number(modalites.size() + 1);
      modalites.append({code, libelle, false});
      c.cles_.insert(cle, code);
    });
    return c;
  }

  // The file's non-response categories, then each valid cell of the column
  // (one that names none of them) as a category of its own, in the order
  // met, its text trimmed as code and label.
  static Codes avecValides(const ColonneValeurs& cellules, const QList<Modalite>& nonReponses,
                           QList<Modalite>& modalites) {
    modalites = nonReponses;
    Codes c(nonReponses);
    cellules.parcourir([&](qsizetype, const ColonneValeurs::Valeur& v) {
      const QString texte = rogner(cellules.texteDe(v));
      if (texte.isEmpty() || c.code(texte)) return;
      modalites.append({texte, texte, false});
      c.cles_.insert(texte.toLower(), texte);
    });
    return c;
  }

  std::optional<QString> code(QStringView cellule) const {
    if (const auto i = cles_.constFind(rogner(cellule).toLower()); i != cles_.cend()) return *i;
    const auto n = lireNombreExact(cellule);
    if (!n) return std::nullopt;
    if (const auto i = cles_.constFind(codeDecimal(*n)); i != cles_.cend()) return *i;
    return std::nullopt;
  }

 private:
  // The categories of a column of numbers only, or none.
  static std::optional<QList<Modalite>> depuisNombres(const ColonneValeurs& cellules) {
    struct Nombre {
      NombreLu valeur;
      QString code, libelle;
    };
    QHash<QString, qsizetype> parTexte;  // a cell's text to its number's place
    QHash<QString, qsizetype> parCode;
    std::vector<Nombre> nombres;
    bool tous = true;
    cellules.parcourir([&](qsizetype, const ColonneValeurs::Valeur& v) {
      const QString texte = cellules.texteDe(v);
      if (blanc(texte) || parTexte.contains(texte)) return true;
      const auto n = lireNombreExact(texte);
      if (!n) return tous = false;
      QString code = codeDecimal(*n);
      auto place = parCode.constFind(code);
      if (place == parCode.cend()) {
        place = parCode.insert(code, qsizetype(nombres.size()));
        nombres.push_back({*n, std::move(code), rogner(texte)});
      }
      parTexte.insert(texte, *place);
      return true;
    });
    if (!tous || nombres.empty()) return std::nullopt;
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

using Valeur = ColonneValeurs::Valeur;
using Genre = ColonneValeurs::Genre;

std::optional<QList<QString>> liste(const Codes& codes, QStringView cellule) {
  QList<QString> codesCellule;
  qsizetype debut = 0;
  for (qsizetype i = 0; i <= cellule.size(); ++i) {
    if (i < cellule.size() && cellule[i] != u';' && cellule[i] != u',' && cellule[i] != u'|') continue;
    const QStringView morceau = cellule.sliced(debut, i - debut);
    debut = i + 1;
    if (blanc(morceau)) continue;
    const auto code = codes.code(morceau);
    if (!code) return std::nullopt;
    codesCellule.append(*code);
  }
  return codesCellule;
}

// The conversion of one column's cells, into a column of its own. A cell
// that does not fit is refused.
class Conversion {
 public:
  Conversion(const ColonneValeurs& source, Genre_ genre, const std::optional<Codes>& codes)
      : source_(source), genre_(genre), codes_(codes) {}

  void convertir(qsizetype ligne, const Valeur& v, ColonnePreparee& r) {
    if (!ajouter(ligne, v, r.valeurs.valeurs)) r.refus.append(static_cast<qint32>(ligne));
  }

 private:
  bool ajouter(qsizetype ligne, const Valeur& v, ColonneValeurs& sortie) {
    switch (genre_) {
      case Genre_::nombre: return nombre(ligne, v, sortie);
      case Genre_::date: {
        // A number's text is never a date; it may be a non-response's code.
        if (const auto d = v.genre == Genre::texte ? lireDate(v.texte) : std::nullopt) {
          sortie.ajouterTexte(ligne, *d);
          return true;
        }
        if (const auto code = codes_ ? codes_->code(texte(v)) : std::nullopt) {
          sortie.ajouterTexte(ligne, *code);
          return true;
        }
        return false;
      }
      case Genre_::choix: {
        const std::optional<QString>* code = dejaVu(v);
        if (!*code) return false;
        sortie.ajouterTexte(ligne, **code);
        return true;
      }
      case Genre_::liste: {
        const auto codes = liste(*codes_, texte(v));
        if (!codes) return false;
        sortie.ajouterListe(ligne, *codes);
        return true;
      }
      case Genre_::texte: break;
    }
    return false;
  }

  bool nombre(qsizetype ligne, const Valeur& v, ColonneValeurs& sortie) {
    switch (v.genre) {
      case Genre::nombre: sortie.ajouterNombre(ligne, v.nombre); return true;
      case Genre::entier: sortie.ajouterEntier(ligne, v.entier); return true;
      default: break;
    }
    const QStringView t = texte(v);
    if (const auto n = lireNombreExact(t)) {
      if (const qint64* i = std::get_if<qint64>(&*n)) sortie.ajouterEntier(ligne, *i);
      else sortie.ajouterNombre(ligne, std::get<double>(*n));
      return true;
    }
    // A code of a non-response category (".a" of Stata) goes in as it is.
    if (const auto code = codes_ ? codes_->code(t) : std::nullopt) {
      sortie.ajouterTexte(ligne, *code);
      return true;
    }
    return false;
  }

  // The cell's text (a number's, made once per cell).
  QStringView texte(const Valeur& v) {
    if (v.genre == Genre::texte) return v.texte;
    tampon_ = source_.texteDe(v);
    return tampon_;
  }

  // Categories repeat: each distinct cell is looked up once (texts the file
  // shares by their place, numbers by their value).
  const std::optional<QString>* dejaVu(const Valeur& v) {
    const quint64 cle = v.genre == Genre::texte ? reinterpret_cast<quintptr>(v.texte.data())
                                                : std::bit_cast<quint64>(v.nombre) ^ 0x5555'5555'5555'5555ull;
    auto& table = v.genre == Genre::texte ? textesVus_ : nombresVus_;
    auto vu = table.constFind(cle);
    if (vu == table.cend()) vu = table.insert(cle, codes_->code(texte(v)));
    return &*vu;
  }

  const ColonneValeurs& source_;
  Genre_ genre_;
  const std::optional<Codes>& codes_;
  QString tampon_;
  QHash<quint64, std::optional<QString>> textesVus_, nombresVus_;
};

}  // namespace

ColonnePreparee preparerColonne(const FichierLu& lu, qsizetype j, const ChoixColonne& ch) {
  ColonnePreparee r;
  if (!ch.importer || j < 0 || j >= lu.entetes.size()) return r;
  r.importee = true;
  const Genre_ genre = conversionDe(ch.existante ? ch.existante->type : ch.type);
  std::optional<Codes> codes;
  ColonneImportee& importee = r.colonne;
  if (ch.existante) {
    importee.variableId = ch.existante->id;
    importee.type = QStringLiteral("texte");
  } else {
    importee.nom = ch.nom;
    importee.type = ch.type;
    importee.libelle = ch.libelle;
  }
  static const ColonneValeurs aucune;
  const ColonneValeurs& cellules = j < lu.colonnes.size() ? lu.colonnes[j] : aucune;
  const auto* duFichier = lu.modalites && j < lu.modalites->size() ? &lu.modalites->at(j) : nullptr;
  // A file whose only categories are non-responses (missing codes of a
  // statistical file) says nothing of the valid values.
  const bool nonReponsesSeules = duFichier && *duFichier && !(*duFichier)->isEmpty() &&
                                 std::all_of((*duFichier)->cbegin(), (*duFichier)->cend(),
                                             [](const Modalite& m) { return m.nonReponse; });
  if (genre == Genre_::nombre || genre == Genre_::date || genre == Genre_::texte) {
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
    if (!nonReponses.isEmpty()) codes.emplace(nonReponses);
  }
  if (genre == Genre_::choix || genre == Genre_::liste) {
    if (ch.existante) {
      codes.emplace(ch.existante->modalites);
    } else if (nonReponsesSeules && genre == Genre_::choix) {
      codes = Codes::avecValides(cellules, **duFichier, importee.modalites);
    } else if (duFichier && *duFichier) {
      codes.emplace(**duFichier);
      importee.modalites = **duFichier;
    } else {
      codes = Codes::depuisCellules(cellules, importee.modalites);
    }
  }

  // A text column is the file's cells; so is a column of numbers that are
  // all numbers already.
  if (genre == Genre_::texte) {
    r.valeurs = {cellules, true};
    return r;
  }
  if (genre == Genre_::nombre) {
    bool tous = true;
    cellules.parcourir([&](qsizetype, const Valeur& v) {
      return tous = v.genre == Genre::nombre || v.genre == Genre::entier;
    });
    if (tous) {
      r.valeurs = {cellules, false};
      return r;
    }
  }
  Conversion conversion(cellules, genre, codes);
  cellules.parcourir([&](qsizetype ligne, const Valeur& v) {
    if (ligne < lu.nombreLignes) conversion.convertir(ligne, v, r);
  });
  r.valeurs.valeurs.finir();
  return r;
}

QList<qsizetype> ordreDesRefus(const QList<ColonnePreparee>& colonnes) {
  QList<qsizetype> ordre;
  for (qsizetype j = 0; j < colonnes.size(); ++j)
    if (colonnes[j].importee && !colonnes[j].refus.isEmpty()) ordre.append(j);
  // By the row of the first refusal, then left to right on that row.
  std::stable_sort(ordre.begin(), ordre.end(), [&colonnes](qsizetype a, qsizetype b) {
    return colonnes[a].refus.front() < colonnes[b].refus.front();
  });
  return ordre;
}

ImportPrepare assembler(const FichierLu& lu, const QList<ColonnePreparee>& colonnes) {
  ImportPrepare p;
  p.titre = lu.titre;
  p.nombreLignes = lu.nombreLignes;
  for (const ColonnePreparee& c : colonnes) {
    if (!c.importee) continue;
    p.colonnes.append(c.colonne);
    p.valeurs.append(c.valeurs);
  }
  for (const qsizetype j : ordreDesRefus(colonnes)) p.refusees.append(RefusColonne{j, colonnes[j].refus});
  return p;
}

QList<ValeurRefusee> valeursRefusees(const FichierLu& lu, qsizetype colonne, const QList<qint32>& lignes,
                                     qsizetype combien) {
  QList<ValeurRefusee> r;
  const qsizetype n = combien < 0 ? lignes.size() : std::min(combien, lignes.size());
  r.reserve(n);
  for (qsizetype k = 0; k < n; ++k)
    r.append({static_cast<int>(lignes[k] + 2), lu.cellule(lignes[k], colonne).value_or(QString())});
  return r;
}

ImportPrepare preparerImport(const FichierLu& lu, const QList<ChoixColonne>& choix) {
  QList<ColonnePreparee> colonnes;
  const qsizetype n = std::min(choix.size(), lu.entetes.size());
  colonnes.reserve(n);
  for (qsizetype j = 0; j < n; ++j) colonnes.append(preparerColonne(lu, j, choix[j]));
  return assembler(lu, colonnes);
}

}  // namespace tessamuro::importation

namespace tessamuro {

namespace {

bool entierExact(double x) { return x == std::trunc(x) && std::fabs(x) < 1e15; }

}  // namespace

Json ImportPrepare::valeur(qsizetype ligne, qsizetype colonne) const {
  const ValeursImportees& c = valeurs[colonne];
  const ColonneValeurs::Valeur v = c.valeurs.valeur(ligne);
  switch (v.genre) {
    case ColonneValeurs::Genre::vide: return Json();
    case ColonneValeurs::Genre::nombre:
      if (c.nombresEnTextes) return json_souple::utf8(c.valeurs.texteDe(v));
      if (entierExact(v.nombre)) return Json(static_cast<qint64>(v.nombre));
      return Json(v.nombre);
    case ColonneValeurs::Genre::entier: return Json(v.entier);
    case ColonneValeurs::Genre::texte: return json_souple::utf8(v.texte.toString());
    case ColonneValeurs::Genre::liste: {
      Json l = Json::array();
      for (const QStringView e : c.valeurs.elements(v)) l.push_back(json_souple::utf8(e.toString()));
      return l;
    }
  }
  return Json();
}

QList<QList<Json>> ImportPrepare::lignesJson() const {
  QList<QList<Json>> r;
  r.reserve(nombreLignes);
  for (qsizetype i = 0; i < nombreLignes; ++i) {
    QList<Json> l;
    l.reserve(valeurs.size());
    for (qsizetype j = 0; j < valeurs.size(); ++j) l.append(valeur(i, j));
    r.append(std::move(l));
  }
  return r;
}

void ValeursPreparees::cellule(qsizetype ligne, qsizetype colonne, const Ecrire& ecrire) const {
  const ValeursImportees& c = p_.valeurs[colonne];
  const ColonneValeurs::Valeur v = c.valeurs.valeur(ligne);
  ValeurImportee valeur;
  switch (v.genre) {
    case ColonneValeurs::Genre::vide: return;
    case ColonneValeurs::Genre::nombre: {
      if (c.nombresEnTextes) {
        const QString texte = c.valeurs.texteDe(v);
        valeur.texte = texte;
        ecrire(0, valeur);
        return;
      }
      if (entierExact(v.nombre)) {
        valeur.genre = ValeurImportee::Genre::entier;
        valeur.entier = static_cast<qint64>(v.nombre);
      } else {
        valeur.genre = ValeurImportee::Genre::reel;
        valeur.reel = v.nombre;
      }
      break;
    }
    case ColonneValeurs::Genre::entier:
      valeur.genre = ValeurImportee::Genre::entier;
      valeur.entier = v.entier;
      break;
    case ColonneValeurs::Genre::texte: valeur.texte = v.texte; break;
    case ColonneValeurs::Genre::liste: {
      int rang = 1;
      for (const QStringView e : c.valeurs.elements(v)) {
        valeur.texte = e;
        ecrire(rang++, valeur);
      }
      return;
    }
  }
  ecrire(0, valeur);
}

}  // namespace tessamuro

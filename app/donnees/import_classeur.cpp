#include "donnees/import_classeur.h"

#include "donnees/lecture_nombre.h"
#include "donnees/plan_export.h"
#include "systeme/lecteur_xml.h"
#include "systeme/limites_import.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <map>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tessamuro::importation {

namespace {

using limites_import::ArchiveZip;
using limites_import::FluxEntree;
using Jeton = LecteurXml::Jeton;

// The last column a worksheet can have (XFD).
constexpr int derniereColonne = 16383;
// Cell values kept for sharing (slots of a direct-mapped memory), and the
// longest stored text that is kept.
constexpr std::size_t valeursRetenues = 1 << 12;
constexpr std::size_t valeurRetenueMax = 32;

[[noreturn]] void illisible() { throw ErreurImport(RaisonImport::illisible); }
[[noreturn]] void tropGros() { throw ErreurImport(RaisonImport::tropGros); }

// What one reading builds, counted before it is built against the bound of
// fichier_lu.h on the bytes it inflates (a part read counts as it inflates):
// shared strings, styles, sheets and relationships, the text being read and
// the cells kept; and the elements and attributes parsed, so that a part of
// markup the reader has no use for costs time in proportion.
class Budget {
 public:
  explicit Budget(qint64 octetsFichier) : lecture_(octetsFichier) {}
  BudgetLecture& lecture() { return lecture_; }
  void lire(qint64 n) { lecture_.lire(n); }
  void construire(qint64 n) { lecture_.construire(n); }
  void balises(qint64 n) {
    balises_ += n;
    if (balises_ > balisesMax) tropGros();
  }

 private:
  BudgetLecture lecture_;
  qint64 balises_ = 0;
};

// A text kept, and what holds it.
qint64 coutTexte(qsizetype n) { return 32 + 2 * static_cast<qint64>(n); }

// Reads the part of that name with `lire`, which takes its tokens up to the
// end; false when the archive has no entry of that name. Sizes past the
// bounds give tropGros; damaged data, a wrong checksum or broken XML illisible.
template <typename Lire>
bool lirePartie(ArchiveZip& archive, const QString& nom, Budget& budget, Lire&& lire) {
  const auto* entree = archive.trouver(nom);
  if (!entree) return false;
  try {
    FluxEntree flux(archive, *entree);
    LecteurXml xml(
        [&flux, &budget] {
          const QByteArrayView piece = flux.suivant();
          budget.lire(piece.size());
          return piece;
        },
                   [&budget](std::size_t attributs) { budget.balises(1 + static_cast<qint64>(attributs)); });
    lire(xml);
    // The end of the document and the checksum are checked at the end.
    while (xml.suivant() != Jeton::finDocument) {}
  } catch (const ErreurTailleImport&) {
    tropGros();
  } catch (const ErreurArchive&) {
    illisible();
  } catch (const ErreurXml&) {
    illisible();
  }
  return true;
}

// Appends the text of the element just begun, its children's included, and
// leaves the reader on its end.
void texteElement(LecteurXml& xml, Budget& budget, std::string& texte) {
  const int profondeur = xml.profondeur();
  for (;;) {
    const Jeton j = xml.suivant();
    if (j == Jeton::texte) {
      budget.construire(static_cast<qint64>(xml.octetsTexte().size()));
      texte += xml.octetsTexte();
    } else if ((j == Jeton::fin && xml.profondeur() == profondeur) || j == Jeton::finDocument) {
      return;
    }
  }
}

QString texteDe(std::string_view octets) {
  return QString::fromUtf8(octets.data(), static_cast<qsizetype>(octets.size()));
}

int entier(std::optional<std::string_view> texte, int siIllisible) {
  if (!texte) return siIllisible;
  bool ok = false;
  const int n = QByteArrayView(texte->data(), static_cast<qsizetype>(texte->size())).toInt(&ok);
  return ok ? n : siIllisible;
}

Cellule nonVide(const QString& texte) {
  QString t = texte.trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

struct Classeur {
  struct Feuille {
    QString nom;
    QString partie;
  };
  QList<Feuille> feuilles;
  bool systeme1904 = false;
};

Classeur lireStructure(ArchiveZip& archive, Budget& budget) {
  const QString partieClasseur = QStringLiteral("xl/workbook.xml");
  if (!archive.trouver(partieClasseur)) illisible();

  // Relationship to the part it names ("xl/" + a relative target), made once
  // and shared by the sheets that name it; empty for an empty target.
  std::unordered_map<QString, QString> parties;
  lirePartie(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), budget, [&](LecteurXml& xml) {
    for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
      if (j != Jeton::debut || xml.nom() != "Relationship") continue;
      const QString id = xml.attribut("Id").value_or(QString());
      const QString cible = xml.attribut("Target").value_or(QString());
      budget.construire(coutTexte(id.size()) + coutTexte(cible.size()));
      parties.insert_or_assign(id, cible.isEmpty()       ? QString()
                                   : cible.startsWith(u'/') ? cible.mid(1)
                                                          : QStringLiteral("xl/") + cible);
    }
  });

  Classeur c;
  bool prDejaVu = false;
  lirePartie(archive, partieClasseur, budget, [&](LecteurXml& xml) {
    for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
      if (j != Jeton::debut) continue;
      if (xml.nom() == "sheet") {
        const auto partie = parties.find(xml.attribut("id", true).value_or(QString()));
        if (partie == parties.end() || partie->second.isEmpty()) continue;
        const QString nom = xml.attribut("name").value_or(QString());
        budget.construire(coutTexte(nom.size()) + coutTexte(partie->second.size()));
        c.feuilles.push_back({nom, partie->second});
      } else if (xml.nom() == "workbookPr" && !prDejaVu) {
        prDejaVu = true;
        // An XML boolean: "true" says the same as "1".
        const auto v = xml.valeur("date1904");
        c.systeme1904 = v == "1" || v == "true";
      }
    }
  });
  if (c.feuilles.isEmpty())
    c.feuilles.push_back({QString(), QStringLiteral("xl/worksheets/sheet1.xml")});
  return c;
}

// The shared strings as the cells show them: trimmed, none when empty.
QList<Cellule> lireChaines(ArchiveZip& archive, Budget& budget) {
  QList<Cellule> chaines;
  lirePartie(archive, QStringLiteral("xl/sharedStrings.xml"), budget, [&](LecteurXml& xml) {
    std::optional<std::string> courante;
    for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
      if (j == Jeton::debut) {
        if (xml.nom() == "si") {
          courante.emplace();
        } else if (xml.nom() == "t" && courante) {
          texteElement(xml, budget, *courante);
        }
      } else if (j == Jeton::fin && xml.nom() == "si" && courante) {
        Cellule chaine = nonVide(texteDe(*courante));
        budget.construire(coutTexte(chaine ? chaine->size() : 0));
        chaines.push_back(std::move(chaine));
        courante.reset();
      }
    }
  });
  return chaines;
}

bool identifiantDate(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// For each cell style, whether it shows a date.
QList<bool> lireStylesDates(ArchiveZip& archive, Budget& budget) {
  std::unordered_map<int, QString> formats;
  QList<int> identifiants;
  lirePartie(archive, QStringLiteral("xl/styles.xml"), budget, [&](LecteurXml& xml) {
    int profondeurXfs = -1;  // depth of the first cellXfs while inside it
    bool xfsDejaVus = false;
    for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
      if (j == Jeton::debut) {
        if (xml.nom() == "numFmt") {
          const QString code = xml.attribut("formatCode").value_or(QString());
          budget.construire(coutTexte(code.size()));
          formats.insert_or_assign(entier(xml.valeur("numFmtId"), -1), code);
        } else if (xml.nom() == "cellXfs" && !xfsDejaVus) {
          xfsDejaVus = true;
          profondeurXfs = xml.profondeur();
        } else if (xml.nom() == "xf" && profondeurXfs >= 0 && xml.profondeur() == profondeurXfs + 1) {
          budget.construire(8);
          identifiants.push_back(entier(xml.valeur("numFmtId"), 0));
        }
      } else if (j == Jeton::fin && xml.profondeur() == profondeurXfs) {
        profondeurXfs = -1;
      }
    }
  });
  QList<bool> marques;
  marques.reserve(identifiants.size());
  for (const int id : identifiants) {
    const auto format = formats.find(id);
    marques.push_back(identifiantDate(id) || (format != formats.end() && formatDeDate(format->second)));
  }
  return marques;
}

// Strict reading of a stored number: the whole text, finite.
std::optional<double> reel(const QString& texte) {
  bool ok = false;
  const double x = texte.toDouble(&ok);
  if (!ok || !std::isfinite(x)) return std::nullopt;
  return x;
}

// The same for the usual form of a stored number (an optional sign, digits
// with at most one point, an optional exponent, nothing else), read from its
// bytes without making a text first; none for any other form.
std::optional<double> reelSimple(std::string_view texte) {
  std::size_t exposant = 0;
  if (!formeNombre(texte, exposant)) return std::nullopt;
  if (texte.front() == '+') texte.remove_prefix(1);
  double x = 0;
  if (std::from_chars(texte.data(), texte.data() + texte.size(), x).ec != std::errc() || !std::isfinite(x))
    return std::nullopt;
  return x;
}

// The cell being read: its attributes, then its value's text.
struct CelluleLue {
  char type = 'n';  // 'n' number or other, 's' shared, 'i' inline, 'b' boolean, 'e' error, 't' str
  int reference = 0;
  int style = -1;
  std::optional<std::string> v;
  std::string enLigne;
};

// A cell's value: none, a number (as a sheet shows it: nombreExcel's digits)
// or a text.
using ValeurCase = std::variant<std::monostate, double, QString>;

ValeurCase nonVideCase(const QString& texte) {
  QString t = texte.trimmed();
  if (t.isEmpty()) return std::monostate();
  return t;
}

// A value per slot, found by the hash of its key (type, date mark and stored
// text); a new key takes the slot of the old. No allocation, no clearing.
class ValeursRetenues {
 public:
  const ValeurCase* trouver(std::string_view cle) const {
    const Case& c = cases_[indice(cle)];
    return c.taille == cle.size() && std::string_view(c.cle, c.taille) == cle ? &c.valeur : nullptr;
  }
  void retenir(std::string_view cle, const ValeurCase& valeur) {
    Case& c = cases_[indice(cle)];
    c.taille = cle.size();
    std::memcpy(c.cle, cle.data(), cle.size());
    c.valeur = valeur;
  }

 private:
  struct Case {
    std::size_t taille = 0;  // 0: empty (a key is never empty)
    char cle[valeurRetenueMax + 2];
    ValeurCase valeur;
  };
  static std::size_t indice(std::string_view cle) { return std::hash<std::string_view>{}(cle) % valeursRetenues; }
  std::vector<Case> cases_ = std::vector<Case>(valeursRetenues);
};

struct Contexte {
  const QList<Cellule>& chaines;
  const QList<bool>& dates;
  bool systeme1904;
  Budget& budget;
  // The values of number and "str" cells already met, by type, date mark and
  // stored text: a sheet repeats few codes, and a repeated value is shared
  // rather than built again.
  ValeursRetenues valeurs;
};

char typeCellule(std::optional<std::string_view> t) {
  if (!t) return 'n';
  if (*t == "s") return 's';
  if (*t == "inlineStr") return 'i';
  if (*t == "b") return 'b';
  if (*t == "e") return 'e';
  if (*t == "str") return 't';
  return 'n';
}

// The value of a number or "str" cell; a short one is made once per
// distinct stored text.
ValeurCase valeurPartagee(Contexte& ctx, const CelluleLue& c) {
  const bool date = c.type == 'n' && c.style >= 0 && c.style < ctx.dates.size() && ctx.dates[c.style];
  const bool retenue = c.v->size() <= valeurRetenueMax;
  char octets[valeurRetenueMax + 2];
  std::string_view cle;
  if (retenue) {
    octets[0] = c.type;
    octets[1] = date ? 'd' : '-';
    std::memcpy(octets + 2, c.v->data(), c.v->size());
    cle = std::string_view(octets, c.v->size() + 2);
    if (const ValeurCase* deja = ctx.valeurs.trouver(cle)) return *deja;
  }
  ValeurCase valeur;
  std::optional<double> x;
  if (c.type != 't') {
    x = reelSimple(*c.v);
    if (!x && !c.v->empty()) x = reel(texteDe(*c.v));
  }
  if (x && date) valeur = nonVideCase(dateExcel(ctx.systeme1904, *x));
  else if (x) valeur = arrondiExcel(*x);
  else valeur = nonVideCase(texteDe(*c.v));
  if (retenue) ctx.valeurs.retenir(cle, valeur);
  return valeur;
}

ValeurCase valeurCellule(Contexte& ctx, const CelluleLue& c) {
  switch (c.type) {
    case 's': {
      if (!c.v) return std::monostate();
      bool ok = false;
      const qsizetype position =
          QByteArrayView(c.v->data(), static_cast<qsizetype>(c.v->size())).toLongLong(&ok);
      if (!ok || position < 0 || position >= ctx.chaines.size()) return std::monostate();
      if (const Cellule& chaine = ctx.chaines[position]) return *chaine;
      return std::monostate();
    }
    case 'i': return nonVideCase(texteDe(c.enLigne));
    case 'b': return c.v && *c.v == "1" ? 1.0 : 0.0;
    case 'e': return std::monostate();
    default: return c.v ? valeurPartagee(ctx, c) : ValeurCase();
  }
}

// The rows of a sheet as lists of cell texts (the XLSForm import's): each
// cell at its reference, the row padded with empty cells before it; a cell
// whose reference is below the row's length goes at its end.
class PuitsLignes {
 public:
  // A cell kept: its 32 bytes, and the spare room of its row and of the
  // list of rows, counted high so that cells made of the least markup
  // ("<c/>", 4 bytes, or none before a distant reference) pass the multiple.
  static constexpr qint64 coutCellule = 80;

  explicit PuitsLignes(Budget& budget) : budget_(budget) {}
  void debutLigne(qsizetype) {
    budget_.construire(32);
    lignes_.push_back({});
  }
  void cellule(qsizetype ligne, int index, const ValeurCase& valeur, bool partagee) {
    LigneLue& l = lignes_[ligne];
    const qsizetype place = index < 0 ? l.size() : std::max<qsizetype>(index, l.size());
    Cellule texte;
    if (const double* x = std::get_if<double>(&valeur)) texte = exportation::ecrireNombre(*x);
    else if (const QString* t = std::get_if<QString>(&valeur)) texte = *t;
    // Each cell placed counts, the empty ones a distant reference puts
    // before it too; a shared string's text is the table's, not the cell's.
    budget_.construire(coutCellule * (place + 1 - l.size()) + (texte && !partagee ? coutTexte(texte->size()) : 0));
    l.resize(place);
    l.push_back(std::move(texte));
  }
  void finLigne(qsizetype ligne) { lignes_[ligne].squeeze(); }
  QList<LigneLue> prendre() { return std::move(lignes_); }

 private:
  Budget& budget_;
  QList<LigneLue> lignes_;
};

// The first sheet as the data import's table, cell by cell into its columns:
// the rows before the first holding a value are dropped, that one gives the
// headers, and the rows after it without a value are not kept. A row read
// inside another (which no program writes) is kept aside and follows it, as
// rows come in the order they begin.
class PuitsTable {
 public:
  explicit PuitsTable(Budget& budget) : budget_(budget), table_(budget.lecture()) {}
  void debutLigne(qsizetype ligne) {
    if (diffusee_ < 0) {
      diffusee_ = ligne;
      longueur_ = 0;
    } else {
      budget_.construire(64);
      aCote_[ligne];
    }
  }
  void cellule(qsizetype ligne, int index, const ValeurCase& valeur, bool) {
    const bool diffusee = ligne == diffusee_;
    qsizetype& longueur = diffusee ? longueur_ : aCote_[ligne].longueur;
    const qsizetype place = index < 0 ? longueur : std::max<qsizetype>(index, longueur);
    longueur = place + 1;
    if (std::holds_alternative<std::monostate>(valeur)) return;
    if (diffusee) {
      poser(place, valeur);
    } else {
      budget_.construire(48);
      aCote_[ligne].cellules.emplace_back(place, valeur);
    }
  }
  void finLigne(qsizetype ligne) {
    if (ligne != diffusee_) return;
    terminer();
    diffusee_ = -1;
    // The rows begun inside it are over with it.
    for (auto& [_, mise] : aCote_) {
      for (const auto& [place, valeur] : mise.cellules) poser(place, valeur);
      terminer();
    }
    aCote_.clear();
  }
  bool vide() const { return enTete_; }
  FichierLu finir() { return table_.finir(); }

 private:
  struct MiseDeCote {
    qsizetype longueur = 0;
    std::vector<std::pair<qsizetype, ValeurCase>> cellules;
  };

  void poser(qsizetype place, const ValeurCase& valeur) {
    if (!enTete_) {
      if (const double* x = std::get_if<double>(&valeur)) table_.nombre(place, *x);
      else table_.cellule(place, std::get<QString>(valeur));
      return;
    }
    budget_.construire(16 * (place + 1 - entete_.size()));
    entete_.resize(place);
    entete_.push_back(std::holds_alternative<double>(valeur) ? exportation::ecrireNombre(std::get<double>(valeur))
                                                            : std::get<QString>(valeur));
  }
  void terminer() {
    if (!enTete_) {
      table_.finirLigne();
      return;
    }
    if (entete_.isEmpty()) return;  // no value yet: a row before the header row
    enTete_ = false;
    for (const Cellule& c : std::as_const(entete_)) table_.entete(c.value_or(QString()));
    entete_ = {};
  }

  Budget& budget_;
  TableLue table_;
  bool enTete_ = true;
  LigneLue entete_;  // the header row, while it is read
  qsizetype diffusee_ = -1;  // the row whose cells go to the table as they come
  qsizetype longueur_ = 0;
  std::map<qsizetype, MiseDeCote> aCote_;
};

template <typename Puits>
void lireLignes(Contexte& ctx, LecteurXml& xml, Puits& puits) {
  struct Ouverte {
    qsizetype index;
    int profondeur;
    int colonne;
  };
  QList<Ouverte> ouvertes;  // rows being read (a row inside a row stays apart)
  qsizetype faites = 0;
  int profondeurCellule = -1;
  CelluleLue c;
  for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
    if (j == Jeton::debut) {
      const auto nom = xml.nom();
      if (nom == "row") {
        puits.debutLigne(faites);
        ouvertes.push_back({faites++, xml.profondeur(), 0});
      } else if (nom == "c" && profondeurCellule < 0 && !ouvertes.isEmpty() &&
                 xml.profondeur() == ouvertes.back().profondeur + 1) {
        profondeurCellule = xml.profondeur();
        c.type = typeCellule(xml.valeur("t"));
        const auto r = xml.valeur("r");
        c.reference = r ? colonne(*r) : ouvertes.back().colonne;
        c.style = entier(xml.valeur("s"), -1);
        c.v.reset();
        c.enLigne.clear();
      } else if (profondeurCellule >= 0 && nom == "v" && xml.profondeur() == profondeurCellule + 1) {
        std::string t;
        texteElement(xml, ctx.budget, t);
        if (!c.v) c.v = std::move(t);
      } else if (profondeurCellule >= 0 && nom == "t") {
        texteElement(xml, ctx.budget, c.enLigne);
      }
    } else if (j == Jeton::fin) {
      if (xml.profondeur() == profondeurCellule) {
        auto& ouverte = ouvertes.back();
        puits.cellule(ouverte.index, c.reference, valeurCellule(ctx, c), c.type == 's');
        ouverte.colonne = c.reference + 1;
        profondeurCellule = -1;
      } else if (!ouvertes.isEmpty() && xml.profondeur() == ouvertes.back().profondeur) {
        puits.finLigne(ouvertes.back().index);
        ouvertes.pop_back();
      }
    }
  }
}

// What `lire` returns; memory that runs out before a bound is reached makes
// the file too large as well.
template <typename Lire>
auto sansEpuiser(Lire&& lire) {
  try {
    return lire();
  } catch (const std::bad_alloc&) {
    tropGros();
  }
}

// The 0-based column of a reference, over any text of 16-bit or 8-bit units.
template <typename Texte>
int colonneDe(const Texte& reference) {
  int n = 0;
  for (const auto unite : reference) {
    const char16_t c = QChar(unite).unicode();
    int chiffre;
    if (c >= 'A' && c <= 'Z') chiffre = c - 'A' + 1;
    else if (c >= 'a' && c <= 'z') chiffre = c - 'a' + 1;
    else break;
    n = n * 26 + chiffre;
    if (n > derniereColonne + 1) return -1;
  }
  return n - 1;
}

}  // namespace

double arrondiExcel(double x) {
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return x;
  // Fifteen significant digits, as spreadsheets show them: the noise of binary
  // storage (0.30000000000000004) goes and the number as typed (0.3) stays.
  // A number whose shortest digits are 15 or fewer is already that number;
  // most are.
  char tampon[40];
  if (const double m = std::fabs(x); m >= 1e-6 && m < 1e15) {
    char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed).ptr;
    const char* debut = std::find_if(tampon, fin, [](char c) { return c >= '1' && c <= '9'; });
    if (std::count_if(debut, static_cast<const char*>(fin), [](char c) { return c >= '0' && c <= '9'; }) <= 15)
      return x;
  }
  char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
  char* e = std::find(tampon, fin, 'e');
  const auto chiffres = std::count_if(tampon, e, [](char c) { return c >= '0' && c <= '9'; });
  if (chiffres <= 15 || !std::isfinite(x)) return x;
  fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific, 14).ptr;
  double arrondi = x;
  std::from_chars(tampon, fin, arrondi);
  return arrondi;
}

QString nombreExcel(double x) { return exportation::ecrireNombre(arrondiExcel(x)); }

QString dateExcel(bool systeme1904, double x) {
  const double jours = std::floor(x);
  // Far outside any calendar a sheet shows, the serial stays a number.
  if (jours < -693593 || jours > 1e7) return nombreExcel(x);
  const QDate origine = systeme1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
  const QDate date = origine.addDays(static_cast<qint64>(jours));
  const QString texteDate = QStringLiteral("%1-%2-%3")
                                .arg(date.year(), 4, 10, QLatin1Char('0'))
                                .arg(date.month(), 2, 10, QLatin1Char('0'))
                                .arg(date.day(), 2, 10, QLatin1Char('0'));
  const double fraction = x - jours;
  if (fraction < 1e-9) return texteDate;
  const auto minutes = static_cast<qint64>(std::round(fraction * 24 * 60));
  const QString heure = QStringLiteral("%1:%2")
                            .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                            .arg(minutes % 60, 2, 10, QLatin1Char('0'));
  return jours == 0 ? heure : texteDate + u' ' + heure;
}

int colonne(const QString& reference) { return colonneDe(reference); }
int colonne(std::string_view reference) { return colonneDe(reference); }

bool formatDeDate(const QString& code) {
  // Quoted texts, [colours] and [conditions], escaped characters (\d, _d, *d)
  // and the word General print as they are: they make no date.
  static const QRegularExpression litteraux(
      QStringLiteral(R"("[^"]*"?|\[[^\]]*\]?|[\\_*].|General)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression lettresDate(QStringLiteral("[dmyjah]"),
                                              QRegularExpression::CaseInsensitiveOption);
  QString reste = code;
  reste.remove(litteraux);
  return reste.contains(lettresDate);
}

namespace {

// The workbook's structure, shared strings and date styles read, then
// `feuilles` over it.
template <typename Feuilles>
auto lireParties(const QByteArray& octets, Feuilles&& feuilles) {
  return sansEpuiser([&] {
    std::optional<ArchiveZip> archive;
    try {
      archive.emplace(limites_import::lireZipBorne(octets));
    } catch (const ErreurTailleImport&) {
      tropGros();
    } catch (const ErreurArchive&) {
      illisible();
    }
    Budget budget(octets.size());
    const Classeur structure = lireStructure(*archive, budget);
    const QList<Cellule> chaines = lireChaines(*archive, budget);
    const QList<bool> dates = lireStylesDates(*archive, budget);
    Contexte ctx{chaines, dates, structure.systeme1904, budget, {}};
    return feuilles(*archive, structure, ctx);
  });
}

}  // namespace

QList<FeuilleLue> lireClasseur(const QByteArray& octets, bool premiereSeulement) {
  return lireParties(octets, [&](ArchiveZip& archive, const Classeur& structure, Contexte& ctx) {
    QList<FeuilleLue> feuilles;
    // Sheets that name one part share its rows: it is read once.
    std::unordered_map<QString, QList<LigneLue>> lues;
    for (const auto& f : structure.feuilles) {
      auto deja = lues.find(f.partie);
      if (deja == lues.end()) {
        PuitsLignes puits(ctx.budget);
        if (!lirePartie(archive, f.partie, ctx.budget, [&](LecteurXml& xml) { lireLignes(ctx, xml, puits); })) {
          if (premiereSeulement && feuilles.isEmpty()) illisible();
          continue;
        }
        deja = lues.emplace(f.partie, puits.prendre()).first;
      }
      feuilles.push_back({f.nom, deja->second});
      if (premiereSeulement) return feuilles;
    }
    if (feuilles.isEmpty()) illisible();
    return feuilles;
  });
}

FichierLu lireXlsx(const QByteArray& octets) {
  return lireParties(octets, [&](ArchiveZip& archive, const Classeur& structure, Contexte& ctx) {
    PuitsTable puits(ctx.budget);
    const auto& premiere = structure.feuilles.front();
    if (!lirePartie(archive, premiere.partie, ctx.budget, [&](LecteurXml& xml) { lireLignes(ctx, xml, puits); }))
      illisible();
    if (puits.vide()) throw ErreurImport(RaisonImport::vide);
    return puits.finir();
  });
}

}  // namespace tessamuro::importation

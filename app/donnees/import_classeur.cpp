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
#include <unordered_map>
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

// What one reading may build from the decompressed parts, counted before it
// is built, so that a small file that expands to much cannot cost more than
// the bounds allow: cells (placed, padded or appended, and also rows, shared
// strings and styles; a sheet or a relationship, which hold names and more,
// count as four) and characters of text (texts kept, and the one being read;
// a shared text counts once); and the elements and attributes parsed, so
// that a part of markup the reader has no use for costs time in proportion.
class Budget {
 public:
  static constexpr qint64 parFeuille = 4;

  void cellules(qint64 n) {
    cellules_ += n;
    if (cellules_ > cellulesMax) tropGros();
  }
  void balises(qint64 n) {
    balises_ += n;
    if (balises_ > balisesMax) tropGros();
  }
  void caracteres(qint64 n) {
    caracteres_ += n;
    if (caracteres_ > caracteresMax) tropGros();
  }
  // A text read and then dropped.
  void rendre(qint64 n) { caracteres_ -= n; }

 private:
  qint64 cellules_ = 0;
  qint64 caracteres_ = 0;
  qint64 balises_ = 0;
};

// Reads the part of that name with `lire`, which takes its tokens up to the
// end; false when the archive has no entry of that name. Sizes past the
// bounds give tropGros; damaged data, a wrong checksum or broken XML illisible.
template <typename Lire>
bool lirePartie(ArchiveZip& archive, const QString& nom, Budget& budget, Lire&& lire) {
  const auto* entree = archive.trouver(nom);
  if (!entree) return false;
  try {
    FluxEntree flux(archive, *entree);
    LecteurXml xml([&flux] { return flux.suivant(); },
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
      budget.caracteres(static_cast<qint64>(xml.octetsTexte().size()));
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
      budget.cellules(Budget::parFeuille);
      budget.caracteres(id.size() + cible.size() + 3);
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
        budget.cellules(Budget::parFeuille);
        budget.caracteres(nom.size());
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
        budget.cellules(1);
        chaines.push_back(nonVide(texteDe(*courante)));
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
          budget.cellules(1);
          budget.caracteres(code.size());
          formats.insert_or_assign(entier(xml.valeur("numFmtId"), -1), code);
        } else if (xml.nom() == "cellXfs" && !xfsDejaVus) {
          xfsDejaVus = true;
          profondeurXfs = xml.profondeur();
        } else if (xml.nom() == "xf" && profondeurXfs >= 0 && xml.profondeur() == profondeurXfs + 1) {
          budget.cellules(1);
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
  qint64 lus = 0;  // characters read for it, dropped once it is placed
};

// A value per slot, found by the hash of its key (type, date mark and stored
// text); a new key takes the slot of the old. No allocation, no clearing.
class ValeursRetenues {
 public:
  const Cellule* trouver(std::string_view cle) const {
    const Case& c = cases_[indice(cle)];
    return c.taille == cle.size() && std::string_view(c.cle, c.taille) == cle ? &c.valeur : nullptr;
  }
  void retenir(std::string_view cle, const Cellule& valeur) {
    Case& c = cases_[indice(cle)];
    c.taille = cle.size();
    std::memcpy(c.cle, cle.data(), cle.size());
    c.valeur = valeur;
  }

 private:
  struct Case {
    std::size_t taille = 0;  // 0: empty (a key is never empty)
    char cle[valeurRetenueMax + 2];
    Cellule valeur;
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

// The value of a number or "str" cell; a short one is built once per
// distinct stored text.
Cellule valeurPartagee(Contexte& ctx, const CelluleLue& c) {
  const bool date = c.type == 'n' && c.style >= 0 && c.style < ctx.dates.size() && ctx.dates[c.style];
  const bool retenue = c.v->size() <= valeurRetenueMax;
  char octets[valeurRetenueMax + 2];
  std::string_view cle;
  if (retenue) {
    octets[0] = c.type;
    octets[1] = date ? 'd' : '-';
    std::memcpy(octets + 2, c.v->data(), c.v->size());
    cle = std::string_view(octets, c.v->size() + 2);
    if (const Cellule* deja = ctx.valeurs.trouver(cle)) return *deja;
  }
  Cellule valeur;
  std::optional<double> x;
  if (c.type != 't') {
    x = reelSimple(*c.v);
    if (!x && !c.v->empty()) x = reel(texteDe(*c.v));
  }
  if (x) valeur = nonVide(date ? dateExcel(ctx.systeme1904, *x) : nombreExcel(*x));
  else valeur = nonVide(texteDe(*c.v));
  if (valeur) ctx.budget.caracteres(valeur->size());
  if (retenue) ctx.valeurs.retenir(cle, valeur);
  return valeur;
}

Cellule valeurCellule(Contexte& ctx, const CelluleLue& c) {
  switch (c.type) {
    case 's': {
      if (!c.v) return std::nullopt;
      bool ok = false;
      const qsizetype position =
          QByteArrayView(c.v->data(), static_cast<qsizetype>(c.v->size())).toLongLong(&ok);
      if (!ok || position < 0 || position >= ctx.chaines.size()) return std::nullopt;
      return ctx.chaines[position];
    }
    case 'i': {
      Cellule valeur = nonVide(texteDe(c.enLigne));
      if (valeur) ctx.budget.caracteres(valeur->size());
      return valeur;
    }
    case 'b': return c.v && *c.v == "1" ? QStringLiteral("1") : QStringLiteral("0");
    case 'e': return std::nullopt;
    default: return c.v ? valeurPartagee(ctx, c) : std::nullopt;
  }
}

void placer(Contexte& ctx, LigneLue& ligne, int index, Cellule valeur) {
  // A reference far along the row pads it with empty cells, which count too.
  const qsizetype ajoutees = std::max<qsizetype>(index - ligne.size(), 0) + 1;
  ctx.budget.cellules(ajoutees);
  if (ajoutees > 1) ligne.resize(index);
  ligne.push_back(std::move(valeur));
}

QList<LigneLue> lireLignes(Contexte& ctx, LecteurXml& xml) {
  QList<LigneLue> lignes;
  struct Ouverte {
    qsizetype index;
    int profondeur;
    int colonne;
  };
  QList<Ouverte> ouvertes;  // rows being read (a row inside a row stays apart)
  int profondeurCellule = -1;
  CelluleLue c;
  for (Jeton j = xml.suivant(); j != Jeton::finDocument; j = xml.suivant()) {
    if (j == Jeton::debut) {
      const auto nom = xml.nom();
      if (nom == "row") {
        ctx.budget.cellules(1);
        lignes.push_back({});
        ouvertes.push_back({lignes.size() - 1, xml.profondeur(), 0});
      } else if (nom == "c" && profondeurCellule < 0 && !ouvertes.isEmpty() &&
                 xml.profondeur() == ouvertes.back().profondeur + 1) {
        profondeurCellule = xml.profondeur();
        c.type = typeCellule(xml.valeur("t"));
        const auto r = xml.valeur("r");
        c.reference = r ? colonne(*r) : ouvertes.back().colonne;
        c.style = entier(xml.valeur("s"), -1);
        c.v.reset();
        c.enLigne.clear();
        c.lus = 0;
      } else if (profondeurCellule >= 0 && nom == "v" && xml.profondeur() == profondeurCellule + 1) {
        std::string t;
        texteElement(xml, ctx.budget, t);
        c.lus += static_cast<qint64>(t.size());
        if (!c.v) c.v = std::move(t);
      } else if (profondeurCellule >= 0 && nom == "t") {
        const std::size_t avant = c.enLigne.size();
        texteElement(xml, ctx.budget, c.enLigne);
        c.lus += static_cast<qint64>(c.enLigne.size() - avant);
      }
    } else if (j == Jeton::fin) {
      if (xml.profondeur() == profondeurCellule) {
        auto& ouverte = ouvertes.back();
        auto& ligne = lignes[ouverte.index];
        ctx.budget.rendre(c.lus);
        Cellule valeur = valeurCellule(ctx, c);
        placer(ctx, ligne, c.reference < 0 ? static_cast<int>(ligne.size()) : c.reference,
               std::move(valeur));
        ouverte.colonne = c.reference + 1;
        profondeurCellule = -1;
      } else if (!ouvertes.isEmpty() && xml.profondeur() == ouvertes.back().profondeur) {
        lignes[ouvertes.back().index].squeeze();
        ouvertes.pop_back();
      }
    }
  }
  return lignes;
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

QString nombreExcel(double x) {
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return exportation::ecrireNombre(x);
  // Fifteen significant digits, as spreadsheets show them: the noise of binary
  // storage (0.30000000000000004) goes and the number as typed (0.3) stays.
  // A number whose shortest digits are 15 or fewer is already that number;
  // most are, and between 1e-6 and 1e15 they are written as they come.
  char tampon[40];
  if (const double m = std::fabs(x); m >= 1e-6 && m < 1e15) {
    char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed).ptr;
    const char* debut = std::find_if(tampon, fin, [](char c) { return c >= '1' && c <= '9'; });
    if (std::count_if(debut, static_cast<const char*>(fin), [](char c) { return c >= '0' && c <= '9'; }) <= 15)
      return QString::fromLatin1(tampon, fin - tampon);
  }
  char* fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific).ptr;
  char* e = std::find(tampon, fin, 'e');
  const auto chiffres = std::count_if(tampon, e, [](char c) { return c >= '0' && c <= '9'; });
  if (chiffres <= 15 || !std::isfinite(x)) return exportation::ecrireNombre(x);
  fin = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific, 14).ptr;
  double arrondi = x;
  std::from_chars(tampon, fin, arrondi);
  return exportation::ecrireNombre(arrondi);
}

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

QList<FeuilleLue> lireClasseur(const QByteArray& octets, bool premiereSeulement) {
  return sansEpuiser([&] {
    std::optional<ArchiveZip> archive;
    try {
      archive.emplace(limites_import::lireZipBorne(octets));
    } catch (const ErreurTailleImport&) {
      tropGros();
    } catch (const ErreurArchive&) {
      illisible();
    }
    Budget budget;
    const Classeur structure = lireStructure(*archive, budget);
    const QList<Cellule> chaines = lireChaines(*archive, budget);
    const QList<bool> dates = lireStylesDates(*archive, budget);
    Contexte ctx{chaines, dates, structure.systeme1904, budget, {}};

    QList<FeuilleLue> feuilles;
    // Sheets that name one part share its rows: it is read once.
    std::unordered_map<QString, QList<LigneLue>> lues;
    for (const auto& f : structure.feuilles) {
      auto deja = lues.find(f.partie);
      if (deja == lues.end()) {
        QList<LigneLue> lignes;
        if (!lirePartie(*archive, f.partie, budget, [&](LecteurXml& xml) { lignes = lireLignes(ctx, xml); })) {
          if (premiereSeulement && feuilles.isEmpty()) illisible();
          continue;
        }
        deja = lues.emplace(f.partie, std::move(lignes)).first;
      }
      feuilles.push_back({f.nom, deja->second});
      if (premiereSeulement) return feuilles;
    }
    if (feuilles.isEmpty()) illisible();
    return feuilles;
  });
}

FichierLu lireXlsx(const QByteArray& octets) {
  auto feuilles = lireClasseur(octets, true);
  return sansEpuiser([&] {
    auto& lignes = feuilles.front().lignes;
    const auto pleine = [](const LigneLue& l) {
      return std::any_of(l.begin(), l.end(), [](const Cellule& c) { return c.has_value(); });
    };
    const auto entete = std::find_if(lignes.begin(), lignes.end(), pleine);
    if (entete == lignes.end()) throw ErreurImport(RaisonImport::vide);
    FichierLu lu;
    for (const auto& c : *entete) lu.entetes.push_back(c.value_or(QString()));
    lu.lignes = QList<LigneLue>(entete + 1, lignes.end());
    return lu;
  });
}

}  // namespace tessamuro::importation

#include "donnees/import_classeur.h"

#include "donnees/plan_export.h"
#include "systeme/limites_import.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace tessamuro::importation {

namespace {

using limites_import::ArchiveZip;

// The last column a worksheet can have (XFD). A reference past it would make
// a row of thousands of empty cells for nothing.
constexpr int derniereColonne = 16383;
// Empty cells added to place cells after a gap, beyond the cells actually
// read: a small file of far-apart references cannot grow into gigabytes.
constexpr qint64 margeRemplissage = 1 << 20;

[[noreturn]] void illisible() { throw ErreurImport(RaisonImport::illisible); }

// The text of one part, or none when the archive has no entry of that name.
std::optional<QString> lirePartie(ArchiveZip& archive, const QString& nom) {
  const auto* entree = archive.trouver(nom);
  if (!entree) return std::nullopt;
  QByteArray octets;
  try {
    octets = limites_import::contenuBorne(archive, *entree);
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const ErreurArchive&) {
    illisible();
  }
  QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString texte = decodeur(octets);
  if (decodeur.hasError()) illisible();
  return texte;
}

void verifier(const QXmlStreamReader& xml) {
  if (xml.hasError()) illisible();
}

QString texteElement(QXmlStreamReader& xml) {
  return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

int entier(QStringView texte, int siIllisible) {
  bool ok = false;
  const int n = texte.toInt(&ok);
  return ok ? n : siIllisible;
}

struct Classeur {
  struct Feuille {
    QString nom;
    QString partie;
  };
  QList<Feuille> feuilles;
  bool systeme1904 = false;
};

Classeur lireStructure(ArchiveZip& archive) {
  const auto texte = lirePartie(archive, QStringLiteral("xl/workbook.xml"));
  if (!texte) illisible();

  QHash<QString, QString> cibles;
  if (const auto rels = lirePartie(archive, QStringLiteral("xl/_rels/workbook.xml.rels"))) {
    QXmlStreamReader xml(*rels);
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
        const auto a = xml.attributes();
        cibles.insert(a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Target")).toString());
      }
    verifier(xml);
  }

  Classeur c;
  bool prDejaVu = false;
  QXmlStreamReader xml(*texte);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == u"sheet") {
      QString id;
      for (const auto& attribut : a)
        if (attribut.name() == u"id") {
          id = attribut.value().toString();
          break;
        }
      const QString cible = cibles.value(id);
      if (cible.isEmpty()) continue;
      const QString partie =
          cible.startsWith(u'/') ? cible.mid(1) : QStringLiteral("xl/") + cible;
      c.feuilles.push_back({a.value(QLatin1String("name")).toString(), partie});
    } else if (xml.name() == u"workbookPr" && !prDejaVu) {
      prDejaVu = true;
      // An XML boolean: "true" says the same as "1".
      const auto v = a.value(QLatin1String("date1904"));
      c.systeme1904 = v == u"1" || v == u"true";
    }
  }
  verifier(xml);
  if (c.feuilles.isEmpty())
    c.feuilles.push_back({QString(), QStringLiteral("xl/worksheets/sheet1.xml")});
  return c;
}

QStringList lireChaines(ArchiveZip& archive) {
  QStringList chaines;
  const auto texte = lirePartie(archive, QStringLiteral("xl/sharedStrings.xml"));
  if (!texte) return chaines;
  QXmlStreamReader xml(*texte);
  std::optional<QString> courante;
  while (!xml.atEnd()) {
    const auto jeton = xml.readNext();
    if (jeton == QXmlStreamReader::StartElement) {
      if (xml.name() == u"si") courante = QString();
      else if (xml.name() == u"t" && courante) *courante += texteElement(xml);
    } else if (jeton == QXmlStreamReader::EndElement && xml.name() == u"si" && courante) {
      chaines.push_back(std::move(*courante));
      courante.reset();
    }
  }
  verifier(xml);
  return chaines;
}

bool identifiantDate(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// For each cell style, whether it shows a date.
QList<bool> lireStylesDates(ArchiveZip& archive) {
  QList<bool> marques;
  const auto texte = lirePartie(archive, QStringLiteral("xl/styles.xml"));
  if (!texte) return marques;
  QHash<int, QString> formats;
  QList<int> identifiants;
  QXmlStreamReader xml(*texte);
  int profondeur = 0;
  int profondeurXfs = -1;  // depth of the first cellXfs while inside it
  bool xfsDejaVus = false;
  while (!xml.atEnd()) {
    const auto jeton = xml.readNext();
    if (jeton == QXmlStreamReader::StartElement) {
      ++profondeur;
      const auto a = xml.attributes();
      if (xml.name() == u"numFmt") {
        formats.insert(entier(a.value(QLatin1String("numFmtId")), -1), a.value(QLatin1String("formatCode")).toString());
      } else if (xml.name() == u"cellXfs" && !xfsDejaVus) {
        xfsDejaVus = true;
        profondeurXfs = profondeur;
      } else if (xml.name() == u"xf" && profondeurXfs >= 0 && profondeur == profondeurXfs + 1) {
        identifiants.push_back(entier(a.value(QLatin1String("numFmtId")), 0));
      }
    } else if (jeton == QXmlStreamReader::EndElement) {
      if (profondeur == profondeurXfs) profondeurXfs = -1;
      --profondeur;
    }
  }
  verifier(xml);
  marques.reserve(identifiants.size());
  for (const int id : identifiants) {
    const auto format = formats.constFind(id);
    marques.push_back(identifiantDate(id) ||
                      (format != formats.constEnd() && formatDeDate(*format)));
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

struct Contexte {
  const QStringList& chaines;
  const QList<bool>& dates;
  bool systeme1904;
  qint64 cellulesLues = 0;
  qint64 remplissage = 0;
};

Cellule valeurCellule(const Contexte& ctx, QStringView type, const std::optional<QString>& v,
                      const QString& texteEnLigne, int style) {
  QString valeur;
  if (type == u"s") {
    if (!v) return std::nullopt;
    bool ok = false;
    const qsizetype position = v->toLongLong(&ok);
    if (!ok || position < 0 || position >= ctx.chaines.size()) return std::nullopt;
    valeur = ctx.chaines[position];
  } else if (type == u"inlineStr") {
    valeur = texteEnLigne;
  } else if (type == u"b") {
    valeur = v && *v == u"1" ? QStringLiteral("1") : QStringLiteral("0");
  } else if (type == u"e") {
    return std::nullopt;
  } else if (type == u"str") {
    if (!v) return std::nullopt;
    valeur = *v;
  } else {
    if (!v) return std::nullopt;
    if (const auto x = reel(*v)) {
      const bool date = style >= 0 && style < ctx.dates.size() && ctx.dates[style];
      valeur = date ? dateExcel(ctx.systeme1904, *x) : nombreExcel(*x);
    } else {
      valeur = *v;
    }
  }
  valeur = valeur.trimmed();
  if (valeur.isEmpty()) return std::nullopt;
  return valeur;
}

void placer(Contexte& ctx, LigneLue& ligne, int index, Cellule valeur) {
  ++ctx.cellulesLues;
  if (index > ligne.size()) {
    ctx.remplissage += index - ligne.size();
    if (ctx.remplissage > ctx.cellulesLues + margeRemplissage)
      throw ErreurImport(RaisonImport::tropGros);
    ligne.resize(index);
  }
  ligne.push_back(std::move(valeur));
}

QList<LigneLue> lireLignes(Contexte& ctx, const QString& texte) {
  QList<LigneLue> lignes;
  struct Ouverte {
    qsizetype index;
    int profondeur;
    int colonne;
  };
  QList<Ouverte> ouvertes;  // rows being read (a row inside a row stays apart)
  QXmlStreamReader xml(texte);
  int profondeur = 0;
  int profondeurCellule = -1;
  QString type;
  int reference = 0, style = -1;
  std::optional<QString> v;
  QString texteEnLigne;
  while (!xml.atEnd()) {
    const auto jeton = xml.readNext();
    if (jeton == QXmlStreamReader::StartElement) {
      ++profondeur;
      const auto nom = xml.name();
      if (nom == u"row") {
        lignes.push_back({});
        ouvertes.push_back({lignes.size() - 1, profondeur, 0});
      } else if (nom == u"c" && profondeurCellule < 0 && !ouvertes.isEmpty() &&
                 profondeur == ouvertes.back().profondeur + 1) {
        const auto a = xml.attributes();
        profondeurCellule = profondeur;
        type = a.value(QLatin1String("t")).toString();
        reference = a.hasAttribute(QLatin1String("r")) ? colonne(a.value(QLatin1String("r")).toString())
                                         : ouvertes.back().colonne;
        style = entier(a.value(QLatin1String("s")), -1);
        v.reset();
        texteEnLigne.clear();
      } else if (profondeurCellule >= 0 && nom == u"v" && profondeur == profondeurCellule + 1) {
        const QString t = texteElement(xml);
        --profondeur;
        if (!v) v = t;
      } else if (profondeurCellule >= 0 && nom == u"t") {
        texteEnLigne += texteElement(xml);
        --profondeur;
      }
    } else if (jeton == QXmlStreamReader::EndElement) {
      if (profondeur == profondeurCellule) {
        auto& ouverte = ouvertes.back();
        auto& ligne = lignes[ouverte.index];
        Cellule valeur = valeurCellule(ctx, type, v, texteEnLigne, style);
        placer(ctx, ligne, reference < 0 ? static_cast<int>(ligne.size()) : reference,
               std::move(valeur));
        ouverte.colonne = reference + 1;
        profondeurCellule = -1;
      } else if (!ouvertes.isEmpty() && profondeur == ouvertes.back().profondeur) {
        ouvertes.pop_back();
      }
      --profondeur;
    }
  }
  verifier(xml);
  return lignes;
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

int colonne(const QString& reference) {
  int n = 0;
  qsizetype i = 0;
  for (; i < reference.size(); ++i) {
    const char16_t c = reference[i].unicode();
    int chiffre;
    if (c >= 'A' && c <= 'Z') chiffre = c - 'A' + 1;
    else if (c >= 'a' && c <= 'z') chiffre = c - 'a' + 1;
    else break;
    n = n * 26 + chiffre;
    if (n > derniereColonne + 1) return -1;
  }
  return n - 1;
}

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
  std::optional<ArchiveZip> archive;
  try {
    archive.emplace(limites_import::lireZipBorne(octets));
  } catch (const ErreurTailleImport&) {
    throw ErreurImport(RaisonImport::tropGros);
  } catch (const ErreurArchive&) {
    illisible();
  }
  const Classeur structure = lireStructure(*archive);
  const QStringList chaines = lireChaines(*archive);
  const QList<bool> dates = lireStylesDates(*archive);
  Contexte ctx{chaines, dates, structure.systeme1904};

  QList<FeuilleLue> feuilles;
  for (const auto& f : structure.feuilles) {
    const auto texte = lirePartie(*archive, f.partie);
    if (!texte) {
      if (premiereSeulement && feuilles.isEmpty()) illisible();
      continue;
    }
    feuilles.push_back({f.nom, lireLignes(ctx, *texte)});
    if (premiereSeulement) return feuilles;
  }
  if (feuilles.isEmpty()) illisible();
  return feuilles;
}

FichierLu lireXlsx(const QByteArray& octets) {
  auto feuilles = lireClasseur(octets, true);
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
}

}  // namespace tessamuro::importation

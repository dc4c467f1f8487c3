/*
 * Writes a workbook as a zip of XML parts. Two routes lead to paquet(): ecrireClasseur() renders
 * lists of cells sheet by sheet, while exporterXlsx() sends the data through feuilleDonnees(),
 * which writes blocks of rows in parallel straight to UTF-8, and only the dictionary through lists
 * of cells. Both use the same row and cell templates, which reach the two output types through the
 * `ajouter` overloads. A sheet is known by its position, counted from 1, and that number ties
 * together the content types, the workbook, the relationships and the part names.
 */
#include "donnees/export_classeur.h"

#include "systeme/ecriture_zip.h"
#include "systeme/parallele.h"
#include "systeme/textes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessamuro::exportation {

namespace {

const QString declaration =
    QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString nsPrincipal =
    QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString nsRelations =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString nsDocument =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The most characters a spreadsheet cell holds; longer texts are cut in ecrireCellule.
constexpr qsizetype limiteCellule = 32767;
// In bytes of XML, 4,194,304: above it paquet() asks for the fastest compression.
constexpr qsizetype kGrandeFeuille = 4 * 1024 * 1024;

// Text for element content and attribute values. Control characters other
// than tab and line ends are not allowed in XML 1.0: a space takes their place.
QString echapper(const QString& texte) {
  // One pass over the source, so the "&" of an entity just written is not escaped again.
  QString r;
  r.reserve(texte.size() + 16);
  for (const QChar c : texte) {
    const char16_t u = c.unicode();
    switch (u) {
      case '&': r += QLatin1String("&amp;"); break;
      case '<': r += QLatin1String("&lt;"); break;
      case '>': r += QLatin1String("&gt;"); break;
      case '"': r += QLatin1String("&quot;"); break;
      default:
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
          r += QLatin1Char(' ');
        else
          r += c;
    }
  }
  return r;
}

// Called once ecrireCellule has dealt with numbers, dates and absent values, so only texts and
// booleans matter here; a boolean is written as a word, not as a boolean cell.
QString texteDe(const CelluleClasseur& cellule) {
  if (auto* t = std::get_if<QString>(&cellule)) return *t;
  if (auto* b = std::get_if<bool>(&cellule)) return *b ? QStringLiteral("true") : QStringLiteral("false");
  return {};
}

QString contentTypes(qsizetype nombreFeuilles) {
  QString x = declaration +
              QStringLiteral(R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                             R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                             R"(<Default Extension="xml" ContentType="application/xml"/>)"
                             R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)");
  // Part names must be the ones paquet() gives the sheets: sheet1.xml, sheet2.xml and so on.
  for (qsizetype n = 1; n <= nombreFeuilles; ++n)
    x += QStringLiteral(R"(<Override PartName="/xl/worksheets/sheet%1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)")
             .arg(n);
  x += QStringLiteral(R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                      "</Types>");
  return x;
}

QString relationsPaquet() {
  return declaration + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" Type="%2/officeDocument" Target="xl/workbook.xml"/></Relationships>)")
                           .arg(nsRelations, nsDocument);
}

QString classeur(const QList<FeuilleClasseur>& feuilles) {
  QString x = declaration + QStringLiteral(R"(<workbook xmlns="%1" xmlns:r="%2"><sheets>)")
                                .arg(nsPrincipal, nsDocument);
  // The one number fills both sheetId and r:id, and rId1, rId2… must lead to the same sheets in
  // relationsClasseur.
  for (qsizetype n = 1; n <= feuilles.size(); ++n)
    x += QStringLiteral(R"(<sheet name="%1" sheetId="%2" r:id="rId%2"/>)")
             .arg(echapper(nomDeFeuille(feuilles[n - 1].nom)))
             .arg(n);
  return x + QStringLiteral("</sheets></workbook>");
}

QString relationsClasseur(qsizetype nombreFeuilles) {
  QString x = declaration + QStringLiteral(R"(<Relationships xmlns="%1">)").arg(nsRelations);
  for (qsizetype n = 1; n <= nombreFeuilles; ++n)
    x += QStringLiteral(R"(<Relationship Id="rId%1" Type="%2/worksheet" Target="worksheets/sheet%1.xml"/>)")
             .arg(n)
             .arg(nsDocument);
  // Styles take the first number after the sheets, to leave rId1 to rIdN to them: with two sheets,
  // styles are rId3.
  x += QStringLiteral(R"(<Relationship Id="rId%1" Type="%2/styles" Target="styles.xml"/>)")
           .arg(nombreFeuilles + 1)
           .arg(nsDocument);
  return x + QStringLiteral("</Relationships>");
}

// Cells refer to the three cellXfs by position: 0 plain, 1 bold for the header, 2 the built-in
// date format 14. ecrireCellule writes s="1" and s="2" as literals, so a new format goes at the
// end, with the count raised.
QString styles() {
  return declaration +
         QStringLiteral(R"(<styleSheet xmlns="%1">)").arg(nsPrincipal) +
         QStringLiteral(
             R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
             R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
             R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
             R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
             R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
             R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
             R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
             R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
             R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
             R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
             "</styleSheet>");
}

// Sheet XML is written to a QString (small sheets) or straight to UTF-8 bytes
// (the data sheet of an export): the same markup through these overloads.
void ajouter(QString& x, QLatin1StringView ascii) { x += ascii; }
void ajouter(QByteArray& x, QLatin1StringView ascii) { x.append(ascii.data(), ascii.size()); }
void ajouter(QString& x, qint64 n) { x += QString::number(n); }
void ajouter(QByteArray& x, qint64 n) {
  // Room enough: the longest value, -9223372036854775808, takes 20 characters.
  char tampon[24];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, n).ptr;
  x.append(tampon, fin - tampon);
}
void ajouterNombre(QString& x, double r) { x += ecrireNombre(r); }
void ajouterNombre(QByteArray& x, double r) { x += ecrireNombre(r).toLatin1(); }
void ajouterTexte(QString& x, const QString& t) { x += echapper(t); }
void ajouterTexte(QByteArray& x, const QString& t) {
  // ASCII text is escaped byte by byte; any other goes through the one escaper.
  for (const QChar c : t)
    if (c.unicode() >= 0x80) {
      x += echapper(t).toUtf8();
      return;
    }
  for (const QChar c : t) {
    // Every character is below 0x80 by now, so the cast loses nothing and `u` is not negative even
    // where char is signed; u < 0x20 therefore catches control characters only. The replacements
    // must stay the same as those of echapper.
    const char u = static_cast<char>(c.unicode());
    switch (u) {
      case '&': x += "&amp;"; break;
      case '<': x += "&lt;"; break;
      case '>': x += "&gt;"; break;
      case '"': x += "&quot;"; break;
      default: x += (u < 0x20 && u != '\t' && u != '\n' && u != '\r') ? ' ' : u;
    }
  }
}

// The opening of a cell element: <c r="B7"
template <typename Sortie, typename Nom>
void ouvrirCellule(Sortie& x, const Nom& colonne, const Nom& ligne) {
  // The tag is left open: the caller adds its style or type attributes and then the ">".
  ajouter(x, QLatin1StringView("<c r=\""));
  x += colonne;
  x += ligne;
  ajouter(x, QLatin1StringView("\""));
}

// An absent value writes nothing at all, which shifts no neighbour since each cell carries its own
// reference. Dates, integers and reals become numeric cells; what remains is a text or a boolean.
// Only that last branch looks at premiereLigne, so a number in the first row would not be bold.
template <typename Sortie, typename Nom>
void ecrireCellule(Sortie& x, const CelluleClasseur& cellule, const Nom& colonne, const Nom& ligne,
                   bool premiereLigne) {
  if (std::holds_alternative<std::monostate>(cellule)) return;
  if (auto* d = std::get_if<QDate>(&cellule)) {
    // An invalid date has no serial number, so it leaves no cell, like an absent value.
    if (!d->isValid()) return;
    ouvrirCellule(x, colonne, ligne);
    // Without style 2 the serial number would show as a plain number.
    ajouter(x, QLatin1StringView(" s=\"2\"><v>"));
    ajouter(x, serieDate(*d));
    ajouter(x, QLatin1StringView("</v></c>"));
    return;
  }
  if (auto* n = std::get_if<qint64>(&cellule)) {
    ouvrirCellule(x, colonne, ligne);
    ajouter(x, QLatin1StringView("><v>"));
    ajouter(x, *n);
    ajouter(x, QLatin1StringView("</v></c>"));
    return;
  }
  if (auto* r = std::get_if<double>(&cellule)) {
    // No spreadsheet holds an infinite or undefined number: such a value has
    // no cell rather than one that breaks the file.
    if (!std::isfinite(*r)) return;
    ouvrirCellule(x, colonne, ligne);
    ajouter(x, QLatin1StringView("><v>"));
    ajouterNombre(x, *r);
    ajouter(x, QLatin1StringView("</v></c>"));
    return;
  }
  ouvrirCellule(x, colonne, ligne);
  // The text sits in the cell itself, so the package needs no shared string table.
  ajouter(x, QLatin1StringView(" t=\"inlineStr\""));
  if (premiereLigne) ajouter(x, QLatin1StringView(" s=\"1\""));
  ajouter(x, QLatin1StringView("><is><t xml:space=\"preserve\">"));
  // Cut first, escaped after: the limit then applies to the text and not to its entities, and an
  // "&amp;" cannot be split.
  ajouterTexte(x, textes::debut(texteDe(cellule), limiteCellule));
  ajouter(x, QLatin1StringView("</t></is></c>"));
}

// `i` counts from 0 and sheet rows from 1. `colonnes` must hold at least `largeur` names, of the
// same string type as the output. Row 0 is taken as the header.
template <typename Sortie, typename Nom>
void ecrireLigne(Sortie& x, qsizetype i, const QList<Nom>& colonnes, const auto& cellule,
                 qsizetype largeur) {
  // Made once, then used for the row and for the reference of each of its cells.
  Nom numero;
  if constexpr (std::is_same_v<Nom, QString>) numero = QString::number(i + 1);
  else numero = QByteArray::number(i + 1);
  ajouter(x, QLatin1StringView("<row r=\""));
  x += numero;
  ajouter(x, QLatin1StringView("\">"));
  for (qsizetype j = 0; j < largeur; ++j) ecrireCellule(x, cellule(j), colonnes[j], numero, i == 0);
  ajouter(x, QLatin1StringView("</row>"));
}

// Built from `declaration` and nsPrincipal, so it must stay below them: constants of one file are
// initialised in the order they are written. The pane keeps the header row in view while the rest
// scrolls.
const QString debutFeuille = declaration +
    QStringLiteral(R"(<worksheet xmlns="%1"><sheetViews><sheetView workbookViewId="0">)"
                   R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
                   "</sheetView></sheetViews><sheetData>")
        .arg(nsPrincipal);
const QString finFeuille = QStringLiteral("</sheetData></worksheet>");

}  // namespace

// Base 26 without a zero digit, hence the n - 1 at each step. Column 25 gives "Z". For column 26,
// n is 27: 26 % 26 gives "A", then n becomes 1 and gives another "A", so "AA". Column 701 gives
// "ZZ" and 702 "AAA".
QString lettres(qsizetype colonne) {
  QString r;
  for (qsizetype n = colonne + 1; n > 0; n = (n - 1) / 26)
    r.prepend(QChar(u'A' + static_cast<char16_t>((n - 1) % 26)));
  return r;
}

QString nomDeFeuille(const QString& nom) {
  QString r = nom;
  for (QChar& c : r)
    if (QStringView(u"[]:*?/\\").contains(c)) c = u' ';
  r = r.trimmed();
  if (r.isEmpty()) return QStringLiteral("Feuille");
  return textes::debut(r, 31);
}

// Spreadsheets count a 29 February 1900 that never was; starting from 30 December 1899 makes up
// for it from 1 March 1900 on, which is day 61. 1 January 2000 gives 36526.
qint64 serieDate(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

QString feuille(const QList<QList<CelluleClasseur>>& lignes) {
  QString x = debutFeuille;
  // Column letters made once for the widest row.
  qsizetype largeur = 0;
  // Rows may differ in length; each is written at its own width, without filling cells.
  for (const auto& ligne : lignes) largeur = std::max(largeur, ligne.size());
  QStringList colonnes;
  colonnes.reserve(largeur);
  for (qsizetype j = 0; j < largeur; ++j) colonnes << lettres(j);
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    const auto& ligne = lignes[i];
    ecrireLigne(x, i, colonnes, [&](qsizetype j) -> const CelluleClasseur& { return ligne[j]; },
                ligne.size());
  }
  return x + finFeuille;
}

namespace {

// The value keeps its type, so a number or a date stays one in the sheet.
CelluleClasseur versCellule(const ValeurExport& v) {
  return std::visit(
      [](const auto& x) -> CelluleClasseur {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return std::monostate{};
        else return x;
      },
      v);
}

// The package around sheet parts already written, in order.
QByteArray paquet(const QList<FeuilleClasseur>& feuilles, std::vector<QByteArray> parties) {
  // `parties` must be in the order of `feuilles`, which serves here only for the names and the
  // number of sheets; their cell lists are not read.
  std::vector<ecriture_zip::EntreeAEcrire> entrees;
  entrees.push_back({QStringLiteral("[Content_Types].xml"), contentTypes(feuilles.size()).toUtf8()});
  entrees.push_back({QStringLiteral("_rels/.rels"), relationsPaquet().toUtf8()});
  entrees.push_back({QStringLiteral("xl/workbook.xml"), classeur(feuilles).toUtf8()});
  entrees.push_back(
      {QStringLiteral("xl/_rels/workbook.xml.rels"), relationsClasseur(feuilles.size()).toUtf8()});
  entrees.push_back({QStringLiteral("xl/styles.xml"), styles().toUtf8()});
  for (std::size_t n = 1; n <= parties.size(); ++n) {
    // Moved out, not copied, so a large sheet is held once. Its size is read before it is moved on
    // into the entry.
    QByteArray partie = std::move(parties[n - 1]);
    // The data sheet of a large survey: long repetitive XML that zlib's
    // fastest level deflates several times faster, for a file about a third
    // bigger. Small sheets keep the default level.
    const int niveau = partie.size() > kGrandeFeuille ? 1 : 0;
    entrees.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), std::move(partie), niveau});
  }
  return ecriture_zip::ecrireZip(entrees);
}

}  // namespace

// Sheet row 0 holds the column names and row i the data row i - 1. `plan` and `colonnes` are only
// read by the threads, and each block has its own buffer in `parties`, so no lock is needed.
QByteArray feuilleDonnees(const PlanExport& plan, bool enClair) {
  const qsizetype largeur = plan.colonnes.size();
  QByteArrayList colonnes;
  colonnes.reserve(largeur);
  for (qsizetype j = 0; j < largeur; ++j) colonnes << lettres(j).toLatin1();
  // Rows in blocks on a few threads, each block straight to UTF-8, then
  // joined in order: no cell list and no text of the whole sheet.
  constexpr qsizetype kBloc = 2048;
  const qsizetype lignes = plan.nombreLignes + 1;
  // Rounded up: 4096 data rows and the header make 4097 rows, so (4097 + 2047) / 2048 = 3 blocks,
  // the last with a single row. The header means there is at least one block even without data.
  const auto blocs = static_cast<std::size_t>((lignes + kBloc - 1) / kBloc);
  std::vector<QByteArray> parties(blocs);
  parallele::enParallele(blocs, [&](std::size_t b) {
    QByteArray& x = parties[b];
    const qsizetype debut = static_cast<qsizetype>(b) * kBloc;
    const qsizetype fin = std::min(lignes, debut + kBloc);
    // About 40 bytes a cell, a guess that only saves reallocations; the buffer still grows if the
    // texts are longer.
    x.reserve((fin - debut) * largeur * 40);
    for (qsizetype i = debut; i < fin; ++i) {
      if (i == 0) {
        ecrireLigne(x, 0, colonnes, [&](qsizetype j) { return CelluleClasseur(plan.colonnes[j].nom); },
                    largeur);
        continue;
      }
      ecrireLigne(
          x, i, colonnes,
          [&](qsizetype j) {
            const ColonneExport& c = plan.colonnes[j];
            // A column with fewer values than the plan has rows leaves its last cells out instead
            // of being read past its end.
            return i - 1 < c.valeurs.size() ? versCellule(c.lisible(c.valeurs[i - 1], enClair))
                                            : CelluleClasseur{};
          },
          largeur);
    }
  });
  QByteArray x = debutFeuille.toUtf8();
  // The exact final size, so joining the blocks does not reallocate.
  qsizetype taille = x.size() + finFeuille.size();
  for (const auto& p : parties) taille += p.size();
  x.reserve(taille);
  for (auto& p : parties) {
    x += p;
    // Each block is released once copied, so that the blocks and the joined sheet are not both
    // held whole.
    p = QByteArray();
  }
  return x += finFeuille.toUtf8();
}

QByteArray ecrireClasseur(const QList<FeuilleClasseur>& feuilles) {
  std::vector<QByteArray> parties;
  // Each sheet exists as a whole QString before its conversion, which suits small sheets; the
  // large data sheet of an export goes through feuilleDonnees instead.
  for (const auto& f : feuilles) parties.push_back(feuille(f.lignes).toUtf8());
  return paquet(feuilles, std::move(parties));
}

QByteArray exporterXlsx(const PlanExport& plan, bool enClair, const MotsExport& mots) {
  // Only the name matters: this sheet's rows come from feuilleDonnees, not from this empty list.
  FeuilleClasseur donnees{mots.donnees, {}};

  FeuilleClasseur dictionnaire{mots.dictionnaire, {}};
  dictionnaire.lignes.push_back(
      {mots.variable, mots.libelle, mots.type, mots.code, mots.modalite, mots.nonReponse});
  for (const auto& colonne : plan.colonnes) {
    // One row of three cells for the column, then one for each of its labels, with name, two
    // blanks, code and label. A column with labels 0 and 1 takes three rows.
    dictionnaire.lignes.push_back({colonne.nom, colonne.libelle, mots.genre(colonne.genre)});
    for (const auto& l : colonne.libelles) {
      QList<CelluleClasseur> ligne{colonne.nom, std::monostate{}, std::monostate{},
                                   versCellule(l.code), l.libelle};
      // The sixth cell exists only for a non-response; other rows stop at the fifth.
      for (const auto& m : colonne.manquantes)
        if (memeValeur(m, l.code)) {
          ligne.push_back(mots.oui);
          break;
        }
      dictionnaire.lignes.push_back(std::move(ligne));
    }
  }
  const QList<FeuilleClasseur> feuilles{donnees, dictionnaire};
  std::vector<QByteArray> parties;
  // Data first, dictionary second, as in `feuilles`: swapped, each sheet would appear under the
  // other's name.
  parties.push_back(feuilleDonnees(plan, enClair));
  parties.push_back(feuille(dictionnaire.lignes).toUtf8());
  return paquet(feuilles, std::move(parties));
}

}  // namespace tessamuro::exportation

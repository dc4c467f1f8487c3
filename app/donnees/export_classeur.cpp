#include "donnees/export_classeur.h"

#include "systeme/ecriture_zip.h"
#include "systeme/textes.h"

#include <algorithm>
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

constexpr qsizetype limiteCellule = 32767;
constexpr qsizetype kGrandeFeuille = 4 * 1024 * 1024;

// Text for element content and attribute values. Control characters other
// than tab and line ends are not allowed in XML 1.0: a space takes their place.
QString echapper(const QString& texte) {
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
  x += QStringLiteral(R"(<Relationship Id="rId%1" Type="%2/styles" Target="styles.xml"/>)")
           .arg(nombreFeuilles + 1)
           .arg(nsDocument);
  return x + QStringLiteral("</Relationships>");
}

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

// The opening of a cell element: <c r="B7"
void ouvrirCellule(QString& x, QStringView colonne, QStringView ligne) {
  x += u"<c r=\"";
  x += colonne;
  x += ligne;
  x += u'"';
}

void ecrireCellule(QString& x, const CelluleClasseur& cellule, QStringView colonne, QStringView ligne,
                   bool premiereLigne) {
  if (std::holds_alternative<std::monostate>(cellule)) return;
  if (auto* d = std::get_if<QDate>(&cellule)) {
    if (!d->isValid()) return;
    ouvrirCellule(x, colonne, ligne);
    x += u" s=\"2\"><v>";
    x += QString::number(serieDate(*d));
    x += u"</v></c>";
    return;
  }
  if (auto* n = std::get_if<qint64>(&cellule)) {
    ouvrirCellule(x, colonne, ligne);
    x += u"><v>";
    x += ecrireNombre(*n);
    x += u"</v></c>";
    return;
  }
  if (auto* r = std::get_if<double>(&cellule)) {
    // No spreadsheet holds an infinite or undefined number: such a value has
    // no cell rather than one that breaks the file.
    if (!std::isfinite(*r)) return;
    ouvrirCellule(x, colonne, ligne);
    x += u"><v>";
    x += ecrireNombre(*r);
    x += u"</v></c>";
    return;
  }
  ouvrirCellule(x, colonne, ligne);
  x += u" t=\"inlineStr\"";
  if (premiereLigne) x += u" s=\"1\"";
  x += u"><is><t xml:space=\"preserve\">";
  x += echapper(textes::debut(texteDe(cellule), limiteCellule));
  x += u"</t></is></c>";
}

}  // namespace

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

qint64 serieDate(const QDate& date) { return QDate(1899, 12, 30).daysTo(date); }

QString feuille(const QList<QList<CelluleClasseur>>& lignes) {
  QString x = declaration +
              QStringLiteral(R"(<worksheet xmlns="%1"><sheetViews><sheetView workbookViewId="0">)"
                             R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
                             "</sheetView></sheetViews><sheetData>")
                  .arg(nsPrincipal);
  // Column letters made once for the widest row.
  qsizetype largeur = 0;
  for (const auto& ligne : lignes) largeur = std::max(largeur, ligne.size());
  QStringList colonnes;
  colonnes.reserve(largeur);
  for (qsizetype j = 0; j < largeur; ++j) colonnes << lettres(j);
  for (qsizetype i = 0; i < lignes.size(); ++i) {
    const QString numero = QString::number(i + 1);
    x += u"<row r=\"";
    x += numero;
    x += u"\">";
    const auto& ligne = lignes[i];
    for (qsizetype j = 0; j < ligne.size(); ++j) ecrireCellule(x, ligne[j], colonnes[j], numero, i == 0);
    x += u"</row>";
  }
  return x + QStringLiteral("</sheetData></worksheet>");
}

QByteArray ecrireClasseur(const QList<FeuilleClasseur>& feuilles) {
  std::vector<ecriture_zip::EntreeAEcrire> entrees;
  entrees.push_back({QStringLiteral("[Content_Types].xml"), contentTypes(feuilles.size()).toUtf8()});
  entrees.push_back({QStringLiteral("_rels/.rels"), relationsPaquet().toUtf8()});
  entrees.push_back({QStringLiteral("xl/workbook.xml"), classeur(feuilles).toUtf8()});
  entrees.push_back(
      {QStringLiteral("xl/_rels/workbook.xml.rels"), relationsClasseur(feuilles.size()).toUtf8()});
  entrees.push_back({QStringLiteral("xl/styles.xml"), styles().toUtf8()});
  for (qsizetype n = 1; n <= feuilles.size(); ++n) {
    QByteArray partie = feuille(feuilles[n - 1].lignes).toUtf8();
    // The data sheet of a large survey: long repetitive XML that zlib's
    // fastest level deflates several times faster, for a file about a third
    // bigger. Small sheets keep the default level.
    const int niveau = partie.size() > kGrandeFeuille ? 1 : 0;
    entrees.push_back({QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), std::move(partie), niveau});
  }
  return ecriture_zip::ecrireZip(entrees);
}

namespace {

CelluleClasseur versCellule(const ValeurExport& v) {
  return std::visit(
      [](const auto& x) -> CelluleClasseur {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return std::monostate{};
        else return x;
      },
      v);
}

}  // namespace

QByteArray exporterXlsx(const PlanExport& plan, bool enClair, const MotsExport& mots) {
  FeuilleClasseur donnees{mots.donnees, {}};
  QList<CelluleClasseur> entetes;
  for (const auto& colonne : plan.colonnes) entetes.push_back(colonne.nom);
  donnees.lignes.push_back(std::move(entetes));
  for (qsizetype i = 0; i < plan.nombreLignes; ++i) {
    QList<CelluleClasseur> ligne;
    ligne.reserve(plan.colonnes.size());
    for (const auto& colonne : plan.colonnes) {
      const ValeurExport v = i < colonne.valeurs.size() ? colonne.valeurs[i] : ValeurExport{};
      ligne.push_back(versCellule(colonne.lisible(v, enClair)));
    }
    donnees.lignes.push_back(std::move(ligne));
  }

  FeuilleClasseur dictionnaire{mots.dictionnaire, {}};
  dictionnaire.lignes.push_back(
      {mots.variable, mots.libelle, mots.type, mots.code, mots.modalite, mots.nonReponse});
  for (const auto& colonne : plan.colonnes) {
    dictionnaire.lignes.push_back({colonne.nom, colonne.libelle, mots.genre(colonne.genre)});
    for (const auto& l : colonne.libelles) {
      QList<CelluleClasseur> ligne{colonne.nom, std::monostate{}, std::monostate{},
                                   versCellule(l.code), l.libelle};
      for (const auto& m : colonne.manquantes)
        if (memeValeur(m, l.code)) {
          ligne.push_back(mots.oui);
          break;
        }
      dictionnaire.lignes.push_back(std::move(ligne));
    }
  }
  return ecrireClasseur({donnees, dictionnaire});
}

}  // namespace tessamuro::exportation

#include "questionnaire/decoupe_pdf.h"

#include "questionnaire/mise_en_page.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace tessamuro::decoupe_pdf {

namespace {

[[noreturn]] void refuser() { throw mise_en_page::ErreurMiseEnPage("Le document PDF n'a pas la forme attendue."); }

// One object of the file: its dictionary part (where its references are)
// and the rest (stream data, copied as it is), without the "n 0 obj" line.
struct Objet {
  QByteArray entete;
  QByteArray reste;
};

const QRegularExpression& reference() {
  static const QRegularExpression r(QStringLiteral("(\\d+) 0 R\\b"));
  return r;
}

std::vector<int> references(const QByteArray& entete) {
  std::vector<int> r;
  auto it = reference().globalMatch(QString::fromLatin1(entete));
  while (it.hasNext()) r.push_back(it.next().captured(1).toInt());
  return r;
}

int entier(const QByteArray& texte, const char* motif) {
  const QRegularExpression e(QString::fromLatin1(motif));
  const auto m = e.match(QString::fromLatin1(texte));
  if (!m.hasMatch()) refuser();
  return m.captured(1).toInt();
}

// The file's objects by number, read through its cross-reference table.
std::map<int, Objet> lireObjets(const QByteArray& pdf, int& info, int& racine) {
  const qsizetype debutRef = pdf.lastIndexOf("startxref");
  if (debutRef < 0) refuser();
  const qsizetype xref = pdf.mid(debutRef + 9, 32).trimmed().split('\n').value(0).trimmed().toLongLong();
  if (xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref")) refuser();
  const qsizetype finTable = pdf.indexOf("trailer", xref);
  if (finTable < 0) refuser();
  const QList<QByteArray> lignes = pdf.mid(xref, finTable - xref).split('\n');
  if (lignes.size() < 2) refuser();
  const QList<QByteArray> tete = lignes[1].trimmed().split(' ');
  if (tete.size() != 2 || tete[0] != "0") refuser();
  const int nombre = tete[1].toInt();
  std::vector<std::pair<qsizetype, int>> positions;
  for (int n = 1; n < nombre; ++n) {
    const QByteArray e = lignes.value(2 + n).trimmed();
    if (e.endsWith('n')) positions.push_back({e.left(10).toLongLong(), n});
  }
  std::sort(positions.begin(), positions.end());
  std::map<int, Objet> objets;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const auto [debut, n] = positions[i];
    const qsizetype fin = i + 1 < positions.size() ? positions[i + 1].first : xref;
    const QByteArray corps = pdf.mid(debut, fin - debut);
    const QByteArray tete = QByteArray::number(n) + " 0 obj\n";
    if (!corps.startsWith(tete)) refuser();
    Objet o;
    const QByteArray contenu = corps.mid(tete.size());
    const qsizetype flux = contenu.indexOf(">>\nstream\n");
    o.entete = flux < 0 ? contenu : contenu.left(flux + 3);
    o.reste = flux < 0 ? QByteArray() : contenu.mid(flux + 3);
    objets.emplace(n, std::move(o));
  }
  const QByteArray fin = pdf.mid(finTable);
  info = entier(fin, "/Info (\\d+) 0 R");
  racine = entier(fin, "/Root (\\d+) 0 R");
  return objets;
}

const Objet& objet(const std::map<int, Objet>& objets, int n) {
  const auto it = objets.find(n);
  if (it == objets.end()) refuser();
  return it->second;
}

// A text as a PDF string: UTF-16BE with its byte order mark, in hexadecimal.
QByteArray chaine(const QString& texte) {
  QByteArray octets("\xFE\xFF", 2);
  for (const QChar c : texte) {
    octets.append(char(c.unicode() >> 8));
    octets.append(char(c.unicode() & 0xFF));
  }
  return '<' + octets.toHex().toUpper() + '>';
}

}  // namespace

std::vector<QByteArray> decouper(const QByteArray& pdf, const std::vector<int>& pages,
                                 const std::vector<QString>& titres) {
  int info = 0, racine = 0;
  const std::map<int, Objet> objets = lireObjets(pdf, info, racine);
  const int arbre = entier(objet(objets, racine).entete, "/Pages (\\d+) 0 R");
  const QByteArray dictArbre = objet(objets, arbre).entete;
  const qsizetype kids = dictArbre.indexOf("/Kids");
  if (kids < 0) refuser();
  const std::vector<int> feuilles = references(dictArbre.mid(kids, dictArbre.indexOf(']', kids) - kids));
  static const QRegularExpression procSet(QStringLiteral("/ProcSet \\[[^\\]]*\\]"));
  const QString ensemble = procSet.match(QString::fromLatin1(dictArbre)).captured(0);
  static const QRegularExpression titre(QStringLiteral("/Title (\\((?:\\\\.|[^\\\\)])*\\)|<[0-9A-Fa-f]*>)"));
  static const QRegularExpression parent(QStringLiteral("/Parent \\d+ 0 R"));
  const QString dictInfo = QString::fromLatin1(objet(objets, info).entete);

  std::vector<QByteArray> parties;
  parties.reserve(pages.size());
  std::size_t premiere = 0;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (pages[p] < 1 || premiere + std::size_t(pages[p]) > feuilles.size()) refuser();
    const std::vector<int> siennes(feuilles.begin() + qsizetype(premiere), feuilles.begin() + qsizetype(premiere) + pages[p]);
    premiere += std::size_t(pages[p]);
    // Everything its pages reach, the page tree left aside.
    std::set<int> utiles;
    std::vector<int> aVoir = siennes;
    while (!aVoir.empty()) {
      const int n = aVoir.back();
      aVoir.pop_back();
      if (!utiles.insert(n).second) continue;
      QByteArray entete = objet(objets, n).entete;
      entete = QString::fromLatin1(entete).remove(parent).toLatin1();
      for (int r : references(entete))
        if (!utiles.contains(r)) aVoir.push_back(r);
    }
    // 1 the information, 2 the catalogue, 3 the page tree, then the rest in order.
    QHash<int, int> numeros;
    int suivant = 4;
    for (int n : utiles) numeros.insert(n, suivant++);
    const auto renumeroter = [&](const QByteArray& entete) {
      QString t = QString::fromLatin1(entete);
      t.replace(parent, QStringLiteral("/Parent 3 0 R"));
      QString sortie;
      qsizetype dernier = 0;
      auto it = reference().globalMatch(t);
      while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() > 0 && t.mid(m.capturedStart() - 8, 8).endsWith(QLatin1String("/Parent "))) continue;
        sortie += t.mid(dernier, m.capturedStart() - dernier);
        sortie += QString::number(numeros.value(m.captured(1).toInt())) + QStringLiteral(" 0 R");
        dernier = m.capturedEnd();
      }
      sortie += t.mid(dernier);
      return sortie.toLatin1();
    };

    QByteArray sortie("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    std::vector<qsizetype> positions(std::size_t(suivant), 0);
    const auto ecrire = [&](int n, const QByteArray& entete, const QByteArray& reste) {
      positions[std::size_t(n)] = sortie.size();
      sortie += QByteArray::number(n) + " 0 obj\n" + entete + reste;
      if (reste.isEmpty() && !entete.endsWith("endobj\n")) sortie += "\nendobj\n";
    };
    QString dictTitre = dictInfo;
    const QString nouveau = QStringLiteral("/Title ") + QString::fromLatin1(chaine(titres.at(p)));
    if (titre.match(dictTitre).hasMatch()) dictTitre.replace(titre, nouveau);
    else dictTitre.replace(QStringLiteral("<<"), QStringLiteral("<<\n") + nouveau);
    ecrire(1, dictTitre.toLatin1(), {});
    ecrire(2, "<<\n/Type /Catalog\n/Pages 3 0 R\n>>\nendobj\n", {});
    QByteArray liste = "<<\n/Type /Pages\n/Kids \n[\n";
    for (int n : siennes) liste += QByteArray::number(numeros.value(n)) + " 0 R\n";
    liste += "]\n/Count " + QByteArray::number(siennes.size()) + '\n' + ensemble.toLatin1() + "\n>>\nendobj\n";
    ecrire(3, liste, {});
    for (int n : utiles) {
      const Objet& o = objet(objets, n);
      ecrire(numeros.value(n), renumeroter(o.entete), o.reste);
    }
    const qsizetype xref = sortie.size();
    sortie += "xref\n0 " + QByteArray::number(suivant) + "\n0000000000 65535 f \n";
    for (int n = 1; n < suivant; ++n)
      sortie += QByteArray::number(positions[std::size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
    sortie += "trailer\n<<\n/Size " + QByteArray::number(suivant) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
              QByteArray::number(xref) + "\n%%EOF\n";
    parties.push_back(std::move(sortie));
  }
  return parties;
}

}  // namespace tessamuro::decoupe_pdf

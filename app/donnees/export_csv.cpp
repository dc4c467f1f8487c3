/*
 * Turns a plan held column by column into CSV rows. The header line is built first, then the rows
 * are formatted in blocks, each into its own byte array, and the arrays are joined in block order
 * behind the header. Every column name and every value that is not a number goes through
 * ajouterProtege, the one place that decides on the apostrophe and the quotes.
 */
#include "donnees/export_csv.h"

#include "donnees/export.h"
#include "systeme/parallele.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tessamuro::exportation {

namespace {

bool formuleDebut(QChar c) {
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

// The semicolon counts although fields are split at commas, because spreadsheets in some locales
// split at semicolons.
bool aEnclore(QChar c) { return c == u'"' || c == u',' || c == u'\r' || c == u'\n' || c == u';'; }

void ajouterEntier(QString& sortie, qint64 n) {
  // The longest qint64, "-9223372036854775808", takes 20 characters, so the conversion always fits
  // and its end pointer is valid.
  char tampon[24];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, n).ptr;
  sortie.append(QLatin1StringView(tampon, fin - tampon));
}

void ajouterProtege(QString& sortie, const QString& texte, LecteurCsv lecteur = LecteurCsv::tableur) {
  if (lecteur == LecteurCsv::programme && (texte.contains(u'\r'))) {
    QString lf = texte;
    // CR LF is replaced before a lone CR, otherwise one line break would become two: "a\r\nb\rc"
    // gives "a\nb\nc". No CR is left afterwards, so the call below does not come back here.
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    ajouterProtege(sortie, lf, lecteur);
    return;
  }
  const bool apostrophe = lecteur == LecteurCsv::tableur && !texte.isEmpty() && formuleDebut(texte.front()) &&
                          !lireNombre(texte);
  bool enclore = false;
  for (const QChar c : texte)
    if (aEnclore(c)) {
      enclore = true;
      break;
    }
  if (!apostrophe && !enclore) {
    sortie += texte;
    return;
  }
  // The quote opens before the apostrophe, so that the apostrophe is the field's first character
  // once the quotes are removed: =A1;B is written "'=A1;B".
  if (enclore) sortie += u'"';
  if (apostrophe) sortie += u'\'';
  if (enclore) {
    for (const QChar c : texte) {
      if (c == u'"') sortie += u'"';
      sortie += c;
    }
    sortie += u'"';
  } else {
    sortie += texte;
  }
}

}  // namespace

QString jour(const QDate& date) {
  const int annee = date.year();
  // The sign is written apart so that the padding counts digits only: the year -44 gives "-0044".
  QString t = annee < 0 ? QStringLiteral("-") : QString();
  t += QStringLiteral("%1-%2-%3")
           .arg(annee < 0 ? -annee : annee, 4, 10, QLatin1Char('0'))
           .arg(date.month(), 2, 10, QLatin1Char('0'))
           .arg(date.day(), 2, 10, QLatin1Char('0'));
  return t;
}

QString enTexte(const ValeurExport& valeur) {
  if (auto* n = std::get_if<qint64>(&valeur)) return ecrireNombre(*n);
  if (auto* x = std::get_if<double>(&valeur)) return ecrireNombre(*x);
  if (auto* t = std::get_if<QString>(&valeur)) return *t;
  if (auto* d = std::get_if<QDate>(&valeur)) return jour(*d);
  return {};
}

QString proteger(const QString& texte) {
  QString r;
  ajouterProtege(r, texte);
  return r;
}

namespace {

void ecrireLigne(QString& sortie, const PlanExport& plan, qsizetype i, bool enClair, LecteurCsv lecteur) {
  for (qsizetype c = 0; c < plan.colonnes.size(); ++c) {
    if (c > 0) sortie += u',';
    const ColonneExport& colonne = plan.colonnes[c];
    // A column shorter than the plan leaves an empty field; its comma is already written, so every
    // row keeps the same number of fields.
    if (i >= colonne.valeurs.size()) continue;
    const ValeurExport& brute = colonne.valeurs[i];
    if (std::holds_alternative<std::monostate>(brute)) continue;
    // Numbers never pass through the protection: "-12" is no formula.
    if (auto* n = std::get_if<qint64>(&brute); n && !enClair) {
      ajouterEntier(sortie, *n);
      continue;
    }
    // The type is tested again on what lisible returns, since only a result that is not a number
    // needs protecting.
    const ValeurExport v = colonne.lisible(brute, enClair);
    if (auto* n = std::get_if<qint64>(&v)) ajouterEntier(sortie, *n);
    else if (auto* x = std::get_if<double>(&v)) sortie += ecrireNombre(*x);
    else ajouterProtege(sortie, enTexte(v), lecteur);
  }
  sortie += QStringLiteral("\r\n");
}

}  // namespace

QByteArray exporterCsv(const PlanExport& plan, bool enClair, LecteurCsv lecteur) {
  QString entete;
  entete += QChar(0xFEFF);
  for (qsizetype c = 0; c < plan.colonnes.size(); ++c) {
    if (c > 0) entete += u',';
    ajouterProtege(entete, plan.colonnes[c].nom, lecteur);
  }
  entete += QStringLiteral("\r\n");
  // Lines in blocks on a few threads, joined in order; a block ends on a
  // line end, so its UTF-8 is the same as that of the whole text.
  constexpr qsizetype kBloc = 4096;
  // Rounded up: 5000 rows make two blocks, 0 to 4095 and 4096 to 4999, and no rows make none,
  // which leaves the header alone.
  const auto blocs = static_cast<std::size_t>((plan.nombreLignes + kBloc - 1) / kBloc);
  std::vector<QByteArray> parties(blocs);
  // Each task reads the plan and writes only its own slot of a vector sized beforehand, so no lock
  // is needed.
  parallele::enParallele(blocs, [&](std::size_t b) {
    const qsizetype debut = static_cast<qsizetype>(b) * kBloc;
    const qsizetype fin = std::min(plan.nombreLignes, debut + kBloc);
    QString texte;
    texte.reserve((fin - debut) * plan.colonnes.size() * 4);
    for (qsizetype i = debut; i < fin; ++i) ecrireLigne(texte, plan, i, enClair, lecteur);
    parties[b] = texte.toUtf8();
  });
  QByteArray sortie = entete.toUtf8();
  qsizetype taille = sortie.size();
  for (const auto& p : parties) taille += p.size();
  sortie.reserve(taille);
  for (auto& p : parties) {
    sortie += p;
    // Each block is released once copied, so the text is not held twice until the end.
    p = QByteArray();
  }
  return sortie;
}

}  // namespace tessamuro::exportation

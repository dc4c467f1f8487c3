#include "donnees/export_csv.h"

#include "donnees/export.h"

#include <charconv>

namespace tessamuro::exportation {

namespace {

bool formuleDebut(QChar c) {
  return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

bool aEnclore(QChar c) { return c == u'"' || c == u',' || c == u'\r' || c == u'\n' || c == u';'; }

void ajouterEntier(QString& sortie, qint64 n) {
  char tampon[24];
  const char* fin = std::to_chars(tampon, tampon + sizeof tampon, n).ptr;
  sortie.append(QLatin1StringView(tampon, fin - tampon));
}

void ajouterProtege(QString& sortie, const QString& texte) {
  const bool apostrophe = !texte.isEmpty() && formuleDebut(texte.front()) && !lireNombre(texte);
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

QByteArray exporterCsv(const PlanExport& plan, bool enClair) {
  QString sortie;
  sortie.reserve(64 + plan.nombreLignes * plan.colonnes.size() * 4);
  sortie += QChar(0xFEFF);
  for (qsizetype c = 0; c < plan.colonnes.size(); ++c) {
    if (c > 0) sortie += u',';
    ajouterProtege(sortie, plan.colonnes[c].nom);
  }
  sortie += QStringLiteral("\r\n");
  for (qsizetype i = 0; i < plan.nombreLignes; ++i) {
    for (qsizetype c = 0; c < plan.colonnes.size(); ++c) {
      if (c > 0) sortie += u',';
      const ColonneExport& colonne = plan.colonnes[c];
      if (i >= colonne.valeurs.size()) continue;
      const ValeurExport& brute = colonne.valeurs[i];
      if (std::holds_alternative<std::monostate>(brute)) continue;
      // Numbers never pass through the protection: "-12" is no formula.
      if (auto* n = std::get_if<qint64>(&brute); n && !enClair) {
        ajouterEntier(sortie, *n);
        continue;
      }
      const ValeurExport v = colonne.lisible(brute, enClair);
      if (auto* n = std::get_if<qint64>(&v)) ajouterEntier(sortie, *n);
      else if (auto* x = std::get_if<double>(&v)) sortie += ecrireNombre(*x);
      else ajouterProtege(sortie, enTexte(v));
    }
    sortie += QStringLiteral("\r\n");
  }
  return sortie.toUtf8();
}

}  // namespace tessamuro::exportation

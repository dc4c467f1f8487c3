// Shared helpers of the data-file reader tests: a column of a read table,
// short cell literals, the reason of an import error.
#pragma once

#include "donnees/erreur_import.h"
#include "donnees/fichier_lu.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Texts and categories printed as texts when an expectation fails.
inline void PrintTo(const QString& texte, std::ostream* flux) { *flux << '"' << texte.toStdString() << '"'; }

namespace tessamuro {
inline void PrintTo(const Modalite& m, std::ostream* flux) {
  *flux << '{' << m.code.toStdString() << '=' << m.libelle.toStdString() << (m.nonReponse ? "*" : "") << '}';
}
}  // namespace tessamuro

namespace tessamuro::essais {

inline QList<Cellule> colonne(const FichierLu& lu, qsizetype c) {
  QList<Cellule> r;
  for (qsizetype i = 0; i < lu.nombreLignes; ++i) r.append(lu.cellule(i, c));
  return r;
}

// The rows of a table, each as wide as the table.
inline QList<LigneLue> lignes(const FichierLu& lu) { return lu.enLignes(); }

// The rows of a CSV text, quoted fields unquoted (quotes doubled inside).
inline QList<QStringList> lignesCsv(const QString& texte) {
  QList<QStringList> lignes;
  QStringList ligne;
  QString champ;
  bool guillemets = false;
  for (qsizetype i = 0; i < texte.size(); ++i) {
    const QChar c = texte[i];
    if (guillemets) {
      if (c == u'"' && i + 1 < texte.size() && texte[i + 1] == u'"') champ += u'"', ++i;
      else if (c == u'"') guillemets = false;
      else champ += c;
    } else if (c == u'"') {
      guillemets = true;
    } else if (c == u',') {
      ligne << champ, champ.clear();
    } else if (c == u'\n') {
      lignes << (ligne << champ), ligne.clear(), champ.clear();
    } else if (c != u'\r') {
      champ += c;
    }
  }
  if (!champ.isEmpty() || !ligne.isEmpty()) lignes << (ligne << champ);
  return lignes;
}

inline Cellule t(const char* texte) { return QString::fromUtf8(texte); }
inline const Cellule rien = std::nullopt;

// The reason of the ErreurImport that `lire` throws.
template <typename F>
RaisonImport raisonDe(F&& lire) {
  try {
    lire();
  } catch (const ErreurImport& e) {
    return e.raison();
  }
  ADD_FAILURE() << "aucune erreur";
  return RaisonImport::formatInconnu;
}

}  // namespace tessamuro::essais

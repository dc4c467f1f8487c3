// A survey of national size, written through the project file's own import
// (FichierProjet::importerDonnees) by batches of rows, so that no batch
// holds more than about a million cells: the shapes on which the data,
// analysis and export screens are driven and measured (6,000 variables, a
// million respondents).
//
// Variable k (from 0), by k modulo 10: 0 to 5 a single choice of five
// categories and a non-response "9"; 6 and 7 a number; 8 a free text; 9 a
// multiple choice of four categories. Names are "v0001", "v0002"…; labels
// read as a questionnaire's ("Niveau d'instruction du chef de ménage 12").
// A share of the cells is left unanswered, as skips leave them (one in ten
// unless told). The values depend only on the row and the variable.
#pragma once

#include "projet/fichier_projet.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tessamuro::essais {

namespace grand_projet {

inline std::uint32_t melange(std::uint32_t r, std::uint32_t k) {
  std::uint32_t x = r * 2654435761u ^ (k + 0x9E3779B9u) * 40503u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return x;
}

inline QString type(int k) {
  switch (k % 10) {
    case 6:
    case 7: return QStringLiteral("nombre");
    case 8: return QStringLiteral("texte");
    case 9: return QStringLiteral("choix_multiple");
    default: return QStringLiteral("choix_unique");
  }
}

inline QString nom(int k) { return QStringLiteral("v%1").arg(k + 1, 4, 10, QLatin1Char('0')); }

inline QString libelle(int k) {
  static const std::array<const char*, 12> sujets{
      "Niveau d'instruction du chef de ménage", "Région de résidence", "Accès à l'eau potable",
      "Revenu mensuel du ménage",               "Âge de l'enquêté",    "Source d'éclairage",
      "Vaccination de l'enfant",               "Nombre de pièces",     "Commentaire de l'enquêteur",
      "Biens possédés par le ménage",          "Moyen de transport",   "Santé perçue"};
  return QString::fromUtf8(sujets[std::size_t(k) % sujets.size()]) + QLatin1Char(' ') + QString::number(k + 1);
}

inline QList<Modalite> modalites(int k) {
  QList<Modalite> m;
  if (k % 10 == 9) {
    for (int c = 1; c <= 4; ++c) m.append({QString::number(c), QStringLiteral("Bien %1").arg(c), false});
  } else if (k % 10 <= 5) {
    for (int c = 1; c <= 5; ++c) m.append({QString::number(c), QStringLiteral("Réponse %1").arg(c), false});
    m.append({QStringLiteral("9"), QStringLiteral("Ne sait pas"), true});
  }
  return m;
}

inline Json valeur(int r, int k, int pourcentRempli = 90) {
  const std::uint32_t h = melange(std::uint32_t(r), std::uint32_t(k));
  if (int((h >> 20) % 100) >= pourcentRempli) return nullptr;
  switch (k % 10) {
    case 6: return Json(int(h % 90) + 15);
    case 7: return Json(double(h % 100000) / 4);
    case 8: return Json("Réponse libre " + std::to_string(h % 5000) + " de l'entretien");
    case 9: {
      Json liste = Json::array();
      for (int c = 1; c <= 4; ++c)
        if ((h >> c) & 1u) liste.push_back(std::to_string(c));
      return liste;
    }
    default: return Json(std::to_string((h >> 8) % 6 == 5 ? 9 : 1 + (h >> 8) % 6));
  }
}

}  // namespace grand_projet

// Makes the project at `chemin` (which must not exist): `variables` columns
// over `repondants` rows, `pourcentRempli` of the cells answered, imported by
// batches of about a million cells.
inline void fabriquerGrandProjet(const QString& chemin, int variables, int repondants, int pourcentRempli = 90) {
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête nationale"));
  QList<ColonneImportee> colonnes;
  for (int k = 0; k < variables; ++k)
    colonnes.append({std::nullopt, grand_projet::nom(k), grand_projet::type(k), grand_projet::libelle(k),
                     grand_projet::modalites(k)});
  const int parLot = std::max(1, 1'000'000 / std::max(1, variables));
  for (int debut = 0; debut < repondants; debut += parLot) {
    QList<QList<Json>> lignes;
    const int fin = std::min(repondants, debut + parLot);
    lignes.reserve(fin - debut);
    for (int r = debut; r < fin; ++r) {
      QList<Json> ligne;
      ligne.reserve(variables);
      for (int k = 0; k < variables; ++k) ligne.append(grand_projet::valeur(r, k, pourcentRempli));
      lignes.append(std::move(ligne));
    }
    f.importerDonnees(colonnes, QByteArray("source"), lignes, QStringLiteral("enquete.csv"));
    // The next batches feed the variables the first one made.
    if (debut == 0) {
      const QList<Variable> faites = f.variables();
      for (qsizetype k = 0; k < colonnes.size(); ++k) colonnes[k].variableId = faites.at(k).id;
    }
  }
  f.fermer();
}

}  // namespace tessamuro::essais

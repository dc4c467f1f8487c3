// The survey made by scripts/references/enquete_moteur.R as a project file:
// its answers imported as the application imports a data file, with the
// non-response codes "9" and "99" declared, and the 0-10 recommendation
// scale (a single choice held as text codes) made ordinal by the user.
#pragma once

#include "donnees/tableau.h"
#include "projet/fichier_projet.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <stdexcept>

namespace tessamuro::essais {

inline QList<Modalite> codesEnquete(std::initializer_list<std::pair<const char*, const char*>> c,
                                    const char* nonReponse = nullptr) {
  QList<Modalite> m;
  for (const auto& [code, libelle] : c) m.append({QString::fromUtf8(code), QString::fromUtf8(libelle), false});
  if (nonReponse) m.append({QString::fromUtf8(nonReponse), QStringLiteral("Ne sait pas"), true});
  return m;
}

// Creates the project file at `chemin`; throws when the survey's CSV is missing.
inline void creerProjetEnquete(const QString& chemin) {
  struct Colonne {
    const char* nom;
    const char* type;
    QList<Modalite> modalites;
    bool texte;  // the cell is a code text, else a number
  };
  QList<Modalite> notes;
  for (int n = 0; n <= 10; ++n) notes.append({QString::number(n), QString::number(n), false});
  notes.append({QStringLiteral("99"), QStringLiteral("Ne sait pas"), true});
  const QList<Colonne> colonnes = {
      {"zone", "choix_unique", codesEnquete({{"1", "Nord"}, {"2", "Sud"}, {"3", "Est"}}, "9"), true},
      {"sexe", "choix_unique", codesEnquete({{"1", "Femme"}, {"2", "Homme"}}), true},
      {"age", "nombre", {}, false},
      {"revenu", "nombre", {}, false},
      {"satisfait", "choix_unique", codesEnquete({{"0", "Non"}, {"1", "Oui"}}), true},
      {"recommandation", "choix_unique", notes, true},
      {"item1", "echelle", {}, false},
      {"item2", "echelle", {}, false},
      {"item3", "echelle", {}, false},
      {"item4", "echelle", {}, false},
  };
  QFile csv(QStringLiteral(TM_SOURCES "/tests/app/moteur/references/enquete.csv"));
  if (!csv.open(QIODevice::ReadOnly)) throw std::runtime_error("enquete.csv is missing");
  const QList<QByteArray> lignesCsv = csv.readAll().trimmed().split('\n');
  QList<QList<Json>> lignes;
  for (qsizetype i = 1; i < lignesCsv.size(); ++i) {
    const QList<QByteArray> cellules = lignesCsv[i].split(',');
    QList<Json> ligne;
    for (qsizetype j = 0; j < colonnes.size(); ++j) {
      const QByteArray& c = cellules.at(j + 1);  // after the respondent's number
      if (c.isEmpty()) ligne.append(nullptr);
      else if (colonnes[j].texte) ligne.append(c.toStdString());
      else ligne.append(c.toDouble());
    }
    lignes.append(ligne);
  }
  QList<ColonneImportee> importees;
  for (const Colonne& c : colonnes)
    importees.append({std::nullopt, QString::fromUtf8(c.nom), QString::fromUtf8(c.type), {}, c.modalites});

  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("R"));
  f.importerDonnees(importees, csv.fileName().toUtf8(), lignes, QStringLiteral("enquete.csv"));
  const Tableau lu = Tableau::lire(f);
  for (const Variable& v : lu.variables())
    if (v.nom == QLatin1String("recommandation"))
      f.enregistrerElement(Json{{json_souple::utf8(v.id), "ordinale"}}, QStringLiteral("mesures"),
                           QStringLiteral("mesures"));
  f.fermer();
}

}  // namespace tessamuro::essais

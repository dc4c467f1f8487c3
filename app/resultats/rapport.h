// The report kept in a project and the results saved for it. A saved result
// (`Garde`) keeps a recipe and, for a chart, its settings, never numbers: it
// is computed again on the current data each time the report is shown. The
// report (`Rapport`) is a template name and an ordered list of parts; a part
// has a title, a level, a Markdown text and the ids of the saved results it
// cites.
//
// Rules kept:
// - values are immutable; every change answers a new report;
// - reading stored JSON is lenient: what does not read is skipped or takes
//   its default, never refused;
// - every operation on a project file expects it open; the caller opens and
//   closes it, and store errors pass to the caller unchanged.
#pragma once

#include "resultats/graphique.h"
#include "resultats/recette.h"
#include "systeme/json_souple.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessamuro {

class FichierProjet;

struct SectionRapport {
  QString id;
  QString titre;
  int niveau = 0;  // 0 for a part, 1 for a sub-part
  QString texte;   // Markdown
  QStringList resultats;
  bool journal = false;  // the appendix listing the method log
  bool ia = false;       // written by the AI, still to be reviewed

  // The fields a copy may change; `id`, `niveau` and `journal` never do.
  struct Changements {
    std::optional<QString> titre;
    std::optional<QString> texte;
    std::optional<QStringList> resultats;
    std::optional<bool> ia;
  };
  SectionRapport avec(const Changements& changements) const;

  // None for anything but an object with a text "id".
  static std::optional<SectionRapport> deJson(const Json& valeur);
  Json enJson() const;

  bool operator==(const SectionRapport&) const = default;
};

struct Rapport {
  QString modele;  // "memoire", "etude" or "libre"; another stored text stays
  QList<SectionRapport> sections;

  // None for no document; otherwise every readable part, in order.
  static std::optional<Rapport> deJson(const std::optional<Json>& document);
  Json enJson() const;

  // `nouvelle` after the first part whose id is `apres` (a part also after
  // that part's sub-parts), or after the last part that is not the method-log
  // appendix when no part has that id.
  Rapport ajouter(const SectionRapport& nouvelle, const std::optional<QString>& apres) const;
  // In every part with that id: removes the first citation of the saved
  // result, or appends it when the part does not cite it.
  Rapport basculer(const QString& idSection, const QString& idGarde) const;
  // Every part with that part's id is replaced in place.
  Rapport remplacer(const SectionRapport& section) const;
  // Every part with that id is dropped; its sub-parts stay.
  Rapport retirer(const QString& idSection) const;

  // One number per part: "" for the appendix, "1", "2", "2.1", …; a sub-part
  // before any numbered part is numbered as a part.
  QStringList numeros() const;
  // The saved results any part cites, in order of first citation.
  QStringList inseres() const;

  bool operator==(const Rapport&) const = default;
};

// A result kept for the report: a chart when it has settings, else a table.
struct Garde {
  QString id;
  Recette recette;
  std::optional<Reglages> reglages;

  // None when the recipe does not read. Only "forme": "graphique" (exactly)
  // makes a chart; its settings are read from "reglages" when that is an
  // object, else all defaults.
  static std::optional<Garde> deJson(const QString& id, const Json& document);
  Json enJson() const;

  bool operator==(const Garde&) const = default;
};

// The default titles of the template parts, in the language in force.
struct TitresRapport {
  QString introduction, methodologie, resultats, discussion, conclusion, resume, contexte, recommandations, journal;
};

namespace rapport {

// The stored report, or none while the project has none.
std::optional<Rapport> lireRapport(FichierProjet& fichier);
// Writes the report as element "rapport" of kind "rapport", named after its
// template; answers "rapport".
QString enregistrerRapport(FichierProjet& fichier, const Rapport& rapport);
// Every readable saved result, in the store's order (oldest first, then by id).
QList<Garde> lireGardes(FichierProjet& fichier);
// Keeps a result: the element of the same form and recipe signature (the
// last one when several) is replaced under its id without a log entry;
// otherwise a new element is written and "resultat_garde" logged. Answers
// the element's id.
QString garder(FichierProjet& fichier, int filtresActifs, const QString& nom, const Recette& recette,
               const std::optional<Reglages>& reglages);
// Deletes a saved result and its first citation in every part that cites
// it; a report that cites it nowhere is not rewritten.
void retirerGarde(FichierProjet& fichier, const QString& id);
// The report of a template ("memoire", "etude", anything else gives one
// "resultats" part); `modele` keeps the given name. Writes nothing.
Rapport nouveauRapport(const QString& modele, const TitresRapport& titres);

}  // namespace rapport

}  // namespace tessamuro

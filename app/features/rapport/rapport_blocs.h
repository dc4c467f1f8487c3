// The composition of a report into a document on the current data: numbered
// headings, the parts' texts split into paragraphs and tables, each cited
// saved result computed again and written as a numbered table (with its
// one-sentence reading) or figure, and the method-log appendix. Also the
// report's small texts: template names, default part titles and the sentence
// of each method-log entry. Nothing here is stored: the document is composed
// again each time it is shown or exported.
//
// Rules kept:
// - table and figure numbers run over the whole document; a result that
//   cannot be computed takes no number, shows a note and is listed in
//   `nonCalcules`; a cited id without saved result gives nothing;
// - a result still being computed elsewhere shows a busy note in its place
//   and is listed in `enCours`; nothing blocks on it;
// - every cell is finished text in the language of the messages given.
#pragma once

#include "donnees/tableau.h"
#include "l10n/app_localizations.h"
#include "moteur/atelier.h"
#include "moteur/resultat.h"
#include "projet/piece_jointe.h"
#include "resultats/rapport.h"
#include "resultats/recette.h"
#include "systeme/document.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tessamuro {

struct RapportCompose {
  Document document;
  QSet<QString> nonCalcules;  // cited saved results whose computation failed this time
  QSet<QString> enCours;      // cited saved results not computed yet
};

// A cited result as its source has it: computed, failed (none), or still
// being computed.
struct ResultatObtenu {
  std::optional<Resultat> resultat;
  bool enCours = false;
};
using SourceResultats = std::function<ResultatObtenu(const Recette&)>;

namespace rapport_blocs {

// Everything a composition reads.
struct Composition {
  std::optional<Atelier> atelier;  // none without engine or data table
  QDateTime date;
  QList<Garde> gardes;
  QList<ActionJournal> journal;  // newest first
  QString nom;                   // the document's title and every result's source
  Rapport rapport;
  const Tableau* tableau = nullptr;
  // Where cited results come from; none computes each one at once with the
  // workshop (an engine refusal is a failed result).
  SourceResultats source;
};

RapportCompose composerRapport(const AppLocalizations& m, const Composition& composition);

QString nomModele(const AppLocalizations& m, const QString& modele);
TitresRapport titresRapport(const AppLocalizations& m);
// One sentence for a method-log entry; the data entries name their variables
// by their display name in `tableau` when it holds them.
QString phraseJournal(const AppLocalizations& m, const ActionJournal& entree, const Tableau* tableau);

// The table of a computed result, by its kind, under `titre`, with the
// source line in its note.
BlocTableau tableauResultat(const AppLocalizations& m, const QString& titre, const QString& source,
                            const Resultat& resultat, const Recette& recette, const Tableau& tableau);
// The one-sentence reading of a cross table, a comparison of means with its
// test, or a correlation of two variables; none otherwise.
std::optional<QString> phraseResultat(const AppLocalizations& m, const Tableau& tableau, const Recette& recette,
                                      const Resultat& resultat);

}  // namespace rapport_blocs

}  // namespace tessamuro

// What the coding screen computes over the corpus it holds: the search that
// ignores case and accents, the word counts of the cloud, the counts of
// passages per code with its descendants, the passages of a set of codes and
// the crossing of codes with the categories of a profile variable. Pure
// functions, recomputed at each call; nothing here touches the project file.
// Every position is a UTF-16 index into a document's stored text, end
// excluded, the unit of coded passages and selections.
#pragma once

#include "projet/corpus.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <utility>

namespace tessamuro {

// One hit of a search, with its context cut from the stored text.
struct Occurrence {
  DocumentCorpus document;
  qint64 debut = 0;
  qint64 fin = 0;
  QString avant;    // up to 60 units before the hit, "…" first when cut
  QString extrait;  // the hit as stored
  QString apres;    // up to 60 units after the hit, "…" last when cut
};

struct LigneCroisement {
  CodeTheme code;
  QList<int> repondants;  // per column: distinct respondents with passages of the code or its descendants
  QList<int> passages;    // per column: those passages
};

struct Croisement {
  QStringList modalites;       // the column labels, in the order given
  QList<int> effectifs;        // per column: distinct respondents with a document there
  QList<LigneCroisement> lignes;  // one per code, in the order of the codes
  int horsProfil = 0;          // documents that belong to no column
};

struct Extrait {
  DocumentCorpus document;
  Passage passage;
  QString texte;
};

namespace corpus {

// One UTF-16 unit for one: lower-cased when its lower case is one unit, then
// the corpus's own accent table (no œ or æ). The result has the text's
// length, so positions in it are positions in the text.
QString simplifier(const QString& texte);

// Every hit of the trimmed, folded query in the folded texts, documents in
// the order given, hits in text order, never overlapping; a blank query
// finds nothing. A hit and its context start and end on whole characters
// of the stored text (a letter with its combining accents, an emoji with its
// skin tone): the hit widened to them, the context narrowed.
QList<Occurrence> rechercher(const QList<DocumentCorpus>& documents, const QString& requete);

// The 40 most frequent words (speaker labels, integers, one-letter words and
// French and English stop words left out): each folded word's most frequent
// written form and its count, most frequent first, equal counts by folded
// word.
QList<std::pair<QString, int>> frequences(const QList<DocumentCorpus>& documents);

// The same pairs in the order of their folded words, for the cloud.
QList<std::pair<QString, int>> nuage(const QList<DocumentCorpus>& documents);

// Code id to its passages, descendants included; every code of the list has
// an entry, a passage of a code not in the list counts nowhere.
QHash<QString, int> effectifsDesCodes(const QList<CodeTheme>& codes, const QList<Passage>& passages);

// The id and the ids of all its descendants (the id even when no code bears it).
QSet<QString> avecDescendants(const QList<CodeTheme>& codes, const QString& id);

// The passages of the given codes that lie inside a document of the list, in
// the order of the passages, with their text.
QList<Extrait> extraits(const QList<DocumentCorpus>& documents, const QList<Passage>& passages,
                        const QSet<QString>& codes);

// Codes by the categories of a single-choice variable: `profil` gives each
// respondent's label; a label given twice in `modalites` takes its last column.
Croisement croiser(const QList<CodeTheme>& codes, const QList<DocumentCorpus>& documents,
                   const QStringList& modalites, const QList<Passage>& passages,
                   const QHash<QString, QString>& profil);

}  // namespace corpus

}  // namespace tessamuro

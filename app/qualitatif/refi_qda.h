// The corpus exchanged with other qualitative analysis programs as a REFI-QDA
// project: a ".qdpx" ZIP archive holding one XML project document (".qde",
// namespace "urn:QDA-XML:project:1.0") and the texts of its sources. Only text
// sources, codes, text selections with their codings, and the notes on codes,
// sources, selections and codings are carried; the notes taken nowhere (the
// project's own) and the descriptions of sources are counted among what is
// left out, and so is what the file holds broken: codes without a name or a
// GUID with their sub-codes, codings that cite one of them or no code at
// all, selections outside their text, empty or reversed. REFI-QDA counts positions in code points of the text as written;
// the store counts UTF-16 units of the text with LF line ends: the reader
// and the writer convert.
//
// The reader takes a file from anywhere: the archive goes through the bounded
// ZIP readers, the XML through our own reader, which refuses any document type
// declaration (so no entity is ever expanded, external or not) and bounds
// nesting; inside a readable document nothing raises: broken items are
// skipped. The writer's document is valid against the published schema
// (Project-mrt2019.xsd): characters XML 1.0 cannot hold are left out of names,
// descriptions and memos, while the source entries keep the texts whole so
// that positions hold.
#pragma once

#include "projet/corpus.h"
#include "projet/projet_qda.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <stdexcept>

namespace tessamuro {

class FichierProjet;

// A file that is no REFI-QDA project: no ZIP archive, no ".qde" entry, or an
// entry that is no XML document with a Project root. The message is French,
// "Ce fichier n'est pas un projet REFI-QDA."; screens say their own sentence.
class ErreurFormatQda : public std::runtime_error {
 public:
  ErreurFormatQda();
};

namespace refi_qda {

// The project of a ".qdpx" file. Throws ErreurFormatQda; lets
// ErreurTailleImport through (an archive over 100 MiB, an entry over 200 MiB
// once inflated).
ProjetQda lireQdpx(const QByteArray& octets);

// The memos written on the corpus, by target: id to text.
struct MemosCorpus {
  QMap<QString, QString> passages;
  QMap<QString, QString> codes;
  QMap<QString, QString> documents;
};

// The ".qdpx" of the corpus: the codes in tree order, the documents (those
// with an empty text are left out with their passages), the memos, the
// project's name and the passages. Each memo becomes a note, referred to
// where the schema places it: in its code, its source or its selection.
QByteArray ecrireQdpx(const QList<CodeTheme>& codes, const QList<DocumentCorpus>& documents,
                      const MemosCorpus& memos, const QString& nom, const QList<Passage>& passages);
// The same, of the corpus of an open project file.
QByteArray ecrireQdpx(FichierProjet& fichier);

}  // namespace refi_qda

}  // namespace tessamuro

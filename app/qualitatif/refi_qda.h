// The corpus exchanged with other qualitative analysis programs as a REFI-QDA
// project: a ".qdpx" ZIP archive holding one XML project document (".qde",
// namespace "urn:QDA-XML:project:1.0") and the texts of its sources. Only text
// sources, codes, text selections with their codings and the notes on
// selections are carried. REFI-QDA counts positions in code points of the text
// as written; the store counts UTF-16 units of the text with LF line ends:
// the reader and the writer convert.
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

// The ".qdpx" of the corpus: the codes in tree order, the documents (those
// with an empty text are left out with their passages), the memos of coded
// passages (passage id to text), the project's name and the passages.
QByteArray ecrireQdpx(const QList<CodeTheme>& codes, const QList<DocumentCorpus>& documents,
                      const QMap<QString, QString>& memos, const QString& nom, const QList<Passage>& passages);

}  // namespace refi_qda

}  // namespace tessamuro

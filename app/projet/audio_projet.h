// What the project file keeps of its recordings besides their bytes: the
// stored waveform of an attachment and the transcription and translation
// record of a recording, both project elements, and the pouring of a record
// into the corpus. Reading is lenient: a missing or damaged element reads as
// none (the empty record), never as an error. Writing runs in one transaction
// (the caller's when one is open), so a record and its method-log entries are
// stored together or not at all.
#pragma once

#include "audio/traduction.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace tessamuro {

class FichierProjet;

namespace onde {

// Stores (or replaces) the waveform of the attachment as the element
// "onde_<attachment id>"; no waveform, or an empty one, stores nothing.
void garderOnde(FichierProjet& fichier, const QString& pieceId, const std::optional<QList<double>>& valeurs);
// The stored waveform; nothing when there is none or it does not read.
std::optional<QList<double>> ondeGardee(FichierProjet& fichier, const QString& pieceId);

inline constexpr char genreElementOnde[] = "onde_audio";

}  // namespace onde

namespace traduction {

// The stored record; the empty record of that attachment when there is none,
// it does not read, or it belongs to another attachment.
TraductionAudio lireTraduction(FichierProjet& fichier, const QString& audioId);
// Stores the record; logs "langue_audio" when its language changes.
void enregistrerTraduction(FichierProjet& fichier, const TraductionAudio& t);
// Pours the record's text into the corpus as a new document in one
// transaction that also removes the document of an earlier pour, stores the
// record with its new document and logs "audio_verse". An earlier document
// that holds the same text, kind and language is kept instead, with its coded
// passages and memos, and only takes the record's review status. A refused or failed
// pour leaves the former document, its coded passages and its memos. Throws
// ErreurProjet ("Le titre du document est vide." for a blank title).
TraductionAudio verserDansLeCorpus(FichierProjet& fichier, const TraductionAudio& t,
                                   const std::optional<QString>& repondantId, const QString& titre);
// Stores a spoken note as an audio attachment named "note_<file name>";
// returns its identifier.
QString garderNote(FichierProjet& fichier, const QByteArray& octets, const QString& nomFichier,
                   const std::optional<QString>& repondantId, const QString& typeMime);

}  // namespace traduction

}  // namespace tessamuro

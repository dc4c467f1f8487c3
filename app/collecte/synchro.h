// Synchronisation of the finished interviews of a shared project with the
// backend's table of interviews, both ways: the interviews changed here are
// sent, the rows that reached the server since the last reception are read
// and merged (the newer modification wins; on equal times the local copy
// stays; a draft being entered here is never overwritten; deletions travel
// too). Attached files are never exchanged.
//
// Rules kept, whatever the devices' clocks say:
// - Pending interviews are found by marker, never by comparing clocks: each
//   interview's element holds under "synchronise" the modification time (as
//   stored) at which the server is known to hold it; a finished interview
//   whose time differs is pending. Interviews without a marker (files of
//   earlier versions) follow the earlier watermark rule, or are pending when
//   made on this device.
// - A received row older than the local finished copy means the server holds
//   a stale copy: the local one is sent again, so every device ends on the
//   newer one.
// - Rows are read by position (reception time to the microsecond, then
//   identifier), from ten minutes before the last position, so that a row
//   committed late with an earlier reception time is not skipped; a row met
//   again is passed over by the equal-time rule.
// - The project file is open only for each step, never while a request is
//   awaited; received rows are applied in one transaction with the new
//   reception position, so a failure leaves them to be received again.
// - "envoye_jusqua" and "tels" are still kept, for earlier versions.
#pragma once

#include "projet/fichier_projet.h"
#include "serveur/entretiens_supabase.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tessamuro {

struct BilanSynchro {
  int envoyes = 0;   // interviews sent, deletions included
  int recus = 0;     // received rows applied to the project file
  int rejets = 0;    // received answer values this questionnaire cannot take
  bool rienPublie = false;  // no published questionnaire: nothing was exchanged

  friend bool operator==(const BilanSynchro&, const BilanSynchro&) = default;
};

struct EtatSynchro {
  std::optional<QDateTime> dernier;  // the last completed synchronisation
};

namespace synchro {

// One step on the project file; the runner opens the file, runs it and closes
// the file, also when the step fails.
using Etape = std::function<void(FichierProjet&)>;
using Executant = std::function<void(const Etape&)>;

// `appareil` is this device's identifier; without `envoiPermis` (a reader of
// the project) nothing is sent. Throws ErreurServeur from the backend and
// ErreurProjet from the project file; what each failure leaves done is kept
// and the next synchronisation goes on from there.
QCoro::Task<BilanSynchro> synchroniser(QString appareil, Executant executant, bool envoiPermis,
                                       QString projetId, EntretiensSupabase& client);

// The step that merges received rows, in reception order, and records the new
// reception position and state, in one transaction of `fichier`: all or
// nothing. Gives the rows applied and the values refused (`recus`, `rejets`).
BilanSynchro appliquer(FichierProjet& fichier, const QString& appareil, bool envoiPermis,
                       const QList<EntretienServeur>& recus);

// None when the project was never synchronised.
std::optional<EtatSynchro> etatSynchro(FichierProjet& fichier);

}  // namespace synchro

}  // namespace tessamuro

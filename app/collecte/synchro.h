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
//
// Before the interviews, the questionnaire (synchro_questionnaire.cpp): every
// device of a shared project takes the versions published on the server after
// its own, publishes its own when the server has none newer, and reconciles
// the questionnaire being edited with the draft shared on the server. Rules
// kept there:
// - The draft agreement ("brouillon_en_ligne") is the state both sides last
//   agreed on; it changes only when both are known to hold the same draft.
// - A draft is sent under the server's stamp last read, so that two members
//   never overwrite each other unseen; the newer side wins only when both
//   changed, and a local draft replaced by the server's stays in the element
//   "brouillon_remplace".
// - A version number the server already holds with another questionnaire is
//   reported, never overwritten, never taken in place of the local one.
// - An unreadable version or draft from the server is skipped, never an error.
#pragma once

#include "projet/depot_projets.h"
#include "projet/fichier_projet.h"
#include "serveur/collecte_en_ligne_supabase.h"
#include "serveur/entretiens_supabase.h"
#include "serveur/partage.h"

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

// The outcome of the draft exchange.
enum class SortBrouillon {
  rien,                // nothing sent or taken
  envoye,              // the local draft replaced the server's, unchanged since the agreement
  recu,                // the server's draft was taken; the local one had not changed
  envoyeEnRemplacant,  // both changed; the local one was newer and replaced the server's
  recuEnRemplacant,    // both changed; the server's was taken in place of the local one
};

struct BilanQuestionnaire {
  SortBrouillon sortBrouillon = SortBrouillon::rien;
  int versionRecue = 0;        // the last published version taken, 0 when none
  bool attenteLocale = false;  // a newer version was refused: unpublished changes wait here
  // The published number the server holds with another questionnaire, 0 when none.
  int versionEnConflit = 0;

  friend bool operator==(const BilanQuestionnaire&, const BilanQuestionnaire&) = default;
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

// --- The questionnaire --------------------------------------------------------

// `publication` is the right to publish and to edit the shared draft (owner
// and analyst). Throws ErreurServeur and ErreurProjet; what was done before
// the failure (a draft exchanged, versions taken) stays done.
QCoro::Task<BilanQuestionnaire> echangerQuestionnaire(Executant executant, QString projetId, bool publication,
                                                      CollecteEnLigneSupabase& client);
QCoro::Task<SortBrouillon> echangerBrouillon(Executant executant, QString projetId, CollecteEnLigneSupabase& client);
// Brings a shared project onto this device from its published versions; none
// (and nothing made) when the server holds no readable version.
QCoro::Task<std::optional<ResumeProjet>> obtenirProjet(DepotProjets& depot, ProjetEnLigne projet,
                                                       CollecteEnLigneSupabase& client);
// A questionnaire received from the server, when it can be used.
using collecte_en_ligne::questionnaireRecu;
// The sentence of a version published under one number with two questionnaires.
QString texteVersionEnConflit(int version);

}  // namespace synchro

}  // namespace tessamuro

// The live state of a project's report step: the report, the results saved
// for it, the method log, the chosen part, a failure flag, whether an export
// is being prepared, and one transient message.
//
// Rules kept:
// - every change of the report is written at once, in one open-write-close
//   of the project file; the file is never held open;
// - `rapport` is replaced only after the new report was written: a failed
//   write keeps the previous one and sets `echec`, the next success clears it;
// - only project-store and file-system errors count as failures; any other
//   error passes to the caller;
// - a change of the data notifies without reading the project file: the
//   screen composes the report again on the new data;
// - following the analysis step, cited results come from its store of
//   results; a missing one is computed on its worker, never on the window's
//   thread, and its arrival notifies so that the preview is composed again;
// - read on a worker (the project page's, a retry), the report shown stays
//   until the worker's read is taken; a write or a read made meanwhile on
//   the window's thread makes the worker read again, its read being older.
#pragma once

#include "design/genres.h"
#include "features/analyse/analyse_etat.h"
#include "features/donnees/donnees_etat.h"
#include "features/rapport/rapport_blocs.h"
#include "moteur/atelier.h"
#include "moteur/moteur_natif.h"
#include "projet/piece_jointe.h"
#include "resultats/rapport.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tessamuro {

class FichierProjet;

class RapportEtat : public QObject {
  Q_OBJECT

 public:
  // Follows `donnees` with the engine beside the program, and reads at once.
  explicit RapportEtat(DonneesEtat& donnees, QObject* parent = nullptr);
  // With the given engine; none for no engine.
  RapportEtat(DonneesEtat& donnees, std::optional<MoteurNatif> moteur, QObject* parent = nullptr);
  // With the engine beside the program, read on a worker (a file held by
  // another program is waited for there): chargement() until it is taken.
  struct SurUnTravailleur {};
  RapportEtat(DonneesEtat& donnees, SurUnTravailleur, QObject* parent = nullptr);
  ~RapportEtat() override;

  DonneesEtat* donnees() const { return donnees_; }
  const std::optional<MoteurNatif>& moteur() const { return moteur_; }
  const std::optional<Rapport>& rapport() const { return rapport_; }
  const QList<Garde>& gardes() const { return gardes_; }
  // Newest first.
  const QList<ActionJournal>& journal() const { return journal_; }
  const std::optional<QString>& idChoisi() const { return idChoisi_; }
  bool echec() const { return echec_; }
  bool enPreparation() const { return enPreparation_; }
  // Nothing read yet, or a failed read tried again: a worker reads, and
  // nothing of the report is to be offered meanwhile.
  bool chargement() const { return chargement_; }
  const std::optional<MessageDonnees>& message() const { return message_; }

  // The chosen part, else the first one; none without a report or parts.
  std::optional<SectionRapport> section() const;
  // A new workshop over the engine, the data table and the rows the stored
  // filters accept; none without engine or table.
  std::optional<Atelier> atelier() const;

  // Takes cited results from the analysis step of the same project.
  void suivreAnalyse(AnalyseEtat& analyse);
  // Where a composition takes cited results: the analysis step's store when
  // followed (a missing result is asked of its worker and reads as being
  // computed), else none: the composition computes each one at once.
  SourceResultats source() const;
  // Ends once no result cited by the report is still being computed: an
  // export or an AI request composes after it.
  QCoro::Task<> resultatsPrets();

  void relire();
  // The same read on a worker; the report shown stays meanwhile (after a
  // failed read with no report, chargement() until it ends).
  void relireAilleurs();
  void choisir(const QString& id);
  // A new empty part after the chosen one (a part also after its sub-parts),
  // chosen once written.
  void ajouter(const QString& titre, bool sousPartie);
  void modifier(const SectionRapport& section);
  // Cites the saved result in the chosen part, or stops citing it.
  void basculer(const QString& idGarde);
  // Deletes the saved result everywhere, then rereads; a failed deletion is
  // said as an error even when the reread succeeds.
  void supprimerGarde(const QString& idGarde);
  // The report of the template, its "resultats" part (else its first)
  // citing every saved result.
  void commencer(const QString& modele, const TitresRapport& titres);
  // Never removes the last part.
  void retirerSection(const QString& id);
  void preparer();
  void terminer();
  void dire(const QString& texte, TmGenreAlerte genre = TmGenreAlerte::information);
  void fermerMessage();
  // Logs "rapport_exporte"; a failure is ignored.
  void noterExport(bool word);
  // Stops following the data state; notifies nobody afterwards.
  void dispose();

  static QString texteSuppressionEchouee();

 signals:
  void changed();

 private:
  struct Lecture;
  // Each part of the read as it succeeds: a failure half-way keeps the parts
  // read before it.
  static void lireDans(FichierProjet& f, Lecture& l);
  void prendre(Lecture l);
  QCoro::Task<> lireSurUnTravailleur();
  // Opens the project file, runs `action`, closes the file on every path.
  void avecFichier(const std::function<void(FichierProjet&)>& action);
  bool ecrire(const Rapport& nouveau);
  void notifier();

  QPointer<DonneesEtat> donnees_;
  std::optional<MoteurNatif> moteur_;
  std::optional<Rapport> rapport_;
  QList<Garde> gardes_;
  QList<ActionJournal> journal_;
  std::optional<QString> idChoisi_;
  bool echec_ = false;
  bool enPreparation_ = false;
  std::optional<MessageDonnees> message_;
  QMetaObject::Connection abonnement_;
  QPointer<AnalyseEtat> analyse_;
  QMetaObject::Connection abonnementAnalyse_;
  bool dispose_ = false;
  bool chargement_ = false;
  bool lectureAilleurs_ = false;  // a worker reads the file
  quint64 demandes_ = 0;          // reads asked of the worker
  quint64 changements_ = 0;       // reads taken and writes made on the window's thread
};

}  // namespace tessamuro

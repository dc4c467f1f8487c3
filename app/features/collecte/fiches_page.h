// The filled questionnaires of a project: a searchable list of records with
// tabs (all, complete, drafts), the chosen record's answers, notes and
// recordings, the correction of one answer and the record saved as PDF.
//
// Rules kept here:
// - the project file is opened for one operation (reading the records, a
//   respondent's recordings, one correction, the PDF's title and logo) and
//   closed on every path; a project error sets the error flag, which stays
//   for the screen's life;
// - the tab counts are taken over every record, whatever the search;
// - the chosen record stays shown when the search or the tab hides it;
// - each step that awaited a dialog or a device service checks that the
//   screen still exists before it writes or changes its state.
//
// `ouvrirFiche` is the action other screens use to show one interview.
#pragma once

#include "appareil.h"
#include "features/collecte/page_fichier.h"
#include "collecte/fiche_pdf.h"
#include "collecte/fiches.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tessamuro {

class TmBarreHaute;
class TmControleurTexte;

namespace fiches_page {

// The tabs, in their order.
enum Onglet { tous = 0, complets = 1, brouillons = 2 };

// The records the tab and the trimmed search keep, in the records' order.
std::vector<const FicheEntretien*> visibles(const std::vector<FicheEntretien>& fiches, int onglet,
                                            const QString& recherche);

// The ranges [debut, fin) of a text to highlight for a search: the beginnings
// of words that a search piece of at least two characters starts, case
// ignored, accents not.
QList<QPair<int, int>> surlignages(const QString& texte, const QString& recherche);

// "Aucun questionnaire", "1 questionnaire", "12 questionnaires".
QString compte(qsizetype n);
// "Entretien n° 12".
QString titreFiche(qint64 numero);
// The record's secondary line: interviewer, local start and GPS position,
// the known ones joined with " · ".
QString details(const Repondant& repondant);
// The PDF texts of a record in the current language.
LibellesFiche libelles(const FicheEntretien& fiche);

}  // namespace fiches_page

class FichesPage : public PageFichier {
  Q_OBJECT

 public:
  // `appareil` outlives the page. With `repondantId`, that record shows first.
  FichesPage(const QString& chemin, Appareil& appareil, const std::optional<QString>& repondantId = std::nullopt,
             QWidget* parent = nullptr);
  ~FichesPage() override;

  // Shows that respondent's record (alone in the narrow layout, where back
  // then returns to the list); nothing is shown when it is not a record.
  void ouvrirFiche(const QString& repondantId);

  // --- The state, as shown ---
  const std::vector<FicheEntretien>& fiches() const { return fiches_; }
  int onglet() const { return onglet_; }
  const std::optional<QString>& choisie() const { return choisie_; }
  QString recherche() const;
  const std::optional<QString>& message() const { return message_; }
  const FicheEntretien* ficheChoisie() const;

  // --- Actions of the controls ---
  void choisirOnglet(int onglet);
  void rechercher(const QString& texte);
  void retour();
  // The correction dialog for one line of the chosen record, then the write.
  QCoro::Task<> corriger(LigneFiche ligne);
  QCoro::Task<> enregistrerPdf();

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();
  // A short notice (the PDF saved or not made), for the holder's message bar.
  void notice(const QString& texte);

 private:
  void lire();
  QWidget* construireCorps() override;
  QWidget* panneauListe();
  QWidget* listeFiches();
  QWidget* carteFiche(const FicheEntretien& fiche, const QString& recherche);
  QWidget* detail(const FicheEntretien& fiche);
  QWidget* ligneDetail(const FicheEntretien& fiche, const LigneFiche& ligne);
  QList<QWidget*> lecteurs(const FicheEntretien& fiche);

  Appareil& appareil_;
  std::vector<FicheEntretien> fiches_;
  int onglet_ = fiches_page::tous;
  std::optional<QString> choisie_;
  std::optional<QString> message_;

  // The recordings of the record shown, read once per respondent; their
  // players are kept across rebuilds under the attachment's identifier.
  std::optional<QString> audiosDe_;
  QList<PieceJointe> audios_;

  TmControleurTexte* texteRecherche_;
};

}  // namespace tessamuro

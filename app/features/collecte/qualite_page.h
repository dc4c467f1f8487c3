// The quality control of a project's fieldwork: each interviewer's area,
// target and progress, the interviews that the quality checks flag, and the
// seeded back-check draw; interviewers are added or assigned in a dialog.
//
// Rules kept here:
// - the project file is opened for one read or one write and closed on every
//   path; a project or file-system error, also while logging a draw, leaves
//   only the reading error on the screen for the rest of its life;
// - the screen reads at start and after each saved assignment; a draw does
//   not read again, so its numbers stay beside the figures they came from;
// - names are compared as typed once trimmed: "Nord" and "nord" are two
//   interviewers, and an interviewer without a name cannot be assigned.
#pragma once

#include "collecte/qualite.h"
#include "design/dialogue.h"
#include "features/collecte/page_fichier.h"

#include <QSet>

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace tessamuro {

class TmChamp;
class TmControleurTexte;

namespace qualite_page {

// What a flagged interview shows for one of its signals; a duplicate names
// the earlier interview it repeats.
QString libelleSignal(Signal signal, std::optional<qint64> doublonDe);
// "Zone : Nord · 30 sur 20 · 1 refus · Durée médiane : 2 min".
QString ligneEnqueteur(const BilanEnqueteur& bilan);
// The draw's count as typed, trimmed; none unless a whole number from 1 to `entretiens`.
std::optional<qint64> nombreATirer(const QString& texte, int entretiens);

// The assignment dialog's fields as typed, and what they give.
struct SaisieAffectation {
  QString nom;
  QString zone;
  QString objectif;
};
struct ErreursAffectation {
  QString nom;       // empty: no error
  QString objectif;
};
// `nouveau`: adding an interviewer, whose name must not be one of `noms`.
std::expected<std::pair<QString, Affectation>, ErreursAffectation> valider(const SaisieAffectation& saisie,
                                                                           bool nouveau, const QSet<QString>& noms);

}  // namespace qualite_page

// Adds an interviewer (no name given) or changes one's area and target. It
// stays open while its fields hold an error and closes with the name and
// assignment once they are valid.
class AffectationDialogue : public TmDialogue {
  Q_OBJECT

 public:
  // `noms`: the interviewers already listed.
  AffectationDialogue(const std::optional<QString>& nom, const Affectation& actuelle, QSet<QString> noms,
                      QWidget* parent);

  // Shows both errors at once, or closes accepted.
  void valider();
  // Set once the dialog closed accepted.
  const std::optional<std::pair<QString, Affectation>>& resultat() const { return resultat_; }

 private:
  std::optional<QString> nomDonne_;
  QSet<QString> noms_;
  TmControleurTexte* nom_;
  TmControleurTexte* zone_;
  TmControleurTexte* objectif_;
  TmChamp* champNom_ = nullptr;
  TmChamp* champObjectif_;
  std::optional<std::pair<QString, Affectation>> resultat_;
};

class QualitePage : public PageFichier {
  Q_OBJECT

 public:
  // `avisIa`: asks the AI for its review of the collection; without it the
  // header has no action.
  explicit QualitePage(const QString& chemin, std::function<void()> avisIa = {}, QWidget* parent = nullptr);

  // --- The state, as shown ---
  const std::optional<Qualite>& resultat() const { return resultat_; }
  const Affectations& affectations() const { return affectations_; }
  const QList<qint64>& tires() const { return tires_; }
  const QString& erreurNombre() const { return erreurNombre_; }

  // --- Actions of the controls ---
  // Draws as many interviews as the count field says and logs the draw.
  void tirer();
  // The dialog for that interviewer, or for a new one; a saved assignment is
  // written and the screen read again.
  QCoro::Task<> affecter(std::optional<BilanEnqueteur> bilan);
  void retour() { emit fermee(); }

 signals:
  // The user leaves the screen; the holder closes it.
  void fermee();

 private:
  void lire();
  QWidget* construireCorps() override;
  QWidget* sectionEnqueteurs();
  QWidget* blocEnqueteur(const BilanEnqueteur& bilan);
  QWidget* sectionControles();
  QWidget* sectionContreEnquete();

  std::function<void()> avisIa_;
  std::optional<Tableau> tableau_;
  QList<Repondant> repondants_;
  Affectations affectations_;
  std::optional<Qualite> resultat_;
  TmControleurTexte* nombre_;
  QList<qint64> tires_;
  QString erreurNombre_;
};

}  // namespace tessamuro

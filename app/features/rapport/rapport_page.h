// The report screen: the choice of a template, then the outline of the
// report, the chosen part shown as a page with its actions, and the saved
// results that can be inserted; the part dialog; the report's export to Word
// or PDF; and, with an AI client, the writing of a part by the AI.
//
// Rules kept:
// - the screen keeps nothing of its own: each rebuild composes the whole
//   report again, so the page and the notes follow the current data;
// - an export runs between `preparer` and `dire` or `terminer`: a second one
//   does nothing meanwhile, a cancelled save says nothing;
// - an AI answer goes into the part it was asked for, looked up again when
//   it arrives: a part removed meanwhile receives nothing;
// - the AI mark of a part is set when an AI text is stored, cleared by a
//   change made by hand, by "mark as reviewed" and by going back.
#pragma once

#include "design/dialogue.h"
#include "features/rapport/rapport_blocs.h"
#include "features/rapport/rapport_etat.h"
#include "l10n/app_localizations.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tessamuro {

class Appareil;
class BoutonRedaction;
class ServiceIa;
class TmChamp;
class TmControleurTexte;
class TmEtiquette;
class TmInterrupteur;
class TmReconstruction;

// The writer of report parts: what a request needs, made again at each
// rebuild of the screen.
struct Redaction {
  ServiceIa* ia = nullptr;
  QPointer<RapportEtat> etat;
  QString nomProjet;
  std::optional<QString> projetId;

  // The part's text written by the AI from the project's facts and the
  // report; the draft is `brouillon` when given, else the part's text.
  // Fails with `ErreurIa`, or with the project store's error when the facts
  // cannot be read.
  static QCoro::Task<QString> ecrire(Redaction redaction, SectionRapport section,
                                     std::optional<QString> brouillon = std::nullopt);
};

// What the part dialog gives back when saved.
struct ResultatSection {
  QString titre;  // trimmed
  QString texte;  // trimmed
  bool sousPartie = false;
  bool ia = false;  // the text is the AI's, unchanged since
};

// The dialog that adds a part (title and sub-part switch) or edits one
// (title and, but for the method-log part, text and AI writing).
class DialogueSection : public TmDialogue {
  Q_OBJECT

 public:
  DialogueSection(std::optional<SectionRapport> section, std::optional<Redaction> redaction, QWidget* parent);

  const std::optional<ResultatSection>& resultat() const { return resultat_; }
  bool marqueIa() const { return ia_; }
  TmChamp* champTitre() const { return champTitre_; }
  TmChamp* champTexte() const { return champTexte_; }
  TmControleurTexte* titre() const { return titre_; }
  TmControleurTexte* texte() const { return texte_; }
  BoutonRedaction* boutonIa() const { return boutonIa_; }
  // Validates and closes with the result, or shows the title's error.
  void enregistrer();

 private:
  void montrerMarque();

  std::optional<SectionRapport> section_;
  TmControleurTexte* titre_;
  TmControleurTexte* texte_;
  TmChamp* champTitre_ = nullptr;
  TmChamp* champTexte_ = nullptr;
  TmInterrupteur* sousPartie_ = nullptr;
  BoutonRedaction* boutonIa_ = nullptr;
  TmEtiquette* marque_ = nullptr;
  bool ia_ = false;
  std::optional<ResultatSection> resultat_;
};

class RapportVue : public QWidget {
  Q_OBJECT

 public:
  RapportVue(RapportEtat& etat, bool compact, ServiceIa* ia, std::optional<QString> projetId, QString nomProjet,
             QWidget* parent = nullptr);

  RapportEtat& etat() const { return *etat_; }
  bool compact() const { return compact_; }
  // The numbered title of a part ("2.1. Échantillon"); the title alone
  // without number.
  static QString titreNumerote(const Rapport& rapport, const SectionRapport& section);

 private:
  QWidget* construire();
  QWidget* echecLecture();
  QWidget* debut();
  QWidget* colonnePartie(const RapportCompose& compose);
  QWidget* plan();
  QWidget* disponibles(const RapportCompose& compose);
  QWidget* boutonIa(const SectionRapport& section);

  QPointer<RapportEtat> etat_;
  bool compact_;
  ServiceIa* ia_;
  std::optional<QString> projetId_;
  QString nomProjet_;
  // Builds the screen again from the state, keeping the user's place.
  TmReconstruction* reconstruction_;
};

namespace rapport_page {

// The report composed on the current data; only while a report exists.
RapportCompose composer(const AppLocalizations& m, const RapportEtat& etat, const QString& nomProjet);

// The context the AI receives to write `section`: the facts, the outline
// with the part to write marked, the results inserted in it and the other
// parts as written. French whatever the language.
QString contexteRedaction(const Document& document, const Rapport& rapport, const SectionRapport& section,
                          const QString& faits);

// Opens the part dialog (adding without `section`) and applies what it gives.
QCoro::Task<> editerSection(QWidget* ecran, RapportEtat& etat, std::optional<SectionRapport> section,
                            std::optional<Redaction> redaction);

// Writes the report as DOCX (`word`) or PDF and offers to save it.
QCoro::Task<> exporterRapport(QWidget* ecran, RapportEtat& etat, Appareil& appareil, QString nomProjet, bool word);

// The messages of the screen, in the language in force.
QString texteEnregistre();
QString texteEchecExport();
QString texteEcritParIa();
QString texteEchecLecture();

}  // namespace rapport_page

}  // namespace tessamuro

// The filled questionnaires of a project, as people read, search and correct
// them: one record per live respondent, each question its interview asked
// with the answer written out in the interview's language.
//
// Records are plain values rebuilt from the project file at each reading;
// nothing here keeps a file open. Their search folds text with the system's
// one folding, which the data table shares (it lives below both, in
// systeme): a search word matches any word of the record that begins with it.
// A correction goes through the interview writer, so the answers it newly
// hides go with it, and lands with its method-log entry in one transaction.
#pragma once

#include "collecte/entretien.h"
#include "projet/fichier_projet.h"
#include "systeme/pliage.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tessamuro {

// One question the interview asked and its answer.
struct LigneFiche {
  // Leads into the record's questionnaire, which the record keeps alive.
  QuestionPlacee question;
  // The readable answer; empty without an answer, and for a photo, a
  // recording or a signature.
  QString reponse;
  // The stored value (Entretien::valeur), null without an answer.
  Json valeur;
};

// One filled questionnaire.
class FicheEntretien {
 public:
  FicheEntretien(Repondant repondant, std::vector<LigneFiche> lignes, QMap<QString, QString> notes,
                 std::shared_ptr<const Questionnaire> questionnaire);

  const Repondant& repondant() const { return repondant_; }
  const std::vector<LigneFiche>& lignes() const { return lignes_; }
  const QMap<QString, QString>& notes() const { return notes_; }
  // The folded search text: "n" and the number, the number, the interviewer,
  // every readable answer, every note, joined with " \n ".
  const QString& texte() const { return texte_; }
  bool brouillon() const { return repondant_.brouillon(); }

  // Every word of the search begins a word of the record; a search without
  // words matches every record.
  bool contient(const QString& recherche) const;
  // The same with the search already split (fiches::motsDe), for a screen
  // that asks it of every record.
  bool contientMots(const QStringList& mots) const;
  // The first line whose readable answer holds a word that one search word
  // begins; none when no line does or the search has no word.
  std::optional<LigneFiche> extrait(const QString& recherche) const;

 private:
  Repondant repondant_;
  std::vector<LigneFiche> lignes_;
  QMap<QString, QString> notes_;
  std::shared_ptr<const Questionnaire> questionnaire_;
  QString texte_;
  QStringList mots_;  // the words of texte_, split once
};

namespace fiches {

using pliage::contientPlie;
using pliage::plier;

// The words of a text after folding: the runs of Unicode letters and digits
// ("aujourd'hui" gives "aujourd" and "hui").
QStringList motsDe(const QString& texte);

// The records of an open project file, one per live respondent in number
// order, drafts included; empty when nothing is published. A respondent whose
// interview cannot be reopened is left out. Throws ErreurProjet (abime) when
// the published questionnaire cannot be read.
std::vector<FicheEntretien> lireFiches(FichierProjet& projet);

// The readable text of an interview's answer to one question, with labels in
// `langue`: a category's label (the code itself when no answer has it), a
// list's labels joined with ", ", a ranking as "1. B, 2. A", a grid's answered
// rows as "row : label" joined with " ; ", a position as "lat, lon"; nothing
// for a photo, a recording or a signature; any other value as its text. An
// "other" text follows in brackets: "Autre (puits du voisin)".
QString reponseLisible(const Entretien& entretien, const Question& question, const QString& langue);

// Replaces one respondent's stored answer to one question by `valeur` (of the
// kind Entretien::repondre takes; null, a blank text, an empty list or map
// removes it), removes the answers it newly hides, and logs
// "reponse_corrigee" {"repondant", "question", "avant", "apres"} with the
// readable answers, in one transaction. Throws ErreurProjet: introuvable for
// a missing respondent or a question the questionnaire does not hold
// (nothing written then); the writer's and the log's errors pass, and then
// nothing is written either.
void corrigerReponse(FichierProjet& projet, const QString& question, const QString& repondant, const Json& valeur);

}  // namespace fiches

}  // namespace tessamuro

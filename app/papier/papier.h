// The project side of paper forms: the template's pages kept in the project,
// a read filled questionnaire saved as a new paper respondent with its page
// pictures and its reading, the readings listed, and the verified answers
// written. Every operation runs its writes in one project transaction: a
// failure leaves no respondent, attachment, reading or log entry behind.
#pragma once

#include "papier/masque.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tessamuro {

// One photographed filled page, straightened and read.
struct PageRemplie {
  QByteArray octets;  // the source picture as received
  QString nomFichier;
  QString typeMime;
  QByteArray png;  // the straightened page
  std::vector<Proposition> propositions;
  bool floue = false;
  bool avecReperes = true;
};

// The reading of one filled questionnaire, one per paper respondent.
struct LecturePapier {
  QString repondant;
  std::optional<qint64> exemplaire;
  QStringList pages;      // attachment ids of the straightened pages
  QStringList originaux;  // attachment ids of the source pictures
  std::vector<Proposition> propositions;
  bool floue = false;
  bool sansReperes = false;
  bool verifiee = false;

  int aConfirmer() const;
  Json versJson() const;
  // None unless "repondant" is a text.
  static std::optional<LecturePapier> lire(const Json& valeur);

  bool operator==(const LecturePapier&) const = default;
};

namespace papier {

// Adds one blank page (its boxes with their blank ink) to the template,
// linking every page's boxes when the total now matches `attendues`.
// Returns the template and whether it linked.
std::pair<Masque, bool> ajouterPageVierge(FichierProjet& projet, const std::vector<CaseAttendue>& attendues,
                                          std::vector<ZoneCase> cases, const QByteArray& png, bool reperes,
                                          int version);
// Removes the template page at `index` (from 0) and its picture; the other
// pages keep their links.
Masque retirerPage(FichierProjet& projet, int index);
// Saves a read filled questionnaire (its pages in page order) as a new
// respondent of origin "papier", still a draft.
LecturePapier enregistrerFeuille(FichierProjet& projet, const QString& appareil, std::optional<qint64> exemplaire,
                                 const std::vector<PageRemplie>& pages);
// The readings of live respondents, by respondent number.
QList<LecturePapier> lectures(FichierProjet& projet);
std::optional<LecturePapier> lecture(FichierProjet& projet, const QString& repondant);
QString _idLecture(const QString& repondant);
// The respondent of a live reading one of whose source pictures has exactly
// these bytes: the same photo attached again would make a second interview.
std::optional<QString> repondantDeLaPhoto(FichierProjet& projet, const QByteArray& octets);
// The respondent of a live reading of that numbered copy, verified or not.
std::optional<QString> repondantDeLExemplaire(FichierProjet& projet, qint64 exemplaire);
// Ids of the placed multiple-choice questions.
QSet<QString> ciblesMultiples(const Questionnaire& questionnaire);
// Writes the verified answers (target → values, in the screen's order; empty
// lists are left alone), ends the interview, marks the reading verified and
// logs the corrected targets.
void validerFeuille(FichierProjet& projet, const QSet<QString>& corrigees, const Questionnaire& questionnaire,
                    const QString& repondant, const QList<QPair<QString, QList<Json>>>& valeurs);
// A typed answer as an integer, a finite real or the trimmed text. Spaces
// (no-break ones too) are group separators; in English ("en") a comma between
// groups of three digits separates thousands and any other comma is a decimal
// one; in other languages every comma is a decimal comma.
Json valeurLue(const QString& texte, const QString& langue);

}  // namespace papier

}  // namespace tessamuro

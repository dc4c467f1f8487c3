// XLSForm exchange: a workbook of the published spreadsheet form standard
// (sheets "survey", "choices", "settings") read into a questionnaire, with a
// remark for each row the model cannot hold, and a questionnaire written as
// such a workbook. Reading is lenient: a bad row is skipped and reported, and
// only an unreadable workbook, one that is not an XLSForm or one that yields
// no question fails.
#pragma once

#include "questionnaire/modele.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

namespace tessamuro {

enum class GenreRemarque {
  typeIgnore,
  repetitionIgnoree,
  conditionIgnoree,
  contrainteIgnoree,
  noteIgnoree,
  listeIntrouvable,
};

struct RemarqueXlsform {
  GenreRemarque genre;
  int ligne = 0;   // row of the survey sheet, counted over its stored rows
  QString texte;   // the row's name, or its type for typeIgnore
  // "GenreRemarque.typeIgnore ligne 12 : calculate", for logs.
  QString versTexte() const;
  friend bool operator==(const RemarqueXlsform&, const RemarqueXlsform&) = default;
};

struct XlsformLu {
  Questionnaire questionnaire;
  std::vector<RemarqueXlsform> remarques;
};

enum class RaisonXlsform { illisible, pasUnXlsform, vide, tropGros };

class ErreurXlsform : public std::exception {
 public:
  explicit ErreurXlsform(RaisonXlsform raison);
  RaisonXlsform raison() const { return raison_; }
  // "ErreurXlsform(RaisonXlsform.vide)", for logs.
  QString texte() const;
  const char* what() const noexcept override { return what_.constData(); }

 private:
  RaisonXlsform raison_;
  QByteArray what_;
};

namespace xlsform {

// Each question keeps its own copy of its answer list, so a small file of
// long lists used by many questions could propose answers by the million:
// the answers proposed over all questions (each counted once per language of
// its label) are counted before they are copied, and past this bound the
// reading fails with tropGros, as it does when memory runs out.
inline constexpr qint64 reponsesMax = 1'000'000;

// Throws ErreurXlsform. `titreParDefaut` is the title when the settings have
// none. Every section and question gets a new identifier.
XlsformLu lireXlsform(const QByteArray& octets, const QString& titreParDefaut);

// The language code of a column's language: "Français (fr)" gives "fr",
// "english" gives "en", "Wolof" gives "wolof", "" gives "fr".
QString codeLangue(const QString& texte);

// The questionnaire as an XLSForm workbook (.xlsx bytes). Questions are named
// q1, q2, … in order; `nomLangue` names a language code in the headers
// ("label::Français (fr)"); without it the code names itself.
QByteArray questionnaireEnXlsform(const Questionnaire& questionnaire,
                                  const std::function<QString(const QString&)>& nomLangue = {});

// The form identifier of a title: "Santé & Éducation" gives "sante_education".
QString identifiant(const QString& texte);
// Trimmed, each run of white space as one "_".
QString sansEspace(const QString& texte);

}  // namespace xlsform

}  // namespace tessamuro

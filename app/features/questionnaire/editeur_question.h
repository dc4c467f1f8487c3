// The editing surface of the questionnaire editor: the pane of one section
// with its questions as cards, the open question as its editor (texts, kind,
// proposed answers and grid rows, bounds, instructions, switches, display
// condition), the lock button of a section and the page that edits one
// question in the compact layout. Every change goes to the questionnaire held
// by the editor state and ends with `EditeurEtat::modifie`.
#pragma once

#include "features/questionnaire/editeur_pieces.h"

#include <functional>
#include <optional>

namespace tessamuro {

// The kinds offered by the kind selector, in canonical order, then
// "_autres" when some kinds are held back.
QStringList choixDeTypes(const QString& genre, bool tousLesTypes, const QString& typeCourant);

// A bound as the field shows it: whole numbers without decimals.
QString texteBorne(std::optional<double> borne);
// A bound as typed: "," read as ".", anything that is not a finite number
// gives no bound.
std::optional<double> lireBorne(const QString& texte);

QWidget* carteQuestion(EditeurEtat& etat, const QuestionPlacee& placee, std::function<void()> auToucher);
QWidget* boutonVerrou(EditeurEtat& etat, const Section& section, const QString& intitule);

struct ListeReponses {
  QString questionId;
  bool lignes = false;  // the grid rows rather than the proposed answers
  QString titreListe;
  QString libelleAjout;
  bool autreAutorise = false;
};
QWidget* listeReponses(EditeurEtat& etat, TmReconstruction& reemploi, const ListeReponses& liste);

QWidget* editeurQuestion(EditeurEtat& etat, TmReconstruction& reemploi, const QuestionPlacee& placee, bool surPage,
                         std::function<void()> apresSuppression);

class ContenuSection : public VueEditeur {
  Q_OBJECT

 public:
  ContenuSection(EditeurEtat& etat, bool compacte, std::function<void(const QString&)> ouvrirQuestion = {},
                 QWidget* parent = nullptr);
  // Brings the open question's editor into sight: called once the pane has
  // taken the place of another view, whose offset it is shown at.
  void montrerOuverte();

 protected:
  QWidget* construire() override;

 private:
  // The title (a field unless locked), delete, lock, menu and language tabs.
  QWidget* enteteSection(const Section& section, int index);
  // The section's questions: the open one's editor, a card for each other.
  void ajouterQuestions(QWidget* bloc, const Section& section, int index);
  // "Add a question" and "From the bank".
  QWidget* boutonsNouvelleQuestion();

  bool compacte_;
  std::function<void(const QString&)> ouvrirQuestion_;
  // The question whose editor was last built: one opened since (from the
  // outline, a card, a new question) is brought into sight once built.
  QString editeurMontre_;
};

class QuestionPage : public VueEditeur {
  Q_OBJECT

 public:
  QuestionPage(EditeurEtat& etat, const QString& questionId, std::function<void()> fermer, QWidget* parent = nullptr);

 protected:
  QWidget* construire() override;

 private:
  QString questionId_;
  std::function<void()> fermer_;
};

}  // namespace tessamuro

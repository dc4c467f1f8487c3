// The card of one project in the home list, and the texts it shares with the
// compact survey card: the state light, the current step, the figures line
// and the relative date of the last change. The card only shows a summary:
// opening and every menu action belong to the home screen.
#pragma once

#include "design/composants_projet.h"
#include "design/genres.h"
#include "design/menus.h"
#include "projet/resume_projet.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QWidget>

#include <functional>

namespace tessamuro {

class TmCarte;

namespace carte_projet {

// The five step names of the current language.
QStringList nomsEtapes();

// "Aujourd'hui, 14:05", "Hier, 23:59", "5 mars", "5 mars 2024". Days are
// counted on the calendar of `zone`, so that a daylight-saving change (a
// 23- or 25-hour day) never turns yesterday into today.
QString dateLisible(const QDateTime& date, const QDateTime& maintenant = QDateTime::currentDateTime(),
                    const QTimeZone& zone = QTimeZone::systemTimeZone());

struct Voyant {
  TmEtatVoyant etat;
  QString texte;
};
Voyant voyant(const ResumeProjet& projet);

// 1 while no response is counted, 2 afterwards.
int numeroEtape(const ResumeProjet& projet);
// "Étape 1 sur 5 : Questionnaire".
QString texteEtape(const ResumeProjet& projet);
// "3 réponses sur 200", "1 réponse", "40 questions, brouillon".
QString ligneChiffres(const ResumeProjet& projet);

// The role tag of a shared project: display name, icon and kind; any text
// that names no role reads as the viewer role.
struct EtiquetteRole {
  QString nom;
  QString icone;
  TmGenreEtiquette genre;
};
EtiquetteRole etiquetteRole(const QString& role);

}  // namespace carte_projet

class CarteProjet : public QWidget {
  Q_OBJECT

 public:
  CarteProjet(const ResumeProjet& projet, bool compact, std::function<void()> ouvrir,
              const QList<TmEntreeMenu>& menu, QWidget* parent = nullptr);
  // The menu's entries made when it opens.
  CarteProjet(const ResumeProjet& projet, bool compact, std::function<void()> ouvrir,
              std::function<QList<TmEntreeMenu>()> menu, QWidget* parent = nullptr);

  const ResumeProjet& projet() const { return projet_; }
  TmCarte* carte() const { return carte_; }

 private:
  ResumeProjet projet_;
  TmCarte* carte_;
};

}  // namespace tessamuro

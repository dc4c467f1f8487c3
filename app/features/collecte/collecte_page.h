// The collection dashboard of a project: where the fieldwork stands
// (answers received against the target, today by origin, lengths, what to
// check, the last seven days), the interrupted interviews to resume, the
// quotas and the collection tools, in a desktop layout, a compact one and the
// reduced form of the simple layouts.
//
// Rules kept here:
// - the view holds no state and never opens the project file: it shows the
//   collection state it is given and calls its holder back for every action;
//   the holder rebuilds it once the action is done;
// - an action that is not given has no control: an interviewer gets no
//   sampling plan, quality control or follow-up, the simple form no tools;
// - a collection that could not be read shows its own error, never figures.
#pragma once

#include "design/genres.h"
#include "echantillon/etat_collecte.h"
#include "projet/repondant.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace tessamuro {

namespace collecte_page {

// The detail of the received answers: the share of the target ("13 % de
// l'objectif"), or the refusals without a target.
QString detailRecues(const Suivi& suivi);
// Today's interviews by origin: "Mobile 3 · papier 2".
QString detailJour(const Suivi& suivi);
// What the tile to check counts: "4 durées · 1 sans position GPS".
QString detailControle(const Suivi& suivi);
// The received share of a target of at least 1, rounded half up: 1 of 8 is 13.
qint64 pourcentage(qint64 recues, qint64 cible);
// A day's short name in the interface language, without its dot and
// beginning with a capital: "Lun", "Mon".
QString nomJour(QDate jour);
// The alert of a questionnaire changed since its publication.
QString alerteVersion(int versionPubliee);

}  // namespace collecte_page

class CollecteVue : public QWidget {
  Q_OBJECT

 public:
  // What the holder gives; an absent optional action has no control.
  struct Parametres {
    bool enqueteur = false;  // the user's role is "enqueteur"
    bool simple = false;     // inside the simple layouts
    std::optional<EtatCollecte> etat;  // absent: the collection could not be read
    // The collection is being read (a large project, on a worker): without a
    // state yet, the view says so instead of a failure.
    bool enLecture = false;
    bool telephone = false;  // the compact layout
    std::function<void()> onCommencer;
    std::function<void(const Repondant&)> onReprendre;
    // A sheet read from paper, waiting to be checked: opened in the
    // verification screen with what was read, never as an empty form.
    std::function<void(const Repondant&)> onVerifier;
    std::function<void(const Repondant&)> onAbandonner;
    std::function<void()> onEnvoyer;
    std::function<void()> onPublier;
    std::function<void()> onQuestionnaire;
    std::optional<std::pair<QString, TmGenreAlerte>> messageCollecte;
    std::function<void()> onFermerMessage;
    std::function<void()> onEchantillon;
    std::function<void()> onQualite;
    std::function<void()> onPapier;
    std::function<void()> onAudios;
    std::function<void()> onPiecesJointes;
    std::function<void()> onFiches;
    std::function<void()> onCarte;
    std::function<void()> onSuiviEnqueteurs;
  };

  // What the view shows, chosen from the state, first match first.
  enum class Affichage { illisible, sansQuestionnaire, nonPublie, tableauDeBord, sansReponse, lecture };

  explicit CollecteVue(Parametres parametres, QWidget* parent = nullptr);

  Affichage affichage() const { return affichage_; }

 private:
  QWidget* vide(const QString& icone, const QString& titre, const QString& texte, QWidget* action);
  QWidget* lecture();
  QList<QWidget*> alertes();
  QList<QWidget*> chiffres(bool avecRecues, bool compact);
  QWidget* bureau();
  QWidget* telephone();
  QWidget* sansReponse();
  QWidget* defilant(QWidget* colonne, bool compact);
  QWidget* parJour();
  QWidget* aReprendre();
  QWidget* brouillon(const Repondant& r);
  // The tools card, or the quota card of the simple form; none when it
  // would be empty.
  QWidget* outils();
  QWidget* echantillon();
  QWidget* quotas();
  QWidget* recuesCompact();
  QWidget* ligneTechnique();

  Parametres p_;
  Affichage affichage_;
};

}  // namespace tessamuro

// The home screen's library of questionnaires: the user's standalone
// questionnaires, then the ready-made templates by category. A template can
// be removed from the gallery for good; the removal is kept in
// "modeles-retires.txt" and filters this gallery only.
#pragma once

#include "features/accueil/modeles_retires.h"
#include "projet/resume_projet.h"
#include "questionnaire/modeles_prets.h"

#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tessamuro {

// The store of standalone questionnaires, as the gallery uses it: list them
// (a file-system error may throw: the list is then empty) and delete one
// (a failure may throw: it is ignored and the questionnaire stays listed).
struct QuestionnairesSeuls {
  std::function<std::vector<ResumeProjet>()> lister;
  std::function<void(const QString& chemin)> supprimer;
};

class ModelesVue : public QWidget {
  Q_OBJECT

 public:
  ModelesVue(bool compact, std::function<void(const ModelePret&)> surModele, QuestionnairesSeuls questionnaires,
             std::function<void(const QString& chemin)> ouvrirQuestionnaire, ModelesRetires modelesRetires,
             QWidget* parent = nullptr);

  // Rebuilds the page from the store and the removed templates.
  void reconstruire();
  const QStringList& retires() const { return retires_; }

  // The two confirmations, replaceable in tests; each answers true to go on.
  std::function<bool(const QString& titre)> confirmerRetrait;
  std::function<bool(const QString& nom)> confirmerSuppression;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  // The questionnaires made on their own, or an empty list's note.
  void ajouterMesQuestionnaires(bool gabaritCompact);
  // The ready templates of one category that the user has not removed.
  void ajouterCategorie(const QString& categorie);
  QWidget* ligne(const QString& cle, const QString& icone, const QString& titre, const QString& sousTitre,
                 const QString& infoBouton, std::function<void()> action, std::function<void()> bouton);
  void retirerModele(const ModelePret& modele, const QString& titre);
  void supprimerQuestionnaire(const ResumeProjet& resume);

  bool compact_;
  std::function<void(const ModelePret&)> surModele_;
  QuestionnairesSeuls questionnaires_;
  std::function<void(const QString&)> ouvrirQuestionnaire_;
  ModelesRetires modelesRetires_;
  QStringList retires_;
  QScrollArea* defilement_ = nullptr;
  QWidget* contenu_ = nullptr;
  QVBoxLayout* colonne_ = nullptr;
};

}  // namespace tessamuro

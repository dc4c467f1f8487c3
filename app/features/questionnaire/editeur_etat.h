// The state behind the questionnaire editor: the questionnaire being edited
// (changed in place), what the editor shows, the current quality findings,
// and the save 700 ms after the last change. Every screen of the editor reads
// it and calls its operations; it notifies with `change`. It never opens the
// project file itself: the workspace gives it the actions that store the
// questionnaire, the study kind and the locked sections.
//
// Questions and sections are designated by address: the caller passes
// objects of this very questionnaire. A pointer handed out stays valid until
// the next operation that adds, removes or moves questions or sections.
#pragma once

#include "appareil.h"
#include "questionnaire/banque.h"
#include "questionnaire/controles.h"
#include "questionnaire/modele.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessamuro {

class Minuterie;
class ServiceIa;

class EditeurEtat {
 public:
  static constexpr int delai = 700;
  // The views: a section index from 0, the presentation, all sections.
  static constexpr int presentation = -1;
  static constexpr int toutesLesSections = -3;

  struct Parametres {
    Questionnaire questionnaire;
    int version = 0;
    BanqueQuestions banque{QString()};
    QString genre;
    QSet<QString> sectionsVerrouillees;
    ServiceIa* ia = nullptr;
    std::optional<QString> projetId;
    // Stores the questionnaire (and updates `version` through the state it
    // was given); throws on failure.
    std::function<void(const Questionnaire&)> enregistrer;
    std::function<void(const QString&)> enregistrerGenre;
    // The identifiers of the locked sections, in section order.
    std::function<void(const QStringList&)> enregistrerVerrous;
    std::function<QCoro::Task<std::optional<FichierChoisi>>()> choisirImage;
  };

  explicit EditeurEtat(Parametres parametres);
  EditeurEtat(const EditeurEtat&) = delete;
  EditeurEtat& operator=(const EditeurEtat&) = delete;
  ~EditeurEtat();

  // The views rebuild on every notification. Gives a number that removes the listener.
  int ecouter(std::function<void()> ecouteur);
  void nePlusEcouter(int jeton);

  Questionnaire questionnaire;
  int version = 0;
  BanqueQuestions banque;
  QString genre;
  ServiceIa* ia = nullptr;
  std::optional<QString> projetId;
  QString langue;
  int sectionCourante = toutesLesSections;
  std::optional<QString> questionOuverte;
  QSet<QString> depliees;
  std::vector<PointQualite> points;
  bool aEnregistrer = false;
  bool erreurEnregistrement = false;
  std::optional<QDateTime> enregistreLe;
  bool ferme = false;
  bool illustrationEnCours = false;
  bool tousLesTypes = false;

  // The name of the finding's check, ":", its question's identifier.
  static QString clePoint(const PointQualite& point);

  void ouvrir(const Question& question);
  void montrerSection(int index);
  void choisirLangue(const QString& code);
  Question* ajouterQuestion(Section* dans = nullptr, const QString& type = QStringLiteral("choix_unique"));
  Question* insererDepuisBanque(const Question& question);
  void supprimer(const Question* question);
  Question* dupliquer(const Question* question);
  void deplacer(const Question* question, bool versLeHaut);
  void changerType(Question* question, const QString& type);
  void montrerTousLesTypes();
  void changerGenre(const QString& genre);
  void ajouterSection();
  void supprimerSection(int index);
  void deplacerSection(const Section* section, int cible);
  void basculerVerrou(Section* section);
  Section* sectionDe(const Question* question);
  bool estVerrouillee(const Question* question);
  void ajouterLangue(const QString& code);
  void retirerLangue(const QString& code);
  // False when the picked file cannot be made the illustration; true
  // otherwise, also when the user cancels.
  QCoro::Task<bool> choisirIllustration();
  void retirerIllustration();
  std::vector<PointQualite> pointsDe(const Question* question) const;
  void ignorer(const PointQualite& point);
  bool peutCorriger(const PointQualite& point);
  void corrigerPoint(const PointQualite& point);
  int corrigerTout();
  bool estDepliee(const Section& section) const;
  void basculerDepliee(const Section& section);
  bool toutDeplie() const;
  void basculerTout();

  // Every change ends here: findings recomputed, save scheduled, notified.
  void modifie();
  // Saves at once when changes are pending. True when nothing is left to
  // save, so that publishing never goes ahead after a failed save.
  bool enregistrerMaintenant();
  // A last save (without notification), then leaves the registry.
  void dispose();

 private:
  void notifier();
  void calculerPoints();
  int indexSection(const Section* section) const;
  // Makes sectionCourante the section that receives a new question; gives it.
  Section& sectionQuiRecoit(Section* dans);

  std::function<void(const Questionnaire&)> enregistrer_;
  std::function<void(const QString&)> enregistrerGenre_;
  std::function<void(const QStringList&)> enregistrerVerrous_;
  std::function<QCoro::Task<std::optional<FichierChoisi>>()> choisirImage_;
  std::unique_ptr<Minuterie> minuterie_;
  std::vector<std::pair<int, std::function<void()>>> ecouteurs_;
  int prochainJeton_ = 0;
};

}  // namespace tessamuro

// A survey's project file for the tests of the simple layouts' rules: a
// questionnaire of some questions, publications, a target, a role, and
// interviews ended today or yesterday with their duration and position,
// under a clock held at noon on 10 March 2026 in Abidjan. `etat()` reads the
// file as the project page does into the value the rules answer from.
#pragma once

#include "echantillon/etat_collecte.h"
#include "echantillon/plan.h"
#include "features/projet/etapes_projet.h"
#include "features/projet/etat_simple.h"
#include "projet/fichier_projet.h"
#include "questionnaire/modele.h"
#include "qt/fuseau_horaire.h"
#include "systeme/temps.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

// Texts read in failure messages.
inline void PrintTo(const QString& texte, std::ostream* flux) { *flux << '"' << texte.toStdString() << '"'; }

namespace tessamuro::essais {

// An interview of the survey: ended today or yesterday, how long it took,
// whether it came from a phone and holds a position, or a draft.
struct Entretien {
  bool aujourdhui = true;
  int minutes = 20;
  bool mobile = false;
  bool position = true;
  bool brouillon = false;
};

class EnqueteEssai {
 public:
  static QDateTime midi() { return QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC); }

  EnqueteEssai() : fuseau_("Africa/Abidjan") {
    ancienne_ = temps::reglerHorloge([] { return midi().toMSecsSinceEpoch() * 1000; });
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet::creer(chemin_, QStringLiteral("Marchés de Bouaké")).fermer();
  }
  ~EnqueteEssai() {
    f_.reset();
    temps::reglerHorloge(std::move(ancienne_));
  }
  EnqueteEssai(const EnqueteEssai&) = delete;
  EnqueteEssai& operator=(const EnqueteEssai&) = delete;

  const QString& chemin() const { return chemin_; }
  FichierProjet& f() {
    if (!f_) f_.emplace(FichierProjet::ouvrir(chemin_));
    return *f_;
  }
  void fermer() {
    if (f_) f_->fermer();
    f_.reset();
  }

  // A new version of the questionnaire with `n` questions.
  EnqueteEssai& questionnaire(int n) {
    Questionnaire q = Questionnaire::vide(QStringLiteral("Marchés"));
    Section s{.id = "s1"};
    for (int i = 0; i < n; ++i) {
      Question x{.id = QStringLiteral("q%1").arg(i), .type = "nombre"};
      x.texte.definir("fr", QStringLiteral("Question %1 ?").arg(i));
      s.questions.push_back(x);
    }
    q.sections = {s};
    f().enregistrerQuestionnaire(q);
    return *this;
  }
  EnqueteEssai& publier() {
    f().publierQuestionnaire();
    return *this;
  }
  EnqueteEssai& cible(int attendues) {
    f().definirInfo(QStringLiteral("reponses_attendues"), QString::number(attendues));
    return *this;
  }
  EnqueteEssai& role(const QString& r) {
    f().definirInfo(QStringLiteral("mon_role"), r);
    return *this;
  }
  EnqueteEssai& plan() {
    PlanEchantillon p;
    p.technique = Technique::aleatoireSimple;
    plan::enregistrerPlan(f(), p);
    return *this;
  }

  EnqueteEssai& entretiens(int nombre, Entretien e = Entretien()) {
    for (int i = 0; i < nombre; ++i) {
      const Repondant r =
          f().ajouterRepondant(QStringLiteral("tablette"), e.mobile ? QStringLiteral("mobile") : QStringLiteral("saisie"));
      if (e.brouillon) continue;
      f().terminerEntretien(r.id);
      const QDateTime fin = midi().addSecs(e.aujourdhui ? -600 - i : -86400 - i);
      const QString debut = fin.addSecs(-60 * e.minutes).toString(Qt::ISODate);
      if (e.position)
        f().modifierRepondant(r.id, QStringLiteral("debut = ?, fin = ?, latitude = ?, longitude = ?"),
                              {debut, fin.toString(Qt::ISODate), 7.69, -5.03});
      else
        f().modifierRepondant(r.id, QStringLiteral("debut = ?, fin = ?"), {debut, fin.toString(Qt::ISODate)});
    }
    return *this;
  }

  // The page's view of the file, read as the page reads it; the page's
  // place, services and step states are the caller's to set.
  projet_simple::EtatSimple etat() {
    fermer();
    FichierProjet lu = FichierProjet::ouvrir(chemin_);
    projet_simple::EtatSimple e;
    e.role = lu.info(QStringLiteral("mon_role")).value_or(QString());
    e.permises = etapes_projet::etapesPermises(false, e.role);
    e.versionPubliee = lu.versionPubliee();
    if (const std::optional<Questionnaire> q = lu.questionnaire())
      e.editeur = projet_simple::FaitsEditeur{q->nombreQuestions(), lu.versionDuQuestionnaire(), 0, false};
    e.collecte = EtatCollecte::lire(lu);
    e.planDefini = plan::lirePlan(lu).technique.has_value();
    e.protege = lu.resume().chiffre;
    lu.fermer();
    e.vueEnsemble = true;
    return e;
  }

 private:
  FuseauHoraire fuseau_;
  temps::Horloge ancienne_;
  QTemporaryDir dossier_;
  QString chemin_;
  std::optional<FichierProjet> f_;
};

}  // namespace tessamuro::essais

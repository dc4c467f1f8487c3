// The editor state: its operations on the questionnaire and the views, the
// findings, the 700 ms save after the last change (on a fake clock), saving
// failures kept for the next attempt, and saves through the project file that
// each become one undoable action.
#include "features/questionnaire/editeur_etat.h"

#include "projet/enregistrements.h"
#include "projet/fichier_projet.h"
#include "qt/attendre.h"
#include "qt/fausse_horloge.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tessamuro {
namespace {

Question q(const QString& id, const QString& texte = QStringLiteral("Question ?")) {
  Question question{.id = id, .type = "texte_court", .texte = {{"fr", texte}}};
  return question;
}

// Sections s1 (a, b), s2 (c) and s3 (d).
Questionnaire trois() {
  return Questionnaire{.sections = {Section{.id = "s1", .questions = {q("a", "Âge ?"), q("b", "Ville ?")}},
                                    Section{.id = "s2", .questions = {q("c", "Métier ?")}},
                                    Section{.id = "s3", .questions = {q("d", "Revenu ?")}}}};
}

class EtatEditeur : public ::testing::Test {
 protected:
  std::unique_ptr<EditeurEtat> creer(Questionnaire questionnaire, QSet<QString> verrous = {}) {
    EditeurEtat::Parametres p;
    p.questionnaire = std::move(questionnaire);
    p.banque = BanqueQuestions(dossier_.path());
    p.sectionsVerrouillees = std::move(verrous);
    p.enregistrer = [this](const Questionnaire& questionnaire) {
      if (pannes_ > 0) {
        --pannes_;
        throw ErreurProjet(RaisonErreurProjet::valeurInvalide, QStringLiteral("disque plein"));
      }
      sauvegardes_.append(horloge_.maintenant());
      dernier_ = questionnaire.versTexte();
    };
    p.enregistrerGenre = [this](const QString& g) { genres_ << g; };
    p.enregistrerVerrous = [this](const QStringList& v) { verrous_.append(v); };
    auto etat = std::make_unique<EditeurEtat>(std::move(p));
    etat->ecouter([this] { ++notifications_; });
    return etat;
  }
  QStringList ids(const Section& s) {
    QStringList l;
    for (const Question& question : s.questions) l << question.id;
    return l;
  }

  essais::FausseHorloge horloge_;
  QTemporaryDir dossier_;
  QList<qint64> sauvegardes_;
  QString dernier_;
  QStringList genres_;
  QList<QStringList> verrous_;
  int notifications_ = 0;
  int pannes_ = 0;
};

TEST_F(EtatEditeur, VueDeDepart) {
  auto e = creer(trois());
  EXPECT_EQ(e->sectionCourante, EditeurEtat::toutesLesSections);
  EXPECT_EQ(e->questionOuverte, QStringLiteral("a"));
  EXPECT_EQ(e->langue, QStringLiteral("fr"));
  EXPECT_EQ(notifications_, 0);
  auto vide = creer(Questionnaire::vide(QStringLiteral("Vide")));
  EXPECT_EQ(vide->sectionCourante, 0);
  EXPECT_FALSE(vide->questionOuverte.has_value());
}

TEST_F(EtatEditeur, UneSeuleSauvegarde700msApresLaDerniereModification) {
  auto e = creer(trois());
  for (int i = 0; i < 3; ++i) {
    e->modifie();
    horloge_.avancer(300);
  }
  EXPECT_TRUE(sauvegardes_.isEmpty());
  EXPECT_TRUE(e->aEnregistrer);
  horloge_.avancer(400);
  EXPECT_EQ(sauvegardes_, QList<qint64>{1300});
  EXPECT_FALSE(e->aEnregistrer);
  EXPECT_TRUE(e->enregistreLe.has_value());

  const int avant = notifications_;
  EXPECT_TRUE(e->enregistrerMaintenant());  // nothing pending
  EXPECT_EQ(sauvegardes_.size(), 1);
  EXPECT_EQ(notifications_, avant);
}

TEST_F(EtatEditeur, UneSauvegardeEnEchecEstGardeePourLaSuivante) {
  auto e = creer(trois());
  pannes_ = 1;
  e->modifie();
  horloge_.avancer(700);
  EXPECT_TRUE(e->aEnregistrer);
  EXPECT_TRUE(e->erreurEnregistrement);
  EXPECT_FALSE(e->enregistreLe.has_value());
  horloge_.avancer(5000);  // no new timer
  EXPECT_TRUE(sauvegardes_.isEmpty());
  // Publishing waits on this answer; the registry reports the pending change.
  pannes_ = 2;
  EXPECT_FALSE(e->enregistrerMaintenant());
  EXPECT_FALSE(Enregistrements::toutEnregistrer());
  EXPECT_TRUE(Enregistrements::modificationsEnAttente());
  EXPECT_TRUE(sauvegardes_.isEmpty());
  EXPECT_TRUE(Enregistrements::toutEnregistrer());
  EXPECT_EQ(sauvegardes_.size(), 1);
  EXPECT_FALSE(e->erreurEnregistrement);
  pannes_ = 1;
  e->modifie();
  horloge_.avancer(700);
  e->modifie();
  horloge_.avancer(700);
  EXPECT_EQ(sauvegardes_.size(), 2);
  EXPECT_FALSE(e->erreurEnregistrement);
  EXPECT_TRUE(e->enregistreLe.has_value());
}

TEST_F(EtatEditeur, OuVontLesNouvellesQuestions) {
  auto e = creer(trois());
  const Question* nouvelle = e->ajouterQuestion();
  EXPECT_EQ(e->sectionCourante, 2);
  EXPECT_EQ(e->questionnaire.sections[2].questions.back().id, nouvelle->id);
  EXPECT_EQ(e->questionOuverte, nouvelle->id);
  EXPECT_TRUE(e->depliees.contains(QStringLiteral("s3")));
  EXPECT_EQ(nouvelle->reponses.size(), 2u);  // prepared for its kind

  e->montrerSection(EditeurEtat::presentation);
  e->ajouterQuestion(nullptr, QStringLiteral("nombre"));
  EXPECT_EQ(e->sectionCourante, 0);
  EXPECT_EQ(e->questionnaire.sections[0].questions.size(), 3u);

  e->ajouterQuestion(&e->questionnaire.sections[1]);
  EXPECT_EQ(e->sectionCourante, 1);

  auto vide = creer(Questionnaire{.sections = {}});
  vide->ajouterQuestion();
  ASSERT_EQ(vide->questionnaire.sections.size(), 1u);
  EXPECT_EQ(vide->questionnaire.sections[0].questions.size(), 1u);
}

TEST_F(EtatEditeur, CopiesDeLaBanqueEtDoublons) {
  Questionnaire questionnaire = trois();
  questionnaire.sections[0].questions[1].condition = Condition{.question = "a", .code = "1"};
  questionnaire.sections[0].questions[1].type = QStringLiteral("choix_unique");
  questionnaire.sections[0].questions[1].reponses = {{.code = "7"}, {.code = "8"}};
  auto e = creer(questionnaire);
  const Question* inseree = e->insererDepuisBanque(e->questionnaire.sections[0].questions[1]);
  EXPECT_NE(inseree->id, QStringLiteral("b"));
  EXPECT_FALSE(inseree->condition.has_value());
  EXPECT_EQ(e->sectionCourante, 2);
  EXPECT_FALSE(e->depliees.contains(QStringLiteral("s3")));

  const Question* copie = e->dupliquer(&e->questionnaire.sections[0].questions[1]);
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(ids(e->questionnaire.sections[0]).mid(0, 2), (QStringList{"a", "b"}));
  EXPECT_EQ(e->questionnaire.sections[0].questions[2].id, copie->id);
  EXPECT_NE(copie->id, QStringLiteral("b"));
  EXPECT_TRUE(copie->condition.has_value());
  EXPECT_EQ(copie->reponses[1].code, QStringLiteral("8"));
  EXPECT_EQ(e->questionOuverte, copie->id);

  e->supprimer(copie);
  EXPECT_FALSE(e->questionOuverte.has_value());
  EXPECT_EQ(ids(e->questionnaire.sections[0]), (QStringList{"a", "b"}));
}

TEST_F(EtatEditeur, SectionsSupprimeesEtDeplacees) {
  auto seule = creer(Questionnaire::vide(QStringLiteral("x")));
  seule->supprimerSection(0);
  EXPECT_EQ(seule->questionnaire.sections.size(), 1u);
  EXPECT_FALSE(seule->aEnregistrer);

  auto e = creer(trois());
  e->montrerSection(2);
  EXPECT_EQ(e->questionOuverte, QStringLiteral("d"));
  e->supprimerSection(2);
  EXPECT_EQ(e->sectionCourante, 1);
  EXPECT_FALSE(e->questionOuverte.has_value());

  e->deplacerSection(&e->questionnaire.sections[1], 0);
  EXPECT_EQ(e->questionnaire.sections[0].id, QStringLiteral("s2"));
  EXPECT_EQ(e->sectionCourante, 0);  // the same section stays shown
  sauvegardes_.clear();
  e->enregistrerMaintenant();
  e->deplacerSection(&e->questionnaire.sections[0], -5);  // onto its own place
  EXPECT_FALSE(e->aEnregistrer);
}

TEST_F(EtatEditeur, DeplacerUneQuestionEntreSections) {
  auto e = creer(trois());
  e->deplacer(&e->questionnaire.sections[1].questions[0], true);
  EXPECT_EQ(ids(e->questionnaire.sections[0]), (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(e->questionnaire.sections[1].questions.empty());
  EXPECT_EQ(e->sectionCourante, 0);
  e->deplacer(&e->questionnaire.sections[0].questions[1], false);
  EXPECT_EQ(ids(e->questionnaire.sections[0]), (QStringList{"a", "c", "b"}));

  e->enregistrerMaintenant();
  e->deplacer(&e->questionnaire.sections[2].questions[0], false);  // last of the last
  e->deplacer(&e->questionnaire.sections[0].questions[0], true);   // first of the first
  EXPECT_FALSE(e->aEnregistrer);
  horloge_.avancer(1000);
  EXPECT_EQ(sauvegardes_.size(), 1);
}

TEST_F(EtatEditeur, Langues) {
  auto e = creer(trois());
  e->ajouterLangue(QStringLiteral("en"));
  e->questionnaire.sections[0].questions[0].texte.definir(QStringLiteral("en"), QStringLiteral("Age?"));
  EXPECT_EQ(e->langue, QStringLiteral("en"));
  e->retirerLangue(QStringLiteral("fr"));
  EXPECT_EQ(e->questionnaire.langues, (QStringList{"fr", "en"}));
  e->retirerLangue(QStringLiteral("en"));
  EXPECT_EQ(e->langue, QStringLiteral("fr"));
  EXPECT_EQ(e->questionnaire.langues, QStringList{"fr"});
  EXPECT_TRUE(e->questionnaire.versTexte().contains(QStringLiteral("Age?")));
}

TEST_F(EtatEditeur, PointsIgnoresEtCorriges) {
  Questionnaire questionnaire = trois();
  for (int i : {0, 1}) {
    Question& choix = questionnaire.sections[i].questions[0];
    choix.type = QStringLiteral("choix_unique");
    choix.reponses = {{.code = "1", .libelle = {{"fr", "Oui"}}}, {.code = "1", .libelle = {{"fr", "Non"}}}};
  }
  auto e = creer(questionnaire, {QStringLiteral("s2")});
  const auto doublon = [](const PointQualite& p) { return p.genre == GenrePoint::codeEnDouble; };
  EXPECT_EQ(std::count_if(e->points.begin(), e->points.end(), doublon), 2);
  EXPECT_EQ(e->corrigerTout(), 1);  // the one in the locked section stays
  EXPECT_EQ(std::count_if(e->points.begin(), e->points.end(), doublon), 1);
  e->enregistrerMaintenant();
  EXPECT_EQ(e->corrigerTout(), 0);
  EXPECT_FALSE(e->aEnregistrer);

  const PointQualite point = e->points.front();
  const size_t avant = e->points.size();
  e->ignorer(point);
  EXPECT_EQ(e->points.size(), avant - 1);
  e->enregistrerMaintenant();
  // Opened again from what was saved: still ignored.
  auto relu = creer(Questionnaire::depuisTexte(dernier_));
  EXPECT_EQ(relu->points.size(), avant - 1);
}

TEST_F(EtatEditeur, VerrouillerEnregistreLesVerrousSansLeQuestionnaire) {
  auto e = creer(trois());
  e->basculerVerrou(&e->questionnaire.sections[0]);
  EXPECT_FALSE(e->questionOuverte.has_value());
  EXPECT_EQ(verrous_, QList<QStringList>{QStringList{"s1"}});
  EXPECT_TRUE(e->estVerrouillee(&e->questionnaire.sections[0].questions[1]));
  EXPECT_FALSE(e->aEnregistrer);
  e->changerGenre(QStringLiteral("marche"));
  EXPECT_EQ(genres_, QStringList{"marche"});
  EXPECT_FALSE(e->aEnregistrer);
}

TEST_F(EtatEditeur, ToutDeplier) {
  auto sans = creer(Questionnaire{.sections = {}});
  EXPECT_TRUE(sans->toutDeplie());
  auto e = creer(trois());
  e->basculerDepliee(e->questionnaire.sections[0]);
  e->basculerTout();
  EXPECT_TRUE(e->toutDeplie());
  e->basculerTout();
  EXPECT_TRUE(e->depliees.isEmpty());
}

TEST_F(EtatEditeur, Illustration) {
  std::optional<FichierChoisi> choisi;
  // The picker is the workspace's; here a cancelled one, then a non-picture.
  auto etat = [&] {
    EditeurEtat::Parametres parametres;
    parametres.questionnaire = trois();
    parametres.choisirImage = [&]() -> QCoro::Task<std::optional<FichierChoisi>> { co_return choisi; };
    return std::make_unique<EditeurEtat>(std::move(parametres));
  }();
  EXPECT_TRUE(essais::attendre(etat->choisirIllustration()));
  choisi = FichierChoisi{QStringLiteral("x.png"), QByteArray("pas une image")};
  EXPECT_FALSE(essais::attendre(etat->choisirIllustration()));
  EXPECT_TRUE(etat->questionnaire.illustration.isEmpty());
  EXPECT_FALSE(etat->illustrationEnCours);
  EXPECT_FALSE(etat->aEnregistrer);
  etat->dispose();
}

TEST_F(EtatEditeur, DisposeEnregistreUneFoisSansNotifier) {
  auto e = creer(trois());
  e->modifie();
  const int avant = notifications_;
  e->dispose();
  EXPECT_EQ(sauvegardes_.size(), 1);
  EXPECT_EQ(notifications_, avant);
  EXPECT_FALSE(Enregistrements::modificationsEnAttente());
  horloge_.avancer(1000);
  EXPECT_EQ(sauvegardes_.size(), 1);
}

TEST_F(EtatEditeur, ChaqueSauvegardeDansLeProjetSeDefait) {
  const QString chemin = dossier_.filePath(QStringLiteral("p.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("P")).fermer();
  EditeurEtat::Parametres p;
  p.questionnaire = trois();
  p.banque = BanqueQuestions(dossier_.path());
  EditeurEtat* moi = nullptr;
  p.enregistrer = [&](const Questionnaire& questionnaire) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    f.enregistrerQuestionnaire(questionnaire);
    moi->version = f.versionDuQuestionnaire();
    f.fermer();
  };
  EditeurEtat e(std::move(p));
  moi = &e;
  e.modifie();
  horloge_.avancer(700);
  EXPECT_EQ(e.version, 1);
  {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    EXPECT_EQ(f.variables().size(), 4);
    const auto actions = f.modifications();
    ASSERT_EQ(actions.size(), 1);
    // Undone: the project is back to no questionnaire and no variable.
    f.revenirAvant(actions.first().id);
    EXPECT_FALSE(f.questionnaire().has_value());
    EXPECT_TRUE(f.variables().isEmpty());
  }
  // The next save of the state in memory writes the questionnaire again.
  e.modifie();
  e.enregistrerMaintenant();
  FichierProjet f = FichierProjet::ouvrir(chemin);
  EXPECT_EQ(f.questionnaire()->versTexte(), e.questionnaire.versTexte());
  EXPECT_EQ(f.variables().size(), 4);
}

}  // namespace
}  // namespace tessamuro

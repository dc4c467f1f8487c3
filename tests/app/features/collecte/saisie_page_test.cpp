// The entry screen's flow on real project files: where it opens, the consent,
// resuming, moving under the display conditions and checks, finishing, the
// quota confirmation, typed text written before a move, the end or closing,
// the next interview, the error view and the question list.
#include "saisie_essai.h"

#include "echantillon/plan.h"
#include "questionnaire/types.h"

namespace tessamuro {
namespace {

using namespace essais;

// Walks the screen from opening to the end, the refusal or the error view, and checks along the
// way both what is shown and which respondents and answers the file holds. Small builders make the
// questionnaires; a consent text, an introduction or a second language brings the before-screen,
// and without them opening the screen already creates a draft and shows the first question. Tests
// on resuming write an interview with Carnet before the screen opens, and the quota test rests on
// a fixture with a group already full. Typed text depends on the fake clock, which stands still
// unless a test moves it.
ReponseProposee rep(const char* code, const char* texte = nullptr) {
  return {.code = QString::fromUtf8(code), .libelle = {{"fr", QString::fromUtf8(texte ? texte : code)}}};
}

// Both languages are filled in even when the questionnaire lists French alone, which lets the same
// builder serve the language test. A single choice gets "1" Oui and "2" Non, the codes that the
// conditions and the "reponse-1" taps refer to; other kinds get no answers.
Question question(const char* id, const char* type, bool obligatoire = false,
                  std::optional<Condition> condition = std::nullopt) {
  Question q{.id = QString::fromUtf8(id),
             .type = QString::fromUtf8(type),
             .texte = {{"fr", QStringLiteral("Texte de ") + QString::fromUtf8(id)}, {"en", QStringLiteral("Text of ") + QString::fromUtf8(id)}},
             .obligatoire = obligatoire,
             .condition = std::move(condition)};
  if (q.type == QLatin1String("choix_unique")) q.reponses = {rep("1", "Oui"), rep("2", "Non")};
  return q;
}

// Empty consent and introduction are left unset, since their presence is what makes the screen
// start before the questions.
Questionnaire questionnaire(std::vector<Question> questions, const QString& consentement = {},
                            const QString& introduction = {}, QStringList langues = {"fr"}) {
  Questionnaire q{.sections = {Section{.titre = {{"fr", "Profil"}}, .questions = std::move(questions)}},
                  .titre = {{"fr", "Enquête ménages"}},
                  .langues = std::move(langues)};
  if (!consentement.isEmpty()) q.consentement = {{"fr", consentement}};
  if (!introduction.isEmpty()) q.introduction = {{"fr", introduction}};
  return q;
}

std::vector<Question> dixQuestions() {
  std::vector<Question> qs;
  // The bytes from toUtf8() live until the end of this full expression, long enough for question()
  // to copy them into strings.
  for (int i = 1; i <= 10; ++i) qs.push_back(question(QStringLiteral("q%1").arg(i).toUtf8().constData(), "nombre"));
  return qs;
}

using Saisie = SaisieEssai;

TEST_F(Saisie, SansAvantDirectSurLaPremiereQuestion) {
  projet(questionnaire({question("a", "nombre"), question("b", "nombre"), question("c", "nombre")}));
  ouvrir();
  EXPECT_EQ(page().phase(), saisie::Phase::questions);
  EXPECT_EQ(questionMontree(), "a");
  EXPECT_EQ(sousTitre(), "Question 1 sur 3");
  EXPECT_FALSE(w(QStringLiteral("precedent"))->isEnabled());
  // Opening alone has created the respondent, so a draft is in the file before there is an answer.
  const QList<Repondant> r = repondants();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].statut, "brouillon");
  EXPECT_EQ(r[0].origine, "saisie");
  EXPECT_EQ(r[0].appareil, "tablette-1");
}

TEST_F(Saisie, IntroductionSeuleMontreLAvant) {
  projet(questionnaire({question("a", "nombre")}, {}, QStringLiteral("Bonjour, nous menons une enquête.")));
  ouvrir();
  EXPECT_EQ(page().phase(), saisie::Phase::avant);
  const QStringList textes = textesVisibles(page());
  EXPECT_TRUE(textes.contains("Nouvel entretien"));
  EXPECT_TRUE(textes.contains("Bonjour, nous menons une enquête."));
  EXPECT_EQ(w(QStringLiteral("oui")), nullptr);
  // With a before-screen the respondent is not created until "commencer", so an interview that is
  // not started leaves nothing in the file.
  EXPECT_TRUE(repondants().isEmpty());
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().phase(), saisie::Phase::questions);
  EXPECT_EQ(repondants().size(), 1);
}

TEST_F(Saisie, CommencerSansReponseAuConsentementNeCreeRien) {
  projet(questionnaire({question("a", "nombre")}, QStringLiteral("Acceptez-vous ?")));
  ouvrir();
  ASSERT_EQ(page().phase(), saisie::Phase::avant);
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().phase(), saisie::Phase::avant);
  EXPECT_TRUE(textesVisibles(page()).contains("Notez la réponse de la personne avant de commencer."));
  EXPECT_TRUE(repondants().isEmpty());
  // A tap on an answer clears the reminder; "Oui" starts and records the consent.
  toucher(QStringLiteral("oui"));
  EXPECT_FALSE(textesVisibles(page()).contains("Notez la réponse de la personne avant de commencer."));
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().phase(), saisie::Phase::questions);
  ASSERT_EQ(repondants().size(), 1);
  EXPECT_EQ(repondants()[0].consentement, true);
  EXPECT_EQ(repondants()[0].statut, "brouillon");
}

// The required question does not hold back a refusal: the respondent is saved as "complet", with
// consent false and no answers.
TEST_F(Saisie, NonAuConsentementEstUnRefus) {
  projet(questionnaire({question("a", "nombre", true)}, QStringLiteral("Acceptez-vous ?")));
  ouvrir();
  toucher(QStringLiteral("non"));
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().phase(), saisie::Phase::refus);
  EXPECT_TRUE(textesVisibles(page()).contains("Refus noté"));
  const QList<Repondant> r = repondants();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].statut, "complet");
  EXPECT_EQ(r[0].consentement, false);
  EXPECT_TRUE(relire(r[0].id).entretien.reponses().isEmpty());
}

// Resuming opens after the last answered question, never past the last one.
TEST_F(Saisie, ReprendreApresLaDerniereReponse) {
  projet(questionnaire(dixQuestions()));
  const struct {
    int repondues;
    const char* attendue;
    const char* sousTitre;
    const char* bouton;
  } cas[] = {{4, "q5", "Question 5 sur 10", "Suivant"}, {10, "q10", "Question 10 sur 10", "Terminer"},
             {0, "q1", "Question 1 sur 10", "Suivant"}};
  // The three interviews pile up in one project, each opened by its own id. With 4 answers the
  // next is q5; with 10 there is no eleventh, so the screen stays on q10 with "Terminer"; with
  // none it starts at q1.
  for (const auto& c : cas) {
    const QString id = avecFichier([&](FichierProjet& f) {
      Carnet carnet(f, QStringLiteral("autre"));
      EntretienOuvert o = carnet.commencer();
      for (int i = 1; i <= c.repondues; ++i) {
        const Question& q = *o.entretien.questionnaire().questionsPlacees()[i - 1].question;
        o.entretien.repondre(q, i);
        carnet.ecrire(o, q);
      }
      return o.repondant.id;
    });
    ouvrir(id);
    EXPECT_EQ(questionMontree(), c.attendue) << c.repondues;
    EXPECT_EQ(sousTitre(), c.sousTitre);
    EXPECT_EQ(w<TmBouton>(QStringLiteral("suivant"))->libelle(), c.bouton);
    fermer();
  }
}

// The draft has an answer but no noted consent, so the consent comes first. Once given, the
// interview begins at a, although a is already answered, and the same respondent goes on.
TEST_F(Saisie, ReprendreSansConsentementNoteMontreLAvant) {
  projet(questionnaire({question("a", "nombre"), question("b", "nombre")}, QStringLiteral("Acceptez-vous ?")));
  const QString id = avecFichier([&](FichierProjet& f) {
    Carnet carnet(f, QStringLiteral("autre"));
    EntretienOuvert o = carnet.commencer();
    o.entretien.repondre(*o.entretien.questionnaire().questionsPlacees()[0].question, 4);
    carnet.ecrire(o, *o.entretien.questionnaire().questionsPlacees()[0].question);
    return o.repondant.id;
  });
  ouvrir(id);
  ASSERT_EQ(page().phase(), saisie::Phase::avant);
  EXPECT_EQ(textesVisibles(*w(QStringLiteral("entete"))).value(0), "Entretien 1");
  toucher(QStringLiteral("oui"));
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(questionMontree(), "a");
  EXPECT_EQ(repondants().size(), 1);
}

// Questions b and c are shown while a is "1". Going back and choosing "2" hides them, drops their
// stored 12 and 7 and brings the count from 4 to 2; the file goes from three answers to one, and d
// follows a.
TEST_F(Saisie, UneReponseChangeeRetireCeQuElleCache) {
  projet(questionnaire({question("a", "choix_unique"), question("b", "nombre", false, Condition{"a", "1"}),
                        question("c", "nombre", false, Condition{"a", "1"}), question("d", "nombre")}));
  ouvrir();
  toucher(QStringLiteral("reponse-1"));
  EXPECT_EQ(sousTitre(), "Question 1 sur 4");
  suivant();
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("12"));
  attendre();
  suivant();
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("7"));
  attendre();
  EXPECT_EQ(sousTitre(), "Question 3 sur 4");
  EXPECT_EQ(relire(repondantOuvert()).entretien.reponses().size(), 3);
  cliquer(QStringLiteral("precedent"));
  cliquer(QStringLiteral("precedent"));
  EXPECT_EQ(questionMontree(), "a");
  toucher(QStringLiteral("reponse-2"));
  EXPECT_EQ(sousTitre(), "Question 1 sur 2");
  const Entretien::Reponses lues = relire(repondantOuvert()).entretien.reponses();
  EXPECT_EQ(lues.size(), 1);
  EXPECT_EQ(lues.value("a"), "2");
  suivant();
  EXPECT_EQ(questionMontree(), "d");
  EXPECT_EQ(w<TmBouton>(QStringLiteral("suivant"))->libelle(), "Terminer");
}

TEST_F(Saisie, SuivantSurUneQuestionObligatoireSansReponse) {
  projet(questionnaire({question("a", "choix_unique", true), question("b", "nombre")}));
  ouvrir();
  suivant();
  EXPECT_EQ(questionMontree(), "a");
  ASSERT_NE(w(QStringLiteral("controle")), nullptr);
  EXPECT_TRUE(textesVisibles(*w(QStringLiteral("controle"))).contains("Cette question attend une réponse"));
  toucher(QStringLiteral("reponse-1"));
  // Answering removes the message at once, without another press on "Suivant".
  EXPECT_EQ(w(QStringLiteral("controle")), nullptr);
  suivant();
  EXPECT_EQ(questionMontree(), "b");
}

TEST_F(Saisie, TerminerRevientALaQuestionQuiEchoue) {
  projet(questionnaire({question("a", "nombre"), question("b", "choix_unique", true), question("c", "nombre")}));
  ouvrir();
  // The list jumps over the required question.
  cliquer(QStringLiteral("toutes"));
  ASSERT_TRUE(page().listeOuverte());
  toucher(QStringLiteral("question-c"));
  EXPECT_FALSE(page().listeOuverte());
  EXPECT_EQ(questionMontree(), "c");
  // c is the last question, so this press tries to finish. The check covers the skipped question
  // too, finds b empty and goes back to it, leaving the status at "brouillon".
  suivant();
  EXPECT_EQ(page().phase(), saisie::Phase::questions);
  EXPECT_EQ(questionMontree(), "b");
  EXPECT_TRUE(textesVisibles(*w(QStringLiteral("controle"))).contains("Cette question attend une réponse"));
  EXPECT_EQ(repondants()[0].statut, "brouillon");
  toucher(QStringLiteral("reponse-2"));
  // Two presses: one from b to c, one to finish.
  suivant();
  suivant();
  EXPECT_EQ(page().phase(), saisie::Phase::fin);
  EXPECT_TRUE(textesVisibles(page()).contains("Entretien 1 terminé"));
  EXPECT_EQ(repondants()[0].statut, "complet");
}

TEST_F(Saisie, ListeDesQuestions) {
  Question borne = question("n", "nombre");
  // The minimum of 10 makes the typed 3 an answer that fails its check, so the list gives n the
  // warning label and not "Répondue".
  borne.minimum = 10;
  projet(questionnaire({question("a", "choix_unique", true), question("b", "choix_unique"),
                        question("c", "choix_unique"), borne}));
  ouvrir();
  toucher(QStringLiteral("reponse-1"));
  suivant();
  suivant();
  suivant();
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("3"));
  attendre();
  // Going back is allowed even though the 3 is out of range; "Suivant" would stop there.
  cliquer(QStringLiteral("precedent"));
  ASSERT_EQ(questionMontree(), "c");
  cliquer(QStringLiteral("toutes"));
  ASSERT_TRUE(page().listeOuverte());
  auto etat = [&](const char* id) {
    return textesVisibles(*w(QStringLiteral("question-") + QString::fromUtf8(id))).join("|");
  };
  EXPECT_EQ(etat("a"), "1|Texte de a");
  // The current question is marked by its border, so c must differ from a.
  EXPECT_NE(w<TmCarte>(QStringLiteral("question-c"))->bordure(), w<TmCarte>(QStringLiteral("question-a"))->bordure());
  const QList<TmEtiquette*> etiquettes = page().liste()->findChildren<TmEtiquette*>(QStringLiteral("etat"));
  ASSERT_EQ(etiquettes.size(), 4);
  EXPECT_EQ(etiquettes[0]->texte(), "Répondue");
  EXPECT_EQ(etiquettes[1]->texte(), "Sans réponse");
  EXPECT_EQ(etiquettes[3]->texte(), "Cette question attend une réponse");
  EXPECT_EQ(etiquettes[3]->genre(), TmGenreEtiquette::avertissement);
  EXPECT_EQ(textesVisibles(*page().liste()->entete()).value(1), "Entretien 1");
  // Back without a pick: the current question stays.
  cliquer(QStringLiteral("retour"));
  EXPECT_FALSE(page().listeOuverte());
  EXPECT_EQ(questionMontree(), "c");
  EXPECT_EQ(page().phase(), saisie::Phase::questions);
}

// Text typed less than 400 ms before a move, the end or closing is written first.
TEST_F(Saisie, TexteTapeEcritAvantDePartir) {
  // The clock stays still in these cases, so the delay cannot be what writes the text; the action
  // under test has to. For "terminer" the text goes into b, the last question, where "Suivant"
  // ends the interview.
  const struct {
    const char* nom;
    int sur;  // the question typed into
  } cas[] = {{"suivant", 0}, {"terminer", 1}, {"fermer", 0}, {"pause", 0}};
  for (const auto& c : cas) {
    projet(questionnaire({question("a", "texte_court"), question("b", "texte_long")}));
    ouvrir();
    if (c.sur == 1) suivant();
    taper(w<TmChamp>(QStringLiteral("texte")), QStringLiteral("Bouaké"));
    // The id is taken now because in the "fermer" case the page is gone before the file is read.
    const QString id = repondantOuvert();
    const QString nom = QString::fromUtf8(c.nom);
    if (nom == "suivant" || nom == "terminer") suivant();
    if (nom == "pause") cliquer(QStringLiteral("pause"));
    if (nom == "fermer") fermer();
    const EntretienOuvert o = relire(id);
    EXPECT_EQ(o.entretien.reponses().value(c.sur ? "b" : "a"), "Bouaké") << c.nom;
    if (nom == "terminer") EXPECT_EQ(o.repondant.statut, "complet");
    // Closing again after the "fermer" case does nothing to the page: its pointer is already
    // empty.
    fermer();
    QFile::remove(chemin_);
  }
}

TEST_F(Saisie, TexteEcritApresLaPause) {
  projet(questionnaire({question("a", "texte_court")}));
  ouvrir();
  taper(w<TmChamp>(QStringLiteral("texte")), QStringLiteral("Man"));
  const QString id = repondantOuvert();
  // 399 ms is one short of the delay; the next millisecond completes 400 and writes.
  horloge_.avancer(399);
  EXPECT_TRUE(relire(id).entretien.reponses().isEmpty());
  horloge_.avancer(1);
  EXPECT_EQ(relire(id).entretien.reponses().value("a"), "Man");
}

TEST_F(Saisie, NombreIllisible) {
  projet(questionnaire({question("a", "nombre"), question("b", "nombre")}));
  ouvrir();
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("2,5"));
  attendre();
  EXPECT_EQ(relire(repondantOuvert()).entretien.reponses().value("a"), 2.5);
  // Unreadable text removes the 2.5 stored before, so the file does not keep a number the field no
  // longer shows.
  taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("deux"));
  attendre();
  EXPECT_TRUE(page().nombreIllisible());
  EXPECT_TRUE(relire(repondantOuvert()).entretien.reponses().isEmpty());
  suivant();
  EXPECT_EQ(questionMontree(), "a");
  EXPECT_TRUE(textesVisibles(*w(QStringLiteral("controle"))).contains("Écrivez un nombre."));
  // Emptied: no answer and no message.
  taper(w<TmChamp>(QStringLiteral("nombre")), QString());
  attendre();
  EXPECT_FALSE(page().nombreIllisible());
  suivant();
  EXPECT_EQ(questionMontree(), "b");
}

// The questionnaire is French in the three cases; the interface language decides the message and
// its decimal mark. A bound of 3.0 is written "3", without decimals.
TEST_F(Saisie, BornesEcritesDansLaLangue) {
  const struct {
    double minimum;
    QLocale::Language langue;
    const char* attendu;
  } cas[] = {{2.5, QLocale::French, "Le nombre doit être au moins 2,5."},
             {2.5, QLocale::English, "The number must be at least 2.5."},
             {3.0, QLocale::French, "Le nombre doit être au moins 3."}};
  for (const auto& c : cas) {
    // The language is set before the screen is built, so that its texts and messages follow it.
    Langue l(c.langue);
    Question q = question("a", "nombre");
    q.minimum = c.minimum;
    projet(questionnaire({q}));
    ouvrir();
    taper(w<TmChamp>(QStringLiteral("nombre")), QStringLiteral("1"));
    attendre();
    suivant();
    EXPECT_TRUE(textesVisibles(*w(QStringLiteral("controle"))).contains(QString::fromUtf8(c.attendu)))
        << textesVisibles(*w(QStringLiteral("controle"))).join("|").toStdString();
    fermer();
    QFile::remove(chemin_);
  }
}

// Code "1" is at its target, 1 of 1, while "2" has room, 0 of 5, so a test can take the path with
// and without the confirmation. Carnet writes the earlier interview, so no dialog is involved in
// the setup.
class SaisieQuota : public SaisieEssai {
 protected:
  // One finished interview already fills the group "1" of a target of 1.
  void SetUp() override {
    SaisieEssai::SetUp();
    Question sexe = question("sexe", "choix_unique");
    sexe.reponses = {rep("1", "Homme"), rep("2", "Femme")};
    projet(questionnaire({sexe, question("b", "nombre")}));
    avecFichier([&](FichierProjet& f) {
      // The plan names the variable that the project ties to the question, not the question id, so
      // it has to be looked up after projet() has saved the questionnaire.
      const QString variable = f.variablesParQuestion().value("sexe");
      plan::enregistrerPlan(f, PlanEchantillon::lire(Json{{"quotas", {{"variable", variable.toStdString()},
                                                                      {"cibles", {{"1", 1}, {"2", 5}}}}}}));
      Carnet c(f, QStringLiteral("autre"));
      EntretienOuvert o = c.commencer();
      o.entretien.repondre(*o.entretien.questionnaire().questionsPlacees()[0].question, "1");
      c.ecrire(o, *o.entretien.questionnaire().questionsPlacees()[0].question);
      c.terminer(o);
      // avecFichier() keeps the callback's result in a variable, so a callback with nothing to
      // give still returns a value.
      return 0;
    });
  }
  QStringList journal() {
    return avecFichier([](FichierProjet& f) {
      QStringList r;
      // The statement ends with the callback, before avecFichier() closes the file.
      auto l = f.base().preparer(QStringLiteral("SELECT detail FROM journal WHERE action = 'quota_depasse'"));
      while (l.suivante()) r << l.texte(0);
      return r;
    });
  }
};

TEST_F(SaisieQuota, ConfirmerOuChanger) {
  ouvrir();
  // An answer under its target is stored without a dialog, which leaves "2" as the value to fall
  // back on.
  toucher(QStringLiteral("reponse-2"));
  EXPECT_EQ(dialogue(), nullptr);
  const QString id = repondantOuvert();
  toucher(QStringLiteral("reponse-1"));
  ASSERT_NE(dialogue(), nullptr);
  EXPECT_EQ(dialogue()->titre()->texte(), "Quota atteint");
  EXPECT_TRUE(textesVisibles(*dialogue()).contains(
      "Le quota « Homme » est déjà atteint : 1 entretiens sur 1. Un entretien de plus dans ce groupe ne compte plus "
      "pour l'échantillon."));
  // "changer" leaves the previous answer, "2", in the file and logs nothing, as the overrun did
  // not happen.
  repondreDialogue(QStringLiteral("changer"));
  EXPECT_EQ(relire(id).entretien.reponses().value("sexe"), "2");
  EXPECT_TRUE(journal().isEmpty());
  // Closed another way: the same.
  toucher(QStringLiteral("reponse-1"));
  ASSERT_NE(dialogue(), nullptr);
  dialogue()->reject();
  attendre();
  EXPECT_EQ(relire(id).entretien.reponses().value("sexe"), "2");
  toucher(QStringLiteral("reponse-1"));
  repondreDialogue(QStringLiteral("continuer"));
  EXPECT_EQ(relire(id).entretien.reponses().value("sexe"), "1");
  // One line after three prompts: the journal records the confirmed overrun, with the target it
  // went over.
  EXPECT_EQ(journal(), QStringList{QStringLiteral("{\"repondant\":\"%1\",\"code\":\"1\",\"cible\":1}").arg(id)});
}

TEST_F(Saisie, NouvelEntretienRepartDeZero) {
  projet(questionnaire({question("a", "choix_unique")}, QStringLiteral("Acceptez-vous ?")));
  ouvrir();
  toucher(QStringLiteral("oui"));
  cliquer(QStringLiteral("commencer"));
  suivant();
  ASSERT_EQ(page().phase(), saisie::Phase::fin);
  cliquer(QStringLiteral("nouveau"));
  EXPECT_EQ(page().phase(), saisie::Phase::avant);
  // The consent belongs to one interview: after "nouveau" it is empty again and must be asked
  // anew, and the next person's refusal lands on a second respondent, number 2.
  EXPECT_EQ(page().consentement(), std::nullopt);
  EXPECT_FALSE(w<TmChoix>(QStringLiteral("oui"))->parametres().choisi);
  toucher(QStringLiteral("non"));
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().phase(), saisie::Phase::refus);
  const QList<Repondant> r = repondants();
  ASSERT_EQ(r.size(), 2);
  EXPECT_EQ(r[1].numero, 2);
  EXPECT_EQ(r[1].consentement, false);
}

// Two languages are enough to bring the before-screen, with no consent or introduction, since the
// language is chosen before the interview begins. The choice then rules the question text and is
// stored with the interview.
TEST_F(Saisie, DeuxLanguesLaLangueChoisieEstCelleDeLEntretien) {
  projet(questionnaire({question("a", "nombre")}, {}, {}, {"fr", "en"}));
  ouvrir();
  ASSERT_EQ(page().phase(), saisie::Phase::avant);
  auto* langue = w<TmSelecteur>(QStringLiteral("langue"));
  ASSERT_NE(langue, nullptr);
  EXPECT_EQ(valeurs(langue), (QStringList{types::nomLangue("fr"), types::nomLangue("en")}));
  choisir(langue, types::nomLangue("en"));
  attendre();
  cliquer(QStringLiteral("commencer"));
  EXPECT_EQ(page().ouvert()->entretien.langue(), "en");
  EXPECT_EQ(w<TmTexte>(QStringLiteral("question"))->texte(), "Text of a");
  EXPECT_EQ(relire(repondantOuvert()).entretien.langue(), "en");
}

TEST_F(Saisie, VueDErreur) {
  // Nothing published; a missing file; a respondent deleted meanwhile.
  {
    // Created by hand because projet() would publish a questionnaire.
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Vide"));
    f.fermer();
  }
  ouvrir();
  EXPECT_EQ(page().phase(), saisie::Phase::erreur);
  EXPECT_TRUE(textesVisibles(page()).contains("Cet entretien n'a pas pu être ouvert."));
  bool ferme = false;
  // The page signals that it wants to leave; destroying it is up to its owner, here fermer().
  QObject::connect(&page(), &SaisiePage::fermee, [&] { ferme = true; });
  cliquer(QStringLiteral("retour-collecte"));
  EXPECT_TRUE(ferme);
  fermer();
  QFile::remove(chemin_);

  chemin_ = dossier_.filePath(QStringLiteral("absent.tessamuro"));
  ouvrir();
  EXPECT_EQ(page().phase(), saisie::Phase::erreur);
  fermer();

  chemin_ = dossier_.filePath(QStringLiteral("supprime.tessamuro"));
  projet(questionnaire({question("a", "nombre")}));
  // Unlike the missing file, this project opens and has a published questionnaire; the id is what
  // no longer leads to a respondent.
  const QString id = avecFichier([](FichierProjet& f) {
    const Repondant r = f.ajouterRepondant(QStringLiteral("x"), QStringLiteral("saisie"));
    f.supprimerRepondant(r.id);
    return r.id;
  });
  ouvrir(id);
  EXPECT_EQ(page().phase(), saisie::Phase::erreur);
}

TEST_F(Saisie, EchecDEcritureGardeLaReponseEnMemoire) {
  projet(questionnaire({question("a", "choix_unique"), question("b", "nombre")}));
  ouvrir();
  const QString id = repondantOuvert();
  // A trigger refuses every answer row.
  sql(QStringLiteral("CREATE TRIGGER refus BEFORE INSERT ON reponse BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
  toucher(QStringLiteral("reponse-1"));
  ASSERT_NE(w(QStringLiteral("message")), nullptr);
  EXPECT_TRUE(textesVisibles(*w(QStringLiteral("message")))
                  .contains("La réponse n'a pas pu être enregistrée. Vérifiez la place libre sur l'appareil."));
  EXPECT_EQ(page().ouvert()->entretien.reponses().value("a"), "1");
  sql(QStringLiteral("DROP TRIGGER refus"));
  // relire() waits for the DROP because the project does not open with the trigger present; the
  // file then proves empty while the page holds "1".
  EXPECT_TRUE(relire(id).entretien.reponses().isEmpty());
  // The interviewer goes on; the next write of the question carries it again.
  suivant();
  EXPECT_EQ(questionMontree(), "b");
  cliquer(QStringLiteral("precedent"));
  toucher(QStringLiteral("reponse-2"));
  EXPECT_EQ(relire(id).entretien.reponses().value("a"), "2");
}

TEST_F(Saisie, EchapOuRetourQuitte) {
  projet(questionnaire({question("a", "nombre")}));
  ouvrir();
  int fermetures = 0;
  // Counting the signal rather than setting a flag shows that Escape and the button send it once
  // each. The page stays alive after the first, so the second can be tried on the same screen.
  QObject::connect(&page(), &SaisiePage::fermee, [&] { ++fermetures; });
  QTest::keyClick(&page(), Qt::Key_Escape);
  attendre();
  cliquer(QStringLiteral("retour"));
  EXPECT_EQ(fermetures, 2);
  // The draft stays a draft.
  EXPECT_EQ(repondants()[0].statut, "brouillon");
}

}  // namespace
}  // namespace tessamuro

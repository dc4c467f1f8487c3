// The questionnaire editor's surface: every kind edited field by field and
// found in the saved questionnaire after the pause, the kind selector, bounds,
// proposed answers, locked sections, the shared pieces, display conditions,
// quality findings, the bank picker, and PNG renderings.
#include "features/questionnaire/editeur_filtre.h"
#include "features/questionnaire/editeur_question.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/champ.h"
#include "design/dialogue.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/menus.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "qt/fausse_horloge.h"
#include "qt/vues_essais.h"
#include "questionnaire/types.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace tessamuro {

namespace {

using essais::attendre;
using essais::choisir;
using essais::Langue;
using essais::taper;
using essais::trouver;
using essais::valeurs;

Question q(const QString& id, const QString& type, const QString& texte = {}) {
  Question r{.id = id, .type = type};
  if (!texte.isEmpty()) r.texte.definir("fr", texte);
  r.preparerPourType();
  return r;
}

ReponseProposee rep(const QString& code, const QString& texte = {}) {
  ReponseProposee r{.code = code};
  if (!texte.isEmpty()) r.libelle.definir("fr", texte);
  return r;
}

class EditeurVue : public ::testing::Test {
 protected:
  EditeurEtat& creer(Questionnaire questionnaire, QString genre = {}) {
    EditeurEtat::Parametres p;
    p.questionnaire = std::move(questionnaire);
    p.banque = BanqueQuestions(dossier_.path());
    p.genre = std::move(genre);
    p.enregistrer = [this](const Questionnaire& questionnaire) {
      ++sauvegardes_;
      dernier_ = questionnaire.versTexte();
    };
    p.enregistrerGenre = [](const QString&) {};
    p.enregistrerVerrous = [](const QStringList&) {};
    // A view made on the previous state may still be open: the state outlives it.
    if (etat_) precedents_.push_back(std::move(etat_));
    etat_ = std::make_unique<EditeurEtat>(std::move(p));
    return *etat_;
  }
  // The saved questionnaire, once the pause after the last change is over.
  Questionnaire enregistre() {
    horloge_.avancer(EditeurEtat::delai);
    return Questionnaire::depuisTexte(dernier_);
  }
  std::unique_ptr<ContenuSection> vue(bool compacte = false) {
    auto v = std::make_unique<ContenuSection>(*etat_, compacte);
    v->resize(compacte ? 400 : 900, 1400);
    v->show();
    attendre();
    return v;
  }

  Langue francais_{QLocale::French};
  essais::FausseHorloge horloge_;
  QTemporaryDir dossier_;
  int sauvegardes_ = 0;
  QString dernier_;
  // Last: its final save writes into the members above.
  std::vector<std::unique_ptr<EditeurEtat>> precedents_;
  std::unique_ptr<EditeurEtat> etat_;
};

// Each of the fourteen kinds edited through its open editor: its text, its
// own fields and its instruction reach the saved questionnaire.
TEST_F(EditeurVue, ChaqueTypeSeModifieEtSEnregistre) {
  for (const QString& type : modele::typesDeQuestion()) {
    SCOPED_TRACE(type.toStdString());
    Questionnaire questionnaire;
    questionnaire.sections = {Section{.id = "s1", .questions = {q("a", type, "Avant")}}};
    EditeurEtat& e = creer(std::move(questionnaire));
    e.ouvrir(e.questionnaire.sections[0].questions[0]);
    auto v = vue();
    ASSERT_NE(trouver<QWidget>(*v, "editeur-a"), nullptr);
    taper(trouver<TmChamp>(*v, "a-texte-fr"), "Quel âge avez-vous ?");
    attendre();
    taper(trouver<TmChamp>(*v, "a-consigne-fr"), "Lire lentement");
    attendre();
    const bool avecReponses = QStringList{"choix_unique", "choix_multiple", "classement", "tableau"}.contains(type);
    if (avecReponses) {
      trouver<TmBouton>(*v, "ajouter-reponse")->click();
      attendre();
      const int n = int(e.questionnaire.sections[0].questions[0].reponses.size());
      taper(trouver<TmChamp>(*v, QStringLiteral("a-Réponses proposées-%1.%2-fr").arg(n).arg(n - 1)), "Dernière");
      attendre();
    }
    if (type == "tableau") {
      trouver<TmBouton>(*v, "ajouter-ligne")->click();
      attendre();
    }
    if (type == "echelle") {
      taper(trouver<TmChamp>(*v, "a-De"), "0");
      taper(trouver<TmChamp>(*v, "a-À"), "10");
      taper(trouver<TmChamp>(*v, "a-min-fr"), "Pas du tout");
      attendre();
    }
    if (type == "nombre") {
      taper(trouver<TmChamp>(*v, "a-Valeur minimale"), "-2,5");
      taper(trouver<TmChamp>(*v, "a-Valeur maximale"), "120");
      attendre();
    }
    trouver<TmInterrupteur>(*v, "obligatoire")->activer();
    attendre();
    const Questionnaire s = enregistre();
    const Question& r = s.sections[0].questions[0];
    EXPECT_EQ(r.type, type);
    EXPECT_EQ(r.texte.texte("fr"), "Quel âge avez-vous ?");
    EXPECT_EQ(r.consigne.texte("fr"), "Lire lentement");
    EXPECT_TRUE(r.obligatoire);
    if (avecReponses) {
      ASSERT_GE(r.reponses.size(), 3u);
      EXPECT_EQ(r.reponses.back().libelle.texte("fr"), "Dernière");
      EXPECT_EQ(r.reponses.back().code, "3");
    }
    if (type == "tableau") {
      EXPECT_EQ(r.lignes.size(), 2u);
    }
    if (type == "echelle") {
      EXPECT_EQ(r.minimum, 0.0);
      EXPECT_EQ(r.maximum, 10.0);
      EXPECT_EQ(r.etiquetteMin.texte("fr"), "Pas du tout");
    }
    if (type == "nombre") {
      EXPECT_EQ(r.minimum, -2.5);
      EXPECT_EQ(r.maximum, 120.0);
    }
    // The random-order switch belongs to the choice and ranking kinds only.
    EXPECT_EQ(trouver<TmInterrupteur>(*v, "ordre-aleatoire") != nullptr,
              QStringList({"choix_unique", "choix_multiple", "classement"}).contains(type));
    v.reset();
    etat_.reset();
  }
}

// Typing keeps the same field (and the caret) across the rebuilds the
// changes cause.
TEST_F(EditeurVue, LaSaisieGardeLeChamp) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .questions = {q("a", "texte_court", "")}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  TmChamp* champ = trouver<TmChamp>(*v, "a-texte-fr");
  taper(champ, "Bon");
  attendre();
  EXPECT_EQ(trouver<TmChamp>(*v, "a-texte-fr"), champ);
  EXPECT_TRUE(champ->editeur()->hasFocus());
  QTest::keyClicks(champ->editeur(), "jour");
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].questions[0].texte.texte("fr"), "Bonjour");
  // A blank text removes the language.
  taper(champ, "");
  EXPECT_FALSE(e.questionnaire.sections[0].questions[0].texte.contient("fr"));
}

TEST(ChoixDeTypes, SelonLeGenreDEtude) {
  EXPECT_EQ(choixDeTypes("qualitatif", false, "tableau"),
            (QStringList{"choix_unique", "tableau", "nombre", "texte_court", "texte_long", "date", "photo", "audio",
                         "_autres"}));
  EXPECT_EQ(choixDeTypes("qualitatif", true, "tableau"), modele::typesDeQuestion());
  EXPECT_EQ(choixDeTypes("mixte", false, "date").size(), 14);
  EXPECT_EQ(choixDeTypes("", false, "date").size(), 14);
  EXPECT_EQ(choixDeTypes("quantitatif", false, "choix_unique").size(), 10);
  EXPECT_EQ(choixDeTypes("marche", false, "choix_unique").size(), 9);
  EXPECT_EQ(choixDeTypes("opinion", false, "photo").last(), "_autres");
}

TEST_F(EditeurVue, AutresTypesPuisChangementDeType) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .questions = {q("a", "tableau", "Grille")}}};
  EditeurEtat& e = creer(std::move(questionnaire), "qualitatif");
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  auto* s = trouver<TmSelecteur>(*v, "type-question");
  EXPECT_EQ(valeurs(s).size(), 9);
  EXPECT_EQ(valeurs(s).last(), "Autres types…");
  EXPECT_EQ(s->liste()->currentText(), types::nomType(AppLocalizations::of(), "tableau"));
  choisir(s, QStringLiteral("Autres types…"));
  attendre();
  EXPECT_TRUE(e.tousLesTypes);
  s = trouver<TmSelecteur>(*v, "type-question");
  QStringList noms;
  for (const auto& t : modele::typesDeQuestion()) noms << types::nomType(AppLocalizations::of(), t);
  EXPECT_EQ(valeurs(s), noms);
  choisir(s, types::nomType(AppLocalizations::of(), "echelle"));
  attendre();
  const Questionnaire relu = enregistre();
  const Question& r = relu.sections[0].questions[0];
  EXPECT_EQ(r.type, "echelle");
  EXPECT_EQ(r.minimum, 1.0);
  EXPECT_EQ(r.maximum, 5.0);
  EXPECT_EQ(trouver<TmChamp>(*v, "a-De")->editeur()->property("text").toString(), "1");
}

TEST(Bornes, LectureEtAffichage) {
  struct Cas {
    const char* texte;
    std::optional<double> attendu;
  } cas[] = {{"1,5", 1.5}, {" 12 ", 12.0}, {"-3", -3.0}, {"+0.25", 0.25}, {"", std::nullopt}, {"abc", std::nullopt},
             {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e999", std::nullopt}, {"1,2,3", std::nullopt}};
  for (const auto& c : cas) EXPECT_EQ(lireBorne(QString::fromUtf8(c.texte)), c.attendu) << c.texte;
  EXPECT_EQ(texteBorne(5.0), "5");
  EXPECT_EQ(texteBorne(-2.0), "-2");
  EXPECT_EQ(texteBorne(1.5), "1.5");
  EXPECT_EQ(texteBorne(std::nullopt), "");
}

TEST_F(EditeurVue, BorneNonNumeriqueRetireLaBorne) {
  Questionnaire questionnaire;
  Question n = q("a", "nombre", "Combien ?");
  n.minimum = 5.0;
  questionnaire.sections = {Section{.id = "s1", .questions = {n}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  TmChamp* min = trouver<TmChamp>(*v, "a-Valeur minimale");
  EXPECT_EQ(qobject_cast<QLineEdit*>(min->editeur())->text(), "5");
  taper(min, "beaucoup");
  attendre();
  EXPECT_FALSE(enregistre().sections[0].questions[0].minimum.has_value());
}

// Codes, the "other" item and the removal of an item.
TEST_F(EditeurVue, ReponsesProposees) {
  Questionnaire questionnaire;
  Question c = q("a", "choix_unique", "Couleur ?");
  c.reponses = {rep("1", "Rouge"), rep("2", "Vert"), rep("4", "Bleu")};
  Question l = q("b", "choix_multiple", "Lettres ?");
  l.reponses = {rep("a"), rep("b")};
  questionnaire.sections = {Section{.id = "s1", .questions = {c, l}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  trouver<TmBouton>(*v, "ajouter-reponse")->click();
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].questions[0].reponses.back().code, "3");
  // "Other" is added once, in the editing language of the interface.
  trouver<TmBouton>(*v, "ajouter-autre")->click();
  attendre();
  const auto& rs = e.questionnaire.sections[0].questions[0].reponses;
  ASSERT_EQ(rs.size(), 5u);
  EXPECT_TRUE(rs.back().autre);
  EXPECT_EQ(rs.back().code, "5");
  EXPECT_EQ(rs.back().libelle.texte("fr"), "Autre");
  EXPECT_EQ(trouver<TmBouton>(*v, "ajouter-autre"), nullptr);
  // The code is stored trimmed; an empty code is stored too.
  taper(trouver<TmChamp>(*v, "a-code-r5.0"), " 9 ");
  attendre();
  EXPECT_EQ(rs[0].code, "9");
  trouver<TmBoutonIcone>(*v, "retirer-5")->click();
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].questions[0].reponses.size(), 4u);
  EXPECT_NE(trouver<TmBouton>(*v, "ajouter-autre"), nullptr);
  // Letters only: the next code is 1.
  e.ouvrir(e.questionnaire.sections[0].questions[1]);
  attendre();
  trouver<TmBouton>(*v, "ajouter-reponse")->click();
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].questions[1].reponses.back().code, "1");
  const Questionnaire s = enregistre();
  EXPECT_EQ(s.sections[0].questions[0].reponses[0].code, "9");
  EXPECT_EQ(s.sections[0].questions[1].reponses.size(), 3u);
}

TEST_F(EditeurVue, ClassementEtTableauSansAutre) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .questions = {q("a", "classement", "Rangez"), q("b", "tableau", "Grille")}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  EXPECT_EQ(trouver<TmBouton>(*v, "ajouter-autre"), nullptr);
  EXPECT_NE(trouver<TmInterrupteur>(*v, "ordre-aleatoire"), nullptr);
  e.ouvrir(e.questionnaire.sections[0].questions[1]);
  attendre();
  EXPECT_NE(trouver<QWidget>(*v, "liste-lignes"), nullptr);
  EXPECT_NE(trouver<QWidget>(*v, "liste-reponses"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*v, "ajouter-autre"), nullptr);
  EXPECT_EQ(trouver<TmInterrupteur>(*v, "ordre-aleatoire"), nullptr);
}

TEST_F(EditeurVue, SectionVerrouillee) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .titre = {{"fr", "Profil"}}, .questions = {q("a", "nombre", "Âge ?")}},
                            Section{.id = "s2", .questions = {}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  EXPECT_NE(trouver<TmBoutonIcone>(*v, "supprimer-section"), nullptr);
  auto* verrou = trouver<TmBoutonIcone>(*v, "verrou-s1");
  EXPECT_EQ(verrou->nom(), "Verrouiller A. Profil");
  verrou->click();
  attendre();
  EXPECT_TRUE(e.questionnaire.sections[0].verrouillee);
  EXPECT_FALSE(e.questionnaire.sections[0].questions.empty());
  EXPECT_EQ(trouver<TmBoutonIcone>(*v, "verrou-s1")->nom(), "Déverrouiller A. Profil");
  EXPECT_EQ(trouver<TmBoutonIcone>(*v, "supprimer-section"), nullptr);
  EXPECT_EQ(trouver<TmChamp>(*v, "section-s1-fr"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*v, "editeur-a"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*v, "ajouter-question"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*v, "menu-section-s1"), nullptr);
  EXPECT_FALSE(v->findChildren<TmAlerte*>().isEmpty());
  // Touching a card of a locked section says why nothing opens.
  auto* carte = trouver<TmCarte>(*v, "carte-a");
  ASSERT_NE(carte, nullptr);
  carte->activer();
  auto* message = v->window()->findChild<QWidget*>("message-transitoire");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(e.questionOuverte.has_value());
}

TEST_F(EditeurVue, VuesVidesEtSectionUnique) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1"}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.sectionCourante = 3;
  auto v = vue();
  EXPECT_EQ(v->findChildren<TmCarte*>().size(), 0);
  EXPECT_EQ(trouver<TmChamp>(*v, "section-s1-fr"), nullptr);
  e.montrerSection(0);
  attendre();
  EXPECT_NE(trouver<TmChamp>(*v, "section-s1-fr"), nullptr);
  EXPECT_EQ(trouver<TmBoutonIcone>(*v, "supprimer-section"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*v, "choix-langue"), nullptr);
  EXPECT_FALSE(v->findChildren<TmEtatVide*>().isEmpty());
  trouver<TmBouton>(*v, "ajouter-question")->click();
  attendre();
  ASSERT_EQ(e.questionnaire.sections[0].questions.size(), 1u);
  EXPECT_NE(trouver<QWidget>(*v, "editeur-" + e.questionnaire.sections[0].questions[0].id), nullptr);
}

TEST_F(EditeurVue, CarteDeQuestion) {
  Questionnaire questionnaire;
  Question sans = q("a", "texte_court");
  Question filtree = q("b", "texte_court", "Pourquoi ?");
  filtree.condition = Condition{"zz", "1", true};
  questionnaire.sections = {Section{.id = "s1", .questions = {sans, filtree}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.sectionCourante = 0;  // nothing selected: every question is a card
  e.questionOuverte.reset();
  auto v = vue();
  auto* carte = trouver<TmCarte>(*v, "carte-a");
  ASSERT_NE(carte, nullptr);
  EXPECT_EQ(carte->nomSemantique(), "Q1");
  QStringList textes;
  for (auto* t : carte->findChildren<TmTexte*>()) textes << t->texte();
  EXPECT_TRUE(textes.contains("Question sans texte"));
  // The empty text is a finding: the card carries the warning.
  auto* alerte = carte->findChild<TmIcone*>("avertissement");
  ASSERT_NE(alerte, nullptr);
  EXPECT_EQ(alerte->accessibleName(), "1 point à vérifier");
  QStringList etiquettes;
  for (auto* t : trouver<TmCarte>(*v, "carte-b")->findChildren<TmEtiquette*>()) etiquettes << t->texte();
  EXPECT_TRUE(etiquettes.contains("Filtre"));
  EXPECT_TRUE(etiquettes.contains("Q2"));
  carte->activer();
  EXPECT_EQ(e.questionOuverte, "a");
}

// Every kind's card names the kind with the name and icon of the table of
// kinds; the rendering shows the fourteen icons side by side.
TEST_F(EditeurVue, EtiquetteDuTypeSurChaqueCarte) {
  Section section{.id = "s1"};
  for (const QString& type : modele::typesDeQuestion()) section.questions.push_back(q(type, type, "Question"));
  Questionnaire questionnaire;
  questionnaire.sections = {section};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.sectionCourante = 0;
  e.questionOuverte.reset();
  auto v = vue();
  for (const QString& type : modele::typesDeQuestion()) {
    SCOPED_TRACE(type.toStdString());
    auto* carte = trouver<TmCarte>(*v, "carte-" + type);
    ASSERT_NE(carte, nullptr);
    const TmEtiquette* etiquette = nullptr;
    for (auto* t : carte->findChildren<TmEtiquette*>())
      if (t->texte() == types::nomType(AppLocalizations::of(), type)) etiquette = t;
    ASSERT_NE(etiquette, nullptr);
    EXPECT_EQ(etiquette->icone(), types::iconeType(type));
  }
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/editeur");
  QDir().mkpath(dossier);
  for (const auto& [nom, theme] : {std::pair{"clair", TmTheme::clair()}, std::pair{"sombre", TmTheme::sombre()}}) {
    TmTheme::appliquer(v.get(), theme);
    v->resize(900, v->sizeHint().height());
    attendre();
    EXPECT_TRUE(v->grab().save(dossier + QStringLiteral("/types-%1.png").arg(QLatin1String(nom))));
  }
}

// The entries a section menu offers.
struct EntreesDuMenu : TmMenu {
  static QList<TmEntreeMenu> de(TmMenu& menu) { return menu.*(&EntreesDuMenu::entrees_); }
};

TEST_F(EditeurVue, MenuDeSection) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1"}, Section{.id = "s2"}, Section{.id = "s3"}};
  EditeurEtat& e = creer(std::move(questionnaire));
  auto titres = [&](int i) {
    QStringList r;
    std::unique_ptr<QWidget> m(menuSection(e, e.questionnaire.sections[i], "X"));
    if (!m) return QStringList{"<aucun>"};
    for (const auto& entree : EntreesDuMenu::de(*static_cast<TmMenu*>(m.get()))) r << entree.libelle;
    return r;
  };
  EXPECT_EQ(titres(0), (QStringList{"Descendre d'un cran", "Mettre tout en bas"}));
  EXPECT_EQ(titres(2), (QStringList{"Mettre tout en haut", "Monter d'un cran"}));
  EXPECT_EQ(titres(1).size(), 4);
  e.questionnaire.sections[1].verrouillee = true;
  EXPECT_EQ(titres(1), QStringList{"<aucun>"});
  e.questionnaire.sections.resize(1);
  EXPECT_EQ(titres(0), QStringList{"<aucun>"});
  EXPECT_EQ(editeur_page::titreSection(e, 0), "A. Section sans titre");
}

TEST_F(EditeurVue, LanguesEtChampTraduit) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .questions = {q("a", "texte_court", "Votre nom ?")}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  std::unique_ptr<QWidget> choix(choixLangue(e));
  EXPECT_EQ(choix->findChild<QWidget*>("retirer-langue"), nullptr);
  // The add-language dialog lists the languages not there yet.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<TmBouton*>("langue-fr"), nullptr);
    d->findChild<TmBouton*>("langue-en")->click();
  });
  choix->findChild<TmBoutonIcone*>("ajouter-langue")->click();
  EXPECT_EQ(e.questionnaire.langues, (QStringList{"fr", "en"}));
  EXPECT_EQ(e.langue, "en");
  choix.reset(choixLangue(e));
  auto* retirer = choix->findChild<TmBoutonIcone*>("retirer-langue");
  ASSERT_NE(retirer, nullptr);
  EXPECT_EQ(retirer->nom(), "Retirer la langue " + types::nomLangue("en"));
  // The second language shows the reference text as its hint.
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  TmChamp* anglais = trouver<TmChamp>(*v, "a-texte-en");
  ASSERT_NE(anglais, nullptr);
  EXPECT_EQ(anglais->texteFantome(), "Votre nom ?");
  taper(anglais, "Your name?");
  attendre();
  EXPECT_EQ(enregistre().sections[0].questions[0].texte.texte("en"), "Your name?");
  taper(trouver<TmChamp>(*v, "a-texte-en"), "");
  EXPECT_FALSE(e.questionnaire.sections[0].questions[0].texte.contient("en"));
  retirer->click();
  EXPECT_EQ(e.questionnaire.langues, QStringList{"fr"});
}

// Q2 and Q5 are choice questions before Q7, with a scale and a grid between.
Questionnaire pourFiltres() {
  Questionnaire r;
  Question q2 = q("q2", "choix_unique", "Sexe");
  q2.reponses = {rep("1", "Homme"), rep("2", "Femme")};
  Question q5 = q("q5", "choix_multiple", "Langues");
  q5.reponses = {rep("7", "Wolof"), rep("8", "Peul")};
  r.sections = {Section{.id = "s1", .questions = {q("q1", "texte_court", "Nom"), q2, q("q3", "echelle", "Note"),
                                                 q("q4", "tableau", "Grille")}},
                Section{.id = "s2", .questions = {q5, q("q6", "classement", "Rang"), q("q7", "texte_court", "Pourquoi")}}};
  return r;
}

TEST_F(EditeurVue, FiltreParDefautEtChangements) {
  EditeurEtat& e = creer(pourFiltres());
  QStringList ids;
  for (const auto& p : candidatsFiltre(e.questionnaire, "q7")) ids << p.question->id;
  EXPECT_EQ(ids, (QStringList{"q2", "q5"}));
  EXPECT_TRUE(candidatsFiltre(e.questionnaire, "q1").empty());
  e.ouvrir(*questionParId(e, "q7"));
  auto v = vue();
  auto* filtre = trouver<QWidget>(*v, "filtre-q7");
  ASSERT_NE(filtre, nullptr);
  trouver<TmInterrupteur>(*filtre, "filtre-actif")->activer();
  attendre();
  ASSERT_TRUE(questionParId(e, "q7")->condition.has_value());
  EXPECT_EQ(*questionParId(e, "q7")->condition, (Condition{"q5", "7", true}));
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*v, "filtre-question")), (QStringList{"Q2 Sexe", "Q5 Langues"}));
  EXPECT_EQ(trouver<TmSelecteur>(*v, "filtre-question")->liste()->currentText(), "Q5 Langues");
  EXPECT_EQ(trouver<TmSelecteur>(*v, "filtre-reponse-q7-q5")->liste()->currentText(), "Wolof");
  // Another filter question resets the code to its first answer.
  choisir(trouver<TmSelecteur>(*v, "filtre-question"), QStringLiteral("Q2 Sexe"));
  attendre();
  EXPECT_EQ(*questionParId(e, "q7")->condition, (Condition{"q2", "1", true}));
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*v, "filtre-reponse-q7-q2")), (QStringList{"Homme", "Femme"}));
  choisir(trouver<TmSelecteur>(*v, "filtre-comparaison"), QStringLiteral("n'est pas"));
  attendre();
  choisir(trouver<TmSelecteur>(*v, "filtre-reponse-q7-q2"), QStringLiteral("Femme"));
  attendre();
  EXPECT_EQ(enregistre().sections[1].questions[2].condition, (Condition{"q2", "2", false}));
  trouver<TmInterrupteur>(*v, "filtre-actif")->activer();
  attendre();
  EXPECT_FALSE(enregistre().sections[1].questions[2].condition.has_value());
}

TEST_F(EditeurVue, FiltreImpossibleEtFiltreIncoherent) {
  EditeurEtat& e = creer(pourFiltres());
  e.ouvrir(*questionParId(e, "q1"));
  auto v = vue();
  trouver<TmInterrupteur>(*v, "filtre-actif")->activer();
  attendre();
  EXPECT_FALSE(questionParId(e, "q1")->condition.has_value());
  QStringList textes;
  for (auto* t : trouver<QWidget>(*v, "filtre-q1")->findChildren<TmTexte*>()) textes << t->texte();
  EXPECT_TRUE(textes.contains("Aucune question à choix ne précède celle-ci : le filtre n'est pas possible."));
  // A condition on a later question keeps its values but shows none.
  questionParId(e, "q1")->condition = Condition{"q5", "7", true};
  e.modifie();
  attendre();
  EXPECT_EQ(trouver<TmSelecteur>(*v, "filtre-question")->indexAffiche(), -1);
  EXPECT_EQ(trouver<TmSelecteur>(*v, "filtre-reponse-q1-q5")->liste()->count(), 0);
  EXPECT_EQ(questionParId(e, "q1")->condition->code, "7");
}

// Two repeated codes: each can be fixed, both together too; a locked section
// offers no fix; ignoring survives saving and reading back.
TEST_F(EditeurVue, PointsCorrigesEtIgnores) {
  Questionnaire questionnaire;
  Question a = q("a", "choix_unique", "Un");
  a.reponses = {rep("1", "x"), rep("1", "y")};
  Question b = q("b", "choix_unique", "Deux");
  b.reponses = {rep("2", "x"), rep("2", "y")};
  questionnaire.sections = {Section{.id = "s1", .questions = {a, b}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  ListePoints liste(e);
  liste.resize(500, 900);
  liste.show();
  attendre();
  auto* tout = trouver<TmBouton>(liste, "corriger-tout");
  ASSERT_NE(tout, nullptr);
  EXPECT_EQ(tout->libelle(), "Corriger les 2 points possibles");
  EXPECT_EQ(trouver<TmEtiquette>(liste, "nombre-points")->texte(), "2 points");
  trouver<TmBouton>(liste, "corriger-a-codeEnDouble")->click();
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].questions[0].reponses[1].code, "2");
  EXPECT_EQ(trouver<TmBouton>(liste, "corriger-tout"), nullptr);
  EXPECT_EQ(trouver<TmEtiquette>(liste, "nombre-points")->texte(), "1 point");
  // Locked: no fix button, nothing fixable.
  e.basculerVerrou(&e.questionnaire.sections[0]);
  attendre();
  EXPECT_EQ(trouver<TmBouton>(liste, "corriger-b-codeEnDouble"), nullptr);
  trouver<TmBouton>(liste, "ignorer-b-codeEnDouble")->click();
  attendre();
  EXPECT_TRUE(e.points.empty());
  EXPECT_EQ(trouver<TmEtiquette>(liste, "nombre-points"), nullptr);
  QStringList textes;
  for (auto* t : liste.findChildren<TmTexte*>()) textes << t->texte();
  EXPECT_TRUE(textes.contains("Aucun point à vérifier."));
  // Read back, the finding stays hidden.
  Questionnaire relu = enregistre();
  EXPECT_TRUE(relu.pointsIgnores.contains("codeEnDouble:b"));
  liste.hide();
  EditeurEtat& e2 = creer(relu);
  EXPECT_TRUE(e2.points.empty());
}

// On the desktop the list's "View the question" selects it; the page hands
// the question to the workspace's action and closes with its back button.
TEST_F(EditeurVue, VoirLaQuestionEtPageDesPoints) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1", .questions = {q("a", "date", "Quand ?"), q("b", "date")}},
                            Section{.id = "s2", .questions = {q("c", "nombre")}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  ListePoints liste(e);
  liste.show();
  attendre();
  trouver<TmBouton>(liste, "voir-c")->click();
  EXPECT_EQ(e.questionOuverte, "c");
  EXPECT_EQ(e.sectionCourante, 1);
  liste.hide();
  QString vue;
  bool fermee = false;
  PointsPage page(e, [&](const QString& id) { vue = id; }, [&] { fermee = true; });
  page.resize(400, 800);
  page.show();
  attendre();
  trouver<TmBouton>(page, "voir-b")->click();
  EXPECT_EQ(vue, "b");
  for (auto* b : page.findChildren<TmBoutonIcone*>())
    if (b->nom() == "Retour") b->click();
  EXPECT_TRUE(fermee);
}

TEST_F(EditeurVue, PointsSurLaPageDeQuestion) {
  Questionnaire questionnaire;
  Question a = q("a", "choix_unique", "Un");
  a.reponses = {rep("1", "x"), rep("1", "y")};
  questionnaire.sections = {Section{.id = "s1", .questions = {a, q("b", "date", "Quand ?")}}};
  EditeurEtat& e = creer(std::move(questionnaire));
  bool fermee = false;
  QuestionPage page(e, "a", [&] { fermee = true; });
  page.resize(400, 1200);
  page.show();
  attendre();
  // The language chooser shows whatever the number of languages.
  EXPECT_NE(trouver<QWidget>(page, "choix-langue"), nullptr);
  EXPECT_NE(trouver<TmBouton>(page, "corriger-a-codeEnDouble"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(page, "voir-a"), nullptr);
  trouver<TmBoutonIcone>(page, "supprimer")->click();
  attendre();
  EXPECT_TRUE(fermee);
  EXPECT_EQ(e.questionnaire.sections[0].questions.size(), 1u);
}

TEST(BanqueLigne, TexteEtDetail) {
  Langue francais(QLocale::French);
  Question court = q("a", "texte_court", "Nom ?");
  EXPECT_EQ(banque_page::detail(court), types::nomType(AppLocalizations::of(), "texte_court"));
  Question choix = q("b", "choix_unique", "Sexe ?");
  choix.reponses = {rep("1"), rep("2"), rep("3")};
  EXPECT_TRUE(banque_page::detail(choix).endsWith(" · 3 réponses proposées"));
  choix.reponses.clear();
  EXPECT_TRUE(banque_page::detail(choix).endsWith(" · sans réponse proposée"));
  choix.reponses = {rep("1")};
  EXPECT_TRUE(banque_page::detail(choix).endsWith(" · 1 réponse proposée"));
  Question vide = q("c", "date");
  vide.texte.definir("en", "  ");
  EXPECT_EQ(banque_page::texte(vide, "fr"), "Question sans texte");
  Langue anglais(QLocale::English);
  EXPECT_EQ(banque_page::texte(vide, "fr"), "Question without text");
  EXPECT_TRUE(banque_page::detail(choix).endsWith(" · 1 suggested answer"));
}

TEST_F(EditeurVue, BanqueVideNInsereRien) {
  Questionnaire questionnaire;
  questionnaire.sections = {Section{.id = "s1"}};
  EditeurEtat& e = creer(std::move(questionnaire));
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->findChildren<TmCarte*>().isEmpty());
    d->reject();
  });
  EXPECT_EQ(banque_page::choisirDansLaBanque(nullptr, e), nullptr);
  EXPECT_TRUE(e.questionnaire.sections[0].questions.empty());
}

// A question put into the bank from its editor comes back as a copy at the
// end of the last section when all sections are shown.
TEST_F(EditeurVue, BanqueAllerRetour) {
  Questionnaire questionnaire;
  Question gardee = q("a", "choix_unique", "Religion ?");
  gardee.condition = Condition{"zz", "1", true};
  questionnaire.sections = {Section{.id = "s1", .questions = {gardee}}, Section{.id = "s2"}};
  EditeurEtat& e = creer(std::move(questionnaire));
  e.ouvrir(e.questionnaire.sections[0].questions[0]);
  auto v = vue();
  trouver<TmBoutonIcone>(*v, "vers-banque")->click();
  auto* message = v->window()->findChild<QWidget*>("message-transitoire");
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(e.banque.lire().size(), 1);
  e.sectionCourante = EditeurEtat::toutesLesSections;
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    auto* carte = d->findChild<TmCarte*>("banque-0");
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(carte->nomSemantique(), "Religion ?");
    carte->activer();
  });
  const Question* copie = banque_page::choisirDansLaBanque(nullptr, e);
  ASSERT_NE(copie, nullptr);
  const Questionnaire s = enregistre();
  ASSERT_EQ(s.sections[1].questions.size(), 1u);
  EXPECT_NE(s.sections[1].questions[0].id, "a");
  EXPECT_FALSE(s.sections[1].questions[0].condition.has_value());
  EXPECT_EQ(s.sections[1].questions[0].texte.texte("fr"), "Religion ?");
}

// The editor as a user sees it: light and dark on the desktop, compact.
TEST_F(EditeurVue, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/editeur");
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    bool sombre, compact;
    int largeur;
  } variantes[] = {{"clair", false, false, 900}, {"sombre", true, false, 900}, {"compact-clair", false, true, 400},
                   {"compact-sombre", true, true, 400}};
  for (const auto& var : variantes) {
    Questionnaire questionnaire = pourFiltres();
    questionnaire.langues = {"fr", "en"};
    questionnaire.sections[0].titre.definir("fr", "Profil de la personne");
    Question& q2 = questionnaire.sections[0].questions[1];
    q2.consigne.definir("fr", "Ne pas lire les réponses.");
    q2.reponses.push_back(ReponseProposee{.code = "3", .libelle = {{"fr", "Autre"}}, .autre = true});
    q2.obligatoire = true;
    questionnaire.sections[0].questions[3].texte = {};
    EditeurEtat& e = creer(std::move(questionnaire));
    const TmTheme base = var.sombre ? TmTheme::sombre() : TmTheme::clair();
    const TmTheme theme = var.compact ? TmTheme::mobile(base) : base;
    std::unique_ptr<QWidget> w;
    if (var.compact) {
      w = std::make_unique<QuestionPage>(e, "q2", [] {});
    } else {
      e.ouvrir(*questionParId(e, "q2"));
      w = std::make_unique<ContenuSection>(e, false);
    }
    TmTheme::appliquer(w.get(), theme);
    w->resize(var.largeur, var.compact ? 1500 : 1700);
    w->show();
    attendre();
    w->resize(var.largeur, var.compact ? 1500 : w->sizeHint().height());
    attendre();
    const QImage image = w->grab().toImage();
    ASSERT_TRUE(image.save(dossier + QStringLiteral("/question-%1.png").arg(var.nom)));
    EXPECT_EQ(image.pixelColor(2, image.height() - 2), theme.fond()) << var.nom;
    w.reset();
  }
}

}  // namespace
}  // namespace tessamuro

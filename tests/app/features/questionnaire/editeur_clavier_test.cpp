// The desktop editor used as a person uses it, in a 1280 by 720 window:
// clicks given to the window, keys to whatever holds the focus, time moving
// between them (the save 700 ms after the last change on the test's clock).
// The views rebuild at every change; the click, the focus, the caret and the
// scroll offset stay with the person.
#include "features/questionnaire/editeur_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/zones.h"
#include "qt/fausse_horloge.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;

Question question(const QString& id, const QString& type, const QString& texte) {
  Question r{.id = id, .type = type};
  r.texte.definir("fr", texte);
  r.preparerPourType();
  return r;
}

ReponseProposee reponse(const char* code, const char* libelle = "") {
  ReponseProposee r{.code = QString::fromUtf8(code)};
  if (*libelle) r.libelle.definir("fr", QString::fromUtf8(libelle));
  return r;
}

// One section: the question to work on, then `autres` text questions as cards.
Questionnaire section(Question premiere, int autres = 0) {
  Section s{.id = "s1"};
  s.titre.definir("fr", "Ménage");
  s.questions.push_back(std::move(premiere));
  for (int i = 0; i < autres; ++i)
    s.questions.push_back(question(QStringLiteral("z%1").arg(i), "texte_court", QStringLiteral("Autre %1").arg(i)));
  return Questionnaire{.sections = {s}};
}

class EditeurAuClavier : public ::testing::Test {
 protected:
  void ouvrir(Questionnaire questionnaire, const QString& ouverte = QStringLiteral("q")) {
    bureau_.reset();
    EditeurEtat::Parametres p;
    p.questionnaire = std::move(questionnaire);
    p.banque = BanqueQuestions(dossier_.path());
    p.enregistrer = [this](const Questionnaire& q) { dernier_ = q.versTexte(); };
    p.enregistrerGenre = [](const QString&) {};
    p.enregistrerVerrous = [](const QStringList&) {};
    etat_ = std::make_unique<EditeurEtat>(std::move(p));
    etat_->montrerSection(0);
    if (Question* q = questionParId(*etat_, ouverte)) etat_->ouvrir(*q);
    bureau_ = std::make_unique<EditeurBureau>(*etat_, EditeurBureau::Parametres{{}, {}, true});
    bureau_->resize(1280, 720);
    montrerActive(*bureau_);
    attendre();
  }

  TmChamp* champ(const QString& nom) { return trouver<TmChamp>(*bureau_, nom); }
  QScrollArea* vue() { return trouver<QScrollArea>(*bureau_, QStringLiteral("defilement-vue")); }
  // A click at the end of the field's text, then the keys a little apart.
  void taperDans(TmChamp* c, const QString& texte) {
    ASSERT_NE(c, nullptr);
    cliquerSouris(c->editeur(), QPoint(c->editeur()->width() - 4, 12));
    frapper(texte, [this] { horloge_.avancer(120); });
  }
  bool enVue(QWidget* w) {
    const QRect r(w->mapTo(vue()->viewport(), QPoint(0, 0)), w->size());
    return vue()->viewport()->rect().contains(r);
  }
  bool focusDans(TmChamp* c) { return c && QApplication::focusWidget() == c->editeur(); }
  Questionnaire enregistre() {
    horloge_.avancer(EditeurEtat::delai);
    return Questionnaire::depuisTexte(dernier_);
  }
  const Question& q(const Questionnaire& questionnaire, const char* id = "q") {
    for (const auto& s : questionnaire.sections)
      for (const auto& x : s.questions)
        if (x.id == QString::fromUtf8(id)) return x;
    static const Question aucune;
    return aucune;
  }

  Langue francais_{QLocale::French};
  FausseHorloge horloge_;
  QTemporaryDir dossier_;
  QString dernier_;
  std::unique_ptr<EditeurEtat> etat_;
  std::unique_ptr<EditeurBureau> bureau_;
};

// Typing in one field, then, as the save runs 700 ms later, a click on the
// next field: the click goes to that field and so do the next keys.
TEST_F(EditeurAuClavier, UnClicAuMomentDeLEnregistrementVaAuChampClique) {
  Question choix = question("q", "choix_unique", "Sexe");
  choix.reponses = {reponse("1"), reponse("2")};
  Question nombre = question("q", "nombre", "Âge");
  const struct {
    Question question;
    const char* premier;
    const char* second;
    const char* frappe1;
    const char* frappe2;
  } cas[] = {{choix, "q-Réponses proposées-2.0-fr", "q-Réponses proposées-2.1-fr", "Homme", "Femme"},
             {nombre, "q-Valeur minimale", "q-Valeur maximale", "1", "30"}};
  for (const auto& c : cas) {
    ouvrir(section(c.question));
    taperDans(champ(QString::fromUtf8(c.premier)), QString::fromUtf8(c.frappe1));
    horloge_.avancer(EditeurEtat::delai);
    ASSERT_FALSE(dernier_.isEmpty());
    cliquerPendantLeTour(champ(QString::fromUtf8(c.second))->editeur());
    frapper(QString::fromUtf8(c.frappe2), [this] { horloge_.avancer(120); });
    EXPECT_EQ(texteDe(champ(QString::fromUtf8(c.premier))), QString::fromUtf8(c.frappe1)) << c.frappe2;
    EXPECT_EQ(texteDe(champ(QString::fromUtf8(c.second))), QString::fromUtf8(c.frappe2));
    EXPECT_TRUE(focusDans(champ(QString::fromUtf8(c.second)))) << c.frappe2;
    const Question stockee = q(enregistre());
    if (stockee.type == QLatin1String("nombre")) {
      EXPECT_EQ(stockee.minimum, 1);
      EXPECT_EQ(stockee.maximum, 30);
    } else {
      ASSERT_EQ(stockee.reponses.size(), 2u);
      EXPECT_EQ(stockee.reponses[0].libelle.texte("fr"), QStringLiteral("Homme"));
      EXPECT_EQ(stockee.reponses[1].libelle.texte("fr"), QStringLiteral("Femme"));
    }
  }
}

// A character typed in a field near the top or the bottom of the view
// leaves the view where it was: the field stays in sight, with the focus and
// the caret (the focus used to pass to the next field while the old widgets
// went, and the view scrolled to that field).
TEST_F(EditeurAuClavier, TaperNeFaitPasDefilerLaVue) {
  Question choix = question("q", "choix_unique", "Vous êtes");
  choix.reponses = {reponse("1", "Locataire"), reponse("2", "Propriétaire"), reponse("3", "Logé"), reponse("4", "Autre")};
  const struct {
    const char* nom;
    bool enBas;
  } cas[] = {{"section-s1-fr", false}, {"q-texte-fr", false}, {"q-Réponses proposées-4.0-fr", false},
             {"q-code-r4.0", false}, {"q-consigne-fr", false}, {"q-note-fr", false},
             {"q-texte-fr", true}, {"q-Réponses proposées-4.3-fr", true}, {"q-consigne-fr", true}};
  for (const auto& c : cas) {
    ouvrir(section(choix, 12));
    TmChamp* champ = this->champ(QString::fromUtf8(c.nom));
    ASSERT_NE(champ, nullptr) << c.nom;
    // The field a little under the top edge of the view, or a little above its bottom edge.
    const int y = champ->mapTo(vue()->widget(), QPoint(0, 0)).y();
    vue()->verticalScrollBar()->setValue(c.enBas ? y + champ->height() + 8 - vue()->viewport()->height() : y - 40);
    attendre();
    const int decalageAvant = decalage(vue());
    ASSERT_GE(decalageAvant, 0) << c.nom;
    taperDans(champ, QStringLiteral("8"));
    EXPECT_EQ(decalage(vue()), decalageAvant) << c.nom << (c.enBas ? " en bas" : " en haut");
    EXPECT_TRUE(enVue(champ)) << c.nom;
    EXPECT_TRUE(focusDans(champ)) << c.nom;
    EXPECT_EQ(caret(), int(texteDe(champ).size())) << c.nom;
    EXPECT_EQ(selection(), QString()) << c.nom;
  }
}

// "Ajouter une question" opens the new question with the caret in its text,
// in sight; the keys that follow write that text.
TEST_F(EditeurAuClavier, AjouterUneQuestionDonneLeFocusASonTexte) {
  ouvrir(section(question("q", "texte_court", "Nom"), 8));
  auto* bouton = trouver<TmBouton>(*bureau_, QStringLiteral("ajouter-question"));
  ASSERT_NE(bouton, nullptr);
  vue()->verticalScrollBar()->setValue(vue()->verticalScrollBar()->maximum());
  attendre();
  cliquerSouris(bouton);
  const QString nouvelle = etat_->questionOuverte.value_or(QString());
  ASSERT_FALSE(nouvelle.isEmpty());
  ASSERT_NE(nouvelle, QStringLiteral("q"));
  TmChamp* texte = champ(nouvelle + QStringLiteral("-texte-fr"));
  ASSERT_NE(texte, nullptr);
  EXPECT_TRUE(focusDans(texte));
  EXPECT_TRUE(enVue(texte));
  frapper(QStringLiteral("Âge"), [this] { horloge_.avancer(120); });
  EXPECT_EQ(q(enregistre(), nouvelle.toUtf8().constData()).texte.texte("fr"), QStringLiteral("Âge"));
}

// A question picked in the outline opens; the focus stays in the outline,
// not in the section title with its text selected.
TEST_F(EditeurAuClavier, UnClicDansLePlanNeSelectionnePasLeTitre) {
  ouvrir(section(question("q", "texte_court", "Nom"), 3));
  auto* ligne = trouver<TmZoneTactile>(*bureau_, QStringLiteral("plan-question-z1"));
  ASSERT_NE(ligne, nullptr);
  cliquerSouris(ligne);
  EXPECT_EQ(etat_->questionOuverte, QStringLiteral("z1"));
  EXPECT_FALSE(focusDans(champ(QStringLiteral("section-s1-fr"))));
  EXPECT_EQ(selection(), QString());
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("plan-question-z1"));
  // The opened question's editor starts in sight.
  QWidget* editeur = trouver<QWidget>(*bureau_, QStringLiteral("editeur-z1"));
  ASSERT_NE(editeur, nullptr);
  EXPECT_TRUE(vue()->viewport()->rect().contains(editeur->mapTo(vue()->viewport(), QPoint(0, 0))));
}

// A question picked in the outline, in the section already shown, at any
// scroll offset: the view goes to its editor, whose head comes into sight;
// the focus stays on the outline's row.
TEST_F(EditeurAuClavier, UnClicDansLePlanMontreLEditeurOuIlEst) {
  const struct {
    const char* ouverte;
    bool enBas;  // the view scrolled to its bottom, else to its top
    const char* cliquee;
  } cas[] = {{"q", false, "z11"}, {"z11", true, "q"}, {"q", true, "z5"}, {"z11", false, "z4"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.ouverte) + (c.enBas ? " bas " : " haut ") + c.cliquee);
    ouvrir(section(question("q", "choix_unique", "Vous êtes"), 12), QString::fromUtf8(c.ouverte));
    QScrollBar* barre = vue()->verticalScrollBar();
    barre->setValue(c.enBas ? barre->maximum() : 0);
    attendre();
    ASSERT_GT(barre->maximum(), vue()->viewport()->height());
    const QString cliquee = QString::fromUtf8(c.cliquee);
    cliquerSouris(trouver<TmZoneTactile>(*bureau_, QStringLiteral("plan-question-") + cliquee));
    EXPECT_EQ(etat_->questionOuverte, cliquee);
    QWidget* editeur = trouver<QWidget>(*bureau_, QStringLiteral("editeur-") + cliquee);
    ASSERT_NE(editeur, nullptr);
    const QPoint haut = editeur->mapTo(vue()->viewport(), QPoint(0, 0));
    EXPECT_TRUE(vue()->viewport()->rect().contains(QRect(haut, QSize(editeur->width(), 48)))) << haut.y();
    if (editeur->height() <= vue()->viewport()->height()) EXPECT_TRUE(enVue(editeur));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("plan-question-") + cliquee);
    // Typing goes on without moving the view.
    const int decale = decalage(vue());
    horloge_.avancer(EditeurEtat::delai);
    attendre();
    EXPECT_EQ(decalage(vue()), decale);
  }
}

// The same from the view of all sections scrolled down: the section's pane
// that takes its place shows the question picked in its editor.
TEST_F(EditeurAuClavier, UnClicDansLePlanDepuisToutesLesSections) {
  for (const char* cliquee : {"z11", "q"}) {
    SCOPED_TRACE(cliquee);
    ouvrir(section(question("q", "choix_unique", "Vous êtes"), 12));
    etat_->montrerSection(EditeurEtat::toutesLesSections);
    attendre();
    QScrollBar* barre = vue()->verticalScrollBar();
    barre->setValue(barre->maximum());
    attendre();
    const QString id = QString::fromUtf8(cliquee);
    cliquerSouris(trouver<TmZoneTactile>(*bureau_, QStringLiteral("plan-question-") + id));
    EXPECT_EQ(etat_->sectionCourante, 0);
    QWidget* editeur = trouver<QWidget>(*bureau_, QStringLiteral("editeur-") + id);
    ASSERT_NE(editeur, nullptr);
    const QPoint haut = editeur->mapTo(vue()->viewport(), QPoint(0, 0));
    EXPECT_TRUE(vue()->viewport()->rect().contains(QRect(haut, QSize(editeur->width(), 48)))) << haut.y();
  }
}

// "Corriger" shows the corrected code at once, and typing in that field
// goes on from the corrected value.
TEST_F(EditeurAuClavier, CorrigerMontreLaValeurCorrigee) {
  Question choix = question("q", "choix_unique", "Vous êtes");
  choix.reponses = {reponse("1", "Locataire"), reponse("1", "Propriétaire")};
  ouvrir(section(choix));
  EXPECT_EQ(texteDe(champ(QStringLiteral("q-code-r2.1"))), QStringLiteral("1"));
  cliquerSouris(trouver<TmBouton>(*bureau_, QStringLiteral("corriger-q-codeEnDouble")));
  EXPECT_EQ(texteDe(champ(QStringLiteral("q-code-r2.0"))), QStringLiteral("1"));
  EXPECT_EQ(texteDe(champ(QStringLiteral("q-code-r2.1"))), QStringLiteral("2"));
  taperDans(champ(QStringLiteral("q-code-r2.1")), QStringLiteral("0"));
  const Question stockee = q(enregistre());
  ASSERT_EQ(stockee.reponses.size(), 2u);
  EXPECT_EQ(stockee.reponses[0].code, QStringLiteral("1"));
  EXPECT_EQ(stockee.reponses[1].code, QStringLiteral("20"));
}

// A display condition's answer picked with the mouse: the drop-down keeps
// the keyboard, and the wheel turned next over it scrolls the editor and
// leaves the condition as picked, in the view and in what is saved.
TEST_F(EditeurAuClavier, LaMoletteNeChangePasLaReponseDuFiltre) {
  Question sexe = question("sexe", "choix_unique", "Sexe");
  sexe.reponses = {reponse("1", "Homme"), reponse("2", "Femme"), reponse("3", "Autre")};
  Question filtree = question("q", "texte_court", "Prénom de l'épouse");
  filtree.condition = Condition{"sexe", "1", true};
  Questionnaire questionnaire = section(sexe, 6);
  questionnaire.sections[0].questions.insert(questionnaire.sections[0].questions.begin() + 1, filtree);
  ouvrir(questionnaire);
  const auto reponse = [&] { return trouver<TmSelecteur>(*bureau_, QStringLiteral("filtre-reponse-q-sexe")); };
  ASSERT_NE(reponse(), nullptr);
  // The condition in the middle of the view, with room to scroll both ways.
  vue()->verticalScrollBar()->setValue(reponse()->mapTo(vue()->widget(), QPoint(0, 0)).y() - 200);
  attendre();
  choisirAuClic(reponse(), QStringLiteral("Femme"));
  horloge_.avancer(EditeurEtat::delai);
  ASSERT_EQ(q(Questionnaire::depuisTexte(dernier_)).condition->code, QStringLiteral("2"));
  ASSERT_EQ(QApplication::focusWidget(), reponse()->liste());
  for (const int crans : {-2, 2}) {
    const int avant = decalage(vue());
    tournerMolette(reponse()->liste(), crans);
    EXPECT_NE(decalage(vue()), avant) << crans;  // the editor scrolled
    EXPECT_EQ(reponse()->texteAffiche(), QStringLiteral("Femme")) << crans;
    EXPECT_EQ(etat_->questionnaire.sections[0].questions[1].condition->code, QStringLiteral("2")) << crans;
  }
  EXPECT_EQ(q(enregistre()).condition->code, QStringLiteral("2"));
}

}  // namespace
}  // namespace tessamuro

// The editor's two layouts: the view that follows the shown section, the
// outline and its active rows, moving sections and questions, the view of
// all sections with its folding cards, the compact chooser, findings card and
// bar of add buttons, adding from the bank, the layouts at their narrowest
// widths, and PNG renderings.
#include "features/questionnaire/editeur_page.h"

#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/formulaire.h"
#include "design/menus.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "design/theme.h"
#include "design/zones.h"
#include "features/questionnaire/editeur_presentation.h"
#include "features/questionnaire/editeur_question.h"
#include "l10n/app_localizations.h"
#include "qt/fausse_horloge.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

namespace tessamuro {

namespace {

using essais::attendre;
using essais::choisir;
using essais::Langue;
using essais::trouver;
using essais::valeurs;

TmZoneTactile* rangee(const QWidget& racine, const QString& nom) { return trouver<TmZoneTactile>(racine, nom); }

// The outline rows that are active, by name, in order.
QStringList actives(const QWidget& racine) {
  QStringList r;
  for (auto* z : racine.findChildren<TmZoneTactile*>())
    if (z->isVisibleTo(&racine) && z->objectName().startsWith("plan-") && z->selectionne().value_or(false))
      r << z->objectName();
  return r;
}

// The outline rows in their order on screen.
QStringList lignesDuPlan(const QWidget& racine) {
  QList<TmZoneTactile*> zones;
  for (auto* z : racine.findChildren<TmZoneTactile*>())
    if (z->isVisibleTo(&racine) && z->objectName().startsWith("plan-")) zones << z;
  std::sort(zones.begin(), zones.end(),
            [](auto* a, auto* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
  QStringList r;
  for (auto* z : zones) r << z->nomSemantique();
  return r;
}

struct EntreesDuMenu : TmMenu {
  static QList<TmEntreeMenu> de(TmMenu& menu) { return menu.*(&EntreesDuMenu::entrees_); }
};

void declencher(TmMenu* menu, const QString& libelle) {
  ASSERT_NE(menu, nullptr);
  for (const auto& entree : EntreesDuMenu::de(*menu))
    if (entree.libelle == libelle) return entree.action();
  FAIL() << "no entry " << libelle.toStdString();
}

QString messageTransitoire(const QWidget& w) {
  auto* m = w.window()->findChild<QWidget*>("message-transitoire");
  if (!m) return {};
  return m->findChild<TmTexte*>()->texte();
}

Question q(const QString& id, const QString& type, const QString& texte = {}) {
  Question r{.id = id, .type = type};
  if (!texte.isEmpty()) r.texte.definir("fr", texte);
  r.preparerPourType();
  return r;
}

// Three sections: two questions, one, none.
Questionnaire troisSections() {
  Questionnaire r;
  r.sections = {Section{.id = "s1", .questions = {q("a", "texte_court", "Nom"), q("b", "date", "Date")}},
                Section{.id = "s2", .questions = {q("c", "nombre", "Âge")}}, Section{.id = "s3"}};
  r.sections[0].titre.definir("fr", "Identité");
  r.sections[1].titre.definir("fr", "Ménage");
  return r;
}

class Editeur : public ::testing::Test {
 protected:
  EditeurEtat& creer(Questionnaire questionnaire, QSet<QString> verrous = {}) {
    EditeurEtat::Parametres p;
    p.questionnaire = std::move(questionnaire);
    p.banque = BanqueQuestions(dossier_.path());
    p.sectionsVerrouillees = std::move(verrous);
    p.enregistrer = [this](const Questionnaire& questionnaire) { dernier_ = questionnaire.versTexte(); };
    p.enregistrerGenre = [](const QString&) {};
    p.enregistrerVerrous = [](const QStringList&) {};
    // A view made on the previous state may still be open: the state outlives it.
    if (etat_) precedents_.push_back(std::move(etat_));
    etat_ = std::make_unique<EditeurEtat>(std::move(p));
    return *etat_;
  }
  Questionnaire enregistre() {
    horloge_.avancer(EditeurEtat::delai);
    return Questionnaire::depuisTexte(dernier_);
  }
  std::unique_ptr<EditeurBureau> bureau(bool avecPoints = true, int largeur = 1280) {
    auto w = std::make_unique<EditeurBureau>(
        *etat_, EditeurBureau::Parametres{[this] { ++apercus_; }, [this] { ++impressions_; }, avecPoints});
    w->resize(largeur, 800);
    w->show();
    attendre();
    return w;
  }
  std::unique_ptr<EditeurCompact> compact(bool avecBarre = true, int largeur = 400) {
    auto w = std::make_unique<EditeurCompact>(
        *etat_, EditeurCompact::Parametres{avecBarre, [this] { ++apercus_; }, [this] { ++impressions_; },
                                           [this](const QString& id) { ouvertes_ << id; },
                                           [this] { ++pointsOuverts_; }});
    w->resize(largeur, 800);
    w->show();
    attendre();
    return w;
  }

  Langue francais_{QLocale::French};
  essais::FausseHorloge horloge_;
  QTemporaryDir dossier_;
  QString dernier_;
  QStringList ouvertes_;
  int apercus_ = 0, impressions_ = 0, pointsOuverts_ = 0;
  std::vector<std::unique_ptr<EditeurEtat>> precedents_;
  std::unique_ptr<EditeurEtat> etat_;
};

// Both layouts show the presentation, all sections or one section's pane as
// sectionCourante says, and keep the section pane (and the field being
// typed in) when only the section changes.
TEST_F(Editeur, LaVueSuitLaSectionCourante) {
  for (const bool estCompact : {false, true}) {
    SCOPED_TRACE(estCompact ? "compact" : "bureau");
    EditeurEtat& e = creer(troisSections());
    std::unique_ptr<QWidget> w;
    VueCourante* courante;
    if (estCompact) {
      auto c = compact();
      courante = c->vueCourante();
      w = std::move(c);
    } else {
      auto b = bureau();
      courante = b->vueCourante();
      w = std::move(b);
    }
    // A questionnaire with questions opens on all sections.
    EXPECT_NE(qobject_cast<ToutesSections*>(courante->vue()), nullptr);
    e.montrerSection(EditeurEtat::presentation);
    attendre();
    EXPECT_NE(qobject_cast<Presentation*>(courante->vue()), nullptr);
    e.montrerSection(1);
    attendre();
    auto* pane = qobject_cast<ContenuSection*>(courante->vue());
    ASSERT_NE(pane, nullptr);
    // The desktop pane edits the open question; the compact one shows cards only.
    EXPECT_NE(trouver<QWidget>(*w, estCompact ? "carte-c" : "editeur-c"), nullptr);
    e.montrerSection(0);
    attendre();
    EXPECT_EQ(courante->vue(), pane);
    EXPECT_NE(trouver<QWidget>(*w, "carte-b"), nullptr);
    // An index that designates no section shows an empty pane.
    e.montrerSection(7);
    attendre();
    EXPECT_EQ(courante->vue(), pane);
    EXPECT_EQ(trouver<QWidget>(*w, "carte-b"), nullptr);
    e.montrerSection(EditeurEtat::toutesLesSections);
    attendre();
    EXPECT_NE(qobject_cast<ToutesSections*>(courante->vue()), nullptr);
    w.reset();
  }
}

// The outline: which row is active for each view, and what a tap does.
TEST_F(Editeur, PlanLignesActives) {
  EditeurEtat& e = creer(troisSections());
  auto w = bureau();
  auto* plan = trouver<PlanQuestionnaire>(*w, "plan");
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(lignesDuPlan(*plan), (QStringList{"Toutes les sections", "Présentation", "A. Identité", "Q1 Nom",
                                               "Q2 Date", "B. Ménage", "Q3 Âge", "C. Section sans titre"}));
  EXPECT_EQ(actives(*plan), QStringList{"plan-toutes"});

  struct Cas {
    const char* tap;
    int section;
    const char* ouverte;
    QStringList actives;
  } cas[] = {
      {"plan-question-c", 1, "c", {"plan-question-c"}},
      {"plan-section-s1", 0, "a", {"plan-question-a"}},  // the section's first question opens
      {"plan-section-s3", 2, nullptr, {"plan-section-s3"}},
      {"plan-presentation", -1, nullptr, {"plan-presentation"}},
      {"plan-question-b", 0, "b", {"plan-question-b"}},
      {"plan-toutes", -3, "b", {"plan-toutes"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.tap);
    auto* z = rangee(*plan, c.tap);
    ASSERT_NE(z, nullptr);
    z->click();
    attendre();
    EXPECT_EQ(e.sectionCourante, c.section);
    EXPECT_EQ(e.questionOuverte, c.ouverte ? std::optional<QString>(c.ouverte) : std::nullopt);
    EXPECT_EQ(actives(*plan), c.actives);
  }
  // A section just added is shown with no question open: its heading is active.
  rangee(*plan, "plan-question-c")->click();
  trouver<TmBoutonIcone>(*plan, "plan-ajouter-section")->click();
  attendre();
  ASSERT_EQ(e.questionnaire.sections.size(), 4u);
  EXPECT_EQ(e.sectionCourante, 3);
  EXPECT_EQ(actives(*plan), QStringList{"plan-section-" + e.questionnaire.sections[3].id});
  // A row is a button, announced selected when active.
  auto* z = rangee(*plan, "plan-section-" + e.questionnaire.sections[3].id);
  QAccessible::State etat;
  z->etatSemantique(etat);
  EXPECT_TRUE(etat.selected);
  EXPECT_EQ(z->roleSemantique(), QAccessible::Button);
}

// A question of a locked section is selected from the outline; its pane
// shows it as a card, not in its editor. A question with a finding is marked.
TEST_F(Editeur, PlanVerrouEtAlerte) {
  Questionnaire questionnaire = troisSections();
  questionnaire.sections[1].questions.push_back(q("d", "texte_court"));  // no text: a finding
  EditeurEtat& e = creer(std::move(questionnaire), {"s2"});
  auto w = bureau();
  auto* plan = trouver<PlanQuestionnaire>(*w, "plan");
  EXPECT_NE(rangee(*plan, "plan-question-d")->findChild<TmIcone*>(), nullptr);
  EXPECT_EQ(rangee(*plan, "plan-question-a")->findChild<TmIcone*>(), nullptr);
  rangee(*plan, "plan-question-c")->click();
  attendre();
  EXPECT_EQ(e.sectionCourante, 1);
  EXPECT_EQ(actives(*plan), QStringList{"plan-question-c"});
  EXPECT_NE(trouver<QWidget>(*w, "carte-c"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*w, "editeur-c"), nullptr);
}

// Moving a section from its menu in the view of all sections, and a
// question from its editor: the outline and the view follow.
TEST_F(Editeur, DeplacerSectionsEtQuestions) {
  EditeurEtat& e = creer(troisSections());
  auto w = bureau();
  auto* plan = trouver<PlanQuestionnaire>(*w, "plan");
  declencher(trouver<TmMenu>(*w, "menu-section-s3"), "Mettre tout en haut");
  attendre();
  EXPECT_EQ(e.questionnaire.sections[0].id, "s3");
  EXPECT_EQ(lignesDuPlan(*plan), (QStringList{"Toutes les sections", "Présentation", "A. Section sans titre",
                                               "B. Identité", "Q1 Nom", "Q2 Date", "C. Ménage", "Q3 Âge"}));
  declencher(trouver<TmMenu>(*w, "menu-section-s3"), "Descendre d'un cran");
  attendre();
  EXPECT_EQ(e.questionnaire.sections[1].id, "s3");
  // The first section's menu moves only down; the last one's only up.
  QStringList premiers, derniers;
  for (const auto& entree : EntreesDuMenu::de(*trouver<TmMenu>(*w, "menu-section-s1"))) premiers << entree.libelle;
  for (const auto& entree : EntreesDuMenu::de(*trouver<TmMenu>(*w, "menu-section-s2"))) derniers << entree.libelle;
  EXPECT_EQ(premiers, (QStringList{"Descendre d'un cran", "Mettre tout en bas"}));
  EXPECT_EQ(derniers, (QStringList{"Mettre tout en haut", "Monter d'un cran"}));

  // The first question of the last section goes up into the section above,
  // which the view then shows with the question still open.
  rangee(*plan, "plan-question-c")->click();
  attendre();
  trouver<TmBoutonIcone>(*w, "monter")->click();
  attendre();
  EXPECT_EQ(e.questionnaire.sections[1].questions.size(), 1u);
  EXPECT_EQ(e.questionnaire.sections[1].questions[0].id, "c");
  EXPECT_EQ(e.sectionCourante, 1);
  EXPECT_EQ(actives(*plan), QStringList{"plan-question-c"});
  EXPECT_NE(trouver<QWidget>(*w, "editeur-c"), nullptr);
  // Moved within its section from the outline's point of view too.
  rangee(*plan, "plan-question-b")->click();
  attendre();
  trouver<TmBoutonIcone>(*w, "monter")->click();
  attendre();
  EXPECT_EQ(lignesDuPlan(*plan), (QStringList{"Toutes les sections", "Présentation", "A. Identité", "Q1 Date",
                                               "Q2 Nom", "B. Section sans titre", "Q3 Âge", "C. Ménage"}));
  const Questionnaire s = enregistre();
  EXPECT_EQ(s.sections[0].questions[0].id, "b");
  EXPECT_EQ(s.sections[1].id, "s3");
  EXPECT_EQ(s.sections[1].questions[0].id, "c");
}

// The view of all sections: counts, folding one and all, and the buttons.
TEST_F(Editeur, ToutesLesSectionsPlieesEtDepliees) {
  EditeurEtat& e = creer(troisSections(), {"s2"});
  auto w = bureau();
  auto* vue = trouver<ToutesSections>(*w, "toutes-sections");
  ASSERT_NE(vue, nullptr);
  EXPECT_EQ(trouver<TmTexte>(*vue, "nombre-questions")->texte(), "3 questions");
  QStringList textes;
  for (auto* t : trouver<QWidget>(*vue, "deplier-s3")->findChildren<TmTexte*>()) textes << t->texte();
  EXPECT_EQ(textes, (QStringList{"C. Section sans titre", "aucune question"}));
  auto* pli = trouver<TmZoneTactile>(*vue, "deplier-s1");
  EXPECT_EQ(pli->nomSemantique(), "Montrer les questions d'A. Identité");
  QAccessible::State etat;
  pli->etatSemantique(etat);
  EXPECT_TRUE(etat.expandable && etat.collapsed && !etat.expanded);
  EXPECT_EQ(trouver<QWidget>(*vue, "carte-a"), nullptr);
  pli->click();
  attendre();
  pli = trouver<TmZoneTactile>(*vue, "deplier-s1");
  EXPECT_EQ(pli->nomSemantique(), "Cacher les questions d'A. Identité");
  EXPECT_NE(trouver<QWidget>(*vue, "carte-a"), nullptr);
  EXPECT_NE(trouver<QWidget>(*vue, "ajouter-ici-s1"), nullptr);
  auto* tout = trouver<TmBouton>(*vue, "tout-deplier");
  EXPECT_EQ(tout->libelle(), "Tout déplier");
  tout->click();
  attendre();
  EXPECT_TRUE(e.toutDeplie());
  tout = trouver<TmBouton>(*vue, "tout-deplier");
  EXPECT_EQ(tout->libelle(), "Tout replier");
  EXPECT_EQ(tout->icone(), "unfold_less");
  // A locked section: its cards, no add button, no move menu.
  EXPECT_NE(trouver<QWidget>(*vue, "carte-c"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*vue, "ajouter-ici-s2"), nullptr);
  EXPECT_EQ(trouver<QWidget>(*vue, "menu-section-s2"), nullptr);
  EXPECT_NE(trouver<QWidget>(*vue, "menu-section-s1"), nullptr);
  // Preview and print are the layout's actions.
  trouver<TmBouton>(*vue, "apercu")->click();
  trouver<TmBouton>(*vue, "imprimer")->click();
  EXPECT_EQ(apercus_, 1);
  EXPECT_EQ(impressions_, 1);
  tout->click();
  attendre();
  EXPECT_TRUE(e.depliees.isEmpty());
}

TEST_F(Editeur, SansSectionToutDeplierEstInactif) {
  EditeurEtat& e = creer(Questionnaire{});
  e.montrerSection(EditeurEtat::toutesLesSections);
  ToutesSections vue(e, false);
  vue.show();
  attendre();
  EXPECT_FALSE(trouver<TmBouton>(vue, "tout-deplier")->isEnabled());
  EXPECT_EQ(trouver<TmTexte>(vue, "nombre-questions")->texte(), "aucune question");
  // Without actions there is no preview or print button.
  EXPECT_EQ(trouver<QWidget>(vue, "apercu"), nullptr);
  EXPECT_EQ(trouver<QWidget>(vue, "imprimer"), nullptr);
}

// A card of all sections opens its question: in the desktop layout the view
// goes to the section with the question in its editor; in the compact one
// the workspace's page opens; a locked section only tells it is locked.
TEST_F(Editeur, ToutesLesSectionsOuvrirEtAjouter) {
  {
    EditeurEtat& e = creer(troisSections(), {"s2"});
    e.basculerTout();
    auto w = bureau();
    trouver<TmCarte>(*w, "carte-c")->activer();
    attendre();
    EXPECT_EQ(messageTransitoire(*w), "Section verrouillée : touchez le cadenas pour la modifier.");
    EXPECT_EQ(e.sectionCourante, EditeurEtat::toutesLesSections);
    trouver<TmCarte>(*w, "carte-b")->activer();
    attendre();
    EXPECT_EQ(e.sectionCourante, 0);
    EXPECT_NE(trouver<QWidget>(*w, "editeur-b"), nullptr);
    e.montrerSection(EditeurEtat::toutesLesSections);
    attendre();
    trouver<TmBouton>(*w, "ajouter-ici-s3")->click();
    attendre();
    ASSERT_EQ(e.questionnaire.sections[2].questions.size(), 1u);
    const QString nouvelle = e.questionnaire.sections[2].questions[0].id;
    EXPECT_EQ(e.sectionCourante, 2);
    EXPECT_NE(trouver<QWidget>(*w, "editeur-" + nouvelle), nullptr);
  }
  {
    EditeurEtat& e = creer(troisSections());
    e.basculerTout();
    auto w = compact();
    trouver<TmCarte>(*w, "carte-b")->activer();
    attendre();
    EXPECT_EQ(ouvertes_, QStringList{"b"});
    trouver<TmBouton>(*w, "ajouter-ici-s1")->click();
    attendre();
    ASSERT_EQ(e.questionnaire.sections[0].questions.size(), 3u);
    EXPECT_EQ(ouvertes_.last(), e.questionnaire.sections[0].questions[2].id);
    EXPECT_EQ(e.sectionCourante, EditeurEtat::toutesLesSections);
    EXPECT_NE(qobject_cast<ToutesSections*>(w->vueCourante()->vue()), nullptr);
  }
}

// The compact findings card: absent without findings, its count, its action.
TEST_F(Editeur, CompactCarteDesPoints) {
  struct Cas {
    int sansTexte;
    const char* attendu;
  } cas[] = {{0, nullptr}, {1, "1 point à vérifier"}, {3, "3 points à vérifier"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.sansTexte);
    Questionnaire questionnaire = troisSections();
    for (int i = 0; i < c.sansTexte; ++i) questionnaire.sections[2].questions.push_back(q(QString("v%1").arg(i), "date"));
    EditeurEtat& e = creer(std::move(questionnaire));
    ASSERT_EQ(int(e.points.size()), c.sansTexte);
    auto w = compact();
    auto* carte = trouver<TmCarte>(*w, "carte-points");
    if (!c.attendu) {
      EXPECT_EQ(carte, nullptr);
      continue;
    }
    ASSERT_NE(carte, nullptr);
    EXPECT_EQ(carte->nomSemantique(), c.attendu);
    carte->activer();
    EXPECT_EQ(pointsOuverts_, 1);
    pointsOuverts_ = 0;
  }
}

// The compact section chooser: its choices, showing a view, adding a section.
TEST_F(Editeur, CompactChoixDeSection) {
  EditeurEtat& e = creer(troisSections());
  auto w = compact();
  auto* choix = trouver<TmSelecteur>(*w, "choix-section");
  ASSERT_NE(choix, nullptr);
  EXPECT_EQ(valeurs(choix), (QStringList{"Toutes les sections", "Présentation", "A. Identité", "B. Ménage",
                                          "C. Section sans titre", "Ajouter une section"}));
  EXPECT_EQ(choix->liste()->currentText(), "Toutes les sections");
  choisir(choix, "B. Ménage");
  attendre();
  EXPECT_EQ(e.sectionCourante, 1);
  EXPECT_NE(qobject_cast<ContenuSection*>(w->vueCourante()->vue()), nullptr);
  choix = trouver<TmSelecteur>(*w, "choix-section");
  EXPECT_EQ(choix->liste()->currentText(), "B. Ménage");
  // The presentation hides the bar of add buttons.
  EXPECT_TRUE(w->barre()->isVisibleTo(w.get()));
  choisir(choix, "Présentation");
  attendre();
  EXPECT_EQ(e.sectionCourante, EditeurEtat::presentation);
  EXPECT_FALSE(w->barre()->isVisibleTo(w.get()));
  choisir(trouver<TmSelecteur>(*w, "choix-section"), "Ajouter une section");
  attendre();
  ASSERT_EQ(e.questionnaire.sections.size(), 4u);
  EXPECT_EQ(e.sectionCourante, 3);
  EXPECT_TRUE(w->barre()->isVisibleTo(w.get()));
  choix = trouver<TmSelecteur>(*w, "choix-section");
  EXPECT_EQ(valeurs(choix), (QStringList{"Toutes les sections", "Présentation", "A. Identité", "B. Ménage",
                                          "C. Section sans titre", "D. Section sans titre", "Ajouter une section"}));
  EXPECT_EQ(choix->liste()->currentText(), "D. Section sans titre");
  // Without the bar, nothing at the bottom.
  auto sansBarre = compact(false);
  EXPECT_EQ(sansBarre->barre(), nullptr);
  EXPECT_EQ(trouver<QWidget>(*sansBarre, "barre-ajout"), nullptr);
}

// The compact bar adds where the layout shows; a locked target only says so.
TEST_F(Editeur, CompactAjouterUneQuestion) {
  struct Cas {
    const char* nom;
    int section;
    QSet<QString> verrous;
    bool sansSection;
    int sectionAttendue;  // -1: nothing added
  } cas[] = {
      {"toutes les sections: la dernière", EditeurEtat::toutesLesSections, {}, false, 2},
      {"dernière verrouillée", EditeurEtat::toutesLesSections, {"s3"}, false, -1},
      {"une section", 1, {}, false, 1},
      {"section verrouillée", 1, {"s2"}, false, -1},
      {"autre section verrouillée", 0, {"s2"}, false, 0},
      {"hors des sections: la première", 9, {}, false, 0},
      {"sans section: une section est créée", EditeurEtat::toutesLesSections, {}, true, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EditeurEtat& e = creer(c.sansSection ? Questionnaire{} : troisSections(), c.verrous);
    e.sectionCourante = c.section;
    ouvertes_.clear();
    auto w = compact();
    std::vector<size_t> avant;
    for (const auto& s : e.questionnaire.sections) avant.push_back(s.questions.size());
    trouver<TmBouton>(*w, "barre-ajouter-question")->click();
    attendre();
    if (c.sectionAttendue < 0) {
      EXPECT_TRUE(ouvertes_.isEmpty());
      EXPECT_EQ(messageTransitoire(*w), "Section verrouillée : touchez le cadenas pour la modifier.");
      for (size_t i = 0; i < avant.size(); ++i) EXPECT_EQ(e.questionnaire.sections[i].questions.size(), avant[i]);
      continue;
    }
    const Section& cible = e.questionnaire.sections[c.sectionAttendue];
    ASSERT_FALSE(cible.questions.empty());
    EXPECT_EQ(cible.questions.back().type, "choix_unique");
    EXPECT_EQ(ouvertes_, QStringList{cible.questions.back().id});
    EXPECT_EQ(e.sectionCourante, c.sectionAttendue);
    EXPECT_EQ(e.questionOuverte, cible.questions.back().id);
  }
}

// From the bank: a copy goes in and opens; closing the picker adds nothing.
TEST_F(Editeur, CompactDepuisLaBanque) {
  EditeurEtat& e = creer(troisSections(), {"s3"});
  Question gardee = q("x", "choix_unique", "Religion ?");
  gardee.condition = Condition{"a", "1", true};
  e.banque.ajouter(gardee);
  auto w = compact();
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->reject();
  });
  trouver<TmBoutonIcone>(*w, "barre-depuis-banque")->click();
  attendre();
  EXPECT_TRUE(ouvertes_.isEmpty());
  EXPECT_EQ(e.questionnaire.nombreQuestions(), 3);
  // Over all sections the copy goes to the last section, locked or not: the
  // opener tells the lock.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->findChild<TmCarte*>("banque-0")->activer();
  });
  trouver<TmBoutonIcone>(*w, "barre-depuis-banque")->click();
  attendre();
  ASSERT_EQ(e.questionnaire.sections[2].questions.size(), 1u);
  const Question& copie = e.questionnaire.sections[2].questions[0];
  EXPECT_NE(copie.id, "x");
  EXPECT_FALSE(copie.condition.has_value());
  EXPECT_EQ(ouvertes_, QStringList{copie.id});
  EXPECT_EQ(trouver<TmBoutonIcone>(*w, "barre-depuis-banque")->nom(), "Depuis la banque");
}

// At the narrowest desktop width the three parts keep their widths and the
// view is not cut; at the widest and narrowest compact widths the chooser
// and the bar fit, and nothing scrolls sideways.
TEST_F(Editeur, LargeursDeRupture) {
  creer(troisSections());
  etat_->basculerTout();
  {
    auto w = bureau(true, TmGabarit::largeurCompacte);
    EXPECT_EQ(trouver<QWidget>(*w, "volet-plan")->width(), 232);
    EXPECT_EQ(trouver<QWidget>(*w, "volet-points")->width(), 280);
    auto* defilement = trouver<QScrollArea>(*w, "defilement-vue");
    const int barre = defilement->verticalScrollBar()->isVisible() ? defilement->verticalScrollBar()->width() : 0;
    EXPECT_EQ(defilement->width(), TmGabarit::largeurCompacte - 232 - 280);
    EXPECT_EQ(w->vueCourante()->width(), defilement->width() - barre - 48);
    EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible());
    auto sansPoints = bureau(false, TmGabarit::largeurCompacte);
    EXPECT_EQ(trouver<QWidget>(*sansPoints, "volet-points"), nullptr);
    EXPECT_EQ(trouver<QScrollArea>(*sansPoints, "defilement-vue")->width(), TmGabarit::largeurCompacte - 232);
  }
  for (const int largeur : {TmGabarit::largeurCompacte - 1, 360}) {
    SCOPED_TRACE(largeur);
    auto w = compact(true, largeur);
    TmTheme::appliquer(w.get(), TmTheme::mobile(TmTheme::clair()));
    attendre();
    auto* defilement = trouver<QScrollArea>(*w, "defilement-vue");
    const int utile = defilement->viewport()->width();
    EXPECT_LE(defilement->widget()->width(), utile);
    EXPECT_EQ(trouver<QWidget>(*w, "choix-section")->width(), utile - 32);
    auto* ajout = trouver<TmBouton>(*w, "barre-ajouter-question");
    EXPECT_EQ(ajout->texteAffiche(), ajout->libelle());
    auto* banque = trouver<QWidget>(*w, "barre-depuis-banque");
    EXPECT_LE(banque->geometry().right(), largeur - 16);
    EXPECT_GE(w->barre()->height(), ajout->height() + 24);
  }
}

TEST_F(Editeur, EnAnglais) {
  Langue anglais(QLocale::English);
  Questionnaire questionnaire = troisSections();
  questionnaire.sections[2].questions.push_back(q("v", "date"));
  EditeurEtat& e = creer(std::move(questionnaire));
  e.sectionCourante = EditeurEtat::toutesLesSections;
  auto w = bureau();
  auto* plan = trouver<PlanQuestionnaire>(*w, "plan");
  EXPECT_EQ(lignesDuPlan(*plan).mid(0, 2), (QStringList{"All sections", "Introduction"}));
  EXPECT_EQ(trouver<TmTexte>(*w, "nombre-questions")->texte(), "4 questions");
  EXPECT_EQ(trouver<TmZoneTactile>(*w, "deplier-s1")->nomSemantique(), "Show the questions of A. Identité");
  EXPECT_EQ(trouver<TmBouton>(*w, "tout-deplier")->libelle(), "Expand all");
  auto c = compact();
  EXPECT_EQ(trouver<TmCarte>(*c, "carte-points")->nomSemantique(), "1 point to check");
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*c, "choix-section")).last(), "Add a section");
  EXPECT_EQ(trouver<TmBouton>(*c, "barre-ajouter-question")->libelle(), "Add a question");
  Questionnaire vide;
  vide.sections = {Section{.id = "s1"}};
  EditeurEtat& e2 = creer(std::move(vide));
  ToutesSections vue(e2, false);
  vue.show();
  attendre();
  EXPECT_EQ(trouver<TmTexte>(vue, "nombre-questions")->texte(), "no question");
}

// The two layouts as a user sees them, light and dark.
TEST_F(Editeur, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/editeur");
  QDir().mkpath(dossier);
  struct Variante {
    const char* nom;
    bool sombre, compact;
    int largeur, hauteur;
  } variantes[] = {{"bureau-clair", false, false, 1280, 820},
                   {"bureau-sombre", true, false, 1280, 820},
                   {"compact-clair", false, true, 400, 820},
                   {"compact-sombre", true, true, 400, 820}};
  for (const auto& var : variantes) {
    for (const char* vueMontree : {"section", "toutes", "presentation"}) {
      SCOPED_TRACE(std::string(var.nom) + " " + vueMontree);
      const bool toutes = QLatin1String(vueMontree) == "toutes";
      Questionnaire questionnaire = troisSections();
      Question choix = q("e", "choix_unique", "Quelle est votre situation matrimoniale ?");
      choix.reponses[0].libelle.definir("fr", "Célibataire");
      choix.reponses[1].libelle.definir("fr", "Marié·e");
      questionnaire.sections[0].questions.push_back(choix);
      questionnaire.sections[1].questions.push_back(q("d", "texte_long"));
      EditeurEtat& e = creer(std::move(questionnaire), {"s2"});
      if (toutes) {
        e.basculerDepliee(e.questionnaire.sections[0]);
        e.basculerDepliee(e.questionnaire.sections[1]);
      } else {
        e.ouvrir(*questionParId(e, "e"));
      }
      if (QLatin1String(vueMontree) == "presentation") e.montrerSection(EditeurEtat::presentation);
      const TmTheme base = var.sombre ? TmTheme::sombre() : TmTheme::clair();
      const TmTheme theme = var.compact ? TmTheme::mobile(base) : base;
      std::unique_ptr<QWidget> w;
      if (var.compact) w = compact();
      else w = bureau();
      TmTheme::appliquer(w.get(), theme);
      w->resize(var.largeur, var.hauteur);
      attendre();
      const QImage image = w->grab().toImage();
      const QString nom = QStringLiteral("%1/editeur-%2-%3.png").arg(dossier, var.nom, vueMontree);
      ASSERT_TRUE(image.save(nom));
      EXPECT_EQ(image.pixelColor(image.width() / 2, 4), theme.fond());
      // The side panels are of one colour down to their bottom.
      if (!var.compact) {
        EXPECT_EQ(image.pixelColor(20, image.height() - 8), theme.couleur(TmCouleur::surface));
        EXPECT_EQ(image.pixelColor(image.width() - 20, image.height() - 8), theme.couleur(TmCouleur::surface));
      }
      w.reset();
    }
  }
}

}  // namespace
}  // namespace tessamuro

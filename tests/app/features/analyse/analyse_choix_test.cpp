// The panels that choose the analysis and its variables, over real project
// files: the controls of each analysis and what they call, the guided
// question, the tick dialog (also empty), the chips, and the searchable list
// of variables.
#include "features/analyse/analyse_choix.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/composants_donnees.h"
#include "design/composants_simples.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/donnees_textes.h"
#include "moteur/analyse_textes.h"
#include "projet_analyse.h"
#include "qt/rendu_dialogue.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "l10n/texte_iu.h"

#include <gtest/gtest.h>

#include <QDir>

namespace tessamuro {
namespace {

using essais::ProjetAnalyse;

// The named controls of the pickers, in the order they were built.
QStringList controles(const QWidget& choix) {
  // findChildren searches the whole tree below the panel, so nested controls count too. Prefixes
  // catch the selectors and the lists, while the other three names must match exactly. A control
  // named otherwise, such as the choisirVariables button, stays out of the result.
  QStringList r;
  for (auto* w : choix.findChildren<QWidget*>()) {
    const QString n = w->objectName();
    if (n.startsWith(QLatin1String("selecteur-")) || n.startsWith(QLatin1String("liste-")) || n == QLatin1String("tuiles") ||
        n == QLatin1String("coefficient") || n == QLatin1String("nombreGroupes"))
      r << n;
  }
  return r;
}

// Adds nothing to the base fixture but a suite name of its own; chemin_, dossier_ and the variable
// ids come from ProjetAnalyse.
class Choix : public ProjetAnalyse {};

TEST_F(Choix, ControlesDeChaqueAnalyse) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, std::nullopt);
  // The expected names are compared as an ordered list, so moving a control within a panel fails
  // here as much as adding or removing one.
  const struct {
    Analyse analyse;
    QStringList controles;
  } cas[] = {
      {Analyse::tri, {"selecteur-variable"}},
      {Analyse::croise, {"selecteur-ligne", "selecteur-colonne"}},
      {Analyse::moyennes, {"selecteur-mesure", "selecteur-groupe"}},
      {Analyse::correlations, {"liste-variables", "coefficient"}},
      {Analyse::fiabilite, {"liste-items"}},
      {Analyse::expliquer, {"tuiles", "selecteur-reponse", "liste-avancees"}},
      {Analyse::resumer, {"tuiles", "liste-avancees"}},
      {Analyse::groupes, {"tuiles", "liste-avancees", "nombreGroupes"}},
      {Analyse::apparies, {"tuiles", "liste-avancees"}},
  };
  // One state goes through all nine analyses, but each turn builds a new panel after montrer, so
  // the names collected belong to that analysis alone.
  for (const auto& c : cas) {
    e.montrer(c.analyse);
    ChoixAnalyse choix(e);
    EXPECT_EQ(controles(choix), c.controles) << int(c.analyse);
    if (auto* t = essais::trouver<QWidget>(choix, "tuiles")) {
      QStringList tuiles;
      // A star after the name marks the chosen tile, which lets one string carry both facts.
      for (auto* x : t->findChildren<TmChoix*>()) tuiles << x->nom() + (x->parametres().choisi ? "*" : "");
      EXPECT_EQ(tuiles.size(), 4);
      // The four analyses with tiles must hold the enum values 5 to 8, in tile order: groupes is
      // 7, so tile 7 - 5 = 2 has to carry the star. An analysis inserted before expliquer in the
      // enum would shift this index.
      EXPECT_TRUE(tuiles.at(int(c.analyse) - 5).endsWith('*')) << tuiles.join('|').toStdString();
      EXPECT_EQ(tuiles.at(0), analyse_textes::nomAnalyse(AppLocalizations::of(), Analyse::expliquer) +
                                  QStringLiteral(" · régression") + (c.analyse == Analyse::expliquer ? "*" : ""));
    }
  }
  e.montrer(Analyse::expliquer);
  ChoixAnalyse avancee(e);
  EXPECT_EQ(essais::trouver<TmBouton>(avancee, "choisirVariables")->libelle(),
            QStringLiteral("Choisir les variables qui l'expliquent"));
  // A tile shows its analysis.
  avancee.findChildren<TmChoix*>().at(2)->parametres().action();
  // Tile 2 is groupes, as in the index computed above. Its action changes the state directly, with
  // no need to run the event loop first.
  EXPECT_EQ(e.analyse(), Analyse::groupes);
}

TEST_F(Choix, SelecteursAppellentLEtat) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, std::nullopt);
  {
    // No montrer is needed here: a new state starts on the frequency table. Each block closes its
    // panel before the next one moves the shared state to another analysis.
    ChoixAnalyse choix(e);
    auto* s = essais::trouver<TmSelecteur>(choix, "selecteur-variable");
    // The text variable is no candidate.
    EXPECT_EQ(essais::valeurs(s), (QStringList{"Zone", "Sexe", "Âge", "Revenu", "Satisfaction"}));
    // The choice is made by the text shown, and the state must come back with the variable's id.
    essais::choisir(s, QStringLiteral("Sexe"));
    EXPECT_EQ(e.variable(QStringLiteral("variable"))->id, sexe_);
  }
  {
    e.montrer(Analyse::croise);
    ChoixAnalyse choix(e);
    auto* s = essais::trouver<TmSelecteur>(choix, "selecteur-colonne");
    // A cross table takes categories and scales, so the two numeric variables, Âge and Revenu,
    // drop out of the list.
    EXPECT_EQ(essais::valeurs(s), (QStringList{"Zone", "Sexe", "Satisfaction"}));
    // With no column chosen yet, the selector must show an empty choice and not preselect its
    // first candidate.
    EXPECT_EQ(s->indexAffiche(), -1);
    EXPECT_EQ(s->texteAffiche(), QString());
    essais::choisir(s, QStringLiteral("Zone"));
    EXPECT_EQ(e.variable(QStringLiteral("colonne"))->id, zone_);
  }
  {
    e.montrer(Analyse::correlations);
    ChoixAnalyse choix(e);
    auto* s = essais::trouver<TmSelecteur>(choix, "coefficient");
    EXPECT_EQ(essais::valeurs(s), (QStringList{"r de Pearson", "rho de Spearman", "tau de Kendall"}));
    essais::choisir(s, QStringLiteral("tau de Kendall"));
    // The state keeps a short method code, not the label that the user reads.
    EXPECT_EQ(e.methode(), QStringLiteral("kendall"));
  }
  {
    e.montrer(Analyse::groupes);
    ChoixAnalyse choix(e);
    auto* s = essais::trouver<TmSelecteur>(choix, "nombreGroupes");
    EXPECT_EQ(essais::valeurs(s), (QStringList{"2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(s->texteAffiche(), QStringLiteral("3"));
    essais::choisir(s, QStringLiteral("5"));
    // The entry "5" stands at position 3 in the list, so this also tells the value from its
    // position.
    EXPECT_EQ(e.k(), 5);
  }
}

// The project holds a single categorical variable, so neither a mean nor a scale has anything to
// work on.
TEST_F(Choix, SelecteurSansCandidatEtDialogueVide) {
  essais::Langue fr(QLocale::French);
  const QString chemin = dossier_.filePath(QStringLiteral("categories.tessamuro"));
  FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Catégories"));
  const QString id = f.ajouterVariable(QStringLiteral("zone"), QStringLiteral("choix_unique"), {},
                                       {{QStringLiteral("1"), QStringLiteral("Nord"), false}})
                         .id;
  const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
  // The answer holds the category's code "1", not its label "Nord".
  f.definirReponses(r.id, id, {Json("1")});
  // The file is closed before DonneesEtat opens the same path.
  f.fermer();
  DonneesEtat d(chemin);
  AnalyseEtat e(d, std::nullopt);
  e.montrer(Analyse::moyennes);
  {
    ChoixAnalyse choix(e);
    auto* s = essais::trouver<TmSelecteur>(choix, "selecteur-mesure");
    // The selector is still built when there is nothing to choose; it has an empty list and shows
    // its placeholder.
    EXPECT_TRUE(essais::valeurs(s).isEmpty());
    EXPECT_EQ(s->liste()->placeholderText(), QStringLiteral("Choisir"));
  }
  e.montrer(Analyse::fiabilite);
  ChoixAnalyse choix(e);
  // The click returns while the dialogue is still open, which is what lets the test examine it and
  // close it by its own button.
  essais::trouver<TmBouton>(choix, "choisirVariables")->click();
  QDialog* dialogue = choix.dialogue();
  ASSERT_NE(dialogue, nullptr);
  auto* aide = dialogue->findChild<TmTexte*>(QStringLiteral("aide"));
  ASSERT_NE(aide, nullptr);
  EXPECT_EQ(aide->texte(), analyse_textes::aideAnalyse(AppLocalizations::of(), Analyse::fiabilite));
  // With no candidate the dialogue keeps only its help text and the closing button.
  EXPECT_TRUE(dialogue->findChildren<TmChoix*>().isEmpty());
  const auto boutons = dialogue->findChildren<TmBouton*>();
  ASSERT_EQ(boutons.size(), 1);
  EXPECT_EQ(boutons.first()->libelle(), QStringLiteral("Terminé"));
  boutons.first()->click();
  essais::attendre();
  EXPECT_EQ(choix.dialogue(), nullptr);
}

TEST_F(Choix, DialogueCocheEtPuces) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, std::nullopt);
  e.montrer(Analyse::correlations);
  ChoixAnalyse choix(e);
  essais::trouver<TmBouton>(choix, "choisirVariables")->click();
  QDialog* dialogue = choix.dialogue();
  ASSERT_NE(dialogue, nullptr);
  // Lists the rows in order, with a star on the ticked ones. Rows marked "ancien" are skipped: a
  // tick builds new rows, and the replaced ones may still be children of the dialogue for a while.
  const auto lignes = [&] {
    QStringList r;
    for (auto* x : dialogue->findChildren<TmChoix*>())
      if (!x->property("ancien").toBool()) r << x->nom() + (x->parametres().choisi ? "*" : "");
    return r;
  };
  EXPECT_EQ(lignes(), (QStringList{"Âge", "Revenu", "Satisfaction"}));
  // A tick takes effect at once and shows at once.
  for (auto* x : dialogue->findChildren<TmChoix*>()) x->setProperty("ancien", true);
  // Row 1 is Revenu. The state has the new list as soon as the action returns, but the rows are
  // compared only after attendre.
  dialogue->findChildren<TmChoix*>().at(1)->parametres().action();
  EXPECT_EQ(e.correlees(), (QStringList{revenu_}));
  essais::attendre();
  // Every earlier row was marked, so three names here prove that the rows were built again; rows
  // updated in place would give an empty list.
  EXPECT_EQ(lignes(), (QStringList{"Âge", "Revenu*", "Satisfaction"}));
  dialogue->findChildren<TmBouton*>().first()->click();
  essais::attendre();

  // One chip per chosen variable; removing the last leaves the button alone.
  ChoixAnalyse apres(e);
  // This panel is built after the dialogue was closed, so its chip can only come from the state.
  auto* rangee = essais::trouver<QWidget>(apres, "liste-variables");
  const auto puces = rangee->findChildren<TmFiltre*>();
  ASSERT_EQ(puces.size(), 1);
  EXPECT_EQ(puces.first()->libelle(), QStringLiteral("Revenu"));
  // The visible label names the variable alone, while the semantic name says what activating the
  // chip does.
  EXPECT_EQ(puces.first()->nomSemantique(), QStringLiteral("Retirer Revenu"));
  puces.first()->activer();
  EXPECT_TRUE(e.correlees().isEmpty());
  ChoixAnalyse vide(e);
  rangee = essais::trouver<QWidget>(vide, "liste-variables");
  EXPECT_TRUE(rangee->findChildren<TmFiltre*>().isEmpty());
  EXPECT_EQ(rangee->findChildren<TmBouton*>().size(), 1);
}

TEST_F(Choix, QuestionGuidee) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, std::nullopt);
  const struct {
    Analyse analyse;
    int question;
  } questions[] = {{Analyse::tri, 0},         {Analyse::croise, 1},    {Analyse::moyennes, 1},
                   {Analyse::correlations, 2}, {Analyse::fiabilite, 2}, {Analyse::expliquer, 3},
                   {Analyse::resumer, 3},      {Analyse::groupes, 3},   {Analyse::apparies, 3}};
  for (const auto& q : questions) EXPECT_EQ(ChoixGuide::_question(q.analyse), q.question) << int(q.analyse);

  // Counts the calls of the callback given to the guide, which answer 4 alone must trigger.
  int codage = 0;
  // Answer 3 keeps groupes, already one of its analyses, but leads to expliquer from tri. Answers
  // 1 and 2 go to croise and correlations even from moyennes and fiabilite, which belong to the
  // same questions. Answer 4 leaves the analysis alone and calls the callback once.
  const struct {
    Analyse avant;
    int reponse;
    Analyse apres;
    int codage;
  } cas[] = {
      {Analyse::groupes, 3, Analyse::groupes, 0},   {Analyse::tri, 3, Analyse::expliquer, 0},
      {Analyse::moyennes, 1, Analyse::croise, 0},   {Analyse::fiabilite, 2, Analyse::correlations, 0},
      {Analyse::moyennes, 0, Analyse::tri, 0},      {Analyse::croise, 4, Analyse::croise, 1},
  };
  for (const auto& c : cas) {
    e.montrer(c.avant);
    ChoixGuide guide(e, [&] { ++codage; }, false);
    guide.choisir(c.reponse);
    EXPECT_EQ(e.analyse(), c.apres) << c.reponse;
    EXPECT_EQ(codage, c.codage) << c.reponse;
    // Reset for each case, since the expected count is per answer and not a running total.
    codage = 0;
  }

  // The chips of a question of two analyses; none for questions 0 and 3.
  e.montrer(Analyse::moyennes);
  {
    ChoixGuide guide(e, {}, false);
    auto* onglets = essais::trouver<TmOnglets>(guide, "reponses");
    ASSERT_NE(onglets, nullptr);
    EXPECT_EQ(onglets->index(), 1);
    auto* puces = essais::trouver<TmSegments>(guide, "analysesDuGroupe");
    ASSERT_NE(puces, nullptr);
    ASSERT_EQ(puces->segments().size(), 2);
    // The guide stood on moyennes, so activating the first segment has to move the state to
    // croise.
    puces->segments().at(0)->activer();
    EXPECT_EQ(e.analyse(), Analyse::croise);
  }
  for (const Analyse a : {Analyse::tri, Analyse::resumer}) {
    e.montrer(a);
    ChoixGuide guide(e, {}, false);
    EXPECT_EQ(essais::trouver<TmSegments>(guide, "analysesDuGroupe"), nullptr);
  }
  // The compact layout offers the answers in a selector.
  ChoixGuide compact(e, {}, true);
  auto* s = essais::trouver<TmSelecteur>(compact, "reponses");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(essais::valeurs(s), ChoixGuide::reponses());
  // The state is still on resumer from the loop above, and resumer belongs to question 3.
  EXPECT_EQ(s->indexAffiche(), 3);
}

TEST_F(Choix, RechercheDeVariables) {
  essais::Langue fr(QLocale::French);
  const QList<Variable> variables{{.id = "1", .nom = "q1", .libelle = "Région d'étude"},
                                  {.id = "2", .nom = "q2", .libelle = "Âge"},
                                  {.id = "3", .nom = "commentaire", .libelle = ""}};
  // The search trims the request, ignores case even on accented letters, and looks in both name
  // and label. Accents do count: "ÉTUDE" finds "Région d'étude", but "etude" finds nothing. An
  // empty or blank request keeps every variable, in the given order.
  const struct {
    const char* requete;
    QStringList noms;
  } cas[] = {
      {"", {"q1", "q2", "commentaire"}}, {"   ", {"q1", "q2", "commentaire"}}, {"ÉTUDE", {"q1"}},
      {"etude", {}},                     {"age", {}},                          {" Q ", {"q1", "q2"}},
      {"COMM", {"commentaire"}},
  };
  for (const auto& c : cas) {
    QStringList noms;
    for (const Variable& v : VariablesAnalyse::trouvees(variables, QString::fromUtf8(c.requete))) noms << v.nom;
    EXPECT_EQ(noms, c.noms) << c.requete;
  }
}

TEST_F(Choix, ListeDesVariables) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, std::nullopt);
  e.montrer(Analyse::croise);
  // Set before the list is built, to check that the field and the rows start from the search text
  // already in the state.
  e.chercherVariable(QStringLiteral("Z"));
  VariablesAnalyse liste(e);
  EXPECT_EQ(liste.recherche()->texte(), QStringLiteral("Z"));
  // Maps each current row by its name, leaving out the rows marked as replaced. QMap sorts its
  // keys, so the order on screen is not tested here.
  const auto lignes = [&] {
    QMap<QString, TmLigneVariable*> r;
    for (auto* l : liste.findChildren<TmLigneVariable*>())
      if (!l->property("ancien").toBool()) r.insert(l->nom(), l);
    return r;
  };
  EXPECT_EQ(lignes().keys(), (QStringList{"Zone"}));
  // Typing sets the state's search text; the list follows.
  for (auto* l : liste.findChildren<TmLigneVariable*>()) l->setProperty("ancien", true);
  essais::taper(essais::trouver<TmChamp>(liste, "recherche"), QString());
  // The state changes at once; the rows are read only after attendre.
  EXPECT_EQ(e.recherche(), QString());
  essais::attendre();
  const auto toutes = lignes();
  EXPECT_EQ(toutes.size(), 6);
  // The text variable is listed with its level but cannot be tapped.
  ASSERT_TRUE(toutes.contains(QStringLiteral("avis")));
  EXPECT_FALSE(toutes.value(QStringLiteral("avis"))->activable());
  EXPECT_EQ(donnees_textes::nomMesure(AppLocalizations::of(), d.tableau()->mesure(var(d, avis_))),
            QStringLiteral("Texte"));
  // The rows are marked again before the tap, so that the last check finds only rows built after
  // it. The pointers in toutes should not be used once attendre has run, because their rows have
  // been replaced.
  for (auto* l : liste.findChildren<TmLigneVariable*>()) l->setProperty("ancien", true);
  toutes.value(QStringLiteral("Sexe"))->activer();
  // In a cross table with no row chosen yet, the first tap fills the row, not the column.
  EXPECT_EQ(e.variable(QStringLiteral("ligne"))->id, sexe_);
  essais::attendre();
  EXPECT_TRUE(lignes().value(QStringLiteral("Sexe"))->choisie());
}

}  // namespace
}  // namespace tessamuro

namespace tessamuro {
namespace {

// WithParamInterface adds only the parameter, because ProjetAnalyse already brings the gtest base;
// TestWithParam would bring a second one.
class RenduChoix : public essais::ProjetAnalyse, public ::testing::WithParamInterface<essais::Variante> {};

TEST_P(RenduChoix, DialoguesEnPng) {
  const essais::Variante v = GetParam();
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse-choix");
  QDir().mkpath(dossier);
  // A project of one text variable: no analysis takes it.
  const QString textes = dossier_.filePath(QStringLiteral("textes.tessamuro"));
  {
    FichierProjet f = FichierProjet::creer(textes, QStringLiteral("Textes"));
    const QString id = f.ajouterVariable(QStringLiteral("avis"), QStringLiteral("texte"), {}, {}).id;
    f.definirReponses(f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie")).id, id, {Json("bien")});
    f.fermer();
  }
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    // Look and language both go into the file name, so that no rendering overwrites another.
    const QString suffixe =
        QStringLiteral("%1-%2").arg(QString::fromLatin1(v.nom), langue == QLocale::French ? "fr" : "en");
    DonneesEtat d(chemin_);
    AnalyseEtat e(d, std::nullopt);
    // Declared before the dialogues that take it as parent. Locals are destroyed in reverse order,
    // so each dialogue leaves its parent first; otherwise the window would try to delete objects
    // that live on the stack.
    QWidget fenetre;
    fenetre.resize(v.largeur, 720);
    TmTheme::appliquer(&fenetre, v.theme());
    fenetre.show();
    // The items of a scale, one ticked; then an analysis no variable suits.
    e.montrer(Analyse::fiabilite);
    // Ticked through the state before the dialogue is built, so the first picture shows one chosen
    // item among the others.
    e.basculer(QStringLiteral("items"), note_);
    DialogueVariables coches(e, QStringLiteral("items"), texteIu("Choisir les items", "Choose items"), &fenetre);
    EXPECT_FALSE(essais::rendreDialogue(coches, fenetre, dossier + QStringLiteral("/items-") + suffixe + ".png"));
    // A second pair of states over the text-only project, so the empty dialogue is drawn in the
    // same window without touching the first analysis.
    DonneesEtat dt(textes);
    AnalyseEtat et(dt, std::nullopt);
    et.montrer(Analyse::fiabilite);
    DialogueVariables vide(et, QStringLiteral("items"), texteIu("Choisir les items", "Choose items"), &fenetre);
    essais::rendreDialogue(vide, fenetre, dossier + QStringLiteral("/vide-") + suffixe + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduChoix, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

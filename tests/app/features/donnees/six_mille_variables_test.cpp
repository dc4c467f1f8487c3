// The data screen over a survey of 6,000 variables, driven with the mouse
// and the keyboard: the grid scrolled sideways to a far column whose header
// is tapped (chosen, then sorted), the search typed key by key, the
// dictionary scrolled to its last variable and tapped, a filter chip
// removed, and from the sheet of far variables the recoding and the classes
// dialogs filled in and run.
#include "features/donnees/donnees_vue.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/formulaire.h"
#include "design/texte.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/fiche_variable.h"
#include "qt/grand_projet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace tessamuro {
namespace {

using essais::attendre;

constexpr int variables = 6000;
constexpr int repondants = 12;

class SixMilleVariables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dossier_ = new QTemporaryDir;
    chemin_ = new QString(dossier_->filePath(QStringLiteral("dhs.tessamuro")));
    essais::fabriquerGrandProjet(*chemin_, variables, repondants);
  }
  static void TearDownTestSuite() {
    delete chemin_;
    delete dossier_;
  }

  void SetUp() override {
    // Each test starts from the project as made.
    chemin = dossier_->filePath(QStringLiteral("essai.tessamuro"));
    QFile::remove(chemin);
    ASSERT_TRUE(QFile::copy(*chemin_, chemin));
    etat_ = std::make_unique<DonneesEtat>(chemin);
    ASSERT_TRUE(etat_->tableau());
    ASSERT_EQ(etat_->tableau()->variables().size(), variables);
    vue_ = std::make_unique<DonneesVue>(*etat_, false, DonneesVue::Actions{[] {}, [] {}, [] {}});
    vue_->resize(1280, 800);
    essais::montrerActive(*vue_);
    attendre();
  }

  void TearDown() override {
    vue_.reset();
    attendre();
  }

  TmTableau* grille() const { return vue_->grille(); }
  QString compte() const {
    auto* t = essais::trouver<TmTexte>(*vue_, "compte");
    return t ? t->texte() : QString();
  }
  // The rows the data state would show for that search, counted apart.
  qsizetype montreesPour(const QString& recherche) const {
    OptionsVue o;
    o.recherche = recherche;
    return etat_->tableau()->vue(etat_->filtres(), o).size();
  }
  // A sideways notch of a touchpad over a table's rows.
  static void molette(QAbstractScrollArea* zone, QPoint pas) {
    QWidget* vue = zone->viewport();
    const QPoint centre = vue->rect().center();
    QWheelEvent e(centre, vue->mapToGlobal(centre), QPoint(), pas, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(vue, &e);
  }

  static QTemporaryDir* dossier_;
  static QString* chemin_;
  QString chemin;
  std::unique_ptr<DonneesEtat> etat_;
  std::unique_ptr<DonneesVue> vue_;
};

QTemporaryDir* SixMilleVariables::dossier_ = nullptr;
QString* SixMilleVariables::chemin_ = nullptr;

TEST_F(SixMilleVariables, UneColonneLointaineChoisieEtTriee) {
  essais::Langue fr(QLocale::French);
  ASSERT_NE(grille(), nullptr);
  QTableView* table = grille()->vue();
  for (int cran = 0; cran < 400 && table->horizontalScrollBar()->value() < 300'000; ++cran) molette(table, {-120, 0});
  attendre();
  ASSERT_GT(table->horizontalScrollBar()->value(), 100'000);
  // The header of the column in the middle of the view, tapped.
  QHeaderView* entetes = table->horizontalHeader();
  const int colonne = entetes->logicalIndexAt(entetes->width() / 2);
  ASSERT_GT(colonne, 500);
  const Variable choisie = etat_->tableau()->variables().at(colonne - 2);
  const QPoint ou(entetes->sectionViewportPosition(colonne) + entetes->sectionSize(colonne) / 2, entetes->height() / 2);
  essais::cliquerSouris(entetes->viewport(), ou);
  ASSERT_EQ(etat_->idChoisi(), choisie.id);
  ASSERT_NE(vue_->fiche(), nullptr);
  EXPECT_TRUE(vue_->volet()->isVisible());
  // The grid stays where it was scrolled; the second tap sorts ascending.
  table = grille()->vue();
  entetes = table->horizontalHeader();
  const QPoint encore(entetes->sectionViewportPosition(colonne) + entetes->sectionSize(colonne) / 2,
                      entetes->height() / 2);
  ASSERT_GE(encore.x(), 0);
  essais::cliquerSouris(entetes->viewport(), encore);
  EXPECT_EQ(etat_->tri(), TmTri::croissant);
  EXPECT_EQ(grille()->parametres().colonneTriee, colonne);
  // The first row holds the smallest value (as its text), missing ones last.
  QStringList textes;
  const Tableau& t = *etat_->tableau();
  for (const Ligne* l : etat_->lignes()) textes << t.texte(choisie, l->valeur(choisie.id));
  EXPECT_EQ(grille()->vue()->model()->index(0, colonne).data().toString(), textes.front());
  EXPECT_FALSE(textes.front().isEmpty());
}

TEST_F(SixMilleVariables, RechercheTapeeTouchePourTouche) {
  essais::Langue fr(QLocale::French);
  TmChamp* champ = vue_->champRecherche();
  ASSERT_NE(champ, nullptr);
  essais::cliquerSouris(champ->editeur());
  // A free text of the first row: "Réponse libre 1234 de l'entretien".
  const Tableau& t = *etat_->tableau();
  const QString premier = t.texte(t.variables().at(8), t.lignes().front().valeur(t.variables().at(8).id));
  ASSERT_TRUE(premier.startsWith(QStringLiteral("Réponse libre ")));
  const QString texte = premier.mid(8, premier.indexOf(QStringLiteral(" de")) + 3 - 8);
  essais::frapper(texte);
  EXPECT_EQ(etat_->recherche(), texte);
  EXPECT_EQ(QApplication::focusWidget(), champ->editeur());
  EXPECT_EQ(essais::caret(), texte.size());
  const qsizetype attendues = montreesPour(texte);
  ASSERT_GT(attendues, 0);
  ASSERT_LT(attendues, repondants);
  EXPECT_EQ(etat_->lignes().size(), attendues);
  EXPECT_EQ(compte(), QStringLiteral("%1 %2 sur %3")
                          .arg(attendues)
                          .arg(attendues == 1 ? QStringLiteral("ligne") : QStringLiteral("lignes"))
                          .arg(repondants));
  // A text no row holds: the no-match panel, whose button shows everything.
  essais::frapper(QStringLiteral("zzz"));
  attendre();
  EXPECT_EQ(vue_->grille(), nullptr);
  auto* tout = essais::trouver<TmBouton>(*vue_, "toutMontrer");
  ASSERT_NE(tout, nullptr);
  essais::cliquerSouris(tout);
  EXPECT_EQ(etat_->recherche(), QString());
  EXPECT_EQ(essais::texteDe(champ), QString());
  EXPECT_EQ(compte(), QStringLiteral("%1 lignes sur %1").arg(repondants));
}

TEST_F(SixMilleVariables, DictionnaireJusquALaDerniereVariable) {
  essais::Langue fr(QLocale::French);
  auto* onglets = essais::trouver<TmOnglets>(*vue_, "onglets");
  ASSERT_NE(onglets, nullptr);
  essais::cliquerSouris(onglets->onglets().at(1));
  ASSERT_EQ(etat_->onglet(), DonneesEtat::ongletDictionnaire);
  TmTableau* dico = vue_->dictionnaire();
  ASSERT_NE(dico, nullptr);
  EXPECT_EQ(dico->parametres().nombreLignes, variables);
  QTableView* table = dico->vue();
  for (int cran = 0; cran < 50; ++cran) molette(table, {0, -120});
  attendre();
  EXPECT_GT(table->verticalScrollBar()->value(), 0);
  table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
  attendre();
  const int derniere = variables - 1;
  const QRect r = table->visualRect(table->model()->index(derniere, 0));
  ASSERT_TRUE(table->viewport()->rect().contains(r.center()));
  EXPECT_EQ(table->model()->index(derniere, 0).data().toString(), essais::grand_projet::nom(derniere));
  essais::cliquerSouris(table->viewport(), r.center());
  ASSERT_NE(etat_->variableChoisie(), nullptr);
  EXPECT_EQ(etat_->variableChoisie()->nom, essais::grand_projet::nom(derniere));
  ASSERT_NE(vue_->fiche(), nullptr);
  EXPECT_EQ(vue_->dictionnaire()->parametres().ligneChoisie, derniere);
  // The responses column counts every row whose value is not missing.
  const Tableau& t = *etat_->tableau();
  const Variable& v = t.variables().at(derniere);
  qsizetype reponses = 0;
  for (const Ligne& l : t.lignes()) reponses += t.manquante(v, l.valeur(v.id)) ? 0 : 1;
  EXPECT_EQ(table->model()->index(derniere, 3).data().toString(), QString::number(reponses));
}

TEST_F(SixMilleVariables, RecodageEtClassesDepuisLaFiche) {
  essais::Langue fr(QLocale::French);
  // A single choice far down the list, chosen from the dictionary's model.
  const int k = 5990;  // k % 10 == 0: a single choice
  etat_->choisir(etat_->tableau()->variables().at(k).id);
  attendre();
  ASSERT_NE(vue_->fiche(), nullptr);
  const std::vector<Ligne>* lues = &etat_->tableau()->lignes();
  essais::cliquerSouris(essais::trouver<TmBouton>(*vue_->fiche(), "recoder"));
  DialogueRecodage* recodage = nullptr;
  essais::attendreQue([&] {
    for (auto* d : vue_->window()->findChildren<DialogueRecodage*>())
      if (d->isVisible()) recodage = d;
    return recodage != nullptr;
  });
  ASSERT_NE(recodage, nullptr);
  // The name was proposed from the file without reading the table again.
  EXPECT_EQ(&etat_->tableau()->lignes(), lues);
  EXPECT_EQ(recodage->nom()->texte(), essais::grand_projet::nom(k) + QStringLiteral("_r"));
  // "Réponse 1" and "Réponse 2" both become "Basse": one category.
  QList<TmChamp*> champs;
  for (auto* c : recodage->findChildren<TmChamp*>())
    if (c->isVisible() && c->objectName().startsWith(QLatin1String("valeur"))) champs << c;
  ASSERT_GE(champs.size(), 2);
  for (int i = 0; i < 2; ++i) {
    essais::cliquerSouris(champs.at(i)->editeur());
    QTest::keyClick(champs.at(i)->editeur(), Qt::Key_A, Qt::ControlModifier);
    essais::frapper(QStringLiteral("Basse"));
  }
  essais::cliquerSouris(essais::trouver<TmBouton>(*recodage, "creer"));
  essais::attendreQue([&] { return etat_->tableau()->variables().size() == variables + 1; });
  ASSERT_EQ(etat_->tableau()->variables().size(), variables + 1);
  const Variable* recodee = etat_->variableChoisie();
  ASSERT_NE(recodee, nullptr);
  EXPECT_EQ(recodee->nom, essais::grand_projet::nom(k) + QStringLiteral("_r"));
  EXPECT_EQ(recodee->modalites.front().libelle, QStringLiteral("Basse"));

  // A number further down, cut into classes from its sheet by typing.
  const Variable nombre = etat_->tableau()->variables().at(5996);
  etat_->choisir(nombre.id);
  attendre();
  essais::cliquerSouris(essais::trouver<TmBouton>(*vue_->fiche(), "classes"));
  DialogueClasses* classes = nullptr;
  essais::attendreQue([&] {
    for (auto* d : vue_->window()->findChildren<DialogueClasses*>())
      if (d->isVisible()) classes = d;
    return classes != nullptr;
  });
  ASSERT_NE(classes, nullptr);
  TmChamp* bornes = essais::trouver<TmChamp>(*classes, "bornes");
  ASSERT_TRUE(bornes->editeur()->hasFocus());
  essais::frapper(QStringLiteral("30 ; 60"));
  EXPECT_EQ(essais::textesVisibles(*classes->findChild<QWidget*>("apercu")),
            (QStringList{"Classes obtenues", "Moins de 30", "30 à moins de 60", "60 et plus"}));
  QTest::keyClick(bornes->editeur(), Qt::Key_Return);
  essais::attendreQue([&] { return etat_->tableau()->variables().size() == variables + 2; });
  ASSERT_NE(etat_->variableChoisie(), nullptr);
  EXPECT_EQ(etat_->variableChoisie()->nom, nombre.nom + QStringLiteral("_classes"));
}

}  // namespace
}  // namespace tessamuro

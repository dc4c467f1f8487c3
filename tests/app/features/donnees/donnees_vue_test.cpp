// The data screen over a real project file: the rows count, the chips of the
// filters that apply, the export button given or not, "Tout montrer", the
// header taps, the side panel from either tab, the compact bar and the sheet
// page; and the variable sheet: questionnaire variables, a saved label, a
// derived variable whose source is gone, counts over every row, the derive
// buttons by type, a refused name and a chosen level.
#include "features/donnees/donnees_vue.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/donnees_textes.h"
#include "donnees/filtres.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/fiche_variable.h"
#include "projet_donnees.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QScrollArea>
#include <QTableView>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Langue;
using essais::trouver;

// A tap on a header or a row, through the table's own view.
void toucherEnTete(TmTableau* t, int colonne) {
  ASSERT_NE(t, nullptr);
  emit t->vue()->horizontalHeader()->sectionClicked(colonne);
  attendre();
}
void toucherLigne(TmTableau* t, int ligne) {
  ASSERT_NE(t, nullptr);
  emit t->vue()->clicked(t->vue()->model()->index(ligne, 0));
  attendre();
}

class VueDonnees : public essais::ProjetDonnees {
 protected:
  std::unique_ptr<DonneesVue> vue(bool compact = false, bool exporter = true) {
    DonneesVue::Actions a;
    a.importer = [this] { ++importations_; };
    a.collecte = [this] { ++collectes_; };
    if (exporter) a.exporter = [this] { ++exports_; };
    auto v = std::make_unique<DonneesVue>(*etat_, compact, std::move(a));
    v->resize(compact ? 420 : 1280, 720);
    v->show();
    attendre();
    return v;
  }

  static QString compte(const DonneesVue& v) {
    auto* t = trouver<TmTexte>(v, "compte");
    return t ? t->texte() : QStringLiteral("<aucun>");
  }
  static QStringList puces(const DonneesVue& v) {
    QStringList r;
    for (auto* p : v.findChildren<TmFiltre*>("puce"))
      if (p->isVisibleTo(&v)) r << p->libelle();
    return r;
  }
  // The variable columns' headers start at 2 (number, origin).
  int colonneDe(const QString& id) const {
    const QList<Variable>& vs = etat_->tableau()->variables();
    for (int k = 0; k < vs.size(); ++k)
      if (vs.at(k).id == id) return k + 2;
    return -1;
  }

  // A number variable "temp" added to the file, then read.
  QString ajouterTemporaire(const QString& libelle) {
    QString id;
    avec([&](FichierProjet& f) { id = f.ajouterVariable("temp", "nombre", libelle, {}).id; });
    etat_->relire();
    return id;
  }

  int importations_ = 0, collectes_ = 0, exports_ = 0;
};

TEST_F(VueDonnees, CompteDesLignes) {
  const struct { qsizetype montrees, total; QLocale::Language langue; const char* attendu; } cas[] = {
      {2, 10, QLocale::French, "2 lignes sur 10"},
      {2, 10, QLocale::English, "2 of 10 rows"},
      {0, 0, QLocale::French, "0 ligne sur 0"},
      {1, 24, QLocale::French, "1 ligne sur 24"},
      {0, 24, QLocale::French, "0 ligne sur 24"},
      {2, 2, QLocale::French, "2 lignes sur 2"},
      {1, 24, QLocale::English, "1 of 24 rows"},
      {0, 1, QLocale::English, "0 of 1 row"},
      {1, 1, QLocale::English, "1 of 1 row"},
      {0, 0, QLocale::English, "0 of 0 rows"},
      {12345, 100000, QLocale::English, "12345 of 100000 rows"},
  };
  for (const auto& c : cas) {
    Langue l(c.langue);
    EXPECT_EQ(DonneesVue::texteCompte(c.montrees, c.total), QString::fromUtf8(c.attendu));
  }
  // Two towns out of three keep 2 rows once the age is at least 50.
  etat_->ajouterFiltre(std::make_shared<FiltreNombre>(age_, 50, std::nullopt));
  auto v = vue();
  EXPECT_EQ(compte(*v), "2 lignes sur 10");
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 2);
}

TEST_F(VueDonnees, FiltreSurVariableRetireeSansPuce) {
  const QString temporaire = ajouterTemporaire(QStringLiteral("Temporaire"));
  etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"1"}));
  etat_->ajouterFiltre(std::make_shared<FiltreRenseignee>(temporaire, true));
  auto v = vue();
  EXPECT_EQ(puces(*v), (QStringList{"ville : Abidjan", "Temporaire : réponse renseignée"}));
  EXPECT_EQ(compte(*v), "0 ligne sur 10");  // nobody answered the temporary variable
  avec([&](FichierProjet& f) { f.retirerVariable(temporaire); });
  etat_->relire();
  attendre();
  EXPECT_EQ(puces(*v), (QStringList{"ville : Abidjan"}));
  EXPECT_EQ(compte(*v), "4 lignes sur 10");
  EXPECT_EQ(etat_->filtres().size(), 2);
  // A chip says what it removes, and removes that filter.
  TmFiltre* p = trouver<TmFiltre>(*v, "puce");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->nomSemantique(), "Retirer le filtre ville : Abidjan");
  p->activer();
  attendre();
  EXPECT_EQ(etat_->filtres().size(), 1);
  EXPECT_TRUE(puces(*v).isEmpty());
  EXPECT_EQ(compte(*v), "10 lignes sur 10");
}

TEST_F(VueDonnees, BoutonExporterSelonLAction) {
  for (const bool exporter : {true, false}) {
    auto v = vue(false, exporter);
    auto* b = trouver<TmBouton>(*v, "exporter");
    EXPECT_EQ(b != nullptr, exporter);
    if (b) {
      EXPECT_EQ(b->libelle(), "Exporter les données");
      b->click();
      EXPECT_EQ(exports_, 1);
    }
  }
}

TEST_F(VueDonnees, ToutMontrerVideLaRecherche) {
  auto v = vue();
  TmChamp* champ = v->champRecherche();
  TmTableau* grille = v->grille();
  essais::taper(champ, QStringLiteral("introuvable"));
  attendre();
  // The box and the grid are the same widgets after each notification.
  EXPECT_EQ(v->champRecherche(), champ);
  EXPECT_EQ(etat_->recherche(), "introuvable");
  EXPECT_EQ(v->grille(), nullptr);
  ASSERT_NE(trouver<TmEtatVide>(*v, "sansCorrespondance"), nullptr);
  EXPECT_EQ(compte(*v), "0 ligne sur 10");
  trouver<TmBouton>(*v, "toutMontrer")->click();
  attendre();
  EXPECT_EQ(v->recherche()->texte(), "");
  EXPECT_EQ(etat_->recherche(), "");
  EXPECT_EQ(v->grille(), grille);
  EXPECT_EQ(trouver<TmEtatVide>(*v, "sansCorrespondance"), nullptr);
  essais::taper(champ, QStringLiteral("abîmée"));
  attendre();
  EXPECT_EQ(compte(*v), "1 ligne sur 10");
}

TEST_F(VueDonnees, TroisTouchesSurLEnTete) {
  auto v = vue();
  const int c = colonneDe(age_);
  const struct { TmTri tri; const char* nom; } cas[] = {
      {TmTri::aucun, "Colonne Âge. Touchez-la de nouveau pour trier."},
      {TmTri::croissant, "Colonne Âge. Touchez-la de nouveau pour trier. tri croissant"},
      {TmTri::decroissant, "Colonne Âge. Touchez-la de nouveau pour trier. tri décroissant"},
      {TmTri::aucun, "Colonne Âge. Touchez-la de nouveau pour trier."},
  };
  for (const auto& attendu : cas) {
    toucherEnTete(v->grille(), c);
    attendre();
    const TmParametresTableau& p = v->grille()->parametres();
    EXPECT_EQ(p.colonneTriee, c);
    EXPECT_EQ(p.tri, attendu.tri);
    EXPECT_EQ(p.colonnes.at(std::size_t(c)).nom, QString::fromUtf8(attendu.nom));
    EXPECT_EQ(etat_->idChoisi(), age_);
  }
  // Ascending: the youngest first, the row without age last.
  toucherEnTete(v->grille(), c);
  attendre();
  EXPECT_EQ(v->grille()->parametres().cellules(0).at(std::size_t(c)).texte, "17");
  EXPECT_EQ(v->grille()->parametres().cellules(9).at(std::size_t(c)).texte, "");
  // The number and origin headers do nothing.
  toucherEnTete(v->grille(), 0);
  toucherEnTete(v->grille(), 1);
  EXPECT_EQ(etat_->tri(), TmTri::croissant);
  // Another column becomes the chosen one, unsorted.
  toucherEnTete(v->grille(), colonneDe(ville_));
  attendre();
  EXPECT_EQ(etat_->idChoisi(), ville_);
  EXPECT_EQ(v->grille()->parametres().tri, TmTri::aucun);
}

// A letter typed in the search, a header tapped, a reread: the grid is given
// only what changed. Its model is not reset (which lays out every row and
// column again), its headers stay, but for the two columns whose spoken name
// tells the sort; widths, the sorted column and its arrow, the scroll offsets,
// the focus and the caret stay; and its columns are always those a screen made
// afresh would give.
TEST_F(VueDonnees, LaGrilleNeRefaitQueCeQuiAChange) {
  auto v = vue();
  v->resize(1000, 330);  // a few rows of five overflow
  attendre();
  const auto fraiches = [&] {
    DonneesVue autre(*etat_, false, {});
    return autre.findChild<TmTableau*>("grille")->parametres().colonnes;
  };
  ASSERT_NE(v->grille(), nullptr);
  QTableView* grille = v->grille()->vue();
  QHeaderView* h = grille->horizontalHeader();
  const auto taper = [&](int colonne) {
    grille->scrollTo(grille->model()->index(0, colonne));
    attendre();
    essais::cliquerSouris(h->viewport(), {h->sectionViewportPosition(colonne) + h->sectionSize(colonne) / 2,
                                          h->height() / 2});
  };
  const int age = colonneDe(age_), ville = colonneDe(ville_), avis = colonneDe(avis_);
  taper(age);
  taper(age);
  ASSERT_EQ(etat_->tri(), TmTri::croissant);
  grille->horizontalScrollBar()->setValue(grille->horizontalScrollBar()->maximum());
  grille->verticalScrollBar()->setValue(40);
  attendre();
  const int horizontal = grille->horizontalScrollBar()->value();
  ASSERT_GT(horizontal, 0);
  ASSERT_EQ(grille->verticalScrollBar()->value(), 40);
  const std::vector<TmColonne> avant = v->grille()->parametres().colonnes;
  const std::vector<int> largeurs = v->grille()->largeursColonnes();
  QSignalSpy remises(grille->model(), &QAbstractItemModel::modelReset);
  QSignalSpy entetes(grille->model(), &QAbstractItemModel::headerDataChanged);

  auto* ligne = qobject_cast<QLineEdit*>(v->champRecherche()->editeur());
  ASSERT_NE(ligne, nullptr);
  essais::cliquerSouris(ligne);
  // "ou": Bouaké's rows and a "route".
  essais::frapper(QStringLiteral("ou"));
  ASSERT_EQ(etat_->lignes().size(), 5);
  QTest::keyClick(ligne, Qt::Key_Backspace);
  attendre();
  const qsizetype avecO = etat_->lignes().size();
  ASSERT_GT(avecO, 5);
  EXPECT_EQ(remises.count(), 0);
  EXPECT_EQ(entetes.count(), 0);
  EXPECT_EQ(v->grille()->parametres().colonnes, avant);
  EXPECT_EQ(v->grille()->largeursColonnes(), largeurs);
  EXPECT_EQ(v->grille()->parametres().colonneTriee, age);
  EXPECT_EQ(v->grille()->iconeEntete(age), QStringLiteral("arrow_upward_rounded"));
  EXPECT_EQ(grille->horizontalScrollBar()->value(), horizontal);
  EXPECT_EQ(grille->verticalScrollBar()->value(), 40);
  EXPECT_EQ(QApplication::focusWidget(), ligne);
  EXPECT_EQ(essais::caret(), 1);
  // The rows are those of the search, sorted, read anew (no cell kept from before).
  ASSERT_EQ(grille->model()->rowCount(), avecO);
  for (int i = 0; i < int(avecO); ++i)
    EXPECT_EQ(grille->model()->index(i, 0).data().toString(),
              QString::number(etat_->lignes().at(i)->repondant().numero));
  EXPECT_EQ(grille->model()->index(0, age).data().toString(), "17");

  // Another header: the two columns concerned are told again, nothing else.
  taper(ville);
  EXPECT_EQ(etat_->idChoisi(), ville_);
  EXPECT_EQ(remises.count(), 0);
  std::vector<TmColonne> attendues = avant;
  attendues[std::size_t(age)].nom = QStringLiteral("Colonne Âge. Touchez-la de nouveau pour trier.");
  EXPECT_EQ(v->grille()->parametres().colonnes, attendues);
  EXPECT_EQ(v->grille()->parametres().colonneTriee, ville);
  EXPECT_EQ(v->grille()->iconeEntete(ville), QStringLiteral("unfold_more_rounded"));
  EXPECT_EQ(v->grille()->iconeEntete(age), QString());
  ASSERT_GE(entetes.count(), 1);
  for (const QList<QVariant>& e : entetes) {
    EXPECT_LE(std::min(age, ville), e.at(1).toInt());
    EXPECT_GE(std::max(age, ville), e.at(2).toInt());
  }
  EXPECT_EQ(h->model()->headerData(age, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
            attendues[std::size_t(age)].nom);
  EXPECT_EQ(v->grille()->parametres().colonnes, fraiches());
  taper(ville);
  EXPECT_EQ(v->grille()->parametres().colonnes.at(std::size_t(ville)).nom,
            QStringLiteral("Colonne ville. Touchez-la de nouveau pour trier. tri croissant"));
  EXPECT_EQ(v->grille()->parametres().colonnes, fraiches());

  // A label changed by another screen, read again: the header shows it.
  avec([&](FichierProjet& f) { f.modifierVariable(avis_, QStringLiteral("Opinion"), std::nullopt); });
  etat_->relire();
  attendre();
  EXPECT_EQ(h->model()->headerData(avis, Qt::Horizontal, Qt::DisplayRole).toString(), "Opinion");
  EXPECT_EQ(v->grille()->parametres().colonnes, fraiches());
  // In the other language, at the next notification.
  {
    Langue anglais(QLocale::English);
    QTest::keyClick(ligne, Qt::Key_Backspace);
    attendre();
    EXPECT_EQ(etat_->recherche(), "");
    ASSERT_NE(v->grille(), nullptr);
    EXPECT_EQ(v->grille()->parametres().colonnes.at(0).titre, "No.");
    EXPECT_EQ(v->grille()->parametres().colonnes, fraiches());
  }
}

// The dictionary reached by the keyboard: a row chosen with Enter keeps the
// current row, so the next arrow goes on from it.
TEST_F(VueDonnees, DictionnaireAuClavierGardeLaLigneCourante) {
  auto v = vue();
  essais::cliquerSouris(trouver<TmOnglets>(*v, "onglets")->onglets().at(1));
  ASSERT_NE(v->dictionnaire(), nullptr);
  QTableView* d = v->dictionnaire()->vue();
  d->setFocus(Qt::TabFocusReason);
  attendre();
  ASSERT_EQ(d->currentIndex().row(), 0);
  QTest::keyClick(d, Qt::Key_Down);
  QTest::keyClick(d, Qt::Key_Down);
  QTest::keyClick(d, Qt::Key_Return);
  attendre();
  const QList<Variable>& variables = etat_->tableau()->variables();
  EXPECT_EQ(etat_->idChoisi(), variables.at(2).id);
  ASSERT_EQ(v->dictionnaire()->vue(), d);
  EXPECT_EQ(QApplication::focusWidget(), d);
  EXPECT_EQ(d->currentIndex().row(), 2);
  QTest::keyClick(d, Qt::Key_Down);
  QTest::keyClick(d, Qt::Key_Return);
  attendre();
  EXPECT_EQ(etat_->idChoisi(), etat_->tableau()->variables().at(3).id);
  EXPECT_EQ(v->dictionnaire()->parametres().ligneChoisie, 3);
  EXPECT_EQ(d->currentIndex().row(), 3);
}

// A large table's views are computed on a worker (here every table's):
// the keys typed and the header tapped are taken at once, the rows shown
// stay those of the last view until the new ones arrive, and only the last
// request is shown, with the focus, the caret and the scroll where they were.
TEST_F(VueDonnees, VuesCalculeesALEcart) {
  etat_->setCellulesDifferees(0);
  auto v = vue();
  v->resize(1280, 360);  // the grid shows a few rows of ten
  attendre();
  QTableView* grille = v->grille()->vue();
  auto* ligne = qobject_cast<QLineEdit*>(v->champRecherche()->editeur());
  ASSERT_NE(ligne, nullptr);
  essais::cliquerSouris(ligne);
  ASSERT_EQ(QApplication::focusWidget(), ligne);
  // Each view shown is the one of the search of that moment.
  QStringList montrees;
  QObject::connect(etat_.get(), &DonneesEtat::changed, v.get(), [&] {
    if (etat_->vueEnCours()) return;
    OptionsVue o;
    o.recherche = etat_->recherche();
    if (etat_->tri() != TmTri::aucun) o.trierPar = etat_->idChoisi();
    o.croissant = etat_->tri() != TmTri::decroissant;
    EXPECT_EQ(etat_->lignes(), etat_->tableau()->vue(etat_->filtres(), o)) << etat_->recherche().toStdString();
    montrees << etat_->recherche();
  });
  // Four keys in a row, before the worker has answered.
  QTest::keyClicks(ligne, QStringLiteral("bien"));
  EXPECT_EQ(etat_->recherche(), "bien");
  EXPECT_TRUE(etat_->vueEnCours());
  EXPECT_EQ(etat_->lignes().size(), 10);
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 10);
  attendre();
  EXPECT_FALSE(etat_->vueEnCours());
  EXPECT_EQ(montrees, QStringList{"bien"});
  EXPECT_EQ(compte(*v), "2 lignes sur 10");
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 2);
  EXPECT_EQ(QApplication::focusWidget(), ligne);
  EXPECT_EQ(ligne->text(), "bien");
  EXPECT_EQ(essais::caret(), 4);
  // Rubbed out key by key, the loop running between keys: every row again.
  for (int i = 0; i < 4; ++i) QTest::keyClick(ligne, Qt::Key_Backspace), attendre();
  EXPECT_EQ(montrees.last(), "");
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 10);
  EXPECT_EQ(essais::caret(), 0);

  // The header tapped twice: chosen, then sorted; the grid keeps its scroll.
  grille->verticalScrollBar()->setValue(grille->verticalScrollBar()->maximum());
  attendre();
  const int c = colonneDe(age_);
  QHeaderView* h = grille->horizontalHeader();
  grille->scrollTo(grille->model()->index(grille->rowAt(0), c));
  attendre();
  const int decalage = essais::decalage(grille);
  ASSERT_GT(decalage, 0);
  const QPoint ou(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
  essais::cliquerSouris(h->viewport(), ou);
  EXPECT_EQ(etat_->idChoisi(), age_);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, ou);
  EXPECT_EQ(etat_->tri(), TmTri::croissant);
  EXPECT_TRUE(etat_->vueEnCours());
  // Meanwhile, the table order.
  EXPECT_EQ(v->grille()->parametres().cellules(0).at(std::size_t(c)).texte, "30");
  attendre();
  EXPECT_FALSE(etat_->vueEnCours());
  EXPECT_EQ(v->grille()->parametres().cellules(0).at(std::size_t(c)).texte, "17");
  EXPECT_EQ(v->grille()->parametres().cellules(9).at(std::size_t(c)).texte, "");
  EXPECT_EQ(essais::decalage(grille), decalage);

  // A filter, then its chip tapped away.
  etat_->ajouterFiltre(std::make_shared<FiltreNombre>(age_, 50, std::nullopt));
  EXPECT_TRUE(etat_->vueEnCours());
  attendre();
  EXPECT_EQ(compte(*v), "2 lignes sur 10");
  essais::cliquerSouris(trouver<TmFiltre>(*v, "puce"));
  attendre();
  EXPECT_EQ(compte(*v), "10 lignes sur 10");
}

// A read of the table while a view is computed shows its own rows at once,
// and the late view is not shown over them; a state gone before its view
// arrives receives nothing.
TEST_F(VueDonnees, VueEnRetardSansEffet) {
  etat_->setCellulesDifferees(0);
  etat_->chercher(QStringLiteral("bien"));
  ASSERT_TRUE(etat_->vueEnCours());
  etat_->relire();
  EXPECT_FALSE(etat_->vueEnCours());
  ASSERT_EQ(etat_->lignes().size(), 2);
  const auto duTableau = [&] {
    const std::vector<Ligne>& rangs = etat_->tableau()->lignes();
    return std::all_of(etat_->lignes().cbegin(), etat_->lignes().cend(),
                       [&](const Ligne* l) { return l >= rangs.data() && l < rangs.data() + rangs.size(); });
  };
  EXPECT_TRUE(duTableau());
  int changements = 0;
  QObject::connect(etat_.get(), &DonneesEtat::changed, [&] { ++changements; });
  attendre();
  EXPECT_EQ(changements, 0);
  EXPECT_TRUE(duTableau());

  etat_->toucherColonne(age_);
  etat_->toucherColonne(age_);
  ASSERT_TRUE(etat_->vueEnCours());
  etat_.reset();
  attendre();
}

TEST_F(VueDonnees, CasesDeLaGrille) {
  auto v = vue();
  const TmParametresTableau& p = v->grille()->parametres();
  ASSERT_EQ(p.nombreLignes, 10);
  const std::vector<TmColonne>& c = p.colonnes;
  EXPECT_EQ(c.at(0).titre, "N°");
  EXPECT_EQ(c.at(1).titre, "Origine");
  // Titled by the label, by the name when the label is blank; right-aligned
  // when numeric; widths by kind.
  const struct { QString id; const char* titre; bool aDroite; qreal largeur; } colonnes[] = {
      {age_, "Âge", true, 120}, {ville_, "ville", false, 160}, {avis_, "Avis", false, 240}, {rang_, "Priorités", false, 160}};
  for (const auto& a : colonnes) {
    const TmColonne& col = c.at(std::size_t(colonneDe(a.id)));
    EXPECT_EQ(col.titre, QString::fromUtf8(a.titre));
    EXPECT_EQ(col.aDroite, a.aDroite) << a.titre;
    EXPECT_EQ(col.largeur, a.largeur) << a.titre;
  }
  const auto cellule = [&](int ligne, const QString& id) { return p.cellules(ligne).at(std::size_t(colonneDe(id))); };
  // The number muted; the origin with its icon.
  EXPECT_TRUE(p.cellules(0).at(0).discret);
  EXPECT_EQ(p.cellules(0).at(0).texte, "1");
  const char* icones[] = {"smartphone", "public", "document_scanner", "keyboard", "upload_file"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.cellules(i).at(1).icone, QString::fromLatin1(icones[i]));
  EXPECT_EQ(p.cellules(1).at(1).texte, "En ligne");
  // A non-response muted; an answer and an empty cell not.
  EXPECT_TRUE(cellule(2, ville_).discret);
  EXPECT_EQ(cellule(2, ville_).texte, "Refus");
  EXPECT_FALSE(cellule(0, ville_).discret);
  EXPECT_EQ(cellule(3, age_).texte, "");
  EXPECT_FALSE(cellule(3, age_).discret);
  EXPECT_TRUE(cellule(0, rang_).discret == false && cellule(0, rang_).texte.isEmpty());
  EXPECT_EQ(cellule(0, date_).texte, "05/03/2024");
  // Rows are not selectable.
  EXPECT_FALSE(p.surLigne);
}

TEST_F(VueDonnees, DictionnaireEtVolet) {
  etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"1"}));
  etat_->chercher(QStringLiteral("bien"));
  auto v = vue();
  EXPECT_EQ(v->volet()->isVisible(), false);
  trouver<TmOnglets>(*v, "onglets")->onglets().at(1)->click();
  attendre();
  EXPECT_EQ(etat_->onglet(), 1);
  ASSERT_NE(v->dictionnaire(), nullptr);
  EXPECT_EQ(v->grille(), nullptr);
  EXPECT_FALSE(trouver<QWidget>(*v, "outils"));
  const TmParametresTableau& p = v->dictionnaire()->parametres();
  ASSERT_EQ(p.nombreLignes, 9);
  // Counts over every row, whatever the filter and the search.
  const auto ligne = [&](int i) {
    QStringList r;
    for (const TmCase& c : p.cellules(i)) r << c.texte;
    return r;
  };
  EXPECT_EQ(ligne(0), (QStringList{"age", "Âge", "Numérique", "9", "1"}));
  EXPECT_EQ(ligne(1), (QStringList{"ville", "  ", "Nominale", "8", "2"}));
  EXPECT_EQ(ligne(3), (QStringList{"q_sexe", "Sexe", "Binaire", "10", "0"}));
  EXPECT_TRUE(p.cellules(0).at(0).gras);
  EXPECT_TRUE(p.cellules(0).at(4).discret);
  EXPECT_EQ(p.cellules(0).at(2).icone, donnees_textes::iconeMesure("numerique"));
  // A row's touch chooses the variable and opens the side panel.
  toucherLigne(v->dictionnaire(), 1);
  attendre();
  EXPECT_EQ(etat_->idChoisi(), ville_);
  EXPECT_EQ(v->dictionnaire()->parametres().ligneChoisie, 1);
  ASSERT_TRUE(v->volet()->isVisible());
  ASSERT_NE(v->fiche(), nullptr);
  EXPECT_EQ(v->fiche()->variable().id, ville_);
  // Its close button clears the choice and the panel.
  trouver<TmBoutonIcone>(*v->fiche(), "fermer")->click();
  attendre();
  EXPECT_FALSE(etat_->idChoisi().has_value());
  EXPECT_FALSE(v->volet()->isVisible());
  EXPECT_EQ(v->fiche(), nullptr);
  // From the data tab: a header tap.
  etat_->montrerOnglet(0);
  etat_->toutMontrer();
  attendre();
  toucherEnTete(v->grille(), colonneDe(avis_));
  attendre();
  ASSERT_TRUE(v->volet()->isVisible());
  EXPECT_EQ(v->fiche()->variable().id, avis_);
  // The compact layout never shows a side panel.
  auto compacte = vue(true);
  EXPECT_EQ(compacte->volet(), nullptr);
  EXPECT_EQ(compacte->fiche(), nullptr);
}

// The part of the screen not shown lets go of a table read before (a large
// survey's table is gigabytes) and keeps the table shown.
TEST_F(VueDonnees, CeQuiEstCacheLacheLeTableauLuAvant) {
  auto v = vue();
  auto* onglets = trouver<TmOnglets>(*v, "onglets");
  const auto cache = [&](const char* nom) { return v->findChild<TmTableau*>(QLatin1String(nom)); };
  const int variables = int(etat_->tableau()->variables().size());
  essais::cliquerSouris(onglets->onglets().at(1));
  ASSERT_NE(v->dictionnaire(), nullptr);
  EXPECT_EQ(cache("grille")->parametres().nombreLignes, 10);  // the same table: kept
  essais::cliquerSouris(onglets->onglets().at(0));
  ASSERT_NE(v->grille(), nullptr);
  EXPECT_EQ(cache("dictionnaire")->parametres().nombreLignes, variables);
  // Read again: the hidden dictionary holds nothing of the old table.
  etat_->relire();
  attendre();
  EXPECT_EQ(cache("dictionnaire")->parametres().nombreLignes, 0);
  EXPECT_FALSE(cache("dictionnaire")->parametres().cellules);
  EXPECT_EQ(v->grille()->parametres().nombreLignes, 10);
  essais::cliquerSouris(onglets->onglets().at(1));
  etat_->relire();
  attendre();
  EXPECT_EQ(cache("grille")->parametres().nombreLignes, 0);
  EXPECT_FALSE(cache("grille")->parametres().cellule);
  EXPECT_EQ(v->dictionnaire()->parametres().nombreLignes, variables);
}

TEST_F(VueDonnees, BarreCompacteEtPageDeLaFiche) {
  const QString temporaire = ajouterTemporaire(QStringLiteral("  "));
  auto v = vue(true);
  EXPECT_EQ(trouver<QWidget>(*v, "barreCompacte"), nullptr);
  etat_->toucherColonne(temporaire);
  attendre();
  QWidget* barre = trouver<QWidget>(*v, "barreCompacte");
  ASSERT_NE(barre, nullptr);
  EXPECT_EQ(essais::textesVisibles(*barre), (QStringList{"temp"}));  // blank label: the name
  auto* ouvrir = trouver<TmBoutonIcone>(*barre, "ouvrirFiche");
  EXPECT_EQ(ouvrir->nom(), "Variable sélectionnée");
  ouvrir->click();
  attendre();
  auto* page = v->findChild<FichePage*>("pageFiche");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->geometry(), v->rect());
  ASSERT_NE(page->fiche(), nullptr);
  EXPECT_EQ(page->fiche()->variable().id, temporaire);
  EXPECT_EQ(trouver<TmBoutonIcone>(*page->fiche(), "fermer"), nullptr);  // no close action on the page
  EXPECT_TRUE(essais::textesVisibles(*page->entete()).contains("temp"));
  // A message of the data step shows on the page too.
  etat_->dire(QStringLiteral("Bonjour"));
  attendre();
  EXPECT_NE(trouver<TmAlerte>(*page, "message"), nullptr);
  // The variable goes: only the top bar stays.
  avec([&](FichierProjet& f) { f.retirerVariable(temporaire); });
  etat_->relire();
  attendre();
  EXPECT_EQ(page->fiche(), nullptr);
  EXPECT_FALSE(page->defilement()->isVisible());
  EXPECT_TRUE(page->entete()->isVisible());
  // Back closes the page.
  QPointer<FichePage> garde(page);
  emit page->retour();
  attendre();
  EXPECT_TRUE(garde.isNull());
  // In the compact layout a dictionary row opens the page as well.
  etat_->montrerOnglet(1);
  attendre();
  toucherLigne(v->dictionnaire(), 0);
  attendre();
  page = v->findChild<FichePage*>("pageFiche");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->fiche()->variable().id, age_);
}

TEST_F(VueDonnees, PanneauxSansTableauSansVariableSansReponse) {
  auto v = vue();
  // Unreadable: the error panel, whose button rereads.
  const QString cache = chemin_ + QStringLiteral(".cache");
  QFile::rename(chemin_, cache);
  etat_->relire();
  attendre();
  ASSERT_NE(trouver<TmEtatVide>(*v, "erreur"), nullptr);
  EXPECT_EQ(v->grille(), nullptr);
  QFile::rename(cache, chemin_);
  trouver<TmBouton>(*v, "reessayer")->click();
  attendre();
  EXPECT_EQ(trouver<TmEtatVide>(*v, "erreur"), nullptr);
  EXPECT_NE(v->grille(), nullptr);

  // Variables without rows: the tools and the no-responses panel; the
  // dictionary lists every variable with 0 and 0.
  avec([&](FichierProjet& f) {
    for (const Repondant& r : f.repondants()) f.supprimerRepondant(r.id);
  });
  etat_->relire();
  attendre();
  ASSERT_NE(trouver<TmEtatVide>(*v, "sansReponse"), nullptr);
  EXPECT_NE(trouver<QWidget>(*v, "outils"), nullptr);
  trouver<TmBouton>(*v, "importer")->click();
  trouver<TmBouton>(*v, "collecte")->click();
  EXPECT_EQ(importations_, 1);
  EXPECT_EQ(collectes_, 1);
  etat_->montrerOnglet(1);
  attendre();
  const TmParametresTableau& p = v->dictionnaire()->parametres();
  EXPECT_EQ(p.nombreLignes, 9);
  EXPECT_EQ(p.cellules(0).at(3).texte, "0");
  EXPECT_EQ(p.cellules(0).at(4).texte, "0");

  // No variable at all: the message above the no-responses panel, no tabs.
  const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
  FichierProjet::creer(vide, QStringLiteral("Vide")).fermer();
  DonneesEtat e(vide);
  e.dire(QStringLiteral("Bonjour"));
  DonneesVue sans(e, false, {});
  sans.show();
  attendre();
  EXPECT_NE(trouver<TmEtatVide>(sans, "sansReponse"), nullptr);
  EXPECT_NE(trouver<TmAlerte>(sans, "message"), nullptr);
  EXPECT_EQ(trouver<TmOnglets>(sans, "onglets"), nullptr);
}

// A message that comes (a variable added) or goes (closed) leaves the tools
// bar where the pointer is: it shows under the bar, above the grid.
TEST_F(VueDonnees, LeMessageNeDeplacePasLaBarreDOutils) {
  auto v = vue();
  auto* outils = trouver<QWidget>(*v, "outils");
  ASSERT_NE(outils, nullptr);
  const QPoint place = outils->mapTo(v.get(), QPoint(0, 0));
  etat_->dire(QStringLiteral("La variable « age_classes » est ajoutée."), TmGenreAlerte::information);
  attendre();
  TmAlerte* a = trouver<TmAlerte>(*v, "message");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(outils->mapTo(v.get(), QPoint(0, 0)), place);
  EXPECT_GE(a->mapTo(v.get(), QPoint(0, 0)).y(), place.y() + outils->height());
  QTest::mouseClick(a->boutonFermer(), Qt::LeftButton);
  attendre();
  EXPECT_EQ(trouver<TmAlerte>(*v, "message"), nullptr);
  EXPECT_EQ(outils->mapTo(v.get(), QPoint(0, 0)), place);
}

TEST_F(VueDonnees, MessageFermable) {
  auto v = vue();
  etat_->dire(QStringLiteral("Une variable est ajoutée."), TmGenreAlerte::information);
  attendre();
  TmAlerte* a = trouver<TmAlerte>(*v, "message");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->texte(), "Une variable est ajoutée.");
  EXPECT_EQ(a->boutonFermer()->nom(), "Fermer");
  a->boutonFermer()->click();
  attendre();
  EXPECT_FALSE(etat_->message().has_value());
  EXPECT_EQ(trouver<TmAlerte>(*v, "message"), nullptr);
}

// --- The variable sheet ------------------------------------------------------

class Fiche : public essais::ProjetDonnees {
 protected:
  std::unique_ptr<FicheVariable> fiche(const QString& id) {
    auto f = std::make_unique<FicheVariable>(*etat_, *etat_->tableau()->variable(id), [] {});
    f->resize(320, 900);
    f->show();
    attendre();
    return f;
  }
  static bool montre(const QWidget* w) { return w && w->isVisible(); }
};

TEST_F(Fiche, VariableDuQuestionnaireSeulementLUnite) {
  auto f = fiche(sexe_);
  EXPECT_TRUE(f->duQuestionnaire());
  EXPECT_EQ(f->champNom(), nullptr);
  EXPECT_EQ(trouver<TmChamp>(*f, "libelle"), nullptr);
  EXPECT_TRUE(essais::textesVisibles(*f).contains(" : q_sexe"));
  EXPECT_NE(trouver<TmTexte>(*f, "noteQuestionnaire"), nullptr);
  EXPECT_FALSE(montre(f->boutonEnregistrer()));
  essais::taper(trouver<TmChamp>(*f, "unite"), QStringLiteral(" personnes "));
  EXPECT_TRUE(montre(f->boutonEnregistrer()));
  f->boutonEnregistrer()->click();
  attendre();
  const Variable v = stockee(sexe_);
  EXPECT_EQ(v.unite, "personnes");
  EXPECT_EQ(v.nom, "q_sexe");
  EXPECT_EQ(v.libelle, "Sexe");
  EXPECT_EQ(etat_->message(), (MessageDonnees{"La fiche de « q_sexe » est enregistrée.", TmGenreAlerte::information}));
}

TEST_F(Fiche, LibelleEnregistreDonneUneFicheNeuve) {
  Langue anglais(QLocale::English);
  DonneesVue vue(*etat_, false, {});
  vue.resize(1280, 720);
  vue.show();
  etat_->choisir(ville_);
  attendre();
  QPointer<FicheVariable> ancienne = vue.fiche();
  ASSERT_NE(ancienne, nullptr);
  EXPECT_EQ(ancienne->libelle()->texte(), "  ");
  // Typing follows the modified test at each key.
  essais::taper(trouver<TmChamp>(*ancienne, "libelle"), QStringLiteral("  Ville  "));
  EXPECT_TRUE(montre(ancienne->boutonEnregistrer()));
  ancienne->boutonEnregistrer()->click();
  attendre();
  EXPECT_TRUE(ancienne.isNull());
  FicheVariable* neuve = vue.fiche();
  ASSERT_NE(neuve, nullptr);
  EXPECT_EQ(neuve->libelle()->texte(), "Ville");
  EXPECT_FALSE(montre(neuve->boutonEnregistrer()));
  EXPECT_EQ(etat_->message()->texte, "The details of “ville” are saved.");
  EXPECT_EQ(stockee(ville_).libelle, "Ville");
  // The grid's column is titled by the new label.
  EXPECT_EQ(vue.grille()->parametres().colonnes.at(3).titre, "Ville");
}

TEST_F(Fiche, NomRefuseSousLeChamp) {
  auto f = fiche(avis_);
  const struct { const char* nom; const char* erreur; } cas[] = {
      {"", "Donnez un nom à la variable."},
      {"age", "Le nom « age » est déjà pris."},
  };
  for (const auto& c : cas) {
    essais::taper(f->champNom(), QString::fromUtf8(c.nom));
    f->enregistrer();
    attendre();
    EXPECT_FALSE(f->champNom()->erreur().isEmpty()) << c.nom;
    EXPECT_EQ(f->nom()->texte(), QString::fromUtf8(c.nom));  // what was typed stays
    EXPECT_EQ(stockee(avis_).nom, "avis");
    // Typing clears the error.
    essais::taper(f->champNom(), QStringLiteral("avis2"));
    EXPECT_TRUE(f->champNom()->erreur().isEmpty());
  }
}

TEST_F(Fiche, DerivationEtSourceRetiree) {
  {
    auto f = fiche(classes_);
    EXPECT_EQ(trouver<TmTexte>(*f, "derivation")->texte(), "Classes de « age »");
    auto g = fiche(double_);
    EXPECT_EQ(trouver<TmTexte>(*g, "derivation")->texte(), "Calcul : age * 2");
    Langue anglais(QLocale::English);
    EXPECT_EQ(FicheVariable::texteDerivation(*etat_, *etat_->tableau()->variable(classes_)), "Classes of “age”");
    EXPECT_EQ(trouver<TmTexte>(*fiche(age_), "derivation"), nullptr);
  }
  avec([&](FichierProjet& f) { f.retirerVariable(age_); });
  etat_->relire();
  auto f = fiche(classes_);
  EXPECT_EQ(trouver<TmTexte>(*f, "derivation")->texte(), "Classes de « " + age_ + " »");
  EXPECT_EQ(trouver<TmTexte>(*fiche(double_), "derivation")->texte(), "Calcul : " + age_ + " * 2");
}

TEST_F(Fiche, ComptesSurToutesLesLignes) {
  auto f = fiche(ville_);
  const QString avant = trouver<TmTexte>(*f, "comptes")->texte();
  EXPECT_EQ(avant, "Renseignées : 8 · Manquantes : 2");
  // Categories: every one listed, 0 for Man, the non-response label muted.
  auto* t = trouver<TmTableau>(*f, "modalites");
  ASSERT_NE(t, nullptr);
  const TmParametresTableau& p = t->parametres();
  ASSERT_EQ(p.nombreLignes, 4);
  const char* attendus[][3] = {{"1", "Abidjan", "4"}, {"2", "Bouaké", "4"}, {"3", "Man", "0"}, {"9", "Refus", "2"}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.cellules(i).at(std::size_t(k)).texte, QString::fromUtf8(attendus[i][k]));
  EXPECT_TRUE(p.cellules(3).at(1).discret);
  EXPECT_FALSE(p.cellules(0).at(1).discret);
  EXPECT_TRUE(p.integre);
  etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"2"}));
  etat_->chercher(QStringLiteral("santé"));
  attendre();
  EXPECT_EQ(trouver<TmTexte>(*f, "comptes")->texte(), avant);
  EXPECT_EQ(trouver<TmTableau>(*f, "modalites")->parametres().cellules(0).at(2).texte, "4");
  Langue anglais(QLocale::English);
  EXPECT_EQ(FicheVariable::texteComptes(8, 2), "Filled in: 8 · Missing: 2");
}

TEST_F(Fiche, BoutonsDeDerivationSelonLeType) {
  const struct { QString* id; QStringList boutons; } cas[] = {
      {&ville_, {"recoder", "regrouper"}}, {&avis_, {"recoder"}},  {&age_, {"classes"}},
      {&rang_, {}},                        {&date_, {}},            {&gps_, {}},
  };
  // Each button opens its dialog over the sheet's window, with its name proposed.
  const QHash<QString, QString> dialogues = {{"recoder", "dialogue-recodage"},
                                             {"regrouper", "dialogue-regroupement"},
                                             {"classes", "dialogue-classes"}};
  for (const auto& c : cas) {
    auto f = fiche(*c.id);
    QStringList noms;
    for (auto* b : f->findChildren<TmBouton*>())
      if (b->isVisible() && b->genre() == TmGenreBouton::secondaire) noms << b->objectName();
    EXPECT_EQ(noms, c.boutons) << c.id->toStdString();
    for (const QString& nom : std::as_const(noms)) {
      trouver<TmBouton>(*f, nom)->click();
      attendre();
      DialogueDerive* d = nullptr;
      for (auto* w : QApplication::topLevelWidgets())
        if (auto* derive = qobject_cast<DialogueDerive*>(w); derive && derive->isVisible()) d = derive;
      ASSERT_NE(d, nullptr) << nom.toStdString();
      EXPECT_EQ(d->objectName(), dialogues.value(nom));
      EXPECT_EQ(d->source().id, *c.id);
      d->reject();
      attendre();
    }
  }
  auto f = fiche(ville_);
  EXPECT_EQ(trouver<TmBouton>(*f, "regrouper")->libelle(), "Regrouper");
  EXPECT_EQ(trouver<TmBouton>(*fiche(age_), "classes")->libelle(), "Découper en classes");
}

TEST_F(Fiche, NiveauDeMesure) {
  auto f = fiche(ville_);
  EXPECT_EQ(essais::valeurs(f->selecteurMesure()), (QStringList{"Nominale", "Binaire", "Ordinale"}));
  EXPECT_EQ(f->selecteurMesure()->texteAffiche(), "Nominale");
  essais::choisir(f->selecteurMesure(), QStringLiteral("Ordinale"));
  attendre();
  EXPECT_EQ(etat_->tableau()->mesure(*etat_->tableau()->variable(ville_)), "ordinale");
  EXPECT_EQ(f->selecteurMesure()->texteAffiche(), "Ordinale");
  // A level the variable may not take: refused and said.
  f->choisirMesure(QStringLiteral("numerique"));
  ASSERT_TRUE(etat_->message().has_value());
  EXPECT_EQ(etat_->message()->genre, TmGenreAlerte::erreur);
  EXPECT_EQ(etat_->tableau()->mesure(*etat_->tableau()->variable(ville_)), "ordinale");
  // A single level: the one choice.
  EXPECT_EQ(essais::valeurs(fiche(avis_)->selecteurMesure()), (QStringList{"Texte"}));
}

}  // namespace
}  // namespace tessamuro

// The data state's operations on a large table (the threshold lowered to
// the small survey): the write is made at once, the table read again on a
// worker, the table shown staying and the window answering until it is
// taken; what the screens do after the change (the new variable chosen, its
// message) follows the read. Whatever is done meanwhile (a second change, a
// filter, a search, a read asked elsewhere) holds in the table taken, which
// equals a fresh read of the file. The worker is held by a busy thread pool.
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_donnees.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "features/donnees/derivation_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "features/donnees/fiche_variable.h"
#include "projet_donnees.h"
#include "qt/pool_retenu.h"
#include "qt/tics.h"
#include "systeme/travailleurs.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::trouver;

QString u(const char* texte) { return QString::fromUtf8(texte); }

class OperationAilleurs : public essais::ProjetDonnees {
 protected:
  void SetUp() override {
    ProjetDonnees::SetUp();
    etat_->setCellulesDifferees(0);
    QObject::connect(etat_.get(), &DonneesEtat::changed, [this] { ++notifications_; });
  }

  const Variable& variable(const QString& id) const { return *etat_->tableau()->variable(id); }
  const void* table() const { return &etat_->tableau()->lignes(); }

  // The table, the filters and the rows shown equal those of a state that
  // reads the file afresh with the same search and sort; each row shown is
  // one of the table's own.
  void commeUneLectureFraiche() {
    ASSERT_TRUE(etat_->tableau());
    EXPECT_FALSE(etat_->relectureEnCours());
    DonneesEtat frais(chemin_);
    ASSERT_TRUE(frais.tableau());
    EXPECT_TRUE(*etat_->tableau() == *frais.tableau());
    ASSERT_EQ(etat_->filtres().size(), frais.filtres().size());
    for (qsizetype i = 0; i < frais.filtres().size(); ++i)
      EXPECT_EQ(etat_->filtres().at(i)->versJson(), frais.filtres().at(i)->versJson());
    OptionsVue options;
    options.recherche = etat_->recherche();
    if (etat_->tri() != TmTri::aucun) options.trierPar = etat_->idChoisi();
    options.croissant = etat_->tri() != TmTri::decroissant;
    QStringList attendus, montres;
    for (const Ligne* l : frais.tableau()->vue(frais.filtres(), options)) attendus << l->repondant().id;
    const std::vector<Ligne>& lignes = etat_->tableau()->lignes();
    for (const Ligne* l : etat_->lignes()) {
      EXPECT_TRUE(l >= lignes.data() && l < lignes.data() + lignes.size()) << "a row of another table";
      montres << l->repondant().id;
    }
    EXPECT_EQ(montres, attendus);
  }

  int notifications_ = 0;
};

// The recoding dialog's button clicked: the file holds the variable at once
// and the dialog is gone, but the table shown stays, nothing is chosen or
// said, and the window's timers run. Once the worker may run, the table
// with the variable, chosen, its message, in one notification.
TEST_F(OperationAilleurs, UneVariableCreeeSeLitSurUnTravailleur) {
  QWidget fenetre;
  fenetre.resize(1280, 720);
  essais::montrerActive(fenetre);
  auto* d = new DialogueRecodage(*etat_, variable(ville_), u("ville_r"), &fenetre);
  d->show();
  attendre();
  const void* avant = table();
  const qsizetype n = etat_->tableau()->variables().size();
  notifications_ = 0;
  {
    essais::PoolRetenu retenu;
    QTest::mouseClick(trouver<TmBouton>(*d, u("creer")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(essais::sqlite3(chemin_, u("SELECT count(*) FROM variable WHERE nom = 'ville_r'")), u("1\n"));
    EXPECT_FALSE(d->isVisible());
    EXPECT_GE(essais::ticsPendant(200), 10);
    EXPECT_EQ(table(), avant);
    EXPECT_EQ(etat_->tableau()->variables().size(), n);
    EXPECT_EQ(etat_->idChoisi(), std::nullopt);
    EXPECT_FALSE(etat_->message());
    EXPECT_EQ(notifications_, 0);
  }
  attendre();
  EXPECT_EQ(etat_->tableau()->variables().size(), n + 1);
  ASSERT_NE(etat_->variableChoisie(), nullptr);
  EXPECT_EQ(etat_->variableChoisie()->nom, u("ville_r"));
  ASSERT_TRUE(etat_->message());
  EXPECT_EQ(etat_->message()->texte, u("La variable « ville_r » est ajoutée."));
  EXPECT_EQ(notifications_, 1);
  commeUneLectureFraiche();
}

// An operation refused (a name taken) says so at once and, having written
// nothing, reads nothing; the dialog stays with its error.
TEST_F(OperationAilleurs, UneOperationRefuseeNeLitRien) {
  QWidget fenetre;
  fenetre.resize(1280, 720);
  essais::montrerActive(fenetre);
  auto* d = new DialogueRecodage(*etat_, variable(ville_), u("age"), &fenetre);
  d->show();
  attendre();
  const void* avant = table();
  notifications_ = 0;
  essais::PoolRetenu retenu;
  QTest::mouseClick(trouver<TmBouton>(*d, u("creer")), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(d->isVisible());
  EXPECT_TRUE(d->erreur());
  EXPECT_FALSE(etat_->relectureEnCours());
  EXPECT_EQ(table(), avant);
  EXPECT_EQ(notifications_, 0);
}

// While the reread of a change runs, the state goes on: whatever is done
// meanwhile, before the worker reads or once it has read and before its
// read is taken, holds in the table taken once the worker is free, and the
// screens' follow-ups run in order.
TEST_F(OperationAilleurs, CeQuiSeFaitPendantLaRelectureTientDansLaTableLue) {
  QString suffixe;
  const auto decouper = [this, &suffixe](const char* nom) {
    const Variable age = variable(age_);
    const Variable v = etat_->operer([&](Donnees& d) {
      return d.decouper(age, {40}, u(nom) + suffixe, u("Âge"), {{u("1"), u("Jeunes"), false}, {u("2"), u("Aînés"), false}});
    });
    etat_->ensuite([this, v] { etat_->dire(v.nom); });
  };
  struct Cas {
    const char* nom;
    std::function<void()> entretemps;
    bool priseEntretemps = false;   // the table read on the window's thread meanwhile
    const char* dernier = nullptr;  // the last change's name, when not the first one's
  };
  const Cas cas[] = {
      {"nothing", [] {}},
      {"a second change", [&] { decouper("age_b"); }, false, "age_b"},
      {"a level chosen",
       [this] {
         const Variable ville = variable(ville_);
         const QString mesure = etat_->tableau()->mesure(ville) == u("ordinale") ? u("binaire") : u("ordinale");
         etat_->operer([&](Donnees& d) { d.choisirMesure(ville, mesure); });
       }},
      {"a filter added", [this] { etat_->ajouterFiltre(std::make_shared<FiltreModalites>(ville_, QStringList{"1"})); }},
      {"the filters cleared", [this] { etat_->toutMontrer(); }},
      {"a search typed", [this] { etat_->chercher(u("bien")); }},
      {"a sort asked",
       [this] {
         etat_->toucherColonne(age_);
         etat_->toucherColonne(age_);
       }},
      {"a read asked by another screen", [this] { etat_->relireAilleurs(); }},
      {"an answer written by another program, then a change",
       [&] {
         avec([&](FichierProjet& f) { f.definirReponses(f.repondants().front().id, age_, {Json(99 + suffixe.size())}); });
         decouper("age_d");
       },
       false, "age_d"},
      {"a read on the window's thread", [this] { etat_->relire(); }, true},
  };
  int k = 0;
  for (const bool luDeja : {false, true}) {
    for (const Cas& c : cas) {
      SCOPED_TRACE(std::string(c.nom) + (luDeja ? ", the worker's read done" : ", before the worker reads"));
      etat_ = std::make_unique<DonneesEtat>(chemin_);
      etat_->setCellulesDifferees(0);
      QObject::connect(etat_.get(), &DonneesEtat::changed, [this] { ++notifications_; });
      suffixe = u("_%1").arg(++k);
      std::optional<essais::PoolRetenu> retenu(std::in_place);
      const void* avant = table();
      decouper("age_c");
      EXPECT_TRUE(etat_->relectureEnCours());
      if (luDeja) {
        // The worker reads, and its end waits in the window's queue.
        retenu.reset();
        travailleurs::pool()->waitForDone();
      }
      EXPECT_EQ(table(), avant);
      c.entretemps();
      EXPECT_EQ(table() != avant, c.priseEntretemps);
      EXPECT_EQ(etat_->relectureEnCours(), !c.priseEntretemps);
      const QString message = etat_->message() ? etat_->message()->texte : QString();
      notifications_ = 0;
      retenu.reset();
      attendre();
      commeUneLectureFraiche();
      ASSERT_TRUE(etat_->message());
      EXPECT_EQ(etat_->message()->texte, u(c.dernier ? c.dernier : "age_c") + suffixe);
      if (c.priseEntretemps) {
        // Taken at once with its follow-up; the worker's read is dropped.
        EXPECT_EQ(message, u("age_c") + suffixe);
        EXPECT_EQ(notifications_, 0);
      } else {
        // The follow-ups wait for the read, which notifies once.
        EXPECT_EQ(message, QString());
        EXPECT_EQ(notifications_, 1);
      }
    }
  }
}

// A search typed once the worker has read and before its read is taken:
// the rows for it are computed on a worker too, the table shown staying
// meanwhile, not as the read is taken on the window's thread.
TEST_F(OperationAilleurs, UneRechercheTapeeAvantLaPriseSeCalculeSurUnTravailleur) {
  const void* avant = table();
  const Variable ville = variable(ville_);
  {
    essais::PoolRetenu retenu;
    etat_->operer([&](Donnees& d) { d.choisirMesure(ville, u("ordinale")); });
  }
  travailleurs::pool()->waitForDone();
  etat_->chercher(u("bien"));
  {
    essais::PoolRetenu retenu;
    QApplication::processEvents();
    EXPECT_EQ(table(), avant);
    EXPECT_TRUE(etat_->relectureEnCours());
  }
  attendre();
  EXPECT_NE(table(), avant);
  EXPECT_EQ(etat_->lignes().size(), 2);
  commeUneLectureFraiche();
}

// In the sheet, two levels chosen with the mouse before the first reread
// ends: the table taken holds the second, and the history both changes in
// order, each with the level the file held before it.
TEST_F(OperationAilleurs, DeuxNiveauxChoisisPendantLaRelecture) {
  DonneesVue vue(*etat_, false, DonneesVue::Actions{[] {}, [] {}, [] {}});
  vue.resize(1280, 720);
  essais::montrerActive(vue);
  etat_->choisir(ville_);
  attendre();
  ASSERT_NE(vue.fiche(), nullptr);
  TmSelecteur* mesure = trouver<TmSelecteur>(*vue.fiche(), u("mesure"));
  ASSERT_NE(mesure, nullptr);
  const auto choisirAuClic = [&](const QString& texte) {
    QComboBox* c = mesure->liste();
    QTest::mouseClick(c, Qt::LeftButton);
    QAbstractItemView* liste = c->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(liste->window()));
    const QModelIndex i = liste->model()->index(c->findText(texte), c->modelColumn(), c->rootModelIndex());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(i).center());
    QApplication::processEvents();
  };
  {
    essais::PoolRetenu retenu;
    choisirAuClic(u("Ordinale"));
    EXPECT_TRUE(etat_->relectureEnCours());
    choisirAuClic(u("Binaire"));
    EXPECT_EQ(etat_->tableau()->mesure(variable(ville_)), u("nominale"));
  }
  attendre();
  EXPECT_EQ(etat_->tableau()->mesure(variable(ville_)), u("binaire"));
  ASSERT_NE(vue.fiche(), nullptr);
  EXPECT_EQ(trouver<TmSelecteur>(*vue.fiche(), u("mesure"))->texteAffiche(), u("Binaire"));
  const std::optional<QList<EntreeHistorique>> historique = etat_->historique();
  ASSERT_TRUE(historique);
  QStringList changes;
  for (const EntreeHistorique& e : *historique)
    if (e.action.action == QLatin1String(Donnees::motMesure))
      changes << QString::fromStdString(e.action.detail.value("avant", Json()).dump() + ">" +
                                        e.action.detail.value("apres", Json()).dump());
  changes.sort();
  EXPECT_EQ(changes, (QStringList{u("\"ordinale\">\"binaire\""), u("null>\"ordinale\"")}));
  commeUneLectureFraiche();
}

// A name saved in the sheet, then its label before the reread is taken: the
// second save compares with what the file holds (no "name taken" for the
// sheet's own new name), and the history's second correction starts from
// the renamed variable.
TEST_F(OperationAilleurs, UneFicheEnregistreeDeuxFoisPendantLaRelecture) {
  DonneesVue vue(*etat_, false, DonneesVue::Actions{[] {}, [] {}, [] {}});
  vue.resize(1280, 720);
  essais::montrerActive(vue);
  etat_->choisir(avis_);
  attendre();
  FicheVariable* fiche = vue.fiche();
  ASSERT_NE(fiche, nullptr);
  const auto taper = [&](const char* champ, const QString& texte) {
    auto* ligne = qobject_cast<QLineEdit*>(trouver<TmChamp>(*fiche, u(champ))->editeur());
    ligne->setFocus(Qt::MouseFocusReason);
    ligne->selectAll();
    QTest::keyClicks(ligne, texte);
    QApplication::processEvents();
  };
  {
    essais::PoolRetenu retenu;
    taper("nom", u("opinion"));
    QTest::mouseClick(trouver<TmBouton>(*fiche, u("enregistrer")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(etat_->relectureEnCours());
    EXPECT_FALSE(fiche->findChild<TmBouton*>(u("enregistrer"))->isVisibleTo(fiche));
    taper("libelle", u("Avis recueilli"));
    ASSERT_TRUE(fiche->findChild<TmBouton*>(u("enregistrer"))->isVisibleTo(fiche));
    QTest::mouseClick(trouver<TmBouton>(*fiche, u("enregistrer")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(trouver<TmChamp>(*fiche, u("nom"))->erreur().isEmpty());
    EXPECT_FALSE(etat_->message());
  }
  attendre();
  EXPECT_EQ(stockee(avis_).nom, u("opinion"));
  EXPECT_EQ(stockee(avis_).libelle, u("Avis recueilli"));
  EXPECT_EQ(variable(avis_).libelle, u("Avis recueilli"));
  ASSERT_TRUE(etat_->message());
  EXPECT_EQ(etat_->message()->texte, FicheVariable::texteEnregistree(u("opinion")));
  QStringList avant;
  const std::optional<QList<EntreeHistorique>> historique = etat_->historique();
  ASSERT_TRUE(historique);
  for (const EntreeHistorique& e : *historique)
    if (e.action.action == QLatin1String(Donnees::motCorrection))
      avant << QString::fromStdString(e.action.detail["avant"].value("nom", std::string()));
  avant.sort();
  EXPECT_EQ(avant, (QStringList{u("avis"), u("opinion")}));
  commeUneLectureFraiche();
}

// The sheet of a large table's variable shows at once, its counts (over a
// million rows, a tenth of a second) left blank until a worker has made them,
// then the same counts as a small table's sheet gives.
TEST_F(OperationAilleurs, LaFicheDUnGrandTableauCompteSurUnTravailleur) {
  DonneesVue vue(*etat_, false, DonneesVue::Actions{[] {}, [] {}, [] {}});
  vue.resize(1280, 720);
  essais::montrerActive(vue);
  const auto comptes = [&] { return trouver<TmTexte>(*vue.fiche(), u("comptes"))->texte(); };
  const auto effectifs = [&] {
    QStringList r;
    const TmParametresTableau& p = trouver<TmTableau>(*vue.fiche(), u("modalites"))->parametres();
    for (int i = 0; i < p.nombreLignes; ++i) r << p.cellules(i).at(2).texte;
    return r;
  };
  // Over a small table, counted at once.
  etat_->setCellulesDifferees(DonneesEtat::cellulesDiffereesParDefaut);
  etat_->choisir(ville_);
  QApplication::processEvents();
  ASSERT_NE(vue.fiche(), nullptr);
  const QString comptesAttendus = comptes();
  const QStringList effectifsAttendus = effectifs();
  // ville: 4 × Abidjan, 4 × Bouaké, nobody Man, 2 × Refus.
  EXPECT_EQ(effectifsAttendus, (QStringList{"4", "4", "0", "2"}));
  EXPECT_FALSE(comptesAttendus.isEmpty());
  etat_->choisir(std::nullopt);
  etat_->setCellulesDifferees(0);
  {
    essais::PoolRetenu retenu;
    etat_->choisir(ville_);
    QApplication::processEvents();
    ASSERT_NE(vue.fiche(), nullptr);
    EXPECT_EQ(comptes(), QString());
    EXPECT_EQ(effectifs(), (QStringList{"", "", "", ""}));
    EXPECT_GE(essais::ticsPendant(100), 5);
  }
  attendre();
  EXPECT_EQ(comptes(), comptesAttendus);
  EXPECT_EQ(effectifs(), effectifsAttendus);
}

// The state gone before the reread of its change ends: nothing runs on it.
TEST_F(OperationAilleurs, UnEtatDetruitPendantLaRelecture) {
  std::optional<essais::PoolRetenu> retenu(std::in_place);
  const Variable age = variable(age_);
  bool suivie = false;
  etat_->operer([&](Donnees& d) {
    return d.decouper(age, {40}, u("age_c"), u("Âge"), {{u("1"), u("Jeunes"), false}, {u("2"), u("Aînés"), false}});
  });
  etat_->ensuite([&] { suivie = true; });
  etat_.reset();
  retenu.reset();
  attendre();
  EXPECT_FALSE(suivie);
  EXPECT_EQ(essais::sqlite3(chemin_, u("SELECT count(*) FROM variable WHERE nom = 'age_c'")), u("1\n"));
}

}  // namespace
}  // namespace tessamuro

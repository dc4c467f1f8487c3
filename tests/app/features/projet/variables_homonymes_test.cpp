// Variables that read the same: a project whose "zone" was recoded into
// "zone_r" and whose "age" was cut into classes and doubled by a formula,
// all through the screens, so that each derived variable carries its
// source's label. Every screen that starts from a chosen variable is then
// used with clicks on the entries it shows: each entry must be told apart
// from its namesake, and choosing it must work on that variable.
#include "features/projet/projet_page.h"

#include "page_projet_essais.h"

#include "design/bouton.h"
#include "design/composants_collecte.h"
#include "design/composants_donnees.h"
#include "design/feuille.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "echantillon/plan.h"
#include "features/analyse/analyse_choix.h"
#include "features/analyse/analyse_etat.h"
#include "features/analyse/analyse_vue.h"
#include "features/codage/codage_etat.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/donnees_vue.h"
#include "features/donnees/filtre_dialogue.h"
#include "features/echantillon/echantillon_page.h"
#include "features/indicateurs/indicateurs_page.h"
#include "projet/fichier_projet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QScrollArea>
#include <QTableView>
#include <QTest>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::attendreQue;
using essais::choisirAuClic;
using essais::cliquerSouris;
using essais::trouver;
using essais::valeurs;

QString u(const char* texte) { return QString::fromUtf8(texte); }

class Homonymes : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(u("enquete.tessamuro"));
    FichierProjet f = essais_projet::enqueteMarches(chemin_);
    f.publierQuestionnaire();
    zone_ = f.ajouterVariable("zone", "choix_unique", "Zone",
                              {{"N", "Nord", false}, {"S", "Sud", false}, {"C", "Centre", false}})
                .id;
    age_ = f.ajouterVariable("age", "nombre", u("Âge"), {}).id;
    avis_ = f.ajouterVariable("avis", "texte", u("Avis"), {}).id;
    const char* zones[] = {"N", "S", "C", "N", "S", "N", "C", "S"};
    for (int i = 0; i < 8; ++i) {
      const Repondant r = f.ajouterRepondant(u("tablette"), u("saisie"));
      f.definirReponses(r.id, zone_, {Json(zones[i])});
      f.definirReponses(r.id, age_, {Json(18 + 6 * i)});
      f.definirReponses(r.id, avis_, {Json(i % 2 ? "Il manque de l'eau." : "La route est loin.")});
      f.terminerEntretien(r.id);
    }
    f.fermer();

    EntreesProjetPage e{chemin_, false, false, {}};
    e.appareil = &poste_;
    e.identifiantAppareil = u("poste-essai");
    page_ = std::make_unique<ProjetPage>(std::move(e), [] {});
    page_->resize(1280, 720);
    page_->show();
    attendre();
    page_->montrerEtape(2);
    attendre();
    ASSERT_NE(page_->donnees(), nullptr);
    deriverParLesEcrans();
  }

  DonneesEtat& donnees() { return *page_->donnees(); }
  QString idDe(const char* nom) const {
    for (const Variable& v : page_->donnees()->tableau()->variables())
      if (v.nom == QLatin1String(nom)) return v.id;
    return {};
  }

  // A tap on the header of the variable's column in the data grid.
  void toucherColonne(const QString& id) {
    auto* vue = page_->findChild<DonneesVue*>();
    ASSERT_NE(vue, nullptr);
    const QList<Variable>& vs = donnees().tableau()->variables();
    int k = 0;
    while (k < vs.size() && vs.at(k).id != id) ++k;
    ASSERT_LT(k, vs.size());
    QHeaderView* entete = vue->grille()->vue()->horizontalHeader();
    const int colonne = k + 2;
    entete->setOffset(0);
    vue->grille()->vue()->scrollTo(vue->grille()->vue()->model()->index(0, colonne));
    attendre();
    const int x = entete->sectionViewportPosition(colonne) + entete->sectionSize(colonne) / 2;
    QTest::mouseClick(entete->viewport(), Qt::LeftButton, {}, QPoint(x, entete->height() / 2));
    attendre();
  }

  // The dialog of that name shown over the page.
  QDialog* dialogue(const char* nom) {
    QDialog* trouve = nullptr;
    attendreQue([&] {
      for (auto* d : page_->findChildren<QDialog*>(QString::fromLatin1(nom)))
        if (d->isVisible()) trouve = d;
      return trouve != nullptr;
    });
    return trouve;
  }

  void cliquer(QWidget& racine, const char* nom) {
    auto* b = trouver<QWidget>(racine, QString::fromLatin1(nom));
    ASSERT_NE(b, nullptr) << nom;
    // Scrolled to first, as a person does to reach it.
    for (QWidget* w = b->parentWidget(); w; w = w->parentWidget())
      if (auto* zone = qobject_cast<QScrollArea*>(w)) zone->ensureWidgetVisible(b);
    attendre();
    cliquerSouris(b);
  }

  // "zone" recoded with Centre merged into Nord, "age" cut at 30, and a
  // formula "age_mois" labelled like its source, as a user makes them.
  void deriverParLesEcrans() {
    toucherColonne(zone_);
    ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "recoder"));
    QDialog* recodage = dialogue("dialogue-recodage");
    ASSERT_NE(recodage, nullptr);
    essais::taper(trouver<TmChamp>(*recodage, u("valeur-2")), u("Nord"));
    ASSERT_NO_FATAL_FAILURE(cliquer(*recodage, "creer"));
    attendreQue([&] { return !idDe("zone_r").isEmpty(); });
    ASSERT_FALSE(idDe("zone_r").isEmpty());

    toucherColonne(age_);
    ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "classes"));
    QDialog* classes = dialogue("dialogue-classes");
    ASSERT_NE(classes, nullptr);
    essais::frapper(u("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    attendreQue([&] { return !idDe("age_classes").isEmpty(); });
    ASSERT_FALSE(idDe("age_classes").isEmpty());

    ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "donnees-nouvelle"));
    QDialog* nouvelle = dialogue("dialogue-nouvelle");
    ASSERT_NE(nouvelle, nullptr);
    essais::taper(trouver<TmChamp>(*nouvelle, u("nom")), u("age_mois"));
    essais::taper(trouver<TmChamp>(*nouvelle, u("libelle")), u("Âge"));
    essais::taper(trouver<TmChamp>(*nouvelle, u("formule")), u("age * 12"));
    ASSERT_NO_FATAL_FAILURE(cliquer(*nouvelle, "valider"));
    attendreQue([&] { return !idDe("age_mois").isEmpty(); });
    ASSERT_FALSE(idDe("age_mois").isEmpty());
    zoneR_ = idDe("zone_r");
    classes_ = idDe("age_classes");
    mois_ = idDe("age_mois");
  }

  // The switches of categories that the filter dialog shows.
  static QStringList categoriesMontrees(QDialog& d) {
    QStringList r;
    for (auto* s : d.findChildren<TmInterrupteur*>())
      if (s->isVisibleTo(&d) && s->objectName().startsWith(u("code-"))) r << s->objectName().mid(5);
    return r;
  }

  essais::Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_, zone_, age_, avis_, zoneR_, classes_, mois_;
  essais_projet::Poste poste_;
  std::unique_ptr<ProjetPage> page_;
};

// The filter dialog opened from the data grid works on the column tapped,
// whichever of two namesakes it is, and its list tells them apart.
TEST_F(Homonymes, FiltreDepuisLaColonne) {
  QStringList titres;
  for (const TmColonne& c : page_->findChild<DonneesVue*>()->grille()->parametres().colonnes) titres << c.titre;
  EXPECT_EQ(titres.mid(2), (QStringList{u("Âge ?"), u("Zone (zone)"), u("Âge (age)"), u("Avis"), u("Zone (zone_r)"),
                                        u("Âge (age_classes)"), u("Âge (age_mois)")}));
  const struct { QString* id; const char* montre; QStringList codes; } cas[] = {
      {&zone_, "Zone (zone)", {"N", "S", "C"}},
      {&zoneR_, "Zone (zone_r)", {"1", "2"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.montre);
    toucherColonne(*c.id);
    ASSERT_EQ(donnees().idChoisi(), *c.id);
    ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "ajouterFiltre"));
    QDialog* d = dialogue("dialogue-filtre");
    ASSERT_NE(d, nullptr);
    auto* s = trouver<TmSelecteur>(*d, u("variable"));
    EXPECT_EQ(s->texteAffiche(), u(c.montre));
    EXPECT_EQ(categoriesMontrees(*d), c.codes);
    // "Âge ?", alone of its label, reads as before.
    EXPECT_EQ(valeurs(s), (QStringList{u("Âge ?"), u("Zone (zone)"), u("Âge (age)"), u("Avis"), u("Zone (zone_r)"),
                                       u("Âge (age_classes)"), u("Âge (age_mois)")}));
    d->reject();
    attendre();
  }
}

// Chosen in the filter dialog's list, each namesake shows its own categories
// and the filter applied is kept on its identifier.
TEST_F(Homonymes, FiltreChoisiDansLaListe) {
  ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "ajouterFiltre"));
  QDialog* d = dialogue("dialogue-filtre");
  ASSERT_NE(d, nullptr);
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(trouver<TmSelecteur>(*d, u("variable")), u("Zone (zone_r)")));
  EXPECT_EQ(categoriesMontrees(*d), (QStringList{"1", "2"}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(trouver<TmSelecteur>(*d, u("variable")), u("Zone (zone)")));
  EXPECT_EQ(categoriesMontrees(*d), (QStringList{"N", "S", "C"}));
  cliquerSouris(trouver<TmInterrupteur>(*d, u("code-C")));
  ASSERT_NO_FATAL_FAILURE(cliquer(*d, "appliquer"));
  attendreQue([&] { return !donnees().filtres().isEmpty(); });
  ASSERT_EQ(donnees().filtres().size(), 1);
  EXPECT_EQ(donnees().filtres().front()->variable(), zone_);
  EXPECT_EQ(donnees().lignes().size(), 2);
}

// The new-variable dialog's list of numbers to cut tells the three "Âge"
// apart, and the classes dialog opens on the one clicked.
TEST_F(Homonymes, NouvelleVariableDecoupeCelleChoisie) {
  ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "donnees-nouvelle"));
  QDialog* d = dialogue("dialogue-nouvelle");
  ASSERT_NE(d, nullptr);
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(trouver<TmSelecteur>(*d, u("mode")), u("Découper un nombre en classes")));
  auto* s = trouver<TmSelecteur>(*d, u("variable"));
  ASSERT_NE(s, nullptr) << trouver<TmSelecteur>(*d, u("mode"))->texteAffiche().toStdString();
  EXPECT_EQ(valeurs(s), (QStringList{u("Âge ?"), u("Âge (age)"), u("Âge (age_mois)")}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(s, u("Âge (age_mois)")));
  ASSERT_NO_FATAL_FAILURE(cliquer(*d, "valider"));
  QDialog* classes = dialogue("dialogue-classes");
  ASSERT_NE(classes, nullptr);
  EXPECT_TRUE(essais::textesVisibles(*classes).contains(u("Découper « age_mois » en classes")))
      << essais::textesVisibles(*classes).join(u'|').toStdString();
  EXPECT_EQ(essais::texteDe(trouver<TmChamp>(*classes, u("nom"))), u("age_mois_classes"));
  classes->reject();
}

// The analysis step's pickers: the role selector and the side list tell the
// namesakes apart, and the one clicked is the one analysed.
TEST_F(Homonymes, AnalyseSurLaVariableChoisie) {
  page_->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page_->analyse();
  ASSERT_NE(analyse, nullptr);
  auto* s = trouver<TmSelecteur>(*page_, u("selecteur-variable"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(valeurs(s).filter(u("Zone")), (QStringList{u("Zone (zone)"), u("Zone (zone_r)")}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(s, u("Zone (zone_r)")));
  attendreQue([&] { return !analyse->occupe() && analyse->resultat(); });
  ASSERT_NE(analyse->variable(u("variable")), nullptr);
  EXPECT_EQ(analyse->variable(u("variable"))->id, zoneR_);
  s = trouver<TmSelecteur>(*page_, u("selecteur-variable"));
  EXPECT_EQ(s->texteAffiche(), u("Zone (zone_r)"));

  QStringList lignes;
  for (auto* l : page_->findChildren<TmLigneVariable*>())
    if (l->isVisibleTo(page_.get())) lignes << l->nom();
  EXPECT_TRUE(lignes.contains(u("Âge (age_classes)"))) << lignes.join(u'|').toStdString();
  EXPECT_TRUE(lignes.contains(u("Zone (zone)"))) << lignes.join(u'|').toStdString();
  EXPECT_TRUE(lignes.contains(u("Âge ?"))) << lignes.join(u'|').toStdString();
}

// The dialog of a list role: the rows of namesakes differ, the keyboard stays
// on the row it ticked (the next Space unticks that one, not its namesake),
// and the chip of the chosen variable reads as its row.
TEST_F(Homonymes, ListeDeVariablesDeLAnalyse) {
  page_->montrerEtape(3);
  attendre();
  AnalyseEtat* analyse = page_->analyse();
  ASSERT_NE(analyse, nullptr);
  analyse->montrer(Analyse::correlations);
  attendre();
  ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "choisirVariables"));
  DialogueVariables* d = nullptr;
  attendreQue([&] {
    for (auto* x : page_->findChildren<DialogueVariables*>())
      if (x->isVisible()) d = x;
    return d != nullptr;
  });
  ASSERT_NE(d, nullptr);
  const auto rangee = [&](const QString& texte) -> TmChoix* {
    for (auto* c : d->findChildren<TmChoix*>())
      if (c->isVisibleTo(d) && c->nom() == texte) return c;
    return nullptr;
  };
  QStringList rangees;
  for (auto* c : d->findChildren<TmChoix*>())
    if (c->isVisibleTo(d)) rangees << c->nom();
  EXPECT_EQ(rangees, (QStringList{u("Âge ?"), u("Âge (age)"), u("Âge (age_classes)"), u("Âge (age_mois)")}));
  ASSERT_NE(rangee(u("Âge (age)")), nullptr);
  cliquerSouris(rangee(u("Âge (age)")));
  cliquerSouris(rangee(u("Âge (age_mois)")));
  QStringList puces;
  for (auto* p : page_->findChildren<TmFiltre*>(u("puce")))
    if (p->isVisibleTo(page_.get())) puces << p->libelle();
  EXPECT_EQ(puces, (QStringList{u("Âge (age)"), u("Âge (age_mois)")}));
  auto* focalisee = qobject_cast<TmChoix*>(QApplication::focusWidget());
  ASSERT_NE(focalisee, nullptr);
  EXPECT_EQ(focalisee->nom(), u("Âge (age_mois)"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  ASSERT_EQ(analyse->variablesCorrelees().size(), 1);
  EXPECT_EQ(analyse->variablesCorrelees().front().id, age_);
  d->close();
}

// The quotas tab lists both zones apart and asks targets for the categories
// of the one clicked; the plan keeps its identifier.
TEST_F(Homonymes, QuotasSurLaVariableChoisie) {
  page_->montrerEtape(1);
  attendre();
  ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "projet-echantillon"));
  auto* echantillon = qobject_cast<EchantillonPage*>(page_->pageOuverte());
  ASSERT_NE(echantillon, nullptr);
  echantillon->choisirOnglet(OngletEchantillon::quotas);
  attendre();
  auto* s = trouver<TmSelecteur>(*echantillon, u("quotas-variable"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(valeurs(s), (QStringList{u("Pas de quotas"), u("Zone (zone)"), u("Zone (zone_r)"), u("Âge")}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(s, u("Zone (zone_r)")));
  ASSERT_TRUE(echantillon->plan().quotas);
  EXPECT_EQ(echantillon->plan().quotas->variable, zoneR_);
  EXPECT_NE(trouver<QWidget>(*echantillon, u("quota-1")), nullptr);
  EXPECT_EQ(trouver<QWidget>(*echantillon, u("quota-N")), nullptr);
}

// The prevalence tab of the indicators: the studied variable clicked gives
// its own categories to count as a case.
TEST_F(Homonymes, IndicateurSurLaVariableChoisie) {
  page_->montrerEtape(3);
  attendre();
  auto* vue = page_->findChild<AnalyseVue*>();
  ASSERT_NE(vue, nullptr);
  vue->choisirOnglet(int(AnalyseVue::libellesOnglets().indexOf(u("Indicateurs"))));
  attendre();
  auto* indicateurs = qobject_cast<IndicateursPage*>(page_->pageOuverte());
  ASSERT_NE(indicateurs, nullptr);
  indicateurs->choisirOnglet(OngletIndicateurs::prevalence);
  attendre();
  auto* s = trouver<TmSelecteur>(*indicateurs, u("etudiee"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(valeurs(s).filter(u("Zone")), (QStringList{u("Zone (zone)"), u("Zone (zone_r)")}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(s, u("Zone (zone)")));
  EXPECT_EQ(indicateurs->etudiees().value(OngletIndicateurs::prevalence), zone_);
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*indicateurs, u("cas"))), (QStringList{u("Nord"), u("Sud"), u("Centre")}));
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(trouver<TmSelecteur>(*indicateurs, u("etudiee")), u("Zone (zone_r)")));
  EXPECT_EQ(indicateurs->etudiees().value(OngletIndicateurs::prevalence), zoneR_);
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*indicateurs, u("cas"))), (QStringList{u("Nord"), u("Sud")}));
  // The breakdown leaves the studied variable out: its namesake is alone there.
  EXPECT_EQ(valeurs(trouver<TmSelecteur>(*indicateurs, u("detail"))),
            (QStringList{u("Aucun détail"), u("Zone"), u("Âge")}));
}

// Qualitative coding's crossing with the profile: its list of case
// attributes tells the zones apart and crosses with the one clicked.
TEST_F(Homonymes, CodageCroiseAvecLAttributChoisi) {
  page_->montrerEtape(3);
  attendre();
  page_->ouvrirCodage();
  attendre();
  CodageEtat* codage = page_->codage();
  ASSERT_NE(codage, nullptr);
  ASSERT_EQ(codage->importerReponses(avis_), 8);
  ASSERT_TRUE(codage->nouveauCode(u("Eau"), std::nullopt, false));
  attendre();
  ASSERT_NO_FATAL_FAILURE(cliquer(*page_, "croiser"));
  QDialog* d = dialogue("dialogue-croisement");
  ASSERT_NE(d, nullptr);
  auto* s = trouver<TmSelecteur>(*d, u("variable"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(valeurs(s), (QStringList{u("Zone (zone)"), u("Zone (zone_r)"), u("Âge")}));
  EXPECT_EQ(s->texteAffiche(), u("Zone (zone)"));
  const auto enTetes = [&] {
    QStringList r;
    for (auto* f : d->findChildren<TmFeuille*>())
      if (f->isVisibleTo(d))
        for (const Bloc& b : f->blocs())
          if (const auto* t = std::get_if<BlocTableau>(&b)) r << t->entetes;
    return r.join(u'|');
  };
  EXPECT_TRUE(enTetes().contains(u("Centre"))) << enTetes().toStdString();
  ASSERT_NO_FATAL_FAILURE(choisirAuClic(s, u("Zone (zone_r)")));
  EXPECT_FALSE(enTetes().contains(u("Centre"))) << enTetes().toStdString();
  EXPECT_TRUE(enTetes().contains(u("Nord"))) << enTetes().toStdString();
  d->reject();
}

}  // namespace
}  // namespace tessamuro

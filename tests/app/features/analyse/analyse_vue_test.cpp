// The analysis screen's frame over real project files: the empty states in
// their order, the tabs, the alerts above and below the result, the busy
// state while the engine works, the shared blocks, adding the groups of a
// clustering, and the screen drawn in the six looks.
#include "features/analyse/analyse_vue.h"
#include "features/analyse/resultat_avance.h"

#include "../../moteur/factice.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_mobile.h"
#include "design/champ.h"
#include "design/composants_collecte.h"
#include "design/formulaire.h"
#include "donnees/donnees.h"
#include "features/donnees/historique_donnees_page.h"
#include "projet_analyse.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QFile>
#include <QThread>

#include "l10n/texte_iu.h"

namespace tessamuro {
namespace {

using essais::ProjetAnalyse;

QStringList alertes(const QWidget& w) {
  QStringList r;
  for (auto* a : w.findChildren<TmAlerte*>())
    if (a->isVisibleTo(&w)) r << a->objectName();
  return r;
}

class VueAnalyse : public ProjetAnalyse {
 protected:
  struct Ouvertures {
    int donnees = 0, codage = 0, indicateurs = 0;
  };

  std::unique_ptr<AnalyseVue> vue(AnalyseEtat& e, Ouvertures& o, bool compact = false) {
    auto v = std::make_unique<AnalyseVue>(
        e, false, compact,
        AnalyseVue::Actions{[&o] { ++o.donnees; }, [&o] { ++o.codage; }, [&o] { ++o.indicateurs; }});
    essais::attendre();
    return v;
  }

  void plan(const QString& json) {
    avec([&](FichierProjet& f) {
      f.enregistrerElement(Json::parse(json.toStdString()), QStringLiteral("plan_echantillon"),
                           QStringLiteral("plan_echantillon"));
    });
  }
};

TEST_F(VueAnalyse, EtatsVidesDansLeurOrdre) {
  essais::Langue fr(QLocale::French);
  Ouvertures o;
  {
    // Responses but no engine.
    DonneesEtat d(chemin_);
    AnalyseEtat e(d, std::nullopt);
    auto v = vue(e, o);
    EXPECT_TRUE(essais::textesVisibles(*v).contains("Le moteur de calcul est introuvable"));
    EXPECT_EQ(essais::trouver<TmOnglets>(*v, "onglets"), nullptr);
  }
  {
    // Variables but no response: no data wins over a missing engine; both
    // buttons act.
    const QString vide = dossier_.filePath(QStringLiteral("vide.tessamuro"));
    FichierProjet f = FichierProjet::creer(vide, QStringLiteral("Vide"));
    f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
    f.fermer();
    DonneesEtat d(vide);
    AnalyseEtat e(d, std::nullopt);
    auto v = vue(e, o);
    EXPECT_TRUE(essais::textesVisibles(*v).contains("Pas encore de données à analyser"));
    EXPECT_FALSE(essais::textesVisibles(*v).contains("Le moteur de calcul est introuvable"));
    essais::trouver<TmBouton>(*v, "voirDonnees")->click();
    essais::trouver<TmBouton>(*v, "codage")->click();
    EXPECT_EQ(o.donnees, 1);
    EXPECT_EQ(o.codage, 1);
  }
  {
    // The project cannot be read: first of all, with a retry.
    DonneesEtat d(chemin_);
    AnalyseEtat e(d, std::nullopt);
    QFile::rename(chemin_, chemin_ + QStringLiteral(".ailleurs"));
    d.relire();
    auto v = vue(e, o);
    EXPECT_TRUE(essais::textesVisibles(*v).contains("Les données n'ont pas pu être lues. Réessayez."));
    QFile::rename(chemin_ + QStringLiteral(".ailleurs"), chemin_);
    essais::trouver<TmBouton>(*v, "reessayer")->click();
    essais::attendre();
    EXPECT_TRUE(essais::textesVisibles(*v).contains("Le moteur de calcul est introuvable"));
  }
}

TEST_F(VueAnalyse, Onglets) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  EXPECT_EQ(AnalyseVue::libellesOnglets().mid(5),
            (QStringList{"Aller plus loin", "Indicateurs", "Codage qualitatif"}));
  EXPECT_EQ(AnalyseVue::libellesOnglets().size(), 8);
  const struct {
    Analyse avant;
    int onglet;
    Analyse apres;
    int selectionne;
  } cas[] = {
      {Analyse::tri, 2, Analyse::moyennes, 2},
      {Analyse::resumer, 5, Analyse::resumer, 5},
      {Analyse::tri, 5, Analyse::expliquer, 5},
      {Analyse::apparies, 0, Analyse::tri, 0},
      {Analyse::groupes, 6, Analyse::groupes, 5},
      {Analyse::fiabilite, 7, Analyse::fiabilite, 4},
  };
  for (const auto& c : cas) {
    e.montrer(c.avant);
    v->choisirOnglet(c.onglet);
    essais::attendre();
    EXPECT_EQ(e.analyse(), c.apres) << c.onglet;
    EXPECT_EQ(essais::trouver<TmOnglets>(*v, "onglets")->index(), c.selectionne) << c.onglet;
  }
  EXPECT_EQ(o.indicateurs, 1);
  EXPECT_EQ(o.codage, 1);
  finir(e);
}

TEST_F(VueAnalyse, MiseEnGardeSaufFiabiliteEtAvertissementNonProbabiliste) {
  essais::Langue fr(QLocale::French);
  plan(QStringLiteral(R"({"technique": "convenance"})"));
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  finir(e);
  essais::attendre();
  EXPECT_EQ(alertes(*v), (QStringList{"nonProbabiliste", "miseEnGarde"}));
  EXPECT_TRUE(essais::trouver<TmAlerte>(*v, "nonProbabiliste")->texte().contains("(De convenance)"));

  e.montrer(Analyse::fiabilite);
  e.basculer(QStringLiteral("items"), note_);
  e.basculer(QStringLiteral("items"), age_);
  finir(e);
  essais::attendre();
  ASSERT_TRUE(e.resultat());
  EXPECT_EQ(alertes(*v), (QStringList{"nonProbabiliste"}));

  e.montrer(Analyse::groupes);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  finir(e);
  essais::attendre();
  EXPECT_EQ(alertes(*v), (QStringList{"nonProbabiliste", "miseEnGarde"}));

  // A refusal of the engine stands alone in place of the result.
  e.montrer(Analyse::resumer);
  e.basculer(QStringLiteral("avancees"), zone_);
  finir(e);
  essais::attendre();
  EXPECT_EQ(e.erreur(), QStringLiteral("melange"));
  EXPECT_EQ(alertes(*v), (QStringList{"nonProbabiliste", "erreurMoteur"}));
}

TEST_F(VueAnalyse, PonderationEchoueeDite) {
  const struct {
    QLocale::Language langue;
    const char* texte;
  } cas[] = {
      {QLocale::French, "Les résultats pondérés n'ont pas pu être calculés : vérifiez que chaque modalité de "
                        "« Zone » a sa part dans la population."},
      {QLocale::English, "Weighted results could not be computed: check that every category of “Zone” has its "
                         "population share."},
  };
  plan(QStringLiteral(R"({"ponderation": {"variable": "%1", "parts": {"1": 0.5, "2": 0.5}}})").arg(zone_));
  for (const auto& c : cas) {
    essais::Langue l(c.langue);
    DonneesEtat d(chemin_);
    AnalyseEtat e(d);
    finir(e);
    Ouvertures o;
    auto v = vue(e, o);
    auto* a = essais::trouver<TmAlerte>(*v, "ponderationEchouee");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texte(), QString::fromUtf8(c.texte));
  }
}

TEST_F(VueAnalyse, OccupePendantLeCalcul) {
  essais::Langue fr(QLocale::French);
  essais::Factice f;
  f.retenir();
  DonneesEtat d(chemin_);
  AnalyseEtat e(d, f.moteur());
  Ouvertures o;
  auto v = vue(e, o);
  while (f.retenus() == 0) QThread::yieldCurrentThread();
  EXPECT_NE(essais::trouver<TmSquelette>(*v, "calculEnCours"), nullptr);
  EXPECT_EQ(essais::trouver<TmAlerte>(*v, "aide"), nullptr);
  // The window answers a tab meanwhile; the hint of an incomplete choice
  // needs no engine.
  v->choisirOnglet(1);
  essais::attendre();
  EXPECT_EQ(e.analyse(), Analyse::croise);
  EXPECT_NE(essais::trouver<TmAlerte>(*v, "aide"), nullptr);
  f.relacher();
  e.montrer(Analyse::tri);
  finir(e);
  essais::attendre();
  EXPECT_EQ(essais::trouver<TmSquelette>(*v, "calculEnCours"), nullptr);
}

TEST_F(VueAnalyse, AjouterLeGroupeAuxDonnees) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  e.montrer(Analyse::groupes);
  e.choisirGroupes(2);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  finir(e);
  essais::attendre();
  auto* ajouter = essais::trouver<TmBouton>(*v, "ajouterGroupe");
  ASSERT_NE(ajouter, nullptr);
  ajouter->click();
  essais::attendre();
  ASSERT_TRUE(e.message());
  EXPECT_EQ(e.message()->texte, QStringLiteral("La variable « groupe » est ajoutée aux données. Elle s'annule depuis "
                                               "l'historique des données."));
  EXPECT_EQ(e.message()->genre, TmGenreAlerte::information);
  const Variable& groupe = d.tableau()->variables().last();
  ASSERT_EQ(groupe.modalites.size(), 2);
  EXPECT_EQ(groupe.modalites[0].libelle, QStringLiteral("Groupe 1"));
  EXPECT_EQ(groupe.modalites[1].libelle, QStringLiteral("Groupe 2"));
  // The message stays above the next computation until closed.
  finir(e);
  essais::attendre();
  auto* message = essais::trouver<TmAlerte>(*v, "message");
  ASSERT_NE(message, nullptr);
  message->boutonFermer()->click();
  essais::attendre();
  EXPECT_FALSE(e.message());
}

TEST_F(VueAnalyse, RegressionMontreeAvecSaReponse) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  e.montrer(Analyse::expliquer);
  e.toucher(var(d, revenu_));
  e.toucher(var(d, age_));
  finir(e);
  essais::attendre();
  auto* avance = essais::trouver<ResultatAvance>(*v, "resultatAvance");
  ASSERT_NE(avance, nullptr);
  const QStringList t = essais::textesVisibles(*avance);
  EXPECT_TRUE(t.contains(QStringLiteral("Régression linéaire")));
  // Income follows age closely in the fixture: the sentence names both.
  EXPECT_TRUE(t.filter(QStringLiteral("quand « Âge » augmente de 1, « Revenu » change en moyenne de +")).size() == 1)
      << t.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(alertes(*v), (QStringList{"liensPasCauses", "miseEnGarde"}));
  // No add-to-data action for anything but a clustering.
  EXPECT_EQ(essais::trouver<TmBouton>(*v, "ajouterGroupe"), nullptr);
}

// A variable picked with the mouse leaves the keyboard in its drop-down;
// the wheel turned next over it scrolls the column and changes nothing: not
// the variable, not the other roles (a new variable to explain would take
// itself out of the explaining ones).
TEST_F(VueAnalyse, LaMoletteApresUnChoixDefileSansChanger) {
  essais::Langue fr(QLocale::French);
  const struct {
    Analyse analyse;
    const char* selecteur;
    const char* role;
    const char* choisi;
  } cas[] = {
      {Analyse::expliquer, "selecteur-reponse", "reponse", "Âge"},
      {Analyse::croise, "selecteur-colonne", "colonne", "Satisfaction"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.selecteur);
    DonneesEtat d(chemin_);
    AnalyseEtat e(d);
    e.montrer(c.analyse);
    if (c.analyse == Analyse::expliquer) {
      e.choisir(QStringLiteral("reponse"), revenu_);
      for (const QString& id : {age_, zone_, sexe_}) e.basculer(QStringLiteral("avancees"), id);
    } else {
      e.choisir(QStringLiteral("ligne"), zone_);
      e.choisir(QStringLiteral("colonne"), sexe_);
    }
    Ouvertures o;
    auto v = vue(e, o);
    v->resize(1280, 560);
    essais::montrerActive(*v);
    finir(e);
    essais::attendre();
    const auto selecteur = [&] { return essais::trouver<TmSelecteur>(*v, c.selecteur); };
    essais::choisirAuClic(selecteur(), QString::fromUtf8(c.choisi));
    finir(e);
    essais::attendre();
    const QString choisi = e.variable(QString::fromUtf8(c.role))->id;
    ASSERT_EQ(choisi, c.analyse == Analyse::expliquer ? age_ : note_);
    const QStringList avancees = [&] {
      QStringList r;
      for (const Variable& x : e.variablesAvancees()) r << x.id;
      return r;
    }();
    ASSERT_NE(selecteur(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), selecteur()->liste());
    QScrollArea* colonne = nullptr;
    for (QWidget* p = selecteur(); p && !colonne; p = p->parentWidget()) colonne = qobject_cast<QScrollArea*>(p);
    ASSERT_NE(colonne, nullptr);
    const int avant = colonne->verticalScrollBar()->value();
    // Down, then up: either way, a field that took the wheel would move to another variable.
    for (const int crans : {-3, 3}) {
      essais::tournerMolette(selecteur()->liste(), crans);
      finir(e);
      essais::attendre();
      EXPECT_EQ(e.variable(QString::fromUtf8(c.role))->id, choisi) << crans;
      QStringList apres;
      for (const Variable& x : e.variablesAvancees()) apres << x.id;
      EXPECT_EQ(apres, avancees) << crans;
      EXPECT_EQ(selecteur()->texteAffiche(), QString::fromUtf8(c.choisi)) << crans;
      if (crans < 0 && colonne->verticalScrollBar()->maximum() > avant)
        EXPECT_GT(colonne->verticalScrollBar()->value(), avant);
    }
  }
}

// A role's picker is one field through the builds its choices cause: chosen
// with the mouse, then with the keys, it keeps the focus and shows each
// choice; a label changed in the data shows in it; another analysis has its
// own candidates.
TEST_F(VueAnalyse, LeSelecteurResteLeMemeChampEntreLesChoix) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::tri);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 700);
  essais::montrerActive(*v);
  finir(e);
  essais::attendre();
  QPointer<TmSelecteur> s = essais::trouver<TmSelecteur>(*v, "selecteur-variable");
  ASSERT_NE(s, nullptr);
  essais::choisirAuClic(s, QStringLiteral("Zone"));
  finir(e);
  essais::attendre();
  ASSERT_EQ(e.variable(QStringLiteral("variable"))->id, zone_);
  ASSERT_EQ(essais::trouver<TmSelecteur>(*v, "selecteur-variable"), s.data());
  EXPECT_EQ(QApplication::focusWidget(), s->liste());
  EXPECT_EQ(s->texteAffiche(), QStringLiteral("Zone"));
  const int zone = s->indexAffiche();

  QTest::keyClick(s->liste(), Qt::Key_Down);
  finir(e);
  essais::attendre();
  ASSERT_EQ(essais::trouver<TmSelecteur>(*v, "selecteur-variable"), s.data());
  EXPECT_EQ(QApplication::focusWidget(), s->liste());
  EXPECT_EQ(s->indexAffiche(), zone + 1);
  EXPECT_EQ(e.variable(QStringLiteral("variable"))->id, e.candidates(QStringLiteral("variable")).at(zone + 1).id);
  EXPECT_EQ(s->texteAffiche(), s->liste()->itemText(zone + 1));

  avec([&](FichierProjet& f) { f.modifierVariable(zone_, QStringLiteral("Zone de résidence"), std::nullopt); });
  d.relire();
  finir(e);
  essais::attendre();
  ASSERT_EQ(essais::trouver<TmSelecteur>(*v, "selecteur-variable"), s.data());
  QStringList noms;
  for (int i = 0; i < s->liste()->count(); ++i) noms << s->liste()->itemText(i);
  EXPECT_TRUE(noms.contains(QStringLiteral("Zone de résidence"))) << noms.join(u',').toStdString();
  EXPECT_FALSE(noms.contains(QStringLiteral("Zone")));

  e.montrer(Analyse::moyennes);
  finir(e);
  essais::attendre();
  EXPECT_TRUE(s.isNull());  // not asked for again: gone with its build
  auto* mesure = essais::trouver<TmSelecteur>(*v, "selecteur-mesure");
  ASSERT_NE(mesure, nullptr);
  EXPECT_EQ(mesure->liste()->count(), e.candidates(QStringLiteral("mesure")).size());
}

TEST(BlocsAnalyse, PhrasesDAbordEnCompact) {
  QWidget* alerte = new TmAlerte(QStringLiteral("a"), TmGenreAlerte::information);
  QWidget* p1 = AnalyseVue::_phrase(QStringLiteral("p1"));
  QWidget* carte = AnalyseVue::_carteTest(QStringLiteral("t"), QStringLiteral("T"), {}, {}, QStringLiteral("dedans"));
  QWidget* p2 = AnalyseVue::_phrase(QStringLiteral("p2"));
  const QList<QWidget*> blocs{alerte, p1, carte, p2};
  EXPECT_EQ(AnalyseVue::ordonner(blocs, false), blocs);
  EXPECT_EQ(AnalyseVue::ordonner(blocs, true), (QList<QWidget*>{p1, p2, alerte, carte}));
  qDeleteAll(blocs);
}

TEST(BlocsAnalyse, TableauLargeDeDixLignes) {
  std::unique_ptr<QWidget> t(AnalyseVue::_tableauLarge(
      {TmColonne{QStringLiteral("Zone")}, TmColonne{QStringLiteral("Effectif"), true}},
      [](int i) { return std::vector<TmCase>{{QString::number(i)}, {QString::number(i * 2)}}; }, 10));
  EXPECT_EQ(t->height(), 450);
  EXPECT_EQ(t->minimumHeight(), 450);
  EXPECT_EQ(t->maximumHeight(), 450);
}

void enregistrer(const QImage& image, const QString& nom) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse");
  QDir().mkpath(dossier);
  const QString chemin = dossier + QLatin1Char('/') + nom + QStringLiteral(".png");
  ASSERT_TRUE(image.save(chemin)) << chemin.toStdString();
}

class RenduAnalyse : public ProjetAnalyse, public ::testing::WithParamInterface<essais::Variante> {};

TEST_P(RenduAnalyse, CadreEnPng) {
  const essais::Variante v = GetParam();
  avec([&](FichierProjet& f) {
    f.enregistrerElement(Json::parse(R"({"technique": "quotas"})"), QStringLiteral("plan_echantillon"),
                         QStringLiteral("plan_echantillon"));
  });
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l10n(langue);
    DonneesEtat d(chemin_);
    AnalyseEtat e(d);
    finir(e);
    e.dire(texteIu("La variable « groupe » est ajoutée aux données.", "The variable “groupe” is added to the data."),
           TmGenreAlerte::information);
    AnalyseVue vue(e, false, v.compact, {});
    vue.resize(v.largeur, 720);
    TmTheme::appliquer(&vue, v.theme());
    vue.show();
    essais::attendre();
    const QImage image = vue.grab().toImage();
    const QString suffixe = QStringLiteral("%1-%2").arg(QString::fromLatin1(v.nom), langue == QLocale::French ? "fr" : "en");
    enregistrer(image, QStringLiteral("cadre-") + suffixe);
    EXPECT_EQ(alertes(vue), (QStringList{"message", "nonProbabiliste", "miseEnGarde"}));
    EXPECT_EQ(essais::trouver<TmVolet>(vue, "variables") != nullptr, !v.compact);

    // The empty state without an engine.
    AnalyseEtat sans(d, std::nullopt);
    AnalyseVue vide(sans, false, v.compact, {});
    vide.resize(v.largeur, 720);
    TmTheme::appliquer(&vide, v.theme());
    vide.show();
    essais::attendre();
    enregistrer(vide.grab().toImage(), QStringLiteral("sans-moteur-") + suffixe);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RenduAnalyse, essais::variantesRendu(1280), essais::nomVariante);

// The working screen with a cross table, at the widths of a desktop window:
// the panel keeps its 280 and the results take the rest.
class RenduLargeurs : public ProjetAnalyse, public ::testing::WithParamInterface<int> {};

TEST_P(RenduLargeurs, TableauCroiseEnPng) {
  const int largeur = GetParam();
  const std::pair<const char*, TmTheme (*)()> themes[] = {{"clair", &TmTheme::clair}, {"sombre", &TmTheme::sombre}};
  for (const auto& [nom, theme] : themes)
    for (const auto langue : {QLocale::French, QLocale::English}) {
      essais::Langue l10n(langue);
      DonneesEtat d(chemin_);
      AnalyseEtat e(d);
      e.montrer(Analyse::croise);
      e.choisir(QStringLiteral("ligne"), zone_);
      e.choisir(QStringLiteral("colonne"), sexe_);
      finir(e);
      AnalyseVue vue(e, false, false, {});
      vue.resize(largeur, 720);
      TmTheme::appliquer(&vue, theme());
      vue.show();
      essais::attendre();
      enregistrer(vue.grab().toImage(), QStringLiteral("croise-%1-%2-%3")
                                            .arg(largeur)
                                            .arg(QString::fromLatin1(nom), langue == QLocale::French ? "fr" : "en"));
      auto* volet = essais::trouver<TmVolet>(vue, "variables");
      ASSERT_NE(volet, nullptr);
      EXPECT_EQ(volet->geometry(), QRect(0, 0, 280, 720));
      auto* choix = essais::trouver<QWidget>(vue, "choix");
      ASSERT_NE(choix, nullptr);
      EXPECT_GE(choix->mapTo(&vue, QPoint(0, 0)).x(), 280);
    }
}

INSTANTIATE_TEST_SUITE_P(Largeurs, RenduLargeurs, ::testing::Values(1024, 1280, 1920));

// Typed key by key into the search field of the variable panel, as a person
// types, each letter rebuilding the screen: the field keeps the focus and the
// caret, so the whole word is kept and the list follows it.
TEST_F(VueAnalyse, RechercheDeVariableGardeChaqueLettre) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 720);
  v->show();
  finir(e);
  essais::attendre();
  auto* champ = essais::trouver<TmChamp>(*v, "recherche");
  ASSERT_NE(champ, nullptr);
  auto* editeur = qobject_cast<QLineEdit*>(champ->editeur());
  ASSERT_NE(editeur, nullptr);
  QTest::mouseClick(editeur, Qt::LeftButton);
  ASSERT_TRUE(editeur->hasFocus());
  for (const char c : std::string("rev")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    QTest::qWait(150);
  }
  EXPECT_EQ(e.recherche(), QStringLiteral("rev"));
  EXPECT_EQ(QApplication::focusWidget(), editeur);
  EXPECT_EQ(editeur->text(), QStringLiteral("rev"));
  EXPECT_EQ(editeur->cursorPosition(), 3);
  QStringList lignes;
  for (auto* l : v->findChildren<TmLigneVariable*>())
    if (l->isVisibleTo(v.get())) lignes << l->nom();
  EXPECT_EQ(lignes, QStringList{"Revenu"});
  finir(e);
}

// The tick dialog stays open while ticks rebuild the screen under it: ticks
// given one after the other, quickly or not, all count; "Terminé" closes it.
TEST_F(VueAnalyse, DialogueDesVariablesResteOuvertEntreLesCoches) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::fiabilite);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 720);
  v->show();
  finir(e);
  essais::attendre();
  auto* bouton = essais::trouver<TmBouton>(*v, "choisirVariables");
  ASSERT_NE(bouton, nullptr);
  QTest::mouseClick(bouton, Qt::LeftButton);
  essais::attendre();
  QDialog* dialogue = nullptr;
  for (auto* x : v->window()->findChildren<QDialog*>(QStringLiteral("dialogueVariables")))
    if (x->isVisible()) dialogue = x;
  ASSERT_NE(dialogue, nullptr);
  const auto ligne = [&](const QString& nom) -> TmChoix* {
    for (auto* x : dialogue->findChildren<TmChoix*>())
      if (x->isVisible() && x->nom() == nom) return x;
    return nullptr;
  };
  const struct {
    const char* nom;
    int attente;  // ms before the next tick
  } coches[] = {{"Âge", 300}, {"Revenu", 30}, {"Satisfaction", 300}};
  for (const auto& c : coches) {
    TmChoix* x = ligne(QString::fromUtf8(c.nom));
    ASSERT_NE(x, nullptr) << c.nom;
    QTest::mouseClick(x, Qt::LeftButton);
    QTest::qWait(c.attente);
    ASSERT_TRUE(dialogue->isVisible()) << c.nom;
  }
  finir(e);
  EXPECT_EQ(e.items(), (QStringList{age_, revenu_, note_}));
  for (const char* nom : {"Âge", "Revenu", "Satisfaction"}) EXPECT_TRUE(ligne(QString::fromUtf8(nom))->parametres().choisi);
  // The dialog may be gone once closed: watched through a guard.
  QPointer<QDialog> garde(dialogue);
  QTest::mouseClick(essais::trouver<TmBouton>(*dialogue, "termine"), Qt::LeftButton);
  essais::attendre();
  EXPECT_TRUE(!garde || !garde->isVisible());
  finir(e);
}

// "Variable added" says nothing true once that addition is undone from the
// data history: the screen's message goes with that undo, and only with it.
TEST_F(VueAnalyse, LeMessageDeLAjoutPartAvecSonAnnulation) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  d.operer([](Donnees& donnees) { return donnees.calculer(QStringLiteral("age * 2"), QStringLiteral("double"), {}, {}); });
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 720);
  v->show();
  e.montrer(Analyse::groupes);
  e.choisirGroupes(2);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  finir(e);
  essais::attendre();
  auto* ajouter = essais::trouver<TmBouton>(*v, "ajouterGroupe");
  ASSERT_NE(ajouter, nullptr);
  QTest::mouseClick(ajouter, Qt::LeftButton);
  finir(e);
  essais::attendre();
  ASSERT_NE(essais::trouver<TmAlerte>(*v, "message"), nullptr);

  HistoriqueDonneesPage historique(d);
  historique.resize(1280, 720);
  historique.show();
  essais::attendre();
  const auto annuler = [&](const QString& phrase) {
    for (auto* b : historique.findChildren<TmBouton*>(QStringLiteral("annuler")))
      if (b->isVisible() && b->accessibleName().endsWith(phrase)) {
        QTest::mouseClick(b, Qt::LeftButton);
        finir(e);
        essais::attendre();
        return true;
      }
    return false;
  };
  // Another change undone: the group variable is still there, and so is the message.
  ASSERT_TRUE(annuler(QStringLiteral("Variable calculée : double")));
  EXPECT_TRUE(e.message());
  EXPECT_NE(essais::trouver<TmAlerte>(*v, "message"), nullptr);
  // The group variable undone: its message is gone from the state and the screen.
  ASSERT_TRUE(annuler(QStringLiteral("Recodage : groupe")));
  for (const Variable& x : d.tableau()->variables()) EXPECT_NE(x.nom, QStringLiteral("groupe"));
  EXPECT_FALSE(e.message());
  EXPECT_EQ(essais::trouver<TmAlerte>(*v, "message"), nullptr);
}

// The cross table's column, scrolled with the wheel, then rebuilt by a change:
// the column stays at its offset, and the control that made the change keeps
// the focus, so that the next key acts on it again.
TEST_F(VueAnalyse, LaColonneGardeSonDefilementEtSonFocus) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::croise);
  e.choisir(QStringLiteral("ligne"), zone_);
  e.choisir(QStringLiteral("colonne"), sexe_);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 560);
  v->show();
  finir(e);
  essais::attendre();
  const auto colonne = [&]() -> QScrollArea* {
    for (auto* z : v->findChildren<QScrollArea*>())
      if (z->isVisibleTo(v.get()) && z->widget() && z->widget()->findChild<QWidget*>(QStringLiteral("choix")))
        return z;
    return nullptr;
  };
  const auto interrupteur = [&](const QString& libelle) -> TmChoix* {
    for (auto* x : essais::trouver<QWidget>(*v, "vuesCroise")->findChildren<TmChoix*>())
      if (x->isVisible() && x->nom() == libelle) return x;
    return nullptr;
  };
  ASSERT_NE(colonne(), nullptr);
  ASSERT_GT(colonne()->verticalScrollBar()->maximum(), 120);
  // Two notches of the wheel over the results.
  QWidget* surface = colonne()->viewport();
  const QPoint centre = surface->rect().center();
  for (int i = 0; i < 2; ++i) {
    QWheelEvent roulette(centre, surface->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &roulette);
    QTest::qWait(50);
  }
  const int decale = colonne()->verticalScrollBar()->value();
  ASSERT_GT(decale, 0);

  // A click on a view, then the space bar on it: each rebuilds the column.
  TmChoix* enColonne = interrupteur(QStringLiteral("% en colonne"));
  ASSERT_NE(enColonne, nullptr);
  QTest::mouseClick(enColonne, Qt::LeftButton);
  essais::attendre();
  EXPECT_TRUE(e.vues().contains(VueCroise::enColonne));
  EXPECT_EQ(colonne()->verticalScrollBar()->value(), decale);
  ASSERT_NE(interrupteur(QStringLiteral("% en colonne")), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), interrupteur(QStringLiteral("% en colonne")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  essais::attendre();
  EXPECT_FALSE(e.vues().contains(VueCroise::enColonne));
  EXPECT_EQ(QApplication::focusWidget(), interrupteur(QStringLiteral("% en colonne")));
  EXPECT_EQ(colonne()->verticalScrollBar()->value(), decale);

  // Letters typed in the panel's search rebuild the column too; it stays put.
  auto* champ = essais::trouver<TmChamp>(*v, "recherche");
  QTest::mouseClick(champ->editeur(), Qt::LeftButton);
  for (const char c : std::string("se")) {
    QTest::keyClick(QApplication::focusWidget(), c);
    QTest::qWait(100);
  }
  EXPECT_EQ(e.recherche(), QStringLiteral("se"));
  EXPECT_EQ(QApplication::focusWidget(), champ->editeur());
  EXPECT_EQ(colonne()->verticalScrollBar()->value(), decale);
  finir(e);
}

// In the variable panel, the row reached with the keyboard and touched with
// the space bar keeps the focus through the rebuild it causes; the panel
// keeps its own scroll offset.
TEST_F(VueAnalyse, LeVoletGardeLaLigneTouchee) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::correlations);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 300);
  v->show();
  finir(e);
  essais::attendre();
  auto* volet = essais::trouver<TmVolet>(*v, "variables");
  ASSERT_NE(volet, nullptr);
  auto* zone = volet->findChild<QScrollArea*>();
  ASSERT_NE(zone, nullptr);
  ASSERT_GT(zone->verticalScrollBar()->maximum(), 0);
  const auto ligne = [&](const QString& nom) -> TmLigneVariable* {
    for (auto* l : volet->findChildren<TmLigneVariable*>())
      if (l->isVisible() && l->nom() == nom) return l;
    return nullptr;
  };
  QTest::mouseClick(ligne(QStringLiteral("Âge")), Qt::LeftButton);
  finir(e);
  essais::attendre();
  ASSERT_EQ(e.correlees(), QStringList{age_});
  zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
  const int decale = zone->verticalScrollBar()->value();
  ASSERT_EQ(QApplication::focusWidget(), ligne(QStringLiteral("Âge")));
  // Tab to the next row, then the space bar: income joins the correlations.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ligne(QStringLiteral("Revenu")));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  finir(e);
  essais::attendre();
  EXPECT_EQ(e.correlees(), (QStringList{age_, revenu_}));
  EXPECT_EQ(QApplication::focusWidget(), ligne(QStringLiteral("Revenu")));
  EXPECT_EQ(zone->verticalScrollBar()->value(), decale);
  // The next row is one Tab away, as before the rebuild.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), ligne(QStringLiteral("Satisfaction")));
  finir(e);
}

// The tick dialog used from the keyboard, scrolled: each row ticked with the
// space bar keeps the focus through the rebuild of the rows, the rows keep
// their offset, and Tab goes on to the next row.
TEST_F(VueAnalyse, DialogueDesVariablesAuClavier) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::fiabilite);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 260);
  v->show();
  finir(e);
  essais::attendre();
  QTest::mouseClick(essais::trouver<TmBouton>(*v, "choisirVariables"), Qt::LeftButton);
  essais::attendre();
  QDialog* dialogue = nullptr;
  for (auto* x : v->window()->findChildren<QDialog*>(QStringLiteral("dialogueVariables")))
    if (x->isVisible()) dialogue = x;
  ASSERT_NE(dialogue, nullptr);
  auto* zone = dialogue->findChild<QScrollArea*>();
  ASSERT_NE(zone, nullptr);
  ASSERT_GT(zone->verticalScrollBar()->maximum(), 0);
  const auto ligne = [&](const QString& nom) -> TmChoix* {
    for (auto* x : dialogue->findChildren<TmChoix*>())
      if (x->isVisible() && x->nom() == nom) return x;
    return nullptr;
  };
  zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
  const int decale = zone->verticalScrollBar()->value();
  ligne(QStringLiteral("Revenu"))->setFocus(Qt::TabFocusReason);
  for (const char* nom : {"Revenu", "Satisfaction"}) {
    ASSERT_EQ(QApplication::focusWidget(), ligne(QString::fromUtf8(nom))) << nom;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::qWait(60);
    EXPECT_EQ(QApplication::focusWidget(), ligne(QString::fromUtf8(nom))) << nom;
    EXPECT_TRUE(ligne(QString::fromUtf8(nom))->parametres().choisi) << nom;
    EXPECT_EQ(zone->verticalScrollBar()->value(), decale) << nom;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  finir(e);
  EXPECT_EQ(e.items(), (QStringList{revenu_, note_}));
  dialogue->close();
  essais::attendre();
}

// The groups added from the bottom of a long clustering result: the message
// that says so comes into sight above the choices, instead of standing out
// of view while the result moves down under the pointer.
TEST_F(VueAnalyse, LeMessageDeLAjoutSeVoit) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  e.montrer(Analyse::groupes);
  e.choisirGroupes(2);
  e.basculer(QStringLiteral("avancees"), age_);
  e.basculer(QStringLiteral("avancees"), revenu_);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1280, 600);
  v->show();
  finir(e);
  essais::attendre();
  const auto colonne = [&]() -> QScrollArea* {
    for (auto* z : v->findChildren<QScrollArea*>())
      if (z->isVisibleTo(v.get()) && z->widget() && z->widget()->findChild<QWidget*>(QStringLiteral("choix")))
        return z;
    return nullptr;
  };
  ASSERT_NE(colonne(), nullptr);
  QWidget* surface = colonne()->viewport();
  const QPoint centre = surface->rect().center();
  for (int i = 0; i < 20; ++i) {
    QWheelEvent roulette(centre, surface->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &roulette);
  }
  essais::attendre();
  ASSERT_EQ(colonne()->verticalScrollBar()->value(), colonne()->verticalScrollBar()->maximum());
  auto* ajouter = essais::trouver<TmBouton>(*v, "ajouterGroupe");
  ASSERT_NE(ajouter, nullptr);
  QTest::mouseClick(ajouter, Qt::LeftButton);
  finir(e);
  essais::attendre();
  auto* message = essais::trouver<TmAlerte>(*v, "message");
  ASSERT_NE(message, nullptr);
  const QRect place(message->mapTo(colonne()->viewport(), QPoint(0, 0)), message->size());
  EXPECT_TRUE(colonne()->viewport()->rect().contains(place))
      << place.y() << " in " << colonne()->viewport()->height();
  // The keyboard is on the message: a second space does not add a second group.
  EXPECT_EQ(QApplication::focusWidget(), message->boutonFermer());
}

// At a width where the analysis tabs don't fit, the person scrolls the strip
// with its arrow, then clicks a tab in sight: the screen is built again for
// that analysis, and the strip stays where it was scrolled to, so the tab
// clicked is still under the pointer and a second click there hits it again.
// The window made narrower, then wider again: the arrow shows whenever a
// tab is cut, and goes once they all fit, without any other step visited;
// the analysis tabs and the guided questions of the simple layout alike.
TEST_F(VueAnalyse, LaFlecheDesOngletsSuitLaLargeurDeLaFenetre) {
  essais::Langue fr(QLocale::French);
  for (const bool simple : {false, true}) {
    SCOPED_TRACE(simple ? "simple" : "standard");
    DonneesEtat d(chemin_);
    AnalyseEtat e(d);
    Ouvertures o;
    auto v = std::make_unique<AnalyseVue>(
        e, simple, false,
        AnalyseVue::Actions{[&o] { ++o.donnees; }, [&o] { ++o.codage; }, [&o] { ++o.indicateurs; }});
    v->resize(1920, 900);
    essais::montrerActive(*v);
    finir(e);
    essais::attendre();
    const auto bande = [&] { return essais::trouver<TmOnglets>(*v, simple ? "reponses" : "onglets"); };
    ASSERT_NE(bande(), nullptr);
    const auto tousEntiers = [&] {
      QWidget* vue = bande()->defilement()->viewport();
      for (QAbstractButton* onglet : bande()->onglets())
        if (!vue->rect().contains(QRect(onglet->mapTo(vue, QPoint(0, 0)), onglet->size()))) return false;
      return true;
    };
    ASSERT_TRUE(tousEntiers());
    EXPECT_FALSE(bande()->flecheSuivante()->isVisible());
    // An arrow seen: shown, of its size, inside the strip, beside the tabs' place.
    const auto vue = [&](QWidget* fleche) {
      return fleche->isVisible() && fleche->width() == fleche->sizeHint().width() &&
             bande()->rect().contains(fleche->geometry()) &&
             !fleche->geometry().intersects(bande()->defilement()->geometry());
    };
    for (const int largeur : {1024, 1920, 1100, 1024, 760}) {
      SCOPED_TRACE(largeur);
      v->resize(largeur, 900);
      essais::attendre();
      EXPECT_EQ(vue(bande()->flecheSuivante()) || vue(bande()->flechePrecedente()), !tousEntiers());
      if (largeur <= 1024) EXPECT_TRUE(vue(bande()->flecheSuivante()));
    }
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/analyse");
    QDir().mkpath(dossier);
    v->resize(1024, 700);
    essais::attendre();
    EXPECT_TRUE(v->grab().save(dossier + (simple ? "/onglets-1024-simple.png" : "/onglets-1024.png")));
  }
}

TEST_F(VueAnalyse, LesOngletsGardentLeurDefilement) {
  essais::Langue fr(QLocale::French);
  DonneesEtat d(chemin_);
  AnalyseEtat e(d);
  Ouvertures o;
  auto v = vue(e, o);
  v->resize(1024, 640);
  v->show();
  essais::attendre();
  const auto bande = [&] { return essais::trouver<TmOnglets>(*v, "onglets"); };
  const auto dansLaFenetre = [&](int i) {
    QWidget* onglet = bande()->onglets()[i];
    return QRect(onglet->mapTo(v.get(), QPoint(0, 0)), onglet->size());
  };
  const auto entier = [&](int i) {
    QWidget* vue = bande()->defilement()->viewport();
    QWidget* onglet = bande()->onglets()[i];
    return vue->rect().contains(QRect(onglet->mapTo(vue, QPoint(0, 0)), onglet->size()));
  };
  ASSERT_TRUE(bande()->flecheSuivante()->isVisible());
  int coupe = 0;
  while (entier(coupe)) ++coupe;
  QTest::mouseClick(bande()->flecheSuivante(), Qt::LeftButton);
  essais::attendre();
  ASSERT_TRUE(entier(coupe));
  ASSERT_GT(bande()->defilement()->horizontalScrollBar()->value(), 0);
  const int plusLoin = int(AnalyseVue::libellesOnglets().indexOf("Aller plus loin"));
  ASSERT_LE(coupe, plusLoin);
  const auto analyseDe = [&](int onglet) { return onglet < plusLoin ? Analyse(onglet) : Analyse::expliquer; };

  // The tab the arrow brought into sight, then the one before it, both whole.
  for (const int clique : {coupe, coupe - 1}) {
    ASSERT_TRUE(entier(clique)) << clique;
    const QRect avant = dansLaFenetre(clique);
    const QPoint point = avant.center();
    QTest::mouseClick(bande()->onglets()[clique], Qt::LeftButton, {}, bande()->onglets()[clique]->rect().center());
    essais::attendre();
    EXPECT_EQ(e.analyse(), analyseDe(clique)) << clique;
    EXPECT_EQ(bande()->index(), clique);
    EXPECT_EQ(dansLaFenetre(clique), avant) << clique;
    EXPECT_TRUE(entier(clique)) << clique;

    // A second click at the same point lands on the same tab.
    QWidget* sous = v->childAt(point);
    EXPECT_EQ(sous, bande()->onglets()[clique]) << clique;
    if (!sous) continue;
    QTest::mouseClick(sous, Qt::LeftButton, {}, sous->mapFrom(v.get(), point));
    essais::attendre();
    EXPECT_EQ(e.analyse(), analyseDe(clique)) << clique;
    EXPECT_EQ(bande()->index(), clique);
    EXPECT_EQ(dansLaFenetre(clique), avant) << clique;
  }
  finir(e);
}

}  // namespace
}  // namespace tessamuro

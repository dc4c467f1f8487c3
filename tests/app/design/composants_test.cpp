// Behaviours of the core components that screens rely on.
#include "design/composants.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>

namespace tessamuro {
namespace {

// A themed window holding the component under test.
class Fenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    TmTheme::appliquer(&fenetre, TmTheme::clair());
    fenetre.resize(1000, 800);
    fenetre.show();
  }
  void compacte(const TmTheme& base = TmTheme::clair()) { TmTheme::appliquer(&fenetre, TmTheme::mobile(base)); }
  template <class W>
  W* poser(W* w, int largeur = 400) {
    w->setParent(&fenetre);
    w->resize(largeur, w->sizeHint().height());
    w->show();
    TmTheme::appliquer(&fenetre, TmTheme::de(&fenetre));
    return w;
  }
  QWidget fenetre;
};

TEST_F(Fenetre, BoutonSansActionInactifEtMuet) {
  auto* b = poser(new TmBouton("Valider", TmGenreBouton::principal));
  EXPECT_FALSE(b->isEnabled());
  QTest::mouseClick(b, Qt::LeftButton);  // nothing to call, nothing happens

  int appels = 0;
  b->setAction([&] { ++appels; });
  EXPECT_TRUE(b->isEnabled());
  QTest::mouseClick(b, Qt::LeftButton);
  b->setFocus(Qt::TabFocusReason);
  QTest::keyClick(b, Qt::Key_Space);
  EXPECT_EQ(appels, 2);
  EXPECT_EQ(b->sizeHint().height(), 48);
  b->setGrand(true);
  EXPECT_EQ(b->sizeHint().height(), 56);
}

TEST_F(Fenetre, BoutonPleineLargeurCentreSonTexte) {
  auto* b = new TmBouton("OK", TmGenreBouton::principal);
  b->setPleineLargeur(true);
  b->setIcone("check_rounded");
  poser(b, 600);
  const int gauche = b->zoneIcone().left();
  const int droite = b->width() - b->zoneTexte().right() - 1;
  EXPECT_LE(std::abs(gauche - droite), 2);
  EXPECT_EQ(b->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

TEST_F(Fenetre, BoutonTropLongCoupeLeTexteEtGardeLIcone) {
  auto* b = new TmBouton("Exporter toutes les réponses au format tableur", TmGenreBouton::secondaire);
  b->setIcone("download_rounded");
  b->setAction([] {});
  poser(b, 160);
  EXPECT_TRUE(b->texteAffiche().endsWith(u'…')) << b->texteAffiche().toStdString();
  EXPECT_EQ(b->zoneIcone().size(), QSize(20, 20));
  EXPECT_GE(b->zoneIcone().left(), 16);
  EXPECT_LE(b->zoneTexte().right(), b->width() - 16);
}

// Texts are measured once and their measures kept; a larger reading size
// measures them again, and going back gives the first lines again.
TEST_F(Fenetre, TextesMesuresSuiventLaTailleDeLecture) {
  auto* texte = poser(new TmTexte("Étape 1 sur 5 : Questionnaire", TmTypo::corpsFort, TmCouleur::onSurface));
  auto* etiquette = poser(new TmEtiquette("Sur cet appareil", TmGenreEtiquette::neutre));
  const int largeurTexte = texte->sizeHint().width() + 24;
  const int largeurEtiquette = etiquette->sizeHint().width();
  texte->resize(largeurTexte, texte->heightForWidth(largeurTexte));
  etiquette->resize(largeurEtiquette, etiquette->heightForWidth(largeurEtiquette));
  const int hauteurTexte = texte->height(), hauteurEtiquette = etiquette->height();
  ASSERT_EQ(texte->lignesAffichees(), QStringList{"Étape 1 sur 5 : Questionnaire"});
  ASSERT_EQ(etiquette->texteAffiche(), "Sur cet appareil");

  TmTypo::definirLecture(2.0, false);
  EXPECT_GT(texte->heightForWidth(largeurTexte), hauteurTexte * 3 / 2);
  EXPECT_GT(etiquette->heightForWidth(largeurEtiquette), hauteurEtiquette * 3 / 2);
  EXPECT_GT(etiquette->sizeHint().width(), largeurEtiquette * 3 / 2);
  texte->resize(largeurTexte, texte->heightForWidth(largeurTexte));
  etiquette->resize(largeurEtiquette, etiquette->heightForWidth(largeurEtiquette));
  EXPECT_GT(texte->lignesAffichees().size(), 1);
  EXPECT_TRUE(etiquette->texteAffiche().contains(u'\n')) << etiquette->texteAffiche().toStdString();

  TmTypo::definirLecture(1.0, false);
  EXPECT_EQ(texte->heightForWidth(largeurTexte), hauteurTexte);
  EXPECT_EQ(etiquette->heightForWidth(largeurEtiquette), hauteurEtiquette);
  EXPECT_EQ(etiquette->sizeHint().width(), largeurEtiquette);
  texte->resize(largeurTexte, hauteurTexte);
  EXPECT_EQ(texte->lignesAffichees(), QStringList{"Étape 1 sur 5 : Questionnaire"});
}

TEST_F(Fenetre, BoutonIconeNommePourLesLecteursDEcran) {
  auto* b = poser(new TmBoutonIcone("close_rounded", "Fermer"));
  EXPECT_EQ(b->toolTip(), "Fermer");
  EXPECT_EQ(b->sizeHint(), QSize(48, 48));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text(QAccessible::Name), "Fermer");
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_TRUE(a->state().disabled);
}

TEST(Carte, PrioriteDesBordures) {
  struct Cas {
    bool selectionnee;
    TmStatut statut;
    bool compact;
    std::optional<TmBordure> attendue;
  };
  const TmBordure primaire{2, TmCouleur::primary}, succes{2, TmCouleur::succes},
      avertissement{2, TmCouleur::avertissement}, fine{1, TmCouleur::outlineVariant};
  for (const Cas& c : {Cas{true, TmStatut::fini, false, primaire}, Cas{true, TmStatut::enCours, true, primaire},
                       Cas{false, TmStatut::fini, false, succes}, Cas{false, TmStatut::fini, true, succes},
                       Cas{false, TmStatut::enCours, false, avertissement}, Cas{false, TmStatut::aucun, false, fine},
                       Cas{false, TmStatut::aucun, true, std::nullopt}}) {
    EXPECT_EQ(TmCarte::bordurePour(c.selectionnee, c.statut, c.compact), c.attendue)
        << c.selectionnee << " " << int(c.statut) << " " << c.compact;
  }
}

TEST_F(Fenetre, CarteSelectionneeEtFinieGardeLeFondTeinte) {
  auto* carte = new TmCarte(new QWidget);
  carte->setSelectionnee(true);
  carte->setStatut(TmStatut::fini);
  poser(carte, 200);
  carte->resize(200, 100);
  const QColor fond = carte->fond();
  // succes (177A4C) at 24/255 over white, flattened.
  EXPECT_EQ(fond, QColor(0xE9, 0xF2, 0xEE));
  const QImage image = carte->grab().toImage();
  EXPECT_EQ(image.pixelColor(100, 50), fond);
  EXPECT_EQ(image.pixelColor(100, 0), TmTheme::clair().schema().primary);
}

TEST_F(Fenetre, CarteCompacteSansBordureOmbreSeulementEnClair) {
  auto* carte = poser(new TmCarte(new QWidget));
  compacte();
  EXPECT_FALSE(carte->bordure());
  EXPECT_EQ(carte->rayon(), 22);
  EXPECT_TRUE(carte->ombre());
  EXPECT_TRUE(carte->graphicsEffect());
  compacte(TmTheme::sombre());
  EXPECT_FALSE(carte->bordure());
  EXPECT_FALSE(carte->ombre());
  EXPECT_FALSE(carte->graphicsEffect());
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  EXPECT_FALSE(carte->ombre());
  EXPECT_EQ(carte->rayon(), 14);
}

TEST_F(Fenetre, CarteTappableEstUnBoutonNomme) {
  int appels = 0;
  auto* carte = new TmCarte(new QWidget);
  carte->setAction([&] { ++appels; });
  carte->setNom("Ouvrir l'enquête");
  poser(carte);
  QTest::mouseClick(carte, Qt::LeftButton);
  carte->setFocus(Qt::TabFocusReason);
  QTest::keyClick(carte, Qt::Key_Return);
  EXPECT_EQ(appels, 2);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(carte);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::Button);
  EXPECT_EQ(a->text(QAccessible::Name), "Ouvrir l'enquête");
  EXPECT_TRUE(a->actionInterface());
  a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(appels, 3);
}

TEST(Progression, ValeurBorneeEtCouleurDuSucces) {
  struct Cas {
    double valeur, dessinee;
    TmCouleur couleur;
  };
  for (const Cas& c : {Cas{1.3, 1.0, TmCouleur::succes}, Cas{-0.2, 0.0, TmCouleur::primary},
                       Cas{0.999, 0.999, TmCouleur::primary}, Cas{1.0, 1.0, TmCouleur::succes},
                       Cas{std::numeric_limits<double>::quiet_NaN(), 0.0, TmCouleur::primary}}) {
    TmProgression p(c.valeur);
    EXPECT_DOUBLE_EQ(p.valeur(), c.dessinee) << c.valeur;
    EXPECT_EQ(p.couleurRemplie(), c.couleur) << c.valeur;
  }
}

TEST_F(Fenetre, ProgressionPleineDessineeEnSucces) {
  auto* p = poser(new TmProgression(1.3), 200);
  p->resize(200, 8);
  const QImage image = p->grab().toImage();
  EXPECT_EQ(image.pixelColor(190, 4), TmEtats::clair().succes);
  p->setValeur(-0.2);
  EXPECT_EQ(p->grab().toImage().pixelColor(100, 4), TmTheme::clair().schema().surfaceContainer);
}

TEST(Pas, SegmentsRemplis) {
  TmPas vide(0, "Étapes");
  TmPas trop(7, "Étapes");
  TmPas trois(3, "Étapes");
  for (int i = 1; i <= TmPas::segments; ++i) {
    EXPECT_FALSE(vide.segmentRempli(i));
    EXPECT_TRUE(trop.segmentRempli(i));
    EXPECT_EQ(trois.segmentRempli(i), i <= 3);
  }
}

TEST(Etiquette, CouleursParGenre) {
  using P = std::pair<TmCouleur, TmCouleur>;
  EXPECT_EQ(TmEtiquette::couleursDe(TmGenreEtiquette::marque),
            P(TmCouleur::primaryContainer, TmCouleur::onPrimaryContainer));
  EXPECT_EQ(TmEtiquette::couleursDe(TmGenreEtiquette::succes), P(TmCouleur::surfaceContainer, TmCouleur::succes));
  EXPECT_EQ(texteDe(TmGenreBouton::danger), "TmGenreBouton.danger");
  EXPECT_EQ(texteDe(TmTri::decroissant), "TmTri.decroissant");
}

// ---------------------------------------------------------------------------
// TmChamp

TEST_F(Fenetre, ChampMultiligneGranditPuisDefile) {
  TmControleurTexte controleur;
  auto* champ = new TmChamp("Notes", &controleur);
  champ->setLignes(3);
  poser(champ, 400);
  auto* zone = qobject_cast<QPlainTextEdit*>(champ->editeur());
  ASSERT_TRUE(zone);
  EXPECT_EQ(champ->lignesVisibles(), 3);
  const int hauteurDepart = zone->height();

  QStringList lignes;
  for (int i = 1; i <= 5; ++i) lignes << QStringLiteral("ligne %1").arg(i);
  controleur.setTexte(lignes.join(u'\n'));
  EXPECT_EQ(champ->lignesVisibles(), 5);
  EXPECT_GT(zone->height(), hauteurDepart);

  for (int i = 6; i <= 20; ++i) lignes << QStringLiteral("ligne %1").arg(i);
  controleur.setTexte(lignes.join(u'\n'));
  EXPECT_EQ(champ->lignesVisibles(), 9);
  QApplication::processEvents();
  EXPECT_GT(zone->verticalScrollBar()->maximum(), 0);
}

TEST_F(Fenetre, ChampDUneLigneNeRevientJamaisALaLigne) {
  TmControleurTexte controleur;
  auto* champ = poser(new TmChamp("Nom", &controleur));
  EXPECT_TRUE(qobject_cast<QLineEdit*>(champ->editeur()));
  EXPECT_EQ(champ->clavier(), TmClavier::ligne);
  controleur.setTexte(QString(300, u'x'));
  EXPECT_EQ(champ->lignesVisibles(), 1);
}

TEST(Champ, ClavierPremiereRegleQuiSApplique) {
  struct Cas {
    bool courriel, nombre;
    int lignes;
    TmClavier attendu;
  };
  for (const Cas& c : {Cas{true, true, 1, TmClavier::courriel}, Cas{false, true, 3, TmClavier::nombre},
                       Cas{false, false, 1, TmClavier::ligne}, Cas{false, false, 2, TmClavier::multiligne}}) {
    TmControleurTexte controleur;
    TmChamp champ("Champ", &controleur);
    champ.setCourriel(c.courriel);
    champ.setNombre(c.nombre);
    champ.setLignes(c.lignes);
    EXPECT_EQ(champ.clavier(), c.attendu);
  }
  TmControleurTexte controleur;
  TmChamp champ("Courriel", &controleur);
  champ.setCourriel(true);
  champ.setNombre(true);
  EXPECT_TRUE(champ.editeur()->inputMethodHints() & Qt::ImhEmailCharactersOnly);
  EXPECT_TRUE(champ.editeur()->inputMethodHints() & Qt::ImhNoPredictiveText);
}

TEST_F(Fenetre, ChampEnErreurBordureAuReposEtAuFocus) {
  TmControleurTexte controleur;
  auto* champ = poser(new TmChamp("Courriel", &controleur));
  using B = std::pair<int, TmCouleur>;
  EXPECT_EQ(champ->bordure(), B(1, TmCouleur::outline));
  fenetre.activateWindow();
  champ->editeur()->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(champ->editeur()->hasFocus());
  EXPECT_EQ(champ->bordure(), B(2, TmCouleur::primary));
  champ->setErreur("Adresse incomplète. Elle doit contenir un « @ » suivi d'un domaine, par exemple "
                   "« exemple.org », sans espace ni caractère accentué dans la partie qui précède, et ce "
                   "message est volontairement assez long pour dépasser trois lignes à cette largeur.");
  EXPECT_EQ(champ->bordure(), B(2, TmCouleur::error));
  champ->editeur()->clearFocus();
  EXPECT_EQ(champ->bordure(), B(1, TmCouleur::error));
  const auto* message = champ->findChild<TmTexte*>();
  ASSERT_TRUE(message);
  bool trouve = false;
  for (const TmTexte* t : champ->findChildren<TmTexte*>()) {
    if (t->texte() != champ->erreur()) continue;
    trouve = true;
    EXPECT_LE(t->lignesAffichees().size(), 3);
    EXPECT_TRUE(t->lignesAffichees().last().endsWith(u'…'));
  }
  EXPECT_TRUE(trouve);
}

TEST_F(Fenetre, ChampLibelleInterieurOuAideSousLibelleAuDessus) {
  TmControleurTexte controleur;
  auto* champ = poser(new TmChamp("Nom", &controleur));
  champ->setAide("Par exemple : Baromètre");
  EXPECT_EQ(champ->texteFantome(), "Nom");
  champ->setLibelleAuDessus(true);
  EXPECT_EQ(champ->texteFantome(), "Par exemple : Baromètre");
  EXPECT_EQ(qobject_cast<QLineEdit*>(champ->editeur())->placeholderText(), "Par exemple : Baromètre");
}

TEST_F(Fenetre, ChampSecretEtRappels) {
  TmControleurTexte controleur;
  auto* champ = new TmChamp("Mot de passe", &controleur);
  champ->setSecret(true);
  QStringList changes, validations;
  champ->setSurChangement([&](const QString& t) { changes << t; });
  champ->setSurValidation([&](const QString& t) { validations << t; });
  poser(champ);
  auto* ligne = qobject_cast<QLineEdit*>(champ->editeur());
  ASSERT_TRUE(ligne);
  EXPECT_EQ(ligne->echoMode(), QLineEdit::Password);
  QTest::keyClicks(ligne, "ab");
  QTest::keyClick(ligne, Qt::Key_Return);
  EXPECT_EQ(changes, QStringList({"a", "ab"}));
  EXPECT_EQ(validations, QStringList({"ab"}));
  EXPECT_EQ(controleur.texte(), "ab");
  // A text set by the caller is shown and not reported as an edit.
  controleur.setTexte("xyz");
  EXPECT_EQ(ligne->text(), "xyz");
  EXPECT_EQ(changes.size(), 2);
}

TEST_F(Fenetre, ChampCompactPlusGrandEtPlusArrondi) {
  TmControleurTexte controleur;
  auto* champ = poser(new TmChamp("Nom", &controleur));
  EXPECT_EQ(champ->rayon(), 10);
  EXPECT_EQ(champ->editeur()->font().pixelSize(), 14);
  compacte();
  EXPECT_EQ(champ->rayon(), 14);
  EXPECT_EQ(champ->editeur()->font().pixelSize(), 16);
  EXPECT_EQ(champ->editeur()->palette().color(QPalette::Text), TmTheme::clair().schema().onSurface);
  compacte(TmTheme::sombre());
  EXPECT_EQ(champ->editeur()->palette().color(QPalette::Text), TmTheme::sombre().schema().onSurface);
}

// ---------------------------------------------------------------------------
// TmAlerte

TEST_F(Fenetre, AlerteActionsSousLeMessageAvant640) {
  auto* alerte = new TmAlerte("Trois questions sont vides.", TmGenreAlerte::avertissement);
  auto* action = new TmBouton("Voir", TmGenreBouton::discret);
  alerte->setActions({action});
  poser(alerte, 639);
  alerte->resize(639, alerte->sizeHint().height());
  EXPECT_TRUE(alerte->actionsSousLeMessage());
  alerte->resize(640, 100);
  EXPECT_FALSE(alerte->actionsSousLeMessage());
  QApplication::processEvents();
  // Beside the message: level with the text, left of the end element.
  EXPECT_LT(action->mapTo(alerte, QPoint(0, 0)).x() + action->width(), alerte->finDeRangee()->x() + 1);
  alerte->resize(639, 100);
  EXPECT_TRUE(alerte->actionsSousLeMessage());
}

// A button wider than the 100 pixels every new widget starts with: measured
// before it has its width, it must not keep the height of three lines.
TEST_F(Fenetre, BoutonDUneAlerteALaHauteurDUneLigne) {
  for (const int largeur : {900, 388}) {
    SCOPED_TRACE(largeur);
    auto* alerte = new TmAlerte("Le lien présente la version 1. La version 2 est publiée sur cet appareil.",
                                TmGenreAlerte::information);
    auto* action = new TmBouton("Passer à la version 2", TmGenreBouton::secondaire);
    action->setAction([] {});
    alerte->setActions({action});
    auto* colonne = new QWidget(&fenetre);
    auto* v = new QVBoxLayout(colonne);
    v->addWidget(alerte);
    v->addStretch(1);
    colonne->resize(largeur, 600);
    colonne->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    ASSERT_GT(action->width(), 100);
    EXPECT_EQ(action->height(), action->heightForWidth(action->width()));
    EXPECT_EQ(action->texteAffiche().count(u'\n'), 0);
    delete colonne;
  }
}

TEST_F(Fenetre, AlerteSansFermetureFinitParUnEspace) {
  auto* alerte = poser(new TmAlerte("Enregistré.", TmGenreAlerte::information));
  EXPECT_EQ(alerte->finDeRangee()->width(), 12);
  EXPECT_NE(alerte->finDeRangee(), alerte->boutonFermer());
  int fermetures = 0;
  alerte->setSurFermeture([&] { ++fermetures; });
  alerte->setLibelleFermer("Fermer");
  EXPECT_EQ(alerte->finDeRangee(), alerte->boutonFermer());
  QTest::mouseClick(alerte->boutonFermer(), Qt::LeftButton);
  EXPECT_EQ(fermetures, 1);
  EXPECT_EQ(alerte->boutonFermer()->toolTip(), "Fermer");
}

TEST_F(Fenetre, AlerteCompacteTeinteeDeSonGenre) {
  auto* alerte = poser(new TmAlerte("Erreur.", TmGenreAlerte::erreur));
  EXPECT_EQ(alerte->fond(), TmTheme::clair().schema().surface);
  compacte();
  EXPECT_EQ(alerte->fond(), superposer(TmTheme::clair().schema().error, 22, TmTheme::clair().schema().surface));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(alerte);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::AlertMessage);
  EXPECT_EQ(TmAlerte::iconeDe(TmGenreAlerte::avertissement), "warning_rounded");
}

// ---------------------------------------------------------------------------
// TmDialogue

TEST(Dialogue, Largeurs) {
  struct Cas {
    int fenetre;
    bool large;
    int attendue;
  };
  for (const Cas& c : {Cas{1280, false, 440}, Cas{1280, true, 640}, Cas{600, true, 568}, Cas{400, false, 368},
                       Cas{472, false, 440}}) {
    EXPECT_EQ(TmDialogue::largeurPour(c.fenetre, c.large), c.attendue) << c.fenetre << " " << c.large;
  }
}

TEST(Dialogue, CorpsTropHautDefileTitreEtActionsRestent) {
  QWidget fenetre;
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(800, 400);
  fenetre.show();
  auto* corps = new QWidget;
  corps->setMinimumHeight(2000);
  TmDialogue dialogue("Conditions", corps, &fenetre);
  auto* ok = new TmBouton("Accepter", TmGenreBouton::principal);
  ok->setAction([] {});
  dialogue.setActions({new TmBouton("Annuler", TmGenreBouton::discret), ok});
  dialogue.setLarge(true);
  dialogue.show();
  QApplication::processEvents();
  EXPECT_EQ(dialogue.width(), 640);
  EXPECT_LE(dialogue.height(), 400 - 32);
  EXPECT_GT(dialogue.defilement()->verticalScrollBar()->maximum(), 0);
  EXPECT_GE(dialogue.titre()->y(), 24);
  EXPECT_LE(dialogue.zoneActions()->geometry().bottom(), dialogue.height() - 24);
  // The actions are aligned to the end, the main one last.
  EXPECT_GT(ok->mapTo(&dialogue, QPoint(ok->width(), 0)).x(), dialogue.width() - 24 - 2);
  dialogue.close();
}

}  // namespace
}  // namespace tessamuro

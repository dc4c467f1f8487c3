// The home screen's layouts and ways out: the layout chosen by the design
// setting and the width, the destinations of each classic layout and their
// views, the body's states, the card grid's widths, the account row and the
// assistant button; the application menu with a backend, the account and
// sign-in screens and the AI assistant behind its sign-in, with stand-in
// screens; PNG renderings of both classic layouts in light and dark.
#include "features/accueil/accueil_page.h"
#include "features/questionnaire/banque_page.h"

#include "design/accessibilite.h"
#include "design/alerte.h"
#include "design/barres.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/composants_compte.h"
#include "design/composants_ia.h"
#include "design/entete.h"
#include "design/icones.h"
#include "design/menu_application.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_elements.h"
#include "features/accueil/carte_projet.h"
#include "features/guide/guide_page.h"
#include "l10n/app_localizations.h"
#include "reglages.h"
#include "serveur/coffre_systeme.h"
#include "serveur/compte_supabase.h"

#include "qt/attendre.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <map>

namespace tessamuro {
namespace {

// The listing and received files run on workers: waited for.
using essais::tourner;

QStringList textes(const QWidget& w) {
  QStringList r;
  for (auto* t : w.findChildren<TmTexte*>())
    if (t->isVisibleTo(&w)) r << t->texte();
  return r;
}

QStringList nomsDestinations(const QList<TmElementNavigation*>& elements) {
  QStringList r;
  for (auto* e : elements) r << e->nomSemantique();
  return r;
}

// A keyring in memory: the session store seals with a key kept here.
class TrousseauEssai final : public Trousseau {
 public:
  QCoro::Task<LectureTrousseau> lire(QString nom) override {
    const auto trouve = secrets_.find(nom);
    if (trouve == secrets_.end()) co_return LectureTrousseau{.etat = LectureTrousseau::Etat::absent};
    co_return LectureTrousseau{.etat = LectureTrousseau::Etat::trouve, .secret = trouve->second};
  }
  QCoro::Task<bool> ecrire(QString nom, QByteArray secret) override {
    secrets_[nom] = secret;
    co_return true;
  }

 private:
  std::map<QString, QByteArray> secrets_;
};

struct Options {
  int largeur = 1280;
  // The design setting: none (classic), or its value (true: the new design).
  std::optional<bool> nouveauDesign;
  bool assistant = false;
  bool serveur = false;
  TmTheme theme = TmTheme::clair();
};

class Dispositions : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    depot_ = std::make_unique<DepotProjets>(racine_.filePath("projets"));
    coffre_ = std::make_unique<CoffreSysteme>(racine_.filePath("support"), std::make_unique<TrousseauEssai>());
    compte_ = std::make_unique<CompteSupabase>(
        *coffre_, ConfigServeur{QStringLiteral("https://exemple.invalid"), QStringLiteral("cle")});
  }

  void demarrer(const Options& o = {}) {
    page_.reset();
    if (o.nouveauDesign) {
      design_ = ReglageDesign::lire(racine_.filePath("support"));
      design_->choisir(*o.nouveauDesign);
    } else {
      design_.reset();
    }
    AccueilPage::Entrees e{depot_.get(), nullptr, o.serveur ? compte_.get() : nullptr, nullptr, design_.get()};
    e.entree = [this](const EntreesEntree& entrees, std::function<void()> fermer) {
      entrees_ << entrees;
      return ecran("fausse-entree", std::move(fermer));
    };
    e.comptePage = [this](const EntreesCompte& entrees, std::function<void()> fermer) {
      comptes_ << entrees;
      return ecran("faux-compte", std::move(fermer));
    };
    if (o.assistant)
      e.assistant = [this](const EntreesAssistant& entrees, std::function<void()> fermer) {
        assistants_ << entrees;
        return ecran("faux-assistant", std::move(fermer));
      };
    page_ = std::make_unique<AccueilPage>(std::move(e));
    page_->pageProjet = [this](const EntreesProjetPage& e, std::function<void()> fermer) {
      projetsOuverts_ << e;
      return ecran("fausse-page-projet", std::move(fermer));
    };
    TmTheme::appliquer(page_.get(), o.theme);
    page_->resize(o.largeur, 860);
    page_->show();
    tourner();
  }

  QWidget* ecran(const char* nom, std::function<void()> fermer) {
    auto* w = new QWidget;
    w->setObjectName(nom);
    fermetures_[nom] = std::move(fermer);
    return w;
  }

  // Closes the stand-in screen of that name as its user would.
  void fermer(const char* nom) {
    fermetures_.at(nom)();
    tourner();
  }

  QString ouverte() { return page_->pageOuverte() ? page_->pageOuverte()->objectName() : QString(); }

  // Signs this user in as a restored session would.
  void connecter(const QString& nom, const QString& email) {
    const QString texte = QStringLiteral(
                              R"({"jeton":"a","renouvellement":"r","expire":"2099-01-01T00:00:00.000Z",)"
                              R"("id":"u1","email":"%1","nom":"%2","metier":""})")
                              .arg(email, nom);
    QCoro::waitFor(coffre_->ecrire(texte));
    ASSERT_TRUE(QCoro::waitFor(compte_->reprendre()).has_value());
  }

  void redimensionner(int largeur) {
    page_->resize(largeur, 860);
    tourner();
  }

  TmMenuApplication* ouvrirMenu() {
    auto* bouton = page_->findChild<TmBoutonMenu*>("bouton-menu");
    if (!bouton) return nullptr;
    bouton->bouton()->click();
    tourner();
    for (auto* m : page_->findChildren<TmMenuApplication*>())
      if (m->estOuvert()) return m;
    return nullptr;
  }

  // The rows of the open menu, in order; the account invitation as "[invitation]".
  static QStringList lignes(TmMenuApplication* menu) {
    QStringList r;
    for (auto* w : menu->panneau()->findChildren<QWidget*>()) {
      if (qobject_cast<TmInvitationCompte*>(w)) r << "[invitation]";
      else if (auto* l = qobject_cast<TmLigneMenu*>(w); l && !qobject_cast<TmInvitationCompte*>(l->parent()))
        r << l->text();
    }
    return r;
  }

  void cliquerLigne(TmMenuApplication* menu, const QString& texte) {
    for (auto* l : menu->findChildren<TmLigneMenu*>())
      if (l->text() == texte) {
        l->click();
        tourner();
        return;
      }
    ADD_FAILURE() << "no row " << texte.toStdString();
  }

  TmBoutonAssistant* boutonAssistant() {
    for (auto* b : page_->findChildren<TmBoutonAssistant*>("bouton-assistant"))
      if (b->isVisibleTo(page_.get())) return b;
    return nullptr;
  }

  QTemporaryDir racine_;
  std::unique_ptr<DepotProjets> depot_;
  std::unique_ptr<CoffreSysteme> coffre_;
  std::unique_ptr<CompteSupabase> compte_;
  std::unique_ptr<ReglageDesign> design_;
  std::unique_ptr<AccueilPage> page_;
  QList<EntreesEntree> entrees_;
  QList<EntreesCompte> comptes_;
  QList<EntreesAssistant> assistants_;
  QList<EntreesProjetPage> projetsOuverts_;
  std::map<QString, std::function<void()>> fermetures_;
};

// --- Layouts ------------------------------------------------------------------------------

TEST_F(Dispositions, ChoixSelonLeDesignEtLaLargeur) {
  using D = AccueilPage::Disposition;
  const struct {
    std::optional<bool> nouveau;
    int largeur;
    D attendue;
  } cas[] = {
      {std::nullopt, 1023, D::compact}, {std::nullopt, 1024, D::bureau}, {false, 1023, D::compact},
      {false, 1024, D::bureau},         {true, 1023, D::mobile},         {true, 1024, D::simple},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    SCOPED_TRACE(c.nouveau ? (*c.nouveau ? "nouveau" : "ancien") : "sans réglage");
    demarrer({.largeur = c.largeur, .nouveauDesign = c.nouveau, .assistant = true});
    EXPECT_EQ(page_->disposition(), c.attendue);
    if (c.attendue == D::compact) {
      auto* basse = page_->findChild<TmBarreBasse*>();
      ASSERT_TRUE(basse);
      EXPECT_EQ(nomsDestinations(basse->elements()), (QStringList{"Projets", "Modèles", "Guide"}));
      EXPECT_FALSE(page_->findChild<TmBarreLaterale*>());
    }
    if (c.attendue == D::bureau) {
      auto* laterale = page_->findChild<TmBarreLaterale*>();
      ASSERT_TRUE(laterale);
      EXPECT_EQ(nomsDestinations(laterale->elements()),
                (QStringList{"Projets", "Modèles", "Banque de questions", "Guide"}));
      // The page's floating button, 16 from its right and bottom edges.
      auto* bouton = boutonAssistant();
      ASSERT_TRUE(bouton);
      const QRect cadre(bouton->mapTo(page_.get(), QPoint(0, 0)), bouton->size());
      EXPECT_EQ(page_->width() - cadre.right() - 1, 16);
      EXPECT_EQ(page_->height() - cadre.bottom() - 1, 16);
    }
  }
  // The width alone moves between the two classic layouts.
  demarrer({.largeur = 1024});
  redimensionner(1023);
  EXPECT_EQ(page_->disposition(), D::compact);
  EXPECT_TRUE(page_->findChild<TmBarreBasse*>());
}

TEST_F(Dispositions, DestinationsEtLeursVues) {
  demarrer();
  auto* laterale = page_->findChild<TmBarreLaterale*>();
  ASSERT_TRUE(laterale);
  const struct {
    int index;
    const char* titre;
  } cas[] = {{1, "Modèles"}, {2, "Banque de questions"}, {3, "Guide"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    page_->findChild<TmBarreLaterale*>()->elements()[c.index]->click();
    tourner();
    EXPECT_EQ(page_->etat().destination(), c.index);
    EXPECT_EQ(page_->findChild<TmBarreHaute*>("barre-accueil")->titre()->texte(), c.titre);
    // The header holds the menu button alone: no search field, no project buttons.
    EXPECT_FALSE(page_->findChild<QWidget*>("recherche"));
    EXPECT_FALSE(page_->findChild<QWidget*>("nouveau-projet"));
    EXPECT_TRUE(page_->findChild<TmBoutonMenu*>("bouton-menu"));
  }
  EXPECT_TRUE(page_->findChild<GuideVue*>());

  // The question bank, then the guide at the same index once narrow.
  page_->etat().setDestination(2);
  tourner();
  EXPECT_TRUE(page_->findChild<BanqueVue*>());
  EXPECT_FALSE(page_->findChild<QWidget*>("a-venir"));
  redimensionner(1000);
  EXPECT_EQ(page_->findChild<TmBarreHaute*>("barre-accueil")->titre()->texte(), "Guide");
  EXPECT_TRUE(page_->findChild<GuideVue*>());
  EXPECT_TRUE(page_->findChild<TmBarreBasse*>()->elements()[2]->selectionne());
  // The index stays as chosen: wide again, the bank comes back.
  redimensionner(1280);
  EXPECT_EQ(page_->findChild<TmBarreHaute*>("barre-accueil")->titre()->texte(), "Banque de questions");
}

TEST_F(Dispositions, AllerAGuideSelonLaLargeur) {
  const struct {
    int largeur;
    int attendu;
  } cas[] = {{800, 2}, {1023, 2}, {1024, 3}, {1400, 3}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    demarrer({.largeur = c.largeur});
    page_->allerA([] { return QStringLiteral("Guide"); });
    EXPECT_EQ(page_->etat().destination(), c.attendu);
    page_->allerA([] { return QStringLiteral("Nulle part"); });
    EXPECT_EQ(page_->etat().destination(), c.attendu);
    page_->allerA([] { return QStringLiteral("Projets"); });
    EXPECT_EQ(page_->etat().destination(), 0);
  }
  // The new design's layouts: a tab for the templates (their section) and the surveys, the guide opened.
  demarrer({.nouveauDesign = true});
  page_->etat().setPartieBibliotheque(1);
  page_->allerA([] { return QStringLiteral("Modèles"); });
  EXPECT_EQ(page_->etat().onglet(), OngletSimple::bibliotheque);
  EXPECT_EQ(page_->etat().partieBibliotheque(), 0);
  page_->allerA([] { return QStringLiteral("Nulle part"); });
  EXPECT_EQ(page_->etat().onglet(), OngletSimple::enquetes);
  EXPECT_EQ(page_->etat().destination(), 0);
  EXPECT_FALSE(page_->pageOuverte());
  page_->allerA([] { return QStringLiteral("Guide"); });
  tourner();
  EXPECT_TRUE(page_->pageOuverte());
  EXPECT_EQ(page_->etat().onglet(), OngletSimple::enquetes);
}

TEST_F(Dispositions, BarreDuBasEtEtatsVides) {
  // Loading, then error: no bottom bar for a new project.
  demarrer({.largeur = 600});
  page_->etat().lister = [](DepotProjets&) -> QList<ResumeProjet> {
    throw std::filesystem::filesystem_error("illisible", std::make_error_code(std::errc::permission_denied));
  };
  page_->etat().chargerMaintenant();
  tourner();
  EXPECT_TRUE(page_->findChild<TmEtatVide*>("erreur-liste"));
  EXPECT_FALSE(page_->findChild<QWidget*>("barre-nouveau-projet"));
  EXPECT_TRUE(page_->findChild<TmBarreBasse*>());  // the rest stays usable

  // An empty list: the bar is there and the empty state has no button of its own.
  page_->etat().lister = [](DepotProjets& d) { return d.lister(); };
  page_->findChild<TmBouton*>("reessayer")->click();
  tourner();
  EXPECT_TRUE(page_->findChild<QWidget*>("barre-nouveau-projet"));
  auto* vide = page_->findChild<TmEtatVide*>("liste-vide");
  ASSERT_TRUE(vide);
  EXPECT_FALSE(vide->findChild<TmBouton*>());
  // A search on an empty list still shows the empty state, not the no-match line.
  page_->etat().setRecherche("zzz");
  tourner();
  EXPECT_TRUE(page_->findChild<TmEtatVide*>("liste-vide"));
  EXPECT_FALSE(page_->findChild<TmTexte*>("aucun-resultat"));

  // On the desktop the empty state carries the button.
  redimensionner(1280);
  vide = page_->findChild<TmEtatVide*>("liste-vide");
  ASSERT_TRUE(vide);
  EXPECT_TRUE(vide->findChild<TmBouton*>());
  EXPECT_TRUE(textes(*page_).contains("Aucun projet"));
}

TEST_F(Dispositions, ChargementPuisListe) {
  depot_->creer("Cantine");
  depot_->creer("Marché");
  auto page = std::make_unique<AccueilPage>(AccueilPage::Entrees{depot_.get()});
  page->resize(1280, 860);
  // Before the first listing: the progress indicator and its text, no subtitle.
  EXPECT_TRUE(page->findChild<QWidget*>("chargement"));
  EXPECT_TRUE(textes(*page).contains("Lecture de vos projets"));
  EXPECT_FALSE(textes(*page).contains("2 projets"));
  page->show();
  tourner();
  EXPECT_TRUE(textes(*page).contains("2 projets"));
  EXPECT_TRUE(page->findChild<QWidget*>("par-ou-commencer"));
  // The compact layout has no start notice.
  page->resize(700, 860);
  tourner();
  EXPECT_FALSE(page->findChild<QWidget*>("par-ou-commencer"));
}

// Each letter typed rebuilds the page: the new search field takes the
// keyboard back, so a word can be typed in one go.
TEST_F(Dispositions, RechercheGardeLeClavier) {
  depot_->creer("Cantine");
  depot_->creer("Marché");
  for (int largeur : {1280, 700}) {
    demarrer({.largeur = largeur});
    QApplication::setActiveWindow(page_.get());
    auto champ = [&] {
      for (auto* c : page_->findChildren<TmChamp*>("recherche"))
        if (c->isVisibleTo(page_.get())) return c;
      return static_cast<TmChamp*>(nullptr);
    };
    ASSERT_NE(champ(), nullptr) << largeur;
    champ()->editeur()->setFocus();
    QTest::keyClicks(champ()->editeur(), "ca");
    tourner();
    ASSERT_NE(champ(), nullptr) << largeur;
    EXPECT_EQ(QApplication::focusWidget(), champ()->editeur()) << largeur;
    QTest::keyClicks(champ()->editeur(), "n");
    tourner();
    EXPECT_EQ(page_->etat().recherche(), "can") << largeur;
    page_->etat().setRecherche({});
    page_.reset();
  }
}

TEST_F(Dispositions, AvertissementDesFichiersIllisibles) {
  const struct {
    int n;
    const char* texte;
  } cas[] = {{1, "1 fichier du dossier des projets n'a pas pu être lu. Il est peut-être abîmé."},
             {2, "2 fichiers du dossier des projets n'ont pas pu être lus. Ils sont peut-être abîmés."}};
  QDir().mkpath(depot_->dossier());
  for (const auto& c : cas) {
    QFile f(QDir(depot_->dossier()).filePath(QStringLiteral("abime-%1.tessamuro").arg(c.n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas une base");
    f.close();
    demarrer();
    ASSERT_TRUE(page_->findChild<TmAlerte*>("illisibles"));
    EXPECT_EQ(page_->findChild<TmAlerte*>("illisibles")->texte(), c.texte);
  }
}

TEST_F(Dispositions, LargeurDesCartes) {
  for (int i = 0; i < 4; ++i) depot_->creer(QStringLiteral("Projet %1").arg(i));
  demarrer();
  const struct {
    int largeur, colonnes, carte;
  } cas[] = {{900, 3, 289}, {899, 2, 441}, {560, 2, 272}, {559, 1, 559}, {320, 1, 320}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    EXPECT_EQ(accueil_page::colonnesGrille(c.largeur), c.colonnes);
    EXPECT_EQ(accueil_page::largeurCarte(c.largeur), c.carte);
    std::unique_ptr<QWidget> grille(page_->grille(page_->etat().projets()));
    grille->resize(c.largeur, grille->heightForWidth(c.largeur));
    grille->show();
    tourner();
    const auto cartes = grille->findChildren<CarteProjet*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(cartes.size(), 4);
    for (int i = 0; i < cartes.size(); ++i) {
      EXPECT_EQ(cartes[i]->width(), c.carte);
      EXPECT_EQ(cartes[i]->x(), (i % c.colonnes) * (c.carte + 16));
    }
    // Rows 16 apart.
    if (c.colonnes < 4) {
      EXPECT_EQ(cartes[c.colonnes]->y(), cartes[0]->height() + 16);
    }
  }
  // In the page, the body 900 wide inside its margins.
  redimensionner(TmBarreLaterale::largeur + 900 + 64);
  auto* carte = page_->findChild<CarteProjet*>();
  ASSERT_TRUE(carte);
  EXPECT_EQ(carte->width(), 289);
}

// A long list comes a screenful at a time; each card added later is laid out
// with its own height once shown, not the nothing it measured while hidden.
TEST_F(Dispositions, CartesAjouteesPlusTardOntLeurHauteur) {
  for (int i = 0; i < 60; ++i) depot_->creer(QStringLiteral("Projet %1").arg(i));
  demarrer({.largeur = 1280});
  for (int i = 0; i < 5; ++i) tourner();
  const auto cartes = page_->findChildren<CarteProjet*>();
  ASSERT_EQ(cartes.size(), 60);
  const int hauteur = cartes.front()->height();
  ASSERT_GT(hauteur, 40);
  int sansHauteur = 0;
  for (auto* carte : cartes) sansHauteur += carte->height() < hauteur / 2;
  EXPECT_EQ(sansHauteur, 0);
  // The last row below the one before it.
  EXPECT_GT(cartes.back()->y(), cartes[cartes.size() - 4]->y());
}

// The first turn shows one screenful: the next cards are made once the grid
// is on screen, not before it, where they would be shown and laid out with it.
TEST_F(Dispositions, PremierEcranSeulAuPremierTour) {
  for (int i = 0; i < 60; ++i) depot_->creer(QStringLiteral("Projet %1").arg(i));
  struct Guetteur : QObject {
    QList<qsizetype> cartesAffichees;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->objectName() == QLatin1String("grille"))
        cartesAffichees << o->findChildren<CarteProjet*>(Qt::FindDirectChildrenOnly).size();
      return false;
    }
  } guetteur;
  qApp->installEventFilter(&guetteur);
  // Both designs: the new one builds its grid before its screen is put in place.
  for (bool nouveau : {false, true}) demarrer({.largeur = 1280, .nouveauDesign = nouveau});
  for (int i = 0; i < 5; ++i) tourner();
  qApp->removeEventFilter(&guetteur);
  ASSERT_FALSE(guetteur.cartesAffichees.isEmpty());
  for (qsizetype n : guetteur.cartesAffichees) EXPECT_EQ(n, 24);
  EXPECT_EQ(page_->findChildren<CarteProjet*>().size(), 60);
}

TEST_F(Dispositions, LigneDuCompte) {
  demarrer({.serveur = true});
  auto* ligne = page_->findChild<TmLigneCompte*>("ligne-compte");
  ASSERT_TRUE(ligne);
  EXPECT_EQ(textes(*ligne), (QStringList{"Se connecter", "Sans compte"}));
  EXPECT_EQ(ligne->nomSemantique(), "Ouvrir votre compte");

  const struct {
    const char* nom;
    QStringList attendus;
    const char* initiales;
  } cas[] = {{"Awa Koné", {"Awa Koné", "awa@exemple.ci"}, "AK"},
             {"   ", {"awa@exemple.ci", "awa@exemple.ci"}, "A"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    connecter(c.nom, "awa@exemple.ci");
    demarrer({.serveur = true});
    ligne = page_->findChild<TmLigneCompte*>("ligne-compte");
    ASSERT_TRUE(ligne);
    EXPECT_EQ(textes(*ligne), c.attendus);
    EXPECT_EQ(ligne->avatar()->initiales(), c.initiales);
  }
  // The row opens the account screen.
  ligne->activer();
  tourner();
  EXPECT_EQ(ouverte(), "faux-compte");
  ASSERT_EQ(comptes_.size(), 1);
  EXPECT_EQ(comptes_[0].compte, compte_.get());
}

TEST_F(Dispositions, BoutonAssistant) {
  demarrer();
  EXPECT_FALSE(boutonAssistant());  // no assistant in this build

  demarrer({.assistant = true});
  auto* bouton = boutonAssistant();
  ASSERT_TRUE(bouton);
  EXPECT_TRUE(bouton->etendu());
  EXPECT_EQ(bouton->nom(), "Assistance avec IA");
  for (int i : {1, 2, 3}) {
    page_->etat().setDestination(i);
    tourner();
    EXPECT_FALSE(boutonAssistant()) << i;
  }
  page_->etat().setDestination(0);
  tourner();
  ASSERT_TRUE(boutonAssistant());

  // Folded once the 5 seconds are over, and still folded after a rebuild.
  auto* minuterie = [&]() -> QTimer* {
    for (auto* t : page_->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
      if (t->interval() == 5000) return t;
    return nullptr;
  }();
  ASSERT_TRUE(minuterie);
  EXPECT_TRUE(minuterie->isSingleShot());
  minuterie->start(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !page_->etat().assistantDeplie(); }, 2000));
  EXPECT_FALSE(boutonAssistant()->etendu());
  page_->etat().setDestination(1);
  tourner();
  page_->etat().setDestination(0);
  tourner();
  EXPECT_FALSE(boutonAssistant()->etendu());

  // The compact layout places it over its body.
  redimensionner(700);
  EXPECT_TRUE(boutonAssistant());
}

// --- Menu, account and assistant ------------------------------------------------------------

TEST_F(Dispositions, MenuSelonLeCompte) {
  const QStringList communs{"Nouveau projet", "Créer un questionnaire", "Modèles", "Ouvrir un fichier"};
  const QStringList reglages{"Paramètres", "Guide et documentation", "À propos"};
  // No backend: neither the account block nor the assistant row.
  demarrer();
  auto* menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(lignes(menu), communs + reglages);
  menu->fermer();
  tourner();

  // A backend, nobody signed in: the invitation first; it opens the sign-in screen.
  demarrer({.assistant = true, .serveur = true});
  menu = ouvrirMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(lignes(menu), QStringList{"[invitation]"} + communs + QStringList{"Assistance avec IA"} + reglages);
  const struct {
    const char* ligne;
    bool creation;
  } cas[] = {{"menu-creer-compte", true}, {"menu-se-connecter", false}};
  for (const auto& c : cas) {
    if (!menu) menu = ouvrirMenu();
    ASSERT_TRUE(menu);
    QPointer<TmMenuApplication> garde(menu);
    menu->findChild<TmLigneMenu*>(c.ligne)->click();
    EXPECT_FALSE(menu->estOuvert());  // closed first
    tourner();
    EXPECT_EQ(ouverte(), "fausse-entree");
    ASSERT_FALSE(entrees_.isEmpty());
    EXPECT_EQ(entrees_.back().creation, c.creation);
    EXPECT_TRUE(entrees_.back().raison.isEmpty());
    EXPECT_EQ(entrees_.back().compte, compte_.get());
    fermer("fausse-entree");
    EXPECT_EQ(ouverte(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
    menu = nullptr;
  }

  // Signed in: the account row, by name or by address when the name is blank.
  for (const char* nom : {"Awa Koné", "  "}) {
    connecter(nom, "awa@exemple.ci");
    demarrer({.serveur = true});
    menu = ouvrirMenu();
    ASSERT_TRUE(menu);
    auto* ligne = menu->findChild<TmLigneMenu*>("menu-compte");
    ASSERT_TRUE(ligne);
    EXPECT_EQ(ligne->text(), QString(nom).trimmed().isEmpty() ? "awa@exemple.ci" : nom);
    EXPECT_FALSE(menu->findChild<TmInvitationCompte*>());
    QPointer<TmMenuApplication> garde(menu);
    ligne->click();
    tourner();
    EXPECT_EQ(ouverte(), "faux-compte");
    fermer("faux-compte");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !garde; }, 2000));
  }
}

TEST_F(Dispositions, EcranDuComptePuisReconstruction) {
  demarrer({.serveur = true});
  QCoro::Task<> tache = page_->ouvrirCompte();
  tourner();
  EXPECT_EQ(ouverte(), "faux-compte");
  EXPECT_FALSE(tache.isReady());
  // Signing in on the account screen: the home shows it once the screen closes.
  connecter("Awa Koné", "awa@exemple.ci");
  fermer("faux-compte");
  EXPECT_TRUE(QTest::qWaitFor([&] { return tache.isReady(); }, 2000));
  EXPECT_EQ(ouverte(), "");
  EXPECT_TRUE(textes(*page_->findChild<TmLigneCompte*>("ligne-compte")).contains("Awa Koné"));
}

TEST_F(Dispositions, AssistantDerriereLaConnexion) {
  demarrer({.assistant = true, .serveur = true});
  // Signed out: the sign-in screen with the reason; abandoned, nothing opens.
  QCoro::Task<> tache = page_->ouvrirAssistant();
  tourner();
  EXPECT_EQ(ouverte(), "fausse-entree");
  ASSERT_EQ(entrees_.size(), 1);
  EXPECT_FALSE(entrees_[0].creation);
  EXPECT_EQ(entrees_[0].raison, "Connectez-vous à votre compte pour utiliser l'assistant IA.");
  fermer("fausse-entree");
  EXPECT_TRUE(QTest::qWaitFor([&] { return tache.isReady(); }, 2000));
  EXPECT_TRUE(assistants_.isEmpty());
  EXPECT_EQ(ouverte(), "");

  // Signed in on that screen: the assistant opens from the home, without a path or topic.
  tache = page_->ouvrirAssistant();
  tourner();
  connecter("Awa Koné", "awa@exemple.ci");
  fermer("fausse-entree");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ouverte() == "faux-assistant"; }, 2000));
  ASSERT_EQ(assistants_.size(), 1);
  const EntreesAssistant& a = assistants_[0];
  EXPECT_FALSE(a.chemin);
  EXPECT_FALSE(a.partie);
  EXPECT_FALSE(a.demande);
  EXPECT_TRUE(static_cast<bool>(a.ouvrir));
  EXPECT_EQ(a.projets, depot_.get());
  EXPECT_EQ(QDir(a.questionnaires).dirName(), "Questionnaires");
  // What it created is listed once it closes.
  depot_->creer("Créé par l'assistant");
  fermer("faux-assistant");
  EXPECT_TRUE(QTest::qWaitFor([&] { return tache.isReady(); }, 2000));
  tourner();
  ASSERT_EQ(page_->etat().projets().size(), 1);
  EXPECT_EQ(page_->etat().projets()[0].nom, "Créé par l'assistant");

  // Signed in already: the floating button opens it at once.
  boutonAssistant()->click();
  tourner();
  EXPECT_EQ(ouverte(), "faux-assistant");
  EXPECT_EQ(assistants_.size(), 2);
  EXPECT_EQ(entrees_.size(), 2);
}

TEST_F(Dispositions, AssistantDepuisUnProjetEtOuvertureDeSesCreations) {
  connecter("Awa Koné", "awa@exemple.ci");
  const ResumeProjet projet = depot_->creer("Cantine");
  const ResumeProjet autre = depot_->creer("Marché");
  demarrer({.assistant = true, .serveur = true});

  // The project page gets the callback; the assistant it opens gets the topic and no opening callback.
  page_->ouvrir(projet);
  ASSERT_EQ(projetsOuverts_.size(), 1);
  ASSERT_TRUE(static_cast<bool>(projetsOuverts_[0].assistantIa));
  projetsOuverts_[0].assistantIa(projet.chemin, std::nullopt, std::nullopt);
  tourner();
  ASSERT_EQ(assistants_.size(), 1);
  EXPECT_EQ(assistants_[0].chemin, projet.chemin);
  EXPECT_EQ(assistants_[0].partie, "questionnaire");
  EXPECT_FALSE(static_cast<bool>(assistants_[0].ouvrir));
  projetsOuverts_[0].assistantIa(projet.chemin, QStringLiteral("Ajoute une question"), QStringLiteral("analyse"));
  tourner();
  ASSERT_EQ(assistants_.size(), 2);
  EXPECT_EQ(assistants_[1].partie, "analyse");
  EXPECT_EQ(assistants_[1].demande, "Ajoute une question");

  // Opening what the assistant made: a standalone questionnaire, an exact project path, nothing else.
  page_->ouvrirDepuisAssistant(QDir(racine_.filePath("projets/Questionnaires")).filePath("Q.tessamuro"), true);
  ASSERT_EQ(projetsOuverts_.size(), 2);
  EXPECT_TRUE(projetsOuverts_[1].questionnaireSeul);
  page_->ouvrirDepuisAssistant(autre.chemin, false);
  ASSERT_EQ(projetsOuverts_.size(), 3);
  EXPECT_EQ(projetsOuverts_[2].chemin, autre.chemin);
  page_->ouvrirDepuisAssistant(autre.chemin + "x", false);
  EXPECT_EQ(projetsOuverts_.size(), 3);

  // Without an assistant the project page gets no callback.
  demarrer({.serveur = true});
  page_->ouvrir(projet);
  ASSERT_EQ(projetsOuverts_.size(), 4);
  EXPECT_FALSE(static_cast<bool>(projetsOuverts_[3].assistantIa));
}

// The brand symbol of the compact headers is decoration: screen readers skip it.
TEST(SymboleMarque, CacheAuxLecteursDEcran) {
  accessibilite::installer();
  std::unique_ptr<QWidget> symbole(symboleMarque());
  EXPECT_EQ(symbole->size(), QSize(32, 32));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(symbole.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->role(), QAccessible::NoRole);
}

TEST_F(Dispositions, IconesDesDestinations) {
  for (const auto& d : AccueilPage::destinations(true)) EXPECT_FALSE(icones::glyphe(d.icone).isEmpty()) << d.icone.toStdString();
}

// Both classic layouts as a user sees them, light and dark, with the
// assistant button and a signed-in account.
TEST_F(Dispositions, RendusEnPng) {
  const QString sortie = QStringLiteral(TM_SORTIES_TESTS "/accueil");
  QDir().mkpath(sortie);
  for (const char* nom : {"Enquête ménages Bouaké 2026", "Cantine universitaire", "Marché de Treichville",
                          "Satisfaction des usagers du centre de santé"})
    depot_->creer(nom);
  connecter("Awa Koné", "awa@exemple.ci");
  const struct {
    const char* nom;
    TmTheme theme;
    int largeur;
    int destination;
  } variantes[] = {{"bureau-clair", TmTheme::clair(), 1280, 0},
                   {"bureau-sombre", TmTheme::sombre(), 1280, 0},
                   {"bureau-banque-sombre", TmTheme::sombre(), 1280, 2},
                   {"compact-clair", TmTheme::clair(), 420, 0},
                   {"compact-sombre", TmTheme::sombre(), 420, 0},
                   {"compact-guide-clair", TmTheme::clair(), 420, 2}};
  for (const auto& v : variantes) {
    demarrer({.largeur = v.largeur, .assistant = true, .serveur = true, .theme = v.theme});
    page_->etat().setDestination(v.destination);
    tourner();
    const QImage image = page_->grab().toImage();
    ASSERT_TRUE(image.save(sortie + QStringLiteral("/dispositions-%1.png").arg(v.nom)));
    EXPECT_EQ(image.pixelColor(image.width() - 3, 3 * image.height() / 4).rgb(), v.theme.fond().rgb()) << v.nom;
  }
}

}  // namespace
}  // namespace tessamuro

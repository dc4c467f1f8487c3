// The screen reader over real widgets and the real home screen: the text of
// each element and its kind, what the screen says, the control found by a
// spoken name, and the tap performed as an assistive technology does.
#include "accessibilite/lecteur_ecran.h"

#include "design/bouton.h"
#include "design/texte.h"
#include "design/theme.h"
#include "features/accueil/accueil_page.h"
#include "l10n/app_localizations.h"
#include "projet/fichier_projet.h"
#include "qt/attendre.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::tourner;

const MotsEcran mots{"bouton", "champ de texte", QString::fromUtf8("coché"), QString::fromUtf8("non coché")};

QStringList textes(const QList<ElementEcran>& elements) {
  QStringList r;
  for (const auto& e : elements) r << e.texte;
  return r;
}

const ElementEcran* element(const QList<ElementEcran>& elements, const QString& texte) {
  for (const auto& e : elements)
    if (e.texte == texte) return &e;
  return nullptr;
}

// A window of plain and design widgets, shown offscreen.
class Fenetre : public ::testing::Test {
 protected:
  void SetUp() override {
    AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
    fenetre_ = std::make_unique<QWidget>();
    l_ = new QVBoxLayout(fenetre_.get());
  }
  void montrer() {
    TmTheme::appliquer(fenetre_.get(), TmTheme::clair());
    fenetre_->resize(800, 900);
    fenetre_->show();
    tourner();
  }
  TmBouton* bouton(const QString& libelle, std::function<void()> action = [] {}) {
    auto* b = new TmBouton(libelle, TmGenreBouton::principal);
    b->setAction(std::move(action));
    l_->addWidget(b);
    return b;
  }
  std::unique_ptr<QWidget> fenetre_;
  QVBoxLayout* l_;
};

TEST_F(Fenetre, TexteEtGenreDeChaqueElement) {
  auto* titre = new TmTexte(QString::fromUtf8("Réglages"), TmTypo::titre, TmCouleur::onSurface);
  titre->setEntete(true);
  l_->addWidget(titre);
  auto* nom = new QLineEdit(QString::fromUtf8("Enquête"));
  nom->setAccessibleName("Nom du projet");
  l_->addWidget(nom);
  auto* courriel = new QLineEdit;
  courriel->setAccessibleDescription("Votre courriel");
  l_->addWidget(courriel);
  auto* ville = new QLineEdit;
  ville->setAccessibleName("Ville");
  ville->setAccessibleDescription(QString::fromUtf8("Aide jamais dite"));
  l_->addWidget(ville);
  auto* case1 = new QCheckBox("Mode malvoyant");
  case1->setChecked(true);
  l_->addWidget(case1);
  l_->addWidget(new QCheckBox("Nouveau design"));
  bouton("Enregistrer");
  l_->addWidget(new QLabel(QString::fromUtf8("Répété")));
  l_->addWidget(new QLabel(QString::fromUtf8("Répété")));
  auto* cache = new QLabel(QString::fromUtf8("Caché"));
  l_->addWidget(cache);
  cache->hide();
  montrer();

  const QList<ElementEcran> elements = lecteur_ecran::elementsEcran();
  EXPECT_FALSE(textes(elements).contains(QString::fromUtf8("Caché"))) << textes(elements).join(" | ").toStdString();
  const ElementEcran* champ = element(elements, QString::fromUtf8("Nom du projet, Enquête"));
  ASSERT_NE(champ, nullptr) << textes(elements).join(" | ").toStdString();
  EXPECT_TRUE(champ->champ);
  // A field can be tapped (to write in it) and stays a text field.
  EXPECT_TRUE(champ->touchable);
  EXPECT_FALSE(champ->bouton);
  EXPECT_NE(element(elements, "Votre courriel"), nullptr);
  EXPECT_NE(element(elements, "Ville"), nullptr);
  const ElementEcran* coche = element(elements, "Mode malvoyant");
  ASSERT_NE(coche, nullptr);
  EXPECT_EQ(coche->coche, std::optional<bool>(true));
  const ElementEcran* enregistrer = element(elements, "Enregistrer");
  ASSERT_NE(enregistrer, nullptr);
  EXPECT_TRUE(enregistrer->bouton);
  EXPECT_TRUE(enregistrer->touchable);
  EXPECT_EQ(enregistrer->coche, std::nullopt);
  const ElementEcran* entete = element(elements, QString::fromUtf8("Réglages"));
  ASSERT_NE(entete, nullptr);
  EXPECT_TRUE(entete->titre);
  EXPECT_FALSE(entete->touchable);

  EXPECT_EQ(lecteur_ecran::texteEcran(mots),
            QString::fromUtf8("Réglages. Nom du projet, Enquête, champ de texte. Votre courriel, champ de texte. "
                              "Ville, champ de texte. Mode malvoyant, coché. Nouveau design, non coché. "
                              "Enregistrer, bouton. Répété."));
}

TEST(TexteEcran, LongueurEtPremierePhraseTropLongue) {
  auto e = [](const QString& texte) { return ElementEcran{.texte = texte}; };
  const QString mille = QString("mot ").repeated(250).trimmed();    // 999 characters
  const QString neufCents = QString("abc ").repeated(225).trimmed();  // 899 characters
  // The sentence that would pass 1800 characters is left out whole.
  EXPECT_EQ(lecteur_ecran::texteEcran({e(mille), e(neufCents)}, mots), mille + ".");
  // A first sentence alone over the limit is cut at its last blank, not dropped.
  const QString long_ = QString("parole ").repeated(400).trimmed();
  const QString lu = lecteur_ecran::texteEcran({e(long_), e("Suite")}, mots);
  EXPECT_FALSE(lu.isEmpty());
  EXPECT_LE(lu.size(), lecteur_ecran::longueurMax);
  EXPECT_TRUE(lu.endsWith("parole")) << lu.right(20).toStdString();
  EXPECT_TRUE(long_.startsWith(lu));
  // Without a blank, cut at the limit.
  EXPECT_EQ(lecteur_ecran::texteEcran({e(QString(2000, 'x'))}, mots).size(), lecteur_ecran::longueurMax);
  EXPECT_EQ(lecteur_ecran::texteEcran({}, mots), "");
}

TEST_F(Fenetre, QuatrePassesDuNom) {
  int touche = -1;
  const QStringList libelles{"Enregistrer le projet", "Enregistrer", "Ouvrir le projet", "Nouveau questionnaire"};
  for (int i = 0; i < libelles.size(); ++i) bouton(libelles[i], [&touche, i] { touche = i; });
  // Not tappable: never chosen.
  l_->addWidget(new QLabel("Ouvrir"));
  montrer();

  struct Nom {
    const char* dit;
    const char* trouve;  // none: nullptr
  };
  const Nom noms[] = {
      {"Enregistrer", "Enregistrer"},                    // equal beats an earlier prefix
      {"enregistrer LE", "Enregistrer le projet"},       // prefix
      {"projet", "Enregistrer le projet"},               // whole word, first in reading order
      {"questionnaire", "Nouveau questionnaire"},        // a last word
      {"projet ouvrir", "Ouvrir le projet"},             // all the words, any order
      {"questionnaire, nouveau !", "Nouveau questionnaire"},
      {"le de", nullptr},                                // short words only
      {"qu", nullptr},
      {"!!", nullptr},                                   // empty simple form
      {"supprimer", nullptr},
  };
  for (const Nom& n : noms) {
    const auto e = lecteur_ecran::trouverElement(QString::fromUtf8(n.dit));
    if (!n.trouve) {
      EXPECT_FALSE(e) << n.dit << " → " << (e ? e->texte.toStdString() : "");
      continue;
    }
    ASSERT_TRUE(e) << n.dit;
    EXPECT_EQ(e->texte, QString::fromUtf8(n.trouve)) << n.dit;
  }
  // The tap is performed on the node, as an assistive technology does.
  const auto ouvrir = lecteur_ecran::trouverElement("ouvrir le projet");
  ASSERT_TRUE(ouvrir);
  EXPECT_TRUE(lecteur_ecran::toucher(*ouvrir));
  // Qt presses a push button as a short animated click.
  QTest::qWait(300);
  EXPECT_EQ(touche, 2);
}

TEST(LecteurEcran, AccueilReel) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  QTemporaryDir racine;
  const QString dossier = racine.filePath("projets");
  QDir().mkpath(dossier);
  FichierProjet::creer(dossier + "/menages.tessamuro", QString::fromUtf8("Enquête ménages")).fermer();
  DepotProjets depot(dossier);
  AccueilPage page(AccueilPage::Entrees{&depot, nullptr, nullptr, nullptr, nullptr});
  TmTheme::appliquer(&page, TmTheme::clair());
  page.resize(1280, 720);
  page.show();
  tourner();
  const QString texte = lecteur_ecran::texteEcran(mots);
  EXPECT_TRUE(texte.contains(QString::fromUtf8("Enquête ménages"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(", bouton.")) << texte.toStdString();
  EXPECT_LE(texte.size(), lecteur_ecran::longueurMax);
  // The templates destination, tapped by its spoken name.
  const auto modeles = lecteur_ecran::trouverElement(QString::fromUtf8("modèles"));
  ASSERT_TRUE(modeles) << texte.toStdString();
  EXPECT_TRUE(lecteur_ecran::toucher(*modeles));
  tourner();
  EXPECT_EQ(page.etat().destination(), 1);
}

// Widgets report their changes while accessibility is said to be active.
class Observateur : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool actif) override { etats.push_back(actif); }
  std::vector<bool> etats;
};

TEST(GardeAccessibilite, ArbreGardeTantQueLaGardeVit) {
  Observateur o;
  QAccessible::installActivationObserver(&o);
  {
    GardeAccessibilite garde;
    EXPECT_TRUE(GardeAccessibilite::active());
    {
      GardeAccessibilite autre;
    }
    EXPECT_TRUE(GardeAccessibilite::active());
  }
  EXPECT_FALSE(GardeAccessibilite::active());
  QAccessible::removeActivationObserver(&o);
  // Turned on once, then back to what the system asks for (nothing here).
  EXPECT_EQ(o.etats, (std::vector<bool>{true, QAccessible::isActive()}));
}

}  // namespace
}  // namespace tessamuro

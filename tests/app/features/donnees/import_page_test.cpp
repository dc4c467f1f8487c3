// The import flow and page over a real project file: the picker cancelled,
// failing or giving an unreadable file; a 120-row CSV imported, logged and
// undone; the cards (completed variable, blank header, wide and narrow
// layouts); refused values and their lines; the refusals of the import
// (every column off, a name given twice, the store refusing) writing
// nothing; and renderings of the page in the looks, in French and English.
#include "features/donnees/donnees_dialogues.h"
#include "features/donnees/donnees_etat.h"
#include "features/donnees/import_page.h"
#include "features/donnees/page_donnees.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "donnees/lecture_fichier.h"
#include "projet/fichier_projet.h"
#include "systeme/limites_import.h"
#include "qt/appareil_muet.h"
#include "qt/attendre.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <stdexcept>

namespace tessamuro {
namespace {

using essais::Variante;

QString u(const char* texte) { return QString::fromUtf8(texte); }

// A picker that gives one file, or fails.
class AppareilFichier : public essais::AppareilMuet {
 public:
  std::optional<FichierChoisi> fichier;
  bool panne = false;
  QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
    if (panne) throw std::runtime_error("illisible");
    std::optional<FichierChoisi> f = fichier;
    co_return f;
  }
};

// 120 rows: an identifier, Sexe (the project's variable), Âge with seven
// values that are no number, a blank header, a comment, a city.
QByteArray enquete() {
  QByteArray t = "id;Sexe;Âge;;Commentaire;Ville\n";
  for (int i = 1; i <= 120; ++i) {
    const QByteArray age = (i % 17 == 0) ? "inconnu" : QByteArray::number(18 + i % 50);
    t += QByteArray::number(i) + ';' + (i % 2 ? "Femme" : "homme") + ';' + age + ";x" + QByteArray::number(i % 3) +
         ";note " + QByteArray::number(i) + ';' + (i % 3 ? "Abidjan" : "Bouaké") + '\n';
  }
  return t;
}

// The cards of the page in the order of its column (they stand in packets).
QList<QWidget*> cartesDansLOrdre(ImportPage& p) {
  QList<QWidget*> cartes;
  QVBoxLayout* contenu = p.cadre()->contenu();
  for (int i = 0; i < contenu->count(); ++i) {
    QWidget* paquet = contenu->itemAt(i)->widget();
    if (!paquet || paquet->objectName() != u"paquet") continue;
    for (int k = 0; k < paquet->layout()->count(); ++k)
      if (auto* c = qobject_cast<TmCarte*>(paquet->layout()->itemAt(k)->widget())) cartes << c;
  }
  return cartes;
}

class PageImport : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Enquête"));
    sexe_ = f.ajouterVariable(u("Sexe"), u("choix_unique"), u("Sexe"),
                              {{u("1"), u("Homme"), false}, {u("2"), u("Femme"), false}})
                .id;
    const Repondant r = f.ajouterRepondant(u("tablette"), u("saisie"));
    f.definirReponses(r.id, sexe_, {Json("1")});
    f.terminerEntretien(r.id);
    f.fermer();
    etat_ = std::make_unique<DonneesEtat>(chemin_);
    ecran_.resize(1280, 720);
  }

  // The page the flow would open, made directly.
  std::unique_ptr<ImportPage> page(const QByteArray& octets, const QString& nom = u("enquete.csv")) {
    FichierLu lu = importation::lireFichier(nom, octets);
    QList<Variable> variables = etat_->tableau()->variables();
    auto colonnes = importation::detecterColonnes(lu, variables, [&](const QString& n) {
      return std::any_of(variables.begin(), variables.end(), [&](const Variable& v) { return v.nom == n; });
    });
    auto p = std::make_unique<ImportPage>(*etat_, nom, octets, std::move(lu), colonnes);
    p->resize(1280, 720);
    return p;
  }

  qsizetype reponses() const { return etat_->tableau() ? etat_->tableau()->lignes().size() : -1; }
  qsizetype variables() const { return etat_->tableau() ? etat_->tableau()->variables().size() : -1; }

  essais::Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  QString sexe_;
  std::unique_ptr<DonneesEtat> etat_;
  QWidget ecran_;
};

TEST_F(PageImport, SelecteurAnnuleEnPanneOuFichierIllisible) {
  ecran_.show();
  AppareilFichier appareil;
  essais::attendre(donnees_dialogues::ouvrirImport(&ecran_, *etat_, appareil));
  EXPECT_FALSE(etat_->message());
  EXPECT_TRUE(ecran_.findChildren<ImportPage*>().isEmpty());

  const struct { bool panne; const char* nom; QByteArray octets; const char* message; } cas[] = {
      {true, "", {}, "Ce fichier n'a pas pu être lu. Enregistrez-le de nouveau depuis son logiciel d'origine, puis "
                     "réessayez."},
      {false, "enquete.doc", "a;b\n1;2\n", "Ce fichier n'est pas reconnu. Choisissez un fichier Excel (.xlsx), CSV, "
                                           "SPSS (.sav), Stata (.dta) ou SAS (.xpt)."},
      {false, "vide.csv", "a;b\n", "Ce fichier ne contient aucune ligne de données."},
      // 20 KB for 10,000 columns: far more than its bytes hold.
      {false, "large.csv", "c" + QByteArray(";c").repeated(10000) + "\n1\n",
       "Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus, dont aucune partie ne "
       "dépasse 200 Mo une fois décompressée. Réduisez-le ou découpez-le, puis réessayez."},
  };
  for (const auto& c : cas) {
    etat_->fermerMessage();
    appareil.panne = c.panne;
    appareil.fichier = FichierChoisi{u(c.nom), c.octets};
    essais::attendre(donnees_dialogues::ouvrirImport(&ecran_, *etat_, appareil));
    ASSERT_TRUE(etat_->message()) << c.nom;
    EXPECT_EQ(etat_->message()->texte, u(c.message));
    EXPECT_EQ(etat_->message()->genre, TmGenreAlerte::erreur);
    EXPECT_TRUE(ecran_.findChildren<ImportPage*>().isEmpty());
  }
  // A screen no longer shown opens nothing.
  etat_->fermerMessage();
  ecran_.hide();
  appareil.panne = false;
  appareil.fichier = FichierChoisi{u("enquete.csv"), enquete()};
  essais::attendre(donnees_dialogues::ouvrirImport(&ecran_, *etat_, appareil));
  EXPECT_TRUE(ecran_.findChildren<ImportPage*>().isEmpty());
  EXPECT_FALSE(etat_->message());
}

// A picked file larger than imports read: the screen's too-large sentence,
// and no page.
TEST_F(PageImport, UnFichierChoisiTropGrosDonneLaPhraseDeTaille) {
  struct AppareilTropGros : essais::AppareilMuet {
    QCoro::Task<std::optional<FichierChoisi>> choisirFichierDonnees() override {
      throw ErreurTailleImport(false);
      co_return std::nullopt;
    }
  } appareil;
  ecran_.show();
  essais::attendre(donnees_dialogues::ouvrirImport(&ecran_, *etat_, appareil));
  ASSERT_TRUE(etat_->message());
  EXPECT_TRUE(etat_->message()->texte.startsWith(
      u("Ce fichier est trop volumineux : Tessamuro importe des fichiers de 100 Mo au plus")))
      << etat_->message()->texte.toStdString();
  EXPECT_EQ(etat_->message()->genre, TmGenreAlerte::erreur);
  EXPECT_TRUE(ecran_.findChildren<ImportPage*>().isEmpty());
}

TEST_F(PageImport, ImportDeBoutEnBoutPuisAnnulation) {
  ecran_.show();
  AppareilFichier appareil;
  appareil.fichier = FichierChoisi{u("enquete.csv"), enquete()};
  auto flux = donnees_dialogues::ouvrirImport(&ecran_, *etat_, appareil);
  essais::attendre();
  const auto pages = ecran_.findChildren<ImportPage*>();
  ASSERT_EQ(pages.size(), 1);
  ImportPage* p = pages.front();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->geometry(), ecran_.rect());
  EXPECT_EQ(p->prepare().nombreLignes, 120);
  auto* bouton = essais::trouver<TmBouton>(*p, u("importer"));
  ASSERT_NE(bouton, nullptr);
  EXPECT_EQ(bouton->libelle(), u("Importer 120 lignes"));
  bouton->click();
  essais::attendre(std::move(flux));
  essais::attendre();
  EXPECT_TRUE(ecran_.findChildren<ImportPage*>().isEmpty());
  ASSERT_TRUE(etat_->message());
  EXPECT_EQ(etat_->message()->texte, u("120 lignes importées d'enquete.csv."));
  EXPECT_EQ(etat_->message()->genre, TmGenreAlerte::information);
  EXPECT_EQ(reponses(), 121);
  // Sexe completed the project's variable: its cells as its codes.
  const Tableau& t = *etat_->tableau();
  QStringList noms;
  for (const Variable& v : t.variables()) noms << v.nom;
  EXPECT_EQ(noms, QStringList({"Sexe", "id", "age", "colonne_4", "commentaire", "ville"}));

  const QList<EntreeHistorique> h = etat_->historique().value();
  ASSERT_FALSE(h.isEmpty());
  const ActionJournal& entree = h.front().action;
  EXPECT_EQ(entree.action, u("import"));
  QStringList cles;
  for (const auto& [cle, valeur] : entree.detail.items()) cles << QString::fromStdString(cle);
  EXPECT_EQ(cles, QStringList({"fichier", "piece", "lignes", "premier_numero", "dernier_numero",
                               "variables_creees", "variables", "titre"}));
  EXPECT_EQ(entree.detail["titre"], "");  // a CSV file has no label of its own
  EXPECT_EQ(entree.detail["fichier"], "enquete.csv");
  EXPECT_EQ(entree.detail["lignes"], 120);
  EXPECT_EQ(entree.detail["variables_creees"].size(), 5u);
  EXPECT_EQ(entree.detail["variables"], 6);

  EXPECT_TRUE(etat_->operer([&](Donnees& d) { return d.annuler(entree); }));
  EXPECT_EQ(reponses(), 1);
  EXPECT_EQ(variables(), 1);
}

TEST_F(PageImport, CartesEtAvertissements) {
  auto p = page(enquete());
  p->show();
  essais::attendre();
  QStringList textesEntete;
  for (auto* t : p->cadre()->entete()->findChildren<TmTexte*>()) textesEntete << t->texte();
  EXPECT_TRUE(textesEntete.contains(u("enquete.csv")));
  EXPECT_TRUE(textesEntete.contains(u("120 lignes · 6 colonnes")));
  EXPECT_EQ(p->findChild<TmTexte*>(u("aide"))->texte(),
            u("Vérifiez le nom et le type proposés pour chaque colonne. Le fichier d'origine reste intact."));
  // Sexe completes the project's variable: no name, no kind.
  QWidget* sexe = p->findChild<QWidget*>(u("carte-2"));
  ASSERT_NE(sexe, nullptr);
  auto* complete = sexe->findChild<TmTexte*>(u("complete"));
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->texte(), u("Complète la variable « Sexe » du projet."));
  EXPECT_EQ(sexe->findChild<TmChampLibre*>(), nullptr);
  EXPECT_EQ(sexe->findChild<TmSelecteur*>(), nullptr);
  // The blank header of the fourth column.
  auto* quatre = p->findChild<QWidget*>(u("carte-4"))->findChild<TmInterrupteur*>();
  EXPECT_EQ(quatre->nomSemantique(), u("Importer la colonne « Colonne 4, sans en-tête »"));
  EXPECT_EQ(p->findChild<QWidget*>(u("carte-4"))->findChild<TmTexte*>(u("exemples"))->texte(),
            u("Exemples : x1 · x2 · x0"));
  // The card is wide: the name and the kind side by side, the kind 240 wide.
  QWidget* age = p->findChild<QWidget*>(u("carte-3"));
  auto* nom = age->findChild<TmChampLibre*>(u("nom"));
  auto* type = age->findChild<TmSelecteur*>(u("type"));
  ASSERT_TRUE(nom && type);
  EXPECT_EQ(essais::valeurs(type), QStringList({"Nombre", "Modalités", "Texte", "Date"}));
  EXPECT_EQ(nom->geometry().top(), type->geometry().top());
  EXPECT_EQ(type->width(), 240);
  EXPECT_EQ(type->geometry().left() - nom->geometry().right() - 1, 12);
  // Narrow: the kind under the name.
  p->resize(480, 720);
  essais::attendre();
  EXPECT_LT(age->width(), 560);
  EXPECT_GT(type->geometry().top(), nom->geometry().top());

  // Seven ages are no number: one warning, its lines on demand.
  auto* refus = p->findChild<QWidget*>(u("refus-3"));
  ASSERT_NE(refus, nullptr);
  EXPECT_EQ(refus->findChild<TmAlerte*>()->titre(), u("7 valeurs de la colonne Âge ne sont pas des nombres"));
  auto* voir = refus->findChild<TmBouton*>(u("voir-lignes"));
  ASSERT_NE(voir, nullptr);
  voir->click();
  essais::attendre();
  EXPECT_TRUE(p->lignesVues().contains(2));
  refus = p->findChild<QWidget*>(u("refus-3"));
  QStringList lignes;
  for (auto* l : refus->findChildren<TmTexte*>(u("ligne-refusee"))) lignes << l->texte();
  EXPECT_EQ(lignes, QStringList({"Ligne 18 : inconnu", "Ligne 35 : inconnu", "Ligne 52 : inconnu",
                                 "Ligne 69 : inconnu", "Ligne 86 : inconnu"}));
  EXPECT_EQ(refus->findChild<TmTexte*>(u("autres-lignes"))->texte(), u("et 2 autres lignes"));
  {
    essais::Langue anglais(QLocale::English);
    p->voirLignes(2);
    essais::attendre();
    EXPECT_EQ(p->findChild<QWidget*>(u("refus-3"))->findChild<TmTexte*>(u("autres-lignes"))->texte(),
              u("and 2 more rows"));
  }
  // A kind that takes every cell removes the warning at once.
  essais::choisir(type, u("Texte"));
  essais::attendre();
  EXPECT_EQ(p->findChild<QWidget*>(u("refus-3")), nullptr);
  EXPECT_TRUE(p->prepare().refusees.isEmpty());
}

// A wide file: the page opens with the first cards, and the others come as
// the reader scrolls down to them, with the choices made before they were
// shown.
TEST_F(PageImport, CartesFaitesQuandOnYArrive) {
  const qsizetype n = 240;
  QByteArray texte;
  for (qsizetype j = 1; j <= n; ++j) texte += (j > 1 ? ";c" : "c") + QByteArray::number(j);
  texte += '\n' + QByteArray("1;").repeated(n) + "\n" + QByteArray("x;").repeated(n) + '\n';
  auto p = page(texte);
  const auto faites = [&] { return p->findChildren<TmCarte*>(QRegularExpression(QStringLiteral("^carte-"))).size(); };
  EXPECT_GT(faites(), 0);
  EXPECT_LT(faites(), n);
  EXPECT_EQ(p->colonnes().size(), n);
  EXPECT_EQ(p->prepare().colonnes.size(), n);
  // A column switched off before its card is made.
  p->basculer(n - 1, false);
  p->show();
  essais::attendre();
  const qsizetype vues = faites();
  EXPECT_LT(vues, n / 4);  // what is in sight and a screenful below
  QScrollArea* zone = p->cadre()->defilement();
  zone->setFocus();
  for (int i = 0; i < 4 * n && !p->findChild<TmCarte*>(QStringLiteral("carte-%1").arg(n)); ++i) {
    QTest::keyClick(zone, Qt::Key_PageDown);
    essais::attendre();
  }
  ASSERT_EQ(faites(), n);
  EXPECT_GT(zone->verticalScrollBar()->value(), 0);
  // In file order, each with its own title; the last one switched off.
  QStringList ordre;
  for (QWidget* c : cartesDansLOrdre(*p)) ordre << c->objectName();
  ASSERT_EQ(ordre.size(), n);
  EXPECT_EQ(ordre.front(), u("carte-1"));
  EXPECT_EQ(ordre.back(), QStringLiteral("carte-%1").arg(n));
  QWidget* derniere = p->findChild<QWidget*>(QStringLiteral("carte-%1").arg(n));
  EXPECT_EQ(derniere->findChild<TmInterrupteur*>()->nomSemantique(),
            QStringLiteral("Importer la colonne « c%1 »").arg(n));
  EXPECT_FALSE(derniere->findChild<TmInterrupteur*>()->valeur());
  EXPECT_EQ(derniere->findChild<TmChampLibre*>(), nullptr);
  auto* avantDerniere = p->findChild<QWidget*>(QStringLiteral("carte-%1").arg(n - 1));
  // A card coming into sight gets its name field back within a few turns of
  // the event loop (each turn makes cards for a few milliseconds only).
  essais::attendreQue([&] { return avantDerniere->findChild<TmChampLibre*>(u("nom")) != nullptr; });
  ASSERT_NE(avantDerniere->findChild<TmChampLibre*>(u("nom")), nullptr);
  EXPECT_EQ(essais::texteDe(avantDerniere->findChild<TmChampLibre*>(u("nom"))), QStringLiteral("c%1").arg(n - 1));
}

// A wide file gone through to its end and back with the keyboard: the cards
// left far behind give up their name field and kind choice but keep their
// place, and get them back as the reader returns, showing what was typed and
// chosen in them; the page keeps each column's choice all along.
TEST_F(PageImport, AllerEtRetourAuClavierGardeCeQuiEstChoisi) {
  const qsizetype n = 240;
  QByteArray texte;
  for (qsizetype j = 1; j <= n; ++j) texte += (j > 1 ? ";c" : "c") + QByteArray::number(j);
  texte += '\n' + QByteArray("1;").repeated(n) + "\n" + QByteArray("x;").repeated(n) + '\n';
  auto p = page(texte);
  essais::montrerActive(*p);
  essais::attendre();
  const auto carte = [&](qsizetype j) { return p->findChild<QWidget*>(QStringLiteral("carte-%1").arg(j)); };
  // Renames a card's column and goes down the kinds to "Texte", by the keyboard.
  const auto choisirAuClavier = [&](QWidget* c, const QString& nom) {
    auto* champ = c->findChild<TmChampLibre*>(u("nom"));
    ASSERT_NE(champ, nullptr);
    QTest::mouseClick(champ->editeur(), Qt::LeftButton);
    QTest::keyClick(champ->editeur(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(champ->editeur(), nom);
    QTest::keyClick(champ->editeur(), Qt::Key_Tab);
    auto* type = c->findChild<TmSelecteur*>(u("type"));
    ASSERT_EQ(QApplication::focusWidget(), type->liste());
    for (int i = 0; i < 4 && type->liste()->currentText() != u("Texte"); ++i) QTest::keyClick(type->liste(), Qt::Key_Down);
    essais::attendre();
  };
  QWidget* premiere = carte(1);
  choisirAuClavier(premiere, u("age"));
  EXPECT_EQ(p->colonnes()[0].nom, u("age"));
  EXPECT_EQ(p->colonnes()[0].type, u("texte"));
  const int hauteur = premiere->height();

  QScrollArea* zone = p->cadre()->defilement();
  QScrollBar* barre = zone->verticalScrollBar();
  zone->setFocus();
  for (int i = 0; i < 4 * n && (!carte(n) || barre->value() < barre->maximum()); ++i) {
    QTest::keyClick(zone, Qt::Key_PageDown);
    essais::attendre();
  }
  ASSERT_NE(carte(n), nullptr);
  EXPECT_EQ(barre->value(), barre->maximum());
  // Far behind: the switch and the examples stay, the fields are let go.
  EXPECT_EQ(premiere->findChild<TmSelecteur*>(), nullptr);
  EXPECT_EQ(premiere->findChild<TmChampLibre*>(), nullptr);
  EXPECT_NE(premiere->findChild<TmInterrupteur*>(), nullptr);
  EXPECT_EQ(premiere->height(), hauteur);
  const qsizetype avecChamps = p->findChildren<TmSelecteur*>(u("type")).size();
  EXPECT_LT(avecChamps, n / 4);
  // The last one is at hand.
  choisirAuClavier(carte(n), u("ville"));
  EXPECT_EQ(p->colonnes()[n - 1].type, u("texte"));
  ASSERT_EQ(p->prepare().colonnes.size(), n);
  EXPECT_EQ(p->prepare().colonnes[n - 1].nom, u("ville"));
  EXPECT_EQ(p->prepare().colonnes[n - 1].type, u("texte"));

  zone->setFocus();
  for (int i = 0; i < 4 * n && barre->value() > 0; ++i) {
    QTest::keyClick(zone, Qt::Key_PageUp);
    essais::attendre();
  }
  EXPECT_EQ(essais::decalage(zone), 0);
  EXPECT_TRUE(zone->hasFocus());
  auto* nom = premiere->findChild<TmChampLibre*>(u("nom"));
  auto* type = premiere->findChild<TmSelecteur*>(u("type"));
  ASSERT_TRUE(nom && type);
  EXPECT_EQ(essais::texteDe(nom), u("age"));
  EXPECT_EQ(type->liste()->currentText(), u("Texte"));
  EXPECT_EQ(premiere->height(), hauteur);
  EXPECT_EQ(p->prepare().colonnes[0].nom, u("age"));
  EXPECT_EQ(p->prepare().colonnes[0].type, u("texte"));
}

// A national survey's width: 6,000 columns over 100 rows. The page opens with a few cards,
// makes the others as the wheel brings them near and lets go of the fields
// of those left far behind; the last one is renamed and retyped at the
// keyboard, and the import, started with a click, writes its 6,000 variables.
TEST_F(PageImport, SixMilleColonnesParLaMolette) {
  const qsizetype n = 6000;
  QByteArray texte;
  for (qsizetype j = 1; j <= n; ++j) texte += (j > 1 ? ";c" : "c") + QByteArray::number(j);
  texte += '\n';
  // A hundred rows, as an extract of such a file has (a row or two would be
  // far less than 6,000 columns cost, and is refused).
  for (int i = 0; i < 50; ++i) texte += QByteArray("1;").repeated(n) + "\n" + QByteArray("2;").repeated(n) + '\n';
  auto p = page(texte);
  essais::montrerActive(*p);
  essais::attendre();
  const auto faites = [&] { return p->findChildren<TmCarte*>(QRegularExpression(QStringLiteral("^carte-"))).size(); };
  EXPECT_LT(faites(), 100);
  EXPECT_EQ(p->colonnes().size(), n);
  QScrollArea* zone = p->cadre()->defilement();
  QScrollBar* barre = zone->verticalScrollBar();
  const auto derniere = [&] { return p->findChild<QWidget*>(QStringLiteral("carte-%1").arg(n)); };
  // Every card made: its packets hold them all.
  const auto toutes = [&] {
    qsizetype faitesDansLesPaquets = 0;
    QVBoxLayout* contenu = p->cadre()->contenu();
    for (int i = 0; i < contenu->count(); ++i)
      if (QWidget* w = contenu->itemAt(i)->widget(); w && w->objectName() == u"paquet")
        faitesDansLesPaquets += w->layout()->count();
    return faitesDansLesPaquets == n;
  };
  // The wheel turned hard, as a reader going for the end: each turn takes
  // the page to what is made so far, and the next cards come.
  for (qsizetype i = 0; i < 4 * n && (!toutes() || barre->value() < barre->maximum()); ++i) {
    const QPoint centre = zone->viewport()->rect().center();
    QWheelEvent molette(centre, zone->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120 * 400), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(zone->viewport(), &molette);
    essais::attendre();
  }
  ASSERT_NE(derniere(), nullptr);
  EXPECT_EQ(faites(), n);
  // The cards far behind have given up their fields.
  EXPECT_LT(p->findChildren<TmSelecteur*>(u("type")).size(), 300);
  EXPECT_EQ(p->findChild<QWidget*>(u("carte-1"))->findChild<TmSelecteur*>(), nullptr);
  essais::attendreQue([&] { return derniere()->findChild<TmChampLibre*>(u("nom")) != nullptr; });
  auto* champ = derniere()->findChild<TmChampLibre*>(u("nom"));
  ASSERT_NE(champ, nullptr);
  QTest::mouseClick(champ->editeur(), Qt::LeftButton);
  QTest::keyClick(champ->editeur(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(champ->editeur(), u("derniere"));
  QTest::keyClick(champ->editeur(), Qt::Key_Tab);
  auto* type = derniere()->findChild<TmSelecteur*>(u("type"));
  ASSERT_EQ(QApplication::focusWidget(), type->liste());
  for (int i = 0; i < 4 && type->liste()->currentText() != u("Texte"); ++i) QTest::keyClick(type->liste(), Qt::Key_Down);
  essais::attendre();
  EXPECT_EQ(p->colonnes()[n - 1].nom, u("derniere"));
  EXPECT_EQ(p->colonnes()[n - 1].type, u("texte"));
  ASSERT_EQ(p->prepare().colonnes.size(), n);
  EXPECT_EQ(p->prepare().valeur(1, n - 1), Json("2"));  // a text keeps the file's text
  EXPECT_EQ(p->prepare().valeur(0, 0), Json(1));

  bool fermee = false;
  QObject::connect(p.get(), &ImportPage::fermee, [&](bool importe) { fermee = importe; });
  auto* bouton = essais::trouver<TmBouton>(*p, u("importer"));
  ASSERT_NE(bouton, nullptr);
  QTest::mouseClick(bouton, Qt::LeftButton);
  essais::attendre();
  EXPECT_TRUE(fermee);
  EXPECT_EQ(variables(), n + 1);
  EXPECT_EQ(reponses(), 101);
}

// A Stata file with a data label and a case that answered nothing: the label
// is shown, the summary counts the empty row, and the import keeps it and
// logs the label.
TEST_F(PageImport, TitreEtLignesVidesDUnFichierStata) {
  QFile f(QStringLiteral(TM_SOURCES "/tests/app/donnees/references/imports_fideles.dta"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  auto p = page(f.readAll(), u("validation.dta"));
  p->show();
  essais::attendre();
  QStringList textesEntete;
  for (auto* t : p->cadre()->entete()->findChildren<TmTexte*>()) textesEntete << t->texte();
  EXPECT_TRUE(textesEntete.contains(u("6 lignes · 3 colonnes · 1 ligne vide"))) << textesEntete.join(u'/').toStdString();
  auto* titre = p->findChild<TmTexte*>(u("titre-fichier"));
  ASSERT_NE(titre, nullptr);
  EXPECT_EQ(titre->texte(), u("Titre du fichier : « Enquête de validation 2024 »"));
  auto* importer = p->cadre()->findChild<TmBouton*>(u("importer"));
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->libelle(), u("Importer 6 lignes"));
  QTest::mouseClick(importer, Qt::LeftButton);
  essais::attendre();
  EXPECT_EQ(reponses(), 7);  // the respondent of the project and the six cases
  FichierProjet projet = FichierProjet::ouvrir(chemin_);
  const QList<ActionJournal> journal = projet.historique();
  const auto import = std::find_if(journal.begin(), journal.end(), [](const ActionJournal& a) { return a.action == u"import"; });
  ASSERT_NE(import, journal.end());
  EXPECT_EQ(json_souple::texte(import->detail, "titre"), u("Enquête de validation 2024"));
  projet.fermer();
  essais::Langue anglais(QLocale::English);
  FichierLu lu = FichierLu::depuisLignes({"x"}, {{std::nullopt}, {std::nullopt}, {u("a")}});
  lu.titre = u("Survey");
  EXPECT_EQ(import_page::resume(lu), u("3 rows · 1 column · 2 empty rows"));
  EXPECT_EQ(import_page::texteTitre(lu), u("File label: “Survey”"));
  lu.titre.clear();
  EXPECT_EQ(import_page::texteTitre(lu), QString());
}

TEST_F(PageImport, RefusDeLImportSansRienEcrire) {
  auto p = page(enquete());
  p->show();
  // Every column off.
  for (qsizetype j = 0; j < p->colonnes().size(); ++j) p->basculer(j, false);
  p->importer();
  ASSERT_TRUE(p->erreur());
  EXPECT_EQ(*p->erreur(), u("Gardez au moins une colonne."));
  EXPECT_EQ(p->findChild<TmAlerte*>(u("erreur"))->texte(), u("Gardez au moins une colonne."));
  EXPECT_EQ(reponses(), 1);
  p->basculer(0, true);
  EXPECT_FALSE(p->erreur());
  essais::attendre();
  EXPECT_EQ(p->findChild<TmAlerte*>(u("erreur")), nullptr);

  // Two new columns renamed alike, by typing.
  p->basculer(4, true);
  auto* champ = p->findChild<QWidget*>(u("carte-5"))->findChild<TmChampLibre*>(u("nom"));
  essais::taper(champ, u("code"));
  essais::taper(p->findChild<QWidget*>(u("carte-1"))->findChild<TmChampLibre*>(u("nom")), u(" code "));
  EXPECT_EQ(p->prepare().colonnes[0].nom, u("code"));
  EXPECT_EQ(p->prepare().colonnes[1].nom, u("code"));
  p->importer();
  ASSERT_TRUE(p->erreur());
  EXPECT_EQ(*p->erreur(), u("Une variable s'appelle déjà « code »."));
  EXPECT_EQ(reponses(), 1);
  EXPECT_EQ(variables(), 1);
  // A name the project holds.
  essais::taper(champ, u("sexe"));
  p->renommer(0, u("Sexe"));
  p->importer();
  EXPECT_EQ(*p->erreur(), u("Une variable s'appelle déjà « Sexe »."));
  // A name of the questionnaire's form.
  p->renommer(0, u("q7"));
  p->importer();
  ASSERT_TRUE(p->erreur());
  EXPECT_EQ(reponses(), 1);
  EXPECT_EQ(variables(), 1);

  // The store refuses two columns completing one variable.
  auto deux = page("Sexe;sexe\nHomme;Femme\n", u("deux.csv"));
  deux->importer();
  ASSERT_TRUE(deux->erreur());
  EXPECT_EQ(*deux->erreur(), u("L'import n'a pas pu être enregistré. Réessayez."));
  EXPECT_EQ(reponses(), 1);
  // The English sentences.
  essais::Langue anglais(QLocale::English);
  deux->importer();
  EXPECT_EQ(*deux->erreur(), u("The import could not be saved. Try again."));
  for (qsizetype j = 0; j < 2; ++j) deux->basculer(j, false);
  deux->importer();
  EXPECT_EQ(*deux->erreur(), u("Keep at least one column."));
}

TEST(TextesImport, Phrases) {
  essais::Langue francais(QLocale::French);
  const struct { const char* type; qsizetype n; const char* fr; const char* en; } cas[] = {
      {"nombre", 1, "1 valeur de la colonne Âge n'est pas un nombre", "1 value in the column Âge is not a number"},
      {"echelle", 3, "3 valeurs de la colonne Âge ne sont pas des nombres", "3 values in the column Âge are not numbers"},
      {"date", 1, "1 valeur de la colonne Âge n'est pas une date", "1 value in the column Âge is not a date"},
      {"date", 2, "2 valeurs de la colonne Âge ne sont pas des dates", "2 values in the column Âge are not dates"},
      {"choix_unique", 1, "1 valeur de la colonne Âge ne correspond à aucune modalité",
       "1 value in the column Âge matches no category"},
      {"choix_multiple", 4, "4 valeurs de la colonne Âge ne correspondent à aucune modalité",
       "4 values in the column Âge match no category"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(import_page::phraseRefus(u(c.type), u("Âge"), c.n), u(c.fr));
    essais::Langue anglais(QLocale::English);
    EXPECT_EQ(import_page::phraseRefus(u(c.type), u("Âge"), c.n), u(c.en));
  }
  EXPECT_EQ(import_page::texteBouton(1), u("Importer 1 ligne"));
  EXPECT_EQ(import_page::texteImporte(1, u("a.csv")), u("1 ligne importée d'a.csv."));
  EXPECT_EQ(import_page::titreColonne(u("  "), 3), u("Colonne 4, sans en-tête"));
  EXPECT_EQ(AppLocalizations::of().importResume(120, 8), u("120 lignes · 8 colonnes"));
  EXPECT_EQ(AppLocalizations::of().importResume(1, 1), u("1 ligne · 1 colonne"));
  essais::Langue anglais(QLocale::English);
  EXPECT_EQ(import_page::texteBouton(2), u("Import 2 rows"));
  EXPECT_EQ(import_page::texteImporte(2, u("a.csv")), u("2 rows imported from a.csv."));
  EXPECT_EQ(import_page::titreColonne(u(""), 0), u("Column 1, no header"));
  EXPECT_EQ(AppLocalizations::of().importResume(1, 2), u("1 row · 2 columns"));
  const FichierLu lu = FichierLu::depuisLignes({"x"}, {{std::nullopt}, {u("b")}, {u("b")}, {u("a")}, {u("c")}, {u("d")}});
  EXPECT_EQ(import_page::exemples(lu, 0), QStringList({"b", "a", "c"}));
}

const QString dossierRendus = QStringLiteral(TM_SORTIES_TESTS "/donnees");

class RendusImport : public PageImport, public ::testing::WithParamInterface<Variante> {};

TEST_P(RendusImport, Page) {
  QDir().mkpath(dossierRendus);
  const Variante& v = GetParam();
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? u("fr") : u("en");
    const auto rendre = [&](ImportPage& p, const QString& etat, int hauteur) {
      TmTheme::appliquer(&p, v.theme());
      p.resize(v.compact ? v.largeur : 1280, hauteur);
      p.show();
      essais::attendre();
      const QImage image = p.grab().toImage();
      EXPECT_TRUE(image.save(dossierRendus + u("/import-%1-%2-%3.png").arg(etat, QString::fromLatin1(v.nom), suffixe)));
    };
    auto p = page(enquete());
    rendre(*p, u("debut"), 720);
    p->voirLignes(2);
    p->basculer(4, false);
    rendre(*p, u("lignes"), 1500);
    p->renommer(0, u("ville"));
    p->renommer(5, u("ville"));
    p->importer();
    rendre(*p, u("erreur"), 720);
    // A statistical file with its label and a case that answered nothing.
    QFile f(QStringLiteral(TM_SOURCES "/tests/app/donnees/references/imports_fideles.dta"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto stata = page(f.readAll(), u("validation.dta"));
    rendre(*stata, u("stata"), 720);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusImport, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

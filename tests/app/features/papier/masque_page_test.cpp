// The paper screen and its template tab on real project files and printed
// pages: the frame's header, tabs, empty state and lasting error alert; the
// blank pages scanned and linked (at once, or once all pages are in), the
// page without corner marks, the version warning, the link dialog, writing
// areas drawn and removed, pages removed, pictures refused; and after every
// change the stored template is the one shown.
#include "essais_papier.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/carte.h"
#include "design/dialogue.h"
#include "design/entete.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "design/page_annotee.h"
#include "design/selecteur.h"
#include "design/texte.h"
#include "qt/attendre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTest>

namespace tessamuro {
namespace {

using namespace essais;

class MasquePage : public ::testing::Test {
 protected:
  PapierPage& ouvrir(ProjetPapier& projet, int largeur = 1280) {
    projet_ = &projet;
    page_ = std::make_unique<PapierPage>(projet.chemin(), appareil_, QStringLiteral("poste-1"));
    page_->resize(largeur, 720);
    page_->show();
    attendre();
    return *page_;
  }
  void numeriser(const QByteArray& photo) {
    appareil_.ajouter(photo);
    essais::attendre(page_->numeriserVierge());
    attendre();
  }
  template <class W = QWidget>
  W* w(const QString& nom) {
    return trouver<W>(*page_, nom);
  }
  QString texteMessage() {
    auto* m = w<TmAlerte>("message");
    return m ? m->texte() : QString();
  }
  std::vector<TmPageAnnotee*> pagesAnnotees() {
    std::vector<TmPageAnnotee*> r;
    for (int i = 1;; ++i) {
      auto* carte = w<TmCarte>(QStringLiteral("page-%1").arg(i));
      if (!carte) return r;
      r.push_back(carte->findChild<TmPageAnnotee*>("page-annotee"));
    }
  }
  // The stored template is the one the screen holds, and each page view
  // draws its boxes and areas.
  void verifierStocke() {
    const Masque stocke = projet_->masqueStocke();
    EXPECT_EQ(stocke, page_->masque());
    const std::vector<TmPageAnnotee*> vues = pagesAnnotees();
    ASSERT_EQ(vues.size(), stocke.pages.size());
    for (size_t i = 0; i < vues.size(); ++i) {
      ASSERT_NE(vues[i], nullptr);
      const PageMasque& p = stocke.pages[i];
      const auto& zones = vues[i]->parametres().zones;
      ASSERT_EQ(zones.size(), p.cases.size() + p.zonesTexte.size());
      for (size_t k = 0; k < p.cases.size(); ++k) {
        EXPECT_DOUBLE_EQ(zones[k].x, p.cases[k].cadre.x);
        EXPECT_EQ(zones[k].genre, p.cases[k].reliee() ? TmGenreZone::reliee : TmGenreZone::libre);
      }
      for (size_t k = 0; k < p.zonesTexte.size(); ++k) {
        EXPECT_DOUBLE_EQ(zones[p.cases.size() + k].y, p.zonesTexte[k].cadre.y);
        EXPECT_EQ(zones[p.cases.size() + k].genre, TmGenreZone::texte);
      }
    }
  }
  TmDialogue* dialogue(const char* nom) {
    attendre();
    return page_->findChild<TmDialogue*>(QString::fromLatin1(nom));
  }
  void cliquer(TmDialogue* d, const char* bouton) {
    ASSERT_NE(d, nullptr);
    auto* b = d->findChild<TmBouton*>(QString::fromLatin1(bouton));
    ASSERT_NE(b, nullptr) << bouton;
    b->click();
    attendre();
  }

  Langue francais_{QLocale::French};
  Photographe appareil_;
  ProjetPapier* projet_ = nullptr;
  std::unique_ptr<PapierPage> page_;
};

const QByteArray& blanchePage1() {
  static const QByteArray octets = lireFichier(reference("blanche_p1.png"));
  return octets;
}

TEST_F(MasquePage, CadreEtTextesComptes) {
  // The header's subtitle and the tabs, in both languages.
  Masque m;
  m.pages = {PageMasque{.image = "a", .cases = std::vector<ZoneCase>(23)}};
  Masque deux = m;
  deux.pages.push_back(PageMasque{.image = "b", .zonesTexte = {ZoneTexte{{1, 1, 20, 10}, "q"}}});
  Masque trois = deux;
  trois.pages[1].zonesTexte.push_back(ZoneTexte{{1, 30, 20, 10}, "r"});
  const struct {
    QLocale::Language langue;
    QString vide, un, deux, trois, onglet;
  } cas[] = {
      {QLocale::French, "Masque à faire", "1 page · 23 cases · aucune zone d'écriture",
       "2 pages · 23 cases · 1 zone d'écriture", "2 pages · 23 cases · 2 zones d'écriture", "À vérifier (4)"},
      {QLocale::English, "Template to make", "1 page · 23 boxes · no writing area", "2 pages · 23 boxes · 1 writing area",
       "2 pages · 23 boxes · 2 writing areas", "To check (4)"},
  };
  for (const auto& c : cas) {
    Langue l(c.langue);
    EXPECT_EQ(papier_page::sousTitre(Masque{}), c.vide);
    EXPECT_EQ(papier_page::sousTitre(m), c.un);
    EXPECT_EQ(papier_page::sousTitre(deux), c.deux);
    EXPECT_EQ(papier_page::sousTitre(trois), c.trois);
    EXPECT_EQ(papier_page::libellesOnglets(4).value(2), c.onglet);
  }
  {
    Langue l(QLocale::English);
    EXPECT_EQ(papier_page::alerteNonReliees(23, 22), "1 expected box is not linked. Tap a box on the image to link it.");
    EXPECT_EQ(papier_page::alerteNonReliees(23, 20),
              "3 expected boxes are not linked. Tap a box on the image to link it.");
    EXPECT_EQ(papier_page::alerteNonReliees(23, 23), std::nullopt);
    EXPECT_EQ(papier_page::ligneDePage(2, 5, 0), "2 of 5 boxes linked · no writing area");
  }
  EXPECT_EQ(papier_page::alerteNonReliees(23, 22),
            "1 case attendue n'est pas reliée. Touchez une case sur l'image pour la relier.");
  EXPECT_EQ(papier_page::alerteNonReliees(5, 0),
            "5 cases attendues ne sont pas reliées. Touchez une case sur l'image pour la relier.");
  EXPECT_EQ(papier_page::ligneDePage(1, 23, 3), "1 cases reliées sur 23 · 3 zones d'écriture");
}

TEST_F(MasquePage, SansQuestionnairePublie) {
  ProjetPapier projet(std::nullopt);
  PapierPage& page = ouvrir(projet);
  EXPECT_FALSE(page.questionnaire());
  EXPECT_EQ(page.entete()->findChildren<TmTexte*>().size() >= 2, true);
  ASSERT_NE(w<TmEtatVide>("vide"), nullptr);
  EXPECT_TRUE(textesVisibles(*w("vide")).contains("Publiez d'abord le questionnaire"));
  EXPECT_EQ(w("vue-masque"), nullptr);
  EXPECT_TRUE(textesVisibles(*page.entete()).contains("Masque à faire"));
  EXPECT_TRUE(textesVisibles(*page.entete()).contains("Questionnaire papier"));
}

TEST_F(MasquePage, MasqueVideEtPremierePageRelieeDUnCoup) {
  ProjetPapier projet;
  PapierPage& page = ouvrir(projet);
  EXPECT_EQ(page.versionPubliee(), 1);
  EXPECT_EQ(page.attendues().size(), 23u);
  // Only the help line and the scan button; no alert, no page.
  EXPECT_EQ(textesVisibles(*w("vue-masque")),
            QStringList{"Le masque se fait une fois, sur le questionnaire vierge, page par page."});
  EXPECT_EQ(w<TmBouton>("numeriser-vierge")->text(), "Numériser le questionnaire vierge");
  EXPECT_TRUE(page.findChildren<TmAlerte*>().isEmpty());
  EXPECT_TRUE(pagesAnnotees().empty());

  // Cancelling the photograph does nothing.
  essais::attendre(page.numeriserVierge());
  EXPECT_EQ(appareil_.demandes, 1);
  EXPECT_FALSE(page.message());
  EXPECT_TRUE(projet.masqueStocke().vide());

  numeriser(blanchePage1());
  EXPECT_FALSE(page.occupation());
  EXPECT_EQ(page.masque().pages.size(), 1u);
  EXPECT_EQ(page.masque().reliees(), 23);
  EXPECT_EQ(page.masque().version, 1);
  EXPECT_EQ(texteMessage(), "23 cases trouvées et reliées au questionnaire. Vérifiez-les d'un coup d'œil sur l'image.");
  EXPECT_EQ(page.message()->second, TmGenreAlerte::information);
  EXPECT_EQ(w<TmBouton>("numeriser-vierge")->text(), "Numériser la page suivante");
  EXPECT_EQ(w<TmTexte>("ligne-page")->texte(), "23 cases reliées sur 23 · aucune zone d'écriture");
  EXPECT_EQ(w("alerte-reliees"), nullptr);
  EXPECT_EQ(w("sans-reperes"), nullptr);
  EXPECT_TRUE(textesVisibles(*page.entete()).contains("1 page · 23 cases · aucune zone d'écriture"));
  // The boxes linked in questionnaire order: consent first.
  EXPECT_EQ(page.masque().pages[0].cases[0].cible, "@consentement");
  EXPECT_EQ(page.masque().pages[0].cases[0].code, "1");
  verifierStocke();
  for (const TmZonePage& z : pagesAnnotees()[0]->parametres().zones) EXPECT_EQ(z.genre, TmGenreZone::reliee);
  EXPECT_EQ(pagesAnnotees()[0]->accessibleName(), "Page 1");
  EXPECT_LE(pagesAnnotees()[0]->width(), papier_page::largeurPageLarge);

  // Page 2, photographed without its corner marks: the label and the
  // message about the black corners in place of the linking one.
  numeriser(pageSansReperes());
  ASSERT_EQ(page.masque().pages.size(), 2u);
  EXPECT_FALSE(page.masque().pages[1].reperes);
  EXPECT_NE(w("page-2")->findChild<TmEtiquette*>("sans-reperes"), nullptr);
  EXPECT_EQ(w("page-1")->findChild<TmEtiquette*>("sans-reperes"), nullptr);
  EXPECT_EQ(texteMessage(),
            "Coins noirs non trouvés : page redressée par ses bords, moins précise. Imprimez depuis Tessamuro.");
  EXPECT_EQ(page.message()->second, TmGenreAlerte::avertissement);
  verifierStocke();
}

TEST_F(MasquePage, CasesSurDeuxPages) {
  const Questionnaire q = questionnaireDeuxPages();
  const std::vector<QByteArray> pages = pagesImprimees(q);
  ASSERT_EQ(pages.size(), 2u);
  ProjetPapier projet(q);
  PapierPage& page = ouvrir(projet);
  ASSERT_EQ(page.attendues().size(), 54u);
  numeriser(pages[0]);
  const int c = page.masque().cases();
  ASSERT_GT(c, 0);
  ASSERT_LT(c, 54);
  EXPECT_EQ(page.masque().reliees(), 0);
  EXPECT_EQ(texteMessage(), QStringLiteral("%1 cases trouvées pour 54 attendues : rien n'a été relié automatiquement. "
                                           "Touchez chaque case pour la relier, ou ajoutez les pages manquantes.")
                                .arg(c));
  EXPECT_EQ(page.message()->second, TmGenreAlerte::avertissement);
  EXPECT_EQ(w<TmAlerte>("alerte-reliees")->texte(),
            "54 cases attendues ne sont pas reliées. Touchez une case sur l'image pour la relier.");
  for (const TmZonePage& z : pagesAnnotees()[0]->parametres().zones) EXPECT_EQ(z.genre, TmGenreZone::libre);
  verifierStocke();

  numeriser(pages[1]);
  EXPECT_EQ(page.masque().cases(), 54);
  EXPECT_EQ(page.masque().reliees(), 54);
  EXPECT_EQ(texteMessage(), "54 cases trouvées et reliées au questionnaire. Vérifiez-les d'un coup d'œil sur l'image.");
  EXPECT_EQ(w("alerte-reliees"), nullptr);
  EXPECT_EQ(page.masque().pages[1].cases.back().cible, "q18");
  EXPECT_EQ(page.masque().pages[1].cases.back().code, "3");
  verifierStocke();

  // No written question: drawing only warns and stores nothing; drawing
  // mode stays on.
  page.basculerTrace(1);
  essais::attendre(page.tracer(1, Cadre{40, 60, 200, 30}));
  attendre();
  EXPECT_EQ(texteMessage(), "Ce questionnaire n'a pas de question à écrire (texte, nombre, date).");
  EXPECT_EQ(page.pageTracee(), 1);
  EXPECT_EQ(dialogue("zone-ecriture"), nullptr);
  EXPECT_EQ(projet.masqueStocke().zonesTexte(), 0);
}

TEST_F(MasquePage, DialogueDeLien) {
  ProjetPapier projet;
  PapierPage& page = ouvrir(projet, 900);
  numeriser(blanchePage1());
  EXPECT_LE(pagesAnnotees()[0]->width(), papier_page::largeurPageEtroite);
  const ZoneCase premiere = page.masque().pages[0].cases[1];  // consent "Non"

  // Dismissed: nothing changes.
  auto tache = page.toucherZone(0, 1);
  TmDialogue* d = dialogue("relier-case");
  ASSERT_NE(d, nullptr);
  auto* reponse = d->findChild<TmSelecteur*>("reponse");
  EXPECT_EQ(reponse->indexAffiche(), 2);  // "Non reliée", then the consent's "Oui", "Non"
  EXPECT_EQ(valeurs(reponse).value(0), "Non reliée");
  EXPECT_EQ(valeurs(reponse).value(3), "Q1 · Homme");
  d->reject();
  essais::attendre(std::move(tache));
  EXPECT_EQ(page.masque(), projet.masqueStocke());
  EXPECT_EQ(page.masque().reliees(), 23);

  // "Not linked" clears the link; the rectangle and the blank ink stay.
  tache = page.toucherZone(0, 1);
  d = dialogue("relier-case");
  choisir(d->findChild<TmSelecteur*>("reponse"), "Non reliée");
  cliquer(d, "enregistrer");
  essais::attendre(std::move(tache));
  attendre();
  ZoneCase deliee = page.masque().pages[0].cases[1];
  EXPECT_FALSE(deliee.cible);
  EXPECT_FALSE(deliee.code);
  EXPECT_EQ(deliee.cadre, premiere.cadre);
  EXPECT_EQ(deliee.encre, premiere.encre);
  EXPECT_EQ(w<TmAlerte>("alerte-reliees")->texte(),
            "1 case attendue n'est pas reliée. Touchez une case sur l'image pour la relier.");
  EXPECT_EQ(pagesAnnotees()[0]->parametres().zones[1].genre, TmGenreZone::libre);
  verifierStocke();

  // An answer links it, the box keeps its frame and ink.
  tache = page.toucherZone(0, 1);
  d = dialogue("relier-case");
  EXPECT_EQ(d->findChild<TmSelecteur*>("reponse")->indexAffiche(), 0);
  choisir(d->findChild<TmSelecteur*>("reponse"), "Q1 · Femme");
  cliquer(d, "enregistrer");
  essais::attendre(std::move(tache));
  attendre();
  const ZoneCase reliee = page.masque().pages[0].cases[1];
  EXPECT_EQ(reliee.cible, "q-sexe");
  EXPECT_EQ(reliee.code, "2");
  EXPECT_EQ(reliee.cadre, premiere.cadre);
  EXPECT_EQ(reliee.encre, premiere.encre);
  verifierStocke();

  // "This is not a box" removes it from the page.
  tache = page.toucherZone(0, 0);
  cliquer(dialogue("relier-case"), "pas-une-case");
  essais::attendre(std::move(tache));
  attendre();
  EXPECT_EQ(page.masque().pages[0].cases.size(), 22u);
  EXPECT_EQ(page.masque().pages[0].cases[0], reliee);
  EXPECT_EQ(w<TmTexte>("ligne-page")->texte(), "22 cases reliées sur 22 · aucune zone d'écriture");
  EXPECT_EQ(w<TmAlerte>("alerte-reliees")->texte(),
            "1 case attendue n'est pas reliée. Touchez une case sur l'image pour la relier.");
  verifierStocke();
}

TEST_F(MasquePage, ZonesDEcriture) {
  ProjetPapier projet;
  PapierPage& page = ouvrir(projet);
  numeriser(blanchePage1());
  numeriser(pagesImprimees(exemple::complet())[1]);
  ASSERT_EQ(page.masque().pages.size(), 2u);

  // "Draw a writing area" on page 1, then on page 2 moves drawing mode.
  w("page-1")->findChild<TmBouton*>("tracer")->click();
  attendre();
  EXPECT_EQ(page.pageTracee(), 0);
  EXPECT_EQ(w("page-1")->findChild<TmBouton*>("tracer")->text(), "Terminer le tracé");
  EXPECT_EQ(w("page-1")->findChild<TmTexte*>("aide-page")->texte(),
            "Glissez le doigt ou la souris autour de la zone où la personne écrit sa réponse.");
  EXPECT_TRUE(pagesAnnotees()[0]->parametres().dessin);
  w("page-2")->findChild<TmBouton*>("tracer")->click();
  attendre();
  EXPECT_EQ(page.pageTracee(), 1);
  EXPECT_FALSE(pagesAnnotees()[0]->parametres().dessin);
  EXPECT_TRUE(pagesAnnotees()[1]->parametres().dessin);
  // "Stop drawing" leaves drawing mode and stores nothing.
  w("page-2")->findChild<TmBouton*>("tracer")->click();
  attendre();
  EXPECT_FALSE(page.pageTracee());
  EXPECT_EQ(w("page-2")->findChild<TmBouton*>("tracer")->text(), "Tracer une zone d'écriture");
  EXPECT_EQ(projet.masqueStocke(), page.masque());

  // A rectangle drawn: the dialog lists the written questions, first chosen.
  page.basculerTrace(1);
  auto tache = page.tracer(1, Cadre{40, 100, 300, 24});
  TmDialogue* d = dialogue("zone-ecriture");
  ASSERT_NE(d, nullptr);
  auto* question = d->findChild<TmSelecteur*>("question");
  // Text, number, date and time answers, the "other" text of a choice too.
  const QStringList questions = valeurs(question);
  ASSERT_EQ(questions.size(), 6);
  EXPECT_TRUE(questions[0].startsWith("Q2 · ")) << questions[0].toStdString();
  EXPECT_EQ(questions.mid(1), (QStringList{"Q3 · Âge", "Q7 · Nom du village", "Q8 · Votre avis", "Q9 · Date", "Q10 · Heure"}));
  EXPECT_EQ(question->indexAffiche(), 0);
  // Cancelled: nothing changes, drawing mode stays.
  cliquer(d, "annuler");
  essais::attendre(std::move(tache));
  EXPECT_EQ(page.pageTracee(), 1);
  EXPECT_EQ(page.masque().zonesTexte(), 0);

  tache = page.tracer(1, Cadre{40, 100, 300, 24});
  d = dialogue("zone-ecriture");
  choisir(d->findChild<TmSelecteur*>("question"), "Q7 · Nom du village");
  cliquer(d, "enregistrer");
  essais::attendre(std::move(tache));
  attendre();
  EXPECT_FALSE(page.pageTracee());
  ASSERT_EQ(page.masque().pages[1].zonesTexte.size(), 1u);
  EXPECT_EQ(page.masque().pages[1].zonesTexte[0], (ZoneTexte{{40, 100, 300, 24}, "q-nom"}));
  EXPECT_EQ(w("page-2")->findChild<TmTexte*>("ligne-page")->texte(), "0 cases reliées sur 0 · 1 zone d'écriture");
  EXPECT_TRUE(textesVisibles(*page.entete()).contains("2 pages · 23 cases · 1 zone d'écriture"));
  verifierStocke();

  // A tap on the area asks before removing it, naming its question.
  const int position = int(page.masque().pages[1].cases.size());
  tache = page.toucherZone(1, position);
  d = dialogue("retirer-zone");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->findChild<TmTexte*>("cible")->texte(), "Q7 · Nom du village");
  cliquer(d, "annuler");
  essais::attendre(std::move(tache));
  EXPECT_EQ(page.masque().zonesTexte(), 1);
  tache = page.toucherZone(1, position);
  cliquer(dialogue("retirer-zone"), "retirer");
  essais::attendre(std::move(tache));
  attendre();
  EXPECT_EQ(page.masque().zonesTexte(), 0);
  verifierStocke();
  // A target that is no question is named by itself.
  EXPECT_EQ(papier_page::nomCible(page.questionnaire(), "inconnue"), "inconnue");
}

TEST_F(MasquePage, PageRetireeVersionEtImagesRefusees) {
  ProjetPapier projet;
  PapierPage& page = ouvrir(projet);
  // A picture that is no image, then a photo without a sheet: each its
  // sentence, nothing stored.
  numeriser("pas une image");
  EXPECT_EQ(texteMessage(), "Cette image n'a pas pu être ouverte. Prenez une photo au format JPEG ou PNG.");
  EXPECT_EQ(page.message()->second, TmGenreAlerte::erreur);
  EXPECT_FALSE(page.occupation());
  numeriser(lireFichier(reference("photo_sans_page.jpg")));
  EXPECT_EQ(texteMessage(), "La feuille n'a pas été trouvée. Posez-la à plat sur un fond sombre, toute entière dans "
                            "le cadre, puis reprenez la photo.");
  EXPECT_FALSE(page.occupation());
  EXPECT_TRUE(projet.masqueStocke().vide());
  FichierProjet::avec(projet.chemin(), [](FichierProjet& f) { EXPECT_TRUE(f.toutesLesPiecesJointes().isEmpty()); });

  numeriser(blanchePage1());
  numeriser(pageSansReperes());
  const QString image1 = page.masque().pages[0].image;
  // Published again: the version warning until a page is added.
  FichierProjet::avec(projet.chemin(), [](FichierProjet& f) {
    Questionnaire q = *f.questionnaire();
    q.titre = exemple::fe("Enquête ménages 2", "Household survey 2");
    f.enregistrerQuestionnaire(q);
    f.publierQuestionnaire();
  });
  page_.reset();
  ouvrir(projet);
  ASSERT_NE(w("alerte-version"), nullptr);
  EXPECT_EQ(w<TmAlerte>("alerte-version")->texte(),
            "Le questionnaire a été publié de nouveau depuis le masque. Vérifiez les zones, ou refaites le masque.");

  // Removing page 1 at once: page 2 becomes page 1, its image gone.
  w("page-1")->findChild<TmBoutonIcone*>("retirer-page")->click();
  attendre();
  ASSERT_EQ(page_->masque().pages.size(), 1u);
  EXPECT_FALSE(page_->masque().pages[0].reperes);
  EXPECT_EQ(page_->masque().version, 1);  // removal keeps the version
  EXPECT_NE(w("alerte-version"), nullptr);
  FichierProjet::avec(projet.chemin(), [&](FichierProjet& f) { EXPECT_FALSE(f.pieceJointe(image1)); });
  verifierStocke();
  // A page added takes the new version.
  numeriser(blanchePage1());
  EXPECT_EQ(page_->masque().version, 2);
  EXPECT_EQ(w("alerte-version"), nullptr);
  verifierStocke();
}

TEST_F(MasquePage, AlerteDErreurGardee) {
  ProjetPapier projet;
  PapierPage& page = ouvrir(projet);
  numeriser(blanchePage1());
  // The file goes bad: the removal fails and the alert appears; the tab
  // keeps what was last read.
  const QByteArray sain = lireFichier(projet.chemin());
  {
    QFile f(projet.chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
  }
  w("page-1")->findChild<TmBoutonIcone*>("retirer-page")->click();
  attendre();
  ASSERT_TRUE(page.erreur());
  ASSERT_NE(w("erreur"), nullptr);
  EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "Le projet n'a pas pu être lu ou enregistré.");
  EXPECT_EQ(page.masque().pages.size(), 1u);
  // The file is back: later accesses succeed, the alert stays.
  {
    QFile f(projet.chemin());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(sain);
  }
  page.basculerTrace(0);
  page.choisirOnglet(PapierPage::Onglet::masque);
  EXPECT_FALSE(page.pageTracee());
  numeriser(pageSansReperes());
  EXPECT_EQ(page.masque().pages.size(), 2u);
  EXPECT_NE(w("erreur"), nullptr);
  {
    Langue l(QLocale::English);
    page.choisirOnglet(PapierPage::Onglet::masque);
    attendre();
    ASSERT_NE(w("erreur"), nullptr);
    EXPECT_EQ(w<TmAlerte>("erreur")->texte(), "The project could not be read or saved.");
  }
}

// Made again under the user's hands, the template tab keeps their place:
// scrolled down to the second page, its drawing button, pressed by a click
// then by Space, keeps the focus and the page stays where it was; so does
// the focus when the window crosses into the narrow layout.
TEST_F(MasquePage, LaPlaceDeLUtilisateurTientAuxReconstructions) {
  ProjetPapier projet;
  ajouterPageVierge(projet, blanchePage1());
  ajouterPageVierge(projet, pagesImprimees(exemple::complet())[1]);
  projet_ = &projet;
  page_ = std::make_unique<PapierPage>(projet.chemin(), appareil_, QStringLiteral("poste-1"));
  page_->resize(1280, 600);
  montrerActive(*page_);
  attendre();
  ASSERT_EQ(page_->masque().pages.size(), 2u);
  const auto defilement = [&] { return w<QScrollArea>(QStringLiteral("defilement")); };
  const auto tracer = [&] {
    QWidget* carte = w(QStringLiteral("page-2"));
    return carte ? carte->findChild<TmBouton*>("tracer") : nullptr;
  };
  ASSERT_NE(defilement(), nullptr);
  ASSERT_NE(tracer(), nullptr);
  defilement()->ensureWidgetVisible(tracer());
  attendre();
  const int bas = decalage(defilement());
  ASSERT_GT(bas, 0);

  cliquerSouris(tracer());
  EXPECT_EQ(page_->pageTracee(), 1);
  EXPECT_EQ(tracer()->text(), "Terminer le tracé");
  EXPECT_EQ(decalage(defilement()), bas);
  EXPECT_EQ(QApplication::focusWidget(), tracer());

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  attendre();
  EXPECT_FALSE(page_->pageTracee());
  EXPECT_EQ(tracer()->text(), "Tracer une zone d'écriture");
  EXPECT_EQ(decalage(defilement()), bas);
  EXPECT_EQ(QApplication::focusWidget(), tracer());

  page_->resize(900, 600);
  attendre();
  ASSERT_FALSE(page_->large());
  EXPECT_EQ(QApplication::focusWidget(), tracer());
}

// The factory the project page is given makes the screen on the path; its
// back button hands the screen back.
TEST_F(MasquePage, Fabrique) {
  ProjetPapier projet;
  int fermetures = 0;
  std::unique_ptr<QWidget> ecran(PapierPage::fabrique(appareil_, QStringLiteral("poste-1"))(projet.chemin(), [&] {
    ++fermetures;
  }));
  auto* page = qobject_cast<PapierPage*>(ecran.get());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->attendues().size(), 23u);
  page->findChild<TmBoutonIcone*>("retour")->click();
  EXPECT_EQ(fermetures, 1);
}

}  // namespace
}  // namespace tessamuro

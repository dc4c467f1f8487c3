// The project page's collection step: the dashboard built over the
// collection state read from the file, each of its callbacks reaching the
// page's action with the right respondent (resuming and discarding drafts,
// the message closed, publishing, quality control with the AI's review), the
// desktop header's two actions, and the interviewer without sampling plan,
// quality control or follow-up, in both layouts.
#include "features/projet/projet_page.h"

#include "page_projet_essais.h"

#include "collecte/carnet.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/entete.h"
#include "features/collecte/collecte_page.h"
#include "features/collecte/qualite_page.h"
#include "features/collecte/saisie_page.h"
#include "features/papier/verification_page.h"
#include "features/questionnaire/editeur_etat.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tessamuro {
namespace {

using essais::attendre;
using essais::Langue;

class Collecte : public ::testing::Test {
 protected:
  void SetUp() override {
    chemin_ = dossier_.filePath(QStringLiteral("enquete.tessamuro"));
    FichierProjet f = essais_projet::enqueteMarches(chemin_);
    f.publierQuestionnaire();
    for (int i = 0; i < 3; ++i) f.terminerEntretien(f.ajouterRepondant(QStringLiteral("poste"), QStringLiteral("saisie")).id);
    // Two interviews left unfinished: numbers 4 and 5.
    Carnet carnet(f, QStringLiteral("poste"));
    brouillons_ << carnet.commencer().repondant << carnet.commencer().repondant;
    f.fermer();
  }

  void role(const QString& r) {
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { f.definirInfo(QStringLiteral("mon_role"), r); });
  }

  std::unique_ptr<ProjetPage> ouvrir(int largeur = 1280) {
    EntreesProjetPage e{chemin_, false, false, {}};
    e.appareil = &appareil_;
    e.identifiantAppareil = QStringLiteral("poste-essai");
    if (assistant_) e.assistantIa = assistant_;
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    page->resize(largeur, 720);
    page->show();
    attendre();
    page->montrerEtape(1);
    attendre();
    return page;
  }

  template <class W = QAbstractButton>
  static W* dans(QWidget& racine, const QString& bloc, const char* nom) {
    QWidget* b = racine.findChild<QWidget*>(bloc);
    return b ? b->findChild<W*>(QString::fromLatin1(nom)) : nullptr;
  }

  qsizetype vivants() {
    qsizetype n = 0;
    FichierProjet::avec(chemin_, [&](FichierProjet& f) { n = f.repondants().size(); });
    return n;
  }

  Langue francais_{QLocale::French};
  QTemporaryDir dossier_;
  QString chemin_;
  QList<Repondant> brouillons_;
  essais::AppareilMuet appareil_;
  std::function<QCoro::Task<>(const QString&, std::optional<QString>, std::optional<QString>)> assistant_;
};

// The dashboard shows the file's collection; resuming opens entry on that
// draft, and closing entry reads the collection again without the message.
TEST_F(Collecte, ReprendreUnBrouillon) {
  for (const int largeur : {1280, 420}) {
    SCOPED_TRACE(largeur);
    auto page = ouvrir(largeur);
    ASSERT_TRUE(page->collecte());
    EXPECT_EQ(page->collecte()->suivi.recues, 3);
    EXPECT_EQ(page->collecte()->suivi.brouillons.size(), 2);
    auto* vue = page->findChild<CollecteVue*>();
    ASSERT_NE(vue, nullptr);
    EXPECT_EQ(vue->affichage(), CollecteVue::Affichage::tableauDeBord);
    auto* reprendre = dans(*page, QStringLiteral("brouillon-5"), "reprendre");
    ASSERT_NE(reprendre, nullptr);
    reprendre->click();
    attendre();
    auto* saisie = qobject_cast<SaisiePage*>(page->pageOuverte());
    ASSERT_NE(saisie, nullptr);
    ASSERT_TRUE(saisie->ouvert());
    EXPECT_EQ(saisie->ouvert()->repondant.id, brouillons_[1].id);
    emit saisie->fermee();
    attendre();
    EXPECT_EQ(page->pageOuverte(), nullptr);
    EXPECT_FALSE(page->messageCollecte());
    EXPECT_EQ(page->collecte()->suivi.brouillons.size(), 2);
  }
}

// A sheet read from paper waits to be checked: its card opens the check of
// what was read on the paper screen, not an empty form to fill again.
TEST_F(Collecte, FeuillePapierOuverteAVerifier) {
  QString lue;
  FichierProjet::avec(chemin_, [&](FichierProjet& f) {
    PageRemplie p{.png = "png"};
    p.propositions.push_back(Proposition{QStringLiteral("q1"), {QStringLiteral("1")}, true, false});
    lue = papier::enregistrerFeuille(f, QStringLiteral("poste"), std::nullopt, {p}).repondant;
  });
  EntreesProjetPage e{chemin_, false, false, {}};
  e.appareil = &appareil_;
  e.identifiantAppareil = QStringLiteral("poste-essai");
  e.papier = PapierPage::fabrique(appareil_, QStringLiteral("poste-essai"));
  auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
  page->resize(1280, 720);
  page->show();
  attendre();
  page->montrerEtape(1);
  attendre();
  EXPECT_EQ(dans(*page, QStringLiteral("brouillon-6"), "reprendre"), nullptr);
  auto* verifier = dans<TmBouton>(*page, QStringLiteral("brouillon-6"), "verifier");
  ASSERT_NE(verifier, nullptr);
  QTest::mouseClick(verifier, Qt::LeftButton, {}, verifier->rect().center());
  attendre();
  EXPECT_EQ(qobject_cast<SaisiePage*>(page->pageOuverte()), nullptr);
  auto* papier = qobject_cast<PapierPage*>(page->pageOuverte());
  ASSERT_NE(papier, nullptr);
  EXPECT_EQ(papier->onglet(), PapierPage::Onglet::verifier);
  auto* verification = qobject_cast<VerificationPage*>(papier->verificationOuverte());
  ASSERT_NE(verification, nullptr);
  essais::attendreQue([&] { return verification->charge(); });
  ASSERT_TRUE(verification->lecture());
  EXPECT_EQ(verification->lecture()->repondant, lue);
  EXPECT_EQ(verification->valeurs(QStringLiteral("q1")), QStringList{"1"});
}

// Discarding asks with the draft's number; no keeps it, yes marks it deleted
// and reads again; a file that cannot be written says that the interview
// could not be discarded.
TEST_F(Collecte, AbandonnerUnBrouillon) {
  auto page = ouvrir();
  QList<qint64> demandes;
  bool reponse = false;
  page->demanderAbandon = [&](qint64 numero) {
    demandes << numero;
    return reponse;
  };
  dans(*page, QStringLiteral("brouillon-4"), "abandonner")->click();
  attendre();
  EXPECT_EQ(demandes, QList<qint64>{4});
  EXPECT_EQ(vivants(), 5);
  EXPECT_EQ(page->collecte()->suivi.brouillons.size(), 2);

  reponse = true;
  dans(*page, QStringLiteral("brouillon-4"), "abandonner")->click();
  attendre();
  EXPECT_EQ(demandes, (QList<qint64>{4, 4}));
  EXPECT_EQ(vivants(), 4);
  ASSERT_EQ(page->collecte()->suivi.brouillons.size(), 1);
  EXPECT_EQ(page->collecte()->suivi.brouillons[0].id, brouillons_[1].id);
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("brouillon-4")), nullptr);
  EXPECT_FALSE(page->messageCollecte());

  ASSERT_TRUE(QFile::remove(chemin_));
  dans(*page, QStringLiteral("brouillon-5"), "abandonner")->click();
  attendre();
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "L'entretien n'a pas pu être abandonné. Réessayez.");
  EXPECT_EQ(page->messageCollecte()->second, TmGenreAlerte::erreur);
  EXPECT_FALSE(page->collecte());
  EXPECT_EQ(page->findChild<CollecteVue*>()->affichage(), CollecteVue::Affichage::illisible);
}

// The message of an action shows in the dashboard and its close action clears it.
TEST_F(Collecte, FermerLeMessage) {
  auto page = ouvrir();
  page->demanderPublication = [](int, int) { return true; };
  page->montrerEtape(0);
  page->editeur()->questionnaire.sections[0].questions[0].texte.definir("fr", "Quel âge ?");
  page->editeur()->modifie();
  page->publier();
  attendre();
  ASSERT_TRUE(page->messageCollecte());
  EXPECT_EQ(page->messageCollecte()->first, "La version 2 est publiée. La collecte peut commencer.");
  auto* message = page->findChild<TmAlerte*>(QStringLiteral("collecte-message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->texte(), page->messageCollecte()->first);
  message->boutonFermer()->click();
  attendre();
  EXPECT_FALSE(page->messageCollecte());
  EXPECT_EQ(page->findChild<TmAlerte*>(QStringLiteral("collecte-message")), nullptr);
}

// Before publication the dashboard invites to publish, which the page does;
// without a questionnaire it leads to the questionnaire step.
TEST_F(Collecte, PublierEtAllerAuQuestionnaire) {
  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    Questionnaire q = *f.questionnaire();
    q.sections[0].questions[0].texte.definir("fr", "Quel âge ?");
    f.enregistrerQuestionnaire(q);
  });
  auto page = ouvrir();
  // Version 2 waits under the published version 1: the dashboard says so.
  auto* alerte = page->findChild<TmAlerte*>(QStringLiteral("alerte-version"));
  ASSERT_NE(alerte, nullptr);
  EXPECT_TRUE(alerte->texte().contains(QStringLiteral("version 1.")));

  const QString vierge = dossier_.filePath(QStringLiteral("vierge.tessamuro"));
  FichierProjet::creer(vierge, QStringLiteral("Vierge")).fermer();
  EntreesProjetPage e{vierge, false, false, {}};
  e.appareil = &appareil_;
  ProjetPage sans(std::move(e), [] {});
  sans.resize(1280, 720);
  sans.show();
  attendre();
  sans.montrerEtape(1);
  attendre();
  EXPECT_EQ(sans.findChild<CollecteVue*>()->affichage(), CollecteVue::Affichage::sansQuestionnaire);
  sans.findChild<TmBouton*>(QStringLiteral("aller-questionnaire"))->click();
  attendre();
  EXPECT_EQ(sans.etape(), 0);
  Questionnaire q = Questionnaire::vide("Vierge");
  q.sections = {Section{.id = "s1", .questions = {Question{.id = "a", .type = "nombre"}}}};
  sans.commencer(std::nullopt, q);
  attendre();
  sans.montrerEtape(1);
  attendre();
  EXPECT_EQ(sans.findChild<CollecteVue*>()->affichage(), CollecteVue::Affichage::nonPublie);
  int demandes = 0;
  sans.demanderPublication = [&](int, int) {
    ++demandes;
    return false;
  };
  sans.findChild<TmBouton*>(QStringLiteral("publier"))->click();
  attendre();
  EXPECT_EQ(demandes, 1);
}

// The desktop header starts an interview and sends the file, once published;
// on a phone both are the dashboard's.
TEST_F(Collecte, ActionsDeLEntete) {
  auto bureau = ouvrir();
  QStringList actions;
  for (auto* b : bureau->findChild<TmBarreHaute*>(QStringLiteral("barre-projet"))->findChildren<TmBouton*>())
    actions << b->objectName();
  EXPECT_EQ(actions, (QStringList{"collecte-envoyer", "collecte-saisir"}));
  EXPECT_EQ(bureau->findChild<TmBouton*>(QStringLiteral("collecte-saisir"))->genre(), TmGenreBouton::principal);
  EXPECT_EQ(bureau->findChild<TmBouton*>(QStringLiteral("commencer-fixe")), nullptr);
  bureau->findChild<TmBouton*>(QStringLiteral("collecte-saisir"))->click();
  attendre();
  auto* nouvelle = qobject_cast<SaisiePage*>(bureau->pageOuverte());
  ASSERT_NE(nouvelle, nullptr);
  EXPECT_TRUE(nouvelle->ouvert() == std::nullopt || nouvelle->ouvert()->repondant.id != brouillons_[0].id);

  auto telephone = ouvrir(420);
  EXPECT_EQ(telephone->findChild<QWidget*>(QStringLiteral("collecte-saisir")), nullptr);
  EXPECT_EQ(telephone->findChild<QWidget*>(QStringLiteral("collecte-envoyer")), nullptr);
  ASSERT_NE(telephone->findChild<TmBouton*>(QStringLiteral("commencer-fixe")), nullptr);
  telephone->findChild<TmBouton*>(QStringLiteral("commencer-fixe"))->click();
  attendre();
  EXPECT_NE(qobject_cast<SaisiePage*>(telephone->pageOuverte()), nullptr);

  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    f.base().executer(QStringLiteral("UPDATE questionnaire_version SET publiee = 0"));
  });
  auto avant = ouvrir();
  EXPECT_EQ(avant->findChild<QWidget*>(QStringLiteral("collecte-saisir")), nullptr);
  EXPECT_EQ(avant->findChild<QWidget*>(QStringLiteral("collecte-envoyer")), nullptr);
}

// Quality control from the tools card: the AI's review only with the
// assistant, its request in the screen's language and on the quality topic;
// the collection read again when the screen closes.
TEST_F(Collecte, ControleQualite) {
  struct Appel {
    QString chemin;
    std::optional<QString> demande, partie;
  };
  QList<Appel> appels;
  {
    auto page = ouvrir();
    page->findChild<TmBouton*>(QStringLiteral("collecte-qualite"))->click();
    attendre();
    auto* qualite = qobject_cast<QualitePage*>(page->pageOuverte());
    ASSERT_NE(qualite, nullptr);
    EXPECT_EQ(qualite->findChild<QWidget*>(QStringLiteral("qualite-avis-ia")), nullptr);
    EXPECT_EQ(qualite->resultat()->entretiens, 3);
  }
  assistant_ = [&](const QString& chemin, std::optional<QString> demande,
                   std::optional<QString> partie) -> QCoro::Task<> {
    appels.append({chemin, demande, partie});
    co_return;
  };
  for (const auto& [langue, debut] : {std::pair{QLocale::French, "Examine tous les entretiens"},
                                      std::pair{QLocale::English, "Examine all the interviews"}}) {
    Langue l(langue);
    appels.clear();
    auto page = ouvrir();
    page->findChild<TmBouton*>(QStringLiteral("collecte-qualite"))->click();
    attendre();
    auto* qualite = qobject_cast<QualitePage*>(page->pageOuverte());
    ASSERT_NE(qualite, nullptr);
    qualite->findChild<TmBouton*>(QStringLiteral("qualite-avis-ia"))->click();
    ASSERT_EQ(appels.size(), 1);
    EXPECT_EQ(appels[0].chemin, chemin_);
    ASSERT_TRUE(appels[0].demande);
    EXPECT_TRUE(appels[0].demande->startsWith(QString::fromUtf8(debut))) << appels[0].demande->toStdString();
    EXPECT_EQ(appels[0].partie, QStringLiteral("qualite"));
    // An interview arrives while the screen is open.
    FichierProjet::avec(chemin_, [](FichierProjet& f) {
      f.terminerEntretien(f.ajouterRepondant(QStringLiteral("autre"), QStringLiteral("mobile")).id);
    });
    qualite->retour();
    attendre();
    EXPECT_EQ(page->pageOuverte(), nullptr);
    EXPECT_EQ(page->collecte()->suivi.recues, langue == QLocale::French ? 4 : 5);
  }
}

// An interviewer's dashboard has no sampling plan, quality control or
// follow-up, in either layout; the other tools stay, and the quality screen
// does not open from the page either.
TEST_F(Collecte, LEnqueteurNAPasLesOutilsDePreparation) {
  const QStringList preparation = {"collecte-echantillon", "collecte-qualite", "collecte-suivi"};
  const QStringList terrain = {"collecte-carte", "collecte-fiches", "collecte-audios", "collecte-pieces"};
  for (const char* r : {"", "proprietaire", "gestionnaire", "analyste", "enqueteur"}) {
    role(QString::fromLatin1(r));
    const bool enqueteur = QLatin1String(r) == QLatin1String("enqueteur");
    for (const int largeur : {1280, 420}) {
      SCOPED_TRACE(std::string(r) + " " + std::to_string(largeur));
      auto page = ouvrir(largeur);
      ASSERT_EQ(page->etape(), 1);
      QWidget* outils = page->findChild<QWidget*>(QStringLiteral("carte-outils"));
      ASSERT_NE(outils, nullptr);
      for (const QString& cle : preparation) EXPECT_EQ(outils->findChild<QWidget*>(cle) == nullptr, enqueteur) << cle.toStdString();
      for (const QString& cle : terrain) EXPECT_NE(outils->findChild<QWidget*>(cle), nullptr) << cle.toStdString();
      if (!enqueteur) continue;
      page->ouvrirQualite();
      EXPECT_EQ(page->pageOuverte(), nullptr);
    }
  }
}

// The project page's collection step in the four looks, as owner and as
// interviewer, and a reading that failed.
TEST_F(Collecte, RendusEnPng) {
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/projet");
  QDir().mkpath(dossier);
  FichierProjet::avec(chemin_, [](FichierProjet& f) {
    f.definirInfo(QStringLiteral("reponses_attendues"), QStringLiteral("40"));
  });
  const struct {
    const char* nom;
    bool sombre, compact;
  } variantes[] = {{"bureau-clair", false, false},
                   {"bureau-sombre", true, false},
                   {"compact-clair", false, true},
                   {"compact-sombre", true, true}};
  for (const auto langue : {QLocale::French, QLocale::English}) {
    Langue l(langue);
    for (const char* r : {"proprietaire", "enqueteur"}) {
      role(QString::fromLatin1(r));
      for (const auto& v : variantes) {
        const TmTheme base = v.sombre ? TmTheme::sombre() : TmTheme::clair();
        auto page = ouvrir(v.compact ? 420 : 1280);
        TmTheme::appliquer(page.get(), v.compact ? TmTheme::mobile(base) : base);
        attendre();
        ASSERT_TRUE(page->grab().toImage().save(
            QStringLiteral("%1/collecte-%2-%3-%4.png")
                .arg(dossier, QString::fromLatin1(r), QString::fromLatin1(v.nom),
                     langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en"))));
      }
    }
  }
}

}  // namespace
}  // namespace tessamuro

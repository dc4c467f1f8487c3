// The close guard: every way a close request can go, the host's close going
// through it, and its two dialogs as a user sees them.
#include "features/fermeture/gardien_fermeture.h"

#include "design/bouton.h"
#include "features/codage/codage_etat.h"
#include "projet/fichier_projet.h"
#include "projet/projet_qda.h"
#include "qt/attendre.h"
#include "qt/vues_essais.h"
#include "design/dialogue.h"
#include "design/texte.h"
#include "design/theme.h"
#include "l10n/app_localizations.h"
#include "projet/enregistrements.h"
#include "systeme/canaux.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <gtest/gtest.h>

namespace tessamuro {
namespace {

// One registered writer whose pending state and flush the test controls.
struct Redacteur {
  bool enAttente = false;
  bool echoue = false;
  int ecritures = 0;
  Redacteur() {
    Enregistrements::inscrire(
        this, [this] { return enAttente; },
        [this] {
          ++ecritures;
          if (echoue)
            throw std::filesystem::filesystem_error("fichier du projet absent", std::make_error_code(std::errc::no_such_file_or_directory));
          enAttente = false;
        });
  }
  ~Redacteur() { Enregistrements::retirer(this); }
};

struct Fixture {
  int copiesVidees = 0;
  std::vector<bool> demandes;  // the pending flag each confirmation was shown with
  bool reponse = true;
  int echecs = 0;
  std::unique_ptr<GardienFermeture> gardien;

  explicit Fixture(bool afficher = true) {
    gardien = std::make_unique<GardienFermeture>(new QWidget, [this] { ++copiesVidees; });
    gardien->confirmer = [this](bool enAttente) {
      demandes.push_back(enAttente);
      return reponse;
    };
    gardien->signalerEchec = [this] { ++echecs; };
    if (afficher) gardien->show();
  }
};

ReponseCanal fermer() {
  return CanalMethodes::nomme("tessamuro/fenetre").appeler("fermeture");
}

TEST(GardienFermeture, CasDeFermeture) {
  {
    // Nothing pending: asked, closed, copies emptied.
    Fixture f;
    const auto r = fermer();
    EXPECT_EQ(r.genre, ReponseCanal::Genre::valeur);
    EXPECT_TRUE(r.valeur.toBool());
    EXPECT_EQ(f.demandes, std::vector<bool>{false});
    EXPECT_EQ(f.copiesVidees, 1);
  }
  {
    // A pending write is saved, then the window closes.
    Fixture f;
    Redacteur r;
    r.enAttente = true;
    EXPECT_TRUE(f.gardien->demandeFermeture());
    EXPECT_EQ(f.demandes, std::vector<bool>{true});
    EXPECT_EQ(r.ecritures, 1);
    EXPECT_FALSE(r.enAttente);
  }
  {
    // "Rester" (or Escape, or a click outside): stays, nothing flushed.
    Fixture f;
    f.reponse = false;
    Redacteur r;
    r.enAttente = true;
    EXPECT_FALSE(f.gardien->demandeFermeture());
    EXPECT_EQ(r.ecritures, 0);
    EXPECT_EQ(f.copiesVidees, 0);
    EXPECT_FALSE(f.gardien->dialogueOuvert());
  }
  {
    // A flush that fails: the notice, the window kept, the write still
    // pending, and the next request asks again.
    Fixture f;
    Redacteur r;
    r.enAttente = true;
    r.echoue = true;
    EXPECT_FALSE(f.gardien->demandeFermeture());
    EXPECT_EQ(f.echecs, 1);
    EXPECT_TRUE(r.enAttente);
    EXPECT_EQ(f.copiesVidees, 0);
    r.echoue = false;
    EXPECT_TRUE(f.gardien->demandeFermeture());
    EXPECT_EQ(f.demandes, (std::vector<bool>{true, true}));
  }
  {
    // Before the first screen is shown: flush, copies emptied, true.
    Fixture f(false);
    Redacteur r;
    r.enAttente = true;
    EXPECT_TRUE(f.gardien->demandeFermeture());
    EXPECT_TRUE(f.demandes.empty());
    EXPECT_EQ(r.ecritures, 1);
    EXPECT_EQ(f.copiesVidees, 1);
  }
}

TEST(GardienFermeture, DeuxiemeDemandePendantLeDialogue) {
  Fixture f;
  std::optional<ReponseCanal> seconde;
  f.gardien->confirmer = [&](bool) {
    // A second request while the dialog is open: false at once.
    seconde = fermer();
    return true;
  };
  EXPECT_TRUE(f.gardien->demandeFermeture());
  ASSERT_TRUE(seconde);
  EXPECT_FALSE(seconde->valeur.toBool());
}

TEST(GardienFermeture, CanalEtPremierPlan) {
  {
    Fixture f;
    EXPECT_EQ(CanalMethodes::nomme("tessamuro/fenetre").appeler("autre").genre, ReponseCanal::Genre::nonImplemente);
    // Leaving the foreground flushes without any dialog.
    Redacteur r;
    r.enAttente = true;
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(r.ecritures, 1);
    EXPECT_TRUE(f.demandes.empty());
  }
  // The guard gone, nothing answers.
  EXPECT_EQ(fermer().genre, ReponseCanal::Genre::sansGestionnaire);
}

// An import under way on a worker keeps the window open: the close is told
// why and refused, without asking or flushing anything; once the import has
// written the file, the same request closes it. Through a real import,
// held by another program's write lock on the file.
TEST(GardienFermeture, UnImportEnCoursGardeLaFenetreOuverte) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("p.tessamuro"));
  FichierProjet::creer(chemin, QStringLiteral("P")).fermer();
  Fixture f;
  int travaux = 0;
  f.gardien->signalerTravail = [&travaux] { ++travaux; };
  Redacteur r;
  r.enAttente = true;

  CodageEtat etat(chemin);
  ProjetQda qda;
  qda.codes = {{"g", "Espoir", "", std::nullopt}};
  qda.sources = {{"Entretien", "J'espère", {{2, 8, {"g"}, ""}}}};
  FichierProjet autre = FichierProjet::ouvrir(chemin);
  autre.base().executer(QStringLiteral("BEGIN IMMEDIATE"));
  std::optional<std::optional<ResultatImportQda>> fini;
  auto importer = [&fini](CodageEtat& e, ProjetQda p) -> QCoro::Task<> { fini = co_await e.importerQda(std::move(p)); };
  QCoro::Task<> tache = importer(etat, qda);
  ASSERT_TRUE(etat.importEnCours());

  const auto refus = fermer();
  EXPECT_EQ(refus.genre, ReponseCanal::Genre::valeur);
  EXPECT_FALSE(refus.valeur.toBool());
  EXPECT_EQ(travaux, 1);
  EXPECT_TRUE(f.demandes.empty());  // not asked: nothing can be done but wait
  EXPECT_EQ(r.ecritures, 0);
  EXPECT_EQ(f.copiesVidees, 0);
  EXPECT_FALSE(f.gardien->dialogueOuvert());

  autre.base().executer(QStringLiteral("ROLLBACK"));
  essais::attendre(std::move(tache));
  ASSERT_TRUE(fini && *fini);
  EXPECT_TRUE(f.gardien->demandeFermeture());
  EXPECT_EQ(travaux, 1);
  EXPECT_EQ(f.demandes, std::vector<bool>{true});
  EXPECT_EQ(f.copiesVidees, 1);
  EXPECT_EQ(FichierProjet::ouvrir(chemin).documents().size(), 1);
}

// The real dialogs, answered by clicking their buttons, rendered to PNG.
TEST(GardienFermeture, DialoguesRendus) {
  AppLocalizations::installer(app_localizations::lookupAppLocalizations(QLocale(QLocale::French)));
  QWidget fenetre;
  TmTheme::appliquer(&fenetre, TmTheme::clair());
  fenetre.resize(900, 560);
  fenetre.show();
  const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/fermeture");
  QDir().mkpath(dossier);
  const auto cliquer = [&](const QString& libelle, const QString& fichier, QStringList* textes) {
    QTimer::singleShot(50, [&, libelle, fichier, textes] {
      auto* d = qobject_cast<TmDialogue*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      for (auto* t : d->findChildren<TmTexte*>()) *textes << t->texte();
      d->grab().save(dossier + "/" + fichier);
      for (auto* b : d->findChildren<TmBouton*>())
        if (b->text() == libelle || b->accessibleName() == libelle) b->click();
    });
  };
  QStringList textes;
  cliquer("Enregistrer et fermer", "confirmation.png", &textes);
  EXPECT_TRUE(dialogueFermeture(&fenetre, true));
  EXPECT_TRUE(textes.contains("Fermer Tessamuro ?"));
  EXPECT_TRUE(textes.contains("Des modifications sont en cours. Elles vont être enregistrées, puis Tessamuro se fermera."));
  textes.clear();
  cliquer("Rester", "confirmation-rien.png", &textes);
  EXPECT_FALSE(dialogueFermeture(&fenetre, false));
  EXPECT_TRUE(textes.contains("Tout est déjà enregistré dans vos projets. Tessamuro va se fermer."));
  textes.clear();
  cliquer("Compris", "echec.png", &textes);
  dialogueEchecFermeture(&fenetre);
  EXPECT_TRUE(textes.contains("Enregistrement impossible"));
  textes.clear();
  cliquer("Compris", "import.png", &textes);
  dialogueTravailEnCours(&fenetre);
  EXPECT_TRUE(textes.contains("Import en cours"));
  EXPECT_TRUE(textes.contains("Un import est en cours. La fenêtre pourra être fermée une fois qu'il sera terminé ; "
                              "rien de ce qu'il a lu n'est perdu."));
  {
    const essais::Langue anglais(QLocale::English);
    TmTheme::appliquer(&fenetre, TmTheme::sombre());
    textes.clear();
    cliquer("OK", "import-en-sombre.png", &textes);
    dialogueTravailEnCours(&fenetre);
    EXPECT_TRUE(textes.contains("Import under way"));
  }
}

}  // namespace
}  // namespace tessamuro

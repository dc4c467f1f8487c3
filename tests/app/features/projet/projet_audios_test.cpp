// The project page's way to the recordings: the collection step offers it
// in both layouts, opens the recordings screen over the page on its project
// and closes it with its back button.
#include "features/projet/projet_page.h"

#include "design/bouton.h"
#include "features/audio/audios_page.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::attendre;

TEST(ProjetAudios, LaCollecteOuvreLesAudios) {
  essais::Langue francais(QLocale::French);
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("enquete.tessamuro"));
  {
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Enquête"));
    // The collection tools stand in the dashboard once a version is published.
    f.enregistrerQuestionnaire(Questionnaire::vide(QStringLiteral("Enquête")));
    f.publierQuestionnaire();
    f.ajouterPieceJointe(QByteArray("RIFF"), QStringLiteral("audio"), QStringLiteral("voix.wav"));
    f.fermer();
  }
  essais::AppareilMuet appareil;
  for (int largeur : {1280, 800}) {
    SCOPED_TRACE(largeur);
    EntreesProjetPage e{chemin, false, false, {}};
    e.appareil = &appareil;
    ProjetPage page(std::move(e), [] {});
    page.resize(largeur, 720);
    page.show();
    attendre();
    page.montrerEtape(1);
    attendre();
    auto* entree = page.findChild<QAbstractButton*>("collecte-audios");
    ASSERT_NE(entree, nullptr);
    entree->click();
    attendre();
    auto* audios = qobject_cast<AudiosPage*>(page.pageOuverte());
    ASSERT_NE(audios, nullptr);
    EXPECT_EQ(audios->enregistrements().size(), 1);
    auto* retour = audios->findChild<TmBoutonIcone*>("retour");
    ASSERT_NE(retour, nullptr);
    retour->click();
    attendre();
    EXPECT_EQ(page.pageOuverte(), nullptr);
  }
  // Without the device services there is no way to the recordings.
  ProjetPage sans(EntreesProjetPage{chemin, false, false, {}}, [] {});
  sans.resize(1280, 720);
  sans.show();
  sans.montrerEtape(1);
  attendre();
  EXPECT_EQ(sans.findChild<QAbstractButton*>("collecte-audios"), nullptr);
}

}  // namespace
}  // namespace tessamuro

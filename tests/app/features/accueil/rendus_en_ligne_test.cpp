// Renderings of the home screen's notices of invitations and of shared
// projects not on this device (wide: answer buttons; compact: one button to
// the invitation screen), in the six looks, in French and English, written as
// PNG files to be looked at.
#include "features/accueil/accueil_page.h"

#include "qt/banc_equipe.h"
#include "qt/rendu_serveur.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;


class RendusEnLigne : public essais::RenduServeur {
 protected:
  QString dossier() const override { return QStringLiteral(TM_SORTIES_TESTS "/accueil"); }
};

TEST_P(RendusEnLigne, Notices) {
  const QString ana = QStringLiteral("ana.diallo@exemple.org");
  const QString ben = QStringLiteral("ben@exemple.org");
  banc::BancEquipe banc;
  banc.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
  banc.ajouterCompte(ben, QStringLiteral("Ben Koné"));
  banc.equipe.ajouterProjet("p-1", QStringLiteral("Ménages d'Abidjan 2026"), ana);
  banc.equipe.ajouterProjet("p-2", QStringLiteral("Marchés de Bouaké"), ana);
  banc.equipe.ajouterProjet("p-3", QStringLiteral("Écoles primaires de Korhogo"), "moussa@exemple.org");
  banc.equipe.ajouterMembre("p-2", ben, Role::analyste);
  banc.equipe.ajouterInvitation("p-1", ben, Role::enqueteur, "envoyee", ana);
  banc.equipe.ajouterInvitation("p-3", ben, Role::gestionnaire, "envoyee", "moussa@exemple.org");
  auto poste = banc.poste(ben);
  QTemporaryDir temporaire;
  QDir().mkpath(temporaire.filePath(QStringLiteral("projets")));
  DepotProjets depot(temporaire.filePath(QStringLiteral("projets")));
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    AccueilPage::Entrees e{&depot, nullptr, &poste->compte->compte()};
    e.clientPartage = poste->partage.get();
    e.collecteEnLigne = poste->collecte.get();
    AccueilPage page(std::move(e));
    rendre(page, QStringLiteral("en-ligne-") + suffixe);
    ASSERT_TRUE(banc::attendreQue([&] { return page.invitations().size() == 2 && page.projetsEnLigne().size() == 1; }));
    rendre(page, QStringLiteral("en-ligne-") + suffixe);
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusEnLigne, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

// Renders every tab of the sampling screen to PNG files under the build
// folder, in the six looks, in French and English, wide (1280) and compact
// (420), over a project with a snowball technique, strata from the census, a
// kept target, a draw, quotas and weights; and checks that nothing spills out
// of its place.
#include "features/echantillon/echantillon_page.h"

#include "design/bouton.h"
#include "design/champ.h"
#include "echantillon/recensement.h"
#include "projet/fichier_projet.h"
#include "qt/cadres.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using namespace essais;

// Each parameter is one look and width, and the fixture carries it through two passes, French then
// English. A pass writes a project file and closes it, opens one page on that path, then walks the
// tabs in order on this same page, so what one tab changed is still there for the next. The
// language must be set before the project is prepared or an image saved, since both paths are
// built from it.
class Rendu : public ::testing::TestWithParam<Variante> {
 protected:
  void preparer() {
    FichierProjet f = FichierProjet::creer(chemin_, QStringLiteral("Marchés d'Abidjan"));
    // Keeps the generated id, not the name: the answers, quotas and weights below all refer to the
    // variable by it.
    const QString sexe = f.ajouterVariable(QStringLiteral("sexe"), QStringLiteral("choix_unique"),
                                           QStringLiteral("Sexe de la personne interrogée"),
                                           {{"1", "Homme", false}, {"2", "Femme", false}, {"9", "Ne sait pas", true}})
                             .id;
    QStringList ids;
    f.transaction([&] {
      for (int i = 0; i < 24; ++i) {
        const Repondant r = f.ajouterRepondant(QStringLiteral("tablette"), QStringLiteral("saisie"));
        // Indexes divisible by 3 answer "1", so the 24 people split into 8 and 16. Against the
        // quotas of 10 and 12 below, one group falls short and the other goes over, and both
        // states get drawn.
        f.definirReponses(r.id, sexe, {i % 3 == 0 ? "1" : "2"});
        f.terminerEntretien(r.id);
        ids << r.id;
      }
    });
    plan::enregistrerPlan(
        f, PlanEchantillon::lire(Json{
               {"technique", "bouleDeNeige"},
               {"population", 12500.0},
               {"taille", 385},
               {"justification", "Vendeuses rencontrées au marché, puis leurs collègues."},
               {"quotas", {{"variable", sexe.toStdString()}, {"cibles", {{"1", 10}, {"2", 12}}}}},
               {"ponderation",
                {{"variable", sexe.toStdString()}, {"parts", {{"1", 48.5}, {"2", 51.5}}}, {"source", "RGPH 2021"}}}}));
    // Links the first four people in one chain, 0-1-2-3; the other twenty have no recruiter.
    for (int i = 1; i < 4; ++i) boule::definirRecruteur(f, ids[i], ids[i - 1]);
    // The page opens the project by its path, so this handle is closed first.
    f.fermer();
  }
  QString sortie(const QString& nom, const QString& largeur) {
    const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/echantillon");
    QDir().mkpath(dossier);
    return dossier + QStringLiteral("/%1-%2-%3-%4.png").arg(nom, QString::fromLatin1(GetParam().nom), largeur, langue_);
  }
  void rendre(EchantillonPage& page, const QString& nom, int largeur) {
    // Back to 720 first: the page still has the height the previous tab needed, and the sum below
    // counts from 720.
    page.resize(largeur, 720);
    attendre();
    laisserSePoser();
    // The whole tab, as tall as its content.
    auto* zone = page.findChild<QScrollArea*>();
    // Content 1100 high in a viewport of 600 gives 500, so the page grows to 1220. Content that
    // fits gives a negative number, which the max turns into 0.
    const int debordement = zone->widget()->heightForWidth(zone->viewport()->width()) - zone->viewport()->height();
    const int hauteur = 720 + std::max(0, debordement);
    page.resize(largeur, hauteur);
    attendre();
    laisserSePoser();
    // A failed save leaves only this helper; the test goes on to the next tab.
    ASSERT_TRUE(page.grab().toImage().save(sortie(nom, QString::number(largeur))));
    // Checked after the image is saved, so a failing layout can still be looked at.
    const QStringList fautes = debordements(page, coupureParDessein);
    EXPECT_TRUE(fautes.isEmpty()) << nom.toStdString() << " " << largeur << " :\n  "
                                  << fautes.join("\n  ").toStdString();
  }

  QTemporaryDir dossier_;
  QString chemin_;
  QString langue_;
};

TEST_P(Rendu, OngletsEnPng) {
  const Variante v = GetParam();
  QFile f(QString::fromLatin1(recensement::ressource));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const auto recensement = std::make_shared<const Recensement>(Recensement::lire(f.readAll()));
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Declared before the page, so it is destroyed after it.
    Langue l10n(langue);
    langue_ = langue == QLocale::French ? "fr" : "en";
    // One file per language, so the English pass does not start from the draw made in the French
    // one.
    chemin_ = dossier_.filePath(QStringLiteral("rendu-%1.tessamuro").arg(langue_));
    preparer();
    EchantillonPage page({.chemin = chemin_, .projetNom = QStringLiteral("Marchés"), .chargerRecensement = false});
    TmTheme::appliquer(&page, v.theme());
    page.resize(v.largeur, 720);
    page.show();
    page.setRecensement(recensement);
    const int largeur = v.compact ? 420 : 1280;
    rendre(page, "technique", largeur);
    page.choisirOnglet(OngletEchantillon::taille);
    rendre(page, "taille", largeur);
    page.choisirOnglet(OngletEchantillon::tirage);
    page.strates(QStringLiteral("sexe"));
    taper(page.findChild<TmChamp*>(QStringLiteral("tirage-nombre")), QStringLiteral("12"));
    page.findChild<TmBouton*>(QStringLiteral("tirage-tirer"))->click();
    rendre(page, "tirage", largeur);
    page.choisirOnglet(OngletEchantillon::quotas);
    rendre(page, "quotas", largeur);
    page.choisirOnglet(OngletEchantillon::ponderation);
    rendre(page, "ponderation", largeur);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, Rendu, variantesRendu(1280), nomVariante);

}  // namespace
}  // namespace tessamuro

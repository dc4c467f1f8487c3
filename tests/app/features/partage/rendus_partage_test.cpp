// Renderings of the sharing screen in each of its states, the team of an
// owner with its invite card (wide) or its invite page (narrow), in the six
// looks, in French and English, written as PNG files to be looked at.
#include "features/partage/partage_page.h"

#include "design/theme.h"
#include "features/partage/inviter_partage.h"
#include "qt/serveur_comptes.h"
#include "qt/variantes_rendu.h"
#include "qt/vues_essais.h"
#include "serveur/partage_supabase.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;

const QString dossier = QStringLiteral(TM_SORTIES_TESTS "/partage");
const QString ana = QStringLiteral("ana.diallo@exemple.org");
const QString projet = QStringLiteral("p-1");

class RendusPartage : public ::testing::TestWithParam<Variante> {
 protected:
  // Prepared once for the suite; the result and its reason stay in static members because gtest
  // makes a new fixture object for each test.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing TLS setup is
    // reported with its reason and not as a series of failed loads.
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    QDir().mkpath(dossier);
  }

  // An owner's project with a manager, an interviewer without a name, a
  // viewer, a pending and a declined invitation.
  static void equipe(banc::BancCompte& banc) {
    banc.backend.comptes[ana] = {.motDePasse = QStringLiteral("motdepasse-ana"), .nom = QStringLiteral("Ana Diallo")};
    banc.backend.comptes["moussa.traore@exemple.org"] = {.nom = QStringLiteral("Moussa Traoré")};
    banc.backend.comptes["kouame@exemple.org"] = {};
    banc.backend.comptes["ines.benali@exemple.org"] = {.nom = QStringLiteral("Inès Benali")};
    auto& e = banc.backend.equipe;
    e.ajouterProjet(projet, QStringLiteral("Ménages d'Abidjan 2026"), ana);
    e.ajouterMembre(projet, "moussa.traore@exemple.org", Role::gestionnaire);
    e.ajouterMembre(projet, "kouame@exemple.org", Role::enqueteur);
    e.ajouterMembre(projet, "ines.benali@exemple.org", Role::lecteur);
    e.ajouterInvitation(projet, "fatou.sow@exemple.org", Role::enqueteur, "envoyee", ana);
    e.ajouterInvitation(projet, "jean.kouassi@exemple.org", Role::analyste, "refusee", ana);
  }

  // Waits until the page has left its loading state and has no operation under way; the two are
  // tested together because an action can be running on a team already loaded. The result is false
  // if the wait ended without this, which callers turn into a fatal failure before rendering.
  static bool attendreEtat(PartagePage& page) {
    const bool ok = banc::attendreQue(
        [&] { return page.etat().etat() != EtatPartage::chargement && !page.etat().occupe(); });
    essais::attendre();
    return ok;
  }

  void rendre(QWidget& w, const QString& nom) {
    const Variante& v = GetParam();
    const QImage image = w.grab().toImage();
    // The name joins the state, the language and the look, as in equipe-fr- followed by the look's
    // name; a new run replaces the image of the same name.
    EXPECT_TRUE(image.save(dossier + QStringLiteral("/%1-%2.png").arg(nom, QString::fromLatin1(v.nom))));
  }

  // Opens the page in the look under test. A null partage stands for an application without a
  // sharing service. The page is given the raw pointers of the account and of partage, so both
  // must outlive it: callers declare the page last in their block.
  std::unique_ptr<PartagePage> ouvrir(banc::BancCompte& banc, PartageSupabase* partage) {
    const Variante& v = GetParam();
    auto page = std::make_unique<PartagePage>(
        PartagePage::Entrees{banc.compte.get(), partage, projet, QStringLiteral("Ménages d'Abidjan 2026")});
    // Theme and width are set before show(), so that the first layout is already the one of the
    // look.
    TmTheme::appliquer(page.get(), v.theme());
    page->resize(v.largeur, 720);
    page->show();
    essais::attendre();
    return page;
  }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
};

TEST_P(RendusPartage, Etats) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    essais::Langue l(langue);
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    {
      banc::BancCompte banc(false);
      auto page = ouvrir(banc, nullptr);
      rendre(*page, "sans-serveur-" + suffixe);
    }
    {
      // Here the service exists but nobody signs in, which is what separates this state from the
      // previous one.
      banc::BancCompte banc;
      PartageSupabase partage(*banc.compte);
      auto page = ouvrir(banc, &partage);
      rendre(*page, "sans-compte-" + suffixe);
    }
    {
      banc::BancCompte banc;
      equipe(banc);
      banc.seConnecter(ana);
      PartageSupabase partage(*banc.compte);
      // Imposed before the page opens: the 400 ms delay keeps the reading under way while the
      // image is taken. The empty list that comes back then means no membership, hence a project
      // that is not online, which the next rendering starts from.
      banc.backend.imposer("/rest/v1/membres", {.statut = 200, .corps = "[]", .delaiMs = 400});
      auto page = ouvrir(banc, &partage);
      rendre(*page, "chargement-" + suffixe);
      ASSERT_TRUE(attendreEtat(*page));
      // Never online, then a refused put-online.
      banc.backend.imposer("/rest/v1/projets", banc::json(503, Json::object()));
      banc::attendre(page->etat().mettreEnLigne());
      ASSERT_TRUE(attendreEtat(*page));
      rendre(*page, "hors-serveur-" + suffixe);
    }
    {
      banc::BancCompte banc;
      equipe(banc);
      banc.seConnecter(ana);
      PartageSupabase partage(*banc.compte);
      // Must be in place before the page opens, since the team is read on opening.
      banc.backend.imposer("/rest/v1/rpc/membres_du_projet", banc::json(500, Json{{"erreur", "x"}}));
      auto page = ouvrir(banc, &partage);
      ASSERT_TRUE(attendreEtat(*page));
      rendre(*page, "erreur-" + suffixe);
    }
    {
      banc::BancCompte banc;
      equipe(banc);
      banc.seConnecter(ana);
      PartageSupabase partage(*banc.compte);
      auto page = ouvrir(banc, &partage);
      ASSERT_TRUE(attendreEtat(*page));
      // One complete address and one whose domain has no dot, to render the team with a mixed
      // entry; the complete address is then sent alone for the next image.
      page->etat().adresses().setTexte(QStringLiteral("awa.kone@exemple.ci; yao@exemple"));
      banc::attendre(page->etat().inviter());
      essais::attendre();
      rendre(*page, "equipe-" + suffixe);
      page->etat().adresses().setTexte(QStringLiteral("awa.kone@exemple.ci"));
      banc::attendre(page->etat().inviter());
      ASSERT_TRUE(attendreEtat(*page));
      rendre(*page, "equipe-invitee-" + suffixe);
      // The invitation has a page of its own in the narrow looks; in the wide ones its card is
      // already in the images above.
      if (GetParam().compact) {
        // An address that already belongs to a member and an unfinished one, so that the page is
        // rendered with entries that cannot simply be invited.
        page->etat().adresses().setTexte(QStringLiteral("moussa.traore@exemple.org; fatou@"));
        page->ouvrirInvitation();
        page->etat().choisirRole(Role::lecteur);
        banc::attendre(page->etat().inviter());
        essais::attendre();
        rendre(*page, "page-invitation-" + suffixe);
      }
    }
    {
      // A viewer sees the team without any action.
      banc::BancCompte banc;
      equipe(banc);
      // The shared team gives this account a name but no password; adding one to the existing
      // entry keeps the name and lets her sign in.
      banc.backend.comptes["ines.benali@exemple.org"].motDePasse = QStringLiteral("motdepasse-ines");
      banc.seConnecter("ines.benali@exemple.org");
      PartageSupabase partage(*banc.compte);
      auto page = ouvrir(banc, &partage);
      ASSERT_TRUE(attendreEtat(*page));
      rendre(*page, "lecteur-" + suffixe);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusPartage, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

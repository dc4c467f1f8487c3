// Renderings of the team messages screen (a thread with the user's own
// messages, a leader's and an interviewer's, an error alert; the empty
// thread) and of the invitation screen, in the six looks, in French and
// English, written as PNG files to be looked at.
#include "features/partage/invitation_page.h"
#include "features/partage/messages_page.h"

#include "qt/rendu_serveur.h"
#include "qt/serveur_comptes.h"
#include "serveur/partage_supabase.h"

#include <gtest/gtest.h>

namespace tessamuro {
namespace {

using essais::Variante;

const QString ana = QStringLiteral("ana.diallo@exemple.org");
const QString projet = QStringLiteral("p-1");

class RendusMessages : public essais::RenduServeur {
 protected:
  QString dossier() const override { return QStringLiteral(TM_SORTIES_TESTS "/partage"); }
};

TEST_P(RendusMessages, FilEtInvitation) {
  for (const auto langue : {QLocale::French, QLocale::English}) {
    // Declared first in the pass, so destroyed last: the test server and the pages are gone before
    // the language object ends.
    essais::Langue l(langue);
    // Goes into each file name so that the English pass does not write over the French images: the
    // thread gives messages-fil-fr, then messages-fil-en.
    const QString suffixe = langue == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
    banc::BancCompte banc;
    banc.backend.comptes[ana] = {.motDePasse = QStringLiteral("mdp"), .nom = QStringLiteral("Ana Diallo")};
    banc.backend.comptes["moussa@exemple.org"] = {.nom = QStringLiteral("Moussa Traoré")};
    banc.backend.comptes["awa@exemple.org"] = {.nom = QStringLiteral("Awa Koné")};
    // A reference, not a copy: the messages added here and the clear() further down act on the
    // team held by the test backend itself.
    auto& e = banc.backend.equipe;
    e.ajouterProjet(projet, QStringLiteral("Ménages d'Abidjan 2026"), ana);
    e.ajouterMembre(projet, "moussa@exemple.org", Role::gestionnaire);
    e.ajouterMembre(projet, "awa@exemple.org", Role::enqueteur);
    e.messages.push_back({projet, "moussa@exemple.org", QStringLiteral("Les tablettes sont chargées, on part à 8 h."),
                          QStringLiteral("2026-03-02T07:40:00Z"), {"moussa@exemple.org", "awa@exemple.org"}});
    e.messages.push_back({projet, "awa@exemple.org",
                          QStringLiteral("Quartier Adjamé terminé : 14 entretiens. Deux refus, une adresse introuvable "
                                         "près du marché."),
                          QStringLiteral("2026-03-02T16:05:00Z"), {"awa@exemple.org"}});
    e.messages.push_back({projet, ana, QStringLiteral("Merci Awa. Synchronisez ce soir, je regarde les durées demain."),
                          QStringLiteral("2026-03-02T17:12:00Z"), {ana}});
    banc.seConnecter(ana);
    // Built from the account of banc, hence declared after it and destroyed before it; the pages,
    // in inner blocks, go first.
    PartageSupabase partage(*banc.compte);
    {
      MessagesPage page(partage, projet, QStringLiteral("Ménages d'Abidjan 2026"), std::chrono::hours(1));
      ASSERT_TRUE(banc::attendreQue([&] { return page.charge(); }));
      rendre(page, "messages-fil-" + suffixe);
      // Imposed once the page has loaded and been rendered, so that the 503 meets the sending and
      // the image shows the alert with the thread already there. Set before the load, it could
      // meet the reading instead.
      banc.backend.imposer("/rest/v1/messages_projet", banc::json(503, Json::object()));
      page.champ().setTexte(QStringLiteral("Réunion lundi à 9 h au bureau."));
      banc::attendre(page.envoyer());
      rendre(page, "messages-erreur-" + suffixe);
    }
    // The first page is already destroyed here; the second one starts from an empty thread and
    // does not inherit messages or the alert.
    e.messages.clear();
    {
      MessagesPage page(partage, projet, QStringLiteral("Ménages d'Abidjan 2026"), std::chrono::hours(1));
      ASSERT_TRUE(banc::attendreQue([&] { return page.charge(); }));
      rendre(page, "messages-vide-" + suffixe);
    }
    for (const Role role : {Role::enqueteur, Role::gestionnaire}) {
      Invitation i;
      i.id = QStringLiteral("i-1");
      i.role = role;
      i.projet = QStringLiteral("Ménages d'Abidjan 2026");
      // The two roles also cover the two forms of the sender: the interviewer's invitation has a
      // name and an address, the manager's an empty name, which leaves the page the address alone
      // to identify who invites.
      i.invitePar = role == Role::enqueteur ? QStringLiteral("Ana Diallo") : QString();
      i.emailInvitant = ana;
      InvitationPage page(i);
      rendre(page, QStringLiteral("invitation-%1-%2").arg(role::nom(role), suffixe));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, RendusMessages, essais::variantesRendu(1280), essais::nomVariante);

}  // namespace
}  // namespace tessamuro

// The home screen's invitations and shared projects against the stand-in
// backend of team work: the roles aligned, getting a shared project, joining
// then getting it at once, the faults of answering, and the lists emptied by
// a sign-out even when an older read answers late.
#include "features/accueil/accueil_page.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "features/partage/invitation_page.h"
#include "projet/fichier_projet.h"
#include "qt/banc_equipe.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::attendre;

// ana owns both shared projects and sends the invitations; ben is the account signed in on the
// device under test.
const QString ana = QStringLiteral("ana@exemple.org");
const QString ben = QStringLiteral("ben@exemple.org");
// Project ids tie the backend's projects to local files and are also part of the notices' object
// names, so the two must differ.
const QString marches = QStringLiteral("1b2c3d4e-5f60-4718-8293-a4b5c6d7e8f9");
const QString ecoles = QStringLiteral("2c3d4e5f-6071-4829-93a4-b5c6d7e8f9a0");

// Gives the smallest questionnaire worth publishing: one section, s1, holding one number question,
// age. SetUp posts it as version 1 of marches, with age numbered 1 in the table that goes with it.
Json questionnairePublie() {
  Question age{.id = "age", .type = "nombre"};
  age.texte.definir("fr", "Âge ?");
  Questionnaire q = Questionnaire::vide("Marchés");
  q.sections = {Section{.id = "s1", .questions = {age}}};
  return q.versJson();
}

class AccueilEnLigne : public ::testing::Test {
 protected:
  // TLS is prepared once for the whole suite. The outcome is kept in static members because no
  // fixture object exists yet, and SetUp turns a failure into a failed test that gives the reason.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // device or its store.
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    QDir().mkpath(dossier_.filePath(QStringLiteral("projets")));
    depot_ = std::make_unique<DepotProjets>(dossier_.filePath(QStringLiteral("projets")));
    banc_.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
    banc_.ajouterCompte(ben, QStringLiteral("Ben Koné"));
    banc_.equipe.ajouterProjet(marches, QStringLiteral("Marchés de Bouaké"), ana);
    banc_.equipe.ajouterProjet(ecoles, QStringLiteral("Écoles"), ana);
    // Only marches has a published questionnaire. ecoles stays without one, which is the case
    // where the project cannot be created on the device yet.
    banc_.enLigne.poserVersion(marches, 1, questionnairePublie(), Json{{"age", 1}});
    poste_ = banc_.poste(ben);
  }

  // Builds and shows the page at the given width; 1280 gives the full notices and 600 the compact
  // ones. The backend must already hold the test's data, since the page starts its online reads by
  // itself.
  void demarrer(int largeur = 1280) {
    AccueilPage::Entrees e{depot_.get(), nullptr, &poste_->compte->compte()};
    e.clientPartage = poste_->partage.get();
    e.collecteEnLigne = poste_->collecte.get();
    e.entretiens = poste_->entretiens.get();
    // Stands in for the account screen and keeps its closing callback, so that a test decides when
    // the screen is left. fermerCompte_ stays empty until the page has really opened it.
    e.comptePage = [this](const EntreesCompte&, std::function<void()> fermer) -> QWidget* {
      fermerCompte_ = std::move(fermer);
      return new QWidget;
    };
    page_ = std::make_unique<AccueilPage>(std::move(e));
    page_->pageProjet = [](const EntreesProjetPage&, std::function<void()>) { return new QWidget; };
    page_->resize(largeur, 860);
    page_->show();
    attendre();
  }
  // Waits for the page to be idle, then 50 ms more for an answer that would start further work,
  // then lets the rebuilt widgets settle. Reading the notices before this could find the old ones.
  void calme() {
    banc::attendreQue([&] { return !page_->occupe(); });
    banc::patienter(50);
    attendre();
  }
  // Creates a project file on the device under the online project's id. The file name is
  // independent of the id, and an empty role leaves the file without one. The file is closed
  // before its path is returned.
  QString local(const QString& id, const QString& role, const QString& nom = QStringLiteral("ici")) {
    const QString chemin = depot_->dossier() + QStringLiteral("/") + nom + QStringLiteral(".tessamuro");
    FichierProjet f = FichierProjet::creer(chemin, nom, id);
    if (!role.isEmpty()) f.definirMonRole(role);
    f.fermer();
    return chemin;
  }
  // Reads the role from the file itself, not from the page's list, to show that it was really
  // written.
  QString roleDe(const QString& chemin) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    const QString r = f.monRole();
    f.fermer();
    return r;
  }
  // The placeholder makes a missing message show up as a plain mismatch in a failed comparison.
  QString message() { return page_->etat().message().value_or(QStringLiteral("<aucun>")); }
  // Finds the notice by object name at the time of the click, since notices come and go with the
  // lists, then waits with calme. The fatal checks leave this helper only: the calling test goes
  // on to its own expectations.
  void cliquer(const QString& alerte, const QString& bouton) {
    attendre();
    auto* a = essais::trouver<TmAlerte>(*page_, alerte);
    ASSERT_NE(a, nullptr) << alerte.toStdString();
    auto* b = a->findChild<TmBouton*>(bouton);
    ASSERT_NE(b, nullptr) << bouton.toStdString();
    ASSERT_TRUE(b->isEnabled());
    b->click();
    calme();
  }
  // Counts the requests the backend received on one path, which lets a test prove that nothing was
  // sent.
  int requetes(const QString& chemin) { return banc_.backend.serveur().sur(chemin).size(); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  essais::Langue francais_{QLocale::French};
  banc::BancEquipe banc_;
  std::unique_ptr<banc::BancEquipe::Poste> poste_;
  QTemporaryDir dossier_;
  std::unique_ptr<DepotProjets> depot_;
  // Declared after the store, the device and the bench, so it is destroyed before them: the page
  // holds plain pointers into them.
  std::unique_ptr<AccueilPage> page_;
  std::function<void()> fermerCompte_;
};

// A differing role is written once and the list read again; an equal one is
// left alone, and the list is not read again for it.
TEST_F(AccueilEnLigne, RolesAlignes) {
  // First pass: the file says analyste and the server lecteur, so one write and one new listing
  // are expected. Second pass: both say lecteur, so neither is.
  for (const bool egal : {false, true}) {
    SCOPED_TRACE(egal);
    // The bench outlives a pass, so ben's membership from the first one is removed before it is
    // added again; otherwise the page would be given two.
    banc_.equipe.adhesions.erase(std::remove_if(banc_.equipe.adhesions.begin(), banc_.equipe.adhesions.end(),
                                                [](const auto& a) { return a.email == ben; }),
                                 banc_.equipe.adhesions.end());
    banc_.equipe.ajouterMembre(marches, ben, Role::lecteur);
    const QString chemin = local(marches, egal ? QStringLiteral("lecteur") : QStringLiteral("analyste"),
                                 egal ? QStringLiteral("egal") : QStringLiteral("autre"));
    int lectures = 0;
    demarrer();
    // Connected after demarrer has waited for the first listing, so the count holds only the
    // listings caused by the online read.
    QObject::connect(&page_->etat(), &AccueilEtat::charge, [&] { ++lectures; });
    banc::attendreQue([&] { return page_->projetsEnLigne().size() == 1; });
    calme();
    EXPECT_EQ(roleDe(chemin), QStringLiteral("lecteur"));
    EXPECT_EQ(lectures, egal ? 0 : 1);
    // value(0) gives a default summary on an empty list, so a missing project fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(page_->etat().projets().value(0).monRole, QStringLiteral("lecteur"));
    // Already here under another file name: no get notice.
    EXPECT_EQ(essais::trouver<TmAlerte>(*page_, "a-obtenir-" + marches), nullptr);
    // The page goes before its file is removed, and the next pass starts with a new page and a
    // folder without this project.
    page_.reset();
    QFile::remove(chemin);
  }
}

// Getting a shared project creates it and says so; a project whose
// questionnaire was never published gives the warning and creates nothing.
TEST_F(AccueilEnLigne, Obtenir) {
  banc_.equipe.ajouterMembre(marches, ben, Role::enqueteur);
  banc_.equipe.ajouterMembre(ecoles, ben, Role::lecteur);
  demarrer();
  banc::attendreQue([&] { return page_->projetsEnLigne().size() == 2; });
  calme();
  auto* alerte = essais::trouver<TmAlerte>(*page_, "a-obtenir-" + marches);
  ASSERT_NE(alerte, nullptr);
  EXPECT_EQ(alerte->titre(), QStringLiteral("Marchés de Bouaké"));
  EXPECT_EQ(alerte->texte(), QStringLiteral("Projet partagé avec vous (enquêteur). Il n'est pas encore sur cet appareil."));

  // The project that cannot be got comes first, while the folder is still empty, so the empty
  // listing below proves that the failed attempt left no file.
  cliquer("a-obtenir-" + ecoles, "obtenir");
  EXPECT_EQ(message(), QStringLiteral("Le questionnaire d'Écoles n'est pas encore sur le serveur. Demandez au "
                                      "propriétaire de synchroniser le projet, puis réessayez."));
  EXPECT_EQ(page_->etat().genreMessage(), TmGenreAlerte::avertissement);
  EXPECT_TRUE(depot_->lister().isEmpty());

  cliquer("a-obtenir-" + marches, "obtenir");
  EXPECT_EQ(message(), QStringLiteral("Le projet Marchés de Bouaké est maintenant sur cet appareil. Ouvrez-le et "
                                      "synchronisez pour recevoir les entretiens."));
  ASSERT_EQ(page_->etat().projets().size(), 1);
  EXPECT_EQ(page_->etat().projets()[0].id, marches);
  // The file keeps the role's code, without an accent, while the notice above shows its French
  // name, enquêteur.
  EXPECT_EQ(page_->etat().projets()[0].monRole, QStringLiteral("enqueteur"));
  EXPECT_EQ(essais::trouver<TmAlerte>(*page_, "a-obtenir-" + marches), nullptr);
}

// Joining a project whose questionnaire is published gets it at once and
// silently; declining says so and the notice goes.
TEST_F(AccueilEnLigne, RejoindrePuisObtenir) {
  // The returned invitation id is what names the notice and its target in the clicks below.
  const QString id = banc_.equipe.ajouterInvitation(marches, ben, Role::enqueteur, "envoyee", ana);
  const QString autre = banc_.equipe.ajouterInvitation(ecoles, ben, Role::lecteur, "envoyee", ana);
  demarrer();
  banc::attendreQue([&] { return page_->invitations().size() == 2; });
  calme();
  auto* alerte = essais::trouver<TmAlerte>(*page_, "invitation-" + id);
  ASSERT_NE(alerte, nullptr);
  EXPECT_EQ(alerte->titre(), QStringLiteral("Ana Diallo vous invite comme enquêteur"));
  EXPECT_EQ(alerte->texte(), QStringLiteral("Marchés de Bouaké · Vous pourrez mener des entretiens pour cette étude. "
                                            "Vous ne verrez que vos propres entretiens."));
  cliquer("invitation-" + id, "invitation-rejoindre");
  // Joining and getting are two steps in a row. Waiting for the project as well as for an idle
  // page avoids stopping in the gap between them.
  ASSERT_TRUE(banc::attendreQue([&] { return page_->etat().projets().size() == 1 && !page_->occupe(); }));
  EXPECT_EQ(message(), QStringLiteral("Le projet Marchés de Bouaké est maintenant sur cet appareil. Ouvrez-le et "
                                      "synchronisez pour recevoir les entretiens."));
  // Read again after the wait, as a fatal check: the local list must hold the one project that was
  // joined.
  ASSERT_EQ(page_->etat().projets().size(), 1);
  EXPECT_EQ(essais::trouver<TmAlerte>(*page_, "invitation-" + id), nullptr);

  cliquer("invitation-" + autre, "invitation-refuser");
  // The second invitation is the last one left, so an empty list means that the refusal was taken
  // in.
  ASSERT_TRUE(banc::attendreQue([&] { return page_->invitations().isEmpty() && !page_->occupe(); }));
  attendre();
  EXPECT_EQ(message(), QStringLiteral("Invitation refusée."));
  EXPECT_TRUE(page_->invitations().isEmpty());
  EXPECT_EQ(essais::trouver<TmAlerte>(*page_, "invitation-" + autre), nullptr);
}

// Joining a project without a published questionnaire leaves its get notice, without a warning.
TEST_F(AccueilEnLigne, RejoindreSansQuestionnaire) {
  const QString id = banc_.equipe.ajouterInvitation(ecoles, ben, Role::lecteur, "envoyee", ana);
  demarrer();
  banc::attendreQue([&] { return page_->invitations().size() == 1; });
  calme();
  cliquer("invitation-" + id, "invitation-rejoindre");
  ASSERT_TRUE(banc::attendreQue([&] { return page_->projetsEnLigne().size() == 1 && !page_->occupe(); }));
  // Joining is followed by an attempt to get the project. The extra 100 ms let that attempt end,
  // so a warning it raised would have replaced the message checked next.
  banc::patienter(100);
  calme();
  EXPECT_EQ(message(), QStringLiteral("Vous avez rejoint le projet Écoles."));
  EXPECT_NE(essais::trouver<TmAlerte>(*page_, "a-obtenir-" + ecoles), nullptr);
  EXPECT_TRUE(depot_->lister().isEmpty());
}

// An answer refused because the session ended says so, and the buttons come back.
TEST_F(AccueilEnLigne, SessionFinieRendLesBoutons) {
  const QString id = banc_.equipe.ajouterInvitation(marches, ben, Role::analyste, "envoyee", ana);
  demarrer();
  banc::attendreQue([&] { return page_->invitations().size() == 1; });
  calme();
  // Installed once the lists are in, so the opening reads succeed. Only the answer to an
  // invitation meets an ended session; nullopt leaves the other requests to the bench.
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin == QLatin1String("/rest/v1/rpc/repondre_invitation")) return banc::BancEquipe::sessionFinie();
    return std::nullopt;
  };
  cliquer("invitation-" + id, "invitation-rejoindre");
  EXPECT_EQ(message(), QStringLiteral("Votre session a expiré. Connectez-vous de nouveau."));
  EXPECT_EQ(page_->etat().genreMessage(), TmGenreAlerte::erreur);
  EXPECT_FALSE(page_->occupe());
  // The invitation was not answered, so its notice must still be there with a button that can be
  // pressed again after signing in.
  auto* alerte = essais::trouver<TmAlerte>(*page_, "invitation-" + id);
  ASSERT_NE(alerte, nullptr);
  EXPECT_TRUE(alerte->findChild<TmBouton*>("invitation-rejoindre")->isEnabled());
}

// The compact notice opens the invitation screen; leaving it by the back
// button sends nothing.
TEST_F(AccueilEnLigne, RetourDeLInvitationNeRepondRien) {
  const QString id = banc_.equipe.ajouterInvitation(marches, ben, Role::enqueteur, "envoyee", ana);
  // At 600 pixels the page is compact: the notice shows just the project's name and one button to
  // see the invitation, without the buttons that answer it.
  demarrer(600);
  banc::attendreQue([&] { return page_->invitations().size() == 1; });
  calme();
  auto* alerte = essais::trouver<TmAlerte>(*page_, "invitation-" + id);
  ASSERT_NE(alerte, nullptr);
  EXPECT_EQ(alerte->texte(), QStringLiteral("Marchés de Bouaké"));
  EXPECT_EQ(alerte->findChild<TmBouton*>("invitation-rejoindre"), nullptr);
  cliquer("invitation-" + id, "invitation-voir");
  // The cast gives null for another kind of page, so the check below covers both that a page
  // opened and that it is the right one.
  auto* ecran = qobject_cast<InvitationPage*>(page_->pageOuverte());
  ASSERT_NE(ecran, nullptr);
  // Stands for the back button: the signal carries no answer, and the page must close the screen
  // without calling the server.
  emit ecran->repondue(std::nullopt);
  calme();
  EXPECT_EQ(page_->pageOuverte(), nullptr);
  // Both sides are checked: no request reached the answering path, and the invitation is still in
  // the page's list.
  EXPECT_EQ(requetes("/rest/v1/rpc/repondre_invitation"), 0);
  EXPECT_EQ(page_->invitations().size(), 1);
}

// Signing out from the account screen empties both lists, even when a read
// started before answers after it.
TEST_F(AccueilEnLigne, DeconnexionVideLesListes) {
  banc_.equipe.ajouterMembre(ecoles, ben, Role::lecteur);
  banc_.equipe.ajouterInvitation(marches, ben, Role::enqueteur, "envoyee", ana);
  demarrer();
  // Both lists must be filled first, or finding them empty after the sign-out would prove nothing.
  banc::attendreQue([&] { return page_->invitations().size() == 1 && page_->projetsEnLigne().size() == 1; });
  calme();
  // The next reads answer late.
  banc_.panne = [this](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    // The request is answered as the bench would answer it, for the user it comes from, and then
    // held back 400 ms. The first three characters of the user id are dropped before it is handed
    // to equipe.
    const QString id = banc_.backend.utilisateurDe(r);
    std::optional<banc::ReponseScriptee> reponse = banc_.equipe.repondre(r, id.mid(3));
    if (reponse) reponse->delaiMs = 400;
    return reponse;
  };
  // The order matters: the reads leave while ben is still signed in, and their answers are held
  // back until after the sign-out and the closing of the account screen.
  page_->lireInvitations();
  page_->lireEnLigne();
  page_->ouvrirCompte();
  attendre();
  ASSERT_TRUE(fermerCompte_);
  banc::attendre(poste_->compte->compte().deconnecter());
  // Closing the account screen is the moment when the page sees that nobody is signed in any more.
  fermerCompte_();
  calme();
  EXPECT_TRUE(page_->invitations().isEmpty());
  EXPECT_TRUE(page_->projetsEnLigne().isEmpty());
  // 700 ms is longer than the 400 ms delay, so the late answers have had time to arrive. The lists
  // are checked again to show that they were not filled by them.
  banc::patienter(700);
  attendre();
  EXPECT_TRUE(page_->invitations().isEmpty());
  EXPECT_TRUE(page_->projetsEnLigne().isEmpty());
}

}  // namespace
}  // namespace tessamuro

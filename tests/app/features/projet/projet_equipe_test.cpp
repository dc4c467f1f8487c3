// The project page's synchronisation against the stand-in backend of team
// work: the lines of its summary in both languages for each outcome, the role
// the backend gives written before the exchanges, the running flag cleared on
// every path, and the team controls each layout offers.
#include "features/projet/projet_page.h"

#include "collecte/carnet.h"
#include "design/alerte.h"
#include "features/accueil/accueil_page.h"
#include "design/bouton.h"
#include "features/partage/messages_page.h"
#include "features/projet/etapes_projet.h"
#include "projet/fichier_projet.h"
#include "qt/appareil_muet.h"
#include "qt/banc_equipe.h"
#include "qt/vues_essais.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace tessamuro {
namespace {

using essais::attendre;

// Shared by both sides of the exchange: `fichier` creates the local project with this identifier
// and `enLigne` registers the same one on the server. With two different values, the page's
// synchronisation would find no project of its own there.
const QString projetId = QStringLiteral("7a1c2e3f-4b5d-4e6f-8a9b-0c1d2e3f4a5b");
const QString ana = QStringLiteral("ana@exemple.org");
const QString ben = QStringLiteral("ben@exemple.org");

// `entretiensFinis` picks its answers by these question ids, a number for "age" and text for
// anything else. A question of another type added here needs its own answer there.
Questionnaire questionnaireCourt() {
  Question age{.id = "age", .type = "nombre"};
  age.texte.definir("fr", "Âge ?");
  Question nom{.id = "nom", .type = "texte_court"};
  nom.texte.definir("fr", "Nom ?");
  Questionnaire q = Questionnaire::vide("Ménages");
  q.sections = {Section{.id = "s1", .questions = {age, nom}}};
  return q;
}

// Finished interviews made on a device, written in one transaction.
void entretiensFinis(const QString& chemin, const QString& appareil, int nombre) {
  FichierProjet f = FichierProjet::ouvrir(chemin);
  f.transaction([&] {
    Carnet c(f, appareil);
    for (int i = 0; i < nombre; ++i) {
      EntretienOuvert o = c.commencer();
      for (const QuestionPlacee& p : o.entretien.questionnaire().questionsPlacees()) {
        // Ages run from 20 to 59 and start over: i = 0 gives 20, i = 39 gives 59, i = 40 gives 20
        // again. The 150 interviews of the full-storage test thus keep ordinary ages.
        o.entretien.repondre(*p.question, p.question->id == QLatin1String("age") ? Json(20 + i % 40) : Json("Awa"));
        c.ecrire(o, *p.question);
      }
      // An interview is finished only once each placed question has been answered and written.
      c.terminer(o);
    }
  });
  // Closed before returning, as the tests next open a page on the same path.
  f.fermer();
}

// What the page hands to `montrerBilan` at the end of a synchronisation, kept so that a test can
// compare it word for word.
struct Bilan {
  QString titre;
  QStringList lignes;
};

// Fixture for one project seen from both sides. A test usually puts the project and a role on the
// server with `enLigne`, makes the local file with `fichier`, takes an account's clients from
// `banc_.poste`, then opens the page and runs `synchroniser`, which returns the summary shown.
// Server state lives in `banc_`, so it carries over between the blocks of one test but not between
// tests.
class EquipeProjet : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The outcome is kept in static members and checked in `SetUp`,
  // so each test reports the reason if the preparation failed.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  void SetUp() override {
    // A fatal failure in `SetUp` makes GoogleTest skip the test body, so no test runs against a
    // bench without TLS.
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    banc_.ajouterCompte(ana, QStringLiteral("Ana Diallo"));
    banc_.ajouterCompte(ben, QStringLiteral("Ben Koné"));
  }

  // The project on a device of `email`, published unless asked otherwise.
  QString fichier(const QString& nom, bool publier = true) {
    // The name serves twice: "plein" gives the file plein.tessamuro here and the device identifier
    // poste-plein in `ouvrir`. A name containing a dot would be cut at the first one there,
    // because of `baseName`.
    const QString chemin = dossier_.filePath(nom + QStringLiteral(".tessamuro"));
    FichierProjet f = FichierProjet::creer(chemin, QStringLiteral("Ménages"), projetId);
    f.enregistrerQuestionnaire(questionnaireCourt());
    // Without this call the questionnaire is saved but has no published version, which is the
    // state the "publish first" outcome needs.
    if (publier) f.publierQuestionnaire();
    f.fermer();
    return chemin;
  }
  // Ana is the owner whoever is passed, and for her the role argument is ignored. On an empty
  // server, `enLigne(ben, Role::lecteur)` creates Ana's project and adds Ben as reader; a later
  // call for Ben only adds a membership, since the project exists already.
  void enLigne(const QString& email, Role role) {
    if (banc_.equipe.projets.empty()) banc_.equipe.ajouterProjet(projetId, QStringLiteral("Ménages"), ana);
    if (email != ana) banc_.equipe.ajouterMembre(projetId, email, role);
  }

  // The page receives raw pointers into `poste`, so the tests declare `poste` before the page and
  // the page is destroyed first. Its callback also captures the fixture, which must outlive it.
  std::unique_ptr<ProjetPage> ouvrir(const QString& chemin, banc::BancEquipe::Poste& poste, bool avecCollecte = true,
                                     int largeur = 1280) {
    EntreesProjetPage e{chemin, false, false, {}};
    e.appareil = &appareil_;
    e.identifiantAppareil = QStringLiteral("poste-") + QFileInfo(chemin).baseName();
    e.compte = &poste.compte->compte();
    e.clientPartage = poste.partage.get();
    // A null client stands for an application without online collection; the interviews client is
    // given either way.
    e.collecteEnLigne = avecCollecte ? poste.collecte.get() : nullptr;
    e.entretiens = poste.entretiens.get();
    auto page = std::make_unique<ProjetPage>(std::move(e), [] {});
    // Replaces the display of the summary, so nothing waits for a user. Every page opened here
    // appends to the same list, which is why the two-account test can use `synchroniser` on both
    // pages.
    page->montrerBilan = [this](const QString& titre, const QStringList& lignes) { bilans_.push_back({titre, lignes}); };
    page->resize(largeur, 720);
    page->show();
    attendre();
    return page;
  }

  // Runs one synchronisation to its end. Each call also checks that exactly one summary was shown
  // and that the running flag is down, whatever the outcome, so tests using it need not repeat
  // either check.
  Bilan synchroniser(ProjetPage& page) {
    const std::size_t avant = bilans_.size();
    banc::attendre(page.synchroniser());
    EXPECT_EQ(bilans_.size(), avant + 1);
    EXPECT_FALSE(page.synchroEnCours());
    // The empty case avoids calling `back()` on an empty vector; the expectation above has already
    // failed by then.
    return bilans_.empty() ? Bilan{} : bilans_.back();
  }

  // Rows sent to the server's table of interviews, per request.
  QList<int> envois() {
    // Counts requests since the test began, refused ones included, in order of arrival. A batch of
    // 100 accepted, one of 50 refused and the same 50 sent again read as {100, 50, 50}.
    QList<int> r;
    for (const banc::RequeteRecue& q : banc_.backend.requetes(QStringLiteral("entretiens")))
      if (q.methode == "POST") r << int(q.json().size());
    return r;
  }
  // Reads the role from the project file through a separate opening, so it proves what was written
  // rather than what the page holds in memory. An absent role gives an empty string.
  QString role(const QString& chemin) {
    FichierProjet f = FichierProjet::ouvrir(chemin);
    const QString r = f.info(QStringLiteral("mon_role")).value_or(QString());
    f.fermer();
    return r;
  }

  // Static because `SetUpTestSuite` fills them before any fixture object exists.
  static inline bool tlsPret_ = false;
  static inline QString raison_;
  // Sets French for each test, which the comparisons with index 0 of the tables below rely on. The
  // two-language test puts its own `Langue` over it.
  essais::Langue francais_{QLocale::French};
  banc::BancEquipe banc_;
  QTemporaryDir dossier_;
  essais::AppareilMuet appareil_;
  std::vector<Bilan> bilans_;
};

// In these tables index 0 is the French text and index 1 the English one, the same numbering as
// the `langue` argument of `lignes`.
const char* const photos[] = {"Les photos, les sons et les signatures restent sur l'appareil qui les a pris.",
                              "Photos, recordings and signatures stay on the device that took them."};
const char* const aJour[] = {"Tout était déjà à jour.", "Everything was already up to date."};
// Follows the failure line for full storage, server faults and unexpected exceptions. The "not on
// the server" and "publish first" outcomes share the failure title but do not carry this line.
const char* const rienPerdu[] = {"Rien n'est perdu : ce qui est déjà parti ne sera pas renvoyé.",
                                 "Nothing is lost: what has already been sent will not be sent again."};
const char* const echoue[] = {"La synchronisation n'a pas abouti", "Synchronisation did not complete"};

// Builds the full expected list in display order: `lignes(1, {aJour, photos})` gives the two
// English lines. Comparing whole lists also catches an extra or misplaced line.
QStringList lignes(int langue, std::initializer_list<const char* const*> textes) {
  QStringList r;
  for (const char* const* t : textes) r << QString::fromUtf8(t[langue]);
  return r;
}

// Each outcome, with the exact lines of its summary in both languages.
TEST_F(EquipeProjet, LignesDuBilanDansLesDeuxLangues) {
  const char* const pasEnLigne[] = {
      "Ce projet n'est pas encore sur le serveur. Mettez-le en ligne par « Partager le projet » ou « Collecte en "
      "ligne ».",
      "This project is not on the server yet. Put it online with \"Share the project\" or \"Online collection\"."};
  const char* const lecteur[] = {"Votre rôle est lecteur : vous recevez les entretiens sans en envoyer.",
                                 "Your role is reader: you receive interviews without sending any."};
  const char* const publiez[] = {
      "Publiez d'abord le questionnaire : sans lui, les entretiens ne peuvent pas être rangés.",
      "Publish the questionnaire first: without it, interviews cannot be stored."};
  const char* const refusee[] = {
      "Le serveur a une version plus récente du questionnaire. Elle n'a pas été prise, car des modifications non "
      "publiées attendent sur cet appareil.",
      "The server has a more recent version of the questionnaire. It was not taken, because unpublished changes are "
      "waiting on this device."};
  // Both passes use the same server, so the blocks below undo what they leave there; file names
  // carry the language number to keep the project files apart.
  for (const int langue : {0, 1}) {
    essais::Langue l(langue == 0 ? QLocale::French : QLocale::English);
    SCOPED_TRACE(langue);
    {
      SCOPED_TRACE("not a member: nothing written");
      // The first pass leaves the project on the server with Ana as owner. Without this reset, the
      // second pass would find her a member and the "not on the server" outcome would not occur.
      banc_.equipe = {};
      const QString chemin = fichier(QStringLiteral("absent-%1").arg(langue));
      auto poste = banc_.poste(ana);
      auto page = ouvrir(chemin, *poste);
      const Bilan b = synchroniser(*page);
      EXPECT_EQ(b.titre, QString::fromUtf8(echoue[langue]));
      EXPECT_EQ(b.lignes, lignes(langue, {pasEnLigne}));
      EXPECT_EQ(role(chemin), QString());
    }
    enLigne(ben, Role::lecteur);
    {
      SCOPED_TRACE("reader: nothing sent, nothing published");
      const QString chemin = fichier(QStringLiteral("lecteur-%1").arg(langue));
      // Two finished interviews wait on the device, so an empty list of sendings shows the effect
      // of the role and not a lack of data.
      entretiensFinis(chemin, QStringLiteral("poste-lecteur"), 2);
      auto poste = banc_.poste(ben);
      auto page = ouvrir(chemin, *poste);
      const Bilan b = synchroniser(*page);
      EXPECT_EQ(b.titre, QStringLiteral("Synchronisation"));
      EXPECT_EQ(b.lignes, lignes(langue, {aJour, lecteur, photos}));
      // Covers the requests of the whole test so far, so it also depends on no earlier block
      // having interviews to send.
      EXPECT_TRUE(envois().isEmpty());
      // The local file does have a published version; it must not reach the server from a reader.
      // On the second pass this relies on the versions cleared at the end of the refusal block.
      EXPECT_TRUE(banc_.enLigne.versions().lignes.isEmpty());
      EXPECT_EQ(role(chemin), QStringLiteral("lecteur"));
    }
    // Removes the reader membership first, so that Ben has a single role when he comes back as
    // manager.
    banc_.equipe.adhesions.clear();
    enLigne(ben, Role::gestionnaire);
    {
      SCOPED_TRACE("nothing published here");
      const QString chemin = fichier(QStringLiteral("inedit-%1").arg(langue), false);
      auto poste = banc_.poste(ben);
      auto page = ouvrir(chemin, *poste);
      const Bilan b = synchroniser(*page);
      EXPECT_EQ(b.titre, QString::fromUtf8(echoue[langue]));
      EXPECT_EQ(b.lignes, lignes(langue, {publiez}));
    }
    {
      SCOPED_TRACE("a newer version refused: never 'up to date' beside it");
      const QString chemin = fichier(QStringLiteral("refus-%1").arg(langue));
      banc_.enLigne.versions().lignes.clear();
      // Version 2 on the server against version 1 published in the local file: the server's is
      // newer.
      banc_.enLigne.poserVersion(projetId, 2, questionnaireCourt().versJson());
      {
        // Unpublished changes wait on this device.
        FichierProjet f = FichierProjet::ouvrir(chemin);
        // A changed title, saved but not published, makes the local draft differ from its
        // published version 1. That pending change is what has the server's version refused.
        Questionnaire q = questionnaireCourt();
        q.titre.definir("fr", "Ménages, révisé");
        f.enregistrerQuestionnaire(q);
        f.fermer();
      }
      auto poste = banc_.poste(ben);
      auto page = ouvrir(chemin, *poste);
      const Bilan b = synchroniser(*page);
      EXPECT_EQ(b.titre, QStringLiteral("Synchronisation"));
      EXPECT_EQ(b.lignes, lignes(langue, {refusee, photos}));
      banc_.enLigne.versions().lignes.clear();
    }
    // Lets the next pass add Ben as reader again without an older manager role beside it.
    banc_.equipe.adhesions.clear();
  }
}

// Without the online-collection client the questionnaire is not exchanged;
// the interviews still are.
TEST_F(EquipeProjet, SansClientDeCollecteLesEntretiensPassentEncore) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("sans-collecte"));
  entretiensFinis(chemin, QStringLiteral("poste-sans-collecte"), 3);
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste, false);
  const Bilan b = synchroniser(*page);
  // Once something has been exchanged both counts appear, even a zero; the "up to date" line is
  // absent.
  EXPECT_EQ(b.lignes, QStringList({"Entretiens envoyés au serveur : 3", "Entretiens reçus du serveur : 0",
                                   QString::fromUtf8(photos[0])}));
  EXPECT_TRUE(banc_.backend.requetes(QStringLiteral("versions_questionnaire")).isEmpty());
  EXPECT_TRUE(banc_.backend.requetes(QStringLiteral("brouillons_questionnaire")).isEmpty());
  // One request holding three rows, not three requests.
  EXPECT_EQ(envois(), QList<int>{3});
}

// The second synchronisation of an owner with nothing new: only "up to date"
// and the photos line.
TEST_F(EquipeProjet, RienAFaire) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("rien"));
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste);
  // Sends the local published version, so that the second synchronisation really has nothing left
  // to exchange.
  synchroniser(*page);
  // The local version went online with the first one.
  EXPECT_EQ(banc_.enLigne.versions().lignes.size(), 1);
  const Bilan b = synchroniser(*page);
  EXPECT_EQ(b.titre, QStringLiteral("Synchronisation"));
  EXPECT_EQ(b.lignes, lignes(0, {aJour, photos}));
  ASSERT_TRUE(page->derniereSynchro());
}

// The owner's storage is full after the first batch: the lines say so and
// nothing is lost; the next synchronisation sends only the rest.
TEST_F(EquipeProjet, EspacePleinApresUnLot) {
  enLigne(ben, Role::enqueteur);
  const QString chemin = fichier(QStringLiteral("plein"));
  // More than one batch: 150 interviews leave as 100 then 50, so the second sending is the one
  // that can fail.
  entretiensFinis(chemin, QStringLiteral("poste-plein"), 150);
  int lots = 0;
  banc_.panne = [&](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    // The counter moves only for a POST to the interviews, because the conditions before it
    // short-circuit. Reads and other tables pass through without shifting which batch is refused.
    if (r.chemin == QLatin1String("/rest/v1/entretiens") && r.methode == "POST" && ++lots == 2)
      return banc::BancEquipe::espacePlein();
    return std::nullopt;
  };
  auto poste = banc_.poste(ben);
  auto page = ouvrir(chemin, *poste);
  const Bilan b = synchroniser(*page);
  EXPECT_EQ(b.titre, QString::fromUtf8(echoue[0]));
  EXPECT_EQ(b.lignes,
            QStringList({"L'espace de stockage en ligne du propriétaire de ce projet est plein : le serveur n'a rien "
                         "accepté de plus. Vos entretiens restent sur cet appareil. Le propriétaire peut libérer de "
                         "la place.",
                         QString::fromUtf8(rienPerdu[0])}));
  // The role was written before the exchange failed.
  EXPECT_EQ(role(chemin), QStringLiteral("enqueteur"));
  banc_.panne = nullptr;
  const Bilan suite = synchroniser(*page);
  EXPECT_EQ(suite.lignes.value(0), QStringLiteral("Entretiens envoyés au serveur : 50"));
  // The batch of 100 taken before the failure is not sent again; the refused one is.
  EXPECT_EQ(envois(), QList<int>({100, 50, 50}));
}

// The faults of the server, one line each, then the line that nothing is lost.
TEST_F(EquipeProjet, PannesDuServeur) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("pannes"));
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste);
  // Functions rather than ready answers: a new answer is built for each request that fails.
  const struct {
    banc::ReponseScriptee (*reponse)();
    const char* ligne;
  } cas[] = {{&banc::BancEquipe::horsLigne, "Pas de connexion à internet."},
             {&banc::BancEquipe::sessionFinie, "Votre session a expiré. Connectez-vous de nouveau."}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ligne);
    banc_.panne = [&](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      // Every data request fails, whichever comes first in the synchronisation; other paths get
      // their normal answer. Both faults run on the same page, so the second also shows that a
      // failure does not block the next attempt.
      if (r.chemin.startsWith(QLatin1String("/rest/v1/"))) return c.reponse();
      return std::nullopt;
    };
    const Bilan b = synchroniser(*page);
    EXPECT_EQ(b.titre, QString::fromUtf8(echoue[0]));
    EXPECT_EQ(b.lignes, QStringList({QString::fromUtf8(c.ligne), QString::fromUtf8(rienPerdu[0])}));
  }
}

// A failure that is neither the server's nor the project file's still ends
// the synchronisation with the failure title, and the flag is cleared.
TEST_F(EquipeProjet, EchecDAutreNature) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("autre"));
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste);
  int etapes = 0;
  // Takes the place of the page's own access to the file for each step of the synchronisation. The
  // first step works on the real file; the second throws before opening it, so the failure comes
  // partway through.
  page->fichierSynchro = [&](const std::function<void(FichierProjet&)>& etape) {
    if (++etapes == 2) throw std::runtime_error("panne imprévue");
    FichierProjet f = FichierProjet::ouvrir(chemin);
    etape(f);
    f.fermer();
  };
  const Bilan b = synchroniser(*page);
  EXPECT_EQ(b.titre, QString::fromUtf8(echoue[0]));
  EXPECT_EQ(b.lignes,
            QStringList({"Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
                         QString::fromUtf8(rienPerdu[0])}));
  EXPECT_FALSE(page->synchroEnCours());
  // And the next one runs.
  page->fichierSynchro = nullptr;
  EXPECT_EQ(synchroniser(*page).titre, QStringLiteral("Synchronisation"));
}

// Two presses make one synchronisation; the control shows it running.
TEST_F(EquipeProjet, DeuxAppuisUneSynchronisation) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("double"));
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste);
  // Forgets the requests made while the page opened, so the count of membership requests below
  // covers the two presses alone.
  banc_.backend.serveur().recues.clear();
  auto premiere = page->synchroniser();
  // The flag is up as soon as the call returns, before any event is processed; that is what lets a
  // second press be recognised at once.
  EXPECT_TRUE(page->synchroEnCours());
  attendre();
  auto* bouton = essais::trouver<TmBouton>(*page, "projet-synchroniser");
  ASSERT_NE(bouton, nullptr);
  EXPECT_FALSE(bouton->isEnabled());
  // The second call is awaited while the first is still held, and must finish without a summary or
  // a membership request of its own.
  banc::attendre(page->synchroniser());
  banc::attendre(std::move(premiere));
  EXPECT_EQ(bilans_.size(), 1u);
  EXPECT_EQ(banc_.backend.requetes(QStringLiteral("membres")).size(), 1);
  EXPECT_FALSE(page->synchroEnCours());
}

// An interviewer's role found on the backend leaves the collection step alone.
TEST_F(EquipeProjet, EnqueteurVaALaCollecte) {
  enLigne(ben, Role::enqueteur);
  const QString chemin = fichier(QStringLiteral("enqueteur"));
  auto poste = banc_.poste(ben);
  auto page = ouvrir(chemin, *poste);
  // The new file holds no role yet, so the page opens on the questionnaire. The role arrives with
  // the synchronisation, and the page then leaves a step it no longer permits.
  EXPECT_EQ(page->etape(), etapes_projet::questionnaire);
  synchroniser(*page);
  attendre();
  EXPECT_EQ(page->monRole(), QStringLiteral("enqueteur"));
  EXPECT_EQ(page->etapesPermises(), QList<int>{etapes_projet::collecte});
  EXPECT_EQ(page->etape(), etapes_projet::collecte);
}

// The controls follow the clients given and the session; online collection
// waits for its screen.
TEST_F(EquipeProjet, ControlesSelonLesClients) {
  enLigne(ana, Role::proprietaire);
  const QString chemin = fichier(QStringLiteral("controles"));
  auto poste = banc_.poste(ana);
  auto page = ouvrir(chemin, *poste);
  EXPECT_TRUE(page->partageable());
  EXPECT_TRUE(page->synchronisable());
  // The online-collection client is present, but no function to build its screen was given; both
  // are needed.
  EXPECT_FALSE(page->enLignePossible());
  EXPECT_NE(essais::trouver<TmBouton>(*page, "projet-synchroniser"), nullptr);
  EXPECT_NE(essais::trouver<TmBouton>(*page, "projet-messages"), nullptr);
  EXPECT_EQ(essais::trouver<TmBouton>(*page, "projet-en-ligne"), nullptr);
  // The messages open over the page and close by their back button.
  page->messages();
  auto* messages = qobject_cast<MessagesPage*>(page->pageOuverte());
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages->periode(), std::chrono::milliseconds(20000));
  emit messages->fermee();
  attendre();
  EXPECT_EQ(page->pageOuverte(), nullptr);

  // Given a screen, online collection is offered and handed the file's accesses.
  EntreesEnLigne recu;
  // Built by hand instead of with `ouvrir`, to give a screen and leave out the interviews client
  // and the device identifier. Hence online collection is possible below while synchronisation is
  // not.
  EntreesProjetPage e{chemin, false, false, {}};
  e.compte = &poste->compte->compte();
  e.clientPartage = poste->partage.get();
  e.collecteEnLigne = poste->collecte.get();
  e.enLigne = [&](const EntreesEnLigne& entrees, std::function<void()>) {
    // Copied out so that the accesses can be tried after the screen function has returned.
    recu = entrees;
    return new QWidget;
  };
  ProjetPage avecEcran(std::move(e), [] {});
  avecEcran.resize(1280, 720);
  avecEcran.show();
  attendre();
  EXPECT_TRUE(avecEcran.enLignePossible());
  EXPECT_FALSE(avecEcran.synchronisable());
  ASSERT_NE(essais::trouver<TmBouton>(avecEcran, "projet-en-ligne"), nullptr);
  avecEcran.collecteEnLigne();
  EXPECT_EQ(recu.projetId, projetId);
  EXPECT_EQ(recu.versionPubliee, 1);
  // Nothing is stored at first; the value written next must come back unchanged through the
  // reading access.
  EXPECT_FALSE(recu.lireQr());
  recu.ecrireQr(Json{{"taille", 300}});
  EXPECT_EQ(recu.lireQr().value_or(Json()), (Json{{"taille", 300}}));
  ASSERT_TRUE(recu.questionnairePublie());
  EXPECT_EQ(recu.numeros().size(), 2);

  // Signed out: no synchronisation, the page says the project is saved here.
  banc::attendre(poste->compte->compte().deconnecter());
  auto seul = ouvrir(chemin, *poste);
  EXPECT_FALSE(seul->synchronisable());
  EXPECT_EQ(essais::trouver<TmBouton>(*seul, "projet-synchroniser"), nullptr);
}

// Two accounts end to end: the owner puts the project online and invites;
// the other joins from the home screen's notice, gets the project, enters an
// interview and synchronises; the owner's next synchronisation receives it.
TEST_F(EquipeProjet, DeBoutEnBoutADeuxComptes) {
  const QString cheminAna = fichier(QStringLiteral("ana"));
  auto posteAna = banc_.poste(ana);
  // Goes through Ana's own client instead of `enLigne`, so the project and the invitation are
  // created by the requests the application makes.
  ASSERT_TRUE(banc::attendre(posteAna->partage->mettreEnLigne(projetId, QStringLiteral("Ménages"))).valeur);
  ASSERT_TRUE(banc::attendre(posteAna->partage->inviter(projetId, ben, Role::enqueteur)).valeur);
  auto pageAna = ouvrir(cheminAna, *posteAna);
  // Also puts the published questionnaire online, before Ben joins and fetches the project.
  EXPECT_EQ(synchroniser(*pageAna).titre, QStringLiteral("Synchronisation"));

  // Ben's home screen shows the invitation; joining gets the project at once.
  auto posteBen = banc_.poste(ben);
  // A folder of his own keeps Ben's copy apart from Ana's file, though both carry the same project
  // identifier.
  QDir().mkpath(dossier_.filePath(QStringLiteral("ben")));
  DepotProjets depot(dossier_.filePath(QStringLiteral("ben")));
  AccueilPage::Entrees e{&depot, nullptr, &posteBen->compte->compte()};
  e.clientPartage = posteBen->partage.get();
  e.collecteEnLigne = posteBen->collecte.get();
  e.entretiens = posteBen->entretiens.get();
  AccueilPage accueil(std::move(e));
  accueil.resize(1280, 720);
  accueil.show();
  ASSERT_TRUE(banc::attendreQue([&] { return accueil.invitations().size() == 1; }));
  attendre();
  auto* notice = essais::trouver<TmAlerte>(accueil, "invitation-" + accueil.invitations()[0].id);
  ASSERT_NE(notice, nullptr);
  notice->findChild<TmBouton*>("invitation-rejoindre")->click();
  // Waits for the project to be listed and for the home screen to be idle, so the file is not used
  // while joining is still under way.
  ASSERT_TRUE(banc::attendreQue([&] { return accueil.etat().projets().size() == 1 && !accueil.occupe(); }));
  const ResumeProjet obtenu = accueil.etat().projets()[0];
  EXPECT_EQ(obtenu.id, projetId);
  EXPECT_EQ(obtenu.monRole, QStringLiteral("enqueteur"));

  // Ben enters an interview and synchronises.
  entretiensFinis(obtenu.chemin, QStringLiteral("poste-ben"), 1);
  auto pageBen = ouvrir(obtenu.chemin, *posteBen);
  // Joining has already stored the interviewer role, so the page opens directly on the collection
  // step, without a first synchronisation.
  EXPECT_EQ(pageBen->etape(), etapes_projet::collecte);
  const Bilan envoi = synchroniser(*pageBen);
  EXPECT_EQ(envoi.lignes.value(0), QStringLiteral("Entretiens envoyés au serveur : 1"));

  // Ana's page has stayed open since before Ben joined; the same page receives his interview. The
  // sent count comes first in the summary, the received one second.
  const Bilan reception = synchroniser(*pageAna);
  EXPECT_EQ(reception.lignes.value(1), QStringLiteral("Entretiens reçus du serveur : 1"));
  FichierProjet f = FichierProjet::ouvrir(cheminAna);
  // Ana entered no interview herself, so the single one in her file is Ben's.
  EXPECT_EQ(f.repondantsASynchroniser(std::nullopt).size(), 1);
  f.fermer();
}

}  // namespace
}  // namespace tessamuro

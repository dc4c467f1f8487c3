// The online collection screen on the team's stand-in backend: its states
// by account and role, creating the link in its order, a version number the
// server holds with another questionnaire, moving the link, the figures,
// the error sentences (zones, lost connection), the controls each role sees,
// the QR image read back by two decoders with each logo, and the logo
// settings kept in the project.
#include "en_ligne_essai.h"

#include "collecte/synchro.h"
#include "design/alerte.h"
#include "design/bouton.h"
#include "design/composants_collecte.h"
#include "design/composants_en_ligne.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "features/carte/carte_page.h"
#include "features/compte/entree_page.h"
#include "qt/attendre.h"
#include "qt/outils_documents.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::trouver;
using Etat = EnLignePage::Etat;

// Names the suite and takes everything else from the shared fixture. Googletest builds a new
// fixture object for each test, so the server data, the device and the stored logo setting start
// afresh, while the TLS preparation runs once for the suite.
class EnLigne : public essais::EssaiEnLigne {};

// The message shown, once the rebuild it asked for is done.
QString texteAlerte(const EnLignePage& page, const char* nom = "en-ligne-message") {
  // Messages arrive with a rebuild of the screen, so pending work runs first and the alert is
  // looked up by name on each call instead of being kept between actions.
  essais::attendre();
  auto* a = trouver<TmAlerte>(page, QString::fromLatin1(nom));
  // No alert gives an empty string, so a missing message fails the comparison in the test instead
  // of crashing on a null pointer.
  return a ? a->texte() : QString();
}

// The text read back by zxing-cpp's reader.
QString relire(const QImage& image) {
  // The reader is told the pixels are luminance, one byte each, which is what Grayscale8 holds.
  // The view only points into this image, so the image must stay alive until the decoding is done.
  const QImage gris = image.convertToFormat(QImage::Format_Grayscale8);
  // The stride is passed because QImage pads each row to a multiple of four bytes: a row of 1022
  // grey pixels takes 1024 bytes, and reading it without the stride would skew the picture.
  const ZXing::ImageView vue(gris.constBits(), gris.width(), gris.height(), ZXing::ImageFormat::Lum,
                             int(gris.bytesPerLine()));
  ZXing::DecodeHints indices;
  // Only QR codes are looked for, so a pattern taken for another kind of barcode cannot supply the
  // text.
  indices.setFormats(ZXing::BarcodeFormat::QRCode);
  return QString::fromStdString(ZXing::ReadBarcode(vue, indices).text());
}

// Each row puts the server in one situation, opens the screen for one account and checks the state
// reached. The rows share one server, so a row must set up all it depends on.
TEST_F(EnLigne, EtatsSelonLeCompteLeRoleEtLaVersion) {
  struct Cas {
    const char* nom;
    QString email;  // empty: nobody signed in
    bool inscrit;
    bool lien;
    // The version published on the device. With 0 the fixture's `questionnairePublie` returns
    // nothing, which is how a device without a published questionnaire is played.
    int version;
    Etat attendu;
    const char* panneau;
  };
  // Without a link the role decides: the manager and the interviewer are told there is none, the
  // analyst is offered its creation, and the owner without a published version is sent back to the
  // questionnaire. A project absent from the server gives even the manager's account the creation
  // screen.
  const Cas cas[] = {
      {"déconnecté", {}, true, true, 2, Etat::sansCompte, "en-ligne-sans-compte"},
      {"gestionnaire sans lien", gestionnaire, true, false, 2, Etat::pasDeLien, "en-ligne-pas-de-lien"},
      {"enquêteur sans lien", enqueteur, true, false, 2, Etat::pasDeLien, "en-ligne-pas-de-lien"},
      {"propriétaire sans version", proprietaire, true, false, 0, Etat::sansQuestionnaire,
       "en-ligne-sans-questionnaire"},
      {"analyste avant le lien", analyste, true, false, 1, Etat::avantLien, "en-ligne-avant-lien"},
      {"projet pas encore en ligne", gestionnaire, false, false, 1, Etat::avantLien, "en-ligne-avant-lien"},
      {"lecteur avec lien", lecteur, true, true, 1, Etat::pret, "en-ligne-pret"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Projects, memberships and links of the row before are removed, otherwise a link left behind
    // would turn the rows without a link into ready ones.
    banc_.equipe.projets.clear();
    banc_.equipe.adhesions.clear();
    banc_.enLigne.liens().lignes.clear();
    if (c.inscrit) inscrire();
    if (c.lien) poserLien(1);
    std::unique_ptr<EnLignePage> page;
    if (c.email.isEmpty()) {
      // Dropping the signed-in device makes `ouvrirSur` pass null for sharing and for online
      // collection, so the screen has nothing but the signed-out account to work with.
      poste_.reset();
      banc::CompteFactice seul(banc_.backend);
      // Counted just before the screen opens, so that requests from earlier rows do not matter:
      // only a growth during the opening breaks the equality below.
      const qsizetype avant = journal().size();
      page = ouvrirSur(&seul.compte(), c.version);
      ASSERT_TRUE(pret(*page));
      EXPECT_EQ(page->etat(), c.attendu);
      EXPECT_NE(trouver<TmBouton>(*page, "en-ligne-connecter"), nullptr);
      // Nothing was asked of the server.
      EXPECT_EQ(journal().size(), avant);
      continue;
    }
    page = ouvrir(c.email, c.version);
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(page->etat(), c.attendu);
    EXPECT_NE(trouver<QWidget>(*page, QString::fromLatin1(c.panneau)), nullptr);
    // Not on the server: the user counts as its owner.
    if (!c.inscrit) {
      EXPECT_EQ(page->role(), Role::proprietaire);
    }
    // The subtitle gives the link's version only in the ready state, here 1 because `poserLien(1)`
    // ran. In the other states there is no version to show and the project's name stands there.
    EXPECT_EQ(page->sousTitre(), c.attendu == Etat::pret ? QStringLiteral("Questionnaire version 1") : nomProjet);
  }
}

// The project is not put on the server beforehand, so one click has to do the three writes: the
// project, then the version, then the link that shows it.
TEST_F(EnLigne, CreerLeLienInscritPublieEtCreeDansCetOrdre) {
  auto page = ouvrir(proprietaire, 2);
  ASSERT_TRUE(pret(*page));
  ASSERT_EQ(page->etat(), Etat::avantLien);
  EXPECT_FALSE(page->inscrit());
  auto* creer = trouver<TmBouton>(*page, "en-ligne-creer");
  ASSERT_NE(creer, nullptr);
  creer->click();
  ASSERT_TRUE(pret(*page));
  // The alert's text goes into the failure output, since a refused step leaves the screen in
  // another state with its reason in that message.
  ASSERT_EQ(page->etat(), Etat::pret) << texteAlerte(*page).toStdString();

  QStringList ecritures;
  // The journal also holds reads, sign-in traffic and remote procedure calls. Keeping the POST
  // requests under /rest/v1/ without "rpc/" leaves the table writes in the order they were sent.
  for (const QString& r : journal())
    if (r.startsWith(QLatin1String("POST /rest/v1/")) && !r.contains(QLatin1String("rpc/"))) ecritures << r;
  EXPECT_EQ(ecritures,
            (QStringList{"POST /rest/v1/projets", "POST /rest/v1/versions_questionnaire", "POST /rest/v1/liens"}));
  // The published body is compared with what the fixture handed to the screen: version 2, the
  // questionnaire unchanged, and the question numbers from the `numeros` callback.
  const Json publie = requetes(QStringLiteral("/rest/v1/versions_questionnaire")).first().json();
  EXPECT_EQ(publie.at("version"), 2);
  EXPECT_EQ(publie.at("contenu"), questionnaire_);
  EXPECT_EQ(publie.at("numeros"), (Json{{"q1", 1}}));
  EXPECT_TRUE(page->inscrit());
  EXPECT_EQ(page->lien()->version, 2);
  EXPECT_EQ(page->sousTitre(), QStringLiteral("Questionnaire version 2"));
  // A single project proves that the creation registered it once and that the later steps did not
  // add it again.
  EXPECT_EQ(banc_.equipe.projets.size(), 1u);
}

// A version number already taken on the server by another questionnaire must stop both ways of
// showing it: creating a link and moving an existing one. Respondents would otherwise get a
// questionnaire that is not the one on this device.
TEST_F(EnLigne, UneVersionDifferenteSurLeServeurNeSeMetPasDerriereLeLien) {
  inscrire();
  // Another device published version 2 with another questionnaire.
  banc_.enLigne.poserVersion(projet, 2, questionnaire(QStringLiteral("Autre questionnaire")));
  {
    // The inner block destroys this screen before `ouvrir` runs again, because that call replaces
    // the signed-in device whose account and services the screen holds by pointer.
    auto page = ouvrir(proprietaire, 2);
    ASSERT_TRUE(pret(*page));
    page->creer();
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(page->etat(), Etat::avantLien);
    EXPECT_EQ(texteAlerte(*page), synchro::texteVersionEnConflit(2));
    // Reading the links is allowed, writing is not: with only GET on this path, the creation is
    // known to have stopped at the version, before its last step.
    for (const banc::RequeteRecue& r : requetes(QStringLiteral("/rest/v1/liens"))) EXPECT_EQ(r.methode, "GET");
  }
  // The link shows version 1; moving it to 2 stops at the conflict too.
  poserLien(1);
  auto page = ouvrir(analyste, 2);
  ASSERT_TRUE(pret(*page));
  // The link shows 1 and the device holds 2, so the alert offering the move must be there before
  // the move is tried.
  ASSERT_NE(trouver<TmAlerte>(*page, "en-ligne-version"), nullptr);
  page->changerVersion();
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(texteAlerte(*page), synchro::texteVersionEnConflit(2));
  // Both ends are checked: the server's row still says 1, and no PATCH was sent, so the row did
  // not merely survive a refused write.
  EXPECT_EQ(ligneLien()->at("version"), 1);
  for (const banc::RequeteRecue& r : requetes(QStringLiteral("/rest/v1/liens"))) EXPECT_NE(r.methode, "PATCH");
}

// The alert needs two things at once: a role that may create the link, and a link version strictly
// lower than the device's. Equal versions, or a link ahead of the device (3 against 2), show
// nothing.
TEST_F(EnLigne, AlerteDeVersionPourLesRolesQuiCreentEtSeulementPlusBasse) {
  struct Cas {
    QString email;
    int lien;
    int appareil;
    bool alerte;
  };
  const Cas cas[] = {
      {proprietaire, 1, 2, true}, {analyste, 1, 3, true},      {gestionnaire, 1, 2, false},
      {enqueteur, 1, 2, false},   {proprietaire, 2, 2, false}, {proprietaire, 3, 2, false},
  };
  inscrire();
  poserLien(1);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.email.toStdString() + " " + std::to_string(c.lien) + "/" + std::to_string(c.appareil));
    // The one link on the server is changed in place, so each row opens a new screen on the same
    // link with another version number.
    banc_.enLigne.liens().lignes.first()["version"] = c.lien;
    auto page = ouvrir(c.email, c.appareil);
    ASSERT_TRUE(pret(*page));
    auto* alerte = trouver<TmAlerte>(*page, "en-ligne-version");
    EXPECT_EQ(alerte != nullptr, c.alerte);
    if (!alerte) continue;
    // Both numbers are checked in the sentence. For the analyst's row, link 1 and device 3, it
    // speaks of versions 1 and 3 and the button says "Passer à la version 3".
    EXPECT_EQ(alerte->texte(),
              QStringLiteral("Le lien présente la version %1. La version %2 est publiée sur cet appareil.")
                  .arg(c.lien)
                  .arg(c.appareil));
    EXPECT_EQ(trouver<TmBouton>(*page, "en-ligne-changer-version")->libelle(),
              QStringLiteral("Passer à la version %1").arg(c.appareil));
  }
}

// The device's version 2 is not on the server yet, so the move has to publish it before it changes
// the link.
TEST_F(EnLigne, PasserALaVersionDeLAppareilPublieEtDeplaceLeLien) {
  inscrire();
  poserLien(1);
  auto page = ouvrir(proprietaire, 2);
  ASSERT_TRUE(pret(*page));
  trouver<TmBouton>(*page, "en-ligne-changer-version")->click();
  // The screen is busy as soon as the click returns. This makes the wait that follows a real one:
  // `pret` would otherwise be satisfied at once by the state from before the click.
  EXPECT_TRUE(page->occupe());
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(ligneLien()->at("version"), 2);
  EXPECT_EQ(page->lien()->version, 2);
  EXPECT_EQ(trouver<TmAlerte>(*page, "en-ligne-version"), nullptr);
  // The list holds every request on the links, whatever its method. Its last one is a GET because
  // the screen reads the link again after changing it, so the version it shows comes from the
  // server.
  const QList<banc::RequeteRecue> patchs = requetes(QStringLiteral("/rest/v1/liens"));
  EXPECT_EQ(patchs.last().methode, "GET");
  EXPECT_EQ(requetes(QStringLiteral("/rest/v1/versions_questionnaire")).first().json().at("version"), 2);
}

TEST_F(EnLigne, ChiffresDuServeur) {
  inscrire();
  poserLien(1);
  // Gives the three figures in the order online, field, total. The value is the last visible text
  // of each tile, after its label.
  const auto chiffres = [&](EnLignePage& page) {
    QStringList r;
    for (const char* cle : {"en-ligne-chiffre-en-ligne", "en-ligne-chiffre-terrain", "en-ligne-chiffre-total"})
      r << essais::textesVisibles(*trouver<TmChiffre>(page, QString::fromLatin1(cle))).last();
    return r;
  };
  // Interviews of the field on the server, no online answer yet: field is the total.
  for (int i = 0; i < 2; ++i)
    banc_.backend.tableEntretiens().lignes.append(
        Json{{"projet_id", json_souple::utf8(projet)}, {"origine", "mobile"}, {"supprime_le", nullptr}});
  {
    auto page = ouvrir(lecteur, 1);
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(chiffres(*page), (QStringList{"0", "2", "2"}));
  }
  // The online answers come on top of the two field interviews: 3 online and 2 from the field make
  // 5. The screen is opened again so that it reads the new figures.
  banc_.enLigne.reponsesEnLigne[projet] = 3;
  {
    auto page = ouvrir(lecteur, 1);
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(chiffres(*page), (QStringList{"3", "2", "5"}));
  }
  // When the server cannot give statistics the tiles show a dash, since a 0 would be read as "no
  // answers". The screen still reaches a usable state.
  banc_.enLigne.sansStatistiques();
  auto page = ouvrir(lecteur, 1);
  ASSERT_TRUE(pret(*page));
  EXPECT_FALSE(page->statistiques().disponible);
  EXPECT_EQ(chiffres(*page), (QStringList{"–", "–", "–"}));
}

// Checks the choice of the sentence alone, without a server or a screen, so it does not use the
// fixture and sets the language itself.
TEST(EnLignePhrases, PhrasesDErreur) {
  essais::Langue francais(QLocale::French);
  struct Cas {
    GenreErreur genre;
    const char* message;
    const char* francais;
    const char* anglais;
  };
  // The rows fix an order of precedence. Offline wins even when the message names a zone; then a
  // message containing "zone_invalide" wins over the kind, refused or other; then the kind
  // decides, with a general sentence for the kinds that have none.
  const Cas cas[] = {
      {GenreErreur::horsLigne, "zone_invalide", "Pas de connexion à internet.", "No internet connection."},
      {GenreErreur::refuse, "400 P0001 zone_invalide",
       "Cette zone n'est pas valable : vérifiez le lieu, le rayon (50 m à 500 km) et le quota.",
       "This area is not valid: check the place, the radius (50 m to 500 km) and the quota."},
      {GenreErreur::autre, "400 zone_invalide",
       "Cette zone n'est pas valable : vérifiez le lieu, le rayon (50 m à 500 km) et le quota.",
       "This area is not valid: check the place, the radius (50 m to 500 km) and the quota."},
      {GenreErreur::refuse, "403 42501", "Vous n'avez pas ce droit dans ce projet.",
       "You do not have this right in this project."},
      {GenreErreur::sessionFinie, "", "Votre session a expiré. Connectez-vous de nouveau.",
       "Your session has expired. Sign in again."},
      {GenreErreur::introuvable, "", "Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment.",
       "The server could not do what was asked. Try again in a moment."},
  };
  for (const Cas& c : cas) {
    const ErreurServeur e(c.genre, QString::fromUtf8(c.message));
    EXPECT_EQ(en_ligne_page::texteErreur(e), QString::fromUtf8(c.francais)) << c.message;
    // Lives for one pass of the loop. The next pass starts by expecting French, so the language
    // has to return when this object goes out of scope.
    essais::Langue anglais(QLocale::English);
    EXPECT_EQ(en_ligne_page::texteErreur(e), QString::fromUtf8(c.anglais)) << c.message;
  }
}

TEST_F(EnLigne, UnRefusDeZoneDitLaPhraseDesZones) {
  inscrire();
  poserLien(1);
  // Only the PATCH on the links gets the scripted refusal. Returning nothing lets the other
  // requests reach the ordinary backend, without which the screen could not load its link first.
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.methode == "PATCH" && r.chemin == QLatin1String("/rest/v1/liens"))
      return banc::BackendFactice::refus(400, "P0001", QStringLiteral("zone_invalide"));
    return std::nullopt;
  };
  auto page = ouvrir(gestionnaire, 1);
  ASSERT_TRUE(pret(*page));
  // The zone is well formed, with a radius of 3000 m inside the range the sentence gives, so the
  // refusal comes from the script and not from the data.
  const ZoneGps zone{QStringLiteral("z1"), QStringLiteral("Abidjan"), 5.36, -4.01, 3000, std::nullopt};
  page->changerZones({zone}, true);
  ASSERT_TRUE(pret(*page));
  // The refusal's kind is `refuse`: the zone sentence comes first.
  EXPECT_EQ(texteAlerte(*page),
            QStringLiteral("Cette zone n'est pas valable : vérifiez le lieu, le rayon (50 m à 500 km) et le quota."));
  EXPECT_EQ(page->etat(), Etat::pret);
  // After a refusal the PATCH is the last request on this path. Its body carries the two zone
  // fields and nothing else, so changing zones cannot overwrite the link's version or its opening.
  const Json envoye = requetes(QStringLiteral("/rest/v1/liens")).last().json();
  EXPECT_EQ(envoye, (Json{{"zones", Json::array({zone.versJson()})}, {"zone_obligatoire", true}}));
}

TEST_F(EnLigne, ServeurArreteDitPasDeConnexion) {
  inscrire();
  poserLien(1);
  {
    // During an action: the screen stays as it was, with the sentence.
    auto page = ouvrir(proprietaire, 1);
    ASSERT_TRUE(pret(*page));
    // Set after the screen is ready, so that the loss of connection falls on the action and not on
    // the first reading.
    banc_.panne = [](const banc::RequeteRecue&) -> std::optional<banc::ReponseScriptee> {
      return banc::BancEquipe::horsLigne();
    };
    page->ouvrir(false);
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(page->etat(), Etat::pret);
    EXPECT_EQ(texteAlerte(*page), QStringLiteral("Pas de connexion à internet."));
    // The second screen has to load normally before its own failure, so the simulated loss is
    // lifted here.
    banc_.panne = nullptr;
  }
  auto page = ouvrir(proprietaire, 1);
  ASSERT_TRUE(pret(*page));
  banc_.backend.serveur().arreter();
  // A failed reading differs from a failed action: the screen leaves the ready state for the error
  // one, with a button to try again, even though it had shown the link before.
  page->charger();
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(page->etat(), Etat::erreur);
  EXPECT_EQ(texteAlerte(*page), QStringLiteral("Pas de connexion à internet."));
  EXPECT_NE(trouver<QWidget>(*page, "en-ligne-erreur"), nullptr);
  EXPECT_NE(trouver<TmBouton>(*page, "en-ligne-reessayer"), nullptr);
}

TEST_F(EnLigne, OuvrirEtFermerLeLien) {
  inscrire();
  poserLien(1, true);
  auto page = ouvrir(gestionnaire, 1);
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(trouver<TmEtiquette>(*page, "en-ligne-etat")->texte(), QStringLiteral("Ouverte"));
  auto* interrupteur = trouver<TmInterrupteur>(*page, "en-ligne-ouvert");
  ASSERT_NE(interrupteur, nullptr);
  EXPECT_TRUE(interrupteur->valeur());
  // Activating the switch starts the closing. The opposite request that follows comes while it
  // runs and must be dropped, not queued, or the link would end up open again.
  interrupteur->activer();
  // A second turn while the first runs is dropped.
  page->ouvrir(true);
  ASSERT_TRUE(pret(*page));
  QList<Json> corps;
  for (const banc::RequeteRecue& r : requetes(QStringLiteral("/rest/v1/liens")))
    if (r.methode == "PATCH") corps << r.json();
  // Exactly one PATCH, the closing, proves that the second request never left the screen. Checking
  // the final label alone would not show it.
  EXPECT_EQ(corps, (QList<Json>{Json{{"ouvert", false}}}));
  EXPECT_EQ(trouver<TmEtiquette>(*page, "en-ligne-etat")->texte(), QStringLiteral("Fermée"));
  EXPECT_EQ(trouver<TmEtiquette>(*page, "en-ligne-etat")->genre(), TmGenreEtiquette::avertissement);
}

// Owner, analyst and manager may change the link and its zones; interviewer and viewer only read.
// Each control is compared by its presence, so one shown to the wrong role fails as much as one
// missing.
TEST_F(EnLigne, ChaqueRoleVoitSesCommandes) {
  struct Cas {
    QString email;
    bool regle;
  };
  inscrire();
  poserLien(1);
  for (const Cas& c : {Cas{proprietaire, true}, Cas{analyste, true}, Cas{gestionnaire, true}, Cas{enqueteur, false},
                       Cas{lecteur, false}}) {
    SCOPED_TRACE(c.email.toStdString());
    auto page = ouvrir(c.email, 1);
    ASSERT_TRUE(pret(*page));
    EXPECT_EQ(trouver<TmInterrupteur>(*page, "en-ligne-ouvert") != nullptr, c.regle);
    EXPECT_EQ(trouver<TmBouton>(*page, "zones-ajouter") != nullptr, c.regle);
    // The section of personal links exists for all five roles; only its creating controls depend
    // on the role.
    ASSERT_NE(page->liensPersonnels(), nullptr);
    EXPECT_EQ(trouver<TmBouton>(*page, "personnels-creer") != nullptr, c.regle);
    EXPECT_EQ(trouver<TmInterrupteur>(*page, "seulement-personnels") != nullptr, c.regle);
    // What does not change the server is everyone's.
    EXPECT_NE(trouver<TmBouton>(*page, "en-ligne-copier"), nullptr);
    EXPECT_NE(trouver<TmBouton>(*page, "en-ligne-enregistrer-image"), nullptr);
    EXPECT_NE(trouver<TmCodeQr>(*page, "en-ligne-qr"), nullptr);
  }
}

TEST_F(EnLigne, CopierDonneLAdresseComplete) {
  inscrire();
  poserLien(1);
  auto page = ouvrir(lecteur, 1);
  ASSERT_TRUE(pret(*page));
  trouver<TmBouton>(*page, "en-ligne-copier")->click();
  essais::attendre();
  // The clipboard must hold the whole address, scheme included, so that it works when pasted
  // anywhere. Its end is the code the fixture gave the link.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), page->lien()->adresse());
  EXPECT_TRUE(page->lien()->adresse().startsWith(QLatin1String("https://")));
  EXPECT_TRUE(page->lien()->adresse().endsWith(QLatin1String("/r/ab2c-9xyz")));
  EXPECT_EQ(texteAlerte(*page), QStringLiteral("Lien copié."));
}

// A logo covers part of the code, so each of the three choices is saved and decoded by two
// independent readers. The tests need zbarimg on the machine for the second one.
TEST_F(EnLigne, LImageEnregistreeSeRelitAvecChaqueLogo) {
  inscrire();
  poserLien(1);
  appareil_.image = FichierChoisi{QStringLiteral("logo.png"), essais::enPng(essais::logoEssai(QColor(200, 30, 40)))};
  auto page = ouvrir(proprietaire, 1);
  ASSERT_TRUE(pret(*page));
  QTemporaryDir dossier;
  for (const char* choix : {"tessamuro", "perso", "aucun"}) {
    SCOPED_TRACE(choix);
    essais::attendre(page->choisirLogo(QString::fromLatin1(choix)));
    EXPECT_EQ(page->choixLogo(), QString::fromLatin1(choix));
    EXPECT_EQ(page->logo().isNull(), QLatin1String(choix) == QLatin1String("aucun"));
    // Emptied for each choice, so that the size and index 0 below speak of this save and not of an
    // earlier one.
    appareil_.enregistres.clear();
    essais::attendre(page->enregistrerImage());
    ASSERT_EQ(appareil_.enregistres.size(), 1);
    EXPECT_EQ(appareil_.enregistres[0].nom, QStringLiteral("tessamuro-code-qr-ab2c-9xyz.png"));
    const QImage image = QImage::fromData(appareil_.enregistres[0].octets, "PNG");
    // The saved picture has a fixed size of 1024 by 1024 pixels, whatever the size of the code on
    // the screen.
    EXPECT_EQ(image.size(), QSize(1024, 1024));
    EXPECT_EQ(relire(image), page->lien()->adresse());
    const QString chemin = dossier.filePath(QString::fromLatin1(choix) + QStringLiteral(".png"));
    ASSERT_TRUE(image.save(chemin));
    // All symbologies are turned off, then QR alone is turned on. `--raw` leaves out the type
    // prefix, and trimming removes the line break after the text, so the output can be compared
    // with the bare address.
    EXPECT_EQ(essais::executer("zbarimg", {"--raw", "-q", "-Sdisable", "-Sqrcode.enable", chemin}).trimmed(),
              page->lien()->adresse());
    EXPECT_EQ(texteAlerte(*page), QStringLiteral("Image du code QR enregistrée."));
  }
}

// The device throws its write error here, and the screen must turn it into a sentence instead of
// letting it out of the task.
TEST_F(EnLigne, UneImageQuiNePeutEtreEcriteLeDit) {
  inscrire();
  poserLien(1);
  appareil_.ecritureImpossible = true;
  auto page = ouvrir(lecteur, 1);
  ASSERT_TRUE(pret(*page));
  essais::attendre(page->enregistrerImage());
  EXPECT_EQ(texteAlerte(*page),
            QStringLiteral("L'image n'a pas pu être enregistrée. Choisissez un autre emplacement."));
  // The same open screen answers in English once the language has changed, so the sentence follows
  // the language in force when the save fails, not the one at opening.
  essais::Langue anglais(QLocale::English);
  essais::attendre(page->enregistrerImage());
  EXPECT_EQ(texteAlerte(*page), QStringLiteral("The image could not be saved. Choose another location."));
}

// The stored setting comes from the project file and may be absent or malformed, so reading must
// give a usable choice each time and never throw.
TEST(ReglagesQr, LectureIndulgente) {
  struct Cas {
    std::optional<Json> element;
    const char* choix;
    const char* image;
  };
  // "perso" counts only with an image beside it. "aucun" keeps the image it finds, so the picked
  // logo can come back later. An unknown word, a number or an array in place of the object falls
  // back to "tessamuro".
  const Cas cas[] = {
      {std::nullopt, "tessamuro", ""},
      {Json{{"choix", "perso"}}, "tessamuro", ""},
      {Json{{"choix", "perso"}, {"image", "QUJD"}}, "perso", "QUJD"},
      {Json{{"choix", "aucun"}, {"image", "QUJD"}}, "aucun", "QUJD"},
      {Json{{"choix", "doré"}}, "tessamuro", ""},
      {Json{{"choix", 3}}, "tessamuro", ""},
      {Json::array(), "tessamuro", ""},
  };
  for (const Cas& c : cas) {
    const en_ligne_page::ReglageQr r = en_ligne_page::lireReglage(c.element);
    EXPECT_EQ(r.choix, QString::fromLatin1(c.choix)) << (c.element ? c.element->dump() : "none");
    EXPECT_EQ(r.image, QString::fromLatin1(c.image));
  }
  EXPECT_EQ(en_ligne_page::versJson({QStringLiteral("aucun"), QStringLiteral("QUJD")}),
            (Json{{"choix", "aucun"}, {"image", "QUJD"}}));
  // An empty image is left out of the written object, so the default setting holds only its
  // choice.
  EXPECT_EQ(en_ligne_page::versJson({}), (Json{{"choix", "tessamuro"}}));
}

TEST_F(EnLigne, LeLogoChoisiEstGardeDansLeProjet) {
  inscrire();
  poserLien(1);
  // "perso" without an image opens on the program's symbol.
  reglage_ = Json{{"choix", "perso"}};
  auto page = ouvrir(proprietaire, 1);
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(page->choixLogo(), QStringLiteral("tessamuro"));
  EXPECT_FALSE(page->logo().isNull());
  // Kept to compare at the end: after going through the other choices, "tessamuro" must give back
  // this same picture.
  const QImage symbole = page->logo();

  // Choosing "perso" without a logo asks for one; a wide one is brought to 256 pixels.
  appareil_.image =
      FichierChoisi{QStringLiteral("logo.png"), essais::enPng(essais::logoEssai(QColor(20, 90, 200), 600))};
  // With no picked logo in the setting, this choice goes through the device's image picker, which
  // hands out the 600-pixel picture prepared above.
  trouver<TmChoix>(*page, "logo-perso")->click();
  // The click returns before the picking and the storing are done, so the test waits for the
  // choice itself to change.
  ASSERT_TRUE(banc::attendreQue([&] { return page->choixLogo() == QLatin1String("perso"); }));
  essais::attendre();
  EXPECT_EQ(page->logo().size(), QSize(256, 256));
  ASSERT_TRUE(reglage_);
  EXPECT_EQ(json_souple::texte(*reglage_, "choix"), QStringLiteral("perso"));
  const QString image = json_souple::texte(*reglage_, "image");
  EXPECT_FALSE(image.isEmpty());
  const QImage perso = page->logo();

  // An unreadable file keeps the previous logo and says so.
  appareil_.image = FichierChoisi{QStringLiteral("logo.png"), QByteArray("pas une image")};
  essais::attendre(page->prendreLogo());
  EXPECT_EQ(texteAlerte(*page), QStringLiteral("Cette image n'a pas pu être lue. Choisissez un fichier PNG ou JPEG."));
  // The whole pixels are compared, not only the presence of a logo, and the stored text must be
  // unchanged too: a failed pick touches neither the screen nor the project.
  EXPECT_EQ(page->logo(), perso);
  EXPECT_EQ(json_souple::texte(*reglage_, "image"), image);

  // Another choice keeps the picked logo, so coming back needs no new pick.
  essais::attendre(page->choisirLogo(QStringLiteral("aucun")));
  EXPECT_TRUE(page->logo().isNull());
  EXPECT_EQ(*reglage_, (Json{{"choix", "aucun"}, {"image", json_souple::utf8(image)}}));
  // The device now returns nothing, as when the user cancels. Choosing "perso" can then succeed
  // only with the image kept in the setting.
  appareil_.image.reset();
  essais::attendre(page->choisirLogo(QStringLiteral("perso")));
  EXPECT_EQ(page->logo(), perso);
  essais::attendre(page->choisirLogo(QStringLiteral("tessamuro")));
  EXPECT_EQ(page->logo(), symbole);

  // Opened again, the screen shows the stored choice.
  essais::attendre(page->choisirLogo(QStringLiteral("perso")));
  auto autre = ouvrir(proprietaire, 1);
  // Checked without waiting for the server: the logo comes from the project's setting, which is
  // read when the screen is built.
  EXPECT_EQ(autre->choixLogo(), QStringLiteral("perso"));
  EXPECT_EQ(autre->logo(), perso);
}

TEST_F(EnLigne, SeConnecterPuisLire) {
  inscrire();
  poserLien(1);
  // Gives the screen its sharing and collection services. The account passed to it is another one,
  // still signed out, so the screen starts in the state without an account.
  poste_ = banc_.poste(proprietaire);
  banc::CompteFactice compte(banc_.backend);
  auto page = ouvrirSur(&compte.compte(), 1);
  ASSERT_TRUE(pret(*page));
  ASSERT_EQ(page->etat(), Etat::sansCompte);
  trouver<TmBouton>(*page, "en-ligne-connecter")->click();
  EntreePage* entree = page->entree();
  ASSERT_NE(entree, nullptr);
  ASSERT_TRUE(compte.connecter(proprietaire, QStringLiteral("mdp-") + proprietaire));
  // Plays the end of the sign-in page after the account has really been connected; on this signal
  // the screen removes that page and reads the server.
  emit entree->fermee(true);
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(page->entree(), nullptr);
  EXPECT_EQ(page->etat(), Etat::pret);
}

// A screen can be closed while its request is still on the way. The answer then arrives with no
// screen left, and must not reach the destroyed object.
TEST_F(EnLigne, UneReponseApresLaFermetureEstLaissee) {
  inscrire();
  poserLien(1);
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin == QLatin1String("/rest/v1/liens"))
      return banc::ReponseScriptee{.statut = 200, .corps = "[]", .delaiMs = 300};
    return std::nullopt;
  };
  auto page = ouvrir(proprietaire, 1);
  // The request must have reached the server before the screen goes, otherwise nothing would be in
  // flight and the test would prove nothing.
  ASSERT_TRUE(banc::attendreQue([&] { return !requetes(QStringLiteral("/rest/v1/liens")).isEmpty(); }));
  page.reset();
  // Waits longer than the 300 ms of the scripted delay, so that the answer comes in while the test
  // is still running. Getting past this point without a crash is the result.
  banc::patienter(500);
  essais::attendre();
  SUCCEED();
}

}  // namespace
}  // namespace tessamuro

namespace tessamuro {
namespace {

// A zone placed on the map from the screen: the dialog steps aside while the
// map in pick mode takes the screen, then the zone goes to the server with
// the location required.
TEST_F(EnLigne, UneZonePlaceeSurLaCarte) {
  inscrire();
  poserLien(1);
  auto page = ouvrir(gestionnaire, 1);
  ASSERT_TRUE(pret(*page));
  // The link starts without zones, which the notice confirms; the zone found later is then the one
  // placed here.
  EXPECT_NE(trouver<QWidget>(*page, "zones-aucune"), nullptr);
  trouver<TmBouton>(*page, "zones-ajouter")->click();
  essais::attendre();
  auto* dialogue = page->findChild<DialogueZone*>();
  ASSERT_NE(dialogue, nullptr);
  ASSERT_TRUE(dialogue->isVisible());
  trouver<TmBouton>(*dialogue, "zone-carte")->click();
  essais::attendre();
  CartePage* carte = page->carte();
  ASSERT_NE(carte, nullptr);
  EXPECT_TRUE(carte->isVisible());
  EXPECT_FALSE(dialogue->isVisible());
  // Sends what the map sends when a point is chosen. The screen must then remove the map and bring
  // back the same dialog, with the point filled in.
  emit carte->fermee(PointChoisi(std::pair{6.8276, -5.2893}));
  essais::attendre();
  EXPECT_EQ(page->carte(), nullptr);
  ASSERT_TRUE(dialogue->isVisible());
  EXPECT_EQ(essais::texteDe(dialogue->champLieu()), QStringLiteral("6.82760, -5.28930"));
  essais::taper(dialogue->champQuota(), QStringLiteral("40"));
  trouver<TmBouton>(*dialogue, "zone-ajouter")->click();
  // Waits for the zone on the link and for the end of the action: the first alone could hold while
  // the screen is still busy.
  ASSERT_TRUE(banc::attendreQue([&] { return page->lien() && !page->lien()->zones.isEmpty() && !page->occupe(); }));
  const ZoneGps& z = page->lien()->zones.first();
  // No place name was given, so the coordinates with five decimals serve as the zone's name. The
  // radius of 3000 m is the dialog's own value, since the test only types the quota.
  EXPECT_EQ(z.nom, QStringLiteral("6.82760, -5.28930"));
  EXPECT_EQ(z.rayonM, 3000);
  EXPECT_EQ(z.quota, 40);
  EXPECT_TRUE(page->lien()->zoneObligatoire);
  essais::attendre();
  // Removing the last zone drops the requirement on the server.
  trouver<TmBoutonIcone>(*page, "zone-retirer-" + z.id)->click();
  ASSERT_TRUE(pret(*page));
  EXPECT_EQ(requetes(QStringLiteral("/rest/v1/liens")).last().methode, "GET");
  QList<Json> corps;
  for (const banc::RequeteRecue& r : requetes(QStringLiteral("/rest/v1/liens")))
    if (r.methode == "PATCH") corps << r.json();
  // Two writes in all, the adding and the removal. The second sends an empty list with the
  // requirement off: keeping it on without any zone would demand a location that nothing can
  // match.
  ASSERT_EQ(corps.size(), 2);
  EXPECT_EQ(corps[1], (Json{{"zones", Json::array()}, {"zone_obligatoire", false}}));
  EXPECT_TRUE(page->lien()->zones.isEmpty());
  EXPECT_FALSE(page->lien()->zoneObligatoire);
}

}  // namespace
}  // namespace tessamuro

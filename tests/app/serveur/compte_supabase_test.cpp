// The account object against a stand-in backend over TLS on 127.0.0.1: the
// form of each request, replies and errors, time-outs, redirects, and the
// account operations with the session kept, resumed, refreshed and ended.
#include "serveur/compte_supabase.h"

#include "qt/banc_serveur.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QUrlQuery>

namespace tessamuro {
namespace {

using banc::attendre;
using banc::ReponseScriptee;
using banc::RequeteRecue;

// Sign-in tests send it, backend() compares against it and the last test searches the log for it,
// so the text must be one that no ordinary log message would contain.
const QString motDePasse = QStringLiteral("mot-de-passe-SECRET");

// Token texts are derived from a number, so a test can tell which generation a request used:
// acces(2) is "acces-2-7f3a". backend() rebuilds the expected text the same way from dernier_.
QString acces(int n) { return QStringLiteral("acces-%1-7f3a").arg(n); }
QString renouvellement(int n) { return QStringLiteral("renouv-%1-9c2e").arg(n); }

// Builds the reply to a sign-in or refresh for token pair n. Passing std::nullopt for expiresIn
// leaves the field out altogether, which is how a test reaches the default lifetime. The user part
// is what the session's id, address, name and trade are checked against.
Json reponseAuth(int n, std::optional<double> expiresIn = 3600, const char* nom = "Zoé") {
  Json r = Json::object();
  r["access_token"] = acces(n).toStdString();
  r["token_type"] = "bearer";
  if (expiresIn) r["expires_in"] = *expiresIn;
  r["refresh_token"] = renouvellement(n).toStdString();
  r["user"] = Json{{"id", "u-1"},
                   {"email", "zoe@exemple.org"},
                   {"user_metadata", Json{{"nom", nom}, {"metier", "sociologue"}}}};
  return r;
}

// Parses the raw query string on each call. A missing parameter gives an empty string, so
// comparing with a grant type is simply false for other requests.
QString parametre(const RequeteRecue& r, const char* nom) {
  return QUrlQuery(QString::fromUtf8(r.requete)).queryItemValue(QString::fromLatin1(nom));
}

// Each test gets its own server, folder, keyring contents and clock, so no state passes from one
// to the next except the TLS preparation. Members are destroyed in reverse order of declaration:
// the account goes before the store it was built on, and the store before the server.
class Backend : public ::testing::Test {
 protected:
  // Runs once for the whole suite. A failure is only recorded here, with its reason, and SetUp
  // then reports it in each test.
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }

  // The order matters: config() reads the address of a running server, and the account takes a
  // reference to the store, so both must exist before nouveauCompte is called.
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    serveur_ = std::make_unique<banc::ServeurFactice>();
    // This is the default handler. Tests that need other replies assign a new one, and several of
    // those still call backend(r) for the paths they do not handle.
    serveur_->repondre = [this](const RequeteRecue& r) { return backend(r); };
    coffre_ = nouveauCoffre();
    compte_ = nouveauCompte(*coffre_);
  }

  // Every store made here shares the same folder and the same keyring contents. A second store can
  // therefore open what the first one sealed, which is how the tests play a restart of the
  // application.
  std::unique_ptr<CoffreSysteme> nouveauCoffre() {
    return std::make_unique<CoffreSysteme>(dossier_.path(),
                                           std::make_unique<banc::TrousseauMemoire>(trousseau_));
  }
  ConfigServeur config() const {
    return {.adresse = serveur_->adresse(), .cle = QStringLiteral("sb_publishable_abcdefghijklmnopqrstuvwxyz12345")};
  }
  // The clock is a callback that reads maintenant_ at each call, so moving that field forward ages
  // the tokens of accounts already built. It captures the fixture, so an account must not outlive
  // it.
  std::unique_ptr<CompteSupabase> nouveauCompte(CoffreSysteme& coffre) {
    return std::make_unique<CompteSupabase>(coffre, config(), [this] { return maintenant_; });
  }

  // A small backend: passwords, refresh tokens that turn once, and tables
  // that take only the current access token.
  ReponseScriptee backend(const RequeteRecue& r) {
    // A successful sign-in sets the generation back to 1 instead of adding one, so acces(1) and
    // renouvellement(1) are in force after every sign-in, even a second one in the same test.
    if (r.chemin == "/auth/v1/token" && parametre(r, "grant_type") == "password") {
      if (r.json().value("password", "") != motDePasse.toStdString())
        return banc::json(400, Json{{"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}});
      dernier_ = 1;
      return banc::json(200, reponseAuth(1));
    }
    if (r.chemin == "/auth/v1/token" && parametre(r, "grant_type") == "refresh_token") {
      // A scripted refusal is answered before the token is looked at, and dernier_ stays as it is,
      // so the refresh token held by the account would still be good once the refusal is lifted.
      if (refusRenouvellement_) return *refusRenouvellement_;
      // Only the latest refresh token is taken. After sign-in, renouvellement(1) is accepted and
      // dernier_ becomes 2; sending renouvellement(1) again then gets a 400. Two refreshes in
      // parallel would thus show up as an error.
      if (r.json().value("refresh_token", "") != renouvellement(dernier_).toStdString())
        return banc::json(400, Json{{"error_code", "refresh_token_already_used"}, {"msg", "Already used"}});
      ++dernier_;
      ReponseScriptee rep = banc::json(200, reponseAuth(dernier_));
      rep.delaiMs = delaiRenouvellement_;
      return rep;
    }
    if (r.chemin.startsWith("/rest/v1/") || r.chemin.startsWith("/functions/v1/")) {
      // Tables and functions accept the current access token alone: once a refresh has moved
      // dernier_ to 2, acces(1) gets a 401. jetonsRefuses_ turns down even the current one.
      if (r.entete("authorization") != "Bearer " + acces(dernier_).toUtf8() || jetonsRefuses_)
        return banc::json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
      return banc::json(200, Json::array({Json{{"ok", true}}}));
    }
    if (r.chemin == "/auth/v1/logout") return {.statut = 204};
    // A path not foreseen above gets a 404, so a wrong address in the account code appears as an
    // error in the test.
    return banc::json(404, Json::object());
  }

  // The common starting point of the account tests: afterwards the session is open, pair 1 is in
  // force and /auth/v1/token has received one more request. ASSERT_TRUE requires a function
  // returning void, hence the shape of this helper.
  void seConnecter() {
    const auto issue = attendre(compte_->connecter(QStringLiteral("zoe@exemple.org"), motDePasse));
    ASSERT_TRUE(issue.valeur) << issue.erreur->texte().toStdString();
  }

  // Static because SetUpTestSuite has no fixture object to write to; inline allows the definition
  // inside the class.
  static inline bool tlsPret_ = false;
  static inline QString raison_;
  QTemporaryDir dossier_;
  // Held by shared pointer so that the contents survive any one store and can be handed to the
  // next.
  std::shared_ptr<banc::TrousseauMemoire::Contenu> trousseau_ =
      std::make_shared<banc::TrousseauMemoire::Contenu>();
  // A fixed time in UTC, so expiry dates can be compared exactly: a token of 3600 s obtained now
  // ends at 13:00:00 UTC.
  QDateTime maintenant_ = QDateTime(QDate(2026, 12, 17), QTime(12, 0), QTimeZone::utc());
  std::unique_ptr<banc::ServeurFactice> serveur_;
  std::unique_ptr<CoffreSysteme> coffre_;
  std::unique_ptr<CompteSupabase> compte_;
  // Number of the token pair in force: a sign-in sets it to 1 and each accepted refresh adds one.
  // A test that answers the sign-in itself must set it by hand.
  int dernier_ = 0;
  // Milliseconds an accepted refresh is held back, which leaves time for other calls to arrive
  // while it is running.
  int delaiRenouvellement_ = 0;
  bool jetonsRefuses_ = false;
  // When set, this is the answer to every refresh, whatever token it brings.
  std::optional<ReponseScriptee> refusRenouvellement_;
};

// --- Transport ------------------------------------------------------------------

TEST_F(Backend, SansAdresseHttpsRienNEstEnvoye) {
  // Puts a text in the store so that the sealed file exists. The end of the test checks that
  // resuming without an https address leaves this file alone, whereas a broken text met with a
  // valid address is erased.
  attendre(coffre_->ecrire(QStringLiteral("{}")));
  CompteSupabase compte(*coffre_, ConfigServeur{.adresse = "http://127.0.0.1:" + QString::number(serveur_->port()),
                                                .cle = "k"});
  const auto envoi = attendre(compte.envoyer("GET", "/rest/v1/projets", std::nullopt, std::nullopt));
  ASSERT_TRUE(envoi.erreur);
  EXPECT_EQ(envoi.erreur->genre(), GenreErreur::nonConfigure);
  EXPECT_TRUE(envoi.erreur->message().isEmpty());
  // A table call asks for the token first.
  EXPECT_EQ(attendre(compte.donnees("GET", "projets")).erreur->genre(), GenreErreur::sessionFinie);
  // Two levels: the outer value says that resuming did not fail, the inner optional that there is
  // no session.
  EXPECT_FALSE(attendre(compte.reprendre()).valeur->has_value());
  EXPECT_TRUE(QFileInfo::exists(coffre_->fichierScelle()));
  EXPECT_TRUE(serveur_->recues.isEmpty());
}

TEST_F(Backend, UneRequetePorteLaCleLeJetonLEncodageDeFormulaireEtLesEntetesDemandes) {
  serveur_->repondre = [](const RequeteRecue&) { return banc::json(200, Json{{"ok", 1}}); };
  Json corps = Json::object();
  corps["texte"] = "é";
  // envoyer is the lowest layer of the account: the token is passed in by the caller and sent as
  // given, with no session or refresh involved, so any text such as T-1 will do.
  const auto issue = attendre(compte_->envoyer(
      "POST", "/rest/v1/rpc/chercher", corps, QStringLiteral("T-1"),
      OptionsEnvoi{.entetes = {{"Prefer", "return=minimal"}},
                   .requete = Paires{{"q", "a b&c=é~"}, {"order", "cree_le"}}}));
  ASSERT_TRUE(issue.valeur);
  EXPECT_EQ(*issue.valeur, (Json{{"ok", 1}}));
  const RequeteRecue r = serveur_->recues.at(0);
  EXPECT_EQ(r.methode, "POST");
  EXPECT_EQ(r.chemin, "/rest/v1/rpc/chercher");
  // Form encoding traced: the space becomes +, & and = inside a value become %26 and %3D, é
  // becomes its UTF-8 bytes %C3%A9, and ~ stays. The pairs keep the order in which they were
  // given.
  EXPECT_EQ(r.requete, "q=a+b%26c%3D%C3%A9~&order=cree_le");
  EXPECT_EQ(r.entete("apikey"), "sb_publishable_abcdefghijklmnopqrstuvwxyz12345");
  EXPECT_EQ(r.entete("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(r.entete("authorization"), "Bearer T-1");
  EXPECT_EQ(r.entete("prefer"), "return=minimal");
  EXPECT_EQ(r.json(), corps);

  attendre(compte_->envoyer("GET", "/rest/v1/membres", std::nullopt, std::nullopt,
                            OptionsEnvoi{.entetes = {{"content-type", "text/plain"}}}));
  const RequeteRecue g = serveur_->recues.at(1);
  // A header given by the caller replaces the default of the same name. With neither token nor
  // body given, the request has no authorization header and nothing after its headers.
  EXPECT_EQ(g.entete("content-type"), "text/plain");
  EXPECT_FALSE(g.entetes.contains("authorization"));
  EXPECT_TRUE(g.requete.isEmpty());
  EXPECT_TRUE(g.corps.isEmpty());
}

// One row of the table below. When resultat is set, the reply must give that value and genre and
// message are not looked at; the successful rows fill them with neutral values.
struct CasReponse {
  const char* nom;
  int statut;
  QByteArray corps;
  std::optional<Json> resultat;  // none: a failure is expected
  GenreErreur genre;
  const char* message;
};

TEST_F(Backend, ChaqueReponseDonneSaValeurOuSonErreur) {
  // A success whose body is empty, not JSON or not UTF-8 gives null, not an error. An error
  // message is always status, code and text joined by single spaces, so a reply with neither code
  // nor text leaves "418  " with both spaces. A null error_code falls back to code, and a null msg
  // to message; a numeric code is written as text.
  const CasReponse cas[] = {
      {"vide_204", 204, "", Json(nullptr), GenreErreur::autre, ""},
      {"pas_du_json", 200, "pas du json", Json(nullptr), GenreErreur::autre, ""},
      {"pas_de_l_utf8", 200, "\"\xe9t\xe9\"", Json(nullptr), GenreErreur::autre, ""},
      {"tableau", 200, "[1,2]", Json::array({1, 2}), GenreErreur::autre, ""},
      {"texte", 201, "\"ok\"", Json("ok"), GenreErreur::autre, ""},
      {"identifiants", 400, R"({"error_code":"invalid_credentials","msg":"Bad"})", std::nullopt,
       GenreErreur::identifiants, "400 invalid_credentials Bad"},
      {"sans_code_ni_texte", 418, "", std::nullopt, GenreErreur::autre, "418  "},
      {"code_nombre", 409, R"({"code":23505,"message":"doublon","erreur":"x"})", std::nullopt,
       GenreErreur::autre, "409 23505 doublon"},
      {"code_nul_puis_code", 400, R"({"error_code":null,"code":"P0001","msg":null,"message":"m"})",
       std::nullopt, GenreErreur::refuse, "400 P0001 m"},
      {"trop", 429, "<html>", std::nullopt, GenreErreur::tropEssais, "429  "},
      {"panne", 502, R"({"code":"XX","error_description":"passerelle"})", std::nullopt,
       GenreErreur::horsLigne, "502 XX passerelle"},
  };
  for (const CasReponse& c : cas) {
    // The handler holds a reference to the current row, which is enough because the exchange is
    // awaited before the loop moves on.
    serveur_->repondre = [&c](const RequeteRecue&) {
      return ReponseScriptee{.statut = c.statut, .corps = c.corps};
    };
    const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/x", std::nullopt, std::nullopt));
    if (c.resultat) {
      ASSERT_TRUE(issue.valeur) << c.nom << " " << issue.erreur->texte().toStdString();
      EXPECT_EQ(*issue.valeur, *c.resultat) << c.nom;
    } else {
      ASSERT_TRUE(issue.erreur) << c.nom;
      EXPECT_EQ(nomGenre(issue.erreur->genre()), nomGenre(c.genre)) << c.nom;
      EXPECT_EQ(issue.erreur->message(), QString::fromUtf8(c.message)) << c.nom;
    }
  }
  // Through demander, what is not an object is an empty object.
  serveur_->repondre = [](const RequeteRecue&) { return ReponseScriptee{.statut = 204}; };
  EXPECT_EQ(*attendre(compte_->demander("POST", "/auth/v1/x", Json::object())).valeur, Json::object());
  serveur_->repondre = [](const RequeteRecue&) { return ReponseScriptee{.statut = 200, .corps = "[1]"}; };
  EXPECT_EQ(*attendre(compte_->demander("POST", "/auth/v1/x", Json::object())).valeur, Json::object());
}

TEST_F(Backend, DesEntetesOuUnCorpsQuiNArriventPasSontCoupesParLeDelai) {
  // The first mode never answers; the second sends its headers and then stalls in the body, here
  // an array left open. Both must end by the same time-out and give the same error, never a
  // partial value.
  for (auto mode : {ReponseScriptee::Mode::sansReponse, ReponseScriptee::Mode::corpsBloque}) {
    serveur_->repondre = [mode](const RequeteRecue&) {
      return ReponseScriptee{.statut = 200, .corps = "[{\"id\":1},", .mode = mode};
    };
    QElapsedTimer chrono;
    chrono.start();
    const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/entretiens", std::nullopt, std::nullopt,
                                                 OptionsEnvoi{.delai = std::chrono::milliseconds(300)}));
    ASSERT_TRUE(issue.erreur);
    EXPECT_EQ(issue.erreur->genre(), GenreErreur::horsLigne);
    EXPECT_EQ(issue.erreur->message(), QStringLiteral("délai dépassé"));
    // The lower bound sits a little under the 300 ms asked for, to allow for timer tolerance. The
    // upper one is wide, for slow machines, yet still shows that the short delay given here was
    // the one applied.
    EXPECT_GE(chrono.elapsed(), 250);
    EXPECT_LT(chrono.elapsed(), 5000);
  }
}

TEST_F(Backend, UnLongCorpsQuiArriveSansCesseNEstPasCoupe) {
  Json page = Json::array();
  for (int i = 0; i < 500; ++i) page.push_back(Json{{"id", i}});
  serveur_->repondre = [&page](const RequeteRecue&) {
    ReponseScriptee r = banc::json(200, page);
    r.mode = ReponseScriptee::Mode::goutteAGoutte;
    r.intervalleMs = 150;
    return r;
  };
  // Five pieces 150 ms apart: longer than the time-out in all, never silent that long.
  const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/entretiens", std::nullopt, std::nullopt,
                                               OptionsEnvoi{.delai = std::chrono::milliseconds(500)}));
  ASSERT_TRUE(issue.valeur) << issue.erreur->texte().toStdString();
  // The whole page is compared, so a body cut short between two pieces could not pass for a
  // success.
  EXPECT_EQ(*issue.valeur, page);
}

// A server that sends 64 KiB every 200 ms and never ends: the exchange ends
// by its size cap or its deadline, never by the time-out of a silence.
TEST_F(Backend, UnCorpsSansFinEstArreteParSaTailleOuSonEcheance) {
  using echange_http::Bornes;
  // For the size cap, 256 KiB is four pieces of 64 KiB, so the fifth goes over it after about a
  // second, long before the one-minute deadline. For the deadline, pieces keep coming every 200 ms
  // until one second has passed. The last row keeps the default bounds and announces 2^40 bytes,
  // that is 1 TiB, far more than the server could send during the test.
  const struct {
    const char* nom;
    Bornes bornes;
    QList<QPair<QByteArray, QByteArray>> entetes;
    const char* message;
  } cas[] = {
      {"size cap", {.echeance = std::chrono::minutes(1), .tailleMax = 256 * 1024}, {}, "réponse trop longue"},
      {"deadline", {.echeance = std::chrono::seconds(1)}, {}, "délai dépassé"},
      {"announced length", {}, {{"Content-Length", QByteArray::number(qint64(1) << 40)}}, "réponse trop longue"},
  };
  for (const auto& c : cas) {
    serveur_->repondre = [&c](const RequeteRecue&) {
      return ReponseScriptee{.statut = 200,
                             .corps = QByteArray(64 * 1024, ' '),
                             .intervalleMs = 200,
                             .mode = ReponseScriptee::Mode::sansFin,
                             .entetes = c.entetes};
    };
    const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/entretiens", std::nullopt, std::nullopt,
                                                 OptionsEnvoi{.bornes = c.bornes}));
    ASSERT_TRUE(issue.fini) << c.nom;
    ASSERT_TRUE(issue.erreur) << c.nom;
    EXPECT_EQ(issue.erreur->genre(), GenreErreur::horsLigne) << c.nom;
    EXPECT_EQ(issue.erreur->message(), QString::fromUtf8(c.message)) << c.nom;
  }
}

TEST_F(Backend, UneRedirectionVersUnAutreHoteNEstPasSuivie) {
  banc::ServeurFactice autre;
  autre.repondre = [](const RequeteRecue&) { return banc::json(200, Json::object()); };
  // The target differs from the first server in both host name and port. The request carries a
  // token, so the check that matters is the last one: the second server has received nothing at
  // all.
  const QByteArray cible = ("https://localhost:" + QString::number(autre.port()) + "/vol").toUtf8();
  serveur_->repondre = [cible](const RequeteRecue&) {
    return ReponseScriptee{.statut = 302, .entetes = {{"Location", cible}}};
  };
  const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/projets", std::nullopt, QStringLiteral("T-1")));
  ASSERT_TRUE(issue.erreur);
  // The redirect itself counts as an offline error; it is not handed back as a reply with status
  // 302.
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::horsLigne);
  EXPECT_TRUE(autre.recues.isEmpty());
}

TEST_F(Backend, UnServeurInjoignableEstHorsLigne) {
  serveur_->arreter();
  const auto issue = attendre(compte_->envoyer("GET", "/rest/v1/projets", std::nullopt, std::nullopt));
  ASSERT_TRUE(issue.erreur);
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::horsLigne);
  EXPECT_FALSE(issue.erreur->message().isEmpty());
}

// A request on its way when its account, or the manager it went through,
// goes: whoever awaits it resumes with a lost connection instead of waiting
// forever on a reply deleted unanswered.
TEST_F(Backend, UneRequeteEnCoursFinitQuandSonClientDisparait) {
  const struct {
    const char* nom;
    bool parLeCompte;
  } cas[] = {{"account", true}, {"manager", false}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The first case leaves compte_ empty, so each pass starts with a new account.
    compte_ = nouveauCompte(*coffre_);
    auto client = std::make_unique<QNetworkAccessManager>();
    serveur_->repondre = [&](const RequeteRecue&) {
      // The deletion waits for the next turn of the event loop. By then the server has received
      // the request, which proves it is under way, and its handler has returned, so nothing is
      // destroyed in the middle of that call.
      QTimer::singleShot(0, [&] {
        if (c.parLeCompte)
          compte_.reset();
        else
          client.reset();
      });
      return ReponseScriptee{.statut = 200, .mode = ReponseScriptee::Mode::sansReponse};
    };
    // The parameter is auto so that the results of both envoyer and echanger fit. fini is asserted
    // first, since the point is that the waiting side resumes at all.
    const auto verifier = [](const auto& issue) {
      ASSERT_TRUE(issue.fini);
      ASSERT_TRUE(issue.erreur);
      EXPECT_EQ(issue.erreur->genre(), GenreErreur::horsLigne);
    };
    if (c.parLeCompte) {
      verifier(attendre(compte_->envoyer("GET", "/rest/v1/entretiens", std::nullopt, std::nullopt)));
    } else {
      // This case goes below the account, with a manager of its own that can be deleted
      // separately. The 30 s time-out is far longer than the time until that deletion, so it is
      // not what ends the exchange.
      QNetworkRequest requete(QUrl(serveur_->adresse() + QStringLiteral("/rest/v1/entretiens")));
      verifier(attendre(echange_http::echanger(*client, requete, "GET", std::nullopt, std::chrono::seconds(30))));
    }
    // Confirms that the object was really destroyed, so the error seen above cannot come from some
    // other failure.
    EXPECT_EQ(c.parLeCompte ? compte_ == nullptr : client == nullptr, true);
  }
}

// --- Account operations ------------------------------------------------------------

TEST_F(Backend, LInscriptionEnvoieLAdresseRogneeEtNeGardeRien) {
  // A non-empty identities list marks a newly created account; what the entry contains is not
  // needed, so an empty object is enough.
  serveur_->repondre = [](const RequeteRecue&) {
    return banc::json(200, Json{{"id", "u-1"}, {"identities", Json::array({Json::object()})}});
  };
  ASSERT_TRUE(attendre(compte_->creer("  Zoe@Exemple.ORG ", motDePasse, "  Zoé  ")).valeur);
  const RequeteRecue r = serveur_->recues.at(0);
  EXPECT_EQ(r.chemin, "/auth/v1/signup");
  // The comparison is on the serialised text, so it also fixes the order of the keys. The address
  // is trimmed and put in lower case, the name only trimmed, and a trade that was not given is
  // sent as an empty string.
  EXPECT_EQ(r.json().dump(), R"({"email":"zoe@exemple.org","password":"mot-de-passe-SECRET","data":{"nom":"Zoé","metier":""}})");
  EXPECT_FALSE(r.entetes.contains("authorization"));
  EXPECT_FALSE(compte_->session());

  // An address that already has an account is answered with no identity.
  serveur_->repondre = [](const RequeteRecue&) {
    // The status is 200 even though the address is taken, so the empty identities list is the only
    // sign. Here the user is nested under "user" while the reply above had its fields at the top
    // level: both forms must be understood.
    return banc::json(200, Json{{"user", Json{{"id", "u-1"}, {"identities", Json::array()}}}});
  };
  const auto deja = attendre(compte_->creer("zoe@exemple.org", motDePasse, "Zoé"));
  ASSERT_TRUE(deja.erreur);
  EXPECT_EQ(deja.erreur->genre(), GenreErreur::dejaUtilisee);
  EXPECT_TRUE(deja.erreur->message().isEmpty());
}

TEST_F(Backend, ConfirmerEtVerifierUnCodeGardentLaSession) {
  serveur_->repondre = [](const RequeteRecue& r) {
    if (r.json().value("token", "") != "123456") return banc::json(403, Json{{"error_code", "otp_expired"}});
    return banc::json(200, reponseAuth(1));
  };
  const auto faux = attendre(compte_->confirmer("000000", "zoe@exemple.org"));
  EXPECT_EQ(faux.erreur->genre(), GenreErreur::codeFaux);

  // Codes are often pasted with blanks or a line break around them: both are removed, and the
  // address is trimmed and put in lower case, before sending.
  const auto issue = attendre(compte_->confirmer(" 123456\n", " ZOE@exemple.org"));
  ASSERT_TRUE(issue.valeur);
  EXPECT_EQ(serveur_->recues.at(1).json().dump(), R"({"type":"signup","email":"zoe@exemple.org","token":"123456"})");
  EXPECT_EQ(*compte_->session(), (Session{"u-1", "zoe@exemple.org", "Zoé", "sociologue"}));

  ASSERT_TRUE(attendre(compte_->verifierCode("123456", "zoe@exemple.org")).valeur);
  // Index 2 because the wrong code and the right one came first. The type sent is what tells a
  // recovery code from a sign-up code.
  EXPECT_EQ(serveur_->recues.at(2).json().value("type", ""), "recovery");
  // An unclassified refusal of a code is a wrong code.
  serveur_->repondre = [](const RequeteRecue&) { return banc::json(400, Json::object()); };
  EXPECT_EQ(attendre(compte_->verifierCode("1", "zoe@exemple.org")).erreur->genre(), GenreErreur::codeFaux);
}

TEST_F(Backend, LaSessionReprendApresUnRedemarrageSansRequeteEtSansJetonEnClair) {
  const auto refus = attendre(compte_->connecter("zoe@exemple.org", "mauvais"));
  EXPECT_EQ(refus.erreur->genre(), GenreErreur::identifiants);
  EXPECT_EQ(refus.erreur->message(), QStringLiteral("400 invalid_credentials Invalid login credentials"));
  EXPECT_FALSE(compte_->session());

  const auto issue = attendre(compte_->connecter("  Zoe@Exemple.org", motDePasse));
  ASSERT_TRUE(issue.valeur);
  const RequeteRecue r = serveur_->recues.last();
  EXPECT_EQ(r.requete, "grant_type=password");
  EXPECT_EQ(r.json().dump(), R"({"email":"zoe@exemple.org","password":"mot-de-passe-SECRET"})");
  // The expiry is the injected clock plus expires_in: 12:00 plus 3600 s gives exactly 13:00 UTC.
  EXPECT_EQ(*compte_->expiration(), maintenant_.addSecs(3600));

  // Reads the raw bytes of the sealed file: neither token may be found there as plain text.
  QFile fichier(coffre_->fichierScelle());
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  const QByteArray disque = fichier.readAll();
  EXPECT_FALSE(disque.contains(acces(1).toUtf8()));
  EXPECT_FALSE(disque.contains(renouvellement(1).toUtf8()));

  // A new start: another store and account object over the same folder and keyring.
  const qsizetype avant = serveur_->recues.size();
  auto coffre = nouveauCoffre();
  auto compte = nouveauCompte(*coffre);
  const auto repris = attendre(compte->reprendre());
  ASSERT_TRUE(repris.valeur && repris.valeur->has_value());
  EXPECT_EQ(**repris.valeur, (Session{"u-1", "zoe@exemple.org", "Zoé", "sociologue"}));
  EXPECT_EQ(*compte->expiration(), maintenant_.addSecs(3600));
  // The restored token still has an hour to run, so jeton() answers from the stored session. The
  // request count taken before the restart must not have moved.
  EXPECT_EQ(attendre(compte->jeton()).valeur, std::optional<QString>(acces(1)));
  EXPECT_EQ(serveur_->recues.size(), avant);
}

TEST_F(Backend, SansDureeLeJetonVautUneHeureEtSeRenouvelleAUneMinuteDeLaFin) {
  // Only the sign-in reply loses its expires_in; the refresh still goes through backend().
  serveur_->repondre = [this](const RequeteRecue& r) {
    if (parametre(r, "grant_type") == "password") return banc::json(200, reponseAuth(1, std::nullopt));
    return backend(r);
  };
  // The handler above answers the sign-in without backend(), which would otherwise set this
  // number. Left at 0, the refresh below would bring renouvellement(1), be compared with
  // renouvellement(0) and be refused.
  dernier_ = 1;
  seConnecter();
  EXPECT_EQ(*compte_->expiration(), maintenant_.addSecs(3600));

  // 3539 s have gone by and 61 remain, so the token is still used and no request is made.
  maintenant_ = maintenant_.addSecs(3600 - 61);
  EXPECT_EQ(attendre(compte_->jeton()).valeur, std::optional<QString>(acces(1)));
  EXPECT_TRUE(serveur_->sur("/auth/v1/token").size() == 1);

  // One second more leaves exactly 60 s, and that is already the time to refresh: the limit itself
  // counts as due.
  maintenant_ = maintenant_.addSecs(1);
  EXPECT_EQ(attendre(compte_->jeton()).valeur, std::optional<QString>(acces(2)));
  const RequeteRecue r = serveur_->sur("/auth/v1/token").at(1);
  EXPECT_EQ(r.requete, "grant_type=refresh_token");
  EXPECT_EQ(r.json().dump(), "{\"refresh_token\":\"" + renouvellement(1).toStdString() + "\"}");
  // The refresh relies on the refresh token in its body; the old access token is not sent along.
  EXPECT_FALSE(r.entetes.contains("authorization"));
  EXPECT_EQ(*compte_->expiration(), maintenant_.addSecs(3600));
}

TEST_F(Backend, PlusieursAppelsAttendentUnSeulRenouvellement) {
  seConnecter();
  maintenant_ = maintenant_.addSecs(3600);  // the token is due
  // Holds the refresh reply back so that the other two calls find it still running and have to
  // join it.
  delaiRenouvellement_ = 150;
  // All three calls are made before the first is awaited. If each refreshed for itself, the second
  // would send a refresh token already used and get a 400 from backend().
  auto a = compte_->donnees("GET", "membres");
  auto b = compte_->fonction("ia", Json::object());
  auto c = compte_->donnees("POST", "rpc/fil_messages", OptionsDonnees{.corps = Json::object()});
  for (auto* tache : {&a, &b, &c}) {
    const auto issue = attendre(std::move(*tache));
    EXPECT_TRUE(issue.valeur) << issue.erreur->texte().toStdString();
  }
  EXPECT_EQ(serveur_->sur("/auth/v1/token").size(), 2);  // sign-in, then one refresh
  // No table or function request may have left with the old token: they must all have waited for
  // pair 2.
  for (const RequeteRecue& r : serveur_->recues)
    if (!r.chemin.startsWith("/auth/")) {
      EXPECT_EQ(r.entete("authorization"), "Bearer " + acces(2).toUtf8());
    }
}

TEST_F(Backend, UnJetonRefuseParLeServeurEstRenouveleUneFoisPuisLaRequeteRepart) {
  seConnecter();
  // The server no longer takes the token although the clock still does.
  serveur_->repondre = [this](const RequeteRecue& r) {
    // By the clock and by backend(), acces(1) is still good; only this handler refuses it on table
    // paths. The 401 is therefore the one thing that can trigger the refresh.
    if (r.chemin.startsWith("/rest/v1/") && r.entete("authorization") == "Bearer " + acces(1).toUtf8())
      return banc::json(401, Json{{"code", "PGRST303"}, {"message", "JWT expired"}});
    ReponseScriptee rep = backend(r);
    // The delay keeps the refresh running while the second 401 comes in, so both calls must share
    // it.
    if (r.chemin == "/auth/v1/token") rep.delaiMs = 100;
    return rep;
  };
  auto a = compte_->donnees("GET", "membres");
  auto b = compte_->donnees("GET", "projets");
  EXPECT_TRUE(attendre(std::move(a)).valeur);
  EXPECT_TRUE(attendre(std::move(b)).valeur);
  // Two token requests are the sign-in and a single refresh. Each table was then called twice:
  // once refused with acces(1), once accepted with acces(2).
  EXPECT_EQ(serveur_->sur("/auth/v1/token").size(), 2);
  EXPECT_EQ(serveur_->sur("/rest/v1/membres").size(), 2);
  EXPECT_EQ(serveur_->sur("/rest/v1/projets").size(), 2);

  // A token still refused after the refresh: no third try.
  jetonsRefuses_ = true;
  // Now acces(2) is refused, the refresh gives acces(3), and that is refused too, so the call
  // fails after two tries. The session stays open all the same, because the refresh itself was
  // accepted.
  const auto issue = attendre(compte_->donnees("GET", "entretiens"));
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::sessionFinie);
  EXPECT_EQ(serveur_->sur("/rest/v1/entretiens").size(), 2);
  EXPECT_TRUE(compte_->session());
}

TEST_F(Backend, UnRenouvellementRefuseFinitLaSessionEtUnRenouvellementHorsLigneLaGarde) {
  seConnecter();
  maintenant_ = maintenant_.addSecs(3600);

  // A 503 says nothing about the refresh token, so the call fails as offline while the session and
  // its sealed file stay for a later attempt.
  refusRenouvellement_ = banc::json(503, Json::object());
  const auto panne = attendre(compte_->donnees("GET", "membres"));
  EXPECT_EQ(panne.erreur->genre(), GenreErreur::horsLigne);
  EXPECT_TRUE(compte_->session());
  EXPECT_TRUE(QFileInfo::exists(coffre_->fichierScelle()));

  // A 400 is a verdict on the refresh token itself: this time the session must end and its file
  // must go.
  refusRenouvellement_ = banc::json(400, Json{{"error_code", "refresh_token_not_found"}, {"msg", "Invalid Refresh Token"}});
  delaiRenouvellement_ = 100;
  auto a = compte_->donnees("GET", "membres");
  auto b = compte_->fonction("ia", Json::object());
  for (auto* tache : {&a, &b}) {
    const auto issue = attendre(std::move(*tache));
    ASSERT_TRUE(issue.erreur);
    EXPECT_EQ(issue.erreur->genre(), GenreErreur::sessionFinie);
    // Each waiting call fails with the text of the refused refresh, not with a general message.
    EXPECT_EQ(issue.erreur->message(), QStringLiteral("400 refresh_token_not_found Invalid Refresh Token"));
  }
  EXPECT_FALSE(compte_->session());
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierScelle()));
  // With the session gone, asking for a token gives the same kind of error at once, with nothing
  // left to refresh.
  EXPECT_EQ(attendre(compte_->jeton()).erreur->genre(), GenreErreur::sessionFinie);
}

TEST_F(Backend, LaDeconnexionEstImmediateMemeSansReseau) {
  seConnecter();
  ASSERT_TRUE(attendre(compte_->deconnecter()).valeur);
  const RequeteRecue r = serveur_->sur("/auth/v1/logout").at(0);
  // The local scope ends this session only and leaves the user's sessions on other devices open.
  EXPECT_EQ(r.requete, "scope=local");
  EXPECT_EQ(r.entete("authorization"), "Bearer " + acces(1).toUtf8());
  EXPECT_EQ(r.json(), Json::object());
  EXPECT_FALSE(compte_->session());
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierScelle()));

  seConnecter();
  // The server goes down after the sign-in, so the logout request cannot get through. Signing out
  // must still succeed, with the session and its file removed locally.
  serveur_->arreter();
  ASSERT_TRUE(attendre(compte_->deconnecter()).valeur);
  EXPECT_FALSE(compte_->session());
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierScelle()));
}

TEST_F(Backend, SupprimerLeCompteDemandeLeBonMotDePasse) {
  seConnecter();
  // The password is checked before anything is deleted: with a wrong one the session stays and the
  // deletion function is never called.
  const auto faux = attendre(compte_->supprimerCompte("mauvais"));
  EXPECT_EQ(faux.erreur->genre(), GenreErreur::identifiants);
  EXPECT_TRUE(compte_->session());
  EXPECT_TRUE(serveur_->sur("/rest/v1/rpc/supprimer_mon_compte").isEmpty());

  ASSERT_TRUE(attendre(compte_->supprimerCompte(motDePasse)).valeur);
  const RequeteRecue r = serveur_->sur("/rest/v1/rpc/supprimer_mon_compte").at(0);
  // Number 1 is right even if the password was checked by a new sign-in, since backend() gives
  // pair 1 at every sign-in.
  EXPECT_EQ(r.entete("authorization"), "Bearer " + acces(1).toUtf8());
  EXPECT_FALSE(compte_->session());
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierScelle()));
  // The right password is not enough: without a session the deletion is refused as a finished
  // session.
  EXPECT_EQ(attendre(compte_->supprimerCompte(motDePasse)).erreur->genre(), GenreErreur::sessionFinie);
}

TEST_F(Backend, LeProfilModifieEstGardeEtRepris) {
  seConnecter();
  // Answers the two places a profile is written to, the account's metadata and the profils table;
  // sign-in and token requests still go to backend().
  serveur_->repondre = [this](const RequeteRecue& r) {
    if (r.chemin == "/auth/v1/user")
      return banc::json(200, Json{{"id", "u-1"}, {"email", "zoe@exemple.org"},
                                  {"user_metadata", Json{{"nom", "Zoé K."}, {"metier", "démographe"}}}});
    if (r.chemin == "/rest/v1/profils") return ReponseScriptee{.statut = 204};
    return backend(r);
  };
  const auto issue = attendre(compte_->modifierProfil("démographe", "  Zoé K. "));
  ASSERT_TRUE(issue.valeur);
  EXPECT_EQ(serveur_->sur("/auth/v1/user").at(0).json().dump(),
            R"({"data":{"nom":"Zoé K.","metier":"démographe"}})");
  const RequeteRecue p = serveur_->sur("/rest/v1/profils").at(0);
  EXPECT_EQ(p.methode, "PATCH");
  // The filter limits the PATCH to the row of the signed-in user. Without it the request would
  // address every row the server lets this user change.
  EXPECT_EQ(p.requete, "id=eq.u-1");
  EXPECT_EQ(p.json().dump(), R"({"nom":"Zoé K.","metier":"démographe"})");
  EXPECT_EQ(compte_->session()->nom, QStringLiteral("Zoé K."));

  // Reading the profile back through a new store and account shows that the change was saved and
  // not merely kept in memory, and that saving it left the tokens as they were.
  auto coffre = nouveauCoffre();
  auto compte = nouveauCompte(*coffre);
  const auto repris = attendre(compte->reprendre());
  EXPECT_EQ((*repris.valeur)->metier, QStringLiteral("démographe"));
  EXPECT_EQ(attendre(compte->jeton()).valeur, std::optional<QString>(acces(1)));
}

TEST_F(Backend, UnMotDePasseRefuseEstTropFaible) {
  seConnecter();
  // The reply has no error code, so the kind of error can only come from the status and from the
  // operation that was being carried out.
  serveur_->repondre = [](const RequeteRecue&) { return banc::json(422, Json{{"msg", "?"}}); };
  EXPECT_EQ(attendre(compte_->changerMotDePasse("court")).erreur->genre(), GenreErreur::motDePasseFaible);
  EXPECT_TRUE(compte_->session());
}

TEST_F(Backend, UnTexteDeSessionCasseEstEfface) {
  // The text is valid JSON but has no renouvellement. A missing name or trade is tolerated
  // elsewhere; without a refresh token the session cannot be resumed, so the text is erased and
  // the result is no session, not an error.
  attendre(coffre_->ecrire(QStringLiteral(
      R"({"jeton":"a","expire":"2026-12-17T12:00:00.000","id":"u","email":"e"})")));
  EXPECT_FALSE(attendre(compte_->reprendre()).valeur->has_value());
  EXPECT_FALSE(compte_->session());
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierScelle()));
}

TEST_F(Backend, LAncienneSessionEnClairEstRepriseEtScellee) {
  QFile ancien(coffre_->fichierAncien());
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  // The older form is plain JSON. Here nom is null and metier is absent, and both must become
  // empty strings. The expiry has milliseconds and no zone.
  ancien.write(R"({"jeton":"a-1","renouvellement":"r-1","expire":"2026-12-17T13:30:00.250","id":"u-1","email":"zoe@exemple.org","nom":null})");
  ancien.close();
  const auto repris = attendre(compte_->reprendre());
  ASSERT_TRUE(repris.valeur && repris.valeur->has_value());
  EXPECT_EQ(**repris.valeur, (Session{"u-1", "zoe@exemple.org", "", ""}));
  // Without a zone the expiry is local time.
  EXPECT_EQ(*compte_->expiration(),
            QDateTime(QDate(2026, 12, 17), QTime(13, 30, 0, 250)).toUTC());
  // The plain file may not stay beside the sealed one, or the tokens would remain readable on
  // disk.
  EXPECT_FALSE(QFileInfo::exists(coffre_->fichierAncien()));
  EXPECT_TRUE(QFileInfo::exists(coffre_->fichierScelle()));
}

TEST_F(Backend, SansTrousseauDuSystemeLaSessionResteEnMemoireSeulement) {
  // The tests run with no session bus, hence no keyring: the real store must
  // then keep nothing on disk. With a bus this would touch the user's keyring.
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a session bus is present";
  QFile ancien(QDir(dossier_.path()).filePath("session.json"));
  ASSERT_TRUE(ancien.open(QIODevice::WriteOnly));
  ancien.write(R"({"jeton":"a-1","renouvellement":"r-1","expire":"2026-12-17T13:30:00Z","id":"u-1","email":"zoe@exemple.org"})");
  ancien.close();

  // Uses the store the application would get from the system, in place of the in-memory keyring of
  // the fixture.
  auto coffre = coffre_systeme::coffreDuSysteme(dossier_.path());
  auto compte = nouveauCompte(*coffre);
  const auto repris = attendre(compte->reprendre());
  ASSERT_TRUE(repris.valeur && repris.valeur->has_value());
  EXPECT_EQ((*repris.valeur)->id, QStringLiteral("u-1"));

  ASSERT_TRUE(attendre(compte->connecter("zoe@exemple.org", motDePasse)).valeur);
  EXPECT_TRUE(compte->session());
  // Both the session resumed from the plain file and the one opened by signing in are usable, yet
  // the folder ends up empty: the plain file was removed and no sealed one was written. Hidden
  // files are listed too, so a leftover under such a name would be seen.
  EXPECT_TRUE(QDir(dossier_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Every message Qt or we would print, all categories on.
QStringList journal;
// Qt takes a plain function pointer as message handler, so this cannot be a capturing lambda and
// has to write to a variable outside the test. The category may be null, hence the fallback.
void capter(QtMsgType, const QMessageLogContext& contexte, const QString& message) {
  journal.append(QString::fromUtf8(contexte.category ? contexte.category : "") + ' ' + message);
}

TEST_F(Backend, AucunSecretNApparaitDansLeJournal) {
  journal.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
  // The previous handler is kept so it can be put back below. No statement in between may leave
  // the test early, or later tests would go on writing to this journal.
  const QtMessageHandler avant = qInstallMessageHandler(capter);

  attendre(compte_->connecter("zoe@exemple.org", "mauvais"));
  seConnecter();
  // Makes the token due, so the next call refreshes to pair 2. With jetonsRefuses_ set, the call
  // after it gets a 401 and refreshes to pair 3. Sign-in, refresh, refusal, sign-out and resuming
  // have then all had a chance to log something.
  maintenant_ = maintenant_.addSecs(3600);
  attendre(compte_->donnees("GET", "membres"));
  jetonsRefuses_ = true;
  attendre(compte_->donnees("GET", "membres"));
  attendre(compte_->deconnecter());
  auto coffre = nouveauCoffre();
  auto compte = nouveauCompte(*coffre);
  attendre(compte->reprendre());

  qDebug() << "témoin";  // the capture itself works
  qInstallMessageHandler(avant);
  QLoggingCategory::setFilterRules(QString());
  // With an empty journal the loop below would check nothing and pass.
  ASSERT_FALSE(journal.isEmpty());
  // The pairs go up to 3 because the steps above go through exactly three generations; a step
  // added there that refreshes again needs its pair added here.
  const QString secrets[] = {motDePasse,        acces(1),          acces(2),         acces(3),
                             renouvellement(1), renouvellement(2), renouvellement(3)};
  for (const QString& ligne : std::as_const(journal))
    for (const QString& secret : secrets)
      EXPECT_FALSE(ligne.contains(secret)) << ligne.toStdString();
}

}  // namespace
}  // namespace tessamuro

// The client of the table of interviews against the table-aware stand-in
// backend: the exact requests, the strict reading of each reply row, nothing
// sent without a user, and pages read by position that neither skip nor
// repeat a row when rows are rewritten between two pages.
#include "serveur/entretiens_supabase.h"

#include "qt/banc_tables.h"
#include "systeme/identifiants.h"
#include "systeme/temps.h"

#include <gtest/gtest.h>

#include <QSet>

namespace tessamuro {
namespace {

using banc::attendre;

const QString projet = QStringLiteral("9b0e6f3c-5a4e-4c1b-8d7e-2f1a3b4c5d6e");

EntretienServeur ligne(const QString& id, qint64 modifieLe, std::optional<qint64> supprimeLe = std::nullopt) {
  EntretienServeur e{.id = id, .origine = QStringLiteral("saisie"), .version = 2, .appareil = QStringLiteral("pc-1"),
                     .modifieLe = modifieLe, .supprimeLe = supprimeLe};
  e.contenu = supprimeLe ? Json{{"format", 1}} : Json{{"format", 1}, {"langue", "fr"}, {"reponses", {{"age", 3}}}};
  return e;
}

class Entretiens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  void SetUp() override {
    ASSERT_TRUE(tlsPret_) << raison_.toStdString();
    backend_ = std::make_unique<banc::BackendFactice>();
    backend_->tableEntretiens();
    backend_->ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"), QStringLiteral("u-awa"));
    appareil_ = std::make_unique<banc::CompteFactice>(*backend_);
    client_ = std::make_unique<EntretiensSupabase>(appareil_->compte());
  }
  void connecter() { ASSERT_TRUE(appareil_->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"))); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
  std::unique_ptr<banc::BackendFactice> backend_;
  std::unique_ptr<banc::CompteFactice> appareil_;
  std::unique_ptr<EntretiensSupabase> client_;
};

TEST_F(Entretiens, LesRequetesEnvoyeesSontExactementCellesAttendues) {
  connecter();
  const qint64 t = temps::microsecondes(QStringLiteral("2026-02-03T04:05:06.123456Z")).value();
  ASSERT_TRUE(attendre(client_->envoyer(projet, {ligne("a-1", t), ligne("a-2", t + 1, t + 1)})).valeur);
  ASSERT_TRUE(attendre(client_->lire(projet, std::nullopt)).valeur);
  ASSERT_TRUE(attendre(client_->lire(projet, PositionLecture{t, QStringLiteral("a\"1")})).valeur);

  const QList<banc::RequeteRecue> r = backend_->requetes(QStringLiteral("entretiens"));
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].methode, "POST");
  EXPECT_EQ(r[0].requete, "on_conflict=id");
  EXPECT_EQ(r[0].entete("prefer"), "resolution=merge-duplicates,return=minimal");
  EXPECT_EQ(r[0].entete("authorization"), "Bearer acces-1");
  EXPECT_EQ(r[0].corps,
            R"([{"id":"a-1","projet_id":"9b0e6f3c-5a4e-4c1b-8d7e-2f1a3b4c5d6e","auteur":"u-awa","origine":"saisie",)"
            R"("version":2,"appareil":"pc-1","contenu":{"format":1,"langue":"fr","reponses":{"age":3}},)"
            R"("modifie_le":"2026-02-03T04:05:06.123456Z","supprime_le":null},)"
            R"({"id":"a-2","projet_id":"9b0e6f3c-5a4e-4c1b-8d7e-2f1a3b4c5d6e","auteur":"u-awa","origine":"saisie",)"
            R"("version":2,"appareil":"pc-1","contenu":{"format":1},)"
            R"("modifie_le":"2026-02-03T04:05:06.123457Z","supprime_le":"2026-02-03T04:05:06.123457Z"}])");
  const QByteArray debut =
      "select=id%2Corigine%2Cversion%2Cappareil%2Ccontenu%2Cmodifie_le%2Csupprime_le%2Crecu_le"
      "&projet_id=eq.9b0e6f3c-5a4e-4c1b-8d7e-2f1a3b4c5d6e";
  const QByteArray fin = "&order=recu_le.asc%2Cid.asc&limit=500";
  EXPECT_EQ(r[1].methode, "GET");
  EXPECT_EQ(r[1].requete, debut + fin);
  EXPECT_TRUE(r[1].corps.isEmpty());
  // The position's time to the microsecond, the values quoted, a quote escaped.
  EXPECT_EQ(r[2].requete, debut +
                              "&or=%28recu_le.gt.%222026-02-03T04%3A05%3A06.123456Z%22%2Cand%28recu_le.eq."
                              "%222026-02-03T04%3A05%3A06.123456Z%22%2Cid.gt.%22a%5C%221%22%29%29" +
                              fin);
}

struct CasLigne {
  const char* nom;
  Json recue;
  std::optional<EntretienServeur> attendue;  // none: the row is skipped
};

TEST(ReponseEntretiens, ChaqueLigneRecueEstLueStrictement) {
  const qint64 t = temps::microsecondes(QStringLiteral("2026-02-03T04:05:06.123456Z")).value();
  const Json base = {{"id", "x"},          {"origine", "papier"},  {"version", 3},
                     {"appareil", "tel"},  {"contenu", {{"format", 1}}},
                     {"modifie_le", "2026-02-03T06:05:06.123456+02:00"}, {"supprime_le", nullptr},
                     {"recu_le", "2026-02-03T04:05:06.1234+00:00"}};
  const EntretienServeur lue{.id = "x", .origine = "papier", .version = 3, .appareil = "tel",
                             .contenu = {{"format", 1}}, .modifieLe = t, .recuLe = t - 56};
  const auto avec = [&](const char* cle, Json valeur) {
    Json j = base;
    j[cle] = std::move(valeur);
    return j;
  };
  const auto sauf = [&](const char* cle) {
    Json j = base;
    j.erase(cle);
    return j;
  };
  const auto modifiee = [&](auto changer) {
    EntretienServeur e = lue;
    changer(e);
    return std::optional(e);
  };
  const CasLigne cas[] = {
      {"entiere", base, lue},
      {"modifie_le_illisible", avec("modifie_le", "hier"), std::nullopt},
      {"modifie_le_nombre", avec("modifie_le", 1700000000), std::nullopt},
      {"sans_modifie_le", sauf("modifie_le"), std::nullopt},
      {"id_nombre", avec("id", 12), std::nullopt},
      {"origine_nulle", avec("origine", nullptr), modifiee([](auto& e) { e.origine = "mobile"; })},
      {"origine_nombre", avec("origine", 4), modifiee([](auto& e) { e.origine.clear(); })},
      {"version_reelle", avec("version", 3.9), modifiee([](auto& e) { e.version = 3; })},
      {"version_texte", avec("version", "3"), modifiee([](auto& e) { e.version = 0; })},
      {"version_nulle", avec("version", nullptr), modifiee([](auto& e) { e.version = 0; })},
      {"version_enorme", avec("version", 1e300), modifiee([](auto& e) { e.version = 9'200'000'000'000'000'000; })},
      {"appareil_nul", avec("appareil", nullptr), modifiee([](auto& e) { e.appareil.clear(); })},
      {"contenu_liste", avec("contenu", Json::array({1})), modifiee([](auto& e) { e.contenu = Json::object(); })},
      {"supprime_le", avec("supprime_le", "2026-02-03T04:05:07Z"), modifiee([&](auto& e) { e.supprimeLe = t + 876544; })},
      {"supprime_le_illisible", avec("supprime_le", "?"), lue},
      {"recu_le_nul", avec("recu_le", nullptr), modifiee([](auto& e) { e.recuLe.reset(); })},
  };
  for (const CasLigne& c : cas) {
    SCOPED_TRACE(c.nom);
    const QList<EntretienServeur> lignes = EntretiensSupabase::lireReponse(Json::array({c.recue, 7, "x"}));
    ASSERT_EQ(lignes.size(), c.attendue ? 1 : 0);
    if (c.attendue) {
      EXPECT_EQ(lignes[0], *c.attendue);
    }
  }
  EXPECT_TRUE(EntretiensSupabase::lireReponse(Json{{"message", "x"}}).isEmpty());
  EXPECT_TRUE(EntretiensSupabase::lireReponse(nullptr).isEmpty());
}

TEST_F(Entretiens, RienNEstEnvoyeSansUtilisateurNiPourUneListeVide) {
  EXPECT_TRUE(attendre(client_->envoyer(projet, {})).valeur);
  const auto issue = attendre(client_->envoyer(projet, {ligne("a", 1)}));
  ASSERT_TRUE(issue.erreur);
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::sessionFinie);
  EXPECT_TRUE(issue.erreur->message().isEmpty());
  connecter();
  EXPECT_TRUE(attendre(client_->envoyer(projet, {})).valeur);
  EXPECT_TRUE(backend_->requetes(QStringLiteral("entretiens")).isEmpty());
}

TEST_F(Entretiens, LesPagesLuesParPositionNeSautentNiNeRepetentAucuneLigne) {
  connecter();
  // A clock with microseconds: a position read back to the millisecond would
  // never match the rows of its own time.
  backend_->horloge += 123'456;
  QStringList ids;
  for (int i = 0; i < 1200; ++i) ids << identifiants::nouvelIdentifiant();
  for (int lot = 0; lot < 12; ++lot) {
    QList<EntretienServeur> lignes;
    for (int i = lot * 100; i < lot * 100 + 100; ++i) lignes << ligne(ids[i], 1000 + i);
    ASSERT_TRUE(attendre(client_->envoyer(projet, lignes)).valeur);
  }
  // The reading order: reception time, then identifier.
  banc::TableFactice& table = backend_->tableEntretiens();
  QList<Json> ordre = table.lignes;
  std::stable_sort(ordre.begin(), ordre.end(), [](const Json& x, const Json& y) {
    return std::pair(x.at("recu_le").get<qint64>(), x.at("id").get<std::string>()) <
           std::pair(y.at("recu_le").get<qint64>(), y.at("id").get<std::string>());
  });
  const QString relue = json_souple::texte(ordre[3], "id");
  const QString pasEncoreLue = json_souple::texte(ordre[700], "id");
  // While the pages are read, another device rewrites a row already read and
  // one not read yet: both come again at the end, and none is skipped (an
  // offset would have skipped a row here).
  int pages = 0;
  backend_->apres = [&](const banc::RequeteRecue& r) {
    if (r.methode != "GET" || ++pages != 1) return;
    for (Json& l : table.lignes) {
      const QString id = json_souple::texte(l, "id");
      if (id == relue || id == pasEncoreLue) l["recu_le"] = backend_->horloge;
    }
  };
  QList<EntretienServeur> toutes;
  QList<qsizetype> tailles;
  std::optional<PositionLecture> position;
  while (tailles.size() < 10) {
    const QList<EntretienServeur> page = attendre(client_->lire(projet, position)).valeur.value();
    tailles << page.size();
    toutes += page;
    if (page.size() < entretiens::taillePage) break;
    position = PositionLecture{*page.last().recuLe, page.last().id};
  }
  EXPECT_EQ(tailles, (QList<qsizetype>{500, 500, 201}));
  // The rows of one request share their reception time, kept to the microsecond.
  EXPECT_EQ(toutes[0].recuLe, toutes[99].recuLe);
  EXPECT_EQ(*toutes[0].recuLe % 1000, 456);
  QMap<QString, int> vues;
  for (const EntretienServeur& e : toutes) ++vues[e.id];
  EXPECT_EQ(vues.size(), 1200);
  EXPECT_EQ(vues.value(relue), 2);
  EXPECT_EQ(vues.value(pasEncoreLue), 1);
  EXPECT_EQ((QSet<QString>{toutes[1199].id, toutes[1200].id}), (QSet<QString>{relue, pasEncoreLue}));
}

struct CasRefus {
  const char* nom;
  const char* methode;
  const char* table;
  Paires requete;
  std::optional<Json> corps;
  GenreErreur genre;
  const char* message;
};

TEST_F(Entretiens, LeBackendRefuseCommePostgrest) {
  connecter();
  const Json etranger = {{"id", "z"}, {"auteur", "u-autre"}};
  const CasRefus cas[] = {
      {"table_inconnue", "GET", "carnets", {}, std::nullopt, GenreErreur::autre,
       "404 PGRST205 Could not find the table 'public.carnets' in the schema cache"},
      {"colonne_inconnue", "GET", "entretiens", {{"select", "id,taille"}}, std::nullopt, GenreErreur::autre,
       "400 42703 column entretiens.taille does not exist"},
      {"filtre_mal_forme", "GET", "entretiens", {{"or", "(id.eq.a"}}, std::nullopt, GenreErreur::autre,
       "400 PGRST100 failed to parse logic tree ((id.eq.a)"},
      {"temps_illisible", "GET", "entretiens", {{"recu_le", "gt.hier"}}, std::nullopt, GenreErreur::autre,
       "400 22007 invalid input syntax for type timestamp with time zone: \"hier\""},
      {"auteur_d_un_autre", "POST", "entretiens", {}, Json::array({etranger}), GenreErreur::refuse,
       "403 42501 new row violates row-level security policy for table \"entretiens\""},
      {"colonne_ecrite_inconnue", "POST", "entretiens", {}, Json::array({{{"id", "z"}, {"taille", 2}}}),
       GenreErreur::autre, "400 PGRST204 Could not find the 'taille' column of 'entretiens' in the schema cache"},
  };
  for (const CasRefus& c : cas) {
    SCOPED_TRACE(c.nom);
    OptionsDonnees options{.corps = c.corps, .requete = c.requete};
    const auto issue = attendre(appareil_->compte().donnees(c.methode, c.table, options));
    ASSERT_TRUE(issue.erreur);
    EXPECT_EQ(nomGenre(issue.erreur->genre()), nomGenre(c.genre));
    EXPECT_EQ(issue.erreur->message(), QString::fromUtf8(c.message));
  }
  // A second insert of one id without the merge preference is a duplicate.
  const Json mienne = Json::array({{{"id", "z"}, {"auteur", "u-awa"}}});
  ASSERT_TRUE(attendre(appareil_->compte().donnees("POST", "entretiens", OptionsDonnees{.corps = mienne})).valeur);
  const auto double_ = attendre(appareil_->compte().donnees("POST", "entretiens", OptionsDonnees{.corps = mienne}));
  EXPECT_EQ(double_.erreur->genre(), GenreErreur::dejaUtilisee);
  EXPECT_EQ(backend_->tableEntretiens().lignes.size(), 1);
}

}  // namespace
}  // namespace tessamuro

// The client of online collection against the table-aware stand-in backend:
// the exact request of every operation, the fallbacks of older backends, the
// link's creation when codes are taken, publishing a number the server holds,
// the draft's lock, the lenient readers, and link codes.
#include "serveur/collecte_en_ligne_supabase.h"

#include "qt/banc_en_ligne.h"
#include "qt/banc_tables.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <functional>

namespace tessamuro {
namespace {

using banc::attendre;

// The rows written as Json below repeat "p-1" by hand, so changing this value means changing them
// too.
const QString projet = QStringLiteral("p-1");

// The ids stay the same whatever the arguments. Two calls with different texts give questionnaires
// of the same structure that differ only in wording, which the conflict tests rely on.
Json questionnaireJson(const char* titre = "Enquête", const char* question = "Âge ?") {
  return Questionnaire{.sections = {Section{.id = "s1", .questions = {Question{.id = "q1", .type = "nombre",
                                                                  .texte = {{"fr", QString::fromUtf8(question)}}}}}},
                       .titre = {{"fr", QString::fromUtf8(titre)}}}
      .versJson();
}

// Bytes given in order, then the last one again.
CollecteEnLigneSupabase::SourceOctets octets(QList<quint8> suite) {
  // The position sits behind a shared pointer so that copies of the returned function go on with
  // one sequence instead of each starting again from the first byte.
  auto i = std::make_shared<qsizetype>(0);
  return [suite, i]() -> quint8 {
    // Clamping the index repeats the last byte for ever: {0} gives zeros without end. The list
    // needs at least one byte, as an empty one would give index -1.
    const quint8 o = suite[std::min(*i, suite.size() - 1)];
    ++*i;
    return o;
  };
}

// One backend with the tables of online collection, one signed-in device.
struct Banc {
  explicit Banc(CollecteEnLigneSupabase::SourceOctets source = {}) : enLigne(backend) {
    backend.tableEntretiens();
    backend.ajouterUtilisateur(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123"), QStringLiteral("u-awa"));
    appareil = std::make_unique<banc::CompteFactice>(backend);
    // EXPECT and not ASSERT, because ASSERT returns from the function and can't be used in a
    // constructor.
    EXPECT_TRUE(appareil->connecter(QStringLiteral("awa@exemple.org"), QStringLiteral("secret-123")));
    client = std::make_unique<CollecteEnLigneSupabase>(appareil->compte(), std::move(source));
  }

  // The table requests since `depuis`, one line each: method, path, decoded
  // query, the "Prefer" header when any, and the body as sent.
  QStringList lignes(qsizetype depuis = 0) {
    // `depuis` counts all the requests received, not just the table ones, so it must come from
    // marque() and not from the size of an earlier list.
    QStringList r;
    const QList<banc::RequeteRecue>& recues = backend.serveur().recues;
    for (qsizetype i = 0; i < recues.size(); ++i) {
      const banc::RequeteRecue& q = recues[i];
      if (!q.chemin.startsWith(QLatin1String("/rest/v1/")) || i < depuis) continue;
      // Drops the nine characters of "/rest/v1/", so the lines start with the table's name or with
      // "rpc/".
      QString l = QString::fromLatin1(q.methode) + QLatin1Char(' ') + q.chemin.mid(9);
      if (!q.requete.isEmpty()) l += QLatin1Char('?') + QUrl::fromPercentEncoding(q.requete);
      if (!q.entete("prefer").isEmpty()) l += QStringLiteral(" [") + QString::fromUtf8(q.entete("prefer")) + QLatin1Char(']');
      if (!q.corps.isEmpty()) l += QLatin1Char(' ') + QString::fromUtf8(q.corps);
      r << l;
    }
    return r;
  }
  // Counts sign-in requests too. Two equal marks therefore mean that nothing at all was sent,
  // which an empty lignes() would not prove.
  qsizetype marque() { return backend.serveur().recues.size(); }

  // The order of these members matters: each is built from those above it, and destruction runs
  // the other way, so the client goes before its account and the account before the backend.
  banc::BackendFactice backend;
  banc::EnLigneFactice enLigne;
  std::unique_ptr<banc::CompteFactice> appareil;
  std::unique_ptr<CollecteEnLigneSupabase> client;
};

class EnLigne : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tlsPret_ = banc::preparerTls(&raison_); }
  // A fatal failure in SetUp skips the test's body, so without TLS each test reports the reason
  // instead of a string of failed requests.
  void SetUp() override { ASSERT_TRUE(tlsPret_) << raison_.toStdString(); }

  static inline bool tlsPret_ = false;
  static inline QString raison_;
};

template <typename T>
T valeur(banc::Issue<T> issue) {
  // A failed operation marks the test as failed but still returns a default T. The test then goes
  // on without reading an empty optional, so T must be default constructible.
  EXPECT_TRUE(issue.valeur) << (issue.erreur ? issue.erreur->texte().toStdString() : "another failure");
  return issue.valeur ? std::move(*issue.valeur) : T{};
}

TEST_F(EnLigne, ChaqueOperationEnvoieSaRequeteExacte) {
  // Bytes 0..7 give "abcd-efgh".
  Banc b(octets({0, 1, 2, 3, 4, 5, 6, 7}));
  // One zone with a quota and one without: the expected body carries the "quota" key for the first
  // only, not a null for the second.
  const ZoneGps avecQuota{.id = "z1", .nom = "Cocody", .lat = 5.35, .lon = -3.98, .rayonM = 1500, .quota = 40};
  const ZoneGps sansQuota{.id = "z2", .nom = "5.3, -4", .lat = 5.3, .lon = -4, .rayonM = 800};
  const Json q = questionnaireJson();

  // The calls below follow the order of `attendues`. The fifteen calls give seventeen requests,
  // because creerLien inserts and then reads the link back, and etat reads the link and then asks
  // for the statistics.
  valeur(attendre(b.client->creerLien(projet, 2)));
  valeur(attendre(b.client->etat(projet)));
  // Only the fields that are set may reach the PATCH body. This call and the next set different
  // fields, so a key sent by mistake would show in one of them.
  valeur(attendre(b.client->regler(projet, ReglageLien{.ouvert = false, .zones = QList<ZoneGps>{avecQuota, sansQuota}})));
  valeur(attendre(b.client->regler(projet, ReglageLien{.version = 3, .zoneObligatoire = true, .lienPublic = false})));
  // A QHash has no fixed order. The expected body has "q0" before "q1", so the client must sort
  // the keys for the request to be the same on every run.
  valeur(attendre(b.client->publier(projet, 1, q, QHash<QString, int>{{"q1", 1}, {"q0", 2}})));
  valeur(attendre(b.client->publier(projet, 2, q, std::nullopt)));
  valeur(attendre(b.client->versions(projet, 3)));
  // Without a second argument the reading starts after version 0, hence "version=gt.0" in the
  // expected request.
  valeur(attendre(b.client->versions(projet)));
  valeur(attendre(b.client->creerLiensPersonnels(projet, {QStringLiteral("Awa K."), QStringLiteral("Yao")}, 1)));
  valeur(attendre(b.client->renouvelerLienPersonnel(QStringLiteral("jeton-1"))));
  valeur(attendre(b.client->liensPersonnels(projet)));
  valeur(attendre(b.client->brouillon(projet)));
  // The three sends cover the three ways of writing a draft. No stamp inserts with POST, a stamp
  // gives a PATCH filtered on modifie_le, and replacing gives a PATCH with no filter on the stamp.
  const std::optional<QString> cree = valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, false)));
  // Has to stop the test: the next send and the expected list both dereference this stamp.
  ASSERT_TRUE(cree);
  valeur(attendre(b.client->envoyerBrouillon(projet, q, *cree, false)));
  valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, true)));

  const QString qt = QString::fromStdString(q.dump());
  const QString selLien = QStringLiteral("select=code,version,ouvert,cree_le,zones,zone_obligatoire,lien_public&projet_id=eq.p-1");
  const QStringList attendues = {
      R"(POST liens {"code":"abcd-efgh","projet_id":"p-1","version":2})",
      "GET liens?" + selLien,
      "GET liens?" + selLien,
      R"(POST rpc/statistiques_projet {"p_projet":"p-1"})",
      R"(PATCH liens?projet_id=eq.p-1 {"ouvert":false,"zones":[{"id":"z1","nom":"Cocody","lat":5.35,"lon":-3.98,)"
      R"("rayon_m":1500,"quota":40},{"id":"z2","nom":"5.3, -4","lat":5.3,"lon":-4,"rayon_m":800}]})",
      R"(PATCH liens?projet_id=eq.p-1 {"version":3,"zone_obligatoire":true,"lien_public":false})",
      R"(POST versions_questionnaire {"projet_id":"p-1","version":1,"contenu":)" + qt + R"(,"numeros":{"q0":2,"q1":1}})",
      R"(POST versions_questionnaire {"projet_id":"p-1","version":2,"contenu":)" + qt + R"(,"numeros":null})",
      "GET versions_questionnaire?select=version,contenu,numeros&projet_id=eq.p-1&version=gt.3&order=version.asc",
      "GET versions_questionnaire?select=version,contenu,numeros&projet_id=eq.p-1&version=gt.0&order=version.asc",
      R"(POST rpc/creer_liens_uniques {"p_projet":"p-1","p_libelles":["Awa K.","Yao"],"p_nombre":1})",
      R"(POST rpc/renouveler_lien_unique {"p_jeton":"jeton-1"})",
      "GET liens_uniques?select=jeton,libelle,utilise_le&projet_id=eq.p-1&order=cree_le,libelle",
      "GET brouillons_questionnaire?select=contenu,modifie_le&projet_id=eq.p-1",
      R"(POST brouillons_questionnaire?select=modifie_le [return=representation] {"projet_id":"p-1","contenu":)" + qt + "}",
      "PATCH brouillons_questionnaire?projet_id=eq.p-1&modifie_le=eq." + *cree +
          R"(&select=modifie_le [return=representation] {"contenu":)" + qt + "}",
      R"(PATCH brouillons_questionnaire?projet_id=eq.p-1&select=modifie_le [return=representation] {"contenu":)" + qt + "}",
  };
  const QStringList recues = b.lignes();
  // Compared first and fatally, so that the loop can't index past the end of `recues`. On a
  // mismatch, the whole list is printed to show which request is extra or absent.
  ASSERT_EQ(recues.size(), attendues.size()) << recues.join(QLatin1Char('\n')).toStdString();
  for (qsizetype i = 0; i < attendues.size(); ++i) EXPECT_EQ(recues[i], attendues[i]) << i;
  // The stamp travels back exactly as the server wrote it.
  EXPECT_TRUE(cree->endsWith(QLatin1String("+00:00"))) << cree->toStdString();
}

// One case of the client against one backend.
struct Cas {
  const char* nom;
  std::function<void(Banc&)> jouer;
};

// Each case plays on a Banc of its own, so rows, clock and recorded requests don't pass from one
// to the next. An ASSERT inside a case leaves only its lambda, and the cases after it still run.
TEST_F(EnLigne, LesCasDuClient) {
  const Json q = questionnaireJson();
  const Cas cas[] = {
      {"regler_sans_valeur_n_envoie_rien",
       [](Banc& b) {
         // With no field set there is nothing to change, so no PATCH with an empty body may go
         // out.
         valeur(attendre(b.client->regler(projet, ReglageLien{})));
         EXPECT_TRUE(b.lignes().isEmpty());
       }},
      {"un_projet_qui_a_deja_son_lien_le_retrouve",
       [](Banc& b) {
         const LienEnLigne premier = valeur(attendre(b.client->creerLien(projet, 1)));
         const qsizetype m = b.marque();
         // Version 4 is asked for, but the project's existing link comes back with its version 1:
         // creating doesn't update a link.
         const LienEnLigne second = valeur(attendre(b.client->creerLien(projet, 4)));
         EXPECT_EQ(second, premier);
         EXPECT_EQ(second.version, 1);
         const QStringList l = b.lignes(m);
         ASSERT_EQ(l.size(), 2);  // one refused insertion, one reading
         EXPECT_TRUE(l[0].startsWith(QLatin1String("POST liens")));
         EXPECT_EQ(b.enLigne.liens().lignes.size(), 1);
       }},
      {"colonnes_reduites_ni_zones_ni_obligation_lien_public_ouvert",
       [](Banc& b) {
         b.enLigne.sansColonnesDeZones();
         b.enLigne.liens().lignes.append(
             Json{{"projet_id", "p-1"}, {"code", "abcd-efgh"}, {"version", 2.0}, {"ouvert", true}, {"cree_le", nullptr}});
         const EtatEnLigne e = valeur(attendre(b.client->etat(projet)));
         ASSERT_TRUE(e.lien);
         EXPECT_EQ(*e.lien, (LienEnLigne{.code = "abcd-efgh", .version = 2, .ouvert = true}));
         const QStringList l = b.lignes();
         // Three requests: the reading with the zone columns, which this backend refuses, the same
         // reading with the reduced columns, then the statistics.
         ASSERT_EQ(l.size(), 3);
         EXPECT_TRUE(l[1].startsWith(QLatin1String("GET liens?select=code,version,ouvert,cree_le&"))) << l[1].toStdString();
       }},
      {"sans_statistiques_disponible_faux",
       [](Banc& b) {
         // Failing statistics must not fail the whole state: the link still comes, and disponible
         // tells "unknown" from a true zero.
         b.enLigne.sansStatistiques();
         valeur(attendre(b.client->creerLien(projet, 1)));
         const EtatEnLigne e = valeur(attendre(b.client->etat(projet)));
         EXPECT_TRUE(e.lien);
         EXPECT_EQ(e.statistiques, (Statistiques{.disponible = false}));
       }},
      {"statistiques_par_origine",
       [](Banc& b) {
         b.enLigne.reponsesEnLigne[projet] = 7;
         for (const char* o : {"mobile", "mobile", "papier"})
           b.backend.tableEntretiens().lignes.append(Json{{"projet_id", "p-1"}, {"origine", o}, {"supprime_le", nullptr}});
         const EtatEnLigne e = valeur(attendre(b.client->etat(projet)));
         EXPECT_FALSE(e.lien);
         // Seven online answers and three rows from the field make 10. terrain() then gives 10 - 7
         // = 3, that is two "mobile" and one "papier".
         EXPECT_EQ(e.statistiques.total, 10);
         EXPECT_EQ(e.statistiques.enLigne(), 7);
         EXPECT_EQ(e.statistiques.terrain(), 3);
         EXPECT_EQ(e.statistiques.parOrigine.value("mobile"), 2);
       }},
      {"zones_lues_arrondies_et_filtrees",
       [](Banc& b) {
         // Of four entries, two are kept. "b" goes because its latitude is a string, and the bare
         // 3 because it isn't an object. The numeric id 7 becomes "7", and the quota "10", a
         // string, counts as no quota without losing its zone.
         b.enLigne.liens().lignes.append(Json{
             {"projet_id", "p-1"}, {"code", "abcd-efgh"}, {"version", 1}, {"ouvert", false}, {"cree_le", nullptr},
             {"zones", Json::array({Json{{"id", "a"}, {"nom", "Plateau"}, {"lat", 5.3}, {"lon", -4.0}, {"rayon_m", 1234.5},
                                         {"quota", 9.5}},
                                    Json{{"id", "b"}, {"lat", "5.3"}, {"lon", -4.0}, {"rayon_m", 100}},
                                    Json{{"id", 7}, {"lat", 5}, {"lon", -4}, {"rayon_m", -0.5}, {"quota", "10"}}, 3})},
             {"zone_obligatoire", "true"}, {"lien_public", nullptr}});
         const EtatEnLigne e = valeur(attendre(b.client->etat(projet)));
         ASSERT_TRUE(e.lien);
         ASSERT_EQ(e.lien->zones.size(), 2);
         // Halves round away from zero: 1234.5 gives 1235 and 9.5 gives 10; in the next zone, -0.5
         // gives -1.
         EXPECT_EQ(e.lien->zones[0], (ZoneGps{.id = "a", .nom = "Plateau", .lat = 5.3, .lon = -4, .rayonM = 1235, .quota = 10}));
         EXPECT_EQ(e.lien->zones[1], (ZoneGps{.id = "7", .lat = 5, .lon = -4, .rayonM = -1}));
         EXPECT_FALSE(e.lien->zoneObligatoire);  // only the literal true
         EXPECT_TRUE(e.lien->lienPublic);        // only the literal false closes it
       }},
      {"versions_apres_3_en_ordre",
       [&](Banc& b) {
         // Stored out of order, and next to another project's version 6, so the result depends on
         // the sort and on both filters. Asking for what follows 3 leaves 4 and 5.
         for (int v : {5, 2, 4, 3}) b.enLigne.poserVersion(projet, v, q, Json{{"q1", v}});
         b.enLigne.poserVersion(QStringLiteral("autre"), 6, q);
         b.enLigne.versions().lignes.append(Json{{"projet_id", "p-1"}, {"version", 7}, {"contenu", "{}"}, {"numeros", nullptr}});
         const QList<VersionEnLigne> v = valeur(attendre(b.client->versions(projet, 3)));
         ASSERT_EQ(v.size(), 2);  // 7's content is no object
         EXPECT_EQ(v[0].version, 4);
         EXPECT_EQ(v[1].version, 5);
         EXPECT_EQ(v[1].numeros, (QHash<QString, int>{{"q1", 5}}));
         EXPECT_TRUE(b.lignes().first().contains(QLatin1String("&version=gt.3&")));
       }},
      {"versions_sans_colonne_numeros",
       [&](Banc& b) {
         b.enLigne.sansNumeros();
         // A missing column is no conflict: the version is published without its numbers, and the
         // result tests false as for any normal publication.
         EXPECT_FALSE(valeur(attendre(b.client->publier(projet, 1, q, QHash<QString, int>{{"q1", 1}}))));
         const QList<VersionEnLigne> v = valeur(attendre(b.client->versions(projet)));
         ASSERT_EQ(v.size(), 1);
         EXPECT_FALSE(v[0].numeros);
         const QStringList l = b.lignes();
         // Each operation takes two requests, a first one with "numeros" that is refused and a
         // second without it.
         ASSERT_EQ(l.size(), 4);
         EXPECT_TRUE(l[0].contains(QLatin1String("\"numeros\"")));
         EXPECT_FALSE(l[1].contains(QLatin1String("\"numeros\"")));
         EXPECT_TRUE(l[3].startsWith(QLatin1String("GET versions_questionnaire?select=version,contenu&")));
       }},
      {"publier_un_numero_tenu_avec_le_meme_questionnaire",
       [&](Banc& b) {
         // The server's copy has its keys in another order: the same questionnaire.
         Json renverse = Json::object();
         // Walks the keys backwards to build the same object in reverse order. A comparison of the
         // dumped texts would call the two different.
         for (auto it = q.crbegin(); it != q.crend(); ++it) renverse[it.key()] = it.value();
         b.enLigne.poserVersion(projet, 3, renverse);
         // False means that number 3 now holds this questionnaire, whether it was just inserted or
         // was already there. Publishing again after a lost answer therefore does no harm.
         EXPECT_FALSE(valeur(attendre(b.client->publier(projet, 3, q, std::nullopt))));
         EXPECT_EQ(b.enLigne.versions().lignes.size(), 1);
         // To compare, the client reads the held version back through the "after" filter: for
         // number 3 it asks for what follows 2.
         EXPECT_TRUE(b.lignes().last().contains(QLatin1String("version=gt.2&")));
       }},
      {"publier_un_numero_tenu_avec_un_autre_questionnaire",
       [&](Banc& b) {
         const Json autre = questionnaireJson("Enquête", "Quel âge avez-vous ?");
         b.enLigne.poserVersion(projet, 3, autre);
         // True reports the conflict: the number is held by a different questionnaire. The
         // server's copy stays as it was, as the next line checks.
         EXPECT_TRUE(valeur(attendre(b.client->publier(projet, 3, q, std::nullopt))));
         EXPECT_EQ(b.enLigne.versions().lignes[0].at("contenu"), autre);
       }},
      {"un_tampon_perime_n_ecrit_rien",
       [&](Banc& b) {
         const QString vu = b.enLigne.poserBrouillon(projet, q);
         // This second write moves the stamp on, so `vu` now describes a state that no longer
         // exists.
         const QString apres = b.enLigne.poserBrouillon(projet, questionnaireJson("Autre"));
         // The PATCH filtered on the old stamp matches no row. The client returns an empty result
         // rather than an error, so the caller must test the value to learn that nothing was
         // written.
         EXPECT_FALSE(valeur(attendre(b.client->envoyerBrouillon(projet, q, vu, false))));
         EXPECT_EQ(b.enLigne.tamponBrouillon(projet), apres);
         EXPECT_EQ(b.enLigne.brouillons().lignes[0].at("contenu"), questionnaireJson("Autre"));
       }},
      {"remplacer_ecrase_malgre_le_tampon",
       [&](Banc& b) {
         b.enLigne.poserBrouillon(projet, questionnaireJson("Autre"));
         // The stamp passed here is stale on purpose: with the last argument true it is ignored
         // and the draft is overwritten.
         const std::optional<QString> t =
             valeur(attendre(b.client->envoyerBrouillon(projet, q, QStringLiteral("2000-01-01T00:00:00+00:00"), true)));
         ASSERT_TRUE(t);
         EXPECT_EQ(*t, b.enLigne.tamponBrouillon(projet));
         EXPECT_EQ(b.enLigne.brouillons().lignes[0].at("contenu"), q);
       }},
      {"remplacer_cree_le_brouillon_absent",
       [&](Banc& b) {
         const std::optional<QString> t = valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, true)));
         ASSERT_TRUE(t);
         EXPECT_EQ(*t, b.enLigne.tamponBrouillon(projet));
         const QStringList l = b.lignes();
         // The PATCH comes first and finds no row to change, so a POST creates the draft. The
         // caller needn't know whether one exists.
         ASSERT_EQ(l.size(), 2);
         EXPECT_TRUE(l[0].startsWith(QLatin1String("PATCH"))) << l[0].toStdString();
         EXPECT_TRUE(l[1].startsWith(QLatin1String("POST"))) << l[1].toStdString();
       }},
      {"creation_concurrente_du_brouillon",
       [&](Banc& b) {
         b.enLigne.poserBrouillon(projet, questionnaireJson("Autre"));
         // Sending no stamp claims that no draft exists yet. Here one does, so the insertion is
         // refused; the client turns that into an empty result and leaves the other draft alone.
         EXPECT_FALSE(valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, false))));
         EXPECT_EQ(b.enLigne.brouillons().lignes[0].at("contenu"), questionnaireJson("Autre"));
       }},
      {"sans_table_des_brouillons",
       [&](Banc& b) {
         // On a backend without the table, reading gives no draft, and the three ways of sending
         // all give an empty result, never an error.
         b.enLigne.sansBrouillons();
         EXPECT_FALSE(valeur(attendre(b.client->brouillon(projet))));
         EXPECT_FALSE(valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, false))));
         EXPECT_FALSE(valeur(attendre(b.client->envoyerBrouillon(projet, q, QStringLiteral("x"), false))));
         EXPECT_FALSE(valeur(attendre(b.client->envoyerBrouillon(projet, q, std::nullopt, true))));
       }},
      {"brouillon_illisible_aucun",
       [&](Banc& b) {
         // Neither field has the expected type: the content is a string and the stamp a number.
         // The row counts as no draft.
         b.enLigne.brouillons().lignes.append(Json{{"projet_id", "p-1"}, {"contenu", "texte"}, {"modifie_le", 1}});
         EXPECT_FALSE(valeur(attendre(b.client->brouillon(projet))));
       }},
      {"liens_personnels_crees_lus_renouveles",
       [](Banc& b) {
         // One label and a count of 1 make two links, "Yao" and an unnamed one. The second call,
         // with a count of 0, adds only its named link, hence three in all.
         valeur(attendre(b.client->creerLiensPersonnels(projet, {QStringLiteral("Yao")}, 1)));
         // Moves the clock so that the second call's link has a later creation time. "Awa" then
         // comes last although it sorts before "Yao", which shows that creation goes before the
         // label.
         b.backend.horloge += 5000;
         valeur(attendre(b.client->creerLiensPersonnels(projet, {QStringLiteral("Awa")}, 0)));
         b.enLigne.liensUniques().lignes[0]["utilise_le"] = b.backend.horloge;
         QList<LienPersonnel> l = valeur(attendre(b.client->liensPersonnels(projet)));
         ASSERT_EQ(l.size(), 3);
         // Creation first, then label: the unnamed link (null label) of the first call last of it.
         EXPECT_EQ(l[0].libelle, "Yao");
         EXPECT_TRUE(l[0].utiliseLe);
         EXPECT_EQ(l[1].libelle, "");
         EXPECT_FALSE(l[1].utiliseLe);
         EXPECT_EQ(l[2].libelle, "Awa");
         valeur(attendre(b.client->renouvelerLienPersonnel(l[0].jeton)));
         const QList<LienPersonnel> apres = valeur(attendre(b.client->liensPersonnels(projet)));
         // The renewed link keeps its place in the list, but it has a new token and its mark of
         // use is cleared.
         EXPECT_NE(apres[0].jeton, l[0].jeton);
         EXPECT_FALSE(apres[0].utiliseLe);
         const auto inconnu = attendre(b.client->renouvelerLienPersonnel(QStringLiteral("perdu")));
         ASSERT_TRUE(inconnu.erreur);
         EXPECT_EQ(inconnu.erreur->genre(), GenreErreur::introuvable);
       }},
  };
  for (const Cas& c : cas) {
    // Adds the case's name to each failure message, since the checks inside the lambdas don't say
    // which case is playing.
    SCOPED_TRACE(c.nom);
    Banc b;
    c.jouer(b);
  }
}

TEST_F(EnLigne, QuatreCodesPrisEchouentSansMessage) {
  // Every draw gives "aaaa-aaaa", another project's code.
  Banc b(octets({0}));
  b.enLigne.prendreCode(QStringLiteral("aaaa-aaaa"));
  // After each refused insertion the client reads the project's link, to tell "this project
  // already has one" from "another project holds this code". Finding none, it draws again, and it
  // gives up after four tries.
  const auto issue = attendre(b.client->creerLien(projet, 1));
  ASSERT_TRUE(issue.erreur);
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::autre);
  EXPECT_TRUE(issue.erreur->message().isEmpty());
  // The space after "liens" in the pattern keeps requests to other tables, such as liens_uniques,
  // out of the count.
  EXPECT_EQ(b.lignes().filter(QRegularExpression("^POST liens ")).size(), 4);
  EXPECT_EQ(b.lignes().filter(QRegularExpression("^GET liens")).size(), 4);
  EXPECT_EQ(b.enLigne.liens().lignes.size(), 1);

  // A taken code, then a free one: the link comes at the second try.
  Banc c(octets({0, 0, 0, 0, 0, 0, 0, 0, 1}));
  c.enLigne.prendreCode(QStringLiteral("aaaa-aaaa"));
  EXPECT_EQ(valeur(attendre(c.client->creerLien(projet, 1))).code, "bbbb-bbbb");
}

TEST_F(EnLigne, LesAutresEchecsPassentEtSansSessionRienNePart) {
  Banc b;
  // Set after the constructor has signed in, and limited to the table paths, so the session stays
  // valid and only the table requests are refused.
  b.backend.intercepter = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin.startsWith(QLatin1String("/rest/v1/"))) return banc::BackendFactice::refus(403, "42501", "refusé");
    return std::nullopt;
  };
  const auto refus = attendre(b.client->publier(projet, 1, questionnaireJson(), std::nullopt));
  ASSERT_TRUE(refus.erreur);
  EXPECT_EQ(refus.erreur->genre(), GenreErreur::refuse);
  // A single request shows that this refusal isn't taken for a missing "numeros" column or a
  // number already held; either would have led to a second one.
  EXPECT_EQ(b.lignes().size(), 1);
  const auto brouillon = attendre(b.client->envoyerBrouillon(projet, questionnaireJson(), std::nullopt, false));
  ASSERT_TRUE(brouillon.erreur);
  EXPECT_EQ(brouillon.erreur->genre(), GenreErreur::refuse);

  // This account never signs in. The operation must end with sessionFinie before anything is sent,
  // which the unchanged mark confirms for all paths.
  banc::CompteFactice sansSession(b.backend);
  CollecteEnLigneSupabase client(sansSession.compte());
  const qsizetype m = b.marque();
  const auto issue = attendre(client.etat(projet));
  ASSERT_TRUE(issue.erreur);
  EXPECT_EQ(issue.erreur->genre(), GenreErreur::sessionFinie);
  EXPECT_EQ(b.marque(), m);
}

TEST(CodesEnLigne, DixMilleCodesCouvrentLAlphabetSansCaracteresAmbigus) {
  // The system's source: no server is needed to draw codes.
  banc::BackendFactice backend;
  banc::CompteFactice compte(backend);
  CollecteEnLigneSupabase client(compte.compte());
  const QString alphabet = QString::fromLatin1(collecte_en_ligne::alphabetCode);
  ASSERT_EQ(alphabet.size(), 31);
  const QRegularExpression forme(QStringLiteral("^[%1]{4}-[%1]{4}$").arg(alphabet));
  QSet<QChar> vus;
  // Ten thousand codes hold 80,000 characters, about 2,580 for each of the 31 letters, so one
  // missing from a fair draw is practically impossible.
  for (int i = 0; i < 10'000; ++i) {
    const QString c = client.code();
    ASSERT_TRUE(forme.match(c).hasMatch()) << c.toStdString();
    for (QChar x : c) vus.insert(x);
  }
  vus.remove(QLatin1Char('-'));
  EXPECT_EQ(vus.size(), 31);
  for (QChar interdit : QStringLiteral("ilo01")) EXPECT_FALSE(vus.contains(interdit)) << interdit.toLatin1();

  // Bytes of 248 and more are drawn again; 247 is the last kept (247 mod 31 = 30).
  CollecteEnLigneSupabase scripte(compte.compte(), octets({255, 248, 247, 31, 62, 249, 0, 30, 1, 2, 3}));
  EXPECT_EQ(scripte.code(), QStringLiteral("9aaa-9bcd"));
}

TEST(LecturesEnLigne, LesLignesSontLuesSansEchec) {
  using namespace collecte_en_ligne;
  EXPECT_FALSE(lireLien(Json::array()));
  // A field of the wrong type falls back to its default instead of losing the link; only the
  // numeric code is turned into text.
  EXPECT_EQ(*lireLien(Json{{"code", 12}, {"version", "3"}, {"zones", "[]"}}), (LienEnLigne{.code = "12"}));
  // A version is stricter than a link: without a numeric version and an object as content there is
  // nothing to use, so the whole row is dropped.
  EXPECT_FALSE(lireVersion(Json{{"version", "3"}, {"contenu", Json::object()}}));
  EXPECT_FALSE(lireVersion(Json{{"version", 3}, {"contenu", Json::array()}}));
  const std::optional<VersionEnLigne> v =
      lireVersion(Json{{"version", 3.7}, {"contenu", Json::object()}, {"numeros", {{"a", 2.9}, {"b", "4"}}}});
  ASSERT_TRUE(v);
  EXPECT_EQ(v->version, 3);
  EXPECT_EQ(v->numeros, (QHash<QString, int>{{"a", 2}}));
  // Unusable numbers cost only the numbers: the version itself is still read, as the dereference
  // here requires.
  EXPECT_FALSE(lireVersion(Json{{"version", 3}, {"contenu", Json::object()}, {"numeros", Json::array()}})->numeros);
  // "hier" is no date, so the link counts as unused.
  EXPECT_EQ(lireLienPersonnel(Json{{"jeton", 5}, {"utilise_le", "hier"}}), (LienPersonnel{.jeton = "5"}));
  EXPECT_EQ(lireStatistiques(Json::array()), Statistiques{});
  const Statistiques s = lireStatistiques(Json{{"total", 9.9}, {"par_origine", {{"mobile", 4}, {"papier", "2"}}}});
  EXPECT_EQ(s.total, 9);
  EXPECT_EQ(s.parOrigine, (QMap<QString, qint64>{{"mobile", 4}}));
  EXPECT_EQ(s.enLigne(), 0);
  // terrain() is the total less the online answers, 9 - 0 = 9, and not the sum of the origins that
  // could be read, which is only 4.
  EXPECT_EQ(s.terrain(), 9);
  // The content is a proper object, but the stamp is a number: without a stamp to send back, the
  // row gives no draft.
  EXPECT_FALSE(lireBrouillon(Json::array({Json{{"contenu", Json::object()}, {"modifie_le", 3}}})));
  // Questionnaires from the server: none without a question, none on a type error.
  EXPECT_FALSE(questionnaireRecu(Json{{"sections", Json::array()}}));
  EXPECT_FALSE(questionnaireRecu(Json{{"sections", {{{"questions", {{{"id", "a"}, {"type", "nombre"}, {"minimum", "x"}}}}}}}}));
  // Checks the accepting side as well: a reader that refused everything would pass the two checks
  // above.
  EXPECT_TRUE(questionnaireRecu(questionnaireJson()));
}

TEST(ZonesGps, FormeJsonEtIdentifiants) {
  const ZoneGps z{.id = "z1", .nom = "Bouaké", .lat = 7.69, .lon = -5.03, .rayonM = 2500};
  EXPECT_EQ(z.versJson().dump(), R"({"id":"z1","nom":"Bouaké","lat":7.69,"lon":-5.03,"rayon_m":2500})");
  ZoneGps avec = z;
  avec.quota = 0;
  // A quota of 0 is a value and must be written; only an unset quota leaves the key out.
  EXPECT_EQ(avec.versJson().dump(), R"({"id":"z1","nom":"Bouaké","lat":7.69,"lon":-5.03,"rayon_m":2500,"quota":0})");
  EXPECT_EQ(ZoneGps::depuisJson(avec.versJson()), avec);
  // The radius is required: a position alone makes no zone. The next line shows that an absent id
  // and a null name are accepted.
  EXPECT_FALSE(ZoneGps::depuisJson(Json{{"lat", 1}, {"lon", 2}}));
  EXPECT_EQ(ZoneGps::depuisJson(Json{{"lat", 1}, {"lon", 2}, {"rayon_m", 2.5}, {"nom", nullptr}})->rayonM, 3);

  const QString id = ZoneGps::nouvelId();
  ASSERT_TRUE(id.startsWith(QLatin1Char('z')));
  bool ok = false;
  // After the "z", the id is a time in microseconds written in base 36.
  const qint64 us = id.mid(1).toLongLong(&ok, 36);
  ASSERT_TRUE(ok);
  // Checked apart because toLongLong reads upper and lower case letters alike in base 36.
  EXPECT_EQ(id, id.toLower());
  // This relies on the clock of the machine that runs the test being set past that date.
  EXPECT_GT(us, 1'767'225'600'000'000);  // after 2026-01-01
}

TEST(LienEnLigneAdresses, AdresseCourteEtLienPersonnel) {
  const LienEnLigne l{.code = "abcd-efgh"};
  EXPECT_TRUE(l.adresse().startsWith(QLatin1String("https://")));
  EXPECT_TRUE(l.adresse().endsWith(QLatin1String("/r/abcd-efgh")));
  // The short form is the full address without its scheme, so the two can't drift apart.
  EXPECT_EQ(QStringLiteral("https://") + l.adresseCourte(), l.adresse());
  // Personal links have "/r/u/" where the project's link has "/r/", so a token and a code can't be
  // mistaken for each other.
  EXPECT_TRUE(LienEnLigne::adressePersonnelle(QStringLiteral("t0k")).endsWith(QLatin1String("/r/u/t0k")));
}

}  // namespace
}  // namespace tessamuro

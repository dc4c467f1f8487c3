// Personal links: the persons and number fields as typed, the CSV read back
// by Python's csv module, and the card on the stand-in backend (creating,
// renewing, copying, switching the public link off, saving the list) with
// what a member who may not change links sees.
#include "features/collecte/liens_personnels.h"

#include "design/alerte.h"
#include "design/bouton.h"
#include "design/champ.h"
#include "design/formulaire.h"
#include "design/indicateurs.h"
#include "en_ligne_essai.h"
#include "qt/attendre.h"
#include "qt/outils_documents.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::trouver;
using liens_personnels::champCsv;

// Semicolons and line breaks, a lone \r included, both separate labels. Each piece is trimmed and
// blank pieces are dropped, so "a;b\n   " gives two labels and "\n ; \n" gives none. Spaces inside
// a label stay, which keeps a telephone number in one piece.
TEST(LiensPersonnels, LibellesDuChampDesPersonnes) {
  const std::pair<const char*, QStringList> cas[] = {
      {"a;b\n   ", {"a", "b"}},
      {"  Awa Koné \r\n\r\n;; Moussa\rInès;", {"Awa Koné", "Moussa", "Inès"}},
      {"\n ; \n", {}},
      {"+225 07 07 07 07", {"+225 07 07 07 07"}},
  };
  for (const auto& [texte, attendus] : cas) EXPECT_EQ(liens_personnels::libelles(QString::fromUtf8(texte)), attendus);
  // The list stops at 2000 labels and keeps the first ones: of 0 to 2004, the last one kept is
  // 1999 because the numbering starts at zero.
  QStringList beaucoup;
  for (int i = 0; i < 2005; ++i) beaucoup << QString::number(i);
  const QStringList gardes = liens_personnels::libelles(beaucoup.join(u'\n'));
  ASSERT_EQ(gardes.size(), 2000);
  EXPECT_EQ(gardes.last(), QStringLiteral("1999"));
}

// The whole text, once trimmed, must be an integer, otherwise the result is 0: "3.5" and "2 000"
// are not cut down to 3 or 2. A negative number comes back as it is here; bringing it into range
// happens later, when the card builds its request.
TEST(LiensPersonnels, NombreDeLiensSansNom) {
  const std::pair<const char*, qint64> cas[] = {{"5", 5},   {" 12 ", 12}, {"-3", -3}, {"+4", 4},
                                                {"abc", 0}, {"", 0},      {"3.5", 0}, {"2 000", 0}};
  for (const auto& [texte, n] : cas) EXPECT_EQ(liens_personnels::nombre(QString::fromUtf8(texte)), n) << texte;
}

// Each field is quoted and inner quotes are doubled. A leading =, @, +, -, tab or carriage return
// also gets an apostrophe in front, so that a spreadsheet shows text instead of computing it. The
// exception is decided on the whole text, not on its first character: "-12.5" stays as typed while
// "-rien" is prefixed.
TEST(LiensPersonnels, ChampsCsvDesamorces) {
  const std::pair<const char*, const char*> cas[] = {
      {"Awa", "\"Awa\""},
      {"=1+1", "\"'=1+1\""},
      {"@SOMME(A1)", "\"'@SOMME(A1)\""},
      {"-rien", "\"'-rien\""},
      {"+cmd|' /C calc'!A0", "\"'+cmd|' /C calc'!A0\""},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      // What a telephone number holds cannot be a formula: kept as typed.
      {"+225 07 07 07 07", "\"+225 07 07 07 07\""},
      {"-12.5", "\"-12.5\""},
      {"+(33) 1-23", "\"+(33) 1-23\""},
      {"Dit \"le Sage\"", "\"Dit \"\"le Sage\"\"\""},
      {"", "\"\""},
  };
  for (const auto& [texte, champ] : cas)
    EXPECT_EQ(champCsv(QString::fromUtf8(texte)), QString::fromUtf8(champ)) << texte;
}

// The rows Python's csv module reads in the file, each as its list of fields.
QList<QStringList> lireEnPython(const QByteArray& octets) {
  QTemporaryDir dossier;
  const QString chemin = dossier.filePath(QStringLiteral("liens.csv"));
  QFile f(chemin);
  // The empty list given here fails the callers' check on the number of rows.
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(octets);
  // Python opens the file by its path, so the bytes must be flushed to disk before it starts.
  f.close();
  // utf-8-sig drops the byte order mark, which would otherwise stick to the first heading and stop
  // its opening quote from being read as one. newline='' leaves the CR LF to the csv module.
  // json.dumps escapes non-ASCII characters by default, so accents survive whatever encoding
  // Python's output uses.
  const QString sortie = essais::executer(
      QStringLiteral("python3"), {QStringLiteral("-c"),
                                  QStringLiteral("import csv, json, sys\n"
                                                 "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                                 "    print(json.dumps(list(csv.reader(f, delimiter=';'))))"),
                                  chemin});
  QList<QStringList> r;
  for (const Json& ligne : Json::parse(sortie.toStdString(), nullptr, false)) {
    QStringList champs;
    for (const Json& c : ligne) champs << QString::fromStdString(c.get<std::string>());
    r << champs;
  }
  return r;
}

TEST(LiensPersonnels, CsvLuParPython) {
  // Headings and statuses follow the language in force when csv() runs, so it is set before the
  // bytes are made.
  essais::Langue francais(QLocale::French);
  // One link for each delicate case: quotes in the name, no name but already used, a name that
  // looks like a formula, and a telephone number.
  const QList<LienPersonnel> liens{
      {QStringLiteral("j1"), QStringLiteral("Dit \"le Sage\""), std::nullopt},
      {QStringLiteral("j2"), QString(), QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC)},
      {QStringLiteral("j3"), QStringLiteral("=1+1"), std::nullopt},
      {QStringLiteral("j4"), QStringLiteral("+225 07 07 07 07"), std::nullopt},
  };
  const QByteArray octets = liens_personnels::csv(liens);
  EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(octets.endsWith("\r\n"));
  // Splitting on LF alone leaves the CR at the end of each piece, where the loop can check it. No
  // name here holds a line break, so one line is one record. The mid(3) skips the three bytes of
  // the byte order mark.
  const QList<QByteArray> lignes = octets.mid(3).split('\n');
  ASSERT_EQ(lignes.size(), 6);  // five lines, then nothing after the last CR LF
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lignes[i].endsWith('\r')) << i;
  EXPECT_TRUE(lignes[5].isEmpty());

  const QList<QStringList> lu = lireEnPython(octets);
  ASSERT_EQ(lu.size(), 5);
  for (const QStringList& l : lu) EXPECT_EQ(l.size(), 3);
  EXPECT_EQ(lu[0], (QStringList{"Personne", "Lien", "État"}));
  EXPECT_EQ(lu[1], (QStringList{"Dit \"le Sage\"", LienEnLigne::adressePersonnelle("j1"), "en attente"}));
  // A link without a name gives an empty field, not the "(sans nom)" that the card displays.
  EXPECT_EQ(lu[2], (QStringList{"", LienEnLigne::adressePersonnelle("j2"), "utilisé"}));
  // The apostrophe is part of the data, not CSV quoting, so a reader gets it back.
  EXPECT_EQ(lu[3][0], QStringLiteral("'=1+1"));
  EXPECT_EQ(lu[4][0], QStringLiteral("+225 07 07 07 07"));
  EXPECT_TRUE(lu[1][1].startsWith(QLatin1String("https://")));
  EXPECT_TRUE(lu[1][1].endsWith(QLatin1String("/r/u/j1")));

  essais::Langue anglais(QLocale::English);
  const QList<QStringList> en = lireEnPython(liens_personnels::csv(liens));
  ASSERT_EQ(en.size(), 5);
  EXPECT_EQ(en[0], (QStringList{"Person", "Link", "Status"}));
  EXPECT_EQ(en[1][2], QStringLiteral("waiting"));
  EXPECT_EQ(en[2][2], QStringLiteral("used"));
  EXPECT_EQ(liens_personnels::nomFichier(QStringLiteral("Ménages")), QStringLiteral("Ménages - Personal links.csv"));
}

// --- The card on the stand-in ------------------------------------------------------------------

class Personnels : public essais::EssaiEnLigne {
 protected:
  void SetUp() override {
    EssaiEnLigne::SetUp();
    inscrire();
    poserLien(1);
  }

  // Signs in as the given account and returns the card once its first list has arrived. The right
  // to change links is passed by the test, not worked out from the account. The card receives a
  // plain pointer into poste_, and a second call replaces poste_, so a card from an earlier call
  // must not be used after that.
  std::unique_ptr<CarteLiensPersonnels> carte(const QString& email, bool peutRegler) {
    poste_ = banc_.poste(email);
    LienEnLigne lien;
    lien.code = QStringLiteral("ab2c-9xyz");
    lien.version = 1;
    lien.ouvert = true;
    auto c = std::make_unique<CarteLiensPersonnels>(
        CarteLiensPersonnels::Entrees{.collecte = poste_->collecte.get(),
                                      .appareil = &appareil_,
                                      .projetId = projet,
                                      .nomProjet = nomProjet,
                                      .lien = lien,
                                      .peutRegler = peutRegler,
                                      .recharger = [this] { ++rechargements_; }});
    c->resize(700, 900);
    c->show();
    lue(*c);
    return c;
  }
  // Both conditions are needed: the list is missing until the first reading ends, but during a
  // later operation the old list is still there and only occupe() tells that work is going on.
  static bool lue(CarteLiensPersonnels& c) {
    const bool ok = banc::attendreQue([&] { return c.liens().has_value() && !c.occupe(); });
    essais::attendre();
    return ok;
  }
  // A link as the server holds it.
  void poserPersonnel(const char* jeton, const char* libelle, bool utilise = false) {
    banc_.enLigne.liensUniques().lignes.append(Json{{"projet_id", json_souple::utf8(projet)},
                                                    {"jeton", jeton},
                                                    {"libelle", libelle ? Json(libelle) : Json()},
                                                    {"utilise_le", utilise ? Json(banc_.backend.horloge) : Json()},
                                                    {"cree_le", banc_.backend.horloge++}});
  }
  // What the card sent to create links: the labels and the number.
  std::pair<QStringList, qint64> demande() const {
    // Requests pile up during a test, so only the last one is looked at. The -1 tells a missing
    // p_nombre apart from a real 0.
    const QList<banc::RequeteRecue> r = requetes(QStringLiteral("/rest/v1/rpc/creer_liens_uniques"));
    if (r.isEmpty()) return {};
    const Json corps = r.last().json();
    return {json_souple::textes(corps, "p_libelles"), json_souple::entier(corps, "p_nombre", -1)};
  }
  static QString message(const CarteLiensPersonnels& c) { return c.message() ? c.message()->texte : QString(); }

  // Counts the card's calls to recharger. Nothing is really reloaded, so a test that needs a fresh
  // link must give it through setLien().
  int rechargements_ = 0;
};

TEST_F(Personnels, CreerDesLiensAnnonceLeurNombre) {
  struct Cas {
    const char* personnes;
    const char* nombre;
    QStringList libelles;
    qint64 sansNom;
    const char* annonce;
  };
  // The number announced is the labels plus the unnamed links: 3 names and "2" give 5. The unnamed
  // count is held between 0 and 2000, so 9999 with one name announces 2001, and -4 with one name
  // announces 1.
  const Cas cas[] = {
      {"a;b\n   ", "", {"a", "b"}, 0, "2 lien(s) personnel(s) créé(s)."},
      {"", "5", {}, 5, "5 lien(s) personnel(s) créé(s)."},
      {"Awa\nMoussa\nInès", "2", {"Awa", "Moussa", "Inès"}, 2, "5 lien(s) personnel(s) créé(s)."},
      {"x", "9999", {"x"}, 2000, "2001 lien(s) personnel(s) créé(s)."},
      {"y", "-4", {"y"}, 0, "1 lien(s) personnel(s) créé(s)."},
  };
  auto c = carte(gestionnaire, true);
  for (const Cas& k : cas) {
    SCOPED_TRACE(k.personnes);
    // Past 2000 the server is not asked to make them: only the request counts.
    banc_.panne = [grand = k.sansNom == 2000](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
      // The reply holds no link at all, yet 2001 is still expected in the message: the
      // announcement counts what was asked for, not what came back.
      if (grand && r.chemin.endsWith(QLatin1String("rpc/creer_liens_uniques"))) return banc::json(200, Json::array());
      return std::nullopt;
    };
    essais::taper(trouver<TmChamp>(*c, "personnels-cibles"), QString::fromUtf8(k.personnes));
    essais::taper(trouver<TmChamp>(*c, "personnels-nombre"), QString::fromUtf8(k.nombre));
    trouver<TmBouton>(*c, "personnels-creer")->click();
    // The card must be busy as soon as the click returns. Otherwise lue() could end at once on the
    // list already loaded, before the creation had run.
    EXPECT_TRUE(c->occupe());
    ASSERT_TRUE(lue(*c));
    EXPECT_EQ(demande(), std::make_pair(k.libelles, k.sansNom));
    EXPECT_EQ(message(*c), QString::fromUtf8(k.annonce));
    EXPECT_TRUE(c->personnes()->texte().isEmpty());
    EXPECT_TRUE(c->nombre()->texte().isEmpty());
  }
  // The list is the server's after each creation.
  EXPECT_EQ(c->liens()->size(), banc_.enLigne.liensUniques().lignes.size());
}

// "cinq" reads as 0 and no person is named, so there is nothing to create. The card warns without
// calling the server and leaves the text in place for correction.
TEST_F(Personnels, DesLettresSansPersonneAvertissentEtNEnvoientRien) {
  auto c = carte(proprietaire, true);
  essais::taper(trouver<TmChamp>(*c, "personnels-nombre"), QStringLiteral("cinq"));
  trouver<TmBouton>(*c, "personnels-creer")->click();
  essais::attendre();
  EXPECT_TRUE(requetes(QStringLiteral("/rest/v1/rpc/creer_liens_uniques")).isEmpty());
  ASSERT_TRUE(c->message());
  EXPECT_EQ(c->message()->genre, TmGenreAlerte::avertissement);
  EXPECT_EQ(message(*c), QStringLiteral("Indiquez des personnes ou un nombre de liens."));
  EXPECT_NE(trouver<TmAlerte>(*c, "personnels-message"), nullptr);
  EXPECT_EQ(c->nombre()->texte(), QStringLiteral("cinq"));
}

TEST_F(Personnels, LaListeEtSonCompte) {
  poserPersonnel("j-awa", "Awa");
  poserPersonnel("j-sans", nullptr, true);
  poserPersonnel("j-ines", "Inès");
  auto c = carte(lecteur, false);
  ASSERT_EQ(c->liens()->size(), 3);
  EXPECT_EQ(trouver<TmTexte>(*c, "personnels-compte")->texte(),
            QStringLiteral("3 lien(s) personnel(s), dont 1 déjà utilisé(s)."));
  QWidget* sans = trouver<QWidget>(*c, "personnel-j-sans");
  ASSERT_NE(sans, nullptr);
  const QStringList textes = essais::textesVisibles(*sans);
  EXPECT_EQ(textes.first(), QStringLiteral("(sans nom)"));
  EXPECT_TRUE(textes.contains(LienEnLigne::adressePersonnelle("j-sans").mid(8)));
  EXPECT_EQ(trouver<TmTexte>(*c, "etat-j-sans")->texte(), QStringLiteral("utilisé"));
  EXPECT_EQ(trouver<TmTexte>(*c, "etat-j-sans")->couleurTexte(), TmCouleur::primary);
  EXPECT_EQ(trouver<TmTexte>(*c, "etat-j-awa")->texte(), QStringLiteral("en attente"));
  EXPECT_EQ(trouver<TmBoutonIcone>(*c, "copier-j-sans")->nom(), QStringLiteral("Copier le lien de (sans nom)"));

  // Copying gives the full address; the message names the person.
  trouver<TmBoutonIcone>(*c, "copier-j-awa")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), LienEnLigne::adressePersonnelle("j-awa"));
  // French elides before the vowel: "d'Awa", but "de (sans nom)" above.
  EXPECT_EQ(message(*c), QStringLiteral("Lien d'Awa copié."));
  // The card stays the same; the message is worded when copier() runs, so it follows the new
  // language.
  essais::Langue anglais(QLocale::English);
  c->copier(c->liens()->at(0));
  EXPECT_EQ(message(*c), QStringLiteral("Awa's link copied."));
}

// The right is enforced twice: the controls that change links are not built, and the methods
// behind them refuse as well. Copying and the CSV remain because they change nothing on the
// server.
TEST_F(Personnels, CeuxQuiNeReglentPasNeChangentRien) {
  poserPersonnel("j-awa", "Awa");
  auto c = carte(enqueteur, false);
  EXPECT_EQ(trouver<TmInterrupteur>(*c, "seulement-personnels"), nullptr);
  EXPECT_EQ(trouver<TmChamp>(*c, "personnels-cibles"), nullptr);
  EXPECT_EQ(trouver<TmChamp>(*c, "personnels-nombre"), nullptr);
  EXPECT_EQ(trouver<TmBouton>(*c, "personnels-creer"), nullptr);
  EXPECT_EQ(trouver<TmBoutonIcone>(*c, "renouveler-j-awa"), nullptr);
  EXPECT_NE(trouver<TmBoutonIcone>(*c, "copier-j-awa"), nullptr);
  EXPECT_NE(trouver<TmBouton>(*c, "personnels-csv"), nullptr);
  // Called directly, since there is no button to click. This fails if the check is ever left to
  // the interface alone.
  essais::attendre(c->creer());
  essais::attendre(c->renouveler(c->liens()->at(0)));
  essais::attendre(c->seulementPersonnels(true));
  EXPECT_TRUE(requetes(QStringLiteral("/rest/v1/rpc/creer_liens_uniques")).isEmpty());
  EXPECT_TRUE(requetes(QStringLiteral("/rest/v1/rpc/renouveler_lien_unique")).isEmpty());
  // Reading the link is allowed, so only the method that would modify it is ruled out.
  for (const banc::RequeteRecue& r : requetes(QStringLiteral("/rest/v1/liens"))) EXPECT_NE(r.methode, "PATCH");
}

// The old token goes out in the request and the list then holds a new one under the same name.
// Rows are named after their token, so the old row must be gone and a new one present. The link
// was already used, which does not prevent renewal.
TEST_F(Personnels, RenouvelerDonneUnNouveauJeton) {
  poserPersonnel("j-awa", "Awa", true);
  auto c = carte(analyste, true);
  trouver<TmBoutonIcone>(*c, "renouveler-j-awa")->click();
  ASSERT_TRUE(lue(*c));
  EXPECT_EQ(
      json_souple::texte(requetes(QStringLiteral("/rest/v1/rpc/renouveler_lien_unique")).last().json(), "p_jeton"),
      QStringLiteral("j-awa"));
  ASSERT_EQ(c->liens()->size(), 1);
  EXPECT_NE(c->liens()->at(0).jeton, QStringLiteral("j-awa"));
  EXPECT_EQ(c->liens()->at(0).libelle, QStringLiteral("Awa"));
  EXPECT_EQ(trouver<QWidget>(*c, "personnel-j-awa"), nullptr);
  EXPECT_NE(trouver<QWidget>(*c, "personnel-" + c->liens()->at(0).jeton), nullptr);
  EXPECT_EQ(message(*c), QStringLiteral("Nouveau lien créé : l'ancien ne marche plus."));
}

TEST_F(Personnels, SeulementLesLiensPersonnelsFermeLeLienPublic) {
  auto c = carte(gestionnaire, true);
  auto* seul = trouver<TmInterrupteur>(*c, "seulement-personnels");
  ASSERT_NE(seul, nullptr);
  EXPECT_FALSE(seul->valeur());
  // The switch is the reverse of the stored column: turning it on writes lien_public as false.
  seul->activer();
  ASSERT_TRUE(lue(*c));
  // The body holds this single key, so the link's other settings are not overwritten.
  EXPECT_EQ(requetes(QStringLiteral("/rest/v1/liens")).last().json(), (Json{{"lien_public", false}}));
  // The fallback is true, so a missing column fails the check instead of passing for false.
  EXPECT_EQ(json_souple::booleen(*ligneLien(), "lien_public", true), false);
  EXPECT_EQ(rechargements_, 1);
  EXPECT_FALSE(c->message());
  // The screen gives the link read again: the switch follows it.
  LienEnLigne ferme;
  ferme.lienPublic = false;
  c->setLien(ferme, true);
  essais::attendre();
  EXPECT_TRUE(trouver<TmInterrupteur>(*c, "seulement-personnels")->valeur());
}

TEST_F(Personnels, UnEchecDitSaPhraseSansRelireLaListe) {
  poserPersonnel("j-awa", "Awa");
  auto c = carte(proprietaire, true);
  // Taken after the card's first reading, so any later growth would be a reading caused by a
  // failed action.
  const qsizetype lectures = requetes(QStringLiteral("/rest/v1/liens_uniques")).size();
  // Only the rpc calls fail. Reading the list would still work, so an unwanted reading would be
  // counted, not hidden by the failure.
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin.contains(QLatin1String("rpc/"))) return banc::BancEquipe::horsLigne();
    return std::nullopt;
  };
  essais::taper(trouver<TmChamp>(*c, "personnels-cibles"), QStringLiteral("Moussa"));
  essais::attendre(c->creer());
  essais::attendre();
  EXPECT_EQ(message(*c), QStringLiteral("Pas de connexion à internet."));
  EXPECT_EQ(c->message()->genre, TmGenreAlerte::erreur);
  // The field is emptied even though the creation failed.
  EXPECT_TRUE(c->personnes()->texte().isEmpty());
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin.contains(QLatin1String("rpc/"))) return banc::BackendFactice::refus(403, "42501", "interdit");
    return std::nullopt;
  };
  essais::attendre(c->renouveler(c->liens()->at(0)));
  // Being offline has its own sentence, while this refusal by the server gets the general one,
  // without its code or text.
  EXPECT_EQ(message(*c), QStringLiteral("Le serveur n'a pas pu faire ce qui était demandé. Réessayez dans un moment."));
  EXPECT_EQ(requetes(QStringLiteral("/rest/v1/liens_uniques")).size(), lectures);
  EXPECT_EQ(c->liens()->size(), 1);
}

TEST_F(Personnels, UneLectureEchoueeMontreUneListeVide) {
  poserPersonnel("j-awa", "Awa");
  // Must be in place before carte(), which already waits for the first reading.
  banc_.panne = [](const banc::RequeteRecue& r) -> std::optional<banc::ReponseScriptee> {
    if (r.chemin == QLatin1String("/rest/v1/liens_uniques")) return banc::BancEquipe::horsLigne();
    return std::nullopt;
  };
  auto c = carte(proprietaire, true);
  // A failed reading still sets the list, to an empty one. That is what lets lue() finish, and no
  // message is shown.
  ASSERT_TRUE(c->liens());
  EXPECT_TRUE(c->liens()->isEmpty());
  EXPECT_FALSE(c->message());
  // An empty list is never offered as CSV.
  EXPECT_EQ(trouver<TmBouton>(*c, "personnels-csv"), nullptr);
}

// Saving needs no right to change links, hence the reader's account.
TEST_F(Personnels, EnregistrerLaListe) {
  poserPersonnel("j-awa", "Awa");
  poserPersonnel("j-sans", nullptr);
  auto c = carte(lecteur, false);
  trouver<TmBouton>(*c, "personnels-csv")->click();
  // The save may end after the click returns, so the test waits for the file to reach the device.
  ASSERT_TRUE(banc::attendreQue([&] { return !appareil_.enregistres.isEmpty(); }));
  EXPECT_EQ(appareil_.enregistres[0].nom, QStringLiteral("Ménages - Liens personnels.csv"));
  EXPECT_EQ(appareil_.enregistres[0].octets, liens_personnels::csv(*c->liens()));
  const QList<QStringList> lu = lireEnPython(appareil_.enregistres[0].octets);
  ASSERT_EQ(lu.size(), 3);
  // Row 0 is the heading and row 1 is Awa, so row 2 is the link without a name.
  EXPECT_EQ(lu[2][0], QString());
  EXPECT_FALSE(c->message());
}

}  // namespace
}  // namespace tessamuro

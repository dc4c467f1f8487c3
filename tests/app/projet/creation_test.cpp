// Building a new project file: its header, tables, triggers and first rows,
// and every refusal.
#include "outils_projet.h"

#include "projet/format.h"
#include "projet/historique.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace tessamuro::essais {
namespace {

using Creation = DossierProjets;

// Reads the schema back from SQLite's own catalogue, one object kind at a time ("table", "index",
// "trigger" or "view"). The names come back sorted, so an expected list written as a literal has
// to be alphabetical.
QStringList noms(sqlite::Connexion& base, const QString& type) {
  QStringList n;
  // The name filter drops SQLite's internal objects, such as the sqlite_autoindex_ entries it
  // creates for primary keys. Without it the index list below would hold more than the indexes the
  // schema declares.
  auto r = base.preparer(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name"));
  r.lier(1, type);
  while (r.suivante()) n << r.texte(0);
  return n;
}

TEST_F(Creation, UnFichierNeufPorteSonEnteteSesTablesEtSesDeclencheurs) {
  const QString c = chemin(QStringLiteral("neuf.tessamuro"));
  {
    // The spaces around the name are deliberate: the row read back further down must be "Santé
    // 2025" without them. The enclosing block destroys the project object before the file is
    // examined, so the checks that follow read what reached the disk.
    FichierProjet f = FichierProjet::creer(c, QStringLiteral("  Santé 2025  "));
    EXPECT_FALSE(f.ferme());
    EXPECT_FALSE(f.chiffre());
    EXPECT_EQ(f.chemin(), c);
  }
  QFile fichier(c);
  ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
  EXPECT_EQ(fichier.read(100).mid(68, 4), QByteArray("TESS"));
  fichier.close();

  auto base = brut(c);
  EXPECT_EQ(base.valeur(QStringLiteral("PRAGMA application_id")).entier(), 1413829459);
  EXPECT_EQ(base.valeur(QStringLiteral("PRAGMA user_version")).entier(), 2);
  EXPECT_EQ(noms(base, QStringLiteral("table")).size(), 16);
  EXPECT_EQ(noms(base, QStringLiteral("index")),
            (QStringList{"codage_par_document", "element_par_genre", "historique_par_action",
                         "reponse_par_variable"}));
  const QStringList declencheurs = noms(base, QStringLiteral("trigger"));
  EXPECT_EQ(declencheurs.size(), 36);
  // Compared as sets because the catalogue gives the names sorted while the list in historique may
  // follow another order. A trigger added to the schema has to be added to that list too, and the
  // count above has to change with it.
  EXPECT_EQ(QSet<QString>(declencheurs.cbegin(), declencheurs.cend()),
            QSet<QString>(historique::nomsDeclencheurs().cbegin(), historique::nomsDeclencheurs().cend()));
  EXPECT_EQ(noms(base, QStringLiteral("view")), QStringList());

  // Every table is STRICT; reponse also has no rowid.
  auto tables = base.preparer(QStringLiteral(
      "SELECT name, strict, wr FROM pragma_table_list WHERE schema = 'main' AND name NOT LIKE 'sqlite_%'"));
  while (tables.suivante()) {
    EXPECT_EQ(tables.entier(1), 1) << tables.texte(0).toStdString();
    EXPECT_EQ(tables.entier(2), tables.texte(0) == QLatin1String("reponse") ? 1 : 0)
        << tables.texte(0).toStdString();
  }

  // group_concat checks the value and the row count together: a second row would give "1,1", and
  // an empty table would give null.
  EXPECT_EQ(base.valeur(QStringLiteral("SELECT group_concat(actif) FROM historique_etat")).texte(), "1");
  EXPECT_EQ(base.valeur(QStringLiteral("SELECT count(*) FROM historique_action")).entier(), 0);
  EXPECT_EQ(base.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse")).entier(), 0);
  EXPECT_EQ(base.valeur(QStringLiteral("SELECT group_concat(cle, ',') FROM (SELECT cle FROM projet ORDER BY cle)")).texte(),
            "cree_le,id,logiciel,modifie_le,nom,reponses_attendues");
  auto cle = [&](const char* k) {
    return base.valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = ?"), {k}).texte();
  };
  EXPECT_EQ(cle("nom"), "Santé 2025");
  // Both stamps must come from a single reading of the clock. Times carry microseconds, so two
  // separate readings could differ and break this equality.
  EXPECT_EQ(cle("cree_le"), cle("modifie_le"));
  EXPECT_EQ(cle("logiciel"), "0.2.0");
  EXPECT_EQ(cle("reponses_attendues"), "0");
  EXPECT_TRUE(fichier_projet::estIdentifiant(cle("id")));
  auto journal = base.preparer(QStringLiteral("SELECT action, detail, logiciel FROM journal"));
  // The journal must hold exactly one row. This assertion stops the test before columns are read
  // from a missing row, and the last check of the test refuses a second one.
  ASSERT_TRUE(journal.suivante());
  EXPECT_EQ(journal.texte(0), "projet_cree");
  EXPECT_EQ(journal.texte(1), "{\"nom\":\"Santé 2025\"}");
  EXPECT_EQ(journal.texte(2), "0.2.0");
  EXPECT_FALSE(journal.suivante());
}

// Pins the exact text of the statements, line breaks included, so a mere change of layout fails
// here. The 16 entries are statements, not tables: the last one creates an index, so this count is
// unrelated to the 16 tables found in a new file.
TEST_F(Creation, LeSchemaEcritUneColonneParLigne) {
  const QStringList& schema = format::schemaV1();
  // Asserted rather than expected, because the fixed positions read below, up to schema[15], need
  // all 16 entries.
  ASSERT_EQ(schema.size(), 16);
  EXPECT_EQ(schema[0], "CREATE TABLE projet (\n  cle TEXT NOT NULL PRIMARY KEY,\n  valeur TEXT NOT NULL\n) STRICT");
  EXPECT_TRUE(schema[5].endsWith(") STRICT, WITHOUT ROWID"));
  EXPECT_TRUE(schema[2].contains("CHECK (type IN ('texte', 'nombre', 'date', 'heure', 'choix_unique', "
                                 "'choix_multiple', 'echelle', 'classement', 'gps', 'audio', 'image', "
                                 "'signature'))"));
  EXPECT_EQ(schema[15], "CREATE INDEX codage_par_document ON codage (document_id)");
}

// One refused creation: the arguments given, then the reason and message expected. An id of
// nullopt means the caller supplies none, which leaves the blank name as the only fault of the
// first case.
struct Refus {
  const char* cas;
  QString nom;
  std::optional<QString> id;
  RaisonErreurProjet raison;
  QString message;
};

TEST_F(Creation, RefuseUnNomVideOuUnIdentifiantMalForme) {
  const Refus refus[] = {
      {"nom d'espaces", QStringLiteral("   "), std::nullopt, RaisonErreurProjet::valeurInvalide,
       QStringLiteral("Le nom du projet est vide.")},
      {"identifiant en majuscules", QStringLiteral("P"),
       QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), RaisonErreurProjet::valeurInvalide,
       QStringLiteral("L'identifiant du projet n'a pas la forme attendue.")},
      {"identifiant tronqué", QStringLiteral("P"), QStringLiteral("3f2504e0-4f89-41d3-9a0c"),
       RaisonErreurProjet::valeurInvalide,
       QStringLiteral("L'identifiant du projet n'a pas la forme attendue.")},
  };
  // The cases share one path, and each must leave it free. A file left by one case would be
  // reported there, and could also turn the next refusal into dejaPresent.
  for (const Refus& r : refus) {
    const QString c = chemin(QStringLiteral("refus.tessamuro"));
    const ErreurProjet e = erreurDe([&] { FichierProjet::creer(c, r.nom, r.id); });
    EXPECT_EQ(e.raison(), r.raison) << r.cas;
    EXPECT_EQ(e.message(), r.message) << r.cas;
    EXPECT_FALSE(QFile::exists(c)) << r.cas;
  }
}

TEST_F(Creation, UnIdentifiantDonneEnMinusculesEstGardeTelQuel) {
  // Version 1: any version is accepted as long as it is lower-case.
  const QString id = QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  FichierProjet f = FichierProjet::creer(chemin(QStringLiteral("id.tessamuro")), QStringLiteral("P"), id);
  EXPECT_EQ(f.base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'id'")).texte(), id);
}

TEST_F(Creation, NEcrasePasUnFichierExistant) {
  const QString c = chemin(QStringLiteral("existant.tessamuro"));
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("contenu d'origine");
  // Closing flushes QFile's buffer, so the content is on disk before the creation tries the path.
  // It also lets the same object be reopened for reading afterwards.
  f.close();
  const ErreurProjet e = erreurDe([&] { FichierProjet::creer(c, QStringLiteral("P")); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::dejaPresent);
  EXPECT_EQ(e.message(), QStringLiteral("Un fichier existe déjà : ") + c);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("contenu d'origine"));
}

TEST_F(Creation, UnEchecEnCoursDeRouteNeLaissePasDeFichier) {
  // A folder where SQLite wants its rollback journal makes the first write fail.
  const QString c = chemin(QStringLiteral("bloque.tessamuro"));
  // SQLite names its rollback journal after the database file with "-journal" added, so the folder
  // takes exactly that name.
  ASSERT_TRUE(QDir(dossier_.path()).mkdir(QStringLiteral("bloque.tessamuro-journal")));
  // The failure comes out as the SQLite error itself, not as an ErreurProjet: callers of creer
  // have both types to handle.
  EXPECT_THROW(FichierProjet::creer(c, QStringLiteral("P")), sqlite::ErreurSqlite);
  EXPECT_FALSE(QFile::exists(c));
}

TEST_F(Creation, LesIdentifiantsSontDesUuidVersion4) {
  // One at a time, and in batches around the size of one read of the source.
  QStringList ids = {fichier_projet::nouvelIdentifiant(), fichier_projet::nouvelIdentifiant()};
  // Zero must give an empty batch. The sizes 4095, 4096 and 4097 fall just below, on and just
  // above a boundary, where a refill could drop or repeat an identifier.
  for (const std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097}}) {
    const std::vector<std::string> lot = fichier_projet::nouveauxIdentifiants(n);
    ASSERT_EQ(lot.size(), n);
    for (const std::string& id : lot) ids << QString::fromStdString(id);
  }
  // Uniqueness is checked over the single identifiers and all the batches together, 12,291 in
  // total, so a repeat between two calls is caught as well as one inside a batch.
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
  for (const QString& id : ids) {
    ASSERT_TRUE(fichier_projet::estIdentifiant(id)) << id.toStdString();
    // Without its dashes an identifier has 32 hexadecimal digits. Digit 12 is the version, and
    // digit 16 starts with the variant bits 10, which leaves only 8, 9, a or b.
    const QString chiffres = QString(id).remove(QLatin1Char('-'));
    ASSERT_EQ(chiffres[12], QLatin1Char('4'));
    ASSERT_TRUE(QStringLiteral("89ab").contains(chiffres[16]));
  }
  // Every other digit takes its 16 values: the bytes are random, not a counter.
  QSet<QChar> vus;
  for (const QString& id : ids) vus.insert(id[35]);
  EXPECT_EQ(vus.size(), 16);
}

TEST_F(Creation, LesContraintesDesTablesRefusentLesValeursHorsListe) {
  FichierProjet f = FichierProjet::creer(chemin(QStringLiteral("c.tessamuro")), QStringLiteral("P"));
  auto& b = f.base();
  // These three rows are the parents that the refused codage row points to. With them in place,
  // its unit 'ligne' is what gets it refused, not a missing code or document.
  b.executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'texte', 0, 't')"));
  b.executer(QStringLiteral("INSERT INTO document (id, titre, genre, cree_le, modifie_le) VALUES ('d', 'D', 'texte', 't', 't')"));
  b.executer(QStringLiteral("INSERT INTO code (id, nom, position) VALUES ('c', 'C', 0)"));
  // The first three each use a word outside a column's list. The last has a valid type but puts
  // 'premier' in position, text that a STRICT table cannot convert to a number.
  const char* refusees[] = {
      "INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('w', 'q2', 'couleur', 0, 't')",
      "INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'fax', 't', 't')",
      "INSERT INTO codage (id, code_id, document_id, unite, debut, fin, cree_le) VALUES ('x', 'c', 'd', 'ligne', 0, 1, 't')",
      "INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('w', 'q2', 'texte', 'premier', 't')",
  };
  for (const char* sql : refusees) {
    EXPECT_THROW(b.executer(QString::fromUtf8(sql)), sqlite::ErreurSqlite) << sql;
  }
}

TEST_F(Creation, SupprimerUneVariableEmporteSesModalitesEtReponses) {
  FichierProjet f = FichierProjet::creer(chemin(QStringLiteral("c.tessamuro")), QStringLiteral("P"));
  auto& b = f.base();
  b.executer(QStringLiteral("INSERT INTO variable (id, nom, type, position, modifie_le) VALUES ('v', 'q1', 'choix_unique', 0, 't')"));
  b.executer(QStringLiteral("INSERT INTO modalite (variable_id, code, libelle, position) VALUES ('v', '1', 'Oui', 0)"));
  b.executer(QStringLiteral("INSERT INTO repondant (id, numero, origine, cree_le, modifie_le) VALUES ('r', 1, 'saisie', 't', 't')"));
  b.executer(QStringLiteral("INSERT INTO reponse (repondant_id, variable_id, valeur, modifie_le) VALUES ('r', 'v', '1', 't')"));
  b.executer(QStringLiteral("INSERT INTO piece_jointe (id, genre, nom_fichier, repondant_id, variable_id, contenu, cree_le) VALUES ('p', 'image', 'a.png', 'r', 'v', x'00', 't')"));
  // Only the variable is named; its choices and answers must follow from this one statement.
  // SQLite carries out foreign key actions only on a connection where they are enabled.
  b.executer(QStringLiteral("DELETE FROM variable WHERE id = 'v'"));
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM modalite")).entier(), 0);
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM reponse")).entier(), 0);
  // The attachment outlives its variable and only loses the link. The next check, that the
  // respondent is still 'r', shows that the null comes from a surviving row.
  EXPECT_TRUE(b.valeur(QStringLiteral("SELECT variable_id FROM piece_jointe")).estNul());
  EXPECT_EQ(b.valeur(QStringLiteral("SELECT repondant_id FROM piece_jointe")).texte(), "r");
}

TEST(Temps, UneSeuleLargeurPourQueLOrdreDuTexteSoitCeluiDuTemps) {
  static const QRegularExpression forme(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{6}Z$"));
  EXPECT_TRUE(forme.match(fichier_projet::maintenant()).hasMatch());
  // A whole second keeps its six zeros: otherwise "…05Z" would sort after "…05.1Z".
  EXPECT_EQ(fichier_projet::texteTemps(1'700'000'005'000'000), "2023-11-14T22:13:25.000000Z");
  EXPECT_LT(fichier_projet::texteTemps(1'700'000'005'000'000), fichier_projet::texteTemps(1'700'000'005'100'000));

  // Texts to read and the microseconds since 1970 expected, nullopt being a refusal. The result
  // has to be optional because -1 is a real instant, one microsecond before 1970. A short fraction
  // is padded on the right, so ".5" is 500,000; "+01:00" takes one hour off; a text with no zone
  // is read as UTC. Hour 24 at exactly midnight is the start of the next day, while hour 25 or 29
  // February 2023 is refused.
  const struct {
    const char* texte;
    std::optional<qint64> us;
  } lectures[] = {
      {"2023-11-14T22:13:25.000000Z", 1'700'000'005'000'000},
      {"2023-11-14T22:13:25Z", 1'700'000'005'000'000},
      {"2023-11-14T22:13:25.5Z", 1'700'000'005'500'000},
      {"2023-11-14T22:13:25.123Z", 1'700'000'005'123'000},
      {"2023-11-14T23:13:25.000001+01:00", 1'700'000'005'000'001},
      {"2023-11-14T22:13:25", 1'700'000'005'000'000},
      {"2023-02-30T00:00:00Z", std::nullopt},
      {"hier", std::nullopt},
      // The fixed form the program writes, read without the general pattern.
      {"1969-12-31T23:59:59.999999Z", -1},
      {"2024-02-29T12:00:00.000000Z", 1'709'208'000'000'000},
      {"0001-01-01T00:00:00.000000Z", -62'135'596'800'000'000},
      {"2023-11-14T24:00:00.000000Z", 1'700'006'400'000'000},
      {"2023-02-29T00:00:00.000000Z", std::nullopt},
      {"2023-13-01T00:00:00.000000Z", std::nullopt},
      {"2023-11-00T00:00:00.000000Z", std::nullopt},
      {"2023-11-14T25:00:00.000000Z", std::nullopt},
      {"2023-11-14T22:60:00.000000Z", std::nullopt},
      {"2023-11-14T22:13:25.00000aZ", std::nullopt},
      {"2023-11-14 22:13:25.000000Z", 1'700'000'005'000'000},
  };
  for (const auto& l : lectures)
    EXPECT_EQ(fichier_projet::microsecondes(QString::fromLatin1(l.texte)), l.us) << l.texte;
}

}  // namespace
}  // namespace tessamuro::essais

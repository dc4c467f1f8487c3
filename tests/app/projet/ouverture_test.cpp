// Opening a project file: every refusal with its message, passwords, the
// integrity cache, tampered schema objects and the migration of format 1.
#include "outils_projet.h"

#include "projet/historique.h"
#include "projet/memoire_projets.h"
#include "projet/variables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace tessamuro::essais {
namespace {

// Adds a raw byte writer to the project folder fixture. The cases alter files behind the program's
// back, either as bytes or through brut, which runs SQL on a file without the checks of
// FichierProjet::ouvrir, and then open them the normal way.
class Ouverture : public DossierProjets {
 protected:
  // The file is created or emptied first, so empty bytes leave a file of length zero. A failed
  // ASSERT here returns from this helper only: the calling test is marked failed but runs on. The
  // bytes reach the disk when f is destroyed on return.
  void ecrire(const QString& c, const QByteArray& octets) {
    QFile f(c);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
  }
};

TEST_F(Ouverture, ChaqueRefusPorteSaRaisonEtSonMessage) {
  const QString absent = chemin(QStringLiteral("absent.tessamuro"));
  const QString vide = chemin(QStringLiteral("vide.tessamuro"));
  ecrire(vide, {});
  const QString texte = chemin(QStringLiteral("texte.tessamuro"));
  // Neither these 100 letters nor the 2048 random bytes below carry a SQLite header, yet the
  // expected reasons differ: the letters are no project, while the random bytes count as
  // protected, since an encrypted file also looks like noise.
  ecrire(texte, QByteArray(100, 'a'));
  const QString hasard = chemin(QStringLiteral("hasard.tessamuro"));
  QByteArray octets(2048, 0);
  for (char& o : octets) o = char(QRandomGenerator::global()->bounded(256));
  // A plain SQLite file starts with "SQLite format 3", so fixing the first byte to another letter
  // keeps the random bytes from ever matching that header by chance.
  octets[0] = 'X';
  ecrire(hasard, octets);
  const QString autre = chemin(QStringLiteral("autre.sqlite"));
  brut(autre).executer(QStringLiteral("CREATE TABLE t (a)"));
  // The next files start as whole projects and each gets a single change, so the refusal can only
  // come from that change: a format number, a view, a trigger or an index.
  const QString format3 = nouveauProjet(QStringLiteral("f3"));
  brut(format3).executer(QStringLiteral("PRAGMA user_version = 3"));
  const QString format0 = nouveauProjet(QStringLiteral("f0"));
  brut(format0).executer(QStringLiteral("PRAGMA user_version = 0"));
  const QString vue = nouveauProjet(QStringLiteral("vue"));
  brut(vue).executer(QStringLiteral("CREATE VIEW espion AS SELECT * FROM projet"));
  const QString declencheur = nouveauProjet(QStringLiteral("declencheur"));
  brut(declencheur).executer(QStringLiteral(
      "CREATE TRIGGER piege AFTER INSERT ON reponse BEGIN DELETE FROM journal; END"));
  const QString index = nouveauProjet(QStringLiteral("index"));
  brut(index).executer(QStringLiteral("CREATE INDEX cache ON journal (action)"));
  const QString chiffre = chemin(QStringLiteral("chiffre.tessamuro"));
  chiffrerCopie(nouveauProjet(QStringLiteral("clair")), chiffre, QStringLiteral("bon mot de passe"));

  // Each row gives the path, the password passed to ouvrir, and the exact reason and message.
  // Format 0 counts as damage even though SQLite's own report is "ok", so the reason abime does
  // not imply a bad report.
  const struct {
    QString chemin;
    std::optional<QString> motDePasse;
    RaisonErreurProjet raison;
    QString message;
  } cas[] = {
      {absent, {}, RaisonErreurProjet::introuvable, "Fichier introuvable : " + absent},
      {vide, {}, RaisonErreurProjet::pasUnProjet, "Ce fichier n'est pas un projet Tessamuro : " + vide},
      {texte, {}, RaisonErreurProjet::pasUnProjet, "Ce fichier n'est pas un projet Tessamuro : " + texte},
      {hasard, {}, RaisonErreurProjet::protege, "Ce projet est protégé par un mot de passe : " + hasard},
      {autre, {}, RaisonErreurProjet::pasUnProjet, "Ce fichier n'est pas un projet Tessamuro : " + autre},
      {format3, {}, RaisonErreurProjet::versionPlusRecente,
       "Format 3, alors que ce logiciel lit jusqu'au format 2."},
      {format0, {}, RaisonErreurProjet::abime, "Contrôle d'intégrité : ok"},
      {vue, {}, RaisonErreurProjet::elementInconnu,
       "Ce fichier porte un élément que Tessamuro ne crée pas (view « espion ») : " + vue},
      {declencheur, {}, RaisonErreurProjet::elementInconnu,
       "Ce fichier porte un élément que Tessamuro ne crée pas (trigger « piege ») : " + declencheur},
      {index, {}, RaisonErreurProjet::elementInconnu,
       "Ce fichier porte un élément que Tessamuro ne crée pas (index « cache ») : " + index},
      {chiffre, {}, RaisonErreurProjet::protege, "Ce projet est protégé par un mot de passe : " + chiffre},
      {chiffre, QStringLiteral("mauvais"), RaisonErreurProjet::motDePasseFaux,
       "Ce mot de passe n'ouvre pas le projet : " + chiffre},
  };
  // Rows run in order, and the encrypted file appears twice: first with no password, which must
  // give protege, then with a wrong one, which must give motDePasseFaux. The first row holds only
  // while no password is retained for that path.
  for (const auto& c : cas) {
    const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(c.chemin, c.motDePasse); });
    EXPECT_EQ(e.raison(), c.raison) << c.chemin.toStdString();
    EXPECT_EQ(e.message(), c.message) << c.chemin.toStdString();
  }
  // The text form joins the name of the reason and the message, so renaming an enumerator changes
  // this string too.
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(format3); }).texte(),
            "ErreurProjet(versionPlusRecente) : Format 3, alors que ce logiciel lit jusqu'au format 2.");
}

TEST_F(Ouverture, UnFichierAbimeEstRefuseAvecLeRapportDeSQLite) {
  const QString c = nouveauProjet();
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  const qint64 taille = f.size();
  // The schema's records sit at the end of page 1.
  f.seek(4096 - 512);
  f.write(QByteArray(512, '\xff'));
  f.close();
  // Bytes 3584 to 4095 were overwritten in place. Had the length changed, the size check could
  // have refused the file with the same reason, and the test would no longer show that damaged
  // content is detected.
  ASSERT_EQ(QFileInfo(c).size(), taille);
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c); }).raison(), RaisonErreurProjet::abime);
}

// SQLite reads the missing end of a cut file as zeros, and its integrity
// check reads no record's payload: a file cut by a few bytes would open with
// a record silently changed. Its size must be its pages', plain or encrypted.
TEST_F(Ouverture, UnFichierCoupeOuAllongeEstRefuse) {
  const QString source = nouveauProjet(QStringLiteral("source"));
  {
    FichierProjet f = FichierProjet::ouvrir(source);
    // Forty memos of 200 characters hold 8000 characters of text, more than one 4096-byte page, so
    // the cuts below fall in a file with real content. The count of 40 is read back at the end of
    // the test. The enclosing block closes the project before it is copied.
    for (int i = 0; i < 40; ++i) f.definirMemo(QStringLiteral("code"), QString::number(i), QString(200, 'm'));
  }
  const QString mdp = QStringLiteral("mot de passe");
  // A change of one whole page keeps the length a multiple of 4096, so only the page count can
  // reveal it. The smaller changes break the multiple itself. Both kinds are tried on plain and on
  // encrypted copies.
  const struct {
    const char* nom;
    bool chiffre;
    qint64 ecart;  // bytes added (above 0) or cut (below)
  } cas[] = {
      {"plain -1", false, -1},       {"plain -2", false, -2},       {"plain -16", false, -16},
      {"plain -100", false, -100},   {"plain +1", false, 1},        {"plain +page", false, 4096},
      {"protected -1", true, -1},    {"protected -2", true, -2},    {"protected -16", true, -16},
      {"protected -100", true, -100}, {"protected +1", true, 1},    {"protected +page", true, 4096},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString fichier = chemin(QStringLiteral("coupe-%1.tessamuro").arg(n++));
    // Every case works on its own numbered copy, so neither the damage nor anything remembered for
    // a path carries over from one case to the next.
    if (c.chiffre) chiffrerCopie(source, fichier, mdp);
    else ASSERT_TRUE(QFile::copy(source, fichier));
    const qint64 taille = QFileInfo(fichier).size();
    {
      // The block closes the file before ouvrir reads it; otherwise the added bytes could still
      // sit in QFile's buffer and the file would look whole.
      QFile f(fichier);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      if (c.ecart < 0) ASSERT_TRUE(f.resize(taille + c.ecart));
      else ASSERT_TRUE(f.seek(taille) && f.write(QByteArray(c.ecart, '\0')) == c.ecart);
    }
    const std::optional<QString> motDePasse = c.chiffre ? std::optional(mdp) : std::nullopt;
    const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(fichier, motDePasse); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
    // Take a whole file of 20 pages, 81920 bytes. Cut by 1 it has 81919, which leaves 4095 modulo
    // 4096, so the first message applies. Lengthened by a page it has 86016, a clean multiple, so
    // the second message applies and gives 86016, 20 and 81920.
    const QString attendu =
        (taille + c.ecart) % 4096 != 0
            ? QStringLiteral("Taille du fichier : %1 octets, qui ne font pas un nombre entier de pages de 4096 octets.")
                  .arg(taille + c.ecart)
            : QStringLiteral("Taille du fichier : %1 octets, alors que ses %2 pages de 4096 octets en font %3.")
                  .arg(taille + c.ecart)
                  .arg(taille / 4096)
                  .arg(taille);
    EXPECT_EQ(e.message(), attendu);
  }
  // Whole files open; so does one in WAL mode, whose newest pages live beside it.
  EXPECT_EQ(FichierProjet::ouvrir(source).nom(), "source");
  const QString chiffre = chemin(QStringLiteral("entier.tessamuro"));
  chiffrerCopie(source, chiffre, mdp);
  EXPECT_EQ(FichierProjet::ouvrir(chiffre, mdp).nom(), "source");
  // WAL mode is recorded in the database file itself, so it still holds for the next opening,
  // after this temporary connection is gone.
  brut(source).executer(QStringLiteral("PRAGMA journal_mode = WAL"));
  EXPECT_EQ(FichierProjet::ouvrir(source).memos(QStringLiteral("code")).size(), 40);
}

// An index under a known name is checked for what it orders before the
// integrity check evaluates it: an expression that builds 20 MB per row for
// each of 600 answers is refused at once, not computed.
TEST_F(Ouverture, UnIndexConnuDeFormeEtrangereEstRefuseAvantLeControle) {
  const QString modele = nouveauProjet(QStringLiteral("modele"));
  {
    FichierProjet f = FichierProjet::ouvrir(modele);
    const Variable age = f.ajouterVariable(QStringLiteral("age"), QStringLiteral("nombre"), {}, {});
    // One transaction around the loop makes a single commit instead of separate ones for 600
    // respondents and their answers, which keeps the setup quick.
    f.transaction([&] {
      for (int i = 0; i < 600; ++i)
        f.definirReponses(f.ajouterRepondant({}, QStringLiteral("saisie")).id, age.id, {Json(i)});
    });
  }
  // The blob has 20,000,000 bytes plus rang, and its hexadecimal text is twice as long. Over 600
  // rows that makes 12 GB of blobs before the text is counted. The statement holds no single
  // quote, so it can be placed inside the quoted SQL literal below.
  const QString couteux =
      QStringLiteral("CREATE INDEX reponse_par_variable ON reponse (length(hex(zeroblob(20000000 + rang))))");
  const struct {
    const char* nom;
    QStringList instructions;
    const char* refuse;  // the index named in the refusal
  } cas[] = {
      // Written into the schema as a hostile tool would, without building it.
      {"costly expression",
       {"PRAGMA writable_schema = ON", "UPDATE sqlite_master SET sql = '" + couteux + "' WHERE name = 'reponse_par_variable'"},
       "reponse_par_variable"},
      {"partial", {"DROP INDEX reponse_par_variable", "CREATE INDEX reponse_par_variable ON reponse (variable_id) WHERE rang > 0"},
       "reponse_par_variable"},
      {"other column", {"DROP INDEX reponse_par_variable", "CREATE INDEX reponse_par_variable ON reponse (rang)"},
       "reponse_par_variable"},
      {"unique", {"DROP INDEX element_par_genre", "CREATE UNIQUE INDEX element_par_genre ON element (genre)"},
       "element_par_genre"},
      {"other table", {"DROP INDEX element_par_genre", "CREATE INDEX element_par_genre ON memo (texte)"},
       "element_par_genre"},
      {"other collation", {"DROP INDEX codage_par_document", "CREATE INDEX codage_par_document ON codage (document_id COLLATE NOCASE)"},
       "codage_par_document"},
  };
  int n = 0;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString fichier = chemin(QStringLiteral("index-%1.tessamuro").arg(n++));
    ASSERT_TRUE(QFile::copy(modele, fichier));
    {
      // All the statements of a case share one connection because writable_schema is a setting of
      // the connection: on a new one, the UPDATE of sqlite_master would be rejected. The block
      // then closes it before the project is opened.
      auto base = brut(fichier);
      for (const QString& instruction : c.instructions) base.executer(instruction);
    }
    const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(fichier); });
    // The name is one the program uses, but the refusal is the one given to an unknown element: an
    // index is recognised by its table, columns, collation, uniqueness and condition as well as by
    // its name.
    EXPECT_EQ(e.raison(), RaisonErreurProjet::elementInconnu);
    EXPECT_EQ(e.message(), QStringLiteral("Ce fichier porte un élément que Tessamuro ne crée pas (index « %1 ») : %2")
                               .arg(QLatin1String(c.refuse), fichier));
  }
}

// Tables the program reads must be there with at least their columns: a file
// that lacks them fails at opening, not later with raw SQLite errors.
TEST_F(Ouverture, LesTablesConnuesOntAuMoinsLeursColonnes) {
  // Statements run in order on a new project. A view in the place of memo is reported as the
  // missing table, not as an unknown view. An index that is absent counts as damage, whereas the
  // previous test has one of a foreign shape refused as an unknown element.
  const struct {
    const char* nom;
    QStringList instructions;
    const char* message;  // empty: the file opens and works
  } cas[] = {
      {"foreign projet", {"DROP TABLE projet", "CREATE TABLE projet (a TEXT, b TEXT)"},
       "La table « projet » n'a pas la colonne « cle »."},
      {"no memo", {"DROP TABLE memo"}, "La table « memo » manque."},
      {"no history state", {"DROP TABLE historique_etat"}, "La table « historique_etat » manque."},
      {"memo as a view", {"DROP TABLE memo", "CREATE VIEW memo AS SELECT 1 AS id"}, "La table « memo » manque."},
      {"other type", {"DROP TABLE memo",
                      "CREATE TABLE memo (id TEXT NOT NULL PRIMARY KEY, cible TEXT NOT NULL DEFAULT '', cible_id TEXT NOT "
                      "NULL DEFAULT '', texte INTEGER NOT NULL, auteur TEXT NOT NULL DEFAULT '', modifie_le TEXT NOT NULL)"},
       "La colonne « texte » de la table « memo » n'a pas la forme attendue."},
      {"stricter column", {"DROP TABLE variable",
                           "CREATE TABLE variable (id TEXT NOT NULL PRIMARY KEY, nom TEXT NOT NULL UNIQUE, libelle TEXT NOT "
                           "NULL DEFAULT '', type TEXT NOT NULL, unite TEXT NOT NULL DEFAULT '', question TEXT NOT NULL "
                           "DEFAULT '', position INTEGER NOT NULL, modifie_le TEXT NOT NULL, supprime_le TEXT NOT NULL)"},
       "La colonne « supprime_le » de la table « variable » n'a pas la forme attendue."},
      {"column it cannot fill", {"DROP TABLE memo",
                                 "CREATE TABLE memo (id TEXT NOT NULL PRIMARY KEY, cible TEXT NOT NULL DEFAULT '', cible_id "
                                 "TEXT NOT NULL DEFAULT '', texte TEXT NOT NULL, auteur TEXT NOT NULL DEFAULT '', modifie_le "
                                 "TEXT NOT NULL, exigee TEXT NOT NULL)"},
       "La table « memo » porte une colonne « exigee » que Tessamuro ne sait pas remplir."},
      {"generated column", {"ALTER TABLE memo ADD COLUMN calcul TEXT GENERATED ALWAYS AS (upper(texte)) VIRTUAL"},
       "La table « memo » porte une colonne « calcul » que Tessamuro ne sait pas remplir."},
      {"missing constraint", {"DROP TABLE repondant",
                              "CREATE TABLE repondant (id TEXT NOT NULL PRIMARY KEY, numero INTEGER NOT NULL, origine TEXT "
                              "NOT NULL, statut TEXT NOT NULL DEFAULT 'complet', consentement INTEGER, enqueteur TEXT NOT "
                              "NULL DEFAULT '', appareil TEXT NOT NULL DEFAULT '', debut TEXT, fin TEXT, latitude REAL, "
                              "longitude REAL, cree_le TEXT NOT NULL, modifie_le TEXT NOT NULL, supprime_le TEXT)"},
       "Il manque un index ou une contrainte à la table « repondant »."},
      // The table as the program makes it, without one of its indexes.
      {"missing index", {"DROP INDEX reponse_par_variable"},
       "Il manque un index ou une contrainte à la table « reponse »."},
      {"extra table", {"CREATE TABLE notes_a_part (x)"}, ""},
      {"extra nullable column", {"ALTER TABLE memo ADD COLUMN couleur TEXT"}, ""},
      {"extra column with a default", {"ALTER TABLE memo ADD COLUMN rang INTEGER NOT NULL DEFAULT 0"}, ""},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const QString fichier = nouveauProjet(QString::fromLatin1(c.nom));
    {
      auto base = brut(fichier);
      for (const QString& instruction : c.instructions) base.executer(instruction);
    }
    // Opening is not enough for the tolerated additions: a memo is written, read back and then
    // undone, which shows that both the normal statements and the history still work with the
    // extra table or column in place.
    if (QByteArray(c.message).isEmpty()) {
      FichierProjet f = FichierProjet::ouvrir(fichier);
      f.definirMemo(QStringLiteral("code"), QStringLiteral("p"), QStringLiteral("Note"));
      EXPECT_EQ(f.memos(QStringLiteral("code")).value(QStringLiteral("p")), "Note");
      const auto actions = f.modifications();
      ASSERT_FALSE(actions.isEmpty());
      // Going back before the latest action undoes the memo just written, so the list must be
      // empty again.
      f.revenirAvant(actions.last().id);
      EXPECT_TRUE(f.memos(QStringLiteral("code")).isEmpty());
      continue;
    }
    const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(fichier); });
    EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
    EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
  }
}

TEST_F(Ouverture, UnFichierClairSOuvreQuelQueSoitLeMotDePasse) {
  const QString c = nouveauProjet();
  // The password given for a plain file is neither an error nor remembered: nothing is retained
  // for this path, so a later opening cannot pick up a password that was never tested.
  FichierProjet f = FichierProjet::ouvrir(c, QStringLiteral("inutile"));
  EXPECT_FALSE(f.chiffre());
  EXPECT_FALSE(ClesProjets::de(c).has_value());
}

TEST_F(Ouverture, UnMotDePasseRetenuRouvreLeProjetJusquAUnMotDePasseFaux) {
  const QString c = chemin(QStringLiteral("protege.tessamuro"));
  chiffrerCopie(nouveauProjet(), c, QStringLiteral("l'été 2025"));
  {
    FichierProjet f = FichierProjet::ouvrir(c, QStringLiteral("l'été 2025"));
    EXPECT_TRUE(f.chiffre());
    // Reading the name proves that the content is really decrypted, beyond the flag alone.
    EXPECT_EQ(f.base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'nom'")).texte(), "Enquête");
  }
  // No password is given here: the one retained by the successful opening above is used.
  EXPECT_TRUE(FichierProjet::ouvrir(c).chiffre());
  // Order matters from here. An explicit wrong password is tried instead of the retained one, and
  // its failure also drops the retained one. The last opening, with no password, therefore finds
  // nothing to use and gives protege, where the same call succeeded before.
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c, QStringLiteral("faux")); }).raison(),
            RaisonErreurProjet::motDePasseFaux);
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c); }).raison(), RaisonErreurProjet::protege);
}

TEST_F(Ouverture, DeuxEcrituresDuMemeCheminPartagentLeMotDePasse) {
  // The folder must exist for "sous/.." to be a real path. The project file itself is never
  // created: a password can be retained for a path that has no file yet.
  QDir(dossier_.path()).mkdir(QStringLiteral("sous"));
  const QString c = chemin(QStringLiteral("P.tessamuro"));
  ClesProjets::retenir(c, QStringLiteral("secret"));
  EXPECT_EQ(ClesProjets::de(dossier_.path() + QStringLiteral("/sous/../P.tessamuro")), QStringLiteral("secret"));
  EXPECT_EQ(ClesProjets::de(dossier_.path() + QStringLiteral("//./P.tessamuro")), QStringLiteral("secret"));
  // On a file system that tells letter cases apart, p.tessamuro is another file.
  EXPECT_FALSE(ClesProjets::de(chemin(QStringLiteral("p.tessamuro"))).has_value());
  // Forgetting hands back the password that was held, and a second call finds nothing. Callers can
  // thus tell whether there was one to forget.
  EXPECT_EQ(ClesProjets::oublier(c), QStringLiteral("secret"));
  EXPECT_FALSE(ClesProjets::oublier(c).has_value());
}

TEST_F(Ouverture, LeControleDIntegriteNeRepasseQueSiLeFichierAChange) {
  const QString c = nouveauProjet();
  FichierProjet::ouvrir(c).fermer();  // checked once; closing keeps the fingerprint
  const QByteArray nom = QFile::encodeName(c);
  struct stat avant{};
  // The times must be read before the damage, as the write below changes them.
  ASSERT_EQ(stat(nom.constData(), &avant), 0);
  qint64 page = 0;
  {
    auto base = brut(c);
    // SQLite gives this name to the second index it builds by itself for the primary key and
    // unique constraints of the table variable.
    page = base.valeur(QStringLiteral(
        "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_variable_2'")).entier();
  }
  // Break the header of an index page in place, then put back the exact
  // modification time: same size, same time, so no new check.
  QFile f(c);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // SQLite numbers pages from 1, so page 7, for example, starts at byte 6 × 4096 = 24576. The 8
  // bytes written cover the start of the page header, which makes the page unreadable as a B-tree
  // page.
  f.seek((page - 1) * 4096);
  f.write(QByteArray(8, '\xff'));
  f.close();
  // The times are restored to the nanosecond, and only after the file is closed, since a later
  // flush would move the modification time again.
  const struct timespec temps[2] = {avant.st_atim, avant.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, nom.constData(), temps, 0), 0);
  // The file is damaged, yet it opens: this is what proves that the check was skipped and not
  // merely passed.
  EXPECT_NO_THROW(FichierProjet::ouvrir(c).fermer());

  // Once the file is seen to change, the check runs again and finds the damage.
  const struct timespec plusTard[2] = {avant.st_atim, {avant.st_mtim.tv_sec + 5, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, nom.constData(), plusTard, 0), 0);
  const ErreurProjet e = erreurDe([&] { FichierProjet::ouvrir(c); });
  EXPECT_EQ(e.raison(), RaisonErreurProjet::abime);
  EXPECT_TRUE(e.message().startsWith(QStringLiteral("Contrôle d'intégrité : "))) << e.message().toStdString();
  // A message ending in "ok" would mean that the refusal came from something other than SQLite's
  // report, as it does for format 0.
  EXPECT_NE(e.message(), QStringLiteral("Contrôle d'intégrité : ok"));
}

// A file checked by a worker, on its copy of the memory of project files,
// is not checked again once the memory comes back; a fingerprint the worker
// saw change is checked again, and a password it found wrong is forgotten.
TEST_F(Ouverture, CeQuUnAutreFilAControleNeRepassePas) {
  const QString c = nouveauProjet();
  const QString protege = nouveauProjet(QStringLiteral("Protégé"));
  {
    FichierProjet f = FichierProjet::ouvrir(protege);
    f.proteger(QStringLiteral("mot de passe long"));
  }
  // The retained password is wrong on purpose, so the worker's opening fails and makes it forget
  // that password in its own copy.
  ClesProjets::retenir(protege, QStringLiteral("un autre mot de passe"));
  const QString absolu = QFileInfo(c).absoluteFilePath();
  // Any check already recorded for the new file is withdrawn, so that the worker has to run one.
  // This comes before the copy is taken, or the copy would still hold the record.
  MemoireProjets::courante().retirerControle(absolu);

  // The counter is compared with its value at this point, so checks made earlier in the same
  // process do not matter.
  const quint64 avant = fichier_projet::controlesEffectues();
  MemoireProjets copie = MemoireProjets::copie();
  // The copy serves as the thread's memory for as long as the scope object lives. Joining before
  // anything reads the copy keeps the two threads from using it at once.
  std::thread([&] {
    const MemoireProjets::Portee portee(copie);
    FichierProjet::ouvrir(c).fermer();
    EXPECT_THROW(FichierProjet::ouvrir(protege), ErreurProjet);
  }).join();
  // Only the plain file adds a check: the protected one is refused for its password before any
  // check is counted.
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  // Nothing reached this thread's memory before it was handed back.
  EXPECT_FALSE(MemoireProjets::courante().controles().contains(absolu));
  EXPECT_TRUE(ClesProjets::de(protege).has_value());

  // Taking the copy back carries over both results, the recorded check and the forgotten password.
  // The next opening of the plain file therefore leaves the counter unchanged.
  MemoireProjets::courante().reprendre(copie);
  EXPECT_FALSE(ClesProjets::de(protege).has_value());
  FichierProjet::ouvrir(c).fermer();
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    f.renommer(QStringLiteral("Autre nom"));
  }
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 1);  // closing took the new fingerprint
  // Touched by another program: checked again.
  const QByteArray nom = QFile::encodeName(c);
  struct stat etat{};
  ASSERT_EQ(stat(nom.constData(), &etat), 0);
  // Only the time moves, by five seconds, and the content stays the same. That is enough for a new
  // check, because the fingerprint depends on the modification time.
  const struct timespec plusTard[2] = {etat.st_atim, {etat.st_mtim.tv_sec + 5, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, nom.constData(), plusTard, 0), 0);
  FichierProjet::ouvrir(c).fermer();
  EXPECT_EQ(fichier_projet::controlesEffectues(), avant + 2);
}

TEST_F(Ouverture, UnDeclencheurRetoucheRetrouveSonTexte) {
  const QString c = nouveauProjet();
  {
    auto base = brut(c);
    // The trigger keeps a name the program knows but gets another body. Unlike the unknown trigger
    // "piege", it does not make opening fail: the program puts its own text back.
    base.executer(QStringLiteral("DROP TRIGGER historique_memo_delete"));
    base.executer(QStringLiteral(
        "CREATE TRIGGER historique_memo_delete AFTER DELETE ON memo BEGIN DELETE FROM journal; END"));
  }
  FichierProjet::ouvrir(c).fermer();
  auto base = brut(c);
  // The expected texts are computed from this same database, then compared in full with what
  // sqlite_master stores. A change in the number of triggers must be carried over to the 36 here
  // and in the migration test.
  const auto attendus = historique::declencheursAttendus(base);
  ASSERT_EQ(attendus.size(), 36);
  for (const auto& [nom, texte] : attendus) {
    EXPECT_EQ(base.valeur(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {nom}).texte(), texte)
        << nom.toStdString();
  }
}

TEST_F(Ouverture, UnFichierAuFormat1PasseAuFormat2) {
  const QString c = chemin(QStringLiteral("ancien.tessamuro"));
  creerFormat1(c, QStringLiteral("Ancien"));
  {
    FichierProjet f = FichierProjet::ouvrir(c);
    auto& b = f.base();
    // Opening alone performs the migration: the format number, the triggers and the history state
    // are all in place before anything else is called.
    EXPECT_EQ(b.valeur(QStringLiteral("PRAGMA user_version")).entier(), 2);
    EXPECT_EQ(b.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'")).entier(), 36);
    EXPECT_EQ(b.valeur(QStringLiteral("SELECT actif FROM historique_etat")).entier(), 1);
    // The update is plain SQL that passes through no dedicated method, yet it can be undone below:
    // the history follows the tables, not the methods.
    f.transaction([&] {
      b.executer(QStringLiteral("UPDATE projet SET valeur = 'Renommé' WHERE cle = 'nom'"));
    });
  }
  FichierProjet f = FichierProjet::ouvrir(c);
  const auto actions = f.modifications();
  // Exactly one action is listed, the renaming. The migration leaves none of its own, so a user
  // cannot go back to before it.
  ASSERT_EQ(actions.size(), 1);
  f.revenirAvant(actions[0].id);
  EXPECT_EQ(f.base().valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'nom'")).texte(), "Ancien");
}

TEST_F(Ouverture, UneColonneAuNomPiegeNEntrePasDansUnDeclencheur) {
  const QString c = chemin(QStringLiteral("piege.tessamuro"));
  creerFormat1(c, QStringLiteral("P"));
  // Pasted unquoted into the SQL of a trigger, this name would close a parenthesis and add a
  // subquery. A nullable column with an ordinary name is accepted in an earlier test.
  brut(c).executer(QStringLiteral("ALTER TABLE memo ADD COLUMN \"x) || (SELECT 1)\" TEXT"));
  EXPECT_EQ(erreurDe([&] { FichierProjet::ouvrir(c); }).raison(), RaisonErreurProjet::abime);
  // The format number is still 1, so the refused migration did not leave the file marked as
  // converted. It is read through brut because ouvrir refuses the file.
  EXPECT_EQ(brut(c).valeur(QStringLiteral("PRAGMA user_version")).entier(), 1);
}

}  // namespace
}  // namespace tessamuro::essais

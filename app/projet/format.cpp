/*
 * Builds the SQL text that gives a project file its first tables and indexes. The two word lists
 * pass through the quoting helper into CHECK conditions, each table's column lines are wrapped
 * into one CREATE TABLE statement, and the result is a list to be executed one statement at a
 * time. The lists are built on first use and then shared. The same text serves as a reference when
 * a file is opened: forme_fichier runs it in an in-memory database and compares what SQLite stored
 * there with what the file holds, so even a change of spacing matters.
 */
#include "projet/format.h"

namespace tessamuro::format {

// Words go in as they are, with no doubling of inner apostrophes, so they must contain none;
// callers pass fixed identifiers. For example, mobile and papier give 'mobile', 'papier'.
QString motsCites(const QStringList& mots) {
  QStringList cites;
  // + binds tighter than <<, so each word enters the list as one piece with both its quotes.
  for (const QString& m : mots) cites << QLatin1Char('\'') + m + QLatin1Char('\'');
  // Joining puts separators only between words; an empty list gives an empty string, and the
  // caller's parentheses would then enclose nothing.
  return cites.join(QStringLiteral(", "));
}

namespace {

// One column per line, indented by two spaces; every table is STRICT.
QString table(const QString& nom, const QStringList& lignes, bool sansRowid = false) {
  // The three-argument arg() replaces all markers in one pass, so a percent sign inside a column
  // line is not taken for a marker. The closing %3 becomes empty for an ordinary table, or ",
  // WITHOUT ROWID" after STRICT. SQLite keeps this text in sqlite_master, and controlerForme
  // compares it exactly: after a change of layout, existing files take the full column-by-column
  // comparison and no longer count as new.
  return QStringLiteral("CREATE TABLE %1 (\n  %2\n) STRICT%3")
      .arg(nom, lignes.join(QStringLiteral(",\n  ")),
           sansRowid ? QStringLiteral(", WITHOUT ROWID") : QString());
}

}  // namespace

// These words become the CHECK on variable.type. A file keeps the CHECK it was created with, so a
// word added here is still refused by tables made earlier, and controlerForme does not notice,
// since its full comparison looks at columns and indexes, not at CHECK conditions.
const QStringList& typesVariable() {
  static const QStringList types = {
      QStringLiteral("texte"),          QStringLiteral("nombre"), QStringLiteral("date"),
      QStringLiteral("heure"),          QStringLiteral("choix_unique"),
      QStringLiteral("choix_multiple"), QStringLiteral("echelle"),
      QStringLiteral("classement"),     QStringLiteral("gps"),    QStringLiteral("audio"),
      QStringLiteral("image"),          QStringLiteral("signature")};
  return types;
}

// The same rule holds for repondant.origine. That column has no default, unlike statut, so an
// insertion must name one of these words.
const QStringList& originesRepondant() {
  static const QStringList origines = {QStringLiteral("mobile"), QStringLiteral("en_ligne"),
                                       QStringLiteral("papier"), QStringLiteral("saisie"),
                                       QStringLiteral("import")};
  return origines;
}

// Changing a table here affects files that already exist: controlerForme refuses as damaged a file
// that lacks a listed table or column. Tables come before the indexes because CREATE INDEX needs
// its table to exist.
const QStringList& schemaV1() {
  // Links follow two rules: rows that mean nothing without their parent go with it (CASCADE),
  // while those that stand alone lose only the link (SET NULL). Deleting a repondant row thus
  // removes its reponse rows but keeps its documents. SQLite applies this only while foreign keys
  // are enabled on the connection. UNIQUE also counts rows whose supprime_le is set, so such a
  // variable still holds its nom. In reponse, ANY keeps each value's own type, and the key starts
  // with repondant_id, hence the separate index on variable_id.
  static const QStringList schema = {
      table(QStringLiteral("projet"), {QStringLiteral("cle TEXT NOT NULL PRIMARY KEY"),
                                       QStringLiteral("valeur TEXT NOT NULL")}),
      table(QStringLiteral("questionnaire_version"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("numero INTEGER NOT NULL UNIQUE"),
             QStringLiteral("contenu TEXT NOT NULL"),
             QStringLiteral("publiee INTEGER NOT NULL DEFAULT 0"),
             QStringLiteral("cree_le TEXT NOT NULL")}),
      table(QStringLiteral("variable"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("nom TEXT NOT NULL UNIQUE"),
             QStringLiteral("libelle TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("type TEXT NOT NULL CHECK (type IN (%1))")
                 .arg(motsCites(typesVariable())),
             QStringLiteral("unite TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("question TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("position INTEGER NOT NULL"),
             QStringLiteral("modifie_le TEXT NOT NULL"), QStringLiteral("supprime_le TEXT")}),
      table(QStringLiteral("modalite"),
            {QStringLiteral("variable_id TEXT NOT NULL REFERENCES variable (id) ON DELETE CASCADE"),
             QStringLiteral("code TEXT NOT NULL"), QStringLiteral("libelle TEXT NOT NULL"),
             QStringLiteral("position INTEGER NOT NULL"),
             QStringLiteral("non_reponse INTEGER NOT NULL DEFAULT 0"),
             QStringLiteral("PRIMARY KEY (variable_id, code)")}),
      table(QStringLiteral("repondant"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("numero INTEGER NOT NULL UNIQUE"),
             QStringLiteral("origine TEXT NOT NULL CHECK (origine IN (%1))")
                 .arg(motsCites(originesRepondant())),
             QStringLiteral("statut TEXT NOT NULL DEFAULT 'complet' CHECK (statut IN ('brouillon', "
                            "'complet'))"),
             QStringLiteral("consentement INTEGER"),
             QStringLiteral("enqueteur TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("appareil TEXT NOT NULL DEFAULT ''"), QStringLiteral("debut TEXT"),
             QStringLiteral("fin TEXT"), QStringLiteral("latitude REAL"),
             QStringLiteral("longitude REAL"), QStringLiteral("cree_le TEXT NOT NULL"),
             QStringLiteral("modifie_le TEXT NOT NULL"), QStringLiteral("supprime_le TEXT")}),
      table(QStringLiteral("reponse"),
            {QStringLiteral(
                 "repondant_id TEXT NOT NULL REFERENCES repondant (id) ON DELETE CASCADE"),
             QStringLiteral("variable_id TEXT NOT NULL REFERENCES variable (id) ON DELETE CASCADE"),
             QStringLiteral("rang INTEGER NOT NULL DEFAULT 0"), QStringLiteral("valeur ANY"),
             QStringLiteral("appareil TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("modifie_le TEXT NOT NULL"),
             QStringLiteral("PRIMARY KEY (repondant_id, variable_id, rang)")},
            true),
      table(QStringLiteral("piece_jointe"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("genre TEXT NOT NULL CHECK (genre IN ('audio', 'image', 'video', "
                            "'document', 'source'))"),
             QStringLiteral("nom_fichier TEXT NOT NULL"),
             QStringLiteral("type_mime TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("repondant_id TEXT REFERENCES repondant (id) ON DELETE SET NULL"),
             QStringLiteral("variable_id TEXT REFERENCES variable (id) ON DELETE SET NULL"),
             QStringLiteral("contenu BLOB NOT NULL"), QStringLiteral("cree_le TEXT NOT NULL")}),
      table(QStringLiteral("document"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"), QStringLiteral("titre TEXT NOT NULL"),
             QStringLiteral("genre TEXT NOT NULL CHECK (genre IN ('texte', 'transcription', "
                            "'traduction', 'image', 'audio'))"),
             QStringLiteral("texte TEXT NOT NULL DEFAULT ''"),
             QStringLiteral(
                 "statut TEXT NOT NULL DEFAULT 'brut' CHECK (statut IN ('brut', 'relu'))"),
             QStringLiteral("langue TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("auteur TEXT NOT NULL DEFAULT ''"),
             QStringLiteral(
                 "piece_jointe_id TEXT REFERENCES piece_jointe (id) ON DELETE SET NULL"),
             QStringLiteral("repondant_id TEXT REFERENCES repondant (id) ON DELETE SET NULL"),
             QStringLiteral("origine_id TEXT REFERENCES document (id) ON DELETE SET NULL"),
             QStringLiteral("cree_le TEXT NOT NULL"), QStringLiteral("modifie_le TEXT NOT NULL")}),
      table(QStringLiteral("code"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("parent_id TEXT REFERENCES code (id) ON DELETE SET NULL"),
             QStringLiteral("nom TEXT NOT NULL"),
             QStringLiteral("description TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("couleur INTEGER NOT NULL DEFAULT 1"),
             QStringLiteral("position INTEGER NOT NULL")}),
      table(QStringLiteral("codage"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("code_id TEXT NOT NULL REFERENCES code (id) ON DELETE CASCADE"),
             QStringLiteral("document_id TEXT NOT NULL REFERENCES document (id) ON DELETE CASCADE"),
             QStringLiteral("unite TEXT NOT NULL CHECK (unite IN ('caractere', 'milliseconde', "
                            "'zone'))"),
             QStringLiteral("debut REAL NOT NULL"), QStringLiteral("fin REAL NOT NULL"),
             QStringLiteral("zone TEXT"), QStringLiteral("auteur TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("cree_le TEXT NOT NULL")}),
      table(QStringLiteral("memo"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("cible TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("cible_id TEXT NOT NULL DEFAULT ''"), QStringLiteral("texte TEXT NOT NULL"),
             QStringLiteral("auteur TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("modifie_le TEXT NOT NULL")}),
      table(QStringLiteral("element"),
            {QStringLiteral("id TEXT NOT NULL PRIMARY KEY"), QStringLiteral("genre TEXT NOT NULL"),
             QStringLiteral("nom TEXT NOT NULL DEFAULT ''"), QStringLiteral("contenu TEXT NOT NULL"),
             QStringLiteral("cree_le TEXT NOT NULL"), QStringLiteral("modifie_le TEXT NOT NULL")}),
      table(QStringLiteral("journal"),
            {QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT"),
             QStringLiteral("date TEXT NOT NULL"), QStringLiteral("action TEXT NOT NULL"),
             QStringLiteral("detail TEXT NOT NULL DEFAULT '{}'"),
             QStringLiteral("auteur TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("appareil TEXT NOT NULL DEFAULT ''"),
             QStringLiteral("logiciel TEXT NOT NULL")}),
      QStringLiteral("CREATE INDEX reponse_par_variable ON reponse (variable_id)"),
      QStringLiteral("CREATE INDEX element_par_genre ON element (genre)"),
      QStringLiteral("CREATE INDEX codage_par_document ON codage (document_id)"),
  };
  // These statements must have run before historique::declencheursAttendus reads the database: it
  // skips a table that does not exist yet, so triggers prepared too early would be left out
  // without an error.
  return schema;
}

}  // namespace tessamuro::format

#include "projet/forme_fichier.h"

#include "projet/erreur_projet.h"
#include "projet/format.h"
#include "projet/historique.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <filesystem>
#include <system_error>

namespace tessamuro::forme_fichier {

namespace {

struct Colonne {
  QString nom;  // lower case: SQLite compares names without case
  QString type;
  bool nonNul = false;
  bool defaut = false;
  qint64 cle = 0;
  qint64 cachee = 0;  // generated columns are hidden
};

struct Index {
  QString nom;
  bool nomme = false;  // made by CREATE INDEX (origin "c"), not by a constraint
  QString forme;       // what it orders and how; equal forms behave alike
};

struct FormeTable {
  QList<Colonne> colonnes;
  QList<Index> index;
};

struct Instructions {
  std::optional<QString> table;
  QList<std::pair<QString, std::optional<QString>>> index;
  bool operator==(const Instructions&) const = default;
};

QList<Colonne> colonnesDe(sqlite::Connexion& base, const QString& table) {
  QList<Colonne> colonnes;
  // Table names here are the program's own constants.
  sqlite::Requete r = base.preparer(QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(table));
  while (r.suivante()) {
    colonnes.append({.nom = r.texte(1).toLower(),
                     .type = r.texte(2).toUpper(),
                     .nonNul = r.entier(3) != 0,
                     .defaut = !r.estNul(4),
                     .cle = r.entier(5),
                     .cachee = r.entier(6)});
  }
  return colonnes;
}

// The key columns in order, each with its direction and collation; an
// expression has no column name (cid -2), the rowid is cid -1.
QString formeIndex(sqlite::Connexion& base, const QString& nom, qint64 unique, const QString& origine,
                   qint64 partiel) {
  QStringList parties{QStringLiteral("unique=%1 origine=%2 partiel=%3").arg(unique).arg(origine).arg(partiel)};
  sqlite::Requete r = base.preparer(QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(QString(nom).replace(
      QLatin1Char('"'), QStringLiteral("\"\""))));
  while (r.suivante()) {
    if (r.entier(5) == 0) continue;  // trailing columns that only locate the row
    const qint64 cid = r.entier(1);
    const QString colonne = cid == -2 ? QStringLiteral("<expression>")
                            : cid == -1 ? QStringLiteral("<rowid>")
                                        : r.texte(2).toLower();
    parties << QStringLiteral("%1 %2 %3").arg(colonne).arg(r.entier(3)).arg(r.texte(4).toUpper());
  }
  return parties.join(QLatin1Char('|'));
}

FormeTable formeDe(sqlite::Connexion& base, const QString& table) {
  FormeTable forme{.colonnes = colonnesDe(base, table), .index = {}};
  sqlite::Requete liste = base.preparer(QStringLiteral("PRAGMA index_list(\"%1\")").arg(table));
  QList<std::tuple<QString, qint64, QString, qint64>> lus;
  while (liste.suivante()) lus.append({liste.texte(1), liste.entier(2), liste.texte(3), liste.entier(4)});
  for (const auto& [nom, unique, origine, partiel] : lus) {
    forme.index.append({.nom = nom.toLower(),
                        .nomme = origine == QLatin1String("c"),
                        .forme = formeIndex(base, nom, unique, origine, partiel)});
  }
  return forme;
}

// The shapes of a new file, read once from a database built in memory with
// the program's own statements: one source for what the program creates.
struct Reference {
  QStringList tablesFormat1;
  QStringList tablesHistorique;
  QHash<QString, FormeTable> tables;
  QHash<QString, QString> tableDeLIndex;  // named index to its table
  // The statements SQLite keeps for each table and for the indexes of each
  // table (by lower-cased table name): equal statements make equal shapes.
  QHash<QString, Instructions> instructions;
  QList<QPair<QString, QString>> declencheurs;
};

// Every table and index of a file as sqlite_master gives them, by lower-cased
// table name.
QHash<QString, Instructions> instructionsDe(sqlite::Connexion& base) {
  QHash<QString, Instructions> parTable;
  sqlite::Requete r = base.preparer(
      QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'index')"));
  while (r.suivante()) {
    Instructions& i = parTable[r.texte(2).toLower()];
    if (r.texte(0) == QLatin1String("table")) {
      i.table = r.estNul(3) ? std::nullopt : std::optional<QString>(r.texte(3));
    } else {
      i.index.append({r.texte(1).toLower(), r.estNul(3) ? std::nullopt : std::optional<QString>(r.texte(3))});
    }
  }
  for (Instructions& i : parTable) std::sort(i.index.begin(), i.index.end());
  return parTable;
}

const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    auto base = sqlite::Connexion::ouvrir(QStringLiteral(":memory:"), sqlite::ModeOuverture::creation);
    const auto tablesApres = [&](const QStringList& instructions) {
      QStringList avant;
      sqlite::Requete t = base.preparer(QStringLiteral(
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
      while (t.suivante()) avant << t.texte(0);
      for (const QString& instruction : instructions) base.executer(instruction);
      QStringList nouvelles;
      t.reinitialiser();
      while (t.suivante())
        if (!avant.contains(t.texte(0))) nouvelles << t.texte(0);
      return nouvelles;
    };
    r.tablesFormat1 = tablesApres(format::schemaV1());
    r.tablesHistorique = tablesApres(historique::schemaHistorique());
    for (const QStringList* liste : {&r.tablesFormat1, &r.tablesHistorique}) {
      for (const QString& table : *liste) {
        r.tables.insert(table, formeDe(base, table));
        for (const Index& i : r.tables.value(table).index)
          if (i.nomme) r.tableDeLIndex.insert(i.nom, table);
      }
    }
    r.instructions = instructionsDe(base);
    r.declencheurs = historique::declencheursAttendus(base);
    return r;
  }();
  return ref;
}

[[noreturn]] void abime(const QString& message) { throw ErreurProjet(RaisonErreurProjet::abime, message); }

[[noreturn]] void inconnu(const QString& nom, const QString& chemin) {
  throw ErreurProjet(RaisonErreurProjet::elementInconnu,
                     QStringLiteral("Ce fichier porte un élément que Tessamuro ne crée pas (index « %1 ») : %2")
                         .arg(nom, chemin));
}

// Every index with SQL text must be one the program creates, by name; the
// indexes SQLite makes for constraints have none.
void controlerNomsDIndex(sqlite::Connexion& base, const QString& chemin) {
  sqlite::Requete r = base.preparer(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'"));
  while (r.suivante()) {
    const QString nom = r.texte(0);
    const bool automatique = nom.startsWith(QLatin1String("sqlite_autoindex_")) && r.estNul(1);
    if (!automatique && !reference().tableDeLIndex.contains(nom.toLower())) inconnu(nom, chemin);
  }
}

void controlerColonnes(const QString& table, const QList<Colonne>& attendues, const QList<Colonne>& lues) {
  for (const Colonne& a : attendues) {
    const auto lue = std::find_if(lues.cbegin(), lues.cend(), [&](const Colonne& c) { return c.nom == a.nom; });
    if (lue == lues.cend())
      abime(QStringLiteral("La table « %1 » n'a pas la colonne « %2 ».").arg(table, a.nom));
    // A column may accept more than the program writes, never less.
    if (lue->type != a.type || lue->cle != a.cle || lue->cachee != 0 || (lue->nonNul && !a.nonNul))
      abime(QStringLiteral("La colonne « %2 » de la table « %1 » n'a pas la forme attendue.").arg(table, a.nom));
  }
  for (const Colonne& c : lues) {
    const bool connue =
        std::any_of(attendues.cbegin(), attendues.cend(), [&](const Colonne& a) { return a.nom == c.nom; });
    if (connue) continue;
    if (c.cachee != 0 || c.cle != 0 || (c.nonNul && !c.defaut))
      abime(QStringLiteral("La table « %1 » porte une colonne « %2 » que Tessamuro ne sait pas remplir.")
                .arg(table, c.nom));
  }
}

void controlerIndex(const QString& table, const QList<Index>& attendus, const QList<Index>& lus,
                    const QString& chemin) {
  QStringList restants;
  for (const Index& a : attendus) restants << a.forme;
  for (const Index& l : lus) {
    const bool connu = std::any_of(attendus.cbegin(), attendus.cend(), [&](const Index& a) {
      return a.forme == l.forme && a.nomme == l.nomme && (!a.nomme || a.nom == l.nom);
    });
    if (!connu) {
      if (l.nomme) inconnu(l.nom, chemin);
      abime(QStringLiteral("Les contraintes de la table « %1 » ne sont pas celles attendues.").arg(table));
    }
    restants.removeOne(l.forme);
  }
  if (!restants.isEmpty())
    abime(QStringLiteral("Il manque un index ou une contrainte à la table « %1 ».").arg(table));
}

}  // namespace

void controlerTaille(sqlite::Connexion& base, const QString& chemin) {
  const auto taille = [&] {
    std::error_code erreur;
    const std::uintmax_t t = std::filesystem::file_size(std::filesystem::path(chemin.toStdU16String()), erreur);
    if (erreur) abime(QString::fromStdString(erreur.message()));
    return qint64(t);
  };
  // Told before the schema is read (which most statements do as they are
  // prepared): the cut may have taken a page of it.
  const qint64 page = base.valeur(QStringLiteral("PRAGMA page_size")).entier();
  if (const qint64 t = taille(); page <= 0 || t % page != 0) {
    abime(QStringLiteral("Taille du fichier : %1 octets, qui ne font pas un nombre entier de pages de %2 octets.")
              .arg(t)
              .arg(page));
  }
  // In WAL mode the newest pages live beside the file, which may be shorter
  // or longer than the database (always in whole pages).
  if (base.valeur(QStringLiteral("PRAGMA journal_mode")).texte().compare(QLatin1String("wal"), Qt::CaseInsensitive) ==
      0)
    return;
  // A read lock keeps writers of other connections from changing the file
  // between the page count and the size.
  qint64 pages = 0;
  qint64 t = 0;
  {
    sqlite::LectureGroupee lecture(base);
    base.executer(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    pages = base.valeur(QStringLiteral("PRAGMA page_count")).entier();
    t = taille();
    lecture.terminer();
  }
  if (t != page * pages) {
    abime(QStringLiteral("Taille du fichier : %1 octets, alors que ses %2 pages de %3 octets en font %4.")
              .arg(t)
              .arg(pages)
              .arg(page)
              .arg(page * pages));
  }
}

bool controlerForme(sqlite::Connexion& base, qint64 version, const QString& chemin) {
  controlerNomsDIndex(base, chemin);
  const Reference& ref = reference();
  QStringList tables = ref.tablesFormat1;
  if (version >= 2) tables += ref.tablesHistorique;
  // A table made by the program's own statements, with the program's own
  // indexes and nothing else, has their shape: its columns and indexes need
  // not be read one by one. Any other table is compared in full.
  const QHash<QString, Instructions> lues = instructionsDe(base);
  bool commeNeuf = true;
  for (const QString& table : tables) {
    const auto telle = lues.constFind(table.toLower());
    if (telle != lues.cend() && *telle == ref.instructions.value(table.toLower())) continue;
    commeNeuf = false;
    const sqlite::Valeur sql = base.valeur(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table});
    if (sql.estNul()) abime(QStringLiteral("La table « %1 » manque.").arg(table));
    if (!sql.texte().trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
      abime(QStringLiteral("La table « %1 » n'est pas une table ordinaire.").arg(table));
    const FormeTable lue = formeDe(base, table);
    const FormeTable& attendue = ref.tables.value(table);
    controlerColonnes(table, attendue.colonnes, lue.colonnes);
    controlerIndex(table, attendue.index, lue.index, chemin);
  }
  return commeNeuf;
}

const QList<QPair<QString, QString>>& declencheursDUnNouveauFichier() { return reference().declencheurs; }

}  // namespace tessamuro::forme_fichier

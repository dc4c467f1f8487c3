#include "projet/historique.h"
#include "projet/historique_ajouts.h"

#include "projet/erreur_projet.h"
#include "projet/fichier_projet.h"
#include "projet/format.h"
#include "systeme/json_souple.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessamuro::historique {

namespace {

using Groupes = std::map<std::pair<std::string, std::string>, qint64>;  // table and operation to rows

std::optional<qint64> choisirAction(sqlite::Connexion& base, const QString& maintenant, const Groupes& aVenir);

const QString historiqueActif = QStringLiteral("(SELECT actif FROM historique_etat) = 1");

// Keys of `projet` that no undo removes or restores: the triggers skip them,
// and a return refuses a stored statement that changes them.
const QStringList& clesIntouchables() {
  static const QStringList cles = {QStringLiteral("modifie_le"), QStringLiteral("verrou_code"),
                                   QStringLiteral("protection_suppression"), QStringLiteral("epingle")};
  return cles;
}

const QString clesNonSuivies = QStringLiteral("NOT IN (") + format::motsCites(clesIntouchables()) + QLatin1Char(')');

struct Colonnes {
  QStringList toutes;
  QStringList cles;
};

Colonnes colonnesDe(sqlite::Connexion& base, const QString& table) {
  static const QRegularExpression motSimple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  Colonnes c;
  // A table name cannot be bound; these names are our own constants.
  sqlite::Requete info = base.preparer(QStringLiteral("PRAGMA table_info(%1)").arg(table));
  while (info.suivante()) {
    const QString nom = info.texte(1);
    if (!motSimple.match(nom).hasMatch()) {
      throw ErreurProjet(RaisonErreurProjet::abime,
                         QStringLiteral("Colonne inattendue dans la table %1.").arg(table));
    }
    c.toutes << nom;
    if (info.entier(5) > 0) c.cles << nom;
  }
  return c;
}

QString joindre(const QStringList& colonnes, const QString& avant, const QString& apres,
                const QString& separateur) {
  QStringList morceaux;
  for (const QString& c : colonnes)
    morceaux << (avant.isEmpty() ? QString() : avant.arg(c)) + apres.arg(c);
  return morceaux.join(separateur);
}

// The key of the row, its columns read as `ligne` names them ("new." in a
// trigger, nothing in a SELECT of the table).
QString cleDeLaLigne(const Colonnes& c, const QString& ligne) {
  return joindre(c.cles, QStringLiteral("'%1 = ' || "), QStringLiteral("quote(") + ligne + QStringLiteral("%1)"),
                 QStringLiteral(" || ' AND ' || "));
}

// The statement that takes back the insertion of a row.
QString inverseInsertion(const QString& table, const Colonnes& c, const QString& ligne) {
  return QStringLiteral("'DELETE FROM %1 WHERE ' || %2").arg(table, cleDeLaLigne(c, ligne));
}

QString texteDeclencheur(const QString& table, const QString& operation, const Colonnes& c) {
  const QString cle = cleDeLaLigne(c, QStringLiteral("new."));
  QString expression;
  QString moment;
  if (operation == QLatin1String("insert")) {
    moment = QStringLiteral("_insert AFTER INSERT ON ");
    expression = inverseInsertion(table, c, QStringLiteral("new."));
  } else if (operation == QLatin1String("update")) {
    moment = QStringLiteral("_update AFTER UPDATE ON ");
    const QString affectations = joindre(c.toutes, QStringLiteral("'%1 = ' || "),
                                         QStringLiteral("quote(old.%1)"), QStringLiteral(" || ', ' || "));
    expression =
        QStringLiteral("'UPDATE %1 SET ' || %2 || ' WHERE ' || %3").arg(table, affectations, cle);
  } else {
    moment = QStringLiteral("_delete AFTER DELETE ON ");
    const QString valeurs = joindre(c.toutes, QString(), QStringLiteral("quote(old.%1)"),
                                    QStringLiteral(" || ', ' || "));
    expression = QStringLiteral("'INSERT INTO %1 (%2) VALUES (' || %3 || ')'")
                     .arg(table, c.toutes.join(QStringLiteral(", ")), valeurs);
  }
  QString condition = historiqueActif;
  if (table == QLatin1String("projet")) {
    condition += operation == QLatin1String("delete") ? QStringLiteral(" AND old.cle ")
                                                      : QStringLiteral(" AND new.cle ");
    condition += clesNonSuivies;
  }
  return QStringLiteral("CREATE TRIGGER historique_") + table + moment + table +
         QStringLiteral("\nWHEN ") + condition + QStringLiteral(" BEGIN\n  ") +
         QStringLiteral("INSERT INTO historique_inverse (nom_table, operation, instruction) VALUES ('") +
         table + QStringLiteral("', '") + operation + QStringLiteral("', ") + expression +
         QStringLiteral(");\nEND");
}

const QStringList& operations() {
  static const QStringList ops = {QStringLiteral("insert"), QStringLiteral("update"),
                                  QStringLiteral("delete")};
  return ops;
}

bool tableExiste(sqlite::Connexion& base, const QString& table) {
  return !base
              .valeur(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                      {table})
              .estNul();
}

// --- The guard of a replay -------------------------------------------------
// A replayed statement may read and change the followed tables and nothing
// else. The undo triggers compiled into it may also read historique_etat,
// write historique_inverse (whose foreign key reads historique_action) and
// call quote(); foreign-key actions compiled in touch followed tables only.
struct ContexteRejeu {
  QSet<QString> tables;
  QSet<QString> declencheurs;
  // Set while preparing a statement that itself writes `projet`.
  bool ecritProjet = false;
};

int autoriserRejeu(void* donnees, int action, const char* a, const char* b, const char* nomBase,
                   const char* declencheur) {
  auto* contexte = static_cast<ContexteRejeu*>(donnees);
  if (nomBase && qstrcmp(nomBase, "main") != 0) return SQLITE_DENY;
  const QString objet = a ? QString::fromUtf8(a) : QString();
  const bool parNotreDeclencheur =
      declencheur && contexte->declencheurs.contains(QString::fromUtf8(declencheur));
  if ((action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) && !declencheur &&
      objet.compare(QLatin1String("projet"), Qt::CaseInsensitive) == 0)
    contexte->ecritProjet = true;
  switch (action) {
    case SQLITE_SELECT:
      return SQLITE_OK;
    case SQLITE_READ:
      if (contexte->tables.contains(objet)) return SQLITE_OK;
      if (parNotreDeclencheur && (objet == QLatin1String("historique_etat") ||
                                  objet == QLatin1String("historique_action")))
        return SQLITE_OK;
      return SQLITE_DENY;
    case SQLITE_INSERT:
      if (contexte->tables.contains(objet)) return SQLITE_OK;
      if (parNotreDeclencheur && objet == QLatin1String("historique_inverse")) return SQLITE_OK;
      return SQLITE_DENY;
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      return contexte->tables.contains(objet) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
      return parNotreDeclencheur && qstrcmp(b, "quote") == 0 ? SQLITE_OK : SQLITE_DENY;
    default:
      return SQLITE_DENY;
  }
}

// The work one replayed statement may do, in steps of SQLite's virtual
// machine. An undo statement changes one row found by its key, with the
// cascades of its foreign keys: thousands of steps. A crafted statement that
// joins the answers with themselves would run for hours; it is stopped here.
constexpr int kPasEntreAppels = 10000;
constexpr qint64 kPasParInstruction = 50'000'000;

int compterPas(void* donnees) {
  auto* restants = static_cast<qint64*>(donnees);
  *restants -= kPasEntreAppels;
  return *restants < 0 ? 1 : 0;  // non-zero interrupts the statement
}

class GardeRejeu {
 public:
  GardeRejeu(sqlite::Connexion& base, ContexteRejeu& contexte) : base_(base) {
    sqlite3_set_authorizer(base_.brut(), autoriserRejeu, &contexte);
    sqlite3_progress_handler(base_.brut(), kPasEntreAppels, compterPas, &restants_);
  }
  ~GardeRejeu() {
    sqlite3_progress_handler(base_.brut(), 0, nullptr, nullptr);
    sqlite3_set_authorizer(base_.brut(), nullptr, nullptr);
  }
  void nouvelleInstruction() { restants_ = kPasParInstruction; }

 private:
  sqlite::Connexion& base_;
  qint64 restants_ = kPasParInstruction;
};

[[noreturn]] void historiqueAbime(const QString& instruction) {
  throw ErreurProjet(RaisonErreurProjet::abime,
                     QStringLiteral("L'historique d'annulation contient une instruction refusée : ") +
                         instruction.left(120));
}

// The keys no undo may change, with their values (none when absent).
QMap<QString, std::optional<QString>> clesProtegees(sqlite::Connexion& base) {
  QMap<QString, std::optional<QString>> valeurs;
  sqlite::Requete r = base.preparer(QStringLiteral("SELECT valeur FROM projet WHERE cle = ?"));
  for (const QString& cle : clesIntouchables()) {
    r.reinitialiser();
    r.lier(1, cle);
    valeurs.insert(cle, r.suivante() ? std::optional<QString>(r.texte(0)) : std::nullopt);
  }
  return valeurs;
}

void rejouer(sqlite::Connexion& base, const QStringList& instructions) {
  const auto protegees = clesProtegees(base);
  ContexteRejeu contexte;
  for (const QString& t : tablesSuivies()) contexte.tables.insert(t);
  for (const QString& d : nomsDeclencheurs()) contexte.declencheurs.insert(d);
  GardeRejeu garde(base, contexte);
  for (const QString& instruction : instructions) {
    contexte.ecritProjet = false;
    std::optional<sqlite::Requete> requete;
    try {
      requete.emplace(base, instruction);
    } catch (const sqlite::ErreurSqlite& e) {
      // Refused by the guard, several statements in one, or not SQL at all.
      if (const int code = e.code() & 0xff; code == SQLITE_AUTH || code == SQLITE_MISUSE || code == SQLITE_ERROR)
        historiqueAbime(instruction);
      throw;
    }
    const bool ecritProjet = contexte.ecritProjet;
    garde.nouvelleInstruction();
    try {
      requete->executer();
    } catch (const sqlite::ErreurSqlite& e) {
      // Stopped for running too long: SQLite has rolled the transaction back.
      if ((e.code() & 0xff) == SQLITE_INTERRUPT) historiqueAbime(instruction);
      throw;
    }
    if (ecritProjet && clesProtegees(base) != protegees) historiqueAbime(instruction);
  }
}

Json resumeEnJson(std::string_view texte) {
  json_souple::Lecture lu = json_souple::lireTexteStocke(texte);
  return lu.valeur.is_object() ? std::move(lu.valeur) : Json::object();
}

QSet<QString> tablesDe(const Json& resume) {
  QSet<QString> tables;
  for (const auto& [cle, valeur] : resume.items()) tables.insert(json_souple::depuisUtf8(cle));
  return tables;
}

}  // namespace

const QStringList& tablesSuivies() {
  static const QStringList tables = {
      QStringLiteral("projet"),   QStringLiteral("questionnaire_version"),
      QStringLiteral("variable"), QStringLiteral("modalite"),
      QStringLiteral("repondant"), QStringLiteral("reponse"),
      QStringLiteral("piece_jointe"), QStringLiteral("document"),
      QStringLiteral("code"),     QStringLiteral("codage"),
      QStringLiteral("memo"),     QStringLiteral("element")};
  return tables;
}

const QStringList& schemaHistorique() {
  static const QStringList schema = {
      QStringLiteral("CREATE TABLE historique_action (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                     "  date TEXT NOT NULL,\n  resume TEXT NOT NULL DEFAULT '{}'\n) STRICT"),
      QStringLiteral("CREATE TABLE historique_inverse (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                     "  action_id INTEGER REFERENCES historique_action (id) ON DELETE CASCADE,\n"
                     "  nom_table TEXT NOT NULL,\n  operation TEXT NOT NULL,\n"
                     "  instruction TEXT NOT NULL\n) STRICT"),
      QStringLiteral("CREATE INDEX historique_par_action ON historique_inverse (action_id)"),
      QStringLiteral("CREATE TABLE historique_etat (\n  actif INTEGER NOT NULL\n) STRICT"),
      QStringLiteral("INSERT INTO historique_etat (actif) VALUES (1)"),
  };
  return schema;
}

const QStringList& nomsDeclencheurs() {
  static const QStringList noms = [] {
    QStringList n;
    for (const QString& t : tablesSuivies())
      for (const QString& op : operations()) n << QStringLiteral("historique_%1_%2").arg(t, op);
    return n;
  }();
  return noms;
}

QList<QPair<QString, QString>> declencheursAttendus(sqlite::Connexion& base) {
  QList<QPair<QString, QString>> attendus;
  for (const QString& table : tablesSuivies()) {
    if (!tableExiste(base, table)) continue;
    const Colonnes colonnes = colonnesDe(base, table);
    for (const QString& op : operations()) {
      attendus.append({QStringLiteral("historique_%1_%2").arg(table, op),
                       texteDeclencheur(table, op, colonnes)});
    }
  }
  return attendus;
}

AjoutsGroupes::AjoutsGroupes(sqlite::Connexion& base, const QStringList& tables) : base_(base) {
  if (!tableExiste(base_, QStringLiteral("historique_etat")) ||
      base_.valeur(QStringLiteral("SELECT actif FROM historique_etat")).entier() != 1)
    return;
  for (const QString& table : tables) {
    if (!tablesSuivies().contains(table)) throw std::invalid_argument("table non suivie");
    // A rowid near the end of its range makes SQLite choose the next ones at
    // random: the rows added would not all come after it. The triggers stay.
    const qint64 dernier = base_.valeur(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM ") + table).entier();
    if (dernier > (qint64(1) << 62)) {
      depuis_.clear();
      return;
    }
    depuis_.emplace_back(table, dernier);
  }
  base_.executer(QStringLiteral("UPDATE historique_etat SET actif = 0"));
  // Off, a trigger still tests its condition at every row (a tenth of the
  // import's time): the insert triggers of these tables are taken out for
  // its length and put back as they were at its end, all inside the
  // caller's transaction, so that a failure puts them back too.
  for (const auto& [table, dernier] : depuis_) {
    const QString nom = QStringLiteral("historique_") + table + QStringLiteral("_insert");
    const sqlite::Valeur texte = base_.valeur(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ? AND tbl_name = ?"),
        {nom, table});
    if (texte.estNul()) continue;
    retires_.emplace_back(nom, texte.texte());
    base_.executer(QStringLiteral("DROP TRIGGER ") + nom);
  }
  groupes_ = true;
}

void AjoutsGroupes::reprendreDeclencheurs(bool actifs) {
  if (groupes_) base_.executer(QStringLiteral("UPDATE historique_etat SET actif = ?"), {actifs ? 1 : 0});
}

void AjoutsGroupes::terminer() {
  if (!groupes_) return;
  // Filed at once into the action they belong to, with the statements
  // pending before them: the same action as a filing at the closing would
  // make, without moving each of these rows from the pending ones afterwards
  // (an index entry each, half a second at 200,000 rows).
  Groupes aVenir;
  for (const auto& [table, dernier] : depuis_) {
    aVenir[{table.toStdString(), "insert"}] =
        base_.valeur(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE rowid > ?"), {dernier})
            .entier();
  }
  std::optional<qint64> action;
  base_.executer(QStringLiteral("SAVEPOINT rangement_groupe"));
  try {
    action = choisirAction(base_, fichier_projet::maintenant(), aVenir);
  } catch (const sqlite::ErreurSqlite&) {
    // Left pending, as a failed filing leaves them; the next one takes them.
    base_.executer(QStringLiteral("ROLLBACK TO rangement_groupe"));
  } catch (const ErreurProjet&) {
    base_.executer(QStringLiteral("ROLLBACK TO rangement_groupe"));
  }
  base_.executer(QStringLiteral("RELEASE rangement_groupe"));
  const sqlite::Valeur numero = action ? sqlite::Valeur(*action) : sqlite::Valeur();
  for (const auto& [table, dernier] : depuis_) {
    const QString expression = inverseInsertion(table, colonnesDe(base_, table), QString());
    base_.executer(
        QStringLiteral("INSERT INTO historique_inverse (action_id, nom_table, operation, instruction) SELECT ?, '") +
            table + QStringLiteral("', 'insert', ") + expression + QStringLiteral(" FROM ") + table +
            QStringLiteral(" WHERE rowid > ? ORDER BY rowid"),
        {numero, dernier});
  }
  for (const auto& [nom, texte] : retires_) base_.executer(texte);
  retires_.clear();
  base_.executer(QStringLiteral("UPDATE historique_etat SET actif = 1"));
  groupes_ = false;
}

void installerDeclencheurs(sqlite::Connexion& base) {
  for (const auto& [nom, texte] : declencheursAttendus(base)) {
    base.executer(QStringLiteral("DROP TRIGGER IF EXISTS ") + nom);
    base.executer(texte);
  }
}

namespace {

// The row an update's reversing statement restores: its "WHERE ..." clause,
// found outside the quoted values (quote() doubles inner apostrophes, so
// every apostrophe toggles in or out of a literal); empty when the statement
// is not such an update.
QStringView ligneRestauree(QStringView instruction) {
  static const QString debut = QStringLiteral("UPDATE ");
  static const QString ou = QStringLiteral(" WHERE ");
  if (!instruction.startsWith(debut)) return {};
  bool dansLitteral = false;
  for (qsizetype i = debut.size(); i < instruction.size(); ++i) {
    if (instruction[i] == QLatin1Char('\'')) {
      dansLitteral = !dansLitteral;
    } else if (!dansLitteral && instruction[i] == QLatin1Char(' ') && instruction.mid(i).startsWith(ou)) {
      return instruction.mid(i);
    }
  }
  return {};
}

// An update's reversing statement sets every column of its row back, so the
// first one of a row within an action restores it as it was before the
// action, and that row's later ones, replayed before it, change nothing in
// the end. They are dropped: text stored at each keystroke for a minute would
// otherwise keep one whole copy of its record per keystroke.
void retirerRestaurationsRedondantes(sqlite::Connexion& base, qint64 action) {
  QSet<QString> lignes;
  QList<qint64> redondantes;
  {
    sqlite::Requete lecture = base.preparer(QStringLiteral(
        "SELECT id, nom_table, instruction FROM historique_inverse "
        "WHERE action_id = ? AND operation = 'update' ORDER BY id"));
    lecture.lier(1, action);
    while (lecture.suivante()) {
      const QString instruction = lecture.texte(2);
      const QStringView ligne = ligneRestauree(instruction);
      if (ligne.isEmpty()) continue;
      const QString cle = lecture.texte(1) + QChar(0) + ligne.toString();
      if (lignes.contains(cle)) {
        redondantes << lecture.entier(0);
      } else {
        lignes.insert(cle);
      }
    }
  }
  for (const qint64 id : redondantes)
    base.executer(QStringLiteral("DELETE FROM historique_inverse WHERE id = ?"), {id});
}

}  // namespace

namespace {

// Files the pending statements, and `aVenir` more that the caller writes
// next, into one action as rangerAction describes; returns that action, or
// nothing when there is nothing to file.
std::optional<qint64> choisirAction(sqlite::Connexion& base, const QString& maintenant, const Groupes& aVenir) {
  Json resume = Json::object();
  bool restaurations = false;  // statements that set a row back among those filed now
  {
    // Counted here rather than by GROUP BY: after an import of millions of
    // answers SQLite would sort every pending row in its temporary store,
    // which is in memory (some 250 MB for 5,000,000 rows). The groups come
    // out in the same order, their names' bytes sorted as SQLite's BINARY.
    Groupes groupes = aVenir;
    sqlite::Requete enAttente = base.preparer(QStringLiteral(
        "SELECT nom_table, operation FROM historique_inverse WHERE action_id IS NULL"));
    qint64* dernier = nullptr;
    std::string_view derniereTable;
    std::string_view derniereOperation;
    while (enAttente.suivante()) {
      const std::string_view table = enAttente.utf8(0);
      const std::string_view operation = enAttente.utf8(1);
      // Rows of one statement come together: most rows add to the group before.
      if (!dernier || table != derniereTable || operation != derniereOperation) {
        const auto it = groupes.try_emplace({std::string(table), std::string(operation)}, 0).first;
        dernier = &it->second;
        derniereTable = it->first.first;
        derniereOperation = it->first.second;
        if (operation == "update") restaurations = true;
      }
      ++*dernier;
    }
    for (const auto& [cle, n] : groupes) {
      if (n == 0) continue;
      resume[json_souple::utf8(QString::fromUtf8(cle.first))][json_souple::utf8(QString::fromUtf8(cle.second))] = n;
    }
  }
  if (resume.empty()) return std::nullopt;

  // An action's earlier rows were cleared of redundant restorations when they
  // were filed: only new ones can be redundant.
  const auto ranger = [&](qint64 id) {
    base.executer(QStringLiteral("UPDATE historique_inverse SET action_id = ? WHERE action_id IS NULL"), {id});
    if (restaurations) retirerRestaurationsRedondantes(base, id);
  };
  sqlite::Requete derniere = base.preparer(
      QStringLiteral("SELECT id, date, resume FROM historique_action ORDER BY id DESC LIMIT 1"));
  if (derniere.suivante()) {
    const qint64 id = derniere.entier(0);
    const auto date = fichier_projet::microsecondes(derniere.texte(1));
    const auto instant = fichier_projet::microsecondes(maintenant);
    const Json precedent = resumeEnJson(derniere.utf8(2));
    derniere.reinitialiser();
    const bool proches =
        date && instant && std::llabs((*instant - *date) / 1000000) < 60;
    if (proches && tablesDe(precedent) == tablesDe(resume)) {
      for (auto& [table, ops] : resume.items()) {
        const Json& avant = json_souple::objet(precedent, table);
        for (auto& [op, n] : ops.items()) n = n.get<qint64>() + json_souple::entier(avant, op, 0);
        for (const auto& [op, n] : avant.items()) {
          if (!ops.contains(op) && n.is_number_integer()) ops[op] = n;
        }
      }
      base.executer(QStringLiteral("UPDATE historique_action SET date = ?, resume = ? WHERE id = ?"),
                    {maintenant, json_souple::versTexte(resume), id});
      ranger(id);
      return id;
    }
  }
  base.executer(QStringLiteral("INSERT INTO historique_action (date, resume) VALUES (?, ?)"),
                {maintenant, json_souple::versTexte(resume)});
  const qint64 nouvelle = base.valeur(QStringLiteral("SELECT last_insert_rowid()")).entier();
  ranger(nouvelle);
  base.executer(QStringLiteral(
      "DELETE FROM historique_action WHERE id NOT IN "
      "(SELECT id FROM historique_action ORDER BY id DESC LIMIT 100)"));
  return nouvelle;
}

}  // namespace

void rangerAction(sqlite::Connexion& base, const QString& maintenant) { choisirAction(base, maintenant, {}); }

QList<ActionHistorique> listerActions(sqlite::Connexion& base) {
  QList<ActionHistorique> actions;
  sqlite::Requete requete =
      base.preparer(QStringLiteral("SELECT id, date, resume FROM historique_action ORDER BY id DESC"));
  while (requete.suivante()) {
    ActionHistorique a;
    a.id = requete.entier(0);
    a.date = fichier_projet::lireTemps(requete.texte(1));
    const Json resume = resumeEnJson(requete.utf8(2));
    for (const auto& [table, ops] : resume.items()) {
      if (!ops.is_object()) continue;
      auto& parOperation = a.resume[json_souple::depuisUtf8(table)];
      for (const auto& [op, n] : ops.items())
        parOperation[json_souple::depuisUtf8(op)] = json_souple::entier(ops, op, 0);
    }
    actions << a;
  }
  return actions;
}

int historiqueRevenir(sqlite::Connexion& base, qint64 action) {
  QStringList instructions;
  {
    sqlite::Requete lecture = base.preparer(QStringLiteral(
        "SELECT instruction FROM historique_inverse WHERE action_id >= ? OR action_id IS NULL "
        "ORDER BY id DESC"));
    lecture.lier(1, action);
    while (lecture.suivante()) instructions << lecture.texte(0);
  }
  const qint64 nombre =
      base.valeur(QStringLiteral("SELECT count(*) AS n FROM historique_action WHERE id >= ?"),
                  {action})
          .entier();

  sqlite::GardeTransaction transaction(base);
  // Foreign keys are checked at the commit, so parent and child rows may come
  // back in any order.
  base.executer(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  base.executer(QStringLiteral("UPDATE historique_etat SET actif = 0"));
  rejouer(base, instructions);
  base.executer(
      QStringLiteral("DELETE FROM historique_inverse WHERE action_id >= ? OR action_id IS NULL"),
      {action});
  base.executer(QStringLiteral("DELETE FROM historique_action WHERE id >= ?"), {action});
  base.executer(QStringLiteral("UPDATE historique_etat SET actif = 1"));
  transaction.valider();
  return int(nombre);
}

namespace {

// The tables whose rows make the respondents and answers of the data table.
constexpr const char* kTablesReponses = "nom_table IN ('repondant', 'reponse')";

// The updates of respondents and answers an action's summary counts, those
// dropped at its filing included; none for no action.
qint64 misesAJourDites(sqlite::Connexion& base, qint64 action) {
  const sqlite::Valeur resume =
      base.valeur(QStringLiteral("SELECT resume FROM historique_action WHERE id = ?"), {action});
  if (resume.estNul()) return 0;
  const Json r = resumeEnJson(resume.texte().toStdString());
  qint64 n = 0;
  for (const char* table : {"repondant", "reponse"}) n += json_souple::entier(json_souple::objet(r, table), "update", 0);
  return n;
}

}  // namespace

Repere reperer(sqlite::Connexion& base) {
  Repere r;
  // The numbers' counter, not the newest row: filing an action drops rows
  // that restore a row already restored, the newest among them.
  r.dernier = numeros(base).dernier;
  r.actionRecente = base.valeur(QStringLiteral("SELECT coalesce(max(id), 0) FROM historique_action")).entier();
  if (r.actionRecente > 0) r.misesAJourReponses = misesAJourDites(base, r.actionRecente);
  // Scanned from the newest: the statements of an import of answers stand
  // together, and the few of later actions come before them.
  r.dernierReponses =
      base.valeur(QStringLiteral("SELECT coalesce((SELECT id FROM historique_inverse WHERE ") +
                  QLatin1String(kTablesReponses) + QStringLiteral(" ORDER BY id DESC LIMIT 1), 0)"))
          .entier();
  const sqlite::Valeur modifie = base.valeur(QStringLiteral("SELECT valeur FROM projet WHERE cle = 'modifie_le'"));
  if (!modifie.estNul()) r.modifieLe = modifie.texte();
  return r;
}

bool reponsesChangeesDepuis(sqlite::Connexion& base, const Repere& avant) {
  if (base.valeur(QStringLiteral("SELECT coalesce((SELECT actif FROM historique_etat LIMIT 1), 0)")).entier() != 1)
    return true;
  for (const QString& table : {QStringLiteral("repondant"), QStringLiteral("reponse")}) {
    const QString nom = QStringLiteral("historique_") + table + QStringLiteral("_%1");
    for (const QString& op : operations()) {
      if (base.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                      {nom.arg(op)})
              .entier() != 1)
        return true;
    }
  }
  if (avant.dernierReponses > 0 &&
      base.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE id = ? AND ") +
                      QLatin1String(kTablesReponses),
                  {avant.dernierReponses})
              .entier() == 0)
    return true;
  // The statements are numbered in the order they were made: only the new
  // ones are scanned, by their number.
  if (!base
           .valeur(QStringLiteral("SELECT 1 FROM historique_inverse WHERE id > ? AND ") + QLatin1String(kTablesReponses) +
                       QStringLiteral(" LIMIT 1"),
                   {avant.dernier})
           .estNul())
    return true;
  const qint64 maintenant = numeros(base).dernier;
  if (maintenant <= avant.dernier ||
      base.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE id > ?"), {avant.dernier}).entier() ==
          maintenant - avant.dernier)
    return false;
  // Some numbered since are gone: undone, or dropped at filing as a second
  // restoration of a row (an update's) whose first one stands in the action
  // they were filed into, the one holding the newest statement numbered
  // before them. Its summary counts what was filed into it, the dropped
  // included.
  sqlite::Requete avantEux = base.preparer(
      QStringLiteral("SELECT action_id FROM historique_inverse WHERE id <= ? ORDER BY id DESC LIMIT 1"));
  avantEux.lier(1, avant.dernier);
  // None before them, or still pending: nothing was filed since, and only filing drops.
  if (!avantEux.suivante() || avantEux.estNul(0)) return false;
  const qint64 action = avantEux.entier(0);
  const qint64 dites = misesAJourDites(base, action);
  // No update of them filed into it since: what is gone was about others, or undone.
  if (action == avant.actionRecente && dites == avant.misesAJourReponses) return false;
  // Else none dropped when all it counts stand.
  return dites != base.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE action_id = ? AND "
                                             "operation = 'update' AND ") +
                                  QLatin1String(kTablesReponses),
                              {action})
                      .entier();
}

Numeros numeros(sqlite::Connexion& base) {
  auto r = base.preparer(QStringLiteral(
      "SELECT coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'historique_inverse'), 0), "
      "coalesce((SELECT max(id) FROM historique_inverse), 0)"));
  r.suivante();
  return {std::max(r.entier(0), r.entier(1)), r.entier(1)};
}

namespace {

// Every quoted text of a statement as SQLite's quote() writes them (an
// apostrophe inside doubled).
void textesCites(QStringView instruction, QSet<QString>& textes) {
  for (qsizetype i = 0; i < instruction.size(); ++i) {
    if (instruction[i] != QLatin1Char('\'')) continue;
    QString texte;
    for (++i; i < instruction.size(); ++i) {
      if (instruction[i] == QLatin1Char('\'')) {
        if (i + 1 < instruction.size() && instruction[i + 1] == QLatin1Char('\'')) {
          texte.append(QLatin1Char('\''));
          ++i;
          continue;
        }
        break;
      }
      texte.append(instruction[i]);
    }
    textes.insert(texte);
  }
}

}  // namespace

std::optional<QSet<QString>> variablesTouchees(sqlite::Connexion& base, const Numeros& avant, qint64 plafond) {
  if (base.valeur(QStringLiteral("SELECT coalesce((SELECT actif FROM historique_etat LIMIT 1), 0)")).entier() != 1)
    return std::nullopt;
  if (base.valeur(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN "
                                 "('historique_variable_insert', 'historique_variable_update', "
                                 "'historique_variable_delete', 'historique_modalite_insert', "
                                 "'historique_modalite_update', 'historique_modalite_delete')"))
          .entier() != 6)
    return std::nullopt;
  // An undo removes the newest statements, its own changes unrecorded: the
  // newest that stood then still stands, or the undo reached before it.
  if (base.valeur(QStringLiteral("SELECT coalesce(max(id), 0) FROM historique_inverse WHERE id <= ?"),
                  {avant.dernier})
          .entier() != avant.present)
    return std::nullopt;
  const qint64 maintenant = numeros(base).dernier;
  if (maintenant < avant.dernier || maintenant - avant.dernier > plafond) return std::nullopt;
  // The statements numbered since, when every one stands.
  qint64 premier = avant.dernier + 1;
  if (base.valeur(QStringLiteral("SELECT count(*) FROM historique_inverse WHERE id > ?"), {avant.dernier}).entier() !=
          maintenant - avant.dernier &&
      avant.present > 0) {
    // Some are gone. One undone after it was made left its rows as they were
    // before it: as then, or as a later one still standing says. One dropped
    // at filing as a second restoration of a row within an action: that
    // row's first one stands in the same action, the newest one then (or one
    // made since); the statements of that action are read too.
    const sqlite::Valeur action =
        base.valeur(QStringLiteral("SELECT action_id FROM historique_inverse WHERE id = ?"), {avant.present});
    premier = (action.estNul()
                   ? base.valeur(QStringLiteral("SELECT min(id) FROM historique_inverse WHERE action_id IS NULL"))
                   : base.valeur(QStringLiteral("SELECT min(id) FROM historique_inverse WHERE action_id = ?"), {action}))
                  .entier();
    if (maintenant - premier > plafond) return std::nullopt;
  }
  QSet<QString> textes;
  auto r = base.preparer(QStringLiteral(
      "SELECT instruction FROM historique_inverse WHERE id >= ? AND nom_table IN ('variable', 'modalite')"));
  r.lier(1, premier);
  while (r.suivante()) textesCites(r.texte(0), textes);
  return textes;
}

}  // namespace tessamuro::historique
